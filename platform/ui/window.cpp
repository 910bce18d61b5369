#include "platform/ui/window.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QSet>
#include <QVariant>
#include <QWindow>

#include <deque>

#include "platform/ui/box_opening.h"
#include "platform/ui/dialogs.h"

namespace vz::ui {

namespace {

constexpr char kTagProperty[] = "vzTag";

class EventHook : public QObject {
 public:
  EventHook(QObject* target, QEvent::Type type, std::function<bool(QEvent*)> handler)
      : QObject(target), type_(type), handler_(std::move(handler)) {
    target->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    return watched == parent() && event->type() == type_ && handler_(event);
  }

 private:
  QEvent::Type type_;
  std::function<bool(QEvent*)> handler_;
};

}  // namespace

QObject* FindObject(const QObject* root, const QString& name) {
  if (!root) return nullptr;
  std::deque<const QObject*> level{root};
  while (!level.empty()) {
    const QObject* parent = level.front();
    level.pop_front();
    for (QObject* child : parent->children()) {
      if (child->objectName() == name) return child;
      if (!qobject_cast<Window*>(child)) level.push_back(child);
    }
  }
  return nullptr;
}

void SetTag(QObject* object, const QString& tag) {
  object->setProperty(kTagProperty, tag);
}

QString Tag(const QObject* object) {
  return object->property(kTagProperty).toString();
}

void OnEvent(QObject* target, QEvent::Type type, std::function<bool(QEvent*)> handler) {
  new EventHook(target, type, std::move(handler));
}

Window::Window(QWidget* parent) : QWidget(parent, parent ? Qt::Window : Qt::WindowFlags()) {
  setAttribute(Qt::WA_DeleteOnClose);
}

void Window::Show(QWidget* owner) {
  if (owner && parentWidget() != owner) setParent(owner, windowFlags() | Qt::Window);
  Create();
  if (finished_) return;
  show();
  raise();
  activateWindow();
}

void Window::ShowModal(QWidget* owner) {
  DialogRequest request;
  request.kind = DialogKind::Window;
  request.title = windowTitle();
  request.window = this;
  request.owner = owner;
  AskBox(request);
}

void Window::EmbedInto(QWidget* host) {
  setParent(host, Qt::Widget);
  setGeometry(host->rect());
  QPointer<Window> self(this);
  OnEvent(host, QEvent::Resize, [self, host](QEvent*) {
    if (self && self->parentWidget() == host) self->setGeometry(host->rect());
    return false;
  });
  Create();
  if (!finished_) show();
}

void Window::SetBorderless(bool borderless) {
  setWindowFlag(Qt::FramelessWindowHint, borderless);
}

bool Window::Close() {
  return close();
}

void Window::Destroy() {
  forced_ = true;
  close();
}

void Window::Create() {
  if (created_ || finished_) return;
  created_ = true;
  OnCreate();
}

namespace {

bool ClosesItsWindow(const QAbstractButton* button) {
  const QString caption = button->text().remove(QLatin1Char('&')).trimmed();
  return caption == QStringLiteral("取消") || caption == QStringLiteral("关闭") ||
         caption == QStringLiteral("退出");
}

// Every control but the buttons that close the window reads only. A parent of such a button stays
// enabled (a disabled parent disables its children), its other children do not.
void KeepOnlyClosingButtons(QWidget* widget, const QSet<QWidget*>& keep) {
  for (QObject* child : widget->children()) {
    auto* control = qobject_cast<QWidget*>(child);
    if (!control || control->isWindow()) continue;
    if (keep.contains(control)) {
      KeepOnlyClosingButtons(control, keep);
    } else {
      control->setEnabled(false);
    }
  }
}

}  // namespace

void Window::SetHeld(bool held, bool settled) {
  held_ = held;
  held_settled_ = held && settled;
  if (held && isWindow() && windowModality() != Qt::NonModal) {
    // Modality changes only as the window is shown again.
    const bool shown = isVisible();
    if (shown) hide();
    setWindowModality(Qt::NonModal);
    if (shown) show();
  }
  if (held && isWindow()) {
    // Escape reaches the window's system window even while the window itself takes no keys.
    winId();
    if (QWindow* native = windowHandle()) native->installEventFilter(this);
  }
  if (!held_settled_) {
    setEnabled(!held);
    return;
  }
  setEnabled(true);
  QSet<QWidget*> keep;
  for (QAbstractButton* button : findChildren<QAbstractButton*>()) {
    if (!ClosesItsWindow(button)) continue;
    for (QWidget* up = button; up && up != this; up = up->parentWidget()) keep.insert(up);
  }
  KeepOnlyClosingButtons(this, keep);
}

void Window::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // The window's own code may enable it again (after a save it thinks is over): the hold stays.
  if (event->type() == QEvent::EnabledChange && held_ && !held_settled_ && isEnabled()) setEnabled(false);
}

bool Window::eventFilter(QObject* watched, QEvent* event) {
  if (held_ && watched == windowHandle() && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    close();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void Window::closeEvent(QCloseEvent* event) {
  // A held window closes without its question: whatever it would save is the save in doubt.
  if (!finished_ && !forced_ && !held_ && !OnCanClose()) {
    event->ignore();
    return;
  }
  Finish();
  event->accept();
}

void Window::Finish() {
  if (finished_) return;
  finished_ = true;
  // Owned and embedded windows end with this one, each through its own destroyed event.
  for (Window* child : findChildren<Window*>()) {
    QPointer<Window> guard(child);
    if (guard) guard->Destroy();
  }
  OnDestroy();
  emit Closed();
}

void Window::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (created_ && !finished_) OnResize();
}

void Window::showEvent(QShowEvent* event) {
  Create();
  QWidget::showEvent(event);
}

}  // namespace vz::ui
