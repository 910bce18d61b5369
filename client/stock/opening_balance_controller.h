// Opening balances without widgets: the list of parts, partners or accounts with their opening
// balance, the editor's steps (is the item still unused, what is stored already), the checks of 确定,
// the qc row it saves and the list cell it brings up to date. An item that any document line, posting
// line or money line names cannot take an opening balance; the lines a saved opening writes count.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/row.h"

namespace vz {

class DataService;
class TableGateway;

// The list's tabs and the editor's modes.
enum class OpeningMode { kPart = 0, kPartner = 1, kAccount = 2 };

inline constexpr std::string_view kOpeningUsedText = "当前项目已使用，不能做期初！";
inline constexpr std::string_view kChooseWarehouseFirstText = "请先选择库房名称！";
inline constexpr std::string_view kNegativeStockText = "请输入库存数量,库存不能为负数！";
inline constexpr std::string_view kChooseWarehouseNameText = "请选择库房名称！";
inline constexpr std::string_view kNegativeMoneyText =
    "［应收款］和［应付款］未通过检测！\r\n  应收款和应付款不能为负值！";
inline constexpr std::string_view kBothMoneyText = "［应收款］和［应付款］不能同时为非零值！";
inline constexpr std::string_view kNoAmountText = "您还没有输入期初金额！";
inline constexpr std::string_view kNoItemText = "数据传送错误！";
// A typed figure that is not a number: "［" + the box's caption + kNotNumberText.
inline constexpr std::string_view kNotNumberText = "］必须是数字，请修改！";

// The list's select for the tab: every item not out of use whose fields hold the typed text, each
// with its opening balance when it has one. `own_store` (above 0) limits partners to that store.
std::string OpeningBalanceListQuery(OpeningMode mode, std::string_view typed, long long own_store);
// The tab's search scope, shown when the operator clicks into the search box.
std::string OpeningBalanceSearchScope(OpeningMode mode);
const std::vector<std::string>& OpeningBalanceTitles(OpeningMode mode);
const std::vector<int>& OpeningBalanceWidths(OpeningMode mode);
// The cells of one list row; none for the bank account group "1002" itself.
std::vector<std::string> OpeningBalanceCells(OpeningMode mode, const Row& row);

// What the editor shows for the item (and for a part, the warehouse).
struct OpeningEditorState {
  bool editable = true;
  std::string notice;                       // "" hides the notice
  bool found = false;                       // an opening balance is stored: its values below
  std::string new_parts, old_parts, cost;   // part
  std::string receivable, payable, amount;  // partner, account
  Row row;                                  // the stored qc row, or a new one holding only the item's key
  RowSet lines;                             // the item's opening lines as read: what a save replaces
};

// What the operator typed in the editor.
struct OpeningEntry {
  std::string warehouse_id;
  std::string new_parts, old_parts, cost;
  std::string receivable, payable;
  std::string amount;
};

class OpeningBalanceController {
 public:
  OpeningBalanceController(DataService& data, TableGateway& gateway);

  // The item's name for the heading ("" when there is none).
  std::string ItemName(OpeningMode mode, std::string_view item_id);
  // A part in the chosen warehouse; a warehouse not above 0 asks for one first.
  OpeningEditorState PartStep(std::string_view part_id, std::string_view warehouse_id);
  // A partner or an account.
  OpeningEditorState MoneyStep(OpeningMode mode, std::string_view item_id);
  // 确定: the refusal, or "" after the row was filled and saved with the operator, the store and the day.
  // Every figure of the mode must be blank or a number (nothing is saved otherwise); the entry then
  // holds them as the plain numbers saved.
  // `shown_lines` are the item's opening lines as the step read them (OpeningEditorState::lines).
  std::string Save(OpeningMode mode, OpeningEntry& entry, Row& row, std::string_view staff_id,
                   std::string_view store_id, std::string_view today, const RowSet* shown_lines = nullptr);

 private:
  bool Used(const std::string& sql, std::string& error);
  // Save's checks and fill of `row`, then the save holding `shown`, the opening as the editor read it.
  std::string SaveWith(OpeningMode mode, const OpeningEntry& entry, Row& row, const Row& shown,
                       std::string_view staff_id, std::string_view store_id, std::string_view today,
                       const RowSet* shown_lines);
  // The item's opening lines into the state; a read that got no answer turns the editor read-only.
  void ReadLines(const Row& item, OpeningEditorState& state);

  DataService& data_;
  TableGateway& gateway_;
};

// The list column the saved amount goes to, and its text.
struct OpeningListUpdate {
  int column = -1;
  std::string text;
};
OpeningListUpdate OpeningListUpdateAfterSave(OpeningMode mode, const OpeningEntry& entry, const Row& saved);

}  // namespace vz
