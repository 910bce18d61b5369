// The work of the settings window's pages 工单状态 and 单据设置 without their grids: the work-order
// statuses (ztk) and the numbered document kinds (klb) as rows, the status rename that is stored at
// once, the rules for moving statuses, and the statements each page adds to the settings' save batch:
// only what the operator changed against the rows as the page showed them, so that what another desk
// stored meanwhile in any other row or column stays.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/row.h"

namespace vz {

class DataService;
class TableGateway;

// A settings save refused because another desk changed or removed a row it writes meanwhile.
inline constexpr std::string_view kSettingsMovedText = "设置已被其他操作员修改，请重新打开后再保存！";
inline constexpr std::string_view kSystemStatusText = "此状态名称系统专用，不能修改，删除！";
inline constexpr std::string_view kStatusInUseText = "有工单使用此状态，名称不能为空！";
inline constexpr std::string_view kStatusNamePrompt = "请输入状态名称";
inline constexpr std::string_view kStatusRenameQuestion =
    "确定要修改状态名称吗？\r\n\r\n  如果维修工单上有此状态名称也将会被修改！";
inline constexpr std::string_view kStatusAboveFixedText = "状态不能调动到 【待修，在修】 前面。";
inline constexpr std::string_view kFixedStatusText = "状态 【待修，在修】 不能调动。";

// The dates a status can be tied to (the drop-down of column 转换时间).
inline constexpr std::string_view kStatusDateChoices[] = {"派工日期", "完工日期", "发件日期",
                                                          "预约日期", "审核日期", "维修员确认时间"};

// One status as the grid shows it; colour is the stored colour number (red + 256 green + 65536 blue),
// 0 for none.
struct OrderStatusLine {
  std::string id;
  std::string name;
  long long colour = 0;
  std::string description;
  std::string alarm;
  std::string change_date;
  bool app = false;
  bool system = false;  // XT "真": name and description fixed
  std::string order;    // I1 as stored
  Row stored;           // the row as read: what a save of a changed column holds
};

// One numbered document kind as the grid shows it.
struct DocumentKindLine {
  std::string id;
  std::string prefix;
  std::string name;
  std::string direction;
  std::string example;  // the kind's first number for today
  bool enabled = false;
  std::string order;  // PX as stored
  Row stored;         // the row as read: what a save of a changed column holds
};

class SettingsPagesController {
 public:
  SettingsPagesController(DataService& data, TableGateway& gateway) : data_(data), gateway_(gateway) {}

  // Every status, in the stored order (I1, then ID).
  std::vector<OrderStatusLine> LoadStatuses();
  // The statuses a manufacturer settlement can set (name, ID): ID above 0 and not 9, name not empty.
  static std::vector<std::pair<std::string, std::string>> SettlementStates(
      const std::vector<OrderStatusLine>& lines);
  // Whether the stored status of that ID is a system status (read afresh).
  bool IsSystemStatus(std::string_view id);
  // Renames the status, and the work orders that carry its old name when the new one is not empty, as
  // one batch. An empty name is refused while work orders carry the old one (the order list finds
  // orders by their status's name). "" when stored, else the error text.
  std::string RenameStatus(std::string_view id, std::string_view old_name, std::string_view new_name);
  // The refusal of moving the status in grid row `row` (title row 0) up or down; "" when allowed.
  static std::string_view StatusMoveRefusal(int row, bool up);
  // In grid order, one update per status that differs from its line in `shown` (the statuses as the
  // grid was filled, with their stored order), holding only the columns that differ. When the operator
  // moved statuses, I1 becomes the row position (from 1) of every status whose stored I1 is another.
  static std::vector<std::string> StatusStatements(const std::vector<OrderStatusLine>& grid_order,
                                                   const std::vector<OrderStatusLine>& shown);

  // The numbered kinds except the manufacturer settlement, in their order, with today's example.
  std::vector<DocumentKindLine> LoadKinds(std::chrono::year_month_day today);
  // Order and enabling in grid order, as for the statuses: only what differs from `shown`, and PX the
  // row position when the operator moved kinds. The kind with ID 8 is never written.
  static std::vector<std::string> KindStatements(const std::vector<DocumentKindLine>& grid_order,
                                                 const std::vector<DocumentKindLine>& shown);

 private:
  DataService& data_;
  TableGateway& gateway_;
};

}  // namespace vz
