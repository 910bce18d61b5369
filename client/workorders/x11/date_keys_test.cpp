// The date boxes of the work-order editor and of the batch operations on a real X server (Xvfb), typed
// into through XTEST as an operator's keyboard types: digits overwrite in place, and Tab moves on from
// a fully typed date, also while a lock refuses all typing.
#include <QLineEdit>
#include <QPointer>
#include <QTabWidget>

#include "client/data/system_settings.h"
#include "client/forms/field_panel.h"
#include "client/shell/document_router.h"
#include "client/shell/module_registry.h"
#include "client/shell/testing/date_box_typing.h"
#include "client/shell/testing/desk_display.h"
#include "client/shell/testing/drop_down_clicks.h"
#include "client/workorders/batch_operations_window.h"
#include "client/workorders/work_order_controller.h"
#include "client/workorders/work_order_window.h"
#include "client/workorders/x11/field_cell_click.h"
#include "client/workorders/x11/work_order_display.h"
#include "server/mysql/mysql_connection.h"

namespace vz {
namespace {

using testing_support::ClickFieldCell;
using testing_support::TypeDateAndLeave;
using testing_support::XDisplay;

class DateKeysTest : public testing_support::WorkOrderDisplayTest {
 protected:
  void SetUp() override {
    WorkOrderDisplayTest::SetUp();
    if (HasFatalFailure()) return;
    SetFixedDate(false);
  }

  void TearDown() override {
    if (batch_ && !batch_->IsFinished()) batch_->Destroy();
    WorkOrderDisplayTest::TearDown();
  }

  // The setting that allows dates only by a double-click.
  void SetFixedDate(bool fixed) {
    MysqlConnection db;
    ASSERT_TRUE(host_->Connect(db) && db.Execute("delete from sysinfo where BH = '9997_05'")) << db.error();
    if (fixed) ASSERT_TRUE(db.Execute("insert into sysinfo (BH, MC, SZ) values ('9997_05', '日期', '真')"));
  }

  // A new work order in the editor, on the screen.
  WorkOrderWindow* OpenNewOrder() {
    OpenDocumentByKind("1", "", 0);
    auto* window = dynamic_cast<WorkOrderWindow*>(OpenWorkOrderEditor());
    EXPECT_NE(window, nullptr);
    if (window) EXPECT_TRUE(XDisplay::Present(*window)) << "the editor never became active on the display";
    return window;
  }
  BatchOperationsWindow& OpenBatch() {
    batch_ = new BatchOperationsWindow(session_->data_service());
    batch_->Show();
    EXPECT_TRUE(XDisplay::Present(*batch_)) << "the batch window never became active on the display";
    return *batch_;
  }

  // A locked box: a digit at its start (where no date holds a 7) changes nothing, and Tab still takes the
  // keyboard out of it (a panel's edit box on to the next field).
  static void TypeIntoLockedAndLeave(QLineEdit& box) {
    const std::string name = box.objectName().toStdString();
    const QString before = box.text();
    display_->Click(&box, QPoint(2, box.height() / 2));
    ASSERT_TRUE(box.hasFocus()) << name;
    display_->Type("7");
    EXPECT_EQ(box.text(), before) << name << ": the lock refuses typing";
    const QRect field = box.geometry();
    display_->Type("\t");
    EXPECT_TRUE(!box.hasFocus() || box.geometry() != field) << name << ": Tab leaves the locked box";
  }

  // Tab steps on into the next field, whose list drops down: Escape closes it.
  static void CloseDroppedList() {
    if (!CurrentDropDownPopup()) return;
    display_->PressKey("Escape");
    ASSERT_TRUE(XDisplay::WaitUntil([] { return CurrentDropDownPopup() == nullptr; }));
  }

  QPointer<BatchOperationsWindow> batch_;
};

TEST_F(DateKeysTest, TheEditorsDateFieldsAndSendDateTakeDigitsAndLetTabMoveOn) {
  WorkOrderWindow* window = OpenNewOrder();
  ASSERT_NE(window, nullptr);
  ClickFieldCell(*display_, window->HeadPanel(), "YYRQ");
  TypeDateAndLeave(*display_, *window->HeadPanel().EditBox(), "202612201030", "2026-12-20 10:30");

  ClickFieldCell(*display_, window->FootPanel(), "WGRQ");
  TypeDateAndLeave(*display_, *window->FootPanel().EditBox(), "202612211545", "2026-12-21 15:45");

  CloseDroppedList();
  window->Find<QTabWidget>(QStringLiteral("高级选择夹返馈"))->setCurrentIndex(5);
  TypeDateAndLeave(*display_, *window->Find<QLineEdit>(QStringLiteral("发件时间编辑框")), "202612220900",
                   "2026-12-22 09:00");
}

TEST_F(DateKeysTest, ADayClickedInTheCalendarOfTheCompletionOrAppointmentDateFillsTheField) {
  WorkOrderWindow* window = OpenNewOrder();
  ASSERT_NE(window, nullptr);
  for (FieldPanel* panel : {&window->FootPanel(), &window->HeadPanel()}) {
    const char* key = panel == &window->FootPanel() ? "WGRQ" : "YYRQ";
    ClickFieldCell(*display_, *panel, key);
    DropDownPopupWindow* popup = testing_support::OpenFieldDropDown(*display_, *panel, key);
    ASSERT_NE(popup, nullptr);
    const QDate month = popup->ShownDate();
    // The pick leads to a status lookup (a request whose wait runs events) while the calendar's
    // click is still being handled.
    const QPointer<DropDownPopupWindow> calendar(popup);
    testing_support::ClickCalendarDay(*display_, *popup, 14);
    // The head steps on after a pick, and a list field stepped onto drops its own list down.
    ASSERT_TRUE(XDisplay::WaitUntil([&] { return !calendar || calendar->IsFinished(); })) << key;
    const std::string day =
        QDate(month.year(), month.month(), 14).toString(QStringLiteral("yyyy-MM-dd")).toStdString();
    const std::string value = panel->GetFieldValue(panel->FindField(key));
    EXPECT_EQ(value.substr(0, 10), day) << key;
    EXPECT_EQ(value.size(), 16u) << key << ": a date with its time";
  }
  EXPECT_FALSE(window->IsFinished());
}

TEST_F(DateKeysTest, ADateTypedOverTheWholeFieldWithOrWithoutSeparatorsGivesThatDate) {
  WorkOrderWindow* window = OpenNewOrder();
  ASSERT_NE(window, nullptr);
  const struct {
    FieldPanel* panel;
    const char* key;
    const char* typed;
    const char* shown;
  } typings[] = {
      {&window->FootPanel(), "WGRQ", "2026-12-14 16:17", "2026-12-14 16:17"},
      {&window->HeadPanel(), "YYRQ", "2026-12-14 16:17", "2026-12-14 16:17"},
      {&window->FootPanel(), "WGRQ", "202612151618", "2026-12-15 16:18"},
  };
  for (const auto& typing : typings) {
    ClickFieldCell(*display_, *typing.panel, typing.key);
    QLineEdit& box = *typing.panel->EditBox();
    box.selectAll();
    display_->Type(typing.typed);
    EXPECT_EQ(box.text().toStdString(), typing.shown) << typing.key << " typed " << typing.typed;
    typing.panel->CommitEdit();
    EXPECT_EQ(typing.panel->GetFieldValue(typing.panel->FindField(typing.key)), typing.shown) << typing.key;
  }
}

TEST_F(DateKeysTest, TheEditorsDateLocksRefuseTypingButNotTab) {
  session_->settings().SetOrderDateLocked("真");
  SetFixedDate(true);
  WorkOrderWindow* window = OpenNewOrder();
  ASSERT_NE(window, nullptr);
  ClickFieldCell(*display_, window->HeadPanel(), "RQ");
  TypeIntoLockedAndLeave(*window->HeadPanel().EditBox());
  ClickFieldCell(*display_, window->FootPanel(), "WGRQ");
  TypeIntoLockedAndLeave(*window->FootPanel().EditBox());
  CloseDroppedList();
  window->Find<QTabWidget>(QStringLiteral("高级选择夹返馈"))->setCurrentIndex(5);
  TypeIntoLockedAndLeave(*window->Find<QLineEdit>(QStringLiteral("发件时间编辑框")));
}

TEST_F(DateKeysTest, TheBatchDispatchDateTakesDigitsAndLetsTabMoveOnLockedOrNot) {
  BatchOperationsWindow& window = OpenBatch();
  auto* date = window.Find<QLineEdit>(QStringLiteral("派工时间编辑框"));
  ASSERT_TRUE(date->isEnabled());
  TypeDateAndLeave(*display_, *date, "202612201030", "2026-12-20 10:30");
  SetFixedDate(true);
  TypeIntoLockedAndLeave(*date);
}

}  // namespace
}  // namespace vz
