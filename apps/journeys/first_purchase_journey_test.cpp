// A fresh company's first purchase, as an operator clicks and types it on a real display: a staff member
// marked as salesman and given a phone in the staff list's editor (a remark another desk writes
// meanwhile stays), then a purchase (进货单) from the spare-parts menu whose supplier and part are
// added through the pickers' "新增", whose warehouse and salesman are picked from their drop-downs,
// and whose quantity and price are typed; saved and audited. The stored stock, the part's stock
// ledger and the supplier's balance show what the purchase did.
#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>

#include "apps/journeys/journey_display.h"
#include "client/forms/field_panel.h"
#include "client/shell/main_window.h"
#include "client/shell/picker_window.h"
#include "client/stock/goods_document_window.h"
#include "client/stock/part_edit_window.h"
#include "client/staff/staff_edit_window.h"
#include "client/stock/partner_edit_window.h"
#include "common/text.h"
#include "platform/ui/bars.h"
#include "platform/ui/grid.h"

namespace vz {
namespace {

using testing_support::XDisplay;

class FirstPurchaseJourney : public testing_support::JourneyTest {
 protected:
  static void SetUpTestSuite() {
    JourneyTest::SetUpTestSuite();
    SeedCompanyDatabase(
        {"insert into kfsj (BH, MC, SX1, SX2, XS) values ('K01', 'Main store', '0', '0', '假')",
         "insert into ygsj (BH, MC, XS, YWY, MM) values ('301', 'Li Si', '假', '假', '1')"});
  }

  // In the picker on the screen: "新增", the editor's script, then "选择" on the row the list selected.
  void AddThroughPicker(const QString& editor, const std::function<void(ui::Window&)>& fill) {
    dialogs.ModalWindow(QStringLiteral("请选择"), [this, editor, fill](ui::Window& window) {
      auto& picker = static_cast<PickerWindow&>(window);
      Present(picker);
      dialogs.ModalWindow(editor, [fill](ui::Window& edit) {
        Present(edit);
        fill(edit);
      });
      auto& bar = *picker.Find<ui::ToolBar>(QStringLiteral("工具条选择"));
      ClickToolBarButton(bar, 2);
      const QPointer<ui::Window> guarded(&picker);
      ClickToolBarButton(bar, 0);
      EXPECT_TRUE(!guarded || guarded->IsFinished()) << "the added record was not the picker's choice";
      if (guarded && !guarded->IsFinished()) guarded->Close();
    });
  }
};

TEST_F(FirstPurchaseJourney, SupplierAndPartAddedInThePickersAndAPurchaseSavedAndAudited) {
  // The salesman: the staff list from the base-data menu, its editor opened by a double-click.
  dialogs.ModalWindow(QStringLiteral("员工信息"), [this](ui::Window& list) {
    Present(list);
    auto& staff = *list.Find<ui::Grid>(QStringLiteral("高级表格1"));
    const int name = ColumnTitled(staff, QStringLiteral("姓名"));
    ASSERT_TRUE(XDisplay::WaitUntil([&] { return RowHolding(staff, name, QStringLiteral("Li Si")) > 0; }));
    dialogs.ModalWindow(QStringLiteral("员工编辑"), [](ui::Window& editor) {
      Present(editor);
      ClickNamed(editor, QStringLiteral("业务员选择框"));
      EXPECT_TRUE(editor.Find<QCheckBox>(QStringLiteral("业务员选择框"))->isChecked());
      TypeIntoField(static_cast<StaffEditWindow&>(editor).panel(), "DH", "13900001111");
      // Meanwhile another desk writes a remark on the same record: the editor's save keeps it.
      SeedCompanyDatabase({"update ygsj set BZ = 'from the other desk' where MC = 'Li Si'"});
      ClickNamedToClose(editor, QStringLiteral("员工保存按钮"));
    });
    DoubleClickCell(staff, RowHolding(staff, name, QStringLiteral("Li Si")), name);
    list.Close();
  });
  ChooseMenuItem(QStringLiteral("&D 基础数据"), QStringLiteral("员工信息"));
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(Stored("select YWY from ygsj where MC='Li Si'"), "真");
  EXPECT_EQ(Stored("select DH from ygsj where MC='Li Si'"), "13900001111");
  EXPECT_EQ(Stored("select BZ from ygsj where MC='Li Si'"), "from the other desk");

  // The purchase from the spare-parts menu.
  std::string document_id;
  dialogs.ModalWindow(QStringLiteral("单据"), [&](ui::Window& window) {
    auto& purchase = static_cast<GoodsDocumentWindow&>(window);
    Present(purchase);
    FieldPanel& head = purchase.HeadPanel();

    AddThroughPicker(QStringLiteral("单位信息编辑"), [](ui::Window& edit) {
      TypeIntoField(static_cast<PartnerEditWindow&>(edit).Panel(), "MC", "Acme Parts");
      ClickNamedToClose(edit, QStringLiteral("单位保存按钮"));
    });
    ClickFieldButton(head, "DWID");
    EXPECT_EQ(head.GetFieldValue(head.FindField("DWID")), "Acme Parts");

    ClickFieldButton(head, "KFID");
    ClickDropDownItem(QStringLiteral("Main store"));
    EXPECT_EQ(head.GetFieldValue(head.FindField("KFID")), "Main store");
    ClickFieldButton(head, "YGID");
    ClickDropDownItem(QStringLiteral("Li Si"));
    EXPECT_EQ(head.GetFieldValue(head.FindField("YGID")), "Li Si");

    auto& lines = *purchase.Find<ui::Grid>(QStringLiteral("高级表格配件"));
    AddThroughPicker(QStringLiteral("配件信息编辑"), [](ui::Window& edit) {
      FieldPanel& part = static_cast<PartEditWindow&>(edit).panel();
      TypeIntoField(part, "BH", "FAN-7");
      TypeIntoField(part, "MC", "Fan motor");
      TypeIntoField(part, "JHJ", "12.5");
      ClickNamedToClose(edit, QStringLiteral("配件保存按钮"));
    });
    DoubleClickCell(lines, 1, ColumnTitled(lines, QStringLiteral("编号")));
    ASSERT_EQ(lines.Text(1, ColumnTitled(lines, QStringLiteral("编号"))).toStdString(), "FAN-7");
    TypeIntoCell(lines, 1, ColumnTitled(lines, QStringLiteral("数量")), "4");
    TypeIntoCell(lines, 1, ColumnTitled(lines, QStringLiteral("单价")), "12.5");
    EXPECT_EQ(purchase.Find<QLineEdit>(QStringLiteral("应付金额编辑框"))->text().toStdString(), "50");

    ClickCommandButton(purchase, QStringLiteral("sh"));
    document_id = purchase.DocumentId();
    purchase.Close();
  });
  ChooseMenuItem(QStringLiteral("&C 备件业务"), QStringLiteral("进货单"));
  EXPECT_EQ(dialogs.Pending(), 0);
  ASSERT_GT(LeadingInteger(document_id), 0) << "the purchase was not saved";

  const std::string part = Stored("select ID from pjsj where BH='FAN-7'");
  const std::string supplier = Stored("select ID from khsj where MC='Acme Parts'");
  EXPECT_EQ(Stored("select SH from wxsj where ID=" + document_id), "3") << "audited";
  EXPECT_EQ(Stored("select YGID from wxsj where ID=" + document_id),
            Stored("select ID from ygsj where MC='Li Si'"));
  EXPECT_EQ(Stored("select DWID from wxsj where ID=" + document_id), supplier);
  EXPECT_EQ(LeadingNumber(Stored("select Qty from pjkc where PJID=" + part +
                                 " and KFID=(select ID from kfsj "
                                 "where BH='K01')")),
            4);
  // The part's ledger: the purchase's one line into the main store, at the typed price.
  EXPECT_EQ(Stored("select count(*) from wxmx where PJID=" + part), "1");
  EXPECT_EQ(LeadingNumber(Stored("select SL from wxmx where PJID=" + part)), 4);
  EXPECT_EQ(LeadingNumber(Stored("select DJ from wxmx where PJID=" + part)), 12.5);
  // Nothing was paid: the supplier is owed the whole purchase.
  EXPECT_EQ(LeadingNumber(Stored("select YE from khsj where ID=" + supplier)), -50);
}

}  // namespace
}  // namespace vz
