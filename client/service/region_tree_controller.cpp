#include "client/service/region_tree_controller.h"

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

std::string RenameRegion(long long id, std::string_view name) {
  static_cast<void>(GetTableGateway().UpdateDictionaryEntries("MC = '" + EscapeSqlText(name) + "' where ID ='" +
                                                             std::to_string(id) + "'"));
  return LastRegionError();
}

long long AddRegion(std::string_view name, long long parent_id, std::string& error) {
  const std::string answer = GetTableGateway().InsertDictionaryEntryFromText(
      "MC = '" + EscapeSqlText(name) + "',LBBM = '2040',I1 = " + std::to_string(parent_id));
  error = LastRegionError();
  const long long id = LeadingInteger(answer);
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
  if (const std::string error = LastRegionError(); !error.empty()) return error;
  return child.GetID() > 0 ? std::string(kRegionHasChildrenText) : std::string();
}

std::string DeleteRegion(long long id) {
  static_cast<void>(GetTableGateway().DeleteDictionaryEntriesWhere("ID ='" + std::to_string(id) + "'"));
  return LastRegionError();
}

}  // namespace vz
