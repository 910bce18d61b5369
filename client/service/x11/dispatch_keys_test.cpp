// The dispatch window on a real X server (Xvfb), driven by clicks and keys through XTEST as an
// operator's mouse and keyboard drive it: a keyword typed and Enter pressed lists the waiting orders
// that hold it, and the orders ticked by clicks go to the store clicked in the tree; the footer counts
// the orders left.
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStringList>

#include "client/service/dispatch_controller.h"
#include "client/service/dispatch_window.h"
#include "client/shell/paging_footer.h"
#include "client/shell/testing/desk_display.h"
#include "platform/ui/grid.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/tree_view.h"

namespace vz {
namespace {

using testing_support::XDisplay;

// Runs against one real window: each helper reads or clicks the widgets of window_, so the test
// must create and show the window before it calls any of them.
class DispatchKeysTest : public testing_support::DeskDisplayTest {
 protected:
  static void SetUpTestSuite() {
    DeskDisplayTest::SetUpTestSuite();
    // The two kettle orders differ in letter case and have the Toaster order between them, so a
    // right search has to skip a row. PDBMID starts empty, which lets the last check tell a
    // dispatched order from an untouched one.
    SeedCompanyDatabase({
        "insert into mdxx (ID, MC, XS) values (61, 'East Store', '')",
        "insert into wxsj (ID, KID, BH, KHXM, GDDH, HHZT, SH, PDBMID, JDYID) values "
        "(7401, '1', 'PD7401', 'Kettle Wu', '1380001', '待修', '0', '', ''), "
        "(7402, '1', 'PD7402', 'Toaster Li', '1380002', '待修', '0', '', ''), "
        "(7403, '1', 'PD7403', 'KETTLE Zhao', '1380003', '待修', '0', '', '')",
    });
  }

  void TearDown() override {
    // The QPointer turns null once the window is deleted, so a window already gone or finished is
    // not destroyed twice.
    if (window_ && !window_->IsFinished()) window_->Destroy();
    DeskDisplayTest::TearDown();
  }

  ui::Grid& Grid() { return *window_->Find<ui::Grid>(QStringLiteral("高级表格1")); }
  // Row 0 holds the captions, so listing starts at row 1; the last column carries the order ID.
  QStringList Listed() {
    QStringList ids;
    for (int row = 1; row < Grid().RowCount(); ++row) ids << Grid().Text(row, Grid().ColumnCount() - 1);
    return ids;
  }
  // Grid rows count the title rows and model rows do not: with one title row, grid row 1 is model
  // row 0. visualRect answers in viewport coordinates, so the click goes to the viewport and not
  // to the grid.
  void ClickTick(int row) {
    ui::Grid& grid = Grid();
    const QModelIndex index = grid.model()->index(row - grid.TitleRows(), 0);
    display_->Click(grid.viewport(), grid.visualRect(index).center());
  }
  std::string Value(const std::string& sql) { return session_->data_service().SelectRow(sql).Get("v"); }
  // A footer without a readable total gives -1, which cannot pass for a count of 0.
  long long Counted() {
    return FooterTotal(window_->Find<ui::HypertextBox>(QStringLiteral("简单超文本框1"))->Hypertext().toStdString())
        .value_or(-1);
  }

  QPointer<DispatchWindow> window_;
};

TEST_F(DispatchKeysTest, ATypedKeywordListsItsOrdersAndTheClickedTicksGoToTheClickedStore) {
  window_ = new DispatchWindow();
  window_->Show();
  ASSERT_TRUE(XDisplay::Present(*window_)) << "the dispatch window never became active on the display";
  auto* keyword = window_->Find<QLineEdit>(QStringLiteral("编辑框1"));
  display_->Click(keyword);
  ASSERT_TRUE(keyword->hasFocus());
  display_->Type("kettle\n");
  ASSERT_EQ(Listed(), (QStringList{"7401", "7403"})) << "whatever the case";
  EXPECT_EQ(Counted(), 2);

  // A tick clicked twice is off again.
  for (int row : {1, 2, 2}) ClickTick(row);
  EXPECT_TRUE(Grid().IsChecked(1, 0));
  EXPECT_FALSE(Grid().IsChecked(2, 0));
  ClickTick(2);
  ASSERT_TRUE(Grid().IsChecked(2, 0));

  auto* stores = window_->Find<ui::TreeView>(QStringLiteral("树型框1"));
  // Stays -1 when no store has the name, and the assertion then stops the test before the index
  // reaches topLevelItem.
  int east = -1;
  for (int i = 0; i < stores->ItemCount(); ++i)
    if (stores->Text(i) == QStringLiteral("East Store")) east = i;
  ASSERT_GE(east, 0);
  display_->Click(stores->viewport(), stores->visualItemRect(stores->topLevelItem(east)).center());
  ASSERT_EQ(stores->Current(), east);

  // The answer is queued before the click because the question comes up while the click is
  // handled; an empty queue afterwards shows that it was asked.
  dialogs.Message(ui::kAnswerYes, QString::fromUtf8(DispatchQuestion("East Store").c_str()));
  display_->Click(window_->Find<QPushButton>(QStringLiteral("超级按钮1确定")));
  EXPECT_EQ(dialogs.Pending(), 0) << "the dispatch was not asked";
  // One string covers all three orders, so the unticked 7402 is also shown to have kept its empty
  // store.
  EXPECT_EQ(Value("select group_concat(concat(ID, ':', PDBMID) order by ID) as v from wxsj "
                  "where ID between 7401 and 7403"),
            "7401:61,7402:,7403:61");
  EXPECT_EQ(Listed(), QStringList()) << "the dispatched orders leave the list";
  EXPECT_EQ(Counted(), 0) << "the footer still counts the dispatched orders";
}

}  // namespace
}  // namespace vz
