// What the part-line step confirmation "货品物料过程确义" decides without widgets: the page of a step,
// its state caption, the warehouses it presets from the order, and the note it writes on a line.
#pragma once

#include <string>
#include <string_view>

namespace vz {

class DataService;
class DocumentService;

// The window parameters a caller and the confirmation exchange.
inline constexpr std::string_view kGoodsProcessRequestParam = "g_goodsProcessRequest";
inline constexpr std::string_view kGoodsProcessResultParam = "g_goodsProcessResult";
inline constexpr std::string_view kGoodsProcessOrderIdParam = "g_goodsProcessOrderId";

inline constexpr std::string_view kGoodsProcessBadRequestText = "接收信息错误！";
inline constexpr std::string_view kStepChooseWarehouseText = "请选择仓库！";
inline constexpr std::string_view kChooseBankAccountText = "请选择银行帐户！";
inline constexpr std::string_view kChoosePartnerText = "请选择往来单位信息！";
inline constexpr std::string_view kNoNoteLineText = "没有获取到保存必须的ID";
// The refusal of a note over a line another desk changed the note of, or deleted, meanwhile.
inline constexpr std::string_view kNoteMovedText = "此配件的备注已被他人更改，不能保存！";
inline constexpr std::string_view kNoTechnicianWarehouseText = "没有获取到维修师傅的仓库";
inline constexpr std::string_view kNoteStep = "备注";
inline constexpr std::string_view kPurchaseChoicesSection = "配件流程_1";

// The page of a step kind: "2" 1, "15" 2, "16" 3, "37" 4, "1" 5, "备注" 6; 0 for anything else.
int GoodsProcessPage(std::string_view kind);
// The state caption a page answers: "申请(未入库)", "员工借出", "退新", "退旧", "核销或已用\r\n", "".
std::string GoodsProcessStatusText(int page);
// The staff warehouse of the order's first technician: its ID, else the message or the error text
// (neither a number above 0).
std::string TechnicianWarehouse(DataService& data, std::string_view order_id);
// The warehouse of the order's linked purchase document; "" when it has none.
std::string PurchaseWarehouse(DataService& data, std::string_view order_id);
// Writes the note on the line: "" when stored, else the message or the error text.
std::string SaveLineNote(DocumentService& documents, std::string_view line_id, std::string_view shown,
                         std::string_view note);

}  // namespace vz
