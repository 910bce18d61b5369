// A receipt on the display for a customer one of whose orders is settled beyond its total (its total
// was lowered after a receipt settled it): the receipt opened from the finance menu, the customer
// picked with its button. The list of open documents holds no negative open amount, and the money typed
// goes to the documents still open, none of it (nor a negative share) to the order settled beyond.
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>

#include "apps/journeys/journey_display.h"
#include "client/shell/main_window.h"
#include "common/text.h"
#include "platform/ui/bars.h"
#include "platform/ui/grid.h"
#include "platform/ui/testing/ui_testing.h"

namespace vz {
namespace {

class ReceiptAllocationJourney : public testing_support::JourneyTest {
 protected:
  static void SetUpTestSuite() {
    JourneyTest::SetUpTestSuite();
    // An audited order of 30 with 20 paid on it and 21 settled by a receipt, and an audited sale of 86.
    SeedCompanyDatabase(
        {"insert into khsj (BH, MC, XS, KFBZ, LBBM, YE, MDID) select 'DW-OVER', 'Over Co', '假', '真', '', "
         "0, "
         "MDID from ygsj where BH='000'",
         "insert into wxsj (KID, BH, RQ, DWID, HJJE, YHHJ, SH, SHYG, SHRQ) select '1', 'WX-OVER', "
         "'2026-01-05', "
         "ID, 30, '30', '3', 'admin', '2026-01-05' from khsj where MC='Over Co'",
         "insert into sfkmx (DJID, SFKDID, SFKDKID, KID, DWID, JE, XJE, ZHID) select ID, ID, '1', '1', DWID, "
         "'20', 0, '1' from wxsj where BH='WX-OVER'",
         "insert into wxsj (KID, NO, BH, RQ, ZDRQ, DWID, HJJE, BCJS, SH, SHYG, SHRQ) select '4', 1, "
         "'YS-000001', "
         "now(), now(), ID, 21, 21, '3', 'admin', now() from khsj where MC='Over Co'",
         "insert into sfkmx (DJID, SFKDID, SFKDKID, KID, DWID, JE, XJE, ZHID) select r.ID, o.ID, '1', '4', "
         "o.DWID, '21', 0, '1' from wxsj r join wxsj o on o.BH='WX-OVER' where r.BH='YS-000001'",
         "insert into wxsj (KID, BH, RQ, DWID, HJJE, SH, SHYG, SHRQ) select '3', 'XS-OPEN', '2026-01-07', "
         "ID, 86, "
         "'3', 'admin', '2026-01-07' from khsj where MC='Over Co'"});
  }
};

TEST_F(ReceiptAllocationJourney, ADocumentSettledBeyondItsTotalIsNeitherListedNorGivenAShare) {
  const std::string customer = Stored("select ID from khsj where MC='Over Co'");
  const std::string over = Stored("select ID from wxsj where BH='WX-OVER'");
  const std::string sale = Stored("select ID from wxsj where BH='XS-OPEN'");
  ASSERT_FALSE(customer.empty() || over.empty() || sale.empty());
  dialogs.ModalWindow(QStringLiteral("收付款单据"), [&](ui::Window& receipt) {
    Present(receipt);
    dialogs.ModalWindow(QStringLiteral("请选择"), [](ui::Window& picker) {
      Present(picker);
      auto& list = *picker.Find<ui::Grid>(QStringLiteral("高级表格1"));
      const int row = RowHolding(list, 2, QStringLiteral("Over Co"));
      ASSERT_GT(row, 0) << "the picker does not list the customer";
      ClickCell(list, row, 2);
      ClickToolBarButton(*picker.Find<ui::ToolBar>(QStringLiteral("工具条选择")), 0);
    });
    ClickNamed(receipt, QStringLiteral("客户选择超级按钮"));
    ui::Grid* documents = nullptr;
    for (ui::Grid* grid : receipt.findChildren<ui::Grid*>()) {
      if (ColumnTitled(*grid, QStringLiteral("未结算金额")) >= 0) documents = grid;
    }
    ASSERT_NE(documents, nullptr) << "no grid of open documents";
    const int number = ColumnTitled(*documents, QStringLiteral("单据编号"));
    const int open = ColumnTitled(*documents, QStringLiteral("未结算金额"));
    std::string listed;
    for (int row = 1; row < documents->RowCount(); ++row) {
      if (documents->Text(row, number).isEmpty()) continue;
      listed +=
          documents->Text(row, number).toStdString() + " " + documents->Text(row, open).toStdString() + ";";
      EXPECT_GE(LeadingNumber(documents->Text(row, open).toStdString()), 0) << "row " << row;
    }
    EXPECT_EQ(listed, "XS-OPEN 86;");

    ReceiveAndSave(receipt, "50");
  });
  ChooseMenuItem(QStringLiteral("&B 财务管理"), QStringLiteral("应收款单"));
  EXPECT_EQ(dialogs.Pending(), 0);
  const std::string receipt =
      Stored("select max(ID) from wxsj where KID='4' and DWID='" + customer + "' and BH<>'YS-000001'");
  ASSERT_GT(LeadingInteger(receipt), 0) << "the receipt was not saved";
  EXPECT_EQ(Stored("select group_concat(concat(SFKDID, '/', JE + XJE) order by ID) from sfkmx where DJID='" +
                   receipt + "' and SFKDID<>DJID"),
            sale + "/50");
  EXPECT_EQ(Stored("select count(*) from sfkmx where SFKDID='" + over + "' and DJID='" + receipt + "'"), "0");
}

}  // namespace
}  // namespace vz
