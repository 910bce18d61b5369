// The document query: its SQL from the conditions without a display, and the window offscreen against
// the built host and a fresh company database (search area height, store limit, partner kinds,
// opening a row's document, un-audit, delete, their rights and the page totals).
#include "client/stock/document_query_window.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>

#include "client/data/page_state.h"
#include "client/documents/document_service.h"
#include "client/documents/save_batch.h"
#include "client/documents/unaudit_delete.h"
#include "client/shell/module_registry.h"
#include "client/shell/paging_footer.h"
#include "client/shell/testing/desk_host.h"
#include "client/shell/testing/save_in_flight.h"
#include "client/shell/testing/workbook_cells.h"
#include "client/stock/document_query_controller.h"
#include "client/stock/document_reference_controller.h"
#include "common/ini_file.h"
#include "common/pager.h"
#include "common/text.h"
#include "platform/ui/controls.h"
#include "platform/ui/grid.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/testing/ui_testing.h"
#include "platform/ui/testing/window_test_fixture.h"

namespace vz {
namespace {

using ui::kAnswerNo;
using ui::kAnswerOk;
using ui::kAnswerYes;

// Checks only the text of the condition, so no database is needed. The expected strings fix the
// order of the parts as well as their content.
TEST(DocumentQueryConditionTest, ConditionsFollowTheSearchWithTypedTextsLiteralAndTheOwnStoreFirst) {
  DocumentQuerySearch search;
  search.start = "2024-05-01";
  search.end = "2024-05-31";
  // With nothing chosen, the remark and number parts stay as '%%', which matches every text. The
  // ifnull is needed because NULL like '%%' is not true and would drop documents whose remark was
  // never written. The end day gets 23:59 so that documents of that day count.
  EXPECT_EQ(DocumentQueryCondition(search, {}),
            "wxsj.RQ>='2024-05-01' and wxsj.RQ<='2024-05-31 23:59' and ifnull(wxsj.BZ,'') like '%%' and "
            "wxsj.BH like '%%'");
  search.kind_id = 2;
  search.partner_id = 701;
  search.store_id = 3;
  search.number = "J'H%";
  search.remark = "a_b";
  search.salesperson_id = 901;
  search.audit_item = 2;
  // Typed text passes two layers of escaping. For J'H% the SQL literal holds \' and \\%, which the
  // string parser turns into J'H\%, so LIKE looks for a real percent sign; the outer percent signs
  // remain wildcards. Audit item 2 becomes SH <> '3', and the two listed kinds are joined by "or"
  // in brackets so that they narrow the rest instead of widening it.
  EXPECT_EQ(
      DocumentQueryCondition(search, {2, 14}),
      "wxsj.RQ>='2024-05-01' and wxsj.RQ<='2024-05-31 23:59' and wxsj.KID = '2' and wxsj.DWID = '701' and "
      "(wxsj.KID = '2' or wxsj.KID = '14') and wxsj.MDID = '3' and ifnull(wxsj.BZ,'') like '%a\\\\_b%' and "
      "wxsj.BH like "
      "'%J\\'H\\\\%%' and wxsj.YGID = '901' and wxsj.SH <> '3'");
  // Collapsed: the third row does not count; an operator kept to his store sees it whatever is chosen.
  search.expanded = false;
  // Store 3 is still chosen and number, remark and salesperson are still filled, yet only MDID =
  // '7' is expected: the own store replaces the choice instead of being added to it.
  search.own_store_only = 7;
  search.audit_item = 1;
  EXPECT_EQ(
      DocumentQueryCondition(search, {}),
      "wxsj.RQ>='2024-05-01' and wxsj.RQ<='2024-05-31 23:59' and wxsj.KID = '2' and wxsj.DWID = '701' and "
      "wxsj.MDID = '7'");
}

// The number of parts decides whether a key parses, not their content: "x|y" has two parts and
// yields 0 and 0, while "12" and "1|2|3" are refused.
TEST(DocumentQueryConditionTest, ARowKeyOpensOnlyWithExactlyTwoNumberParts) {
  const struct {
    const char* key;
    bool parsed;
    long long id, kind;
  } cases[] = {{"12|5", true, 12, 5},
               {"12", false, 0, 0},
               {"1|2|3", false, 0, 0},
               {"x|y", true, 0, 0},
               {"", false, 0, 0}};
  for (const auto& c : cases) {
    const std::optional<DocumentKey> key = ParseDocumentKey(c.key);
    ASSERT_EQ(key.has_value(), c.parsed) << c.key;
    // Keys that are meant to fail have no value to compare, and reading the empty optional would
    // be undefined.
    if (!key) continue;
    EXPECT_EQ(key->id, c.id) << c.key;
    EXPECT_EQ(key->kind_id, c.kind) << c.key;
  }
}

TEST(DocumentQueryConditionTest, TheFooterCarriesThePageTotalsWithTwoDecimals) {
  // The second total is 6.995 and must come out as 7.00, which covers rounding as well as padding
  // to two decimals. The totals go into the last table row, before its closing tag.
  const std::string footer = DocumentQueryFooter("<table><tr><td>1</td></tr></table>", 123.4, -0.005 + 7);
  EXPECT_EQ(footer, "<table><tr><td>1</td><td>" + std::string(30, ' ') +
                        "</td><td>   合计：123.40</td><td>  结算合计：7.00</td></tr></table>");
  // Feeds in a footer that already carries totals, as happens when the figures change while the
  // same page stays open.
  EXPECT_EQ(DocumentQueryFooter(footer, 3, 0),
            "<table><tr><td>1</td><td>" + std::string(30, ' ') +
                "</td><td>   合计：3.00</td><td>  结算合计：0.00</td></tr></table>")
      << "the totals it shows are replaced, not added to";
}

class DocumentQueryWindowTest : public testing_support::DeskHostTest<ui::WindowTest> {
 protected:
  // GoogleTest runs this once per suite, not per test, and again for the derived two-desk suite.
  // Nothing in this class undoes what a test writes, so a test that changes figures in its own way
  // inserts its own rows.
  static void SetUpTestSuite() {
    DeskHostTest::SetUpTestSuite();
    SeedCompanyDatabase({
        "insert into khsj (ID, BH, MC) values (701, 'D01', '供应商甲')",
        "insert into mdxx (ID, MC) values (61, '总店'), (62, '分店')",
        "insert into ygsj (ID, BH, MC, YWY, XS) values (901, 'Y01', '李四', '真', '假')",
        // Today's documents: an audited purchase of store 1, a sale of store 2 with the partner, a
        // payable (kind 5) under ID 12 whose remark was never written (NULL), and a purchase from last year
        // that no search finds.
        "insert into wxsj (ID, KID, BH, SH, SHYG, RQ, MDID, DWID, YGID, HJJE, BCJS, YHJS, BZ, ZDYG) values "
        "(9501, '2', 'JH-Q1', '3', '管理员', now(), '61', '', '901', -100.5, -20, 0, '首单', '管理员'), "
        "(9502, '3', 'XS-Q2', '1', '', now(), '62', '701', '', 50.25, 10, 1, '', '管理员'), "
        "(12, '5', 'YF-Q3', '1', '', now(), '61', '', '', 0, 0, 0, NULL, '管理员'), "
        "(9503, '2', 'JH-Q4', '1', '', now() - interval 400 day, '61', '', '', 1, 1, 0, '', '管理员')",
    });
  }
  void SetUp() override { SetUpAsAdministrator(); }
  void TearDown() override {
    // A test may have destroyed its window already, so both the pointer and the finished state are
    // checked. The window goes before the base class takes down what it was running on.
    if (window_ && !window_->IsFinished()) window_->Destroy();
    DeskHostTest::TearDown();
  }
  // Opening already lists the documents: tests read the grid right after this call without a
  // search, and the seeded rows dated now() fall within the preset dates.
  DocumentQueryWindow* Open() {
    window_ = new DocumentQueryWindow();
    window_->Show();
    return window_;
  }
  // The tests rely on these columns: 0 the audit mark, 2 the number, 3 the partner and 10 the
  // hidden "id|kind" key that the row actions read.
  ui::Grid& Grid() { return *window_->Find<ui::Grid>(QStringLiteral("高级表格1")); }
  // The listed numbers, in grid order.
  std::vector<std::string> Numbers() {
    std::vector<std::string> numbers;
    // Row 0 holds the headings, so the documents start at row 1.
    for (int row = 1; row < Grid().RowCount(); ++row) numbers.push_back(Grid().Text(row, 2).toStdString());
    return numbers;
  }
  int RowOf(const char* number) {
    for (int row = 1; row < Grid().RowCount(); ++row) {
      if (Grid().Text(row, 2) == QString::fromUtf8(number)) return row;
    }
    // This failure does not stop the test by itself. Callers that go on to use the row should
    // check for a value above 0 first.
    ADD_FAILURE() << "not listed: " << number;
    return -1;
  }
  // Reads the database directly, so an expectation does not depend on what the grid happens to
  // show.
  std::string Value(const std::string& sql, const std::string& column) {
    return session_->data_service().SelectRow(sql).Get(column);
  }
  // Replaces the signed-in administrator's ID and rights text. An entry ending in =0 refuses the
  // action, as 899104=0 does for the un-audit below, while "#0000=1#" alone lets it through. A
  // window that is already open follows the new rights at its next action.
  void GiveRights(const std::string& rights) {
    session_->current_staff.SetID(9);
    session_->current_staff.Set("QX", rights);
  }

  // Becomes null when the window object is deleted, so TearDown never touches a dangling pointer.
  QPointer<DocumentQueryWindow> window_;
};

TEST_F(DocumentQueryWindowTest, AFreshWorkstationOpensExpandedAndACollapsedAreaIgnoresTheThirdRow) {
  Open();
  // 79 is the expanded height and 56 the collapsed one; with no saved setting the window starts
  // expanded.
  EXPECT_EQ(window_->SearchAreaHeight(), 79);
  // JH-Q4 is missing because it is 400 days old. YF-Q3 is present although its remark is NULL.
  EXPECT_EQ(Numbers(), (std::vector<std::string>{"YF-Q3", "JH-Q1", "XS-Q2"}));
  EXPECT_EQ(Grid().Text(RowOf("JH-Q1"), 0), QStringLiteral("审"));
  EXPECT_EQ(Grid().Text(RowOf("XS-Q2"), 3), QStringLiteral("供应商甲"));
  EXPECT_EQ(Grid().Text(RowOf("XS-Q2"), 10), QStringLiteral("9502|3"));
  const QString footer = window_->Find<ui::HypertextBox>(QStringLiteral("简单超文本框1"))->Hypertext();
  // The total is -100.50 + 50.25 + 0 = -50.25. The settled total adds BCJS and YHJS of each row:
  // -20 + 0 for the purchase and 10 + 1 for the sale give -9.00.
  EXPECT_TRUE(footer.contains(QStringLiteral("合计：-50.25"))) << footer.toStdString();
  EXPECT_TRUE(footer.contains(QStringLiteral("结算合计：-9.00"))) << footer.toStdString();

  window_->Find<QLineEdit>(QStringLiteral("编辑框_单号"))->setText(QStringLiteral("JH"));
  window_->Search();
  EXPECT_EQ(Numbers(), (std::vector<std::string>{"JH-Q1"}));
  window_->Find<QLineEdit>(QStringLiteral("编辑框_单号"))->setText(QStringLiteral("%"));
  window_->Search();
  EXPECT_TRUE(Numbers().empty()) << "a typed % is literal";

  // The number box still holds the percent sign that matched nothing a moment ago. The three rows
  // found after collapsing therefore show that the hidden row of conditions is left out, not
  // cleared.
  window_->ToggleSearchArea();
  EXPECT_EQ(window_->SearchAreaHeight(), 56);
  // The height is written at the moment of the toggle, and the window opened further down takes it
  // from this file.
  EXPECT_EQ(IniFile(session_->sys_ini_path().string()).Read("设置", "高度"), "56");
  window_->Search();
  EXPECT_EQ(Numbers().size(), 3u) << "the number box no longer counts";
  window_->Destroy();
  Open();
  EXPECT_EQ(window_->SearchAreaHeight(), 56);
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST_F(DocumentQueryWindowTest, WithoutTheRightToSeeAllAnOperatorSeesHisStoreEvenWhenItIsNoListedStore) {
  // The entry 90012=0 takes away the right to see all stores, so the session's own store decides
  // what is listed.
  GiveRights("#0000=1#90012=0#");
  session_->store_id = "62";
  Open();
  EXPECT_FALSE(window_->Find<QComboBox>(QStringLiteral("组合框_门店"))->isEnabled());
  EXPECT_EQ(Numbers(), (std::vector<std::string>{"XS-Q2"}));
  window_->Destroy();
  session_->store_id = "77";
  Open();
  // Only stores 61 and 62 exist, so the box has nothing to select. The limit has to come from the
  // session's store and not from the box, otherwise an empty selection would list every store.
  EXPECT_EQ(window_->Find<QComboBox>(QStringLiteral("组合框_门店"))->currentIndex(), -1);
  EXPECT_TRUE(Numbers().empty()) << "store 77 is not among the stores but still his";
}

// Drives the controller without a window. Search puts the SQL into the page state and LoadPage
// runs it, so the test can look at the statement in between.
TEST_F(DocumentQueryWindowTest, APartnerWhoseMarkerNamesNoKindFiltersByThePartnerAlone) {
  DocumentService documents(session_->data_client());
  DocumentQueryController controller(session_->data_service(), documents);
  DocumentQuerySearch search;
  search.start = "2000-01-01";
  search.end = "2100-01-01";
  search.partner_id = 701;
  // The window uses markers 1 to 3; 9 stands for one that maps to no kinds.
  search.partner_marker = 9;
  PageState page;
  page.SetPageSize(50);
  ASSERT_EQ(controller.Search(search, page), "");
  page.SetPage(1);
  // The remark part follows the partner part directly, which proves that no kind list, not even an
  // empty pair of brackets, was put between them.
  EXPECT_NE(page.GetSql().find("wxsj.DWID = '701' and ifnull(wxsj.BZ"), std::string::npos) << page.GetSql();
  Pager pager;
  ASSERT_EQ(controller.LoadPage(page, pager), "");
  ASSERT_EQ(pager.GetRows().GetCount(), 1) << page.GetSql();
  EXPECT_EQ(pager.GetRows().GetItem(1).Get("BH"), "XS-Q2");

  // The column does not exist, so the server rejects the statement and the error has to reach the
  // caller.
  page.SetSql("select nosuch from wxsj");
  EXPECT_NE(controller.LoadPage(page, pager), "") << "a failed page reports its error";
}

TEST_F(DocumentQueryWindowTest, ARowKeyOpensItsDocumentByKindAndAKeyWithoutBarOpensNothing) {
  Open();
  const int row = RowOf("YF-Q3");
  ASSERT_GT(row, 0);
  EXPECT_EQ(Grid().Text(row, 10), QStringLiteral("12|5"));
  Grid().SetCurrentCell(row, 1);
  bool opened = false;
  // The answer must be queued before OpenDocument, because the editor is modal and the call
  // returns only after it closes. The handler checks the two parameters while the editor is open
  // and then closes it.
  dialogs.ModalWindow(QStringLiteral("收付款单据"), [&opened](ui::Window& window) {
    opened = true;
    EXPECT_EQ(WindowParam("g_receiptPaymentIdParam"), "12");
    EXPECT_EQ(WindowParam("g_receiptPaymentKindParam"), "5");
    window.Destroy();
  });
  window_->OpenDocument();
  EXPECT_TRUE(opened);
  // The grid has to be usable again once the editor is closed.
  EXPECT_TRUE(Grid().isEnabled());

  // Without the bar the key does not parse. No answer is queued for this call, as no editor and no
  // message may appear.
  Grid().SetText(row, 10, QStringLiteral("12"));
  window_->OpenDocument();
  // Queued for the first delete below, which is refused for lack of the right. The second delete
  // has the right but a key without a bar, so it ends without any box.
  dialogs.Message(kAnswerOk, QStringLiteral("您无权操作此模块！"));
  GiveRights("#0000=1#899103=0#");
  Grid().SetText(row, 10, QStringLiteral("12|5"));
  window_->DeleteDocument();
  Grid().SetText(row, 10, QStringLiteral("12"));
  GiveRights("#0000=1#");
  window_->DeleteDocument();
  EXPECT_EQ(Value("select count(*) as n from wxsj where ID=12", "n"), "1") << "nothing deleted";
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST_F(DocumentQueryWindowTest, TheExportWritesTheShownColumnsWithoutTheHiddenKey) {
  Open();
  const int row = RowOf("JH-Q1");
  ASSERT_GT(row, 0);
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("documents.xlsx"));
  // The export first asks for the file and then reports its result, so the two answers are queued
  // in that order.
  dialogs.SaveFile(path).Message(kAnswerOk);
  ASSERT_TRUE(ui::TriggerMenuItem(window_, QStringLiteral("右键"), QStringLiteral("导出")));
  EXPECT_EQ(dialogs.Pending(), 0);
  const std::map<std::string, std::string> cells = testing_support::ReadWorkbook(path);
  EXPECT_EQ(cells.count("J1") ? cells.at("J1") : "none", "摘要");
  // Grid column 10 would be sheet column K. The last visible column, 9, is J, whose heading is
  // checked above.
  for (const auto& [cell, text] : cells) EXPECT_FALSE(cell.starts_with("K")) << cell << " holds " << text;
  // Sheet rows count from 1 and the heading takes the first, so grid row 1 is sheet row 2.
  const std::string line = std::to_string(row + 1);
  EXPECT_EQ(cells.count("C" + line) ? cells.at("C" + line) : "none", "JH-Q1");
}

// Walks one row through refusal, a declined question, a confirmed un-audit and a repeated one,
// then deletes another row. The database is read after the steps that must leave it alone as well
// as after those that change it.
TEST_F(DocumentQueryWindowTest, UnauditClearsTheMarkAndDeleteRemovesTheRowOnlyAfterYes) {
  Open();
  int row = RowOf("JH-Q1");
  Grid().SetCurrentCell(row, 1);
  GiveRights("#0000=1#899104=0#");
  dialogs.Message(kAnswerOk, QStringLiteral("您无权操作此模块！"));
  window_->UnauditDocument();
  EXPECT_EQ(Value("select SH from wxsj where ID=9501", "SH"), "3");

  GiveRights("#0000=1#");
  dialogs.Message(kAnswerNo, QStringLiteral("单据已经由【管理员】审核过 ，确定取消审核吗？"));
  window_->UnauditDocument();
  EXPECT_EQ(Value("select SH from wxsj where ID=9501", "SH"), "3") << "declined";
  // The expected text may be just a part of what the box shows: this is the end of the question
  // spelled out in full above.
  dialogs.Message(kAnswerYes, QStringLiteral("确定取消审核吗"))
      .Message(kAnswerOk, QStringLiteral("  单据反审核成功！  "));
  window_->UnauditDocument();
  EXPECT_NE(Value("select SH from wxsj where ID=9501", "SH"), "3");
  EXPECT_EQ(Grid().Text(row, 0), QString()) << "the row no longer shows the audit";
  // The mark is gone, so the window answers with a notice and asks no question.
  dialogs.Message(kAnswerOk, QStringLiteral("未审核单据，不需反审核！"));
  window_->UnauditDocument();

  row = RowOf("XS-Q2");
  Grid().SetCurrentCell(row, 1);
  dialogs.Message(kAnswerNo, QStringLiteral("此操作将在信息库中删除一条记录"));
  window_->DeleteDocument();
  EXPECT_EQ(Value("select count(*) as n from wxsj where ID=9502", "n"), "1");
  dialogs.Message(kAnswerYes, QStringLiteral("此操作将在信息库中删除一条记录"))
      .Message(kAnswerOk, QStringLiteral("数据已删除！"));
  window_->DeleteDocument();
  EXPECT_EQ(Value("select count(*) as n from wxsj where ID=9502", "n"), "0");
  EXPECT_EQ(Numbers(), (std::vector<std::string>{"YF-Q3", "JH-Q1"}));
  // The footer counts and totals the rows left: the sale's 50.25 and its 11 settled are gone.
  const std::string footer =
      window_->Find<ui::HypertextBox>(QStringLiteral("简单超文本框1"))->Hypertext().toStdString();
  // The count in the footer has to fall along with the sums. The un-audited purchase keeps its -20
  // settled, so only the deleted sale leaves the totals. The "<" after each figure makes sure that
  // the number ends there.
  EXPECT_EQ(FooterTotal(footer), 2) << footer;
  EXPECT_NE(footer.find("合计：-100.50<"), std::string::npos) << footer;
  EXPECT_NE(footer.find("结算合计：-20.00<"), std::string::npos) << footer;
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST_F(DocumentQueryWindowTest, ADeletedPurchaseGivesItsTakenOverQuantityBackToTheRequest) {
  // A missing-part request of 5 whose 3 were taken over by a purchase, in a month no other test lists.
  (void)session_->data_service().ExecuteBatch({
      "insert into pjsj (ID, BH, MC, XH) values (9570, 'QJ1', '压缩机', 'X1')",
      "insert into pjkc (KFID, PJID, Qty) values ('9560', '9570', 3)",
      "insert into wxsj (ID, KID, BH, SH, RQ, MDID, HJJE, ZDYG) values "
      "(9504, '31', 'QJ-Q5', '1', '2001-06-01', '61', 0, '管理员'), "
      "(9505, '2', 'JH-Q6', '1', '2001-06-02', '61', 30, '管理员')",
      "insert into wxmx (ID, DJID, KID, BH, RQ, PJID, KFID, SL, XSL, TYSL, TYDID, KCSL) values "
      "(9581, 9504, '31', 'QJ-Q5', '2001-06-01', '9570', '9560', 0, 5, 3, '', 0), "
      "(9582, 9505, '2', 'JH-Q6', '2001-06-02', '9570', '9560', 3, 3, 3, '9581', 3)",
  });
  // The batch result is discarded, so the error text is what shows whether the rows went in;
  // without them the later figures would mean nothing.
  ASSERT_EQ(session_->data_service().GetLastError(), "");
  DocumentReferenceController references(session_->data_service());
  // Queries again at each call, so the same lambda shows the state before and after the delete.
  // The empty condition leaves the kind open.
  const auto open_lines = [&references] {
    std::string found;
    for (const ReferenceLine& line : references.Search("2000-01-01", "2100-01-01", "QJ-Q5", ""))
      found += line.number + ":" + line.open + " ";
    return found;
  };
  // 5 requested less 3 taken over leaves 2 open.
  ASSERT_EQ(open_lines(), "QJ-Q5:2 ");

  Open();
  // The preset dates do not reach back to 2001, so both ends are moved to June of that year.
  window_->Find<ui::DateBox>(QStringLiteral("日期框1"))->setDate(QDate(2001, 6, 1));
  window_->Find<ui::DateBox>(QStringLiteral("日期框2"))->setDate(QDate(2001, 6, 30));
  window_->Search();
  ASSERT_EQ(Numbers(), (std::vector<std::string>{"QJ-Q5", "JH-Q6"}));
  Grid().SetCurrentCell(RowOf("JH-Q6"), 1);
  dialogs.Message(kAnswerYes, QStringLiteral("此操作将在信息库中删除一条记录"))
      .Message(kAnswerOk, QStringLiteral("数据已删除！"));
  window_->DeleteDocument();
  EXPECT_EQ(Value("select count(*) as n from wxmx where DJID=9505", "n"), "0");
  EXPECT_EQ(LeadingNumber(Value("select TYSL from wxmx where ID=9581", "TYSL")), 0);
  EXPECT_EQ(LeadingNumber(Value("select Qty from pjkc where KFID='9560' and PJID='9570'", "Qty")), 0);
  EXPECT_EQ(open_lines(), "QJ-Q5:5 ") << "the request is offered in full again";
  EXPECT_EQ(dialogs.Pending(), 0);
}

// Two desks on one audited sale of 30 owed by its customer (whose balance is 30), with one line that
// took 2 pieces out of stock (5 left). What the other desk does to it comes after this desk read it.
class DocumentQueryTwoDeskTest : public DocumentQueryWindowTest {
 protected:
  void SetUp() override {
    DocumentQueryWindowTest::SetUp();
    // A fatal failure in the base SetUp only leaves that function, so it has to be asked for here
    // before host_ is used.
    if (HasFatalFailure()) return;
    other_ = testing_support::LogInSecondDesk(other_folder_, *host_);
    ASSERT_NE(other_, nullptr);
    theirs_ = std::make_unique<DocumentService>(other_->data_client());
  }
  void TearDown() override {
    // The second connection is closed while the host it talks to is still up; the base TearDown
    // comes after.
    if (other_) other_->data_client().Disconnect();
    DocumentQueryWindowTest::TearDown();
  }

  // The sale `id` numbered XS-<id>, of partner `id` - 1000 and part `id` - 2000 in warehouse 61.
  void MakeSale(int id) {
    // Each sale gets a partner and a part of its own, for example 9611 with 8611 and 7611, so the
    // balance and stock of one case cannot be disturbed by another. All rows are written as if the
    // audit had already been booked.
    const std::string sale = std::to_string(id), partner = std::to_string(id - 1000),
                      part = std::to_string(id - 2000);
    (void)session_->data_service().ExecuteBatch({
        "insert into khsj (ID, BH, MC, YE) values (" + partner + ", 'K" + partner + "', '客户" + partner +
            "', 30)",
        "insert into pjsj (ID, BH, MC) values (" + part + ", 'P" + part + "', '配件" + part + "')",
        "insert into pjkc (KFID, PJID, Qty) values ('61', '" + part + "', 5)",
        "insert into wxsj (ID, KID, BH, SH, SHYG, RQ, MDID, DWID, HJJE, ZDYG) values (" + sale +
            ", '3', 'XS-" + sale + "', '3', '管理员', now(), '61', '" + partner + "', 30, '管理员')",
        "insert into djfygl (DJID, ZHID, DWID, JE, KID) values ('" + sale + "', '19', '" + partner +
            "', '30', '3')",
        "insert into wxmx (DJID, KID, BH, RQ, PJID, KFID, SL, KCSL) values ('" + sale + "', '3', 'XS-" +
            sale + "', now(), '" + part + "', '61', -2, -2)",
    });
    ASSERT_EQ(session_->data_service().GetLastError(), "");
  }
  // The sale's audit state (or "gone"), its partner's balance and the part's stock: "3/30/5".
  std::string Stored(int id) {
    const std::string sale = std::to_string(id);
    // The row is counted first, so a deleted sale reads "gone" instead of an empty state.
    const std::string state = Value("select count(*) as n from wxsj where ID=" + sale, "n") == "0"
                                  ? "gone"
                                  : Value("select SH from wxsj where ID=" + sale, "SH");
    return state + "/" +
           PlainDecimal(
               LeadingNumber(Value("select YE from khsj where ID=" + std::to_string(id - 1000), "YE"))) +
           "/" +
           PlainDecimal(LeadingNumber(Value(
               "select Qty from pjkc where KFID='61' and PJID='" + std::to_string(id - 2000) + "'", "Qty")));
  }
  // A receipt of the other desk that settles 20 of the sale: its line, then the partner's balance.
  std::vector<std::string> Receipt(int id) {
    const std::string sale = std::to_string(id), receipt = std::to_string(id + 50);
    std::vector<std::string> statements = {"insert into sfkmx (DJID, SFKDID, KID, JE, DWID) values ('" + receipt +
                                           "', '" + sale + "', '5', 20, '" + std::to_string(id - 1000) + "')"};
    // The update is relative, as two desks may change the same balance: 30 becomes 10 whatever
    // this desk read before.
    AppendRelativeUpdate(statements, "khsj", id - 1000, "YE = YE - 20", "gone");
    return statements;
  }
  // The refusal quotes the number of the settling document, so the head SK-<id> must exist before
  // the receipt line points to it. Its date in 2001 keeps it out of the window's list.
  void MakeReceiptHead(int id) {
    (void)session_->data_service().ExecuteBatch({"insert into wxsj (ID, KID, BH, SH, RQ, MDID) values (" +
                                                 std::to_string(id + 50) + ", '5', 'SK-" +
                                                 std::to_string(id) + "', '1', '2001-01-01', '61')"});
    ASSERT_EQ(session_->data_service().GetLastError(), "");
  }
  void Choose(int id) {
    const int row = RowOf(("XS-" + std::to_string(id)).c_str());
    // In a helper this assertion leaves only the helper, not the test.
    ASSERT_GT(row, 0);
    Grid().SetCurrentCell(row, 1);
  }

  testing_support::DeskFolder other_folder_{"other"};
  std::unique_ptr<DeskSession> other_;
  // Declared after other_ and so destroyed before it, because it was built on that session's
  // client.
  std::unique_ptr<DocumentService> theirs_;
  std::string their_answer_;  // what the other desk's own delete answered
};

// While this desk's question is open, the other desk settles, un-audits or deletes the sale: the
// un-audit here is refused with the message and takes nothing back a second time.
TEST_F(DocumentQueryTwoDeskTest, AnUnauditRefusesASaleSettledUnauditedOrDeletedWhileItsQuestionWasOpen) {
  // `meanwhile` runs from inside the answer to the question, after this desk has read the sale and
  // before it writes. `stored` shows one booking taken back at most: settling 20 leaves 30 - 20 =
  // 10, an un-audit brings the balance to 0 with the stock still at 5, and a delete also returns
  // the 2 pieces, giving 7.
  struct Case {
    const char* what;
    int sale;
    std::function<void(int)> meanwhile;
    std::string message;
    std::string stored;
  } cases[] = {
      {"settled", 9611,
       [this](int id) {
         (void)other_->data_service().ExecuteBatch(Receipt(id));
         EXPECT_EQ(other_->data_service().GetLastError(), "");
       },
       "此记录已被【SK-9611】跟进结算操作，不能删除或反审核！", "3/10/5"},
      {"un-audited", 9612,
       [this](int id) { EXPECT_EQ(UnauditDocument(*theirs_, std::to_string(id), true), ""); },
       std::string(kDocumentMovedText), "1/0/5"},
      {"deleted", 9613,
       [this](int id) {
         std::vector<std::string> statements;
         EXPECT_EQ(DeleteDocument(*theirs_, std::to_string(id), statements), "");
       },
       std::string(kRecordGoneText), "gone/0/7"},
  };
  // All sales are made before the window opens, since its list is read then and Choose looks the
  // rows up in it.
  for (const Case& c : cases) {
    MakeSale(c.sale);
    MakeReceiptHead(c.sale);
  }
  Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Choose(c.sale);
    dialogs.Message(kAnswerYes, QStringLiteral("确定取消审核吗"), [&c] { c.meanwhile(c.sale); })
        .Message(kAnswerOk, QString::fromStdString(c.message));
    window_->UnauditDocument();
    EXPECT_EQ(dialogs.Pending(), 0);
    // A second un-audit would have taken the 30 off again and left the balance at -30.
    EXPECT_EQ(Stored(c.sale), c.stored);
  }
}

// The other desk's save of the sale is under way when this desk deletes it: this desk reads the sale as
// audited and still there, and its batch comes after the other desk's. The delete is refused with the
// message: nothing is taken back twice, and the other desk's change stays.
TEST_F(DocumentQueryTwoDeskTest, ADeleteRefusesASaleTheOtherDeskSettledUnauditedOrDeletedMeanwhile) {
  // `message` and `stored` are this desk's refusal and the rows when the other desk's save goes first.
  // An un-audit or a delete of the other desk meets this delete on the sale's head, whose lock the server
  // may hand to either (and a deadlock between the two is settled by the host running the loser's batch
  // again): when this desk's delete goes first, the sale is deleted once, its stock given back once, and
  // the other desk is told the sale is gone.
  struct Case {
    const char* what;
    int sale;
    std::string table, where;  // the row the other desk's save holds first
    std::function<void(int)> other_save;
    std::string message;
    std::string stored;
    // True where both saves meet on the sale's head, so either order is a correct outcome and the
    // checks follow the one that occurred.
    bool either_first;
  } cases[] = {
      {"settled", 9621, "khsj", "ID = 8621",
       [this](int id) {
         (void)other_->data_service().ExecuteBatch(Receipt(id));
         their_answer_ = other_->data_service().GetLastError();
       },
       "此记录已被【SK-9621】跟进结算操作，不能删除或反审核！", "3/10/5", false},
      {"un-audited", 9622, "wxsj", "ID = 9622",
       [this](int id) { their_answer_ = UnauditDocument(*theirs_, std::to_string(id), true); },
       std::string(kDocumentMovedText), "1/0/5", true},
      {"deleted", 9623, "wxsj", "ID = 9623",
       [this](int id) {
         std::vector<std::string> statements;
         their_answer_ = DeleteDocument(*theirs_, std::to_string(id), statements);
       },
       std::string(kRecordGoneText), "gone/0/7", true},
  };
  for (const Case& c : cases) {
    MakeSale(c.sale);
    MakeReceiptHead(c.sale);
  }
  Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Choose(c.sale);
    // Otherwise an answer left from the case before could pass for this one's.
    their_answer_.clear();
    // The row is held from here on so that the other desk's save, started next, has to wait at it.
    // This keeps its change out of sight while this desk reads the sale.
    testing_support::SaveInFlight in_flight(*host_, c.table, c.where);
    ASSERT_TRUE(in_flight.locked());
    ASSERT_TRUE(in_flight.StartOtherDesk([&c] { c.other_save(c.sale); }));
    // Arranged before the delete, because DeleteDocument blocks this thread. The 2 counts both
    // desks' saves, so the row is let go only when they are both in the queue.
    in_flight.ReleaseOnceWaiting(2);
    dialogs.Message(kAnswerYes, QString::fromUtf8(kQueryDeleteWarning.data(), kQueryDeleteWarning.size()))
        .Message(kAnswerOk, c.either_first ? QString() : QString::fromStdString(c.message));
    window_->DeleteDocument();
    // The other desk writes their_answer_ on its own thread, so neither it nor the stored rows may
    // be read before the join.
    in_flight.JoinOtherDesk();
    EXPECT_EQ(dialogs.Pending(), 0);
    // The last box shown is the result of this delete. Where either desk may win, its text was
    // left open when the answer was queued and is judged here.
    const QString ours = dialogs.ShownBoxes().back().text;
    const bool ours_first = c.either_first && ours.contains(QStringLiteral("数据已删除"));
    if (ours_first) {
      EXPECT_EQ(their_answer_, std::string(kRecordGoneText));
      EXPECT_EQ(Stored(c.sale), "gone/0/7");
    } else {
      // This desk lost, so the other desk's save must have gone through without an error and its
      // result must be the only one stored.
      EXPECT_TRUE(ours.contains(QString::fromStdString(c.message))) << "ours: " << ours.toStdString();
      EXPECT_EQ(their_answer_, "");
      EXPECT_EQ(Stored(c.sale), c.stored);
    }
  }
}

}  // namespace
}  // namespace vz
