#include "server/request/document_numbering.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>
#include <optional>
#include <set>
#include <vector>

#include "common/text.h"

namespace vz {
namespace {

constexpr std::string_view kAutoNumber = "[自动]";
constexpr std::string_view kParameterError = "error:处理编号参数错误";
constexpr std::string_view kParameterError2 = "error:处理编号参数错误2";

std::vector<std::string> SplitAtComma(std::string_view text) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = text.find(',', start);
    parts.emplace_back(text.substr(start, comma == std::string_view::npos ? comma : comma - start));
    if (comma == std::string_view::npos) return parts;
    start = comma + 1;
  }
}

void ReplaceAll(std::string& text, std::string_view what, std::string_view by) {
  if (what.empty()) return;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + by.size())) {
    text.replace(at, what.size(), by);
  }
}

std::string UpperAscii(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

std::size_t CharacterCount(std::string_view utf8) {
  return static_cast<std::size_t>(std::count_if(
      utf8.begin(), utf8.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::tm LocalDate(std::chrono::system_clock::time_point when) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
  std::tm date{};
  localtime_r(&seconds, &date);
  return date;
}

std::string TwoDigits(int value) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%02d", value);
  return buffer;
}

// An id or number from a directive as it goes into a statement: the parsed value, never the text.
std::string NumberText(double value) {
  if (std::fabs(value) < 1e15 && value == std::trunc(value)) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.0f", value);
    return buffer;
  }
  return FormatNumber(value);
}

bool IsPositiveId(double value) {
  return std::isfinite(value) && value > 0;
}

// MAX(NO) as the running number it stands for; NO is a double column.
long long TruncatedRunningNumber(std::string_view text) {
  const double value = std::trunc(LeadingNumber(text));
  constexpr double kLimit = 9e18;
  if (!std::isfinite(value) || value > kLimit) return static_cast<long long>(kLimit);
  if (value < -kLimit) return static_cast<long long>(-kLimit);
  return static_cast<long long>(value);
}

// The code after a previous one: its trailing digits counted up, keeping their width.
std::string NextCode(std::string_view previous) {
  std::size_t digits_start = previous.size();
  while (digits_start > 0 && previous[digits_start - 1] >= '0' && previous[digits_start - 1] <= '9')
    --digits_start;
  const std::string_view head = previous.substr(0, digits_start);
  const std::string_view digits = previous.substr(digits_start);

  // Counts up in decimal text, so a run of digits longer than any integer type still works.
  std::string next(digits.substr(std::min(digits.find_first_not_of('0'), digits.size())));
  if (next.empty()) next = "0";
  int carry = 1;
  for (std::size_t i = next.size(); i-- > 0 && carry;) {
    const int digit = next[i] - '0' + carry;
    next[i] = static_cast<char>('0' + digit % 10);
    carry = digit / 10;
  }
  if (carry) next.insert(next.begin(), '1');

  const std::size_t width = std::max(digits.size(), next.size());
  const std::size_t zeros = std::min<std::size_t>(width - next.size(), 10);
  return std::string(head) + std::string(zeros, '0') + next;
}

// The ZDRQ condition that limits the running number to the kind's current period.
std::string PeriodCondition(std::string_view reset_period, std::chrono::system_clock::time_point now) {
  const std::tm date = LocalDate(now);
  const std::string year = std::to_string(date.tm_year + 1900);
  if (reset_period == "3") {
    return " and ZDRQ >='" + FormatDateText(now, 0) + "' and ZDRQ <='" + FormatDateText(now, 1) + "'";
  }
  if (reset_period == "2") return " and ZDRQ like'" + year + "-" + TwoDigits(date.tm_mon + 1) + "%'";
  if (reset_period == "1") return " and ZDRQ like'" + year + "%'";
  return {};
}

// The id of another record that bears the code already, or an empty text.
std::optional<std::string> FindOtherBearer(MysqlConnection& conn, const std::string& sql,
                                           std::string& error) {
  auto rows = conn.Query(sql);
  if (!rows) {
    error = "error:" + conn.error();
    return std::nullopt;
  }
  if (rows->rows.empty()) return std::string();
  const std::string id = rows->Get(0, "ID").value_or("");
  return LeadingNumber(id) > 0 ? id : std::string();
}

}  // namespace

std::string ExpandNumberPattern(std::string_view pattern, std::string_view prefix, long long largest,
                                bool with_running_number, std::chrono::system_clock::time_point today) {
  std::string bracketed;
  if (const std::size_t open = pattern.find('['); open != std::string_view::npos) {
    if (const std::size_t close = pattern.find(']', open); close != std::string_view::npos) {
      bracketed = std::string(pattern.substr(open, close - open + 1));
    }
  }

  const std::tm date = LocalDate(today);
  const int year = date.tm_year + 1900;
  std::string text = UpperAscii(pattern);
  // Longest groups first, so that YY does not eat half of YYYY; a lone M or D anywhere is a date.
  ReplaceAll(text, "YYYY", std::to_string(year));
  ReplaceAll(text, "YY", TwoDigits(year % 100));
  ReplaceAll(text, "MM", TwoDigits(date.tm_mon + 1));
  ReplaceAll(text, "M", std::to_string(date.tm_mon + 1));
  ReplaceAll(text, "DD", TwoDigits(date.tm_mday));
  ReplaceAll(text, "D", std::to_string(date.tm_mday));

  if (with_running_number && !bracketed.empty()) {
    const std::string number = largest == std::numeric_limits<long long>::max() ? std::to_string(largest)
                                                                                : std::to_string(largest + 1);
    const std::size_t width = std::max(CharacterCount(bracketed) - 2, number.size());
    const std::size_t zeros = std::min<std::size_t>(width - number.size(), 35);
    ReplaceAll(text, bracketed, std::string(zeros, '0') + number);
  }
  return std::string(prefix) + text;
}

namespace {

// What numbering a kind's records reads once: where its records live, how a number is made, and the
// largest running number of the period `now` falls in, read with the kind's row locked.
struct KindNumbering {
  std::string table, prefix, pattern, in_period, largest_text;
  long long largest = 0;
  // The time that decides the period, the number's date and the record's stamp.
  std::chrono::system_clock::time_point now;
};

// "" when read, else the "error:" text.
std::string ReadKindNumbering(MysqlConnection& conn, const std::string& kind_id,
                              std::optional<std::chrono::system_clock::time_point> now,
                              KindNumbering& numbering) {
  // The kind's row stays locked until the batch ends, so saves of one kind take their numbers in turn.
  auto kind_row = conn.Query(LockedKindRowQuery(kind_id));
  if (!kind_row) return "error:" + conn.error();
  numbering.now = now ? *now : KindRowTime(*kind_row);
  const std::string reset_period = kind_row->Get(0, "CD").value_or("");
  numbering.prefix = kind_row->Get(0, "DM").value_or("");
  numbering.pattern = kind_row->Get(0, "BMFS").value_or("");
  numbering.table = kind_row->Get(0, "XT").value_or("") == "3" ? "ts" : "wxsj";
  // The host's clock decides the period and stamps the record (its ZDRQ) by the same reading, so the
  // record is counted in the period its number was taken from whatever clock the sender's stamp came
  // from: the period's count leaves the record itself out.
  // The largest number alone is read from the kind's numbering index without a row; the period's
  // count matters only while nothing in it is numbered yet, and counting reads every record of it.
  numbering.in_period = " from " + numbering.table + " where KID ='" + kind_id + "'" +
                        PeriodCondition(reset_period, numbering.now);
  auto counters = conn.Query("select MAX(NO) as NO2" + numbering.in_period);
  if (!counters) return "error:" + conn.error();
  numbering.largest_text = counters->Get(0, "NO2").value_or("");
  numbering.largest = TruncatedRunningNumber(numbering.largest_text);
  return {};
}

// While nothing of the period is numbered yet, the count of its records (`others` leaves the records
// being numbered out): "" when read (`count_text` "0" when not needed), else the "error:" text.
std::string ReadPeriodCount(MysqlConnection& conn, const KindNumbering& numbering, const std::string& others,
                            std::string& count_text) {
  count_text = "0";
  if (numbering.largest != 0) return {};
  auto count = conn.Query("select COUNT(*) AS CO" + numbering.in_period + " and " + others);
  if (!count) return "error:" + conn.error();
  count_text = count->Get(0, "CO").value_or("0");
  return {};
}

// Other records of the period without a number mean the period's numbers are off.
std::string PeriodCountError(const KindNumbering& numbering, const std::string& count_text) {
  if (numbering.largest == 0 && LeadingInteger(count_text) != 0)
    return "error:排列号错误： NO= " + numbering.largest_text + "，wxCount= " + count_text;
  return {};
}

// "" when no other record of the kind bears the number, else the "error:" text.
std::string CheckNumberFree(MysqlConnection& conn, const KindNumbering& numbering, const std::string& kind_id,
                            const std::string& record_id, const std::string& number) {
  std::string error;
  const auto bearer =
      FindOtherBearer(conn,
                      "select ID from " + numbering.table + " where ID <>'" + record_id + "' AND KID ='" +
                          kind_id + "' and  BH = '" + conn.Escape(number) + "' limit 0,1",
                      error);
  if (!bearer) return error;
  if (!bearer->empty()) return "error: " + number + " 编号重复了,请修改，原ID号：" + *bearer + "！";
  return {};
}

std::string NumberStatement(MysqlConnection& conn, const KindNumbering& numbering, long long running,
                            const std::string& number, const std::string& record_id,
                            std::chrono::system_clock::time_point now) {
  return "update " + numbering.table + " set NO ='" + std::to_string(running) + "',BH = '" +
         conn.Escape(number) + "',ZDRQ = '" + FormatDateText(now, 3) + "' where ID ='" + record_id + "'";
}

}  // namespace

std::string LockedKindRowQuery(std::string_view kind_id) {
  return "select *, unix_timestamp() as " + std::string(kKindRowNow) + " from klb where ID ='" +
         std::string(kind_id) + "' for update";
}

std::chrono::system_clock::time_point KindRowTime(const MysqlResult& row) {
  const long long seconds = LeadingInteger(row.Get(0, kKindRowNow).value_or(""));
  if (seconds <= 0) return std::chrono::system_clock::now();
  return std::chrono::system_clock::time_point(std::chrono::seconds(seconds));
}

std::string AllocateDocumentNumber(MysqlConnection& conn, std::string_view directive,
                                   std::optional<std::chrono::system_clock::time_point> now) {
  const std::vector<std::string> parts = SplitAtComma(directive);
  if (parts.size() < 4) return std::string(kParameterError);
  const double record = LeadingNumber(parts[1]);
  const double kind = LeadingNumber(parts[3]);
  if (!IsPositiveId(record) || !IsPositiveId(kind)) return std::string(kParameterError2);
  const std::string record_id = NumberText(record);
  const std::string kind_id = NumberText(kind);
  const std::string& number_text = parts[2];

  KindNumbering numbering;
  if (std::string error = ReadKindNumbering(conn, kind_id, now, numbering); !error.empty()) return error;
  std::string count_text;
  if (std::string error = ReadPeriodCount(conn, numbering, "ID <>'" + record_id + "'", count_text);
      !error.empty())
    return error;

  const std::string number =
      Trim(number_text) == kAutoNumber
          ? ExpandNumberPattern(numbering.pattern, numbering.prefix, numbering.largest, true, numbering.now)
          : number_text;
  if (std::string error = CheckNumberFree(conn, numbering, kind_id, record_id, number); !error.empty())
    return error;
  if (std::string error = PeriodCountError(numbering, count_text); !error.empty()) return error;
  if (Trim(number) == kAutoNumber)
    return "error:【" + number + "】【" + record_id + "】编号或 inid 没有正确处理";
  return NumberStatement(conn, numbering, numbering.largest + 1, number, record_id, numbering.now);
}

std::vector<std::string> AllocateDocumentNumbers(MysqlConnection& conn, std::string_view kind,
                                                 const std::vector<std::string>& record_ids,
                                                 std::optional<std::chrono::system_clock::time_point> now) {
  if (record_ids.empty()) return {};
  const double kind_number = LeadingNumber(kind);
  if (!IsPositiveId(kind_number)) return {std::string(kParameterError2)};
  const std::string kind_id = NumberText(kind_number);
  std::string ids;
  for (const std::string& id : record_ids) {
    if (!IsPositiveId(LeadingNumber(id))) return {std::string(kParameterError2)};
    ids += (ids.empty() ? "'" : ",'") + NumberText(LeadingNumber(id)) + "'";
  }
  KindNumbering numbering;
  if (std::string error = ReadKindNumbering(conn, kind_id, now, numbering); !error.empty()) return {error};
  std::string count_text;
  if (std::string error = ReadPeriodCount(conn, numbering, "ID not in (" + ids + ")", count_text);
      !error.empty())
    return {error};
  if (std::string error = PeriodCountError(numbering, count_text); !error.empty()) return {error};
  std::vector<std::string> numbers, statements;
  std::set<std::string> numbered;
  for (std::size_t i = 0; i < record_ids.size(); ++i) {
    const long long before = numbering.largest + static_cast<long long>(i);
    const std::string record_id = NumberText(LeadingNumber(record_ids[i]));
    numbered.insert(record_id);
    numbers.push_back(ExpandNumberPattern(numbering.pattern, numbering.prefix, before, true, numbering.now));
    if (Trim(numbers.back()) == kAutoNumber)
      return {"error:【" + numbers.back() + "】【" + record_id + "】编号或 inid 没有正确处理"};
    statements.push_back(
        NumberStatement(conn, numbering, before + 1, numbers.back(), record_id, numbering.now));
  }
  // No other record of the kind may bear one of the numbers: read a thousand numbers at a time.
  constexpr std::size_t kNumbersPerRead = 1000;
  for (std::size_t from = 0; from < numbers.size(); from += kNumbersPerRead) {
    std::string listed;
    for (std::size_t i = from; i < std::min(numbers.size(), from + kNumbersPerRead); ++i)
      listed += (listed.empty() ? "'" : ",'") + conn.Escape(numbers[i]) + "'";
    auto bearers = conn.Query("select ID, BH from " + numbering.table + " where KID ='" + kind_id +
                              "' and BH in (" + listed + ")");
    if (!bearers) return {"error:" + conn.error()};
    for (const auto& row : bearers->rows) {
      const std::string bearer(row[0].value_or(""));
      if (LeadingNumber(bearer) > 0 && !numbered.contains(bearer))
        return {"error: " + std::string(row[1].value_or("")) + " 编号重复了,请修改，原ID号：" + bearer +
                "！"};
    }
  }
  return statements;
}

std::string AllocateBaseNumber(MysqlConnection& conn, std::string_view directive) {
  const std::vector<std::string> parts = SplitAtComma(directive);
  if (parts.size() < 4) return std::string(kParameterError);
  const double record = LeadingNumber(parts[1]);
  const std::string table = Trim(parts[2]);
  const std::string& prefix = parts[3];
  // The table name goes into the statement as it is, so it must be a plain name and nothing more.
  if (!IsPositiveId(record) || table.empty() || !IsPlainIdentifier(table))
    return std::string(kParameterError2);
  const std::string record_id = NumberText(record);

  // The newest record before the one just inserted; its lock makes saves into one table take turns.
  auto previous = conn.Query("select BH from " + table + " order by id desc limit 1,1 for update");
  if (!previous) return "error:" + conn.error();
  const std::string previous_code = previous->Get(0, "BH").value_or("");
  const std::string code = previous_code.empty() ? prefix + "-0001" : NextCode(previous_code);

  std::string error;
  const auto bearer = FindOtherBearer(conn,
                                      "select ID from " + table + " where ID <>'" + record_id +
                                          "' and  BH = '" + conn.Escape(code) + "' limit 0,1",
                                      error);
  if (!bearer) return error;
  if (!bearer->empty()) return "error: " + code + " 基础编号重复了,请修改，原ID号：" + *bearer + "！";
  return "update " + table + " set BH = '" + conn.Escape(code) + "' where ID ='" + record_id + "'";
}

}  // namespace vz
