// Every report that sums money holds its totals to the books, over one month of mixed work built once by
// the desk's own saves: work orders (one with a manufacturer paying its share, one left unaudited, one
// taken back, changed and audited again), a purchase, a sale and a sales return, a sale deleted after its
// audit, receipts (应收款单) allocated over several documents and one left unallocated, one refused as
// settling what another receipt settled meanwhile, a payment
// (应付款单), an income and an expense voucher, a wage sheet and a partner's opening balance, an account
// transfer from the bank to the cash account (both with opening amounts), an order audited two days after
// its date, a stock adjustment in the second warehouse and a part out of use that still holds stock.
//
// The reports and the figure each is held to:
// - 往来对帐表: over all dates, each partner's last balance is its balance in 应收应付管理 and its postings
//   on 19 and 101; a receipt is a row of its own date; a statement of June alone ends there as well.
// - 应收应付管理: each partner's listed balance, which its repair from the postings finds right.
// - 收付帐汇总报表, for every account and each alone, over the month, from a later day and for one day:
//   each day's 实收 plus 实付 is the account's money lines of its documents, as the cash detail of that
//   day lists them, and the period's is the account's postings; 应收金额 of the orders' day is what the
//   partners were charged on the statement, each share once; the wage sheet's day pays its wage postings
//   out and brings nothing in; a transfer is money out of the account that paid it, into the other.
// - 收付帐明细报表, for the same accounts and periods: its lines are the account's postings of the
//   period's documents, and the balances before the first day and at the last are the account's opening
//   and postings up to then (期初金额 and 合计 stay the openings and the openings plus the lines).
// - 应收应付管理 and 往来对帐表, each partner from several first days: each opens at the partner's postings
//   before that day, dated by the posting and by the document as each says on its face, and ends at the
//   postings up to its last day.
// - 帐面库存, over both company warehouses and in each: its totals and the footer's parts out of use
//   are the stock rows' pieces and value.
// - 库存流水帐: each part's movements over all dates are its stock row less its opening stock.
// - 经营状况总表 and 账务明细表: repair revenue is the repair-income postings (the audited orders only),
//   sales revenue the sales-income postings less the return, wages the wage postings, daily income and
//   expense the category postings (日常收支列表 beside it, whose 支出 adds the discounts as 优惠); each
//   figure is the net of the account detail behind it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "client/documents/audit_posting.h"
#include "client/documents/document_service.h"
#include "client/documents/line_reversal.h"
#include "client/documents/parts_status.h"
#include "client/documents/table_gateway.h"
#include "client/documents/unaudit_delete.h"
#include "client/documents/wage_sheet_save.h"
#include "client/finance/account_detail_controller.h"
#include "client/finance/business_summary_controller.h"
#include "client/finance/cash_detail_controller.h"
#include "client/finance/cash_summary_controller.h"
#include "client/finance/daily_income_expense_controller.h"
#include "client/finance/income_expense_voucher_controller.h"
#include "client/finance/partner_statement_controller.h"
#include "client/finance/receipt_payment_voucher_controller.h"
#include "client/finance/receivables_payables_controller.h"
#include "client/finance/testing/voucher_window_test.h"
#include "client/finance/transfer_voucher_controller.h"
#include "client/reports/stat_report.h"
#include "client/reports/work_order_stats_controller.h"
#include "client/stock/goods_document_controller.h"
#include "client/stock/stock_ledger_controller.h"
#include "client/stock/stock_list_query.h"
#include "common/part_line_rule.h"
#include "common/text.h"

namespace vz {
namespace {

// The month's partners, warehouse, parts and money account.
constexpr const char* kCustomerA = "9501";  // pays by receipts
constexpr const char* kCustomerB = "9502";  // pays at the order, and has an opening balance of 30
constexpr const char* kMaker = "9503";      // pays its share of an order
constexpr const char* kSupplier = "9504";   // sells to the company, paid by a payment
constexpr const char* kWarehouse = "9511";
constexpr const char* kWarehouse2 = "9512";       // the second company warehouse, its own stock and costs
constexpr const char* kTechnicianStock = "9513";  // the technician's own warehouse
constexpr const char* kValve = "9521";
constexpr const char* kFilter = "9522";
constexpr const char* kRetired = "9523";  // a part out of use, 5 pieces at 50 still in the first warehouse
constexpr const char* kBank = "8311";     // 工商银行 of the voucher seed, opening 1000, pays the transfer
constexpr const char* kCash = "8312";     // 前台备用金 of the voucher seed, opening 500
constexpr const char* kRent = "8301";     // 办公房租 6402101, an expense category
constexpr const char* kScrap = "8302";    // 废品收入 6051101, an income category

// The filters the reports offer: every money account or one alone, over the month, from a day after
// its first, over the transfer's day alone and from the day after it.
constexpr const char* kMoneyAccounts[] = {"0", kBank, kCash};
struct Period {
  const char* first;
  const char* last;
};
constexpr Period kPeriods[] = {{"2026-06-01", "2026-06-30"},
                               {"2026-06-11", "2026-06-30"},
                               {"2026-06-16", "2026-06-16"},
                               {"2026-06-17", "2026-06-30"}};

class BooksReconciliationTest : public testing_support::VoucherWindowTest {
 protected:
  static void SetUpTestSuite() {
    FinanceWindowTest::SetUpTestSuite();
    std::vector<std::string> seed = VoucherSeed();
    seed.insert(
        seed.end(),
        {
            "insert into khsj (ID, BH, MC, XS, LBBM, YE, KFBZ) values (9501, 'RC01', '对帐甲客户', '假', '', "
            "0, '真'), "
            "(9502, 'RC02', '对帐乙客户', '假', '', 30, '真'), (9503, 'RC03', '对帐厂家', '假', '', 0, "
            "'真'), "
            "(9504, 'RC04', '对帐供应商', '假', '', 0, '真')",
            // The second customer's opening balance, as the opening editor stores it.
            "insert into djfygl (DJID, ZHID, DWID, KID, RQ, JE) values ('qc', '19', '9502', '25', "
            "'2026-05-31', '30')",
            "insert into kfsj (ID, BH, MC, SX1, SX2, XS) values (9511, 'RCK1', '对帐仓', '0', '0', '假'), "
            "(9512, 'RCK2', '对帐二仓', '0', '0', '假')",
            "insert into kfsj (ID, BH, MC, SX1, SX2, SXYGID, XS) values "
            "(9513, 'RCK3', '对帐员工仓', '1', '0', '8201', '假')",
            "insert into pjsj (ID, BH, MC, JHJ, XSJ, XS) values (9521, 'RC-VALVE', '对帐阀', '10', '25', "
            "'假'), "
            "(9522, 'RC-FILTER', '对帐滤网', '6', '15', '假')",
            "insert into pjsj (ID, BH, MC, JHJ, XSJ, XS) values (9523, 'RC-OLD', '对帐停用件', '50', '80', "
            "'真')",
            "insert into pjkc (PJID, KFID, Qty, JJSL, Price) values (9521, 9511, 20, 0, 10), (9522, 9511, "
            "20, 0, 6), (9521, 9512, 10, 0, 12), (9522, 9512, 8, 0, 7), (9523, 9511, 5, 0, 50)",
            // The money accounts' openings, as the opening editor stores them: the balance and one line.
            "update kjkm set YE=1000 where ID=8311",
            "update kjkm set YE=500 where ID=8312",
            "insert into sfkmx (ZHID, KID, JE, RQ, DJID, TYPE, JSLB) values (8311, '25', 1000, '2026-05-31', "
            "'0', '进', '2'), (8312, '25', 500, '2026-05-31', '0', '进', '2')",
        });
    SeedCompanyDatabase(seed);
  }

  void SetUp() override {
    VoucherWindowTest::SetUp();
    if (HasFatalFailure()) return;
    session_->main_values.list_page_size = 500;
    documents_ = std::make_unique<DocumentService>(session_->data_client());
    documents_->SetOperator({session_->staff_id, session_->staff_name, session_->store_id});
    gateway_ = std::make_unique<TableGateway>(session_->data_client());
    if (!tried_) {
      tried_ = true;
      BuildMonth();
      built_ = !HasFailure();
    }
    ASSERT_TRUE(built_) << "the month could not be built";
  }

  DocumentTypeOptions KindOptions(const std::string& kind) {
    DocumentTypeOptions options;
    EXPECT_EQ(ReadKindOptions(*documents_, kind, options), "") << kind;
    return options;
  }
  std::string PartnerName(const std::string& partner) {
    return Value("select MC as v from khsj where ID=" + partner);
  }
  double Number(const std::string& sql) { return FiniteLeadingNumber(Value(sql)); }
  int Count(const std::string& from_where) {
    return static_cast<int>(LeadingInteger(Value("select count(*) as v from " + from_where)));
  }

  // A work order saved by the document save, then audited as the editor audits it (the customer's and
  // the manufacturer's shares, what each paid now) unless `audit` is false.
  std::string Order(const std::string& day, const std::string& customer, double customer_total,
                    double customer_paid, const std::string& maker = "", double maker_total = 0,
                    bool audit = true, const RowSet& lines = RowSet()) {
    Row head;
    head.Set("BH", std::string(kAutoNumberText));
    head.Set("KID", "1");
    head.Set("RQ", day + " 09:00");
    head.Set("DWID", customer);
    head.Set("KHXM", PartnerName(customer));
    head.Set("JSDWID", maker);
    head.Set("YHHJ", PlainDecimal(customer_total));
    head.Set("CJHJ", PlainDecimal(maker_total));
    head.Set("HJJE", PlainDecimal(customer_total + maker_total));
    // The part lines' charge is the parts fee (CLF); the rest of the total is the repair fee.
    double parts = 0;
    for (int i = 1; i <= lines.GetCount(); ++i) parts += std::fabs(LeadingNumber(lines.GetItem(i).Get("JE")));
    head.Set("CLF", PlainDecimal(parts));
    head.Set("WXF", PlainDecimal(customer_total + maker_total - parts));
    head.Set("YHJS", PlainDecimal(customer_paid));
    head.Set("BCJS", "0");
    head.Set("ZHID", kCash);
    head.Set("KFID", kWarehouse);
    head.Set("MDID", session_->store_id);
    EXPECT_EQ(documents_->SaveDocument(head, lines, KindOptions("1"), RowSet(), RowSet(), "", {}), "");
    const std::string id = std::to_string(head.GetID());
    if (audit) AuditOrder(id, day);
    return id;
  }
  // A work order's typed part line as the editor stores it: `quantity` pieces of the part out of the
  // warehouse at `price`, the customer's to pay, costing the warehouse's stored cost.
  Row PartLine(const std::string& day, const char* warehouse, const char* part, double quantity,
               double price) {
    Row line;
    line.Set("KID", "1");
    line.Set("KFID", warehouse);
    line.Set("PJID", part);
    line.Set("SL", PlainDecimal(-quantity));
    line.Set("DJ", PlainDecimal(price));
    line.Set("JE", PlainDecimal(-quantity * price));
    line.Set("ZT", std::string(kCustomerSettlesText));
    line.Set("CBDJ", StockCost(warehouse, part));
    line.Set("RQ", day + " 09:00");
    return line;
  }
  std::string StockCost(const char* warehouse, const char* part) {
    return Value("select Price as v from pjkc where KFID=" + std::string(warehouse) + " and PJID=" + part);
  }
  void AuditOrder(const std::string& id, const std::string& day) {
    const Row head = documents_->GetHeadById(id);
    AuditArguments audit;
    audit.lines = documents_->QueryLines("select * from wxmx where DJID='" + id + "'");
    audit.document_id = id;
    audit.kind = "1";
    audit.partner = head.Get("DWID");
    audit.account = head.Get("ZHID");
    audit.warehouse = head.Get("KFID");
    audit.total = head.Get("YHHJ");
    audit.paid = head.Get("YHJS");
    audit.discount = head.Get("YHJE");
    audit.options = KindOptions("1");
    audit.settling_unit = head.Get("JSDWID");
    audit.unit_paid = head.Get("BCJS");
    audit.unit_total = head.Get("CJHJ");
    audit.time = day + " 18:00";
    audit.shown = &head;
    EXPECT_EQ(AuditDocument(*documents_, audit), "") << id;
  }

  // A goods document of the kind (2 purchase, 3 sale, 34 sales return) with one line, saved and audited
  // through the goods document controller: `quantity` pieces at `price`, `paid` of it now. The line is
  // the one the goods window builds: it costs the stock's price and carries the head's columns.
  std::string Goods(const std::string& kind, const std::string& day, const std::string& partner,
                    const std::string& part, double quantity, double price, double paid,
                    const char* warehouse = kWarehouse) {
    const DocumentTypeOptions options = KindOptions(kind);
    const bool incoming = DirectionOf(options) == "i";
    const double total = quantity * price;
    Row head;
    head.Set("BH", std::string(kAutoNumberText));
    head.Set("KID", kind);
    head.Set("RQ", day + " 10:00");
    head.Set("DWID", partner);
    head.Set("KHXM", partner.empty() ? std::string() : PartnerName(partner));
    head.Set("HJJE", PlainDecimal(incoming ? -total : total));
    head.Set("BCJS", PlainDecimal(incoming ? -paid : paid));
    head.Set("ZHID", kCash);
    head.Set("KFID", warehouse);
    head.Set("MDID", session_->store_id);
    Row line;
    line.Set("KFID", warehouse);
    line.Set("PJID", part);
    line.Set("SL", PlainDecimal(incoming ? quantity : -quantity));
    line.Set("DJ", PlainDecimal(price));
    line.Set("JE", PlainDecimal(total));
    line.Set("CBDJ", StockCost(warehouse, part.c_str()));
    line.Set("KID", kind);
    for (const char* key : {"RQ", "DWID", "ZHID", "YGID"}) line.Set(key, head.Get(key));
    RowSet lines;
    lines.Append(line);
    EXPECT_EQ(documents_->SaveDocument(head, lines, options, RowSet(), RowSet(), "", {}), "") << kind;
    const std::string id = std::to_string(head.GetID());
    GoodsDocumentController goods(*documents_, *gateway_);
    const GoodsAuditInput audit{id, documents_->GetHeadById(id), kCash, options};
    EXPECT_EQ(goods.Audit(audit, day + " 18:00"), "") << kind;
    return id;
  }

  // A receipt (kind 4) or payment (kind 5) as its window saves it: the partner's open documents listed,
  // the amount typed, and `settle` of it put against the documents named, by ID; what is left stays
  // unallocated. With `shown_stale` the documents show what they owed before another receipt settled
  // some of it (a window listed before that save), and the save is refused.
  void ReceiptOrPayment(const std::string& kind, const std::string& day, const std::string& partner,
                        double amount, const std::map<std::string, double>& settle, double shown_stale = 0) {
    ReceiptPaymentVoucherController voucher(*documents_, *gateway_);
    ReceiptPaymentSaveInput input;
    input.kind_id = kind;
    input.number = std::string(kAutoNumberText);
    input.date = day;
    input.partner_id = partner;
    input.partner_name = PartnerName(partner);
    input.staff_id = "8201";
    input.account_id = kCash;
    input.options = KindOptions(kind);
    input.operator_name = session_->staff_name;
    input.store_id = session_->store_id;
    input.now = day + " 11:00";
    input.amount = PlainDecimal(amount);
    input.rows = voucher.LoadOpenDocuments(partner, kind == "4");
    std::size_t settled = 0;
    for (AllocationRow& row : input.rows) {
      const auto found = settle.find(row.id.substr(0, row.id.find('|')));
      if (found == settle.end()) continue;
      row.settled = PlainDecimal(found->second);
      if (shown_stale != 0) row.open = PlainDecimal(FiniteLeadingNumber(row.open) + shown_stale);
      ++settled;
    }
    ASSERT_EQ(settled, settle.size()) << "not every document to settle is open";
    Row head;
    const ReceiptPaymentRefusal refused = voucher.Save(session_->data_service(), input, head);
    if (shown_stale != 0) {
      EXPECT_TRUE(refused.message.starts_with(kSettledMeanwhileText)) << refused.message;
      return;
    }
    ASSERT_FALSE(refused.Refused()) << refused.message;
  }

  // An income (7) or expense (21) voucher of one category line with the partner, paid in full from the
  // cash account.
  void IncomeOrExpense(const std::string& kind, const std::string& day, const std::string& partner,
                       const char* category, double amount) {
    IncomeExpenseVoucherController voucher(*documents_, *gateway_);
    IncomeExpenseSaveInput input;
    input.kind_id = kind;
    input.number = std::string(kAutoNumberText);
    input.date = day;
    input.partner_id = partner;
    input.partner_name = PartnerName(partner);
    input.staff_id = "8201";
    input.account_id = kCash;
    input.options = KindOptions(kind);
    input.operator_name = session_->staff_name;
    input.store_id = session_->store_id;
    input.now = day + " 12:00";
    input.settled = PlainDecimal(amount);
    input.total = PlainDecimal(amount);
    const std::string subject = category;
    input.lines = {VoucherLine{1, Value("select BH as v from kjkm where ID=" + subject),
                               Value("select MC as v from kjkm where ID=" + subject), PlainDecimal(amount),
                               "", subject}};
    Row head;
    double total = 0;
    const VoucherRefusal refused = voucher.Save(session_->data_service(), input, head, total);
    ASSERT_FALSE(refused.Refused()) << refused.message;
  }

  // A transfer (kind 38) of `amount` from one money account to another, saved as its window saves it.
  void Transfer(const std::string& day, const char* from, const char* to, double amount) {
    TransferVoucherController transfer(*documents_, *gateway_);
    TransferSaveInput input;
    input.kind_id = "38";
    input.number = std::string(kAutoNumberText);
    input.date = day;
    input.staff_id = "8201";
    input.account_id = from;
    input.account_name = Value("select MC as v from kjkm where ID=" + std::string(from));
    input.paid = PlainDecimal(amount);
    input.options = KindOptions("38");
    input.operator_name = session_->staff_name;
    input.store_id = session_->store_id;
    input.now = day + " 13:00";
    input.lines = {VoucherLine{1, Value("select BH as v from kjkm where ID=" + std::string(to)),
                               Value("select MC as v from kjkm where ID=" + std::string(to)),
                               PlainDecimal(amount), "", to}};
    Row head;
    double total = 0;
    const VoucherRefusal refused = transfer.Save(session_->data_service(), input, head, total);
    ASSERT_FALSE(refused.Refused()) << refused.message;
  }

  // The month's wage sheet of 300 from the cash account, one employee's line.
  void WageSheet() {
    Row head;
    head.Set("BH", "202606");
    head.Set("KID", "39");
    head.Set("RQ", "2026-06-25");
    head.Set("HJJE", "300");
    head.Set("BCJS", "300");
    head.Set("ZHID", kCash);
    head.Set("YGID", session_->staff_id);
    head.Set("SH", "3");
    head.Set("MDID", session_->store_id);
    const TextGrid grid = {
        {"", "", "JBGZ", "TC", "QTTC", "KQKK", "GZBZ", "JL", "KC", "BZ", "HJ", "WTCHJ", "YGID"},
        {"", "周会计", "300", "0", "0", "0", "0", "0", "0", "", "300", "300", "8201"}};
    ASSERT_EQ(SaveWageSheet(*documents_, head, grid, {}), "");
  }

  void BuildMonth() {
    // 6-02: an order of 100 unpaid; an order of 162, 99 the customer's (20 paid now) and 63 the maker's.
    order_a_ = Order("2026-06-02", kCustomerA, 100, 0);
    order_b_ = Order("2026-06-02", kCustomerA, 99, 20, kMaker, 63);
    // 6-03: the second customer's order paid in full; one of 80 left unaudited; a purchase of 5 valves
    // at 10, 20 paid.
    Order("2026-06-03", kCustomerB, 50, 50);
    Order("2026-06-03", kCustomerB, 80, 0, "", 0, false);
    Goods("2", "2026-06-03", kSupplier, kValve, 5, 10, 20);
    // 6-04: an order audited at 40, taken back, changed to 45 and audited again.
    order_c_ = Order("2026-06-04", kCustomerA, 40, 0);
    ASSERT_EQ(UnauditDocument(*documents_, order_c_, true), "");
    const Row shown = documents_->GetHeadById(order_c_);
    Row changed = shown;
    changed.Set("YHHJ", "45");
    changed.Set("HJJE", "45");
    changed.Set("WXF", "45");
    ASSERT_EQ(documents_->SaveDocument(changed, RowSet(), KindOptions("1"), RowSet(), RowSet(), "", {},
                                       {.head = &shown, .stored_head = &shown}),
              "");
    AuditOrder(order_c_, "2026-06-04");
    // 6-05: a sale of 2 filters at 25 (costing 6) to the first customer; 6-06 one comes back.
    sale_ = Goods("3", "2026-06-05", kCustomerA, kFilter, 2, 25, 0);
    Goods("34", "2026-06-06", kCustomerA, kFilter, 1, 25, 0);
    // 6-07: a sale made, audited and deleted.
    const std::string deleted = Goods("3", "2026-06-07", kCustomerB, kFilter, 1, 25, 0);
    std::vector<std::string> statements;
    ASSERT_EQ(DeleteDocument(*documents_, deleted, statements), "");
    // 6-10: the first customer pays 150 over four documents; 6-20 another 50 left unallocated.
    ReceiptOrPayment("4", "2026-06-10", kCustomerA, 150,
                     {{order_a_, 60}, {order_b_, 40}, {sale_, 30}, {order_c_, 20}});
    // A receipt typed in a window that listed the first order before the receipt above settled 60 of
    // it: refused, nothing stored.
    const int receipts = Count("wxsj where KID='4'");
    ReceiptOrPayment("4", "2026-06-11", kCustomerA, 40, {{order_a_, 40}}, 60);
    EXPECT_EQ(Count("wxsj where KID='4'"), receipts);
    ReceiptOrPayment("4", "2026-06-20", kCustomerA, 50, {});
    // 6-12: the supplier is paid 30 of the purchase.
    const std::string purchase =
        Value("select max(ID) as v from wxsj where KID='2' and DWID=" + std::string(kSupplier));
    ReceiptOrPayment("5", "2026-06-12", kSupplier, 30, {{purchase, 30}});
    // 6-15: scrap sold for 100, rent of 450 paid.
    IncomeOrExpense("7", "2026-06-15", kCustomerB, kScrap, 100);
    IncomeOrExpense("21", "2026-06-15", kSupplier, kRent, 450);
    // 6-16: 200 from the bank to the cash account.
    Transfer("2026-06-16", kBank, kCash, 200);
    // 6-17: an order of 60 for the second customer, unpaid, audited on the 19th: posted on that day.
    late_order_ = Order("2026-06-17", kCustomerB, 60, 0, "", 0, false);
    AuditOrder(late_order_, "2026-06-19");
    // 6-25: the wage sheet.
    WageSheet();
    // 6-26: the second customer's order of 120 fits 2 valves at 25 from the first warehouse and a filter
    // at 15 from the second, paid in full; 6-27 four filters bought into the second warehouse at 9, so
    // its cost is averaged.
    RowSet parts;
    parts.Append(PartLine("2026-06-26", kWarehouse, kValve, 2, 25));
    parts.Append(PartLine("2026-06-26", kWarehouse2, kFilter, 1, 15));
    order_parts_ = Order("2026-06-26", kCustomerB, 120, 120, "", 0, true, parts);
    Goods("2", "2026-06-27", kSupplier, kFilter, 4, 9, 0, kWarehouse2);
    // 6-29: a stock adjustment finds 2 more filters in the second warehouse.
    Goods("6", "2026-06-29", "", kFilter, 2, 7, 0, kWarehouse2);
    // 6-28: an order of one valve at 25, left unaudited, whose typed line is lent to the technician: the
    // loan takes the piece from the first warehouse to his, and the line keeps its quantity.
    RowSet lent;
    lent.Append(PartLine("2026-06-28", kWarehouse, kValve, 1, 25));
    const std::string lending = Order("2026-06-28", kCustomerB, 25, 0, "", 0, false, lent);
    const std::string line = Value("select ID as v from wxmx where DJID=" + lending);
    PartsStatus steps(
        *documents_, session_->layouts(),
        [](const std::string&, const std::string&) -> std::optional<std::string> {
          return "{DWID:\"0\",ZHID:\"\",KFID:\"" + std::string(kWarehouse) + "\",TOKFID:\"" +
                 std::string(kTechnicianStock) + "\",YGKFID:\"0\",'状态文本':\"已出库\"}";
        },
        false);
    ASSERT_EQ(steps.MakeStockDocumentsFromLines(
                  LeadingInteger(lending), "15", line,
                  "set TDWID = '4',S1='管理员',S2 = '2026-06-28 10:00' where ID = '" + line + "'", "", {},
                  "2026-06-28 10:00"),
              "");
  }

  // The partner's statement from `start` to the end of 2100: its lines.
  std::vector<PartnerStatementLine> Statement(const std::string& partner, const std::string& start) {
    PartnerStatementController statement(*session_);
    statement.Run({start, "2100-12-31 23:59", LeadingInteger(partner), 0});
    return statement.ShowPage(1).lines;
  }
  double Ledger(const std::string& partner) {
    return Number("select SUM(CASE WHEN ZHID='19' THEN JE+0 ELSE -(JE+0) END) as v from djfygl where DWID='" +
                  partner + "' and ZHID in ('19','101')");
  }
  // The postings on the account of the documents of the kinds dated in the period.
  double KindPostings(const char* account, const char* kinds, const Period& period) {
    return Number(
        "select SUM(djfygl.JE+0) as v from djfygl join wxsj on wxsj.ID=djfygl.DJID where djfygl.ZHID='" +
        std::string(account) + "' and wxsj.KID in (" + kinds + ") and wxsj.RQ between '" + period.first +
        "' and '" + period.last + " 23:59'");
  }
  // What the books charged the partners on the period's documents of the kinds: their postings on 19 and
  // 101, the money they paid with the documents and the discounts.
  double Charged(const char* kinds, const Period& period) {
    const std::string dated = " and wxsj.KID in (" + std::string(kinds) + ") and wxsj.RQ between '" +
                              period.first + "' and '" + period.last + " 23:59'";
    return Number(
               "select SUM(CASE WHEN djfygl.ZHID='101' THEN -(djfygl.JE+0) ELSE djfygl.JE+0 END) as v from "
               "djfygl join wxsj on wxsj.ID=djfygl.DJID where djfygl.ZHID in ('19','101','231')" +
               dated) +
           Number(
               "select SUM(sfkmx.JE+0) as v from sfkmx join wxsj on wxsj.ID=sfkmx.DJID where sfkmx.DWID>0" +
               dated);
  }
  // The money the account (every money account with "0") was posted on the documents dated from the
  // first to the last day.
  double MoneyPostings(const std::string& account, const std::string& first, const std::string& last) {
    return Number(
        "select SUM(djfygl.JE+0) as v from (djfygl join wxsj on wxsj.ID=djfygl.DJID) join kjkm on "
        "kjkm.ID=djfygl.ZHID where (kjkm.BH like '1001%' or kjkm.BH like '1002%')" +
        AccountIs(account) + " and wxsj.RQ between '" + first + "' and '" + last + " 23:59'");
  }
  // The account's postings of the documents dated before the moment.
  double AccountPostingsBefore(const std::string& account, const std::string& moment) {
    return Number(
        "select SUM(djfygl.JE+0) as v from (djfygl join wxsj on wxsj.ID=djfygl.DJID) join kjkm on "
        "kjkm.ID=djfygl.ZHID where (kjkm.BH like '1001%' or kjkm.BH like '1002%')" +
        AccountIs(account) + " and wxsj.RQ<'" + moment + "'");
  }
  // The account's opening balance as the account holds it.
  double AccountOpenings(const std::string& account) {
    return Number("select SUM(YE+0) as v from kjkm where (BH like '1001%' or BH like '1002%')" +
                  AccountIs(account, "ID"));
  }
  static std::string AccountIs(const std::string& account, const char* column = "djfygl.ZHID") {
    return account == "0" ? std::string() : " and " + std::string(column) + "='" + account + "'";
  }
  // The partner's balance over its postings on 19 and 101 that pass the condition.
  static constexpr const char* kDocumentDate = "IF(djfygl.DJID='qc',djfygl.RQ,wxsj.RQ)";
  double PartnerPostings(const std::string& partner, const std::string& condition) {
    return Number(
        "select SUM(CASE WHEN djfygl.ZHID='19' THEN djfygl.JE+0 ELSE -(djfygl.JE+0) END) as v from djfygl "
        "left "
        "join wxsj on djfygl.DJID<>'qc' and wxsj.ID=djfygl.DJID where djfygl.DWID='" +
        partner + "' and djfygl.ZHID in ('19','101') and " + condition);
  }

  // A day of the cash summary of June, dated by RQ.
  CashSummaryLine SummaryDay(const std::string& day) {
    CashSummaryController summary(*session_);
    summary.Search({"2026-06-01", "2026-06-30 23:59", "RQ", 0, 0, ""});
    const CashSummaryPage page = CashSummaryLines(summary.LoadPage(1).GetRows());
    for (const CashSummaryLine& line : page.lines)
      if (line.day == day) return line;
    ADD_FAILURE() << "no day " << day;
    return {};
  }

  static inline bool tried_ = false;
  static inline bool built_ = false;
  static inline std::string order_a_, order_b_, order_c_, sale_, order_parts_, late_order_;
  std::unique_ptr<DocumentService> documents_;
  std::unique_ptr<TableGateway> gateway_;
};

TEST_F(BooksReconciliationTest, EveryPartnersStatementOverAllDatesEndsAtItsBalanceAndItsPostings) {
  for (const char* partner : {kCustomerA, kCustomerB, kMaker, kSupplier}) {
    const std::vector<PartnerStatementLine> lines = Statement(partner, "1900-01-01");
    ASSERT_FALSE(lines.empty()) << partner;
    const double balance = Number("select YE as v from khsj where ID=" + std::string(partner));
    EXPECT_NEAR(LeadingNumber(lines.back().balance), balance, 0.005) << partner;
    EXPECT_NEAR(balance, Ledger(partner), 0.005) << partner;
    // Each row moves the balance by what it charged less what was paid and the discount.
    double running = 0;
    for (const PartnerStatementLine& line : lines) {
      running += LeadingNumber(line.amount) - LeadingNumber(line.payment) - LeadingNumber(line.discount);
      EXPECT_NEAR(LeadingNumber(line.balance), running, 0.005) << partner << " " << line.number;
    }
  }
  // The customer who paid by receipts: 100 + 99 + 45 + 50 - 25 owed less 20 paid at the order and 200
  // received.
  EXPECT_NEAR(LeadingNumber(Statement(kCustomerA, "1900-01-01").back().balance), 49, 0.005);
}

TEST_F(BooksReconciliationTest, AReceiptIsARowOfItsOwnDateAndAStatementFromAnyDayEndsTheSame) {
  const std::vector<PartnerStatementLine> lines = Statement(kCustomerA, "2026-06-01");
  std::vector<std::string> receipts;
  for (const PartnerStatementLine& line : lines)
    if (line.kind == "应收款单") receipts.push_back(line.date.substr(0, 10) + " " + line.payment);
  EXPECT_EQ(receipts, (std::vector<std::string>{"2026-06-10 150", "2026-06-20 50"}));
  // From the 11th: the receipt of the 10th is in the opening balance, as is every document before.
  const std::vector<PartnerStatementLine> later = Statement(kCustomerA, "2026-06-11");
  ASSERT_FALSE(later.empty());
  EXPECT_EQ(later.front().kind, "应收款单");
  EXPECT_EQ(later.back().balance, lines.back().balance);
  // The opening balance is a row of the second customer's statement.
  const std::vector<PartnerStatementLine> opened = Statement(kCustomerB, "1900-01-01");
  ASSERT_FALSE(opened.empty());
  EXPECT_EQ(opened.front().kind + " " + opened.front().balance, "期初 30.00");
}

TEST_F(BooksReconciliationTest, TheReceivablesListShowsTheBalancesTheStatementsEndAtAndItsRepairAgrees) {
  ReceivablesPayablesController receivables(*session_);
  ReceivablesFilter filter;
  filter.customers = true;
  filter.manufacturers = true;
  filter.balance = 3;
  const PartnerBalancePage page = PartnerBalanceLines(receivables.Search(filter).GetRows());
  int found = 0;
  for (const PartnerBalanceLine& line : page.lines) {
    for (const char* partner : {kCustomerA, kCustomerB, kMaker, kSupplier}) {
      if (line.id != partner) continue;
      ++found;
      const double listed = LeadingNumber(line.receivable) - LeadingNumber(line.payable);
      EXPECT_NEAR(listed, LeadingNumber(Statement(partner, "1900-01-01").back().balance), 0.005) << partner;
      EXPECT_EQ(receivables.RepairBalance(partner).verdict, kReceivablesCorrectText) << partner;
    }
  }
  EXPECT_EQ(found, 4);
}

TEST_F(BooksReconciliationTest, TheCashSummaryCountsEachShareOnceAndTheWageSheetAsMoneyPaidOut) {
  // The orders' day: what the partners were charged on their statements (customer and maker shares),
  // and received what was paid at the orders.
  const CashSummaryLine orders = SummaryDay("2026-06-02");
  EXPECT_NEAR(LeadingNumber(orders.receivable), 100 + 99 + 63, 0.005);
  EXPECT_NEAR(LeadingNumber(orders.received), 20, 0.005);
  // The wage sheet's day: nothing due to the company, its wage postings paid out.
  const CashSummaryLine wages = SummaryDay("2026-06-25");
  const double wage_postings = Number("select SUM(JE+0) as v from djfygl where ZHID='257' and KID='39'");
  EXPECT_NEAR(wage_postings, 300, 0.005);
  EXPECT_NEAR(LeadingNumber(wages.receivable), 0, 0.005);
  EXPECT_NEAR(LeadingNumber(wages.payable), -wage_postings, 0.005);
  EXPECT_NEAR(LeadingNumber(wages.paid), -wage_postings, 0.005);
  EXPECT_NEAR(LeadingNumber(wages.payments_open), 0, 0.005);
}

TEST_F(BooksReconciliationTest, TheCashSummaryOfEachAccountAndPeriodIsThatAccountsMoneyAndPostings) {
  for (const char* account : kMoneyAccounts) {
    for (const Period& period : kPeriods) {
      SCOPED_TRACE(std::string(account) + " " + period.first + ".." + period.last);
      const std::string last = std::string(period.last) + " 23:59";
      CashSummaryController summary(*session_);
      summary.Search({period.first, last, "RQ", LeadingInteger(account), 0, ""});
      const CashSummaryPage page = CashSummaryLines(summary.LoadPage(1).GetRows());
      double money = 0;
      for (const CashSummaryLine& day : page.lines) {
        EXPECT_TRUE(day.day >= period.first && day.day <= period.last) << day.day;
        const double moved = LeadingNumber(day.received) + LeadingNumber(day.paid);
        // The day handed to the cash detail lists the lines the summary counted.
        CashDetailController detail(*session_);
        detail.Search({period.first, last, "RQ", LeadingInteger(account), 0, day.day});
        std::string error;
        const CashDetailPage lines = CashDetailLines(detail.LoadPage(1, error).GetRows(), 0);
        EXPECT_EQ(error, "");
        EXPECT_NEAR(LeadingNumber(lines.total), moved, 0.005) << day.day;
        EXPECT_NEAR(moved, MoneyPostings(account, day.day, day.day), 0.005) << day.day;
        money += moved;
      }
      EXPECT_NEAR(LeadingNumber(page.totals.received) + LeadingNumber(page.totals.paid), money, 0.005);
      EXPECT_NEAR(money, MoneyPostings(account, period.first, period.last), 0.005);
    }
  }
  // The transfer's day: the bank paid 200 and received nothing, the cash account received it; over every
  // account the two lines are both there.
  const struct {
    const char* account;
    double received, paid;
  } transfer_day[] = {{kBank, 0, -200}, {kCash, 200, 0}, {"0", 200, -200}};
  for (const auto& c : transfer_day) {
    CashSummaryController summary(*session_);
    summary.Search({"2026-06-16", "2026-06-16 23:59", "RQ", LeadingInteger(c.account), 0, ""});
    const CashSummaryPage page = CashSummaryLines(summary.LoadPage(1).GetRows());
    EXPECT_EQ(page.lines.size(), 1u) << c.account;
    EXPECT_NEAR(LeadingNumber(page.totals.received), c.received, 0.005) << c.account;
    EXPECT_NEAR(LeadingNumber(page.totals.paid), c.paid, 0.005) << c.account;
  }
  // An order with no money line is the account's its head names: 60 to receive on the 17th, in cash.
  CashSummaryController cash(*session_);
  cash.Search({"2026-06-17", "2026-06-17 23:59", "RQ", LeadingInteger(kCash), 0, ""});
  const CashSummaryPage order_day = CashSummaryLines(cash.LoadPage(1).GetRows());
  EXPECT_NEAR(LeadingNumber(order_day.totals.receivable), 60, 0.005);
  EXPECT_NEAR(LeadingNumber(order_day.totals.received), 0, 0.005);
}

TEST_F(BooksReconciliationTest, TheCashDetailOfEachAccountAndPeriodListsItsMoneyAndItsBalances) {
  for (const char* account : kMoneyAccounts) {
    for (const Period& period : kPeriods) {
      SCOPED_TRACE(std::string(account) + " " + period.first + ".." + period.last);
      CashDetailController detail(*session_);
      detail.Search(
          {period.first, std::string(period.last) + " 23:59", "RQ", LeadingInteger(account), 0, ""});
      std::string error;
      const RowSet rows = detail.LoadPage(1, error).GetRows();
      ASSERT_EQ(error, "");
      double listed = 0;
      for (int i = 1; i <= rows.GetCount(); ++i) listed += FiniteLeadingNumber(rows.GetItem(i).Get("JE"));
      EXPECT_NEAR(listed, MoneyPostings(account, period.first, period.last), 0.005);
      // 期初金额 and 合计 stay the openings and the openings plus the lines, whatever the dates.
      const double openings = AccountOpenings(account);
      EXPECT_NEAR(detail.opening(), openings, 0.005);
      EXPECT_NEAR(LeadingNumber(CashDetailLines(rows, detail.opening()).total), openings + listed, 0.005);
      // Beside them, the account's balance the morning of the first day and the evening of the last, its
      // documents dated as the report dates them.
      const CashDetailBalances& balances = detail.balances();
      const double before = openings + AccountPostingsBefore(account, period.first);
      const double after = openings + AccountPostingsBefore(account, std::string(period.last) + " 23:59:59");
      EXPECT_NEAR(balances.before, before, 0.005);
      EXPECT_NEAR(balances.after, after, 0.005);
      EXPECT_EQ(CashDetailBalanceText(balances), std::string(period.first) + " 前余额：" +
                                                     FormatFixed(before, 2) + "    " + period.last +
                                                     " 末余额：" + FormatFixed(after, 2));
    }
  }
  // By hand: the bank held its opening of 1000 until the transfer's day and 800 from its evening.
  CashDetailController bank(*session_);
  bank.Search({"2026-06-16", "2026-06-16 23:59", "RQ", LeadingInteger(kBank), 0, ""});
  EXPECT_NEAR(bank.balances().before, 1000, 0.005);
  EXPECT_NEAR(bank.balances().after, 800, 0.005);
  bank.Search({"2026-06-17", "2026-06-30 23:59", "RQ", LeadingInteger(kBank), 0, ""});
  EXPECT_NEAR(bank.balances().before, 800, 0.005);
  EXPECT_NEAR(bank.opening(), 1000, 0.005);
}

TEST_F(BooksReconciliationTest, BothPartnerStatementsOpenAtThePostingsBeforeTheirFirstDayOnTheBasisTheySay) {
  constexpr const char* kFirstDays[] = {"2026-06-01", "2026-06-11", "2026-06-18", "2026-06-20"};
  for (const char* partner : {kCustomerA, kCustomerB, kMaker, kSupplier}) {
    for (const char* first : kFirstDays) {
      SCOPED_TRACE(std::string(partner) + " from " + first);
      // 应收应付管理 dates each posting by its own date.
      ReceivablesPayablesController receivables(*session_);
      const vz::Statement posted = receivables.LoadStatement(partner, first, "2026-06-30");
      ASSERT_EQ(posted.error, "");
      EXPECT_NEAR(posted.opening, PartnerPostings(partner, "djfygl.RQ<'" + std::string(first) + "'"), 0.005);
      // Each ends at the postings up to the last day on its own basis.
      const double end = PartnerPostings(partner, "djfygl.RQ<='2026-06-30 23:59'");
      EXPECT_NEAR(posted.lines.empty() ? posted.opening : LeadingNumber(posted.lines.back().balance), end,
                  0.005);
      // 往来对帐表 dates them by their document, and says so with its opening.
      PartnerStatementController statement(*session_);
      statement.Run({first, "2026-06-30 23:59", LeadingInteger(partner), 0});
      const double opening = PartnerPostings(partner, std::string(kDocumentDate) + "<'" + first + "'");
      EXPECT_NEAR(statement.opening(), opening, 0.005);
      EXPECT_EQ(PartnerStatementBasisText(statement.opening()),
                "按单据日期，此前余额：" + FormatFixed(opening, 2));
      const std::vector<PartnerStatementLine> lines = statement.ShowPage(1).lines;
      EXPECT_NEAR(lines.empty() ? statement.opening() : LeadingNumber(lines.back().balance),
                  PartnerPostings(partner, std::string(kDocumentDate) + "<='2026-06-30 23:59'"), 0.005);
    }
  }
  // The order of the 17th audited on the 19th: from the 18th it is a line of 应收应付管理 and part of
  // 往来对帐表's opening, so the two open 60 apart and end together.
  ReceivablesPayablesController receivables(*session_);
  const vz::Statement posted = receivables.LoadStatement(kCustomerB, "2026-06-18", "2026-06-30");
  PartnerStatementController statement(*session_);
  statement.Run({"2026-06-18", "2026-06-30 23:59", LeadingInteger(kCustomerB), 0});
  EXPECT_NEAR(statement.opening() - posted.opening, 60, 0.005);
}

TEST_F(BooksReconciliationTest, TheBusinessSummaryIsThePostingsOfTheAuditedDocumentsAndItsDetailsNet) {
  // Over each period, its documents dated in it: the figures are their postings.
  for (const Period& period : kPeriods) {
    SCOPED_TRACE(std::string(period.first) + ".." + period.last);
    const auto day = [](const char* text, int from) { return static_cast<int>(LeadingInteger(text + from)); };
    const BusinessSummaryPeriod range =
        BusinessSummaryRangePeriod(2026, 6, day(period.first, 8), 2026, 6, day(period.last, 8));
    BusinessSummaryController summary(*session_);
    const BusinessSummaryResult result = summary.Compute(range, 0, "RQ");
    ASSERT_TRUE(result.errors.empty());
    const BusinessSummaryFigures& f = result.figures;
    EXPECT_NEAR(f.repair_revenue, Charged("'1'", period), 0.005);
    EXPECT_NEAR(f.sales_revenue, Charged("'3','34'", period), 0.005);
    EXPECT_NEAR(f.wages_paid, KindPostings("257", "'39'", period), 0.005);
    EXPECT_NEAR(f.daily_income, KindPostings(kScrap, "'7'", period), 0.005);
    EXPECT_NEAR(std::fabs(f.daily_expense), KindPostings(kRent, "'21'", period), 0.005);
    // Each figure with a subject is the net of the documents the account detail lists behind it.
    const std::pair<const char*, double> subjects[] = {{"6001001", f.repair_revenue},
                                                       {"6001002", f.sales_revenue},
                                                       {"6401002", f.sales_parts_cost},
                                                       {"6051", f.daily_income},
                                                       {"6402", f.daily_expense}};
    for (const auto& [subject, figure] : subjects) {
      AccountDetailController detail(*session_);
      detail.Open({subject, range.from, range.to, 0}, "RQ");
      const AccountDetailPage page = AccountDetailLines(detail.LoadPage(1).GetRows(), subject, "");
      EXPECT_NEAR(std::fabs(page.total), std::fabs(figure), 0.005) << subject;
    }

    // 日常收支列表's 支出 is the expense vouchers' categories and the discounts (优惠, 6402001); the
    // summary's daily expense leaves the discounts out, as its caption says.
    DailyIncomeExpenseController daily(*session_);
    daily.Run(period.first, std::string(period.last) + " 23:59", 0);
    double expense = 0, discounts = 0;
    for (const DailyIncomeExpenseLine& line : daily.ShowPage(1).lines) {
      if (line.heading) continue;
      if (line.number.starts_with("6402")) expense += LeadingNumber(line.amount);
      if (line.number == "6402001") discounts += LeadingNumber(line.amount);
    }
    EXPECT_NEAR(expense - discounts, std::fabs(f.daily_expense), 0.005);
  }
  BusinessSummaryController summary(*session_);
  const BusinessSummaryPeriod june = BusinessSummaryMonthPeriod("2026", "6");
  const BusinessSummaryResult result = summary.Compute(june, 0, "RQ");
  ASSERT_TRUE(result.errors.empty());
  const BusinessSummaryFigures& f = result.figures;
  const Period month = kPeriods[0];
  const auto postings = [&](const char* account, const char* kinds) {
    return KindPostings(account, kinds, month);
  };
  // By hand: the unaudited order of 80 is not in the books, so not in the repair revenue.
  EXPECT_NEAR(f.repair_revenue, 100 + 162 + 50 + 45 + 60 + 120, 0.005);
  // The sales less the return, in revenue and in parts cost.
  const double returned = Number("select SUM(HJJE) as v from wxsj where KID='34' and SH='3'");
  EXPECT_NEAR(returned, -25, 0.005);
  EXPECT_NEAR(f.sales_revenue, postings("213", "'3'") + returned, 0.005);
  const double returned_cost =
      Number("select SUM(CBDJ*SL) as v from wxmx join wxsj on wxsj.ID=wxmx.DJID where wxsj.KID='34'");
  EXPECT_NEAR(f.sales_parts_cost, postings("39", "'3'") + returned_cost, 0.005);
}

// The month's stock, worked out by hand: each part's pieces in each warehouse now and at the opening.
struct StockCase {
  const char* part;
  const char* warehouse;
  double opening;
  double now;
  int ledger_kind = kLedgerCompanyNewParts;
};
constexpr StockCase kStockCases[] = {
    // Valves: 5 bought, 2 fitted by the order of the 26th, 1 lent to the technician.
    {kValve, kWarehouse, 20, 22},
    // Filters: 2 sold, 1 back, and the deleted sale's piece given back with it.
    {kFilter, kWarehouse, 20, 19},
    {kValve, kWarehouse2, 10, 10},
    // 1 fitted by the order of the 26th, 4 bought, 2 found by the adjustment.
    {kFilter, kWarehouse2, 8, 13},
    // The valve lent.
    {kValve, kTechnicianStock, 0, 1, kLedgerStaffNewParts},
};

TEST_F(BooksReconciliationTest, EachPartsLedgerIsItsStockRowLessItsOpeningStock) {
  const auto moved = [&](const std::string& part, const std::string& warehouse,
                         int kind = kLedgerCompanyNewParts) {
    const RowSet moves = session_->data_service().SelectRows(
        BuildStockLedgerQuery({part, warehouse, kind, "1900-01-01", "2100-12-31 23:59"}));
    double sum = 0;
    for (int i = 1; i <= moves.GetCount(); ++i) sum += FiniteLeadingNumber(moves.GetItem(i).Get("SL"));
    return sum;
  };
  std::map<std::string, double> opening, stock;
  for (const StockCase& c : kStockCases) {
    const double now = Number("select Qty as v from pjkc where PJID=" + std::string(c.part) +
                              " and KFID=" + std::string(c.warehouse));
    EXPECT_NEAR(now, c.now, 0.0001) << c.part << " in " << c.warehouse;
    EXPECT_NEAR(moved(c.part, c.warehouse, c.ledger_kind), now - c.opening, 0.0001)
        << c.part << " in " << c.warehouse;
    if (c.ledger_kind != kLedgerCompanyNewParts) continue;
    opening[c.part] += c.opening;
    stock[c.part] += now;
  }
  // Over every company warehouse at once.
  for (const auto& [part, now] : stock) EXPECT_NEAR(moved(part, ""), now - opening[part], 0.0001) << part;
}

TEST_F(BooksReconciliationTest, TheBookStockListIsItsStockRowsPiecesAndTheirValueAtTheStoredCost) {
  // In each warehouse and over both: each part's row holds its stock rows' pieces, and the list's totals
  // (新件合计, 金额合计 at 库存成本价) with the footer's parts out of use are the stock rows' pieces and
  // pieces at each row's stored cost.
  for (const char* warehouse : {"", kWarehouse, kWarehouse2}) {
    SCOPED_TRACE(warehouse);
    std::vector<StockSearchField> fields = {{"BH", "RC-", ""}};
    if (*warehouse) fields.push_back({"KFID", "对帐仓", warehouse});
    const RowSet rows =
        session_->data_service().SelectRows(BuildStockListQuery(kBookStockMode, fields, StockDisplay::kAll));
    ASSERT_EQ(rows.GetCount(), 2);
    const std::string in = *warehouse ? std::string(warehouse) : std::string(kWarehouse) + "," + kWarehouse2;
    StockPageTotals totals;
    for (int i = 1; i <= rows.GetCount(); ++i) {
      const Row row = rows.GetItem(i);
      const std::vector<std::string> cells = StockListCells(kBookStockMode, row, kStockCostMode, "", totals);
      EXPECT_NEAR(
          LeadingNumber(cells[8]),
          Number("select SUM(Qty) as v from pjkc where PJID=" + row.Get("ID") + " and KFID in (" + in + ")"),
          0.0001)
          << row.Get("BH");
    }
    StockPageTotals out_of_use;
    const RowSet retired = session_->data_service().SelectRows(
        BuildOutOfUseStockQuery(kBookStockMode, fields, StockDisplay::kAll));
    for (int i = 1; i <= retired.GetCount(); ++i)
      (void)StockListCells(kBookStockMode, retired.GetItem(i), kStockCostMode, "", out_of_use);
    const auto books = [&](const char* what, const std::string& parts) {
      return Number(std::string("select SUM(") + what + ") as v from pjkc where PJID in (" + parts +
                    ") and KFID in (" + in + ")");
    };
    const std::string in_use = std::string(kValve) + "," + kFilter;
    EXPECT_NEAR(totals.new_parts, books("Qty", in_use), 0.0001);
    EXPECT_NEAR(totals.amount, books("Qty*Price", in_use), 0.005);
    EXPECT_NEAR(out_of_use.new_parts, books("Qty", kRetired), 0.0001);
    EXPECT_NEAR(out_of_use.amount, books("Qty*Price", kRetired), 0.005);
    const std::string footer =
        StockFooterHtml("<table><tr></tr></table>", kBookStockMode, totals, out_of_use);
    EXPECT_NE(footer.find("新件合计：" + FormatFixed(totals.new_parts, 2)), std::string::npos) << footer;
    EXPECT_NE(footer.find("金额合计：" + FormatFixed(totals.amount, 2)), std::string::npos) << footer;
    EXPECT_EQ(footer.find(kOutOfUseStockText) != std::string::npos, out_of_use.new_parts != 0) << footer;
  }
  // By hand: the retired part's 5 pieces at 50 in the first warehouse complete its 金额合计.
  EXPECT_NEAR(Number("select SUM(Qty*Price) as v from pjkc where PJID=9523 and KFID=9511"), 250, 0.005);
  // By hand: 22 + 19 + 10 + 13 pieces in the company's warehouses (the lent valve is the technician's
  // stock, in his list); the second warehouse's filters averaged over the purchase: (7 × 7 + 4 × 9) / 11,
  // the adjustment's pieces found at that cost.
  EXPECT_EQ(StockCost(kWarehouse2, kFilter), "7.7273");
  EXPECT_NEAR(Number("select SUM(Qty) as v from pjkc where PJID in (9521,9522) and KFID in (9511,9512)"), 64,
              0.0001);
  // 员工库存清单 holds the technician's stock row: the valve lent.
  const RowSet staff = session_->data_service().SelectRows(
      BuildStockListQuery(kStaffStockMode, {{"BH", "RC-", ""}}, StockDisplay::kAll));
  StockPageTotals held;
  for (int i = 1; i <= staff.GetCount(); ++i)
    (void)StockListCells(kStaffStockMode, staff.GetItem(i), "", "", held);
  EXPECT_NEAR(held.new_parts, Number("select Qty as v from pjkc where PJID=9521 and KFID=9513"), 0.0001);
  EXPECT_NEAR(held.new_parts, 1, 0.0001);
}

// A goods report of the key over the dates, in the warehouse (empty: every one): its rows by part code
// ({pieces, amount}) and the page total.
// June's documents, by their date.
const std::string kJune = " and RQ between '2026-06-01' and '2026-06-30 23:59'";

struct GoodsReportRows {
  std::map<std::string, std::pair<double, double>> parts;
  double total = 0;
};

TEST_F(BooksReconciliationTest, TheGoodsReportsCountTheLinesTheLedgerAndTheOrdersCount) {
  const auto report = [&](const char* key, const std::string& from, const std::string& to,
                          const std::string& warehouse, const std::string& partner = "") {
    StatReport engine(session_->data_service());
    engine.Init(key, {});
    engine.Search({{"RQ", from, ""},
                   {"RQ1", to, ""},
                   {"KFID", "", warehouse},
                   {"PJID", "", ""},
                   {"PJFL", "", ""},
                   {"DWID", partner.empty() ? "" : PartnerName(partner), partner}},
                  500);
    const StatReportPage page = engine.LoadPage(1);
    EXPECT_EQ(page.error, "") << key;
    const std::vector<std::string>& keys = engine.definition().column_keys;
    const auto column = [&keys](std::string_view name) {
      return std::size_t(std::find(keys.begin(), keys.end(), name) - keys.begin());
    };
    GoodsReportRows rows;
    for (const std::vector<std::string>& cells : page.rows) {
      auto& [pieces, amount] = rows.parts[cells[column("PJBH")]];
      pieces += FiniteLeadingNumber(cells[column("SL")]);
      amount += FiniteLeadingNumber(cells[column("JE")]);
    }
    rows.total = page.total;
    return rows;
  };
  const std::map<std::string, std::string> codes = {{kValve, "RC-VALVE"}, {kFilter, "RC-FILTER"}};
  // 货品物料往来汇总表 over all dates, warehouse by warehouse: each part's pieces are what its stock row
  // moved since the opening (a part with no line there has no row).
  for (const StockCase& c : kStockCases) {
    const GoodsReportRows flow = report("hpwlhz", "1900-01-01", "2100-12-31", c.warehouse);
    const auto found = flow.parts.find(codes.at(c.part));
    EXPECT_NEAR(found == flow.parts.end() ? 0 : found->second.first, c.now - c.opening, 0.0001)
        << c.part << " in " << c.warehouse;
  }
  // Over each period, warehouse by warehouse: each part's pieces are what the stock ledger moves over
  // the same days.
  for (const Period& period : kPeriods) {
    for (const StockCase& c : kStockCases) {
      SCOPED_TRACE(std::string(period.first) + ".." + period.last + " " + c.part + " in " + c.warehouse);
      const GoodsReportRows flow = report("hpwlhz", period.first, period.last, c.warehouse);
      const auto found = flow.parts.find(codes.at(c.part));
      const RowSet moves = session_->data_service().SelectRows(BuildStockLedgerQuery(
          {c.part, c.warehouse, c.ledger_kind, period.first, std::string(period.last) + " 23:59"}));
      double moved = 0;
      for (int i = 1; i <= moves.GetCount(); ++i) moved += FiniteLeadingNumber(moves.GetItem(i).Get("SL"));
      EXPECT_NEAR(found == flow.parts.end() ? 0 : found->second.first, moved, 0.0001);
    }
  }
  // 销售汇总表 for one partner: that partner's sales as posted to sales income.
  for (const char* partner : {kCustomerA, kCustomerB}) {
    const GoodsReportRows sold = report("xsdhz", "2026-06-01", "2026-06-30", "", partner);
    EXPECT_NEAR(sold.total,
                Number("select SUM(djfygl.JE+0) as v from djfygl join wxsj on wxsj.ID=djfygl.DJID where "
                       "djfygl.ZHID='213' and wxsj.KID='3' and wxsj.DWID='" +
                       std::string(partner) + "' and wxsj.RQ between '2026-06-01' and '2026-06-30 23:59'"),
                0.005)
        << partner;
  }

  // 维修材料与备件汇总 over June: the pieces the orders charge for by the part-line rule (the lent valve is
  // charged, its loan moved it), and the orders' parts fees (CLF), audited or not, as its caption says.
  const GoodsReportRows fitted = report("wxdhz", "2026-06-01", "2026-06-30", "");
  const RowSet lines = session_->data_service().SelectRows(
      "select wxmx.* from wxmx join wxsj on wxsj.ID=wxmx.DJID where wxsj.KID='1' and "
      "wxmx.PJID in (9521,9522) and wxsj.RQ between '2026-06-01' and '2026-06-30 23:59'");
  std::map<std::string, double> charged;
  for (int i = 1; i <= lines.GetCount(); ++i)
    charged[lines.GetItem(i).Get("PJID")] += PartLineChargedQuantity(lines.GetItem(i));
  for (const char* part : {kValve, kFilter}) {
    ASSERT_EQ(fitted.parts.count(codes.at(part)), 1u) << part;
    EXPECT_NEAR(fitted.parts.at(codes.at(part)).first, charged[part], 0.0001) << part;
  }
  EXPECT_NEAR(fitted.parts.at("RC-VALVE").first, 3, 0.0001);
  EXPECT_NEAR(fitted.total, Number("select SUM(CLF) as v from wxsj where KID='1'" + kJune), 0.005);
  EXPECT_NEAR(fitted.total, 50 + 15 + 25, 0.005);

  // 销售汇总表 counts the sales as stored, not less the returns: the business summary's sales revenue is
  // its total less the return, as the report's caption says.
  const GoodsReportRows sales = report("xsdhz", "2026-06-01", "2026-06-30", "");
  BusinessSummaryController summary(*session_);
  const BusinessSummaryResult result = summary.Compute(BusinessSummaryMonthPeriod("2026", "6"), 0, "RQ");
  const double returned = Number("select SUM(HJJE) as v from wxsj where KID='34' and SH='3'" + kJune);
  EXPECT_NEAR(sales.total + returned, result.figures.sales_revenue, 0.005);
  EXPECT_NE(GetReportDefinition("xsdhz").counts_text.find("不减销售退货"), std::string::npos);
}

TEST_F(BooksReconciliationTest, TheWorkOrderStatisticsAreTheRepairRevenueWithTheUnauditedOrders) {
  // 维修工单统计's 合计费 counts every order of the range whatever its audit state, as its caption says: the
  // business summary's repair revenue and the one order left unaudited.
  WorkOrderStatsFilter filter;
  filter.start = *ParseDateTime("2026-06-01");
  filter.end = *ParseDateTime("2026-06-30");
  const WorkOrderStatsResult stats = RunWorkOrderStats(session_->data_service(), filter);
  ASSERT_EQ(stats.error, "");
  ASSERT_FALSE(stats.totals.empty());
  BusinessSummaryController summary(*session_);
  const BusinessSummaryResult result = summary.Compute(BusinessSummaryMonthPeriod("2026", "6"), 0, "RQ");
  const double unaudited =
      Number("select SUM(HJJE) as v from wxsj where KID='1' and ifnull(SH,'')<>'3'" + kJune);
  EXPECT_NEAR(unaudited, 80 + 25, 0.005);
  EXPECT_NEAR(LeadingNumber(stats.totals[4]), result.figures.repair_revenue + unaudited, 0.005);
  EXPECT_NE(std::string(kWorkOrderStatsCountsText).find("不论审核"), std::string::npos);
}

}  // namespace
}  // namespace vz
