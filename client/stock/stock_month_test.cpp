// One part's month in one company warehouse, end to end against the built host and a fresh company
// database: an opening balance, a purchase, a work order taking parts, a lend to a technician and part
// of it returned, a stock-take with its adjustment, and a purchase taken over from a request, saved and
// then deleted. Afterwards
// the stock row, the book stock list and the part's ledger hold the quantities and amounts worked out
// by hand below.
#include <QCheckBox>
#include <QPushButton>

#include <string>
#include <vector>

#include "client/data/data_service.h"
#include "client/documents/document_service.h"
#include "client/documents/layout_text.h"
#include "client/documents/table_gateway.h"
#include "client/documents/unaudit_delete.h"
#include "client/shell/desk_session.h"
#include "client/stock/goods_document_test_fixture.h"
#include "client/stock/opening_balance_controller.h"
#include "client/stock/stock_ledger_controller.h"
#include "client/stock/stock_list_query.h"
#include "client/stock/stock_take_controller.h"

namespace vz {
namespace {

class StockMonthTest : public stock_testing::GoodsDocumentFixture {
 protected:
  void SetUp() override {
    GoodsDocumentFixture::SetUp();
    if (HasFatalFailure()) return;
    // The part of the month (sale price 15, purchase price 10), 李四's own warehouse and a request for 4
    // pieces that a purchase will take over.
    for (const char* sql :
         {"insert into pjsj (ID, BH, MC, JHJ, XSJ) values (650, 'P50', '冷凝器', '10', '15')",
          "insert into kfsj (ID, BH, MC, SX1, SX2, SXYGID) values (7003, 'K03', '李四库', '1', '0', '901')",
          "insert into wxsj (ID, KID, NO, BH, SH, DWID) values (9350, '31', 1, 'QJ-M1', '1', '901')",
          "insert into wxmx (ID, DJID, KID, BH, RQ, PJID, SL, XSL, TYSL) values "
          "(9450, 9350, '31', 'QJ-M1', NOW(), 650, 0, 4, 0)"}) {
      MysqlConnection db;
      ASSERT_TRUE(host_->Connect(db) && db.Execute(sql)) << sql;
    }
  }

  Row StockRow(const char* warehouse) {
    return session_->data_service().SelectRow(
        std::string("select Qty, Price from pjkc where PJID='650' and KFID='") + warehouse + "'");
  }
  // A new goods document of the kind: its warehouses and salesman, one line of the part, saved.
  std::string SaveDocument(const std::string& kind, const char* from, const char* to, const char* quantity,
                           const char* price) {
    GoodsDocumentWindow* window = NewDocument(kind);
    if (window == nullptr) return "";
    const auto name = [](const char* warehouse) {
      return std::string(warehouse) == "7003" ? "李四库" : "主仓";
    };
    SetField(*window, "KFID", from, name(from));
    if (to != nullptr) SetField(*window, "TOKFID", to, name(to));
    if (window->HeadPanel().FindField("YGID") > 0) SetField(*window, "YGID", "901", "李四");
    TypeLine(*window, 1, "P50", quantity, price);
    Press(*window, "save");
    return window->DocumentId();
  }
};

TEST_F(StockMonthTest, StockListLedgerAndStockRowAgreeWithTheMonthWorkedOutByHand) {
  // Opening balance: 10 pieces at 8.
  OpeningBalanceController opening(session_->data_service(), GetTableGateway());
  OpeningEditorState state = opening.PartStep("650", "7001");
  ASSERT_TRUE(state.editable);
  OpeningEntry entry;
  entry.warehouse_id = "7001";
  entry.new_parts = "10";
  entry.old_parts = "0";
  entry.cost = "8";
  ASSERT_EQ(opening.Save(OpeningMode::kPart, entry, state.row, "1", "", "2026-12-01"), "");

  // A purchase of 5 at 10.
  ASSERT_NE(SaveDocument("2", "7001", nullptr, "5", "10"), "");

  // A work order takes 2 from the warehouse, as the work-order editor saves its part lines.
  DocumentService documents(session_->data_client());
  DocumentTypeOptions order_options;
  (void)session_->layouts().GetLayoutText("wxsj", &order_options);
  Row order;
  order.Set("BH", "[自动]");
  order.Set("KID", "1");
  order.Set("KFID", "7001");
  order.Set("RQ", FormatDateText(LastDateTime(), 2));
  Row taken;
  taken.Set("KID", "1");
  taken.Set("PJID", "650");
  taken.Set("KFID", "7001");
  taken.Set("SL", "-2");
  taken.Set("DJ", "15");
  taken.Set("RQ", order.Get("RQ"));
  RowSet order_lines;
  order_lines.Append(taken);
  ASSERT_EQ(documents.SaveDocument(order, order_lines, order_options, RowSet(), RowSet(), "", {}), "");

  // 李四 borrows 3 and brings 1 back.
  ASSERT_NE(SaveDocument("15", "7001", "7003", "3", "10"), "");
  ASSERT_NE(SaveDocument("16", "7003", "7001", "1", "10"), "");

  // The stock-take counts 10 where the book says 11; its adjustment takes 1 away.
  StockTakeController stock_take(session_->data_service(), documents);
  const std::string today = FormatDateText(LastDateTime(), 0);
  ASSERT_EQ(stock_take.Begin("2026-12-20 10:00:1", "7001", today, {"", "管理员"}, today), "");
  ASSERT_EQ(stock_take.Count({"650", "11", "10", "-1"}, "2026-12-20 10:00:1", "7001", today, {"", "管理员"}),
            "");
  std::string prefill;
  ASSERT_EQ(stock_take.AdjustmentPrefill({"650"}, "7001", prefill), "");
  SetWindowParam(kGoodsPrefillParam, prefill);
  GoodsDocumentWindow* adjustment = Open("6");
  ASSERT_NE(adjustment, nullptr);
  SetField(*adjustment, "YGID", "901", "李四");
  Press(*adjustment, "save");
  ASSERT_NE(adjustment->DocumentId(), "");

  // A purchase of 4 at 12 that takes over the request's line, saved and deleted again.
  GoodsDocumentWindow* referring = NewDocument("2");
  ASSERT_NE(referring, nullptr);
  dialogs.ModalWindow(QStringLiteral("引用单据"), [](ui::Window& list) {
    list.Find<QCheckBox>(QStringLiteral("选择框全选"))->click();
    list.Find<QPushButton>(QStringLiteral("选择超级按钮"))->click();
  });
  ASSERT_TRUE(ui::TriggerMenuItem(referring, QStringLiteral("单据"), QStringLiteral("引用单据")));
  ASSERT_EQ(PartOf(*referring, 1), "650");
  ASSERT_TRUE(
      ui::EditCell(GridOf(*referring), 1, Column(*referring, QStringLiteral("单价")), QStringLiteral("12")));
  Press(*referring, "save");
  const std::string deleted = referring->DocumentId();
  ASSERT_NE(deleted, "");
  ASSERT_EQ(Value("select TYDID from wxmx where DJID=" + deleted, "TYDID"), "9450");
  ASSERT_DOUBLE_EQ(LeadingNumber(StockRow("7001").Get("Qty")), 14);
  ASSERT_EQ(StockRow("7001").Get("Price"), "9.6191");
  std::vector<std::string> statements;
  ASSERT_EQ(DeleteDocument(documents, deleted, statements), "");

  // 10 + 5 − 2 − 3 + 1 − 1 + 4 − 4 pieces stay in the warehouse.
  const Row warehouse = StockRow("7001");
  EXPECT_DOUBLE_EQ(LeadingNumber(warehouse.Get("Qty")), 10);
  // Only purchases average the cost: (10 × 8 + 5 × 10) / 15 = 8.6667, later (10 × 8.6667 + 4 × 12) / 14
  // = 9.6191; the delete takes the 4 pieces back out of the average: (14 × 9.6191 − 4 × 12) / 10.
  EXPECT_EQ(warehouse.Get("Price"), "8.6667");
  // 3 lent, 1 returned.
  EXPECT_DOUBLE_EQ(LeadingNumber(StockRow("7003").Get("Qty")), 2);

  // The book stock list sums the company warehouses only: 10 pieces, worth 10 × 15 at the sale price.
  const Row listed = session_->data_service().SelectRow(
      BuildStockListQuery(kBookStockMode, {{"BH", "P50", ""}}, StockDisplay::kAll));
  EXPECT_DOUBLE_EQ(LeadingNumber(listed.Get("Qty")), 10);
  StockPageTotals totals;
  const std::vector<std::string> cells = StockListCells(kBookStockMode, listed, "XSJ", "", totals);
  ASSERT_EQ(cells.size(), StockListTitles(kBookStockMode).size());
  EXPECT_EQ(cells[12], "15.00") << "单价 at the sale price";
  EXPECT_DOUBLE_EQ(totals.amount, 150);

  // The ledger of the warehouse over the month: the opening balance +10, then +5, −2, −3, +1, −1 (the
  // deleted purchase is gone), so its total is the stock row's 10.
  StockLedgerController ledger(session_->data_service(), GetTableGateway());
  ledger.Open({"650", "7001", kLedgerCompanyNewParts, today, today + " 23:59"}, 100);
  const StockLedgerController::Page page = ledger.LoadPage(1);
  ASSERT_EQ(page.rows.size(), 6u);
  double increases = 0;
  double decreases = 0;
  for (const std::vector<std::string>& row : page.rows) {
    increases += LeadingNumber(row[3]);
    decreases += LeadingNumber(row[5]);
  }
  EXPECT_DOUBLE_EQ(increases, 16) << "10 at the opening, 5 bought, 1 returned";
  EXPECT_DOUBLE_EQ(decreases, 6) << "2 to the order, 3 lent, 1 counted short";
  EXPECT_NE(page.footer_html.find("新件合计：10.00"), std::string::npos) << page.footer_html;
  EXPECT_EQ(dialogs.Pending(), 0);
}

}  // namespace
}  // namespace vz
