// The base of every window of both programs: its kinds (modeless, modal, owned, borderless, embedded in
// a tab page), its four events (created, can-close, destroyed, resized) and its controls found by name.
#pragma once

#include <QEvent>
#include <QRect>
#include <QString>
#include <QWidget>

#include <functional>
#include <type_traits>

namespace vz::ui {

// The object of that name below root, searched level by level. Windows nested in root (owned windows,
// windows embedded in a tab page) keep their controls to themselves: the search does not enter them.
QObject* FindObject(const QObject* root, const QString& name);

template <class T = QWidget>
T* Find(const QObject* root, const QString& name) {
  return dynamic_cast<T*>(FindObject(root, name));
}

// The free text that window code keeps on any control or window (a button's command, a window's mode).
void SetTag(QObject* object, const QString& tag);
QString Tag(const QObject* object);

// Calls handler for each event of that type that reaches target (key presses on an edit box, a click on
// a label); a handler that returns true consumes the event. The hook lives as long as target.
void OnEvent(QObject* target, QEvent::Type type, std::function<bool(QEvent*)> handler);

class Window : public QWidget {
  Q_OBJECT

 public:
  explicit Window(QWidget* parent = nullptr);

  // Creates a control of type T named name, a child of parent (the window itself by default), placed at
  // geometry when that is valid. Non-widget objects (Timer) only take the name.
  template <class T>
  T* Add(const QString& name, const QRect& geometry = QRect(), QWidget* parent = nullptr);

  template <class T = QWidget>
  T* Find(const QString& name) const {
    return ui::Find<T>(this, name);
  }

  // Shows the window without blocking; with an owner the window stays above it and ends with it.
  void Show(QWidget* owner = nullptr);
  // Shows the window modally and returns once it has closed (then it no longer exists). Goes through
  // the dialog host, so tests answer it by script.
  void ShowModal(QWidget* owner = nullptr);
  // Makes the window a frameless child of host (a tab page or a content area) that fills it.
  void EmbedInto(QWidget* host);
  void SetBorderless(bool borderless);

  // Asks OnCanClose first; true when the window closed.
  bool Close();
  // Closes without asking (still runs OnDestroy).
  void Destroy();

  // Runs the created event once; Show, ShowModal and EmbedInto call it.
  void Create();
  bool IsCreated() const { return created_; }
  // True once the window has closed for good (it is deleted soon after).
  bool IsFinished() const { return finished_; }

  // A held window takes no input while its last save's outcome is unknown: it stays disabled, and so
  // does every control in it whatever the window's own code enables meanwhile. It can always be put
  // away: its close (title bar, Escape, its owner's close) goes without the can-close event, nothing in
  // it saved or asked about; a modal one stops being modal, so that the desk behind it works meanwhile.
  // With `settled`, nothing more can come of the save: the window reads only, and its own buttons that
  // close it (取消, 关闭, 退出) take clicks.
  void SetHeld(bool held, bool settled = false);
  bool IsHeld() const { return held_; }

 signals:
  void Closed();

 protected:
  // The created event: controls exist, the window is not yet visible.
  virtual void OnCreate() {}
  // The can-close event: false keeps the window open.
  virtual bool OnCanClose() { return true; }
  // The destroyed event: the window is closing for good; its controls still exist.
  virtual void OnDestroy() {}
  // The resized event; width() and height() give the new client size.
  virtual void OnResize() {}

  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void Finish();

  bool created_ = false;
  bool finished_ = false;
  bool forced_ = false;
  bool held_ = false;
  bool held_settled_ = false;
};

template <class T>
T* Window::Add(const QString& name, const QRect& geometry, QWidget* parent) {
  QWidget* host = parent ? parent : this;
  T* control = new T(host);
  control->setObjectName(name);
  if constexpr (std::is_base_of_v<QWidget, T>) {
    if (geometry.isValid()) control->setGeometry(geometry);
    if (!control->isWindow() && host->isVisible()) control->show();
  }
  return control;
}

}  // namespace vz::ui
