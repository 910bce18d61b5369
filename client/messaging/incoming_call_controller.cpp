/*
 * Looks up callers and their work orders in the database and passes a new caller's number from one
 * side to the other through a single locked text. A listed number is first reduced to the
 * subscriber's part, which finds the customer; the orders then come either from that customer's ID
 * or from the number itself. SQL is put together as text here, so numbers and notes are escaped
 * and record IDs are turned into plain digits before they enter it.
 */
#include "client/messaging/incoming_call_controller.h"

#include <mutex>

#include "client/data/data_client.h"
#include "client/data/data_service.h"
#include "client/documents/save_batch.h"
#include "client/documents/table_gateway.h"
#include "client/shell/desk_session.h"
#include "common/text.h"

namespace vz {

namespace {

std::mutex& CallerMutex() {
  static std::mutex mutex;
  return mutex;
}

// The reference is to shared text: use it only while holding CallerMutex.
std::string& WaitingCaller() {
  static std::string number;
  return number;
}

// A record ID from a grid or list, as the number it is ("0" for anything else).
std::string CallIdText(std::string_view id) {
  // Zero and negative values become "0", so nothing but digits reaches the SQL text.
  const long long value = LeadingInteger(id);
  return std::to_string(value > 0 ? value : 0);
}

struct DetailLine {
  const char* column;
  const char* caption;
};
// The order here is the order of the detail lines. A column added here must also be added to the
// customer select in LookUp.
constexpr DetailLine kDetailLines[] = {{"MC", "姓名"}, {"GDDH", "电话1"}, {"YDDH", "电话2"}, {"LXDZ", "地址"},
                                       {"CZ", "传真"}, {"DZYJ", "邮件"},  {"JDRQ", "日期"}};

}  // namespace

// "013800000000" leaves 11 characters and gives "13800000000"; "01012345678" leaves 10 starting
// with "1", loses two more and gives "12345678"; "05511234567" loses three and gives "1234567".
// When nothing follows the area code, as in "010", the result is empty.
std::string ReduceCallerNumber(std::string_view number) {
  if (number.empty() || number.front() != '0') return std::string(number);
  std::string rest(number.substr(1));
  if (rest.size() == 11) return rest;
  const std::size_t area = !rest.empty() && (rest.front() == '1' || rest.front() == '2') ? 2 : 3;
  return rest.size() > area ? rest.substr(area) : std::string();
}

void SetIncomingCallerNumber(const std::string& number) {
  std::lock_guard lock(CallerMutex());
  // A number not yet taken is overwritten: only the latest caller waits.
  WaitingCaller() = number;
}

std::string TakeIncomingCallerNumber() {
  std::lock_guard lock(CallerMutex());
  std::string number;
  // Reading and emptying happen under one lock, so a number is handed out once and one set in
  // between cannot be lost.
  number.swap(WaitingCaller());
  return number;
}

std::string CallerIntakeText(std::string_view customer_id, std::string_view number) {
  // Customer "12" gives "来电wxsj_12"; without a customer, number "5551234" gives "来电wxsj_-5551234".
  // The "-" tells the two apart.
  return "来电wxsj_" + (LeadingInteger(customer_id) > 0 ? std::string(customer_id) : "-" + std::string(number));
}

std::vector<TodayCall> IncomingCallController::TodayCalls(const DateTime& today) {
  const RowSet rows = Session().data_service().SelectRows(
      "select RQ,LDHM,SJ,ID from ldrz where RQ>='" + FormatDateText(today, 0) + "' and RQ<='" +
      FormatDateText(today, 1) + "' ORDER BY ID DESC  limit 0,50");
  std::vector<TodayCall> calls;
  for (int i = 1; i <= rows.GetCount(); ++i) {
    const Row row = rows.GetItem(i);
    calls.push_back({row.Get("LDHM"), row.Get("RQ").substr(0, 10) + " " + row.Get("SJ"), row.Get("ID")});
  }
  return calls;
}

CallerLookup IncomingCallController::LookUp(std::string_view listed_number, bool by_phone) {
  CallerLookup found;
  const std::string number = ReduceCallerNumber(listed_number);
  // Without this return the pattern would be a bare "%", which matches any stored number.
  if (number.empty()) return found;
  const std::string like = EscapeSqlLike(number);
  // A prefix match, so a stored number with something after it is found too. When several
  // customers match, the lowest ID wins.
  const RowSet customers =
      GetTableGateway().QueryPartners("select ID,MC,GDDH,YDDH,LXDZ,CZ,DZYJ,JDRQ from khsj where GDDH like'" +
                                      like + "%' or YDDH like '" + like + "%' order by ID limit 0,1");
  if (customers.GetCount() > 0 && customers.GetItem(1).GetID() > 0) {
    const Row customer = customers.GetItem(1);
    found.customer_id = customer.Get("ID");
    for (const DetailLine& line : kDetailLines) {
      const std::string value = customer.Get(line.column);
      if (!value.empty()) found.details += std::string(line.caption) + "： " + value + "\r\n";
    }
  }
  // Stays empty when no customer was found and the orders are not listed by number; the query is
  // then skipped, as its where clause would have no condition. By number the match is exact,
  // unlike the prefix match above.
  std::string condition;
  if (by_phone) {
    const std::string exact = EscapeSqlText(number);
    condition = "GDDH = '" + exact + "' or YDDH = '" + exact + "'";
  } else if (LeadingInteger(found.customer_id) > 0) {
    condition = "DWID='" + CallIdText(found.customer_id) + "'";
  }
  if (!condition.empty()) {
    found.orders = Session().data_service().SelectRows(
        " select wxsj.BH,wxsj.WGRQ,wxsj.DQPP,wxsj.DQXH,wxsj.JH1,wxsj.WXCS,wxsj.WXYXM,wxsj.ID as wxid "
        "from wxsj where " +
        condition + " order by wxsj.ID limit 0,20");
  }
  return found;
}

// Compares the number as stored, without reducing it: pass the listed number, not the result of
// ReduceCallerNumber.
RowSet IncomingCallController::CallsOfNumber(std::string_view number) {
  return Session().data_service().SelectRows("select * from ldrz where LDHM='" + EscapeSqlText(number) +
                                             "' ORDER BY ID DESC   limit 0,50");
}

std::string IncomingCallController::Note(std::string_view call_id) {
  std::string condition = "ID='" + CallIdText(call_id) + "'";
  return Session().data_service().LookupValue("ldrz", "LY", condition);
}

std::string IncomingCallController::SaveNote(std::string_view call_id, std::string_view note,
                                             std::string_view shown_note) {
  // The note as the window showed it is still stored: another desk's note meanwhile is not lost.
  SaveBatch batch;
  batch.AddHeld({.table = "ldrz",
                 .id = LeadingInteger(CallIdText(call_id)),
                 .shown = {{"LY", std::string(shown_note)}},
                 .moved_message = std::string(kRecordChangedText),
                 .gone_message = std::string(kRecordDeletedText)});
  // Goes in the same batch as the hold above, with the ID reduced in the same way, so both speak
  // of the same record.
  batch.Add("update ldrz set LY='" + EscapeSqlText(note) + "' where ID='" + CallIdText(call_id) + "'");
  return batch.Send(GetTableGateway().runner()).error;
}

}  // namespace vz
