// Installation orders from sales offscreen against the built host and a fresh company database: the
// pending lines, the keyword, splitting a line into order rows, refresh and removal questions, and the
// numbered orders generated in one batch or, refused, not at all.
#include "client/service/sales_install_window.h"

#include <QLineEdit>

#include <set>
#include <vector>

#include "client/documents/shipment_orders.h"
#include "client/service/sales_install_controller.h"
#include "client/service/testing/service_window_test.h"
#include "common/testing/refused_numbers.h"
#include "platform/ui/bars.h"
#include "platform/ui/grid.h"
#include "platform/ui/hypertext.h"

namespace vz {
namespace {

using ui::kAnswerNo;
using ui::kAnswerOk;
using ui::kAnswerYes;

// The values go into the statement unescaped, so only plain texts may be passed. An empty
// `install` makes a line that needs no installation.
std::string SaleLine(int id, int sale, int goods, const char* sl, const char* xsl, const char* install = "真") {
  return "insert into wxmx (ID, DJID, KID, PJID, SL, XSL, XAZ) values (" + std::to_string(id) + ", " +
         std::to_string(sale) + ", '4', " + std::to_string(goods) + ", '" + sl + "', '" + xsl + "', '" + install +
         "')";
}

class SalesInstallTest : public testing_support::ServiceWindowTest {
 protected:
  // The data is seeded once for all tests of the suite, so orders generated by one test are still
  // there for the next. That is why tests that generate orders use lines of their own.
  static void SetUpTestSuite() {
    ServiceWindowTest::SetUpTestSuite();
    // Without a working host there is nothing to seed; the base set-up has to run first because it
    // provides the host.
    if (!host_->problem().empty()) return;
    SeedCompanyDatabase({
        "insert into khsj (ID, BH, MC, GDDH, YDDH, LXDZ) values (8311, 'AZ1', '安装客户', '0571-1', '139-2', "
        "'青年路1号')",
        "insert into pjsj (ID, BH, MC, XH) values (8621, 'G1', '海尔', 'KFR-35'), (8622, 'G2', '美的', "
        "'KFR-26')",
        "insert into wxsj (ID, KID, BH, DWID, SHYG, KHXM, GDDH, YDDH, DQPP, LXDZ) values "
        "(9501, '4', 'XS9501', '8311', '管理员', '安装客户', '0571-1', '139-2', '海尔', '青年路1号'), "
        "(9502, '4', 'XS9502', '8311', '', '未审客户', '', '', '', ''), "
        "(9503, '4', 'XS9503', '8311', '管理员', '另一位', '021-555', '137-777', '松下', '长江路'), "
        "(9504, '4', 'XS9504', '8311', '管理员', '拒绝客户', '', '', '', ''), "
        "(9505, '4', 'XS9505', '8311', '管理员', '两台客户', '', '', '', '')",
        SaleLine(9601, 9501, 8621, "3", ""),
        SaleLine(9602, 9501, 8622, "3", ""),
        SaleLine(9603, 9501, 8621, "0", "-2"),
        SaleLine(9604, 9502, 8621, "1", ""),
        SaleLine(9605, 9501, 8621, "1", "", ""),
        SaleLine(9606, 9503, 8621, "1", ""),
        SaleLine(9607, 9503, 8622, "1", ""),
        SaleLine(9608, 9504, 8622, "1", ""),
        SaleLine(9609, 9505, 8622, "2", ""),
        "insert into khsj (ID, BH, MC) values (8312, 'AZ2', '别的客户'), (8313, 'AZ3', '同名客户'), "
        "(8314, 'AZ4', '同名客户')",
        "insert into wxsj (ID, KID, BH, DWID, SHYG, KHXM) values (9506, '4', 'XS9506', '8311', '管理员', "
        "'改名客户')",
        SaleLine(9620, 9506, 8621, "1", ""),
        SaleLine(9621, 9506, 8621, "1", ""),
        SaleLine(9622, 9506, 8621, "1", ""),
        SaleLine(9623, 9506, 8621, "1", ""),
    });
  }

  // Every helper below works on window_, so a test opens the window before using any of them.
  SalesInstallWindow& OpenWindow() {
    window_ = Open<SalesInstallWindow>();
    return *window_;
  }
  // The widgets are found by the object names the window's constructor gives them; renaming one
  // there breaks these lookups.
  ui::Grid& Pending() { return *window_->Find<ui::Grid>(QStringLiteral("高级表格1")); }
  ui::Grid& Prepared() { return *window_->Find<ui::Grid>(QStringLiteral("高级表格2")); }
  ui::BalloonTip& Balloon() { return *window_->Find<ui::BalloonTip>(QStringLiteral("气球提示框1")); }
  // Finds the row by the sold line's ID in column 12, starting below the headings. The result is
  // -1 when the line is not listed, which the tests use to prove absence.
  int RowOf(int line) {
    for (int row = 1; row < Pending().RowCount(); ++row)
      if (Pending().Text(row, 12).toInt() == line) return row;
    return -1;
  }
  std::set<int> Listed() {
    std::set<int> lines;
    for (int row = 1; row < Pending().RowCount(); ++row) lines.insert(Pending().Text(row, 12).toInt());
    return lines;
  }
  // Double-clicks the pending line, answering the count question with `count` when given.
  void Split(int line, std::optional<const char*> count) {
    // The answer is queued before the double click because the prompt opens during it. A line of
    // one unit raises no prompt, so it is split with std::nullopt.
    if (count) dialogs.Input(QString::fromUtf8(*count), QStringLiteral("请输入需要创建工单数量"));
    ASSERT_TRUE(DoubleClickCell(Pending(), RowOf(line), 2));
  }
  // Raises the toolbar's signal directly with the position of the generate button, so the handler
  // runs without a simulated mouse click.
  void Generate() { window_->Find<ui::ToolBar>(QStringLiteral("工具条1"))->ButtonClicked(SalesInstallWindow::kGenerate); }
  void Refresh() { ASSERT_TRUE(Click(window_, QStringLiteral("超级按钮1"))); }
  // Counts the rows of wxsj whose S1 names the line. `where` is appended as it stands and so has
  // to begin with " and".
  std::string Orders(int line, const std::string& where = "") {
    return Value("select count(*) as v from wxsj where S1 = '" + std::to_string(line) + "'" + where);
  }

  SalesInstallWindow* window_ = nullptr;
};

TEST_F(SalesInstallTest, PendingLinesAndTheKeywordGroup) {
  OpenWindow();
  auto* keyword = window_->Find<QLineEdit>(QStringLiteral("编辑框1"));
  EXPECT_EQ(keyword->text(), QStringLiteral("请输入:客户姓名，电话，地址，品牌"));
  EXPECT_EQ(keyword->palette().color(QPalette::Text), QColor(192, 192, 192));
  EXPECT_EQ(RowOf(9604), -1);  // not audited
  EXPECT_EQ(RowOf(9605), -1);  // needs no installation
  ASSERT_GT(RowOf(9603), 0);
  // SL is 0 here, so the shown quantity comes from XSL.
  EXPECT_EQ(Pending().Text(RowOf(9603), 4), QStringLiteral("2"));  // XSL -2, without its minus
  EXPECT_EQ(Pending().Text(RowOf(9603), 1), QStringLiteral("XS9501"));
  EXPECT_EQ(Pending().Text(RowOf(9603), 5), QStringLiteral("安装客户"));
  EXPECT_EQ(Pending().Text(RowOf(9603), 11), QStringLiteral("8311"));

  // Any one of name, telephones, brand and address finds the customer's lines.
  for (const char* typed : {"另一位", "021-555", "137-777", "松下", "长江路"}) {
    // All five texts belong to sale 9503 and each sits in a different field, so a field dropped
    // from the keyword group fails exactly one pass. No other test may leave an order for 9606 or
    // 9607, or the expected set shrinks.
    ASSERT_TRUE(Type(window_, QStringLiteral("编辑框1"), QString::fromUtf8(typed)));
    Refresh();
    EXPECT_EQ(Listed(), (std::set<int>{9606, 9607})) << typed;
  }
  // Escaped, the whole text is one keyword that no field contains. If its quote ended the literal,
  // the rest would be read as a condition that is true for every line.
  ASSERT_TRUE(Type(window_, QStringLiteral("编辑框1"), QStringLiteral("长江路' or '1'='1")));
  Refresh();
  EXPECT_TRUE(Listed().empty());
}

TEST_F(SalesInstallTest, ThreeUnitsBecomeThreeNumberedOrdersWithTheTypedShopAndDate) {
  OpenWindow();
  // Nothing prepared: the balloon says where to double-click.
  Generate();
  EXPECT_TRUE(Balloon().isVisible());
  EXPECT_EQ(Balloon().Box()->Hypertext(), QStringLiteral("请双击这里条目,使生成需安装信息！"));

  Split(9601, "3");
  EXPECT_EQ(RowOf(9601), -1);
  // The heading row plus three single units.
  ASSERT_EQ(Prepared().RowCount(), 4);
  for (int row = 1; row < 4; ++row) {
    EXPECT_EQ(Prepared().Text(row, 4), QStringLiteral("1"));
    EXPECT_EQ(Prepared().Text(row, 12), QStringLiteral("9601"));
  }
  // Only the second row is completed by hand, so exactly one of the three orders may carry the
  // shop and date, which the count further down confirms.
  ASSERT_TRUE(EditCell(Prepared(), 2, 9, QStringLiteral("国美青年店")));
  ASSERT_TRUE(EditCell(Prepared(), 2, 10, QStringLiteral("2026-01-05")));
  dialogs.Message(kAnswerYes, QStringLiteral("确定要生成安装单据吗？"));
  Generate();
  // No queued answer is left over, which proves that the question really appeared.
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(Prepared().RowCount(), 1);
  EXPECT_EQ(Balloon().Box()->Hypertext(), QStringLiteral("需安装 3 条信息已生成成功！"));

  EXPECT_EQ(Orders(9601), "3");
  EXPECT_EQ(Orders(9601, " and KID = '1' and ZH = '0' and DJLX = '安装' and XXLY = '销售安装' and HHZT = '待修' and "
                         "BX = '保内' and DWID = '8311' and KHXM = '安装客户' and DQPP = '海尔' and DQXH = 'KFR-35' "
                         "and BY1 = 'F' and BY2 = 'F'"),
            "3");
  EXPECT_EQ(Orders(9601, " and GMSD = '国美青年店' and GJRQ like '2026-01-05%'"), "1");
  // Three distinct numbers, none of them the placeholder that MakeInstallOrder puts into BH: the
  // save numbered each order separately.
  EXPECT_EQ(Value("select count(distinct BH) as v from wxsj where S1 = '9601' and BH <> '[自动]' and BH <> ''"), "3");
  EXPECT_EQ(Value("select ZDYG as v from wxsj where S1 = '9601' limit 1"), Session().staff_name);
  // The reload runs the query again, and the orders just stored in S1 now keep the line out.
  Refresh();
  EXPECT_EQ(RowOf(9601), -1);
}

// The order's customer is the one its row shows: the partner and line IDs cannot be typed over, and a
// 客户名称 typed over the sold customer's is settled as a customer field is (the one partner of that name,
// else the name as typed with no partner); a name two partners share refuses, naming the row.
TEST_F(SalesInstallTest, TheOrdersCustomerIsTheNameItsRowShows) {
  OpenWindow();
  ASSERT_GT(RowOf(9620), 0);
  // The locked cells are tried in the upper table here and again in the lower one for each case,
  // since each table locks its rows itself.
  EXPECT_FALSE(EditCell(Pending(), RowOf(9620), 11, QStringLiteral("8312"))) << "KHID takes typing";
  EXPECT_FALSE(EditCell(Pending(), RowOf(9620), 12, QStringLiteral("9601"))) << "the line ID takes typing";
  // One case for each outcome: name untouched, one partner of that name, no partner, and several
  // partners.
  struct Case {
    int line;
    const char* typed;  // nullptr: the name as listed
    QString refusal;
    const char* stored;  // DWID|KHXM of its order
  } const cases[] = {
      {9620, nullptr, {}, "8311|安装客户"},
      {9621, "别的客户", {}, "8312|别的客户"},
      {9622, "新来客户", {}, "|新来客户"},
      {9623, "同名客户", QStringLiteral("第1行：【客户名称】 “同名客户” 有多条同名记录，请从列表中选择！"),
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // These lines have one unit each, so no count is asked for.
    Split(c.line, std::nullopt);
    ASSERT_EQ(Prepared().RowCount(), 2);
    EXPECT_FALSE(EditCell(Prepared(), 1, 11, QStringLiteral("8312"))) << "KHID takes typing";
    if (c.typed) ASSERT_TRUE(EditCell(Prepared(), 1, 5, QString::fromUtf8(c.typed)));
    dialogs.Message(kAnswerYes, QStringLiteral("确定要生成安装单据吗？"));
    // Answers are used in the order they are queued: first the question, then the refusal that
    // follows it.
    if (!c.refusal.isEmpty()) dialogs.Message(kAnswerOk, c.refusal);
    Generate();
    EXPECT_EQ(dialogs.Pending(), 0);
    if (c.refusal.isEmpty()) {
      // Adding 0 makes MySQL read DWID as a number, so an empty text and a zero both print as
      // nothing, and an order without a partner reads "|新来客户".
      EXPECT_EQ(Value("select concat(if(DWID + 0 = 0, '', DWID + 0), '|', KHXM) as v from wxsj where S1 = '" +
                      std::to_string(c.line) + "'"),
                c.stored);
    } else {
      EXPECT_EQ(Orders(c.line), "0");
      // A refusal keeps the prepared row. It is cleared here because the loop expects a single row
      // after each split.
      Prepared().SetRowCount(1);
    }
  }
}

TEST_F(SalesInstallTest, TwoOfThreeUnitsLeaveTheLineUnlistedAndTooManyAreRefused) {
  OpenWindow();
  // Four of three units: the prompt is answered, the refusal is confirmed, and the line must still
  // be listed with nothing prepared.
  dialogs.Input(QStringLiteral("4"), QStringLiteral("请输入需要创建工单数量"))
      .Message(kAnswerOk, QStringLiteral("输入数量不能大于原数量"));
  ASSERT_TRUE(DoubleClickCell(Pending(), RowOf(9602), 2));
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_GT(RowOf(9602), 0);
  EXPECT_EQ(Prepared().RowCount(), 1);

  Split(9602, "2");
  EXPECT_EQ(Prepared().RowCount(), 3);
  dialogs.Message(kAnswerYes, QStringLiteral("确定要生成安装单据吗？"));
  Generate();
  EXPECT_EQ(Balloon().Box()->Hypertext(), QStringLiteral("需安装 2 条信息已生成成功！"));
  EXPECT_EQ(Orders(9602), "2");
  // Two orders carry the line now, so the reload leaves it out although one of its three units got
  // none.
  Refresh();
  EXPECT_EQ(RowOf(9602), -1);
}

TEST_F(SalesInstallTest, RefreshAndRemovalAskFirst) {
  OpenWindow();
  Split(9603, "1");
  ASSERT_EQ(Prepared().RowCount(), 2);
  dialogs.Message(kAnswerNo, QStringLiteral("刷新数据会清除表中数据，确定要进行吗？"));
  Refresh();
  EXPECT_EQ(Prepared().RowCount(), 2);
  // Declining the refresh changes neither table: the prepared row stays and its line remains
  // unlisted.
  EXPECT_EQ(RowOf(9603), -1);
  dialogs.Message(kAnswerYes, QStringLiteral("刷新数据会清除表中数据，确定要进行吗？"));
  Refresh();
  EXPECT_EQ(Prepared().RowCount(), 1);
  // Nothing was saved for this line, so the confirmed reload lists it again.
  EXPECT_GT(RowOf(9603), 0);

  Split(9603, "1");
  // Two answers for two double clicks: the first declines and keeps the row, the second confirms
  // and removes it.
  dialogs.Message(kAnswerNo, QStringLiteral("确定要删除当前信息条吗？"))
      .Message(kAnswerYes, QStringLiteral("确定要删除当前信息条吗？"));
  ASSERT_TRUE(DoubleClickCell(Prepared(), 1, 2));
  EXPECT_EQ(Prepared().RowCount(), 2);
  ASSERT_TRUE(DoubleClickCell(Prepared(), 1, 2));
  EXPECT_EQ(Prepared().RowCount(), 1);
  EXPECT_EQ(RowOf(9603), -1);  // back only by reloading
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST_F(SalesInstallTest, ARefusedSaveCreatesNoOrderAndKeepsTheRows) {
  // The trigger makes the database itself reject one customer name, so the failure comes in the
  // middle of saving, after all checks made by the window have passed.
  Sql({"create trigger refuse_install before insert on wxsj for each row begin if new.KHXM = '拒绝客户' then "
       "signal sqlstate '45000' set message_text = 'install refused'; end if; end"});
  OpenWindow();
  Split(9608, std::nullopt);
  Split(9606, std::nullopt);
  ASSERT_EQ(Prepared().RowCount(), 3);
  // The row shows the partner's name from khsj, not the one on the sale, so the rejected name has
  // to be typed. No partner is called that, hence the order keeps it as typed.
  ASSERT_TRUE(EditCell(Prepared(), 1, 5, QStringLiteral("拒绝客户")));
  dialogs.Message(kAnswerYes, QStringLiteral("确定要生成安装单据吗？"))
      .Message(kAnswerOk, QStringLiteral("install refused"));
  Generate();
  // Removed as soon as the save is over, because the other tests insert their orders into the same
  // table.
  Sql({"drop trigger refuse_install"});
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(Prepared().RowCount(), 3);
  // One batch: the order of the row that could be saved was rolled back too.
  EXPECT_EQ(Orders(9608), "0");
  EXPECT_EQ(Orders(9606), "0");
}

TEST_F(SalesInstallTest, ALineGeneratedFromAnotherDeskMeanwhileIsRefusedHere) {
  OpenWindow();
  Split(9609, "2");
  ASSERT_EQ(Prepared().RowCount(), 3);

  // The other desk lists the same line and generates its order first, through the same save.
  testing_support::SecondDesk other(folder_.File("sys_gsgl.ini"), host_->port(), host_->database(),
                                    folder_.File("other_sys.ini").string());
  ASSERT_TRUE(other.logged_in);
  RowSet theirs;
  // Only the customer's name and the line ID are filled in; the line ID is what the check of the
  // first desk will find.
  std::vector<std::string> cells(kInstallColumns);
  cells[5] = "两台客户";
  cells[12] = "9609";
  theirs.Append(MakeInstallOrder(cells, {"1", "别台", "1"}, "2026-12-14 08:00", "2026-12-14 08:00"));
  DocumentService their_documents(other.link);
  // The first order for the line passes the same check that must stop the second desk.
  ASSERT_EQ(SaveGeneratedOrders(their_documents, theirs, {LinesStillPendingCheck(theirs)}), "");

  dialogs.Message(kAnswerYes, QStringLiteral("确定要生成安装单据吗？"))
      .Message(kAnswerOk, QString::fromUtf8(kLineTakenText.data()));
  Generate();
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(Prepared().RowCount(), 3) << "the rows stay for the operator to see";
  // Exactly one order exists, the other desk's: the refused batch stored neither of its two.
  EXPECT_EQ(Orders(9609), "1");
}

// The count of orders is read as a whole number: cancelled, or typed as no whole number, the line
// stays pending and nothing is prepared; a count with blanks prepares that many orders.
TEST_F(SalesInstallTest, ACountThatIsNoWholeNumberOrCancelledKeepsTheLinePending) {
  MysqlConnection db;
  ASSERT_TRUE(host_->Connect(db));
  // Inserted before the window opens, since the list is loaded at opening. Three units make sure
  // that the count is asked for.
  ASSERT_TRUE(db.Execute(SaleLine(9611, 9505, 8621, "3", ""))) << db.error();
  OpenWindow();
  std::vector<const char*> refused(testing_support::kRefusedNumberTexts.begin(),
                                   testing_support::kRefusedNumberTexts.end());
  // 2.5 lies below the three units on offer, so it can only fail for not being whole.
  refused.push_back("2.5");
  refused.push_back("x");
  for (const char* typed : refused) {
    // Each refused text has to give the message, keep the line listed and prepare nothing, so the
    // next text starts from the same state.
    dialogs.Input(QString::fromUtf8(typed), QStringLiteral("请输入需要创建工单数量"))
        .Message(kAnswerOk, QStringLiteral("工单数量要为数字！"));
    ASSERT_TRUE(DoubleClickCell(Pending(), RowOf(9611), 2)) << typed;
    EXPECT_EQ(dialogs.Pending(), 0) << typed;
    EXPECT_GT(RowOf(9611), 0) << typed;
    EXPECT_EQ(Prepared().RowCount(), 1) << typed;
  }
  // std::nullopt stands for a cancelled prompt. No message is queued, as cancelling is expected to
  // end quietly.
  dialogs.Input(std::nullopt, QStringLiteral("请输入需要创建工单数量"));
  ASSERT_TRUE(DoubleClickCell(Pending(), RowOf(9611), 2));
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_GT(RowOf(9611), 0);
  EXPECT_EQ(Prepared().RowCount(), 1);

  Split(9611, " 2 ");
  EXPECT_EQ(RowOf(9611), -1);
  EXPECT_EQ(Prepared().RowCount(), 3);
}

}  // namespace
}  // namespace vz
