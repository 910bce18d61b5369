#include "client/admin/settings_pages_controller.h"

#include "client/data/data_service.h"
#include "client/documents/record_numbering.h"
#include "client/documents/table_gateway.h"
#include "common/row.h"
#include "common/text.h"

namespace vz {
namespace {

// An ID from a grid cell, spliced as the whole number it is.
std::string IdNumber(std::string_view id) {
  return std::to_string(LeadingInteger(id));
}

}  // namespace

std::vector<OrderStatusLine> SettingsPagesController::LoadStatuses() {
  std::vector<OrderStatusLine> lines;
  const RowSet rows = gateway_.ListOrderStatuses("order by I1,ID");
  for (int i = 1; i <= rows.GetCount(); ++i) {
    const Row row = rows.GetItem(i);
    OrderStatusLine line;
    line.id = IdNumber(row.Get("ID"));
    line.name = row.Get("MC");
    line.colour = LeadingInteger(row.Get("YS"));
    line.description = row.Get("BZ");
    line.alarm = row.Get("BJSJ");
    line.change_date = row.Get("ZHSJ");
    line.app = row.Get("APP") == "√";
    line.system = row.Get("XT") == "真";
    lines.push_back(std::move(line));
  }
  return lines;
}

std::vector<std::pair<std::string, std::string>> SettingsPagesController::SettlementStates(
    const std::vector<OrderStatusLine>& lines) {
  std::vector<std::pair<std::string, std::string>> states;
  for (const OrderStatusLine& line : lines) {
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
  std::vector<std::string> batch = {"update ztk set MC='" + EscapeSqlText(new_name) + "' where ID='" +
                                    IdNumber(id) + "'"};
  if (!Trim(new_name).empty()) {
    batch.push_back("update wxsj set HHZT='" + EscapeSqlText(new_name) + "' where HHZT='" +
                    EscapeSqlText(old_name) + "' and KID='1'");
  }
  (void)data_.ExecuteBatch(batch);
  return data_.GetLastError();
}

std::string_view SettingsPagesController::StatusMoveRefusal(int row, bool up) {
  if (up && row < 4) return kStatusAboveFixedText;
  if (!up && row < 3) return kFixedStatusText;
  return {};
}

std::vector<std::string> SettingsPagesController::StatusStatements(
    const std::vector<OrderStatusLine>& grid_order) {
  std::vector<std::string> statements;
  int position = 0;
  for (const OrderStatusLine& line : grid_order) {
    ++position;
    statements.push_back("update ztk set MC='" + EscapeSqlText(line.name) + "',YS='" +
                         std::to_string(line.colour) + "',BJSJ='" + EscapeSqlText(line.alarm) + "',ZHSJ='" +
                         EscapeSqlText(line.change_date) + "',APP='" + (line.app ? "√" : "") + "',BZ='" +
                         EscapeSqlText(line.description) + "',I1='" + std::to_string(position) +
                         "' where ID='" + IdNumber(line.id) + "'");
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
    line.example = FormatCodeFromPattern(row.Get("BMFS"), line.prefix, 0, 1, today);
    line.enabled = row.Get("XS") == "真";
    lines.push_back(std::move(line));
  }
  return lines;
}

std::vector<std::string> SettingsPagesController::KindStatements(
    const std::vector<DocumentKindLine>& grid_order) {
  std::vector<std::string> statements;
  int position = 0;
  for (const DocumentKindLine& line : grid_order) {
    ++position;
    if (LeadingInteger(line.id) == 8) continue;
    statements.push_back("update klb set PX ='" + std::to_string(position) + "',XS = '" +
                         (line.enabled ? "真" : "假") + "' where ID ='" + IdNumber(line.id) + "'");
  }
  return statements;
}

}  // namespace vz
