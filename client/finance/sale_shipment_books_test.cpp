// A sale's cost in the books and in the business summary, through the steps the operator takes: the sale
// saved and audited in the goods document window, its waiting lines shipped through 收发货, its audit
// taken back in the window and given again. At every step the stock account (39) of the sale holds minus
// the cost of the pieces that left, once, and 经营状况报表's 销售配件成本 and the account detail behind
// it (6401002) show that same cost: for a sale of a kind that ships later (every line waits), for one of
// a kind that ships at once, and for one of that kind with one of its two lines ticked 需货运.
#include <gtest/gtest.h>

#include <QDate>
#include <QPointer>

#include <memory>
#include <string>
#include <vector>

#include "client/documents/document_service.h"
#include "client/documents/layout_text.h"
#include "client/finance/account_detail_controller.h"
#include "client/finance/business_summary_controller.h"
#include "client/finance/testing/finance_window_test.h"
#include "client/forms/field_panel.h"
#include "client/shell/module_registry.h"
#include "client/stock/freight_controller.h"
#include "client/stock/goods_document_controller.h"
#include "client/stock/goods_document_test_fixture.h"
#include "client/stock/goods_document_window.h"
#include "client/stock/stock_windows.h"
#include "common/json_object.h"
#include "common/layout_json.h"
#include "common/part_line_rule.h"
#include "common/text.h"
#include "platform/ui/controls.h"
#include "platform/ui/grid.h"
#include "platform/ui/testing/ui_testing.h"

namespace vz {
namespace {

using ui::kAnswerYes;

// The suite's own customer and warehouse, whose parts are FU200 at a cost of 10, FU300 at 6 and FU400 at 4
// (typed only into a sale already shipped).
constexpr const char* kShipCustomer = "9601";
constexpr const char* kShipWarehouse = "9611";

class SaleShipmentBooksTest : public testing_support::FinanceWindowTest {
 protected:
  static void SetUpTestSuite() {
    FinanceWindowTest::SetUpTestSuite();
    SeedCompanyDatabase({
        "insert into khsj (ID, BH, MC, XS, LBBM, YE, KFBZ) values (9601, 'SB01', '发货客户', '假', '', 0, "
        "'真')",
        "insert into ygsj (ID, BH, MC, YWY, XS) values (9631, 'SBY1', '发货业务员', '真', '假')",
        "insert into kfsj (ID, BH, MC, SX1, SX2, XS) values (9611, 'SBK1', '发货仓', '0', '0', '假')",
        "insert into pjsj (ID, BH, MC, JHJ, XSJ, XS) values (9621, 'FU200', '发货压缩机', '10', '30', '假'), "
        "(9622, 'FU300', '发货电机', '6', '15', '假'), (9623, 'FU400', '发货风扇', '4', '9', '假')",
        "insert into pjkc (PJID, KFID, Qty, JJSL, Price) values (9621, 9611, 47, 0, 10), "
        "(9622, 9611, 5, 0, 6), (9623, 9611, 3, 0, 4)",
    });
  }

  void SetUp() override {
    FinanceWindowTest::SetUp();
    if (HasFatalFailure()) return;
    RegisterStockWindows();
    SetWindowParam(kGoodsPrefillParam, "");
    documents_ = std::make_unique<DocumentService>(session_->data_client());
    documents_->SetOperator({session_->staff_id, session_->staff_name, session_->store_id});
    // Each test starts from the same shelf, whichever ran before it on the suite's database.
    ASSERT_TRUE(RunSql("update pjkc set Qty = if(PJID = 9621, 47, 5) where KFID = 9611"));
  }

  void TearDown() override {
    for (const QPointer<GoodsDocumentWindow>& window : sales_)
      if (window && !window->IsFinished()) window->Destroy();
    FinanceWindowTest::TearDown();
  }

  // The sale kind's stored layout with its lines waiting for a shipment (iq "0") or moving their stock
  // at the save (iq "1"), as the kind's settings store it: the first stored row of its key.
  void SetSalesShipLater(bool later) {
    const std::string key = Value("select KMC as v from klb where ID = 3");
    ASSERT_FALSE(key.empty());
    JsonObject layout;
    ASSERT_TRUE(ParseLayoutText(session_->layouts().GetLayoutText(key), layout));
    layout.SetJson(LayoutPath({"B", "iq"}), later ? "\"0\"" : "\"1\"");
    const std::string stored = EscapeSqlText(layout.ToJson());
    const std::string first =
        Value("select min(ID) as v from sysinfo where BH = '" + EscapeSqlText(key) + "'");
    ASSERT_TRUE(first.empty() ? RunSql("insert into sysinfo (BH, MC, SZ) values ('" + EscapeSqlText(key) +
                                       "', '', '" + stored + "')")
                              : RunSql("update sysinfo set SZ = '" + stored + "' where ID = " + first));
    DocumentTypeOptions options;
    (void)session_->layouts().GetLayoutText(key, &options);
    ASSERT_EQ(options.GetPostStockQuantity(), later ? "0" : "1");
  }

  // A sale of FU200 2×30 and FU300 1×15 to the suite's customer out of its warehouse, dated `day` of
  // September 2026, saved and audited in the window (保存并审核); the FU300 line ticked 需货运 when
  // `tick_second`. The window stays open for the audit's later steps.
  GoodsDocumentWindow* AuditedSale(int day, bool tick_second = false) {
    SetWindowParam(kGoodsKindParam, "3");
    SetWindowParam(kGoodsIdParam, "");
    QPointer<GoodsDocumentWindow> window = new GoodsDocumentWindow();
    window->Show();
    if (!window || window->IsFinished()) {
      ADD_FAILURE() << "the sale window did not open";
      return nullptr;
    }
    sales_.push_back(window);
    window->Find<ui::DateBox>(QStringLiteral("日期框"))->setDate(QDate(2026, 9, day));
    stock_testing::SetGoodsField(*window, "KFID", kShipWarehouse, "发货仓");
    stock_testing::SetGoodsField(*window, "DWID", kShipCustomer, "发货客户");
    stock_testing::SetGoodsField(*window, "YGID", "9631", "发货业务员");
    stock_testing::TypeGoodsLine(*window, 1, "FU200", "2", "30");
    stock_testing::TypeGoodsLine(*window, 2, "FU300", "1", "15");
    if (tick_second)
      stock_testing::GoodsGrid(*window).SetChecked(
          2, stock_testing::GoodsColumn(*window, QStringLiteral("需货运")), true);
    if (::testing::Test::HasFatalFailure()) return nullptr;
    ui::Button* audit = nullptr;
    for (ui::Button* button : window->findChildren<ui::Button*>())
      if (ui::Tag(button) == QLatin1String("sh")) audit = button;
    if (audit == nullptr) {
      ADD_FAILURE() << "no 保存并审核";
      return nullptr;
    }
    audit->click();
    if (window->DocumentId().empty() ||
        Value("select SH as v from wxsj where ID = " + window->DocumentId()) != "3") {
      ADD_FAILURE() << "the sale was not saved and audited";
      return nullptr;
    }
    return window;
  }

  // 收发货 of every line the sale still has to send, as the freight list's dialog sends it.
  std::string Ship(const std::string& sale, const std::string& waybill) {
    FreightController freight(session_->data_service(), *documents_);
    ShipInput input;
    input.document_id = sale;
    input.waybill = waybill;
    input.shipped_at = "2026-09-20 10:00";
    return freight.Ship(freight.ShippingLines(sale), input, freight.FreightHead(sale));
  }

  void Unaudit(GoodsDocumentWindow& window) {
    dialogs.Message(kAnswerYes, QStringLiteral("确定取消审核吗"));
    ASSERT_TRUE(ui::TriggerMenuItem(&window, QStringLiteral("审核"), QStringLiteral("取消审核")));
    ASSERT_EQ(Value("select SH as v from wxsj where ID = " + window.DocumentId()), "1");
  }
  void Audit(GoodsDocumentWindow& window) {
    ASSERT_TRUE(ui::TriggerMenuItem(&window, QStringLiteral("审核"), QStringLiteral("审核单据")));
    ASSERT_EQ(Value("select SH as v from wxsj where ID = " + window.DocumentId()), "3");
  }

  // The sale's stock account postings: "" for none, else each amount, in the order they were made.
  std::string StockPostings(const std::string& sale) {
    return Value("select group_concat(round(JE, 2) order by ID) as v from djfygl where DJID = '" + sale +
                 "' and ZHID = '39'");
  }
  double StockBooked(const std::string& sale) {
    return FiniteLeadingNumber(
        Value("select ifnull(sum(JE), 0) as v from djfygl where DJID = '" + sale + "' and ZHID = '39'"));
  }
  // Each line as "SL/XSL" and what is in stock of FU200 and FU300.
  std::string Lines(const std::string& sale) {
    return Value(
        "select group_concat(concat_ws('/', SL + 0, XSL + 0) order by ID) as v from wxmx where DJID = " +
        sale);
  }
  std::string Stock() {
    return Value("select group_concat(Qty + 0 order by PJID separator '/') as v from pjkc where PJID in (9621, 9622) "
                 "and KFID = " +
                 std::string(kShipWarehouse));
  }

  // 销售配件成本 of the sale's day (the suite dates one sale a day) and the net of its account detail
  // (6401002): both the cost the books hold for the sale.
  void ExpectSummaryAgrees(int day, const std::string& sale) {
    const double booked = StockBooked(sale);
    const BusinessSummaryPeriod period = BusinessSummaryDayPeriod(2026, 9, day);
    BusinessSummaryController summary(*session_);
    const BusinessSummaryResult result = summary.Compute(period, 0, "RQ");
    ASSERT_TRUE(result.errors.empty()) << result.errors.front();
    EXPECT_NEAR(result.figures.sales_parts_cost, booked, 0.005) << "销售配件成本";
    AccountDetailController detail(*session_);
    detail.Open({"6401002", period.from, period.to, 0}, "RQ");
    EXPECT_NEAR(AccountDetailLines(detail.LoadPage(1).GetRows(), "6401002", "").total, booked, 0.005)
        << "账务明细表 6401002";
  }

  std::unique_ptr<DocumentService> documents_;
  std::vector<QPointer<GoodsDocumentWindow>> sales_;
};

// A sale of a kind that ships later: nothing leaves nor costs at its audit; the shipment takes the
// pieces out and books their cost; the un-audit takes the cost back and leaves the pieces out; the audit
// again books it once. Beside it the same sale of a kind that ships at once costs the same at its audit.
TEST_F(SaleShipmentBooksTest, ASaleShippedLaterCostsWhatLeftOnceThroughAReauditAndTheSummaryShowsIt) {
  SetSalesShipLater(true);
  GoodsDocumentWindow* later = AuditedSale(10);
  ASSERT_NE(later, nullptr);
  const std::string sale = later->DocumentId();
  EXPECT_EQ(Lines(sale), "0/-2,0/-1") << "both lines wait";
  EXPECT_EQ(Stock(), "47/5");
  EXPECT_EQ(StockPostings(sale), "");
  ExpectSummaryAgrees(10, sale);

  ASSERT_EQ(Ship(sale, "SF-101"), "");
  EXPECT_EQ(Lines(sale), "-2/-2,-1/-1");
  EXPECT_EQ(Stock(), "45/4");
  EXPECT_EQ(StockPostings(sale), "-26.00") << "two pieces at 10 and one at 6";
  ExpectSummaryAgrees(10, sale);

  Unaudit(*later);
  EXPECT_EQ(StockPostings(sale), "");
  EXPECT_EQ(Stock(), "45/4") << "the pieces that left stay out";
  ExpectSummaryAgrees(10, sale);

  Audit(*later);
  EXPECT_EQ(StockPostings(sale), "-26.00");
  EXPECT_EQ(Lines(sale), "-2/-2,-1/-1");
  EXPECT_EQ(Stock(), "45/4");
  ExpectSummaryAgrees(10, sale);
  EXPECT_NE(Ship(sale, "SF-102"), "") << "a shipped sale ships nothing again";
  EXPECT_EQ(StockPostings(sale), "-26.00");

  SetSalesShipLater(false);
  GoodsDocumentWindow* at_once = AuditedSale(11);
  ASSERT_NE(at_once, nullptr);
  const std::string other = at_once->DocumentId();
  EXPECT_EQ(Lines(other), "-2/0,-1/0");
  EXPECT_EQ(Stock(), "43/3");
  EXPECT_EQ(StockPostings(other), "-26.00");
  ExpectSummaryAgrees(11, other);
  Unaudit(*at_once);
  Audit(*at_once);
  EXPECT_EQ(StockPostings(other), "-26.00");
  ExpectSummaryAgrees(11, other);
  EXPECT_EQ(dialogs.Pending(), 0);
}

// A sale of a kind that ships at once with its second line ticked 需货运: the first line costs at the
// audit, the ticked one when it leaves, and the summary follows the books at each step.
TEST_F(SaleShipmentBooksTest, ASaleWithOneLineToShipCostsEachLineWhenItLeaves) {
  SetSalesShipLater(false);
  GoodsDocumentWindow* window = AuditedSale(12, true);
  ASSERT_NE(window, nullptr);
  const std::string sale = window->DocumentId();
  EXPECT_EQ(Lines(sale), "-2/0,0/-1");
  EXPECT_EQ(Stock(), "45/5");
  EXPECT_EQ(StockPostings(sale), "-20.00");
  ExpectSummaryAgrees(12, sale);

  ASSERT_EQ(Ship(sale, "SF-201"), "");
  EXPECT_EQ(Lines(sale), "-2/0,-1/-1");
  EXPECT_EQ(Stock(), "45/4");
  EXPECT_EQ(StockPostings(sale), "-20.00,-6.00");
  ExpectSummaryAgrees(12, sale);

  Unaudit(*window);
  Audit(*window);
  EXPECT_EQ(StockPostings(sale), "-26.00");
  EXPECT_EQ(Lines(sale), "-2/0,-1/-1");
  EXPECT_EQ(Stock(), "45/4");
  ExpectSummaryAgrees(12, sale);
  EXPECT_EQ(dialogs.Pending(), 0);
}

// A shipped sale, un-audited, keeps what left whatever its window saves: the shipped line's quantity
// changed or the line deleted, or a new line that would wait for a shipment, is refused naming it and the
// waybill, with nothing stored or moved; its price changed is stored, the line still in the shipped form,
// and the audit again costs what left.
TEST_F(SaleShipmentBooksTest, AShippedSalesLinesKeepWhatLeftThroughLaterSaves) {
  SetSalesShipLater(true);
  GoodsDocumentWindow* window = AuditedSale(13);
  ASSERT_NE(window, nullptr);
  const std::string sale = window->DocumentId();
  ASSERT_EQ(Ship(sale, "SF-301"), "");
  Unaudit(*window);
  window->Destroy();
  const Row first = session_->data_service().SelectRow("select * from wxmx where DJID = " + sale + " order by ID");
  const auto open = [&] {
    SetWindowParam(kGoodsKindParam, "3");
    SetWindowParam(kGoodsIdParam, sale);
    QPointer<GoodsDocumentWindow> opened = new GoodsDocumentWindow();
    opened->Show();
    sales_.push_back(opened);
    return opened;
  };
  const auto save = [](GoodsDocumentWindow& w) {
    for (ui::Button* button : w.findChildren<ui::Button*>())
      if (ui::Tag(button) == QLatin1String("save")) button->click();
  };
  const struct {
    const char* change;
    std::string refusal;  // "" where the save is stored
  } cases[] = {
      {"数量 3", ShippedLineChangedText(first, 1, "SF-301")},
      {"数量 1", ShippedLineChangedText(first, 1, "SF-301")},
      {"删行", StepLineDroppedText(first, 0, "SF-301")},
      {"新行", ShippedOrderLineWaitsText(Row(), 3, "SF-301")},
      {"单价 35", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.change);
    QPointer<GoodsDocumentWindow> w = open();
    ASSERT_TRUE(w && !w->IsFinished());
    ui::Grid& grid = stock_testing::GoodsGrid(*w);
    const std::string change = c.change;
    if (change == "删行") {
      grid.SetCurrentCell(1, 1);
      w->Find<ui::Button>(QStringLiteral("超级按钮配件删"))->click();
    } else if (change == "新行") {
      stock_testing::TypeGoodsLine(*w, 3, "FU400", "1", "9");
    } else {
      const std::string column = change.substr(0, change.find(' '));
      ASSERT_TRUE(ui::EditCell(grid, 1, stock_testing::GoodsColumn(*w, QString::fromStdString(column)),
                               QString::fromStdString(change.substr(change.find(' ') + 1))));
    }
    if (!c.refusal.empty()) dialogs.Message(ui::kAnswerOk, QString::fromStdString(c.refusal));
    save(*w);
    EXPECT_EQ(dialogs.Pending(), 0);
    EXPECT_EQ(Lines(sale), "-2/-2,-1/-1") << "the lines as they left";
    EXPECT_EQ(Stock(), "45/4") << "nothing moved";
    if (w) w->Destroy();
  }
  EXPECT_EQ(Value("select round(DJ, 2) as v from wxmx where ID = " + std::to_string(first.GetID())), "35.00");
  QPointer<GoodsDocumentWindow> w = open();
  ASSERT_TRUE(w && !w->IsFinished());
  Audit(*w);
  EXPECT_EQ(StockPostings(sale), "-26.00") << "what left, once";
  ExpectSummaryAgrees(13, sale);
}

}  // namespace
}  // namespace vz
