// The partner editor "单位信息编辑" without widgets: the record it starts from (a stored partner, a
// copy of the opener's record, or an empty one with the next code DW-...), the categories checked at
// opening, the flags and categories a save writes, and the save itself. An update leaves the balance
// YE to the postings, so a balance posted while the editor is open is kept; at most one partner may
// have the type "临时".
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/row.h"

namespace vz {

class DataService;
class TableGateway;

inline constexpr std::string_view kPartnerEditCaption = "单位信息编辑";
inline constexpr std::string_view kPartnerCategoryRequiredText = "请选择分类！";
inline constexpr std::string_view kPartnerNameRequiredText = "姓名必须输入!";
inline constexpr std::string_view kTemporaryPartnerExistsText = "客户类型临时信息已存在，不能再添加";
inline constexpr std::string_view kTemporaryPartnerType = "临时";
inline constexpr std::string_view kPartnerCodePrefix = "DW";

// A tree item of the editor's category tree, in tree order.
struct PartnerCategoryItem {
  long long value = 0;
  std::string caption;
  bool checked = false;
};

// What the editor's boxes say at a save.
struct PartnerEditChoices {
  bool manufacturer_mode = false;
  bool flag_box = false;  // "厂家标志", or in manufacturer mode "客户标志"
  bool logistics = false;
  bool out_of_use = false;
  std::string memo;
  bool category_tab_shown = true;
};

// The category codes a partner opens with: its own, else the default category's, else "所有分类".
std::string OpeningCategoryList(const Row& record, long long default_category);

// The flags, memo and categories of the choices written into the record (LBBM and LBMC list the
// checked items in reverse tree order); kPartnerCategoryRequiredText when none is checked while the
// category tab is shown, else "".
std::string ApplyPartnerChoices(Row& record, const std::vector<PartnerCategoryItem>& items,
                                const PartnerEditChoices& choices);

class PartnerEditController {
 public:
  // store_id: the operator's store (MDID of the login), which a new partner takes.
  PartnerEditController(DataService& data, TableGateway& gateway, std::string store_id)
      : data_(data), gateway_(gateway), store_id_(std::move(store_id)) {}

  // The record to edit: the stored partner for an ID above 0, else the given start (an empty Row for
  // a blank partner) with no ID and the next partner code.
  Row OpeningRecord(std::string_view partner_id, const Row& start);
  // Writes the record: for a partner_id above 0 an update of the columns (never YE) that differ from
  // the record the editor showed, after which the record is the stored partner; else an insert with
  // the partner counter (the record then holds its new ID) that gives a partner without a store the
  // operator's. "" or the text to show.
  std::string Save(Row& record, std::string_view partner_id, const Row& shown);

 private:
  std::string CheckTemporaryType(const Row& record);

  DataService& data_;
  TableGateway& gateway_;
  std::string store_id_;
};

}  // namespace vz
