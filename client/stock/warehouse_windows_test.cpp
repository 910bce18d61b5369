// The warehouse list and editor offscreen against the built host and a fresh company database: the
// list's filters, the three kinds a warehouse is made as, the employees a staff warehouse can be given,
// the editor's refusals, the next code and counter, and deleting only what nothing uses.
#include "client/stock/warehouse_windows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>

#include <set>

#include "client/data/data_client.h"
#include "client/documents/record_guard.h"
#include "client/documents/table_gateway.h"
#include "client/shell/module_registry.h"
#include "client/shell/testing/desk_host.h"
#include "client/stock/goods_list_controller.h"
#include "client/stock/goods_list_window.h"
#include "client/stock/grid_test_helpers.h"
#include "client/stock/stock_windows.h"
#include "common/text.h"
#include "platform/ui/grid.h"
#include "platform/ui/qt_strings.h"
#include "platform/ui/testing/window_test_fixture.h"

namespace vz {
namespace {

using ui::kAnswerOk;
using ui::kAnswerYes;

// The caption by which the scripted dialogs recognise the editor that NewWarehouse and
// HandleToolbar(2) open.
const QString kEditor = QStringLiteral("仓库编辑");

// Tests start with the list window already open. The script for a modal window is queued in
// dialogs before the call that opens it, because the script has to run while that call is still in
// progress. What a save or delete did is read back from kfsj by SQL as well as from the grid.
class WarehouseWindowsTest : public testing_support::DeskHostTest<ui::WindowTest> {
 protected:
  static void SetUpTestSuite() {
    DeskHostTest::SetUpTestSuite();
    // SX1 is 0 for a company and 1 for a staff warehouse, SX2 is 0 for new and 1 for old parts,
    // SXYGID is the holder or -1, and XS 真 means out of use. So 711 is a company old-part
    // warehouse with a stock row, 712 belongs to employee 961, and 713 is out of use. Warehouse
    // 0001, which the tests also expect, is not among these rows.
    SeedCompanyDatabase({
        "insert into ygsj (ID, BH, MC, XS, YWY) values (961, 'Y1', '张师傅', '假', '真'), "
        "(962, 'Y2', '李师傅', '假', '真'), (963, 'Y3', '离职师傅', '真', '真')",
        "insert into kfsj (ID, BH, MC, SX1, SX2, SXYGID, XS, DH) values "
        "(711, 'KF-0011', '旧件仓', '0', '1', '-1', '假', ''), "
        "(712, 'KF-0012', '张师傅库', '1', '0', '961', '假', '13900000001'), "
        "(713, 'KF-0013', '停用仓', '0', '0', '-1', '真', '')",
        "insert into pjkc (KFID, PJID, Qty) values (711, 1, 2)",
    });
  }
  void SetUp() override {
    // When this set-up fails, list_ stays null, which TearDown allows for.
    if (!SetUpAsAdministrator()) return;
    list_ = new WarehouseListWindow();
    list_->Show();
  }
  void TearDown() override {
    // The QPointer is null once the window object is deleted, and a finished window is not
    // destroyed a second time.
    if (list_ && !list_->IsFinished()) list_->Destroy();
    DeskHostTest::TearDown();
  }

  // The codes (column "编号") the grid lists, and the row of one.
  std::set<std::string> Listed() { return testing_support::ColumnTexts(list_->grid(), 0); }
  int RowOf(const char* code) { return testing_support::RowShowing(list_->grid(), 0, code); }
  std::string Value(const std::string& sql, const char* column) {
    return session_->data_client().SelectFirst(sql).Get(column);
  }
  static QComboBox& Combo(ui::Window& window, const char* name) {
    return *window.Find<QComboBox>(QString::fromUtf8(name));
  }
  static void Choose(ui::Window& window, const char* combo, const char* text) {
    // A failed ASSERT leaves this helper but not the calling test, which goes on with its next
    // step.
    ASSERT_TRUE(ui::Choose(&window, QString::fromUtf8(combo), QString::fromUtf8(text))) << text;
  }
  static void Type(ui::Window& window, const char* box, const char* text) {
    ASSERT_TRUE(ui::Type(&window, QString::fromUtf8(box), QString::fromUtf8(text)));
  }

  QPointer<WarehouseListWindow> list_;
};

using Codes = std::set<std::string>;

TEST_F(WarehouseWindowsTest, TheListOpensOnCompanyNewPartWarehousesInUseAndEmptyItemsListEveryKind) {
  // Each seeded warehouse fails one opening filter: KF-0011 has SX2 1, KF-0012 has SX1 1 and
  // KF-0013 has XS 真.
  EXPECT_EQ(Listed(), (Codes{"0001"}));
  // The empty items lift the two kind filters, but KF-0013 still stays away until out-of-use
  // warehouses are included.
  Choose(*list_, "组合框属性1", "");
  Choose(*list_, "组合框属性2", "");
  ASSERT_TRUE(ui::Click(list_, QStringLiteral("查询")));
  EXPECT_EQ(Listed(), (Codes{"0001", "KF-0011", "KF-0012"}));
  const int row = RowOf("KF-0012");
  EXPECT_EQ(list_->grid().Text(row, 2), QStringLiteral("员工库"));
  EXPECT_EQ(list_->grid().Text(row, 3), QStringLiteral("良品"));
  EXPECT_EQ(list_->grid().Text(row, 4), QStringLiteral("张师傅"));
  // Column 7 holds the ID that editing and deleting take from the cursor row.
  EXPECT_EQ(list_->grid().Text(row, 7), QStringLiteral("712"));
  EXPECT_EQ(list_->grid().Text(RowOf("KF-0011"), 3), QStringLiteral("废品"));

  // The filters combine: 新件 drops KF-0011, the name 仓 drops 张师傅库 (KF-0012), and the ticked box
  // lets in KF-0013, whose name 停用仓 matches.
  list_->findChild<QCheckBox*>(QStringLiteral("含停用"))->setChecked(true);
  Choose(*list_, "组合框属性2", "新件");
  ASSERT_TRUE(ui::Type(list_, QStringLiteral("名称编辑框"), QStringLiteral("仓")));
  ASSERT_TRUE(ui::Click(list_, QStringLiteral("查询")));
  EXPECT_EQ(Listed(), (Codes{"0001", "KF-0013"}));
  ASSERT_TRUE(ui::Type(list_, QStringLiteral("名称编辑框"), QStringLiteral("%")));
  ASSERT_TRUE(ui::Click(list_, QStringLiteral("查询")));
  EXPECT_EQ(Listed(), Codes{}) << "a typed % is matched literally";
}

TEST_F(WarehouseWindowsTest, TheNewKindsSetTheirAttributesAndAStaffWarehouseNeedsAFreeEmployee) {
  // Kind 2 is left out of the table because it cannot be saved without a holder; it has its own
  // script below.
  const struct {
    int kind;
    const char* owner;
    const char* condition;
    const char* name;
    const char* sx1;
    const char* sx2;
  } cases[] = {{1, "公司库", "良品", "城东仓", "0", "0"}, {3, "公司库", "废品", "城东旧件仓", "0", "1"}};
  for (const auto& c : cases) {
    dialogs.ModalWindow(kEditor, [&c](ui::Window& editor) {
      EXPECT_EQ(Combo(editor, "组合框1").currentText(), QString::fromUtf8(c.owner));
      EXPECT_EQ(Combo(editor, "组合框2").currentText(), QString::fromUtf8(c.condition));
      // The menu's kind fixes the attributes, so the combo is locked, and a company warehouse
      // offers no employee to choose.
      EXPECT_FALSE(Combo(editor, "组合框1").isEnabled());
      EXPECT_FALSE(Combo(editor, "组合框属性员工").isVisible());
      Type(editor, "名称编辑框", c.name);
      ASSERT_TRUE(ui::Click(&editor, QStringLiteral("保存")));
    });
    list_->NewWarehouse(c.kind);
    const std::string row = "select * from kfsj where MC='" + std::string(c.name) + "'";
    EXPECT_EQ(Value(row, "SX1"), c.sx1) << c.name;
    EXPECT_EQ(Value(row, "SX2"), c.sx2) << c.name;
    // -1 is stored for a warehouse without a holder.
    EXPECT_EQ(Value(row, "SXYGID"), "-1") << c.name;
  }

  dialogs.ModalWindow(kEditor, [this](ui::Window& editor) {
    QComboBox& holder = Combo(editor, "组合框属性员工");
    EXPECT_TRUE(holder.isVisible());
    EXPECT_EQ(Combo(editor, "组合框1").currentText(), QStringLiteral("员工库"));
    EXPECT_EQ(holder.findText(QStringLiteral("张师傅")), -1) << "holds a staff warehouse";
    EXPECT_EQ(holder.findText(QStringLiteral("离职师傅")), -1) << "out of use";
    EXPECT_GE(holder.findText(QStringLiteral("李师傅")), 0);
    Type(editor, "名称编辑框", "李师傅库");
    // The first save is refused because no employee is chosen yet. The editor stays open with the
    // typed name, so choosing 李师傅 is enough for the second save to succeed.
    dialogs.Message(kAnswerOk, Q(kStaffWarehouseHolderText));
    ASSERT_TRUE(ui::Click(&editor, QStringLiteral("保存新增")));
    Choose(editor, "组合框属性员工", "李师傅");
    ASSERT_TRUE(ui::Click(&editor, QStringLiteral("保存新增")));
    // The next staff warehouse can no longer go to him.
    EXPECT_EQ(holder.findText(QStringLiteral("李师傅")), -1);
    // After a successful save the same editor is emptied for the next warehouse, so the script has
    // to close it itself.
    EXPECT_EQ(ui::TextOf(&editor, QStringLiteral("名称编辑框")), QString());
    editor.Close();
  });
  list_->NewWarehouse(2);
  EXPECT_EQ(Value("select SX1 from kfsj where MC='李师傅库'", "SX1"), "1");
  EXPECT_EQ(Value("select SXYGID from kfsj where MC='李师傅库'", "SXYGID"), "962");
}

TEST_F(WarehouseWindowsTest, AStoredWarehouseKeepsItsKindAndShowsItsHolder) {
  // Only the owner filter has to be lifted: KF-0012 is a staff warehouse, but its SX2 of 0 already
  // passes the new-part filter.
  Choose(*list_, "组合框属性1", "");
  ASSERT_TRUE(ui::Click(list_, QStringLiteral("查询")));
  // The click puts the cursor on the row, which is where toolbar item 2 finds the warehouse to
  // edit.
  ASSERT_TRUE(ui::ClickCell(list_->grid(), RowOf("KF-0012"), 0));
  dialogs.ModalWindow(kEditor, [](ui::Window& editor) {
    QComboBox& holder = Combo(editor, "组合框属性员工");
    EXPECT_TRUE(holder.isVisible());
    EXPECT_FALSE(holder.isEnabled());
    EXPECT_EQ(holder.currentText(), QStringLiteral("张师傅"));
    EXPECT_FALSE(Combo(editor, "组合框2").isEnabled());
    // Only the phone is changed, so the checks below on SX1 and SXYGID show that the save leaves
    // kind and holder alone.
    Type(editor, "电话编辑框", "13900000002");
    ASSERT_TRUE(ui::Click(&editor, QStringLiteral("保存")));
  });
  list_->HandleToolbar(2);
  const std::string row = "select * from kfsj where ID='712'";
  EXPECT_EQ(Value(row, "DH"), "13900000002");
  EXPECT_EQ(Value(row, "SX1"), "1");
  EXPECT_EQ(Value(row, "SXYGID"), "961");
  EXPECT_EQ(list_->grid().Text(RowOf("KF-0012"), 5), QStringLiteral("13900000002"))
      << "the list searched again";
}

TEST_F(WarehouseWindowsTest, TheEditorRefusesAMissingNameAndATakenCode) {
  dialogs.ModalWindow(kEditor, [](ui::Window& editor) {
    Type(editor, "名称编辑框", "汉字仓库");
    // Typing the name fills in the first letters of its pinyin: 汉字仓库 gives hzck.
    EXPECT_EQ(ui::TextOf(&editor, QStringLiteral("编辑框拼音首码")), QStringLiteral("hzck"));
    Type(editor, "名称编辑框", "");
    ASSERT_TRUE(ui::Click(&editor, QStringLiteral("保存")));
    Type(editor, "名称编辑框", "重号仓");
    // KF-0012 is the code of seeded warehouse 712, so this save gets past the name check and fails
    // on the code.
    Type(editor, "编号编辑框", "KF-0012");
    ASSERT_TRUE(ui::Click(&editor, QStringLiteral("保存")));
    editor.Close();
  });
  // The answers are queued in the order the two saves ask for them, the missing name first and the
  // taken code second. Pending() being 0 afterwards proves that both messages appeared.
  dialogs.Message(kAnswerOk, Q(kWarehouseNameRequiredText)).Message(kAnswerOk, Q(kCodeTakenText));
  list_->NewWarehouse(1);
  EXPECT_EQ(dialogs.Pending(), 0);
  // The three seeded warehouses and 0001; neither refused save added a row.
  EXPECT_EQ(Value("select count(*) as n from kfsj", "n"), "4");
  EXPECT_EQ(Value("select SPYM from kfsj where BH='0001'", "SPYM"), "") << "the pinyin code is not stored";
}

TEST_F(WarehouseWindowsTest, AfterTheFirstWarehouseComesTheNextCodeAndTheCounterRises) {
  // With 0001 as the one warehouse left, the code the editor proposes can be foretold as 0002.
  SeedCompanyDatabase({"delete from pjkc", "delete from kfsj where BH <> '0001'"});
  // The counter is compared with its value before the save, so the test does not depend on where
  // it started.
  const long long before = LeadingInteger(Value("select NO from klb where KMC='kfsj'", "NO"));
  dialogs.ModalWindow(kEditor, [](ui::Window& editor) {
    EXPECT_EQ(ui::TextOf(&editor, QStringLiteral("编号编辑框")), QStringLiteral("0002"));
    Type(editor, "名称编辑框", "二号仓");
    ASSERT_TRUE(ui::Click(&editor, QStringLiteral("保存")));
  });
  list_->NewWarehouse(1);
  EXPECT_EQ(Value("select BH from kfsj where MC='二号仓'", "BH"), "0002");
  EXPECT_EQ(LeadingInteger(Value("select NO from klb where KMC='kfsj'", "NO")), before + 1);
}

TEST_F(WarehouseWindowsTest, OnlyAWarehouseNothingUsesIsDeleted) {
  Choose(*list_, "组合框属性1", "");
  Choose(*list_, "组合框属性2", "");
  ASSERT_TRUE(ui::Click(list_, QStringLiteral("查询")));
  // 711 has a row in pjkc, which is what makes it a warehouse in use.
  ASSERT_TRUE(ui::ClickCell(list_->grid(), RowOf("KF-0011"), 0));
  dialogs.Message(kAnswerOk, Q(kRecordInUseText));
  list_->HandleToolbar(3);
  EXPECT_EQ(Value("select ID from kfsj where ID='711'", "ID"), "711");

  // Nothing seeded refers to 0001, so the delete gets as far as its question and goes through on
  // yes.
  ASSERT_TRUE(ui::ClickCell(list_->grid(), RowOf("0001"), 0));
  dialogs.Message(kAnswerYes, Q(kDeleteRecordQuestion));
  list_->HandleToolbar(3);
  EXPECT_EQ(Value("select count(*) as n from kfsj where BH='0001'", "n"), "0");
  EXPECT_EQ(RowOf("0001"), -1);

  // Editing with the cursor on no warehouse.
  list_->grid().SetRowCount(1);
  // With a row count of 1 the grid has only its heading, so there is no data row for the cursor to
  // be on.
  dialogs.Message(kAnswerOk, Q(kChooseWarehouseEntryText));
  list_->HandleToolbar(2);
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST_F(WarehouseWindowsTest, TheModulesOpenTheirWindows) {
  RegisterStockWindows();
  // Module 5141 runs its window modally and needs a script to close it, while 5171 hands back an
  // open window that the test destroys itself.
  dialogs.ModalWindow(Q(kWarehouseListCaption), [](ui::Window& window) {
    EXPECT_NE(dynamic_cast<WarehouseListWindow*>(&window), nullptr);
    window.Close();
  });
  EXPECT_TRUE(OpenModule("5141"));
  ui::Window* goods = OpenEntry(*FindModule("5171"));
  EXPECT_NE(dynamic_cast<GoodsListWindow*>(goods), nullptr);
  if (goods) goods->Destroy();
}

}  // namespace
}  // namespace vz
