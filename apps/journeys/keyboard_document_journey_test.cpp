// Documents typed with the keyboard alone, as an operator who never takes the mouse types them on a real
// display: an income voucher (日常收入单) and a purchase (进货单) opened from the menus, every head field
// reached by Enter and Tab, drop-down lists and pickers answered by Up, Down, Enter and Escape, a date
// box left by one Tab, lines typed (the purchase's parts found from a typed code or from the picker
// searched for a typed text, the voucher's category from the picker its line offers), the footer typed;
// then saved. The stored rows hold what was typed.
#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QListWidget>
#include <QPointer>

#include "apps/journeys/journey_display.h"
#include "client/forms/field_panel.h"
#include "client/shell/drop_down_popup_window.h"
#include "client/shell/main_window.h"
#include "client/stock/goods_document_window.h"
#include "common/text.h"
#include "platform/ui/bars.h"
#include "platform/ui/grid.h"

namespace vz {
namespace {

using testing_support::XDisplay;

class KeyboardDocumentJourney : public testing_support::JourneyTest {
 protected:
  static void SetUpTestSuite() {
    JourneyTest::SetUpTestSuite();
    SeedCompanyDatabase(
        {"insert into kfsj (ID, BH, MC, SX1, SX2, XS) values (8301, 'K01', 'Main store', '0', '0', '假')",
         "insert into khsj (ID, BH, MC, KFBZ, CJBZ, XS, LBBM) "
         "values (8302, 'DW-0001', 'Acme Parts', '真', '真', '假', '')",
         "insert into pjsj (ID, BH, MC, JHJ, XS) values (8303, 'FAN-7', 'Fan motor', '12.5', '假')",
         "insert into pjsj (ID, BH, MC, JHJ, XS) values (8305, 'FAN-8', 'Fan blade', '3', '假')",
         "insert into ygsj (ID, BH, MC, XS, YWY, MM) values (8304, '301', 'Li Si', '假', '真', '1')",
         "insert into kjkm (ID, MC, BH, XMBH, FXMBH, FX, XS) "
         "values (8310, 'Scrap sale', '6051101', 8310, 219, '贷方', '假')"});
  }

  // What holds the keyboard: a widget's name, or its parent's for an unnamed inner line edit.
  static std::string Focused() {
    const QWidget* focus = QApplication::focusWidget();
    if (!focus) return "(nothing)";
    if (focus->objectName().isEmpty() && focus->parentWidget()) focus = focus->parentWidget();
    return focus->objectName().toStdString();
  }

  static void Press(const char* keys) { Display().Type(keys); }

  // The combo box's list, dropped down by the step into it: Down until the item, then Enter.
  static void PickInComboList(QComboBox& combo, const QString& text) {
    ASSERT_TRUE(XDisplay::WaitUntil([&] { return combo.view()->isVisible(); }))
        << combo.objectName().toStdString() << ": its list did not drop down";
    for (int presses = 0; presses <= combo.count() && combo.view()->currentIndex().data().toString() != text;
         ++presses)
      Display().PressKey("Down");
    ASSERT_EQ(combo.view()->currentIndex().data().toString(), text);
    Press("\n");
    ASSERT_TRUE(XDisplay::WaitUntil([&] { return !combo.view()->isVisible(); }));
    EXPECT_EQ(combo.currentText(), text);
  }

  // A field's list, dropped down by the step onto the field: Down until the item, then Enter.
  static void PickInFieldList(const QString& text) {
    ASSERT_TRUE(XDisplay::WaitUntil([] { return CurrentDropDownPopup() != nullptr; }))
        << "no list dropped down";
    auto* list = CurrentDropDownPopup()->findChild<QListWidget*>();
    ASSERT_TRUE(XDisplay::WaitUntil([&] { return list->hasFocus(); }))
        << "the list did not take the keyboard";
    for (int presses = 0;
         presses <= list->count() && !(list->currentItem() && list->currentItem()->text() == text); ++presses)
      Display().PressKey("Down");
    ASSERT_TRUE(list->currentItem() && list->currentItem()->text() == text) << text.toStdString();
    Press("\n");
    ASSERT_TRUE(XDisplay::WaitUntil([] { return CurrentDropDownPopup() == nullptr; }));
  }

  // The picker the keys opened: its search typed, Down into the list, Enter on the first row found.
  void ChooseInPicker(const std::string& search) {
    dialogs.ModalWindow(QStringLiteral("请选择"), [search](ui::Window& picker) {
      Present(picker);
      const QPointer<ui::Window> guarded(&picker);
      Display().Type(search + "\n");
      Display().PressKey("Down");
      Display().Type("\n");
      EXPECT_TRUE(!guarded || guarded->IsFinished()) << "Enter on the row did not choose it";
    });
  }
  // The picker the keys opened, closed by Escape with nothing chosen.
  void LeavePicker() {
    dialogs.ModalWindow(QStringLiteral("请选择"), [](ui::Window& picker) {
      Present(picker);
      const QPointer<ui::Window> guarded(&picker);
      Display().PressKey("Escape");
      EXPECT_TRUE(!guarded || guarded->IsFinished()) << "Escape left the picker open";
    });
  }
};

TEST_F(KeyboardDocumentJourney, AnIncomeVoucherTypedWithKeysAloneIsSavedAsTyped) {
  dialogs.ModalWindow(QStringLiteral("收 支 单"), [this](ui::Window& voucher) {
    Present(voucher);
    auto& date = *voucher.Find<QDateTimeEdit>(QStringLiteral("日期框"));
    const QDate today = date.date();
    ASSERT_TRUE(XDisplay::WaitUntil([] { return Focused() == "单号编辑框"; })) << Focused();
    Press("\t");
    EXPECT_EQ(Focused(), "日期框");
    // One Tab leaves the date box (not its next section) for the partner, whose list drops down.
    Press("\t");
    PickInComboList(*voucher.Find<QComboBox>(QStringLiteral("往来单位组合框")), QStringLiteral("Acme Parts"));
    Press("\n");
    PickInComboList(*voucher.Find<QComboBox>(QStringLiteral("经手人组合框")), QStringLiteral("Li Si"));
    Press("\t");
    auto& settlement = *voucher.Find<QComboBox>(QStringLiteral("结算方式组合框"));
    ASSERT_TRUE(XDisplay::WaitUntil([&] { return settlement.view()->isVisible(); }));
    Display().PressKey("Escape");
    // Into the lines: the empty line offers the category picker.
    ChooseInPicker("Scrap");
    Press("\t");
    auto& lines = *voucher.Find<ui::Grid>(QStringLiteral("高级表格1"));
    ASSERT_EQ(lines.Text(1, 2), QStringLiteral("Scrap sale")) << "the picked category is not on the line";
    ASSERT_EQ(lines.CurrentColumn(), 3) << "the keyboard is not on the amount";
    // The next empty line offers the picker again; Escape there ends the lines.
    LeavePicker();
    Press("30\tsold scrap\n");
    EXPECT_EQ(lines.Text(1, 4), QStringLiteral("sold scrap"));
    // The company's first money account (the list starts with an empty entry).
    auto& account = *voucher.Find<QComboBox>(QStringLiteral("帐户组合框"));
    int first_account = 0;
    while (first_account < account.count() && account.itemData(first_account).toLongLong() <= 0)
      ++first_account;
    ASSERT_LT(first_account, account.count()) << "no money account";
    PickInComboList(account, account.itemText(first_account));
    Press("\t");
    EXPECT_EQ(Focused(), "本次结算编辑框") << "the read-only total was not passed over";
    Press("30\t\tincome by keys");
    EXPECT_EQ(Focused(), "备注编辑框");
    EXPECT_EQ(date.date(), today);

    const QPointer<ui::Window> guarded(&voucher);
    ClickToolBarButton(*voucher.Find<ui::ToolBar>(QStringLiteral("工具条_收支1")), 2);
    EXPECT_TRUE(!guarded || guarded->IsFinished()) << "the save left the voucher open";
  });
  ChooseMenuItem(QStringLiteral("&B 财务管理"), QStringLiteral("日常收入单"));
  EXPECT_EQ(dialogs.Pending(), 0);

  const std::string id = Stored("select ID from wxsj where BZ='income by keys'");
  ASSERT_GT(LeadingInteger(id), 0) << "no voucher was stored";
  EXPECT_EQ(Stored("select concat(DWID, '|', YGID, '|', HJJE + 0, '|', BCJS + 0) from wxsj where ID=" + id),
            "8302|8304|30|30");
  EXPECT_GT(LeadingInteger(Stored("select ZHID from wxsj where ID=" + id)), 0) << "no money account";
  EXPECT_EQ(
      Stored("select concat(count(*), '|', max(ZHID), '|', sum(JE) + 0) from cg_djfygl where DJID=" + id),
      "1|8310|30");
}

TEST_F(KeyboardDocumentJourney, APurchaseTypedWithKeysAloneIsSavedAsTyped) {
  std::string document_id;
  dialogs.ModalWindow(QStringLiteral("单据"), [&](ui::Window& window) {
    auto& purchase = static_cast<GoodsDocumentWindow&>(window);
    Present(purchase);
    FieldPanel& head = purchase.HeadPanel();
    ASSERT_TRUE(XDisplay::WaitUntil([] { return Focused() == "日期框"; })) << Focused();
    Press("\t");
    EXPECT_EQ(Focused(), "单号编辑框");
    Press("\t");
    // The head's fields one by one: each list field drops its list down as the keys arrive.
    for (int field = head.NextEditableField(1); field > 0; field = head.NextEditableField(field + 1)) {
      SCOPED_TRACE(head.GetFieldKey(field));
      ASSERT_TRUE(XDisplay::WaitUntil([&] { return head.GetActiveFieldIndex() == field; }))
          << "the keys are on " << head.GetActiveFieldKey();
      const std::string key = head.GetFieldKey(field);
      if (key == "DWID") {
        PickInFieldList(QStringLiteral("Acme Parts"));
      } else if (key == "KFID") {
        PickInFieldList(QStringLiteral("Main store"));
      } else if (key == "YGID") {
        PickInFieldList(QStringLiteral("Li Si"));
      } else if (CurrentDropDownPopup()) {
        Display().PressKey("Escape");
      }
      ASSERT_TRUE(XDisplay::WaitUntil([&] { return head.EditBox()->hasFocus(); }));
      Press(field % 2 ? "\t" : "\n");
    }
    EXPECT_EQ(head.GetFieldValue(head.FindField("DWID")), "Acme Parts");
    EXPECT_EQ(head.GetFieldValue(head.FindField("KFID")), "Main store");
    EXPECT_EQ(head.GetFieldValue(head.FindField("YGID")), "Li Si");

    // The lines: the part from its typed code, then quantity and price.
    auto& lines = *purchase.Find<ui::Grid>(QStringLiteral("高级表格配件"));
    const int code = ColumnTitled(lines, QStringLiteral("编号"));
    const int quantity = ColumnTitled(lines, QStringLiteral("数量"));
    ASSERT_TRUE(XDisplay::WaitUntil([&] { return lines.hasFocus() && lines.CurrentColumn() == code; }))
        << Focused();
    Press("FAN-7\n");
    ASSERT_EQ(lines.Text(1, ColumnTitled(lines, QStringLiteral("货品名称"))), QStringLiteral("Fan motor"))
        << "the typed code found no part";
    ASSERT_EQ(lines.CurrentColumn(), quantity);
    Press("4\n12.5\n");
    EXPECT_EQ(purchase.Find<QLineEdit>(QStringLiteral("应付金额编辑框"))->text().toStdString(), "50");
    // On through the line's other cells to the next (empty) line.
    const auto to_next_line = [&](int row) {
      for (int presses = 0; presses < 8 && lines.hasFocus() && lines.CurrentRow() == row; ++presses)
        Press("\n");
      ASSERT_EQ(lines.CurrentRow(), row + 1);
      ASSERT_EQ(lines.CurrentColumn(), code);
    };
    to_next_line(1);
    // A text that is no part's code: the parts picker opens searched for it.
    dialogs.ModalWindow(QStringLiteral("请选择"), [](ui::Window& picker) {
      Present(picker);
      EXPECT_EQ(picker.Find<QLineEdit>(QStringLiteral("编辑框_搜索选择"))->text(), QStringLiteral("blade"));
      auto& found = *picker.Find<ui::Grid>(QStringLiteral("高级表格1"));
      ASSERT_EQ(found.RowCount(), 2) << "the list was not searched for the typed text";
      Display().PressKey("Down");
      Display().Type("\n");
    });
    Press("blade\n");
    ASSERT_EQ(lines.Text(2, ColumnTitled(lines, QStringLiteral("货品名称"))), QStringLiteral("Fan blade"));
    ASSERT_EQ(lines.CurrentColumn(), quantity);
    Press("2\t3\n");
    EXPECT_EQ(purchase.Find<QLineEdit>(QStringLiteral("应付金额编辑框"))->text().toStdString(), "56");
    to_next_line(2);
    // Enter on the empty line leaves the lines.
    Press("\n");
    ASSERT_FALSE(lines.hasFocus()) << "Enter on the empty line did not leave the lines";
    // The footer: the keys go on to the remark.
    for (int presses = 0; presses < 6; ++presses) {
      for (QComboBox* combo : purchase.findChildren<QComboBox*>())
        if (combo->view()->isVisible()) Display().PressKey("Escape");
      if (Focused() == "备注编辑框") break;
      Press("\t");
    }
    ASSERT_EQ(Focused(), "备注编辑框");
    Press("purchase by keys");

    ClickCommandButton(purchase, QStringLiteral("save"));
    document_id = purchase.DocumentId();
    purchase.Close();
  });
  ChooseMenuItem(QStringLiteral("&C 备件业务"), QStringLiteral("进货单"));
  EXPECT_EQ(dialogs.Pending(), 0);
  ASSERT_GT(LeadingInteger(document_id), 0) << "the purchase was not saved";

  EXPECT_EQ(Stored("select concat(DWID, '|', KFID, '|', YGID, '|', BZ) from wxsj where ID=" + document_id),
            "8302|8301|8304|purchase by keys");
  EXPECT_EQ(Stored("select group_concat(concat(PJID, ':', SL + 0, 'x', DJ + 0) order by PJID) from wxmx "
                   "where DJID=" +
                   document_id),
            "8303:4x12.5,8305:2x3");
}

}  // namespace
}  // namespace vz
