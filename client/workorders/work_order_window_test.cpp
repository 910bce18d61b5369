// The work-order editor offscreen against the built host and a fresh company database: a new order's
// defaults, a stored order with its lines, the failures that leave no window, the panels' layouts by
// the settings, the requests of the call and rework windows, the head's reactions and the totals.
#include "client/workorders/work_order_window.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTabWidget>

#include "client/documents/table_gateway.h"
#include "client/forms/field_panel.h"
#include "client/service/complaint_params.h"
#include "client/shell/date_texts.h"
#include "client/shell/document_router.h"
#include "client/shell/module_registry.h"
#include "client/shell/testing/desk_host.h"
#include "common/ini_file.h"
#include "platform/ui/canvas.h"
#include "platform/ui/grid.h"
#include "platform/ui/testing/window_test_fixture.h"

namespace vz {
namespace {

// Shared fixture for driving the editor the way the shell does. The suite setup seeds the company
// database once, each test logs in and resets the shared work-order state, and Open goes through
// the document router before the helpers read panels and grids back as text. The seeded rows are
// shared by the whole suite, so a test that alters one must restore it before it ends.
// WorkOrderGlobals() names the order that LoadWorkOrder reads, so tests set its id and then reload
// the same window.
class WorkOrderWindowTest : public testing_support::DeskHostTest<ui::WindowTest> {
 protected:
  static void SetUpTestSuite() {
    DeskHostTest::SetUpTestSuite();
    // Without a working host there is no database to fill, so seeding is skipped.
    if (!host_->problem().empty()) return;
    // Order 1001 ties the rows together: customer 701, brand 801, category 802, store 301, and one
    // part, technician and service line each, joined by DJID. Some values are odd on purpose: an
    // unreadable RQ, a negative quantity and amount, a second fee with a name alone, and a
    // trailing parameter name without a value. Order 1002 differs in ZH and has no lines and no
    // dispatch.
    const char* const statements[] = {
        "insert into khsj (ID, MC, LBBM, GDDH, YDDH, LXDZ) values (701, '王五', '1', '13800000001', "
        "'0571-1', "
        "'北京路1号')",
        "insert into dqpp (ID, MC) values (801, '海尔')",
        "insert into dqlb (ID, MC, DQCS) values (802, '空调', '电压|功率|制冷量')",
        "insert into dqxh (ID, BH, MC, PPID, LBID) values (803, 'KFR-35', 'KFR-35', '801', '802')",
        "insert into ygsj (ID, BH, MC) values (901, 'Y01', '李四')",
        "insert into pjsj (ID, BH, MC) values (601, 'P01', '压缩机')",
        "insert into fwxm (ID, BH, MC) values (501, 'F01', '上门费')",
        "insert into mdxx (ID, MC) values (301, '东门店')",
        "insert into wxsj (ID, KID, BH, ZH, SH, DWID, KHXM, GDDH, DQPP, PPID, DQLB, LBID, DQXH, JH1, ZDYG, "
        "HJFXX, DQCS, RQ, GJRQ, PDBMID, PDRQ, JCF, BZ, JCFJSLX) values (1001, '1', 'WX0001', '0', '1', "
        "'701', "
        "'王五', '13800000001', '海尔', '801', '空调', '802', 'KFR-35', 'SN-1', '管理员', "
        "'运费-20-厂家结算 杂费', '电压|220V|功率', 'gestern', '', '301', '2024-01-02 10:00', 0, '旧备注', "
        "'真')",
        "insert into wxsj (ID, KID, BH, ZH, SH, KHXM, RQ) values (1002, '1', 'AZ0001', '1', '1', '赵六', "
        "'2024-05-06 08:30')",
        "insert into wxmx (DJID, PJID, SL, DJ, JE, ZT, SM, JJRK) values ('1001', '601', -2, 15, -30, "
        "'用户结算', '-坏件', '真')",
        "insert into wxyg (DJID, YGID, WXYTC, WXYQTTC) values ('1001', '901', '5', '1')",
        "insert into wxfwxm (DJID, FWID, FWJE, JSLX, BZ) values ('1001', '501', '40', '厂家结算', '按次')",
    };
    SeedCompanyDatabase({std::begin(statements), std::end(statements)});
  }

  void SetUp() override {
    DeskHostTest::SetUp();
    // A fatal assertion returns just from the function it stands in, so the setup has to check
    // after each step before it uses what that step prepared.
    if (HasFatalFailure()) return;
    LogInAsAdministrator();
    if (HasFatalFailure()) return;
    RegisterWorkOrderWindows();
    // This state outlives the windows. Without the reset, the id, open request or audit state left
    // by one test would steer the next one's window.
    WorkOrderGlobals() = WorkOrderState();
    SetWindowParam("g_workOrderIntakeParam", "");
  }

  void TearDown() override {
    // Tests may leave their editor open or destroy it themselves, so the window is looked up again
    // here. It has to go before the base fixture takes down what it runs on.
    if (ui::Window* editor = OpenWorkOrderEditor()) editor->Destroy();
    DeskHostTest::TearDown();
  }

  // Uses a connection of its own instead of the session's. Returns false when either the
  // connection or the statement fails, so callers wrap it in ASSERT_TRUE.
  bool Sql(const std::string& sql) {
    MysqlConnection db;
    return host_->Connect(db) && db.Execute(sql);
  }

  // An empty id opens a new order. The result is null when opening left no editor, because a
  // dynamic_cast of null stays null; callers must check it before use.
  WorkOrderWindow* Open(const std::string& id, int install = 0) {
    OpenDocumentByKind("1", id, install);
    return dynamic_cast<WorkOrderWindow*>(OpenWorkOrderEditor());
  }

  // The text a field shows. A reference field also carries a hidden value, which Data below reads:
  // for order 1001, DWID shows 王五 here and holds 701 there.
  static std::string Field(FieldPanel& panel, std::string_view key) {
    return panel.GetFieldValue(panel.FindField(key));
  }
  static std::string Data(FieldPanel& panel, std::string_view key) {
    return panel.GetFieldData(panel.FindField(key));
  }
  static ui::Grid& GridOf(WorkOrderWindow& window, const char* name) {
    return *window.Find<ui::Grid>(QString::fromUtf8(name));
  }
  static std::string Cell(WorkOrderWindow& window, const char* grid, int row, int column) {
    return GridOf(window, grid).Text(row, column).toStdString();
  }
  static std::string Text(WorkOrderWindow& window, const char* name) {
    return window.Find<QLineEdit>(QString::fromUtf8(name))->text().toStdString();
  }
  // The grid column of a parts-grid key.
  static int PartColumn(WorkOrderWindow& window, const QString& title) {
    ui::Grid& grid = GridOf(window, "高级表格配件");
    // Looks the column up by its title in row 0, so the tests don't depend on the column order of
    // the parts layout.
    for (int column = 0; column < grid.ColumnCount(); ++column) {
      if (grid.Text(0, column) == title) return column;
    }
    // A miss lists the titles that do exist. ADD_FAILURE is used because a fatal assertion can't
    // stand in a function that returns a value; the test therefore runs on with -1.
    std::string titles;
    for (int column = 0; column < grid.ColumnCount(); ++column)
      titles += grid.Text(0, column).toStdString() + "|";
    ADD_FAILURE() << "no parts column " << title.toStdString() << " among " << titles;
    return -1;
  }
};

TEST_F(WorkOrderWindowTest, ANewOrderShowsItsDefaults) {
  WorkOrderWindow* window = Open("");
  ASSERT_NE(window, nullptr);
  FieldPanel& head = window->HeadPanel();
  EXPECT_EQ(Field(head, "BH"), "[自动]");
  EXPECT_EQ(Field(head, "HHZT"), "待修");
  // Sixteen characters is the length of a date with minutes, such as 2024-05-06 08:30. Just the
  // year is compared, since the minute may change between opening and checking.
  EXPECT_EQ(Field(head, "RQ").size(), 16u);
  EXPECT_EQ(Field(head, "RQ").substr(0, 4), std::to_string(LocalNow().year));
  // The default customer is not among the seeded rows, so the expected id and name are queried:
  // the lowest ID with this LBBM.
  const Row customer = session_->data_service().SelectRow(
      "select ID,MC from khsj where LBBM ='-10000000' order by ID LIMIT 0,1");
  EXPECT_EQ(Data(head, "DWID"), customer.Get("ID"));
  EXPECT_EQ(Field(head, "DWID"), customer.Get("MC"));
  EXPECT_EQ(Field(window->FootPanel(), "WGRQ"), "0000-00-00 00:00");
  EXPECT_EQ(window->HeadRow().Get("FJRQ"), "0000-00-00 00:00");
  EXPECT_EQ(Field(window->FinancePanel(), "YHHJ"), "0.00");
  EXPECT_EQ(Field(window->FinancePanel(), "CJHJ"), "0.00");
  // Two rows are the title row and one empty row for input. The technician grid below starts with
  // its title row alone.
  EXPECT_EQ(GridOf(*window, "高级表格配件").RowCount(), 2);
  EXPECT_EQ(GridOf(*window, "高级表格服务").RowCount(), 2);
  EXPECT_EQ(GridOf(*window, "高级表格其它费").RowCount(), 2);
  EXPECT_EQ(GridOf(*window, "高级表格维修员").RowCount(), 1);
  // The administrator is no salesman, and sees every store's orders.
  EXPECT_EQ(Data(head, "YGID"), "");
  EXPECT_EQ(WorkOrderGlobals().navigation_filter, " where KID ='1'");
  EXPECT_EQ(window->windowTitle(), QStringLiteral("维修安装工单"));
}

TEST_F(WorkOrderWindowTest, ANewOrderNamesTheOperatorAsSalesmanOnlyWhenHeIsAShownSalesman) {
  WorkOrderWindow* window = Open("");
  ASSERT_NE(window, nullptr);
  // The operator is named when YWY is 真 and XS is 假. A 真 in XS suppresses the name even for a
  // salesman.
  const struct {
    const char* ywy;
    const char* xs;
    bool named;
  } cases[] = {{"真", "假", true}, {"真", "真", false}, {"假", "假", false}};
  for (const auto& c : cases) {
    session_->current_staff.Set("ID", "901");
    session_->current_staff.Set("YWY", c.ywy);
    session_->current_staff.Set("XS", c.xs);
    // LoadWorkOrder takes its order from the shared id. Clearing it makes each pass build a new
    // order again in the same window, with the staff values just set.
    WorkOrderGlobals().id = "";
    window->LoadWorkOrder();
    EXPECT_EQ(Data(window->HeadPanel(), "YGID"), c.named ? "901" : "") << c.ywy << c.xs;
    // The session record was given an id and two flags but no name, so 李四 has to come from staff
    // row 901.
    EXPECT_EQ(Field(window->HeadPanel(), "YGID"), c.named ? "李四" : "") << c.ywy << c.xs;
  }
}

TEST_F(WorkOrderWindowTest, AStoredOrderShowsItsHeadLinesFeesAndParameters) {
  WorkOrderWindow* window = Open("1001");
  ASSERT_NE(window, nullptr);
  FieldPanel& head = window->HeadPanel();
  EXPECT_EQ(Field(head, "BH"), "WX0001");
  EXPECT_EQ(Field(head, "DWID"), "王五");
  EXPECT_EQ(Data(head, "DWID"), "701");
  EXPECT_EQ(Data(head, "DQLB"), "802");
  EXPECT_EQ(Data(head, "DQPP"), "801");
  // Unreadable dates show the empty date of their type, and the head record holds that text too.
  EXPECT_EQ(Field(head, "RQ"), "0000-00-00 00:00");
  EXPECT_EQ(window->HeadRow().Get("RQ"), "0000-00-00 00:00");
  EXPECT_EQ(Field(head, "GJRQ"), "0000-00-00");
  EXPECT_EQ(window->windowTitle(), QStringLiteral("维修单  制单:管理员"));
  // The flags come from the stored row: ZH 0 gives the install flag and SH 1 the audit state.
  EXPECT_EQ(WorkOrderGlobals().install_flag, "0");
  EXPECT_EQ(WorkOrderGlobals().audit_state, "1");

  // Row 0 holds the titles, so the first technician is in row 1. The last column checked is the
  // staff id behind the name.
  EXPECT_EQ(Cell(*window, "高级表格维修员", 1, 1), "李四");
  EXPECT_EQ(Cell(*window, "高级表格维修员", 1, 2), "5");
  EXPECT_EQ(Cell(*window, "高级表格维修员", 1, 4), "901");

  ui::Grid& parts = GridOf(*window, "高级表格配件");
  ASSERT_EQ(parts.RowCount(), 3);  // the line and the empty row after it
  // Quantity and amount are stored as -2 and -30 and shown with the sign turned, as 2 and 30.00.
  // The minus in the text 说明 is left as it is.
  EXPECT_EQ(parts.Text(1, PartColumn(*window, QStringLiteral("数量"))), QStringLiteral("2"));
  EXPECT_EQ(parts.Text(1, PartColumn(*window, QStringLiteral("金额"))), QStringLiteral("30.00"));
  EXPECT_EQ(parts.Text(1, PartColumn(*window, QStringLiteral("说明"))), QStringLiteral("-坏件"));
  EXPECT_TRUE(parts.IsChecked(1, PartColumn(*window, QStringLiteral("旧件"))));
  // The last column of the parts grid holds the part's id, and it stays blank in the empty input
  // row.
  EXPECT_EQ(parts.Text(1, parts.ColumnCount() - 1), QStringLiteral("601"));
  EXPECT_EQ(parts.Text(2, parts.ColumnCount() - 1), QString());

  EXPECT_EQ(Cell(*window, "高级表格服务", 1, 2), "上门费");
  EXPECT_EQ(Cell(*window, "高级表格服务", 1, 4), "40");
  EXPECT_EQ(Cell(*window, "高级表格服务", 1, 6), "501");
  EXPECT_EQ(GridOf(*window, "高级表格服务").RowCount(), 3);

  // HJFXX holds fees separated by spaces, each as name-amount-settlement. '运费-20-厂家结算 杂费' gives
  // two fees, the second without an amount; with the title row and the empty input row that makes
  // four rows.
  ui::Grid& fees = GridOf(*window, "高级表格其它费");
  ASSERT_EQ(fees.RowCount(), 4);
  EXPECT_EQ(fees.Text(1, 1), QStringLiteral("运费"));
  EXPECT_EQ(fees.Text(1, 3), QStringLiteral("厂家结算"));
  EXPECT_EQ(fees.Text(2, 1), QStringLiteral("杂费"));
  EXPECT_EQ(fees.Text(2, 2), QString());

  ui::Grid& params = GridOf(*window, "高级表格3");
  // The stored text '电压|220V|功率' is read as name and value in turn. 电压 gets 220V, while the last
  // name has no value and makes no row, which leaves the title row and one pair.
  ASSERT_EQ(params.RowCount(), 2);
  EXPECT_EQ(params.Text(1, 0), QStringLiteral("电压"));
  EXPECT_EQ(params.Text(1, 1), QStringLiteral("220V"));

  EXPECT_EQ(window->Find<QPlainTextEdit>(QStringLiteral("编辑框备注"))->toPlainText(),
            QStringLiteral("旧备注"));
  EXPECT_TRUE(window->Find<QCheckBox>(QStringLiteral("选择框检查费结算方式"))->isChecked());
  // Services 40 (manufacturer), parts 30 (customer), fees 20 (manufacturer); check fee 0.
  EXPECT_EQ(Text(*window, "编辑框服务项目合计"), "40.00");
  EXPECT_EQ(Text(*window, "编辑框配件合计"), "30.00");
  EXPECT_EQ(Text(*window, "编辑框其它费合计"), "20.00");
  EXPECT_EQ(Field(window->FinancePanel(), "YHHJ"), "30.00");
  EXPECT_EQ(Field(window->FinancePanel(), "CJHJ"), "60.00");
}

TEST_F(WorkOrderWindowTest, AnInstallationOrderIsCaptionedSoWhateverWayItOpened) {
  // Install is passed as 0 although the stored order has ZH 1. The caption and the flag must
  // follow the stored row, not the argument.
  WorkOrderWindow* window = Open("1002", 0);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->windowTitle(), QStringLiteral("安装单"));
  EXPECT_EQ(WorkOrderGlobals().install_flag, "1");
  EXPECT_EQ(Field(window->HeadPanel(), "RQ"), "2024-05-06 08:30");
}

TEST_F(WorkOrderWindowTest, DispatchLabelsKeepTheirFirstText) {
  WorkOrderWindow* window = Open("1001");
  ASSERT_NE(window, nullptr);
  auto* tabs = window->Find<QTabWidget>(QStringLiteral("高级选择夹返馈"));
  auto* label = window->Find<QLabel>(QStringLiteral("标签派单"));
  // Switching to this tab is what fills the dispatch label. The tab widget signals a change just
  // when the index differs, hence the step back to tab 0 before the second visit.
  tabs->setCurrentIndex(5);
  EXPECT_EQ(label->text(), QStringLiteral("于：2024-01-02 10:00 派单到：东门店"));
  tabs->setCurrentIndex(0);
  // With the store renamed and another order loaded, a label that was filled again would show 西门店
  // or nothing. The unchanged text proves that the first one is kept.
  ASSERT_TRUE(Sql("update mdxx set MC = '西门店' where ID = 301"));
  WorkOrderGlobals().id = "1002";
  window->LoadWorkOrder();
  tabs->setCurrentIndex(5);
  EXPECT_EQ(label->text(), QStringLiteral("于：2024-01-02 10:00 派单到：东门店"));
  EXPECT_EQ(window->Find<QLabel>(QStringLiteral("标签接单"))->text(), QString());
  // The rows are shared by the suite, so the store gets its seeded name back.
  ASSERT_TRUE(Sql("update mdxx set MC = '东门店' where ID = 301"));
}

TEST_F(WorkOrderWindowTest, WithoutKindOrStepsNoWindowIsLeft) {
  // An empty name for kind 1 makes the kind count as missing.
  ASSERT_TRUE(Sql("update klb set MC = '' where ID = 1"));
  // The answer has to be queued before Open, because the message box appears while the window is
  // being opened. A pending count of 0 afterwards shows that the box really came up.
  dialogs.Message(ui::kAnswerOk, QStringLiteral("无此类单据"));
  EXPECT_EQ(Open(""), nullptr);
  ASSERT_TRUE(Sql("update klb set MC = '维修单' where ID = 1"));
  EXPECT_EQ(dialogs.Pending(), 0);

  // A stored layout of the kind without its steps.
  ASSERT_TRUE(
      Sql("insert into sysinfo (BH, MC, SZ) values ('wxsj', 'test', '{H:{BH:{c:\"维修单号\",w:150}}}')"));
  // The layout just stored has a head part H but no B part with steps, so the kind is found this
  // time and opening fails at a later stage.
  dialogs.Message(ui::kAnswerOk, QStringLiteral("未能正常获取步骤信息"));
  EXPECT_EQ(Open(""), nullptr);
  // Left in place, this layout would keep later tests from opening the editor.
  ASSERT_TRUE(Sql("delete from sysinfo where BH = 'wxsj' and MC = 'test'"));
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST_F(WorkOrderWindowTest, ChargeSettingMovesChargeFieldsAndTheCheckBoxBetweenPanels) {
  for (const bool in_feedback : {false, true}) {
    session_->settings().SetShowChargeInFeedback(in_feedback ? "真" : "假");
    WorkOrderWindow* window = Open("");
    ASSERT_NE(window, nullptr);
    for (const char* key : {"HJJE", "JCF"}) {
      // FindField gives a positive index for a field that exists and -1 for one that doesn't, so
      // the sign tells which panel holds the field.
      EXPECT_EQ(window->FootPanel().FindField(key) > 0, in_feedback) << key;
      EXPECT_EQ(window->FinancePanel().FindField(key) > 0, !in_feedback) << key;
    }
    EXPECT_EQ(window->Find<QCheckBox>(QStringLiteral("选择框检查费结算方式"))->parentWidget()->objectName(),
              in_feedback ? QStringLiteral("画板2") : QStringLiteral("画板财务"));
    // The setting is applied when a window is built, so the next pass needs a new one.
    window->Destroy();
  }
  // A stored layout that gives the feedback panel 收费金额 and 检查费 still loses them.
  ASSERT_TRUE(
      Sql("insert into sysinfo (BH, MC, SZ) values ('wxsj', 'test', "
          "'{B:{S1:{t:\"invoice\",d:\"o,i\",a:\"0\",l:\"\"}},H:{BH:{c:\"维修单号\","
          "w:150}},F:{HJJE:{c:\"收费金额\",w:150},JCF:{c:\"检查费\",w:150},CLJG:{c:\"处理结果\",w:300}},"
          "L:{MC:{c:\"货品名称\",w:150}},R:{SL:{c:\"数量\",w:60}}}')"));
  session_->settings().SetShowChargeInFeedback("假");
  WorkOrderWindow* window = Open("");
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->FootPanel().FindField("HJJE"), -1);
  EXPECT_EQ(window->FootPanel().FindField("JCF"), -1);
  // 处理结果 comes from the same stored layout. Its presence shows that the layout was used and that
  // just the two charge fields were taken out.
  EXPECT_GT(window->FootPanel().FindField("CLJG"), 0);
  ASSERT_TRUE(Sql("delete from sysinfo where BH = 'wxsj' and MC = 'test'"));
}

TEST_F(WorkOrderWindowTest, HeadColumnsComeFromTheWorkstationPerOrderKind) {
  // The fields on the first row of the head panel.
  const auto columns = [](WorkOrderWindow& window) {
    FieldPanel& head = window.HeadPanel();
    // A field's rectangle is text with four numbers, left and top first. For "10,40,150,24" the
    // part after the first comma is "40,150,24", and stoi stops at the next comma and returns 40.
    // A field without a rectangle gives -1.
    const auto top = [&head](int index) {
      const std::string rect = head.GetFieldRect(index);
      return rect.empty() ? -1 : std::stoi(rect.substr(rect.find(',') + 1));
    };
    int count = 0;
    // Field indexes start at 1. Fields with the same top as the first one share its row, so their
    // number is the column count.
    for (int i = 1; i <= head.GetFieldCount(); ++i) count += top(i) == top(1) ? 1 : 0;
    return count;
  };
  WorkOrderWindow* window = Open("");
  ASSERT_NE(window, nullptr);
  const int by_default = columns(*window);
  EXPECT_EQ(by_default, 5);
  window->Destroy();
  // The entry is written while no editor is open, since the layout is read on opening. Key 11
  // applies to the installation order opened next; the repair order after it keeps the default of
  // 5.
  ASSERT_TRUE(IniFile(folder_.File("sys.ini").string()).Write("单据头排列", "11", "3"));
  window = Open("", 1);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(columns(*window), 3);
  window->Destroy();
  window = Open("", 0);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(columns(*window), 5);
}

TEST_F(WorkOrderWindowTest, CallRequestsFillThePhoneOrTheCustomer) {
  // The text after the underscore decides the case: with a leading minus it is a phone number,
  // entered without the minus; a plain number, as in the second request below, is a customer id.
  SetWindowParam("g_workOrderIntakeParam", "来电wxsj_-0138000111");
  WorkOrderWindow* window = Open("");
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(Field(window->HeadPanel(), "GDDH"), "0138000111");
  EXPECT_EQ(window->HeadRow().Get("GDDH"), "0138000111");
  window->Destroy();
  // The request is used up by the first window, so a later opening doesn't repeat it.
  EXPECT_EQ(WorkOrderGlobals().open_request, "");

  SetWindowParam("g_workOrderIntakeParam", "来电wxsj_701");
  window = Open("");
  ASSERT_NE(window, nullptr);
  FieldPanel& head = window->HeadPanel();
  EXPECT_EQ(Field(head, "DWID"), "王五");
  EXPECT_EQ(Data(head, "DWID"), "701");
  EXPECT_EQ(Field(head, "GDDH"), "13800000001");
  EXPECT_EQ(Field(head, "LXDZ"), "北京路1号");

  // Picking a customer into 客户名称 fills its contact fields.
  window->LoadWorkOrder();
  const int customer = head.FindField("DWID");
  const QStringList cell = QString::fromStdString(head.GetFieldRect(customer)).split(QLatin1Char(','));
  ASSERT_EQ(cell.size(), 4);
  // OnHeadFieldPicked takes no argument and works on the active field. The test therefore clicks 5
  // pixels inside the customer cell to make it active, as an operator would.
  head.HitTest(cell[0].toInt() + 5, cell[1].toInt() + 5);
  ASSERT_EQ(head.GetActiveFieldKey(), "DWID");
  // Just the id is set, as the result of a pick; phone and address must then be fetched from
  // customer 701.
  head.SetFieldData(customer, "701");
  window->OnHeadFieldPicked();
  EXPECT_EQ(Field(head, "YDDH"), "0571-1");
  EXPECT_EQ(Field(head, "LXDZ"), "北京路1号");
}

TEST_F(WorkOrderWindowTest, AReworkRequestCopiesTheCustomerAndApplianceOfTheOrder) {
  // A rework request names the old order by its id, and the remark travels separately in a window
  // parameter.
  WorkOrderGlobals().open_request = "返修wxsj_1001";
  SetWindowParam(kReworkRemarkParam, "返修:压缩机");
  WorkOrderWindow* window = Open("");
  ASSERT_NE(window, nullptr);
  FieldPanel& head = window->HeadPanel();
  EXPECT_EQ(Field(head, "DWID"), "王五");
  EXPECT_EQ(Data(head, "DWID"), "701");
  EXPECT_EQ(Field(head, "DQPP"), "海尔");
  EXPECT_EQ(Data(head, "DQPP"), "801");
  EXPECT_EQ(Data(head, "DQLB"), "802");
  EXPECT_EQ(Field(head, "JH1"), "SN-1");
  // The number stays automatic: the window holds a new order with copied fields, not order 1001
  // itself.
  EXPECT_EQ(Field(head, "BH"), "[自动]");
  // The remark is the one passed with the request, not the 旧备注 stored with the old order.
  EXPECT_EQ(window->Find<QPlainTextEdit>(QStringLiteral("编辑框备注"))->toPlainText(),
            QStringLiteral("返修:压缩机"));
  EXPECT_EQ(WorkOrderGlobals().last_saved_id, 0);

  // Mode 0 leaves the appliance alone.
  WorkOrderGlobals().id = "";
  // Reloading as a new order clears the copied appliance. Otherwise the empty brand expected below
  // would prove nothing about the mode.
  window->LoadWorkOrder();
  window->CopyOrderFieldsToHead("1001", 0);
  EXPECT_EQ(Field(head, "GDDH"), "13800000001");
  EXPECT_EQ(Field(head, "DQPP"), "");
}

TEST_F(WorkOrderWindowTest, ModelAndCategoryFillTheHeadAndTheParameters) {
  WorkOrderWindow* window = Open("");
  ASSERT_NE(window, nullptr);
  FieldPanel& head = window->HeadPanel();
  // Model 803 refers to brand 801 and category 802, whose names and ids go into the head.
  window->FillBrandAndCategoryFromModel("803");
  EXPECT_EQ(Field(head, "DQPP"), "海尔");
  EXPECT_EQ(Data(head, "DQPP"), "801");
  EXPECT_EQ(Field(head, "DQLB"), "空调");
  // Fields already filled stay.
  head.SetFieldValue(head.FindField("DQPP"), "格力");
  head.SetFieldData(head.FindField("DQPP"), "5");
  window->FillBrandAndCategoryFromModel("803");
  EXPECT_EQ(Field(head, "DQPP"), "格力");
  window->FillBrandAndCategoryFromModel("803' or '1'='1");
  EXPECT_EQ(Field(head, "DQPP"), "格力");

  window->FillParameterGridFromCategory("802");
  ui::Grid& params = GridOf(*window, "高级表格3");
  // The category lists its parameters as 电压|功率|制冷量: three names without values, so three rows plus
  // the title row.
  ASSERT_EQ(params.RowCount(), 4);
  EXPECT_EQ(params.Text(3, 0), QStringLiteral("制冷量"));
  EXPECT_EQ(params.Text(3, 1), QString());
  // A category that isn't found clears the grid down to its title row instead of leaving the old
  // parameters.
  window->FillParameterGridFromCategory("0");
  EXPECT_EQ(params.RowCount(), 1);

  session_->settings().SetLinkItemsToBrand("真");
  session_->settings().SetLinkItemsToCategory("真");
  head.SetFieldData(head.FindField("DQLB"), "802");
  // The condition uses the hidden ids, so the brand is the 5 set above although the field shows
  // 格力. It starts with "and" because it is meant to be appended to an existing condition.
  EXPECT_EQ(window->FeedbackLookupConditionNow(), "and PPID='5'and LBID='802'");
}

TEST_F(WorkOrderWindowTest, TotalsFollowTheGridsAndTheCheckFeeBox) {
  WorkOrderWindow* window = Open("");
  ASSERT_NE(window, nullptr);
  ui::Grid& parts = GridOf(*window, "高级表格配件");
  const int quantity = PartColumn(*window, QStringLiteral("数量"));
  const int price = PartColumn(*window, QStringLiteral("单价"));
  parts.SetText(1, quantity, QStringLiteral("2"));
  parts.SetText(1, price, QStringLiteral("12.345"));
  parts.SetText(1, parts.ColumnCount() - 1, QStringLiteral("601"));
  FieldPanel& finance = window->FinancePanel();
  finance.SetFieldValue(finance.FindField("JCF"), "30");
  window->RecalculateWorkOrderTotals();
  // 2 × 12.345 = 24.69.
  EXPECT_EQ(parts.Text(1, PartColumn(*window, QStringLiteral("金额"))), QStringLiteral("24.69"));
  EXPECT_EQ(Text(*window, "编辑框配件合计"), "24.69");
  // Parts 24.69 plus the check fee of 30 make 54.69. With the box unchecked the customer owes the
  // whole sum.
  EXPECT_EQ(Field(finance, "HJJE"), "54.69");
  EXPECT_EQ(Field(finance, "YHHJ"), "54.69");

  auto* box = window->Find<QCheckBox>(QStringLiteral("选择框检查费结算方式"));
  // click() also emits the clicked signal, as a real mouse click does; setChecked() would change
  // the state without it.
  box->click();
  EXPECT_EQ(box->text(), QStringLiteral("厂家结算"));
  // The check fee moves to the manufacturer: 54.69 - 30 = 24.69 stays with the customer.
  EXPECT_EQ(Field(finance, "YHHJ"), "24.69");
  EXPECT_EQ(Field(finance, "CJHJ"), "30.00");

  // An audited order keeps every amount; only the caption toggles.
  WorkOrderGlobals().audit_state = "3";
  // A recalculation would turn this 99 into a total of 123.69, so the unchanged 54.69 below shows
  // that none took place.
  finance.SetFieldValue(finance.FindField("JCF"), "99");
  box->click();
  EXPECT_EQ(box->text(), QStringLiteral("用户结算"));
  EXPECT_EQ(Field(finance, "HJJE"), "54.69");
  EXPECT_EQ(Field(finance, "CJHJ"), "30.00");
}

TEST_F(WorkOrderWindowTest, TheFinanceBoxRecomputesOnceTheTimerFires) {
  WorkOrderWindow* window = Open("");
  ASSERT_NE(window, nullptr);
  FieldPanel& finance = window->FinancePanel();
  auto* edit = window->Find<QLineEdit>(QStringLiteral("编辑框财务"));
  // The operator is in 检查费 and types 12.
  const std::string rect = finance.GetFieldRect(finance.FindField("JCF"));
  // The rectangle text starts with left and top; 5 pixels are added to each so that the point lies
  // inside the cell.
  const int x = std::stoi(rect.substr(0, rect.find(','))) + 5;
  const int y = std::stoi(rect.substr(rect.find(',') + 1)) + 5;
  finance.HitTest(x, y);
  ASSERT_EQ(finance.GetActiveFieldKey(), "JCF");
  // setText() sends no key event, so the key handler is called by hand with the last digit typed.
  edit->setText(QStringLiteral("12"));
  window->OnFinanceEditKey('2');
  // The key handler leaves the total alone; the work is put off until the timer fires.
  EXPECT_EQ(Field(finance, "HJJE"), "0");
  // The timer is fired directly, so the test doesn't wait for its interval. It first takes the 12
  // from the edit box into 检查费 and then works out the totals.
  ASSERT_TRUE(ui::FireTimer(window, QStringLiteral("时钟1")));
  EXPECT_EQ(Field(finance, "JCF"), "12");
  EXPECT_EQ(Field(finance, "HJJE"), "12");
  EXPECT_EQ(Field(finance, "YHHJ"), "12.00");
}

}  // namespace
}  // namespace vz
