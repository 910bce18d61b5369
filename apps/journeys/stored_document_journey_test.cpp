// Stored documents taken up again from their list, as an operator clicks them on a real display: the
// document query (from the main window's module strip or the statistics menu), a purchase or an income
// voucher opened by a double-click on its row, its date picked from the calendar, saved and printed to
// PDF. The stored head holds the new date, the purchase's stock is where it was, and the PDF holds the
// document's number.
#include <QDate>
#include <QPointer>

#include "apps/journeys/journey_display.h"
#include "client/shell/main_window.h"
#include "client/stock/document_query_window.h"
#include "client/stock/goods_document_window.h"
#include "common/part_line_rule.h"
#include "common/text.h"
#include "platform/ui/bars.h"
#include "platform/ui/controls.h"
#include "platform/ui/grid.h"
#include "platform/ui/testing/ui_testing.h"

namespace vz {
namespace {

using testing_support::XDisplay;

class StoredDocumentJourney : public testing_support::JourneyTest {
 protected:
  static void SetUpTestSuite() {
    JourneyTest::SetUpTestSuite();
    const std::string day = QDate::currentDate().addDays(-3).toString(Qt::ISODate).toStdString();
    SeedCompanyDatabase(
        {"insert into kfsj (ID, BH, MC, SX1, SX2, XS) values (7301, 'K01', 'Main store', '0', '0', '假')",
         "insert into khsj (ID, BH, MC, KFBZ, XS, LBBM) values (7302, 'DW-0001', 'Acme Parts', '真', '假', "
         "'')",
         "insert into pjsj (ID, BH, MC, JHJ, XS) values (7303, 'FAN-7', 'Fan motor', '12.5', '假')",
         "insert into ygsj (ID, BH, MC, XS, YWY, MM) values (7304, '301', 'Li Si', '假', '真', '1')",
         "insert into wxsj (ID, KID, BH, NO, RQ, DWID, KFID, YGID, HJJE, SH) values (7400, '2', 'JH-0001', "
         "1, '" +
             day + " 09:00', 7302, 7301, 7304, -50, '1')",
         "insert into wxmx (DJID, KID, PJID, SL, DJ, JE, KFID, DWID, RQ) values (7400, '2', 7303, "
         "4, 12.5, 50, 7301, 7302, '" +
             day + " 09:00')",
         "insert into pjkc (PJID, KFID, Qty, JJSL, Price) values (7303, 7301, 4, 0, 12.5)",
         // A sale whose two fans left with the waybill SF-401, its audit taken back since.
         "insert into wxsj (ID, KID, BH, NO, RQ, DWID, KFID, YGID, HJJE, SH, HFJG, FJPH) values (7450, '3', "
         "'XS-0001', 1, '" +
             day + " 10:00', 7302, 7301, 7304, 60, '1', '2', 'SF-401')",
         "insert into wxmx (ID, DJID, KID, PJID, SL, XSL, KCSL, CBDJ, DJ, JE, KFID, DWID, RQ, XHY) values (7451, "
         "7450, '3', 7303, -2, -2, -2, 12.5, 30, -60, 7301, 7302, '" +
             day + " 10:00', '真')",
         // A draft income of 30 from the partner on the scrap-sale category.
         "insert into kjkm (ID, MC, BH, XMBH, FXMBH, FX, XS) "
         "values (7310, 'Scrap sale', '6051101', 7310, 219, '贷方', '假')",
         "insert into wxsj (ID, KID, BH, NO, RQ, MDID, DWID, YGID, HJJE, BCJS, SH, BZ) "
         "values (7500, '7', 'SR-0001', 1, '" +
             day + " 09:00', '1', 7302, 7304, 30, 0, '1', '')",
         "insert into cg_djfygl (DJID, ZHID, DWID, JE, KID, MDID, RQ) "
         "values (7500, 7310, 7302, 30, '7', '1', '" +
             day + " 09:00')"});
  }

  static QDate Yesterday() { return QDate::currentDate().addDays(-1); }

  // The row of the document of that number in the query's list, once listed (its 单号 column in number).
  static int ListedRow(ui::Grid& list, const QString& document, int& number) {
    number = ColumnTitled(list, QStringLiteral("单号"));
    XDisplay::WaitUntil([&] { return RowHolding(list, number, document) > 0; });
    return RowHolding(list, number, document);
  }

  // Yesterday picked from the calendar of the document's date box.
  static void PickYesterday(ui::Window& document) {
    auto& date = *document.Find<ui::DateBox>(QStringLiteral("日期框"));
    PickDateFromCalendar(date, Yesterday().day());
    EXPECT_EQ(date.date(), Yesterday());
  }
};

TEST_F(StoredDocumentJourney, APurchaseOpenedFromTheDocumentQueryTakesAPickedDateAndPrints) {
  ClickModuleButton(QStringLiteral("单据查询"));
  auto* query = Main().findChild<DocumentQueryWindow*>();
  ASSERT_NE(query, nullptr) << "the document query did not open as a tab";
  auto& list = *query->Find<ui::Grid>(QStringLiteral("高级表格1"));
  int number = -1;
  const int row = ListedRow(list, QStringLiteral("JH-0001"), number);
  ASSERT_GT(row, 0) << "the query does not list the purchase";

  const std::string pdf = (folder_.path() / "purchase.pdf").string();
  dialogs.ModalWindow(QStringLiteral("单据"), [&](ui::Window& window) {
    auto& purchase = static_cast<GoodsDocumentWindow&>(window);
    Present(purchase);
    ASSERT_EQ(purchase.DocumentId(), "7400");
    PickYesterday(purchase);

    ClickCommandButton(purchase, QStringLiteral("save"));
    dialogs.Preview(true, QString::fromStdString(pdf));
    ClickCommandButton(purchase, QStringLiteral("print"));
    purchase.Close();
  });
  DoubleClickCell(list, row, number);
  EXPECT_EQ(dialogs.Pending(), 0);

  EXPECT_EQ(Stored("select left(RQ, 10) from wxsj where ID=7400"),
            Yesterday().toString(Qt::ISODate).toStdString());
  EXPECT_EQ(LeadingNumber(Stored("select Qty from pjkc where PJID=7303 and KFID=7301")), 4)
      << "saving the purchase again moved its stock";
  EXPECT_NE(ui::PdfText(pdf).find("JH-0001"), std::string::npos) << ui::PdfText(pdf);
}

TEST_F(StoredDocumentJourney, AnIncomeVoucherOpenedFromTheDocumentQueryTakesAPickedDateAndPrints) {
  ChooseMenuItem(QStringLiteral("&T 统计查询"), QStringLiteral("单据查询"));
  ASSERT_TRUE(XDisplay::WaitUntil([&] { return Main().findChild<DocumentQueryWindow*>() != nullptr; }))
      << "the document query did not open as a tab";
  auto& list = *Main().findChild<DocumentQueryWindow*>()->Find<ui::Grid>(QStringLiteral("高级表格1"));
  int number = -1;
  const int row = ListedRow(list, QStringLiteral("SR-0001"), number);
  ASSERT_GT(row, 0) << "the query does not list the voucher";

  const std::string pdf = (folder_.path() / "income.pdf").string();
  dialogs.ModalWindow(QStringLiteral("收 支 单"), [&](ui::Window& voucher) {
    Present(voucher);
    PickYesterday(voucher);

    auto& actions = *voucher.Find<ui::ToolBar>(QStringLiteral("工具条_收支1"));
    dialogs.Preview(true, QString::fromStdString(pdf));
    ClickToolBarButton(actions, 0);
    // The draft save closes the voucher.
    const QPointer<ui::Window> guarded(&voucher);
    ClickToolBarButton(actions, 2);
    EXPECT_TRUE(!guarded || guarded->IsFinished()) << "the save left the voucher open";
  });
  DoubleClickCell(list, row, number);
  EXPECT_EQ(dialogs.Pending(), 0);

  EXPECT_EQ(Stored("select concat(left(RQ, 10), '|', BH, '|', SH) from wxsj where ID=7500"),
            Yesterday().toString(Qt::ISODate).toStdString() + "|SR-0001|1");
  EXPECT_NE(ui::PdfText(pdf).find("SR-0001"), std::string::npos) << ui::PdfText(pdf);
}

// A sale whose pieces left with its shipment, opened from the document query and typed over with the
// mouse and keys: its quantity typed over and 保存 clicked is refused naming the line and the waybill,
// nothing stored; the quantity typed back and a new price clicked in, 保存 stores the price and the line
// keeps what left.
TEST_F(StoredDocumentJourney, AShippedSalesQuantityTypedOverIsRefusedAndItsPriceIsStored) {
  ClickModuleButton(QStringLiteral("单据查询"));
  auto* query = Main().findChild<DocumentQueryWindow*>();
  ASSERT_NE(query, nullptr) << "the document query did not open as a tab";
  auto& list = *query->Find<ui::Grid>(QStringLiteral("高级表格1"));
  int number = -1;
  const int row = ListedRow(list, QStringLiteral("XS-0001"), number);
  ASSERT_GT(row, 0) << "the query does not list the sale";
  const std::string line = "select concat_ws('/', SL + 0, XSL + 0, KCSL + 0, DJ + 0) from wxmx where ID = 7451";
  const std::string stock = "select Qty + 0 from pjkc where PJID = 7303 and KFID = 7301";
  const std::string stock_before = Stored(stock);

  dialogs.ModalWindow(QStringLiteral("单据"), [&](ui::Window& window) {
    auto& sale = static_cast<GoodsDocumentWindow&>(window);
    Present(sale);
    ASSERT_EQ(sale.DocumentId(), "7450");
    auto& lines = *sale.Find<ui::Grid>(QStringLiteral("高级表格配件"));
    TypeIntoCell(lines, 1, ColumnTitled(lines, QStringLiteral("数量")), "3");
    Row shipped;
    shipped.SetID(7451);
    dialogs.Message(ui::kAnswerOk, QString::fromStdString(ShippedLineChangedText(shipped, 1, "SF-401")));
    ClickCommandButton(sale, QStringLiteral("save"));
    XDisplay::WaitUntil([&] { return dialogs.Pending() == 0; }, 3);
    EXPECT_EQ(dialogs.Pending(), 0) << "the changed quantity was not refused";
    EXPECT_EQ(Stored(line), "-2/-2/-2/30");
    EXPECT_EQ(Stored(stock), stock_before);

    TypeIntoCell(lines, 1, ColumnTitled(lines, QStringLiteral("数量")), "2");
    TypeIntoCell(lines, 1, ColumnTitled(lines, QStringLiteral("单价")), "35");
    ClickCommandButton(sale, QStringLiteral("save"));
    XDisplay::WaitUntil([&] { return Stored(line) != "-2/-2/-2/30"; }, 3);
    sale.Close();
  });
  DoubleClickCell(list, row, number);
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(Stored(line), "-2/-2/-2/35") << "the price stored, the line as it left";
  EXPECT_EQ(Stored(stock), stock_before) << "no piece came back nor left again";
}

}  // namespace
}  // namespace vz
