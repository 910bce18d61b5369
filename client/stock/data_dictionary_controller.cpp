/*
 * Reads and changes the dictionary's entries through the table gateway, reporting failures as
 * message texts. IDs arrive as text and are reduced to their leading number before they reach the
 * gateway.
 */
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
  // The group code is escaped because it is placed inside a quoted SQL literal.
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
  // Only the text and the group are the rename's: the entry's code, brand and note stay as stored.
  Row shown = gateway.GetDictionaryEntryById(IdText(id));
  // A failed read ends the rename here, before anything is written.
  if (const std::string error = gateway.client().GetLastError(); !error.empty()) return error;
  if (shown.GetID() <= 0) shown.Set("ID", IdText(id));
  // Both rows start equal, so only the text and the group can differ when the gateway looks for
  // changed columns.
  Row entry = shown;
  entry.Set("MC", text);
  entry.Set("LBBM", group_code);
  return gateway.UpdateChangedRow(GatewayTable::kJcxx, entry, shown);
}

std::string DeleteDictionaryEntry(TableGateway& gateway, std::string_view id) {
  // The outcome is taken from the client's last error, not from this result.
  static_cast<void>(gateway.DeleteById(GatewayTable::kJcxx, IdText(id)));
  return gateway.client().GetLastError();
}

}  // namespace vz
