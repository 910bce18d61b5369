// The posting of an audited document's money: money lines, posting lines and partner balances.
#include <cmath>

#include "common/settlement_rule.h"
#include "common/text.h"
#include "server/transactions/bill_sql_handler.h"
#include "server/transactions/bill_sql_text.h"

namespace vz {
namespace {

bool NonZero(double value) {
  return std::fabs(value) > kNumberTolerance;
}

std::string TwoDecimals(double value) {
  return FormatFixed(value, 2);
}

// A money figure in cents, as TwoDecimals writes it: each figure of a posting is formed through it once,
// so that a partner's balance moves by exactly the line it stores and a reversal by that line gives
// back the same.
double Cents(double value) {
  return RoundHalfAway(value, 2);
}

// Builds the rows of one document's posting, all dated alike and carrying the document's fields.
class PostingRows {
 public:
  PostingRows(const MysqlConnection& mysql, std::string_view document_id, const DocumentHeader& header,
              std::string date, std::vector<std::string>& statements)
      : mysql_(mysql),
        document_id_(document_id),
        header_(header),
        date_(std::move(date)),
        statements_(statements) {}

  void MoneyLine(std::string_view account, std::string_view partner, const std::string& amount,
                 std::string_view settlement, std::string_view type, std::string_view remark = {}) {
    const std::string kind = header_.Get("KID");
    statements_.push_back(
        "insert into sfkmx (DJID,ZHID,DWID,KID,RQ,SFKDID,SFKDKID,JE,BZ,MDID,JSLB,TYPE) values (" +
        QuotedList(mysql_, {document_id_, std::string(account), std::string(partner), kind, date_,
                            document_id_, kind, amount, std::string(remark), header_.Get("MDID"),
                            std::string(settlement), std::string(type)}) +
        ")");
  }
  void PostingLine(std::string_view account, std::string_view partner, const std::string& amount) {
    statements_.push_back(
        "insert into djfygl (DJID,ZHID,DWID,YGID,KFID,KID,RQ,JE,MDID) values (" +
        QuotedList(mysql_, {document_id_, std::string(account), std::string(partner), header_.Get("YGID"),
                            header_.Get("KFID"), header_.Get("KID"), date_, amount, header_.Get("MDID")}) +
        ")");
  }
  // False when the partner is no positive id, so that its balance cannot move.
  bool BalanceChange(std::string_view partner, double amount) {
    return AppendPartnerBalanceUpdate(statements_, partner, amount);
  }

 private:
  const MysqlConnection& mysql_;
  const std::string document_id_;
  const DocumentHeader& header_;
  const std::string date_;
  std::vector<std::string>& statements_;
};

bool HasMoneyAccount(const DocumentHeader& header) {
  return !NumbersEqual(FiniteLeadingNumber(header.Get("ZHID")), -1);
}

// A daily income or expense voucher (kinds 7 and 21), posted as the desk posts it. The head keeps an
// expense's amounts negated; read back as typed, a refund (a negative total) brings money into the
// account and lowers what the partner is owed, and every row keeps those signs: an expense refund of
// 120 settled in full is stored 120 and puts 120 into the account.
std::string PostIncomeExpense(PostingRows& rows, const DocumentHeader& header, const JsonObject& options) {
  const bool incoming = options.GetValue("S1.d").starts_with('i');
  const double sign = incoming ? -1 : 1;
  const double total = sign * Cents(FiniteLeadingNumber(header.Get("HJJE")));
  const double settled = sign * Cents(FiniteLeadingNumber(header.Get("BCJS")));
  const double discount = Cents(std::fabs(FiniteLeadingNumber(header.Get("YHJE"))));
  if (SettledOutsideTotal(settled, total)) return std::string(kSettledAboveTotalText);
  // Money into the account (s), the discount line (y) and the partner's balance change (p), each with
  // the sign of what it moves; money paid out is negative.
  const double s = sign * settled;
  const double y = sign * discount;
  const double p = Cents(sign * (total - (settled - discount)));
  const std::string partner = header.Get("DWID");
  const std::string account = header.Get("ZHID");
  // A voucher without a partner (no positive ID) is posted all the same; no balance moves.
  if (NonZero(p)) rows.BalanceChange(partner, p);
  if (HasMoneyAccount(header) && NonZero(s)) {
    rows.PostingLine(account, partner, TwoDecimals(s));
    rows.MoneyLine(account, partner, TwoDecimals(s), "1", incoming ? "出" : "进", header.Get("BZ"));
  }
  if (NonZero(y)) rows.PostingLine("231", partner, TwoDecimals(y));
  if (NonZero(p)) rows.PostingLine(incoming ? "101" : "19", partner, TwoDecimals(sign * p));
  return {};
}

}  // namespace

bool AppendPartnerBalanceUpdate(std::vector<std::string>& statements, std::string_view partner_id,
                                double amount) {
  if (!IsPositiveId(partner_id) || !std::isfinite(amount)) return false;
  const std::string change = (amount > kNumberTolerance ? "+" : "") + AmountText(amount);
  const std::string id = IdText(partner_id);
  if (id == "0") return false;
  AppendRelativeUpdate(statements, "khsj", id,
                       "YE= if ( YE is null ," + change + ",ROUND(YE" + change + ",4))",
                       ReferenceGoneText(kPartnerKind, id));
  return true;
}

std::string BillSqlHandler::PostSettlement(MysqlConnection& mysql, std::string_view document_id,
                                           const DocumentHeader& header, const JsonObject& options,
                                           double parts_cost, std::vector<std::string>& statements) {
  statements.clear();
  const double total = Cents(std::fabs(FiniteLeadingNumber(header.Get("HJJE"))));
  double paid = Cents(std::fabs(FiniteLeadingNumber(header.Get("BCJS"))));
  double discount = Cents(FiniteLeadingNumber(header.Get("YHJE")));
  if (options.GetValue("ip") != "1") return {};

  const std::string kind = header.Get("KID");
  if (kind == "7" || kind == "21") {
    PostingRows rows(mysql, document_id, header, SaveStamp(mysql), statements);
    return PostIncomeExpense(rows, header, options);
  }
  const std::string customer = header.Get("DWID");
  double remainder = 0;           // U: what the settling unit (or the partner) still owes
  double customer_remainder = 0;  // R: what the customer of a work order still owes
  std::string partner;            // P: who pays `paid` and owes U
  if (kind == "1") {
    // Each side settles within its own total, as the desk's audit checks it: beyond it the
    // remainder turns negative and the audit would take money off the partner's balance.
    const double unit_total = Cents(FiniteLeadingNumber(header.Get("CJHJ")));
    const double customer_total = Cents(FiniteLeadingNumber(header.Get("YHHJ")));
    const double customer_paid = Cents(FiniteLeadingNumber(header.Get("YHJS")));
    if (paid - unit_total > kNumberTolerance) return std::string(kUnitSettledAboveTotalText);
    if (customer_paid + discount - customer_total > kNumberTolerance)
      return std::string(kCustomerSettledAboveTotalText);
    remainder = Cents(unit_total - paid);
    partner = header.Get("JSDWID");
    customer_remainder = Cents(customer_total - customer_paid - discount);
  } else {
    // What is settled now, with its discount, stays within the total: beyond it the partner's line
    // and balance would part ways.
    if (SettledOutsideTotal(paid + discount, total)) return std::string(kSettledAboveTotalText);
    remainder = Cents(total - paid - discount);
    partner = customer;
  }
  const std::string direction = options.GetValue("S1.d");
  std::string partner_account = "19";
  std::string type = "进";
  if (direction == "i,o") {
    partner_account = "101";
    type = "出";
    remainder = -remainder;
    customer_remainder = -customer_remainder;
    paid = -paid;
    discount = -discount;
  }

  PostingRows rows(mysql, document_id, header, SaveStamp(mysql), statements);
  const std::string account = header.Get("ZHID");
  // Who pays names the money line: a work order's settling unit ("1"), another document's own partner
  // ("2"), as the desk's audit names them.
  if (HasMoneyAccount(header) && NonZero(paid)) {
    rows.MoneyLine(account, partner, TwoDecimals(paid), kind == "1" ? "1" : "2", type);
    rows.PostingLine(account, partner, TwoDecimals(paid));
  }
  // A partner line moves the balance by its own amount (up on 19, down on 101), so that a cancelled
  // audit, which reverses by the lines, takes back what the audit moved.
  const double line_sign = partner_account == "19" ? 1 : -1;
  if (NonZero(remainder)) {
    rows.PostingLine(partner_account, partner, TwoDecimals(line_sign * remainder));
    if (!rows.BalanceChange(partner, remainder)) return "更新厂家往来单位余额失败！";
  }
  const double customer_paid = Cents(FiniteLeadingNumber(header.Get("YHJS")));
  if (HasMoneyAccount(header) && NonZero(customer_paid)) {
    rows.MoneyLine(account, customer, TwoDecimals(customer_paid), "2", type);
    rows.PostingLine(account, customer, TwoDecimals(customer_paid));
  }
  if (NonZero(customer_remainder)) {
    rows.PostingLine(partner_account, customer, TwoDecimals(line_sign * customer_remainder));
    if (!rows.BalanceChange(customer, customer_remainder)) return "更新往来单位余额出错。";
  }
  if (NonZero(discount)) rows.PostingLine("231", customer, TwoDecimals(discount));

  double stock_goods = total;
  if (direction == "o,i") {
    const std::string nature = options.GetValue("S1.a");
    if (nature == "1") rows.PostingLine("213", customer, TwoDecimals(total));
    if (nature == "5") {
      const double unit_total = FiniteLeadingNumber(header.Get("CJHJ"));
      if (NonZero(unit_total)) rows.PostingLine("212", customer, TwoDecimals(unit_total));
      const double customer_total = FiniteLeadingNumber(header.Get("YHHJ"));
      if (NonZero(customer_total)) rows.PostingLine("212", customer, TwoDecimals(customer_total));
    }
    // Goods leave stock at their cost, whatever sign the caller's sum of the stored (negative)
    // quantities has.
    stock_goods = -std::fabs(parts_cost);
  }
  if (NonZero(stock_goods) && kind != "38" && kind != "4" && kind != "5") {
    rows.PostingLine("39", customer, TwoDecimals(stock_goods));
  }
  return {};
}

std::string BillSqlHandler::PostSettlementLines(MysqlConnection& mysql, std::string_view document_id,
                                                const DocumentHeader& header, const JsonObject& options,
                                                std::vector<std::string>& statements) {
  statements.clear();
  double total = Cents(std::fabs(FiniteLeadingNumber(header.Get("HJJE"))));
  double paid = Cents(std::fabs(FiniteLeadingNumber(header.Get("BCJS"))));
  double discount = Cents(std::fabs(FiniteLeadingNumber(header.Get("YHJE"))));
  double settled_here = Cents(total - paid);
  const double moved = Cents(total + discount);
  if (options.GetValue("ip") != "1") return {};

  std::string partner_account = "19";
  std::string type = "进";
  double balance_change = -moved;
  if (options.GetValue("S1.d") == "i,o") {
    partner_account = "101";
    type = "出";
    total = -total;
    paid = -paid;
    discount = -discount;
    settled_here = -settled_here;
    balance_change = moved;
  }

  PostingRows rows(mysql, document_id, header, SaveStamp(mysql), statements);
  const std::string account = header.Get("ZHID");
  const std::string partner = header.Get("DWID");
  if (HasMoneyAccount(header) && NonZero(settled_here)) {
    rows.MoneyLine(account, partner, TwoDecimals(settled_here), "1", type);
  }
  if (HasMoneyAccount(header) && NonZero(total)) rows.PostingLine(account, partner, TwoDecimals(total));
  if (NonZero(moved)) {
    if (!rows.BalanceChange(partner, balance_change)) return "更新厂家往来单位余额失败！";
    rows.PostingLine(partner_account, partner, TwoDecimals(-std::fabs(balance_change)));
  }
  if (NonZero(discount)) rows.PostingLine("231", partner, TwoDecimals(discount));
  return {};
}

}  // namespace vz
