// The picker's request, answer and modes as plain data: the process-wide values a caller sets before it
// opens the picker "请选择" and reads after it closed, what each mode (parts, partners, service items,
// accounts under a parent, money accounts, warehouses, staff) shows, how it queries one list (typed
// texts matched literally), and which edit window its "新增" opens.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "client/data/page_state.h"
#include "client/shell/permission.h"
#include "common/pager.h"

namespace vz {

class DataService;
class TableGateway;

inline constexpr std::string_view kPickerCaption = "请选择";
inline constexpr std::string_view kPickerNoModeText = "无数据显示";
inline constexpr std::string_view kPickerNothingChosenText = "您还没有选择条目！";
inline constexpr std::string_view kPickerNoEditWindowText = "无此功能！";
inline constexpr std::string_view kPickerSearchHint = "输入搜索内容...";
inline constexpr std::string_view kPickerIniSection = "选择";

// The account edit window "科目编辑", as its openers (the picker's "新增", the chart and catalog windows)
// hand it over: the account to edit (empty: a new one), the parent indicator (the negated ID of the
// account a new sub-account goes under, or the edited account's own ID), and the flag it leaves at "1"
// once it saved something, so that the opener reloads.
inline constexpr std::string_view kAccountEditIdParam = "g_accountEditIdParam";
inline constexpr std::string_view kAccountEditParentParam = "g_accountEditParentParam";
inline constexpr std::string_view kAccountEditSavedParam = "g_accountEditSaved";
// The appliance catalog's link text, kept in the new account's QC.
inline constexpr std::string_view kAccountEditLinkParam = "g_accountEditLinkParam";

// The picker's process-wide request and answer. One picker is open at a time (it is modal): the caller
// sets the request just before opening it; the picker empties the answer when it opens and the
// request when it closes, and the answer stays readable after it closed.
struct PickerValues {
  // Request.
  std::string mode_tag;            // "pjsj", "khsj", "fwxm", "6051", "kjkm", "kfsj", "ygsj", ...
  std::string extra_condition;     // the caller's SQL text, taken into the mode's query
  std::string role_filter;         // partner modes: " and CJBZ='真'" and the like
  std::string price_caption;       // parts: caption of column 5; "库存数量"/"旧件库存" list stock
  std::string parts_multi_select;  // parts: not empty offers tick boxes
  int multi_select = 0;            // 1: partner and staff modes offer tick boxes
  std::string search_text;         // what the list is first searched for ("": the whole list)
  // Answer: one ID, or "|" + ID + "|" per ticked row in the order of ticking; "" for nothing.
  std::string result;
  // What the balloon shows in tick mode: "|" + code + "_" + column 3 + "|" per ticked row.
  std::string ticked_list;
  // Order flag of the next header sort (0 descending); inverted after every sort, kept for the run.
  int sort_flag = 0;
  // Page number, size and SQL of the paged modes.
  PageState list_page;
};

PickerValues& Picker();
// What closing the picker does to the request: empties it and the ticked list; the answer stays.
void ClearPickerRequest();

enum class PickerMode {
  kNone,
  kParts,
  kPartners,
  kServiceItems,
  kSubAccounts,
  kMoneyAccounts,
  kWarehouses,
  kStaff
};

PickerMode PickerModeOf(std::string_view tag);

// What a mode's set-up gives the window.
struct PickerLayout {
  PickerMode mode = PickerMode::kNone;
  std::string tag;  // the tag from now on: the partner tags become "khsj"
  std::vector<int> widths;
  std::vector<std::string> captions;
  bool tick_column = false;  // column 0 holds tick boxes
  bool scroll_bar = false;
  bool striped = true;
  bool paged = false;
  int panel_height = 0;   // 0 keeps the search panel's height
  std::string caption;    // the window's caption ("请选择" unless the mode names one)
  bool category = false;  // the category box, its drop-down button and its label
  bool class_and_brand = false;
  std::string tree_table;  // the category tree's table
  std::vector<std::string> tree_root_captions;
  std::vector<long long> tree_root_ids;
};

// The set-up of the mode of the tag with the request's values; mode kNone for a tag no mode serves.
PickerLayout SetUpPickerLayout(std::string_view tag, const PickerValues& values);

// The filters of one search.
struct PickerFilters {
  std::string text;         // the search box's text (the hint counts as empty)
  long long category = 0;   // the chosen tree item's value; 0 for none
  int goods_class = 0;      // the class combo's index: 0 all, 1..4 a goods kind
  long long brand = 0;      // the brand combo's item value
  std::string store_id;     // the operator's store (partners)
  bool all_stores = false;  // the operator holds the right to every store's partners
};

// The SQL of one list (paged modes: without the page's limit), every typed text escaped and matched
// literally, numbers spliced as numbers. The unpaged modes give the condition of their gateway list.
std::string PickerListSql(const PickerLayout& layout, const PickerFilters& filters,
                          const PickerValues& values);

// One list of the picker: the rows (every column of the grid; column 0 the row number of the unpaged
// modes, empty in tick mode and in the paged modes), the page of the paged modes, and the error of a
// failed parts query (the other modes show an empty list without one).
struct PickerListing {
  std::vector<std::vector<std::string>> rows;
  Pager pager;
  std::string error;
};

// What "新增" does in a mode: nothing, a message, or an edit window opened by its caption after the
// window parameters are set (an empty window tag leaves the tag alone).
struct PickerNewRecord {
  std::string message;
  // The editor's action: the right of the list it edits.
  std::optional<Action> action;
  std::string window;
  std::vector<std::pair<std::string, std::string>> params;
  std::string window_tag;
};

// A record an edit window opened by "新增" saved: the text that finds it in the search box.
struct PickerSavedRecord {
  std::string search_text;
};

class PickerController {
 public:
  PickerController(DataService& data, TableGateway& gateway) : data_(data), gateway_(gateway) {}

  // One list page (page 0 is page 1; the unpaged modes ignore it) with the page size of the paged
  // modes.
  PickerListing Search(const PickerLayout& layout, const PickerFilters& filters, int page, int page_size,
                       PickerValues& values);
  PickerNewRecord NewRecord(const PickerLayout& layout, const PickerValues& values);
  // The record of the table the mode's "新增" adds to with the ID: the text that finds it in the search
  // box (its code; its name in the account modes), "" when there is none.
  PickerSavedRecord SavedRecord(const PickerLayout& layout, long long id);

 private:
  DataService& data_;
  TableGateway& gateway_;
};

// Ticking a row adds "|" + id + "|" to the answer and "|" + code + "_" + third + "|" to the ticked
// list; unticking removes every such piece of both.
void TickPickerRow(PickerValues& values, bool ticked, std::string_view id, std::string_view code,
                   std::string_view third);
// The balloon's table of the ticked list; "" when nothing is ticked.
std::string TickedListHtml(std::string_view ticked_list);

}  // namespace vz
