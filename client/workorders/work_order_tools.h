// The editor's toolbar, printing, side lists and typing helpers without widgets: the neighbouring
// order of previous and next, the print key, the customer's earlier orders, the order's contact cards
// and missing parts, the partner fields a customer edit writes back, and the typed column count of
// the head panel.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/reports/document_printing.h"
#include "common/row.h"

namespace vz {

class DataService;
class DocumentService;
struct DateTime;

inline constexpr std::string_view kFirstOrderText = "已是第一条数据了！";
inline constexpr std::string_view kLastOrderText = "已是最后一条数据了！";
inline constexpr std::string_view kPictureNeedsSaveText = "必须先保存数据，才能上传图片！";
inline constexpr std::string_view kCardNeedsSaveText = "此功能要求必须先保存数据，才能操作！";
inline constexpr std::string_view kLogNeedsSaveText = "必须先保存数据，才能使用此功能！";
inline constexpr std::string_view kTypedCustomerText = "该客户信息可以直接在单据中输入！";
inline constexpr std::string_view kNegativeColumnsText = "输入数值不能小于 0 ";
inline constexpr std::string_view kPrintSaveSection = "打印自动保存";
inline constexpr std::string_view kHeadColumnsSection = "单据头排列";
inline constexpr std::string_view kPriceKindSection = "单价名称";
inline constexpr std::string_view kDesignLink = "样式设计";
inline constexpr std::string_view kPrintSaveLink = "打印时保存";
inline constexpr std::string_view kRefreshPricesLink = "刷新全部单价";

// The key of the print settings and of the head's column count: the installation flag followed by the
// kind ID ("01" a repair order, "11" an installation order).
std::string PrintKey(std::string_view install_flag, std::string_view kind_id);

// The condition after which DocumentService::GetHeadWhere finds the previous (-1) or next (1) order
// of the navigation filter. A new order (ID not above 0) has no upper bound going back, so previous
// reaches the newest order whatever its ID.
std::string NeighbourOrderCondition(std::string_view filter, std::string_view order_id, int direction);

// The condition of the customer's earlier orders for a typed phone (GDDH, YDDH) or serial (JH1);
// empty for any other key or an empty text. The typed text matches literally; a serial search with
// days above 0 reaches back that many days from today.
std::string OrderHistoryCondition(std::string_view key, std::string_view typed, int serial_days,
                                  const DateTime& today);
// The history's statement: at most 20 orders of that condition; for a phone the 20 with the lowest IDs
// (those the walk through the whole table showed), found through the phone index. Empty when the
// condition is.
std::string OrderHistoryQuery(std::string_view key, std::string_view typed, int serial_days,
                              const DateTime& today);
// The history list's columns: caption, width and the order's field shown (column 0 and the hidden
// last column of the ID).
struct HistoryColumn {
  const char* caption;
  int width;
  const char* field;
};
const std::vector<HistoryColumn>& HistoryColumns();

// One missing-part line as the side list shows it.
struct MissingPartItem {
  std::string text;   // "申请：" + name + "(" + code + ")【数量：" + |requested| + "】"
  std::string state;  // "待件" or "已入库"
  std::string remark;
  std::string id;
};
MissingPartItem DescribeMissingPart(const Row& line);

// What Enter in a repair-item field (CLJG, WXCS, GZYY) of the feedback panel adds to its list's
// condition: the items of the order's brand and of its category, each with the items tied to none,
// when its link setting is on and the ID is above 0.
std::string RepairItemCondition(bool brand_linked, std::string_view brand_id, bool category_linked,
                                std::string_view category_id);

// The head columns a customer edit writes into the order from the saved partner, and their values (its
// contact person goes into YZBM).
inline const std::vector<std::string> kPartnerHeadColumns = {"KHXM", "GDDH", "YDDH", "LXDZ", "YZBM"};
Row PartnerHeadFields(const Row& partner);

// The refusal of a customer edit's write-back when another desk changed the order's customer fields.
inline constexpr std::string_view kOrderCustomerMovedText = "此工单的客户信息已被他人修改，不能写入！";

// The typed column count of "单据列设置": a text that is no number counts 0; nothing for a negative.
std::optional<int> HeadColumnsFromText(std::string_view typed);

class WorkOrderToolsController {
 public:
  WorkOrderToolsController(DataService& data, DocumentService& documents);

  // The previous or next order of the filter; ID 0 when there is none.
  Row NeighbourOrder(std::string_view filter, std::string_view order_id, int direction);
  // The orders of an OrderHistoryQuery statement; none for an empty statement or a failed query.
  RowSet OrderHistory(std::string_view statement);
  // At most 100 contact cards of a saved order.
  RowSet ContactCards(std::string_view order_id);
  // The order's missing-part lines with their part, the open ones first; "" or the error text.
  std::string MissingParts(std::string_view order_id, std::vector<MissingPartItem>& items);
  // Writes the partner's fields into the order shown as `shown_head` (the stored head as the window read
  // it): only the fields that differ, each held at its shown value with the order's existence. "", the
  // refusal, or the error text.
  std::string UpdateOrderFromPartner(const Row& partner, const Row& shown_head);

 private:
  DataService& data_;
  DocumentService& documents_;
};

}  // namespace vz
