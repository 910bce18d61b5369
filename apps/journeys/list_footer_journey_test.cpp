// List footers count the rows their list shows, on a real display: the repair list as first shown and
// after a delete, the staff list after a staff member is added in its editor, the partner list after a
// partner is added in its editor, the document query after a delete from its row menu (with the page's
// totals), the service items after a delete. The footer's record count follows each list's rows and the stored records, without a new
// search.
#include <QAction>
#include <QMenu>
#include <QPointer>

#include <optional>

#include "apps/journeys/journey_display.h"
#include "client/shell/main_window.h"
#include "client/shell/paging_footer.h"
#include "client/staff/staff_edit_window.h"
#include "client/stock/document_query_window.h"
#include "client/stock/partner_edit_window.h"
#include "client/stock/partner_list_window.h"
#include "client/stock/catalog_pattern.h"
#include "client/stock/service_item_windows.h"
#include "client/workorders/order_list_controller.h"
#include "client/workorders/service_order_list_window.h"
#include "common/text.h"
#include "platform/ui/bars.h"
#include "platform/ui/controls.h"
#include "platform/ui/grid.h"
#include "platform/ui/hypertext.h"

namespace vz {
namespace {

using testing_support::XDisplay;

// Fixture for the list journeys. The rows are seeded once for the whole suite, so the tests
// compare with a count taken at their own start instead of a fixed total, and each one deletes or
// adds a different record.
class ListFooterJourney : public testing_support::JourneyTest {
 protected:
  static void SetUpTestSuite() {
    // This static function hides the base's, so the base set-up runs only because it is called
    // here, ahead of the seeding.
    JourneyTest::SetUpTestSuite();
    // The three orders carry KID '1' and ZH '0', the very condition the repair test counts by; the
    // goods documents carry KID '2' and '3' and stay out of that count. Dating them now() keeps
    // them documents of today whenever the suite runs.
    SeedCompanyDatabase(
        {"insert into wxsj (ID, KID, BH, NO, RQ, KHXM, SH, HHZT, ZH) values "
         "(8701, '1', 'WX-8701', 1, '2026-12-14 09:00', 'Wang Wu', '1', '待修', '0'), "
         "(8702, '1', 'WX-8702', 2, '2026-12-14 10:00', 'Zhao Liu', '1', '待修', '0'), "
         "(8703, '1', 'WX-8703', 3, '2026-12-14 11:00', 'Sun Qi', '1', '待修', '0')",
         "insert into ygsj (BH, MC, XS, MM) values ('302', 'Zhou Ba', '假', '1')",
         "insert into khsj (BH, MC, XS, LBBM) values ('DW-8701', 'Old Partner', '假', '')",
         // Two goods documents of today, unaudited, for the document query.
         "insert into wxsj (ID, KID, BH, SH, RQ, HJJE, BCJS, YHJS, BZ, ZDYG) values "
         "(8711, '2', 'JH-8711', '1', now(), 30.5, 10, 0, '', '管理员'), "
         "(8712, '3', 'XS-8712', '1', now(), 20.25, 5, 1, '', '管理员')",
         "insert into fwxm (ID, BH, MC, JE, XS) values (8721, 'FW-1', 'Visit', '30', '假'), "
         "(8722, 'FW-2', 'Refill', '120', '假'), (8723, 'FW-3', 'Clean', '80', '假')"});
  }

  // The list's data rows and the record count its footer shows (-1 when it shows none).
  static int Rows(const ui::Grid& grid) {
    // Title rows are part of RowCount(), so they are taken off: 4 rows with 1 title give 3. The
    // min keeps a grid holding fewer rows than its titles at 0 instead of below it.
    return grid.RowCount() - std::min(grid.TitleRows(), grid.RowCount());
  }
  static long long Counted(const ui::HypertextBox& footer) {
    // No row count can equal -1, so a footer without a count fails the comparisons, and a test can
    // wait for the value to reach 0 or more.
    return FooterTotal(footer.Hypertext().toStdString()).value_or(-1);
  }
  // The sum of a column's amounts over the rows shown, with two decimals as the footer writes it.
  static QString ColumnSum(const ui::Grid& grid, int column) {
    // Starting at TitleRows() leaves the headings out of the sum. Amounts 30.5 and 20.25 add up to
    // "50.75", and 30.5 alone gives "30.50".
    double sum = 0;
    for (int row = grid.TitleRows(); row < grid.RowCount(); ++row)
      sum += FiniteLeadingNumber(grid.Text(row, column).toStdString());
    return QString::number(sum, 'f', 2);
  }
};

TEST_F(ListFooterJourney, TheRepairListCountsItsOrdersAsFirstShownAndAfterADelete) {
  ChooseMenuItem(QStringLiteral("&I 维修安装"), QStringLiteral("维修检测"));
  ServiceOrderListWindow* list = nullptr;
  // The window is looked up again on each poll, and the assignment inside the condition leaves
  // list set once the wait succeeds.
  ASSERT_TRUE(XDisplay::WaitUntil([&] {
    return (list = Main().findChild<ServiceOrderListWindow*>()) != nullptr;
  })) << "the repair list did not open";
  auto& grid = *list->Find<ui::Grid>(QStringLiteral("高级表格1"));
  auto& footer = *list->Find<ui::HypertextBox>(QStringLiteral("简单超文本框1"));
  // The expected count comes from the database, so the rows and the footer are both held against
  // the stored orders and not merely against each other.
  const int stored = int(LeadingInteger(Stored("select count(*) from wxsj where KID='1' and ZH='0'")));
  // The rows may arrive after the window does, hence the wait. The footer is read straight
  // afterwards without one, so it has to be up to date as soon as the rows are.
  ASSERT_TRUE(XDisplay::WaitUntil([&] { return Rows(grid) == stored; })) << Rows(grid) << " rows listed";
  EXPECT_EQ(Counted(footer), stored) << footer.Hypertext().toStdString();

  // The number column is accepted under either of two titles. ColumnTitled gives a negative value
  // for a missing title, so the assertion below fails only when neither is there.
  const int number = ColumnTitled(grid, QStringLiteral("维修单号")) >= 0
                         ? ColumnTitled(grid, QStringLiteral("维修单号"))
                         : ColumnTitled(grid, QStringLiteral("单号"));
  ASSERT_GE(number, 0);
  const int row = RowHolding(grid, number, QStringLiteral("WX-8702"));
  ASSERT_GT(row, 0);
  ClickCell(grid, row, number);
  // The answer is queued before the click that raises the question. The expected wording includes
  // the number of records, 1, so the question must be about the single row selected above.
  dialogs.Message(ui::kAnswerYes, QStringLiteral("是否确认删除 1条 数据？"));
  OrderListController& orders = list->Controller();
  // The delete button is recognised by its tag, not its caption; the pointer is tested first
  // because a QPointer turns null when its button is destroyed.
  for (const QPointer<ui::Button>& button : orders.GetToolbarButtons())
    if (button && ui::Tag(button) == QStringLiteral("del")) Display().Click(button);
  EXPECT_EQ(dialogs.Pending(), 0);
  ASSERT_EQ(Stored("select count(*) from wxsj where ID=8702"), "0") << "the order was not deleted";
  // With just the three seeded orders, stored is 3 and both the rows and the footer must now read
  // 2.
  EXPECT_EQ(Rows(grid), stored - 1);
  EXPECT_EQ(Counted(footer), stored - 1) << footer.Hypertext().toStdString();
  // After the delete the footer must not give row 0 as its row.
  EXPECT_EQ(footer.Hypertext().indexOf(QStringLiteral("第[0]行")), -1) << footer.Hypertext().toStdString();
}

TEST_F(ListFooterJourney, TheServiceItemsCountTheRowsLeftAfterADelete) {
  ChooseMenuItem(QStringLiteral("&D 基础数据"), QStringLiteral("服务项目"));
  ServiceItemListWindow* list = nullptr;
  ASSERT_TRUE(XDisplay::WaitUntil([&] {
    return (list = Main().findChild<ServiceItemListWindow*>()) != nullptr;
  })) << "the service items did not open";
  auto& grid = *list->Find<ui::Grid>(QStringLiteral("高级表格1"));
  auto& footer = *list->Find<ui::HypertextBox>(QStringLiteral("简单超文本框1"));
  const int name = ColumnTitled(grid, QStringLiteral("名称"));
  ASSERT_GE(name, 0);
  ASSERT_TRUE(XDisplay::WaitUntil([&] { return RowHolding(grid, name, QStringLiteral("Refill")) > 0; }));
  // The starting count is taken from the list itself, since this delete keeps the record in the
  // table and a plain count of stored records would not drop.
  const int before = Rows(grid);
  EXPECT_EQ(Counted(footer), before) << footer.Hypertext().toStdString();

  ClickCell(grid, RowHolding(grid, name, QStringLiteral("Refill")), name);
  dialogs.Message(ui::kAnswerYes, QString::fromUtf8(kDeleteDataQuestion.data()));
  ClickToolBarButton(*list->Find<ui::ToolBar>(QStringLiteral("工具条_员工")), kCatalogDeleteButton);
  EXPECT_EQ(dialogs.Pending(), 0);
  // Deleting an item sets its XS to 真 and leaves the record stored, so the flag is checked here
  // and the row's absence from the list separately.
  ASSERT_EQ(Stored("select XS from fwxm where ID=8722"), "真") << "the item was not taken out of use";
  EXPECT_EQ(RowHolding(grid, name, QStringLiteral("Refill")), -1);
  EXPECT_EQ(Rows(grid), before - 1);
  EXPECT_EQ(Counted(footer), before - 1) << footer.Hypertext().toStdString();
}

TEST_F(ListFooterJourney, TheStaffListCountsAStaffMemberAddedInItsEditor) {
  // The handler is registered before the menu item is chosen at the end of the test, and all the
  // checks on the list run inside it while the window is open.
  dialogs.ModalWindow(QStringLiteral("员工信息"), [this](ui::Window& list) {
    Present(list);
    auto& grid = *list.Find<ui::Grid>(QStringLiteral("高级表格1"));
    auto& footer = *list.Find<ui::HypertextBox>(QStringLiteral("简单超文本框1"));
    const int name = ColumnTitled(grid, QStringLiteral("姓名"));
    ASSERT_TRUE(XDisplay::WaitUntil([&] { return RowHolding(grid, name, QStringLiteral("Zhou Ba")) > 0; }));
    const int before = Rows(grid);
    EXPECT_EQ(Counted(footer), before);
    // The editor's handler has to be in place before the toolbar click below opens the editor. The
    // cast relies on the window of this title being a StaffEditWindow.
    dialogs.ModalWindow(QStringLiteral("员工编辑"), [](ui::Window& editor) {
      Present(editor);
      TypeIntoField(static_cast<StaffEditWindow&>(editor).panel(), "MC", "Wu Jiu");
      ClickNamedToClose(editor, QStringLiteral("员工保存按钮"));
    });
    ClickToolBarButton(*list.Find<ui::ToolBar>(QStringLiteral("工具条_员工")), 1);
    EXPECT_GT(RowHolding(grid, name, QStringLiteral("Wu Jiu")), 0) << "the list does not show the new record";
    EXPECT_EQ(Rows(grid), before + 1);
    EXPECT_EQ(Counted(footer), before + 1) << footer.Hypertext().toStdString();
    // The list is closed here so that the menu choice that opened it can finish and the checks
    // after it can run.
    list.Close();
  });
  ChooseMenuItem(QStringLiteral("&D 基础数据"), QStringLiteral("员工信息"));
  // An ASSERT inside a handler leaves only that handler, so this check outside confirms that no
  // expected window is still waiting to appear.
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(Stored("select count(*) from ygsj where MC='Wu Jiu'"), "1");
}

TEST_F(ListFooterJourney, ThePartnerListCountsAPartnerAddedInItsEditor) {
  ChooseMenuItem(QStringLiteral("&D 基础数据"), QStringLiteral("单位信息"));
  PartnerListWindow* list = nullptr;
  ASSERT_TRUE(XDisplay::WaitUntil([&] { return (list = Main().findChild<PartnerListWindow*>()) != nullptr; }))
      << "the partner list did not open";
  auto& grid = *list->Find<ui::Grid>(QStringLiteral("高级表格1"));
  auto& footer = *list->Find<ui::HypertextBox>(QStringLiteral("简单超文本框1"));
  const int name = ColumnTitled(grid, QStringLiteral("单位名称"));
  ASSERT_GE(name, 0);
  // Counted gives -1 until the footer shows a count, so this waits for the first load; the
  // starting row count is meaningful only after that.
  ASSERT_TRUE(XDisplay::WaitUntil([&] { return Counted(footer) >= 0; })) << "the list was never loaded";
  const int before = Rows(grid);
  EXPECT_EQ(Counted(footer), before);
  dialogs.ModalWindow(QStringLiteral("单位信息编辑"), [](ui::Window& editor) {
    Present(editor);
    TypeIntoField(static_cast<PartnerEditWindow&>(editor).Panel(), "MC", "New Partner");
    ClickNamedToClose(editor, QStringLiteral("单位保存按钮"));
  });
  ClickToolBarButton(*list->Find<ui::ToolBar>(QStringLiteral("工具条1")), 1);
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_GT(RowHolding(grid, name, QStringLiteral("New Partner")), 0)
      << "the list does not show the new record";
  EXPECT_EQ(Rows(grid), before + 1);
  EXPECT_EQ(Counted(footer), before + 1) << footer.Hypertext().toStdString();
}

TEST_F(ListFooterJourney, TheDocumentQueryCountsAndTotalsTheRowsLeftAfterADelete) {
  ChooseMenuItem(QStringLiteral("&T 统计查询"), QStringLiteral("单据查询"));
  DocumentQueryWindow* query = nullptr;
  ASSERT_TRUE(XDisplay::WaitUntil([&] {
    return (query = Main().findChild<DocumentQueryWindow*>()) != nullptr;
  })) << "the document query did not open";
  auto& grid = *query->Find<ui::Grid>(QStringLiteral("高级表格1"));
  auto& footer = *query->Find<ui::HypertextBox>(QStringLiteral("简单超文本框1"));
  const int number = ColumnTitled(grid, QStringLiteral("单号"));
  const int amount = ColumnTitled(grid, QStringLiteral("总金额"));
  const int settled = ColumnTitled(grid, QStringLiteral("结算"));
  // All three columns must exist before the totals are checked, as their indexes go straight into
  // ColumnSum.
  ASSERT_TRUE(number >= 0 && amount >= 0 && settled >= 0);
  ASSERT_TRUE(XDisplay::WaitUntil([&] { return RowHolding(grid, number, QStringLiteral("XS-8712")) > 0; }))
      << "the sale is not listed";
  // The footer as loaded: the rows shown, their totals.
  const auto expect_footer_follows_rows = [&](const char* when) {
    // The expected count and sums are worked out from the grid at the moment of the call, so the
    // same check serves before and after the delete. The "<" ends the amount where the next markup
    // begins, so "50.75" cannot match the start of a longer number.
    const QString text = footer.Hypertext();
    EXPECT_EQ(Counted(footer), Rows(grid)) << when << ": " << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("合计：") + ColumnSum(grid, amount) + "<"))
        << when << ": " << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("结算合计：") + ColumnSum(grid, settled) + "<"))
        << when << ": " << text.toStdString();
  };
  expect_footer_follows_rows("as loaded");
  const int before = Rows(grid);
  const QString amounts_before = ColumnSum(grid, amount);

  // The sale deleted from its row's menu.
  const int row = RowHolding(grid, number, QStringLiteral("XS-8712"));
  ClickCell(grid, row, number);
  // RowHolding counts title rows but the model does not, so they are subtracted: grid row 2 under
  // 1 title is model row 1. visualRect is in viewport coordinates, which is why the click goes to
  // the viewport.
  const QPoint cell = grid.visualRect(grid.model()->index(row - grid.TitleRows(), number)).center();
  Display().RightClick(grid.viewport(), cell);
  auto* menu = query->Find<QMenu>(QStringLiteral("右键"));
  // The menu object can be found before it is shown, so its visibility is awaited before an
  // action's position in it is used.
  ASSERT_TRUE(XDisplay::WaitUntil([menu] { return menu->isVisible(); })) << "no row menu";
  QAction* remove = nullptr;
  for (QAction* action : menu->actions())
    if (action->text() == QStringLiteral("删除")) remove = action;
  ASSERT_NE(remove, nullptr);
  // Both answers are queued ahead of the click, in the order the boxes come up: yes to the
  // question, then OK to the notice that the record is gone.
  dialogs.Message(ui::kAnswerYes, QStringLiteral("此操作将在信息库中删除一条记录"))
      .Message(ui::kAnswerOk, QStringLiteral("数据已删除！"));
  Display().Click(menu, menu->actionGeometry(remove).center());
  EXPECT_TRUE(XDisplay::WaitUntil([&] { return dialogs.Pending() == 0; }));
  ASSERT_EQ(Stored("select count(*) from wxsj where ID=8712"), "0") << "the sale was not deleted";
  EXPECT_EQ(RowHolding(grid, number, QStringLiteral("XS-8712")), -1) << "the row stays";
  EXPECT_EQ(Rows(grid), before - 1);
  expect_footer_follows_rows("after the delete");
  // The total must fall by exactly the deleted sale's 20.25: from 50.75 with only the two seeded
  // documents to "30.50". This ties the sum to the right row, which the row count alone would not.
  EXPECT_EQ(ColumnSum(grid, amount), QString::number(amounts_before.toDouble() - 20.25, 'f', 2));
}

}  // namespace
}  // namespace vz
