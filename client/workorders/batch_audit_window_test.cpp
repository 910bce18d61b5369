// The batch audit offscreen against the built host and a fresh company database: the checks of each
// ticked order with its settlement choices, the all-or-nothing approval, the audited orders' columns,
// the continue question, the keyword search and the detail window.
#include "client/workorders/batch_audit_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QLineEdit>

#include "client/documents/document_service.h"
#include "client/documents/table_gateway.h"
#include "client/shell/module_registry.h"
#include "client/shell/paging_footer.h"
#include "client/shell/testing/desk_host.h"
#include "common/text.h"
#include "platform/ui/grid.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/testing/window_test_fixture.h"

namespace vz {
namespace {

using ui::Q;

// A keyword of blanks adds no condition, so the whole open list comes back. Any other keyword is
// put between percent signs and tried on five columns joined by "or", inside brackets so that the
// date, auditor and KID conditions still bind every match.
TEST(BatchAuditSelectTest, TheKeywordIsMatchedLiterallyInFiveColumns) {
  EXPECT_EQ(BatchAuditSelect("  "),
            "select * from wxsj where wgrq>='2000-01-01' and SHYG='' and KID = '1' order by ID");
  // Two layers of escaping meet here. In the SQL text the quote carries one backslash, which keeps
  // it inside the string literal. The underscore carries two, because the literal's own parsing
  // takes one away and LIKE needs the other to read the underscore as itself and not as "one
  // character of any kind".
  EXPECT_EQ(
      BatchAuditSelect("a'_"),
      "select * from wxsj where wgrq>='2000-01-01' and SHYG='' and KID = '1' and (KHXM like '%a\\'\\\\_%' or "
      "GDDH like "
      "'%a\\'\\\\_%' or YDDH like '%a\\'\\\\_%' or LXDZ like '%a\\'\\\\_%' or DQPP like '%a\\'\\\\_%') order by ID");
}

// Each test starts from the seven seeded orders and drives the real window against the host's
// database. Sql and Value go to the database past the window, so a check sees what was stored and
// not what the grid shows.
class BatchAuditWindowTest : public testing_support::DeskHostTest<ui::WindowTest> {
 protected:
  void SetUp() override {
    DeskHostTest::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so it has to be asked for
    // here, and again after the login, or the seeding would run without a host or a session.
    if (HasFatalFailure()) return;
    LogInAsAdministrator();
    if (HasFatalFailure()) return;
    // The deletes come first because rows of earlier tests stay in the database and the inserts
    // use fixed IDs. The payment tables are not cleared, so a test that counts their lines needs
    // its own starting count.
    const char* const statements[] = {
        "delete from wxsj",
        "delete from khsj where ID in (2001, 2002, 2101)",
        "delete from kjkm where ID in (3001, 3002)",
        "delete from ztk where ZHSJ='SHRQ'",
        "insert into ztk (MC, ZHSJ) values ('已结算', 'SHRQ')",
        "insert into khsj (ID, MC, CJBZ, XS) values (2001, '美的厂家', '真', '假'), (2002, '格力厂家', '真', "
        "'假'), "
        "(2101, '张三', '假', '假')",
        "insert into kjkm (ID, BH, MC, XS) values (3001, '100101', '现金柜', '假'), (3002, '100201', '工行', "
        "'假')",
        // 1101 and 1102 pass on their own; 1103 bills a customer it does not have; 1104 settles 0.01 above
        // its manufacturer total; 1105 is not completed; 1106 passes too; 1107 is no work order.
        "insert into wxsj (ID, KID, BH, CPBH, KHXM, WGRQ, SHYG, DWID, JSDWID, ZHID, CJHJ, BCJS, YHHJ, YHJS, "
        "YHJE) "
        "values "
        "(1101, '1', 'WX1101', 'CP-1101', '甲', '2024-06-01', '', '2101', '2001', '3001', 100, 100, 50, 40, "
        "10), "
        "(1102, '1', 'WX1102', '', '乙', '2024-06-02', '', '', '2002', '3002', 0, 0, 0, 0, 0), "
        "(1103, '1', 'WX1103', '', '丙', '2024-06-03', '', '', '2001', '3001', 0, 0, 30, 0, 0), "
        "(1104, '1', 'WX1104', '', '丁', '2024-06-04', '', '', '2001', '3001', 20, 20.01, 0, 0, 0), "
        "(1105, '1', 'WX1105', '', '戊', '', '', '', '', '', 0, 0, 0, 0, 0), "
        "(1106, '1', 'WX1106', '', '己', '2024-06-06', '', '', '2001', '3001', 0, 0, 0, 0, 0), "
        "(1107, '2', 'XS1107', '', '庚', '2024-06-07', '', '', '2001', '3001', 0, 0, 0, 0, 0)",
    };
    for (const char* sql : statements) {
      // The failure is not fatal, so the remaining statements still run and each one that fails is
      // named by its own text.
      if (!Sql(sql)) ADD_FAILURE() << sql;
    }
  }
  void TearDown() override {
    // The detail window's order ID is kept outside any window; cleared here, it can't pass for a
    // fresh one in the next test.
    SetWindowParam("g_orderDetailId", "");
    DeskHostTest::TearDown();
  }

  bool Sql(const std::string& sql) {
    MysqlConnection db;
    return host_->Connect(db) && db.Execute(sql);
  }
  // Returns the first column of the first row. A missing connection, an empty result and an SQL
  // NULL each come back as a text of their own, so a failed comparison shows the cause.
  std::string Value(const std::string& sql) {
    MysqlConnection db;
    if (!host_->Connect(db)) return "no connection";
    const auto found = db.Query(sql);
    if (!found || found->rows.empty()) return "none: " + sql;
    return found->rows[0][0].value_or("NULL");
  }

  // The tests read the rows straight after this call without pressing search, so opening the
  // window must itself load the first list.
  BatchAuditWindow* Open() {
    auto* window = new BatchAuditWindow(*session_);
    window->Show();
    return window;
  }
  static ui::Grid& GridOf(ui::Window& window) { return *window.Find<ui::Grid>(Q("高级表格1")); }
  static std::vector<std::string> Numbers(ui::Window& window) {
    std::vector<std::string> numbers;
    ui::Grid& grid = GridOf(window);
    // Row 0 is the grid's header, so data rows count from 1, and these are also the numbers the
    // refusal messages use. Column 1 holds the order number.
    for (int row = 1; row < grid.RowCount(); ++row) numbers.push_back(grid.Text(row, 1).toStdString());
    return numbers;
  }
};

TEST_F(BatchAuditWindowTest, ChecksOfEachOrderAndTheWindowsChoices) {
  // The controller is driven without a window here, so amounts and choices can take values that
  // the seeded orders don't have.
  DocumentService documents(session_->data_client());
  BatchAuditController controller(session_->data_service(), documents, GetTableGateway(),
                                  session_->layouts());
  // An empty DWID, JSDWID or ZHID stands for an order without a customer, settlement manufacturer
  // or account. The ID is fixed because the expected update names 1101.
  const auto key = [](const char* dwid, const char* jsdwid, const char* zhid) {
    Row order;
    order.Set("ID", "1101");
    order.Set("DWID", dwid);
    order.Set("JSDWID", jsdwid);
    order.Set("ZHID", zhid);
    return AuditRowKey(order);
  };
  // A candidate holds its row number, key, manufacturer total and settlement, then customer total,
  // settlement and discount, then the order number. The choices are manufacturer, account and the
  // replace flag, with 0 for nothing chosen. Reaching a total is allowed: 40 + 10 against 50
  // passes, while 41 + 10 = 51 is refused.
  struct Case {
    const char* what;
    AuditCandidate row;
    AuditChoices choices;
    std::string refusal;     // "" when it passes
    std::string settlement;  // the JSDWID and ZHID the settlement update sets
  } cases[] = {
      {"amounts at their limits pass",
       {4, key("9", "1", "2"), "20", "20", "50", "40", "10", ""},
       {},
       "",
       "'1',ZHID = '2'"},
      {"manufacturer settlement 0.01 above its total",
       {4, key("9", "1", "2"), "20", "20.01", "0", "0", "0", ""},
       {},
       "第 4 条 厂家结算费用中 [结算金额] 不能大于 [合计金额]！",
       ""},
      {"customer settlement and discount above the total",
       {2, key("9", "1", "2"), "0", "0", "50", "41", "10", ""},
       {},
       "第 2 条 用户结算费用中 [结算金额+优惠金额] 不能大于 [合计金额]！",
       ""},
      {"negative amounts are no refusal",
       {1, key("9", "1", "2"), "-5", "-9", "-3", "-4", "0", ""},
       {},
       "",
       "'1',ZHID = '2'"},
      {"no customer with a customer total",
       {3, key("", "1", "2"), "0", "0", "30", "0", "0", ""},
       {},
       "第 3 条 有客户结算金额 ，但客户结算信息不存在！",
       ""},
      {"no customer and no customer total",
       {3, key("", "1", "2"), "0", "0", "0", "0", "0", ""},
       {},
       "",
       "'1',ZHID = '2'"},
      {"no account anywhere",
       {1, key("9", "1", ""), "0", "0", "0", "0", "0", ""},
       {5, 0, false},
       "第 1 条 没有结算的 [帐户] 信息！",
       ""},
      {"no manufacturer anywhere",
       {1, key("9", "", "2"), "0", "0", "0", "0", "0", ""},
       {0, 6, false},
       "第 1 条 没有结算的 [厂家] 信息！",
       ""},
      {"the choices fill what the order lacks",
       {1, key("9", "", ""), "0", "0", "0", "0", "0", ""},
       {5, 6, false},
       "",
       "'5',ZHID = '6'"},
      {"the order keeps its own unless told",
       {1, key("9", "1", "2"), "0", "0", "0", "0", "0", ""},
       {5, 6, false},
       "",
       "'1',ZHID = '2'"},
      {"told, the choices replace the order's own",
       {1, key("9", "1", "2"), "0", "0", "0", "0", "0", ""},
       {5, 6, true},
       "",
       "'5',ZHID = '6'"},
      {"told with nothing chosen, the order keeps its own",
       {1, key("9", "1", "2"), "0", "0", "0", "0", "0", ""},
       {0, 0, true},
       "",
       "'1',ZHID = '2'"},
      {"a total an older import stored as the sheet had it",
       {5, key("9", "1", "2"), "0", "0", "1,200.00", "0", "0", ""},
       {},
       "第 5 条 用户合计要为数字！",
       ""},
      {"a discount that is no number",
       {6, key("9", "1", "2"), "0", "0", "50", "0", "5元", ""},
       {},
       "第 6 条 优惠要为数字！",
       ""},
      {"a key without an ID",
       {7, "{\"ID\":\"\"}", "0", "0", "0", "0", "0", ""},
       {5, 6, false},
       "第 7 条 获取信息ID错误！",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> statements;
    EXPECT_EQ(controller.BuildApproval({c.row}, c.choices, statements), c.refusal);
    if (!c.refusal.empty()) {
      // A refusal must hand back no statements at all, so a caller can't send part of an approval.
      EXPECT_TRUE(statements.empty());
      continue;
    }
    // This has to be fatal, since back() on an empty vector is undefined.
    ASSERT_FALSE(statements.empty());
    // The settlement update is expected last, after the statements of the audit itself. With
    // choices {5, 6, true} it reads JSDWID = '5',ZHID = '6' whatever the order held.
    EXPECT_EQ(statements.back(), "update wxsj set JSDWID = " + c.settlement + " where ID = '1101'");
  }
}

TEST_F(BatchAuditWindowTest, OneRefusedRowAuditsNothingAndNamesTheFirstRefusedRow) {
  BatchAuditWindow* window = Open();
  // WX1105 is missing because it has no completion date, and WX1107 because its KID is 2. The
  // remaining five take rows 1 to 5, which the ticks below rely on.
  ASSERT_EQ(Numbers(*window), (std::vector<std::string>{"WX1101", "WX1102", "WX1103", "WX1104", "WX1106"}))
      << "completed work orders without an auditor";
  ui::Grid& grid = GridOf(*window);
  EXPECT_EQ(grid.Text(1, 2), Q("CP-1101")) << "the manufacturer's order number";
  // Row 1 would pass alone, while rows 3 and 4 would each be refused. This shows both that the
  // first refusal in grid order is the one reported and that a good row isn't audited beside a bad
  // one.
  for (int row : {1, 3, 4}) grid.SetChecked(row, 0, true);
  // The answer is queued before the click because the message box opens while the click is being
  // handled. Pending() at 0 afterwards proves that the box did appear.
  dialogs.Message(ui::kAnswerOk, Q("第 3 条 有客户结算金额 ，但客户结算信息不存在！"));
  ASSERT_TRUE(ui::Click(window, Q("超级按钮1确定")));
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(Value("select count(*) from wxsj where SH='3' or SHYG<>''"), "0");
  EXPECT_EQ(Numbers(*window).size(), 5u) << "the grid stays as it was";

  // The ticks survive a refusal, so clearing rows 1 and 3 leaves only row 4. The message then says
  // 4, the row in the grid, and not 1, its place among the ticked rows.
  grid.SetChecked(1, 0, false);
  grid.SetChecked(3, 0, false);
  dialogs.Message(ui::kAnswerOk, Q("第 4 条 厂家结算费用中 [结算金额] 不能大于 [合计金额]！"));
  ASSERT_TRUE(ui::Click(window, Q("超级按钮1确定")));
  grid.SetChecked(4, 0, false);
  dialogs.Message(ui::kAnswerOk, Q("您还没有选择需要审核的单据！"));
  ASSERT_TRUE(ui::Click(window, Q("超级按钮1确定")));
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_TRUE(window->Close());
}

TEST_F(BatchAuditWindowTest, AnApprovalAuditsAndSettlesEveryTickedOrderAndAsksToGoOn) {
  BatchAuditWindow* window = Open();
  ui::Grid& grid = GridOf(*window);
  grid.SetChecked(1, 0, true);
  grid.SetChecked(2, 0, true);
  // These choices are 2002 and 3002. WX1101 has 2001 and 3001 of its own and so shows whether they
  // are wrongly applied; WX1102 already holds the chosen pair.
  ASSERT_TRUE(ui::Choose(window, Q("组合框厂家"), Q("格力厂家")));
  ASSERT_TRUE(ui::Choose(window, Q("组合框帐户"), Q("工行")));
  dialogs.Message(ui::kAnswerYes, Q("审核已完成，是否继续审核工作？"));
  ASSERT_TRUE(ui::Click(window, Q("超级按钮1确定")));
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_FALSE(window->IsFinished()) << "Yes leaves the window open";
  // Rows 1 and 2 are ticked together because removing row 1 moves row 2 into its place, where a
  // walk from the top down would skip it.
  EXPECT_EQ(Numbers(*window), (std::vector<std::string>{"WX1103", "WX1104", "WX1106"}))
      << "both adjacent rows go";
  EXPECT_EQ(FooterTotal(window->Find<ui::HypertextBox>(Q("简单超文本框1"))->Hypertext().toStdString()), 3)
      << "the footer counts the rows left";
  const std::string today = QDate::currentDate().toString(Q("yyyy-MM-dd")).toStdString();
  EXPECT_EQ(Value("select concat(SH, '|', SHYG, '|', left(SHRQ, 10), '|', JSDWID, '|', ZHID, '|', HHZT) from "
                  "wxsj where ID=1101"),
            "3|" + session_->staff_name + "|" + today + "|2001|3001|已结算")
      << "the order keeps its own manufacturer and account while the box is not ticked";
  EXPECT_EQ(Value("select concat(SH, '|', JSDWID, '|', ZHID, '|', HHZT) from wxsj where ID=1102"),
            "3|2002|3002|已结算");
  // The order by inside group_concat keeps the text stable. The manufacturer line carries the 100
  // settled and the customer line the 40 settled; the discount of 10 gets no line here.
  EXPECT_EQ(Value("select group_concat(concat(ZHID, ':', DWID, ':', JE) order by DWID) from sfkmx where "
                  "DJID='1101'"),
            "3001:2001:100.00,3001:2101:40.00")
      << "the manufacturer's and the customer's payments are booked on the order's own account";

  ASSERT_TRUE(ui::Click(window, Q("选择框1")));
  // After the removal row 3 is WX1106, whose own pair is 2001 and 3001. The boxes are not set
  // again, so the result below also shows that the earlier choices outlast an approval.
  grid.SetChecked(3, 0, true);
  dialogs.Message(ui::kAnswerNo, Q("是否继续审核工作"));
  ASSERT_TRUE(ui::Click(window, Q("超级按钮1确定")));
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_TRUE(window->IsFinished()) << "No closes the window";
  EXPECT_EQ(Value("select concat(SH, '|', JSDWID, '|', ZHID) from wxsj where ID=1106"), "3|2002|3002")
      << "ticked, the window's choices replace the order's own";
}

TEST_F(BatchAuditWindowTest, AnOrderAuditedAtAnotherDeskAfterTheListWasReadIsLeftOutAndPostedOnce) {
  // The customer leaves 10 owing, so the audit moves the customer's balance.
  ASSERT_TRUE(Sql("update khsj set YE = 0 where ID = 2101"));
  // Of the customer total of 50, 30 is now settled and 10 is discount, so 50 - 30 - 10 = 10 goes
  // to the balance, which starts from 0.
  ASSERT_TRUE(Sql("update wxsj set YHJS = '30' where ID = 1101"));
  // The window must open before the other desk's audit, so that its list holds WX1101 as still
  // open.
  BatchAuditWindow* window = Open();
  ui::Grid& grid = GridOf(*window);
  ASSERT_EQ(Numbers(*window).front(), "WX1101");
  grid.SetChecked(1, 0, true);
  grid.SetChecked(2, 0, true);

  // Another desk, logged in on the same company, audits WX1101 while this list shows it.
  testing_support::DeskFolder other_folder("other");
  const std::unique_ptr<DeskSession> other = testing_support::LogInSecondDesk(other_folder, *host_);
  ASSERT_NE(other, nullptr);
  // Money lines of earlier tests' audits of the same ID stay in the database; count from here.
  const long long lines_before = LeadingInteger(Value("select count(*) from sfkmx where DJID = '1101'"));
  // The second desk gets its own document service, gateway and controller on its own data client,
  // so the two desks meet only in the database. Its operator name differs, which lets SHYG tell
  // whose audit stands.
  DocumentService their_documents(other->data_client());
  their_documents.SetOperator({other->staff_id, "别台", other->store_id});
  TableGateway their_gateway(other->data_client());
  BatchAuditController theirs(other->data_service(), their_documents, their_gateway, other->layouts());
  // Prepare comes before Approve; an empty text means success.
  ASSERT_EQ(theirs.Prepare(), "");
  // The key is read fresh from the database, and the customer settlement of 30 matches the update
  // above, so this audit meets the order as it stands.
  AuditCandidate first{
      1,     AuditRowKey(other->data_service().SelectRow("select * from wxsj where ID = 1101")),
      "100", "100",
      "50",  "30",
      "10",  "WX1101"};
  // No choices are needed, as the order has its own manufacturer and account.
  const BatchAuditController::Outcome their_audit = theirs.Approve({first}, {});
  ASSERT_EQ(their_audit.error, "");
  ASSERT_EQ(their_audit.audited_rows, std::vector<int>{1});
  // These values are taken after the other desk's audit and before the window's approval, so any
  // later difference would come from a second posting.
  const std::string balance = Value("select YE from khsj where ID = 2101");
  const std::string money_lines = Value("select count(*) from sfkmx where DJID = '1101'");
  const std::string postings = Value("select count(*) from djfygl where DJID = '1101'");
  ASSERT_EQ(LeadingInteger(money_lines), lines_before + 2) << "the other desk's audit posts two money lines";
  ASSERT_EQ(LeadingNumber(balance), 10);

  // Two boxes are expected in this order: first the orders left out, then the usual question,
  // because WX1102 is still audited in the same approval.
  dialogs.Message(ui::kAnswerOk, Q("以下单据已被他人审核或更改，未审核：WX1101"));
  dialogs.Message(ui::kAnswerYes, Q("审核已完成，是否继续审核工作？"));
  ASSERT_TRUE(ui::Click(window, Q("超级按钮1确定")));
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(Value("select YE from khsj where ID = 2101"), balance) << "the customer's balance moved once";
  EXPECT_EQ(Value("select count(*) from sfkmx where DJID = '1101'"), money_lines) << "no second money lines";
  EXPECT_EQ(Value("select count(*) from djfygl where DJID = '1101'"), postings) << "no second postings";
  EXPECT_EQ(Value("select SHYG from wxsj where ID = 1101"), "别台") << "the other desk's audit stays";
  EXPECT_EQ(Value("select concat(SH, '|', SHYG) from wxsj where ID = 1102"), "3|" + session_->staff_name)
      << "the order still as listed is audited";
  // Only the row audited here leaves the grid. WX1101 now has an auditor and a new search would
  // drop it, so its presence shows that the list wasn't read again.
  EXPECT_EQ(Numbers(*window), (std::vector<std::string>{"WX1101", "WX1103", "WX1104", "WX1106"}));
  EXPECT_FALSE(grid.IsChecked(1, 0)) << "the order left out stays listed, unticked";
  other->data_client().Disconnect();
}

// The detail window whatever the module table makes of its entry, told apart by its name.
ui::Window* MakeDetailWindow(const ModuleEntry& entry) {
  // The caption is passed with its length, so it need not end in a null character.
  auto* window =
      new ModulePlaceholderWindow(QString::fromUtf8(entry.caption.data(), qsizetype(entry.caption.size())));
  window->setObjectName(QStringLiteral("registered detail"));
  return window;
}

TEST_F(BatchAuditWindowTest, TheKeywordNarrowsTheListAndADoubleClickOpensTheOrdersDetail) {
  // The factory is registered before the double click, so the name it sets on the window proves
  // which way the detail was opened.
  RegisterModuleFactory("工单详情", &MakeDetailWindow, true);
  BatchAuditWindow* window = Open();
  // The keyword is the customer name of WX1103 alone, which leaves that order in row 1 for the
  // double clicks below.
  ASSERT_TRUE(ui::Type(window, Q("编辑框1"), Q("丙")));
  ASSERT_TRUE(ui::Click(window, Q("超级按钮1搜索")));
  EXPECT_EQ(Numbers(*window), std::vector<std::string>{"WX1103"});

  std::string shown_id;
  // The handler runs while the detail is open, the moment at which the ID must already be set. It
  // closes the window itself, since the double click doesn't return before the modal window ends.
  dialogs.ModalWindow(Q("工单详情"), [&shown_id](ui::Window& detail) {
    shown_id = WindowParam("g_orderDetailId");
    EXPECT_EQ(detail.objectName(), QStringLiteral("registered detail")) << "opened through the module table";
    detail.Close();
  });
  ASSERT_TRUE(ui::DoubleClickCell(GridOf(*window), 1, 2));
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(shown_id, "1103");

  // Column 13 holds the row's key as JSON, from which the double click takes the order ID. With
  // broken text there, only the message is expected and no detail window is queued.
  GridOf(*window).SetText(1, 13, Q("{not json"));
  dialogs.Message(ui::kAnswerOk, Q("解析错误！"));
  ASSERT_TRUE(ui::DoubleClickCell(GridOf(*window), 1, 2));
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_TRUE(window->Close());
}

}  // namespace
}  // namespace vz
