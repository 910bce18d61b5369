// The life cycle of a work order's part lines in stock: a step (application, lending to a technician,
// a technician's return, an old part taken in) recorded in the stock document of that kind linked to
// the work order, and a line written off as used. The operator confirms warehouses, account and
// partner in the window "货品物料过程确义" before anything is written.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vz {

class DocumentService;
class LayoutTexts;

inline constexpr std::string_view kNothingChosenText = "您还没有选择数据";
inline constexpr std::string_view kUnknownStepKindText = "未能正常获取到数据库ID";
inline constexpr std::string_view kNoStepText = "未能正常获取步骤信息";
inline constexpr std::string_view kStepCancelledText = "取消";
inline constexpr std::string_view kNoPartnerText = "没有获取到单位信息！";
inline constexpr std::string_view kNoPartLinesText = "还没有货品物料信息！";
inline constexpr std::string_view kNoLineUpdateText = "没有获取到单据明细ID";
// The order's purchase document changed at another desk while the confirmation was open.
// A step's line or order that another desk changed after the step read it.
inline constexpr std::string_view kStepLineMovedText = "此配件或其工单已被他人更改，请重新操作！";
// A write-off from another warehouse than the one the line already moved pieces in.
inline constexpr std::string_view kWriteOffOtherWarehouseText = "此配件已在其仓库出入库，只能从该仓库核销！";
inline constexpr std::string_view kPurchaseMovedText = "此工单的配件采购单已被他人更改，请重新操作！";

// The confirmation window: given the JSON it shows (KID, WXID, KFID, ZHID, DWID and for a write-off
// WXMXID) and the work order's or line's ID, the JSON of the operator's answer (DWID, ZHID, KFID,
// TOKFID, YGKFID, 状态文本), or nothing when the operator cancelled.
using GoodsProcessConfirm =
    std::function<std::optional<std::string>(const std::string& input, const std::string& id)>;

class PartsStatus {
 public:
  // charge_in_feedback: the charge is typed on the editor's feedback panel (the steps form the order's
  // check fee from it, and keep its charged total).
  PartsStatus(DocumentService& service, const LayoutTexts& layouts, GoodsProcessConfirm confirm,
              bool charge_in_feedback);

  // One step for one part line. kind: "2", "15", "16" or "37". line_update: for 2, 15 and 16 the
  // text after "update wxmx " that marks the line (its values escaped by the caller); for 37 the line's
  // ID. note (kind 2): the text for the work order's KF. A return of the old part (37) moves the line
  // to the technician's warehouse: what the line moved before goes back where it left, in the batch. `holds`
  // go first in the step's batch (the line's step and its order's audit state as the caller read them): what
  // another desk changed meanwhile ends the batch with its message and nothing is written. "" on success,
  // else the text to show. `stamp`: the step's one reading of the clock ("YYYY-MM-DD HH:MM") for every row it
  // stamps; empty: the step reads it.
  [[nodiscard]] std::string MakeStockDocumentsFromLines(long long work_order_id, std::string_view kind,
                                                        std::string_view line_id,
                                                        std::string_view line_update, std::string_view note,
                                                        const std::vector<std::string>& holds = {},
                                                        std::string_view stamp = {});
  // Writes the line off as used and moves its stock out of the chosen warehouse, which the line then
  // names; a line that already moved pieces in its own warehouse is written off only from that one.
  // The line's amount follows the quantity written off, and the order's money is formed from the order
  // as stored with the line so (as the return of an old part, kind 37, does), in the step's batch.
  [[nodiscard]] std::string WriteOffPartLines(long long work_order_id, long long line_id,
                                              const std::vector<std::string>& holds = {},
                                              std::string_view stamp = {});

 private:
  DocumentService& service_;
  const LayoutTexts& layouts_;
  GoodsProcessConfirm confirm_;
  bool charge_in_feedback_;
};

}  // namespace vz
