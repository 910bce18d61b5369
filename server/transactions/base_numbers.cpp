// Base numbers of master records and the read helpers of the bill workers.
#include <algorithm>
#include <optional>

#include "common/text.h"
#include "server/transactions/bill_sql_handler.h"

namespace vz {
namespace {

// The code after a previous one: its trailing digits counted up, keeping their width ("DW-0099"
// gives "DW-0100", "DW-9999" "DW-10000", "ABC" "ABC1").
std::string NextBaseNumber(std::string_view previous) {
  std::size_t digits_start = previous.size();
  while (digits_start > 0 && previous[digits_start - 1] >= '0' && previous[digits_start - 1] <= '9')
    --digits_start;
  const std::string_view digits = previous.substr(digits_start);
  // Counted up as decimal text, so a run of digits longer than any integer type still works.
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
  return std::string(previous.substr(0, digits_start)) + std::string(width - next.size(), '0') + next;
}

Row RowOf(const MysqlResult& result, std::size_t index) {
  Row row;
  for (std::size_t column = 0; column < result.fields.size(); ++column) {
    const MysqlResult::Value& value = index < result.rows.size() ? result.rows[index][column] : std::nullopt;
    row.Set(result.fields[column], value.value_or(""));
  }
  return row;
}

}  // namespace

std::string BillSqlHandler::AssignBaseNumber(MysqlConnection& mysql, std::string_view table,
                                             std::string_view prefix) {
  if (table.empty()) return "error:处理编号参数错误2";
  // The name goes into the statement as it stands.
  if (!IsPlainIdentifier(table)) return "error:处理编号参数错误2";
  const std::string name(table);
  // The newest record stays locked to the end of the transaction: saves numbering this table wait.
  auto newest = mysql.Query("select BH from " + name + " order by id desc limit 0,1 for update");
  if (!newest) return "error:" + mysql.error();
  const std::string previous = newest->Get(0, "BH").value_or("");
  const std::string number = previous.empty() ? std::string(prefix) + "-0001" : NextBaseNumber(previous);

  auto bearer = mysql.Query("select ID from " + name + " where ID <>'' and  BH = '" + mysql.Escape(number) +
                            "' limit 0,1");
  if (!bearer) return "error:" + mysql.error();
  const std::string id = bearer->Get(0, "ID").value_or("");
  if (!IsZeroNumber(LeadingNumber(id)))
    return "error: " + number + " 基础编号重复了,请修改，原ID号：" + id + "！";
  return number;
}

RowSet BillSqlHandler::QueryRows(MysqlConnection& mysql, std::string_view sql) {
  last_error_.clear();
  RowSet rows;
  std::optional<MysqlResult> result = mysql.Query(sql);
  if (!result) {
    last_error_ = mysql.error();
    return rows;
  }
  for (std::size_t i = 0; i < result->rows.size(); ++i) rows.Append(RowOf(*result, i));
  return rows;
}

Row BillSqlHandler::QueryRow(MysqlConnection& mysql, std::string_view sql) {
  last_error_.clear();
  std::optional<MysqlResult> result = mysql.Query(sql);
  if (!result) {
    last_error_ = mysql.error();
    return Row();
  }
  return RowOf(*result, 0);
}

bool BillSqlHandler::ContainsText(const std::vector<std::string>& list, std::string_view text) {
  return std::find(list.begin(), list.end(), text) != list.end();
}

}  // namespace vz
