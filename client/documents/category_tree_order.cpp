/*
 * Keeps a category tree's stored rows in step with a flat list of nodes, in which a node's
 * descendants follow it at greater depth. Two searches read that list alone, and the move uses one
 * of them to pick the sibling to trade places with. Rename, delete and move each gather their
 * statements in one SaveBatch, sent through the gateway's runner, and return its error text, empty
 * on success.
 */
#include "client/documents/category_tree_order.h"

#include "client/data/data_service.h"
#include "client/documents/save_batch.h"
#include "client/documents/table_gateway.h"

namespace vz {

// Scans outward from `current` in both directions: deeper nodes belong to a sibling's subtree and
// are skipped, and the first node at the same depth or shallower ends the scan. With depths
// 0,1,2,1,0 and current 1, next is 3, while previous stays unset because index 0 is the parent.
TreeSiblings FindTreeSiblings(const std::vector<CategoryNode>& items, int current) {
  TreeSiblings siblings;
  if (current < 0 || current >= static_cast<int>(items.size())) return siblings;
  const int level = items[current].depth;
  for (int i = current + 1; i < static_cast<int>(items.size()); ++i) {
    if (items[i].depth > level) continue;
    if (items[i].depth == level) siblings.next = i;
    break;
  }
  for (int i = current - 1; i >= 0; --i) {
    if (items[i].depth > level) continue;
    if (items[i].depth == level) siblings.previous = i;
    break;
  }
  return siblings;
}

int FindTreeItemByValue(const std::vector<CategoryNode>& items, long long value) {
  if (value <= 0) return -1;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (items[i].value == value) return static_cast<int>(i);
  }
  return -1;
}

std::string RenameTreeCategory(TableGateway& gateway, std::string_view table, long long id,
                               std::string_view caption, std::string_view shown_caption) {
  Row shown;
  shown.Set("MC", shown_caption);
  Row renamed;
  renamed.Set("MC", caption);
  SaveBatch batch;
  batch.AddHeldUpdate(table, id, shown, renamed, {"MC"}, kCategoryMovedText, kCategoryMovedText);
  // With nothing to write, no batch is sent and the rename counts as done.
  if (batch.empty()) return {};
  return batch.Send(gateway.runner()).error;
}

// Nullopt means the row is gone, which keeps it distinct from a stored caption that is blank.
std::optional<std::string> StoredTreeCaption(DataService& data, std::string_view table, long long id) {
  const Row row =
      data.SelectRow("select ID, MC from " + std::string(table) + " where ID = '" + std::to_string(id) + "'");
  if (row.GetID() <= 0) return std::nullopt;
  return row.Get("MC");
}

// `in_use` must be a select that can still take the " for update" appended to it. The delete comes
// last, after the hold and both refusals.
std::string DeleteTreeCategory(TableGateway& gateway, std::string_view table, long long id,
                               std::string_view in_use, std::string_view in_use_message) {
  const std::string code = std::to_string(id);
  SaveBatch batch;
  batch.AddHeld({.table = std::string(table),
                 .id = id,
                 .moved_message = std::string(kCategoryMovedText),
                 .gone_message = std::string(kCategoryMovedText)});
  batch.AddRefusal("select 1 from " + std::string(table) + " where FXMBH = '" + code + "' for update", true,
                   kCategoryHasChildrenText);
  batch.AddRefusal(std::string(in_use) + " for update", true, in_use_message);
  batch.Add("delete from " + std::string(table) + " where ID = '" + code + "'");
  return batch.Send(gateway.runner()).error;
}

std::string MoveTreeItemOrder(TableGateway& gateway, std::string_view table,
                              const std::vector<CategoryNode>& items, int current, int step) {
  // The table name is spliced into the SQL, so just these two are let through.
  if (table != "pjlbsj" && table != "khlbsj") {
    std::string refusal = std::string(kUnknownTableText) + std::string(table);
    gateway.ShowMessage(refusal);
    return refusal;
  }
  const TreeSiblings siblings = FindTreeSiblings(items, current);
  const int other = step == 1 ? siblings.next : step == -1 ? siblings.previous : -1;
  if (other < 0 || items[other].value <= 0) return {};
  // Each place moves by one from where it is stored; a category another desk deleted meanwhile ends the
  // move instead of leaving its sibling's place moved alone.
  SaveBatch batch;
  // Step 1 on stored places 3 and 4 gives 4 and 3; the two trade places when they lie one apart.
  batch.AddRelativeUpdate(table, items[other].value, step == 1 ? "PX = PX-1" : "PX = PX+1", kCategoryMovedText);
  batch.AddRelativeUpdate(table, items[current].value, step == 1 ? "PX = PX+1" : "PX = PX-1",
                          kCategoryMovedText);
  SaveBatchResult result = batch.Send(gateway.runner());
  if (!result.ok()) gateway.ShowMessage(result.error);
  return result.error;
}

}  // namespace vz
