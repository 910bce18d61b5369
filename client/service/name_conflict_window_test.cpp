// The customer name conflict window offscreen: what it lists and answers on its own (确定 on a row,
// 确定 without one, the close box, both ways to 新建), and as the question a goods document's save asks
// about a customer typed by a name that partners already carry.
#include "client/service/name_conflict_window.h"

#include "client/service/testing/service_window_test.h"
#include "client/shell/region_and_name_choices.h"
#include "client/stock/goods_document_test_fixture.h"
#include "platform/ui/grid.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/testing/ui_testing.h"

namespace vz {
namespace {

// The id goes in twice, as the row's own ID and as the text of the field "ID", so code reading
// either one finds the same number.
Row Partner(long long id, const char* code, const char* name, const char* phone) {
  Row row;
  row.SetID(id);
  row.Set("ID", std::to_string(id));
  row.Set("BH", code);
  row.Set("MC", name);
  row.Set("YDDH", phone);
  return row;
}

// The grid is found by its object name, so every test here depends on the window keeping 高级表格1 for
// its list.
ui::Grid& ConflictGrid(ui::Window& window) {
  return *window.Find<ui::Grid>(QStringLiteral("高级表格1"));
}

class NameConflictWindowTest : public testing_support::ServiceWindowTest {};

TEST_F(NameConflictWindowTest, OneMatchIsListedAndConfirmingItsRowAnswersItsId) {
  RowSet candidates;
  candidates.Append(Partner(4401, "DW4401", "张三", "13800000001"));
  QStringList shown;
  dialogs.ModalWindow(QStringLiteral("客户名称冲突"), [&shown](ui::Window& window) {
    ui::Grid& grid = ConflictGrid(window);
    ASSERT_EQ(grid.RowCount(), 2) << "the title row and the one partner";
    // The texts are copied into a list outside the script, because they are compared only after
    // the modal call has returned.
    for (int column = 0; column < grid.ColumnCount(); ++column) shown << grid.Text(1, column);
    ASSERT_TRUE(ui::ClickCell(grid, 1, 2));
    ASSERT_TRUE(ui::Click(&window, QStringLiteral("确定超级按钮1")));
    EXPECT_TRUE(window.IsFinished());
  });
  // The script has to be registered before this call: the call opens the window, the script acts
  // in it, and only then does the answer come back.
  EXPECT_EQ(ChooseConflictingCustomer(candidates), 4401);
  // Eleven cells, the last being the partner's ID; the goods document test below finds its row
  // through that last column.
  EXPECT_EQ(shown, QStringList({"1", "DW4401", "张三", "", "13800000001", "", "", "", "", "", "4401"}));
}

TEST_F(NameConflictWindowTest, ConfirmWithoutARowShowsTheBalloonAndTheCloseBoxAnswersNothing) {
  RowSet candidates;
  candidates.Append(Partner(4402, "DW4402", "李四", ""));
  candidates.Append(Partner(4403, "DW4403", "李四", ""));
  NameConflictGlobals().choice = 77;  // a stale answer is reset when the window opens
  dialogs.ModalWindow(QStringLiteral("客户名称冲突"), [](ui::Window& window) {
    // The cursor is taken off the rows explicitly, so the test does not depend on which cell is
    // current when the window opens.
    ConflictGrid(window).SetCurrentCell(-1, -1);
    ASSERT_TRUE(ui::Click(&window, QStringLiteral("确定超级按钮1")));
    auto* balloon = window.Find<ui::BalloonTip>(QStringLiteral("气泡提示"));
    ASSERT_NE(balloon, nullptr);
    EXPECT_TRUE(balloon->isVisible());
    EXPECT_EQ(balloon->Box()->Hypertext(), QString::fromUtf8(kNameConflictPickRowText.data()));
    EXPECT_FALSE(window.IsFinished()) << "the window waits for a choice";
    window.Close();  // the close box
  });
  // 0 means no choice. It differs both from a partner's ID and from the -1 that stands for a new
  // customer.
  EXPECT_EQ(ChooseConflictingCustomer(candidates), 0);
}

TEST_F(NameConflictWindowTest, TheLinkAndTheButtonNewAnswerANewCustomer) {
  RowSet candidates;
  candidates.Append(Partner(4404, "DW4404", "王五", ""));
  // Each way finishes the window, so the loop opens a new one for every entry.
  const std::function<void(ui::Window&)> ways[] = {
      [](ui::Window& window) {
        ASSERT_TRUE(ui::ClickLink(*window.Find<ui::HypertextBox>(QStringLiteral("简单超文本框1")),
                                  QStringLiteral("新建")));
      },
      [](ui::Window& window) { ASSERT_TRUE(ui::Click(&window, QStringLiteral("超级按钮新建"))); },
  };
  for (const auto& way : ways) {
    dialogs.ModalWindow(QStringLiteral("客户名称冲突"), [&way](ui::Window& window) {
      way(window);
      EXPECT_TRUE(window.IsFinished());
    });
    EXPECT_EQ(ChooseConflictingCustomer(candidates), -1);
  }
}

// A goods document whose partner was typed by a name two partners carry.
class NameConflictGoodsDocumentTest : public stock_testing::GoodsDocumentFixture {
 protected:
  // A fatal assertion in the base SetUp only leaves that function, so the failure is checked here
  // before the service windows are registered.
  void SetUp() override {
    GoodsDocumentFixture::SetUp();
    if (HasFatalFailure()) return;
    RegisterServiceWindows();
  }
};

TEST_F(NameConflictGoodsDocumentTest, TheSaveAsksWhichPartnerTheTypedNameMeans) {
  SeedCompanyDatabase({"insert into khsj (ID, BH, MC) values (4411, 'DW4411', '同名商行'), "
                       "(4412, 'DW4412', '同名商行')"});
  GoodsDocumentWindow* window = NewDocument("2");
  ASSERT_NE(window, nullptr);
  // Only the name is given, no ID, so the save has to choose between 4411 and 4412.
  SetField(*window, "DWID", "", "同名商行");
  TypeLine(*window, 1, "P02", "1", "2");

  // Closed without a choice: the save is cancelled.
  dialogs.ModalWindow(QStringLiteral("客户名称冲突"), [](ui::Window& conflict) {
    EXPECT_EQ(ConflictGrid(conflict).RowCount(), 3);
    conflict.Close();
  });
  Press(*window, "save");
  // An empty document ID shows that nothing was stored; the same window can therefore be saved
  // again below.
  EXPECT_EQ(window->DocumentId(), "");

  dialogs.ModalWindow(QStringLiteral("客户名称冲突"), [](ui::Window& conflict) {
    ui::Grid& grid = ConflictGrid(conflict);
    // The row is searched by its ID, not by position, so the order of the two candidates does not
    // matter. A double click answers without 确定.
    for (int row = 1; row < grid.RowCount(); ++row)
      if (grid.Text(row, grid.ColumnCount() - 1) == QStringLiteral("4412")) ASSERT_TRUE(ui::DoubleClickCell(grid, row, 2));
    EXPECT_TRUE(conflict.IsFinished());
  });
  Press(*window, "save");
  ASSERT_NE(window->DocumentId(), "");
  EXPECT_EQ(Value("select DWID from wxsj where ID=" + window->DocumentId(), "DWID"), "4412");
  // Both scripted windows were used up: each of the two saves asked once.
  EXPECT_EQ(dialogs.Pending(), 0);
}

}  // namespace
}  // namespace vz
