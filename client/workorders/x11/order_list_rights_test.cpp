// The work-order list's mouse doors to the editor on a real X server (Xvfb): a double-click on a row
// and the right-click menu's 新增 and 编辑. An operator who holds every right but the one the door takes
// is refused with the rights message and no editor opens; with the right the editor opens on the row's
// order, or on a new one.
#include <QAction>
#include <QMenu>
#include <QPointer>

#include <functional>
#include <string>

#include "client/shell/module_registry.h"
#include "client/shell/permission.h"
#include "client/workorders/service_order_list_window.h"
#include "client/workorders/x11/work_order_display.h"
#include "platform/ui/grid.h"

namespace vz {
namespace {

using testing_support::XDisplay;

class OrderListRightsTest : public testing_support::WorkOrderDisplayTest {
 protected:
  static void SetUpTestSuite() {
    WorkOrderDisplayTest::SetUpTestSuite();
    SeedCompanyDatabase(
        {"insert into wxsj (ID, KID, BH, NO, ZH, SH, KHXM, HHZT, BX, RQ) values (7101, '1', 'RW7101', 7101, "
         "'0', '1', 'Jia', '待修', '保内', now())"});
  }

  void TearDown() override {
    if (list_) list_->Destroy();
    WorkOrderDisplayTest::TearDown();
  }

  // The repair list on the screen, showing the order 7101 on its first row, current.
  ui::Grid& ShowList() {
    if (!list_) list_ = dynamic_cast<ServiceOrderListWindow*>(OpenEntry(*FindModule("2111")));
    EXPECT_NE(list_, nullptr);
    EXPECT_TRUE(XDisplay::Present(*list_)) << "the list never became active on the display";
    ui::Grid& grid = *list_->Find<ui::Grid>(QStringLiteral("高级表格1"));
    grid.SetRowCount(2);
    grid.SetText(1, 1, QStringLiteral("RW7101"));
    grid.SetText(1, grid.ColumnCount() - 1, QStringLiteral("7101"));
    grid.SetCurrentCell(1, 1);
    // The list lays its grid out once it is shown: the row must be on the screen before a click.
    EXPECT_TRUE(XDisplay::WaitUntil([&grid] {
      return grid.viewport()->isVisible() && grid.viewport()->rect().contains(CellCentre(grid, 1, 1));
    })) << "the row never showed";
    return grid;
  }
  static QPoint CellCentre(ui::Grid& grid, int row, int column) {
    return grid.visualRect(grid.model()->index(row - grid.TitleRows(), column)).center();
  }
  // A right-click on the row, then a click on the menu's item.
  void ChooseFromMenu(ui::Grid& grid, const char* caption) {
    display_->RightClick(grid.viewport(), CellCentre(grid, 1, 1));
    auto* menu = list_->Find<QMenu>(QStringLiteral("右键"));
    ASSERT_TRUE(XDisplay::WaitUntil([menu] { return menu->isVisible(); })) << "no menu";
    QAction* item = nullptr;
    for (QAction* action : menu->actions())
      if (action->text() == QString::fromUtf8(caption)) item = action;
    ASSERT_NE(item, nullptr) << caption;
    display_->Click(menu, menu->actionGeometry(item).center());
  }

  QPointer<ServiceOrderListWindow> list_;
};

TEST_F(OrderListRightsTest, EachMouseDoorToTheEditorAsksForItsRight) {
  const struct {
    const char* path;
    const char* right;
    std::function<void(ui::Grid&)> act;
    std::string opens;  // the order the editor shows when the door lets the operator through
  } doors[] = {
      {"double-click on the row", "913102",
       [](ui::Grid& grid) { display_->DoubleClick(grid.viewport(), CellCentre(grid, 1, 1)); }, "7101"},
      {"right-click 编辑", "913102", [this](ui::Grid& grid) { ChooseFromMenu(grid, "编辑"); }, "7101"},
      {"right-click 新增", "913101", [this](ui::Grid& grid) { ChooseFromMenu(grid, "新增"); }, ""},
  };
  for (const auto& door : doors) {
    for (const bool granted : {false, true}) {
      SCOPED_TRACE(std::string(door.path) + (granted ? " with " : " without ") + door.right);
      session_->current_staff.SetID(9);
      session_->current_staff.Set("QX", std::string("#0000=1#90010=0#90011=0#21017=0#21024=0#") +
                                            (granted ? "" : "#" + std::string(door.right) + "=0#"));
      ui::Grid& grid = ShowList();
      if (!granted) dialogs.Message(ui::kAnswerOk, QString::fromUtf8(kNoPermissionText.data()));
      door.act(grid);
      if (granted) {
        ASSERT_TRUE(XDisplay::WaitUntil([] { return OpenWorkOrderEditor() != nullptr; })) << "no editor";
        EXPECT_EQ(WorkOrderGlobals().id, door.opens);
        OpenWorkOrderEditor()->Destroy();
      } else {
        EXPECT_EQ(OpenWorkOrderEditor(), nullptr);
      }
      EXPECT_EQ(dialogs.Pending(), 0);
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      WorkOrderGlobals() = WorkOrderState();
    }
  }
}

}  // namespace
}  // namespace vz
