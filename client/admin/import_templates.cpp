#include "client/admin/import_templates.h"

#include "client/admin/import_run.h"
#include "client/data/data_service.h"
#include "client/documents/table_gateway.h"
#include "common/hex_literal.h"
#include "common/text.h"

namespace vz {

namespace {

std::string KindCode(std::string_view table) {
  return "template_" + EscapeSqlText(table);
}

}  // namespace

std::string SaveImportTemplate(TableGateway& gateway, std::string_view table, std::string_view name,
                               std::string_view pairs) {
  // The pairs text holds column titles from the workbook, which must come back byte for byte (an "&"
  // included), so it travels as a hex literal; the typed name is escaped as every typed text is.
  const std::string answer = gateway.InsertConfigRowFromText(
      " BH ='" + KindCode(table) + "',MC ='" + EscapeSqlText(name) + "',SZ =" + Utf8HexLiteral(pairs));
  if (LeadingInteger(answer) > 0) return "";
  return std::string(kTemplateErrorPrefix) + answer;
}

std::vector<ImportTemplateEntry> ListImportTemplates(DataService& data, std::string_view table) {
  const RowSet rows = data.SelectRows(" select * from sysinfo where BH ='" + KindCode(table) + "'");
  std::vector<ImportTemplateEntry> entries;
  for (int i = 1; i <= rows.GetCount(); ++i) {
    const Row row = rows.GetItem(i);
    entries.push_back(ImportTemplateEntry{LeadingInteger(row.Get("ID")), row.Get("MC")});
  }
  return entries;
}

std::string ReadImportTemplate(DataService& data, long long id) {
  return data.SelectRow("select SZ from sysinfo where ID ='" + std::to_string(id) + "'").Get("SZ");
}

std::string DeleteImportTemplate(DataService& data, TableGateway& gateway, long long id) {
  // Held by its ID: a template another desk deleted first is told, not deleted "again".
  std::string error = gateway.DeleteConfigRowById(std::to_string(id));
  if (error.empty()) error = data.GetLastError();
  return error.empty() ? "" : std::string(kTemplateErrorPrefix) + error;
}

}  // namespace vz
