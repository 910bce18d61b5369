// The chart of accounts and its edit window offscreen against the built host and a fresh company
// database: the class tabs and the disabled filter, an item's accounts loading once, and new and
// edited accounts from the chart, the picker and the catalog's link text.
#include "client/finance/account_edit_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTabBar>

#include <algorithm>
#include <functional>
#include <map>

#include "client/documents/table_gateway.h"
#include "client/finance/chart_of_accounts_window.h"
#include "client/finance/testing/finance_window_test.h"
#include "client/forms/field_panel.h"
#include "client/shell/document_router.h"
#include "client/shell/module_registry.h"
#include "client/shell/order_picker_params.h"
#include "client/shell/partner_edit_params.h"
#include "client/shell/picker_controller.h"
#include "client/shell/picker_window.h"
#include "client/shell/saved_record_param.h"
#include "client/shell/staff_edit_params.h"
#include "client/shell/testing/key_stops.h"
#include "client/staff/staff_edit_window.h"
#include "client/staff/staff_windows.h"
#include "client/stock/appliance_edit_windows.h"
#include "client/stock/opening_balance_window.h"
#include "client/stock/part_edit_window.h"
#include "client/stock/partner_edit_window.h"
#include "client/stock/repair_item_windows.h"
#include "client/stock/service_item_controller.h"
#include "client/stock/service_item_windows.h"
#include "client/stock/stock_windows.h"
#include "client/stock/store_windows.h"
#include "client/stock/warehouse_windows.h"
#include "common/text.h"
#include "platform/ui/bars.h"
#include "platform/ui/grid.h"
#include "platform/ui/qt_strings.h"

namespace vz {
namespace {

using ui::kAnswerOk;

// Opens the chart of accounts against accounts seeded for the purpose. The helpers reach controls
// by their object names and read results back from the database, so a test can tell what was
// stored from what a window merely shows.
class ChartOfAccountsTest : public testing_support::FinanceWindowTest {
 protected:
  // The base class goes first, since the seeding needs the company database it sets up.
  static void SetUpTestSuite() {
    FinanceWindowTest::SetUpTestSuite();
    // Account 1999 has the direct children 001 and 003 and, below 001, a grandchild, which leaves
    // 002 free. 1998 is full, 1997 has no children and 2999 is disabled. FXMBH holds the parent's
    // ID, or 0 at the top, and XMBH the account's own ID. The 998 generated rows get their IDs
    // only on insertion, so they go in with XMBH 0 and the last statement fills it. seq_1_to_998
    // is a virtual table of MariaDB's sequence engine.
    SeedCompanyDatabase({
        "insert into kjkm (ID, MC, BH, XMBH, FXMBH, FX, PX, XS) values "
        "(5001, '测试父', '1999', 5001, 0, '贷方', 7, '假'), (5002, '子一', '1999001', 5002, 5001, '贷方', "
        "1, '假'), "
        "(5003, '子三', '1999003', 5003, 5001, '贷方', 1, '假'), "
        "(5004, '孙一', '1999001001', 5004, 5002, '贷方', 1, '假'), "
        "(5010, '停用负债', '2999', 5010, 0, '贷方', 1, '真'), (5020, '满额父', '1998', 5020, 0, '借方', 1, "
        "'假'), "
        "(5030, '空父', '1997', 5030, 0, '借方', 4, '假')",
        // 998 sub-accounts: every three-digit suffix this window hands out is used.
        "insert into kjkm (MC, BH, XMBH, FXMBH, XS) select concat('满', seq), concat('1998', lpad(seq, 3, "
        "'0')), 0, "
        "5020, '假' from seq_1_to_998",
        "update kjkm set XMBH=ID where XMBH=0",
    });
  }

  ChartOfAccountsWindow* OpenChart() { return Open<ChartOfAccountsWindow>(); }

  static ui::TreeView& Tree(ui::Window& window) {
    return *window.Find<ui::TreeView>(QStringLiteral("树型框1"));
  }

  // Matches items of the top level only. A sub-account such as "子三" is listed there in its own
  // right and again below its parent once that parent's accounts are loaded, so the name alone
  // could hit either one.
  static int Position(const ui::TreeView& tree, const char* text) {
    for (int i = 0; i < tree.ItemCount(); ++i)
      if (tree.Text(i) == QString::fromUtf8(text) && tree.Level(i) == 0) return i;
    // ADD_FAILURE records the failure but does not stop the test, so callers go on with -1.
    ADD_FAILURE() << "no item " << text;
    return -1;
  }

  // Making an item current also loads its accounts below it, so the positions of later items can
  // shift; look a position up again after a selection.
  static void Select(ui::Window& window, const char* text) {
    ui::TreeView& tree = Tree(window);
    tree.SetCurrent(Position(tree, text));
  }

  static QString Text(ui::Window& window, const char* name) {
    return window.Find<QLineEdit>(QString::fromUtf8(name))->text();
  }

  // Reads the stored row by its code, past any window. The code goes into the statement as it
  // stands, so pass plain digits.
  Row Account(const std::string& code) {
    return session_->data_service().SelectRow("select * from kjkm where BH='" + code + "'");
  }
};

TEST_F(ChartOfAccountsTest, SixClassTabsListTheirAccountsAndShowingDisabledOnlyTakesEffectAtTheNextLoad) {
  ChartOfAccountsWindow* window = OpenChart();
  auto* tabs = window->Find<QTabBar>(QStringLiteral("高级选择夹2"));
  ASSERT_EQ(tabs->count(), 6);
  EXPECT_EQ(tabs->tabText(0), QStringLiteral("资产类"));
  EXPECT_EQ(tabs->tabText(5), QStringLiteral("损益类"));
  ui::TreeView& tree = Tree(*window);
  ASSERT_GT(tree.ItemCount(), 2);
  EXPECT_EQ(tree.Text(0), QStringLiteral("现金"));
  EXPECT_EQ(tree.Current(), 0) << "the first account is current, its accounts below it";
  EXPECT_EQ(tree.Text(1), QStringLiteral("维修现金"));
  EXPECT_EQ(tree.Level(1), 1);
  EXPECT_GE(Position(tree, "测试父"), 0);
  // Kept to compare with the list after the tick, which must be the same item for item.
  const auto class_one = Items(tree);
  EXPECT_EQ(std::count(class_one.begin(), class_one.end(), "应付账款"), 0);

  ASSERT_TRUE(ui::Click(window, QStringLiteral("选择框1")));
  EXPECT_EQ(Items(tree), class_one) << "ticking alone does not reload";
  // Changing the tab is what loads the list again, now with the box ticked: only the disabled
  // account 2999 is left in the second class.
  tabs->setCurrentIndex(1);
  EXPECT_EQ(Items(tree), (std::vector<std::string>{"停用负债"}));
  tabs->setCurrentIndex(0);
  EXPECT_EQ(tree.ItemCount(), 0) << "no disabled asset account";

  // With the tick removed the list is not limited to enabled accounts: the next load shows the
  // disabled "停用负债" beside "应付账款". The box therefore narrows the list to disabled accounts, and
  // does not add them to it.
  ASSERT_TRUE(ui::Click(window, QStringLiteral("选择框1")));
  tabs->setCurrentIndex(1);
  const auto class_two = Items(tree);
  EXPECT_EQ(std::count(class_two.begin(), class_two.end(), "应付账款"), 1);
  EXPECT_EQ(std::count(class_two.begin(), class_two.end(), "停用负债"), 1);
}

TEST_F(ChartOfAccountsTest, AnItemsAccountsAtEveryLevelLoadOnceAsOneFlatLevelBelowIt) {
  ChartOfAccountsWindow* window = OpenChart();
  ui::TreeView& tree = Tree(*window);
  // Selecting "测试父" loads its accounts, so the item count below is taken with them already in the
  // tree.
  Select(*window, "测试父");
  const int parent = Position(tree, "测试父");
  ASSERT_GE(parent, 0);
  const int items = tree.ItemCount();
  // The grandchild 1999001001 belongs to 5002, yet it stands at level 1 like the two children,
  // after both of them.
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(tree.Level(parent + i), 1);
  EXPECT_EQ(tree.Text(parent + 1), QStringLiteral("子一"));
  EXPECT_EQ(tree.Text(parent + 2), QStringLiteral("子三"));
  EXPECT_EQ(tree.Text(parent + 3), QStringLiteral("孙一"));
  // Leaves the item and returns to it. The first item already had its accounts loaded when the
  // chart opened, so visiting it adds nothing, and a second load of "测试父" would show as three
  // items too many.
  tree.SetCurrent(0);
  Select(*window, "测试父");
  EXPECT_EQ(tree.ItemCount(), items) << "an item with its accounts loaded is not loaded again";
}

TEST_F(ChartOfAccountsTest, ANewSubAccountIsOfferedTheNextSuffixAndIsPlacedUnderTheParent) {
  ChartOfAccountsWindow* window = OpenChart();
  Select(*window, "测试父");
  // The handler is set up before the click that opens the editor, because the editor is modal and
  // the click does not return until it has closed. The same order holds for each expected message:
  // it is announced first and then provoked.
  dialogs.ModalWindow(QStringLiteral("科目编辑"), [this](ui::Window& editor) {
    EXPECT_EQ(Text(editor, "编号编辑框"), QStringLiteral("1999"));
    EXPECT_EQ(Text(editor, "编辑框1"), QStringLiteral("003"))
        << "two children (001, 003); the grandchild not counted";
    ASSERT_TRUE(ui::Type(&editor, QStringLiteral("项目名编辑框"), QStringLiteral("新科目")));
    // The offered suffix is the number of direct children plus one, 2 + 1 = 003, and not the first
    // gap. Code 1999003 exists already, so saving the offer unchanged must be refused.
    dialogs.Message(kAnswerOk, QStringLiteral("编号重复了，请修改！"));
    ASSERT_TRUE(ui::Click(&editor, QStringLiteral("保存")));
    ASSERT_FALSE(editor.IsFinished());
    // Two digits are refused for their length, before anything is stored; the window stays open,
    // so the next value can be typed into the same form.
    ASSERT_TRUE(ui::Type(&editor, QStringLiteral("编辑框1"), QStringLiteral("12")));
    dialogs.Message(kAnswerOk, QStringLiteral("科目代码要为3位数！"));
    ASSERT_TRUE(ui::Click(&editor, QStringLiteral("保存")));
    ASSERT_FALSE(editor.IsFinished());
    // The gap between 001 and 003 is accepted when typed by hand: a suffix has to be free, not the
    // next in line.
    ASSERT_TRUE(ui::Type(&editor, QStringLiteral("编辑框1"), QStringLiteral("002")));
    ASSERT_TRUE(ui::Click(&editor, QStringLiteral("保存")));
  });
  ASSERT_TRUE(ui::Click(window, QStringLiteral("下级按钮2")));
  EXPECT_EQ(dialogs.Pending(), 0);

  const Row added = Account("1999002");
  ASSERT_GT(added.GetID(), 0);
  EXPECT_EQ(added.Get("MC"), "新科目");
  EXPECT_EQ(added.Get("XMBH"), std::to_string(added.GetID()));
  EXPECT_EQ(added.Get("FXMBH"), "5001");
  EXPECT_EQ(added.Get("FX"), "贷方") << "the parent's side";
  EXPECT_EQ(LeadingInteger(added.Get("PX")), 8) << "the parent's order + 1";
  // Seven digits single out the direct sub-accounts 001, 002 and 003. The parent has four digits
  // and the grandchild ten, so neither is counted, and the two refused saves left no row behind.
  EXPECT_EQ(Value("select count(*) as v from kjkm where BH like '1999%' and length(BH) = 7"), "3");

  ui::TreeView& tree = Tree(*window);
  const int parent = tree.Current();
  ASSERT_GE(parent, 0);
  EXPECT_EQ(tree.Text(parent), QStringLiteral("测试父")) << "reloaded with the same account current";
  EXPECT_TRUE(tree.IsExpanded(parent));
  // Positions 1 to 3 below the parent hold the accounts seeded before, so the new one comes
  // fourth. That it is there at all shows that the tree was read again after the save.
  EXPECT_EQ(tree.Text(parent + 4), QStringLiteral("新科目"));
}

TEST_F(ChartOfAccountsTest, SaveAndNewOffersTheNextSubAccountOfTheSameParent) {
  ChartOfAccountsWindow* window = OpenChart();
  Select(*window, "空父");
  dialogs.ModalWindow(QStringLiteral("科目编辑"), [](ui::Window& editor) {
    // "空父" has no children, so the count gives 0 + 1 = 001; once "甲" is stored the same count
    // gives 002.
    EXPECT_EQ(Text(editor, "编辑框1"), QStringLiteral("001"));
    ASSERT_TRUE(ui::Type(&editor, QStringLiteral("项目名编辑框"), QStringLiteral("甲")));
    ASSERT_TRUE(ui::Click(&editor, QStringLiteral("保存新增")));
    ASSERT_FALSE(editor.IsFinished());
    EXPECT_EQ(Text(editor, "编号编辑框"), QStringLiteral("1997"));
    EXPECT_EQ(Text(editor, "编辑框1"), QStringLiteral("002"));
    // An empty name shows that the form was prepared afresh and not merely given a new suffix.
    EXPECT_EQ(Text(editor, "项目名编辑框"), QString());
    ASSERT_TRUE(ui::Type(&editor, QStringLiteral("项目名编辑框"), QStringLiteral("乙")));
    ASSERT_TRUE(ui::Click(&editor, QStringLiteral("保存新增")));
    // The second save has prepared a third form. Cancelling drops that form only; both accounts
    // stored before it remain.
    ASSERT_TRUE(ui::Click(&editor, QStringLiteral("取消")));
  });
  ASSERT_TRUE(ui::Click(window, QStringLiteral("下级按钮2")));
  // Both accounts hang under 5030, so the second did not end up below the first one although it
  // was prepared right after that one's save.
  EXPECT_EQ(Account("1997001").Get("FXMBH"), "5030");
  EXPECT_EQ(Account("1997002").Get("FXMBH"), "5030");
  EXPECT_EQ(WindowParam(kAccountEditSavedParam), "1")
      << "a cancel after saves still tells the opener to reload";
  EXPECT_EQ(Tree(*window).Text(Tree(*window).Current()), QStringLiteral("空父"));
}

TEST_F(ChartOfAccountsTest, AParentWithoutACodeOrWithoutAFreeSuffixClosesTheEditWindowUnsaved) {
  ChartOfAccountsWindow* window = OpenChart();
  Select(*window, "满额父");
  // This handler must not run. The message comes while the window is still preparing itself, and
  // the window is gone before it has a form to show.
  dialogs.ModalWindow(QStringLiteral("科目编辑"), [](ui::Window&) { ADD_FAILURE() << "no form to fill"; });
  dialogs.Message(kAnswerOk, QStringLiteral("编号超过数量，请用子目录设置！"));
  ASSERT_TRUE(ui::Click(window, QStringLiteral("下级按钮2")));

  // An empty class: no current item.
  ASSERT_TRUE(ui::Click(window, QStringLiteral("选择框1")));
  // No account of the third class is disabled, so with the filter ticked the list is empty and
  // there is no current item to serve as parent. The editor then has no code to start from, which
  // brings the other message.
  window->Find<QTabBar>(QStringLiteral("高级选择夹2"))->setCurrentIndex(2);
  ASSERT_EQ(Tree(*window).Current(), -1);
  dialogs.ModalWindow(QStringLiteral("科目编辑"), [](ui::Window&) { ADD_FAILURE() << "no form to fill"; });
  dialogs.Message(kAnswerOk, QStringLiteral("无编号读出，失败！"));
  ASSERT_TRUE(ui::Click(window, QStringLiteral("下级按钮2")));
  EXPECT_EQ(dialogs.Pending(), 0);
  // The parent 1998 and its 998 sub-accounts make 999 rows, the same as seeded: the refused
  // attempt added nothing.
  EXPECT_EQ(Value("select count(*) as v from kjkm where BH like '1998%'"), "999");
}

TEST_F(ChartOfAccountsTest, EditingShowsTheWholeCodeAndStoresTypedQuotesUnchanged) {
  ChartOfAccountsWindow* window = OpenChart();
  Select(*window, "子三");
  dialogs.ModalWindow(QStringLiteral("科目编辑"), [](ui::Window& editor) {
    // An existing account shows its whole code in the first box, and the suffix box is hidden. The
    // shared choice stays hidden as well, as this account was not opened with a link text.
    EXPECT_EQ(Text(editor, "编号编辑框"), QStringLiteral("1999003"));
    EXPECT_FALSE(editor.Find<QLineEdit>(QStringLiteral("编辑框1"))->isVisible());
    EXPECT_FALSE(editor.Find<QCheckBox>(QStringLiteral("选择框2"))->isVisible());
    // An apostrophe, a backslash and a double quote each mean something inside an SQL string. They
    // have to arrive in the column exactly as typed, neither doubled nor dropped.
    ASSERT_TRUE(ui::Type(&editor, QStringLiteral("项目名编辑框"), QStringLiteral("O'Neil \\ 子三\"")));
    ASSERT_TRUE(ui::Type(&editor, QStringLiteral("备注编辑框"), QStringLiteral("备'注")));
    // This is the editor's own "停用" box. The chart's filter for disabled accounts bears the same
    // object name in the other window.
    ASSERT_TRUE(ui::Click(&editor, QStringLiteral("选择框1")));
    ASSERT_TRUE(ui::Click(&editor, QStringLiteral("保存")));
  });
  ASSERT_TRUE(ui::Click(window, QStringLiteral("修改按钮3")));
  const Row edited = Account("1999003");
  EXPECT_EQ(edited.Get("MC"), "O'Neil \\ 子三\"");
  EXPECT_EQ(edited.Get("BZ"), "备'注");
  EXPECT_EQ(edited.Get("XS"), "真");
  EXPECT_EQ(edited.Get("FXMBH"), "5001") << "the parent stays";
  // Still one row with this code, so the save changed the stored account and did not add a second
  // one.
  EXPECT_EQ(Value("select count(*) as v from kjkm where BH='1999003'"), "1");
}

// The remark (kjkm.BZ, 150 characters) typed and then pasted one character longer: the box keeps what
// the column holds, and the save stores it as the box shows it, with no refusal.
TEST_F(ChartOfAccountsTest, ARemarkTypedOrPastedLongerThanItsColumnKeepsWhatTheColumnHoldsAndIsStored) {
  // Added before the chart opens, so that the account is already in the list when it is selected.
  SeedCompanyDatabase(
      {"insert into kjkm (ID, MC, BH, XMBH, FXMBH, FX, PX, XS) values "
       "(5005, '子五', '1999005', 5005, 5001, '贷方', 1, '假')"});
  ChartOfAccountsWindow* window = OpenChart();
  Select(*window, "子五");
  QString shown;
  dialogs.ModalWindow(QStringLiteral("科目编辑"), [&shown](ui::Window& editor) {
    auto* remark = editor.Find<QLineEdit>(QStringLiteral("备注编辑框"));
    ASSERT_NE(remark, nullptr);
    // The limit counts characters and not bytes: this one takes three bytes in UTF-8, and 150 of
    // them still fit. The 151st is left out.
    ASSERT_TRUE(ui::Type(&editor, QStringLiteral("备注编辑框"), QString(151, QChar(0x5907))));
    EXPECT_EQ(remark->text(), QString(150, QChar(0x5907)));
    remark->selectAll();
    // Inserting over the selection replaces the whole remark and obeys the box's length limit as
    // typing does, so the closing "尾", the 151st character, is cut off.
    remark->insert(QString(150, QChar(0x6CE8)) + QStringLiteral("尾"));  // as a paste does
    shown = remark->text();
    EXPECT_EQ(shown, QString(150, QChar(0x6CE8)));
    ASSERT_TRUE(ui::Click(&editor, QStringLiteral("保存")));
  });
  ASSERT_TRUE(ui::Click(window, QStringLiteral("修改按钮3")));
  EXPECT_EQ(dialogs.Pending(), 0);
  // Compared with what the box showed and not with what was pasted, so a cut made only at the save
  // would be noticed.
  EXPECT_EQ(QString::fromStdString(Account("1999005").Get("BZ")), shown);
}

TEST_F(ChartOfAccountsTest, ASaveWritesWhatTheOperatorChangedAndKeepsTheBalanceAnotherDeskEntered) {
  // Two accounts with the same starting values, balance 0 and order 2: one is given a new name,
  // the other is saved without any change.
  SeedCompanyDatabase(
      {"insert into kjkm (ID, MC, BH, XMBH, FXMBH, FX, PX, YE, XS) values "
       "(8041, '旧名', '1995', 8041, 0, '借方', 2, '0', '假'), "
       "(8042, '原样', '1994', 8042, 0, '借方', 2, '0', '假')"});
  struct Case {
    const char* id;
    const char* shown_name;
    const char* typed_name;  // nullptr: saved as shown
  } cases[] = {{"8041", "旧名", "新名"}, {"8042", "原样", nullptr}};
  ChartOfAccountsWindow* window = OpenChart();
  for (const Case& c : cases) {
    const std::string id = c.id;
    const std::string name = c.typed_name != nullptr ? c.typed_name : c.shown_name;
    Select(*window, c.shown_name);
    dialogs.ModalWindow(QStringLiteral("科目编辑"), [&c, &id](ui::Window& editor) {
      // Another desk enters the account's opening balance and reorders it while this editor is open.
      SeedCompanyDatabase({"update kjkm set YE='250.5', PX=9 where ID=" + id});
      if (c.typed_name != nullptr) {
        ASSERT_TRUE(ui::Type(&editor, QStringLiteral("项目名编辑框"), QString::fromUtf8(c.typed_name)));
      }
      ASSERT_TRUE(ui::Click(&editor, QStringLiteral("保存")));
      EXPECT_TRUE(editor.IsFinished());
    });
    ASSERT_TRUE(ui::Click(window, QStringLiteral("修改按钮3")));
    EXPECT_EQ(dialogs.Pending(), 0);
    // Expects "新名|250.5|9" for the first account and "原样|250.5|9" for the second: the typed name
    // goes in, while the other desk's balance and order survive both saves.
    EXPECT_EQ(Value("select concat(MC, '|', YE, '|', PX) as v from kjkm where ID=" + id), name + "|250.5|9");
    EXPECT_EQ(Tree(*window).Text(Tree(*window).Current()), QString::fromStdString(name))
        << "the chart shows the stored name";
  }
}

TEST_F(ChartOfAccountsTest, TheCatalogsLinkTextMarksTheNewAccountAndOffersTheSharedChoice) {
  struct Case {
    bool shared;
    const char* code;
    const char* mark;
  } cases[] = {{false, "1997101", "<美的>"}, {true, "1997102", "<共用品牌会计科目>"}};
  // The link text is set anew in each round because the editor takes it out of the parameter when
  // it opens.
  for (const Case& c : cases) {
    SetWindowParam(kAccountEditLinkParam, "<美的>");
    dialogs.ModalWindow(QStringLiteral("科目编辑"), [&c](ui::Window& editor) {
      auto* shared = editor.Find<QCheckBox>(QStringLiteral("选择框2"));
      EXPECT_TRUE(shared->isVisible());
      EXPECT_FALSE(shared->isChecked());
      if (c.shared) {
        ASSERT_TRUE(ui::Click(&editor, QStringLiteral("选择框2")));
      }
      // Only the last three digits are typed, "101" out of "1997101"; the first box supplies 1997.
      // Typing them makes the resulting code independent of the suffix offered.
      ASSERT_TRUE(ui::Type(&editor, QStringLiteral("编辑框1"), QString::fromUtf8(c.code).right(3)));
      ASSERT_TRUE(ui::Type(&editor, QStringLiteral("项目名编辑框"), QStringLiteral("品牌科目")));
      ASSERT_TRUE(ui::Click(&editor, QStringLiteral("保存")));
    });
    // An empty ID asks for a new account, and -5030 is the negated ID of its parent "空父".
    EXPECT_TRUE(OpenAccountEditor("", -5030));
    // Left unticked, the account keeps the link text in QC; ticked, it gets the shared mark in its
    // place.
    EXPECT_EQ(Account(c.code).Get("QC"), c.mark);
    EXPECT_EQ(WindowParam(kAccountEditLinkParam), "") << "the next opener does not inherit it";
  }
}

TEST_F(ChartOfAccountsTest, ThePickersNewItemAddsAnExpenseCategoryUnderTheExpenseAccount) {
  // The picker's values are shared state, so they are reset before the mode is chosen; nothing set
  // for an earlier picker can then leak into this one.
  Picker() = PickerValues();
  Picker().mode_tag = "6402";
  dialogs.ModalWindow(QStringLiteral("请选择"), [this](ui::Window& picker) {
    // Set up inside the picker's handler because the picker's own toolbar opens the editor: the
    // editor runs, and must finish, while the picker is still open.
    dialogs.ModalWindow(QStringLiteral("科目编辑"), [](ui::Window& editor) {
      EXPECT_EQ(Text(editor, "编号编辑框"), QStringLiteral("6402"));
      EXPECT_EQ(Text(editor, "编辑框1"), QStringLiteral("002")) << "after the discount account 6402001";
      ASSERT_TRUE(ui::Type(&editor, QStringLiteral("项目名编辑框"), QStringLiteral("房租")));
      ASSERT_TRUE(ui::Click(&editor, QStringLiteral("保存")));
    });
    picker.Find<ui::ToolBar>(QStringLiteral("工具条选择"))->Press(2);
    const ui::Grid& list = *picker.Find<ui::Grid>(QStringLiteral("高级表格1"));
    bool listed = false;
    // Row 0 is left out of the search, and the name is looked for in each column, so the test does
    // not depend on the order of the picker's columns.
    for (int row = 1; row < list.RowCount(); ++row)
      for (int column = 0; column < list.ColumnCount(); ++column)
        listed = listed || list.Text(row, column) == QStringLiteral("房租");
    EXPECT_TRUE(listed) << "the picker lists the saved category at once";
    picker.Close();
  });
  // The picker was closed without a choice, so its answer says nothing here.
  static_cast<void>(OpenPicker());
  const Row added = Account("6402002");
  EXPECT_EQ(added.Get("MC"), "房租");
  // The parent's ID is looked up by its code, since account 6402 is not among those seeded with a
  // fixed ID here.
  EXPECT_EQ(added.Get("FXMBH"), Value("select ID as v from kjkm where BH='6402'"));
}

// The picker's "新增" opens each mode's editor; while the operator types the new record, another desk
// adds a record of the same table (a higher ID). The editor reports the record it saved, and the picker
// selects that one.
TEST_F(ChartOfAccountsTest, EveryEditorReportsItsSavedRecordToThePickerNotAnotherDesksNewerOne) {
  // Makes the part, partner and staff editors available to the module table; without this the
  // picker could not open them.
  RegisterStockWindows();
  RegisterStaffWindows();
  // Finds the name by its column, MC, so one helper serves the field panels of all three panel
  // editors.
  const auto name_field = [](FieldPanel& panel, const char* name) {
    panel.SetFieldValue(panel.FindField("MC"), name);
  };
  struct Case {
    const char* tag;
    const char* editor;
    const char* typed;  // the new record's name
    std::string other;  // what another desk stores meanwhile, named "别台"
    std::function<void(ui::Window&, const char*)> save;
  } cases[] = {
      {"pjsj", "配件信息编辑", "选中配件", "insert into pjsj (BH, MC, XS) values ('OT-P', '别台', '假')",
       [&](ui::Window& editor, const char* name) {
         auto& part = static_cast<PartEditWindow&>(editor);
         name_field(part.panel(), name);
         part.OnSave();
       }},
      {"khsj", "单位信息编辑", "选中单位",
       "insert into khsj (BH, MC, XS, LBBM) values ('OT-K', '别台', '假', '')",
       [&](ui::Window& editor, const char* name) {
         auto& partner = static_cast<PartnerEditWindow&>(editor);
         name_field(partner.Panel(), name);
         bool ticked = false;
         for (int i = 0; i < partner.Tree().ItemCount(); ++i) ticked = ticked || partner.Tree().IsChecked(i);
         // A partner needs at least one category to be saved, so the first is ticked if the editor
         // offers none ticked by itself.
         if (!ticked && partner.Tree().ItemCount() > 0) partner.Tree().SetChecked(0, true);
         partner.OnSave();
       }},
      {"ygsj", "员工编辑", "选中员工", "insert into ygsj (BH, MC, XS, MM) values ('OT-Y', '别台', '假', '1')",
       [&](ui::Window& editor, const char* name) {
         auto& staff = static_cast<StaffEditWindow&>(editor);
         name_field(staff.panel(), name);
         staff.OnSaveClicked();
       }},
      {"6402", "科目编辑", "选中科目",
       "insert into kjkm (MC, BH, FXMBH, XS) select '别台', '6402098', ID, '假' from kjkm where BH='6402'",
       [](ui::Window& editor, const char* name) {
         ASSERT_TRUE(ui::Type(&editor, QStringLiteral("项目名编辑框"), QString::fromUtf8(name)));
         ASSERT_TRUE(ui::Click(&editor, QStringLiteral("保存")));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.editor);
    Picker() = PickerValues();
    Picker().mode_tag = c.tag;
    QString selected;
    dialogs.ModalWindow(QStringLiteral("请选择"), [&](ui::Window& picker) {
      dialogs.ModalWindow(QString::fromUtf8(c.editor), [&](ui::Window& editor) {
        // The other desk stores its record between the opening of the editor and the save. A
        // picker that went by the table's newest record, and not by the reported ID, could then
        // land on the wrong one.
        SeedCompanyDatabase({c.other});
        c.save(editor, c.typed);
        EXPECT_TRUE(editor.IsFinished());
      });
      const ui::Grid& list = *picker.Find<ui::Grid>(QStringLiteral("高级表格1"));
      picker.Find<ui::ToolBar>(QStringLiteral("工具条选择"))->Press(2);
      // Joins all cells of the selected row, so the name is found whatever its column. With no row
      // selected the text stays empty and the check for the typed name fails.
      if (list.CurrentRow() > 0)
        for (int column = 0; column < list.ColumnCount(); ++column)
          selected += list.Text(list.CurrentRow(), column) + QLatin1Char('|');
      picker.Close();
    });
    static_cast<void>(OpenPicker());
    EXPECT_EQ(dialogs.Pending(), 0);
    EXPECT_TRUE(selected.contains(QString::fromUtf8(c.typed))) << selected.toStdString();
    EXPECT_FALSE(selected.contains(QStringLiteral("别台"))) << selected.toStdString();
  }
}

// Every master record's editor, its record deleted at another desk while it is open: the save is refused
// with the message, nothing is stored in its place, the typed name stays in the editor, and the opener
// is not handed the gone record.
TEST_F(ChartOfAccountsTest, EveryEditorRefusesToSaveARecordAnotherDeskDeletedAndKeepsWhatWasTyped) {
  RegisterStockWindows();
  RegisterStaffWindows();
  // One record for each of the eleven editors, all named "原名", with the IDs 9101 to 9111. The IDs
  // let the test rename and delete exactly the record that an editor has open.
  SeedCompanyDatabase({
      "insert into pjsj (ID, BH, MC, XS, LBBM) values (9101, 'DP-1', '原名', '假', '')",
      "insert into khsj (ID, BH, MC, XS, LBBM, LBMC) values (9102, 'DK-1', '原名', '假', '00000012#', "
      "'商户#')",
      "insert into ygsj (ID, BH, MC, XS, MM) values (9103, 'DY-1', '原名', '假', '1')",
      "insert into kjkm (ID, MC, BH, XMBH, FXMBH, FX, PX, XS) values (9104, '原名', '1993', 9104, 0, '借方', "
      "3, "
      "'假')",
      "insert into kfsj (ID, BH, MC, SX1, SX2, SXYGID, XS) values (9105, 'DF-1', '原名', '0', '0', '-1', "
      "'假')",
      "insert into mdxx (ID, BH, MC, BZ, XS) values (9106, 'DM-1', '原名', '', '假')",
      "insert into fwxm (ID, BH, MC, JE, XS) values (9107, 'DW-1', '原名', '30', '假')",
      "insert into wxxm (ID, BH, MC, LBBM, APP) values (9108, 'DX-1', '原名', '1010', '假')",
      "insert into dqpp (ID, BH, MC, SH) values (9109, 'DPP-1', '原名', 1)",
      "insert into dqlb (ID, BH, MC) values (9110, 'DLB-1', '原名')",
      "insert into dqxh (ID, BH, MC) values (9111, 'DXH-1', '原名')",
  });
  // Wraps the typing of a name so that both kinds of editor are used alike. The returned function
  // refers to the panel itself and must not outlive the open editor.
  const auto panel_name = [](FieldPanel& panel) -> std::function<void(const char*)> {
    return [&panel](const char* name) {
      if (name != nullptr) panel.SetFieldValue(panel.FindField("MC"), name);
    };
  };
  const auto box_name = [](ui::Window& editor, const char* box) -> std::function<void(const char*)> {
    return [&editor, box](const char* name) {
      if (name != nullptr) EXPECT_TRUE(ui::Type(&editor, QString::fromUtf8(box), QString::fromUtf8(name)));
    };
  };
  // The editor's own save: the part and staff editors save from their toolbars, the others by a button.
  const auto save = [](ui::Window& editor, const char* button) {
    // Chosen by the editor's type, since the cases of these two editors name no button; the
    // partner editor has a field panel too but saves through its button.
    if (auto* part = dynamic_cast<PartEditWindow*>(&editor)) {
      part->OnSave();
    } else if (auto* staff = dynamic_cast<StaffEditWindow*>(&editor)) {
      staff->OnSaveClicked();
    } else {
      EXPECT_TRUE(ui::Click(&editor, QString::fromUtf8(button)));
    }
  };
  const auto box_text = [](ui::Window& editor, const char* box) {
    return editor.Find<QLineEdit>(QString::fromUtf8(box))->text().toStdString();
  };
  // Each case tells how to open one editor on a given record and where its name is typed. Opening
  // has to last until the editor has closed, because the checks that follow expect its handler to
  // have run.
  struct Case {
    const char* caption;
    const char* table;
    std::string id;
    std::function<void(const std::string&)> open;  // opens the editor on the record, modal
    const char* name_box;                          // nullptr: the editor's field panel
    const char* save_button;
  } cases[] = {
      {"配件信息编辑", "pjsj", "9101",
       [](const std::string& id) {
         SetWindowParam("g_partEditIdParam", id);
         ASSERT_TRUE(OpenMenuWindow("配件信息编辑"));
       },
       nullptr, nullptr},
      {"单位信息编辑", "khsj", "9102",
       [](const std::string& id) {
         SetWindowParam(kPartnerEditIdParam, id);
         SetWindowParam(kPartnerEditManufacturerParam, "0");
         SetWindowParam(kPartnerEditCategoryParam, "-1");
         ASSERT_TRUE(OpenMenuWindow(kPartnerEditorItem));
       },
       nullptr, "单位保存按钮"},
      {"员工编辑", "ygsj", "9103",
       [](const std::string& id) {
         SetWindowParam(kStaffEditIdParam, id);
         ASSERT_TRUE(OpenMenuWindow("员工编辑"));
       },
       nullptr, nullptr},
      {"科目编辑", "kjkm", "9104", [](const std::string& id) { (void)OpenAccountEditor(id, 0); },
       "项目名编辑框", "保存"},
      {"仓库编辑", "kfsj", "9105",
       [](const std::string& id) {
         // Some editors take their record from a value of their own class or module and not from a
         // window parameter. It must be set before the window is created or shown.
         WarehouseEditWindow::WarehouseId() = id;
         (new WarehouseEditWindow())->ShowModal();
       },
       "名称编辑框", "保存"},
      {"门店编辑", "mdxx", "9106",
       [](const std::string& id) {
         StoreEditId() = id;
         (new StoreEditWindow())->ShowModal();
       },
       "门店名称编辑框", "项目保存按钮"},
      {"服务项目编辑", "fwxm", "9107",
       [](const std::string& id) {
         SetWindowParam(kServiceItemEditIdParam, id);
         (new ServiceItemEditWindow())->ShowModal();
       },
       "编辑框名称", "保存"},
      {"安装维修项目编辑", "wxxm", "9108",
       [](const std::string& id) {
         RepairItemEditorState() = {"1010", id, 0};
         (new RepairItemEditWindow())->ShowModal();
       },
       "项目名编辑框", "保存"},
      {"品牌编辑", "dqpp", "9109",
       [](const std::string& id) {
         ApplianceEditorState(ApplianceKind::kBrand).id = id;
         MakeApplianceEditor(ApplianceKind::kBrand)->ShowModal();
       },
       "品牌编辑框_名称", "保存"},
      {"类别编辑", "dqlb", "9110",
       [](const std::string& id) {
         ApplianceEditorState(ApplianceKind::kCategory).id = id;
         MakeApplianceEditor(ApplianceKind::kCategory)->ShowModal();
       },
       "类别编辑框_名称", "保存"},
      {"型号编辑", "dqxh", "9111",
       [](const std::string& id) {
         ApplianceEditorState(ApplianceKind::kModel).id = id;
         MakeApplianceEditor(ApplianceKind::kModel)->ShowModal();
       },
       "型号编辑框_名称", "保存"},
  };
  // First another desk renames each record while its editor is open: the save of a new name is refused
  // with a message naming the field (its caption where the editor offers one), the other desk's name
  // stays, and the typed name stays in the editor.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.caption) + ", renamed meanwhile");
    std::string shown_after;
    // The order inside matters: the new name is typed first, then the other desk renames the
    // record, and only then is the save tried, so the editor still holds the name it read at the
    // start.
    dialogs.ModalWindow(QString::fromUtf8(c.caption), [&](ui::Window& editor) {
      FieldPanel* panel = nullptr;
      if (auto* part = dynamic_cast<PartEditWindow*>(&editor)) panel = &part->panel();
      if (auto* partner = dynamic_cast<PartnerEditWindow*>(&editor)) {
        panel = &partner->Panel();
        // A partner is saved in at least one category.
        if (partner->Tree().ItemCount() > 0) partner->Tree().SetChecked(0, true);
      }
      if (auto* staff = dynamic_cast<StaffEditWindow*>(&editor)) panel = &staff->panel();
      const auto type = panel != nullptr ? panel_name(*panel) : box_name(editor, c.name_box);
      type("此处改名");
      SeedCompanyDatabase({std::string("update ") + c.table + " set MC='他处改名' where ID=" + c.id});
      // An editor's name box is named by its caption.
      const std::map<std::string, std::string> box_captions = {
          {"kjkm", "科目名称"}, {"kfsj", "仓库名称"}, {"mdxx", "门店名称"}, {"fwxm", "项目名称"}, {"wxxm", "项目名称"},
          {"dqpp", "品牌名称"}, {"dqlb", "类别名称"}, {"dqxh", "型号"}};
      const auto box_caption = box_captions.find(c.table);
      // The message names the field by its caption. A panel editor is asked for it, the others
      // take it from the table above: for kjkm the message starts with "【科目名称】".
      const std::string field = panel != nullptr ? panel->GetFieldCaption(panel->FindField("MC"))
                                : box_caption != box_captions.end() ? box_caption->second
                                                                    : std::string(c.table) + ".MC";
      EXPECT_FALSE(field.empty());
      dialogs.Message(kAnswerOk, Q("【" + field + "】" + std::string(kColumnChangedText)));
      save(editor, c.save_button);
      // Nothing pending means that the announced message really came up; the editor must then
      // still be open with its input.
      EXPECT_EQ(dialogs.Pending(), 0);
      EXPECT_FALSE(editor.IsFinished());
      // Read before the window closes, because the controls are not to be relied on afterwards.
      shown_after =
          panel != nullptr ? panel->GetFieldValue(panel->FindField("MC")) : box_text(editor, c.name_box);
      editor.Close();
    });
    c.open(c.id);
    EXPECT_EQ(dialogs.Pending(), 0);
    EXPECT_EQ(shown_after, "此处改名") << "the typed name stays in the editor";
    // Both sides are checked: the refused name stayed in the editor, and the database kept the
    // other desk's.
    EXPECT_EQ(Value(std::string("select MC as v from ") + c.table + " where ID=" + c.id), "他处改名")
        << "the other desk's name stays";
  }
  // The second pass opens every editor afresh on the same records, which by now carry the name
  // "他处改名", and deletes each one while it is open.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    // Emptied before each case, so that an ID left by an earlier save cannot be confused with one
    // reported by this editor.
    SetWindowParam(kSavedRecordIdParam, "");
    std::string shown_after;
    dialogs.ModalWindow(QString::fromUtf8(c.caption), [&](ui::Window& editor) {
      FieldPanel* panel = nullptr;
      if (c.name_box == nullptr) {
        if (auto* part = dynamic_cast<PartEditWindow*>(&editor)) panel = &part->panel();
        if (auto* partner = dynamic_cast<PartnerEditWindow*>(&editor)) {
          panel = &partner->Panel();
          // A partner is saved in at least one category.
          if (partner->Tree().ItemCount() > 0) partner->Tree().SetChecked(0, true);
        }
        if (auto* staff = dynamic_cast<StaffEditWindow*>(&editor)) panel = &staff->panel();
        ASSERT_NE(panel, nullptr);
      }
      const auto type = c.name_box == nullptr ? panel_name(*panel) : box_name(editor, c.name_box);
      type("删后改名");
      // Deleted after the typing and before the save, so the editor has a change to store but no
      // row left to store it in.
      SeedCompanyDatabase({std::string("delete from ") + c.table + " where ID=" + c.id});
      dialogs.Message(kAnswerOk, Q(kRecordDeletedText));
      save(editor, c.save_button);
      EXPECT_EQ(dialogs.Pending(), 0);
      EXPECT_FALSE(editor.IsFinished());
      shown_after =
          c.name_box == nullptr ? panel->GetFieldValue(panel->FindField("MC")) : box_text(editor, c.name_box);
      editor.Close();
    });
    c.open(c.id);
    EXPECT_EQ(dialogs.Pending(), 0);
    EXPECT_EQ(shown_after, "删后改名") << "the typed name stays in the editor";
    // Looks for the new name or the old ID. This catches a save that adds a new row as well as one
    // that brings the deleted row back under its ID.
    EXPECT_EQ(
        Value(std::string("select count(*) as v from ") + c.table + " where MC='删后改名' or ID=" + c.id),
        "0")
        << "nothing stored in the gone record's place";
    EXPECT_NE(WindowParam(kSavedRecordIdParam), c.id) << "the opener is not handed the gone record";
  }
}

// The record editors and the settlement typed by the keys alone: from the control the keys start at,
// Enter and Tab in turn take them through every editable control top to bottom (a combo box stepped
// into drops its list), and Shift+Tab takes them back the same way to the first.
TEST_F(ChartOfAccountsTest, EnterAndTabStepThroughEachEditorsControlsAndShiftTabBack) {
  SeedCompanyDatabase({"insert into khsj (ID, BH, MC, XS, LBBM) values (9301, 'KS-1', '期初单位', '假', '')",
                       "insert into fwxm (ID, BH, MC, XS) values (9302, 'FW-1', '上门', '假')",
                       "update klb set XS='真' where ID=8"});
  // The settlement's orders come from the order picker: a stand-in counts how often it is offered.
  static int offered_pickers = 0;
  RegisterModuleFactory(
      std::string(kOrderPickerItem),
      [](const ModuleEntry&) -> ui::Window* {
        // Counts the offer and returns no window, which stands for a picker closed without a
        // choice, so the walk through the controls can go on.
        ++offered_pickers;
        return nullptr;
      },
      true);
  // A name ending in "+list" stands for a combo box that has to drop its list when stepped into.
  // For account 5003 the walk starts at the name, goes on to the remark and comes round to the
  // code at the top; the suffix box is hidden for an existing account and is no stop.
  const struct {
    const char* caption;
    std::function<void()> open;
    std::vector<std::string> stops;  // in order, from where the keys start
    int pickers;                     // the order picker offered on the way round and back
  } editors[] = {
      {"科目编辑",
       [] { (void)OpenAccountEditor("5003", 0); },
       {"项目名编辑框", "备注编辑框", "编号编辑框"},
       0},
      {"服务项目编辑",
       [] {
         SetWindowParam(kServiceItemEditIdParam, "9302");
         (new ServiceItemEditWindow())->ShowModal();
       },
       {"编辑框名称", "编辑框服务费", "编辑框提成", "组合框1+list", "组合框2+list", "编辑框备注",
        "编辑框编号"},
       0},
      {"期初设置",
       [] { (new OpeningBalanceEditWindow(OpeningMode::kPartner, "9301", nullptr))->ShowModal(); },
       {"编辑框应收款", "编辑框应付款"},
       0},
      // A new settlement: the head, the orders (the empty first line offers the picker, closed with
      // nothing chosen) and the footer; the worked-out total and count are passed over.
      {"厂家结算",
       [] { OpenDocumentByKind("8", "", 0); },
       {"单号编辑框", "日期框", "往来单位组合框", "经手人组合框+list", "结算方式组合框",
        "工单状态组合框+list", "帐户组合框+list", "本次结算编辑框", "优惠编辑框", "备注编辑框"},
       2},
  };
  for (const auto& editor : editors) {
    SCOPED_TRACE(editor.caption);
    // The checks on the stops sit inside the handler, so an editor that never opened would pass
    // unnoticed without this flag.
    bool ran = false;
    // Set back for each editor, so that the count covers one walk only.
    offered_pickers = 0;
    dialogs.ModalWindow(QString::fromUtf8(editor.caption), [&](ui::Window& window) {
      ran = true;
      testing_support::WalkStops(window, editor.stops);
      window.Close();
    });
    editor.open();
    EXPECT_TRUE(ran) << "the editor never opened";
    EXPECT_EQ(dialogs.Pending(), 0);
    // The settlement passes its empty order line twice, once on the way round and once on the way
    // back, hence 2; the other editors have no such line and expect 0.
    EXPECT_EQ(offered_pickers, editor.pickers);
  }
}

}  // namespace
}  // namespace vz
