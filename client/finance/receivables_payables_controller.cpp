/*
 * Builds the SQL for partner balances and their postings, runs it through the session's data
 * service and turns the answers into display lines. The free functions hold the arithmetic and
 * never reach the server; the controller's methods feed them rows and pass server errors back as
 * text. Search leaves its select in state_, which LoadPage then runs for whichever page is asked.
 * The sign rule for a payables opening line stands twice, as SQL in OpeningBalanceQuery and as
 * code in BalanceChangeOf, so a change to one needs the other.
 */
#include "client/finance/receivables_payables_controller.h"

#include <algorithm>
#include <cmath>

#include "client/data/data_client.h"
#include "client/data/data_service.h"
#include "client/documents/customer_fields.h"
#include "client/documents/save_batch.h"
#include "client/documents/table_gateway.h"
#include "client/shell/desk_session.h"
#include "common/text.h"

namespace vz {

namespace {

// Reduces an ID to a plain number, which is why the queries here can put it between quotes without
// escaping. Anything not positive becomes "0": the totals row's "-1" does, and so does the "qc"
// that stands for a document on opening lines.
std::string IdText(std::string_view id) {
  const long long number = LeadingInteger(id);
  return std::to_string(number > 0 ? number : 0);
}

std::string Plain(double value) {
  return FormatNumber(RoundHalfAway(value, 4));
}

// A partner's opening line on the payables account counts at its magnitude, whatever sign it was stored
// with: the opening editor once stored a payable negative there, and such a line is never saved again.
bool IsPayableOpeningLine(const Row& line) {
  return Trim(line.Get("ZHID")) == "101" && Trim(line.Get("KID")) == "25" && Trim(line.Get("DJID")) == "qc";
}

// What a posting line moves the partner's balance by: up on receivables (19), down on payables (101).
double BalanceChangeOf(const Row& line) {
  const double amount = FiniteLeadingNumber(line.Get("JE"));
  if (IsPayableOpeningLine(line)) return -std::fabs(amount);
  return Trim(line.Get("ZHID")) == "19" ? amount : -amount;
}

}  // namespace

std::string ReceivablesCondition(const ReceivablesFilter& filter) {
  std::string condition = "XS <>'真'";
  if (LeadingInteger(filter.partner_id) > 0) condition += " and ID ='" + IdText(filter.partner_id) + "'";
  if (LeadingInteger(filter.store_id) > 0 && !filter.shared_info)
    condition += StoreOrSharedCondition("MDID", LeadingInteger(filter.store_id));
  // Indexed by filter.balance, so the order must match the window's balance list. An index out of
  // range is clamped: -1, a combo box with nothing chosen, reads as 0. The texts need no leading
  // space after a closing quote, since the quote already ends the SQL literal.
  static constexpr const char* kBalance[] = {"and YE <>'0'", "and YE >'0'", "and YE <'0'", ""};
  condition += kBalance[std::clamp(filter.balance, 0, 3)];
  if (filter.customers)
    condition += "and KFBZ='真'";
  else if (filter.manufacturers)
    condition += "and CJBZ='真'";
  return condition;
}

// Splits each signed YE into one of two unsigned columns and adds it to the matching total. A YE
// of -35.5 shows as 35.5 under payable. The totals cover the rows passed in, which is one page,
// not the whole search.
PartnerBalancePage PartnerBalanceLines(const RowSet& rows) {
  PartnerBalancePage page;
  for (int i = 1; i <= rows.GetCount(); ++i) {
    const Row partner = rows.GetItem(i);
    const double balance = FiniteLeadingNumber(partner.Get("YE"));
    PartnerBalanceLine line{partner.GetBH(), partner.Get("MC"), "", "", partner.Get("GDDH"),
                            partner.Get("YDDH"), partner.Get("LXDZ"), IdText(partner.Get("ID"))};
    // A zero balance stands among the payables.
    if (balance > kNumberTolerance) {
      line.receivable = Plain(std::fabs(balance));
      page.receivable += std::fabs(balance);
    } else {
      line.payable = Plain(std::fabs(balance));
      page.payable += std::fabs(balance);
    }
    page.lines.push_back(std::move(line));
  }
  return page;
}

// The difference goes into the address field because the row has no column of its own for it.
// Receivables of 120 against payables of 35.5 give a difference of 84.5. The totals ID is what
// tells this row from a partner later, when the window sorts or repairs.
PartnerBalanceLine TotalsLine(const PartnerBalancePage& page) {
  return {"合计：", "", Plain(page.receivable), Plain(page.payable), "", "",
          "差额：" + Plain(page.receivable - page.payable), std::string(kReceivablesTotalsId)};
}

std::string OpeningBalanceQuery(std::string_view partner_id, std::string_view start) {
  // The opening-line case must come before the general 101 case, since CASE takes the first match.
  // The date test is strict, so a line dated on the start day is left to MovementsQuery.
  return "select SUM(CASE WHEN djfygl.ZHID= '101' AND djfygl.KID= '25' AND djfygl.DJID= 'qc' THEN "
         "ABS(djfygl.JE) WHEN djfygl.ZHID= '101' THEN djfygl.JE ELSE 0 END) AS 付款,SUM(CASE WHEN "
         "djfygl.ZHID= '19' THEN djfygl.JE ELSE 0 END) AS 收款 from djfygl  where RQ<'" +
         EscapeSqlText(start) + "' and DWID='" + IdText(partner_id) + "'";
}

std::string MovementsQuery(std::string_view partner_id, std::string_view start, std::string_view end) {
  // Dated like the opening balance, by the posting line, so that no line counts in both. A partner's
  // opening ("qc" in place of a document) is a line of the period it was set in, as it is of the balance.
  return "SELECT djfygl.RQ,djfygl.JE,djfygl.ZHID,djfygl.DJID,djfygl.KID,wxsj.BH,CASE WHEN wxsj.ID IS NULL "
         "THEN klb.MC ELSE wxsj.BZ END AS BZ,klb.KMC,ygsj.MC AS YGMC FROM "
         "((djfygl left join wxsj ON djfygl.DJID<>'qc' and djfygl.djid=wxsj.id) join klb on "
         "djfygl.kid=klb.id) "
         "left join ygsj on ygsj.ID=djfygl.YGID WHERE (wxsj.ID is not null or djfygl.DJID='qc') and "
         "djfygl.RQ>='" +
         EscapeSqlText(start) + "' and djfygl.RQ<='" + EscapeSqlText(end) +
         " 23:59' and (djfygl.ZHID='101' or djfygl.ZHID='19') and djfygl.DWID ='" + IdText(partner_id) +
         "' order by djfygl.RQ,djfygl.ID";
}

std::string OpeningText(double opening) {
  return "此前余额：" + FormatFixed(opening, 2);
}

// Carries the balance forward line by line at full precision; only the displayed texts are rounded
// to two decimals. From an opening of 100, a "yfk" of 50 gives 150, and a "ysk" of 30 then gives
// 120.
std::vector<StatementLine> StatementLines(const RowSet& movements, double opening) {
  std::vector<StatementLine> lines;
  double balance = opening;
  for (int i = 1; i <= movements.GetCount(); ++i) {
    const Row row = movements.GetItem(i);
    const double amount = FiniteLeadingNumber(row.Get("JE"));
    const std::string kind = row.Get("KMC");
    // A payment raises what the company owes, a receipt lowers what the partner owes, whatever sign.
    double change = 0;
    if (IsPayableOpeningLine(row))
      change = BalanceChangeOf(row);
    else if (kind == "yfk")
      change = std::fabs(amount);
    else if (kind == "ysk")
      change = -std::fabs(amount);
    else
      change = row.Get("ZHID") == "19" ? amount : -amount;
    balance += change;
    StatementLine line{row.Get("RQ").substr(0, 10), row.GetBH(), row.Get("BZ"), row.Get("YGMC"), "", "",
                       FormatFixed(balance, 2), IdText(row.Get("DJID"))};
    // The column follows the kind of line, not the sign of the change. A line of -20 on account 19
    // that is neither kind stays under increase as -20.00, and a "ysk" of 30 shows as -30.00 under
    // decrease.
    const bool increase = kind == "yfk" || (kind != "ysk" && row.Get("ZHID") == "19");
    (increase ? line.increase : line.decrease) = FormatFixed(change, 2);
    lines.push_back(std::move(line));
  }
  return lines;
}

std::string RepairSummary(const BalanceRepair& repair) {
  return "完成:\r\n\r\n客户余额:" + repair.stored + "\r\n单据合计金额:" + FormatFixed(repair.recomputed, 2) +
         "\r\n\r\n" + repair.verdict;
}

Pager ReceivablesPayablesController::Search(const ReceivablesFilter& filter) {
  state_.SetPageSize(std::max(1, session_.main_values.list_page_size));
  state_.SetSql("select * from khsj where " + ReceivablesCondition(filter));
  return LoadPage(1);
}

// Needs a Search first, since the select and page size come from state_. On an error the rows are
// emptied, so the caller gets a page without partners.
Pager ReceivablesPayablesController::LoadPage(int page) {
  state_.SetPage(page);
  Pager found = session_.data_service().QueryPage(state_);
  if (!session_.data_service().GetLastError().empty()) found.SetRows(RowSet());
  return found;
}

Statement ReceivablesPayablesController::LoadStatement(std::string_view partner_id, std::string_view start,
                                                       std::string_view end) {
  DataService& data = session_.data_service();
  Statement statement;
  const Row opening = data.SelectRow(OpeningBalanceQuery(partner_id, start));
  // The error is read after each select, before the next one runs. A failed select returns at
  // once, with no lines.
  if (statement.error = data.GetLastError(); !statement.error.empty()) return statement;
  statement.opening = FiniteLeadingNumber(opening.Get("收款")) - FiniteLeadingNumber(opening.Get("付款"));
  const RowSet movements = data.SelectRows(MovementsQuery(partner_id, start, end));
  if (statement.error = data.GetLastError(); !statement.error.empty()) return statement;
  statement.lines = StatementLines(movements, statement.opening);
  return statement;
}

// Sums all the partner's postings regardless of date and compares the result with YE. With 200 on
// account 19 and 80 on 101 the sum is 120, so a stored 120.5 is rewritten as 120.0000. A partner
// without postings comes out at 0.
BalanceRepair ReceivablesPayablesController::RepairBalance(std::string_view partner_id) {
  DataService& data = session_.data_service();
  const std::string id = IdText(partner_id);
  BalanceRepair repair;
  const Row partner = data.SelectRow(" select * from khsj where ID = '" + id + "'");
  if (repair.error = data.GetLastError(); !repair.error.empty()) return repair;
  repair.stored = partner.Get("YE");
  const RowSet lines =
      data.SelectRows(" select * from djfygl where (ZHID = '101' or ZHID = '19') and DWID ='" + id + "'");
  if (repair.error = data.GetLastError(); !repair.error.empty()) return repair;
  for (int i = 1; i <= lines.GetCount(); ++i) repair.recomputed += BalanceChangeOf(lines.GetItem(i));
  // Written at the postings' four decimals, so that the next check finds it right.
  const double written = RoundHalfAway(repair.recomputed, 4);
  if (std::fabs(FiniteLeadingNumber(repair.stored) - written) <= kNumberTolerance) {
    repair.verdict = std::string(kReceivablesCorrectText);
    return repair;
  }
  // The balance and the postings as read: a posting or balance another desk's save moved meanwhile
  // refuses the repair, which the next check makes again.
  DataClient& client = session_.data_client();
  std::vector<std::string> batch = {HoldStatement({.table = "khsj",
                                                   .id = LeadingInteger(id),
                                                   .shown = {{"YE", repair.stored}},
                                                   .moved_message = std::string(kRecordChangedText),
                                                   .gone_message = std::string(kRecordDeletedText)})};
  // The condition repeats the one the postings were selected with. If the two differed, the rows
  // held would not be the rows summed.
  for (std::string& hold :
       HoldRowsAsRead("djfygl", lines, {"JE", "ZHID"},
                      "(ZHID = '101' or ZHID = '19') and DWID = '" + id + "'", kRecordChangedText))
    batch.push_back(std::move(hold));
  // Goes last in the batch, behind the holds that guard it.
  batch.push_back("update khsj set YE='" + FormatFixed(written, 4) + "' where ID='" + id + "'");
  static_cast<void>(client.ExecuteBatch(batch));
  if (repair.error = client.GetLastError(); !repair.error.empty()) return repair;
  repair.verdict = std::string(kReceivablesRepairedText);
  return repair;
}

}  // namespace vz
