// DataClient: the desk's only link to vidazuro-host. It connects with the settings of sys_gsgl.ini,
// sends one request at a time and waits for its reply (letting the Qt event loop run on the UI
// thread, but holding the operator's input back from the windows meanwhile), hands push notices to
// the push handler, and turns replies into rows, ids and counts.
// Failures are not thrown: each operation clears the last error at its start and sets it from a
// refused or failed request.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "common/row.h"
#include "platform/net/client_binding.h"

class QObject;

namespace vz {

// The members that hold texts of several lines: a reply writes each line break as a backslash and "n",
// which the desk reads back as CR LF in these (the remarks, a work order's progress, a complaint's
// content, a contact card's notice and reply, a message's or reminder's text). In any other member a
// backslash and "n" stay as they are.
bool IsMultiLineMember(std::string_view name);

// The reply the client gives by itself while it is not connected.
inline constexpr std::string_view kNotConnectedReply = R"({"code":500,"message":"服务器未连接！","data":[]})";
// The reply to a request sent on a link that ended before its reply came: the host may have stored it.
inline constexpr std::string_view kResultUnknownText = "连接中断，保存结果未知";
inline constexpr std::string_view kResultUnknownReply = R"({"code":500,"message":"连接中断，保存结果未知","data":[]})";
// A link on which nothing has come from the host for this long (not even the answer to the pings sent
// after half of it) is taken for dead and ended; a host still serving a long request keeps it alive.
inline constexpr std::chrono::milliseconds kDeadLinkTimeout = std::chrono::seconds(30);
// The answer to a request text that holds the end-marker word; nothing is sent.
inline constexpr std::string_view kConflictText = "您发送的内容中有冲突：冲突信息： 0xfe";
inline constexpr std::uint16_t kHostListenerPort = 19735;
// Used when sys_gsgl.ini names no server.
inline constexpr std::string_view kDefaultServerAddress = "127.0.0.1";

// The host's table of save keys in the company database, with each stored save's reply.
inline constexpr std::string_view kSaveKeyTableName = "savekey";
// A key of its own for one save (32 hex digits, random).
std::string NewSaveKey();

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

  // Sends the text with "&0xfe=1" appended (also to the caller's variable) and answers the reply:
  // the conflict text for a text holding "0xfe", the not-connected reply while not connected (also
  // when the link ends before the request was sent), a reply with the result-unknown reply when the link
  // ended (or was found dead) after it was sent, the empty text when the send fails.
  std::string Request(std::string& text);

  // Upload, deletion and download of stored files; the outcome is in the last error. `owner` (sent
  // only when given) marks the stored row with the owner's table where the kind alone does not tell.
  // An upload goes with a save key; the same picture sent again after its reply was lost takes the
  // same key, and the host answers it as stored.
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
  // holds no "where" (any case) but holds "update" or "delete". An insert goes with a save key of its
  // own; after its reply was lost (kResultUnknownText) the next insert of the same record (stamps from
  // the clock aside) goes with the same key, so the host answers it with the record the first stored.
  std::string ExecuteUpdate(std::string_view statement);
  // True when `statement` is that next insert and the host did store the first (it asks the host):
  // checks that refuse a record another holds the code or name of would find the first one.
  bool RepeatsStoredInsert(std::string_view statement);
  // True when the host stored a save of that key (false as well when it cannot tell).
  bool SaveKeyStored(std::string_view key);
  // The rows of data[]; every row gets the member names of the first element that has any.
  RowSet QueryRows(std::string& text);
  // The reply text whether or not it succeeded.
  std::string RequestChecked(std::string& text);
  RowSet Select(std::string_view sql);
  Row SelectFirst(std::string_view sql);
  // One transaction batch: the whole reply, or the error text. A statement that begins with
  // "update" or "delete" and holds no "where" (exactly this case) refuses the whole batch. With a save
  // key (NewSaveKey) the host stores the reply with the key and answers a repeat of the key with it,
  // running nothing again.
  std::string ExecuteBatch(const std::vector<std::string>& statements, std::string_view save_key = {});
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
  using WaitHandler = std::function<void(bool waiting)>;
  void SetWaitHandler(WaitHandler handler);
  // True while the UI thread waits for a reply (and holds the operator's input back); UI thread only.
  bool WaitingForReply() const { return ui_waits_ > 0; }

 private:
  struct PendingRequest;
  // Waits (holding the lock again on return) until ready() holds. On the UI thread the first wait of
  // a request that is not over at once begins the UI wait and sets ui_waiting; the caller ends it.
  template <typename Ready>
  void Wait(std::unique_lock<std::mutex>& lock, bool& ui_waiting, Ready ready);
  // The first and last of nested waits on the UI thread; called without the lock.
  void BeginUiWait();
  void EndUiWait();
  std::string SendAndWait(const std::string& text);
  void SetLastError(std::string text);
  // Reads a reply: true for code "200"; otherwise the last error takes its message.
  bool AcceptReply(const std::string& reply);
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

  // UI thread only: how deep the waits are nested, and the filter that holds input back meanwhile.
  int ui_waits_ = 0;
  std::unique_ptr<QObject> input_blocker_;

  mutable std::mutex error_mutex_;
  std::string last_error_;

  // The insert whose reply the link lost: its key and what it stored (SaveContent).
  std::mutex unknown_insert_mutex_;
  std::string unknown_insert_key_;
  std::string unknown_insert_content_;
  // The upload whose reply the link lost: its request and key.
  std::mutex unknown_upload_mutex_;
  std::string unknown_upload_;
  std::string unknown_upload_key_;

  // Link thread only.
  std::string receive_buffer_;
  net::ConnectionId receiving_from_ = 0;

  // Last, so that the link thread ends before the state above goes.
  net::HttpClientWrapper wrapper_;
};

}  // namespace vz
