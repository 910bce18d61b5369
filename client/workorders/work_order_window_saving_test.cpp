// The editor's saving side offscreen against the built host and a fresh company database: the status
// its dates lead to and the head edit's double-click.
#include <QLineEdit>

#include "client/forms/field_panel.h"
#include "client/shell/date_texts.h"
#include "client/shell/document_router.h"
#include "client/shell/module_registry.h"
#include "client/shell/testing/desk_host.h"
#include "client/workorders/work_order_window.h"
#include "platform/ui/testing/ui_testing.h"
#include "platform/ui/testing/window_test_fixture.h"

namespace vz {
namespace {

class WorkOrderSavingWindowTest : public testing_support::DeskHostTest<ui::WindowTest> {
 protected:
  void SetUp() override {
    DeskHostTest::SetUp();
    if (HasFatalFailure()) return;
    LogInAsAdministrator();
    if (HasFatalFailure()) return;
    RegisterWorkOrderWindows();
    WorkOrderGlobals() = WorkOrderState();
    SetWindowParam("g_workOrderIntakeParam", "");
  }

  void TearDown() override {
    if (ui::Window* editor = OpenWorkOrderEditor()) editor->Destroy();
    DeskHostTest::TearDown();
  }

  bool Sql(const std::string& sql) {
    MysqlConnection db;
    return host_->Connect(db) && db.Execute(sql);
  }

  WorkOrderWindow* Open(const std::string& id, int install = 0) {
    OpenDocumentByKind("1", id, install);
    return dynamic_cast<WorkOrderWindow*>(OpenWorkOrderEditor());
  }

  static std::string Field(FieldPanel& panel, std::string_view key) {
    return panel.GetFieldValue(panel.FindField(key));
  }
  static void SetField(FieldPanel& panel, std::string_view key, std::string_view value) {
    panel.SetFieldValue(panel.FindField(key), value);
  }
  // Makes a head field the active one, as a click on it does.
  static void Activate(FieldPanel& panel, std::string_view key) {
    const QStringList cell = QString::fromStdString(panel.GetFieldRect(panel.FindField(key))).split(',');
    ASSERT_EQ(cell.size(), 4) << key;
    panel.HitTest(cell[0].toInt() + cell[2].toInt() / 2, cell[1].toInt() + cell[3].toInt() / 2);
    ASSERT_EQ(panel.GetActiveFieldKey(), key);
  }
};

TEST_F(WorkOrderSavingWindowTest, ACompletionDateSetsTheStatusOnceForEachNewDate) {
  WorkOrderWindow* window = Open("");
  ASSERT_NE(window, nullptr);
  FieldPanel& head = window->HeadPanel();
  ASSERT_GT(head.FindField("HHZT"), 0);
  EXPECT_EQ(window->ApplyStatusForDate("WGRQ", "2024-03-01 10:00"), "已完工");
  EXPECT_EQ(Field(head, "HHZT"), "已完工");
  EXPECT_EQ(window->HeadRow().Get("WGRQ"), "2024-03-01 10:00");

  // The operator sets the status by hand; the same date again leaves it alone, a new one moves it.
  SetField(head, "HHZT", "待修");
  EXPECT_EQ(window->ApplyStatusForDate("WGRQ", "2024-03-01 10:00"), "");
  EXPECT_EQ(Field(head, "HHZT"), "待修");
  EXPECT_EQ(window->ApplyStatusForDate("WGRQ", "2024-03-02"), "已完工");
  EXPECT_EQ(Field(head, "HHZT"), "已完工");
}

TEST_F(WorkOrderSavingWindowTest, NoDateNoTriggerOrNoStatusRowChangesNothing) {
  WorkOrderWindow* window = Open("");
  ASSERT_NE(window, nullptr);
  FieldPanel& head = window->HeadPanel();
  const struct {
    const char* key;
    const char* text;
  } cases[] = {
      {"PGRQ", ""},           {"PGRQ", "0000-00-00 00:00"}, {"PGRQ", "2024-02-30"},
      {"PGRQ", "gestern"},    {"RQ", "2024-03-01 10:00"},  // no trigger for the order date
      {"YYRQ", "2024-03-01"},                              // a trigger without a status row
  };
  for (const auto& c : cases) {
    SetField(head, "HHZT", "待修");
    const std::string before = window->HeadRow().Get(c.key);
    EXPECT_EQ(window->ApplyStatusForDate(c.key, c.text), "") << c.key << " " << c.text;
    EXPECT_EQ(Field(head, "HHZT"), "待修") << c.key << " " << c.text;
    EXPECT_EQ(window->HeadRow().Get(c.key), before) << c.key << " " << c.text;
  }
}

TEST_F(WorkOrderSavingWindowTest, TheAuditDateOnlyAnswersItsStatus) {
  ASSERT_TRUE(Sql("insert into ztk (MC, ZHSJ) values ('已审结', '审核日期')"));
  WorkOrderWindow* window = Open("");
  ASSERT_NE(window, nullptr);
  const std::string before = Field(window->HeadPanel(), "HHZT");
  EXPECT_EQ(window->ApplyStatusForDate("SHRQ", "2024-03-01 10:00"), "已审结");
  EXPECT_EQ(Field(window->HeadPanel(), "HHZT"), before);
  // Not recorded either: the audit asks again with the same date and gets the same answer.
  EXPECT_EQ(window->ApplyStatusForDate("SHRQ", "2024-03-01 10:00"), "已审结");
  ASSERT_TRUE(Sql("delete from ztk where ZHSJ = '审核日期'"));
}

TEST_F(WorkOrderSavingWindowTest, AFailedStatusQueryShowsTheErrorAndChangesNothing) {
  WorkOrderWindow* window = Open("");
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(Sql("rename table ztk to ztk_away"));
  dialogs.Message(ui::kAnswerOk, QStringLiteral("ztk"));
  SetField(window->HeadPanel(), "HHZT", "待修");
  const std::string status = window->ApplyStatusForDate("PGRQ", "2024-03-01 10:00");
  ASSERT_TRUE(Sql("rename table ztk_away to ztk"));
  EXPECT_EQ(status, "");
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(Field(window->HeadPanel(), "HHZT"), "待修");
  EXPECT_NE(window->HeadRow().Get("PGRQ"), "2024-03-01 10:00");
}

TEST_F(WorkOrderSavingWindowTest, DoubleClickingTheHeadEditFillsOnlyADateField) {
  WorkOrderWindow* window = Open("");
  ASSERT_NE(window, nullptr);
  FieldPanel& head = window->HeadPanel();
  auto* edit = window->Find<QLineEdit>(QStringLiteral("编辑框1"));
  ASSERT_GT(head.FindField("PGRQ"), 0);
  Activate(head, "PGRQ");
  if (HasFatalFailure()) return;
  ui::DoubleClickAt(edit, QPoint(4, 4));
  const std::string filled = Field(head, "PGRQ");
  const std::string today = FormatDateText(LocalNow(), 0);
  ASSERT_EQ(filled.size(), 16u) << filled;  // a date-and-time field gets the clock time too
  EXPECT_EQ(filled.substr(0, 10), today);
  EXPECT_EQ(edit->text().toStdString(), filled);
  EXPECT_EQ(Field(head, "HHZT"), "在修");

  Activate(head, "GDDH");
  if (HasFatalFailure()) return;
  SetField(head, "GDDH", "13800000001");
  edit->setText(QStringLiteral("13800000001"));
  ui::DoubleClickAt(edit, QPoint(4, 4));
  EXPECT_EQ(Field(head, "GDDH"), "13800000001");
  EXPECT_EQ(edit->text(), QStringLiteral("13800000001"));
}

}  // namespace
}  // namespace vz
