/*
 * Turns a staff member's stored rights text into ticks on a catalogue of items, turns ticks back
 * into text, and saves rights and login state to the table ygsj. Catalogue gives the item list;
 * TicksOf and ComposeRightsText walk that same list, so position i means the same item in the
 * items and in the ticks. TickChanges works out from levels and order alone what else a click
 * changes. Saves go out as a SaveBatch holding the values seen earlier, so a change made by
 * another desk in between is refused, not overwritten.
 */
#include "client/admin/rights_controller.h"

#include <array>

#include "client/data/data_client.h"
#include "client/data/data_service.h"
#include "client/documents/save_batch.h"
#include "client/documents/table_gateway.h"
#include "client/shell/lookup_lists.h"
#include "common/text.h"

namespace vz {

namespace {

// One catalogue line. The parent is named by its whole code, not by a shared prefix (913110 stands
// under 2), and must come earlier in the table, because LevelOf searches just the items built so
// far.
struct FixedItem {
  std::string_view code;
  std::string_view caption;  // empty: a goods-class name
  std::string_view parent;
};

// The catalogue as the rights window offers it; the document kinds follow 913 at run time.
constexpr FixedItem kFixedItems[] = {
    {"1", "系统管理", ""},
    {"1121", "系统设置", "1"},
    {"1141", "数据导入", "1"},
    {"1101", "系统数据备份", "1"},
    {"1111", "系统数据恢复", "1"},
    {"1131", "系统重建", "1"},
    {"1171", "操作日志", "1"},
    {"2", "维修业务", ""},
    {"2101", "维修细化", "2"},
    {"2109", "接机登记", "2101"},
    {"21010", "派工权限", "2101"},
    {"21011", "服务反馈", "2101"},
    {"21025", "服务项目", "2101"},
    {"21012", "备件材料", "2101"},
    {"21013", "其它费用", "2101"},
    {"21014", "发件信息", "2101"},
    {"21019", "财务结算", "2101"},
    {"21016", "派单权限", "2101"},
    {"21026", "自派工(app)", "2101"},
    {"21021", "提成自动计算", "2101"},
    {"21015", "显示维修检测合计金额", "2101"},
    {"21017", "输入完工日期自动初审", "2101"},
    {"21018", "借还员工不可选", "2101"},
    {"21022", "工单保存后客户信息可修改", "2101"},
    {"21023", "可操作完工日期", "2101"},
    {"21024", "不显示提成金额", "2101"},
    {"21027", "删除图片", "2101"},
    {"2111", "维修检测", "2"},
    {"913110", "安装录单", "2"},
    {"2112", "安装业务", "2"},
    {"2141", "客户投诉", "2"},
    {"2131", "客户回访", "2"},
    {"2151", "多次维修", "2"},
    {"2181", "返修投诉处理", "2"},
    {"2182", "销售需安装", "2"},
    {"2201", "客户联系卡", "2"},
    {"2202", "新增", "2201"},
    {"2203", "编辑", "2201"},
    {"2204", "删除", "2201"},
    {"2206", "导出", "2201"},
    {"2207", "打印", "2201"},
    {"3", "员工", ""},
    {"3101", "员工打卡", "3"},
    {"3111", "员工考勤表", "3"},
    {"4151", "员工结算统计", "3"},
    {"4101", "员工工资结算", "3"},
    {"4102", "员工奖惩管理", "3"},
    {"1151", "员工提成方案", "3"},
    {"4", "统计查询", ""},
    {"8991", "单据查询", "4"},
    {"899103", "删除", "8991"},
    {"899104", "反审核", "8991"},
    {"3141", "帐面库存", "4"},
    {"4231", "员工借还存", "4"},
    {"4232", "货运信息管理", "4"},
    {"4111", "货品往来汇总表", "4"},
    {"4112", "货品往来明细表", "4"},
    {"4113", "分类统计分析", "4"},
    {"4114", "维修工单统计", "4"},
    {"4115", "工单状态统计", "4"},
    {"4116", "维修员业务统计", "4"},
    {"4126", "维修服务项统计", "4"},
    {"4127", "回访满意度统计", "4"},
    {"4128", "维修收款对帐表", "4"},
    {"4129", "信息员考核", "4"},
    {"4130", "维修员考核", "4"},
    {"4117", "进货汇总表", "4"},
    {"4118", "进货明细表", "4"},
    {"4119", "销售汇总表", "4"},
    {"4120", "销售明细表", "4"},
    {"4122", "旧件汇总表", "4"},
    {"4123", "旧件明细表", "4"},
    {"4124", "收付帐统计报表", "4"},
    {"4125", "收付帐明细报表", "4"},
    {"4121", "经营状况报表", "4"},
    {"4131", "应收应付列表", "4"},
    {"4161", "日常费用统计", "4"},
    {"4181", "盘点", "4"},
    {"5", "基础数据", ""},
    {"5201", "门店信息", "5"},
    {"5222", "电器品牌", "5"},
    {"5131", "电器类别", "5"},
    {"5161", "电器型号", "5"},
    {"5111", "操作员权限", "5"},
    {"5101", "员工信息", "5"},
    {"5102", "新增", "5101"},
    {"5103", "新增", "5101"},
    {"5104", "编辑", "5101"},
    {"5105", "删除", "5101"},
    {"5106", "导出", "5101"},
    {"5107", "打印", "5101"},
    {"5181", "单位信息", "5"},
    {"5182", "厂家(品牌)", "5"},
    {"5171", "货品物料", "5"},
    {"5141", "仓库信息", "5"},
    {"5211", "会计科目", "5"},
    {"5191", "银行帐户", "5"},
    {"5151", "安装维修设置", "5"},
    {"5153", "服务项目", "5"},
    {"5152", "回访要点设置", "5"},
    {"5221", "收支类别", "5"},
    {"5121", "数据字典", "5"},
    {"5224", "期初设置", "5"},
    {"5223", "列调整", "5"},
    {"5225", "共享基础信息", "5"},
    {"900", "查看权限", ""},
    {"90010", "查看自已的数据(适用维修员)", "900"},
    {"90011", "查看本店的数据", "900"},
    {"90012", "查看所有数据", "900"},
    {"913", "单据操作权限", ""},
    {"914", "配件分类", ""},
    {"9141", "", "914"},
    {"9142", "", "914"},
    {"9143", "", "914"},
    {"9144", "", "914"},
    {"6", "其它权限", ""},
    {"7002", "短信发送", "6"},
    {"6102", "消息管理", "6"},
    {"6103", "维修资料", "6"},
    {"610301", "新增", "6103"},
    {"610302", "编辑", "6103"},
    {"610303", "删除", "6103"},
};

// The place in this array is the action's number in its code: 新增 is 01 and 样式设计 is 07. Reordering
// or inserting in the middle would give rights texts already stored another meaning; the "0" put
// before the number allows for nine actions.
constexpr std::array<std::string_view, 7> kKindActions = {"新增", "编辑", "删除",    "审核",
                                                          "导出", "打印", "样式设计"};

// Document kinds count as in use when SHWL contains the marker {启用单据:真}. PX decides the order of
// their groups in the tree.
constexpr std::string_view kDocumentKindsSql =
    "select * from klb where XT ='1' and SHWL like'%{启用单据:真}%'order by PX";

// A staff ID as the whole number it is, so that nothing but digits reaches the statement.
std::string StaffIdText(std::string_view id) {
  // A fraction is cut off and zero or a negative number becomes "0", so 12.7 gives "12" and -5
  // gives "0".
  const double number = LeadingNumber(id);
  return std::to_string(number > 0 ? static_cast<long long>(number) : 0);
}

// One more than the parent's level: 2 has level 0, so 2101 gets 1 and 2109 gets 2. A parent that
// is not found counts as a top group, which gives 1.
int LevelOf(std::string_view parent, const std::vector<RightsItem>& items) {
  if (parent.empty()) return 0;
  for (const RightsItem& item : items)
    if (item.code == parent) return item.level + 1;
  return 1;
}

}  // namespace

std::vector<RightsItem> FixedRightsItems() {
  std::vector<RightsItem> items;
  for (const FixedItem& fixed : kFixedItems) {
    std::string caption(fixed.caption);
    // An item without a caption is named after its goods class, whose number is the code without
    // the leading 914: for 9142 the name of class "2" is looked up.
    if (caption.empty()) caption = GetGoodsKindName(fixed.code.substr(3));
    const int level = LevelOf(fixed.parent, items);
    items.push_back({std::string(fixed.code), caption, level});
  }
  return items;
}

std::vector<RightsItem> DocumentKindItems(const Row& kind) {
  // Kind 12 gets the code 91312 and its actions 9131201 to 9131207. The levels 1 and 2 are fixed
  // here because Catalogue places these items under the level 0 group 913.
  const std::string code = "913" + StaffIdText(kind.Get("ID"));
  std::vector<RightsItem> items{{code, kind.Get("MC"), 1}};
  for (std::size_t i = 0; i < kKindActions.size(); ++i)
    items.push_back({code + "0" + std::to_string(i + 1), std::string(kKindActions[i]), 2});
  return items;
}

std::vector<bool> TicksOf(const std::vector<RightsItem>& items, std::string_view rights) {
  std::vector<bool> ticks;
  ticks.reserve(items.size());
  // The code is looked up with the same leading "#" that ComposeRightsText writes before it.
  for (const RightsItem& item : items) ticks.push_back(CheckPermission("#" + item.code, false, rights));
  return ticks;
}

// Items 1 ticked and 1121 not, with the default off, give "#0000=0#1=1#1121=0#". Refused items are
// written too, as 0, and an item beyond the end of ticks counts as not ticked.
RightsText ComposeRightsText(bool default_granted, const std::vector<RightsItem>& items,
                             const std::vector<bool>& ticks) {
  RightsText text = default_granted ? "#0000=1" : "#0000=0";
  for (std::size_t i = 0; i < items.size(); ++i)
    text += "#" + items[i].code + "=" + (i < ticks.size() && ticks[i] ? "1" : "0");
  return text + "#";
}

std::vector<std::pair<int, bool>> TickChanges(const std::vector<RightsItem>& items, int position,
                                              bool ticked) {
  std::vector<std::pair<int, bool>> changes;
  if (position < 0 || position >= static_cast<int>(items.size())) return changes;
  // The nearest earlier item with a lower level is the parent; for a top group the walk ends at
  // -1. This, like the loop over the items below, needs the catalogue's order, with each item
  // directly followed by its descendants.
  int parent = position - 1;
  while (parent >= 0 && items[parent].level >= items[position].level) --parent;
  // Ticking 90011 returns 90010 and 90012 as cleared; the ticked item itself is not in the result
  // here. The three scope items must directly follow 900. Unticking one of them takes the general
  // path below and returns just that item.
  if (ticked && parent >= 0 && items[parent].code == kViewScopeCode) {
    for (int i = parent + 1; i <= parent + 3 && i < static_cast<int>(items.size()); ++i)
      if (i != position) changes.push_back({i, false});
    return changes;
  }
  if (items[position].code == kViewScopeCode) return changes;
  changes.push_back({position, ticked});
  // The items below end at the first one of the same or a lower level: ticking 2101 reaches 2109
  // to 21027 and stops at 2111. Parents are left as they are.
  for (int i = position + 1; i < static_cast<int>(items.size()) && items[i].level > items[position].level;
       ++i)
    changes.push_back({i, ticked});
  return changes;
}

// Both are kept as references, so they must outlive the controller.
RightsController::RightsController(DataService& data, TableGateway& gateway)
    : data_(data), gateway_(gateway) {}

bool RightsController::IsAdministrator(std::string_view staff_id) {
  return staff_id == "1";
}

RowSet RightsController::ListOperators(std::string_view only_staff_id) {
  // An empty or zero ID asks for the list. CZY is the flag that GrantLogin and WithdrawLogin
  // write, so staff enter and leave this list through them.
  const std::string condition = LeadingNumber(only_staff_id) > kNumberTolerance
                                    ? "ID ='" + StaffIdText(only_staff_id) + "'"
                                    : "XS <> '真' and XT <> '1' and CZY = '真'";
  return gateway_.ListEmployees(" where " + condition);
}

ComboFill RightsController::CopySources() {
  // CZY is not asked for: staff whose login was withdrawn keep their rights text and can still be
  // copied from.
  return gateway_.FillEmployeeCombo(" where QX<>'' OR XT = '1'", 0);
}

ComboFill RightsController::LoginCandidates() {
  return gateway_.FillEmployeeCombo(" where CZY <> '真' and XS <> '真' and XT <> '1'", 0);
}

std::vector<RightsItem> RightsController::Catalogue(std::string& error) {
  std::vector<RightsItem> items = FixedRightsItems();
  const RowSet kinds = data_.SelectRows(kDocumentKindsSql);
  // Read straight after the query, before another call can replace it; success leaves error empty.
  error = data_.GetLastError();
  if (!error.empty()) return items;
  std::vector<RightsItem> kind_items;
  // The rows of a RowSet are counted from 1.
  for (int i = 1; i <= kinds.GetCount(); ++i)
    for (RightsItem& item : DocumentKindItems(kinds.GetItem(i))) kind_items.push_back(std::move(item));
  for (std::size_t i = 0; i < items.size(); ++i) {
    // The kinds go in as one block right behind their group 913 and before 914, which keeps the
    // parent-then-children order that TickChanges relies on. The loop ends after the insertion, as
    // there is one such group.
    if (items[i].code == "913") {
      items.insert(items.begin() + static_cast<std::ptrdiff_t>(i) + 1, kind_items.begin(), kind_items.end());
      break;
    }
  }
  return items;
}

RightsText RightsController::RightsOf(std::string_view staff_id) {
  // The administrator's stored QX is not read at all, so whatever it holds has no effect here.
  if (IsAdministrator(staff_id)) return RightsText(kAllRightsMarker);
  std::string condition = "ID ='" + StaffIdText(staff_id) + "'";
  return data_.LookupValue("ygsj", "QX", condition);
}

std::string RightsController::SaveRights(std::string_view staff_id, const RightsText& rights,
                                         const RightsText& shown) {
  if (IsAdministrator(staff_id)) return std::string(kAdministratorRightsFixedText);
  SaveBatch batch;
  Row stored;
  stored.Set("QX", shown);
  Row saved;
  saved.Set("QX", rights);
  // The update is tied to the QX the window showed, so `shown` must be the text as it was read,
  // not one composed anew from the ticks. When AddHeldUpdate returns false, the hold alone is
  // added with the same two messages, so the row is still compared with what was shown.
  if (!batch.AddHeldUpdate("ygsj", LeadingInteger(StaffIdText(staff_id)), stored, saved, {"QX"},
                           kRightsMovedText, kRecordDeletedText))
    batch.AddHeld({.table = "ygsj",
                   .id = LeadingInteger(StaffIdText(staff_id)),
                   .shown = {{"QX", shown}},
                   .moved_message = std::string(kRightsMovedText),
                   .gone_message = std::string(kRecordDeletedText)});
  return batch.Send(gateway_.runner()).error;
}

// The shared path of WithdrawLogin and GrantLogin. It writes CZY and leaves QX alone, so a login
// granted again comes back with the rights it had before.
std::string RightsController::SetOperatorFlag(std::string_view staff_id, std::string_view flag) {
  // The staff member still there and not given this login state by another desk meanwhile.
  const std::string id = StaffIdText(staff_id);
  // The window shows the other state (the staff list or the operator list it was picked from): the state
  // read now is held, and one that is already this flag was set by another desk meanwhile.
  const Row stored = gateway_.runner().SelectRow("select ID, CZY from ygsj where ID = '" + id + "'");
  // Checked before the ID, so that a failed read is reported as its own error and not as a deleted
  // staff member.
  if (std::string error = gateway_.client().GetLastError(); !error.empty()) return error;
  if (stored.GetID() <= 0) return std::string(kRecordDeletedText);
  if (Trim(stored.Get("CZY")) == Trim(flag)) return std::string(kLoginMovedText);
  SaveBatch batch;
  // Covers the time between the read above and the batch: the CZY just read, untrimmed, must still
  // be stored when the update is made.
  batch.AddHeld({.table = "ygsj",
                 .id = LeadingInteger(id),
                 .shown = {{"CZY", stored.Get("CZY")}},
                 .moved_message = std::string(kLoginMovedText),
                 .gone_message = std::string(kRecordDeletedText)});
  // The ID is digits from StaffIdText and the flag one of the two literals passed below, so
  // neither needs escaping.
  batch.Add("update ygsj set CZY='" + std::string(flag) + "' where ID ='" + id + "'");
  return batch.Send(gateway_.runner()).error;
}

std::string RightsController::WithdrawLogin(std::string_view staff_id) {
  if (IsAdministrator(staff_id)) return std::string(kAdministratorLoginFixedText);
  return SetOperatorFlag(staff_id, "假");
}

std::string RightsController::GrantLogin(std::string_view staff_id) {
  return SetOperatorFlag(staff_id, "真");
}

}  // namespace vz
