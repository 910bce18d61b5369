// The move-to window's work without widgets: the request its opener sets, the category tree it shows,
// filing records under the ticked categories (their LBBM) and giving a category a new parent, which
// is refused when the new parent is the category itself or lies below it.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "client/data/data_service_controls.h"

namespace vz {

class DataService;
class TableGateway;

// What the opener of the move-to window sets just before opening it: in record mode the IDs of the
// parts (pjsj) or partners (khsj) to file, in node mode the code of the category to move as the first
// ID; the category table "pjlbsj" (goods) or "khlbsj" (partners, also for any other text); the mode,
// "树" for node mode and any other text for record mode. The window clears it when it closes.
struct MoveToRequest {
  std::vector<std::string> record_ids;
  std::string category_table;
  std::string mode;
};
MoveToRequest& MoveToWindowRequest();

inline constexpr std::string_view kNodeModeWord = "树";
inline constexpr std::string_view kChooseCategoryText = "请选择一个分类";
inline constexpr std::string_view kMoveUnderItselfText = "不能把分类移动到它自己或它的下级分类之下！";
// A move refused because another desk changed the records' categories (or the category's place) since
// the window opened, or deleted the category chosen as the new parent.
inline constexpr std::string_view kMovedMeanwhileText =
    "所选记录的分类已被其他操作员更改，请重新打开后再移动！";
// Tree images: unticked and ticked categories of record mode, every category of node mode.
inline constexpr int kUntickedImage = 0;
inline constexpr int kTickedImage = 1;
inline constexpr int kNodeImage = 4;

// A category code as LBBM stores it: the last eight characters of eight zeros and the value (5 gives
// 00000005, -6 gives 000000-6).
std::string CategoryCodeText(long long value);
// The LBBM text of the ticked categories given in tree order: each code followed by "#", the last
// ticked category of the tree first.
std::string CategoryListText(const std::vector<long long>& ticked_in_tree_order);

class MoveToController {
 public:
  MoveToController(DataService& data, TableGateway& gateway, MoveToRequest request);

  bool NodeMode() const { return request_.mode == kNodeModeWord; }
  // True for the goods categories, false for the partner categories.
  bool PartTree() const { return request_.category_table == "pjlbsj"; }
  const MoveToRequest& request() const { return request_; }

  // The fixed top items and the table's categories, in display order, with the mode's image; also reads
  // what the move is to change as it is now (the records' categories, the category's parent): the move
  // holds that, so that another desk's change meanwhile refuses it with kMovedMeanwhileText.
  std::vector<CategoryNode> LoadTree();
  // Record mode: gives every requested record exactly the ticked categories in one transaction. ""
  // when done (also when there is no record), else the message for the operator.
  std::string FileRecords(const std::vector<long long>& ticked_in_tree_order);
  // Node mode: the requested category gets the new parent. "" when done (also without a category to
  // move), else the message for the operator.
  std::string MoveCategory(long long new_parent);

 private:
  // The table the move writes: the records' (record mode) or the category tree's (node mode).
  std::string Table() const;
  // Whether the category lies at or below the moved one, following the stored parents upwards.
  bool IsAtOrBelow(long long category, long long moved);

  DataService& data_;
  TableGateway& gateway_;
  MoveToRequest request_;
  std::map<long long, std::string> shown_;  // each requested record's LBBM, or the category's FXMBH
};

}  // namespace vz
