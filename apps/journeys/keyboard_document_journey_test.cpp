// Documents typed with the keyboard alone, as an operator who never takes the mouse types them on a real
// display: an income voucher (日常收入单), a purchase (进货单) and a work order opened from the menus, and
// a complaint about an order. Every head field is reached by Enter and Tab (Shift+Tab back), drop-down
// lists and pickers are answered by Up, Down, Enter and Escape, a date box is left by one Tab, lines are
// typed (parts found from a typed code or from the picker searched for a typed text, the voucher's
// category from the picker its line offers, a work order's technician from the staff chooser beside
// its grid), the footer typed; then saved. The stored rows hold what was typed.
#include <QPlainTextEdit>
#include <QTabWidget>

#include <functional>
#include <map>

#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>

#include "apps/journeys/journey_display.h"
#include "client/forms/field_panel.h"
#include "client/service/complaint_params.h"
#include "client/service/complaint_window.h"
#include "client/shell/document_router.h"
#include "client/shell/drop_down_popup_window.h"
#include "client/shell/main_window.h"
#include "client/shell/module_registry.h"
#include "client/stock/goods_document_window.h"
#include "client/workorders/work_order_window.h"
#include "common/text.h"
#include "platform/ui/bars.h"
#include "platform/ui/canvas.h"
#include "platform/ui/grid.h"
#include "platform/ui/tree_view.h"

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
         "values (8302, 'DW-0001', 'Acme Parts', '真', '真', '假', ''), "
         "(8306, 'DW-0002', 'ZZ Parts', '真', '真', '假', '')",
         "insert into pjsj (ID, BH, MC, JHJ, XS) values (8303, 'FAN-7', 'Fan motor', '12.5', '假')",
         "insert into pjsj (ID, BH, MC, JHJ, XS) values (8305, 'FAN-8', 'Fan blade', '3', '假')",
         "insert into ygsj (ID, BH, MC, XS, YWY, MM) values (8304, '301', 'Li Si', '假', '真', '1')",
         "insert into kjkm (ID, MC, BH, XMBH, FXMBH, FX, XS) "
         "values (8310, 'Scrap sale', '6051101', 8310, 219, '贷方', '假')",
         "insert into pjkc (PJID, KFID, Qty, JJSL, Price) values (8303, 8301, 10, 0, 12.5)",
         "insert into dqpp (ID, BH, MC) values (8320, 'B1', 'Frosty')",
         "insert into dqlb (ID, BH, MC, DQCS) values (8321, 'C1', 'Fridge', 'Volume')",
         // Two technicians to dispatch.
         "insert into ygsj (ID, BH, MC, XS, QXZID) values (8340, 'T40', 'Wu Jiu', '假', '真'), "
         "(8341, 'T41', 'Wu Shi', '假', '真')",
         // An order with two technicians to complain about, and a complaint category.
         "insert into ygsj (ID, BH, MC, XS, YWY) values (8331, 'T31', 'Tech One', '假', '假'), "
         "(8332, 'T32', 'Tech Two', '假', '假')",
         "insert into wxsj (ID, KID, BH, NO, KHXM, DQPP, DQLB, JH1, BX, BXGZ) values "
         "(8330, '1', 'WX8330', 1, 'Sun Qi', 'Frosty', 'Fridge', 'SN-1', '保内', 'noisy')",
         "insert into wxyg (DJID, YGID, WXYTC, WXYQTTC) values ('8330', '8331', '5', '0'), "
         "('8330', '8332', '6', '0')",
         "insert into jcxx (LBBM, MC) values ('3030', 'Attitude')"});
  }

  // The keys through a panel's fields until they leave it: a field in `typed` gets its text typed over
  // what it holds, a field in `picked` its item chosen from the list that drops down on arrival (the
  // pick steps on); any other list is closed by Escape; each field is left by Tab or Enter in turn.
  void KeysThroughPanel(FieldPanel& panel, const std::map<std::string, std::string>& typed,
                        const std::map<std::string, QString>& picked) {
    ASSERT_TRUE(XDisplay::WaitUntil([&] { return panel.GetActiveFieldIndex() > 0; })) << Focused();
    std::vector<std::string> visited;
    for (int steps = 0; steps < 80 && panel.GetActiveFieldIndex() > 0; ++steps) {
      const int field = panel.GetActiveFieldIndex();
      const std::string key = panel.GetFieldKey(field);
      SCOPED_TRACE(key);
      visited.push_back(key);
      if (const auto pick = picked.find(key); pick != picked.end()) {
        PickInFieldListAndStepOn(panel, field, pick->second);
        if (HasFatalFailure()) return;
        continue;
      }
      if (const auto text = typed.find(key); text != typed.end()) {
        CloseFieldList();
        ASSERT_TRUE(XDisplay::WaitUntil([&] { return HoldsKeys(panel); }))
            << "the keyboard left the panel for " << Chain();
        Display().PressKeyWithControl("a");
        Press(text->second.c_str());
      }
      for (int presses = 0; presses < 3 && panel.GetActiveFieldIndex() == field; ++presses) {
        CloseFieldList();
        ASSERT_TRUE(XDisplay::WaitUntil([&] { return HoldsKeys(panel); }))
            << "the keyboard left the panel for " << Chain();
        Press(visited.size() % 2 ? "\t" : "\n");
        XDisplay::WaitUntil([&] { return panel.GetActiveFieldIndex() != field; }, 2);
      }
      ASSERT_NE(panel.GetActiveFieldIndex(), field) << "the keys stay on the field; focus in " << Focused();
    }
    for (const auto& [key, text] : typed) {
      EXPECT_NE(std::find(visited.begin(), visited.end(), key), visited.end()) << key << " never reached";
    }
    for (const auto& [key, text] : picked) {
      EXPECT_NE(std::find(visited.begin(), visited.end(), key), visited.end()) << key << " never reached";
    }
  }

  // A purchase's head fields one by one, each list field's list dropped down as the keys arrive: the
  // partner, warehouse and salesman picked from theirs (then `after_partner` on the partner's field),
  // any other list closed; each field left by Tab or Enter in turn.
  void KeysThroughPurchaseHead(FieldPanel& head, const std::function<void(int field)>& after_partner) {
    for (int field = head.NextEditableField(1); field > 0; field = head.NextEditableField(field + 1)) {
      SCOPED_TRACE(head.GetFieldKey(field));
      ASSERT_TRUE(XDisplay::WaitUntil([&] { return head.GetActiveFieldIndex() == field; }))
          << "the keys are on " << head.GetActiveFieldKey();
      const std::string key = head.GetFieldKey(field);
      if (key == "DWID") {
        PickInFieldList(QStringLiteral("Acme Parts"));
        after_partner(field);
        if (HasFatalFailure()) return;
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
  }

  // A field's list that dropped down, closed by Escape once it holds the keyboard.
  static void CloseFieldList() {
    if (!CurrentDropDownPopup()) return;
    auto* list = CurrentDropDownPopup()->findChild<QListWidget*>();
    if (list) XDisplay::WaitUntil([&] { return list->hasFocus(); }, 3);
    Display().PressKey("Escape");
    ASSERT_TRUE(XDisplay::WaitUntil([] { return CurrentDropDownPopup() == nullptr; })) << "the list stays";
  }

  // The list dropped down on the field: Down until the item, then Enter, which picks and steps on.
  static void PickInFieldListAndStepOn(FieldPanel& panel, int field, const QString& text) {
    ASSERT_TRUE(XDisplay::WaitUntil([] { return CurrentDropDownPopup() != nullptr; }))
        << "no list dropped down";
    auto* list = CurrentDropDownPopup()->findChild<QListWidget*>();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(XDisplay::WaitUntil([&] { return list->hasFocus(); }))
        << "the list did not take the keyboard";
    for (int presses = 0;
         presses <= list->count() && !(list->currentItem() && list->currentItem()->text() == text); ++presses)
      Display().PressKey("Down");
    ASSERT_TRUE(list->currentItem() && list->currentItem()->text() == text) << text.toStdString();
    Press("\n");
    ASSERT_TRUE(XDisplay::WaitUntil([&] { return panel.GetActiveFieldIndex() != field; }))
        << "the pick did not step on";
    EXPECT_EQ(panel.GetFieldValue(field), text.toStdString());
  }

  // What holds the keyboard: a widget's name, or its parent's for an unnamed inner line edit.
  static std::string Focused() {
    const QWidget* focus = QApplication::focusWidget();
    if (!focus) return "(nothing)";
    if (focus->objectName().isEmpty() && focus->parentWidget()) focus = focus->parentWidget();
    return focus->objectName().toStdString();
  }

  // The keyboard on the panel: its edit box, or the panel itself on a field that takes no typing.
  static bool HoldsKeys(FieldPanel& panel) {
    return panel.EditBox()->hasFocus() || static_cast<QWidget*>(panel.Canvas())->hasFocus();
  }

  // The control holding the keyboard with its parents, as "name(class) < ...".
  static std::string Chain() {
    std::string chain;
    for (const QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
      chain += w->objectName().toStdString() + "(" + w->metaObject()->className() + ") < ";
    return chain.empty() ? "(nothing)" : chain;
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
    KeysThroughPurchaseHead(head, [](int) {});
    if (HasFatalFailure()) return;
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

// The partner picked, then its name typed over and left with Enter while the list it offers stays
// unpicked: the record picked before is no longer the one shown, so the purchase is not stored, audited
// or posted against it.
TEST_F(KeyboardDocumentJourney, APartnerTypedOverIsNotStoredUnderTheEarlierPick) {
  const std::string balances = "select group_concat(concat(ID, ':', ifnull(YE, 0) + 0) order by ID) from khsj "
                               "where ID in (8302, 8306)";
  const std::string before = Stored(balances);
  std::string document_id;
  dialogs.ModalWindow(QStringLiteral("单据"), [&](ui::Window& window) {
    auto& purchase = static_cast<GoodsDocumentWindow&>(window);
    Present(purchase);
    FieldPanel& head = purchase.HeadPanel();
    ASSERT_TRUE(XDisplay::WaitUntil([] { return Focused() == "日期框"; })) << Focused();
    Press("\t\t");
    KeysThroughPurchaseHead(head, [&](int field) {
      ASSERT_EQ(head.GetFieldData(field), "8302");
      ASSERT_TRUE(XDisplay::WaitUntil([&] { return head.EditBox()->hasFocus(); }));
      // Typed over; Enter offers the list of what was typed, which is closed with nothing picked.
      Display().PressKeyWithControl("a");
      Press("zz\n");
      CloseFieldList();
    });
    if (HasFatalFailure()) return;
    const int partner = head.FindField("DWID");
    EXPECT_EQ(head.GetFieldValue(partner), "zz");
    EXPECT_EQ(head.GetFieldData(partner), "") << "the typed name kept the earlier pick's record";

    auto& lines = *purchase.Find<ui::Grid>(QStringLiteral("高级表格配件"));
    ASSERT_TRUE(XDisplay::WaitUntil([&] { return lines.hasFocus(); })) << Focused();
    Press("FAN-7\n4\n12.5\n");
    ClickCommandButton(purchase, QStringLiteral("save"));
    document_id = purchase.DocumentId();
    purchase.Close();
  });
  ChooseMenuItem(QStringLiteral("&C 备件业务"), QStringLiteral("进货单"));
  // The purchase is stored with the partner the window shows: a new one under the typed name, as for any
  // name typed without a pick; the record picked before and the listed one keep their balances.
  ASSERT_GT(LeadingInteger(document_id), 0) << "the purchase was not saved";
  EXPECT_EQ(Stored("select concat(KHXM, '|', (select MC from khsj where khsj.ID=wxsj.DWID)) from wxsj where ID=" +
                   document_id),
            "zz|zz");
  EXPECT_EQ(Stored(balances), before) << "a partner's balance moved";
}

TEST_F(KeyboardDocumentJourney, AWorkOrderTypedWithKeysAloneIsSavedAsTyped) {
  ChooseMenuItem(QStringLiteral("&I 维修安装"), QStringLiteral("维修录单"));
  ASSERT_TRUE(XDisplay::WaitUntil([] { return OpenWorkOrderEditor() != nullptr; })) << "no editor opened";
  auto& editor = *dynamic_cast<WorkOrderWindow*>(OpenWorkOrderEditor());
  Present(*editor.window());
  // The head: customer, phone, appliance and warranty; then on through the service feedback.
  KeysThroughPanel(editor.HeadPanel(),
                   {{"DWID", "Zhao Liu"}, {"GDDH", "13900000002"}, {"DQXH", "FR-200"}, {"JH1", "SN-9"}},
                   {{"DQPP", QStringLiteral("Frosty")},
                    {"DQLB", QStringLiteral("Fridge")},
                    {"BX", QStringLiteral("过保")}});
  if (HasFatalFailure()) return;
  // The technicians have no line yet: the staff chooser opens beside them with the keys in its search.
  auto& technicians = *editor.Find<ui::Grid>(QStringLiteral("高级表格维修员"));
  auto& search = *editor.Find<QLineEdit>(QStringLiteral("编辑框员工搜索"));
  auto& chooser = *editor.Find<ui::ListView>(QStringLiteral("超级列表框1"));
  ASSERT_TRUE(XDisplay::WaitUntil([&] { return search.hasFocus(); })) << Focused();
  auto& side = *editor.Find<QTabWidget>(QStringLiteral("高级选择夹1"));
  EXPECT_EQ(side.currentIndex(), 2);
  EXPECT_EQ(side.tabText(2), QStringLiteral("员工选择"));
  EXPECT_TRUE(search.isVisible() && chooser.isVisible()) << "the chooser is not shown";
  Press("Wu\n");
  ASSERT_TRUE(XDisplay::WaitUntil([&] { return chooser.ItemCount() == 2; })) << chooser.ItemCount();
  Display().PressKey("Down");
  Display().PressKey("Down");
  ASSERT_TRUE(XDisplay::WaitUntil([&] { return chooser.hasFocus() && chooser.Current() == 1; }))
      << Focused() << " " << chooser.Current();
  ASSERT_EQ(chooser.Text(1, 2), QStringLiteral("Wu Shi"));
  // Enter adds him; the keys go on to his commission, then past his line to the chooser again, and Tab
  // leaves it for the service feedback.
  Press("\n");
  ASSERT_TRUE(XDisplay::WaitUntil([&] { return technicians.hasFocus() && technicians.CurrentColumn() == 2; }))
      << Focused();
  ASSERT_EQ(technicians.RowCount(), 2);
  EXPECT_EQ(technicians.Text(1, 1), QStringLiteral("Wu Shi"));
  Press("12\n\n");
  ASSERT_TRUE(XDisplay::WaitUntil([&] { return search.hasFocus(); })) << Focused();
  EXPECT_EQ(technicians.Text(1, 2), QStringLiteral("12"));
  Press("\t");
  KeysThroughPanel(editor.FootPanel(), {}, {});
  if (HasFatalFailure()) return;
  ASSERT_TRUE(XDisplay::WaitUntil([] { return Focused() == "编辑框备注"; })) << Focused();
  Press("typed by keys");
  // The service items' empty line offers their picker: nothing chosen, on to the parts.
  LeavePicker();
  Press("\t");
  EXPECT_EQ(dialogs.Pending(), 0) << "no service picker was offered";
  auto& tabs = *editor.Find<QTabWidget>(QStringLiteral("高级选择夹返馈"));
  auto& parts = *editor.Find<ui::Grid>(QStringLiteral("高级表格配件"));
  const int code = ColumnTitled(parts, QStringLiteral("编号"));
  ASSERT_TRUE(XDisplay::WaitUntil([&] { return parts.hasFocus() && parts.CurrentColumn() == code; }))
      << Focused();
  EXPECT_EQ(tabs.currentIndex(), 2) << "the parts page did not come to the front";
  // No warehouse yet: Enter on the empty line goes on to the warehouse, which offers its picker; Shift+Tab
  // comes back to the line.
  ChooseInPicker("Main");
  Press("\n");
  EXPECT_EQ(dialogs.Pending(), 0) << "no warehouse picker was offered";
  auto& warehouse = *editor.Find<QComboBox>(QStringLiteral("库房组合框"));
  ASSERT_TRUE(XDisplay::WaitUntil([&] { return warehouse.currentText() == QStringLiteral("Main store"); }))
      << warehouse.currentText().toStdString();
  Display().PressKeyWithShift("Tab");
  ASSERT_TRUE(XDisplay::WaitUntil([&] { return parts.hasFocus() && parts.CurrentColumn() == code; }))
      << Focused();
  Press("FAN-7\n");
  ASSERT_EQ(parts.Text(1, parts.ColumnCount() - 1), QStringLiteral("8303")) << "the typed code found no part";
  const int quantity = ColumnTitled(parts, QStringLiteral("数量"));
  for (int presses = 0; presses < 8 && parts.CurrentColumn() != quantity; ++presses) Press("\n");
  ASSERT_EQ(parts.CurrentColumn(), quantity);
  Display().PressKeyWithControl("a");
  Press("2\n");
  // On through the parts, the warehouses and the empty fee line to the appliance's parameters, named by
  // its category: the value typed beside the name.
  auto& parameters = *editor.Find<ui::Grid>(QStringLiteral("高级表格3"));
  for (int presses = 0; presses < 16 && !parameters.hasFocus(); ++presses) {
    for (QComboBox* combo : editor.findChildren<QComboBox*>())
      if (combo->view()->isVisible()) Display().PressKey("Escape");
    Press("\t");
  }
  ASSERT_TRUE(parameters.hasFocus()) << Focused();
  EXPECT_EQ(tabs.currentIndex(), 4) << "the parameters page did not come to the front";
  ASSERT_EQ(parameters.Text(1, 0), QStringLiteral("Volume"));
  ASSERT_EQ(parameters.CurrentRow(), 1);
  ASSERT_EQ(parameters.CurrentColumn(), 0);
  Press("\t300L\n");
  EXPECT_FALSE(parameters.hasFocus()) << "the keys stay in the parameters";

  ClickCommandButton(editor, QStringLiteral("save"));
  const std::string order = Stored("select max(ID) from wxsj where KID='1' and JH1='SN-9'");
  ASSERT_GT(LeadingInteger(order), 0) << "the order was not saved";
  EXPECT_EQ(Stored("select concat_ws('|', KHXM, GDDH, DQPP, DQLB, DQXH, JH1, BX, KFID) from wxsj where ID=" +
                   order),
            "Zhao Liu|13900000002|Frosty|Fridge|FR-200|SN-9|过保|8301");
  EXPECT_EQ(
      Stored("select group_concat(concat(PJID, ':', SL + 0) order by PJID) from wxmx where DJID=" + order),
      "8303:-2");
  // The technician added by keys, his typed commission, and the dispatch his adding stamped.
  EXPECT_EQ(Stored("select group_concat(concat(YGID, ':', WXYTC)) from wxyg where DJID=" + order), "8341:12");
  EXPECT_EQ(
      Stored("select concat_ws('|', trim(WXYID), trim(WXYXM), trim(WXYTC), HHZT, PGRQ is not null, DQCS) "
             "from wxsj where ID=" +
             order),
      "8341|Wu Shi|12|在修|1|Volume|300L");
}

TEST_F(KeyboardDocumentJourney, AComplaintTypedWithKeysAloneIsSavedAsTyped) {
  SetWindowParam(kComplaintKindParam, "35");
  SetWindowParam(kComplaintIdParam, "");
  SetWindowParam(kComplaintOrderParam, "8330");
  QPointer<ComplaintWindow> window = new ComplaintWindow();
  window->Show();
  Present(*window);
  // The record opens with the keys in its category, an editable list: typed, Enter adds no item.
  ASSERT_TRUE(XDisplay::WaitUntil([] { return Focused() == "返修类别组合框"; })) << Focused();
  auto& category = *window->Find<QComboBox>(QStringLiteral("返修类别组合框"));
  const int categories = category.count();
  Press("Attitude\n");
  ASSERT_EQ(Focused(), "产生原因编辑框");
  Press("Rude\n");
  ASSERT_EQ(Focused(), "反映内容编辑框");
  // Several lines: Enter is a new line, Tab leaves; the handling page comes to the front.
  Press("Shouted\nat the customer\t");
  ASSERT_EQ(Focused(), "处理编辑框");
  EXPECT_EQ(window->Find<QTabWidget>(QStringLiteral("高级选择夹1"))->currentIndex(), 1);
  Press("Apologised\t");
  ASSERT_EQ(Focused(), "处理日期编辑框");
  Display().PressKey("Home");
  Display().Type("202612191400");
  Press("\t");
  PickInComboList(*window->Find<QComboBox>(QStringLiteral("组合框_处理人")), QStringLiteral("Li Si"));
  // From the last control round to the first, on to the acceptor, then the technicians' penalties.
  Press("\t");
  ASSERT_EQ(Focused(), "编辑框_单号");
  Press("\t\t");
  PickInComboList(*window->Find<QComboBox>(QStringLiteral("经手人组合框")), QStringLiteral("Li Si"));
  Press("\t");
  auto& technicians = *window->Find<ui::Grid>(QStringLiteral("服务人员高级表格"));
  ASSERT_TRUE(XDisplay::WaitUntil([&] { return technicians.hasFocus() && technicians.CurrentRow() == 1; }))
      << Focused();
  Press("50\n");
  ASSERT_EQ(technicians.CurrentRow(), 2);
  Press("30\n");
  ASSERT_EQ(Focused(), "返修类别组合框") << "the last penalty did not leave the grid";
  EXPECT_EQ(category.count(), categories) << "Enter added an item";

  dialogs.Message(ui::kAnswerOk, QStringLiteral("保存完毕！"));
  ClickNamed(*window, QStringLiteral("保存"));
  EXPECT_EQ(dialogs.Pending(), 0) << "the save was not confirmed";
  EXPECT_TRUE(XDisplay::WaitUntil([&] { return !window || window->IsFinished(); }))
      << "the record stays open";
  const std::string id = Stored("select max(ID) from ts where WXID='8330' and KID='35'");
  ASSERT_GT(LeadingInteger(id), 0) << "the complaint was not saved";
  EXPECT_EQ(Stored("select concat_ws('|', LB, CSYY, replace(FYNR, '\\n', '/'), CLFF, CLRQ, CLYGID, YGID, "
                   "CHYGID, CHMX) from ts where ID=" +
                   id),
            "Attitude|Rude|Shouted/at the customer|Apologised|2026-12-19 14:00|8304|8304|8331 8332 |50 30 ");
}

}  // namespace
}  // namespace vz
