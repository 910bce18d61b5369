#include "client/shell/move_to_dialog_controller.h"

#include <map>
#include <set>

#include "client/data/data_service.h"
#include "client/documents/save_batch.h"
#include "client/documents/table_gateway.h"
#include "common/text.h"

namespace vz {

MoveToRequest& MoveToWindowRequest() {
  static MoveToRequest request;
  return request;
}

std::string CategoryCodeText(long long value) {
  const std::string padded = "00000000" + std::to_string(value);
  return padded.substr(padded.size() - 8);
}

std::string CategoryListText(const std::vector<long long>& ticked_in_tree_order) {
  std::string text;
  for (auto it = ticked_in_tree_order.rbegin(); it != ticked_in_tree_order.rend(); ++it)
    text += CategoryCodeText(*it) + "#";
  return text;
}

MoveToController::MoveToController(DataService& data, TableGateway& gateway, MoveToRequest request)
    : data_(data), gateway_(gateway), request_(std::move(request)) {}

std::vector<CategoryNode> MoveToController::LoadTree() {
  std::string ids;
  for (const std::string& id : request_.record_ids)
    ids += (ids.empty() ? "'" : ",'") + std::to_string(LeadingInteger(id)) + "'";
  shown_.clear();
  if (!ids.empty()) {
    const char* column = NodeMode() ? "FXMBH" : "LBBM";
    const RowSet rows = data_.SelectRows(std::string("select ID,") + column + " from " + Table() +
                                         " where ID in (" + ids + ")");
    for (int i = 1; i <= rows.GetCount(); ++i) shown_[rows.GetItem(i).GetID()] = rows.GetItem(i).Get(column);
  }
  const int image = NodeMode() ? kNodeImage : kUntickedImage;
  if (PartTree())
    return data_.LoadCategoryTree("pjlbsj", {"配件资料中心"}, {-1}, {image, image, image}, "", 0);
  return data_.LoadCategoryTree("khlbsj", {"所有分类", "维修自分类"}, {-1, -6}, {image, image, image}, "", 0);
}

std::string MoveToController::FileRecords(const std::vector<long long>& ticked_in_tree_order) {
  if (ticked_in_tree_order.empty()) return std::string(kChooseCategoryText);
  // The codes are built from numbers; each record ID is read as the number it is.
  const std::string text = CategoryListText(ticked_in_tree_order);
  const std::string records = Table();
  std::vector<std::string> statements;
  // The ticked categories as the tree showed them: one another desk deleted meanwhile would leave the
  // records filed under no category, so the tree is out of date as a moved parent makes it.
  const std::string categories = PartTree() ? "pjlbsj" : "khlbsj";
  for (long long category : ticked_in_tree_order) {
    if (category > 0 && !request_.record_ids.empty())
      statements.push_back(ExistenceHoldStatement(categories, category, kMovedMeanwhileText));
  }
  for (const std::string& text_id : request_.record_ids) {
    // Each record as the window found it: still there, its categories unchanged.
    const long long id = LeadingInteger(text_id);
    const auto shown = shown_.find(id);
    statements.push_back(HoldStatement({.table = records,
                                        .id = id,
                                        .shown = {{"LBBM", shown != shown_.end() ? shown->second : ""}},
                                        .moved_message = std::string(kMovedMeanwhileText),
                                        .gone_message = std::string(kRecordDeletedText)}));
    statements.push_back("update " + records + " set LBBM ='" + text + "' where ID ='" + std::to_string(id) +
                         "'");
  }
  if (request_.record_ids.empty()) return "";
  data_.ExecuteBatch(statements);
  return data_.GetLastError();
}

std::string MoveToController::Table() const {
  if (NodeMode()) return PartTree() ? "pjlbsj" : "khlbsj";
  return PartTree() ? "pjsj" : "khsj";
}

bool MoveToController::IsAtOrBelow(long long category, long long moved) {
  const RowSet rows =
      data_.SelectRows(std::string("select ID,FXMBH from ") + (PartTree() ? "pjlbsj" : "khlbsj"));
  std::map<long long, long long> parents;
  for (int i = 1; i <= rows.GetCount(); ++i) {
    const Row row = rows.GetItem(i);
    parents[LeadingInteger(row.Get("ID"))] = LeadingInteger(row.Get("FXMBH"));
  }
  // A stored loop of parents ends the walk the second time round.
  std::set<long long> seen;
  for (long long at = category; seen.insert(at).second;) {
    if (at == moved) return true;
    const auto parent = parents.find(at);
    if (parent == parents.end()) return false;
    at = parent->second;
  }
  return false;
}

std::string MoveToController::MoveCategory(long long new_parent) {
  if (request_.record_ids.empty()) return "";
  const long long moved = LeadingInteger(request_.record_ids.front());
  if (IsAtOrBelow(new_parent, moved)) return std::string(kMoveUnderItselfText);
  if (!data_.GetLastError().empty()) return data_.GetLastError();
  // The category where the window found it, and the new parent still there (a category's code is its
  // ID, as the trees store them).
  const std::string table = Table();
  const auto shown = shown_.find(moved);
  SaveBatch batch;
  batch.AddHeld({.table = table,
                 .id = moved,
                 .shown = {{"FXMBH", shown != shown_.end() ? shown->second : ""}},
                 .moved_message = std::string(kMovedMeanwhileText),
                 .gone_message = std::string(kRecordDeletedText)});
  if (new_parent > 0)
    batch.AddHeld({.table = table, .id = new_parent, .gone_message = std::string(kMovedMeanwhileText)});
  batch.Add("update " + table + " set FXMBH ='" + std::to_string(new_parent) + "' where ID ='" +
            std::to_string(moved) + "'");
  data_.ExecuteBatch(batch.statements());
  return data_.GetLastError();
}

}  // namespace vz
