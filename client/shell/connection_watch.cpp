#include "client/shell/connection_watch.h"

#include <QEventLoop>
#include <QTimer>

#include "client/data/data_client.h"
#include "client/shell/desk_session.h"
#include "client/shell/login_controller.h"
#include "common/login_refusals.h"
#include "common/text.h"

namespace vz {

namespace {

constexpr std::int64_t kMinute = 60000;
constexpr int kSettleAfterConnectMs = 500;

// Lets window events (and the status clock) run while the new link settles.
void WaitProcessingEvents(int milliseconds) {
  QEventLoop loop;
  QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
  loop.exec();
}

}  // namespace

bool LockPasswordAccepted(std::string_view typed, const Row& staff) {
  // Stored passwords hold a typed "&" full-width, as every saved text does.
  return !typed.empty() && staff.GetID() > 0 && WithFullWidthAmpersands(typed) == staff.Get("MM");
}

ConnectionWatch::ConnectionWatch(DeskSession& session, ConnectionWatchView& view, IdleClock idle_clock)
    : session_(session), view_(view), idle_clock_(std::move(idle_clock)) {}

void ConnectionWatch::Tick() {
  if (view_.Busy()) return;
  if (calls_ >= kTicksPerCheck) {
    // Reset first: the lock window and the reconnect run the clock again inside this call.
    calls_ = 0;
    if (!CheckIdle()) return;
    CheckLink();
  }
  ++calls_;
}

bool ConnectionWatch::CheckIdle() {
  const int minutes = session_.main_values.idle_lock_minutes;
  if (minutes < 1 || view_.LockWindowOpen() || !idle_clock_) return true;
  if (idle_clock_() / kMinute < minutes) return true;
  if (view_.Lock()) return true;
  view_.EndWork();
  return false;
}

void ConnectionWatch::CheckLink() {
  DataClient& client = session_.data_client();
  // The sender is linking again itself to finish a save; a link of the watch's would end its link.
  if (client.FinishingSave()) return;
  // A link on which the operator is not logged in (his login refused, or never sent) is as good as none:
  // the host refuses every request on it.
  if (client.LoggedIn()) {
    view_.ShowLinkPicture(true);
    return;
  }
  view_.ShowLinkPicture(false);
  if (countdown_ <= 0) {
    countdown_ = kReconnectCountdown;
    view_.ShowLinkNotice(std::string(kLinkLostNotice));
  }
  view_.ShowLinkText(std::to_string(countdown_) + std::string(kCountdownText));
  if (countdown_ == 1) Reconnect();
  --countdown_;
}

void ConnectionWatch::Reconnect() {
  if (reconnecting_) return;
  reconnecting_ = true;
  // The connected flag stands before the wait, so that the checks run meanwhile start no second attempt.
  LoginController(session_).Connect();
  WaitProcessingEvents(kSettleAfterConnectMs);
  std::string refusal;
  if (session_.server_connected() && !session_.data_client().FinishingSave()) refusal = LogInAgain();
  reconnecting_ = false;
  // Shown once the attempt is over: the watch goes on counting down and linking while the box waits for
  // its answer.
  if (!refusal.empty()) view_.ShowMessage(refusal);
}

std::string ConnectionWatch::LogInAgain() {
  // The sender's own last login: the company, database and operator of the saves it may still have to
  // finish, with his current password, whatever the settings file names by now.
  DataService& service = session_.data_service();
  const Row staff = service.LogInAgain();
  // A refused login keeps the operator's row, so that the desk still knows who works at it; only the
  // same operator takes the desk back (his code may name another staff row by now).
  // A refused login closes its link and is tried again after the next countdown; the same refusal is
  // said once, not at every attempt.
  std::string refusal = service.GetLastError();
  if (refusal.empty() && (staff.GetID() <= 0 || staff.Get("ID") != session_.staff_id)) {
    refusal = std::string(kWrongOperatorText);
    session_.data_client().Disconnect();
  }
  if (refusal.empty()) {
    session_.current_staff = staff;
    view_.ShowLinkText(std::string(kReloginSucceededText));
    last_refusal_.clear();
    return {};
  }
  if (refusal == kDatabaseUpgradingText) {
    // The host is bringing the database up to date: a wait, like a host out of reach, shown where the
    // link's state is and tried again after the next countdown.
    view_.ShowLinkText(refusal);
    return {};
  }
  // No link (the host answered nothing, or the operator stopped waiting for it) is no refusal: the
  // countdown already says the link is down, and the next attempt follows.
  if (refusal == kNotConnectedText || refusal == kResultUnknownText) return {};
  if (refusal != std::exchange(last_refusal_, refusal)) return refusal;
  return {};
}

}  // namespace vz
