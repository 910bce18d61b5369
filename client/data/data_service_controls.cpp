// The DataService operations that fill combo boxes and category trees.
#include <cmath>

#include "client/data/data_client.h"
#include "client/data/data_service.h"
#include "common/json_object.h"
#include "common/text.h"

namespace vz {

namespace {

// Tables whose rows each need a right of their own: the prefix followed by the row's ID.
std::string RowRightPrefix(std::string_view table) {
  if (table == "kfsj") return "911";
  if (table == "kjkm") return "912";
  if (table == "sysinfo") return "914";
  return {};
}

std::string IdText(long long id) {
  return std::to_string(id);
}

}  // namespace

ComboFill DataService::FillComboFromTable(std::string_view table, std::string_view column,
                                          std::string& condition, std::optional<long long> select_id,
                                          int add_extra) {
  const std::string prefix = RowRightPrefix(table);
  NormaliseSqlCondition(condition);
  const RowSet rows =
      SelectRows("select ID," + std::string(column) + " from " + std::string(table) + condition, 0);
  ComboFill fill;
  int selected = -1;
  for (int i = 1; i <= rows.GetCount(); ++i) {
    const Row row = rows.GetItem(i);
    const long long id = LeadingInteger(row.Get("ID"));
    // Without a permission check no right is known to be held.
    if (!prefix.empty() && !(permission_check_ && permission_check_(prefix + IdText(id)))) continue;
    if (select_id && *select_id == id) selected = static_cast<int>(fill.items.size());
    fill.items.push_back({row.Get(column), id});
  }
  if (add_extra == 1) {
    fill.items.push_back({"--------", -1});
    fill.items.push_back({"--增加--", -2});
  }
  fill.current = !select_id && fill.items.size() == 1 ? 0 : selected;
  return fill;
}

std::vector<CategoryNode> DataService::LoadCategoryTree(std::string_view table,
                                                        const std::vector<std::string>& root_captions,
                                                        const std::vector<long long>& root_ids,
                                                        const std::vector<int>& icons,
                                                        std::string_view condition, int caption_mode) {
  const int icon = icons.empty() ? 0 : icons.front();
  std::vector<CategoryNode> nodes;
  for (std::size_t i = 0; i < root_captions.size(); ++i) {
    const long long id = i < root_ids.size() ? root_ids[i] : 0;
    nodes.push_back({root_captions[i], id, IdText(id), 1, icon, ""});
  }
  const RowSet rows =
      SelectRows("select * from " + std::string(table) + std::string(condition) + " order by FXMBH+0", 0);
  for (int r = 1; r <= rows.GetCount(); ++r) {
    const Row row = rows.GetItem(r);
    const double parent = std::round(LeadingNumber(row.Get("FXMBH")));
    const double order = LeadingNumber(row.Get("PX"));
    CategoryNode node;
    node.caption = caption_mode == 1 ? row.Get("BH") + "     " + row.Get("MC") : row.Get("MC");
    node.value = LeadingInteger(row.Get("ID"));
    node.order = row.Get("PX");
    node.icon = icon;
    std::size_t k = 0;
    while (k < nodes.size() && !NumbersEqual(static_cast<double>(nodes[k].value), parent)) ++k;
    if (k == nodes.size()) {
      node.parent_code = "1";
      node.depth = 1;
      nodes.push_back(node);
      continue;
    }
    // After the parent's children that sort before it: a node of a lower parent, or one of a higher
    // order, ends the run.
    std::size_t at = k;
    for (std::size_t l = k + 1; l < nodes.size(); ++l) {
      if (LeadingNumber(nodes[l].parent_code) < parent - kNumberTolerance) break;
      if (LeadingNumber(nodes[l].order) > order + kNumberTolerance) break;
      at = l;
    }
    node.parent_code = row.Get("FXMBH");
    node.depth = nodes[k].depth + 1;
    nodes.insert(nodes.begin() + static_cast<std::ptrdiff_t>(at + 1), node);
  }
  return nodes;
}

long long DataService::AddCategoryNode(std::string_view table, long long parent_id) {
  const std::string parent = IdText(parent_id);
  const Row last =
      SelectRow("select max(PX) as max from " + std::string(table) + " where FXMBH='" + parent + "'", 0);
  const std::string order = FormatNumber(LeadingNumber(last.Get("max")) + 1);
  const std::string reply = ExecuteBatch(
      {"_pjlbid_insert into " + std::string(table) +
           value_builder_.BuildInsertFromAssignments("MC='分类',FXMBH='" + parent + "',PX='" + order + "'") +
           ";",
       "update " + std::string(table) + " set XMBH='_pjlbid_' where ID ='_pjlbid_'"});
  // A failed batch answers its error text: show it and add no tree item.
  if (!GetLastError().empty()) {
    ReportLastError(1);
    return 0;
  }
  JsonObject json;
  InitJsonObject(json);
  json.Parse(reply);
  return LeadingInteger(json.GetValue("data[0]._pjlbid_"));
}

}  // namespace vz
