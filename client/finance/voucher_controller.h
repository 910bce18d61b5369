// What every money voucher window shares, without widgets: the kind and its options, the head shown,
// stepping to the previous or next voucher of the kind (within the operator's store when the operator
// may see only it), the category or account lines as loaded, the remark of an audited voucher, the
// un-audit, the rights of printing, and the lines grid read as plain data with its total.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "client/documents/document_type_options.h"
#include "client/documents/money_documents.h"
#include "client/documents/posting_rows.h"
#include "client/documents/typed_numbers.h"
#include "common/row.h"

namespace vz {

class DataService;
class DocumentService;
class TableGateway;

inline constexpr std::string_view kVoucherNoSuchKindText = "无此类单据";
inline constexpr std::string_view kVoucherNoStepText = "未能正常获取步骤信息";
inline constexpr std::string_view kVoucherRequiredText = "此信息不能为空,请输入或选择！";
inline constexpr std::string_view kVoucherFirstText = "已是第一条了！";
inline constexpr std::string_view kVoucherLastText = "已是最后一条了！";
inline constexpr std::string_view kVoucherNoUnauditRightText = "对不起，你无权审核/取消单据！";
inline constexpr std::string_view kVoucherNoEditRightText = "对不起，你无权修改单据！";
inline constexpr std::string_view kVoucherNoTemplateText = "选择报表名称！";
inline constexpr std::string_view kVoucherSaveFirstText = "请先保存数据！";
inline constexpr std::string_view kVoucherChangedQuestion = "内容已改变，是否保存？";
inline constexpr std::string_view kVoucherSavedRemarkText = "保存成功！";
inline constexpr std::string_view kVoucherSavedText = "   数据保存成功！   ";
inline constexpr std::string_view kVoucherSavingText = "\r\n数据正在保存，请稍候......";
inline constexpr std::string_view kVoucherAutoNumber = "[自动]";
inline constexpr std::string_view kVoucherAuditedState = "3";
inline constexpr std::string_view kVoucherDraftState = "1";
inline constexpr std::string_view kVoucherUnauditRight = "899104";
inline constexpr std::string_view kVoucherOwnStoreRight = "90011";
// sys.ini: the save habit of each voucher window ("真": a new voucher after a toolbar save).
inline constexpr std::string_view kVoucherHabitSection = "保存新增";

// An ID from a control or a stored text, as the whole number it is ("0" for none).
std::string IdNumberText(std::string_view id);

// The rights of printing ("06") and of designing templates ("07") for a kind.
std::string VoucherPrintRight(std::string_view kind_id);
std::string VoucherDesignRight(std::string_view kind_id);

// Head amounts are stored negated when the kind's step-1 direction begins with "i".
bool StoresNegated(const DocumentTypeOptions& options);
// A stored head amount as the window shows it: without sign, "0" when empty.
std::string ShownVoucherAmount(std::string_view stored);
// A sum as the total boxes show it: two decimals, no separators.
std::string VoucherAmountText(double value);
// What the operator typed into an amount box or line, as a number (0 for anything that is none) in
// cents: a voucher's money is rounded once, where it is read, so its lines, its total (their sum) and
// every balance it moves are the same figures.
double VoucherAmount(std::string_view typed);

// The condition of previous/next: the kind, and the operator's store when the operator holds the
// own-store right and has a store.
std::string VoucherNavigationCondition(std::string_view kind_id, bool own_store_only,
                                       std::string_view store_id);
// The condition and order that find the voucher before (next false) or after the one shown.
std::string VoucherStepCondition(std::string_view navigation, std::string_view voucher_id, bool next);

// One line row of a voucher grid: code, name, amount, remark and the account's ID as shown.
struct VoucherLine {
  int row = 0;  // the grid row
  std::string code;
  std::string name;
  std::string amount;
  std::string remark;
  std::string id;
  bool HasId() const;
};

// The line Row a save writes for a grid line: amount, voucher, date, kind, staff, account and remark;
// the partner only when one is given.
struct VoucherLineHead {
  std::string voucher_id;
  std::string date;
  std::string kind_id;
  std::string staff_id;
  std::string partner_id;  // "" leaves DWID out
};
Row VoucherLineRow(const VoucherLine& line, const VoucherLineHead& head);

// The sum of the amounts of the rows (all rows, or only those that name an account), each in cents.
double SumOfVoucherLines(const std::vector<VoucherLine>& lines, bool only_with_id);

// The head fields every voucher window with a partner hands to its save.
struct VoucherHeadInput {
  std::string voucher_id;  // "" or not above 0 for a new voucher
  // The audit state SH the window showed of a stored voucher: the save holds it, so a voucher audited,
  // taken back or deleted on another desk meanwhile is refused and nothing is stored.
  std::string shown_state;
  // The stored voucher's head and the rows its save replaces as the window loaded them: the save writes
  // only the head columns that changed, holding them and those rows as shown.
  const Row* shown_head = nullptr;
  const std::map<std::string, RowSet>* shown_rows = nullptr;
  std::string kind_id;
  std::string number;
  std::string date;        // "YYYY-MM-DD"
  std::string partner_id;  // the chosen item's value, "" when none
  std::string partner_name;
  std::string staff_id;
  std::string account_id;
  std::string account_name;  // the chosen account as shown, for the refusal when it is gone
  std::string settlement_mode;
  std::string remark;
  DocumentTypeOptions options;
  std::string operator_name;
  std::string store_id;
  std::string now;  // "YYYY-MM-DD HH:MM"
};

// Ends the message of a save refused because another desk changed what it held: the offer to load the
// voucher as stored.
inline constexpr std::string_view kVoucherReloadQuestion =
    "\r\n\r\n是否重新读取当前保存的单据？（未保存的修改将放弃）";

// What a save of the voucher holds as shown.
ShownMoneyDocument ShownOf(const VoucherHeadInput& input);

// What a refused save points at: the balloon of a head control, a message box, or the number box whose
// check showed its own message.
enum class VoucherField { kNone, kPartner, kStaff, kAccount, kNumber };
struct VoucherRefusal {
  std::string message;
  VoucherField field = VoucherField::kNone;
  bool Refused() const { return !message.empty() || field != VoucherField::kNone; }
};

class VoucherController {
 public:
  VoucherController(DocumentService& documents, TableGateway& gateway)
      : documents_(documents), gateway_(gateway) {}

  // A new voucher's head: number "[自动]", the date and time, the kind and the operator's store.
  static Row NewHead(std::string_view kind_id, std::string_view now, std::string_view store_id);
  Row KindRow(std::string_view kind_id);
  Row LoadHead(std::string_view voucher_id);
  // The voucher before or after the one shown; ID 0 when there is none.
  Row Step(std::string_view navigation, std::string_view voucher_id, bool next);
  // The lines of the voucher on accounts whose code begins with one of the prefixes, from the posted
  // lines of an audited voucher, else from the draft lines; `extra` ends the condition.
  RowSet LoadLines(std::string_view voucher_id, bool audited, const std::vector<std::string>& prefixes,
                   std::string_view extra = {});
  // Only the remark of an audited voucher changes, while the voucher still exists and has the audit
  // state the window showed; "" or the refusal (kRecordGoneText, kAuditStateMovedText) or the error.
  // Held at the audit state and the remark shown.
  std::string SaveRemark(std::string_view voucher_id, std::string_view remark, std::string_view shown_state,
                         std::string_view shown_remark);
  // The rows a save of the stored voucher replaces, as stored now (LoadReplacedMoneyRows).
  std::map<std::string, RowSet> LoadReplacedRows(std::string_view voucher_id);
  // "" on success, "取消" when the operator declined, else the refusal.
  std::string Unaudit(std::string_view voucher_id, const Confirmation& ask);
  // Whether the number is held by another voucher of the kind (the service shows its message).
  bool NumberTaken(DataService& data, std::string_view kind_id, std::string_view number,
                   std::string_view voucher_id);

  DocumentService& documents() { return documents_; }
  TableGateway& gateway() { return gateway_; }

 private:
  DocumentService& documents_;
  TableGateway& gateway_;
};

}  // namespace vz
