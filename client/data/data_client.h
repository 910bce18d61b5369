// DataClient: the desk's only link to vidazuro-host. It connects with the settings of sys_gsgl.ini,
// sends one request at a time and waits for its reply (letting the Qt event loop run on the UI
// thread, but holding the operator's input back from the windows meanwhile), hands push notices to
// the push handler, and turns replies into rows, ids and counts.
// Failures are not thrown: each operation clears the last error at its start and sets it from a
// refused or failed request.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "common/row.h"
#include "platform/net/client_binding.h"

class QObject;

namespace vz {

// The members that may hold texts of several lines: a reply writes each line break as a backslash and
// "n", which the desk reads back as CR LF in every member but those the programs store for themselves
// (layouts and settings, print templates, picture paths), where a backslash and "n" stay as they are.
bool IsMultiLineMember(std::string_view name);

// The reply the client gives by itself while it is not connected, and its message.
inline constexpr std::string_view kNotConnectedText = "服务器未连接！";
inline constexpr std::string_view kNotConnectedReply = R"({"code":500,"message":"服务器未连接！","data":[]})";
// The reply to a request sent on a link that ended before its reply came: the host may have stored it.
inline constexpr std::string_view kResultUnknownText = "连接中断，保存结果未知";
inline constexpr std::string_view kResultUnknownReply =
    R"({"code":500,"message":"连接中断，保存结果未知","data":[]})";
// A link on which nothing has come from the host for this long (not even the answer to the pings sent
// after half of it) is taken for dead and ended; a host still serving a long request keeps it alive.
inline constexpr std::chrono::milliseconds kDeadLinkTimeout = std::chrono::seconds(30);
// The answer to a request text that holds the end-marker word; nothing is sent.
inline constexpr std::string_view kConflictText = "您发送的内容中有冲突：冲突信息： 0xfe";
inline constexpr std::uint16_t kHostListenerPort = 19735;
// Used when sys_gsgl.ini names no server.
inline constexpr std::string_view kDefaultServerAddress = "127.0.0.1";

// The window property (bool) of a window that a wait shows and that takes clicks meanwhile (the
// overlay of a save in doubt with its 不再等待).
inline constexpr const char* kPassesInputBlocker = "vzPassesInputBlocker";

// The host's table of save keys in the company database, with each stored save's reply.
inline constexpr std::string_view kSaveKeyTableName = "savekey";
// A key of its own for one save (32 hex digits, random).
std::string NewSaveKey();
// The host's answer to a save whose outcome it cannot decide yet (its key held by another run, a
// commit whose database link dropped): the same request is sent again with the same key later.
inline constexpr std::string_view kUndecidedCode = "202";
// The overlay's text while the sender links again to learn what became of a save, and its button.
inline constexpr std::string_view kFinishingSaveText = "连接中断，正在重新连接以确认保存结果…";
// The host stands but cannot yet say what became of the save (its database out of reach, or the first
// run still holding the save): the sender asks again each second while the operator waits. It may stay
// so for long (a send whose host died mid-way), so nothing is promised but the notice once it is known.
inline constexpr std::string_view kHostUndecidedText =
    "服务器暂时无法确认保存结果（数据库未连接或上次保存仍在进行），每秒重新确认一次；可不再等待，结果确认后另"
    "行通知…";
inline constexpr std::string_view kStopWaitingCaption = "不再等待";
// The host's reply to a save under a key it was asked about and did not hold: never stored, never run.
inline constexpr std::string_view kSaveNotStoredText =
    "连接中断时的这次保存没有完成，数据未保存，不会再执行。";
// The host's answer (code kUndecidedCode) about a key it let go after its days, and to a save sent under
// it, which it never runs: the outcome can no longer be known, and asking again tells nothing more.
inline constexpr std::string_view kSaveKeyExpiredText = "保存标识已过期，无法再确认这次保存的结果，未执行。";
// The host's verb that tells what became of a key, keeping a key it does not hold as "not stored", and
// the states of its answer that come with the key's reply: stored, or stored and then taken back by a
// restore of the database (the reply, code 400, says kSaveRevokedText; final, the save never runs again).
inline constexpr std::string_view kAskSaveKeyVerb = "savekeystate";
inline constexpr std::string_view kKeyStoredState = "stored";
inline constexpr std::string_view kKeyRevokedState = "revoked";
inline constexpr std::string_view kSaveRevokedText = "已保存，但恢复数据库时撤销了";
// Saves in doubt older than this are no longer asked or sent: the host keeps a key's reply 7 days (by its
// own clock; past them it answers kSaveKeyExpiredText, never "not stored"). The operator is told that
// the outcome can no longer be known. A day short of the host's time, for clocks that differ.
inline constexpr long long kDoubtAskSeconds = 6LL * 24 * 3600;
// Saves in doubt are remembered in the program folder under this name, so that a desk started again
// still learns what became of them.
inline constexpr std::string_view kSaveDoubtFileName = "savedoubt.txt";

// The login request of an operator of a company database (the staff query the host reads the code and
// password from); company and database as the login window gives them.
std::string LoginRequestText(std::string_view company_id, std::string_view staff_code,
                             std::string_view password, std::string_view database);

// True when the batch can carry a save key: it writes, and none of its statements needs to run outside
// the host's keyed transaction (truncation, changes of the schema). A table lock first and an unlock last
// keep it: the host keeps such a batch's key around its lock.
bool BatchTakesSaveKey(const std::vector<std::string>& statements);

// A save whose reply the link lost, kept by the sender until the host says what became of it.
struct SaveInDoubt {
  std::string key;
  // The document, as the window that saved it names it.
  std::string label;
  // The company, database and operator it was sent as; only a login as the same settles it.
  std::string login;
  // The request is held and sent again once the link is back; false when only the host is asked (the
  // window that saved it is gone, or the desk was started again): a save nobody sees is never run.
  bool resend = false;
  // The host it was sent to ("address:port"); only that host is asked about it. Empty for a doubt a
  // desk wrote before doubts named their host: such a doubt is asked of the host the operator logs in to.
  std::string host;
  // The running desk that holds it (its lock file in the program folder): a doubt of another desk still
  // running is left to that desk. Empty for a doubt of a desk before owners were named.
  std::string owner;
  // Where its stored number is read for the notice, as the window that saved it names them: the
  // document's table and the id it showed ("" for a new document, whose id the reply gives). Empty when
  // the window names none; kept in the doubt file, so that a desk started again names the number too.
  std::string document_table;
  std::string document_id;
};

// What the desk shows of saves in doubt (the shell's overlay and notices). Called on the UI thread.
class SaveDoubtView {
 public:
  virtual ~SaveDoubtView() = default;
  // The document being saved, asked when its reply is lost.
  virtual std::string DocumentLabel() = 0;
  // The table and id of the document being saved (see SaveInDoubt), asked right after DocumentLabel;
  // none by default.
  virtual std::pair<std::string, std::string> DocumentPlace() { return {}; }
  // The sender waits for a lost reply: the overlay with the seconds waited and its 不再等待, which calls
  // DataClient::StopWaitingForLostReply.
  virtual void WaitForLostReply(bool waiting) = 0;
  // The operator stopped waiting: the document takes no edit and no save until the save settles.
  virtual void LeftInDoubt(const SaveInDoubt& doubt) = 0;
  // A save left in doubt settled: `reply` is the host's reply to it, or empty when it was never stored.
  // Told only while no request waits for its reply, so that what it shows can be answered.
  virtual void Settled(const SaveInDoubt& doubt, const std::string& reply) = 0;
};

class DataClient {
 public:
  // The connection settings are read from section `odbc` of the settings file at each Connect. The
  // listener port stands in for an unusable port setting (tests give the port of their own host).
  explicit DataClient(std::filesystem::path settings_file, std::uint16_t listener_port = kHostListenerPort);
  ~DataClient();
  DataClient(const DataClient&) = delete;
  DataClient& operator=(const DataClient&) = delete;

  // Opens a new link (closing the one before). A blank server means [odbc] `server`; the port is
  // [odbc] `port`, where a missing, non-numeric, non-positive value or 3306 means the listener port.
  // True once the TCP connection stands; the upgrade finishes on the link thread, and a request sent
  // meanwhile waits for it. The connected flag follows the result.
  bool Connect(std::string_view server);
  // Stops the link; a request waiting for its reply ends with the not-connected reply.
  void Disconnect();
  // How long the links opened from now on may stay silent before they are taken for dead.
  void SetDeadLinkTimeout(std::chrono::milliseconds timeout);
  // The connected flag: set by a successful Connect, cleared when the link ends.
  bool IsConnected() const;
  // True while the link stands and an operator's login was accepted on it.
  bool LoggedIn() const;
  // Waits, as a request waits for its reply, until the host has answered the opening of the link (its
  // WebSocket upgrade): a connect the host's machine accepts says nothing of the host itself, which may
  // be frozen. False when the link ended first (the upgrade refused or timed out) or the operator
  // stopped waiting for the host (StopWaitingForHost); the link then goes.
  [[nodiscard]] bool AwaitHostAnswer();

  // Sends the text with "&0xfe=1" appended (also to the caller's variable) and answers the reply:
  // the conflict text for a text holding "0xfe", the not-connected reply while not connected (also
  // when the link ends before the request was sent), the empty text when the send fails. A request
  // that carries a save key ("&savekey=") and whose reply the link lost is finished here: the sender
  // links again, logs in as before and sends the same text with the same key, before any other
  // request, until the host answers it or the operator stops waiting; then (and for a request without
  // a key whose link ended after it was sent) the result-unknown reply.
  std::string Request(std::string& text);

  // While one lives, the keyed writes its thread sends are the desk's own background work (a call
  // record the caller-ID box posts) rather than an operator's save: one whose reply is lost is finished
  // by the sender alone, for a short while and then at the next login or request, with no overlay, no
  // window held and no notice; it is never taken for the save of the window that has the focus.
  class BackgroundWrites {
   public:
    BackgroundWrites();
    ~BackgroundWrites();
    BackgroundWrites(const BackgroundWrites&) = delete;
    BackgroundWrites& operator=(const BackgroundWrites&) = delete;
  };

  // Where the waits for lost replies and the outcomes of saves in doubt are shown; nullptr for none
  // (the sender then tries for the patience below and leaves the save in doubt).
  // `view` names its owner: ClearSaveDoubtView clears only that view, so that one ended after the next
  // took over (a main window deleted after its successor was built) leaves the saves with that one.
  void SetSaveDoubtView(SaveDoubtView* view);
  void ClearSaveDoubtView(const SaveDoubtView* view);
  void SetLostReplyPatience(std::chrono::milliseconds patience);
  // The overlay's 不再等待: the save stays in doubt and is settled once the link is back.
  void StopWaitingForLostReply();
  // The operator no longer waits for a host that does not answer (frozen, or its machine gone): the UI
  // wait in progress ends as the dead link's time-out would end it, only sooner. A connect is given up, and
  // a request waiting for the link or its reply ends with the link: a read answers "not connected", a
  // write "result unknown" (a keyed save then goes on to its own wait with its 不再等待). UI thread only;
  // it holds until that wait is over.
  void StopWaitingForHost();
  // The operator drops the save in doubt: from now on the host is only asked what became of it.
  void AskOnly(std::string_view key);
  // True while a save of this run is in doubt with its request held for sending again: a desk that ends
  // now can later only ask what became of it.
  bool HoldsSavesToSend() const;
  // A client that only proves a login (the password check's link): it neither reads, asks about nor
  // writes saves in doubt.
  void KeepNoDoubts() { keeps_doubts_ = false; }
  std::vector<SaveInDoubt> SavesInDoubt() const;

  // Upload, deletion and download of stored files; the outcome is in the last error. `owner` (sent
  // only when given) marks the stored row with the owner's table where the kind alone does not tell.
  // An upload goes with a save key of its own, so that the sender finishes it after a lost reply.
  std::string UploadFile(std::string_view bytes, std::string_view name, std::string_view document_id,
                         std::string_view type, std::string_view owner = {});
  // `holds` (statements of the hold routines) hold what the sender showed: the host runs them in the
  // write's transaction before it, and the write is refused before sending unless they hold it.
  std::string DeletePicture(std::string_view id, const std::vector<std::string>& holds = {});
  // Bytes into one column of the rows `where` selects ("sign=saveblob"); the raw reply, or the
  // refusal (also the last error) of a write its holds do not hold, which is not sent.
  std::string SaveBlob(std::string_view table, std::string_view column, std::string_view bytes,
                       std::string_view where, const std::vector<std::string>& holds = {});
  std::string DownloadFile(std::string_view file_name);

  // One statement: data[0].id of the reply, or the error text. Refused without sending when it
  // holds no "where" (any case) but holds "update" or "delete". It goes with a save key of its own.
  std::string ExecuteUpdate(std::string_view statement);
  // The rows of data[]; every row gets the member names of the first element that has any.
  RowSet QueryRows(std::string& text);
  // The reply text whether or not it succeeded.
  std::string RequestChecked(std::string& text);
  RowSet Select(std::string_view sql);
  Row SelectFirst(std::string_view sql);
  // One transaction batch: the whole reply, or the error text. A statement that begins with
  // "update" or "delete" and holds no "where" (exactly this case) refuses the whole batch. A batch that
  // can carry one goes with a save key of its own (BatchTakesSaveKey): the host stores the reply with
  // the key and answers the same request sent again with it, running nothing again.
  std::string ExecuteBatch(const std::vector<std::string>& statements);
  // ExecuteBatch of a batch that changes the password of the operator logged in (staff code
  // `staff_code`). Once the host has stored it (at once, after the sender finished it in doubt, or when
  // its doubt settles later) the sender logs in again with `new_password`, in the company and database of
  // the current login; while it is in doubt a relink tries the current login first, then the new one. A
  // refused change leaves the current login as it is. The new password stays in memory only.
  std::string ExecuteOwnPasswordChange(const std::vector<std::string>& statements,
                                       std::string_view staff_code, std::string_view new_password);
  // The silent login after the link came back: the last accepted login sent again through Request (the
  // same company, database and operator, with his current password), so that saves in doubt settle;
  // refused while a change of his own password is in doubt, the new password on a fresh link. The rows
  // of the accepted reply, or none with the refusal in the last error.
  RowSet LogInAgain();
  // The row count of a select, through a count query built from it; the caller's variable then
  // holds the statement in lower case or that count query.
  long long CountRows(std::string& statement);
  std::string GetLastError() const;
  // An HTTP form post outside the link; the response body, empty on failure.
  std::string PostForm(std::string_view body, std::string_view url);

  // Receives every push notice ("tctx" followed by its JSON), on the link thread. It must hand work
  // for windows on to the UI thread and must not send requests, Connect or Disconnect itself.
  using PushHandler = std::function<void(const std::string& notice)>;
  void SetPushHandler(PushHandler handler);

  // Told on the UI thread when it begins to wait for a reply (true) and when it stops (false); a wait
  // that starts inside another (from a timer) is part of it. Meanwhile clicks, the wheel and shortcuts
  // are not delivered, so that a second click cannot start a second save inside the first; keys, and
  // the operator's closing of a window, are held and delivered in order after it; timers, repaints and
  // push notices go on. (The busy indicator is shown by
  // the windows that run long work, not for every wait: most replies come in milliseconds.)
  // `owner` names who set it: ClearWaitHandler clears only its own owner's, so that a window closed after
  // the next one took the waits over leaves them with that one.
  using WaitHandler = std::function<void(bool waiting)>;
  void SetWaitHandler(WaitHandler handler, const void* owner = nullptr);
  void ClearWaitHandler(const void* owner);
  // True while the UI thread waits for a reply (and holds the operator's input back); UI thread only.
  bool WaitingForReply() const { return ui_waits_ > 0; }
  // True while the sender finishes a save in doubt (links again, logs in, sends it again).
  bool FinishingSave() const { return resolving_; }
  // While finishing a save: the host is linked but answers that the save's outcome is not decided yet.
  bool HostUndecided() const { return host_undecided_; }
  // When the last keyed request was sent (the operator's 保存), for naming the save in doubt.
  std::chrono::system_clock::time_point LastSaveSentAt() const { return last_save_sent_; }

 private:
  struct PendingRequest;
  // Waits (holding the lock again on return) until ready() holds. On the UI thread the first wait of
  // a request that is not over at once begins the UI wait and sets ui_waiting; the caller ends it.
  template <typename Ready>
  void Wait(std::unique_lock<std::mutex>& lock, bool& ui_waiting, Ready ready);
  // The first and last of nested waits on the UI thread; called without the lock.
  void BeginUiWait();
  void EndUiWait();
  // `resolver`: the sender's own requests while it finishes a save in doubt; every other request
  // meanwhile answers not connected, so that nothing goes before the save sent again.
  std::string SendAndWait(const std::string& text, bool resolver = false);
  // The reply of a keyed request whose reply was lost, once the host gave it; else the result-unknown
  // reply with the save left in doubt. `password_login`: the login of the operator's own password change
  // the request makes, if it makes one. `stopped`: the operator already stopped the wait for the host
  // while the request waited for its reply; that click was his word for this save too, so it is left in
  // doubt at once, without a second wait of its own.
  std::string FinishInDoubt(const std::string& text, const std::string& password_login, bool background,
                            bool stopped);
  enum class Relink { kLoggedIn, kNoLink, kRefused };
  // Links again and logs in as the same operator: with the text of the last login, and when that is
  // refused, on a fresh link, with each new password of his own that is in doubt.
  // `host`: the "address:port" the save in doubt went to; a server the settings file names by now that
  // is not that host is not linked to (kNoLink): the save is sent to no other host.
  Relink LinkAndLogInAgain(const std::string& host);
  // The address and port a Connect to `server` links to (the settings file's where it is blank), and
  // the host they name ("address:port"); port 0 for a port setting no port can have.
  std::string ServerOf(std::string_view server, std::string& address, std::uint16_t& port) const;
  // Connect to that address and port, with `while_waiting` called during the TCP connect (true abandons
  // it).
  bool ConnectLink(const std::string& address, std::uint16_t port,
                   const std::function<bool()>& while_waiting);
  // The text of the last accepted login, then the logins of his own password changes in doubt.
  std::vector<std::string> LoginsToTry() const;
  // The login of an own password change whose request the host answered `reply`: it becomes the last
  // accepted login when the change was stored.
  void TakePasswordLogin(const std::string& password_login, const std::string& reply);
  // Lets the event loop run (on the UI thread) for a moment, or sleeps.
  void Pause(std::chrono::milliseconds length);
  void NoteLogin(const std::string& text, const std::string& reply);
  // Sends the held saves of the current login again, and asks the host about the others; `now` even
  // when the last attempt was a moment ago (after a login).
  void SettleDoubts(bool now = false);
  void Settle(const std::string& key, const std::string& reply);
  // Outcomes go to the view from the event loop, one at a time, and only while no request waits.
  void ScheduleNotices();
  void ShowNotices();
  // While saves of the current login are in doubt, a timer asks about them again whenever no request
  // is under way, so that an undecided outcome is not left until the operator's next request.
  void KeepAskingWhileInDoubt();
  // The save's key on record (in the doubt file, flushed) before its request leaves the desk, so that a
  // desk killed at any moment of the save leaves a doubt that the next desk of the folder asks about;
  // and cleared once its reply is read.
  void RecordSaveOnItsWay(const std::string& key);
  void ClearSaveOnItsWay(const std::string& key);
  void StoreDoubts();
  // Reads the doubt file of an earlier run once; doubt_mutex_ held.
  void LoadDoubtsLocked();
  // This desk's owner name, its lock file taken at the first call; doubt_mutex_ held.
  const std::string& OwnerLocked();
  // Takes over the doubts whose desk has ended (its lock file free) and tells, of those that are this
  // desk's, the ones too old to ask; doubt_mutex_ held. True when a doubt changed hands.
  bool TakeOverEndedDesksLocked();
  // Gives the lock file up, as the desk ends.
  void EndOwnership();
  void SetLastError(std::string text);
  // Reads a reply: true for code "200"; otherwise the last error takes its message.
  bool AcceptReply(const std::string& reply);
  // The rows of data[] of an accepted reply (every row gets the member names of the first element that
  // has any); none, with the last error set, for a refused one.
  RowSet RowsOfReply(const std::string& reply);
  void EndLink(net::ConnectionId id);

  void OnHandShake(net::ConnectionId id);
  void OnUpgrade(net::ConnectionId id);
  void OnMessageBody(net::ConnectionId id, std::string_view data);
  void OnMessageComplete(net::ConnectionId id);
  void OnClose(net::ConnectionId id);

  const std::filesystem::path settings_file_;
  const std::uint16_t listener_port_;
  std::chrono::milliseconds dead_link_timeout_ = kDeadLinkTimeout;  // guarded by mutex_

  // The link state, shared by the callers' threads and the link thread.
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::shared_ptr<net::HttpClient> client_;
  net::ConnectionId link_id_ = 0;  // events of any other link are ignored
  bool connected_ = false;
  bool upgrading_ = false;
  bool upgraded_ = false;
  bool link_ended_ = false;
  // The one request on the wire; replies carry no id, so only one may be in flight per process.
  PendingRequest* in_flight_ = nullptr;
  PushHandler push_handler_;
  WaitHandler wait_handler_;
  const void* wait_handler_owner_ = nullptr;

  // UI thread only: how deep the waits are nested, and the filter that holds input back meanwhile.
  int ui_waits_ = 0;
  std::unique_ptr<QObject> input_blocker_;

  mutable std::mutex error_mutex_;
  std::string last_error_;

  // The server of the last Connect and the host ("address:port") it linked to, the text of the last
  // accepted login (with the new password once a change of the operator's own is stored) and who it
  // logged in.
  std::string last_server_;
  std::string link_host_;
  std::string login_text_;
  std::string login_;
  net::ConnectionId logged_in_link_ = 0;  // the link that login was accepted on
  // The login of the own password change that the next keyed request of `password_thread_` makes.
  std::string next_password_login_;
  std::thread::id password_thread_;
  // Saves in doubt, each with the request that is sent again (empty when only the host is asked).
  struct Doubt {
    SaveInDoubt save;
    std::string text;
    // The login with the new password, when the save changes the operator's own; never stored in a file.
    std::string password_login;
    long long since = 0;  // seconds since the epoch
    bool own = false;     // left in doubt by this run, not read from the file
    // Sent by background work: settled without a word, and never written to the doubt file, where a
    // desk started again would take it for a document's save.
    bool background = false;
    // Recorded before its request went out and its reply not read yet: neither asked nor sent again by
    // this desk meanwhile. In the file, it tells a desk that takes it over (this one killed mid-save)
    // that the request may still be on its way to the host.
    bool on_its_way = false;
    // When this desk first read it from the file (a doubt another desk left on its way is asked only once
    // such a request can no longer reach the host).
    std::chrono::steady_clock::time_point known_since{};
  };
  mutable std::mutex doubt_mutex_;
  std::vector<Doubt> doubts_;
  bool doubts_loaded_ = false;
  bool keeps_doubts_ = true;
  // The owner name and the open lock file that marks this desk as running while it lives.
  std::string owner_;
  int owner_lock_ = -1;
  std::chrono::steady_clock::time_point last_takeover_{};
  bool swept_lock_files_ = false;
  // Keys this run settled: the file another desk of the folder rewrites never brings them back.
  std::vector<std::string> settled_keys_;
  SaveDoubtView* doubt_view_ = nullptr;  // UI thread only
  // Outcomes not shown yet (no view, or a request waited); UI thread only.
  std::deque<std::pair<SaveInDoubt, std::string>> notices_;
  bool showing_notices_ = false;
  QObject* settle_timer_ = nullptr;  // owned by notice_context_
  std::chrono::milliseconds lost_reply_patience_ = std::chrono::seconds(60);
  std::atomic<bool> resolving_{false};
  std::chrono::system_clock::time_point last_save_sent_{};  // UI thread only
  std::atomic<bool> host_undecided_{false};
  std::atomic<bool> stop_waiting_{false};
  // StopWaitingForHost during the UI wait in progress.
  std::atomic<bool> host_wait_stopped_{false};
  std::chrono::steady_clock::time_point last_settle_{};
  // Outcomes are shown from the event loop through this; pending ones end with the client.
  std::unique_ptr<QObject> notice_context_;

  // Link thread only.
  std::string receive_buffer_;
  net::ConnectionId receiving_from_ = 0;

  // Last, so that the link thread ends before the state above goes.
  net::HttpClientWrapper wrapper_;
};

}  // namespace vz
