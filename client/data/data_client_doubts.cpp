// Saves in doubt: a keyed request whose reply the link lost is finished by the sender itself. It links
// again, logs in as the same operator of the same company and database, and sends the same text with
// the same key before any other request; the host answers the stored reply or runs the save if it never
// committed. Nothing is composed twice, so nothing has to decide whether two saves are "the same".
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <tuple>
#include <utility>

#include "client/data/data_client.h"
#include "common/json_object.h"
#include "common/text.h"

namespace vz {

namespace {

// The field that ends every request on the wire.
constexpr std::string_view kEndMarkerField = "&0xfe=1";
constexpr auto kRetryInterval = std::chrono::seconds(1);
// An undecided outcome (the host's 202) is asked again this often, not at every request.
constexpr auto kSettleInterval = std::chrono::seconds(2);
// How long the sender tries to finish a background write at once, holding the operator's input meanwhile
// with nothing on the screen to say why; after that it is sent again at the next login or request.
constexpr auto kBackgroundPatience = std::chrono::seconds(5);
// The background-write scopes open on this thread.
thread_local int background_writes = 0;
// The owner names of running desks begin with this; a field of the doubt file that does not is a host.
constexpr std::string_view kOwnerPrefix = "desk-";

bool OnUiThread() {
  auto* app = QCoreApplication::instance();
  return app && QThread::currentThread() == app->thread();
}

long long Now() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// The value of one "&name=value" field of a request text (values end at the next "&").
std::string FieldOf(std::string_view text, std::string_view name) {
  const std::string marker = "&" + std::string(name) + "=";
  std::size_t at = text.find(marker);
  if (at == std::string_view::npos) {
    if (!text.starts_with(marker.substr(1))) return {};
    at = 0;
  } else {
    ++at;
  }
  at += marker.size() - 1;
  const std::size_t end = text.find('&', at);
  return std::string(text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
}

// Who a login text logs in, with the operator's id its reply gave: company, database, operator.
std::string LoginIdentity(std::string_view login_text, std::string_view staff_id) {
  return FieldOf(login_text, "companyid") + "|" + FieldOf(login_text, "db") + "|" + std::string(staff_id);
}

// Requests that store nothing whatever the host did with them: when the link ends before their reply,
// nothing can be in doubt, and the operator is told only that the link is gone (after a save that was
// stored and shown, a "save result unknown" would send the operator looking for a second copy).
bool OnlyReads(std::string_view text) {
  for (std::string_view verb : {"sign=select&", "sign=login&", "sign=readblob&", "sign=download&"})
    if (text.starts_with(verb)) return true;
  return false;
}

bool IsKeyedRequest(std::string_view text) {
  return !FieldOf(text, "savekey").empty();
}

JsonObject Parsed(const std::string& reply) {
  JsonObject json;
  InitJsonObject(json);
  if (!json.Parse(reply)) json.Clear();
  return json;
}

std::string ReplyCode(const std::string& reply) {
  return Parsed(reply).GetValue("code");
}

// One line of the doubt file: no tab or line break inside a field.
std::string Flat(std::string text) {
  for (char& c : text)
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  return text;
}

// The reply of the host to a save under a key it had been asked about and did not hold.
bool IsNotStoredReply(const std::string& reply) {
  return !reply.empty() && Parsed(reply).GetValue("message") == kSaveNotStoredText;
}

// The host's answer about a key it let go after its days: what became of the save cannot be told any more.
bool IsExpiredKeyAnswer(const JsonObject& answer) {
  return answer.GetValue("code") == kUndecidedCode && answer.GetValue("message") == kSaveKeyExpiredText;
}

std::string WithoutEndMarker(std::string text) {
  if (text.ends_with(kEndMarkerField)) text.resize(text.size() - kEndMarkerField.size());
  return text;
}

}  // namespace

std::string LoginRequestText(std::string_view company_id, std::string_view staff_code,
                             std::string_view password, std::string_view database) {
  return "sign=login&companyid=" + std::string(company_id) + "&type=pc&db=" + std::string(database) +
         "&sql=select * from ygsj  where  BH = '" + EscapeSqlText(staff_code) + "' and  MM = '" +
         EscapeSqlText(password) + "' and  CZY = '真' and XS <>'真'&updatedate=2020-05-18";
}

std::string DataClient::Request(std::string& text) {
  if (text.find("0xfe") != std::string::npos) return std::string(kConflictText);
  text += kEndMarkerField;
  const bool login = text.starts_with("sign=login&");
  const bool keyed = !login && IsKeyedRequest(text);
  const bool background = background_writes > 0;
  // Only the keyed request it was meant for takes the login of an own password change.
  std::string password_login;
  {
    std::lock_guard lock(mutex_);
    if (keyed && !next_password_login_.empty() && password_thread_ == std::this_thread::get_id())
      password_login = std::exchange(next_password_login_, {});
  }
  if (!IsConnected() || resolving_) return std::string(kNotConnectedReply);
  // The host takes one login per link and refuses a second by echoing it, password and all: a login
  // on a link someone is logged in on (the sender's, linked again to finish a save while the watch
  // waited for its own link to settle) goes on a fresh link.
  if (login && LoggedIn()) {
    std::string server;
    {
      std::lock_guard lock(mutex_);
      server = last_server_;
    }
    if (!Connect(server)) return std::string(kNotConnectedReply);
  }
  // A save left in doubt goes before anything else once the link is back.
  if (!login) SettleDoubts();
  if (!IsConnected()) return std::string(kNotConnectedReply);
  if (keyed && OnUiThread()) last_save_sent_ = std::chrono::system_clock::now();
  // Background work is never written to the file, where a desk started again would take it for a save.
  const std::string key = keyed && !background && keeps_doubts_ ? FieldOf(text, "savekey") : std::string();
  if (!key.empty()) RecordSaveOnItsWay(key);
  // Set from here on only by the operator's 不再等待 during this request's wait.
  if (OnUiThread() && ui_waits_ == 0) host_wait_stopped_ = false;
  std::string reply = SendAndWait(text);
  const bool operator_stopped = OnUiThread() && host_wait_stopped_.load();
  if (reply == kResultUnknownReply && OnlyReads(text)) return std::string(kNotConnectedReply);
  if (login) {
    NoteLogin(text, reply);
  } else if (keyed && (reply == kResultUnknownReply || ReplyCode(reply) == kUndecidedCode)) {
    reply = FinishInDoubt(text, password_login, background, operator_stopped && reply == kResultUnknownReply);
  } else if (!key.empty()) {
    ClearSaveOnItsWay(key);
  }
  // Left in doubt, the change keeps its login with the doubt.
  if (!password_login.empty() && reply != kResultUnknownReply) TakePasswordLogin(password_login, reply);
  return reply;
}

DataClient::BackgroundWrites::BackgroundWrites() {
  ++background_writes;
}

DataClient::BackgroundWrites::~BackgroundWrites() {
  --background_writes;
}

std::string DataClient::ExecuteOwnPasswordChange(const std::vector<std::string>& statements,
                                                 std::string_view staff_code, std::string_view new_password) {
  {
    std::lock_guard lock(mutex_);
    next_password_login_ = LoginRequestText(FieldOf(login_text_, "companyid"), staff_code, new_password,
                                            FieldOf(login_text_, "db")) +
                           std::string(kEndMarkerField);
    password_thread_ = std::this_thread::get_id();
  }
  std::string reply = ExecuteBatch(statements);
  // A batch refused before it was sent leaves no change behind for a later request.
  std::lock_guard lock(mutex_);
  next_password_login_.clear();
  return reply;
}

void DataClient::TakePasswordLogin(const std::string& password_login, const std::string& reply) {
  if (password_login.empty() || ReplyCode(reply) != "200") return;
  std::lock_guard lock(mutex_);
  login_text_ = password_login;
}

std::vector<std::string> DataClient::LoginsToTry() const {
  std::vector<std::string> logins;
  std::string login;
  {
    std::lock_guard lock(mutex_);
    if (login_text_.empty()) return logins;
    logins.push_back(login_text_);
    login = login_;
  }
  std::lock_guard lock(doubt_mutex_);
  for (const Doubt& doubt : doubts_) {
    if (doubt.password_login.empty() || doubt.save.login != login) continue;
    if (std::find(logins.begin(), logins.end(), doubt.password_login) == logins.end())
      logins.push_back(doubt.password_login);
  }
  return logins;
}

RowSet DataClient::LogInAgain() {
  SetLastError("");
  std::string server;
  {
    std::lock_guard lock(mutex_);
    server = last_server_;
  }
  std::string reply;
  bool first = true;
  for (const std::string& login : LoginsToTry()) {
    // The host takes one login attempt per link: each further one goes on a fresh link.
    if (!std::exchange(first, false) && !Connect(server)) break;
    std::string text = WithoutEndMarker(login);
    reply = Request(text);
    if (ReplyCode(reply) == "200") break;
  }
  RowSet rows = RowsOfReply(reply);
  // A link is the operator's logged in or none: a refused one is closed, so that the watch links again.
  if (!LoggedIn() && !resolving_) Disconnect();
  return rows;
}

void DataClient::SetSaveDoubtView(SaveDoubtView* view) {
  doubt_view_ = view;
  // Outcomes learnt before there was a view (at the login of a desk started again) are shown now.
  if (view && !notices_.empty()) ScheduleNotices();
}

void DataClient::ClearSaveDoubtView(const SaveDoubtView* view) {
  if (doubt_view_ == view) doubt_view_ = nullptr;
}

void DataClient::ScheduleNotices() {
  if (!QCoreApplication::instance()) return;
  QTimer::singleShot(0, notice_context_.get(), [this] { ShowNotices(); });
}

void DataClient::ShowNotices() {
  // A box opened inside a wait would take no click: the input blocker holds it back. The wait's end
  // schedules the notices again. One at a time: the next waits until the last one was answered.
  if (showing_notices_) return;
  showing_notices_ = true;
  while (doubt_view_ && !notices_.empty() && ui_waits_ == 0 && !resolving_) {
    auto [save, reply] = std::move(notices_.front());
    notices_.pop_front();
    doubt_view_->Settled(save, reply);
  }
  showing_notices_ = false;
}

void DataClient::SetLostReplyPatience(std::chrono::milliseconds patience) {
  lost_reply_patience_ = patience;
}

void DataClient::StopWaitingForLostReply() {
  stop_waiting_ = true;
  changed_.notify_all();
}

void DataClient::StopWaitingForHost() {
  if (ui_waits_ == 0) return;
  host_wait_stopped_ = true;
  changed_.notify_all();
}

void DataClient::AskOnly(std::string_view key) {
  std::lock_guard lock(doubt_mutex_);
  for (Doubt& doubt : doubts_) {
    if (doubt.save.key != key) continue;
    doubt.save.resend = false;
    doubt.text.clear();
  }
}

bool DataClient::HoldsSavesToSend() const {
  std::lock_guard lock(doubt_mutex_);
  return std::any_of(doubts_.begin(), doubts_.end(), [](const Doubt& doubt) {
    return doubt.own && !doubt.background && doubt.save.resend && !doubt.text.empty();
  });
}

std::vector<SaveInDoubt> DataClient::SavesInDoubt() const {
  std::lock_guard lock(doubt_mutex_);
  std::vector<SaveInDoubt> saves;
  for (const Doubt& doubt : doubts_)
    if (!(doubt.own && doubt.on_its_way)) saves.push_back(doubt.save);
  return saves;
}

void DataClient::Pause(std::chrono::milliseconds length) {
  const auto until = std::chrono::steady_clock::now() + length;
  while (std::chrono::steady_clock::now() < until && !stop_waiting_) {
    if (OnUiThread()) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
}

DataClient::Relink DataClient::LinkAndLogInAgain(const std::string& host) {
  std::string server;
  {
    std::lock_guard lock(mutex_);
    server = last_server_;
  }
  std::string address;
  std::uint16_t port = 0;
  // Another desk of the folder may have named another server meanwhile: the save waits for its own.
  if (ServerOf(server, address, port) != host || port == 0) return Relink::kNoLink;
  // A host machine that drops the connect's packets holds the connect for its whole time-out: the
  // overlay's count and its 不再等待 go on meanwhile, and 不再等待 abandons the attempt.
  const bool on_ui = OnUiThread();
  const auto while_connecting = [this, on_ui] {
    if (on_ui) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return stop_waiting_.load();
  };
  // The last accepted login first: a password change in doubt may never have been stored.
  Relink outcome = Relink::kRefused;
  for (const std::string& login_text : LoginsToTry()) {
    if (!ConnectLink(address, port, while_connecting)) {
      outcome = Relink::kNoLink;
      break;
    }
    const std::string reply = SendAndWait(login_text, true);
    if (reply == kResultUnknownReply || reply == kNotConnectedReply || reply.empty()) {
      outcome = Relink::kNoLink;
      break;
    }
    // The same company and database; the reply must name the same operator.
    const JsonObject json = Parsed(reply);
    std::lock_guard lock(mutex_);
    const std::string who = LoginIdentity(login_text, json.GetValue("data[0].ID"));
    if (json.GetValue("code") != "200" || who != login_) continue;
    login_text_ = login_text;
    logged_in_link_ = link_id_;
    return Relink::kLoggedIn;
  }
  // A link is the operator's logged in or none: one left standing unlogged (the login refused, or 不再等待
  // pressed before it was sent) would pass for connected while the host refuses every request on it.
  Disconnect();
  return outcome;
}

void DataClient::RecordSaveOnItsWay(const std::string& key) {
  Doubt doubt;
  doubt.save.key = key;
  if (OnUiThread() && doubt_view_) {
    doubt.save.label = doubt_view_->DocumentLabel();
    std::tie(doubt.save.document_table, doubt.save.document_id) = doubt_view_->DocumentPlace();
  }
  {
    std::lock_guard lock(mutex_);
    doubt.save.login = login_;
    doubt.save.host = link_host_;
  }
  doubt.own = true;
  doubt.on_its_way = true;
  doubt.since = Now();
  {
    std::lock_guard lock(doubt_mutex_);
    doubt.save.owner = OwnerLocked();
    doubts_.push_back(std::move(doubt));
  }
  StoreDoubts();
}

void DataClient::ClearSaveOnItsWay(const std::string& key) {
  {
    std::lock_guard lock(doubt_mutex_);
    // Not kept among the settled keys, which would grow with every save: an entry of this desk's own
    // that it no longer holds is left out of the file when it is written (StoreDoubts).
    const auto erased =
        std::erase_if(doubts_, [&](const Doubt& doubt) { return doubt.save.key == key && doubt.on_its_way; });
    if (erased == 0) return;
  }
  StoreDoubts();
}

std::string DataClient::FinishInDoubt(const std::string& text, const std::string& password_login,
                                      bool background, bool stopped) {
  const std::string key = FieldOf(text, "savekey");
  const bool on_ui = OnUiThread();
  // Background work is no window's save: nothing is shown of it and no window is held for it.
  SaveDoubtView* view = on_ui && !background ? doubt_view_ : nullptr;
  {
    // The doubt recorded before the request went out (or a new one, for background work) now holds the
    // request to send again.
    std::lock_guard lock(doubt_mutex_);
    std::erase_if(doubts_, [&](const Doubt& doubt) { return doubt.save.key == key && doubt.on_its_way; });
  }
  {
    Doubt doubt;
    doubt.background = background;
    doubt.save.key = key;
    if (view) {
      doubt.save.label = view->DocumentLabel();
      std::tie(doubt.save.document_table, doubt.save.document_id) = view->DocumentPlace();
    }
    {
      std::lock_guard lock(mutex_);
      doubt.save.login = login_;
    }
    doubt.save.resend = true;
    {
      std::lock_guard lock(mutex_);
      doubt.save.host = link_host_;
    }
    doubt.own = true;
    doubt.text = text;
    doubt.password_login = password_login;
    doubt.since = Now();
    std::lock_guard lock(doubt_mutex_);
    if (keeps_doubts_) doubt.save.owner = OwnerLocked();
    doubts_.push_back(std::move(doubt));
  }
  StoreDoubts();

  stop_waiting_ = stopped;
  resolving_ = true;
  // The operator's input stays held back from the windows for the whole wait, as for any reply.
  if (on_ui) BeginUiWait();
  if (view && !stopped) view->WaitForLostReply(true);
  // Without an overlay nobody can say "stop": the sender tries for its patience.
  const auto give_up =
      std::chrono::steady_clock::now() +
      (background ? std::min<std::chrono::milliseconds>(lost_reply_patience_, kBackgroundPatience)
                  : lost_reply_patience_);
  std::string host;
  {
    std::lock_guard lock(mutex_);
    host = link_host_;
  }
  std::string reply;
  bool settled = false;
  bool linked = IsConnected();
  while (!stop_waiting_ && (view || std::chrono::steady_clock::now() < give_up)) {
    if (!linked) {
      const Relink relink = LinkAndLogInAgain(host);
      if (relink == Relink::kRefused) break;  // another operator or company: the outcome stays unknown
      if (relink == Relink::kNoLink) {
        Pause(kRetryInterval);
        continue;
      }
      linked = true;
    }
    reply = SendAndWait(text, true);
    if (reply == kResultUnknownReply || reply == kNotConnectedReply || reply.empty()) {
      host_undecided_ = false;
      linked = false;
      continue;
    }
    // The host let the key go (its days passed on the host's clock): what became of the save can no
    // longer be known, and asking again would never tell. The outcome is "result unknown", said once.
    if (IsExpiredKeyAnswer(Parsed(reply))) {
      reply = std::string(kResultUnknownReply);
      settled = true;
      break;
    }
    if (ReplyCode(reply) == kUndecidedCode) {
      host_undecided_ = true;
      Pause(kRetryInterval);
      continue;
    }
    settled = true;
    break;
  }
  host_undecided_ = false;
  resolving_ = false;
  if (view && !stopped) view->WaitForLostReply(false);
  if (on_ui) EndUiWait();
  if (settled) {
    {
      std::lock_guard lock(doubt_mutex_);
      std::erase_if(doubts_, [&](const Doubt& doubt) { return doubt.save.key == key; });
      settled_keys_.push_back(key);
    }
    StoreDoubts();
    return reply;
  }
  KeepAskingWhileInDoubt();
  // The operator stopped waiting, or the sender gave up: the save stays in doubt.
  if (view) {
    SaveInDoubt save;
    {
      std::lock_guard lock(doubt_mutex_);
      for (const Doubt& doubt : doubts_)
        if (doubt.save.key == key) save = doubt.save;
    }
    view->LeftInDoubt(save);
  }
  return std::string(kResultUnknownReply);
}

void DataClient::NoteLogin(const std::string& text, const std::string& reply) {
  const JsonObject json = Parsed(reply);
  if (json.GetValue("code") != "200" || json.GetValue("data[0].ID").empty()) return;
  {
    std::lock_guard lock(mutex_);
    login_text_ = text;
    login_ = LoginIdentity(text, json.GetValue("data[0].ID"));
    logged_in_link_ = link_id_;
  }
  // The password check's link proves a login and nothing more: the desk's doubts are the desk's.
  if (!keeps_doubts_) return;
  {
    std::lock_guard lock(doubt_mutex_);
    LoadDoubtsLocked();
  }
  SettleDoubts(true);
}

void DataClient::SettleDoubts(bool now) {
  if (resolving_ || !keeps_doubts_) return;
  // Settled on the UI thread alone: its outcomes go to the windows, and a worker's request must not
  // hold the wire for the saves of the whole desk.
  if (QCoreApplication::instance() && !OnUiThread()) return;
  std::string login;
  std::string host;
  {
    std::lock_guard lock(mutex_);
    // Sent only on a link the same operator logged in on: the host refuses requests before a login.
    if (!connected_ || logged_in_link_ != link_id_) return;
    login = login_;
    host = link_host_;
  }
  if (login.empty()) return;
  // Doubts of desks that have ended since (killed, or started again) are taken over.
  const auto clock = std::chrono::steady_clock::now();
  if (now || clock - last_takeover_ >= kSettleInterval) {
    last_takeover_ = clock;
    bool changed;
    {
      std::lock_guard lock(doubt_mutex_);
      changed = TakeOverEndedDesksLocked();
    }
    if (changed) StoreDoubts();
  }
  std::vector<Doubt> mine;
  std::vector<std::string> too_old;
  {
    std::lock_guard lock(doubt_mutex_);
    const std::string& owner = OwnerLocked();
    // Only the host it went to knows what became of a save, and only the desk that holds it asks.
    const auto steady = std::chrono::steady_clock::now();
    for (const Doubt& doubt : doubts_) {
      if (doubt.save.login != login || doubt.save.owner != owner) continue;
      if (!doubt.save.host.empty() && doubt.save.host != host) continue;
      // This desk's own request not answered yet is no doubt. One another desk left on its way (killed
      // as it saved) may still reach the host: asked before it could, the key would be kept as never
      // stored and the save refused. It is asked once the host would have ended the link it came on.
      // The wait counts from the save's own time where the desk's clock shows it (a desk started again
      // long after its doubt asks at once), else from when this desk came to know of it.
      const long long age = Now() - doubt.since;
      const bool sent_long_ago =
          age >= std::chrono::duration_cast<std::chrono::seconds>(kDeadLinkTimeout).count();
      if (doubt.on_its_way &&
          (doubt.own || (!sent_long_ago && steady - doubt.known_since < kDeadLinkTimeout)))
        continue;
      if (Now() - doubt.since > kDoubtAskSeconds) {
        too_old.push_back(doubt.save.key);
      } else {
        mine.push_back(doubt);
      }
    }
  }
  // Neither asked nor sent: the host may have dropped the key. The operator is told it is not known.
  for (const std::string& key : too_old) Settle(key, std::string(kResultUnknownReply));
  if (mine.empty()) {
    // Doubts of desks still running are looked at again: one that ends leaves them to this desk.
    KeepAskingWhileInDoubt();
    return;
  }
  if (!now && clock - last_settle_ < kSettleInterval) return;
  last_settle_ = clock;
  resolving_ = true;
  stop_waiting_ = false;
  for (const Doubt& doubt : mine) {
    std::string reply;
    if (doubt.save.resend && !doubt.text.empty()) {
      reply = SendAndWait(doubt.text, true);
      if (reply == kResultUnknownReply || reply == kNotConnectedReply || reply.empty()) break;
      if (IsExpiredKeyAnswer(Parsed(reply))) {
        Settle(doubt.save.key, std::string(kResultUnknownReply));
        continue;
      }
      if (ReplyCode(reply) == kUndecidedCode) continue;
    } else {
      // Only asked, never a run of the save. The host answers the key's reply, or keeps a key it does not
      // hold as never stored, so that the save, should it still be on its way from a desk that lost its
      // link, never runs after this desk was told "not stored"; a run not finished stays undecided.
      const std::string ask = "sign=" + std::string(kAskSaveKeyVerb) + "&key=" + doubt.save.key + "&0xfe=1";
      const std::string answer = SendAndWait(ask, true);
      const JsonObject json = Parsed(answer);
      const std::string code = json.GetValue("code");
      // The host let the key go: the operator is told the outcome can no longer be known, as for a
      // doubt older than the desk asks.
      if (IsExpiredKeyAnswer(json)) {
        Settle(doubt.save.key, std::string(kResultUnknownReply));
        continue;
      }
      if (code == kUndecidedCode) continue;
      if (code != "200") break;
      // A save a restore took back is told with the host's reply, which says so; never as "not stored".
      const std::string state = json.GetValue("data[0].STATE");
      if (state == kKeyStoredState || state == kKeyRevokedState) reply = json.GetValue("data[0].REPLY");
    }
    Settle(doubt.save.key, reply);
  }
  resolving_ = false;
  KeepAskingWhileInDoubt();
}

void DataClient::KeepAskingWhileInDoubt() {
  if (!OnUiThread()) return;
  bool any;
  {
    std::lock_guard lock(doubt_mutex_);
    any = !doubts_.empty();
  }
  if (!any) {
    if (settle_timer_) static_cast<QTimer*>(settle_timer_)->stop();
    return;
  }
  if (!settle_timer_) {
    auto* timer = new QTimer(notice_context_.get());
    QObject::connect(timer, &QTimer::timeout, [this] {
      // Never from inside a request's wait: the wire is taken, and the operator's input held.
      bool idle;
      {
        std::lock_guard lock(mutex_);
        idle = in_flight_ == nullptr && !upgrading_;
      }
      if (idle && ui_waits_ == 0) SettleDoubts();
    });
    settle_timer_ = timer;
  }
  auto* timer = static_cast<QTimer*>(settle_timer_);
  if (!timer->isActive())
    timer->start(std::chrono::duration_cast<std::chrono::milliseconds>(kSettleInterval));
}

void DataClient::Settle(const std::string& key, const std::string& given) {
  // A save whose key the host had kept as never stored: told as not stored.
  const std::string reply = IsNotStoredReply(given) ? std::string() : given;
  SaveInDoubt save;
  std::string password_login;
  bool background = false;
  {
    std::lock_guard lock(doubt_mutex_);
    for (auto it = doubts_.begin(); it != doubts_.end(); ++it) {
      if (it->save.key != key) continue;
      save = it->save;
      password_login = std::move(it->password_login);
      background = it->background;
      doubts_.erase(it);
      settled_keys_.push_back(key);
      break;
    }
  }
  if (save.key.empty()) return;
  TakePasswordLogin(password_login, reply);
  StoreDoubts();
  if (background) return;
  // Shown once no request waits any more: the view may open a box, and reload what is stored.
  if (!QCoreApplication::instance()) return;
  notices_.emplace_back(save, reply);
  ScheduleNotices();
}

namespace {

// The doubt file: for each doubt a head line (key, time, the login's three fields, the host) and a line
// with the document's label. A file of an older desk has no host field.
struct DoubtEntry {
  SaveInDoubt save;
  long long since = 0;
  bool on_its_way = false;
};

// The field that marks an entry written before its request went out.
constexpr std::string_view kOnItsWayField = "sending";
// The field naming the saved document's table and id ("document=wxsj:" for a new one).
constexpr std::string_view kDocumentPrefix = "document=";

// The most doubts the file keeps (the newest); older ones are dropped as a doubt past the host's keys is.
constexpr std::size_t kDoubtFileLimit = 200;

std::vector<DoubtEntry> ReadDoubtFile(const std::filesystem::path& file) {
  std::vector<DoubtEntry> entries;
  std::ifstream in(file);
  std::string head;
  std::string label;
  while (std::getline(in, head) && std::getline(in, label)) {
    std::vector<std::string> fields;
    for (std::size_t at = 0;;) {
      const std::size_t tab = head.find('\t', at);
      fields.push_back(head.substr(at, tab == std::string::npos ? std::string::npos : tab - at));
      if (tab == std::string::npos) break;
      at = tab + 1;
    }
    if (fields.size() < 3 || fields[0].empty()) continue;
    DoubtEntry entry;
    entry.save.key = fields[0];
    entry.since = LeadingInteger(fields[1]);
    entry.save.login = fields[2];
    // Then the host, and the owner; a desk before them wrote neither, or only the host.
    for (std::size_t i = 3; i < fields.size(); ++i) {
      if (fields[i].starts_with(kOwnerPrefix)) {
        entry.save.owner = fields[i];
      } else if (i > 3 && fields[i] == kOnItsWayField) {
        entry.on_its_way = true;
      } else if (i > 3 && fields[i].starts_with(kDocumentPrefix)) {
        const std::string place = fields[i].substr(kDocumentPrefix.size());
        const std::size_t colon = place.find(':');
        entry.save.document_table = place.substr(0, colon);
        if (colon != std::string::npos) entry.save.document_id = place.substr(colon + 1);
      } else if (i == 3) {
        entry.save.host = fields[i];
      }
    }
    entry.save.label = label;
    // However old, an entry stays until its desk tells the operator: an outcome is never dropped unsaid.
    entries.push_back(std::move(entry));
  }
  return entries;
}

// The folder's own entry of a file renamed into it or removed from it reaches the disk, so that a power
// cut after the change cannot bring the earlier file back.
void SyncFolder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  (void)::fsync(fd);
  ::close(fd);
}

// The whole text on the disk, not only handed to the system: the desk sends a keyed save only once its
// entry is there, and a power cut must not take back what it relied on. False when any step failed.
bool WriteDurably(const std::filesystem::path& file, const std::string& text) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t step = ::write(fd, text.data() + written, text.size() - written);
    if (step < 0 && errno == EINTR) continue;
    if (step <= 0) break;
    written += static_cast<std::size_t>(step);
  }
  const bool whole = written == text.size() && ::fsync(fd) == 0;
  return ::close(fd) == 0 && whole;
}

// Whole or not at all: written beside the file and renamed over it, so a desk that reads it meanwhile
// (or a desk killed while writing) never meets half a file.
void WriteDoubtFile(const std::filesystem::path& file, std::vector<DoubtEntry> entries) {
  std::error_code ignored;
  if (entries.empty()) {
    if (std::filesystem::remove(file, ignored)) SyncFolder(file.parent_path());
    return;
  }
  // Oldest first, as they were left; past the limit the oldest go.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const DoubtEntry& a, const DoubtEntry& b) { return a.since < b.since; });
  if (entries.size() > kDoubtFileLimit)
    entries.erase(entries.begin(), entries.end() - static_cast<std::ptrdiff_t>(kDoubtFileLimit));
  std::ostringstream out;
  for (const DoubtEntry& entry : entries)
    out << Flat(entry.save.key) << '\t' << entry.since << '\t' << Flat(entry.save.login) << '\t'
        << Flat(entry.save.host) << (entry.save.owner.empty() ? "" : "\t" + Flat(entry.save.owner))
        << (entry.on_its_way ? "\t" + std::string(kOnItsWayField) : std::string())
        << (entry.save.document_table.empty()
                ? std::string()
                : "\t" + std::string(kDocumentPrefix) + Flat(entry.save.document_table) + ":" +
                      Flat(entry.save.document_id))
        << '\n'
        << Flat(entry.save.label) << '\n';
  std::filesystem::path part = file;
  part += ".part" + std::to_string(::getpid());
  if (!WriteDurably(part, out.str())) {
    std::filesystem::remove(part, ignored);
    return;
  }
  std::filesystem::rename(part, file, ignored);
  if (ignored) {
    std::filesystem::remove(part, ignored);
    return;
  }
  SyncFolder(file.parent_path());
}

// Held while a desk reads or rewrites the doubt file: the desks of one program folder share it.
class DoubtFileLock {
 public:
  explicit DoubtFileLock(const std::filesystem::path& file) {
    std::filesystem::path lock = file;
    lock += ".lock";
    fd_ = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ >= 0) ::flock(fd_, LOCK_EX);
  }
  ~DoubtFileLock() {
    if (fd_ >= 0) ::close(fd_);  // the lock goes with it
  }
  DoubtFileLock(const DoubtFileLock&) = delete;
  DoubtFileLock& operator=(const DoubtFileLock&) = delete;

 private:
  int fd_ = -1;
};

}  // namespace

void DataClient::StoreDoubts() {
  if (!keeps_doubts_) return;
  const std::filesystem::path file = settings_file_.parent_path() / std::string(kSaveDoubtFileName);
  std::lock_guard lock(doubt_mutex_);
  // The saves an earlier run of the desk left in doubt are kept with this run's.
  LoadDoubtsLocked();
  const DoubtFileLock shared(file);
  const std::vector<DoubtEntry> stored = ReadDoubtFile(file);
  const auto in_file = [&](const std::string& key) {
    return std::any_of(stored.begin(), stored.end(),
                       [&](const DoubtEntry& entry) { return entry.save.key == key; });
  };
  // A doubt read from the file that another desk of the folder has settled since is gone from it.
  std::erase_if(doubts_, [&](const Doubt& doubt) { return !doubt.own && !in_file(doubt.save.key); });
  // Only what asking the host needs: the key, who sent it, where and the document; never the request.
  std::vector<DoubtEntry> entries;
  // Background work is left out: a desk started again would take it for a document's save.
  for (const Doubt& doubt : doubts_)
    if (!doubt.background) entries.push_back({doubt.save, doubt.since, doubt.on_its_way});
  // Other desks' doubts stay as they are.
  for (const DoubtEntry& entry : stored) {
    const bool held = std::any_of(doubts_.begin(), doubts_.end(),
                                  [&](const Doubt& doubt) { return doubt.save.key == entry.save.key; });
    const bool settled =
        std::find(settled_keys_.begin(), settled_keys_.end(), entry.save.key) != settled_keys_.end();
    // An entry naming this desk that it no longer holds was settled or answered here.
    const bool mine = !owner_.empty() && entry.save.owner == owner_;
    if (!held && !settled && !mine) entries.push_back(entry);
  }
  WriteDoubtFile(file, std::move(entries));
}

void DataClient::LoadDoubtsLocked() {
  if (doubts_loaded_) return;
  doubts_loaded_ = true;
  const std::filesystem::path file = settings_file_.parent_path() / std::string(kSaveDoubtFileName);
  std::vector<DoubtEntry> entries;
  {
    const DoubtFileLock shared(file);
    entries = ReadDoubtFile(file);
  }
  for (DoubtEntry& entry : entries) {
    const bool known = std::any_of(doubts_.begin(), doubts_.end(),
                                   [&](const Doubt& held) { return held.save.key == entry.save.key; });
    if (known) continue;
    Doubt doubt;
    doubt.save = std::move(entry.save);
    doubt.since = entry.since;
    doubt.on_its_way = entry.on_its_way;
    doubt.known_since = std::chrono::steady_clock::now();
    doubts_.push_back(std::move(doubt));
  }
}

}  // namespace vz

namespace vz {

namespace {

// The lock file that marks a running desk: held (flock) from the desk's first doubt to its end, and
// released by the system with the process however it ends. Over a folder two machines share, the lock
// is the file server's, so a desk of the other machine is seen running too; a process id would not
// tell (it is reused, and means nothing on another machine).
std::filesystem::path OwnerLockFile(const std::filesystem::path& folder, std::string_view owner) {
  return folder / ("savedoubt-" + std::string(owner) + ".lock");
}

// True while the desk named `owner` runs. A desk found ended has its lock file removed.
bool DeskRunning(const std::filesystem::path& folder, const std::string& owner) {
  if (owner.empty() || !owner.starts_with(kOwnerPrefix) || owner.find('/') != std::string::npos) return false;
  const std::filesystem::path path = OwnerLockFile(folder, owner);
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return false;
  const bool running = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
  if (!running) ::unlink(path.c_str());
  ::close(fd);
  return running;
}

}  // namespace

const std::string& DataClient::OwnerLocked() {
  if (!owner_.empty() || !keeps_doubts_) return owner_;
  owner_ = std::string(kOwnerPrefix) + NewSaveKey();
  const std::filesystem::path path = OwnerLockFile(settings_file_.parent_path(), owner_);
  // Locked under another name first: a desk that finds the file finds it locked, never free for the
  // moment between its making and its lock (it would take this desk for ended).
  std::filesystem::path making = path;
  making += ".part";
  owner_lock_ = ::open(making.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (owner_lock_ >= 0 &&
      (::flock(owner_lock_, LOCK_EX | LOCK_NB) != 0 || ::rename(making.c_str(), path.c_str()) != 0)) {
    ::unlink(making.c_str());
    ::close(owner_lock_);
    owner_lock_ = -1;
  }
  return owner_;
}

bool DataClient::TakeOverEndedDesksLocked() {
  LoadDoubtsLocked();
  const std::filesystem::path folder = settings_file_.parent_path();
  const std::filesystem::path file = folder / std::string(kSaveDoubtFileName);
  std::vector<DoubtEntry> entries;
  {
    const DoubtFileLock shared(file);
    entries = ReadDoubtFile(file);
  }
  // Entries other desks wrote since this desk read the file.
  for (DoubtEntry& entry : entries) {
    const auto same = [&](const auto& other) { return other == entry.save.key; };
    const bool known = std::any_of(doubts_.begin(), doubts_.end(),
                                   [&](const Doubt& held) { return held.save.key == entry.save.key; });
    if (known || std::any_of(settled_keys_.begin(), settled_keys_.end(), same)) continue;
    Doubt doubt;
    doubt.save = std::move(entry.save);
    doubt.since = entry.since;
    doubt.on_its_way = entry.on_its_way;
    doubt.known_since = std::chrono::steady_clock::now();
    doubts_.push_back(std::move(doubt));
  }
  const std::string& owner = OwnerLocked();
  bool changed = false;
  if (!swept_lock_files_) {
    swept_lock_files_ = true;
    // The lock files that desks killed with no doubt left behind go too.
    std::error_code ignored;
    for (const auto& item : std::filesystem::directory_iterator(folder, ignored)) {
      const std::string name = item.path().filename().string();
      const std::string prefix = "savedoubt-" + std::string(kOwnerPrefix);
      if (!name.starts_with(prefix) || !name.ends_with(".lock")) continue;
      const std::string other = name.substr(std::string_view("savedoubt-").size(),
                                            name.size() - std::string_view("savedoubt-").size() - 5);
      if (other != owner) (void)DeskRunning(folder, other);
    }
  }
  for (Doubt& doubt : doubts_) {
    if (doubt.save.owner == owner || DeskRunning(folder, doubt.save.owner)) continue;
    doubt.save.owner = owner;
    changed = true;
  }
  return changed;
}

void DataClient::EndOwnership() {
  if (owner_lock_ < 0) return;
  // Its doubts left in the file are taken over by the next desk that finds this lock gone.
  ::unlink(OwnerLockFile(settings_file_.parent_path(), owner_).c_str());
  ::close(owner_lock_);
  owner_lock_ = -1;
}

}  // namespace vz
