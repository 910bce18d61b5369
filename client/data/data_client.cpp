#include "client/data/data_client.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMetaObject>
#include <QMouseEvent>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QVariant>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <deque>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "common/ini_file.h"
#include "common/text.h"

namespace vz {

namespace {

// The Qt event loop runs this often while the UI thread waits for a reply.
constexpr auto kEventInterval = std::chrono::milliseconds(20);

bool OnQtMainThread() {
  auto* app = QCoreApplication::instance();
  return app && QThread::currentThread() == app->thread();
}

// The port of the [odbc] `port` text: the listener port for a missing, non-numeric or non-positive
// value and for 3306 (the database server's port, which a hand-edited file sometimes names); 0 for
// a value that no port can have.
std::uint16_t ConnectionPort(std::string_view text, std::uint16_t listener_port) {
  long long port = LeadingInteger(text);
  if (port <= 0 || port == 3306) return listener_port;
  if (port > std::numeric_limits<std::uint16_t>::max()) return 0;
  return static_cast<std::uint16_t>(port);
}

// Holds the operator's input back from every window while the UI thread waits for a reply, so that a
// second click cannot start a second save inside the first. Clicks, the wheel and shortcuts are
// dropped. Keys are kept and delivered once the wait is over, in the order they were typed, to the
// widget that has the focus then, as a keyboard buffer would: typing on while a key's own lookup waits
// (a date box asks for its lock at every key) loses no character. Releases of keys pressed before the
// wait pass, so that such a press does not leave a button held down. A mouse button let go during the
// wait is let go once it is over, in its turn among the keys, at the window it came to: the press it
// ends may be the very one whose handling waits (a click on 保存 takes the keyboard from a grid cell,
// and the cell's commit asks the host for its part), and a release handed on before its own press
// leaves the button down with no click, so that the operator's click does nothing. The release of a
// press dropped during the wait goes with it. The operator's closing of a window is held and done once
// the wait is over: the window's own handler may be the one that waits, and must not find its window
// gone when it goes on.
class InputBlocker : public QObject {
 public:
  // Set by the first and the last of nested waits.
  void SetWaiting(bool waiting) {
    waiting_ = waiting;
    if (waiting_) dropped_buttons_ = Qt::NoButton;
    // After the handler that waited has returned: a key held during its wait comes after the key that
    // started it.
    if (!waiting_) {
      ScheduleReplay();
      ScheduleCloses();
    }
  }
  // Whether the filter is still needed: while waiting and until the held keys are delivered.
  bool Busy() const { return waiting_ || !held_.empty(); }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event == replaying_) return QObject::eventFilter(watched, event);
    switch (event->type()) {
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
        if (Hold(watched, *static_cast<QKeyEvent*>(event))) return true;
        return QObject::eventFilter(watched, event);
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseButtonRelease:
        if (HoldButton(watched, *static_cast<QMouseEvent*>(event))) return true;
        break;
      default:
        break;
    }
    if (!waiting_ || PassesThrough(watched)) return QObject::eventFilter(watched, event);
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
      case QEvent::Wheel:
      case QEvent::Shortcut:
      case QEvent::ContextMenu:
      case QEvent::TouchBegin:
      case QEvent::TabletPress:
      case QEvent::Drop:
        return true;
      case QEvent::Close:
        // Only the operator's closing; the program may still close its own windows.
        if (!event->spontaneous()) return false;
        if (std::find(closes_.begin(), closes_.end(), watched) == closes_.end())
          closes_.emplace_back(watched);
        event->ignore();
        return true;
      default:
        return QObject::eventFilter(watched, event);
    }
  }

 private:
  // The controls of a window that the wait itself shows (不再等待 of a save in doubt) take clicks: the
  // window, and its native window, carry the property.
  static bool PassesThrough(QObject* watched) {
    for (QObject* object = watched; object; object = object->parent())
      if (object->property(kPassesInputBlocker).toBool()) return true;
    return false;
  }

  struct HeldInput {
    QPointer<QObject> receiver;
    std::unique_ptr<QInputEvent> event;
    QPointer<QWindow> typed_in;  // a key's: the window that had the keyboard
    bool released = false;       // for a key press: its release is held behind it

    const QKeyEvent* Key() const {
      const QEvent::Type type = event->type();
      return type == QEvent::KeyPress || type == QEvent::KeyRelease
                 ? static_cast<const QKeyEvent*>(event.get())
                 : nullptr;
    }
  };

  // A press is held during a wait, and after it while earlier ones still wait to be delivered; a
  // release only behind its own held press. A key held down repeats into the one press already held,
  // as a keyboard buffer folds repeats, so that a long wait does not leave a run of moves to replay.
  bool Hold(QObject* receiver, const QKeyEvent& key) {
    HeldInput* open = nullptr;  // the held press of this key whose release has not come
    for (HeldInput& held : held_) {
      const QKeyEvent* held_key = held.Key();
      if (held_key && held_key->type() == QEvent::KeyPress && !held.released &&
          held_key->key() == key.key() && held_key->nativeScanCode() == key.nativeScanCode()) {
        open = &held;
      }
    }
    if (key.type() == QEvent::KeyPress) {
      if (!Busy()) return false;
      if (open && key.isAutoRepeat()) return true;
    } else {
      if (!open) return false;
      if (key.isAutoRepeat()) return true;
      open->released = true;
    }
    auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    held_.push_back(
        {receiver, std::unique_ptr<QInputEvent>(key.clone()), gui ? gui->focusWindow() : nullptr});
    return true;
  }

  // A mouse button as the window system hands it to a window (which passes it on to its widgets): a
  // release during a wait is held, and after the wait every button's event while one held waits for
  // its turn. A press during a wait is left to be dropped, its button noted for its release.
  bool HoldButton(QObject* window, const QMouseEvent& mouse) {
    if (!window->isWindowType() || !mouse.spontaneous()) return false;
    if (waiting_) {
      if (PassesThrough(window)) return false;
      if (mouse.type() != QEvent::MouseButtonRelease) {
        dropped_buttons_ |= mouse.button();
        return false;
      }
      if (dropped_buttons_ & mouse.button()) {
        dropped_buttons_ &= ~mouse.button();
        return true;
      }
    } else if (std::none_of(held_.begin(), held_.end(), [](const HeldInput& held) { return !held.Key(); })) {
      return false;
    }
    held_.push_back({window, std::unique_ptr<QInputEvent>(mouse.clone())});
    return true;
  }

  // The closes held during the wait, at the next turn of the event loop, as the operator asked them
  // (the window's own close handling asks about unsaved work as usual). A window gone meanwhile is
  // skipped; a close that comes while a new wait runs is held again.
  void ScheduleCloses() {
    if (closes_.empty()) return;
    QTimer::singleShot(0, this, [this] {
      for (const QPointer<QObject>& target : std::exchange(closes_, {})) {
        if (target) QMetaObject::invokeMethod(target.data(), "close", Qt::DirectConnection);
      }
    });
  }

  // The next held key, at the next turn of whichever event loop runs then.
  void ScheduleReplay() {
    if (held_.empty() || replay_posted_) return;
    replay_posted_ = true;
    QTimer::singleShot(0, this, [this] {
      replay_posted_ = false;
      ReplayOne();
    });
  }

  // Delivers the first held input, a key to the focus of its time, as the window system delivers a key
  // (a Tab among them moves the later ones on), a mouse button to its window; one per turn of the event
  // loop: a key that opens a modal box leaves the keys behind it to that box, and one whose handler
  // waits again holds the input that came meanwhile behind what is already held.
  void ReplayOne() {
    if (!waiting_ && !held_.empty()) {
      HeldInput input = std::move(held_.front());
      held_.pop_front();
      ScheduleReplay();
      QObject* target = nullptr;
      if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()); gui && input.Key()) {
        target = gui->focusObject();
        // Only within the window it was typed into: a key meant for a document never lands in a box
        // or window that came up meanwhile (a Return would answer it unread); there it is dropped.
        if (input.typed_in != gui->focusWindow()) {
          if (!Busy()) QCoreApplication::instance()->removeEventFilter(this);
          return;
        }
      }
      if (!target) target = input.receiver;
      if (target) {
        // Straight to notify, as the window system's own delivery: the copy keeps the input's
        // spontaneous mark, which sendEvent would clear.
        const QEvent* outer = std::exchange(replaying_, input.event.get());
        QCoreApplication::instance()->notify(target, input.event.get());
        replaying_ = outer;
      }
    }
    if (!Busy()) QCoreApplication::instance()->removeEventFilter(this);
  }

  bool waiting_ = false;
  bool replay_posted_ = false;
  std::deque<HeldInput> held_;
  Qt::MouseButtons dropped_buttons_;  // pressed during the wait and dropped: their releases go too
  std::vector<QPointer<QObject>> closes_;
  const QEvent* replaying_ = nullptr;
};

}  // namespace

struct DataClient::PendingRequest {
  std::string reply;
  bool done = false;
  bool link_ended = false;
};

DataClient::DataClient(std::filesystem::path settings_file, std::uint16_t listener_port)
    : settings_file_(std::move(settings_file)),
      listener_port_(listener_port),
      wrapper_(net::ClientHandlers{
          .on_handshake = [this](net::ConnectionId id) { OnHandShake(id); },
          .on_upgrade = [this](net::ConnectionId id) { OnUpgrade(id); },
          .on_message_body = [this](net::ConnectionId id, std::string_view data) { OnMessageBody(id, data); },
          .on_message_complete = [this](net::ConnectionId id) { OnMessageComplete(id); },
          .on_close = [this](net::ConnectionId id, const net::CloseInfo&) { OnClose(id); },
      }) {
  notice_context_ = std::make_unique<QObject>();
}

DataClient::~DataClient() {
  Disconnect();
  EndOwnership();
}

bool DataClient::Connect(std::string_view server) {
  {
    std::lock_guard lock(mutex_);
    last_server_ = server;
  }
  std::string address;
  std::uint16_t port = 0;
  ServerOf(server, address, port);
  if (port == 0) {
    Disconnect();
    return false;
  }
  if (!OnQtMainThread()) return ConnectLink(address, port, {});
  // A host machine that drops the connect's packets holds the connect for its whole time-out: the desk
  // goes on meanwhile (timers, repaints, push notices), the operator's input held back as in any wait.
  BeginUiWait();
  const bool linked = ConnectLink(address, port, [this] {
    QCoreApplication::processEvents(QEventLoop::AllEvents, static_cast<int>(kEventInterval.count()));
    return host_wait_stopped_.load();
  });
  EndUiWait();
  return linked;
}

std::string DataClient::ServerOf(std::string_view server, std::string& address, std::uint16_t& port) const {
  IniFile settings(settings_file_.string());
  address =
      Trim(server).empty() ? settings.Read("odbc", "server", kDefaultServerAddress) : std::string(server);
  port = ConnectionPort(settings.Read("odbc", "port"), listener_port_);
  return address + ":" + std::to_string(port);
}

bool DataClient::ConnectLink(const std::string& address, std::uint16_t port,
                             const std::function<bool()>& while_waiting) {
  Disconnect();
  std::chrono::milliseconds dead_link_after;
  {
    std::lock_guard lock(mutex_);
    dead_link_after = dead_link_timeout_;
    link_host_ = address + ":" + std::to_string(port);
  }

  auto client = wrapper_.CreateClient();
  const net::ConnectionId id = client->GetConnectionID();
  {
    std::lock_guard lock(mutex_);
    client_ = client;
    link_id_ = id;
    connected_ = upgraded_ = link_ended_ = false;
    upgrading_ = true;
  }
  bool started = client->Start(address, port, std::chrono::seconds(15), dead_link_after, while_waiting);
  std::lock_guard lock(mutex_);
  if (link_id_ != id) return started;  // replaced meanwhile by another Connect
  if (!started) {
    client_.reset();
    upgrading_ = false;
  } else if (!link_ended_) {
    connected_ = true;
  }
  changed_.notify_all();
  return started;
}

void DataClient::Disconnect() {
  std::shared_ptr<net::HttpClient> client;
  {
    std::lock_guard lock(mutex_);
    client = std::move(client_);
  }
  if (!client) return;
  client->Stop();  // delivers the close event of a link that stood
  EndLink(client->GetConnectionID());
}

void DataClient::SetDeadLinkTimeout(std::chrono::milliseconds timeout) {
  std::lock_guard lock(mutex_);
  dead_link_timeout_ = timeout;
}

bool DataClient::IsConnected() const {
  std::lock_guard lock(mutex_);
  return connected_;
}

bool DataClient::LoggedIn() const {
  std::lock_guard lock(mutex_);
  return connected_ && logged_in_link_ == link_id_;
}

bool DataClient::AwaitHostAnswer() {
  // Set from here on only by the operator's 不再等待 during this wait.
  if (OnQtMainThread() && ui_waits_ == 0) host_wait_stopped_ = false;
  bool ui_waiting = false;
  bool answered = false;
  bool given_up = false;
  {
    std::unique_lock lock(mutex_);
    Wait(lock, ui_waiting, [&] { return !connected_ || !upgrading_ || host_wait_stopped_.load(); });
    answered = connected_ && upgraded_;
    given_up = connected_ && !answered;
  }
  // A host that answers later meets a link the desk no longer waits on.
  if (given_up) Disconnect();
  if (ui_waiting) EndUiWait();
  return answered;
}

void DataClient::SetPushHandler(PushHandler handler) {
  std::lock_guard lock(mutex_);
  push_handler_ = std::move(handler);
}

void DataClient::SetWaitHandler(WaitHandler handler, const void* owner) {
  std::lock_guard lock(mutex_);
  wait_handler_ = std::move(handler);
  wait_handler_owner_ = owner;
}

void DataClient::ClearWaitHandler(const void* owner) {
  std::lock_guard lock(mutex_);
  if (wait_handler_owner_ != owner) return;
  wait_handler_ = {};
  wait_handler_owner_ = nullptr;
}

void DataClient::BeginUiWait() {
  if (ui_waits_++ > 0) return;
  host_wait_stopped_ = false;
  if (!input_blocker_) input_blocker_ = std::make_unique<InputBlocker>();
  QCoreApplication::instance()->installEventFilter(input_blocker_.get());
  static_cast<InputBlocker&>(*input_blocker_).SetWaiting(true);
  WaitHandler handler;
  {
    std::lock_guard lock(mutex_);
    handler = wait_handler_;
  }
  if (handler) handler(true);
}

void DataClient::EndUiWait() {
  if (--ui_waits_ > 0) return;
  auto& blocker = static_cast<InputBlocker&>(*input_blocker_);
  blocker.SetWaiting(false);
  // Kept while held keys wait for their delivery.
  if (!blocker.Busy()) QCoreApplication::instance()->removeEventFilter(&blocker);
  WaitHandler handler;
  {
    std::lock_guard lock(mutex_);
    handler = wait_handler_;
  }
  if (handler) handler(false);
  // What settled meanwhile can be shown now that nothing waits.
  if (!notices_.empty()) ScheduleNotices();
}

template <typename Ready>
void DataClient::Wait(std::unique_lock<std::mutex>& lock, bool& ui_waiting, Ready ready) {
  if (!OnQtMainThread()) return changed_.wait(lock, ready);
  if (ready()) return;
  // Timers run during the wait (a request they start waits its turn below); the operator's input
  // does not. The UI wait ends only when the whole request is through: ending it here would leave
  // the lock for a moment after the condition held, and another thread could take the wire meanwhile.
  if (!ui_waiting) {
    lock.unlock();
    BeginUiWait();
    lock.lock();
    ui_waiting = true;
  }
  while (!ready()) {
    lock.unlock();
    QCoreApplication::processEvents();
    lock.lock();
    changed_.wait_for(lock, kEventInterval, ready);
  }
}

std::string DataClient::SendAndWait(const std::string& text, bool resolver) {
  PendingRequest request;
  bool ui_waiting = false;
  // The operator's 不再等待 ends the sender's own waits; another request meanwhile is not sent. His stop
  // of a wait for a host that does not answer ends any other request's wait with the link.
  const auto stopped = [&] { return resolver ? stop_waiting_.load() : host_wait_stopped_.load(); };
  bool abandoned = false;
  std::string reply = [&] {
    std::unique_lock lock(mutex_);
    // The wire is free once the upgrade is through and no other request waits for its reply.
    Wait(lock, ui_waiting, [&] {
      return !connected_ || (!upgrading_ && in_flight_ == nullptr) || stopped() || (!resolver && resolving_);
    });
    // A link whose upgrade the host never answered goes, so that the next request does not wait on it.
    if (connected_ && !resolver && stopped()) abandoned = upgrading_;
    if (!connected_ || stopped() || (!resolver && resolving_)) return std::string(kNotConnectedReply);
    if (!upgraded_ || !client_ || !client_->SendWSMessage(text)) return std::string();
    in_flight_ = &request;
    Wait(lock, ui_waiting, [&] { return request.done || stopped(); });
    if (!request.done) {
      // Its reply may still come: the link goes with it, so that no later request takes it.
      in_flight_ = nullptr;
      abandoned = true;
      return std::string(kResultUnknownReply);
    }
    // Sent, so the host may have stored it: not "not connected" but "result unknown".
    return request.link_ended ? std::string(kResultUnknownReply) : std::move(request.reply);
  }();
  if (abandoned) Disconnect();
  if (ui_waiting) EndUiWait();
  return reply;
}

void DataClient::EndLink(net::ConnectionId id) {
  std::lock_guard lock(mutex_);
  if (id != link_id_) return;
  connected_ = upgrading_ = upgraded_ = false;
  link_ended_ = true;
  if (in_flight_) {
    in_flight_->link_ended = true;
    in_flight_->done = true;
    in_flight_ = nullptr;
  }
  changed_.notify_all();
}

void DataClient::OnHandShake(net::ConnectionId id) {
  std::lock_guard lock(mutex_);
  if (id == link_id_ && client_) client_->SendUpgradeRequest("/");
}

void DataClient::OnUpgrade(net::ConnectionId id) {
  std::lock_guard lock(mutex_);
  if (id != link_id_) return;
  upgraded_ = true;
  upgrading_ = false;
  changed_.notify_all();
}

void DataClient::OnMessageBody(net::ConnectionId id, std::string_view data) {
  if (id != receiving_from_) {
    receive_buffer_.clear();
    receiving_from_ = id;
  }
  receive_buffer_.append(data);
}

void DataClient::OnMessageComplete(net::ConnectionId id) {
  std::string text;
  if (id == receiving_from_) text.swap(receive_buffer_);
  std::unique_lock lock(mutex_);
  if (id != link_id_) return;
  if (text.starts_with("tctx")) {
    PushHandler handler = push_handler_;
    lock.unlock();
    if (handler) handler(text);
    return;
  }
  // An empty message is no reply. A reply that no request waits for (its request ended with the
  // link) is dropped, never handed to a later request.
  if (text.empty() || !in_flight_) return;
  in_flight_->reply = std::move(text);
  in_flight_->done = true;
  in_flight_ = nullptr;
  changed_.notify_all();
}

void DataClient::OnClose(net::ConnectionId id) {
  EndLink(id);
}

}  // namespace vz
