/*
 * Reads and edits the region rows of jcxx through the table gateway and hands failures back as
 * text. After a level read, an insert and the childless check, the error is fetched from the
 * session's data client straight after the call; a rename and a delete return their own.
 * CheckRegionDeletable asks before the operator confirms, and DeleteRegion asks again together
 * with the delete.
 */
#include "client/service/region_tree_controller.h"

#include "client/documents/category_tree_order.h"
#include "client/documents/save_batch.h"
#include "client/documents/table_gateway.h"
#include "client/shell/desk_session.h"
#include "common/text.h"

namespace vz {

namespace {

std::string LastRegionError() {
  return Session().data_client().GetLastError();
}

}  // namespace

RegionLevel ListRegionChildren(long long parent_id) {
  RegionLevel level;
  level.regions =
      GetTableGateway().ListDictionaryEntries(" where LBBM ='2040' and I1 ='" + std::to_string(parent_id) + "'");
  level.error = LastRegionError();
  return level;
}

std::string RenameRegion(long long id, std::string_view name, std::string_view shown_name) {
  Row shown;
  shown.Set("ID", std::to_string(id));
  shown.Set("MC", shown_name);
  // Both rows carry the same ID and differ only in MC: if 福建省 was shown but 闽 is stored by now,
  // the rename to 福建 is refused.
  Row renamed = shown;
  renamed.Set("MC", name);
  return GetTableGateway().UpdateHeldColumns(GatewayTable::kJcxx, renamed, shown, {"MC"});
}

std::optional<std::string> StoredRegionName(long long id) {
  return StoredTreeCaption(Session().data_service(), "jcxx", id);
}

long long AddRegion(std::string_view name, long long parent_id, std::string& error) {
  const std::string answer = GetTableGateway().InsertDictionaryEntryFromText(
      "MC = '" + EscapeSqlText(name) + "',LBBM = '2040',I1 = " + std::to_string(parent_id));
  error = LastRegionError();
  const long long id = LeadingInteger(answer);
  // A successful answer starts with the new ID; without one, and with no error from the client,
  // the answer itself becomes the error text.
  if (!error.empty() || id <= 0) {
    if (error.empty()) error = answer;
    return 0;
  }
  return id;
}

std::string CheckRegionDeletable(long long id) {
  // The tree reads a level on its first expansion only; the database knows the children either way.
  const Row child = GetTableGateway().FindDictionaryEntry(" where LBBM ='2040' and I1 ='" + std::to_string(id) +
                                                          "' limit 0,1");
  // Checked before the row, so that a failed read does not pass for a region without children.
  if (const std::string error = LastRegionError(); !error.empty()) return error;
  return child.GetID() > 0 ? std::string(kRegionHasChildrenText) : std::string();
}

std::string DeleteRegion(long long id) {
  // The region still there and still without a sub-region, as its delete was checked.
  SaveBatch batch;
  batch.AddHeld({.table = "jcxx", .id = id, .gone_message = std::string(kRecordDeletedText)});
  // Queued ahead of the delete, so a sub-region added since CheckRegionDeletable still stops it.
  batch.AddRefusal("select 1 from jcxx where LBBM = '2040' and I1 = '" + std::to_string(id) + "' for update",
                   true, kRegionHasChildrenText);
  batch.Add("delete from jcxx where ID ='" + std::to_string(id) + "'");
  return batch.Send(GetTableGateway().runner()).error;
}

}  // namespace vz
