#include "client/shell/save_doubt_overlay.h"

#include <QApplication>

#include <QAbstractButton>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cctype>
#include <vector>

#include "client/documents/save_batch.h"
#include "client/shell/busy_indicator.h"
#include "client/shell/desk_session.h"
#include "client/shell/main_window_slot.h"
#include "client/shell/message_window.h"
#include "common/json_object.h"
#include "common/text.h"
#include "platform/ui/window.h"

namespace vz {

namespace {

// The nearest window around a widget, not the busy overlay (which a long save shows over its window).
ui::Window* WindowAround(QWidget* widget) {
  for (; widget; widget = widget->parentWidget()) {
    if (widget == BusyIndicatorWindow()) return nullptr;
    if (auto* window = dynamic_cast<ui::Window*>(widget)) return window;
  }
  return nullptr;
}

QString Q(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

}  // namespace

std::string SettledSaveNotice(const SaveInDoubt& doubt, const std::string& reply, const std::string& number) {
  const std::string document = "「" + (doubt.label.empty() ? std::string("单据") : doubt.label) + "」" +
                               (number.empty() ? std::string() : "（单号 " + number + "）");
  if (reply.empty()) return document + "在连接中断时的保存没有完成，数据未保存。";
  if (reply == kResultUnknownReply)
    return document +
           "在连接中断时的保存已超过服务器保留保存记录的期限，无法再确认是否已保存，请查看该单据后再决定是否"
           "重新录入。";
  JsonObject json;
  InitJsonObject(json);
  if (json.Parse(reply) && json.GetValue("code") == "200") return document + "在连接中断时的保存已完成。";
  const std::string message = json.GetValue("message");
  // Stored, then taken back by a restore of the database: the host's words, not "not completed".
  if (message == kSaveRevokedText) return document + "：" + message + "。";
  return document + "在连接中断时的保存没有完成" + (message.empty() ? "。" : "：" + message);
}

SaveDoubtOverlay::SaveDoubtOverlay(DataClient& client)
    : client_(client),
      context_(std::make_unique<QObject>()),
      host_wait_(client, [this] { return client_.FinishingSave() || WaitWindow(); }) {
  client_.SetSaveDoubtView(this);
  // The window the operator last worked in is the one whose save it is: by the time a reply is lost the
  // busy overlay may hold the focus.
  if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
    QObject::connect(app, &QApplication::focusChanged, context_.get(), [this](QWidget*, QWidget* now) {
      if (ui::Window* window = WindowAround(now)) working_ = window;
    });
  }
}

SaveDoubtOverlay::~SaveDoubtOverlay() {
  client_.ClearSaveDoubtView(this);
  for (auto& [key, held] : held_) Release(held);
}

QWidget* SaveDoubtOverlay::WaitWindow() const {
  return overlay_ && overlay_->isVisible() ? overlay_.get() : nullptr;
}

QWidget* SaveDoubtOverlay::HostWaitWindow() const {
  return host_wait_.Window();
}

std::pair<std::string, std::string> SaveDoubtOverlay::DocumentPlace() {
  auto* taker = dynamic_cast<SettledSaveWindow*>(saving_.data());
  if (!taker) return {};
  return {taker->DocumentTable(), taker->ShownDocumentId()};
}

std::string SaveDoubtOverlay::DocumentLabel() {
  saving_ = WindowAround(QApplication::focusWidget());
  if (!saving_) saving_ = working_;
  QString title = saving_ ? saving_->windowTitle().trimmed() : QString();
  // A new document's caption names no maker yet: the save makes the operator its maker.
  const QString maker = QStringLiteral("制单：");
  if (title.endsWith(maker) && HasSession())
    title += QString::fromStdString(Session().current_staff.Get("MC"));
  // The time of the operator's 保存, not of the moment the wait was given up.
  const auto sent = client_.LastSaveSentAt();
  const QDateTime at =
      sent == std::chrono::system_clock::time_point{}
          ? QDateTime::currentDateTime()
          : QDateTime::fromSecsSinceEpoch(
                std::chrono::duration_cast<std::chrono::seconds>(sent.time_since_epoch()).count());
  const QString when = at.toString(QStringLiteral("HH:mm"));
  return (title.isEmpty() ? QStringLiteral("单据") : title).toStdString() + "（" + when.toStdString() +
         " 保存）";
}

void SaveDoubtOverlay::WaitForLostReply(bool waiting) {
  if (!waiting) {
    if (ticker_) ticker_->stop();
    if (overlay_) overlay_->hide();
    return;
  }
  if (!overlay_) {
    overlay_ =
        std::make_unique<QWidget>(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                                               Qt::WindowDoesNotAcceptFocus);
    overlay_->setObjectName(QStringLiteral("保存结果确认"));
    // Modal itself: a save made from a modal window (a goods document, a voucher, the import wizard)
    // would otherwise leave the overlay blocked behind that window, its 不再等待 taking no click.
    overlay_->setWindowModality(Qt::ApplicationModal);
    overlay_->setStyleSheet(QStringLiteral("background:#fff8dc; border:1px solid #c8a000;"));
    auto* layout = new QVBoxLayout(overlay_.get());
    wait_text_ = new QLabel(overlay_.get());
    layout->addWidget(wait_text_);
    auto* stop = new QPushButton(Q(kStopWaitingCaption), overlay_.get());
    stop->setObjectName(Q(kStopWaitingButtonName));
    layout->addWidget(stop, 0, Qt::AlignHCenter);
    QObject::connect(stop, &QPushButton::clicked, [this] { client_.StopWaitingForLostReply(); });
    ticker_ = new QTimer(overlay_.get());
    QObject::connect(ticker_, &QTimer::timeout, [this] {
      const auto seconds =
          std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - since_).count();
      const std::string_view what = client_.HostUndecided() ? kHostUndecidedText : kFinishingSaveText;
      wait_text_->setText(Q(what) + QStringLiteral("（已等待 %1 秒）").arg(seconds));
    });
    // Clicks reach the overlay while every other window's input is held back.
    overlay_->setProperty(kPassesInputBlocker, true);
    overlay_->winId();
    if (QWindow* native = overlay_->windowHandle()) native->setProperty(kPassesInputBlocker, true);
  }
  ++waits_shown_;
  since_ = std::chrono::steady_clock::now();
  wait_text_->setText(Q(kFinishingSaveText) + QStringLiteral("（已等待 0 秒）"));
  overlay_->adjustSize();
  QWidget* over = saving_ ? saving_->window() : QApplication::activeWindow();
  if (over) overlay_->move(over->geometry().center() - overlay_->rect().center());
  overlay_->show();
  overlay_->raise();
  ticker_->start(1000);
}

void SaveDoubtOverlay::LeftInDoubt(const SaveInDoubt& doubt) {
  // A document window is held; the main window's own background work never locks the desk.
  if (saving_ && saving_ != CurrentMainWindow()) Hold(doubt, saving_);
}

namespace {

// The bar goes where it covers none of the window's tool bars, menus and buttons: at the top, under one
// of them, or at the bottom.
void PlaceBar(QLabel& bar, ui::Window& window) {
  const int height = bar.height();
  std::vector<QRect> kept;
  std::vector<int> tops = {0};
  for (QWidget* control : window.findChildren<QWidget*>()) {
    // A popup the window owns is no part of it; a window shown as a tab of the main window has the main
    // window as its top level, and its own tool bars still count.
    if (control == &bar || !control->isVisible() || control->window() != window.window()) continue;
    if (!qobject_cast<QToolBar*>(control) && !qobject_cast<QMenuBar*>(control) &&
        !qobject_cast<QAbstractButton*>(control))
      continue;
    const QRect area(control->mapTo(&window, QPoint(0, 0)), control->size());
    kept.push_back(area);
    tops.push_back(area.bottom() + 1);
  }
  std::sort(tops.begin(), tops.end());
  tops.push_back(std::max(0, window.height() - height));
  for (int top : tops) {
    const QRect place(0, top, window.width(), height);
    if (top + height > window.height()) continue;
    if (std::none_of(kept.begin(), kept.end(), [&](const QRect& area) { return area.intersects(place); })) {
      bar.setGeometry(place);
      return;
    }
  }
  bar.setGeometry(0, std::max(0, window.height() - height), window.width(), height);
}

QString BarText(const SaveInDoubt& doubt) {
  std::string text(kSaveInDoubtBarText);
  // Named, so that a doubt of a host the settings no longer name is not taken for one about to settle.
  if (!doubt.host.empty()) {
    const std::string_view lead = "连接恢复后";
    if (const std::size_t at = text.find(lead); at != std::string::npos)
      text.replace(at, lead.size(), "与服务器 " + doubt.host + " 的连接恢复后");
  }
  return Q(text);
}

}  // namespace

void SaveDoubtOverlay::Hold(const SaveInDoubt& doubt, ui::Window* window) {
  Held held;
  held.window = window;
  if (auto* taker = dynamic_cast<SettledSaveWindow*>(window)) {
    held.table = taker->DocumentTable();
    held.shown_id = taker->ShownDocumentId();
  }
  // The window as a whole: a control its own code enables again after the save stays held with it. It can
  // be closed meanwhile (without its question about saving, which would save it again as new); its save
  // stays with the sender, which sends it again once the link is back, and the notice tells the outcome.
  window->SetHeld(true);
  auto* bar = new QLabel(BarText(doubt), window);
  bar->setObjectName(Q(kSaveInDoubtBarName));
  bar->setWordWrap(true);
  bar->setStyleSheet(QStringLiteral("background:#ffe08a; color:#5a3d00; padding:4px;"));
  const int wrapped = bar->heightForWidth(window->width());
  bar->resize(window->width(), wrapped > 0 ? wrapped : bar->sizeHint().height());
  PlaceBar(*bar, *window);
  bar->show();
  bar->raise();
  held.bar = bar;
  held_[doubt.key] = std::move(held);
  // Closed before its save settles: what the window still owes a stored save is kept for the notice.
  const std::string key = doubt.key;
  QObject::connect(window, &ui::Window::Closed, context_.get(), [this, key, window] {
    const auto found = held_.find(key);
    if (found == held_.end()) return;
    if (auto* taker = dynamic_cast<SettledSaveWindow*>(window)) {
      found->second.follow_up = taker->StoredSaveFollowUp();
      found->second.left_undone = taker->StoredSaveLeftUndone();
    }
  });
}

void SaveDoubtOverlay::Release(Held& held) {
  if (held.window) held.window->SetHeld(false);
  delete held.bar.data();
}

std::string SaveDoubtOverlay::StoredNumber(const Held& held, const std::string& reply) {
  // The table may come from the doubt file: only a plain name goes into the statement.
  if (held.table.empty() || !std::all_of(held.table.begin(), held.table.end(),
                                         [](unsigned char c) { return std::isalnum(c) || c == '_'; }))
    return {};
  const std::string id = SettledDocumentId(reply, held.shown_id);
  if (id.empty()) return {};
  return Trim(client_
                  .SelectFirst("select BH from " + held.table + " where ID = '" +
                               std::to_string(LeadingInteger(id)) + "'")
                  .Get("BH"));
}

void SaveDoubtOverlay::Settled(const SaveInDoubt& doubt, const std::string& reply) {
  std::string number;
  std::string left_undone;
  const auto found = held_.find(doubt.key);
  if (found != held_.end()) {
    Held held = std::move(found->second);
    held_.erase(found);
    ui::Window* window = held.window.data();
    JsonObject json;
    InitJsonObject(json);
    const bool stored = !reply.empty() && json.Parse(reply) && json.GetValue("code") == "200";
    auto* taker = dynamic_cast<SettledSaveWindow*>(window);
    if (window && stored && !taker) {
      // A window that cannot take the stored save would save it again as new: it stays read-only, and
      // closes without asking about saving.
      window->SetHeld(true, true);
      if (held.bar) {
        held.bar->setText(Q(kSettledStoredBarText));
        held.bar->setEnabled(true);
      }
      held_[doubt.key + "#settled"] = std::move(held);
    } else {
      Release(held);
      if (window && taker && !reply.empty() && taker->TakeSettledSave(reply))
        number = Trim(taker->ShownDocumentNumber());
      if (!window && stored) {
        number = StoredNumber(held, reply);
        const std::string id = SettledDocumentId(reply, held.shown_id);
        if (held.follow_up && !id.empty()) held.follow_up(id);
        left_undone = held.left_undone;
      }
    }
  } else if (!reply.empty()) {
    // A save of a desk started again, or taken over from another desk: the doubt names its document.
    Held named;
    named.table = doubt.document_table;
    named.shown_id = doubt.document_id;
    number = StoredNumber(named, reply);
  }
  ShowMessageBox(QString::fromStdString(SettledSaveNotice(doubt, reply, number) + left_undone));
}

}  // namespace vz
