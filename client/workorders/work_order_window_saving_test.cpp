// The editor's saving side offscreen against the built host and a fresh company database: the status
// its dates lead to and the head edit's double-click; a tab left open during a batch dispatch reloads the
// dispatched order when it comes to the front.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <tuple>
#include <vector>

#include "client/data/data_client.h"
#include "client/data/data_service.h"
#include "client/data/system_settings.h"
#include "client/data/testing/cutting_proxy.h"
#include "client/documents/document_service.h"
#include "client/documents/layout_text.h"
#include "client/documents/table_gateway.h"
#include "client/finance/receipt_payment_voucher_controller.h"
#include "client/forms/field_panel.h"
#include "client/service/complaint_list_window.h"
#include "client/service/complaint_params.h"
#include "client/service/complaint_window.h"
#include "client/shell/date_texts.h"
#include "client/shell/document_router.h"
#include "client/shell/module_registry.h"
#include "client/shell/save_doubt_overlay.h"
#include "client/shell/tab_bar.h"
#include "client/shell/testing/desk_host.h"
#include "client/shell/testing/field_typing.h"
#include "client/shell/testing/host_clock.h"
#include "client/shell/testing/save_in_flight.h"
#include "client/shell/testing/stop_waiting.h"
#include "client/workorders/batch_audit_window.h"
#include "client/workorders/batch_operations_controller.h"
#include "client/workorders/order_list_commands.h"
#include "client/workorders/work_order_window.h"
#include "common/ini_file.h"
#include "common/json_object.h"
#include "common/layout_json.h"
#include "common/part_line_rule.h"
#include "common/testing/refused_numbers.h"
#include "common/testing/wait_for.h"
#include "common/text.h"
#include "platform/net/testing/silent_listener.h"
#include "platform/ui/canvas.h"
#include "platform/ui/grid.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/testing/ui_testing.h"
#include "platform/ui/testing/window_test_fixture.h"
#include "server/mysql/testing/query_rows.h"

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

TEST_F(WorkOrderSavingWindowTest, ADatePickedFromTheCalendarSetsTheStatusAsATypedOneDoes) {
  WorkOrderWindow* window = Open("");
  ASSERT_NE(window, nullptr);
  const struct {
    bool head;
    const char* key;
    const char* status;
  } cases[] = {{false, "WGRQ", "已完工"}, {true, "PGRQ", "在修"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    FieldPanel& panel = c.head ? window->HeadPanel() : window->FootPanel();
    SetField(window->HeadPanel(), "HHZT", "待修");
    Activate(panel, c.key);
    // What the calendar does with a picked day: the date into the edit box, tag "1", then back.
    panel.EditBox()->setText(QStringLiteral("2024-03-15 10:00"));
    ui::SetTag(panel.EditBox(), QStringLiteral("1"));
    panel.ApplyPopupSelection();
    EXPECT_EQ(Field(panel, c.key), "2024-03-15 10:00");
    EXPECT_EQ(Field(window->HeadPanel(), "HHZT"), c.status);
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

// ---- the save

class WorkOrderSaveWindowTest : public WorkOrderSavingWindowTest {
 protected:
  static void SetUpTestSuite() {
    WorkOrderSavingWindowTest::SetUpTestSuite();
    if (!host_->problem().empty()) return;
    const char* const statements[] = {
        "insert into khsj (ID, MC, LBBM, GDDH, LXDZ) values (701, '王五', '1', '13800000001', '北京路1号')",
        "insert into ygsj (ID, BH, MC) values (901, 'Y01', '李四')",
        "insert into ygsj (ID, BH, MC) values (902, 'Y02', '张三')",
        "insert into pjsj (ID, BH, MC) values (601, 'P01', '压缩机')",
        "insert into fwxm (ID, BH, MC) values (501, 'F01', '上门费')",
    };
    SeedCompanyDatabase({std::begin(statements), std::end(statements)});
  }

  Row SelectRow(const std::string& sql) { return session_->data_service().SelectRow(sql); }

  // A warehouse, a customer and the warranty, as a new order needs them.
  void FillRequiredHead(WorkOrderWindow& window) {
    const Row warehouse = SelectRow("select ID,MC from kfsj order by ID limit 0,1");
    ASSERT_GT(warehouse.GetID(), 0);
    auto* combo = window.Find<QComboBox>(QStringLiteral("库房组合框"));
    combo->clear();
    combo->addItem(QString::fromStdString(warehouse.Get("MC")), QString::fromStdString(warehouse.Get("ID")));
    combo->setCurrentIndex(0);
    FieldPanel& head = window.HeadPanel();
    head.SetFieldRecord(head.FindField("KFID"), warehouse.Get("MC"), warehouse.Get("ID"));
    // The other fields a new order must have.
    if (head.GetFieldValue(head.FindField("DWID")).empty())
      head.SetFieldRecord(head.FindField("DWID"), "王五", "701");
    if (head.FindField("BX") > 0 && head.GetFieldValue(head.FindField("BX")).empty()) {
      head.SetFieldValue(head.FindField("BX"), "保外");
    }
  }

  static void SetCell(WorkOrderWindow& window, const char* grid, int row, int column,
                      const std::string& text) {
    ui::Grid& g = *window.Find<ui::Grid>(QString::fromUtf8(grid));
    if (g.RowCount() <= row) g.SetRowCount(row + 1);
    g.SetText(row, column, QString::fromStdString(text));
  }
  static int PartColumn(WorkOrderWindow& window, const QString& title) {
    ui::Grid& grid = *window.Find<ui::Grid>(QStringLiteral("高级表格配件"));
    for (int column = 0; column < grid.ColumnCount(); ++column) {
      if (grid.Text(0, column) == title) return column;
    }
    ADD_FAILURE() << "no parts column " << title.toStdString();
    return 1;
  }
  void AddPart(WorkOrderWindow& window, int row, const char* quantity, const char* price) {
    ui::Grid& grid = *window.Find<ui::Grid>(QStringLiteral("高级表格配件"));
    SetCell(window, "高级表格配件", row, PartColumn(window, QStringLiteral("数量")), quantity);
    SetCell(window, "高级表格配件", row, PartColumn(window, QStringLiteral("单价")), price);
    SetCell(window, "高级表格配件", row, grid.ColumnCount() - 1, "601");
    SetCell(window, "高级表格配件", row, PartColumn(window, QStringLiteral("编号")), "P01");
  }
  void AddTechnician(WorkOrderWindow& window, int row, const char* id, const char* name,
                     const char* commission) {
    SetCell(window, "高级表格维修员", row, 1, name);
    SetCell(window, "高级表格维修员", row, 2, commission);
    SetCell(window, "高级表格维修员", row, 3, "0");
    SetCell(window, "高级表格维修员", row, 4, id);
  }
  std::string Balloon(WorkOrderWindow& window) {
    return window.Find<ui::BalloonTip>(QStringLiteral("气球提示框1"))->Box()->Hypertext().toStdString();
  }
  long long CountRows(const std::string& table) {
    return LeadingInteger(SelectRow("select count(*) as n from " + table).Get("n"));
  }
  // A stored order of technician 901 (李四, commission 5, its wxyg row under the given ID), remark "旧".
  void SeedOrderOfTechnician901(int id, const char* status, int technician_row_id) {
    const std::string order = std::to_string(id);
    ASSERT_TRUE(Sql(
        "insert into wxsj (ID, KID, BH, NO, ZH, SH, DWID, KHXM, RQ, HHZT, BZ, WXYID, WXYXM, WXYTC) values (" +
        order + ", '1', 'WX" + order + "', " + order + ", '0', '1', '701', '王五', '2024-01-02 10:00', '" +
        status + "', '旧', '901 ', '李四 ', '5 ')"));
    ASSERT_TRUE(Sql("insert into wxyg (ID, DJID, YGID, WXYTC, WXYQTTC) values (" +
                    std::to_string(technician_row_id) + ", " + order + ", 901, '5', '0')"));
  }
  static void TypeRemark(WorkOrderWindow& window, const char* text) {
    window.Find<QPlainTextEdit>(QStringLiteral("编辑框备注"))->setPlainText(QString::fromUtf8(text));
  }
  // The save button's save; a refusal names the last message shown.
  testing::AssertionResult Saved(WorkOrderWindow& window) {
    if (window.SaveWorkOrder()) return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << (dialogs.ShownBoxes().empty() ? std::string() : dialogs.ShownBoxes().back().text.toStdString());
  }
};

TEST_F(WorkOrderSaveWindowTest, ANewOrderIsNumberedByTheHostWithItsLinesAndItsLog) {
  WorkOrderWindow* window = Open("");
  ASSERT_NE(window, nullptr);
  FillRequiredHead(*window);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(
      Sql("insert into pjkc (KFID, PJID, Qty, Price) select ID, 601, 10, 12 from kfsj order by ID limit 1"));
  AddPart(*window, 1, "2", "15");
  AddTechnician(*window, 1, "901", "李四", "5");
  SetCell(*window, "高级表格服务", 1, 3, "厂家结算");
  SetCell(*window, "高级表格服务", 1, 4, "40");
  SetCell(*window, "高级表格服务", 1, 6, "501");
  for (const auto& [row, name, amount] : {std::tuple{1, "运费", "20"}, {2, "杂费", "0"}, {3, "优惠", "-5"}}) {
    SetCell(*window, "高级表格其它费", row, 1, name);
    SetCell(*window, "高级表格其它费", row, 2, amount);
    SetCell(*window, "高级表格其它费", row, 3, "用户结算");
  }

  std::string repair_list_row;
  std::string install_list_row;
  SetOrderListRefresher(false, [&](std::string_view id) { repair_list_row = id; });
  SetOrderListRefresher(true, [&](std::string_view id) { install_list_row = id; });
  const bool saved = window->SaveWorkOrder();
  SetOrderListRefresher(false, {});
  SetOrderListRefresher(true, {});
  ASSERT_TRUE(saved) << (dialogs.ShownBoxes().empty() ? "" : dialogs.ShownBoxes().back().text.toStdString());
  const long long id = WorkOrderGlobals().last_saved_id;
  ASSERT_GT(id, 0);
  EXPECT_EQ(WorkOrderGlobals().id, std::to_string(id));
  EXPECT_EQ(repair_list_row, std::to_string(id));  // a repair order: only the repair list's row
  EXPECT_EQ(install_list_row, "");
  const std::string order = std::to_string(id);
  const Row head = SelectRow("select * from wxsj where ID = " + order);
  EXPECT_NE(head.Get("BH"), "[自动]");
  EXPECT_FALSE(head.Get("BH").empty());
  EXPECT_EQ(head.Get("HJFXX"), "运费-20-用户结算 优惠--5-用户结算 ");
  EXPECT_EQ(LeadingNumber(head.Get("QTF")), 15);
  EXPECT_EQ(LeadingNumber(head.Get("CLF")), 30);
  EXPECT_EQ(head.Get("WXYID"), "901 ");
  const Row line = SelectRow("select * from wxmx where DJID = '" + order + "'");
  EXPECT_EQ(line.Get("PJID"), "601");
  // The work order takes its parts out of the warehouse.
  EXPECT_EQ(LeadingNumber(line.Get("SL")), -2);
  EXPECT_EQ(LeadingNumber(line.Get("JE")), -30);
  EXPECT_EQ(SelectRow("select * from wxyg where DJID = '" + order + "'").Get("YGID"), "901");
  EXPECT_EQ(SelectRow("select * from wxfwxm where DJID = '" + order + "'").Get("FWID"), "501");
  EXPECT_EQ(
      SelectRow("select SZ from czjl where DJID = '" + order + "'").Get("SZ").rfind("新增：{[自动]}", 0), 0u);
  EXPECT_NE(Balloon(*window).find("数据保存成功！"), std::string::npos);
  // Saved and reloaded: nothing counts as changed any more.
  EXPECT_EQ(window->BuildChangeLog(), "");
}

TEST_F(WorkOrderSaveWindowTest, RefusedSavesWriteNothing) {
  ASSERT_TRUE(
      Sql("insert into wxsj (ID, KID, BH, NO, ZH, SH, DWID, KHXM, RQ, HHZT) values "
          "(1101, '1', '[自动]', 1, '0', '1', '701', '王五', '2024-01-02 10:00', '待修'), "
          "(1102, '1', 'WX1102', 0, '0', '1', '701', '王五', '2024-01-02 10:00', '待修')"));
  const long long new_entries = CountRows("czjl where SZ like '新增%'");
  const struct {
    const char* id;
    const char* message;
  } stored[] = {{"1101", "修改单据时，维修单号不能为 [自动] ！"},
                {"1102", "修改单据时，检测到错误数据，NO不能为零 ！"}};
  for (const auto& c : stored) {
    WorkOrderWindow* window = Open(c.id);
    ASSERT_NE(window, nullptr) << c.id;
    FillRequiredHead(*window);
    dialogs.Message(ui::kAnswerOk, QString::fromUtf8(c.message));
    EXPECT_FALSE(window->SaveWorkOrder()) << c.id;
    EXPECT_EQ(dialogs.Pending(), 0) << c.id;
    window->Destroy();
  }
  ASSERT_TRUE(Sql("delete from wxsj where ID in (1101, 1102)"));
  const long long kept = CountRows("wxsj");

  WorkOrderWindow* window = Open("");
  ASSERT_NE(window, nullptr);
  FillRequiredHead(*window);
  // An old part without an old-parts warehouse turns to the parts tab (the stock check comes first,
  // so the part is in stock).
  ASSERT_TRUE(
      Sql("insert into pjkc (KFID, PJID, Qty, Price) select ID, 601, 10, 12 from kfsj order by ID limit 1"));
  AddPart(*window, 1, "1", "10");
  ui::Grid& parts = *window->Find<ui::Grid>(QStringLiteral("高级表格配件"));
  parts.SetChecked(1, PartColumn(*window, QStringLiteral("旧件")), true);
  window->Find<QComboBox>(QStringLiteral("废品库房组合框"))->setCurrentIndex(-1);
  dialogs.Message(ui::kAnswerOk, QStringLiteral("【旧件仓库】还没有选择！"));
  EXPECT_FALSE(window->SaveWorkOrder());
  EXPECT_EQ(window->Find<QTabWidget>(QStringLiteral("高级选择夹返馈"))->currentIndex(), 2);
  parts.SetRowCount(1);
  parts.SetRowCount(2);

  // A negative commission only counts once the order is completed.
  AddTechnician(*window, 1, "901", "李四", "-5");
  FieldPanel& foot = window->FootPanel();
  foot.SetFieldValue(foot.FindField("WGRQ"), "2024-03-01 10:00");
  dialogs.Message(ui::kAnswerOk, QStringLiteral("提成金额不能小于零，请修改！"));
  EXPECT_FALSE(window->SaveWorkOrder());
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(CountRows("wxsj"), kept);
  EXPECT_EQ(CountRows("czjl where SZ like '新增%'"), new_entries);

  // A duplicate: refused outright with action 2, silently kept back when the question is answered No.
  ASSERT_TRUE(
      Sql("insert into wxsj (ID, KID, BH, NO, ZH, SH, JH1, CPBH, RQ) values "
          "(1103, '1', 'WX1103', 3, '0', '1', 'SN-9', 'CP-9', '2024-01-02 10:00')"));
  foot.SetFieldValue(foot.FindField("WGRQ"), "0000-00-00 00:00");
  FieldPanel& head = window->HeadPanel();
  ASSERT_GT(head.FindField("JH1"), 0);
  ASSERT_GT(head.FindField("CPBH"), 0);
  head.SetFieldValue(head.FindField("JH1"), "SN-9");
  head.SetFieldValue(head.FindField("CPBH"), "CP-9");
  Session().settings().SetDuplicateOrderRule(0);
  Session().settings().SetDuplicateOrderAction(2);
  dialogs.Message(ui::kAnswerOk, QStringLiteral("您保存的数据和 [WX1103] 重复，请修改！"));
  EXPECT_FALSE(window->SaveWorkOrder());
  Session().settings().SetDuplicateOrderAction(1);
  dialogs.Message(ui::kAnswerNo, QStringLiteral("您保存的工单和 [WX1103] 重复，你是否继续保存？"));
  EXPECT_FALSE(window->SaveWorkOrder());
  EXPECT_EQ(dialogs.Pending(), 0);  // the No shows nothing further
  // Rule 1 wants DJLX as well: without it nothing is checked and the order is saved.
  Session().settings().SetDuplicateOrderRule(1);
  EXPECT_TRUE(window->SaveWorkOrder());
  EXPECT_EQ(CountRows("wxsj"), kept + 2);  // the duplicate and the saved order
  Session().settings().SetDuplicateOrderAction(0);
}

// Every date field of the editor's panels, found by its input type: a date typed that cannot be read is
// refused at save with its field named and nothing stored; the empty dates an older order holds are not.
TEST_F(WorkOrderSaveWindowTest, ATypedDateThatCannotBeReadIsRefusedNamingItsFieldAndNothingIsStored) {
  ASSERT_TRUE(
      Sql("insert into wxsj (ID, KID, BH, NO, ZH, SH, DWID, KHXM, RQ, HHZT, BXGZ, PGRQ, GJRQ) values "
          "(1591, '1', 'WX1591', 1, '0', '1', '701', '王五', '2024-01-02 10:00', '待修', 'old fault', "
          "'0000-00-00 00:00', '0000-00-00')"));
  WorkOrderWindow* window = Open("1591");
  ASSERT_NE(window, nullptr);
  FillRequiredHead(*window);
  FieldPanel& head = window->HeadPanel();
  SetField(head, "BXGZ", "new fault");
  const auto stored_fault = [this] { return SelectRow("select BXGZ from wxsj where ID = 1591").Get("BXGZ"); };

  std::string found;
  for (FieldPanel* panel : {&head, &window->FootPanel(), &window->FinancePanel()}) {
    for (int i = 1; i <= panel->GetFieldCount(); ++i) {
      const std::string type = panel->GetFieldInputType(i);
      if ((type != "6" && type != "7") || panel->GetFieldWidth(i) < 1 || panel->GetFieldReadOnly(i) == 1)
        continue;
      const std::string key = panel->GetFieldKey(i);
      found += key + " ";
      SCOPED_TRACE(key);
      const std::string before = panel->GetFieldValue(i);
      // Month 13, typed as an operator types it over the field's date.
      testing_support::TypeIntoDateField(*panel, i, type == "6" ? "19901340" : "199013401000");
      QLineEdit& box = *panel->EditBox();
      ASSERT_TRUE(box.text().startsWith(QStringLiteral("1990-13-40"))) << box.text().toStdString();
      dialogs.Message(ui::kAnswerOk,
                      QString::fromStdString("【" + panel->GetFieldCaption(i) + "】 信息日期格式错误！"));
      EXPECT_FALSE(window->SaveWorkOrder());
      EXPECT_EQ(dialogs.Pending(), 0);
      EXPECT_EQ(stored_fault(), "old fault");
      panel->SetFieldValue(i, before);
      box.setText(QString::fromStdString(before));
    }
  }
  // The search reached a date of the head and the date-time of the feedback panel.
  EXPECT_NE(found.find("GJRQ "), std::string::npos) << found;
  EXPECT_NE(found.find("WGRQ "), std::string::npos) << found;

  // The stored empty dates, clicked into and left as they show, save.
  testing_support::ClickIntoField(head, head.FindField("PGRQ"));
  testing_support::ClickIntoField(head, head.FindField("GJRQ"));
  EXPECT_TRUE(window->SaveWorkOrder())
      << (dialogs.ShownBoxes().empty() ? "" : dialogs.ShownBoxes().back().text.toStdString());
  EXPECT_EQ(stored_fault(), "new fault");
}

// Texts longer than their column, as an operator types or pastes them: a panel field or a box takes no
// more than its column holds, so the stored text is the one the window shows; the other fees, stored only as
// their summary, are refused naming the field when the summary would not fit, and nothing is stored.
TEST_F(WorkOrderSaveWindowTest, TextsLongerThanTheirColumnAreNeverCutSilently) {
  ASSERT_TRUE(
      Sql("insert into wxsj (ID, KID, BH, NO, ZH, SH, DWID, KHXM, RQ, HHZT, BXGZ, WXCS) values "
          "(1593, '1', 'WX1593', 1, '0', '1', '701', '王五', '2024-01-02 10:00', '待修', '', '')"));
  WorkOrderWindow* window = Open("1593");
  ASSERT_NE(window, nullptr);
  FillRequiredHead(*window);
  const QString pasted(200, QChar(0x4FEE));  // 200 characters "修"
  for (const char* key : {"BXGZ", "WXCS"}) {
    SCOPED_TRACE(key);
    FieldPanel* panel = nullptr;
    for (FieldPanel* candidate : {&window->HeadPanel(), &window->FootPanel(), &window->FinancePanel()})
      if (candidate->FindField(key) > 0) panel = candidate;
    ASSERT_NE(panel, nullptr);
    const int field = panel->FindField(key);
    testing_support::ClickIntoField(*panel, field);
    panel->EditBox()->selectAll();
    panel->EditBox()->insert(pasted);
    panel->CommitEdit();
    const std::string shown = panel->GetFieldValue(field);
    EXPECT_LT(QString::fromStdString(shown).size(), pasted.size());
    ASSERT_TRUE(window->SaveWorkOrder())
        << (dialogs.ShownBoxes().empty() ? "" : dialogs.ShownBoxes().back().text.toStdString());
    EXPECT_EQ(SelectRow(std::string("select ") + key + " as v from wxsj where ID = 1593").Get("v"), shown);
  }

  // The delivery note (wxsj.JFSM, 150 characters) typed and then pasted one character longer.
  auto* note = window->Find<QLineEdit>(QStringLiteral("交付说明编辑框"));
  ASSERT_NE(note, nullptr);
  ASSERT_TRUE(ui::Type(window, QStringLiteral("交付说明编辑框"), QString(151, QChar(0x4EA4))));
  EXPECT_EQ(note->text(), QString(150, QChar(0x4EA4)));
  note->selectAll();
  note->insert(QString(151, QChar(0x8BF4)));  // as a paste does
  EXPECT_EQ(note->text(), QString(150, QChar(0x8BF4)));
  ASSERT_TRUE(window->SaveWorkOrder())
      << (dialogs.ShownBoxes().empty() ? "" : dialogs.ShownBoxes().back().text.toStdString());
  EXPECT_EQ(SelectRow("select JFSM as v from wxsj where ID = 1593").Get("v"), note->text().toStdString());

  // Fifteen fees of 12 or 13 characters each: a summary of 192 characters.
  for (int row = 1; row <= 15; ++row) {
    SetCell(*window, "高级表格其它费", row, 1, "运费" + std::to_string(row));
    SetCell(*window, "高级表格其它费", row, 2, "10");
    SetCell(*window, "高级表格其它费", row, 3, "用户结算");
  }
  dialogs.Message(ui::kAnswerOk, QStringLiteral("【其它支出】内容太长，最多150个字符！"));
  EXPECT_FALSE(window->SaveWorkOrder());
  EXPECT_EQ(dialogs.Pending(), 0);
  const Row stored = SelectRow("select HJFXX, QTF from wxsj where ID = 1593");
  EXPECT_EQ(stored.Get("HJFXX"), "");
  EXPECT_EQ(LeadingNumber(stored.Get("QTF")), 0);
}

// A text pasted into a grid cell is stored as the cell shows it: the cell takes no more than the column
// the line keeps it in.
TEST_F(WorkOrderSaveWindowTest, GridCellsLongerThanTheirColumnAreStoredAsShown) {
  // The kind's layout lets the operator type the parts' 结算类型 (wxmx.ZT, 25 characters).
  JsonObject layout;
  ASSERT_TRUE(ParseLayoutText(LayoutTexts(GetTableGateway(), {}).GetLayoutText("wxsj"), layout));
  ASSERT_EQ(layout.GetValue(LayoutPath({"R", "ZT", "c"})), "结算类型");
  layout.SetJson(LayoutPath({"R", "ZT", "e"}), "1");
  ASSERT_TRUE(Sql("insert into sysinfo (BH, MC, SZ) values ('wxsj', 'test', '" +
                  EscapeSqlText(layout.ToJson()) + "')"));
  ASSERT_TRUE(
      Sql("insert into pjkc (KFID, PJID, Qty, Price) select ID, 601, 10, 12 from kfsj order by ID limit 1"));
  ASSERT_TRUE(
      Sql("insert into wxsj (ID, KID, BH, NO, ZH, SH, DWID, KHXM, RQ, HHZT, ZDSX) values "
          "(1596, '1', 'WX1596', 1, '0', '1', '701', '王五', '2024-01-02 10:00', '待修', '假')"));
  WorkOrderWindow* window = Open("1596");
  ASSERT_NE(window, nullptr);
  FillRequiredHead(*window);
  window->Find<QCheckBox>(QStringLiteral("选择框_自动提成"))->setChecked(false);
  AddPart(*window, 1, "1", "12");
  AddTechnician(*window, 1, "901", "李四", "5");

  const struct {
    const char* grid;
    int column;  // -1: the parts column captioned 结算类型
    QString pasted;
    const char* stored;
  } cases[] = {
      {"高级表格配件", -1, QString(40, QChar(0x9000)), "select ZT as v from wxmx where DJID = '1596'"},
      {"高级表格维修员", 2, QString(40, QLatin1Char('1')), "select WXYTC as v from wxyg where DJID = '1596'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.grid);
    ui::Grid& grid = *window->Find<ui::Grid>(QString::fromUtf8(c.grid));
    const int column = c.column >= 0 ? c.column : PartColumn(*window, QStringLiteral("结算类型"));
    auto* editor = qobject_cast<QLineEdit*>(grid.StartEdit(1, column));
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    editor->insert(c.pasted);  // as a paste does
    grid.CommitEdit();
    const std::string shown = grid.Text(1, column).toStdString();
    ASSERT_TRUE(Saved(*window));
    EXPECT_EQ(SelectRow(c.stored).Get("v"), shown);
    EXPECT_FALSE(shown.empty());
  }
  ASSERT_TRUE(Sql("delete from sysinfo where BH = 'wxsj' and MC = 'test'"));
}

TEST_F(WorkOrderSaveWindowTest, ATabLeftOpenDuringBatchDispatchReloadsWhenItComesToTheFront) {
  ASSERT_TRUE(Sql(
      "insert into wxsj (ID, KID, BH, NO, ZH, SH, DWID, KHXM, RQ, HHZT, PGRQ) values "
      "(1701, '1', 'WX1701', 7, '0', '1', '701', '王五', '2024-01-02 10:00', '待修', '0000-00-00 00:00')"));
  WorkOrderWindow* window = Open("1701");
  ASSERT_NE(window, nullptr);
  window->show();
  FieldPanel& head = window->HeadPanel();
  ASSERT_EQ(head.GetFieldValue(head.FindField("HHZT")), "待修");
  window->hide();  // the batch operations tab comes to the front
  BatchOperationsController batch(session_->data_service());
  ASSERT_EQ(batch.Dispatch({"1701"}, {"901", "李四"}, "2024-05-01 08:00").error, "");
  window->show();  // and the editor's tab again
  EXPECT_EQ(head.GetFieldValue(head.FindField("HHZT")), "在修");

  FillRequiredHead(*window);
  ASSERT_TRUE(window->SaveWorkOrder());
  const Row stored = SelectRow("select HHZT, PGRQ from wxsj where ID = 1701");
  EXPECT_EQ(stored.Get("HHZT"), "在修");
  EXPECT_EQ(stored.Get("PGRQ").substr(0, 16), "2024-05-01 08:00");
  EXPECT_EQ(SelectRow("select YGID from wxyg where DJID = '1701'").Get("YGID"), "901");
}

TEST_F(WorkOrderSaveWindowTest, AnAuditedOrderSavesOnlyItsRemarkAsTyped) {
  ASSERT_TRUE(
      Sql("insert into wxsj (ID, KID, BH, NO, ZH, SH, DWID, KHXM, RQ, HHZT, BZ) values "
          "(1201, '1', 'WX1201', 5, '0', '3', '701', '王五', '2024-01-02 10:00', '已完工', '旧')"));
  WorkOrderWindow* window = Open("1201");
  ASSERT_NE(window, nullptr);
  window->HeadPanel().SetFieldValue(window->HeadPanel().FindField("HHZT"), "待修");
  // "insert " in the remark makes the host answer an id: the save is still no failure.
  const QString remark = QStringLiteral("它's \\ insert 备注");
  window->Find<QPlainTextEdit>(QStringLiteral("编辑框备注"))->setPlainText(remark);
  dialogs.Message(ui::kAnswerOk, QStringLiteral("数据保存成功！ 已审核单据只能保存[备注] 栏。"));
  EXPECT_FALSE(window->SaveWorkOrder());
  EXPECT_EQ(dialogs.Pending(), 0);
  const Row head = SelectRow("select BZ, HHZT from wxsj where ID = 1201");
  EXPECT_EQ(head.Get("BZ"), remark.toStdString());
  EXPECT_EQ(head.Get("HHZT"), "已完工");
  EXPECT_EQ(Balloon(*window).find("数据保存成功！"), std::string::npos);

  // The ordinary save stores the same remark unchanged too.
  window->Destroy();
  WorkOrderWindow* fresh = Open("");
  ASSERT_NE(fresh, nullptr);
  FillRequiredHead(*fresh);
  fresh->Find<QPlainTextEdit>(QStringLiteral("编辑框备注"))->setPlainText(remark);
  ASSERT_TRUE(fresh->SaveWorkOrder());
  EXPECT_EQ(SelectRow("select BZ from wxsj where ID = " + std::to_string(WorkOrderGlobals().last_saved_id))
                .Get("BZ"),
            remark.toStdString());
}

// Another desk stores a follow-up visit's result and a technician's acceptance while the order is
// open here: the operator's save writes the remark and head field it changed and leaves the rest.
TEST_F(WorkOrderSaveWindowTest, ASaveOfAStoredOrderKeepsWhatAnotherDeskStoredMeanwhile) {
  SeedOrderOfTechnician901(1251, "在修", 7001);
  ASSERT_TRUE(Sql("update wxsj set CPBH = 'CP-1' where ID = 1251"));
  ASSERT_TRUE(Sql("update wxyg set S2 = '已接单' where ID = 7001"));
  ASSERT_TRUE(
      Sql("insert into wxfwxm (ID, DJID, FWID, FWJE, JSLX) values (7101, 1251, 501, '40', '厂家结算')"));
  WorkOrderWindow* window = Open("1251");
  ASSERT_NE(window, nullptr);
  FillRequiredHead(*window);
  ASSERT_TRUE(
      Sql("update wxsj set HFSJ = '2024-01-05 09:00', HFRY = '回访员甲', HFJG = '满意', HFNR = '已修好', "
          "JDRQ = '2024-01-03 08:30', JDYID = '901' where ID = 1251"));

  window->HeadPanel().SetFieldValue(window->HeadPanel().FindField("CPBH"), "CP-2");
  TypeRemark(*window, "新备注");
  ASSERT_TRUE(Saved(*window));
  const Row head = SelectRow("select * from wxsj where ID = 1251");
  EXPECT_EQ(head.Get("BZ"), "新备注");
  EXPECT_EQ(head.Get("CPBH"), "CP-2");
  EXPECT_EQ(head.Get("HFSJ").substr(0, 16), "2024-01-05 09:00");
  EXPECT_EQ(head.Get("HFRY"), "回访员甲");
  EXPECT_EQ(head.Get("HFJG"), "满意");
  EXPECT_EQ(head.Get("HFNR"), "已修好");
  EXPECT_EQ(head.Get("JDRQ").substr(0, 16), "2024-01-03 08:30");
  EXPECT_EQ(head.Get("JDYID"), "901");
  EXPECT_EQ(head.Get("SH"), "1");
  // Technicians and service items left as loaded are not written again: what the app stored on them stays.
  EXPECT_EQ(SelectRow("select S2 from wxyg where ID = 7001").Get("S2"), "已接单");
  EXPECT_EQ(CountRows("wxyg where DJID = 1251"), 1);
  EXPECT_EQ(SelectRow("select ID from wxfwxm where DJID = 1251").Get("ID"), "7101");
  // The window shows the order as stored, the other desk's results with it.
  EXPECT_EQ(window->BuildChangeLog(), "");
  EXPECT_EQ(window->HeadRow().Get("HFJG"), "满意");
}

// Another desk audits the order while it is open here: the save is refused, nothing of it is stored,
// and the window takes the audit.
TEST_F(WorkOrderSaveWindowTest, ASaveOfAnOrderAuditedElsewhereMeanwhileIsRefusedAndStoresNothing) {
  SeedOrderOfTechnician901(1252, "已完工", 8001);
  WorkOrderWindow* window = Open("1252");
  ASSERT_NE(window, nullptr);
  FillRequiredHead(*window);
  ASSERT_TRUE(Sql("update wxsj set SH = '3', SHYG = '审核员乙', SHRQ = '2024-01-06 10:00' where ID = 1252"));

  window->HeadPanel().SetFieldValue(window->HeadPanel().FindField("HHZT"), "待修");
  TypeRemark(*window, "新备注");
  AddTechnician(*window, 2, "902", "张三", "3");
  dialogs.Message(ui::kAnswerOk, QStringLiteral("当前单据已审核，不能更改！"));
  EXPECT_FALSE(window->SaveWorkOrder());
  EXPECT_EQ(dialogs.Pending(), 0);
  const Row head = SelectRow("select * from wxsj where ID = 1252");
  EXPECT_EQ(head.Get("SH"), "3");
  EXPECT_EQ(head.Get("SHYG"), "审核员乙");
  EXPECT_EQ(head.Get("BZ"), "旧");
  EXPECT_EQ(head.Get("HHZT"), "已完工");
  EXPECT_EQ(head.Get("WXYID"), "901 ");
  EXPECT_EQ(SelectRow("select group_concat(YGID) as ids from wxyg where DJID = 1252").Get("ids"), "901");
  EXPECT_EQ(SelectRow("select ID from wxyg where DJID = 1252").Get("ID"), "8001");
  // The window now shows the order audited.
  EXPECT_EQ(WorkOrderGlobals().audit_state, "3");
  EXPECT_TRUE(window->CurrentLock().audited);
}

// Audited and taken back by another desk meanwhile: the save is refused once, the window takes the
// stored state, and the operator's next save goes through.
TEST_F(WorkOrderSaveWindowTest, AnOrderAuditedAndTakenBackElsewhereIsSavedOnTheNextTry) {
  ASSERT_TRUE(Sql(
      "insert into wxsj (ID, KID, BH, NO, ZH, SH, DWID, KHXM, RQ, HHZT, BZ) values (1255, '1', 'WX1255', 11, "
      "'0', '', '701', '王五', '2024-01-02 10:00', '待修', '旧')"));
  WorkOrderWindow* window = Open("1255");
  ASSERT_NE(window, nullptr);
  FillRequiredHead(*window);
  ASSERT_TRUE(Sql("update wxsj set SH = '1' where ID = 1255"));
  TypeRemark(*window, "新备注");
  dialogs.Message(ui::kAnswerOk, QStringLiteral("单据审核状态已被他人更改，请重新保存！"));
  EXPECT_FALSE(window->SaveWorkOrder());
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(SelectRow("select BZ from wxsj where ID = 1255").Get("BZ"), "旧");
  ASSERT_TRUE(Saved(*window));
  const Row head = SelectRow("select BZ, SH from wxsj where ID = 1255");
  EXPECT_EQ(head.Get("BZ"), "新备注");
  EXPECT_EQ(head.Get("SH"), "1");
}

// Another desk deletes the order from the list while it is open here. The operator adds a part line
// and saves: refused with the gone message, nothing is stored (no line, no stock taken, no new order),
// and what was typed stays in the window; a second try is refused the same way.
TEST_F(WorkOrderSaveWindowTest, ASaveOfAnOrderDeletedElsewhereStoresNothingAndKeepsTheTyping) {
  const std::string warehouse = SelectRow("select ID from kfsj order by ID limit 0,1").Get("ID");
  ASSERT_TRUE(
      Sql("insert into wxsj (ID, KID, BH, NO, ZH, SH, DWID, KHXM, RQ, HHZT, BX, KFID, BZ) values (1257, '1', "
          "'WX1257', 13, '0', '1', '701', '王五', '2024-01-02 10:00', '待修', '保外', '" +
          warehouse + "', '旧')"));
  ASSERT_TRUE(Sql("delete from pjkc where PJID = 601"));
  ASSERT_TRUE(Sql("insert into pjkc (KFID, PJID, Qty, Price) values ('" + warehouse + "', 601, 8, 12)"));
  WorkOrderWindow* window = Open("1257");
  ASSERT_NE(window, nullptr);
  FillRequiredHead(*window);
  for (const std::string& statement : OrderDeleteStatements("1257")) ASSERT_TRUE(Sql(statement)) << statement;
  const long long orders = CountRows("wxsj");

  TypeRemark(*window, "新备注");
  AddPart(*window, 1, "2", "15");
  ui::Grid& parts = *window->Find<ui::Grid>(QStringLiteral("高级表格配件"));
  for (int attempt = 1; attempt <= 2; ++attempt) {
    dialogs.Message(ui::kAnswerOk, QStringLiteral("此单据已被删除，不能保存！"));
    EXPECT_FALSE(window->SaveWorkOrder()) << attempt;
    EXPECT_EQ(dialogs.Pending(), 0) << attempt;
    EXPECT_EQ(CountRows("wxsj"), orders) << attempt;
    EXPECT_EQ(CountRows("wxmx where DJID = '1257'"), 0) << attempt;
    EXPECT_EQ(
        LeadingNumber(
            SelectRow("select Qty from pjkc where PJID = 601 and KFID = '" + warehouse + "'").Get("Qty")),
        8)
        << attempt;
    EXPECT_EQ(window->Find<QPlainTextEdit>(QStringLiteral("编辑框备注"))->toPlainText(),
              QStringLiteral("新备注"));
    EXPECT_EQ(parts.Text(1, PartColumn(*window, QStringLiteral("数量"))), QStringLiteral("2"));
    EXPECT_EQ(WorkOrderGlobals().id, "1257");
  }

  // The remark-only save of an audited order deleted meanwhile is refused the same way.
  window->Destroy();
  ASSERT_TRUE(Sql(
      "insert into wxsj (ID, KID, BH, NO, ZH, SH, DWID, KHXM, RQ, HHZT, BZ) values (1258, '1', 'WX1258', 14, "
      "'0', '3', '701', '王五', '2024-01-02 10:00', '已完工', '旧')"));
  WorkOrderWindow* audited = Open("1258");
  ASSERT_NE(audited, nullptr);
  ASSERT_TRUE(Sql("delete from wxsj where ID = 1258"));
  TypeRemark(*audited, "审核后备注");
  dialogs.Message(ui::kAnswerOk, QStringLiteral("此单据已被删除，不能保存！"));
  EXPECT_FALSE(audited->SaveWorkOrder());
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(CountRows("wxsj where ID = 1258 or BZ = '审核后备注'"), 0);
}

// Another desk dispatches the order to another technician while it is open here: a save that leaves
// the technicians as loaded keeps the dispatch; one that changes them writes the grid.
TEST_F(WorkOrderSaveWindowTest, ADispatchFromAnotherDeskStaysUnlessTheOperatorChangesTheTechnicians) {
  SeedOrderOfTechnician901(1253, "待修", 9001);
  WorkOrderWindow* window = Open("1253");
  ASSERT_NE(window, nullptr);
  FillRequiredHead(*window);
  ASSERT_TRUE(Sql("delete from wxyg where DJID = 1253"));
  ASSERT_TRUE(Sql("insert into wxyg (ID, DJID, YGID, WXYTC, WXYQTTC) values (9002, 1253, 902, '6', '0')"));
  ASSERT_TRUE(
      Sql("insert into wxfwxm (ID, DJID, FWID, FWJE, JSLX) values (9104, 1253, 501, '40', '用户结算')"));
  ASSERT_TRUE(Sql("update wxsj set WXYID = '902 ', WXYXM = '张三 ', WXYTC = '6 ' where ID = 1253"));

  TypeRemark(*window, "新备注");
  ASSERT_TRUE(Saved(*window));
  Row head = SelectRow("select * from wxsj where ID = 1253");
  EXPECT_EQ(head.Get("BZ"), "新备注");
  EXPECT_EQ(head.Get("WXYID"), "902 ");
  EXPECT_EQ(head.Get("WXYXM"), "张三 ");
  EXPECT_EQ(head.Get("WXYTC"), "6 ");
  EXPECT_EQ(SelectRow("select group_concat(ID) as ids from wxyg where DJID = 1253").Get("ids"), "9002");
  EXPECT_EQ(SelectRow("select group_concat(ID) as ids from wxfwxm where DJID = 1253").Get("ids"), "9104");

  // Reloaded after the save, the window shows the dispatch; a changed commission writes the grid.
  SetCell(*window, "高级表格维修员", 1, 2, "7");
  ASSERT_TRUE(Saved(*window));
  head = SelectRow("select * from wxsj where ID = 1253");
  EXPECT_EQ(head.Get("WXYID"), "902 ");
  EXPECT_EQ(head.Get("WXYTC"), "7 ");
  const Row technician = SelectRow("select * from wxyg where DJID = 1253");
  EXPECT_EQ(technician.Get("YGID"), "902");
  EXPECT_EQ(technician.Get("WXYTC"), "7");
  EXPECT_EQ(CountRows("wxyg where DJID = 1253"), 1);
  EXPECT_EQ(SelectRow("select group_concat(ID) as ids from wxfwxm where DJID = 1253").Get("ids"), "9104");
}

// Another desk takes over part of the order's part line while it is open here: a save that leaves the
// lines as loaded keeps the line (its id, the quantity taken over) and moves no stock; a changed
// quantity writes the lines and their stock again.
TEST_F(WorkOrderSaveWindowTest, PartLinesLeftAsLoadedKeepTheirStoredRowsAndStock) {
  const std::string warehouse = SelectRow("select ID from kfsj order by ID limit 0,1").Get("ID");
  ASSERT_TRUE(
      Sql("insert into wxsj (ID, KID, BH, NO, ZH, SH, DWID, KHXM, RQ, HHZT, BX, KFID, BZ) values (1254, '1', "
          "'WX1254', 10, '0', '1', '701', '王五', '2024-01-02 10:00', '待修', '保外', '" +
          warehouse + "', '旧')"));
  ASSERT_TRUE(
      Sql("insert into wxmx (ID, DJID, PJID, SL, DJ, JE, KFID, KID, KCSL) values (9501, '1254', '601', -2, "
          "15, -30, '" +
          warehouse + "', '1', -2)"));
  ASSERT_TRUE(Sql("delete from pjkc where PJID = 601"));
  ASSERT_TRUE(Sql("insert into pjkc (KFID, PJID, Qty, Price) values ('" + warehouse + "', 601, 8, 12)"));
  WorkOrderWindow* window = Open("1254");
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(Sql("update wxmx set TYSL = 1 where ID = 9501"));
  const auto stock = [&] {
    return LeadingNumber(
        SelectRow("select Qty from pjkc where PJID = 601 and KFID = '" + warehouse + "'").Get("Qty"));
  };

  TypeRemark(*window, "新备注");
  ASSERT_TRUE(Saved(*window));
  EXPECT_EQ(SelectRow("select BZ from wxsj where ID = 1254").Get("BZ"), "新备注");
  EXPECT_EQ(SelectRow("select group_concat(ID) as ids from wxmx where DJID = '1254'").Get("ids"), "9501");
  EXPECT_EQ(LeadingNumber(SelectRow("select TYSL from wxmx where ID = 9501").Get("TYSL")), 1);
  EXPECT_EQ(stock(), 8);

  SetCell(*window, "高级表格配件", 1, PartColumn(*window, QStringLiteral("数量")), "3");
  ASSERT_TRUE(Saved(*window));
  const Row line = SelectRow("select * from wxmx where DJID = '1254'");
  EXPECT_EQ(LeadingNumber(line.Get("SL")), -3);
  EXPECT_EQ(CountRows("wxmx where DJID = '1254'"), 1);
  EXPECT_EQ(stock(), 7);
}

// A new order's lines are stored under the placeholder number, the host numbering only its head: a
// later save that leaves the parts alone still writes them with the order's number.
TEST_F(WorkOrderSaveWindowTest, LinesStillUnderThePlaceholderGetTheNumberAtTheNextSave) {
  const std::string warehouse = SelectRow("select ID from kfsj order by ID limit 0,1").Get("ID");
  ASSERT_TRUE(
      Sql("insert into wxsj (ID, KID, BH, NO, ZH, SH, DWID, KHXM, RQ, HHZT, BX, KFID, BZ) values (1256, '1', "
          "'WX1256', 12, '0', '1', '701', '王五', '2024-01-02 10:00', '待修', '保外', '" +
          warehouse + "', '旧')"));
  ASSERT_TRUE(
      Sql("insert into wxmx (ID, DJID, BH, PJID, SL, DJ, JE, KFID, KID) values (9601, '1256', "
          "'[自动]', '601', -2, 15, -30, '" +
          warehouse + "', '1')"));
  WorkOrderWindow* window = Open("1256");
  ASSERT_NE(window, nullptr);

  TypeRemark(*window, "新备注");
  ASSERT_TRUE(Saved(*window));
  EXPECT_EQ(SelectRow("select group_concat(BH) as numbers from wxmx where DJID = '1256'").Get("numbers"),
            "WX1256");
}

// The parts panel stored a request line on the order, another document took a piece over from one of
// its lines, and another of its lines took its piece over from an earlier document. The operator
// changes a quantity and deletes a line in the editor: the changed line is written again in place (its
// ID, what was taken over from it), the request line stays whole in the panel, and the deleted line
// goes with its stock and gives its taken-over piece back.
TEST_F(WorkOrderSaveWindowTest, ASaveThatChangesAPartLineKeepsWhatTheGridDoesNotShow) {
  const std::string warehouse = SelectRow("select ID from kfsj order by ID limit 0,1").Get("ID");
  for (const std::string& sql : std::vector<std::string>{
           "insert into pjsj (ID, BH, MC) values (606, 'P06', '电机')",
           "insert into pjsj (ID, BH, MC) values (607, 'P07', '滤网')",
           "insert into wxsj (ID, KID, BH, NO, ZH, SH, DWID, KHXM, RQ, HHZT, BX, KFID, BZ) values (1260, "
           "'1', "
           "'WX1260', 13, '0', '1', '701', '王五', '2024-01-02 10:00', '待修', '保外', '" +
               warehouse + "', '旧')",
           "insert into wxmx (ID, DJID, BH, PJID, SL, DJ, JE, KFID, KID, TYSL, KCSL) values (9701, '1260', "
           "'WX1260', "
           "'601', -2, 15, -30, '" +
               warehouse + "', '1', '1', -2)",
           // The parts panel's request: no quantity taken yet, its pending quantity, applicant and time.
           "insert into wxmx (ID, DJID, KID, PJID, SL, XSL, DJ, JE, TDWID, YGID, RQ, DWID, ZHID, KFID, S1, "
           "S2, "
           "GDID) values (9702, '1260', '1', '606', '', '-1', 40, -40, '1', '901', '2024-01-03', '', '', '', "
           "'李四', '2024-01-03 09:30', '1260')",
           "insert into wxmx (ID, DJID, BH, PJID, SL, DJ, JE, KFID, KID, TYDID, TYSL, KCSL) values (9703, "
           "'1260', 'WX1260', '607', -1, 9, -9, '" +
               warehouse + "', '1', '9801', '-1', -1)",
           // The earlier document 607 was taken over from, and the later one that took from 9701.
           "insert into wxsj (ID, KID, BH, NO, SH) values (1265, '15', 'JJ1265', 1265, '1')",
           "insert into wxmx (ID, DJID, PJID, SL, XSL, KID, TYSL) values (9801, '1265', '607', 0, -1, '15', "
           "'-1')",
           "insert into wxsj (ID, KID, BH, NO, SH) values (1266, '16', 'HJ1266', 1266, '1')",
           "insert into wxmx (ID, DJID, PJID, SL, KID, TYDID, TYSL) values (9802, '1266', '601', 1, '16', "
           "'9701', "
           "'1')",
           "delete from pjkc where PJID in (601, 607)",
           "insert into pjkc (KFID, PJID, Qty, Price) values ('" + warehouse + "', 601, 8, 12), ('" +
               warehouse + "', 607, 5, 9)",
       }) {
    ASSERT_TRUE(Sql(sql)) << sql;
  }
  WorkOrderWindow* window = Open("1260");
  ASSERT_NE(window, nullptr);
  ui::Grid& parts = *window->Find<ui::Grid>(QStringLiteral("高级表格配件"));
  const auto row_of = [&](const char* part) {
    for (int row = 1; row < parts.RowCount(); ++row) {
      if (parts.Text(row, parts.ColumnCount() - 1) == QString::fromUtf8(part)) return row;
    }
    return -1;
  };
  ASSERT_GT(row_of("606"), 0);
  SetCell(*window, "高级表格配件", row_of("601"), PartColumn(*window, QStringLiteral("数量")), "3");
  parts.SetCurrentCell(row_of("607"), 1);
  window->OnRemovePartLine();
  ASSERT_EQ(row_of("607"), -1);
  ASSERT_TRUE(Saved(*window));

  const Row request = SelectRow("select * from wxmx where ID = 9702");
  ASSERT_EQ(request.GetID(), 9702) << "the request line keeps its row";
  EXPECT_EQ(LeadingNumber(request.Get("SL")), 0);
  EXPECT_EQ(request.Get("XSL"), "-1");
  EXPECT_EQ(request.Get("TDWID"), "1");
  EXPECT_EQ(request.Get("S1"), "李四");
  EXPECT_EQ(request.Get("S2"), "2024-01-03 09:30");
  EXPECT_EQ(request.Get("GDID"), "1260");
  EXPECT_EQ(request.Get("YGID"), "901");
  EXPECT_EQ(
      SelectRow("select group_concat(ID) as ids from wxmx where GDID = '1260' and DJID = '1260'").Get("ids"),
      "9702")
      << "the parts panel still lists it";

  const Row changed = SelectRow("select * from wxmx where ID = 9701");
  ASSERT_EQ(changed.GetID(), 9701) << "the changed line keeps its ID";
  EXPECT_EQ(LeadingNumber(changed.Get("SL")), -3);
  EXPECT_EQ(LeadingNumber(changed.Get("TYSL")), 1) << "what the later document took over stays";
  EXPECT_EQ(SelectRow("select count(*) as n from wxmx where ID = (select TYDID from wxmx where ID = 9802)")
                .Get("n"),
            "1");
  EXPECT_EQ(CountRows("wxmx where ID = 9703"), 0) << "the deleted line goes";
  EXPECT_EQ(LeadingNumber(SelectRow("select TYSL from wxmx where ID = 9801").Get("TYSL")), 0)
      << "and gives back the piece it took over";
  const auto stock = [&](int part) {
    return LeadingNumber(SelectRow("select Qty from pjkc where PJID = " + std::to_string(part) +
                                   " and KFID = '" + warehouse + "'")
                             .Get("Qty"));
  };
  EXPECT_EQ(stock(601), 7) << "one more piece taken";
  EXPECT_EQ(stock(607), 6) << "the deleted line's piece back";

  // Saved again without a change, nothing moves.
  ASSERT_TRUE(Saved(*window));
  EXPECT_EQ(SelectRow("select group_concat(ID order by ID) as ids from wxmx where DJID = '1260'").Get("ids"),
            "9701,9702");
  EXPECT_EQ(stock(601), 7);
}

// A request the parts panel added still waits for its part, and a typed line's new part was given back:
// neither adds anything, so the editor shows each as the reports do, fitting no pieces for no money at its
// price, and its rows add up to the 合计. The quantity the request waits for stays the panel's: a
// quantity typed into either row is refused naming it, a save as shown keeps both lines as stored and
// takes no stock, and a new price on the request is stored for when it adds.
TEST_F(WorkOrderSaveWindowTest, RowsThatAddNothingShowNoPiecesAndNoMoney) {
  const std::string warehouse = SelectRow("select ID from kfsj order by ID limit 0,1").Get("ID");
  for (const std::string& sql : std::vector<std::string>{
           "insert into pjsj (ID, BH, MC) values (619, 'P19', '门封')",
           "insert into wxsj (ID, KID, BH, NO, ZH, SH, DWID, KHXM, RQ, HHZT, BX, KFID, CLF) values (1297, "
           "'1', 'WX1297', 1297, '0', '1', '701', '王五', '2024-01-02 10:00', '在修', '保外', '" +
               warehouse + "', 3)",
           "insert into wxmx (ID, DJID, BH, PJID, SL, DJ, JE, KFID, KID, KCSL) values (9911, '1297', "
           "'WX1297', '601', -1, 3, -3, '" +
               warehouse + "', '1', -1)",
           "insert into wxmx (ID, DJID, KID, PJID, SL, XSL, DJ, JE, TDWID, GDID, S1) values (9912, '1297', "
           "'1', '619', 0, -1, 5, -5, '1', '1297', '李四')",
           // A typed line whose new part was given back: it used nothing.
           "insert into wxmx (ID, DJID, BH, PJID, SL, DJ, JE, KFID, KID, KCSL, TDWID) values (9913, '1297', "
           "'WX1297', '601', -1, 7, -7, '" +
               warehouse + "', '1', -1, '5')",
           "delete from pjkc where PJID = 619",
           "insert into pjkc (KFID, PJID, Qty, Price) values ('" + warehouse + "', 619, 4, 5)",
       }) {
    ASSERT_TRUE(Sql(sql)) << sql;
  }
  WorkOrderWindow* window = Open("1297");
  ASSERT_NE(window, nullptr);
  ui::Grid& parts = *window->Find<ui::Grid>(QStringLiteral("高级表格配件"));
  const int quantity = PartColumn(*window, QStringLiteral("数量"));
  const int price = PartColumn(*window, QStringLiteral("单价"));
  const int amount = PartColumn(*window, QStringLiteral("金额"));
  const auto row_of_line = [&](const char* id) {
    for (int row = 1; row < parts.RowCount(); ++row)
      if (parts.RowKey(row) == QString::fromUtf8(id)) return row;
    return -1;
  };
  const int typed = row_of_line("9911");
  const int request = row_of_line("9912");
  const int given_back = row_of_line("9913");
  ASSERT_GT(typed, 0);
  ASSERT_GT(request, 0);
  ASSERT_GT(given_back, 0);
  const auto shown = [&](int row) {
    return parts.Text(row, quantity).toStdString() + " x " + parts.Text(row, price).toStdString() + " = " +
           parts.Text(row, amount).toStdString();
  };
  EXPECT_EQ(shown(request), "0 x 5 = 0.00") << "the request fits no piece yet";
  EXPECT_EQ(shown(given_back), "0 x 7 = 0.00") << "the part given back new was not used";
  EXPECT_EQ(LeadingNumber(parts.Text(typed, amount).toStdString()), 3);
  EXPECT_EQ(LeadingNumber(window->Find<QLineEdit>(QStringLiteral("编辑框配件合计"))->text().toStdString()), 3)
      << "the rows add up to the total";

  const auto stored = [&](const char* id) {
    return SelectRow(
               std::string("select concat_ws('/', SL + 0, ifnull(XSL, 0) + 0, JE + 0, ifnull(KCSL, 0) + "
                           "0, TDWID) as v from wxmx where ID = ") +
               id)
        .Get("v");
  };
  const auto stock = [&] {
    return LeadingNumber(
        SelectRow("select Qty from pjkc where PJID = 619 and KFID = '" + warehouse + "'").Get("Qty"));
  };
  const std::string request_stored = stored("9912");
  const std::string given_back_stored = stored("9913");
  ASSERT_EQ(request_stored, "0/-1/-5/0/1");
  ASSERT_EQ(given_back_stored, "-1/0/-7/-1/5");

  // Saved as shown: both lines stay as stored, no stock moves.
  TypeRemark(*window, "看过");
  ASSERT_TRUE(Saved(*window));
  EXPECT_EQ(stored("9912"), request_stored);
  EXPECT_EQ(stored("9913"), given_back_stored);
  EXPECT_EQ(stock(), 4);

  // A quantity typed into either row is the panel's or the steps' to set: refused naming the row.
  const struct {
    int row;
    const char* typed;
    std::string refusal;
  } typed_quantities[] = {
      {request, "2", WaitingLineChangedText(request)},
      {request, "1", WaitingLineChangedText(request)},
      {given_back, "1", StepLineChangedText(given_back, "退新")},
  };
  for (const auto& c : typed_quantities) {
    SCOPED_TRACE(std::to_string(c.row) + ": " + c.typed);
    SetCell(*window, "高级表格配件", c.row, quantity, c.typed);
    TypeRemark(*window, "改数量");
    dialogs.Message(ui::kAnswerOk, QString::fromStdString(c.refusal));
    EXPECT_FALSE(window->SaveWorkOrder());
    EXPECT_EQ(dialogs.Pending(), 0);
    EXPECT_EQ(stored("9912"), request_stored);
    EXPECT_EQ(stored("9913"), given_back_stored);
    EXPECT_EQ(SelectRow("select BZ from wxsj where ID = 1297").Get("BZ"), "看过");
    SetCell(*window, "高级表格配件", c.row, quantity, "0");
  }

  // A new price on the request: still one piece waiting at it, no stock taken, 材料费 by what adds.
  SetCell(*window, "高级表格配件", request, price, "6");
  window->RecalculateWorkOrderTotals();
  EXPECT_EQ(shown(request), "0 x 6 = 0.00");
  ASSERT_TRUE(Saved(*window));
  const Row line = SelectRow("select SL, XSL, JE, TDWID from wxmx where ID = 9912");
  EXPECT_EQ(LeadingNumber(line.Get("SL")), 0);
  EXPECT_EQ(LeadingNumber(line.Get("XSL")), -1);
  EXPECT_EQ(PartLineQuantity(line), 1);
  EXPECT_EQ(LeadingNumber(line.Get("JE")), -6);
  EXPECT_EQ(line.Get("TDWID"), "1");
  EXPECT_EQ(stored("9913"), given_back_stored);
  EXPECT_EQ(stock(), 4);
  EXPECT_EQ(LeadingNumber(SelectRow("select CLF from wxsj where ID = 1297").Get("CLF")), 3);
  EXPECT_EQ(LeadingNumber(SelectRow("select SL from wxmx where ID = 9911").Get("SL")), -1);

  // Saved again as shown: nothing moves.
  const std::string priced = stored("9912");
  ASSERT_TRUE(Saved(*window));
  EXPECT_EQ(stored("9912"), priced);
  EXPECT_EQ(stock(), 4);
}

// A technician paid on the parts' profit, on an order whose request from the parts panel still waits
// for its part: the operator types a line of his own, and the commission on screen and as stored is the
// typed line's profit alone. The request fits no part yet, and its row shows so.
TEST_F(WorkOrderSaveWindowTest, AProfitCommissionCountsOnlyTheLinesThatAdd) {
  const std::string warehouse = SelectRow("select ID from kfsj order by ID limit 0,1").Get("ID");
  for (const std::string& sql : std::vector<std::string>{
           "insert into tcgs (ID, MC, GSMX) values (74, '按利润', '<人员类别:维修员>*<利润>')",
           "insert into ygsj (ID, BH, MC, TCID) values (907, 'Y07', '赵工', 74)",
           "insert into pjsj (ID, BH, MC) values (621, 'P21', '电机'), (622, 'P22', '电容')",
           "insert into wxsj (ID, KID, BH, NO, ZH, SH, DWID, KHXM, RQ, HHZT, BX, KFID, CLF, WXYID, WXYXM, "
           "WXYTC, "
           "ZDSX) values (1298, '1', 'WX1298', 1298, '0', '1', '701', '王五', '2024-01-02 10:00', '在修', "
           "'保外', "
           "'" +
               warehouse + "', 0, '907 ', '赵工 ', '0 ', '真')",
           "insert into wxyg (ID, DJID, YGID, WXYTC, WXYQTTC) values (9921, 1298, 907, '0', '0')",
           // The panel's request for one capacitor at 50, not applied for yet.
           "insert into wxmx (ID, DJID, KID, PJID, SL, XSL, DJ, JE, TDWID, GDID, S1) values (9923, '1298', "
           "'1', '622', 0, -1, 50, -50, '1', '1298', '赵工')",
           "delete from pjkc where PJID in (621, 622)",
           "insert into pjkc (KFID, PJID, Qty, Price) values ('" + warehouse + "', 621, 5, 10), ('" +
               warehouse + "', 622, 5, 10)",
       }) {
    ASSERT_TRUE(Sql(sql)) << sql;
  }
  WorkOrderWindow* window = Open("1298");
  ASSERT_NE(window, nullptr);
  FillRequiredHead(*window);
  ASSERT_EQ(window->Find<QComboBox>(QStringLiteral("库房组合框"))->currentData().toString().toStdString(),
            warehouse);
  ui::Grid& parts = *window->Find<ui::Grid>(QStringLiteral("高级表格配件"));
  const int quantity = PartColumn(*window, QStringLiteral("数量"));
  ASSERT_EQ(parts.Text(1, parts.ColumnCount() - 1), QStringLiteral("622"));
  ASSERT_EQ(parts.Text(1, quantity), QStringLiteral("0")) << "the request fits no piece yet";
  ASSERT_EQ(parts.Text(1, PartColumn(*window, QStringLiteral("金额"))), QStringLiteral("0.00"));
  ui::Grid& technicians = *window->Find<ui::Grid>(QStringLiteral("高级表格维修员"));
  ASSERT_EQ(technicians.Text(1, 1), QStringLiteral("赵工"));

  // The operator types one motor at 30 below it: the totals and his commission are worked out again.
  ASSERT_EQ(parts.RowCount(), 3);
  SetCell(*window, "高级表格配件", 2, PartColumn(*window, QStringLiteral("编号")), "P21");
  SetCell(*window, "高级表格配件", 2, PartColumn(*window, QStringLiteral("单价")), "30");
  SetCell(*window, "高级表格配件", 2, parts.ColumnCount() - 1, "621");
  parts.SetCurrentCell(2, quantity);
  parts.SetText(2, quantity, QStringLiteral("1"));
  emit parts.CellEdited(2, quantity);
  // The motor's 30 less its cost of 10; the capacitor's 50 less 10 is not earned yet.
  EXPECT_EQ(technicians.Text(1, 2), QStringLiteral("20.00"));
  EXPECT_EQ(LeadingNumber(window->Find<QLineEdit>(QStringLiteral("编辑框配件合计"))->text().toStdString()),
            30);

  ASSERT_TRUE(Saved(*window));
  EXPECT_EQ(LeadingNumber(SelectRow("select WXYTC from wxyg where DJID = 1298").Get("WXYTC")), 20);
  EXPECT_EQ(LeadingNumber(SelectRow("select WXYTC from wxsj where ID = 1298").Get("WXYTC")), 20);
  EXPECT_EQ(LeadingNumber(SelectRow("select CLF from wxsj where ID = 1298").Get("CLF")), 30);
  const Row waiting = SelectRow("select SL, XSL, JE from wxmx where ID = 9923");
  EXPECT_EQ(LeadingNumber(waiting.Get("SL")), 0) << "still waiting";
  EXPECT_EQ(LeadingNumber(waiting.Get("JE")), -50);
}

// 需货运 on a line the parts steps hold (a request waiting in the panel, a lent line, a written-off one
// stored ticked): its stock moves through the steps, never at a shipment, so a tick set or taken off
// there is refused naming the row and nothing of the save is stored. Left as stored, the order saves.
TEST_F(WorkOrderSaveWindowTest, TheFreightTickOfALineTheStepsHoldIsRefusedNamingTheRow) {
  JsonObject layout;
  ASSERT_TRUE(ParseLayoutText(LayoutTexts(GetTableGateway(), {}).GetLayoutText("wxsj"), layout));
  layout.SetJson(LayoutPath({"R", "XHY"}), "{c:\"需货运\",w:60,e:1}");
  ASSERT_TRUE(Sql("insert into sysinfo (BH, MC, SZ) values ('wxsj', 'test', '" +
                  EscapeSqlText(layout.ToJson()) + "')"));
  const std::string warehouse = SelectRow("select ID from kfsj order by ID limit 0,1").Get("ID");
  for (const std::string& sql : std::vector<std::string>{
           "insert into wxsj (ID, KID, BH, NO, ZH, SH, DWID, KHXM, RQ, HHZT, BX, KFID, BZ) values (1299, "
           "'1', "
           "'WX1299', 1299, '0', '1', '701', '王五', '2024-01-02 10:00', '在修', '保外', '" +
               warehouse + "', '旧')",
           "insert into wxmx (ID, DJID, KID, PJID, SL, XSL, DJ, JE, TDWID, GDID, XHY) values (9931, '1299', "
           "'1', '601', 0, -1, 5, -5, '1', '1299', '')",
           "insert into wxmx (ID, DJID, BH, KID, PJID, SL, DJ, JE, KFID, KCSL, TDWID, GDID, XHY) values "
           "(9932, "
           "'1299', 'WX1299', '1', '601', -1, 8, -8, '" +
               warehouse + "', -1, '4', '1299', '')",
           "insert into wxmx (ID, DJID, BH, KID, PJID, SL, DJ, JE, KFID, KCSL, TDWID, GDID, XHY) values "
           "(9933, "
           "'1299', 'WX1299', '1', '601', -1, 9, -9, '" +
               warehouse + "', -1, '7', '1299', '真')",
       }) {
    ASSERT_TRUE(Sql(sql)) << sql;
  }
  WorkOrderWindow* window = Open("1299");
  ASSERT_TRUE(Sql("delete from sysinfo where BH = 'wxsj' and MC = 'test'"));
  ASSERT_NE(window, nullptr);
  ui::Grid& parts = *window->Find<ui::Grid>(QStringLiteral("高级表格配件"));
  const int freight = PartColumn(*window, QStringLiteral("需货运"));
  const auto row_of_line = [&](const char* id) {
    for (int row = 1; row < parts.RowCount(); ++row)
      if (parts.RowKey(row) == QString::fromUtf8(id)) return row;
    return -1;
  };
  const auto lines = [&] {
    return SelectRow(
               "select group_concat(concat_ws('/', ID, SL + 0, ifnull(XSL, 0) + 0, JE + 0, ifnull(KCSL, "
               "0) + 0, TDWID, XHY) order by ID) as v from wxmx where DJID = '1299'")
        .Get("v");
  };
  const std::string stored = lines();
  ASSERT_EQ(stored, "9931/0/-1/-5/0/1/,9932/-1/0/-8/-1/4/,9933/-1/0/-9/-1/7/真");

  const struct {
    const char* line;
    bool ticked;
  } cases[] = {{"9931", true}, {"9932", true}, {"9933", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const int row = row_of_line(c.line);
    ASSERT_GT(row, 0);
    ASSERT_NE(parts.IsChecked(row, freight), c.ticked);
    parts.SetChecked(row, freight, c.ticked);
    TypeRemark(*window, "需货运");
    const Row line = SelectRow(std::string("select * from wxmx where ID = ") + c.line);
    dialogs.Message(ui::kAnswerOk, QString::fromStdString(StepLineFreightChangedText(line, row)));
    EXPECT_FALSE(window->SaveWorkOrder());
    EXPECT_EQ(dialogs.Pending(), 0);
    EXPECT_EQ(lines(), stored);
    EXPECT_EQ(SelectRow("select BZ from wxsj where ID = 1299").Get("BZ"), "旧");
    parts.SetChecked(row, freight, !c.ticked);
  }
  ASSERT_TRUE(Saved(*window));
  EXPECT_EQ(SelectRow("select BZ from wxsj where ID = 1299").Get("BZ"), "需货运");
  EXPECT_EQ(lines(), stored);
}

// Changing only the old-parts warehouse moves the old parts: the order's intake follows it, head and
// lines, and its lines keep the intake's number.
TEST_F(WorkOrderSaveWindowTest, ChangingOnlyTheOldPartsWarehouseMovesTheOldParts) {
  const std::string warehouse = SelectRow("select ID from kfsj order by ID limit 0,1").Get("ID");
  for (const std::string& sql : std::vector<std::string>{
           "insert into kfsj (ID, BH, MC, SX1, SX2, XS) values (7301, 'J1', '旧件甲', '0', '1', '假')",
           "insert into kfsj (ID, BH, MC, SX1, SX2, XS) values (7302, 'J2', '旧件乙', '0', '1', '假')",
           "insert into wxsj (ID, KID, BH, NO, ZH, SH, DWID, KHXM, RQ, HHZT, BX, KFID, FPKFID, BZ) values "
           "(1262, "
           "'1', 'WX1262', 14, '0', '1', '701', '王五', '2024-01-02 10:00', '待修', '保外', '" +
               warehouse + "', '7301', '旧')",
           "insert into wxmx (ID, DJID, BH, PJID, SL, DJ, JE, KFID, KID, JJRK, KCSL) values (9711, '1262', "
           "'WX1262', "
           "'601', -1, 15, -15, '" +
               warehouse + "', '1', '真', -1)",
           // The intake an earlier save made for the old part.
           "insert into wxsj (ID, KID, BH, NO, SH, ZDYGID, KFID, GDID) values (1263, '37', 'JJ-1263', 1263, "
           "'3', "
           "'1262', '7301', '1262')",
           "insert into wxmx (ID, DJID, BH, PJID, SL, KFID, KID, ZT, GDID, KCSL) values (9712, '1263', "
           "'JJ-1263', '601', 1, '7301', '37', '旧件', '1262', 1)",
           "delete from pjkc where PJID = 601",
           "insert into pjkc (KFID, PJID, Qty, JJSL, Price) values ('" + warehouse +
               "', 601, 8, 0, 12), "
               "('7301', 601, 0, 1, 0)",
       }) {
    ASSERT_TRUE(Sql(sql)) << sql;
  }
  WorkOrderWindow* window = Open("1262");
  ASSERT_NE(window, nullptr);
  auto* old_parts = window->Find<QComboBox>(QStringLiteral("废品库房组合框"));
  ASSERT_EQ(old_parts->currentData().toString(), QStringLiteral("7301"));
  old_parts->setCurrentIndex(old_parts->findData(QStringLiteral("7302")));
  ASSERT_TRUE(Saved(*window));

  EXPECT_EQ(SelectRow("select FPKFID from wxsj where ID = 1262").Get("FPKFID"), "7302");
  EXPECT_EQ(SelectRow("select KFID from wxsj where ID = 1263").Get("KFID"), "7302") << "the intake follows";
  const Row intake_line = SelectRow("select * from wxmx where DJID = '1263'");
  EXPECT_EQ(intake_line.Get("KFID"), "7302");
  EXPECT_EQ(intake_line.Get("BH"), "JJ-1263");
  EXPECT_EQ(LeadingNumber(intake_line.Get("SL")), 1);
  EXPECT_EQ(CountRows("wxmx where DJID = '1263'"), 1);
  const auto old_stock = [&](const char* at) {
    return LeadingNumber(
        SelectRow("select JJSL from pjkc where PJID = 601 and KFID = '" + std::string(at) + "'").Get("JJSL"));
  };
  EXPECT_EQ(old_stock("7301"), 0);
  EXPECT_EQ(old_stock("7302"), 1);
  EXPECT_EQ(SelectRow("select ID from wxmx where DJID = '1262'").Get("ID"), "9711")
      << "the order's line stays";
  EXPECT_EQ(LeadingNumber(
                SelectRow("select Qty from pjkc where PJID = 601 and KFID = '" + warehouse + "'").Get("Qty")),
            8);
}

// Desk B dispatches the order to another technician, whom the app marks as accepted; desk A types the
// charge, which recomputes its technician's commission, and saves: refused with the message, B's
// dispatch and mark stay, and A may load the stored order.
TEST_F(WorkOrderSaveWindowTest, ARedispatchFromAnotherDeskRefusesASaveThatWouldReplaceTheTechnicians) {
  // The scheme counts for technicians only (a formula without that marker computes nothing).
  ASSERT_TRUE(
      Sql("insert into tcgs (ID, MC, GSMX) values (72, '按收费', '<人员类别:维修员>*<收费金额>*0.1')"));
  ASSERT_TRUE(Sql("insert into ygsj (ID, BH, MC, TCID) values (905, 'Y05', '王工', 72)"));
  ASSERT_TRUE(
      Sql("insert into wxsj (ID, KID, BH, NO, ZH, SH, DWID, KHXM, RQ, HHZT, BZ, WXYID, WXYXM, WXYTC, ZDSX) "
          "values "
          "(1261, '1', 'WX1261', 1261, '0', '1', '701', '王五', '2024-01-02 10:00', '在修', '旧', '905 ', "
          "'王工 ', "
          "'0 ', '真')"));
  ASSERT_TRUE(Sql("insert into wxyg (ID, DJID, YGID, WXYTC, WXYQTTC) values (9901, 1261, 905, '0', '0')"));
  // 收费金额 is typed on the feedback panel.
  session_->settings().SetShowChargeInFeedback("真");
  WorkOrderWindow* window = Open("1261");
  ASSERT_NE(window, nullptr);
  FillRequiredHead(*window);
  ASSERT_TRUE(window->Find<QCheckBox>(QStringLiteral("选择框_自动提成"))->isChecked());

  BatchOperationsController desk_b(session_->data_service());
  ASSERT_EQ(desk_b.Dispatch({"1261"}, {"902", "张三"}, "2024-01-04 08:00").error, "");
  ASSERT_TRUE(Sql("update wxyg set S2 = '已接单' where DJID = 1261"));

  // The operator types 收费金额 50; with the box ticked his technician's commission becomes 5.
  ui::Grid& technicians = *window->Find<ui::Grid>(QStringLiteral("高级表格维修员"));
  ASSERT_EQ(technicians.Text(1, 1), QStringLiteral("王工"));
  auto* foot_edit = window->Find<QLineEdit>(QStringLiteral("编辑框2"));
  Activate(window->FootPanel(), "HJJE");
  foot_edit->setText(QStringLiteral("5"));
  foot_edit->setCursorPosition(1);
  ui::PressKey(foot_edit, Qt::Key_0, QStringLiteral("0"));
  ASSERT_TRUE(ui::FireTimer(window, QStringLiteral("时钟1")));
  ASSERT_EQ(Field(window->FootPanel(), "HJJE"), "50");
  ASSERT_EQ(technicians.Text(1, 2), QStringLiteral("5.00"));
  const QString refusal = QString::fromUtf8("此单据的维修人员已被他人更改，不能保存！\n\n") +
                          QString::fromUtf8(std::string(kLoadStoredOrderQuestion).c_str());
  dialogs.Message(ui::kAnswerNo, refusal);
  EXPECT_EQ(window->SaveOrder(), kSaveCancelledText);
  EXPECT_EQ(dialogs.Pending(), 0);
  const auto stored_dispatch = [&] {
    const Row technician = SelectRow("select * from wxyg where DJID = 1261");
    return technician.Get("YGID") + "/" + technician.Get("S2") + "/" +
           std::to_string(CountRows("wxyg where DJID = 1261")) + "/" +
           SelectRow("select WXYID from wxsj where ID = 1261").Get("WXYID");
  };
  EXPECT_EQ(stored_dispatch(), "902/已接单/1/902 ");
  EXPECT_EQ(SelectRow("select BZ from wxsj where ID = 1261").Get("BZ"), "旧")
      << "nothing of the save is stored";
  EXPECT_EQ(technicians.Text(1, 1), QStringLiteral("王工")) << "No keeps what the operator typed";

  // Yes loads the stored order; its next save keeps the dispatch.
  dialogs.Message(ui::kAnswerYes, refusal);
  EXPECT_EQ(window->SaveOrder(), kSaveCancelledText);
  EXPECT_EQ(technicians.Text(1, 1), QStringLiteral("张三"));
  FillRequiredHead(*window);
  TypeRemark(*window, "新备注");
  ASSERT_TRUE(Saved(*window));
  EXPECT_EQ(stored_dispatch(), "902/已接单/1/902 ");
  EXPECT_EQ(SelectRow("select BZ from wxsj where ID = 1261").Get("BZ"), "新备注");
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST_F(WorkOrderSaveWindowTest, HabitsPersistAndCloseOrStartANewOrder) {
  WorkOrderWindow* window = Open("");
  ASSERT_NE(window, nullptr);
  const auto habit = [&](const char* caption) {
    for (QAction* action : window->Find<QMenu>(QStringLiteral("保存"))->actions()) {
      if (action->text() == QString::fromUtf8(caption)) return action;
    }
    return static_cast<QAction*>(nullptr);
  };
  ASSERT_NE(habit("习惯:保存后新增"), nullptr);
  habit("习惯:保存后新增")->trigger();
  EXPECT_TRUE(habit("习惯:保存后新增")->isChecked());
  EXPECT_EQ(IniFile(session_->sys_ini_path().string()).Read(" 单据：1", "习惯保存后"), "习惯:保存后新增");
  habit("习惯:保存后关闭")->trigger();
  EXPECT_FALSE(habit("习惯:保存后新增")->isChecked());
  EXPECT_EQ(IniFile(session_->sys_ini_path().string()).Read(" 单据：1", "习惯保存后"), "习惯:保存后关闭");
  window->Destroy();

  // The next window restores the habit; with it a save in dialog mode ends the window.
  window = Open("");
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(IniFile(session_->sys_ini_path().string()).Write("窗口", "工单窗口弹出模式", "真"));
  EXPECT_TRUE(habit("习惯:保存后关闭")->isChecked());
  QPointer<WorkOrderWindow> alive(window);
  FillRequiredHead(*window);
  EXPECT_TRUE(window->SaveWorkOrder());
  EXPECT_TRUE(alive.isNull() || window->IsFinished());

  // In a tab the same save closes the tab.
  ASSERT_TRUE(IniFile(session_->sys_ini_path().string()).Write("窗口", "工单窗口弹出模式", ""));
  window = Open("");
  ASSERT_NE(window, nullptr);
  ui::Canvas strip;
  QWidget content;
  GetTabBar().Attach(&strip, &content);
  GetTabBar().OpenWindow(window);
  ASSERT_EQ(GetTabBar().IndexOf(window), 1);
  alive = window;
  FillRequiredHead(*window);
  EXPECT_TRUE(window->SaveWorkOrder());
  EXPECT_TRUE(alive.isNull() || window->IsFinished());
  EXPECT_EQ(GetTabBar().TabCount(), 0);

  // A window opened for a rework order closes after its first save, whatever the habit.
  ASSERT_TRUE(IniFile(session_->sys_ini_path().string()).Write(" 单据：1", "习惯保存后", ""));
  ASSERT_TRUE(IniFile(session_->sys_ini_path().string()).Write("窗口", "工单窗口弹出模式", ""));
  window = Open("");
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(IniFile(session_->sys_ini_path().string()).Write("窗口", "工单窗口弹出模式", "真"));
  EXPECT_FALSE(habit("习惯:保存后关闭")->isChecked());
  WorkOrderGlobals().open_request = "返修wxsj_0";
  alive = window;
  FillRequiredHead(*window);
  EXPECT_TRUE(window->SaveWorkOrder());
  EXPECT_TRUE(alive.isNull() || window->IsFinished());
  ASSERT_TRUE(IniFile(session_->sys_ini_path().string()).Write("窗口", "工单窗口弹出模式", ""));
  ASSERT_TRUE(IniFile(session_->sys_ini_path().string()).Write(" 单据：1", "习惯保存后", ""));
}

TEST_F(WorkOrderSaveWindowTest, SaveCopyAndNewCopiesTheCustomerOnlyAfterASave) {
  WorkOrderWindow* window = Open("");
  ASSERT_NE(window, nullptr);
  FieldPanel& head = window->HeadPanel();
  const auto copy_and_new = [&] {
    for (QAction* action : window->Find<QMenu>(QStringLiteral("保存"))->actions()) {
      if (action->text() == QStringLiteral("保存并复制并增")) action->trigger();
    }
  };
  FillRequiredHead(*window);
  // A refused save: the window stays on the unsaved order and nothing is copied.
  head.SetFieldValue(head.FindField("GDDH"), "13900000009");
  AddTechnician(*window, 1, "901", "李四", "-5");
  FieldPanel& foot = window->FootPanel();
  foot.SetFieldValue(foot.FindField("WGRQ"), "2024-03-01 10:00");
  dialogs.Message(ui::kAnswerOk, QStringLiteral("提成金额不能小于零，请修改！"));
  copy_and_new();
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(WorkOrderGlobals().last_saved_id, 0);
  EXPECT_EQ(head.GetFieldValue(head.FindField("GDDH")), "13900000009");
  EXPECT_EQ(head.GetFieldValue(head.FindField("BH")), "[自动]");

  SetCell(*window, "高级表格维修员", 1, 2, "5");
  copy_and_new();
  ASSERT_GT(WorkOrderGlobals().last_saved_id, 0);
  EXPECT_EQ(WorkOrderGlobals().id, "");
  EXPECT_EQ(head.GetFieldValue(head.FindField("BH")), "[自动]");
  EXPECT_EQ(head.GetFieldValue(head.FindField("GDDH")), "13900000009");
  EXPECT_NE(Balloon(*window).find("新工单已升成"), std::string::npos);
}

TEST_F(WorkOrderSaveWindowTest, TheChangeLogNamesEachDifferenceAndTheCloseQuestionFollowsIt) {
  ASSERT_TRUE(
      Sql("insert into wxsj (ID, KID, BH, NO, ZH, SH, DWID, KHXM, RQ, HHZT, BX, BZ, WXYID, WXYXM, WXYTC) "
          "values (1301, '1', 'WX1301', 7, '0', '1', '701', '王五', '2024-01-02 10:00', '待修', '保外', "
          "'旧备注', '901 ', '李四 ', '5 ')"));
  ASSERT_TRUE(Sql("insert into wxyg (DJID, YGID, WXYTC, WXYQTTC) values ('1301', '901', '5', '0')"));
  WorkOrderWindow* window = Open("1301");
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->BuildChangeLog(), "");
  EXPECT_TRUE(window->Close());  // nothing changed: no question
  EXPECT_EQ(dialogs.Pending(), 0);

  window = Open("1301");
  FillRequiredHead(*window);
  ASSERT_NE(window, nullptr);
  TypeRemark(*window, "新备注");
  EXPECT_EQ(window->BuildChangeLog(), "备注:{旧备注>>新备注}");
  FieldPanel& head = window->HeadPanel();
  head.SetFieldData(head.FindField("DWID"), "702");
  AddTechnician(*window, 2, "902", "张三", "3");
  EXPECT_EQ(window->BuildChangeLog(),
            head.GetFieldCaption(head.FindField("DWID")) + ":{701>>702}" +
                "维修员姓名:{李四>>李四 张三}维修员提成:{5>>5 3}备注:{旧备注>>新备注}");
  dialogs.Message(ui::kAnswerNo, QStringLiteral("信息已改变，是否继续退出？"));
  EXPECT_FALSE(window->Close());
  // A refused save does not count as saved: the question stays.
  head.SetFieldData(head.FindField("DWID"), "701");
  FieldPanel& foot = window->FootPanel();
  foot.SetFieldValue(foot.FindField("WGRQ"), "2024-03-01 10:00");
  SetCell(*window, "高级表格维修员", 2, 2, "-3");
  dialogs.Message(ui::kAnswerOk, QStringLiteral("提成金额不能小于零，请修改！"));
  EXPECT_FALSE(window->SaveWorkOrder());
  EXPECT_NE(window->BuildChangeLog(), "");
  dialogs.Message(ui::kAnswerYes, QStringLiteral("信息已改变，是否继续退出？"));
  EXPECT_TRUE(window->Close());
  EXPECT_EQ(dialogs.Pending(), 0);
}

// A 业务员 typed by name, not picked, is logged as the staff member the save stores, not as emptied.
TEST_F(WorkOrderSaveWindowTest, AStaffMemberTypedByNameIsLoggedAsTheOneStored) {
  ASSERT_TRUE(
      Sql("insert into wxsj (ID, KID, BH, NO, ZH, SH, DWID, KHXM, RQ, HHZT, BX, YGID) values (1303, '1', "
          "'WX1303', 8, '0', '1', '701', '王五', '2024-01-02 10:00', '待修', '保外', '901')"));
  ASSERT_TRUE(Sql("insert into ygsj (ID, BH, MC, XS, YWY) values (906, 'Y06', '赵业务', '假', '真')"));
  WorkOrderWindow* window = Open("1303");
  ASSERT_NE(window, nullptr);
  FillRequiredHead(*window);
  FieldPanel& head = window->HeadPanel();
  const int salesman = head.FindField("YGID");
  ASSERT_GT(salesman, 0);
  head.SetFieldValue(salesman, "赵业务");
  head.SetFieldData(salesman, "");
  ASSERT_TRUE(window->SaveWorkOrder());
  EXPECT_EQ(SelectRow("select YGID from wxsj where ID = 1303").Get("YGID"), "906");
  const std::string logged =
      SelectRow("select SZ from czjl where DJID = '1303' order by ID desc limit 1").Get("SZ");
  EXPECT_NE(logged.find(head.GetFieldCaption(salesman) + ":{901>>906}"), std::string::npos) << logged;
}

// Both desks show the order with 收费金额 100. Desk B stores 120 (its save done, or in flight and let
// through first); desk A, still showing 100, saves 150: refused naming the field, 120 stays, and no log
// entry claims a change from 100. A save of a column nobody else touched goes through and leaves B's
// 120; once A loads the stored order, its 150 is saved and logged from 120.
TEST_F(WorkOrderSaveWindowTest, AColumnAnotherDeskChangedMeanwhileRefusesTheSaveNamingItsField) {
  session_->settings().SetShowChargeInFeedback("真");
  const QString refusal =
      QString::fromUtf8(ColumnMovedText("收费金额") + "\n\n" + std::string(kLoadStoredOrderQuestion));
  for (const bool in_flight : {false, true}) {
    SCOPED_TRACE(in_flight ? "in flight" : "done");
    const std::string id = in_flight ? "1272" : "1271";
    ASSERT_TRUE(
        Sql("insert into wxsj (ID, KID, BH, NO, ZH, SH, DWID, KHXM, RQ, HHZT, BX, BZ, JCF, HJJE, YHHJ) "
            "values (" +
            id + ", '1', 'WX" + id + "', " + id +
            ", '0', '1', '701', '王五', '2024-01-02 10:00', '在修', '保外', '旧', 100, 100, 100)"));
    WorkOrderWindow* window = Open(id);
    ASSERT_NE(window, nullptr);
    FieldPanel& foot = window->FootPanel();
    ASSERT_EQ(LeadingNumber(Field(foot, "HJJE")), 100);
    const std::string desk_b = "update wxsj set HJJE = 120 where ID = " + id;
    const long long logged = CountRows("czjl where DJID = '" + id + "'");
    SetField(foot, "HJJE", "150");
    dialogs.Message(ui::kAnswerNo, refusal);
    if (in_flight) {
      testing_support::SaveInFlight other(*host_, "wxsj", "ID = " + id);
      ASSERT_TRUE(other.locked());
      ASSERT_TRUE(other.StartOtherDesk([&] { EXPECT_TRUE(Sql(desk_b)); }));
      other.ReleaseOnceWaiting(2);
      EXPECT_FALSE(window->SaveWorkOrder());
      other.JoinOtherDesk();
    } else {
      ASSERT_TRUE(Sql(desk_b));
      EXPECT_FALSE(window->SaveWorkOrder());
    }
    EXPECT_EQ(dialogs.Pending(), 0);
    EXPECT_EQ(LeadingNumber(SelectRow("select HJJE from wxsj where ID = " + id).Get("HJJE")), 120);
    EXPECT_EQ(CountRows("czjl where DJID = '" + id + "'"), logged) << "no log of a change not stored";
    EXPECT_EQ(Field(foot, "HJJE"), "150") << "No keeps what the operator typed";

    // A column nobody else touched saves as before; B's amount stays.
    SetField(foot, "HJJE", "100");
    TypeRemark(*window, "新备注");
    ASSERT_TRUE(Saved(*window));
    Row head = SelectRow("select BZ, HJJE from wxsj where ID = " + id);
    EXPECT_EQ(head.Get("BZ"), "新备注");
    EXPECT_EQ(LeadingNumber(head.Get("HJJE")), 120);

    // The window shows what is stored now; its change is saved and logged from the stored value.
    EXPECT_EQ(LeadingNumber(Field(foot, "HJJE")), 120);
    SetField(foot, "HJJE", "150");
    ASSERT_TRUE(Saved(*window));
    EXPECT_EQ(LeadingNumber(SelectRow("select HJJE from wxsj where ID = " + id).Get("HJJE")), 150);
    EXPECT_NE(SelectRow("select group_concat(SZ) as SZ from czjl where DJID = '" + id + "'")
                  .Get("SZ")
                  .find("收费金额:{120>>150}"),
              std::string::npos);
    window->Destroy();
  }
  session_->settings().SetShowChargeInFeedback("假");
}

// The repair list's parts panel stores a part line on an order open here, leaving its totals; the
// operator, his own lines unchanged, adds a fee, which moves 收费金额: the save is refused rather than
// storing a total without that line, and once he loads the stored order the total counts it.
TEST_F(WorkOrderSaveWindowTest, TotalsWrittenFromLinesLeftAsLoadedHoldThoseLines) {
  const std::string warehouse = SelectRow("select ID from kfsj order by ID limit 0,1").Get("ID");
  ASSERT_TRUE(Sql(
      "insert into wxsj (ID, KID, BH, NO, ZH, SH, DWID, KHXM, RQ, HHZT, BX, KFID, CLF, JCF, HJJE, YHHJ) "
      "values (1281, '1', 'WX1281', 1281, '0', '1', '701', '王五', '2024-01-02 10:00', '在修', '保外', '" +
      warehouse + "', 30, 0, 30, 30)"));
  ASSERT_TRUE(Sql("insert into wxmx (DJID, PJID, SL, DJ, JE, KFID) values ('1281', '601', -1, 30, -30, '" +
                  warehouse + "')"));
  WorkOrderWindow* window = Open("1281");
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(LeadingNumber(Field(window->FinancePanel(), "HJJE")), 30);
  ASSERT_TRUE(Sql("insert into wxmx (DJID, PJID, SL, DJ, JE, KFID) values ('1281', '601', -1, 10, -10, '" +
                  warehouse + "')"));
  const auto add_fee = [&] {
    SetCell(*window, "高级表格其它费", 1, 1, "运费");
    SetCell(*window, "高级表格其它费", 1, 2, "20");
    SetCell(*window, "高级表格其它费", 1, 3, "用户结算");
    window->RecalculateWorkOrderTotals();
  };
  add_fee();
  ASSERT_EQ(LeadingNumber(Field(window->FinancePanel(), "HJJE")), 50);
  const QString refusal =
      QString::fromUtf8(std::string(kPartLinesMovedText) + "\n\n" + std::string(kLoadStoredOrderQuestion));
  dialogs.Message(ui::kAnswerNo, refusal);
  EXPECT_FALSE(window->SaveWorkOrder());
  EXPECT_EQ(dialogs.Pending(), 0);
  Row head = SelectRow("select HJJE, QTF, HJFXX from wxsj where ID = 1281");
  EXPECT_EQ(LeadingNumber(head.Get("HJJE")), 30);
  EXPECT_EQ(head.Get("HJFXX"), "");
  EXPECT_EQ(CountRows("wxmx where DJID = '1281'"), 2);

  dialogs.Message(ui::kAnswerYes, refusal);
  EXPECT_FALSE(window->SaveWorkOrder());
  add_fee();
  ASSERT_TRUE(Saved(*window));
  head = SelectRow("select HJJE, QTF, CLF from wxsj where ID = 1281");
  EXPECT_EQ(LeadingNumber(head.Get("HJJE")), 60);
  EXPECT_EQ(LeadingNumber(head.Get("CLF")), 40);
  EXPECT_EQ(LeadingNumber(head.Get("QTF")), 20);
  EXPECT_EQ(CountRows("wxmx where DJID = '1281'"), 2);
}

// A customer typed on a new order is stored by the order's own batch: each refused save (no stock, a
// negative commission on a completed order) stores no card, and the save that goes through stores one,
// which the order, its line and the window then name.
TEST_F(WorkOrderSaveWindowTest, ARefusedSaveStoresNoNewCustomerCard) {
  const std::string warehouse = SelectRow("select ID from kfsj order by ID limit 0,1").Get("ID");
  ASSERT_TRUE(Sql("delete from pjkc where PJID = 601"));
  ASSERT_TRUE(Sql("insert into pjkc (KFID, PJID, Qty, Price) values ('" + warehouse + "', 601, 3, 12)"));
  WorkOrderWindow* window = Open("");
  ASSERT_NE(window, nullptr);
  FillRequiredHead(*window);
  FieldPanel& head = window->HeadPanel();
  head.SetFieldRecord(head.FindField("DWID"), "周九新客户", "");
  head.SetFieldValue(head.FindField("GDDH"), "13700000019");
  const std::string cards = "khsj where MC = '周九新客户'";
  const long long orders = CountRows("wxsj");

  AddPart(*window, 1, "5", "15");
  dialogs.Message(ui::kAnswerOk, QStringLiteral("第 1 行，库存不足！"));
  EXPECT_FALSE(window->SaveWorkOrder());
  EXPECT_EQ(CountRows(cards), 0);

  SetCell(*window, "高级表格配件", 1, PartColumn(*window, QStringLiteral("数量")), "2");
  AddTechnician(*window, 1, "901", "李四", "-5");
  FieldPanel& foot = window->FootPanel();
  foot.SetFieldValue(foot.FindField("WGRQ"), "2024-03-01 10:00");
  dialogs.Message(ui::kAnswerOk, QStringLiteral("提成金额不能小于零，请修改！"));
  EXPECT_FALSE(window->SaveWorkOrder());
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(CountRows(cards), 0);
  EXPECT_EQ(CountRows("wxsj"), orders);

  SetCell(*window, "高级表格维修员", 1, 2, "5");
  ASSERT_TRUE(Saved(*window));
  ASSERT_EQ(CountRows(cards), 1);
  const Row card = SelectRow("select ID, BH, GDDH from " + cards);
  EXPECT_EQ(card.Get("GDDH"), "13700000019");
  EXPECT_FALSE(card.Get("BH").empty());
  const std::string order = std::to_string(WorkOrderGlobals().last_saved_id);
  EXPECT_EQ(SelectRow("select DWID from wxsj where ID = " + order).Get("DWID"), card.Get("ID"));
  EXPECT_EQ(SelectRow("select DWID from wxmx where DJID = '" + order + "'").Get("DWID"), card.Get("ID"));
  EXPECT_EQ(head.GetFieldData(head.FindField("DWID")), card.Get("ID"));
  // Saved again, the order keeps the one card.
  TypeRemark(*window, "再存");
  ASSERT_TRUE(Saved(*window));
  EXPECT_EQ(CountRows(cards), 1);
  EXPECT_EQ(SelectRow("select DWID from wxsj where ID = " + order).Get("DWID"), card.Get("ID"));
}

// The customer field keeps the customer's ID under its key (DWID, 25 characters) and stores the typed
// name in KHXM (100): a new order takes a name of up to 100 characters typed whole, stored with its card.
TEST_F(WorkOrderSaveWindowTest, ACustomerNameUpToItsColumnIsTypedWholeIntoANewOrder) {
  WorkOrderWindow* window = Open("");
  ASSERT_NE(window, nullptr);
  FillRequiredHead(*window);
  FieldPanel& head = window->HeadPanel();
  const int field = head.FindField("DWID");
  head.SetFieldRecord(field, "", "");
  head.SetFieldValue(head.FindField("GDDH"), "13700000029");
  testing_support::ClickIntoField(head, field);
  head.EditBox()->selectAll();
  head.EditBox()->insert(QString(101, QChar(0x540D)));  // as a paste does
  head.CommitEdit();
  const std::string typed = QString(100, QChar(0x540D)).toStdString();
  EXPECT_EQ(head.GetFieldValue(field), typed);
  ASSERT_TRUE(Saved(*window));
  const std::string order = std::to_string(WorkOrderGlobals().last_saved_id);
  EXPECT_EQ(SelectRow("select KHXM from wxsj where ID = " + order).Get("KHXM"), typed);
  EXPECT_EQ(CountRows("khsj where MC = '" + typed + "'"), 1);
}

// The link goes after the host stored the new order and before its reply: the one 保存 is finished by the
// desk's sender (linked and logged in again, the same save with its key), and the window shows the order
// stored, once, with its number.
TEST_F(WorkOrderSaveWindowTest, ANewOrderWhoseReplyWasLostIsStoredOnceAndShownWithItsNumber) {
  testing_support::CuttingProxy proxy(host_->port());
  ASSERT_NE(proxy.port(), 0);
  folder_.NameHost(proxy.port());
  LogInAsAdministrator();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(
      Sql("insert into pjkc (KFID, PJID, Qty, Price) select k.ID, 601, 10, 12 from kfsj k where not exists "
          "(select 1 from pjkc where PJID = 601) order by k.ID limit 1"));
  ASSERT_TRUE(Sql("update pjkc set Qty = Qty + 10 where PJID = 601"));  // whatever earlier orders took
  const std::string stock = "select sum(Qty) as n from pjkc where PJID = 601";
  const double stock_before = LeadingNumber(SelectRow(stock).Get("n"));
  const long long orders_before = CountRows("wxsj where KHXM = '王五' and KID = '1'");
  WorkOrderWindow* window = Open("");
  ASSERT_NE(window, nullptr);
  FillRequiredHead(*window);
  if (HasFatalFailure()) return;
  AddPart(*window, 1, "2", "15");

  proxy.CutReplyTo("sign=begin");
  ASSERT_TRUE(window->SaveWorkOrder());
  EXPECT_EQ(proxy.cuts(), 1);
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(CountRows("wxsj where KHXM = '王五' and KID = '1'"), orders_before + 1);
  const std::string order = std::to_string(WorkOrderGlobals().last_saved_id);
  const Row stored = SelectRow("select BH from wxsj where ID = " + order);
  EXPECT_FALSE(stored.Get("BH").empty());
  EXPECT_EQ(Field(window->HeadPanel(), "BH"), stored.Get("BH"));
  EXPECT_EQ(CountRows("wxmx where DJID = '" + order + "'"), 1);
  EXPECT_EQ(LeadingNumber(SelectRow(stock).Get("n")), stock_before - 2) << "the stock moved twice";
  // The save's log row went with it, once.
  EXPECT_EQ(CountRows("czjl where DJID = '" + order + "' and SZ like '新增%'"), 1);
}

// A new order dispatched to a technician whose save's reply is lost, and the operator stops waiting at
// once: the technician is told of the order when the save settles as stored (at the next login), once,
// also when the operator closed the held window before that; the notice then names the stored number.
TEST_F(WorkOrderSaveWindowTest, TheTechnicianIsToldOfAnOrderWhoseSaveSettledAfterTheOperatorStoppedWaiting) {
  for (const bool closed : {false, true}) {
    SCOPED_TRACE(closed ? "window closed while held" : "window kept open");
    const std::string remark = closed ? "关闭后通知" : "待通知";
    testing_support::CuttingProxy proxy(host_->port());
    ASSERT_NE(proxy.port(), 0);
    folder_.NameHost(proxy.port());
    LogInAsAdministrator();
    if (HasFatalFailure()) return;
    SaveDoubtOverlay overlay(session_->data_client());
    QPointer<WorkOrderWindow> window = Open("");
    ASSERT_NE(window, nullptr);
    FillRequiredHead(*window);
    if (HasFatalFailure()) return;
    FieldPanel& head = window->HeadPanel();
    head.SetFieldValue(head.FindField("HHZT"), "在修");
    AddTechnician(*window, 1, "901", "李四", "5");
    TypeRemark(*window, remark.c_str());

    // The sender's relinks reach nothing until the operator has stopped waiting.
    const testing_support::SilentListener unreachable;
    folder_.NameHost(unreachable.port());
    proxy.CutReplyTo("sign=begin");
    std::optional<testing_support::StopWaitingWhenShown> stopper(std::in_place, overlay,
                                                                 session_->data_client());
    dialogs.Message(ui::kAnswerOk, QStringLiteral("连接中断，保存结果未知"));
    EXPECT_FALSE(window->SaveWorkOrder());
    stopper.reset();
    ASSERT_EQ(session_->data_client().SavesInDoubt().size(), 1u);
    MysqlConnection root;
    ASSERT_TRUE(host_->Connect(root));
    const std::string stored_orders = "select count(*) from wxsj where BZ = '" + remark + "'";
    EXPECT_EQ(testing_support::Value(root, stored_orders), "1") << "the host committed before the cut";
    if (closed) {
      ASSERT_TRUE(window->IsHeld());
      EXPECT_TRUE(window->Close()) << "the held window refused its close";
      QCoreApplication::processEvents();
    }

    int notices = 0;
    proxy.ActOn("sign=tuisong", [&notices] { ++notices; });
    dialogs.Message(ui::kAnswerOk, QStringLiteral("在连接中断时的保存已完成"));
    folder_.NameHost(proxy.port());
    LogInAsAdministrator();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(testing_support::WaitFor([&] { return notices > 0 && dialogs.Pending() == 0; },
                                         std::chrono::seconds(10), [] { QCoreApplication::processEvents(); }))
        << "the technician was never told";
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(testing_support::Value(root, stored_orders), "1");
    const std::string number = SelectRow("select BH from wxsj where BZ = '" + remark + "'").Get("BH");
    if (closed) {
      ASSERT_FALSE(dialogs.ShownBoxes().empty());
      EXPECT_TRUE(
          dialogs.ShownBoxes().back().text.contains(QString::fromStdString("（单号 " + number + "）")))
          << dialogs.ShownBoxes().back().text.toStdString();
    } else {
      EXPECT_EQ(Field(head, "BH"), number);
      window->Destroy();
    }
  }
}

// Every way out of a record with unsaved edits asks the close question: No stays on the record with
// the typing, Yes leaves it; a record without edits is left without a question.
TEST_F(WorkOrderSaveWindowTest, EveryWayOutOfARecordWithUnsavedEditsAsks) {
  for (const char* id : {"1290", "1291", "1292"}) {
    ASSERT_TRUE(Sql(std::string("insert into wxsj (ID, KID, BH, NO, ZH, SH, DWID, KHXM, RQ, HHZT, BX, BZ) "
                                "values (") +
                    id + ", '1', 'WX" + id + "', " + id +
                    ", '0', '1', '701', '王五', '2024-01-02 10:00', "
                    "'待修', '保外', '旧')"));
  }
  // The tab strip outlives the test: the tab bar keeps it for the tests after this one.
  static auto* const strip = new ui::Canvas;
  static auto* const content = new QWidget;
  GetTabBar().Attach(strip, content);
  const QString question = QStringLiteral("信息已改变，是否继续退出？");
  const struct Way {
    const char* what;
    std::function<void(WorkOrderWindow&)> leave;
  } ways[] = {
      {"新建", [](WorkOrderWindow& w) { w.OnToolbarClicked("xz"); }},
      {"上一张", [](WorkOrderWindow& w) { w.OnToolbarClicked("pre"); }},
      {"下一张", [](WorkOrderWindow& w) { w.OnToolbarClicked("next"); }},
      {"another order opened into the tab", [](WorkOrderWindow&) { OpenDocumentByKind("1", "1290", 0); }},
      {"close", [](WorkOrderWindow& w) { GetTabBar().CloseWindowTab(&w); }},
  };
  const auto left = [](WorkOrderWindow* window) {
    return OpenWorkOrderEditor() != window || WorkOrderGlobals().id != "1291";
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.what);
    const struct Edit {
      const char* what;
      std::function<void(WorkOrderWindow&)> make;
    } edits[] = {
        {"remark", [](WorkOrderWindow& w) { TypeRemark(w, "未保存的备注"); }},
        {"delivery note",
         [](WorkOrderWindow& w) { w.Find<QLineEdit>(QStringLiteral("交付说明编辑框"))->setText("已送达"); }},
    };
    for (const Edit& edit : edits) {
      SCOPED_TRACE(edit.what);
      WorkOrderWindow* window = Open("1291");
      ASSERT_NE(window, nullptr);
      GetTabBar().OpenWindow(window);
      edit.make(*window);
      dialogs.Message(ui::kAnswerNo, question);
      way.leave(*window);
      EXPECT_EQ(dialogs.Pending(), 0);
      ASSERT_FALSE(left(window));
      EXPECT_TRUE(window->HoldsUnsavedEdits());
      dialogs.Message(ui::kAnswerYes, question);
      way.leave(*window);
      EXPECT_EQ(dialogs.Pending(), 0);
      EXPECT_TRUE(left(window));
      if (ui::Window* open = OpenWorkOrderEditor()) open->Destroy();
      WorkOrderGlobals() = WorkOrderState();
    }
    // Without edits: no question.
    WorkOrderWindow* window = Open("1291");
    ASSERT_NE(window, nullptr);
    GetTabBar().OpenWindow(window);
    way.leave(*window);
    EXPECT_TRUE(left(window));
    if (ui::Window* open = OpenWorkOrderEditor()) open->Destroy();
    WorkOrderGlobals() = WorkOrderState();
  }
  EXPECT_EQ(dialogs.Pending(), 0);
  ASSERT_TRUE(Sql("delete from wxsj where ID in (1290, 1291, 1292)"));
}

// Each control whose value the save stores counts as an unsaved edit: typed, then another desk changes
// the order and the tab comes to the front again, the edit stays (no reload over it) and the save
// stores it beside the other desk's change.
TEST_F(WorkOrderSaveWindowTest, EveryStoredControlCountsAsAnUnsavedEdit) {
  // An old-parts warehouse, as the combo lists them.
  ASSERT_TRUE(
      Sql("insert into kfsj (ID, BH, MC, SX1, SX2, XS) values (7311, 'J11', '旧件丙', '0', '1', '假')"));
  const std::string old_parts = "7311";
  const struct Case {
    const char* what;
    std::function<void(WorkOrderWindow&)> edit;
    const char* column;
    const char* stored;
  } cases[] = {
      {"交付说明",
       [](WorkOrderWindow& w) { w.Find<QLineEdit>(QStringLiteral("交付说明编辑框"))->setText("已送达"); },
       "JFSM", "已送达"},
      {"维修保修",
       [](WorkOrderWindow& w) {
         w.Find<QComboBox>(QStringLiteral("维修保修组合框"))->setEditText("保修一年");
       },
       "WXBX", "保修一年"},
      {"交付方式",
       [](WorkOrderWindow& w) { w.Find<QComboBox>(QStringLiteral("交付方式组合框"))->setEditText("快递"); },
       "JFFS", "快递"},
      {"发件时间",
       [](WorkOrderWindow& w) { w.Find<QLineEdit>(QStringLiteral("发件时间编辑框"))->setText("2024-03-02"); },
       "FJRQ", "2024-03-02"},
      {"参数", [](WorkOrderWindow& w) { SetCell(w, "高级表格3", 1, 1, "220V"); }, "DQCS", "电压|220V"},
      {"其它支出",
       [](WorkOrderWindow& w) {
         SetCell(w, "高级表格其它费", 1, 1, "运费");
         SetCell(w, "高级表格其它费", 1, 2, "20");
         SetCell(w, "高级表格其它费", 1, 3, "用户结算");
       },
       "HJFXX", "运费-20-用户结算 "},
      {"其它提成", [](WorkOrderWindow& w) { SetCell(w, "高级表格维修员", 1, 3, "7"); }, "WXYQTTC", "7 "},
      {"检查费结算方式",
       [](WorkOrderWindow& w) {
         w.Find<QCheckBox>(QStringLiteral("选择框检查费结算方式"))->setChecked(true);
       },
       "JCFJSLX", "真"},
      {"自动刷新员工提成",
       [](WorkOrderWindow& w) { w.Find<QCheckBox>(QStringLiteral("选择框_自动提成"))->setChecked(true); },
       "ZDSX", "真"},
      {"旧件仓库",
       [&old_parts](WorkOrderWindow& w) {
         auto* combo = w.Find<QComboBox>(QStringLiteral("废品库房组合框"));
         combo->setCurrentIndex(combo->findData(QString::fromStdString(old_parts)));
       },
       "FPKFID", old_parts.c_str()},
  };
  int id = 1320;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string order = std::to_string(++id);
    SeedOrderOfTechnician901(id, "在修", 7300 + id);
    ASSERT_TRUE(
        Sql("update wxsj set DQCS = '电压|', ZDSX = '假', JCFJSLX = '假', BX = '保外' where ID = " + order));
    WorkOrderWindow* window = Open(order);
    ASSERT_NE(window, nullptr);
    window->show();
    ASSERT_FALSE(window->HoldsUnsavedEdits());
    c.edit(*window);
    EXPECT_TRUE(window->HoldsUnsavedEdits());
    ASSERT_TRUE(Sql("update wxsj set HFJG = '满意' where ID = " + order));
    window->hide();
    window->show();
    EXPECT_TRUE(window->HoldsUnsavedEdits()) << "the edit was loaded away";
    ASSERT_TRUE(Saved(*window));
    const Row stored = SelectRow("select * from wxsj where ID = " + order);
    EXPECT_EQ(stored.Get(c.column), c.stored);
    EXPECT_EQ(stored.Get("HFJG"), "满意");
    EXPECT_FALSE(window->HoldsUnsavedEdits());
    window->Destroy();
  }
}

// The operator's own saves of one order one after another: saved, saved again, audited and taken
// back, saved, loaded again, saved, saved-and-new: each goes through and stores its change.
TEST_F(WorkOrderSaveWindowTest, TheOperatorsOwnSavesOfAnOrderGoOnSucceeding) {
  session_->settings().SetShowChargeInFeedback("真");
  ASSERT_TRUE(
      Sql("insert into wxsj (ID, KID, BH, NO, ZH, SH, DWID, KHXM, RQ, HHZT, BX, JCF, HJJE, YHHJ) "
          "values (1311, '1', 'WX1311', 1311, '0', '1', '701', '王五', '2024-01-02 10:00', '在修', "
          "'保外', 100, 100, 100)"));
  WorkOrderWindow* window = Open("1311");
  ASSERT_NE(window, nullptr);
  FieldPanel& foot = window->FootPanel();
  const auto save_charge = [&](const char* charge, const char* remark) {
    SetField(foot, "HJJE", charge);
    TypeRemark(*window, remark);
    EXPECT_TRUE(Saved(*window)) << charge;
    const Row head = SelectRow("select HJJE, BZ from wxsj where ID = 1311");
    EXPECT_EQ(LeadingNumber(head.Get("HJJE")), LeadingNumber(charge));
    EXPECT_EQ(head.Get("BZ"), remark);
  };
  save_charge("110", "一");
  save_charge("120", "二");
  SetField(foot, "WGRQ", "2024-03-01 10:00");
  window->OnAuditSelected();
  ASSERT_EQ(SelectRow("select SH from wxsj where ID = 1311").Get("SH"), "3");
  // The remark of the audited order.
  TypeRemark(*window, "审核后");
  dialogs.Message(ui::kAnswerOk, QString::fromUtf8(std::string(kAuditedRemarkSavedText).c_str()));
  EXPECT_FALSE(window->SaveWorkOrder());
  EXPECT_EQ(SelectRow("select BZ from wxsj where ID = 1311").Get("BZ"), "审核后");
  dialogs.Message(ui::kAnswerYes);
  window->OnCancelAuditSelected();
  ASSERT_EQ(SelectRow("select SH from wxsj where ID = 1311").Get("SH"), "1");
  save_charge("130", "三");
  window->LoadWorkOrder();
  save_charge("140", "四");
  SetField(foot, "HJJE", "150");
  window->OnSaveAndNew();
  EXPECT_EQ(LeadingNumber(SelectRow("select HJJE from wxsj where ID = 1311").Get("HJJE")), 150);
  EXPECT_EQ(WorkOrderGlobals().id, "");
  EXPECT_EQ(dialogs.Pending(), 0);
  session_->settings().SetShowChargeInFeedback("假");
}

// ---- stamps from the host's clock

// With 启用服务器时间 the save stamps its cancel date, technicians and service lines, and the audit its
// date, from one reading of the host's clock: a host at 23:55 of a day that is not the workstation's
// gives that day and that time of day to every stamp.
TEST_F(WorkOrderSaveWindowTest, WithServerTimeTheSaveAndTheAuditStampTheHostsDateAndTime) {
  ASSERT_TRUE(
      Sql("insert into wxsj (ID, KID, BH, NO, ZH, SH, DWID, KHXM, RQ, HHZT, WGRQ) values "
          "(1451, '1', 'WX1451', 9, '0', '1', '701', '王五', '2024-01-02 10:00', '待修', ''), "
          "(1452, '1', 'WX1452', 9, '0', '1', '701', '王五', '2024-01-02 10:00', '待修', '')"));
  session_->settings().SetUseServerTime("真");
  ASSERT_TRUE(testing_support::PinHostClock(*host_, session_->data_client(), "2031-06-15 23:55:07"));
  const auto minute = [this](const std::string& sql) { return SelectRow(sql).Get("v").substr(0, 16); };

  WorkOrderWindow* window = Open("1451");
  ASSERT_NE(window, nullptr);
  FillRequiredHead(*window);
  AddTechnician(*window, 1, "901", "李四", "5");
  SetCell(*window, "高级表格服务", 1, 3, "厂家结算");
  SetCell(*window, "高级表格服务", 1, 4, "40");
  SetCell(*window, "高级表格服务", 1, 6, "501");
  SetField(window->HeadPanel(), "HHZT", "取消");
  ASSERT_TRUE(Saved(*window));
  EXPECT_EQ(minute("select QJRQ as v from wxsj where ID = 1451"), "2031-06-15 23:55");
  EXPECT_EQ(minute("select RQ as v from wxyg where DJID = 1451"), "2031-06-15 23:55");
  EXPECT_EQ(minute("select RQ as v from wxfwxm where DJID = 1451"), "2031-06-15 23:55");
  window->Destroy();

  window = Open("1452");
  ASSERT_NE(window, nullptr);
  FillRequiredHead(*window);
  window->FootPanel().SetFieldValue(window->FootPanel().FindField("WGRQ"), "2031-06-15 10:00");
  window->OnAuditSelected();
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(SelectRow("select SH from wxsj where ID = 1452").Get("SH"), "3");
  EXPECT_EQ(SelectRow("select SHRQ as v from wxsj where ID = 1452").Get("v").substr(0, 10), "2031-06-15");

  testing_support::ReleaseHostClock(*host_);
  session_->settings().SetUseServerTime("假");
}

// ---- audit and lock

TEST_F(WorkOrderSaveWindowTest, AuditAndCancelAuditLockAndUnlockTheOrder) {
  ASSERT_TRUE(
      Sql("insert into wxsj (ID, KID, BH, NO, ZH, SH, DWID, KHXM, RQ, HHZT, WGRQ) values "
          "(1401, '1', 'WX1401', 9, '0', '1', '701', '王五', '2024-01-02 10:00', '待修', '')"));
  WorkOrderWindow* window = Open("1401");
  ASSERT_NE(window, nullptr);
  FillRequiredHead(*window);
  auto* tabs = window->Find<QTabWidget>(QStringLiteral("高级选择夹返馈"));
  tabs->setCurrentIndex(3);
  // Without a completion date: the message, the service-feedback tab, not audited.
  dialogs.Message(ui::kAnswerOk, QStringLiteral("完工日期输入有误！"));
  window->OnAuditSelected();
  EXPECT_EQ(tabs->currentIndex(), 0);
  EXPECT_EQ(SelectRow("select SH from wxsj where ID = 1401").Get("SH"), "1");

  // Nothing to settle needs neither account nor partners.
  FieldPanel& foot = window->FootPanel();
  foot.SetFieldValue(foot.FindField("WGRQ"), "2024-03-01 10:00");
  window->OnAuditSelected();
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(SelectRow("select SH from wxsj where ID = 1401").Get("SH"), "3");
  // The audit names the logged-in operator as its auditor.
  EXPECT_EQ(SelectRow("select SHYG from wxsj where ID = 1401").Get("SHYG"), Session().staff_name);
  EXPECT_FALSE(Session().staff_name.empty());
  EXPECT_EQ(WorkOrderGlobals().audit_state, "3");
  EXPECT_NE(Balloon(*window).find("数据审核完成！"), std::string::npos);
  EXPECT_TRUE(window->Find<QLabel>(QStringLiteral("图形按钮_审核图"))->isVisibleTo(window));
  EXPECT_TRUE(window->CurrentLock().audited);
  FieldPanel& head = window->HeadPanel();
  for (int i = 1; i <= head.GetFieldCount(); ++i)
    EXPECT_EQ(head.GetFieldReadOnly(i), 1) << head.GetFieldKey(i);
  for (int i = 1; i <= foot.GetFieldCount(); ++i)
    EXPECT_EQ(foot.GetFieldReadOnly(i), 1) << foot.GetFieldKey(i);
  FieldPanel& finance = window->FinancePanel();
  for (int i = 1; i <= finance.GetFieldCount(); ++i) EXPECT_EQ(finance.GetFieldReadOnly(i), 1);
  ui::Grid& services = *window->Find<ui::Grid>(QStringLiteral("高级表格服务"));
  EXPECT_TRUE(services.IsReadOnly(1, 5));
  EXPECT_FALSE(window->Find<QComboBox>(QStringLiteral("库房组合框"))->isEnabled());
  EXPECT_FALSE(window->Find<ui::Grid>(QStringLiteral("高级表格维修员"))->isEnabled());

  // Without the un-audit right the order stays audited.
  const Row administrator = session_->current_staff;
  session_->current_staff.SetID(901);
  session_->current_staff.Set("QX", "#0000=1#899104=0");
  dialogs.Message(ui::kAnswerOk, QStringLiteral("对不起，你无权审核/取消单据！"));
  window->OnCancelAuditSelected();
  session_->current_staff = administrator;
  EXPECT_EQ(SelectRow("select SH from wxsj where ID = 1401").Get("SH"), "3");
  // No at the un-audit question keeps it audited.
  dialogs.Message(ui::kAnswerNo);
  window->OnCancelAuditSelected();
  EXPECT_EQ(SelectRow("select SH from wxsj where ID = 1401").Get("SH"), "3");
  dialogs.Message(ui::kAnswerYes);
  window->OnCancelAuditSelected();
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(SelectRow("select SH from wxsj where ID = 1401").Get("SH"), "1");
  // The unaudited load enables everything again, the grid's columns as designed.
  EXPECT_FALSE(window->Find<QLabel>(QStringLiteral("图形按钮_审核图"))->isVisibleTo(window));
  EXPECT_TRUE(window->Find<QComboBox>(QStringLiteral("库房组合框"))->isEnabled());
  EXPECT_TRUE(window->Find<ui::Grid>(QStringLiteral("高级表格维修员"))->isEnabled());
  EXPECT_FALSE(services.IsReadOnly(1, 5));
  EXPECT_TRUE(services.IsReadOnly(1, 2));
  EXPECT_EQ(head.GetFieldReadOnly(head.FindField("DWID")), 0);
}

TEST_F(WorkOrderSaveWindowTest, RightsDecideTabsFieldsAndColumns) {
  ASSERT_TRUE(
      Sql("insert into wxsj (ID, KID, BH, NO, ZH, SH, DWID, KHXM, RQ, HHZT, WGRQ, JSID) values "
          "(1501, '1', 'WX1501', 11, '0', '1', '701', '王五', '2024-01-02 10:00', '已完工', "
          "'2024-03-01 10:00', '77')"));
  ASSERT_TRUE(Sql("insert into gzmx (DJID, JSLX) values ('77', 'WGRQ')"));
  // The administrator's all-rights marker grants neither the completion lock nor the hidden columns.
  session_->settings().SetReceiverFixed("真");
  WorkOrderWindow* window = Open("1501");
  ASSERT_NE(window, nullptr);
  EXPECT_FALSE(window->CurrentLock().locked);
  ui::Grid& staff = *window->Find<ui::Grid>(QStringLiteral("高级表格维修员"));
  EXPECT_EQ(staff.ColumnWidth(2), 80);
  FieldPanel& foot = window->FootPanel();
  // The wage sheet counted this order by its completion date: that date stays as counted.
  EXPECT_EQ(foot.GetFieldReadOnly(foot.FindField("WGRQ")), 1);
  // The receiver is fixed: only the salesman field is read-only.
  FieldPanel& head = window->HeadPanel();
  EXPECT_EQ(head.GetFieldReadOnly(head.FindField("YGID")), 1);
  EXPECT_EQ(head.GetFieldReadOnly(head.FindField("DWID")), 0);
  session_->settings().SetReceiverFixed("");
  window->Destroy();

  // An operator with only some rights (among them editing orders, which opening a stored one takes):
  // first enabled tab, the completion lock without the stamp.
  const Row administrator = session_->current_staff;
  session_->current_staff.SetID(901);
  session_->current_staff.Set("QX", "#913102=1#21025=1#21017=1#21024=1#2109=1");
  window = Open("1501");
  ASSERT_NE(window, nullptr);
  auto* tabs = window->Find<QTabWidget>(QStringLiteral("高级选择夹返馈"));
  EXPECT_FALSE(tabs->isTabEnabled(0));
  EXPECT_TRUE(tabs->isTabEnabled(1));
  EXPECT_TRUE(tabs->isTabEnabled(4));
  EXPECT_TRUE(tabs->isTabEnabled(7));
  EXPECT_EQ(tabs->currentIndex(), 1);
  EXPECT_TRUE(window->CurrentLock().locked);
  EXPECT_FALSE(window->CurrentLock().audited);
  EXPECT_FALSE(window->Find<QLabel>(QStringLiteral("图形按钮_审核图"))->isVisibleTo(window));
  EXPECT_EQ(window->Find<ui::Grid>(QStringLiteral("高级表格维修员"))->ColumnWidth(2), 0);
  EXPECT_FALSE(window->Find<QComboBox>(QStringLiteral("库房组合框"))->isEnabled());
  session_->current_staff = administrator;
}

TEST_F(WorkOrderSaveWindowTest, TheStockCheckCountsWhatTheOrderTookAlready) {
  const std::string warehouse = SelectRow("select ID from kfsj order by ID limit 0,1").Get("ID");
  ASSERT_TRUE(Sql("insert into pjsj (ID, BH, MC) values (602, 'P02', '电容')"));
  ASSERT_TRUE(
      Sql("insert into wxsj (ID, KID, BH, NO, ZH, SH, DWID, KHXM, RQ, HHZT, BX, KFID) values (1601, '1', "
          "'WX1601', 13, '0', '1', '701', '王五', '2024-01-02 10:00', '待修', '保外', '" +
          warehouse + "')"));
  ASSERT_TRUE(Sql("insert into wxmx (DJID, PJID, SL, DJ, JE, KFID) values ('1601', '602', -2, 5, -10, '" +
                  warehouse + "')"));
  WorkOrderWindow* window = Open("1601");
  ASSERT_NE(window, nullptr);
  // No stock left in the warehouse, but the order's own 2 count: saving them again passes.
  ASSERT_TRUE(window->SaveWorkOrder());
  EXPECT_EQ(LeadingNumber(SelectRow("select SL from wxmx where DJID = '1601'").Get("SL")), -2);
  SetCell(*window, "高级表格配件", 1, PartColumn(*window, QStringLiteral("数量")), "3");
  dialogs.Message(ui::kAnswerOk, QStringLiteral("第 1 行，库存不足！"));
  EXPECT_FALSE(window->SaveWorkOrder());
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(LeadingNumber(SelectRow("select SL from wxmx where DJID = '1601'").Get("SL")), -2);
}

TEST_F(WorkOrderSaveWindowTest, ANewTechnicianIsToldOnceAndOnlyOfAnOrderInRepair) {
  ASSERT_TRUE(Sql("insert into ygsj (ID, BH, MC, MM, CZY) values (903, 'Y03', '赵师傅', '1', '真')"));
  DataClient app(folder_.File("sys_gsgl.ini"), host_->port());
  ASSERT_TRUE(app.Connect(""));
  std::mutex mutex;
  std::vector<std::string> notices;
  app.SetPushHandler([&](const std::string& notice) {
    std::lock_guard<std::mutex> lock(mutex);
    notices.push_back(notice);
  });
  // The technician's phone logs in as an app client.
  std::string login = "sign=login&companyid=&type=app&db=" + host_->database() +
                      "&sql=select * from ygsj  where  BH = 'Y03' and  MM = '1' and  CZY = '真' and XS "
                      "<>'真'&updatedate=2020-05-18";
  ASSERT_EQ(app.QueryRows(login).GetCount(), 1) << app.GetLastError();

  WorkOrderWindow* window = Open("");
  ASSERT_NE(window, nullptr);
  const auto save_new = [&](const char* status) {
    WorkOrderGlobals().id.clear();
    window->LoadWorkOrder();
    FillRequiredHead(*window);
    FieldPanel& head = window->HeadPanel();
    head.SetFieldValue(head.FindField("HHZT"), status);
    AddTechnician(*window, 1, "903", "赵师傅", "0");
    EXPECT_TRUE(window->SaveWorkOrder()) << status;
    return std::to_string(WorkOrderGlobals().last_saved_id);
  };
  const std::string in_repair = save_new("在修");
  ASSERT_TRUE(window->SaveWorkOrder());  // the technician is on it already now
  const std::string waiting = save_new("待修");
  const std::string last = save_new("在修");
  const auto told = [&](const std::string& id) {
    std::lock_guard<std::mutex> lock(mutex);
    return std::count_if(notices.begin(), notices.end(), [&](const std::string& notice) {
      return notice.find("\"DJID\":\"" + id + "\"") != std::string::npos;
    });
  };
  for (int i = 0; i < 200 && told(last) == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // Notices arrive in the order they were pushed: the last one there means the others were sent before.
  EXPECT_EQ(told(last), 1);
  EXPECT_EQ(told(in_repair), 1);
  EXPECT_EQ(told(waiting), 0);
  app.Disconnect();
}

TEST_F(WorkOrderSaveWindowTest, ATypedCustomerWithSeveralPartnersIsPickedAmongThem) {
  ASSERT_TRUE(
      Sql("insert into khsj (ID, MC, LBBM, GDDH) values (711, '钱七', '1', '13911112222'), "
          "(712, '钱七公司', '1', '13911112222'), (713, '孙八', '1', '13600000000')"));
  WorkOrderWindow* window = Open("");
  ASSERT_NE(window, nullptr);
  FillRequiredHead(*window);
  FieldPanel& head = window->HeadPanel();
  head.SetFieldRecord(head.FindField("DWID"), "钱七", "");
  head.SetFieldValue(head.FindField("GDDH"), "13911112222");
  QStringList listed;
  dialogs.ModalWindow(QStringLiteral("请选择"), [&](ui::Window& picker) {
    ui::Grid& grid = *picker.Find<ui::Grid>(QStringLiteral("高级表格1"));
    for (int row = 1; row < grid.RowCount(); ++row) listed << grid.Text(row, grid.ColumnCount() - 1);
    for (int row = 1; row < grid.RowCount(); ++row) {
      if (grid.Text(row, grid.ColumnCount() - 1) == QStringLiteral("712")) {
        ASSERT_TRUE(ui::DoubleClickCell(grid, row, 2));
      }
    }
    if (!picker.IsFinished()) picker.Close();
  });
  ASSERT_TRUE(window->SaveWorkOrder());
  listed.sort();
  EXPECT_EQ(listed, QStringList({QStringLiteral("711"), QStringLiteral("712")}));
  EXPECT_EQ(SelectRow("select DWID from wxsj where ID = " + std::to_string(WorkOrderGlobals().last_saved_id))
                .Get("DWID"),
            "712");
}

TEST_F(WorkOrderSaveWindowTest, ANewOrderRefusedByTheAuditChecksCanBeAuditedOnceCompleted) {
  WorkOrderWindow* window = Open("");
  ASSERT_NE(window, nullptr);
  FillRequiredHead(*window);
  // The audit saves the order first; its checks then refuse it and the window stays as it is.
  dialogs.Message(ui::kAnswerOk, QStringLiteral("完工日期输入有误！"));
  window->OnAuditSelected();
  const std::string id = std::to_string(WorkOrderGlobals().last_saved_id);
  ASSERT_NE(id, "0");
  const std::string number = SelectRow("select BH from wxsj where ID = " + id).Get("BH");
  FieldPanel& head = window->HeadPanel();
  EXPECT_EQ(head.GetFieldValue(head.FindField("BH")), number);
  FieldPanel& foot = window->FootPanel();
  foot.SetFieldValue(foot.FindField("WGRQ"), "2024-03-01 10:00");
  window->OnAuditSelected();
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(SelectRow("select SH from wxsj where ID = " + id).Get("SH"), "3");
  EXPECT_EQ(SelectRow("select BH from wxsj where ID = " + id).Get("BH"), number);
}

// The customer's 本次结算 with its 优惠 beyond the customer's total is refused at the audit and nothing
// is posted. Within the total the customer's line and balance carry the same amount, and a cancelled
// audit gives the balance back as it was.
TEST_F(WorkOrderSaveWindowTest, AnAuditSettlingWithItsDiscountBeyondTheTotalIsRefusedAndPostsNothing) {
  // An ID apart from those the suite's new customers take (the next after the fixture's 701).
  ASSERT_TRUE(Sql("insert into khsj (ID, MC, LBBM, YE) values (7702, '赵六', '1', 0)"));
  ASSERT_TRUE(Sql(
      "insert into wxsj (ID, KID, BH, NO, ZH, SH, DWID, KHXM, RQ, HHZT, WGRQ, ZHID, JCF, HJJE, YHHJ, YHJS, "
      "YHJE) values (1403, '1', 'WX1403', 11, '0', '1', '7702', '赵六', '2024-01-02 10:00', '待修', "
      "'2024-03-01 10:00', '1', '100', '100', '100', '80', '30')"));
  WorkOrderWindow* window = Open("1403");
  ASSERT_NE(window, nullptr);
  FillRequiredHead(*window);
  FieldPanel& finance = window->FinancePanel();
  ASSERT_GT(finance.FindField("ZHID"), 0);
  finance.SetFieldData(finance.FindField("ZHID"), "1");
  ASSERT_EQ(Field(finance, "YHHJ"), "100.00");
  const auto balance = [&] {
    return LeadingNumber(SelectRow("select YE from khsj where ID = 7702").Get("YE"));
  };

  dialogs.Message(ui::kAnswerOk, QStringLiteral("用户结算费用中 [结算金额+优惠金额] 不能大于 [合计金额]！"));
  window->OnAuditSelected();
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(SelectRow("select SH from wxsj where ID = 1403").Get("SH"), "1");
  EXPECT_EQ(CountRows("djfygl where DJID = '1403'"), 0);
  EXPECT_EQ(balance(), 0);

  // 100 = 80 paid + 10 discount + 10 owed.
  SetField(finance, "YHJE", "10");
  window->OnAuditSelected();
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(SelectRow("select SH from wxsj where ID = 1403").Get("SH"), "3");
  EXPECT_EQ(LeadingNumber(SelectRow("select JE from djfygl where DJID = '1403' and ZHID = '19'").Get("JE")),
            10);
  EXPECT_EQ(balance(), 10);
  dialogs.Message(ui::kAnswerYes);
  window->OnCancelAuditSelected();
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(SelectRow("select SH from wxsj where ID = 1403").Get("SH"), "1");
  EXPECT_EQ(balance(), 0);
}

// 审核 posts what the save stored, never the panels' texts read loosely: a 用户结算 and a 优惠 typed in
// full width are stored as the numbers they read and posted as stored, and the customer owes the rest.
TEST_F(WorkOrderSaveWindowTest, TheAuditPostsTheFullWidthSettlementAndDiscountAsTheSaveStoredThem) {
  ASSERT_TRUE(Sql("insert into khsj (ID, MC, LBBM, YE) values (7703, '孙八', '1', 0)"));
  ASSERT_TRUE(Sql(
      "insert into wxsj (ID, KID, BH, NO, ZH, SH, DWID, KHXM, RQ, HHZT, WGRQ, ZHID, JCF, HJJE, YHHJ) values "
      "(1405, '1', 'WX1405', 12, '0', '1', '7703', '孙八', '2024-01-02 10:00', '待修', '2024-03-01 10:00', "
      "'1', '120', '120', '120')"));
  WorkOrderWindow* window = Open("1405");
  ASSERT_NE(window, nullptr);
  FillRequiredHead(*window);
  FieldPanel& finance = window->FinancePanel();
  ASSERT_GT(finance.FindField("ZHID"), 0);
  finance.SetFieldData(finance.FindField("ZHID"), "1");
  SetField(finance, "YHJS", "１００");
  SetField(finance, "YHJE", "　５");
  window->OnAuditSelected();
  EXPECT_EQ(dialogs.Pending(), 0);
  const Row stored = SelectRow("select SH, YHHJ, YHJS, YHJE from wxsj where ID = 1405");
  EXPECT_EQ(stored.Get("SH"), "3");
  EXPECT_EQ(stored.Get("YHHJ") + "/" + stored.Get("YHJS") + "/" + stored.Get("YHJE"), "120/100/5");
  EXPECT_EQ(SelectRow("select sum(JE) as JE from sfkmx where DJID = '1405'").Get("JE"), "100")
      << "the receipt is the stored 用户结算";
  EXPECT_EQ(
      SelectRow("select round(sum(JE), 2) as JE from djfygl where DJID = '1405' and ZHID = '19'").Get("JE"),
      "15.00");
  EXPECT_EQ(SelectRow("select round(YE, 2) as YE from khsj where ID = 7703").Get("YE"), "15.00");
}

// Money figures are rounded to cents once, where the order forms them: two lines of 7 x 0.125 store
// 0.88 each, CLF and the customer's total their sum, a 优惠 of 0.125 is stored as the 0.13 it posts, and
// the customer's balance, the postings and the open-documents list all say 1.63.
TEST_F(WorkOrderSaveWindowTest, StoredLinesTotalsAndPostingsAgreeToTheCent) {
  ASSERT_TRUE(Sql("insert into khsj (ID, MC, LBBM, YE) values (7704, '周九', '1', 0)"));
  // Parts of this test's own, in stock in every warehouse.
  ASSERT_TRUE(Sql("insert into pjsj (ID, BH, MC) values (613, 'P13', '螺丝'), (614, 'P14', '垫片')"));
  ASSERT_TRUE(
      Sql("insert into pjkc (KFID, PJID, Qty, Price) select kfsj.ID, PJ.ID, 100, 0.1 from kfsj, "
          "(select 613 as ID union select 614) PJ"));
  ASSERT_TRUE(
      Sql("insert into wxsj (ID, KID, BH, NO, ZH, SH, DWID, KHXM, RQ, HHZT, WGRQ, ZHID) values (1406, '1', "
          "'WX1406', 13, '0', '1', '7704', '周九', '2024-01-02 10:00', '待修', '2024-03-01 10:00', '1')"));
  WorkOrderWindow* window = Open("1406");
  ASSERT_NE(window, nullptr);
  FillRequiredHead(*window);
  const int part_column = window->Find<ui::Grid>(QStringLiteral("高级表格配件"))->ColumnCount() - 1;
  for (const auto& [row, part, code] : {std::tuple{1, "613", "P13"}, {2, "614", "P14"}}) {
    AddPart(*window, row, "7", "0.125");
    SetCell(*window, "高级表格配件", row, part_column, part);
    SetCell(*window, "高级表格配件", row, PartColumn(*window, QStringLiteral("编号")), code);
  }
  FieldPanel& finance = window->FinancePanel();
  finance.SetFieldData(finance.FindField("ZHID"), "1");
  SetField(finance, "YHJE", "0.125");
  window->OnAuditSelected();
  EXPECT_EQ(dialogs.Pending(), 0);

  EXPECT_EQ(SelectRow("select group_concat(JE order by ID) as v from wxmx where DJID = '1406'").Get("v"),
            "-0.88,-0.88");
  const Row head = SelectRow("select SH, CLF, HJJE, YHHJ, YHJE from wxsj where ID = 1406");
  EXPECT_EQ(head.Get("SH"), "3");
  EXPECT_EQ(head.Get("CLF") + "/" + head.Get("HJJE") + "/" + head.Get("YHHJ") + "/" + head.Get("YHJE"),
            "1.76/1.76/1.76/0.13");
  EXPECT_EQ(
      SelectRow("select round(sum(JE), 2) as v from djfygl where DJID = '1406' and ZHID = '231'").Get("v"),
      "0.13");
  EXPECT_EQ(
      SelectRow("select round(sum(JE), 2) as v from djfygl where DJID = '1406' and ZHID = '19'").Get("v"),
      "1.63");
  EXPECT_EQ(SelectRow("select round(YE, 2) as v from khsj where ID = 7704").Get("v"), "1.63");

  const std::vector<AllocationRow> open =
      OpenDocumentRows(session_->data_service().SelectRows(OpenDocumentsQuery(7704, true)));
  ASSERT_EQ(open.size(), 1u);
  EXPECT_EQ(open[0].open, "1.63") << "the open-documents list offers what the balance says";
}

// Every amount, line cell and commission the operator types into the editor is read as a whole: a text
// that is no number is refused naming its field and nothing is stored; numbers typed with blanks or a
// plus sign are stored as the numbers they are.
TEST_F(WorkOrderSaveWindowTest, TypedAmountsAndLineCellsThatAreNoNumbersAreRefusedNamingTheirField) {
  using Fill = std::function<void(WorkOrderWindow&, const std::string&)>;
  const auto panel_field = [](const char* key) -> Fill {
    return [key](WorkOrderWindow& w, const std::string& text) {
      FieldPanel& panel = w.FinancePanel().FindField(key) > 0 ? w.FinancePanel() : w.FootPanel();
      ASSERT_GT(panel.FindField(key), 0) << key;
      panel.SetFieldValue(panel.FindField(key), text);
    };
  };
  const struct Field {
    const char* what;
    Fill fill;
    const char* refusal;
  } fields[] = {
      {"customer pays", panel_field("YHJS"), "用户本次结算要为数字！"},
      {"discount", panel_field("YHJE"), "优惠要为数字！"},
      {"manufacturer pays", panel_field("BCJS"), "本次结算要为数字！"},
      {"charged", panel_field("HJJE"), "收费金额要为数字！"},
      {"check fee", panel_field("JCF"), "检查费要为数字！"},
      {"part quantity", [this](WorkOrderWindow& w, const std::string& t) { AddPart(w, 1, t.c_str(), "15"); },
       "第1行：数量要为数字！"},
      {"part price", [this](WorkOrderWindow& w, const std::string& t) { AddPart(w, 1, "1", t.c_str()); },
       "第1行：单价要为数字！"},
      {"service fee",
       [](WorkOrderWindow& w, const std::string& t) {
         SetCell(w, "高级表格服务", 1, 4, t);
         SetCell(w, "高级表格服务", 1, 6, "501");
       },
       "第1行：服务费要为数字！"},
      {"commission",
       [this](WorkOrderWindow& w, const std::string& t) { AddTechnician(w, 1, "901", "李四", t.c_str()); },
       "第1行：提成要为数字！"},
      {"other commission",
       [this](WorkOrderWindow& w, const std::string& t) {
         AddTechnician(w, 1, "901", "李四", "5");
         SetCell(w, "高级表格维修员", 1, 3, t);
       },
       "第1行：其它提成要为数字！"},
      {"other fee",
       [](WorkOrderWindow& w, const std::string& t) {
         SetCell(w, "高级表格其它费", 1, 1, "运费");
         SetCell(w, "高级表格其它费", 1, 2, t);
       },
       "第1行：金额要为数字！"},
  };
  const long long kept = CountRows("wxsj");
  for (const Field& field : fields) {
    for (const char* typed : testing_support::kRefusedNumberTexts) {
      SCOPED_TRACE(std::string(field.what) + " " + typed);
      WorkOrderWindow* window = Open("");
      ASSERT_NE(window, nullptr);
      FillRequiredHead(*window);
      field.fill(*window, typed);
      dialogs.Message(ui::kAnswerOk, QString::fromUtf8(field.refusal));
      EXPECT_FALSE(window->SaveWorkOrder());
      EXPECT_EQ(dialogs.Pending(), 0);
      EXPECT_EQ(CountRows("wxsj"), kept);
      window->Destroy();
    }
  }

  WorkOrderWindow* window = Open("");
  ASSERT_NE(window, nullptr);
  FillRequiredHead(*window);
  panel_field("YHJS")(*window, " 10 ");
  AddTechnician(*window, 1, "901", "李四", "5.5");
  SetCell(*window, "高级表格服务", 1, 4, "+40");
  SetCell(*window, "高级表格服务", 1, 6, "501");
  ASSERT_TRUE(Saved(*window));
  const std::string order = std::to_string(WorkOrderGlobals().last_saved_id);
  EXPECT_EQ(LeadingNumber(SelectRow("select YHJS from wxsj where ID = " + order).Get("YHJS")), 10);
  EXPECT_EQ(LeadingNumber(SelectRow("select FWJE from wxfwxm where DJID = '" + order + "'").Get("FWJE")), 40);
  EXPECT_EQ(SelectRow("select WXYTC from wxyg where DJID = '" + order + "'").Get("WXYTC"), "5.5");
}

// Amounts typed with an input method in full-width mode, in either money mode, with and without a part
// line: the totals the window shows are the ones stored, and a batch audit posts the customer's
// receivable from them. A price with a thousands comma is no number: its line shows no amount, the
// totals count nothing for it, and the save is refused naming the cell with nothing stored.
TEST_F(WorkOrderSaveWindowTest, FullWidthAmountsAreTotalledAsStoredAndABatchAuditPostsTheReceivable) {
  ASSERT_TRUE(
      Sql("insert into khsj (ID, MC, LBBM, YE) values (704, '钱七', '1', 0), (705, '全宽厂家', '1', 0)"));
  ASSERT_TRUE(Sql("update khsj set CJBZ = '真', XS = '假' where ID = 705"));
  ASSERT_TRUE(Sql("insert into kjkm (ID, BH, MC, XS) values (3901, '100109', '全宽现金', '假')"));
  ASSERT_TRUE(Sql("insert into pjsj (ID, BH, MC) values (611, 'P11', '电容')"));
  ASSERT_TRUE(
      Sql("insert into pjkc (KFID, PJID, Qty, Price) select ID, 611, 100, 1 from kfsj order by ID limit 1"));
  const struct RestoreMode {
    std::string before = Session().settings().GetShowChargeInFeedback();
    ~RestoreMode() { Session().settings().SetShowChargeInFeedback(before); }
  } restore_mode;
  struct Case {
    const char* what;
    bool charge_in_feedback;  // 收费金额 typed on the feedback panel, else 检查费 on the finance panel
    const char* typed;
    const char* quantity;  // a part line when not null
    const char* price;
    double charged, check_fee, parts;  // HJJE, JCF, CLF; YHHJ is HJJE
    const char* refusal;
  } const cases[] = {
      {"收费金额 ８０", true, "８０", nullptr, nullptr, 80, 80, 0, nullptr},
      {"收费金额 　80", true, "　80", nullptr, nullptr, 80, 80, 0, nullptr},
      {"收费金额 １５０ with a part line", true, "１５０", "2", "50", 150, 50, 100, nullptr},
      {"检查费 ８０", false, "８０", nullptr, nullptr, 80, 80, 0, nullptr},
      {"检查费 １００ with a part line typed in full width", false, "１００", "３", "２０", 160, 100, 60,
       nullptr},
      {"检查费 　80 with a part line", false, "　80", "1", "　50", 130, 80, 50, nullptr},
      {"单价 1,000.50 with 检查费", false, "８０", "3", "1,000.50", 80, 80, 0, "第1行：单价要为数字！"},
      {"单价 1,000.50 with 收费金额", true, "１５０", "3", "1,000.50", 150, 150, 0, "第1行：单价要为数字！"},
  };
  const auto number = [](const std::string& text) { return LeadingNumber(text); };
  const auto balance = [&] { return number(SelectRow("select YE from khsj where ID = 704").Get("YE")); };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Session().settings().SetShowChargeInFeedback(c.charge_in_feedback ? "真" : "假");
    WorkOrderWindow* window = Open("");
    ASSERT_NE(window, nullptr);
    FieldPanel& head = window->HeadPanel();
    head.SetFieldRecord(head.FindField("DWID"), "钱七", "704");
    if (head.FindField("KHXM") > 0) head.SetFieldValue(head.FindField("KHXM"), "钱七");
    FillRequiredHead(*window);
    FieldPanel& money = c.charge_in_feedback ? window->FootPanel() : window->FinancePanel();
    const char* typed_key = c.charge_in_feedback ? "HJJE" : "JCF";
    const char* worked_key = c.charge_in_feedback ? "JCF" : "HJJE";
    ASSERT_GT(money.FindField(typed_key), 0);
    ASSERT_GT(money.FindField(worked_key), 0);
    ui::Grid& parts = *window->Find<ui::Grid>(QStringLiteral("高级表格配件"));
    const int price_column = PartColumn(*window, QStringLiteral("单价"));
    const int amount_column = PartColumn(*window, QStringLiteral("金额"));
    if (c.quantity) {
      SetCell(*window, "高级表格配件", 1, PartColumn(*window, QStringLiteral("数量")), c.quantity);
      SetCell(*window, "高级表格配件", 1, price_column, c.price);
      SetCell(*window, "高级表格配件", 1, parts.ColumnCount() - 1, "611");
      SetCell(*window, "高级表格配件", 1, PartColumn(*window, QStringLiteral("编号")), "P11");
    }
    SetField(money, typed_key, c.typed);
    window->FootPanel().SetFieldValue(window->FootPanel().FindField("WGRQ"), "2024-03-01 10:00");
    window->RecalculateWorkOrderTotals();

    // What the window shows before the save.
    EXPECT_EQ(number(Field(money, worked_key)), c.charge_in_feedback ? c.check_fee : c.charged);
    EXPECT_EQ(number(Field(window->FinancePanel(), "YHHJ")), c.charged);
    if (c.quantity) {
      EXPECT_EQ(number(parts.Text(1, amount_column).toStdString()), c.parts);
      if (c.refusal) {
        EXPECT_EQ(parts.Text(1, amount_column), QString()) << "no amount from a price that is no number";
        EXPECT_TRUE(parts.Cell(1, price_column).back_color.isValid()) << "the price is marked";
      } else {
        EXPECT_FALSE(parts.Cell(1, price_column).back_color.isValid());
      }
    }

    const long long orders = CountRows("wxsj");
    if (c.refusal) {
      dialogs.Message(ui::kAnswerOk, QString::fromUtf8(c.refusal));
      EXPECT_FALSE(window->SaveWorkOrder());
      EXPECT_EQ(dialogs.Pending(), 0);
      EXPECT_EQ(CountRows("wxsj"), orders);
      window->Destroy();
      continue;
    }
    ASSERT_TRUE(Saved(*window));
    const std::string order = std::to_string(WorkOrderGlobals().last_saved_id);
    const Row stored = SelectRow("select BH, HJJE, JCF, YHHJ, CLF from wxsj where ID = " + order);
    EXPECT_EQ(number(stored.Get("HJJE")), c.charged);
    EXPECT_EQ(number(stored.Get("JCF")), c.check_fee);
    EXPECT_EQ(number(stored.Get("YHHJ")), c.charged);
    EXPECT_EQ(number(stored.Get("CLF")), c.parts);
    // The window shows what is stored.
    EXPECT_EQ(number(Field(money, typed_key)), c.charge_in_feedback ? c.charged : c.check_fee);
    EXPECT_EQ(number(Field(money, worked_key)), c.charge_in_feedback ? c.check_fee : c.charged);
    EXPECT_EQ(number(Field(window->FinancePanel(), "YHHJ")), c.charged);
    if (c.quantity) {
      const Row line = SelectRow("select SL, DJ, JE from wxmx where DJID = '" + order + "'");
      EXPECT_EQ(number(line.Get("JE")), -c.parts);
      EXPECT_EQ(number(line.Get("SL")) * number(line.Get("DJ")), -c.parts);
    }
    window->Destroy();

    // The batch audit posts what the customer owes: the whole total, nothing paid.
    const double before = balance();
    auto* audit = new BatchAuditWindow(*session_);
    audit->Show();
    ASSERT_TRUE(ui::Type(audit, QStringLiteral("编辑框1"), QStringLiteral("钱七")));
    ASSERT_TRUE(ui::Click(audit, QStringLiteral("超级按钮1搜索")));
    ui::Grid& listed = *audit->Find<ui::Grid>(QStringLiteral("高级表格1"));
    int row = 1;
    while (row < listed.RowCount() && listed.Text(row, 1).toStdString() != stored.Get("BH")) ++row;
    ASSERT_LT(row, listed.RowCount()) << "the order is listed for the audit";
    listed.SetChecked(row, 0, true);
    ASSERT_TRUE(ui::Choose(audit, QStringLiteral("组合框厂家"), QStringLiteral("全宽厂家")));
    ASSERT_TRUE(ui::Choose(audit, QStringLiteral("组合框帐户"), QStringLiteral("全宽现金")));
    dialogs.Message(ui::kAnswerNo, QStringLiteral("审核已完成，是否继续审核工作？"));
    ASSERT_TRUE(ui::Click(audit, QStringLiteral("超级按钮1确定")));
    EXPECT_EQ(dialogs.Pending(), 0);
    if (!audit->IsFinished()) audit->Destroy();
    EXPECT_EQ(SelectRow("select SH from wxsj where ID = " + order).Get("SH"), "3");
    EXPECT_EQ(balance() - before, c.charged);
    EXPECT_EQ(number(SelectRow("select sum(JE) as JE from djfygl where DJID = '" + order +
                               "' and ZHID = '19' and DWID = '704'")
                         .Get("JE")),
              c.charged);
  }
}

// The send date is taken as the panels take their dates: one that cannot be read is refused and the
// order is not stored; a real one is stored as typed.
TEST_F(WorkOrderSaveWindowTest, ASendDateThatCannotBeReadIsRefusedAndNothingIsStored) {
  WorkOrderWindow* window = Open("");
  ASSERT_NE(window, nullptr);
  FillRequiredHead(*window);
  auto* send_date = window->Find<QLineEdit>(QStringLiteral("发件时间编辑框"));
  const long long kept = CountRows("wxsj");
  for (const char* typed : {"2024-13-45 10:00", "明天", "2024-02-30"}) {
    send_date->setText(QString::fromUtf8(typed));
    dialogs.Message(ui::kAnswerOk, QStringLiteral("【发件日期】 信息日期格式错误！"));
    EXPECT_FALSE(window->SaveWorkOrder()) << typed;
    EXPECT_EQ(dialogs.Pending(), 0) << typed;
    EXPECT_EQ(CountRows("wxsj"), kept) << typed;
  }
  send_date->setText(QStringLiteral("2024-12-20 10:00"));
  ASSERT_TRUE(Saved(*window));
  EXPECT_EQ(SelectRow("select FJRQ from wxsj where ID = " + std::to_string(WorkOrderGlobals().last_saved_id))
                .Get("FJRQ"),
            "2024-12-20 10:00");
}

// ---- a new rework record starts its order here

class ReworkOrderTest : public WorkOrderSaveWindowTest {
 protected:
  static void SetUpTestSuite() {
    WorkOrderSaveWindowTest::SetUpTestSuite();
    if (!host_->problem().empty()) return;
    // The only acceptor (preselected), the source order with its technician, a rework category.
    const char* const statements[] = {
        "insert into ygsj (ID, BH, MC, YWY, XS) values (941, 'S41', '受理甲', '真', '假')",
        "insert into wxsj (ID, KID, NO, BH, ZH, SH, DWID, KHXM, GDDH, DQPP, PPID, DQLB, DQXH, JH1, BX, RQ) "
        "values "
        "(1501, '1', 1, 'WX1501', '0', '1', '701', '王五', '13800000001', '海尔', '0', '空调', 'KFR-35', "
        "'SN-15', "
        "'保内', '2024-01-02 10:00')",
        "insert into wxyg (DJID, YGID, WXYTC) values ('1501', '901', '5')",
        "insert into jcxx (LBBM, MC) values ('3020', '重复故障')",
    };
    SeedCompanyDatabase({std::begin(statements), std::end(statements)});
  }
  void SetUp() override {
    WorkOrderSaveWindowTest::SetUp();
    if (HasFatalFailure()) return;
    // Only the complaint windows the rework goes through: the other suites of this program open the
    // placeholders of the service area's windows (信息回访, 维修助手, ...) and read what they were handed.
    RegisterModuleFactory("2141", [](const ModuleEntry&) -> ui::Window* { return new ComplaintWindow(); });
    RegisterModuleFactory("2151", [](const ModuleEntry&) -> ui::Window* { return new ComplaintWindow(); });
    RegisterModuleFactory("2181",
                          [](const ModuleEntry&) -> ui::Window* { return new ComplaintListWindow(); });
  }
  void TearDown() override {
    // The other suites of this program meet the records' placeholders.
    for (const char* code : {"2141", "2151", "2181"}) RegisterModuleFactory(code, nullptr);
    SetWindowParam(kComplaintOrderParam, "");
    WorkOrderSaveWindowTest::TearDown();
  }

  // Opens a new rework for order 1501 from the list, fines the technician 20, and saves; `editor`
  // drives the work-order editor and `after` queues what follows it.
  void SaveNewRework(const std::function<void(WorkOrderWindow&)>& editor,
                     const std::function<void()>& after) {
    SetWindowParam(kComplaintOrderParam, "1501");
    bool shown = false;
    dialogs.ModalWindow(QStringLiteral("返修投诉"), [&](ui::Window& window) {
      shown = true;
      QPointer<ui::Window> alive(&window);
      EXPECT_EQ(ui::TextOf(&window, QStringLiteral("经手人组合框")).value_or(QString()),
                QStringLiteral("受理甲"));
      ASSERT_TRUE(ui::EditCell(*window.Find<ui::Grid>(QStringLiteral("服务人员高级表格")), 1, 4, "20"));
      ASSERT_TRUE(ui::Choose(&window, QStringLiteral("返修类别组合框"), QStringLiteral("重复故障")));
      dialogs.ModalWindow(QStringLiteral("维修安装工单"), [&](ui::Window& opened) {
        QPointer<ui::Window> open(&opened);
        editor(dynamic_cast<WorkOrderWindow&>(opened));
        if (open && !open->IsFinished()) open->Destroy();
      });
      after();
      ASSERT_TRUE(ui::Click(&window, QStringLiteral("保存")));
      if (alive && !alive->IsFinished()) alive->Close();
    });
    ASSERT_TRUE(OpenModule("2151"));
    EXPECT_TRUE(shown);
    EXPECT_EQ(dialogs.Pending(), 0);
  }
  long long SaveReworkOrder(WorkOrderWindow& editor) {
    FillRequiredHead(editor);
    EXPECT_TRUE(editor.SaveWorkOrder());
    return WorkOrderGlobals().last_saved_id;
  }
  std::string Reworks() {
    return SelectRow("select group_concat(concat(XID, ':', CHMX) order by ID) as v from ts where WXID='1501'")
        .Get("v");
  }
};

TEST_F(ReworkOrderTest, ANewReworkStartsItsOrderFromTheSourceOrderAndKeepsItsId) {
  long long created = 0;
  SaveNewRework(
      [&](WorkOrderWindow& editor) {
        FieldPanel& head = editor.HeadPanel();
        EXPECT_EQ(Field(head, "DWID"), "王五");
        EXPECT_EQ(Field(head, "DQPP"), "海尔");
        EXPECT_EQ(Field(head, "JH1"), "SN-15");
        EXPECT_EQ(Field(head, "BH"), "[自动]");
        EXPECT_TRUE(editor.Find<QPlainTextEdit>(QStringLiteral("编辑框备注"))
                        ->toPlainText()
                        .endsWith(QStringLiteral("此单由WX1501返修")));
        created = SaveReworkOrder(editor);
      },
      [&] { dialogs.Message(ui::kAnswerOk, QStringLiteral("保存完毕！")); });
  ASSERT_GT(created, 1501);
  EXPECT_EQ(Reworks(), std::to_string(created) + ":20 ");
  const Row order = SelectRow("select KHXM, JH1, DQXH from wxsj where ID=" + std::to_string(created));
  EXPECT_EQ(order.Get("KHXM") + "|" + order.Get("JH1") + "|" + order.Get("DQXH"), "王五|SN-15|KFR-35");
  EXPECT_EQ(SelectRow("select concat(YGID, ':', JE, ':', TYPE) as v from ygjlcf where WXID=1501").Get("v"),
            "901:-20:3");
  EXPECT_EQ(WindowParam(kReworkRemarkParam), "")
      << "the remark serves the editor only while the record is open";
  ASSERT_TRUE(Sql("delete from ts where WXID='1501'"));
  ASSERT_TRUE(Sql("delete from ygjlcf where WXID=1501"));
}

TEST_F(ReworkOrderTest, AnEditorClosedUnsavedAsksAndYesSavesTheRecordWithoutAnOrder) {
  for (const int answer : {ui::kAnswerNo, ui::kAnswerYes}) {
    SaveNewRework([](WorkOrderWindow&) {},
                  [&] {
                    dialogs.Message(answer, QStringLiteral("返修新工单未保存，是否继续保存返修信息？"));
                    if (answer == ui::kAnswerYes)
                      dialogs.Message(ui::kAnswerOk, QStringLiteral("保存完毕！"));
                  });
    EXPECT_EQ(Reworks(), answer == ui::kAnswerYes ? ":20 " : "") << answer;
  }
  ASSERT_TRUE(Sql("delete from ts where WXID='1501'"));
  ASSERT_TRUE(Sql("delete from ygjlcf where WXID=1501"));
}

TEST_F(ReworkOrderTest, ARetryAfterARefusedSaveKeepsTheOrderTheEditorSaved) {
  const long long orders_before = CountRows("wxsj");
  long long created = 0;
  SetWindowParam(kComplaintOrderParam, "1501");
  dialogs.ModalWindow(QStringLiteral("返修投诉"), [&](ui::Window& window) {
    ASSERT_TRUE(ui::Choose(&window, QStringLiteral("返修类别组合框"), QStringLiteral("重复故障")));
    dialogs.ModalWindow(QStringLiteral("维修安装工单"), [&](ui::Window& opened) {
      QPointer<ui::Window> open(&opened);
      created = SaveReworkOrder(dynamic_cast<WorkOrderWindow&>(opened));
      if (open && !open->IsFinished()) open->Destroy();
      // The record's table is away while the record is saved: the host refuses it.
      EXPECT_TRUE(Sql("rename table ts to ts_away"));
    });
    dialogs.Message(ui::kAnswerOk);
    ASSERT_TRUE(ui::Click(&window, QStringLiteral("保存")));
    ASSERT_FALSE(window.IsFinished());
    EXPECT_TRUE(Sql("rename table ts_away to ts"));
    // No editor is queued: a second one would fail the test.
    dialogs.Message(ui::kAnswerOk, QStringLiteral("保存完毕！"));
    ASSERT_TRUE(ui::Click(&window, QStringLiteral("保存")));
  });
  ASSERT_TRUE(OpenModule("2151"));
  EXPECT_EQ(dialogs.Pending(), 0);
  ASSERT_GT(created, 0);
  EXPECT_EQ(Reworks(), std::to_string(created) + ": ");
  EXPECT_EQ(CountRows("wxsj"), orders_before + 1) << "one rework order";
  ASSERT_TRUE(Sql("delete from ts where WXID='1501'"));
}

TEST_F(ReworkOrderTest, AnOpenEditorIsClosedBeforeTheReworkOrderStarts) {
  // The tab bar keeps its strip and content for the rest of the program.
  static ui::Canvas strip;
  static QWidget content;
  GetTabBar().Attach(&strip, &content);
  QPointer<WorkOrderWindow> open = Open("");
  ASSERT_FALSE(open.isNull());
  GetTabBar().OpenWindow(open);
  ASSERT_EQ(GetTabBar().IndexOf(open), 1);
  bool closed_first = false;
  SaveNewRework([&](WorkOrderWindow&) { closed_first = open.isNull() || open->IsFinished(); },
                [&] { dialogs.Message(ui::kAnswerNo, QStringLiteral("返修新工单未保存")); });
  EXPECT_TRUE(closed_first);
  EXPECT_EQ(GetTabBar().TabCount(), 0);
}

}  // namespace
}  // namespace vz
