// The warehouse windows' work without widgets: the list's filter and select, a warehouse's grid cells,
// the kinds a new warehouse can be made as, the employees still free to hold a staff warehouse, and
// the save with its checks. A warehouse's two kind attributes are fixed once it is stored.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/row.h"

namespace vz {

class TableGateway;

inline constexpr std::string_view kWarehouseListCaption = "仓库";
inline constexpr std::string_view kWarehouseEditCaption = "仓库编辑";
inline constexpr std::string_view kChooseWarehouseEntryText = "请选择需要编辑的条目！";
inline constexpr std::string_view kWarehouseNameRequiredText = "请添加名称！";
inline constexpr std::string_view kStaffWarehouseHolderText = "员工库必须选择相关员工！";

// The texts of the two attributes, by stored value ("0", "1").
inline const std::vector<std::string> kWarehouseOwnerTexts = {"公司库", "员工库"};
inline const std::vector<std::string> kWarehouseConditionTexts = {"良品", "废品"};

// The list's search: item 0 of a kind combo is its empty item.
struct WarehouseFilter {
  std::string name;
  bool include_hidden = false;  // "含停用"
  int owner_item = 1;           // "组合框属性1": "", "公司库", "员工库"
  int condition_item = 1;       // "组合框属性2": "", "新件", "旧件"
};
// The where clause of the list, the name matched literally.
std::string WarehouseFilterSql(const WarehouseFilter& filter);
// The list's select followed by the filter; the warehouse's ID comes as kfid, the holder's name as ygmc.
std::string WarehouseListSql(std::string_view filter);
// The grid cells of a listed warehouse: code, name, the two attributes' texts, holder, phone,
// address, ID.
std::vector<std::string> WarehouseCells(const Row& warehouse);

// The kinds a new warehouse is made as (NewKind 1..3): 公司新件库, 员工新件库, 公司旧件库. False for
// any other kind.
struct WarehouseKind {
  int owner = 0;      // SX1
  int condition = 0;  // SX2
};
bool NewWarehouseKind(int new_kind, WarehouseKind& kind);

// What the editor hands to the save.
struct WarehouseEditInput {
  std::string code;
  std::string name;
  long long manager_id = -1;  // -1: none chosen
  std::string phone;
  std::string address;
  std::string memo;
  bool out_of_use = false;
  int owner_item = 0;        // "组合框1": 0 公司库, 1 员工库
  int condition_item = 0;    // "组合框2": 0 良品, 1 废品
  long long holder_id = -1;  // "组合框属性员工"; -1: none chosen
};

class WarehouseController {
 public:
  explicit WarehouseController(TableGateway& gateway);

  // The staff in use who hold no staff warehouse yet.
  RowSet FreeEmployees();
  // The next code after the last warehouse's ("KF-0001" for none).
  std::string NextCode();
  // Writes the input into the record (a stored warehouse's Row, or an empty one) and saves it: "" on
  // success (a new warehouse's ID is then in the record), else the text to show. A stored warehouse is
  // written as what differs from `shown`, then re-read into both.
  std::string Save(Row& record, Row& shown, const WarehouseEditInput& input);

 private:
  TableGateway& gateway_;
};

}  // namespace vz
