// The spreadsheet import: the rows of a document kind read from a sheet that the client sends as
// JSON. Nothing reaches the database yet; the import only checks that its input parses.
#include <string>
#include <vector>

#include "common/json_object.h"
#include "server/transactions/bill_sql_handler.h"

namespace vz {
namespace {

// The columns an imported row always carries, added when the sheet has none of that name.
constexpr const char* kImportedRowColumns[] = {"HHZT", "RQ"};

// The value of the member "excel": an array, or a text that holds one.
bool ReadSheet(const JsonObject& request, JsonObject& sheet) {
  const std::string text = request.GetValueType("excel") == kJsonTypeText ? request.GetValue("excel")
                                                                          : request.GetMemberJson("excel");
  InitJsonObject(sheet);
  return !text.empty() && sheet.Parse(text) && sheet.GetValueType() == kJsonTypeArray;
}

}  // namespace

std::string BillSqlHandler::ImportBills(const ConnectionRecord& record, std::string_view request) {
  return RunIdVerb(record, request, [this](MysqlConnection& mysql, std::string_view text) {
    return ImportSpreadsheetBills(mysql, text);
  });
}

std::string BillSqlHandler::ImportSpreadsheetBills(MysqlConnection& mysql, std::string_view text) {
  JsonObject request;
  InitJsonObject(request);
  if (!request.Parse(text) || request.GetValueType() == kJsonTypeNothing) return "参数解析错误！";
  JsonObject sheet;
  if (!ReadSheet(request, sheet)) return "解析JS excel 失败";
  const int rows = sheet.GetArrayLength();
  if (rows == 0) return {};
  const std::vector<std::string> names = sheet.GetMemberNames("[0]");
  // Each row as an insert will take it; no caller uses the rows yet.
  for (int row = 0; row < rows; ++row) {
    std::vector<std::string> columns = names;
    std::vector<std::string> values;
    for (const std::string& name : names)
      values.push_back(sheet.GetValue("[" + std::to_string(row) + "]." + name));
    for (const char* column : kImportedRowColumns) {
      if (ContainsText(names, column)) continue;
      columns.emplace_back(column);
      values.emplace_back();
    }
  }
  return {};
}

}  // namespace vz
