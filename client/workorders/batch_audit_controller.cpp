/*
 * Lists completed work orders that have no auditor and turns the ticked ones into the SQL that
 * audits and settles them. Prepare comes first, because the status and options it reads go into
 * the statements of each order. Search fixes the keyword and page size, and LoadPage then moves
 * within that result. For an approval BuildOne checks an order and builds its statements; Approve
 * sends them together with the values the list showed, so an order changed in the meantime is left
 * out, while BuildApproval only collects them.
 */
#include "client/workorders/batch_audit_controller.h"

#include <cmath>

#include "client/data/data_client.h"
#include "client/data/data_service.h"
#include "client/documents/audit_posting.h"
#include "client/documents/document_service.h"
#include "client/documents/layout_text.h"
#include "client/documents/listed_rows.h"
#include "client/documents/table_gateway.h"
#include "client/documents/typed_numbers.h"
#include "common/json_object.h"
#include "common/text.h"

namespace vz {
namespace {

// With the audit state and the order state the approval writes, held as listed.
constexpr const char* kKeyMembers[] = {"ID", "DWID", "JSDWID", "YGID", "ZHID", "KFID", "SH", "HHZT"};

// Strictly more than the tolerance, so zero, rounding noise and negative values such as -1 all
// count as not set.
bool Above(double value) {
  return value > kNumberTolerance;
}
double Number(std::string_view text) {
  return TypedAmountValue(text);
}
// Goes through an integer because std::to_string of a double would write 12 as "12.000000".
std::string IdText(double id) {
  return std::to_string(static_cast<long long>(id));
}

// The texts passed in begin with " 条", so row 3 gives "第 3 条 ...".
std::string Refusal(int row, std::string_view text) {
  return "第 " + std::to_string(row) + std::string(text);
}

}  // namespace

std::string BatchAuditSelect(std::string_view keyword) {
  // Work orders only: every approved row is audited as a work order.
  std::string select = "select * from wxsj where wgrq>='2000-01-01' and SHYG='' and KID = '1'";
  // A fixed order keeps the pages consistent with one another.
  constexpr std::string_view kEntryOrder = " order by ID";
  if (Trim(keyword).empty()) return select + std::string(kEntryOrder);
  const std::string typed = EscapeSqlLike(keyword);
  const auto like = [&](const char* column) { return std::string(column) + " like '%" + typed + "%'"; };
  // The parentheses are needed because AND binds tighter than OR: without them a match on a later
  // column would list orders that are audited, unfinished or of another kind.
  return select + " and (" + like("KHXM") + " or " + like("GDDH") + " or " + like("YDDH") + " or " +
         like("LXDZ") + " or " + like("DQPP") + ")" + std::string(kEntryOrder);
}

// Values are quoted as text exactly as read, because Approve later compares them with the stored
// order. SH and HHZT are carried for that comparison alone; the others also feed the audit.
std::string AuditRowKey(const Row& order) {
  JsonObject key;
  for (const char* member : kKeyMembers) key.SetJson(member, JsonQuote(order.Get(member)));
  return key.ToJson();
}

BatchAuditController::BatchAuditController(DataService& data, DocumentService& documents,
                                           TableGateway& gateway, LayoutTexts& layouts)
    : data_(data), documents_(documents), gateway_(gateway), layouts_(layouts) {}

std::string BatchAuditController::Prepare() {
  const Row status = gateway_.FindOrderStatus(" where ZHSJ = 'SHRQ'");
  // The error is taken before the layout call below, so it belongs to the status read. On an error
  // status_part_ keeps its earlier value.
  std::string error = data_.GetLastError();
  if (error.empty()) {
    const std::string name = Trim(status.Get("MC"));
    // The part begins with a comma because it is appended to the SET list in BuildOne. A blank
    // status name gives an empty part, and the audit then leaves HHZT as it is.
    status_part_ = name.empty() ? std::string() : " , HHZT ='" + EscapeSqlText(status.Get("MC")) + "'";
  }
  // Starts again from the defaults, so nothing from an earlier Prepare survives where the layout
  // sets no value.
  options_ = DocumentTypeOptions();
  layouts_.GetLayoutText("wxsj", &options_);
  return error;
}

Pager BatchAuditController::Search(std::string_view keyword, int page_size) {
  page_.SetPageSize(page_size);
  page_.SetSql(BatchAuditSelect(keyword));
  return LoadPage(0);
}

Pager BatchAuditController::LoadPage(int page) {
  page_.SetPage(page);
  return data_.QueryPage(page_);
}

// Runs the checks in order and returns the first refusal. Statements are appended only after the
// last check and the reading of the lines, so a refused order adds nothing to `built`.
std::string BatchAuditController::BuildOne(const AuditCandidate& row, const AuditChoices& choices,
                                           std::vector<std::string>& built) {
  JsonObject key;
  key.Parse(row.key);
  const double id = key.GetNumber("ID");
  // Refuses an ID of zero; because of fabs a negative ID passes.
  if (!Above(std::fabs(id))) return Refusal(row.grid_row, " 条 获取信息ID错误！");
  // The figures are read as a whole, as the editor's save stores them: a text an older import stored
  // as it stood ("1,200.00") refuses the approval naming the order instead of posting its leading part.
  for (const auto& [caption, figure] : {std::pair{"厂家合计", &row.unit_total},
                                        {"厂家结算", &row.unit_paid},
                                        {"用户合计", &row.total},
                                        {"用户结算", &row.paid},
                                        {"优惠", &row.discount}}) {
    if (!IsTypedAmount(*figure)) return Refusal(row.grid_row, " 条 " + NotANumberText(caption));
  }
  // A customer is required only when there is an amount to settle: a total of 120 without a DWID
  // is refused, a total of 0 is not.
  if (!IsZeroNumber(Number(row.total)) && !Above(key.GetNumber("DWID"))) {
    return Refusal(row.grid_row, " 条 有客户结算金额 ，但客户结算信息不存在！");
  }
  // The window's choice replaces the order's own only when one is chosen: an empty choice never
  // wipes an account or manufacturer the order already has.
  double account = key.GetNumber("ZHID");
  if (!Above(account) && choices.account <= 0) return Refusal(row.grid_row, " 条 没有结算的 [帐户] 信息！");
  // With the order's account 5 and 8 chosen, 5 stays unless replace_all is set; an order without
  // an account takes 8 either way.
  if (choices.account > 0 && (choices.replace_all || !Above(account))) account = double(choices.account);
  double manufacturer = key.GetNumber("JSDWID");
  // Required even when both manufacturer amounts are zero.
  if (!Above(manufacturer) && choices.manufacturer <= 0) {
    return Refusal(row.grid_row, " 条 没有结算的 [厂家] 信息！");
  }
  if (choices.manufacturer > 0 && (choices.replace_all || !Above(manufacturer))) {
    manufacturer = double(choices.manufacturer);
  }
  // Comparing the difference with the tolerance keeps floating-point noise from refusing equal
  // amounts.
  if (Above(Number(row.unit_paid) - Number(row.unit_total))) {
    return Refusal(row.grid_row, " 条 厂家结算费用中 [结算金额] 不能大于 [合计金额]！");
  }
  // The discount counts as settled: for a total of 100, paid 90 with discount 10 passes, and paid
  // 90 with discount 20 is refused.
  if (Above(Number(row.paid) + Number(row.discount) - Number(row.total))) {
    return Refusal(row.grid_row, " 条 用户结算费用中 [结算金额+优惠金额] 不能大于 [合计金额]！");
  }

  AuditArguments audit;
  audit.document_id = IdText(id);
  // The same kind the list selects by with KID = '1'.
  audit.kind = "1";
  audit.partner = IdText(key.GetNumber("DWID"));
  audit.employee = IdText(key.GetNumber("YGID"));
  audit.account = IdText(account);
  audit.warehouse = IdText(key.GetNumber("KFID"));
  audit.total = FormatNumber(Number(row.total));
  audit.paid = FormatNumber(Number(row.paid));
  audit.discount = FormatNumber(Number(row.discount));
  audit.options = options_;
  audit.settling_unit = IdText(manufacturer);
  audit.unit_paid = FormatNumber(Number(row.unit_paid));
  audit.unit_total = FormatNumber(Number(row.unit_total));
  // The order's stored lines: the audit costs the pieces they fitted, as the editor's audit does.
  audit.lines = documents_.QueryLines("select * from wxmx where DJID = '" + IdText(id) + "'");
  // Without this stop, a failed read would look like an order with no lines and be audited without
  // its pieces.
  if (std::string error = documents_.client().GetLastError(); !error.empty()) return error;
  AuditDocument(documents_, audit, &built);
  built.push_back("update wxsj set JSDWID = '" + IdText(manufacturer) + "',ZHID = '" + IdText(account) + "'" +
                  status_part_ + " where ID = '" + IdText(id) + "'");
  return {};
}

std::string BatchAuditController::BuildApproval(const std::vector<AuditCandidate>& ticked,
                                                const AuditChoices& choices,
                                                std::vector<std::string>& statements) {
  // Collected apart, so a refusal at a later row leaves the caller's statements as they were.
  std::vector<std::string> built;
  for (const AuditCandidate& row : ticked) {
    if (std::string refusal = BuildOne(row, choices, built); !refusal.empty()) return refusal;
  }
  statements.insert(statements.end(), built.begin(), built.end());
  return {};
}

// All orders are built before anything is sent, so one refusal stops the whole approval with no
// order audited.
BatchAuditController::Outcome BatchAuditController::Approve(const std::vector<AuditCandidate>& ticked,
                                                            const AuditChoices& choices) {
  Outcome outcome;
  std::vector<ListedRow> rows;
  for (const AuditCandidate& candidate : ticked) {
    ListedRow row;
    if (std::string refusal = BuildOne(candidate, choices, row.statements); !refusal.empty()) {
      outcome.error = std::move(refusal);
      return outcome;
    }
    JsonObject key;
    key.Parse(candidate.key);
    const long long id = static_cast<long long>(key.GetNumber("ID"));
    row.name = Trim(candidate.number).empty() ? std::to_string(id) : candidate.number;
    // The amounts it posts and the key it settles by are the ones the list showed; an auditor
    // means another desk audited it meanwhile, and posting it again would post it twice.
    row.table = "wxsj";
    row.id = id;
    // The empty SHYG is the condition that nobody has audited the order yet; the amounts are
    // compared as the listed text, not as formatted numbers.
    row.shown = {{"SHYG", ""},
                 {"CJHJ", candidate.unit_total},
                 {"BCJS", candidate.unit_paid},
                 {"YHHJ", candidate.total},
                 {"YHJS", candidate.paid},
                 {"YHJE", candidate.discount}};
    for (const char* member : kKeyMembers) {
      // ID is skipped because row.id already identifies the order.
      if (std::string_view(member) != "ID") row.shown.push_back({member, key.GetValue(member)});
    }
    rows.push_back(std::move(row));
  }
  if (rows.empty()) {
    outcome.error = std::string(kNothingToAuditText);
    return outcome;
  }
  const ListedOutcome sent = SendListedTogether(documents_.runner(), rows);
  outcome.error = sent.error;
  if (!outcome.error.empty()) return outcome;
  // Each ticked order gave exactly one entry in `rows`, in the same order, so an index into one is
  // valid for the other.
  for (std::size_t index : sent.done) outcome.audited_rows.push_back(ticked[index].grid_row);
  outcome.left_out = LeftOutText(kAuditLeftOutText, rows, sent.left_out);
  return outcome;
}

}  // namespace vz
