/*
 * Turns table rows into grid lines and edited grid lines back into SQL. The two loaders parse each
 * row into a line but keep the raw row in `stored`. The statement builders turn the edited line
 * and the line as shown into rows with the same formatting, compare them column by column, and
 * emit a hold plus an update for each line that differs. They are static and run nothing: the
 * caller must send the statements in the order returned. Renaming a status is the exception, as it
 * runs its own batch at once.
 */
#include "client/admin/settings_pages_controller.h"

#include <algorithm>

#include "client/data/data_service.h"
#include "client/documents/record_numbering.h"
#include "client/documents/save_batch.h"
#include "client/documents/table_gateway.h"
#include "common/row.h"
#include "common/sql_value_builder.h"
#include "common/text.h"

namespace vz {
namespace {

// An ID from a grid cell, spliced as the whole number it is.
std::string IdNumber(std::string_view id) {
  return std::to_string(LeadingInteger(id));
}

// Whether the operator moved rows: the IDs no longer stand in the order they were shown in.
template <typename Line>
bool OrderMoved(const std::vector<Line>& grid_order, const std::vector<Line>& shown) {
  // Lists of different length also count as moved, because both ends are given to the comparison.
  return !std::equal(grid_order.begin(), grid_order.end(), shown.begin(), shown.end(),
                     [](const Line& a, const Line& b) { return a.id == b.id; });
}

// The line of that ID as shown, or nullptr.
template <typename Line>
const Line* ShownLine(const std::vector<Line>& shown, const std::string& id) {
  const auto found =
      std::find_if(shown.begin(), shown.end(), [&id](const Line& line) { return line.id == id; });
  // Points into `shown`, so it is valid only while that vector is left unchanged.
  return found == shown.end() ? nullptr : &*found;
}

// The order column of a line at `position`: the position when the operator moved rows, else the
// stored order.
std::string OrderText(bool moved, int position, const std::string& stored) {
  return moved ? std::to_string(position) : stored;
}

// The update of a grid row with only the columns that differ from the row as shown, after the hold of
// each of them at its stored value as read (`stored`) and of the row's existence: another desk's change
// of one of them, or its deletion of the row, refuses the save. Nothing when no column differs.
std::vector<std::string> ChangedRowStatements(std::string_view table, std::string_view id, const Row& row,
                                              const Row& shown, const Row& stored,
                                              const std::vector<std::string>& columns) {
  // Both rows here are formatted from parsed lines, so an odd stored text is no change by itself:
  // an XS of '' reads as not enabled and gives 假 on both sides.
  const std::string clause = SqlValueBuilder().BuildChangedClause(row, shown, columns);
  if (clause.empty()) return {};
  HeldRow held{.table = std::string(table),
               .id = LeadingInteger(id),
               .moved_message = std::string(kSettingsMovedText),
               .gone_message = std::string(kSettingsMovedText)};
  // The hold takes the raw text from `stored`, not the formatted one from `shown`. With an XS
  // stored as '', holding 假 would refuse a save although no other desk touched the row.
  for (const std::string& column : columns)
    if (row.Get(column) != shown.Get(column)) held.shown.push_back({column, stored.Get(column)});
  // The hold has to run before the update, since afterwards the row would already carry the new
  // values.
  return {HoldStatement(held),
          "update " + std::string(table) + " set " + clause + " where ID='" + IdNumber(id) + "'"};
}

// The keys are the column names of ztk, and the line as edited and as shown both pass through
// here. XT is left out, so a save cannot change whether a status is a system one.
Row StatusRow(const OrderStatusLine& line, const std::string& order) {
  Row row;
  row.Set("MC", line.name);
  row.Set("YS", std::to_string(line.colour));
  row.Set("BJSJ", line.alarm);
  row.Set("ZHSJ", line.change_date);
  row.Set("APP", line.app ? "√" : "");
  row.Set("BZ", line.description);
  row.Set("I1", order);
  return row;
}

// Holds just the order and the enabled mark; the kind's prefix, name and direction are display
// only and are not saved from here.
Row KindRow(const DocumentKindLine& line, const std::string& order) {
  Row row;
  row.Set("PX", order);
  row.Set("XS", line.enabled ? "真" : "假");
  return row;
}

}  // namespace

std::vector<OrderStatusLine> SettingsPagesController::LoadStatuses() {
  std::vector<OrderStatusLine> lines;
  // ID settles the order of statuses that share an I1, so the grid fills the same way each time.
  const RowSet rows = gateway_.ListOrderStatuses("order by I1,ID");
  for (int i = 1; i <= rows.GetCount(); ++i) {
    const Row row = rows.GetItem(i);
    OrderStatusLine line;
    // Reduced to its number here, so that the later comparisons of IDs as text match.
    line.id = IdNumber(row.Get("ID"));
    line.name = row.Get("MC");
    line.colour = LeadingInteger(row.Get("YS"));
    line.description = row.Get("BZ");
    line.alarm = row.Get("BJSJ");
    line.change_date = row.Get("ZHSJ");
    line.app = row.Get("APP") == "√";
    line.system = row.Get("XT") == "真";
    line.order = row.Get("I1");
    // Keeps the unparsed values, which a later save needs for its hold.
    line.stored = row;
    lines.push_back(std::move(line));
  }
  return lines;
}

std::vector<std::pair<std::string, std::string>> SettingsPagesController::SettlementStates(
    const std::vector<OrderStatusLine>& lines) {
  std::vector<std::pair<std::string, std::string>> states;
  for (const OrderStatusLine& line : lines) {
    // Works on the lines passed in and keeps their order, without reading the database.
    const long long id = LeadingInteger(line.id);
    if (id > 0 && id != 9 && !line.name.empty()) states.emplace_back(line.name, line.id);
  }
  return states;
}

bool SettingsPagesController::IsSystemStatus(std::string_view id) {
  return gateway_.FindOrderStatus(" where ID='" + IdNumber(id) + "'").Get("XT") == "真";
}

std::string SettingsPagesController::RenameStatus(std::string_view id, std::string_view old_name,
                                                  std::string_view new_name) {
  // A name of spaces alone counts as empty here and below.
  if (Trim(new_name).empty()) {
    std::string condition = " where HHZT='" + EscapeSqlText(old_name) + "' and KID='1'";
    const std::string carried = data_.LookupValue("wxsj", "ID", condition);
    // Checked before the result is used: a failed lookup would otherwise pass for a name that no
    // order carries.
    if (std::string error = data_.GetLastError(); !error.empty()) return error;
    if (LeadingInteger(carried) > 0) return std::string(kStatusInUseText);
  }
  // The status still named as shown: a rename another desk made meanwhile is not written over, and
  // the orders keep the name they carry.
  std::vector<std::string> batch = {
      HoldStatement({.table = "ztk",
                     .id = LeadingInteger(id),
                     .shown = {{"MC", std::string(old_name)}},
                     .moved_message = std::string(kSettingsMovedText),
                     .gone_message = std::string(kSettingsMovedText)}),
      "update ztk set MC='" + EscapeSqlText(new_name) + "' where ID='" + IdNumber(id) + "'"};
  // Orders carry the status by name in HHZT, not by ID, so they must change in the same batch or
  // they would lose their status. With an empty new name there is nothing to carry over, since the
  // check above found no such order.
  if (!Trim(new_name).empty()) {
    batch.push_back("update wxsj set HHZT='" + EscapeSqlText(new_name) + "' where HHZT='" +
                    EscapeSqlText(old_name) + "' and KID='1'");
  }
  (void)data_.ExecuteBatch(batch);
  return data_.GetLastError();
}

// Rows 1 and 2 are fixed. Row 3 may not go up because it would land on row 2, while row 4 lands on
// row 3. The number of rows is not known here, so moving the last row down is not refused.
std::string_view SettingsPagesController::StatusMoveRefusal(int row, bool up) {
  if (up && row < 4) return kStatusAboveFixedText;
  if (!up && row < 3) return kFixedStatusText;
  return {};
}

std::vector<std::string> SettingsPagesController::StatusStatements(
    const std::vector<OrderStatusLine>& grid_order, const std::vector<OrderStatusLine>& shown) {
  // Sets which columns are compared and their order in the update. A column added to StatusRow is
  // not saved until it is listed here too.
  static const std::vector<std::string> kColumns = {"MC", "YS", "BJSJ", "ZHSJ", "APP", "BZ", "I1"};
  const bool moved = OrderMoved(grid_order, shown);
  std::vector<std::string> statements;
  int position = 0;
  for (const OrderStatusLine& line : grid_order) {
    ++position;
    const OrderStatusLine* before = ShownLine(shown, line.id);
    // An unmoved grid passes the stored order through, so I1 compares equal and stays out of the
    // update. A line that is not in `shown` is compared with an empty row.
    const Row row = StatusRow(line, OrderText(moved, position, before ? before->order : ""));
    for (std::string& statement :
         ChangedRowStatements("ztk", line.id, row, before ? StatusRow(*before, before->order) : Row(),
                              before ? before->stored : Row(), kColumns))
      statements.push_back(std::move(statement));
  }
  return statements;
}

std::vector<DocumentKindLine> SettingsPagesController::LoadKinds(std::chrono::year_month_day today) {
  std::vector<DocumentKindLine> lines;
  const RowSet rows =
      gateway_.ListDocumentKinds(" where (XT= '1' or XT= '1') and KMC <> 'cjjs' order by XT,PX");
  for (int i = 1; i <= rows.GetCount(); ++i) {
    const Row row = rows.GetItem(i);
    DocumentKindLine line;
    line.id = IdNumber(row.Get("ID"));
    line.prefix = row.Get("DM");
    line.name = row.Get("MC");
    line.direction = row.Get("FX");
    // Computed from the kind's pattern for display; no number is used up in the table by this
    // code.
    line.example = FormatCodeFromPattern(row.Get("BMFS"), line.prefix, 0, 1, today);
    line.enabled = row.Get("XS") == "真";
    line.order = row.Get("PX");
    line.stored = row;
    lines.push_back(std::move(line));
  }
  return lines;
}

std::vector<std::string> SettingsPagesController::KindStatements(
    const std::vector<DocumentKindLine>& grid_order, const std::vector<DocumentKindLine>& shown) {
  static const std::vector<std::string> kColumns = {"PX", "XS"};
  const bool moved = OrderMoved(grid_order, shown);
  std::vector<std::string> statements;
  int position = 0;
  for (const DocumentKindLine& line : grid_order) {
    ++position;
    // Skipped after the position is counted, so kind 8 still takes up its row: with kinds 1, 8, 2
    // in the grid, kind 2 gets PX 3.
    if (LeadingInteger(line.id) == 8) continue;
    const DocumentKindLine* before = ShownLine(shown, line.id);
    const Row row = KindRow(line, OrderText(moved, position, before ? before->order : ""));
    for (std::string& statement :
         ChangedRowStatements("klb", line.id, row, before ? KindRow(*before, before->order) : Row(),
                              before ? before->stored : Row(), kColumns))
      statements.push_back(std::move(statement));
  }
  return statements;
}

}  // namespace vz
