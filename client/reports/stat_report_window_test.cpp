// The twelve statistics report windows offscreen, against the built host and a fresh company database:
// opening from their codes and menu items, the first search, paging with the page total, the goods and
// service rows shown, the drill-downs through the tab bar with their rights and presets, the date
// column of the service-item report, a failed query, export and print.
#include "client/reports/stat_report_window.h"

#include <QLabel>

#include <QPointer>
#include <QTemporaryDir>

#include <ctime>
#include <map>

#include "client/forms/field_panel.h"
#include "client/reports/report_windows.h"
#include "client/reports/stat_report.h"
#include "client/shell/module_registry.h"
#include "client/shell/tab_bar.h"
#include "client/shell/testing/desk_host.h"
#include "client/shell/testing/workbook_cells.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "platform/ui/grid.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/qt_strings.h"
#include "platform/ui/testing/window_test_fixture.h"

namespace vz {
namespace {

// The main window's part in opening report windows: module tabs go into the desk's tab bar.
class StatTabHost : public ModuleHost {
 public:
  StatTabHost() {
    content_.resize(1200, 640);
    content_.show();
    GetTabBar().Attach(&strip_, &content_);
  }
  bool ActivateModuleTab(std::string_view code) override {
    const auto found = windows_.find(std::string(code));
    if (found == windows_.end() || !found->second || found->second->IsFinished()) return false;
    const int index = GetTabBar().IndexOf(found->second);
    if (index == 0) return false;
    GetTabBar().SetActiveTab(index);
    return true;
  }
  void OpenModuleTab(std::string_view code, ui::Window* window) override {
    windows_[std::string(code)] = window;
    GetTabBar().OpenWindow(window);
  }
  QWidget* ModuleOwner() override { return nullptr; }

 private:
  ui::Canvas strip_;
  QWidget content_;
  std::map<std::string, QPointer<ui::Window>> windows_;
};

std::string DaysAgo(int days) {
  const std::time_t now = std::time(nullptr) - std::time_t(days) * 24 * 3600;
  std::tm local{};
  localtime_r(&now, &local);
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &local);
  return text;
}

class StatReportWindowTest : public testing_support::DeskHostTest<ui::WindowTest> {
 protected:
  static void SetUpTestSuite() {
    DeskHostTest::SetUpTestSuite();
    SeedCompanyDatabase({
        "insert into pjsj (ID, BH, MC, XH, PJCB) values (8401, 'P-A', '压缩机', 'ASN98', 'CB-1'), "
        "(8402, 'P-B', '电容', 'C1', 'CB-2')",
        "insert into khsj (ID, BH, MC) values (8501, 'D01', '供应商甲')",
        "insert into fwxm (ID, BH, MC) values (8701, 'F01', '上门费'), (8702, 'F02', '检测费')",
        // A purchase, a work order (completed 40 days ago) and a sale of today; an old purchase.
        "insert into wxsj (ID, KID, BH, RQ, DWID, KHXM, LXDZ, XXLY, DJLX, WGRQ) values "
        "(9601, '2', 'JH-01', now(), '8501', '', '', '', '', ''), "
        "(9602, '1', 'WX-01', now(), '', '王先生', '文三路 90 号', '电话', '维修', "
        "date_format(now() - interval 40 day, '%Y-%m-%d')), "
        "(9603, '3', 'XS-01', now(), '8501', '', '', '', '', ''), "
        "(9604, '2', 'JH-OLD', now() - interval 60 day, '8501', '', '', '', '', '')",
        // Stored amounts that are not quantity × price (a line waiting for its shipment, an amount typed
        // without a price), so the detail shows which it lists.
        "insert into wxmx (ID, DJID, KID, PJID, SL, DJ, JE, RQ, KFID) values "
        "(7701, '9601', '2', '8401', 1, 12.5, '999', curdate(), '81'), "
        "(7702, '9602', '1', '8402', 1, 7.5, '', curdate(), '81'), "
        "(7703, '9603', '3', '8401', -2, 50, -100, curdate(), '81'), "
        "(7704, '9604', '2', '8401', 5, 1, 5, curdate() - interval 60 day, '81')",
        "insert into wxfwxm (ID, DJID, FWID, FWJE, JSLX, RQ) values "
        "(7801, '9602', '8701', '30', '保内', now()), (7802, '9602', '8702', '20', '保外', now())",
    });
  }
  void SetUp() override {
    if (!SetUpAsAdministrator()) return;
    RegisterReportWindows();
    host_window_ = std::make_unique<StatTabHost>();
    SetModuleHost(host_window_.get());
  }
  void TearDown() override {
    while (GetTabBar().TabCount() > 0) GetTabBar().RemoveTab(1);
    SetModuleHost(nullptr);
    host_window_.reset();
    DeskHostTest::TearDown();
  }
  void Rights(const char* rights) {
    session_->current_staff.SetID(9);
    session_->current_staff.Set("QX", rights);
  }
  // The open report window of a key.
  StatReportWindow* Report(std::string_view key) {
    for (int index = 1; index <= GetTabBar().TabCount(); ++index) {
      auto* window = qobject_cast<StatReportWindow*>(GetTabBar().WindowAt(index));
      if (window && !window->IsFinished() && window->ReportKey() == key) return window;
    }
    return nullptr;
  }
  StatReportWindow* OpenCode(const char* code, std::string_view key) {
    EXPECT_TRUE(OpenModule(code)) << code;
    return Report(key);
  }
  static ui::Grid& Grid(StatReportWindow& window) { return *window.Find<ui::Grid>(QStringLiteral("高级表格1")); }
  static QString Footer(StatReportWindow& window) {
    return window.Find<ui::HypertextBox>(QStringLiteral("简单超文本框1"))->Hypertext();
  }
  static std::string Field(StatReportWindow& window, std::string_view key) {
    FieldPanel& panel = window.SearchPanel();
    const int index = panel.FindField(key);
    return index >= 1 ? panel.GetFieldValue(index) : "<none>";
  }
  static void SetField(StatReportWindow& window, std::string_view key, const std::string& value,
                       const std::string& data = "") {
    FieldPanel& panel = window.SearchPanel();
    const int index = panel.FindField(key);
    ASSERT_GE(index, 1) << key;
    panel.SetFieldValue(index, value);
    panel.SetFieldData(index, data);
  }
  // A column of the grid's rows.
  static std::vector<std::string> Column(StatReportWindow& window, int column) {
    std::vector<std::string> cells;
    for (int row = 1; row < Grid(window).RowCount(); ++row) cells.push_back(Grid(window).Text(row, column).toStdString());
    return cells;
  }
  static int RowOf(StatReportWindow& window, int column, const char* text) {
    for (int row = 1; row < Grid(window).RowCount(); ++row)
      if (Grid(window).Text(row, column) == QString::fromUtf8(text)) return row;
    ADD_FAILURE() << "not listed: " << text;
    return 1;
  }

  std::unique_ptr<StatTabHost> host_window_;
};

TEST_F(StatReportWindowTest, EachWindowOpensFromItsCodeOrMenuItemWithTheLastThirtyDaysAndSearches) {
  const struct {
    const char* entry;
    bool menu;
    const char* key;
    const char* caption;
    int columns;
  } cases[] = {
      {"4117", false, "jhdhz", "采购汇总表", 9},
      {"4118", false, "jhdmx", "采购明细表", 13},
      {"4119", false, "xsdhz", "销售汇总表", 9},
      {"4120", false, "xsdmx", "销售明细表", 13},
      {"4122", false, "jjwlhz", "旧件汇总表", 9},
      {"4123", false, "jjwlmx", "旧件明细表", 13},
      {"4111", false, "hpwlhz", "货品物料往来汇总表", 9},
      {"4112", false, "hpwlmx", "货品物料往来明细表", 13},
      {"维修材料与备件汇总", true, "wxdhz", "维修材料与备件汇总窗口", 9},
      {"统计维修材料与备件明细表", true, "wxdmx", "统计维修材料与备件明细表", 13},
      {"4126", false, "wxfwtj", "维修服务项目统计", 5},
      {"维修服务项目明细统计", true, "wxfwmx", "维修服务项目明细统计", 8},
  };
  for (const auto& c : cases) {
    // Detail presets left by another test do not apply here.
    StatDetailPreset(c.key) = {};
    ASSERT_TRUE(c.menu ? OpenMenuWindow(c.entry) : OpenModule(c.entry)) << c.entry;
    StatReportWindow* window = Report(c.key);
    ASSERT_NE(window, nullptr) << c.entry;
    EXPECT_EQ(window->windowTitle(), QString::fromUtf8(c.caption));
    EXPECT_EQ(Grid(*window).ColumnCount(), c.columns) << c.key;
    EXPECT_EQ(Field(*window, "RQ"), DaysAgo(30)) << c.key;
    EXPECT_EQ(Field(*window, "RQ1"), DaysAgo(0)) << c.key;
    EXPECT_NE(window->Engine().page_state().GetSql().find(">= '" + DaysAgo(30) + "'"), std::string::npos) << c.key;
    EXPECT_TRUE(Footer(*window).contains(QStringLiteral("当前页合计金额："))) << c.key;
    // What the report counts stands under its grid.
    const auto* counts = window->findChild<QLabel*>(QStringLiteral("标签_统计口径"));
    ASSERT_NE(counts, nullptr) << c.key;
    EXPECT_FALSE(counts->text().isEmpty()) << c.key;
    EXPECT_EQ(counts->text(), QString::fromStdString(GetReportDefinition(c.key).counts_text)) << c.key;
    EXPECT_TRUE(counts->text().contains(QStringLiteral("不论审核"))) << c.key;
  }
  // The sales reports say where they differ from the business summary's sales revenue.
  EXPECT_TRUE(QString::fromStdString(GetReportDefinition("xsdhz").counts_text)
                  .contains(QStringLiteral("不减销售退货")));
  // Without the right, the refusal and no window.
  while (GetTabBar().TabCount() > 0) GetTabBar().RemoveTab(1);
  Rights("#0000=1#4117=0#");
  dialogs.Message(ui::kAnswerOk, Q(kModuleRefusedText));
  EXPECT_FALSE(OpenModule("4117"));
  EXPECT_EQ(Report("jhdhz"), nullptr);
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST_F(StatReportWindowTest, TheGoodsFlowDetailShowsWorkOrderLinesTheirProductAndPagesWithThePageTotal) {
  StatDetailPreset("hpwlmx") = {};
  StatReportWindow* window = OpenCode("4112", "hpwlmx");
  ASSERT_NE(window, nullptr);
  // 单号 column: the purchase, the work order and the sale of today, in line order; not the old one.
  EXPECT_EQ(Column(*window, 3), (std::vector<std::string>{"JH-01", "WX-01", "XS-01"}));
  EXPECT_EQ(Grid(*window).Text(RowOf(*window, 3, "JH-01"), 11).toDouble(), 999)
      << "the stored amount, not quantity × price";
  EXPECT_EQ(Grid(*window).ColumnWidth(2), 0) << "单据类型 is hidden";
  EXPECT_EQ(Column(*window, 2), (std::vector<std::string>{"", "", ""}));
  EXPECT_EQ(Column(*window, 0), (std::vector<std::string>{"", "", ""}));
  EXPECT_EQ(Column(*window, 12), (std::vector<std::string>{"9601", "9602", "9603"}));
  EXPECT_TRUE(Footer(*window).contains(QStringLiteral("当前页合计金额：899.00")))
      << Footer(*window).toStdString();

  // Two lines a page: 999 and 0 give the page total; page links of 0 or no number show page 1.
  session_->main_values.list_page_size = 2;
  ASSERT_TRUE(ui::Click(window, QStringLiteral("超级按钮统计_货品明细")));
  EXPECT_TRUE(Footer(*window).contains(QStringLiteral("当前页合计金额：999.00")))
      << Footer(*window).toStdString();
  auto& footer = *window->Find<ui::HypertextBox>(QStringLiteral("简单超文本框1"));
  ASSERT_TRUE(ui::ClickLink(footer, QStringLiteral("page:2")));
  EXPECT_EQ(Column(*window, 3), (std::vector<std::string>{"XS-01"}));
  for (const char* link : {"page:0", "page:", "page:x"}) {
    window->HandlePageLink(QString::fromUtf8(link));
    EXPECT_EQ(window->Engine().page_state().GetPage(), 1) << link;
    EXPECT_EQ(Column(*window, 3), (std::vector<std::string>{"JH-01", "WX-01"})) << link;
  }
  // A page link after the panel changed still pages the previous search; 统计 takes the change.
  SetField(*window, "RQ", DaysAgo(-5));
  window->HandlePageLink(QStringLiteral("page:2"));
  EXPECT_EQ(Column(*window, 3), (std::vector<std::string>{"XS-01"}));
  ASSERT_TRUE(ui::Click(window, QStringLiteral("超级按钮统计_货品明细")));
  EXPECT_EQ(Grid(*window).RowCount(), 1);
  session_->main_values.list_page_size = 100;
}

// A part typed by name, with nothing picked, is the part searched for; a name of none is said so and the
// rows shown stay.
TEST_F(StatReportWindowTest, APartTypedByNameFiltersByItOrIsSaidToNameNothing) {
  StatDetailPreset("hpwlmx") = {};
  StatReportWindow* window = OpenCode("4112", "hpwlmx");
  ASSERT_NE(window, nullptr);
  struct Case {
    const char* typed;
    QString refusal;
    std::vector<std::string> listed;  // 单号
  } const cases[] = {
      {"电容", {}, {"WX-01"}},
      {"无此件", QStringLiteral("【货品资料】 “无此件” 没有对应的记录，请从列表中选择！"), {"WX-01"}},
      {"", {}, {"JH-01", "WX-01", "XS-01"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    SetField(*window, "PJID", c.typed);
    if (!c.refusal.isEmpty()) dialogs.Message(ui::kAnswerOk, c.refusal);
    ASSERT_TRUE(ui::Click(window, QStringLiteral("超级按钮统计_货品明细")));
    EXPECT_EQ(dialogs.Pending(), 0);
    EXPECT_EQ(Column(*window, 3), c.listed);
  }
}

TEST_F(StatReportWindowTest, TheGoodsFlowSummaryTotalsEachPartWithAnEmptyModelColumn) {
  StatReportWindow* window = OpenCode("4111", "hpwlhz");
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(Column(*window, 1), (std::vector<std::string>{"P-A", "P-B"}));
  const int compressor = RowOf(*window, 1, "P-A");
  EXPECT_EQ(Grid(*window).Text(compressor, 6).toDouble(), -1);    // 1 - 2
  EXPECT_EQ(Grid(*window).Text(compressor, 7).toDouble(), 899);   // stored amounts summed
  EXPECT_EQ(Grid(*window).Text(compressor, 5), QString()) << "规格";
  EXPECT_EQ(Grid(*window).Text(compressor, 8), QStringLiteral("8401"));
  // The purchase summary leaves out the sale and the work order.
  StatReportWindow* purchases = OpenCode("4117", "jhdhz");
  ASSERT_NE(purchases, nullptr);
  EXPECT_EQ(Column(*purchases, 1), (std::vector<std::string>{"P-A"}));
  EXPECT_EQ(Column(*purchases, 6), (std::vector<std::string>{"1"}));
}

TEST_F(StatReportWindowTest, ADrillDownOpensTheDetailAnewWithThePanelDatesAndTheRowsPart) {
  StatReportWindow* summary = OpenCode("4111", "hpwlhz");
  ASSERT_NE(summary, nullptr);
  // Dates changed after the search are the ones passed on.
  SetField(*summary, "RQ", DaysAgo(3));
  ASSERT_TRUE(ui::DoubleClickCell(Grid(*summary), RowOf(*summary, 1, "P-A"), 1));
  QPointer<StatReportWindow> detail = Report("hpwlmx");
  ASSERT_FALSE(detail.isNull());
  EXPECT_EQ(GetTabBar().Caption(GetTabBar().Active()), QStringLiteral("货品物料往来明细表"));
  EXPECT_EQ(Field(*detail, "RQ"), DaysAgo(3));
  EXPECT_EQ(Field(*detail, "PJID"), "压缩机");
  EXPECT_EQ(Column(*detail, 3), (std::vector<std::string>{"JH-01", "XS-01"}));
  // The detail's lines add up to the summary row it was opened from.
  EXPECT_EQ(Grid(*summary).Text(RowOf(*summary, 1, "P-A"), 7).toDouble(), 899);
  EXPECT_EQ(Column(*detail, 11), (std::vector<std::string>{"999", "-100"}));
  EXPECT_TRUE(Footer(*detail).contains(QStringLiteral("当前页合计金额：899.00")))
      << Footer(*detail).toStdString();

  // A second drill-down closes the open detail and opens it with the new part.
  ASSERT_TRUE(ui::DoubleClickCell(Grid(*summary), RowOf(*summary, 1, "P-B"), 1));
  EXPECT_TRUE(detail.isNull() || detail->IsFinished());
  StatReportWindow* again = Report("hpwlmx");
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(Field(*again, "PJID"), "电容");
  EXPECT_EQ(Column(*again, 3), (std::vector<std::string>{"WX-01"}));

  // Opened from its code afterwards, the detail starts from that drill-down again.
  GetTabBar().CloseWindowTab(again);
  StatReportWindow* from_menu = OpenCode("4112", "hpwlmx");
  ASSERT_NE(from_menu, nullptr);
  EXPECT_EQ(Field(*from_menu, "RQ"), DaysAgo(3));
  EXPECT_EQ(Field(*from_menu, "PJID"), "电容");

  // The repair-material summary reaches its detail, which has no code of its own.
  ASSERT_TRUE(OpenMenuWindow("维修材料与备件汇总"));
  StatReportWindow* materials = Report("wxdhz");
  ASSERT_NE(materials, nullptr);
  ASSERT_TRUE(ui::DoubleClickCell(Grid(*materials), 1, 1));
  ASSERT_NE(Report("wxdmx"), nullptr);
  EXPECT_EQ(Column(*Report("wxdmx"), 3), (std::vector<std::string>{"WX-01"}));
}

TEST_F(StatReportWindowTest, ADrillDownNeedsTheDetailsRightAndARow) {
  Rights("#0000=1#4118=0#");
  StatReportWindow* summary = OpenCode("4117", "jhdhz");
  ASSERT_NE(summary, nullptr);
  ASSERT_EQ(Grid(*summary).RowCount(), 2);
  dialogs.Message(ui::kAnswerOk, Q(kModuleRefusedText));
  ASSERT_TRUE(ui::DoubleClickCell(Grid(*summary), 1, 1));
  EXPECT_EQ(Report("jhdmx"), nullptr);
  // The title row is no row to drill into.
  Grid(*summary).SetCurrentCell(0, 1);
  dialogs.Message(ui::kAnswerOk, Q(kStatChooseRowText));
  summary->OpenDetail();
  EXPECT_EQ(GetTabBar().TabCount(), 1);
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST_F(StatReportWindowTest, ADetailRowOpensItsDocumentAndAServiceDetailRowNothing) {
  StatDetailPreset("hpwlmx") = {};
  StatReportWindow* detail = OpenCode("4112", "hpwlmx");
  ASSERT_NE(detail, nullptr);
  SetWindowParam("g_goodsDocumentIdParam", "");
  dialogs.ModalWindow(QStringLiteral("单据"), [](ui::Window& window) { window.Destroy(); });
  ASSERT_TRUE(ui::DoubleClickCell(Grid(*detail), RowOf(*detail, 3, "JH-01"), 3));
  EXPECT_EQ(WindowParam("g_goodsDocumentIdParam"), "9601");
  EXPECT_EQ(WindowParam("g_goodsDocumentKindParam"), "2");

  // The service summary drills into its detail; a detail row leads nowhere.
  StatReportWindow* services = OpenCode("4126", "wxfwtj");
  ASSERT_NE(services, nullptr);
  EXPECT_EQ(Column(*services, 2), (std::vector<std::string>{"上门费", "检测费"}));
  EXPECT_TRUE(Footer(*services).contains(QStringLiteral("当前页合计金额：50.00")));
  ASSERT_TRUE(ui::DoubleClickCell(Grid(*services), RowOf(*services, 2, "上门费"), 1));
  StatReportWindow* lines = Report("wxfwmx");
  ASSERT_NE(lines, nullptr);
  EXPECT_EQ(Field(*lines, "FWID"), "上门费");
  EXPECT_EQ(Column(*lines, 1), (std::vector<std::string>{"王先生"}));
  EXPECT_EQ(Column(*lines, 6), (std::vector<std::string>{"30"}));
  const int tabs = GetTabBar().TabCount();
  ASSERT_TRUE(ui::DoubleClickCell(Grid(*lines), 1, 1));
  EXPECT_EQ(GetTabBar().TabCount(), tabs);
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST_F(StatReportWindowTest, TheDateColumnKeepsTheDatesEmptiesTheRestAndAppliesFromTheNextSearch) {
  StatReportWindow* window = OpenCode("4126", "wxfwtj");
  ASSERT_NE(window, nullptr);
  SetField(*window, "RQ", DaysAgo(50));
  SetField(*window, "JSLX", "保内");
  const std::string sql_before = window->Engine().page_state().GetSql();
  ASSERT_TRUE(ui::Click(window, QStringLiteral("超级按钮_日期选择")));
  auto& balloon = *window->Find<ui::BalloonTip>(QStringLiteral("气球提示框1"));
  ASSERT_TRUE(ui::ClickLink(*balloon.Box(), QStringLiteral("WGRQ")));
  FieldPanel& panel = window->SearchPanel();
  EXPECT_EQ(panel.GetFieldCaption(panel.FindField("RQ")), "完工日期");
  EXPECT_EQ(Field(*window, "RQ"), DaysAgo(50));
  EXPECT_EQ(Field(*window, "RQ1"), DaysAgo(0));
  EXPECT_EQ(Field(*window, "JSLX"), "");
  EXPECT_EQ(window->Engine().page_state().GetSql(), sql_before) << "no search yet";
  // The work order was completed 40 days ago: inside 50 days, outside 30.
  ASSERT_TRUE(ui::Click(window, QStringLiteral("超级按钮统计_维修服务")));
  EXPECT_EQ(Column(*window, 2), (std::vector<std::string>{"上门费", "检测费"}));
  SetField(*window, "RQ", DaysAgo(30));
  ASSERT_TRUE(ui::Click(window, QStringLiteral("超级按钮统计_维修服务")));
  EXPECT_EQ(Grid(*window).RowCount(), 1);
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST_F(StatReportWindowTest, AFailedQueryShowsTheErrorWithTheGridAtItsTitleRow) {
  StatReportWindow* window = OpenCode("4126", "wxfwtj");
  ASSERT_NE(window, nullptr);
  ASSERT_GT(Grid(*window).RowCount(), 1);
  window->SetDateField(QStringLiteral("NOSUCHDATE"));
  dialogs.Message(ui::kAnswerOk, QStringLiteral("Unknown column"));
  window->Search();
  EXPECT_EQ(Grid(*window).RowCount(), 1);
  EXPECT_TRUE(Footer(*window).contains(QStringLiteral("当前页合计金额：0.00")));
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST_F(StatReportWindowTest, ExportWritesAWorkbookAndPrintOpensThePreview) {
  StatReportWindow* window = OpenCode("4122", "jjwlhz");
  ASSERT_NE(window, nullptr);
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("旧件汇总"));
  dialogs.SaveFile(path).Message(ui::kAnswerOk, QStringLiteral("导出已完成"));
  ASSERT_TRUE(ui::Click(window, QStringLiteral("超级按钮导出_旧件汇总")));
  const std::map<std::string, std::string> cells = testing_support::ReadWorkbook(path + QStringLiteral(".xlsx"));
  EXPECT_EQ(cells.count("B1"), 1u);
  if (cells.count("B1")) EXPECT_EQ(cells.at("B1"), "配件编号");
  dialogs.Preview(false);
  ASSERT_TRUE(ui::Click(window, QStringLiteral("超级按钮打印_旧件汇总")));
  // The service-item detail exports too.
  ASSERT_TRUE(OpenMenuWindow(kServiceItemDetailItem));
  StatReportWindow* lines = Report("wxfwmx");
  ASSERT_NE(lines, nullptr);
  const QString lines_path = folder.filePath(QStringLiteral("服务明细.xlsx"));
  dialogs.SaveFile(lines_path).Message(ui::kAnswerOk, QStringLiteral("导出已完成"));
  ASSERT_TRUE(ui::Click(lines, QStringLiteral("超级按钮导出服务项目明细")));
  EXPECT_FALSE(testing_support::ReadWorkbook(lines_path).empty());
  EXPECT_EQ(dialogs.Pending(), 0);
}

}  // namespace
}  // namespace vz
