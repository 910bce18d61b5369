// The dispatcher: reads the verb of a complete request, checks it against the connection's login
// state, runs its handler and answers one reply text. A fresh instance serves one message.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "server/request/connection_table.h"
#include "server/request/request_context.h"

namespace vz {

// The refusal of a request whose memory ran out while it was served.
inline constexpr std::string_view kOutOfMemoryText =
    "主机内存不足，这次请求没有执行完，请稍后再试或缩小查询范围！";

// For tests (HostOptions::test_clock_file): the session's now() set to what the test clock file names, on
// a client's link before each request and on the host's own links before their timed work, so that a
// test moves the one clock every session of the host reads.
void PinTestClock(const RequestContext& context, MysqlConnection& mysql);

class RequestHandler {
 public:
  explicit RequestHandler(RequestContext& context) : context_(context) {}
  virtual ~RequestHandler() = default;

  // Never fails: every request gets a reply text (a bare text for `loginpic`, `uploadpic` and
  // `diskspace`, which speak to peers that expect it).
  virtual std::string Dispatch(std::uint32_t connection_id, std::string_view request);
  // `register`: accounts are not opened this way; always code 300 with an empty data array.
  virtual std::string Register(std::string_view request);
  // `login`: opens the connection's MySQL connection and adds its record.
  virtual std::string Login(std::uint32_t connection_id, std::string_view request);
  // `callershow`: an incoming call reported by a client, pushed to the clients of its database.
  virtual std::string ReportIncomingCall(const ConnectionRecord& record, std::string_view request);
  // `tuisong`: a notice pushed to the staff of a database; the request's fields `dep`, `type` and
  // `content` as PushNoticeToStaff takes them.
  virtual std::string PushToStaff(std::string_view database_name, std::string_view request);
  // Sends "tctx" + content to the logged-in staff of the database: to the staff ids listed in `dep`
  // (a comma list), or, with `dep` empty, to the connections of `type` "pc" or "app" (every one when
  // `type` is empty). The values travel as they are, so a notice may hold "=" and "&". Answers the
  // connections that took the notice.
  std::vector<std::uint32_t> PushNoticeToStaff(std::string_view database_name, std::string_view dep,
                                               std::string_view type, std::string_view content);
  // Sends one text to one connection: 0 when it was handed on, 1 when the connection cannot take it.
  int SendText(std::uint32_t connection_id, std::string_view text);
  // The value of a field of the request (separator "&" unless given).
  virtual std::string GetField(std::string_view request, std::string_view name,
                               std::string_view separator = "&") const;

  // `emptytables`: the company tables named in the field `tables` (a comma list) emptied at one moment by
  // TRUNCATE on the host's administrator login; refused for a table of the host's own (code
  // kHostOwnTableCode), one that is not there, and while the client holds table locks or a transaction.
  std::string EmptyTables(const ConnectionRecord& record, std::string_view request);
  // The code of the refusal of a table of the host's own, which a restore passes over.
  static constexpr std::string_view kHostOwnTableCode = "300";

  // The room the reply of the last Dispatch holds in the company's share (a query verb's), to be kept
  // until the reply has been sent; null when it holds none.
  std::shared_ptr<ReplyClaim> TakeReplyClaim() { return std::move(reply_claim_); }
  // A new claim for this dispatch's reply to a link of the database.
  ReplyClaim* ClaimReply(std::string_view database_name);

  // The verbs that the dispatcher serves itself.
  std::string HeartBeat() const;
  std::string DiskSpace() const;
  std::string LoginPictureRelay(std::uint32_t connection_id);
  std::string UploadRelayedPictures(std::string_view request);

 protected:
  RequestContext& context() { return context_; }

 private:
  RequestContext& context_;
  std::shared_ptr<ReplyClaim> reply_claim_;
};

}  // namespace vz
