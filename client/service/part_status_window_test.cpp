// The parts status window offscreen against the built host and a fresh company database: the lines
// of the last 30 days and how they show, the menus by stored state, each step with its stock document
// and confirmation, rights, remark, deletion, a step refused from a stale menu, sorting and opening the
// order.
#include "client/service/part_status_window.h"

#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTime>

#include <algorithm>
#include <functional>

#include "client/documents/document_service.h"
#include "client/documents/parts_status.h"
#include "client/service/part_line_steps.h"
#include "client/service/part_status_controller.h"
#include "client/service/testing/service_window_test.h"
#include "client/shell/lookup_combos.h"
#include "client/shell/testing/desk_host.h"
#include "client/shell/testing/host_clock.h"
#include "common/text.h"
#include "platform/ui/controls.h"
#include "platform/ui/grid.h"
#include "platform/ui/hypertext.h"

namespace vz {
namespace {

using ui::kAnswerNo;
using ui::kAnswerOk;
using ui::kAnswerYes;

// A day before today, as the line dates are stored (a date without a clock).
std::string DaysBeforeNow(int days) {
  return QDate::currentDate().addDays(-days).toString(QStringLiteral("yyyy-MM-dd")).toStdString();
}

// One work order (KID 1) with the technician 赵师傅 on it.
std::vector<std::string> Order(int id, const std::string& completed = "") {
  const std::string order = std::to_string(id);
  return {"insert into wxsj (ID, KID, BH, KHXM, WXYXM, HJJE, RQ, WGRQ) values (" + order + ", '1', 'PS" +
              order + "', '客户" + order + "', '赵师傅', '50', '" + DaysBeforeNow(3) + "', '" + completed +
              "')",
          "insert into wxyg (DJID, YGID) values (" + order + ", '8951')"};
}

// A part line of the order, dated days ago.
std::string Line(int id, int order, int part, const std::string& sl, const std::string& xsl,
                 const std::string& state, int days = 2, const std::string& kind = "1") {
  return "insert into wxmx (ID, DJID, GDID, KID, PJID, SL, XSL, DJ, TDWID, RQ) values (" +
         std::to_string(id) + ", " + std::to_string(order) + ", " + std::to_string(order) + ", '" + kind +
         "', " + std::to_string(part) + ", '" + sl + "', '" + xsl + "', '30', '" + state + "', '" +
         DaysBeforeNow(days) + "')";
}

class PartStatusWindowTest : public testing_support::ServiceWindowTest {
 protected:
  static void SetUpTestSuite() {
    ServiceWindowTest::SetUpTestSuite();
    if (!host_->problem().empty()) return;
    std::vector<std::string> statements = {
        "insert into ygsj (ID, BH, MC, QXZID, XS) values (8951, 'PSY', '赵师傅', '真', '假')",
        "insert into kfsj (ID, BH, MC, SX1, SX2, XS) values (8701, 'PSK1', '配件仓', '0', '0', '假'), "
        "(8703, 'PSK3', '旧件仓', '0', '1', '假')",
        "insert into kfsj (ID, BH, MC, SX1, SX2, XS, SXYGID) values (8702, 'PSK2', '赵师傅库', '1', '0', "
        "'假', "
        "'8951')",
        "insert into khsj (ID, BH, MC) values (8301, 'PSD', '配件供应商')",
        "insert into kjkm (ID, BH, MC, XS) values (8401, '100177', '配件现金', '假')",
        "insert into pjsj (ID, BH, MC, PJCB) values (8601, 'B1', '压缩机', 'PA-1'), (8602, 'B2', '风扇', "
        "'PF-2'), "
        "(8603, 'B3', '电容', 'PC-3'), (8604, 'B4', '旧阀', 'PV-4'), (8605, 'B5', '滤网', 'PN-5')",
        "insert into pjkc (KFID, PJID, Qty, Price) values (8701, 8602, 10, 30), (8702, 8603, 5, 30), "
        "(8702, 8605, 5, 30)",
    };
    auto add = [&statements](const std::vector<std::string>& more) {
      statements.insert(statements.end(), more.begin(), more.end());
    };
    add(Order(9101));
    add(Order(9102, DaysBeforeNow(2) + " 05:30"));
    for (int order : {9111, 9112, 9113, 9114, 9115, 9116}) add(Order(order));
    add({Line(9201, 9101, 8601, "0", "-3", "1"), Line(9202, 9102, 8601, "2", "", "4"),
         Line(9203, 9101, 8601, "1", "", "1", 40), Line(9204, 9101, 8601, "1", "", "1", 2, "2"),
         // 9111: the application; 9112: lending; 9113: returns and the write-off.
         Line(9211, 9111, 8601, "", "-3", "1"), Line(9212, 9112, 8602, "", "-2", "1"),
         Line(9213, 9113, 8603, "1", "", "4"), Line(9214, 9113, 8604, "1", "", "4"),
         Line(9215, 9113, 8605, "", "-2", "4"),
         // 9114: the menus by state; 9115: rights, remark and deletion.
         Line(9221, 9114, 8601, "1", "", ""), Line(9222, 9114, 8601, "1", "", "2"),
         Line(9223, 9114, 8601, "1", "", "3"), Line(9224, 9114, 8601, "1", "", "4"),
         Line(9225, 9114, 8601, "1", "", "5"), Line(9226, 9114, 8601, "1", "", "6"),
         Line(9227, 9114, 8601, "1", "", "7"), Line(9231, 9115, 8601, "1", "", "1"),
         Line(9232, 9115, 8601, "1", "", "4"),
         // 9116: a menu left open while another desk moves the line on.
         Line(9241, 9116, 8601, "1", "", "1")});
    // 9117: two desks on one application; 9118: an audited order; 9119: a line that moved stock and took
    // over from its source line 9272, in the order's totals.
    for (int order : {9117, 9118, 9119}) add(Order(order));
    add({Line(9251, 9117, 8601, "", "-3", "1"), Line(9261, 9118, 8601, "1", "", "1"),
         Line(9271, 9119, 8602, "-2", "", "1"), Line(9272, 9119, 8602, "-2", "", "7"),
         "update wxsj set SH = '3' where ID = 9118",
         // Its money as its lines, its check fee of 20 and the manufacturer's service of 20 form it.
         "update wxsj set JCF = '20', HJJE = '100', YHHJ = '80', CJHJ = '20' where ID = 9119",
         "insert into wxfwxm (DJID, FWID, FWJE, JSLX) values (9119, 1, 20, '厂家结算')",
         "update wxmx set KFID = '8701', JE = '-60', TYDID = '9272', TYSL = '2', KCSL = '-2' where ID = 9271",
         "update wxmx set KFID = '8701', TYSL = '2' where ID = 9272"});
    // 9120: a deletion meeting another desk's change of the line, the order or the source line; 9121:
    // two desks applying different lines of one order.
    for (int order : {9120, 9121}) add(Order(order));
    // 9122: a line whose negative price takes off what the order charges.
    add(Order(9122));
    add({Line(9281, 9122, 8602, "-2", "", "1"),
         "update wxmx set KFID = '8701', DJ = '-15', JE = '30' where ID = 9281",
         "update wxsj set JCF = '130', HJJE = '100', YHHJ = '100' where ID = 9122"});
    add({Line(9291, 9121, 8601, "", "-3", "1"), Line(9292, 9121, 8602, "", "-2", "1"),
         Line(9293, 9121, 8603, "", "-1", "1")});
    // 9140 and 9141 (audited): a line in every state, for the table of steps.
    add(Order(9140));
    add(Order(9141));
    const char* marks[] = {"", "1", "2", "3", "4", "5", "6", "7"};
    for (int s = 0; s < 8; ++s) {
      add({Line(9501 + s, 9140, 8602, "-1", "", marks[s]), Line(9511 + s, 9141, 8602, "-1", "", marks[s])});
    }
    add({"update wxmx set KFID = '8701', JE = '-30', ZT = '用户结算' where ID between 9501 and 9518",
         "update wxsj set SH = '3', CLF = '240', YHHJ = '240' where ID = 9141"});
    // The 机器外观 the operator typed on the orders whose lines go through the steps.
    add({"update wxsj set JQWG = '外壳划痕' where ID in (9111, 9112, 9113)"});
    // The purchase of 9113, whose warehouse takes the returned new part.
    add(
        {"insert into wxsj (ID, KID, BH, NO, GDID, KFID, SH) values (9190, '2', 'PSJH', '1', '9113', '8701', "
         "'3')"});
    SeedCompanyDatabase(statements);
  }

  PartStatusWindow& OpenWindow() {
    window_ = Open<PartStatusWindow>();
    return *window_;
  }
  ui::Grid& Grid() { return *window_->Find<ui::Grid>(QStringLiteral("高级表格1")); }
  ui::BalloonTip& Balloon() { return *window_->Find<ui::BalloonTip>(QStringLiteral("气球提示框1")); }
  int RowOf(int line) {
    for (int row = 1; row < Grid().RowCount(); ++row)
      if (Grid().Text(row, kPartIdColumn).toInt() == line) return row;
    return -1;
  }
  std::string Cell(int line, int column) { return Grid().Text(RowOf(line), column).toStdString(); }
  // Moves onto the line's action cell; the menu's text.
  std::string Menu(int line) {
    EXPECT_TRUE(ClickCell(Grid(), RowOf(line), kPartActionColumn));
    EXPECT_TRUE(Balloon().isVisible());
    return Balloon().Box()->Hypertext().toStdString();
  }
  void RunStep(int line, const char* action) {
    (void)Menu(line);
    ASSERT_TRUE(ClickLink(*Balloon().Box(), QStringLiteral("wxmx_") + QString::fromUtf8(action)));
  }
  std::string Of(int line, const char* column) {
    return Value("select " + std::string(column) + " as v from wxmx where ID = " + std::to_string(line));
  }
  std::string Count(const std::string& from_where) {
    return Value("select count(*) as v from " + from_where);
  }
  double Stock(int warehouse, int part) {
    return LeadingNumber(Value("select Qty as v from pjkc where KFID = " + std::to_string(warehouse) +
                               " and PJID = " + std::to_string(part)));
  }
  void Confirm(std::function<void(ui::Window&)> choose) {
    dialogs.ModalWindow(QStringLiteral("货品物料过程确义"), [choose](ui::Window& window) {
      choose(window);
      ASSERT_TRUE(Click(&window, QStringLiteral("按钮确定")));
    });
  }

  PartStatusWindow* window_ = nullptr;
};

TEST_F(PartStatusWindowTest, OpeningListsTheLastThirtyDaysInAllStatesAndTheStateItemFilters) {
  OpenWindow();
  const auto* start = window_->Find<ui::DateBox>(QStringLiteral("日期框1"));
  const auto* end = window_->Find<ui::DateBox>(QStringLiteral("日期框2"));
  EXPECT_EQ(start->date().daysTo(end->date()), 30);
  EXPECT_GT(RowOf(9201), 0);
  EXPECT_GT(RowOf(9202), 0);
  EXPECT_EQ(RowOf(9203), -1);  // 40 days old
  EXPECT_EQ(RowOf(9204), -1);  // not a work-order line
  // A line without a taken quantity shows the pending one; the hours run from the line's day to now,
  // or to the completion.
  EXPECT_EQ(Cell(9201, 15), "-3");
  EXPECT_EQ(Cell(9201, 1), std::to_string(48 + QTime::currentTime().hour()) + "小时");
  EXPECT_EQ(Cell(9202, 15), "2");
  EXPECT_EQ(Cell(9202, 1), "5小时");
  EXPECT_EQ(Cell(9201, 2), "PS9101");
  EXPECT_EQ(Cell(9201, 13), "PA-1");
  EXPECT_EQ(Cell(9201, 19), "未申请");
  EXPECT_EQ(Cell(9202, 19), "员工借出");
  EXPECT_EQ(Cell(9201, kPartActionColumn), "操作");

  ASSERT_TRUE(Choose(window_, QStringLiteral("组合框状态"), QStringLiteral("员工借出")));
  ASSERT_TRUE(Click(window_, QStringLiteral("超级按钮配件状态搜索")));
  EXPECT_EQ(RowOf(9201), -1);
  EXPECT_GT(RowOf(9202), 0);
  for (int row = 1; row < Grid().RowCount(); ++row)
    EXPECT_EQ(Grid().Text(row, 19), QStringLiteral("员工借出"));
  // The blank item lists every state; a typed quote is only text.
  window_->Find<QComboBox>(QStringLiteral("组合框状态"))->setCurrentIndex(0);
  ASSERT_TRUE(Click(window_, QStringLiteral("超级按钮配件状态搜索")));
  EXPECT_GT(RowOf(9201), 0);
  EXPECT_GT(RowOf(9202), 0);
  ASSERT_TRUE(Type(window_, QStringLiteral("编辑框工单号"), QStringLiteral("PS9101' or '1'='1")));
  ASSERT_TRUE(Click(window_, QStringLiteral("超级按钮配件状态搜索")));
  EXPECT_EQ(Grid().RowCount(), 1);
  ASSERT_TRUE(Type(window_, QStringLiteral("编辑框工单号"), QStringLiteral("PS9101")));
  ASSERT_TRUE(Click(window_, QStringLiteral("超级按钮配件状态搜索")));
  EXPECT_EQ(Grid().RowCount(), 2);  // 9201 only: 9203 is too old, 9204 no work-order line
}

TEST_F(PartStatusWindowTest, TheMenuFollowsTheStoredState) {
  OpenWindow();
  const struct {
    int line;
    std::vector<std::string> events;
    bool waiting;
  } cases[] = {
      {9221, {"入库", "出库", "删除", "备注"}, false},
      {9222, {"备注"}, true},
      {9223, {"出库", "备注"}, false},
      {9224, {"退旧", "退新", "核销", "备注"}, false},
      {9225, {"备注"}, false},
      {9226, {"备注"}, false},
      {9227, {"备注"}, false},
  };
  static const QRegularExpression kEvent(QStringLiteral("event =wxmx_([^>]+)>"));
  for (const auto& c : cases) {
    const QString menu = QString::fromStdString(Menu(c.line));
    std::vector<std::string> events;
    for (const QRegularExpressionMatch& match : kEvent.globalMatch(menu))
      events.push_back(match.captured(1).toStdString());
    EXPECT_EQ(events, c.events) << c.line;
    EXPECT_EQ(menu.startsWith(QStringLiteral("等待签收入库中")), c.waiting) << c.line;
  }
}

// Every step from every state, on an order audited or not, through the desk's one step path: a step the
// state does not offer is refused as moved on; 退旧 and 核销, which change what the line adds, are refused
// on an audited order naming the audit (删除 asks first, then names it); the others reach their
// confirmation, cancelled here. None of them stores anything.
TEST_F(PartStatusWindowTest, EveryStepFromEveryStateOnAnOrderAuditedOrNot) {
  OpenWindow();
  const struct {
    const char* mark;
    std::vector<std::string> offered;
  } states[] = {{"", {"入库", "出库", "删除"}},
                {"1", {"入库", "出库", "删除"}},
                {"2", {}},
                {"3", {"出库"}},
                {"4", {"退新", "退旧", "核销"}},
                {"5", {}},
                {"6", {}},
                {"7", {}}};
  const std::string stored =
      "select group_concat(concat_ws('/', ID, SL, ifnull(XSL,''), JE, ifnull(KFID,''), ifnull(KCSL,''), "
      "ifnull(TDWID,''), ZT) order by ID) as v from wxmx where DJID in (9140, 9141)";
  const std::string heads =
      "select group_concat(concat_ws('/', ID, SH, CLF, HJJE, YHHJ) order by ID) as v from wxsj where ID in "
      "(9140, 9141) or GDID in ('9140', '9141')";
  const std::string lines_before = Value(stored);
  const std::string heads_before = Value(heads);
  const std::string stock_before =
      Value("select group_concat(concat_ws('/', KFID, PJID, Qty)) as v from pjkc");
  for (bool audited : {false, true}) {
    for (int s = 0; s < 8; ++s) {
      const int line = (audited ? 9511 : 9501) + s;
      for (const char* word : {"入库", "出库", "退新", "退旧", "核销", "删除"}) {
        SCOPED_TRACE(std::string(audited ? "audited" : "not audited") + ", state '" + states[s].mark + "', " +
                     word);
        const std::string step = word;
        const bool offered =
            std::find(states[s].offered.begin(), states[s].offered.end(), step) != states[s].offered.end();
        std::string expected;
        if (audited && (step == "退新" || step == "退旧" || step == "核销")) {
          expected = "工单已审核，不能" + step + "配件！";
        } else if (!offered) {
          expected = std::string(kPartLineMovedText);
        } else if (step == "删除") {
          dialogs.Message(audited ? kAnswerYes : kAnswerNo, QStringLiteral("您确定要删除选择的信息吗？"));
          if (audited) dialogs.Message(kAnswerOk, QStringLiteral("工单已审核，不能删除配件！"));
          expected = audited ? "" : std::string(kPartStepDeclinedText);
        } else {
          dialogs.ModalWindow(QStringLiteral("货品物料过程确义"), [](ui::Window& window) {
            ASSERT_TRUE(Click(&window, QStringLiteral("按钮取消")));
          });
          expected = std::string(kStepCancelledText);
        }
        const std::optional<PartLineStepResult> result =
            RunPartLineStep(word, audited ? 9141 : 9140, std::to_string(line), window_);
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(result->message, expected);
        EXPECT_FALSE(result->deleted);
        EXPECT_EQ(dialogs.Pending(), 0);
      }
    }
  }
  EXPECT_EQ(Value(stored), lines_before);
  EXPECT_EQ(Value(heads), heads_before);
  EXPECT_EQ(Value("select group_concat(concat_ws('/', KFID, PJID, Qty)) as v from pjkc"), stock_before);
}

TEST_F(PartStatusWindowTest, AnApplicationMakesThePurchaseAndTheCellWaitsForTheNextSearch) {
  OpenWindow();
  // A cancelled confirmation writes nothing.
  dialogs.ModalWindow(QStringLiteral("货品物料过程确义"),
                      [](ui::Window& window) { ASSERT_TRUE(Click(&window, QStringLiteral("按钮取消"))); });
  RunStep(9211, "入库");
  EXPECT_EQ(Of(9211, "TDWID"), "1");
  EXPECT_EQ(Count("wxsj where GDID = '9111'"), "0");

  Confirm([](ui::Window& window) {
    ASSERT_TRUE(Choose(&window, QStringLiteral("组合框1公司库"), QStringLiteral("配件仓")));
    ASSERT_TRUE(Choose(&window, QStringLiteral("组合框1帐户"), QStringLiteral("配件现金")));
    SelectComboItemById(Session().data_service(), "khsj",
                        *window.Find<QComboBox>(QStringLiteral("组合框1单位")), "8301");
  });
  RunStep(9211, "入库");
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(Of(9211, "TDWID"), "2");
  EXPECT_EQ(Of(9211, "S1"), Session().staff_name);
  EXPECT_EQ(Value("select KFID as v from wxsj where KID = '2' and GDID = '9111'"), "8701");
  const std::string kf = Value("select KF as v from wxsj where ID = 9111");
  EXPECT_NE(kf.find("申请 PA-1,压缩机,-3,30"), std::string::npos) << kf;
  EXPECT_EQ(Value("select JQWG as v from wxsj where ID = 9111"), "外壳划痕")
      << "the parts state overwrote 机器外观";
  // The row keeps its caption until the next search; the menu reads the stored state.
  EXPECT_EQ(Cell(9211, 19), "未申请");
  EXPECT_TRUE(QString::fromStdString(Menu(9211)).startsWith(QStringLiteral("等待签收入库中")));
  ASSERT_TRUE(Click(window_, QStringLiteral("超级按钮配件状态搜索")));
  EXPECT_EQ(Cell(9211, 19), "申请(未入库)");
}

// With 启用服务器时间 an application stamps the line, its purchase with its lines and postings, the audit
// and the order's note from one reading of the host's clock: a host at 23:55 of a day that is not the
// workstation's gives that day and that time of day to each.
TEST_F(PartStatusWindowTest, WithServerTimeAnApplicationStampsTheHostsDateAndTime) {
  Sql(Order(9131));
  Sql({Line(9311, 9131, 8601, "", "-3", "1")});
  OpenWindow();
  Session().settings().SetUseServerTime("真");
  ASSERT_TRUE(testing_support::PinHostClock(*host_, Session().data_client(), "2031-06-15 23:55:07"));
  Confirm([](ui::Window& window) {
    ASSERT_TRUE(Choose(&window, QStringLiteral("组合框1公司库"), QStringLiteral("配件仓")));
    ASSERT_TRUE(Choose(&window, QStringLiteral("组合框1帐户"), QStringLiteral("配件现金")));
    SelectComboItemById(Session().data_service(), "khsj",
                        *window.Find<QComboBox>(QStringLiteral("组合框1单位")), "8301");
  });
  RunStep(9311, "入库");
  EXPECT_EQ(dialogs.Pending(), 0);
  ASSERT_EQ(Of(9311, "TDWID"), "2");
  const std::string purchase = Value("select ID as v from wxsj where KID = '2' and GDID = '9131'");
  ASSERT_NE(purchase, "");
  // The part lines keep a day; the other stamps a day and a time of day.
  const std::string day = "2031-06-15", minute = "2031-06-15 23:55";
  const struct {
    const char* what;
    std::string sql;
    const std::string& stamp;
  } stamps[] = {
      {"the line's application", "select S2 as v from wxmx where ID = 9311", minute},
      {"the purchase", "select RQ as v from wxsj where ID = " + purchase, minute},
      {"the purchase's line", "select RQ as v from wxmx where DJID = " + purchase, day},
      {"its first posting", "select min(RQ) as v from djfygl where DJID = " + purchase, minute},
      {"its last posting", "select max(RQ) as v from djfygl where DJID = " + purchase, minute},
      {"its payment", "select RQ as v from sfkmx where DJID = " + purchase, minute},
      {"its audit", "select SHRQ as v from wxsj where ID = " + purchase, day},
  };
  for (const auto& stamp : stamps)
    EXPECT_EQ(Value(stamp.sql).substr(0, stamp.stamp.size()), stamp.stamp) << stamp.what;
  const std::string kf = Value("select KF as v from wxsj where ID = 9131");
  EXPECT_NE(kf.find("6-15申请 PA-1"), std::string::npos) << kf;

  testing_support::ReleaseHostClock(*host_);
  Session().settings().SetUseServerTime("假");
}

TEST_F(PartStatusWindowTest, AStepFromAMenuLeftOpenWhileTheLineMovedOnIsRefused) {
  OpenWindow();
  ASSERT_NE(Menu(9241).find("wxmx_入库"), std::string::npos);
  // Another desk applies for the part meanwhile.
  Sql({"update wxmx set TDWID = '2' where ID = 9241",
       "insert into wxsj (KID, BH, GDID, KFID) values ('2', 'PS-OTHER', '9116', '8701')"});
  dialogs.Message(kAnswerOk, QString::fromUtf8(kPartLineMovedText.data()));
  ASSERT_TRUE(ClickLink(*Balloon().Box(), QStringLiteral("wxmx_入库")));
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(Count("wxsj where GDID = '9116'"), "1") << "no second purchase";
  EXPECT_EQ(Of(9241, "TDWID"), "2");
}

TEST_F(PartStatusWindowTest, AFailedSearchShowsItsError) {
  OpenWindow();
  Sql({"rename table pjsj to pjsj_away"});
  dialogs.Message(kAnswerOk, QStringLiteral("pjsj"));
  EXPECT_TRUE(Click(window_, QStringLiteral("超级按钮配件状态搜索")));
  Sql({"rename table pjsj_away to pjsj"});
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(Grid().RowCount(), 1);
}

TEST_F(PartStatusWindowTest, LendingReturningAndWritingOffMakeTheirStockDocuments) {
  OpenWindow();
  Confirm([](ui::Window& window) {
    EXPECT_EQ(window.Find<QComboBox>(QStringLiteral("组合框2出库员工库"))->currentText(),
              QStringLiteral("赵师傅库"));
    ASSERT_TRUE(Choose(&window, QStringLiteral("组合框2出库公司库"), QStringLiteral("配件仓")));
  });
  RunStep(9212, "出库");
  EXPECT_EQ(Of(9212, "TDWID"), "4");
  EXPECT_EQ(Of(9212, "S5"), Session().staff_name);
  EXPECT_EQ(Count("wxsj where KID = '15' and GDID = '9112'"), "1");
  EXPECT_EQ(Value("select JQWG as v from wxsj where ID = 9112"), "外壳划痕")
      << "the parts state overwrote 机器外观";
  EXPECT_EQ(Stock(8702, 8602), 2);

  Confirm([](ui::Window& window) {
    EXPECT_EQ(window.Find<QComboBox>(QStringLiteral("组合框3入库公司库"))->currentText(),
              QStringLiteral("配件仓"));
  });
  RunStep(9213, "退新");
  EXPECT_EQ(Of(9213, "TDWID"), "5");
  EXPECT_EQ(Of(9213, "ifnull(ZT, '')"), "") << "the step is the line's TDWID; its payer stays";
  EXPECT_EQ(Count("wxsj where KID = '16' and GDID = '9113'"), "1");
  EXPECT_EQ(Value("select JQWG as v from wxsj where ID = 9113"), "外壳划痕")
      << "the parts state overwrote 机器外观";

  // The technician's warehouse holds no row of the old part: it still gives it up.
  Confirm([](ui::Window& window) {
    ASSERT_TRUE(Choose(&window, QStringLiteral("组合框4旧件库"), QStringLiteral("旧件仓")));
  });
  RunStep(9214, "退旧");
  EXPECT_EQ(Of(9214, "TDWID"), "6");
  EXPECT_EQ(Count("wxsj where KID = '37' and GDID = '9113'"), "1");
  EXPECT_EQ(Stock(8702, 8604), -1);
  // The line stands in the technician's warehouse, which gave the piece up: what an order's delete
  // gives back there.
  EXPECT_EQ(Of(9214, "concat(KFID, '/', SL, '/', KCSL)"), "8702/1/-1");
  EXPECT_EQ(Value("select JQWG as v from wxsj where ID = 9113"), "外壳划痕")
      << "the parts state overwrote 机器外观";

  Confirm([](ui::Window&) {});
  RunStep(9215, "核销");
  EXPECT_EQ(Of(9215, "TDWID"), "7");
  EXPECT_EQ(Of(9215, "ifnull(ZT, '')"), "") << "the step is the line's TDWID; its payer stays";
  EXPECT_EQ(Stock(8702, 8605), 3);
  EXPECT_EQ(LeadingNumber(Of(9215, "KCSL")), -2) << "the written-off pieces left its warehouse";
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST_F(PartStatusWindowTest, RightsRemarkAndDeletion) {
  OpenWindow();
  const Row administrator = session_->current_staff;
  session_->current_staff.Set("ID", "2");
  session_->current_staff.Set("QX", "");
  // The return of a new part asks for the rights of a new document of kind 5: the kind's and its add right.
  dialogs.Message(kAnswerOk, QStringLiteral("您无权操作此模块！"))
      .Message(kAnswerOk, QStringLiteral("您无权操作此模块！"));
  RunStep(9231, "入库");
  RunStep(9232, "退新");
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(Of(9231, "TDWID"), "1");
  EXPECT_EQ(Of(9232, "TDWID"), "4");
  session_->current_staff.Set("QX", "#9135=1#913501=1");
  dialogs.ModalWindow(QStringLiteral("货品物料过程确义"),
                      [](ui::Window& window) { ASSERT_TRUE(Click(&window, QStringLiteral("按钮取消"))); });
  RunStep(9232, "退新");
  EXPECT_EQ(dialogs.Pending(), 0);
  session_->current_staff = administrator;

  dialogs.ModalWindow(QStringLiteral("货品物料过程确义"), [](ui::Window& window) {
    window.Find<QLineEdit>(QStringLiteral("编辑框1"))->setText(QStringLiteral("客户自带"));
    ASSERT_TRUE(Click(&window, QStringLiteral("按钮确定")));
  });
  RunStep(9231, "备注");
  EXPECT_EQ(Of(9231, "SM"), "客户自带");
  EXPECT_EQ(Cell(9231, kPartNoteColumn), "客户自带");
  dialogs.ModalWindow(QStringLiteral("货品物料过程确义"), [](ui::Window& window) {
    window.Find<QLineEdit>(QStringLiteral("编辑框1"))->setText(QStringLiteral("不要"));
    ASSERT_TRUE(Click(&window, QStringLiteral("按钮取消")));
  });
  RunStep(9231, "备注");
  EXPECT_EQ(Of(9231, "SM"), "客户自带");
  EXPECT_EQ(Cell(9231, kPartNoteColumn), "客户自带");

  dialogs.Message(kAnswerNo, QStringLiteral("您确定要删除选择的信息吗？"));
  RunStep(9231, "删除");
  EXPECT_EQ(Of(9231, "ID"), "9231");
  EXPECT_GT(RowOf(9231), 0);
  dialogs.Message(kAnswerYes, QStringLiteral("您确定要删除选择的信息吗？"))
      .Message(kAnswerOk, QStringLiteral("删除成功！"));
  RunStep(9231, "删除");
  EXPECT_EQ(Of(9231, "ID"), "NULL");
  EXPECT_EQ(RowOf(9231), -1);
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST_F(PartStatusWindowTest, TwoDesksPastTheSameReadApplyForAPartOnce) {
  OpenWindow();
  testing_support::DeskFolder other_folder("other");
  const std::unique_ptr<DeskSession> other = testing_support::LogInSecondDesk(other_folder, *host_);
  ASSERT_NE(other, nullptr);
  // While this desk's confirmation is open, the other desk applies for the same part: it got past the
  // same read of the line.
  dialogs.ModalWindow(QStringLiteral("货品物料过程确义"), [&other](ui::Window& window) {
    DocumentService documents(other->data_client());
    documents.SetOperator({other->staff_id, "别台", other->store_id});
    PartsStatus theirs(
        documents, other->layouts(),
        [](const std::string&, const std::string&) {
          return std::optional<std::string>(R"({"KFID":"8701","ZHID":"8401","DWID":"8301"})");
        },
        false);
    EXPECT_EQ(theirs.MakeStockDocumentsFromLines(9117, "2", "9251",
                                                 "set TDWID = '2',S1='别台' where ID = '9251'", "别台申请"),
              "");
    ASSERT_TRUE(Choose(&window, QStringLiteral("组合框1公司库"), QStringLiteral("配件仓")));
    ASSERT_TRUE(Choose(&window, QStringLiteral("组合框1帐户"), QStringLiteral("配件现金")));
    SelectComboItemById(Session().data_service(), "khsj",
                        *window.Find<QComboBox>(QStringLiteral("组合框1单位")), "8301");
    ASSERT_TRUE(Click(&window, QStringLiteral("按钮确定")));
  });
  dialogs.Message(kAnswerOk, QString::fromUtf8(kPartLineMovedText.data()));
  RunStep(9251, "入库");
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(Count("wxsj where KID = '2' and GDID = '9117'"), "1") << "one purchase";
  EXPECT_EQ(Count("wxmx where KID = '2' and GDID = '9117' and PJID = '8601'"), "1") << "one purchase line";
  EXPECT_EQ(Of(9251, "S1"), "别台") << "the other desk's application stays";
  EXPECT_EQ(Value("select KF as v from wxsj where ID = 9117"), "别台申请");
  other->data_client().Disconnect();
}

TEST_F(PartStatusWindowTest, ADeletedLineTakesBackWhatItMovedAndALineOfAnAuditedOrderStays) {
  // The check fee typed, so the charged total gives up the line's amount.
  Session().settings().SetShowChargeInFeedback("假");
  OpenWindow();
  const double stock = Stock(8701, 8602);
  dialogs.Message(kAnswerYes, QStringLiteral("您确定要删除选择的信息吗？"))
      .Message(kAnswerOk, QString::fromUtf8(kAuditedLineDeleteText.data()));
  RunStep(9261, "删除");
  EXPECT_EQ(Of(9261, "ID"), "9261");

  dialogs.Message(kAnswerYes, QStringLiteral("您确定要删除选择的信息吗？"))
      .Message(kAnswerOk, QStringLiteral("删除成功！"));
  RunStep(9271, "删除");
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(Of(9271, "ID"), "NULL");
  EXPECT_EQ(Stock(8701, 8602), stock + 2) << "the two pieces it took are back";
  EXPECT_EQ(LeadingNumber(Of(9272, "TYSL")), 0) << "the source line is open again";
  EXPECT_EQ(LeadingNumber(Value("select HJJE as v from wxsj where ID = 9119")), 40);
  EXPECT_EQ(LeadingNumber(Value("select YHHJ as v from wxsj where ID = 9119")), 20);
  EXPECT_EQ(LeadingNumber(Value("select CJHJ as v from wxsj where ID = 9119")), 20)
      << "the customer settles it";
}

// Lines the order's save wrote, deleted from the parts status: each gives back what it moved and no
// more, and one that took its old part in (旧件入库) takes its intake line and the old-parts count with it.
// An intake line written before it named its order line is found by order, part, warehouse and quantity.
TEST_F(PartStatusWindowTest, ADeletedLineTakesItsOldPartIntakeAndGivesBackOnlyWhatItMoved) {
  Sql({"insert into wxsj (ID, KID, BH, KHXM, RQ, KFID, FPKFID) values (9123, '1', 'PS9123', '客户', '" +
           DaysBeforeNow(3) + "', '8701', '8703'), (9124, '1', 'PS9124', '客户', '" + DaysBeforeNow(3) +
           "', '8701', '8703')",
       "insert into pjkc (KFID, PJID, Qty, JJSL, Price) values (8701, 8604, 10, 0, 30), (8703, 8604, 0, 0, "
       "30)",
       // 9125: a line and its intake line stored before intake lines named their order lines, beside
       // another old part of the same kind taken in by quantity 3.
       "insert into wxsj (ID, KID, BH, RQ, KFID, FPKFID) values (9125, '1', 'PS9125', '" + DaysBeforeNow(3) +
           "', '8701', '8703'), (9126, '37', 'PSJJ', '" + DaysBeforeNow(3) + "', '8703', '')",
       "update wxsj set ZDYGID = '9125', SH = '3' where ID = 9126", Line(9395, 9125, 8604, "-1", "", "1"),
       "update wxmx set KFID = '8701', JJRK = '真', KCSL = '-1' where ID = 9395",
       "insert into wxmx (ID, DJID, KID, PJID, KFID, SL, KCSL, ZT, GDID) values (9396, 9126, '37', 8604, "
       "'8703', '3', '3', '旧件', '9125'), (9397, 9126, '37', 8604, '8703', '1', '1', '旧件', '9125')",
       "update pjkc set JJSL = 4 where KFID = 8703 and PJID = 8604"});
  DocumentService documents(Session().data_client());
  documents.SetOperator({Session().staff_id, Session().staff_name, Session().store_id});
  // A line saved by an order whose kind counts stock, with its old part taken in; another saved by one
  // whose kind does not, which moved nothing.
  auto save = [&](long long order, const char* quantity, const char* counts) {
    Row head = documents.GetHeadById(std::to_string(order));
    Row line;
    line.SetID(0);
    for (const auto& [column, value] :
         std::vector<std::pair<const char*, std::string>>{{"PJID", "8604"},
                                                          {"KFID", "8701"},
                                                          {"SL", quantity},
                                                          {"DJ", "30"},
                                                          {"KID", "1"},
                                                          {"TDWID", "1"},
                                                          {"JJRK", "真"},
                                                          {"GDID", std::to_string(order)},
                                                          {"RQ", DaysBeforeNow(2)}})
      line.Set(column, value);
    RowSet lines;
    lines.Append(line);
    DocumentTypeOptions options;
    options.SetOption("iq", counts);
    // As the editor shows the order: its head as stored, no lines yet.
    const RowSet none;
    EXPECT_EQ(documents.SaveDocument(head, lines, options, RowSet(), RowSet(), "", {},
                                     {.head = &head, .line_rows = &none, .stored_head = &head}),
              "");
    return LeadingInteger(Value("select ID as v from wxmx where DJID = " + std::to_string(order)));
  };
  const long long counted = save(9123, "-2", "1");
  const long long uncounted = save(9124, "-1", "0");
  ASSERT_EQ(Stock(8701, 8604), 8);
  ASSERT_EQ(LeadingNumber(Value("select JJSL as v from pjkc where KFID = 8703 and PJID = 8604")), 6);
  ASSERT_EQ(Count("wxmx where GDMXID = '" + std::to_string(counted) + "'"), "1");

  OpenWindow();
  const struct {
    const char* what;
    long long line;
    double stock, old_parts;  // afterwards
    std::string intake_left;  // the old-part intake lines left, of either order
  } cases[] = {
      {"a line that moved stock and took its old part in", counted, 10, 4, "9396 9397"},
      {"a line of a kind that counts no stock", uncounted, 10, 4, "9396 9397"},
      {"a line stored before its intake line named it", 9395, 11, 3, "9396"},
  };
  for (const auto& c : cases) {
    dialogs.Message(kAnswerYes, QStringLiteral("您确定要删除选择的信息吗？"))
        .Message(kAnswerOk, QStringLiteral("删除成功！"));
    RunStep(static_cast<int>(c.line), "删除");
    EXPECT_EQ(dialogs.Pending(), 0) << c.what;
    EXPECT_EQ(Count("wxmx where ID = " + std::to_string(c.line)), "0") << c.what;
    EXPECT_EQ(Stock(8701, 8604), c.stock) << c.what;
    EXPECT_EQ(LeadingNumber(Value("select JJSL as v from pjkc where KFID = 8703 and PJID = 8604")),
              c.old_parts)
        << c.what;
    std::string left;
    for (const char* id : {"9396", "9397"})
      if (Count(std::string("wxmx where ID = ") + id) == "1")
        left += (left.empty() ? "" : " ") + std::string(id);
    EXPECT_EQ(Count("wxmx where KID = '37' and GDID in ('9123', '9124')"), "0") << c.what;
    EXPECT_EQ(left, c.intake_left) << c.what;
  }
  // The intake whose only line went is gone with it; the one with a line left stays.
  EXPECT_EQ(Value("select group_concat(ID) as v from wxsj where KID = '37' and ZDYGID in ('9123', '9124', "
                  "'9125')"),
            "9126");
}

// The editor counts a line at its quantity times its signed price: a line priced below zero took its
// amount off the order, so deleting it puts the amount back.
TEST_F(PartStatusWindowTest, DeletingALineWithANegativePriceRaisesTheOrdersTotalsAsTheEditorWould) {
  Session().settings().SetShowChargeInFeedback("假");
  OpenWindow();
  dialogs.Message(kAnswerYes, QStringLiteral("您确定要删除选择的信息吗？"))
      .Message(kAnswerOk, QStringLiteral("删除成功！"));
  RunStep(9281, "删除");
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(Of(9281, "ID"), "NULL");
  EXPECT_EQ(LeadingNumber(Value("select HJJE as v from wxsj where ID = 9122")), 130);
  EXPECT_EQ(LeadingNumber(Value("select YHHJ as v from wxsj where ID = 9122")), 130);
}

// An order as the editor saves it: 1 × 1.005 stored in cents half away from zero (1.01) beside 2 × 3.333
// (6.67), its totals the sum of its lines. Deleting the first line in the parts status takes off what it
// stored, so the totals stay the sum of the line that remains.
TEST_F(PartStatusWindowTest, ADeletedLineTakesOffTheAmountItStoredSoTheTotalsStayTheSumOfTheLines) {
  Session().settings().SetShowChargeInFeedback("假");
  Sql(Order(9127));
  Sql({Line(9401, 9127, 8602, "-1", "", "1"), Line(9402, 9127, 8603, "-2", "", "1"),
       "update wxmx set DJ = '1.005', JE = '-1.01' where ID = 9401",
       "update wxmx set DJ = '3.333', JE = '-6.67' where ID = 9402",
       "update wxsj set CLF = '7.68', HJJE = '7.68', YHHJ = '7.68' where ID = 9127"});
  OpenWindow();
  dialogs.Message(kAnswerYes, QStringLiteral("您确定要删除选择的信息吗？"))
      .Message(kAnswerOk, QStringLiteral("删除成功！"));
  RunStep(9401, "删除");
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(Of(9401, "ID"), "NULL");
  for (const char* total : {"CLF", "HJJE", "YHHJ"})
    EXPECT_NEAR(LeadingNumber(Value("select " + std::string(total) + " as v from wxsj where ID = 9127")),
                6.67, 1e-9)
        << total;
}

// A deletion forms the order's money from what the order stores without the line, as the editor's save
// and the host's billsave form it: a head that was stale before is right after it.
TEST_F(PartStatusWindowTest, ADeletionOnAnOrderWhoseHeadWasStaleLeavesTheFormedHead) {
  Session().settings().SetShowChargeInFeedback("假");
  Sql(Order(9128));
  Sql({Line(9411, 9128, 8602, "-1", "", "1"), Line(9412, 9128, 8603, "-2", "", "1"),
       "update wxmx set DJ = '10', JE = '-10' where ID = 9411",
       "update wxmx set DJ = '10', JE = '-20' where ID = 9412",
       // None of it what the check fee of 5 and the lines form.
       "update wxsj set JCF = '5', CLF = '99', HJJE = '7', YHHJ = '3', CJHJ = '8' where ID = 9128"});
  OpenWindow();
  dialogs.Message(kAnswerYes, QStringLiteral("您确定要删除选择的信息吗？"))
      .Message(kAnswerOk, QStringLiteral("删除成功！"));
  RunStep(9411, "删除");
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(Of(9411, "ID"), "NULL");
  const struct {
    const char* column;
    double formed;
  } formed[] = {{"CLF", 20}, {"HJJE", 25}, {"JCF", 5}, {"YHHJ", 25}, {"CJHJ", 0}};
  for (const auto& f : formed)
    EXPECT_EQ(LeadingNumber(Value("select " + std::string(f.column) + " as v from wxsj where ID = 9128")),
              f.formed)
        << f.column;
}

// While the deletion's question is open another desk changes what the deletion gives back: the line's
// quantity and amount, the order's totals, the source line's taken-over quantity.
TEST_F(PartStatusWindowTest, ADeletionIsRefusedWhenAnotherDeskChangedWhatItGivesBack) {
  OpenWindow();
  const struct {
    const char* what;
    std::string meanwhile;
    std::string_view refusal;
    const char* check;  // a select of the other desk's value, which stays
    const char* kept;
  } cases[] = {
      {"the line's quantity", "update wxmx set SL = '-3', JE = '90' where ID = 9281", kPartLineMovedText,
       "select concat(cast(SL as signed), '/', cast(JE as signed)) as v from wxmx where ID = 9281", "-3/90"},
      {"the order's totals", "update wxsj set HJJE = '130', YHHJ = '130' where ID = 9120",
       kPartOrderChangedText,
       "select concat(cast(HJJE as signed), '/', cast(YHHJ as signed)) as v from wxsj where ID = 9120",
       "130/130"},
      {"the source line", "update wxmx set TYSL = '3' where ID = 9282", kPartLineMovedText,
       "select cast(TYSL as signed) as v from wxmx where ID = 9282", "3"},
  };
  for (const auto& c : cases) {
    Sql({"delete from wxmx where ID in (9281, 9282)",
         "update wxsj set HJJE = '100', YHHJ = '100', CJHJ = '0' where ID = 9120",
         Line(9281, 9120, 8602, "-2", "", "1"), Line(9282, 9120, 8602, "-2", "", "7"),
         "update wxmx set KFID = '8701', JE = '60', TYDID = '9282', TYSL = '2' where ID = 9281",
         "update wxmx set KFID = '8701', TYSL = '2' where ID = 9282"});
    ASSERT_TRUE(Click(window_, QStringLiteral("超级按钮配件状态搜索")));
    const double stock = Stock(8701, 8602);
    dialogs.Message(kAnswerYes, QStringLiteral("您确定要删除选择的信息吗？"), [&] { Sql({c.meanwhile}); })
        .Message(kAnswerOk, QString::fromUtf8(c.refusal.data()));
    RunStep(9281, "删除");
    EXPECT_EQ(dialogs.Pending(), 0) << c.what;
    EXPECT_EQ(Of(9281, "ID"), "9281") << c.what;
    EXPECT_EQ(Stock(8701, 8602), stock) << c.what;
    EXPECT_EQ(Value(c.check), c.kept) << c.what;
  }
}

// Two desks apply for different lines of one order: the purchase exists, and the other desk's
// application goes through while this desk's confirmation is open. This desk is refused rather than
// writing the purchase's total over; applied again, the total holds all three lines.
TEST_F(PartStatusWindowTest, TwoDesksApplyingLinesOfOneOrderLoseNoAmount) {
  OpenWindow();
  auto choose = [](ui::Window& window) {
    ASSERT_TRUE(Choose(&window, QStringLiteral("组合框1公司库"), QStringLiteral("配件仓")));
    ASSERT_TRUE(Choose(&window, QStringLiteral("组合框1帐户"), QStringLiteral("配件现金")));
    SelectComboItemById(Session().data_service(), "khsj",
                        *window.Find<QComboBox>(QStringLiteral("组合框1单位")), "8301");
  };
  Confirm(choose);
  RunStep(9291, "入库");
  ASSERT_EQ(dialogs.Pending(), 0);
  auto total = [this] {
    return LeadingNumber(Value("select HJJE as v from wxsj where KID = '2' and GDID = '9121'"));
  };
  auto money = [this] {
    return LeadingNumber(
        Value("select sum(JE) as v from sfkmx where DJID = (select ID from wxsj where KID = '2' "
              "and GDID = '9121')"));
  };
  ASSERT_EQ(total(), 90);

  testing_support::DeskFolder other_folder("other");
  const std::unique_ptr<DeskSession> other = testing_support::LogInSecondDesk(other_folder, *host_);
  ASSERT_NE(other, nullptr);
  dialogs.ModalWindow(QStringLiteral("货品物料过程确义"), [&other, &choose](ui::Window& window) {
    DocumentService documents(other->data_client());
    documents.SetOperator({other->staff_id, "别台", other->store_id});
    PartsStatus theirs(
        documents, other->layouts(),
        [](const std::string&, const std::string&) {
          return std::optional<std::string>(R"({"KFID":"8701","ZHID":"8401","DWID":"8301"})");
        },
        false);
    EXPECT_EQ(theirs.MakeStockDocumentsFromLines(9121, "2", "9293",
                                                 "set TDWID = '2',S1='别台' where ID = '9293'", "别台申请"),
              "");
    choose(window);
    ASSERT_TRUE(Click(&window, QStringLiteral("按钮确定")));
  });
  dialogs.Message(kAnswerOk, QString::fromUtf8(kPartOrderChangedText.data()));
  RunStep(9292, "入库");
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(total(), 120) << "the other desk's line is in the total";
  EXPECT_EQ(money(), total());
  EXPECT_EQ(Of(9292, "TDWID"), "1");
  EXPECT_EQ(Count("wxmx where KID = '2' and GDID = '9121' and PJID = '8602'"), "0");
  EXPECT_EQ(Value("select KF as v from wxsj where ID = 9121"), "别台申请");

  // Searched again, the application goes through on what is stored now.
  ASSERT_TRUE(Click(window_, QStringLiteral("超级按钮配件状态搜索")));
  Confirm(choose);
  RunStep(9292, "入库");
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(total(), 180);
  EXPECT_EQ(money(), 180);
  EXPECT_EQ(Of(9292, "TDWID"), "2");
  other->data_client().Disconnect();
}

ui::Window* RecordOpenedOrder(const ModuleEntry&) {
  SetWindowParam("opened order", WindowParam("g_workOrderIdParam"));
  return nullptr;
}

TEST_F(PartStatusWindowTest, TitleClicksSortAndADoubleClickOpensTheOrder) {
  OpenWindow();
  ASSERT_GT(Grid().RowCount(), 3);
  auto column = [this](int c) {
    std::vector<QString> texts;
    for (int row = 1; row < Grid().RowCount(); ++row) texts.push_back(Grid().Text(row, c));
    return texts;
  };
  const std::vector<QString> before = column(kPartIdColumn);
  ASSERT_TRUE(ClickCell(Grid(), 0, 0));
  EXPECT_EQ(column(kPartIdColumn), before);
  ASSERT_TRUE(ClickCell(Grid(), 0, 2));
  std::vector<QString> numbers = column(2);
  EXPECT_TRUE(std::is_sorted(numbers.begin(), numbers.end()));
  EXPECT_NE(numbers.front(), numbers.back());
  ASSERT_TRUE(ClickCell(Grid(), 0, 2));
  numbers = column(2);
  EXPECT_TRUE(std::is_sorted(numbers.rbegin(), numbers.rend()));

  RegisterModuleFactory("维修安装工单", &RecordOpenedOrder, true);
  SetWindowParam("opened order", "");
  ASSERT_TRUE(DoubleClickCell(Grid(), RowOf(9201), 3));
  EXPECT_EQ(WindowParam("opened order"), "9101");
}

}  // namespace
}  // namespace vz
