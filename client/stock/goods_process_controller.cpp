/*
 * Maps step kinds to pages and captions, looks up preset warehouses by order ID, and stores a
 * line's note. The lookups and the save answer plain text, where an error or refusal takes the
 * place of the value, so a caller tests the text before using it. State lives in the database and
 * nothing is kept between calls.
 */
#include "client/stock/goods_process_controller.h"

#include <array>

#include "client/data/data_service.h"
#include "client/documents/document_service.h"
#include "client/documents/save_batch.h"
#include "common/row.h"
#include "common/text.h"

namespace vz {
namespace {

// IDs enter SQL as the digits of their leading integer, so a quote in the caller's text never
// reaches the statement.
std::string IdText(std::string_view text) {
  return std::to_string(LeadingInteger(text));
}

}  // namespace

int GoodsProcessPage(std::string_view kind) {
  if (kind == "2") return 1;
  if (kind == "15") return 2;
  if (kind == "16") return 3;
  if (kind == "37") return 4;
  if (kind == "1") return 5;
  if (kind == kNoteStep) return 6;
  return 0;
}

std::string GoodsProcessStatusText(int page) {
  static constexpr std::array<std::string_view, 7> kCaptions = {
      "未申请", "申请(未入库)", "申请(已入库)", "员工借出", "退新", "退旧", "核销或已用\r\n"};
  // Page 1 gives item 2 and page 2 gives item 4: the third caption belongs to no page. Page 6
  // gives 8, past the end, hence "".
  const int item = page <= 1 ? page + 1 : page + 2;  // 1-based
  if (item < 1 || item > static_cast<int>(kCaptions.size())) return "";
  return std::string(kCaptions[static_cast<std::size_t>(item - 1)]);
}

std::string TechnicianWarehouse(DataService& data, std::string_view order_id) {
  // The inner join drops technicians who have no warehouse.
  const Row row = data.SelectRow(
      "SELECT kfsj.ID,kfsj.MC,wxyg.YGID FROM wxyg JOIN kfsj ON wxyg.YGID = kfsj.SXYGID WHERE wxyg.DJID = '" +
      IdText(order_id) + "'");
  if (!data.GetLastError().empty()) return data.GetLastError();
  if (row.GetID() <= 0) return std::string(kNoTechnicianWarehouseText);
  return row.Get("ID");
}

std::string PurchaseWarehouse(DataService& data, std::string_view order_id) {
  std::string condition = "where GDID = '" + IdText(order_id) + "' AND KID = '2'";
  return data.LookupValue("wxsj", "KFID", condition);
}

std::string SaveLineNote(DocumentService& documents, std::string_view line_id, std::string_view shown,
                         std::string_view note) {
  const long long id = LeadingInteger(line_id);
  if (id <= 0) return std::string(kNoNoteLineText);
  // Written over the note as shown: another desk's note meanwhile, or the line's deletion, refuses it.
  Row before;
  before.Set("SM", std::string(shown));
  Row after;
  after.Set("SM", std::string(note));
  SaveBatch batch;
  // On false nothing is sent, and the caller gets the same "" as for a stored note.
  if (!batch.AddHeldUpdate("wxmx", id, before, after, {"SM"}, kNoteMovedText, kNoteMovedText)) return {};
  return documents.SendBatch(batch).error;
}

}  // namespace vz
