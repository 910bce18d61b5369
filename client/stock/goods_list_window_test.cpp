// The goods and parts list offscreen against the built host and a fresh company database: what each
// listing finds, the category commands with their refusals, and the part commands.
#include "client/stock/goods_list_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>

#include <set>

#include "client/data/data_client.h"
#include "client/documents/category_tree_order.h"
#include "client/documents/record_guard.h"
#include "client/shell/module_registry.h"
#include "client/shell/move_to_dialog_window.h"
#include "client/shell/testing/desk_host.h"
#include "client/stock/grid_test_helpers.h"
#include "client/stock/stock_windows.h"
#include "common/text.h"
#include "platform/ui/grid.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/qt_strings.h"
#include "platform/ui/testing/window_test_fixture.h"
#include "platform/ui/tree_view.h"

namespace vz {
namespace {

using ui::kAnswerOk;
using ui::kAnswerYes;

// Two names may share a code, as 货品 and 材料 do with 2. A name outside the list, or an empty one,
// gives an empty code instead of an error.
TEST(GoodsKinds, NamesMapToTheStoredCodes) {
  const struct {
    const char* name;
    const char* code;
  } cases[] = {{"备件", "1"}, {"配件", "1"}, {"货品", "2"}, {"材料", "2"},
               {"工具", "3"}, {"其它", "4"}, {"耗材", ""},  {"", ""}};
  for (const auto& c : cases) EXPECT_EQ(GoodsKindCode(c.name), c.code) << c.name;
}

// Each test opens its own window on the seeded company and mustn't count on what another test
// changed: one test deletes GA3, and the sorting test at the end expects it again.
class GoodsListWindowTest : public testing_support::DeskHostTest<ui::WindowTest> {
 protected:
  // Top-level categories 301, 303, 304 in that order (PX 1, 2, 5); 302 under 301, 305 under 304.
  static void SetUpTestSuite() {
    DeskHostTest::SetUpTestSuite();
    // LBBM lists a part's categories as eight-character codes, each closed by '#': GA3 is filed
    // under both 303 and 301, and GA5 under the root's -1, padded to 000000-1. XS '真' takes GA4
    // and GA7 out of use. PJFL holds the kind codes 1 to 4, and only GA5 has a remark, in BZ.
    SeedCompanyDatabase({
        "insert into pjlbsj (ID, MC, XMBH, FXMBH, PX) values (301, '空调配件', 301, '-1', 1), "
        "(302, '压缩机', 302, '301', 1), (303, '洗衣机配件', 303, '-1', 2), (304, '冰箱配件', 304, '-1', 5), "
        "(305, '旧件类', 305, '304', 1)",
        "insert into pjsj (ID, BH, MC, PJCB, LBBM, XS, PJFL, BZ) values "
        "(401, 'GA1', '压缩机甲', 'C-1', '00000301#', '假', '1', ''), "
        "(402, 'GA2', '压缩机乙', 'C-2', '00000302#', '假', '2', ''), "
        "(403, 'GA3', '双类配件', 'C-3', '00000303#00000301#', '假', '1', ''), "
        "(404, 'GA4', '停用配件', 'C-4', '00000303#', '真', '1', ''), "
        "(405, 'GA5', '无类配件', 'C-5', '000000-1#', '假', '3', '备注关键'), "
        "(406, 'GA6', '50%折扣件', 'C-6', '00000304#', '假', '4', ''), "
        "(407, 'GA7', '停用旧件', 'C-7', '00000305#', '真', '1', '')",
        // Part 401 is used by a document line.
        "insert into wxmx (DJID, KID, PJID, SL) values (9001, '2', 401, 1)",
    });
  }
  void SetUp() override {
    // When the sign-in fails, window_ stays null, and TearDown has to cope with that.
    if (!SetUpAsAdministrator()) return;
    RegisterStockWindows();
    window_ = new GoodsListWindow();
    window_->Show();
  }
  void TearDown() override {
    // A window that has already finished isn't destroyed a second time; the QPointer also covers
    // one that is gone altogether.
    if (window_ && !window_->IsFinished()) window_->Destroy();
    DeskHostTest::TearDown();
  }

  // Gives -1 for a category the tree doesn't show, which the deletion test uses as its proof.
  int Position(long long value) {
    for (int position = 0; position < window_->tree().ItemCount(); ++position)
      if (window_->tree().Value(position).toLongLong() == value) return position;
    return -1;
  }
  void Select(long long value) {
    ASSERT_GE(Position(value), 0) << value;
    // Setting the current item sends the same signal as a click, so the window lists the category
    // before this returns.
    window_->tree().SetCurrent(Position(value));
  }
  // The codes (column "编号") the grid lists, and the row of one.
  std::set<std::string> Listed() { return testing_support::ColumnTexts(window_->grid(), 1); }
  int RowOf(const char* code) { return testing_support::RowShowing(window_->grid(), 1, code); }
  // Reads the database directly, past the window, so that a test sees what was stored and not just
  // what is shown. A record that doesn't exist gives an empty text.
  std::string Value(const std::string& sql, const char* column) {
    return session_->data_client().SelectFirst(sql).Get(column);
  }
  bool Enabled(const char* caption) {
    for (QAction* action : window_->Find<QMenu>(QStringLiteral("类别"))->actions())
      if (action->text() == QString::fromUtf8(caption)) return action->isEnabled();
    // A caption missing from the menu fails the test; a plain false would pass for a disabled
    // item.
    ADD_FAILURE() << caption;
    return false;
  }
  bool Trigger(const char* menu, const char* caption) {
    return ui::TriggerMenuItem(window_, QString::fromUtf8(menu), QString::fromUtf8(caption));
  }

  QPointer<GoodsListWindow> window_;
};

using Codes = std::set<std::string>;

TEST_F(GoodsListWindowTest, TheTreeListsACategorysOwnPartsAndTheRootEveryPartInUse) {
  // Opening selects the first category under the root; hidden parts and subcategories' parts stay out.
  EXPECT_EQ(window_->tree().Text(0), QStringLiteral("配件资料中心"));
  EXPECT_EQ(window_->SelectedCategory(), 301);
  // GA1 is filed under 301 alone and GA3 under 301 as well as 303. GA2 belongs to the subcategory
  // 302 and stays out.
  EXPECT_EQ(Listed(), (Codes{"GA1", "GA3"}));
  EXPECT_EQ(window_->grid().Text(1, 0), QStringLiteral("1"));
  Select(303);
  // GA4 is filed here too, but it is out of use.
  EXPECT_EQ(Listed(), (Codes{"GA3"}));
  Select(-1);
  EXPECT_EQ(Listed(), (Codes{"GA1", "GA2", "GA3", "GA5", "GA6"}));
  // The kind shows its name.
  EXPECT_EQ(window_->grid().Text(RowOf("GA2"), 15), QStringLiteral("货品"));
}

TEST_F(GoodsListWindowTest, FooterLinksPageThroughTheListingWithRowsNumberedFromOne) {
  // Set before Select, because the window reads the page size when it starts a listing. The root's
  // five parts in use then make pages of 2, 2 and 1.
  session_->main_values.list_page_size = 2;
  Select(-1);
  // The title row counts: a full page has 2 + 1 = 3 rows, the last page 1 + 1 = 2.
  ASSERT_EQ(window_->grid().RowCount(), 3);
  ASSERT_TRUE(ui::ClickLink(*window_->Find<ui::HypertextBox>(QStringLiteral("简单超文本框1")),
                            QStringLiteral("page:3")));
  ASSERT_EQ(window_->grid().RowCount(), 2);
  // Numbers restart on every page: GA6 is the fifth part of the listing but shows 1.
  EXPECT_EQ(window_->grid().Text(1, 0), QStringLiteral("1"));
  EXPECT_EQ(Listed(), (Codes{"GA6"}));
}

TEST_F(GoodsListWindowTest, SearchesFollowTheirFilters) {
  // Sets all four filters on each call, so nothing carries over from the search before.
  auto keyword = [this](const char* text, bool in_category, bool hidden, const char* kind) {
    EXPECT_TRUE(ui::Type(window_, QStringLiteral("编辑框2"), QString::fromUtf8(text)));
    window_->Find<QCheckBox>(QStringLiteral("选择框_当前类别"))->setChecked(in_category);
    window_->Find<QCheckBox>(QStringLiteral("选择框_停用"))->setChecked(hidden);
    auto* kinds = window_->Find<QComboBox>(QStringLiteral("组合框_查询类别"));
    // An empty kind matches no entry: findText gives -1, which clears the choice and searches all
    // kinds.
    kinds->setCurrentIndex(kinds->findText(QString::fromUtf8(kind)));
    EXPECT_TRUE(ui::Click(window_, QStringLiteral("配件查找")));
    return Listed();
  };
  // The quick search ignores the selected category 301 and never shows hidden parts; % is literal.
  ASSERT_TRUE(ui::Type(window_, QStringLiteral("编辑框_搜索"), QStringLiteral("配件")));
  window_->QuickSearch();
  // Only the part's own texts are searched: GA1 sits in the category 空调配件 but has no 配件 in its
  // name. GA4 has it and is left out as a part out of use.
  EXPECT_EQ(Listed(), (Codes{"GA3", "GA5"}));
  ASSERT_TRUE(ui::Type(window_, QStringLiteral("编辑框_搜索"), QStringLiteral("50%")));
  window_->QuickSearch();
  EXPECT_EQ(Listed(), (Codes{"GA6"}));

  EXPECT_EQ(window_->Find<QComboBox>(QStringLiteral("组合框_查询类别"))->count(), 4);
  EXPECT_EQ(keyword("配件", false, false, ""), (Codes{"GA3", "GA5"}));
  EXPECT_EQ(keyword("配件", false, true, ""), (Codes{"GA3", "GA4", "GA5"}));
  EXPECT_EQ(keyword("关键", false, false, ""), (Codes{"GA5"}));  // the remark too
  // 301 has been selected since the window opened. GA4 matches the word as well but is filed under
  // 303 only.
  EXPECT_EQ(keyword("配件", true, true, ""), (Codes{"GA3"}));    // within 301
  Select(-1);
  // With the category filter on, the root stands for its own value -1, unlike the root's listing
  // from the tree, which shows every part in use.
  EXPECT_EQ(keyword("", true, false, ""), (Codes{"GA5"}));  // the root: parts saved without category
  EXPECT_EQ(keyword("", false, false, "货品"), (Codes{"GA2"}));
  // 备件 shares the code 1 with 配件, so the search finds all four parts of that kind, the two out of
  // use included.
  EXPECT_EQ(keyword("", false, true, "备件"), (Codes{"GA1", "GA3", "GA4", "GA7"}));
}

TEST_F(GoodsListWindowTest, TheCategoryMenuOffersWhatFitsTheItem) {
  // The rows cover the root, a first, a middle and a last sibling, and an only child. 303 and 305
  // offer 删除 although parts are filed under them: the menu looks at subcategories alone, and
  // DeleteCategory refuses later because of the parts.
  const struct {
    long long value;
    bool sibling, child, rename, remove, up, down, move;
  } cases[] = {
      {-1, false, true, false, false, false, false, false},
      {301, true, true, true, false, false, true, true},  // has a subcategory
      {303, true, true, true, true, true, true, true},
      {304, true, true, true, false, true, false, true},
      {305, true, true, true, true, false, false, true},
  };
  for (const auto& c : cases) {
    Select(c.value);
    window_->PrepareCategoryMenu();
    EXPECT_EQ(Enabled("新增同级分类"), c.sibling) << c.value;
    EXPECT_EQ(Enabled("新增下级分类"), c.child) << c.value;
    EXPECT_EQ(Enabled("重命名"), c.rename) << c.value;
    EXPECT_EQ(Enabled("删除"), c.remove) << c.value;
    EXPECT_EQ(Enabled("向上移动"), c.up) << c.value;
    EXPECT_EQ(Enabled("向下移动"), c.down) << c.value;
    EXPECT_EQ(Enabled("移动..."), c.move) << c.value;
    EXPECT_TRUE(Enabled("刷新")) << c.value;
  }
}

TEST_F(GoodsListWindowTest, ANewSiblingTakesTheNextOrderAndCanBeRenamedAndDeleted) {
  Select(304);
  window_->PrepareCategoryMenu();
  ASSERT_TRUE(Trigger("类别", "新增同级分类"));
  const long long id = window_->SelectedCategory();
  // 305 is the highest seeded ID, so a larger one can only belong to the category just added.
  ASSERT_GT(id, 305);
  const std::string row = "select * from pjlbsj where ID='" + std::to_string(id) + "'";
  EXPECT_EQ(Value(row, "MC"), "分类");
  // The siblings' orders are 1, 2 and 5, with a gap; the new one follows the highest, 5 + 1 = 6,
  // and not the number of siblings.
  EXPECT_EQ(LeadingNumber(Value(row, "PX")), 6);
  // A category's XMBH repeats its own ID, and FXMBH names the parent, here the root.
  EXPECT_EQ(LeadingInteger(Value(row, "XMBH")), id);
  EXPECT_EQ(Value(row, "FXMBH"), "-1");

  // The new category's label is open for editing: the operator types over it and presses Enter.
  auto type_label = [this](const QString& text) {
    QLineEdit* label = nullptr;
    // The tree can still hold a hidden editor from an earlier edit, so the visible one is looked
    // for.
    for (QLineEdit* editor : window_->tree().viewport()->findChildren<QLineEdit*>())
      if (editor->isVisible()) label = editor;
    ASSERT_NE(label, nullptr);
    label->setText(text);
    ui::PressKey(label, Qt::Key_Return);
    QCoreApplication::processEvents();  // the item delegate commits and closes its editor queued
  };
  type_label(QString());  // an empty caption changes nothing
  EXPECT_EQ(Value(row, "MC"), "分类");
  EXPECT_EQ(window_->tree().Text(window_->tree().Current()), QStringLiteral("分类"));
  window_->PrepareCategoryMenu();
  ASSERT_TRUE(Trigger("类别", "重命名"));
  type_label(QStringLiteral("热水器配件"));
  EXPECT_EQ(Value(row, "MC"), "热水器配件");

  // Another desk renames it meanwhile: this rename is refused, the tree shows the stored caption and
  // the label opens again, so that the caption typed again is stored.
  window_->PrepareCategoryMenu();
  ASSERT_TRUE(Trigger("类别", "重命名"));
  // Written after the label has opened, so the window already holds 热水器配件 as the old caption and
  // can't know of the change.
  SeedCompanyDatabase({"update pjlbsj set MC = '别台名' where ID = '" + std::to_string(id) + "'"});
  // Queued before the key press, because the message comes up while the label closes, inside
  // type_label. Pending at 0 afterwards proves that it was shown.
  dialogs.Message(kAnswerOk, Q(kCategoryMovedText));
  type_label(QStringLiteral("燃气灶配件"));
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(Value(row, "MC"), "别台名");
  EXPECT_EQ(window_->tree().Text(window_->tree().Current()), QStringLiteral("别台名"));
  // No menu command comes before this: type_label finds an open label only because the window
  // reopened it after the refusal.
  type_label(QStringLiteral("燃气灶配件"));
  EXPECT_EQ(Value(row, "MC"), "燃气灶配件");
  EXPECT_EQ(window_->tree().Text(window_->tree().Current()), QStringLiteral("燃气灶配件"));

  dialogs.Message(kAnswerYes, Q(kDeleteCategoryQuestion));
  window_->PrepareCategoryMenu();
  ASSERT_TRUE(Trigger("类别", "删除"));
  EXPECT_EQ(Value(row, "ID"), "");
  EXPECT_EQ(Position(id), -1);
}

TEST_F(GoodsListWindowTest, CategoriesWithSubcategoriesOrPartsStay) {
  // 301 has a subcategory as well as parts, and the message about the subcategory wins.
  const struct {
    long long value;
    std::string_view message;
  } cases[] = {
      {301, kCategoryHasChildrenText},
      {303, kCategoryHasPartsText},
      {305, kCategoryHasPartsText},  // its only part is out of use
  };
  for (const auto& c : cases) {
    Select(c.value);
    // Only the refusal is queued and no answer to the delete question, as the check ends the
    // command before the question is put.
    dialogs.Message(kAnswerOk, Q(c.message));
    window_->DeleteCategory();
    EXPECT_EQ(Value("select ID from pjlbsj where ID='" + std::to_string(c.value) + "'", "ID"),
              std::to_string(c.value));
    EXPECT_GE(Position(c.value), 0);
  }
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST_F(GoodsListWindowTest, ReorderingShiftsTheOrderAgainstTheNeighbourAndMovingRefilesTheCategory) {
  auto order = [this](long long id) {
    return LeadingNumber(Value("select PX from pjlbsj where ID='" + std::to_string(id) + "'", "PX"));
  };
  Select(303);
  window_->PrepareCategoryMenu();
  ASSERT_TRUE(Trigger("类别", "向下移动"));
  // The two orders move one step towards each other and are not swapped: 303 goes from 2 to 3 and
  // 304 from 5 to 4, which is enough to change their places.
  EXPECT_EQ(order(303), 3);
  EXPECT_EQ(order(304), 4);
  // The selection follows the category to its new position; ReloadTree alone would have stayed on
  // the old position.
  EXPECT_EQ(window_->SelectedCategory(), 303);
  window_->PrepareCategoryMenu();
  ASSERT_TRUE(Trigger("类别", "向上移动"));
  // Moving back shifts 303 from 3 to 2 and 301 from 1 to 2, so the two now share the same order.
  EXPECT_EQ(order(303), 2);
  EXPECT_EQ(order(301), 2);

  Select(305);
  // The dialog is modal, so the code that works it has to be in place before the menu command
  // opens it.
  dialogs.ModalWindow(QStringLiteral("移动到..."), [](ui::Window& window) {
    auto& move = static_cast<MoveToWindow&>(window);
    for (int i = 0; i < move.Tree().ItemCount(); ++i)
      if (move.Tree().Value(i).toLongLong() == 303) move.Tree().SetCurrent(i);
    move.OnOk();
  });
  window_->PrepareCategoryMenu();
  ASSERT_TRUE(Trigger("类别", "移动..."));
  EXPECT_EQ(Value("select FXMBH from pjlbsj where ID='305'", "FXMBH"), "303");
  // The level is compared with that of the new parent, so the check doesn't depend on how levels
  // are counted.
  EXPECT_EQ(window_->tree().Level(Position(305)), window_->tree().Level(Position(303)) + 1);
}

TEST_F(GoodsListWindowTest, APartInUseStaysAndAnUnusedOneIsDeleted) {
  Select(301);
  // The click makes the row current, and DeletePart takes the part's ID from the current row. GA1
  // is the part that the seeded document line uses.
  ASSERT_TRUE(ui::ClickCell(window_->grid(), RowOf("GA1"), 1));
  dialogs.Message(kAnswerOk, Q(kRecordInUseText));
  window_->DeletePart();
  EXPECT_EQ(Value("select ID from pjsj where ID='401'", "ID"), "401");
  EXPECT_GE(RowOf("GA1"), 1);

  ASSERT_TRUE(ui::ClickCell(window_->grid(), RowOf("GA3"), 1));
  dialogs.Message(kAnswerYes, Q(kDeleteRecordQuestion));
  window_->DeletePart();
  EXPECT_EQ(Value("select ID from pjsj where ID='403'", "ID"), "");
  // The row is gone from the grid as well, though the category isn't listed again.
  EXPECT_EQ(RowOf("GA3"), -1);
}

TEST_F(GoodsListWindowTest, MovingPartsRewritesTheirCategories) {
  Select(-1);
  ui::Grid& grid = window_->grid();
  ASSERT_TRUE(ui::ClickCell(grid, RowOf("GA5"), 1));
  dialogs.ModalWindow(QStringLiteral("移动到..."), [](ui::Window& window) {
    auto& move = static_cast<MoveToWindow&>(window);
    for (int i = 0; i < move.Tree().ItemCount(); ++i)
      if (move.Tree().Value(i).toLongLong() == 304) move.OnItemDoubleClicked(i);
    move.OnOk();
  });
  ASSERT_TRUE(Trigger("配件", "移动到..."));
  // The new category replaces the old code 000000-1# and isn't added behind it.
  EXPECT_EQ(Value("select LBBM from pjsj where ID='405'", "LBBM"), "00000304#");
  EXPECT_EQ(Value("select LBBM from pjsj where ID='406'", "LBBM"), "00000304#");  // untouched
}

TEST_F(GoodsListWindowTest, ColumnSettingsRebuildTheGridAndRunTheKeywordSearch) {
  // Typed but not searched yet: the listing expected at the end can come only from the search that
  // ConfigureColumns runs itself.
  ASSERT_TRUE(ui::Type(window_, QStringLiteral("编辑框2"), QStringLiteral("压缩机")));
  dialogs.ModalWindow(QStringLiteral("调整"), [this](ui::Window& editor) {
    // What the layout editor does on OK: stores the layout and leaves its ID.
    (void)session_->data_client().ExecuteUpdate(
        "insert into sysinfo (BH, MC, SZ) values ('pjsj', '', "
        "'{H:{BH:{c:\"编号\",w:90},MC:{c:\"名称\",w:200}}}')");
    EXPECT_EQ(session_->data_client().GetLastError(), "");
    // The window rebuilds its columns only if it finds a number above 0 here; with the key left in
    // place the command would end without a change.
    SetWindowParam("g_layoutEditorKey",
                   session_->data_client().SelectFirst("select ID from sysinfo where BH='pjsj'").Get("ID"));
    editor.Close();
  });
  ASSERT_TRUE(Trigger("配件", "列配置"));
  ui::Grid& grid = window_->grid();
  // The layout names two columns; the running number in front and the hidden ID at the end make
  // four.
  ASSERT_EQ(grid.ColumnCount(), 4);
  EXPECT_EQ(grid.Text(0, 2), QStringLiteral("名称"));
  EXPECT_EQ(Listed(), (Codes{"GA1", "GA2"}));
  // The ID has moved to column 3 with the new layout, and the part commands find it there because
  // they look in the last column.
  EXPECT_EQ(grid.Text(RowOf("GA2"), 3).toStdString(), "402");
}

TEST_F(GoodsListWindowTest, TitleClicksSortThePageAlternately) {
  Select(-1);
  ui::Grid& grid = window_->grid();
  // Keeps the rows in their shown order; the set that Listed returns would hide any sorting.
  auto codes = [&grid] {
    std::vector<std::string> shown;
    for (int row = 1; row < grid.RowCount(); ++row) shown.push_back(grid.Text(row, 1).toStdString());
    return shown;
  };
  window_->SortByColumn(1);
  // The first click sorts descending because the window's flag starts as false; the second turns
  // the order round.
  EXPECT_EQ(codes(), (std::vector<std::string>{"GA6", "GA5", "GA3", "GA2", "GA1"}));
  window_->SortByColumn(1);
  EXPECT_EQ(codes(), (std::vector<std::string>{"GA1", "GA2", "GA3", "GA5", "GA6"}));
}

}  // namespace
}  // namespace vz
