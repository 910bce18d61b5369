// The stock-take counted with the keys on a real X server (Xvfb): the counts typed line by line, Enter
// and Tab moving down the count column and Shift+Tab back up, Ctrl+S storing the counted lines, and the
// adjustment document generated from them saved with Ctrl+S in its editor; the stored counts, the
// document's lines and the stock are read back. Resumed after its adjustment, the stock-take adjusts no
// counted line a second time.
#include <QApplication>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>

#include <string>

#include "client/forms/field_panel.h"
#include "client/shell/testing/desk_display.h"
#include "client/stock/goods_document_window.h"
#include "client/stock/stock_take_window.h"
#include "client/stock/stock_windows.h"
#include "platform/ui/controls.h"
#include "platform/ui/grid.h"
#include "platform/ui/testing/ui_testing.h"

namespace vz {
namespace {

using testing_support::XDisplay;

constexpr int kCountedColumn = 7;

class StockTakeKeysTest : public testing_support::DeskDisplayTest {
 protected:
  static void SetUpTestSuite() {
    DeskDisplayTest::SetUpTestSuite();
    SeedCompanyDatabase({
        "insert into kfsj (ID, BH, MC, SX1, SX2, XS) values (7801, 'KP1', '键盘点仓', '0', '0', '假')",
        // The operator is a salesman: a new document names him, and the adjustment saves without a field
        // filled by hand.
        "update ygsj set YWY = '真' where BH = '000'",
        "insert into pjsj (ID, BH, MC, XH, JHJ, XSJ) values (7811, 'KPD1', '压缩机', 'K1', 30, 50), "
        "(7812, 'KPD2', '电容', 'K2', 3, 5), (7813, 'KPD3', '风扇', 'K3', 10, 12)",
        "insert into pjkc (KFID, PJID, Qty, Price) values (7801, 7811, 5, 30), (7801, 7812, 2, 3)",
        "insert into kfsj (ID, BH, MC, SX1, SX2, XS) values (7802, 'KP2', '复盘键仓', '0', '0', '假')",
        "insert into pjsj (ID, BH, MC, XH, JHJ, XSJ) values (7821, 'XP-01', '温控器', 'X1', 6, 9), "
        "(7822, 'XP-02', '排水泵', 'X2', 4, 7)",
        "insert into pjkc (KFID, PJID, Qty, Price) values (7802, 7821, 10, 6), (7802, 7822, 10, 4)",
    });
  }

  void SetUp() override {
    DeskDisplayTest::SetUp();
    if (HasFatalFailure()) return;
    RegisterStockWindows();
  }

  void TearDown() override {
    for (const QPointer<ui::Window>& window : {editor_, window_}) {
      if (window && !window->IsFinished()) window->Destroy();
    }
    DeskDisplayTest::TearDown();
  }

  std::string Value(const std::string& sql) { return session_->data_service().SelectRow(sql).Get("v"); }

  void ClickTab(int index) {
    QTabBar* bar = window_->Find<QTabWidget>(QStringLiteral("高级选择夹1"))->tabBar();
    display_->Click(bar, bar->tabRect(index).center());
    ASSERT_TRUE(XDisplay::WaitUntil([&] { return bar->currentIndex() == index; })) << "tab " << index;
  }

  // The visible toolbar button of the command, clicked as the operator's mouse clicks it.
  static void ClickTool(ui::Window& window, const char* command) {
    for (auto* button : window.findChildren<ui::Button*>()) {
      if (ui::Tag(button) == QLatin1String(command) && button->isVisible()) {
        display_->Click(button);
        return;
      }
    }
    ADD_FAILURE() << "no visible button " << command;
  }

  // 选项, the warehouse, 确定: the stock-take window shows its counted table.
  void StartOn(StockTakeWindow& window, const char* warehouse) {
    display_->Click(window.Find<QWidget>(QStringLiteral("选项按钮4")));
    ASSERT_TRUE(ui::Choose(&window, QStringLiteral("库房组合框"), QString::fromUtf8(warehouse)));
    display_->Click(window.Find<QWidget>(QStringLiteral("确定按钮2")));
    ASSERT_TRUE(XDisplay::WaitUntil([&] { return window.OnCountedTab(); })) << "the stock-take did not start";
  }

  QPointer<ui::Window> window_;
  QPointer<ui::Window> editor_;
};

TEST_F(StockTakeKeysTest, CountsTypedLineByLineAreStoredByCtrlSAndTheAdjustmentSavedByCtrlSMovesTheStock) {
  auto* stock_take = new StockTakeWindow();
  window_ = stock_take;
  stock_take->Show();
  ASSERT_TRUE(XDisplay::Present(*stock_take));
  StockTakeWindow& window = *stock_take;
  display_->Click(window.Find<QWidget>(QStringLiteral("选项按钮4")));
  ASSERT_TRUE(ui::Choose(&window, QStringLiteral("库房组合框"), QStringLiteral("键盘点仓")));
  display_->Click(window.Find<QWidget>(QStringLiteral("确定按钮2")));
  ASSERT_TRUE(XDisplay::WaitUntil([&] { return window.OnCountedTab(); })) << "the stock-take did not start";

  // The not-counted table, searched for the three parts.
  ClickTab(0);
  ui::Grid& grid = *window.Find<ui::Grid>(QStringLiteral("高级表格1"));
  display_->Click(window.Find<QWidget>(QStringLiteral("编辑框1")));
  display_->Type("KPD\n");
  ASSERT_TRUE(XDisplay::WaitUntil([&] { return grid.RowCount() == 4; })) << grid.RowCount();
  const char* const parts[] = {"7811", "7812", "7813"};
  for (int row = 1; row <= 3; ++row) ASSERT_EQ(grid.Text(row, 10), QLatin1String(parts[row - 1])) << row;

  // Into the first count; from there the keys alone: each count typed and left by Enter or Tab lands
  // on the next line's count, Shift+Tab goes back up one line to type it again.
  const QModelIndex first = grid.model()->index(1 - grid.TitleRows(), kCountedColumn);
  display_->Click(grid.viewport(), grid.visualRect(first).center());
  ASSERT_EQ(grid.CurrentRow(), 1);
  ASSERT_EQ(grid.CurrentColumn(), kCountedColumn);
  const auto at = [&grid](int row) {
    return XDisplay::WaitUntil(
        [&] { return grid.CurrentRow() == row && grid.CurrentColumn() == kCountedColumn; });
  };
  display_->Type("3\n");
  ASSERT_TRUE(at(2)) << grid.CurrentRow() << "/" << grid.CurrentColumn();
  display_->Type("2\t");
  ASSERT_TRUE(at(3)) << grid.CurrentRow() << "/" << grid.CurrentColumn();
  display_->PressKeyWithShift("Tab");
  ASSERT_TRUE(at(2)) << "Shift+Tab: " << grid.CurrentRow() << "/" << grid.CurrentColumn();
  display_->Type("5\t");
  ASSERT_TRUE(at(3)) << grid.CurrentRow() << "/" << grid.CurrentColumn();
  display_->Type("6\n");
  ASSERT_TRUE(XDisplay::WaitUntil([&] { return grid.Text(3, kCountedColumn) == QStringLiteral("6"); }));
  const char* const differences[] = {"-2", "3", "6"};
  for (int row = 1; row <= 3; ++row) {
    EXPECT_EQ(grid.Text(row, 8), QLatin1String(differences[row - 1])) << row;
    EXPECT_TRUE(grid.IsChecked(row, 9)) << row;
  }

  // Ctrl+S stores the counted lines, as 未盘转已盘 does.
  dialogs.Message(ui::kAnswerYes, QStringLiteral("确定进行盘点吗？"));
  display_->PressKeyWithControl("s");
  ASSERT_TRUE(XDisplay::WaitUntil([&] { return dialogs.Pending() == 0 && grid.RowCount() == 1; }))
      << "Ctrl+S stored nothing: " << grid.RowCount() - 1 << " lines stay";
  EXPECT_EQ(
      Value("select group_concat(concat(PJID, ':', DJ + 0, '/', SL + 0, '/', JE + 0) order by PJID) as v "
            "from kctzmx where KFID = '7801'"),
      "7811:5/3/-2,7812:2/5/3,7813:0/6/6");

  // The counted table hands the differences to a new adjustment, which Ctrl+S saves in its editor.
  ClickTab(1);
  ASSERT_TRUE(XDisplay::WaitUntil([&] { return grid.RowCount() == 4; })) << grid.RowCount();
  // Here the line button takes counted lines out: Ctrl+S asks nothing and leaves them.
  display_->PressKeyWithControl("s");
  EXPECT_EQ(Value("select count(*) as v from kctzmx where KFID = '7801'"), "3");
  display_->Click(window.Find<QWidget>(QStringLiteral("生成单据按钮2")));
  ASSERT_TRUE(XDisplay::WaitUntil([&] { return window.AdjustmentEditor() != nullptr; }))
      << "no adjustment opened";
  auto& editor = *static_cast<GoodsDocumentWindow*>(window.AdjustmentEditor());
  editor_ = &editor;
  ASSERT_TRUE(XDisplay::Present(editor));
  ASSERT_TRUE(XDisplay::WaitUntil([&] { return editor.isAncestorOf(QApplication::focusWidget()); }))
      << "the adjustment does not hold the keys";
  display_->PressKeyWithControl("s");
  ASSERT_TRUE(XDisplay::WaitUntil([&] { return !editor.DocumentId().empty(); }))
      << "Ctrl+S saved no adjustment";
  const std::string id = editor.DocumentId();
  EXPECT_EQ(Value("select concat_ws('|', KID, KFID) as v from wxsj where ID = " + id), "6|7801");
  EXPECT_EQ(
      Value("select group_concat(concat(PJID, ':', SL + 0) order by PJID) as v from wxmx where DJID = '" +
            id + "'"),
      "7811:-2,7812:3,7813:6");
  EXPECT_EQ(
      Value(
          "select group_concat(concat(PJID, ':', Qty + 0) order by PJID) as v from pjkc where KFID = '7801'"),
      "7811:3,7812:5,7813:6");
  EXPECT_EQ(dialogs.Pending(), 0);
}

// One stock-take counted, adjusted and audited with the mouse, then resumed: 已盘点表 still shows both
// counts, and a second 生成盘点调整单 says every line was adjusted and makes no second adjustment, so the
// stock stays at the counts.
TEST_F(StockTakeKeysTest, ASecondAdjustmentOfOneStockTakeAdjustsNothingAlreadyAdjusted) {
  const auto stock = [this] {
    return Value(
        "select group_concat(concat(PJID, ':', Qty + 0) order by PJID) as v from pjkc where KFID = '7802'");
  };
  auto* stock_take = new StockTakeWindow();
  window_ = stock_take;
  stock_take->Show();
  ASSERT_TRUE(XDisplay::Present(*stock_take));
  StartOn(*stock_take, "复盘键仓");

  // XP-01 counted 8 of 10, XP-02 12 of 10, each count clicked into and typed.
  ClickTab(0);
  ui::Grid& grid = *stock_take->Find<ui::Grid>(QStringLiteral("高级表格1"));
  display_->Click(stock_take->Find<QWidget>(QStringLiteral("编辑框1")));
  display_->Type("XP-0\n");
  ASSERT_TRUE(XDisplay::WaitUntil([&] { return grid.RowCount() == 3; })) << grid.RowCount();
  for (const auto& [line, count] : {std::pair{1, "8\n"}, std::pair{2, "12\n"}}) {
    const int row = line;
    const QModelIndex cell = grid.model()->index(row - grid.TitleRows(), kCountedColumn);
    display_->Click(grid.viewport(), grid.visualRect(cell).center());
    ASSERT_TRUE(XDisplay::WaitUntil([&] { return grid.CurrentRow() == row; })) << row;
    display_->Type(count);
  }
  ASSERT_TRUE(XDisplay::WaitUntil([&] { return grid.IsChecked(1, 9) && grid.IsChecked(2, 9); }));
  dialogs.Message(ui::kAnswerYes, QStringLiteral("确定进行盘点吗？"));
  display_->Click(stock_take->Find<QWidget>(QStringLiteral("转已盘按钮1")));
  ASSERT_TRUE(XDisplay::WaitUntil([&] { return dialogs.Pending() == 0 && grid.RowCount() == 1; }));

  // 生成盘点调整单, 保存, 审核.
  ClickTab(1);
  ASSERT_TRUE(XDisplay::WaitUntil([&] { return grid.RowCount() == 3; })) << grid.RowCount();
  display_->Click(stock_take->Find<QWidget>(QStringLiteral("生成单据按钮2")));
  ASSERT_TRUE(XDisplay::WaitUntil([&] { return stock_take->AdjustmentEditor() != nullptr; }));
  auto& editor = *static_cast<GoodsDocumentWindow*>(stock_take->AdjustmentEditor());
  editor_ = &editor;
  ASSERT_TRUE(XDisplay::Present(editor));
  ClickTool(editor, "save");
  ASSERT_TRUE(XDisplay::WaitUntil([&] { return !editor.DocumentId().empty(); }))
      << "保存 saved no adjustment";
  const std::string adjustment = editor.DocumentId();
  ClickTool(editor, "sh");
  ASSERT_TRUE(XDisplay::WaitUntil([&] {
    return Value("select SH as v from wxsj where ID = " + adjustment) == "3";
  })) << "审核 did not audit";
  EXPECT_EQ(stock(), "7821:8,7822:12");
  editor.Destroy();
  stock_take->Destroy();

  // The stock-take stays open: resumed, it shows both counts; 生成盘点调整单 says they were adjusted.
  auto* resumed = new StockTakeWindow();
  window_ = resumed;
  resumed->Show();
  ASSERT_TRUE(XDisplay::Present(*resumed));
  dialogs.Message(ui::kAnswerYes, QStringLiteral("您是要继续上次盘点吗？"));
  StartOn(*resumed, "复盘键仓");
  ui::Grid& counted = *resumed->Find<ui::Grid>(QStringLiteral("高级表格1"));
  ASSERT_TRUE(XDisplay::WaitUntil([&] { return counted.RowCount() == 3; })) << counted.RowCount();
  EXPECT_EQ(counted.Text(1, kCountedColumn), QStringLiteral("8"));
  EXPECT_EQ(counted.Text(2, kCountedColumn), QStringLiteral("12"));
  dialogs.Message(ui::kAnswerOk,
                  QString::fromUtf8(kStockTakeAllAdjustedText.data(), kStockTakeAllAdjustedText.size()));
  display_->Click(resumed->Find<QWidget>(QStringLiteral("生成单据按钮2")));
  EXPECT_TRUE(XDisplay::WaitUntil([&] { return dialogs.Pending() == 0; })) << "nothing was said";
  if (auto* second = static_cast<GoodsDocumentWindow*>(resumed->AdjustmentEditor())) {
    // A second adjustment opened: the operator saves it, as he would.
    ADD_FAILURE() << "a second adjustment opened";
    editor_ = second;
    ASSERT_TRUE(XDisplay::Present(*second));
    ClickTool(*second, "save");
    EXPECT_TRUE(XDisplay::WaitUntil([&] { return !second->DocumentId().empty(); }));
  }
  EXPECT_EQ(Value("select count(*) as v from wxsj where KID = '6' and KFID = '7802'"), "1");
  EXPECT_EQ(stock(), "7821:8,7822:12");
  EXPECT_EQ(
      Value(
          "select group_concat(concat(PJID, ':', DJID) order by PJID) as v from kctzmx where KFID = '7802'"),
      "7821:" + adjustment + ",7822:" + adjustment);
}

}  // namespace
}  // namespace vz
