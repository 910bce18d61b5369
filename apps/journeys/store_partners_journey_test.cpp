// Partners seen by operators bound to a store, on a real display: a front-desk clerk of store 1 without
// the right to every store's base data adds a customer through the picker's 新增 in a sales document
// and picks it at once; a storekeeper of the same store picks, in a purchase, a supplier that the
// administrator (who belongs to no store) entered for everyone.
#include <QPointer>

#include "apps/journeys/journey_display.h"
#include "client/forms/field_panel.h"
#include "client/shell/desk_session.h"
#include "client/shell/main_window.h"
#include "client/shell/picker_window.h"
#include "client/stock/goods_document_window.h"
#include "client/stock/partner_edit_window.h"
#include "platform/ui/bars.h"
#include "platform/ui/grid.h"

namespace vz {
namespace {

using testing_support::XDisplay;

class StorePartnersJourney : public testing_support::JourneyTest {
 protected:
  static void SetUpTestSuite() {
    JourneyTest::SetUpTestSuite();
    SeedCompanyDatabase({
        // As the partner editor stores the administrator's partners: no store.
        "insert into khsj (ID, BH, MC, KFBZ, CJBZ, XS, MDID, LBBM, LBMC) values (7701, 'DW-7701', "
        "'Delta Supply', '真', '假', '假', '', '000000-1#', '所有分类#')",
        // A supplier of another store stays out of store 1's lists.
        "insert into khsj (ID, BH, MC, KFBZ, CJBZ, XS, MDID, LBBM, LBMC) values (7702, 'DW-7702', "
        "'Omega Supply', '真', '假', '假', '2', '000000-1#', '所有分类#')",
    });
  }

  // An operator of store 1 with every right but the one to every store's base data.
  void BecomeStoreOperator(long long id) {
    session_->current_staff.SetID(id);
    session_->current_staff.Set("QX", "#0000=1#5225=0#90010=0#90011=0#21017=0#21024=0#");
    session_->store_id = "1";
  }

  // The picker of the head's partner field, with the script run on it while it is on the screen.
  void InPartnerPicker(GoodsDocumentWindow& document, const std::function<void(PickerWindow&)>& script) {
    dialogs.ModalWindow(QStringLiteral("请选择"), [script](ui::Window& window) {
      auto& picker = static_cast<PickerWindow&>(window);
      Present(picker);
      const QPointer<ui::Window> guarded(&picker);
      script(picker);
      EXPECT_TRUE(!guarded || guarded->IsFinished()) << "nothing was picked";
      if (guarded && !guarded->IsFinished()) guarded->Close();
    });
    ClickFieldButton(document.HeadPanel(), "DWID");
  }
};

TEST_F(StorePartnersJourney, AClerkPicksTheCustomerHeAddsAndAStorekeeperTheAdministratorsSupplier) {
  BecomeStoreOperator(9);
  dialogs.ModalWindow(QStringLiteral("单据"), [this](ui::Window& window) {
    auto& sale = static_cast<GoodsDocumentWindow&>(window);
    Present(sale);
    InPartnerPicker(sale, [this](PickerWindow& picker) {
      dialogs.ModalWindow(QStringLiteral("单位信息编辑"), [](ui::Window& edit) {
        Present(edit);
        TypeIntoField(static_cast<PartnerEditWindow&>(edit).Panel(), "MC", "Zhou Ba");
        ClickNamedToClose(edit, QStringLiteral("单位保存按钮"));
      });
      auto& bar = *picker.Find<ui::ToolBar>(QStringLiteral("工具条选择"));
      ClickToolBarButton(bar, 2);
      ClickToolBarButton(bar, 0);
    });
    EXPECT_EQ(sale.HeadPanel().GetFieldValue(sale.HeadPanel().FindField("DWID")), "Zhou Ba");
    sale.Close();
  });
  ChooseMenuItem(QStringLiteral("&C 备件业务"), QStringLiteral("销售单"));
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(Stored("select MDID from khsj where MC='Zhou Ba'"), "1") << "the clerk's store";

  BecomeStoreOperator(10);
  dialogs.ModalWindow(QStringLiteral("单据"), [this](ui::Window& window) {
    auto& purchase = static_cast<GoodsDocumentWindow&>(window);
    Present(purchase);
    InPartnerPicker(purchase, [](PickerWindow& picker) {
      auto& list = *picker.Find<ui::Grid>(QStringLiteral("高级表格1"));
      const int name = ColumnTitled(list, QStringLiteral("单位名称"));
      ASSERT_GE(name, 0);
      ASSERT_TRUE(XDisplay::WaitUntil([&] { return RowHolding(list, name, QStringLiteral("Delta Supply")) > 0; }))
          << "the administrator's supplier is not listed";
      EXPECT_LT(RowHolding(list, name, QStringLiteral("Omega Supply")), 1) << "another store's supplier is";
      DoubleClickCell(list, RowHolding(list, name, QStringLiteral("Delta Supply")), name);
    });
    EXPECT_EQ(purchase.HeadPanel().GetFieldValue(purchase.HeadPanel().FindField("DWID")), "Delta Supply");
    purchase.Close();
  });
  ChooseMenuItem(QStringLiteral("&C 备件业务"), QStringLiteral("进货单"));
  EXPECT_EQ(dialogs.Pending(), 0);
}

}  // namespace
}  // namespace vz
