// A receipt on the display whose customer another desk deletes between the pick and the save: the
// receipt opened from the finance menu, the customer picked with its button, the cash account chosen
// from the drop-down and the amount typed; the customer goes at the other desk; the save is refused
// naming the customer, and no receipt, money line or posting is stored.
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>

#include "apps/journeys/journey_display.h"
#include "client/shell/main_window.h"
#include "platform/ui/bars.h"
#include "platform/ui/grid.h"
#include "platform/ui/testing/ui_testing.h"
#include "server/mysql/mysql_connection.h"

namespace vz {
namespace {

class ReceiptPartnerGoneJourney : public testing_support::JourneyTest {
 protected:
  static void SetUpTestSuite() {
    JourneyTest::SetUpTestSuite();
    // Of the operator's store, so that the picker lists it.
    SeedCompanyDatabase({"insert into khsj (BH, MC, XS, KFBZ, LBBM, YE, MDID) select 'DW-GONE', 'Gone Co', '假', "
                         "'真', '', 0, MDID from ygsj where BH='000'"});
  }
};

TEST_F(ReceiptPartnerGoneJourney, AReceiptForACustomerDeletedBeforeItsSaveIsRefusedAndStoresNothing) {
  const std::string customer = Stored("select ID from khsj where MC='Gone Co'");
  ASSERT_FALSE(customer.empty());
  dialogs.ModalWindow(QStringLiteral("收付款单据"), [&](ui::Window& receipt) {
    Present(receipt);
    dialogs.ModalWindow(QStringLiteral("请选择"), [](ui::Window& picker) {
      Present(picker);
      auto& list = *picker.Find<ui::Grid>(QStringLiteral("高级表格1"));
      const int row = RowHolding(list, 2, QStringLiteral("Gone Co"));
      ASSERT_GT(row, 0) << "the picker does not list the customer";
      ClickCell(list, row, 2);
      ClickToolBarButton(*picker.Find<ui::ToolBar>(QStringLiteral("工具条选择")), 0);
    });
    ClickNamed(receipt, QStringLiteral("客户选择超级按钮"));
    auto& account = *receipt.Find<QComboBox>(QStringLiteral("帐户组合框"));
    Display().Click(&account);
    Display().PressKey("Down");
    Display().PressKey("Return");
    EXPECT_GE(account.currentIndex(), 0) << "no account chosen";
    auto& paid = *receipt.Find<QLineEdit>(QStringLiteral("收款金额编辑框"));
    Display().Click(&paid);
    paid.selectAll();
    Display().Type("\b100");

    // The other desk deletes the customer: nothing of it is stored yet, so its guard lets it go.
    MysqlConnection other;
    ASSERT_TRUE(host_->Connect(other));
    ASSERT_TRUE(other.Execute("delete from khsj where ID=" + customer)) << other.error();

    dialogs.Message(ui::kAnswerOk, QStringLiteral("此单据所选的往来单位【Gone Co】已被删除，不能保存！"));
    for (ui::ToolBar* bar : receipt.findChildren<ui::ToolBar*>()) {
      if (bar->ButtonCount() > 2 && bar->Button(2)->text().contains(QStringLiteral("保存"))) {
        const QPointer<ui::Window> guarded(&receipt);
        ClickToolBarButton(*bar, 2);
        EXPECT_TRUE(guarded && !guarded->IsFinished()) << "the refused receipt closed";
        if (guarded && !guarded->IsFinished()) {
          // The typed receipt is still unsaved: closing asks, and the operator lets it go.
          dialogs.Message(ui::kAnswerNo, QStringLiteral("内容已改变，是否保存？"));
          guarded->Close();
        }
        return;
      }
    }
    ADD_FAILURE() << "no save button";
  });
  ChooseMenuItem(QStringLiteral("&B 财务管理"), QStringLiteral("应收款单"));
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(Stored("select count(*) from wxsj where KID='4' and DWID='" + customer + "'"), "0") << "no receipt";
  EXPECT_EQ(Stored("select count(*) from sfkmx where DWID='" + customer + "'"), "0") << "no money line";
  EXPECT_EQ(Stored("select count(*) from djfygl where DWID='" + customer + "'"), "0") << "no posting";
}

}  // namespace
}  // namespace vz
