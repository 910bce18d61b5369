// What the commission entry list ("提成输入") writes, without widgets: a typed technician commission,
// other commission, total or service-progress text of one repair order, and one commission amount for
// every ticked order. Amounts are written as the numbers they are; an order settled by a wage sheet
// keeps its commissions and total, an audited one its total (its postings were made from it).
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "common/row.h"

namespace vz {

class DataService;
class DocumentService;

inline constexpr std::string_view kNoTechnicianColumnText = "您没有把维修员显示出来，无法输入提成的！";
inline constexpr std::string_view kTechnicianColumnUnknownText =
    "系统无法检测到维修员位置，无法进行提成结算！";
inline constexpr std::string_view kNotDispatchedText = "当前单据还没有派工，不能提成结算！";
inline constexpr std::string_view kNoOrderChosenText = "您还没有选择要结算的单据！";
inline constexpr std::string_view kBatchAmountPrompt = "请输入员工提成金额";
inline constexpr std::string_view kBatchDoneText = "数据处理完成！";
inline constexpr std::string_view kAmountNotNumberText = "请输入数字金额！";
// The field a batch amount that is no number is refused by.
inline constexpr std::string_view kBatchAmountField = "员工提成金额";
inline constexpr std::string_view kWageSettledText = " 已做工资结算，提成和金额不能再修改！";
inline constexpr std::string_view kAuditedTotalText = " 已审核，合计金额不能再修改！";
// The written column or the technicians' commissions changed at another desk since the list read them.
inline constexpr std::string_view kCellMovedText = " 已被他人更改，请重新搜索后再输入！";

// The list columns the operator may edit, by their keys.
inline constexpr std::string_view kTechnicianKey = "WXYXM";
inline constexpr std::string_view kCommissionKey = "WXYTC";
inline constexpr std::string_view kProgressKey = "KF";
inline constexpr std::string_view kTotalKey = "HJJE";
inline constexpr std::string_view kOtherCommissionKey = "WXYQTTC";
inline constexpr std::string_view kEditableKeys[] = {kCommissionKey, kProgressKey, kTotalKey,
                                                     kOtherCommissionKey};

// The typed text as a plain number ("12.5" for " 12.50"); "" when it is no (finite) number.
std::string AmountText(std::string_view typed);

// What the list showed of an order: the stored texts of its entry columns by key (what their cells show
// until edited), and its technician rows (ID, WXYTC) read with the list. A write holds these, not what
// is stored when it runs, so a change another desk made after the list was read is never written over.
struct ShownOrder {
  Row cells;
  RowSet technicians;
};
// By order ID.
using ShownOrders = std::map<long long, ShownOrder>;
// The technician rows of the listed orders, read for the list's ShownOrders (cells left empty); an
// order without technicians has an empty set.
ShownOrders ListedTechnicians(DataService& data, const std::vector<long long>& order_ids);

// Writes the edited cell of column `key` for the order of `id_text`: "" when written or when the column
// takes no edits, otherwise the message to show (nothing written then). The write's batch holds the
// guards, the column as `shown` shows it and, for the technician commission, the technician rows as
// `shown` read them, so another desk's settlement, audit, change or deletion since the list was read
// refuses it (an order missing from `shown` holds an empty cell and no technicians).
std::string SaveCommissionCell(DataService& data, DocumentService& documents, std::string_view key,
                               std::string_view id_text, std::string_view typed, const ShownOrders& shown);

// The stored text of an entry column of the order, for a cell whose edit was refused; "" when it cannot
// be read.
std::string StoredCellText(DataService& data, std::string_view key, std::string_view id_text);
// True for the refusals of SaveCommissionCell that leave the order as it was stored (not a data error).
bool IsRefusedEdit(std::string_view message);

// The batch amount for the ticked orders' IDs. "" when the amount is nothing to give (cancelled, blank
// or 0); otherwise the message to show (an amount that is no number is refused naming its field),
// kBatchDoneText when every order was written. Each order's commission and technicians are held as
// `shown` shows them.
std::string SaveBatchCommission(DataService& data, DocumentService& documents,
                                const std::vector<std::string>& ticked_ids, std::string_view typed,
                                const ShownOrders& shown);

// The column-template menu's items: "√ " + name for the current one, the bare name for the others,
// each followed by its command "'lpzmb_" + ID + "'".
std::vector<std::string> CommissionTemplateMenuItems(const RowSet& templates, std::string_view current);

}  // namespace vz
