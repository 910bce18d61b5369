// The commission entry window offscreen, against the built host and a fresh company database: the strip
// it keeps, the cells it opens, the ticks it refuses, what an edit and the batch amount write, and the
// column-template menu.
#include "client/workorders/commission_entry_window.h"

#include <QPointer>

#include <algorithm>

#include "client/shell/module_registry.h"
#include "client/shell/testing/desk_host.h"
#include "client/workorders/commission_entry_controller.h"
#include "client/workorders/order_list_controller.h"
#include "client/workorders/testing/order_rows.h"
#include "client/workorders/work_order_window.h"
#include "common/ini_file.h"
#include "platform/ui/controls.h"
#include "platform/ui/grid.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/qt_strings.h"
#include "platform/ui/testing/window_test_fixture.h"

namespace vz {
namespace {

// Drives the window through its own grid, buttons and menus, then reads the result from the
// database, so a test sees what was stored as well as what a cell shows. Message and input boxes
// are scripted in the dialogs queue before the action that raises them, and a non-zero Pending()
// at the end means an expected box did not come up.
class CommissionEntryWindowTest : public testing_support::DeskHostTest<ui::WindowTest> {
 protected:
  // The orders are chosen by how they react. 4501 has three technicians and is open to entry, 4502
  // has none, 4503 points through JSID at wage sheet 31, and 4504 has SH '3', which locks its
  // total. A new test can rely on these four differences.
  static void SetUpTestSuite() {
    DeskHostTest::SetUpTestSuite();
    if (!host_->problem().empty()) return;
    // This is SQL text, not a time: it is joined unquoted into the inserts, so the server works
    // out the date when each row is stored.
    const std::string now = "date_format(now(), '%Y-%m-%d %H:%i')";
    // Technicians are held twice: as space-separated names in wxsj.WXYXM and as one wxyg row per
    // person. The two must agree, so 4501 has three names and three rows, while 4502 has a single
    // blank and no row. The templates differ in width, six columns against two, and the second
    // lacks WXYXM, KF and HJJE.
    SeedCompanyDatabase({
        "insert into sysinfo (ID, BH, MC, SZ) values (4401, 'rp_templet_setting', '提成表', "
        "'{n:\"提成表\",H:{BH:{c:\"单号\",w:90},WXYXM:{c:\"维修员\",w:100},WXYTC:{c:\"维修员提成\",w:80},"
        "KF:{c:\"服务进度\",w:120},HJJE:{c:\"合计金额\",w:80},WXYQTTC:{c:\"其它提成\",w:80}}}'), "
        "(4402, 'rp_templet_setting', '简表', "
        "'{n:\"简表\",H:{BH:{c:\"单号\",w:90},WXYTC:{c:\"维修员提成\",w:80}}}')",
        "insert into wxsj (ID, KID, BH, ZH, SH, JSID, HHZT, RQ, WXYXM, WXYTC, WXYQTTC, HJJE) values "
        "(4501, '1', 'WX4501', '0', '1', '', '在修', " +
            now +
            ", '张工 李工 赵工', '', '', 100), "
            "(4502, '1', 'WX4502', '0', '1', '', '待修', " +
            now +
            ", ' ', '', '', 50), "
            "(4503, '1', 'WX4503', '0', '1', '31', '已完工', " +
            now +
            ", '王工', '40', '', 80), "
            "(4504, '1', 'WX4504', '0', '3', '', '已完工', " +
            now +
            ", '王工', '', '', 90), "
            // The wage sheet that settled 4503.
            "(31, '39', '202401', '0', '3', '', '', " +
            now + ", '', '', '', 0)",
        "insert into wxyg (DJID, YGID, WXYTC, WXYQTTC) values ('4501', '1', '', '1'), ('4501', '2', '', "
        "'1'), "
        "('4501', '3', '', '1'), ('4503', '1', '40', ''), ('4504', '1', '', '')",
    });
  }

  // An ASSERT in a called function returns from that function alone, hence the HasFatalFailure
  // check after both calls. The windows must be registered before Open() looks up their menu item.
  void SetUp() override {
    DeskHostTest::SetUp();
    if (HasFatalFailure()) return;
    LogInAsAdministrator();
    if (HasFatalFailure()) return;
    RegisterWorkOrderWindows();
    MysqlConnection db;
    // There is no where clause, so every ztk row gets the same XZ before a test starts.
    ASSERT_TRUE(host_->Connect(db) && db.Execute("update ztk set XZ = '假'")) << db.error();
    Template("提成表");
  }

  // The window goes first, while the session it reads from is still there. A window that was
  // already deleted has left the QPointer null and is skipped.
  void TearDown() override {
    if (window_) window_->Destroy();
    DeskHostTest::TearDown();
  }

  // Sets the column template a window opened afterwards starts with; the 3 at the end of the key
  // is the list's kind. It returns void because ASSERT_TRUE can be used in no other kind of
  // function.
  void Template(const char* name) {
    ASSERT_TRUE(IniFile(session_->sys_ini_path().string()).Write("列调整模板", "维修模板3", name));
  }
  CommissionEntryWindow& Open() {
    window_ = dynamic_cast<CommissionEntryWindow*>(OpenEntry(*FindModule(kCommissionEntryItem, true)));
    EXPECT_NE(window_, nullptr);
    return *window_;
  }
  ui::Grid& Grid() { return *window_->Find<ui::Grid>(QStringLiteral("高级表格1")); }
  int RowOf(const char* id) { return testing_support::OrderRow(Grid(), id); }
  // True means the cell accepted the typing, not that the order was written: a refused amount
  // still returns true and has to be checked through Head() or Lines(). False means the order is
  // not listed or the cell does not edit.
  bool Edit(const char* id, std::string_view key, const char* text) {
    const int row = RowOf(id);
    return row > 0 && ui::EditCell(Grid(), row, window_->ColumnOf(key), QString::fromUtf8(text));
  }
  // Reads the stored value, not the grid's. The column name serves both as SQL and as the key of
  // the returned row.
  std::string Head(const char* id, const char* column) {
    return session_->data_service().SelectRow(std::string("select ") + column + " from wxsj where ID = " + id).Get(column);
  }
  // Joins the technicians' commissions in the order their rows were added: three at 15 give
  // "15|15|15". One technician with a blank commission gives "", the same as an order with no
  // technicians.
  std::string Lines(const char* id) {
    const RowSet rows =
        session_->data_service().SelectRows(std::string("select WXYTC from wxyg where DJID = '") + id + "' order by ID");
    std::string joined;
    for (int i = 1; i <= rows.GetCount(); ++i) joined += (i > 1 ? "|" : "") + rows.GetItem(i).Get("WXYTC");
    return joined;
  }
  std::vector<int> TickedRows() {
    std::vector<int> ticked;
    // Row 0 is the heading, so the orders start at 1; the tick sits in column 0.
    for (int row = 1; row < Grid().RowCount(); ++row) {
      if (Grid().IsChecked(row, 0)) ticked.push_back(row);
    }
    return ticked;
  }

  QPointer<CommissionEntryWindow> window_;
};

TEST_F(CommissionEntryWindowTest, OnlyTheExportButtonsStayAndSettingsStandsBesideThem) {
  CommissionEntryWindow& window = Open();
  QStringList shown;
  ui::Button* last_export = nullptr;
  for (const QPointer<ui::Button>& button : window.Controller().GetToolbarButtons()) {
    if (!button || button->isHidden()) continue;
    shown << ui::Tag(button);
    if (ui::Tag(button) == QStringLiteral("导出_xl2")) last_export = button;
  }
  std::sort(shown.begin(), shown.end());
  EXPECT_EQ(shown, (QStringList{"print", "导出", "导出_xl2"}));
  ASSERT_NE(last_export, nullptr);
  auto* settings = window.Find<ui::Button>(QStringLiteral("超级按钮设置_提成输入"));
  // x() and y() count from the parent's corner, so the positions below can be compared only when
  // both buttons have the same parent.
  EXPECT_EQ(settings->parentWidget(), last_export->parentWidget());
  // A gap of 5 pixels: an export button at x 200 and 60 wide puts the settings button at 265.
  EXPECT_EQ(settings->x(), last_export->x() + last_export->width() + 5);
  EXPECT_EQ(settings->y(), last_export->y());
  EXPECT_EQ(settings->height(), last_export->height());
  EXPECT_FALSE(settings->isHidden());
}

TEST_F(CommissionEntryWindowTest, OnlyTheFourEntryColumnsEditAndEachWritesItsOrder) {
  CommissionEntryWindow& window = Open();
  EXPECT_FALSE(Edit("4501", "BH", "X"));
  EXPECT_FALSE(Edit("4501", "WXYXM", "X"));
  // The ticks take column 0, so the template's columns count from 1: BH 1, WXYXM 2, WXYTC 3, KF 4,
  // HJJE 5.
  EXPECT_EQ(window.ColumnOf("HJJE"), 5);

  ASSERT_TRUE(Edit("4501", "WXYTC", "15"));
  EXPECT_EQ(Head("4501", "WXYTC"), "15");
  // The amount is not shared out: all three technicians get the full 15, and the order's head
  // keeps 15 as well, not 45.
  EXPECT_EQ(Lines("4501"), "15|15|15");
  ASSERT_TRUE(Edit("4501", "WXYQTTC", "3.5"));
  EXPECT_EQ(Head("4501", "WXYQTTC"), "3.5");
  // The other commission goes to the head alone, so the three seeded '1' values in wxyg must
  // survive the edit.
  EXPECT_EQ(session_->data_service().SelectRow("select count(*) as N from wxyg where DJID = '4501' and WXYQTTC = '1'").Get("N"), "3");
  ASSERT_TRUE(Edit("4501", "KF", "已上门"));
  EXPECT_EQ(Head("4501", "KF"), "已上门");
  ASSERT_TRUE(Edit("4501", "HJJE", "120"));
  EXPECT_EQ(LeadingNumber(Head("4501", "HJJE")), 120);

  dialogs.Message(ui::kAnswerOk, Q(kAmountNotNumberText));
  ASSERT_TRUE(Edit("4501", "WXYTC", "十五"));
  EXPECT_EQ(Head("4501", "WXYTC"), "15");
  // After a refusal the cell goes back to the stored 15; otherwise the operator would see an
  // amount the order does not have.
  EXPECT_EQ(Grid().Text(RowOf("4501"), window.ColumnOf("WXYTC")), QStringLiteral("15"));
  dialogs.Message(ui::kAnswerOk, Q("工单 WX4503" + std::string(kWageSettledText)));
  ASSERT_TRUE(Edit("4503", "WXYTC", "60"));
  EXPECT_EQ(Lines("4503"), "40");
  EXPECT_EQ(Grid().Text(RowOf("4503"), window.ColumnOf("WXYTC")), QStringLiteral("40"));
  // The audit locks the total, not the commission: the batch test below writes 25 to this same
  // order.
  dialogs.Message(ui::kAnswerOk, Q("工单 WX4504" + std::string(kAuditedTotalText)));
  ASSERT_TRUE(Edit("4504", "HJJE", "1"));
  EXPECT_EQ(LeadingNumber(Head("4504", "HJJE")), 90);
  EXPECT_EQ(dialogs.Pending(), 0);
}

// The progress is stored as typed: its cell takes no more than wxsj.KF holds (100 characters).
TEST_F(CommissionEntryWindowTest, AProgressLongerThanItsColumnIsStoredAsShown) {
  CommissionEntryWindow& window = Open();
  // 120 copies of a character that takes three bytes in UTF-8, well past the limit whether
  // characters or bytes are counted.
  ASSERT_TRUE(Edit("4502", "KF", QString(120, QChar(0x8FDB)).toUtf8().constData()));
  const std::string shown = Grid().Text(RowOf("4502"), window.ColumnOf("KF")).toStdString();
  EXPECT_EQ(Head("4502", "KF"), shown);
  // Without this, a write that stored nothing and a cell that showed nothing would pass as equal.
  EXPECT_FALSE(shown.empty());
}

TEST_F(CommissionEntryWindowTest, ATickNeedsDispatchedTechnicians) {
  Open();
  ASSERT_TRUE(ui::ClickCell(Grid(), RowOf("4501"), 0));
  EXPECT_EQ(TickedRows(), (std::vector<int>{RowOf("4501")}));
  dialogs.Message(ui::kAnswerOk, Q(kNotDispatchedText));
  ASSERT_TRUE(ui::ClickCell(Grid(), RowOf("4502"), 0));
  // The refused tick is taken back, and the one already on 4501 stays. The single blank in 4502's
  // WXYXM counts as no technician.
  EXPECT_EQ(TickedRows(), (std::vector<int>{RowOf("4501")}));
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST_F(CommissionEntryWindowTest, TheBatchAmountGoesToEveryTickedOrder) {
  CommissionEntryWindow& window = Open();
  // Nothing ticked.
  dialogs.Input(QStringLiteral("20"), Q(kBatchAmountPrompt)).Message(ui::kAnswerOk, Q(kNoOrderChosenText));
  window.OnBatchAmount();
  // 0 and a cancelled box do nothing at all.
  ASSERT_TRUE(ui::ClickCell(Grid(), RowOf("4504"), 0));
  dialogs.Input(QStringLiteral("0")).Input(std::nullopt);
  // 4504 is ticked by now, so it is the amount, not a missing tick, that stops both calls.
  window.OnBatchAmount();
  window.OnBatchAmount();
  EXPECT_EQ(Lines("4504"), "");
  // An amount that is no number is refused naming the field, not dropped: nothing is written.
  const std::string head_before = Head("4504", "WXYTC");
  // "1,200", "12元" and "1O" (ending in a letter) start with digits, so reading just the leading
  // number would have stored 1, 12 and 1. The whole text has to be a number.
  for (const char* typed : {"1,200", "12元", "abc", "1O"}) {
    dialogs.Input(QString::fromUtf8(typed)).Message(ui::kAnswerOk, QStringLiteral("员工提成金额要为数字！"));
    window.OnBatchAmount();
    EXPECT_EQ(dialogs.Pending(), 0) << typed;
    EXPECT_EQ(Lines("4504"), "") << typed;
    EXPECT_EQ(Head("4504", "WXYTC"), head_before) << typed;
  }

  // A settled order in the batch stops it.
  ASSERT_TRUE(ui::ClickCell(Grid(), RowOf("4503"), 0));
  dialogs.Input(QStringLiteral("25")).Message(ui::kAnswerOk, Q("工单 WX4503" + std::string(kWageSettledText)));
  window.OnBatchAmount();
  // 4504 could have taken the amount by itself; it stays blank because the batch writes all its
  // orders or none.
  EXPECT_EQ(Lines("4504"), "");

  // A second click takes the tick off 4503. 4504 is still ticked, since the refused batches did
  // not search the list again.
  ASSERT_TRUE(ui::ClickCell(Grid(), RowOf("4503"), 0));
  ASSERT_TRUE(ui::ClickCell(Grid(), RowOf("4501"), 0));
  dialogs.Input(QStringLiteral("25")).Message(ui::kAnswerOk, Q(kBatchDoneText));
  ASSERT_TRUE(ui::TriggerMenuItem(&window, QStringLiteral("右键"), QStringLiteral("提成结算")));
  EXPECT_EQ(Head("4504", "WXYTC"), "25");
  EXPECT_EQ(Lines("4504"), "25");
  EXPECT_EQ(Lines("4501"), "25|25|25");
  EXPECT_EQ(Lines("4503"), "40");
  // The list was searched again: nothing stays ticked.
  EXPECT_TRUE(TickedRows().empty());
  EXPECT_EQ(dialogs.Pending(), 0);
}

// Another desk changes an order after the list was read: a cell's write holds what the list showed,
// not what is stored when it runs, so it is refused with the reason and the other desk's values stay.
// The order's other cells, and a second write of a cell this desk wrote itself, still go through; a
// search shows the stored values, which then write.
TEST_F(CommissionEntryWindowTest, ACellHoldsWhatTheListShowedAgainstAnotherDesksChange) {
  MysqlConnection db;
  ASSERT_TRUE(host_->Connect(db)) << db.error();
  // One order for each case below, so that one case's change cannot cause another's refusal. They
  // are inserted before Open(), because the list must have read them at their first values.
  for (int id = 4601; id <= 4605; ++id) {
    const std::string order = std::to_string(id);
    ASSERT_TRUE(db.Execute("insert into wxsj (ID, KID, BH, ZH, SH, JSID, HHZT, RQ, WXYXM, WXYTC, WXYQTTC, HJJE, "
                           "KF) values (" +
                           order + ", '1', 'WX" + order +
                           "', '0', '1', '', '在修', date_format(now(), '%Y-%m-%d %H:%i'), '张工 李工', '5', "
                           "'', 100, '')"))
        << db.error();
    ASSERT_TRUE(db.Execute("insert into wxyg (DJID, YGID, WXYTC, WXYQTTC) values ('" + order + "', '1', '5', ''), ('" +
                           order + "', '2', '5', '')"))
        << db.error();
  }
  CommissionEntryWindow& window = Open();
  // The statements in theirs go straight to the database, past the window. In the second case the
  // head still says 5 and one technician's row alone has moved, so comparing heads would miss it;
  // in the third, the number of technicians has changed.
  const struct {
    const char* what;
    const char* id;
    const char* key;
    std::vector<std::string> theirs;
    const char* column;  // the head column that keeps the other desk's value
    const char* kept;
    const char* lines;  // the technicians' commissions afterwards
  } cases[] = {
      {"the commission and its technicians",
       "4601",
       "WXYTC",
       {"update wxsj set WXYTC = '7' where ID = 4601", "update wxyg set WXYTC = '7' where DJID = '4601'"},
       "WXYTC",
       "7",
       "7|7"},
      {"one technician's commission only",
       "4602",
       "WXYTC",
       {"update wxyg set WXYTC = '8' where DJID = '4602' and YGID = '2'"},
       "WXYTC",
       "5",
       "5|8"},
      {"a technician added",
       "4603",
       "WXYTC",
       {"insert into wxyg (DJID, YGID, WXYTC, WXYQTTC) values ('4603', '3', '6', '')"},
       "WXYTC",
       "5",
       "5|5|6"},
      {"the total", "4604", "HJJE", {"update wxsj set HJJE = 130 where ID = 4604"}, "HJJE", "130", "5|5"},
      {"the progress", "4605", "KF", {"update wxsj set KF = '别台' where ID = 4605"}, "KF", "别台", "5|5"},
  };
  for (const auto& c : cases) {
    for (const std::string& statement : c.theirs) ASSERT_TRUE(db.Execute(statement)) << c.what << ": " << db.error();
    dialogs.Message(ui::kAnswerOk, Q("工单 WX" + std::string(c.id) + std::string(kCellMovedText)));
    ASSERT_TRUE(Edit(c.id, c.key, "9")) << c.what;
    EXPECT_EQ(dialogs.Pending(), 0) << c.what << ": refused with the reason";
    EXPECT_EQ(Head(c.id, c.column), c.kept) << c.what;
    EXPECT_EQ(Lines(c.id), c.lines) << c.what;
  }
  // The same order's cells nobody else changed, each written twice from this desk.
  for (const char* typed : {"110", "120"}) {
    // The total still writes although 4601's commission was moved, as a cell answers for its own
    // values. The second write succeeds because the first made 110 the shown value; held against
    // the old 100 it would be refused.
    ASSERT_TRUE(Edit("4601", "HJJE", typed));
    EXPECT_EQ(Head("4601", "HJJE"), typed);
  }
  for (const char* typed : {"11", "12"}) {
    ASSERT_TRUE(Edit("4604", "WXYTC", typed));
    EXPECT_EQ(Head("4604", "WXYTC"), typed);
    EXPECT_EQ(Lines("4604"), std::string(typed) + "|" + typed);
  }
  // After a search the list shows what the other desks stored, and that is what a write holds.
  window.OnSearch();
  // The search took in the uneven 5 and 8, so the write now matches what is stored and sets both
  // technicians to 9.
  ASSERT_TRUE(Edit("4602", "WXYTC", "9"));
  EXPECT_EQ(Head("4602", "WXYTC"), "9");
  EXPECT_EQ(Lines("4602"), "9|9");
  ASSERT_TRUE(Edit("4605", "KF", "已上门"));
  EXPECT_EQ(Head("4605", "KF"), "已上门");
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST_F(CommissionEntryWindowTest, ATemplateWithoutTechniciansWarnsAndRefusesEveryTick) {
  Template("简表");
  // Scripted before Open(), since the warning comes up while the window is opening.
  dialogs.Message(ui::kAnswerOk, Q(kNoTechnicianColumnText));
  CommissionEntryWindow& window = Open();
  EXPECT_EQ(window.ColumnOf("WXYXM"), -1);
  EXPECT_EQ(window.ColumnOf("HJJE"), -1);
  dialogs.Message(ui::kAnswerOk, Q(kTechnicianColumnUnknownText));
  // 4501 does have technicians, but without the WXYXM column the window cannot tell, so it refuses
  // the tick.
  ASSERT_TRUE(ui::ClickCell(Grid(), RowOf("4501"), 0));
  EXPECT_TRUE(TickedRows().empty());
  // The commission column still edits.
  ASSERT_TRUE(Edit("4502", "WXYTC", "7"));
  EXPECT_EQ(Head("4502", "WXYTC"), "7");
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST_F(CommissionEntryWindowTest, TheTemplateMenuChoosesTheListColumns) {
  CommissionEntryWindow& window = Open();
  ASSERT_TRUE(ui::Click(&window, QStringLiteral("超级按钮设置_提成输入")));
  auto* balloon = window.Find<ui::BalloonTip>(QStringLiteral("气球提示框1"));
  EXPECT_TRUE(balloon->isVisible());
  const QString menu = balloon->Box()->Hypertext();
  EXPECT_TRUE(menu.contains(QStringLiteral("msg=lpzmb_4401"))) << menu.toStdString();
  EXPECT_TRUE(menu.contains(QStringLiteral("msg=lpzmb_4402"))) << menu.toStdString();

  // Sends the link signal directly in place of a mouse click in the drawn menu; the number in it
  // is the template's ID in sysinfo.
  emit balloon->LinkClicked(QStringLiteral("lpzmb_4402"));
  EXPECT_EQ(IniFile(session_->sys_ini_path().string()).Read("列调整模板", "维修模板3"), "简表");
  EXPECT_EQ(window.ColumnOf("KF"), -1);
  const int commission = window.ColumnOf("WXYTC");
  EXPECT_EQ(commission, 2);
  // The commission has moved from column 3 to 2 with the new template. The open and locked cells
  // must follow the key, or the order number in column 1 could be typed over.
  EXPECT_FALSE(Grid().IsReadOnly(RowOf("4501"), commission));
  EXPECT_TRUE(Grid().IsReadOnly(RowOf("4501"), 1));
}

}  // namespace
}  // namespace vz
