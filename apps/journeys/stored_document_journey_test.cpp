// A stored goods document taken up again from its list, as an operator clicks it on a real display:
// the document query from the main window's module strip, the purchase opened by a double-click on its row,
// its date picked from the calendar, saved and printed to PDF. The stored head holds the new date, the stock
// is where the purchase put it, and the PDF holds the document's number.
#include <QDate>

#include "apps/journeys/journey_display.h"
#include "client/shell/main_window.h"
#include "client/stock/document_query_window.h"
#include "client/stock/goods_document_window.h"
#include "common/text.h"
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
         "insert into pjkc (PJID, KFID, Qty, JJSL, Price) values (7303, 7301, 4, 0, 12.5)"});
  }
};

TEST_F(StoredDocumentJourney, APurchaseOpenedFromTheDocumentQueryTakesAPickedDateAndPrints) {
  ClickModuleButton(QStringLiteral("单据查询"));
  auto* query = Main().findChild<DocumentQueryWindow*>();
  ASSERT_NE(query, nullptr) << "the document query did not open as a tab";
  auto& list = *query->Find<ui::Grid>(QStringLiteral("高级表格1"));
  const int number = ColumnTitled(list, QStringLiteral("单号"));
  ASSERT_TRUE(XDisplay::WaitUntil([&] { return RowHolding(list, number, QStringLiteral("JH-0001")) > 0; }))
      << "the query does not list the purchase";

  const QDate picked = QDate::currentDate().addDays(-1);
  const std::string pdf = (folder_.path() / "purchase.pdf").string();
  dialogs.ModalWindow(QStringLiteral("单据"), [&](ui::Window& window) {
    auto& purchase = static_cast<GoodsDocumentWindow&>(window);
    Present(purchase);
    ASSERT_EQ(purchase.DocumentId(), "7400");
    auto& date = *purchase.Find<ui::DateBox>(QStringLiteral("日期框"));
    PickDateFromCalendar(date, picked.day());
    EXPECT_EQ(date.date(), picked);

    ClickCommandButton(purchase, QStringLiteral("save"));
    dialogs.Preview(true, QString::fromStdString(pdf));
    ClickCommandButton(purchase, QStringLiteral("print"));
    purchase.Close();
  });
  DoubleClickCell(list, RowHolding(list, number, QStringLiteral("JH-0001")), number);
  EXPECT_EQ(dialogs.Pending(), 0);

  EXPECT_EQ(Stored("select left(RQ, 10) from wxsj where ID=7400"),
            picked.toString(Qt::ISODate).toStdString());
  EXPECT_EQ(LeadingNumber(Stored("select Qty from pjkc where PJID=7303 and KFID=7301")), 4)
      << "saving the purchase again moved its stock";
  EXPECT_NE(ui::PdfText(pdf).find("JH-0001"), std::string::npos) << ui::PdfText(pdf);
}

}  // namespace
}  // namespace vz
