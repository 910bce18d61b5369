// Sequence numbers and document numbers of the documents that the bill verbs save.
#include <cmath>
#include <ctime>

#include "common/text.h"
#include "server/request/document_numbering.h"
#include "server/transactions/bill_sql_handler.h"
#include "server/transactions/bill_sql_text.h"

namespace vz {
namespace {

constexpr std::string_view kAutoNumber = "[自动]";

std::string TwoDigits(int value) {
  return value < 10 ? "0" + std::to_string(value) : std::to_string(value);
}

// The ZDRQ condition of the kind's current period: "3" daily, "2" monthly, "1" yearly, else none.
std::string PeriodCondition(std::string_view reset_period, std::chrono::system_clock::time_point now) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm date{};
  localtime_r(&seconds, &date);
  const std::string year = std::to_string(date.tm_year + 1900);
  if (reset_period == "3") {
    return " and ZDRQ >='" + FormatDateText(now, 0) + "' and ZDRQ <='" + FormatDateText(now, 1) + "'";
  }
  if (reset_period == "2") return " and ZDRQ like'" + year + "-" + TwoDigits(date.tm_mon + 1) + "%'";
  if (reset_period == "1") return " and ZDRQ like'" + year + "%'";
  return {};
}

long long RunningNumber(std::string_view text) {
  const double value = std::trunc(LeadingNumber(text));
  if (!std::isfinite(value) || std::fabs(value) > 9e15) return 0;
  return static_cast<long long>(value);
}

}  // namespace

BillSqlHandler::DocumentNumber BillSqlHandler::NextDocumentNumber(MysqlConnection& mysql,
                                                                  std::string_view number,
                                                                  std::string_view kind_id) {
  DocumentNumber result;
  if (Trim(number).empty()) {
    result.error = "error编号不能为空！";
    return result;
  }
  const std::string kind = IdText(kind_id);
  // The kind's row stays locked until the transaction ends, so two saves of one kind never read the
  // same largest number.
  auto kind_rows = mysql.Query(LockedKindRowQuery(kind));
  if (!kind_rows) {
    result.error = "error" + mysql.error();
    return result;
  }
  if (kind_rows->rows.size() != 1) {
    result.error = "error获取库信息错误";
    return result;
  }
  const std::string reset_period = kind_rows->Get(0, "CD").value_or("");
  const std::string prefix = kind_rows->Get(0, "DM").value_or("");
  const std::string pattern = kind_rows->Get(0, "BMFS").value_or("");
  const std::string table = kind == "35" || kind == "36" ? "ts" : "wxsj";

  // The kind's row brings MariaDB's time, unless the save read it before: one save numbers and stamps
  // by one reading.
  TakeSaveTime(*kind_rows);
  const auto now = SaveTime(mysql);
  auto largest = mysql.Query("select MAX(NO) as NO2 from " + table + " where KID ='" + kind + "'" +
                             PeriodCondition(reset_period, now));
  if (!largest) {
    result.error = "error" + mysql.error();
    return result;
  }
  if (largest->rows.empty()) {
    result.error = "error获取系统排列号错误";
    return result;
  }
  const long long highest = RunningNumber(largest->Get(0, "NO2").value_or(""));
  result.sequence = highest + 1;
  result.stamp = FormatDateText(now, 3);
  result.number = Trim(number) == kAutoNumber ? ExpandNumberPattern(pattern, prefix, highest, true, now)
                                              : std::string(number);
  return result;
}

std::string BillSqlHandler::NumberNewDocument(MysqlConnection& mysql, DocumentHeader& header) {
  const DocumentNumber number = NextDocumentNumber(mysql, header.Get("BH"), header.Get("KID"));
  if (!number.error.empty()) return number.error;
  header.Set("NO", std::to_string(number.sequence));
  header.Set("BH", number.number);
  // Stamped by the clock that chose the number's period, so that the document is counted in it.
  header.Set("ZDRQ", number.stamp);
  if (number.sequence == 0) return "获取数据排列编号失败。";
  return {};
}

}  // namespace vz
