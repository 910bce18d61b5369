#include "client/stock/data_dictionary_controller.h"

#include "client/data/data_client.h"
#include "client/documents/table_gateway.h"
#include "common/text.h"

namespace vz {

namespace {

std::string IdText(std::string_view id) {
  return std::to_string(LeadingInteger(id));
}

}  // namespace

RowSet ListDictionaryEntries(TableGateway& gateway, std::string_view group_code) {
  return gateway.ListDictionaryEntries(" where LBBM='" + EscapeSqlText(group_code) + "' order by ID");
}

std::string AddDictionaryEntry(TableGateway& gateway, std::string_view group_code, std::string_view text) {
  Row entry;
  entry.Set("MC", text);
  entry.Set("LBBM", group_code);
  return gateway.InsertDictionaryEntry(entry);
}

std::string RenameDictionaryEntry(TableGateway& gateway, std::string_view id, std::string_view group_code,
                                  std::string_view text) {
  // The update writes every column, so the stored entry is the base: its code, brand and note stay.
  Row entry = gateway.GetDictionaryEntryById(IdText(id));
  if (const std::string error = gateway.client().GetLastError(); !error.empty()) return error;
  if (entry.GetID() <= 0) entry.Set("ID", IdText(id));
  entry.Set("MC", text);
  entry.Set("LBBM", group_code);
  return gateway.UpdateDictionaryEntry(entry);
}

std::string DeleteDictionaryEntry(TableGateway& gateway, std::string_view id) {
  static_cast<void>(gateway.DeleteDictionaryEntriesWhere("ID='" + IdText(id) + "'"));
  return gateway.client().GetLastError();
}

}  // namespace vz
