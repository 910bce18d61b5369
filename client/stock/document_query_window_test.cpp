// The document query: its SQL from the conditions without a display, and the window offscreen against
// the built host and a fresh company database (search area height, store limit, partner kinds,
// opening a row's document, un-audit, delete, their rights and the page totals).
#include "client/stock/document_query_window.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>

#include "client/data/page_state.h"
#include "client/documents/document_service.h"
#include "client/shell/module_registry.h"
#include "client/shell/testing/desk_host.h"
#include "client/stock/document_query_controller.h"
#include "client/stock/document_reference_controller.h"
#include "common/ini_file.h"
#include "common/pager.h"
#include "common/text.h"
#include "platform/ui/controls.h"
#include "platform/ui/grid.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/testing/window_test_fixture.h"

namespace vz {
namespace {

using ui::kAnswerNo;
using ui::kAnswerOk;
using ui::kAnswerYes;

TEST(DocumentQueryConditionTest, ConditionsFollowTheSearchWithTypedTextsLiteralAndTheOwnStoreFirst) {
  DocumentQuerySearch search;
  search.start = "2024-05-01";
  search.end = "2024-05-31";
  EXPECT_EQ(DocumentQueryCondition(search, {}),
            "wxsj.RQ>='2024-05-01' and wxsj.RQ<='2024-05-31 23:59' and ifnull(wxsj.BZ,'') like '%%' and wxsj.BH like '%%'");
  search.kind_id = 2;
  search.partner_id = 701;
  search.store_id = 3;
  search.number = "J'H%";
  search.remark = "a_b";
  search.salesperson_id = 901;
  search.audit_item = 2;
  EXPECT_EQ(DocumentQueryCondition(search, {2, 14}),
            "wxsj.RQ>='2024-05-01' and wxsj.RQ<='2024-05-31 23:59' and wxsj.KID = '2' and wxsj.DWID = '701' and "
            "(wxsj.KID = '2' or wxsj.KID = '14') and wxsj.MDID = '3' and ifnull(wxsj.BZ,'') like '%a\\\\_b%' and wxsj.BH like "
            "'%J\\'H\\\\%%' and wxsj.YGID = '901' and wxsj.SH <> '3'");
  // Collapsed: the third row does not count; an operator kept to his store sees it whatever is chosen.
  search.expanded = false;
  search.own_store_only = 7;
  search.audit_item = 1;
  EXPECT_EQ(DocumentQueryCondition(search, {}),
            "wxsj.RQ>='2024-05-01' and wxsj.RQ<='2024-05-31 23:59' and wxsj.KID = '2' and wxsj.DWID = '701' and "
            "wxsj.MDID = '7'");
}

TEST(DocumentQueryConditionTest, ARowKeyOpensOnlyWithExactlyTwoNumberParts) {
  const struct {
    const char* key;
    bool parsed;
    long long id, kind;
  } cases[] = {{"12|5", true, 12, 5}, {"12", false, 0, 0}, {"1|2|3", false, 0, 0}, {"x|y", true, 0, 0},
               {"", false, 0, 0}};
  for (const auto& c : cases) {
    const std::optional<DocumentKey> key = ParseDocumentKey(c.key);
    ASSERT_EQ(key.has_value(), c.parsed) << c.key;
    if (!key) continue;
    EXPECT_EQ(key->id, c.id) << c.key;
    EXPECT_EQ(key->kind_id, c.kind) << c.key;
  }
}

TEST(DocumentQueryConditionTest, TheFooterCarriesThePageTotalsWithTwoDecimals) {
  const std::string footer = DocumentQueryFooter("<table><tr><td>1</td></tr></table>", 123.4, -0.005 + 7);
  EXPECT_EQ(footer, "<table><tr><td>1</td><td>" + std::string(30, ' ') +
                        "</td><td>   合计：123.40</td><td>  结算合计：7.00</td></tr></table>");
}

class DocumentQueryWindowTest : public testing_support::DeskHostTest<ui::WindowTest> {
 protected:
  static void SetUpTestSuite() {
    DeskHostTest::SetUpTestSuite();
    SeedCompanyDatabase({
        "insert into khsj (ID, BH, MC) values (701, 'D01', '供应商甲')",
        "insert into mdxx (ID, MC) values (61, '总店'), (62, '分店')",
        "insert into ygsj (ID, BH, MC, YWY, XS) values (901, 'Y01', '李四', '真', '假')",
        // Today's documents: an audited purchase of store 1, a sale of store 2 with the partner, a
        // payable (kind 5) under ID 12 whose remark was never written (NULL), and a purchase from last year that no search finds.
        "insert into wxsj (ID, KID, BH, SH, SHYG, RQ, MDID, DWID, YGID, HJJE, BCJS, YHJS, BZ, ZDYG) values "
        "(9501, '2', 'JH-Q1', '3', '管理员', now(), '61', '', '901', -100.5, -20, 0, '首单', '管理员'), "
        "(9502, '3', 'XS-Q2', '1', '', now(), '62', '701', '', 50.25, 10, 1, '', '管理员'), "
        "(12, '5', 'YF-Q3', '1', '', now(), '61', '', '', 0, 0, 0, NULL, '管理员'), "
        "(9503, '2', 'JH-Q4', '1', '', now() - interval 400 day, '61', '', '', 1, 1, 0, '', '管理员')",
    });
  }
  void SetUp() override { SetUpAsAdministrator(); }
  void TearDown() override {
    if (window_ && !window_->IsFinished()) window_->Destroy();
    DeskHostTest::TearDown();
  }
  DocumentQueryWindow* Open() {
    window_ = new DocumentQueryWindow();
    window_->Show();
    return window_;
  }
  ui::Grid& Grid() { return *window_->Find<ui::Grid>(QStringLiteral("高级表格1")); }
  // The listed numbers, in grid order.
  std::vector<std::string> Numbers() {
    std::vector<std::string> numbers;
    for (int row = 1; row < Grid().RowCount(); ++row) numbers.push_back(Grid().Text(row, 2).toStdString());
    return numbers;
  }
  int RowOf(const char* number) {
    for (int row = 1; row < Grid().RowCount(); ++row) {
      if (Grid().Text(row, 2) == QString::fromUtf8(number)) return row;
    }
    ADD_FAILURE() << "not listed: " << number;
    return -1;
  }
  std::string Value(const std::string& sql, const std::string& column) {
    return session_->data_service().SelectRow(sql).Get(column);
  }
  void GiveRights(const std::string& rights) {
    session_->current_staff.SetID(9);
    session_->current_staff.Set("QX", rights);
  }

  QPointer<DocumentQueryWindow> window_;
};

TEST_F(DocumentQueryWindowTest, AFreshWorkstationOpensExpandedAndACollapsedAreaIgnoresTheThirdRow) {
  Open();
  EXPECT_EQ(window_->SearchAreaHeight(), 79);
  EXPECT_EQ(Numbers(), (std::vector<std::string>{"YF-Q3", "JH-Q1", "XS-Q2"}));
  EXPECT_EQ(Grid().Text(RowOf("JH-Q1"), 0), QStringLiteral("审"));
  EXPECT_EQ(Grid().Text(RowOf("XS-Q2"), 3), QStringLiteral("供应商甲"));
  EXPECT_EQ(Grid().Text(RowOf("XS-Q2"), 10), QStringLiteral("9502|3"));
  const QString footer = window_->Find<ui::HypertextBox>(QStringLiteral("简单超文本框1"))->Hypertext();
  EXPECT_TRUE(footer.contains(QStringLiteral("合计：-50.25"))) << footer.toStdString();
  EXPECT_TRUE(footer.contains(QStringLiteral("结算合计：-9.00"))) << footer.toStdString();

  window_->Find<QLineEdit>(QStringLiteral("编辑框_单号"))->setText(QStringLiteral("JH"));
  window_->Search();
  EXPECT_EQ(Numbers(), (std::vector<std::string>{"JH-Q1"}));
  window_->Find<QLineEdit>(QStringLiteral("编辑框_单号"))->setText(QStringLiteral("%"));
  window_->Search();
  EXPECT_TRUE(Numbers().empty()) << "a typed % is literal";

  window_->ToggleSearchArea();
  EXPECT_EQ(window_->SearchAreaHeight(), 56);
  EXPECT_EQ(IniFile(session_->sys_ini_path().string()).Read("设置", "高度"), "56");
  window_->Search();
  EXPECT_EQ(Numbers().size(), 3u) << "the number box no longer counts";
  window_->Destroy();
  Open();
  EXPECT_EQ(window_->SearchAreaHeight(), 56);
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST_F(DocumentQueryWindowTest, WithoutTheRightToSeeAllAnOperatorSeesHisStoreEvenWhenItIsNoListedStore) {
  GiveRights("#0000=1#90012=0#");
  session_->store_id = "62";
  Open();
  EXPECT_FALSE(window_->Find<QComboBox>(QStringLiteral("组合框_门店"))->isEnabled());
  EXPECT_EQ(Numbers(), (std::vector<std::string>{"XS-Q2"}));
  window_->Destroy();
  session_->store_id = "77";
  Open();
  EXPECT_EQ(window_->Find<QComboBox>(QStringLiteral("组合框_门店"))->currentIndex(), -1);
  EXPECT_TRUE(Numbers().empty()) << "store 77 is not among the stores but still his";
}

TEST_F(DocumentQueryWindowTest, APartnerWhoseMarkerNamesNoKindFiltersByThePartnerAlone) {
  DocumentService documents(session_->data_client());
  DocumentQueryController controller(session_->data_service(), documents);
  DocumentQuerySearch search;
  search.start = "2000-01-01";
  search.end = "2100-01-01";
  search.partner_id = 701;
  search.partner_marker = 9;
  PageState page;
  page.SetPageSize(50);
  ASSERT_EQ(controller.Search(search, page), "");
  page.SetPage(1);
  EXPECT_NE(page.GetSql().find("wxsj.DWID = '701' and ifnull(wxsj.BZ"), std::string::npos) << page.GetSql();
  Pager pager;
  ASSERT_EQ(controller.LoadPage(page, pager), "");
  ASSERT_EQ(pager.GetRows().GetCount(), 1) << page.GetSql();
  EXPECT_EQ(pager.GetRows().GetItem(1).Get("BH"), "XS-Q2");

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
  dialogs.ModalWindow(QStringLiteral("收付款单据"), [&opened](ui::Window& window) {
    opened = true;
    EXPECT_EQ(WindowParam("g_receiptPaymentIdParam"), "12");
    EXPECT_EQ(WindowParam("g_receiptPaymentKindParam"), "5");
    window.Destroy();
  });
  window_->OpenDocument();
  EXPECT_TRUE(opened);
  EXPECT_TRUE(Grid().isEnabled());

  Grid().SetText(row, 10, QStringLiteral("12"));
  window_->OpenDocument();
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
  dialogs.Message(kAnswerYes, QStringLiteral("确定取消审核吗")).Message(kAnswerOk, QStringLiteral("  单据反审核成功！  "));
  window_->UnauditDocument();
  EXPECT_NE(Value("select SH from wxsj where ID=9501", "SH"), "3");
  EXPECT_EQ(Grid().Text(row, 0), QString()) << "the row no longer shows the audit";
  dialogs.Message(kAnswerOk, QStringLiteral("未审核单据，不需反审核！"));
  window_->UnauditDocument();

  row = RowOf("XS-Q2");
  Grid().SetCurrentCell(row, 1);
  dialogs.Message(kAnswerNo, QStringLiteral("此操作将在信息库中删除一条记录"));
  window_->DeleteDocument();
  EXPECT_EQ(Value("select count(*) as n from wxsj where ID=9502", "n"), "1");
  dialogs.Message(kAnswerYes, QStringLiteral("此操作将在信息库中删除一条记录")).Message(kAnswerOk, QStringLiteral("数据已删除！"));
  window_->DeleteDocument();
  EXPECT_EQ(Value("select count(*) as n from wxsj where ID=9502", "n"), "0");
  EXPECT_EQ(Numbers(), (std::vector<std::string>{"YF-Q3", "JH-Q1"}));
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
      "insert into wxmx (ID, DJID, KID, BH, RQ, PJID, KFID, SL, XSL, TYSL, TYDID) values "
      "(9581, 9504, '31', 'QJ-Q5', '2001-06-01', '9570', '9560', 0, 5, 3, ''), "
      "(9582, 9505, '2', 'JH-Q6', '2001-06-02', '9570', '9560', 3, 3, 3, '9581')",
  });
  ASSERT_EQ(session_->data_service().GetLastError(), "");
  DocumentReferenceController references(session_->data_service());
  const auto open_lines = [&references] {
    std::string found;
    for (const ReferenceLine& line : references.Search("2000-01-01", "2100-01-01", "QJ-Q5", ""))
      found += line.number + ":" + line.open + " ";
    return found;
  };
  ASSERT_EQ(open_lines(), "QJ-Q5:2 ");

  Open();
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

}  // namespace
}  // namespace vz
