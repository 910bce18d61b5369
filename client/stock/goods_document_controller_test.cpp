// The goods document rules without a window: what the grid shows of stored lines, the hand-over of a
// work order, the navigation condition, the totals, and the lines a save builds (signs, pending
// quantities, taken-over quantities, the stock guard) against the built host.
#include "client/stock/goods_document_controller.h"

#include <QCoreApplication>

#include <atomic>
#include <functional>
#include <thread>

#include "client/documents/document_service.h"
#include "client/documents/table_gateway.h"
#include "client/documents/unaudit_delete.h"
#include "client/shell/testing/desk_host.h"
#include "client/stock/document_reference_controller.h"
#include "common/text.h"

namespace vz {
namespace {

TEST(GoodsDocumentRulesTest, StoredQuantitiesShowWithoutSignUnlessTheKindAdjustsStock) {
  const struct {
    const char* sl;
    const char* xsl;
    const char* nature;
    const char* shown;
  } cases[] = {
      {"-3", "", "11", "-3"}, {"-3", "", "1", "3"},  {"4", "", "3", "4"},
      {"0", "5", "3", "5"},   {"0", "-5", "1", "5"}, {"0.00000001", "-2", "11", "-2"},
  };
  for (const auto& c : cases) {
    Row line;
    line.Set("SL", c.sl);
    line.Set("XSL", c.xsl);
    EXPECT_EQ(ShownLineQuantity(line, c.nature), c.shown) << c.sl << "/" << c.xsl << "/" << c.nature;
  }
  EXPECT_EQ(ShownAmount("-250"), "250");
  EXPECT_EQ(ShownAmount(""), "0");
}

TEST(GoodsDocumentRulesTest, HandedOverPartIdsArePartedAsNumbersBeforeTheyReachTheQuery) {
  EXPECT_EQ(PrefillPartsCondition(",601,602"), "ID = 601 or ID = 602");
  EXPECT_EQ(PrefillPartsCondition(",7' or '1'='1,0,-4,x"), "ID = 7");
  EXPECT_EQ(PrefillPartsCondition(""), "");
  EXPECT_EQ(PrefillPartsCondition(",,abc"), "");
}

TEST(GoodsDocumentRulesTest, NavigationKeepsToTheOperatorsStoreOnlyWithTheRightAndAStore) {
  EXPECT_EQ(GoodsNavigationCondition("2", false, "5"), " where KID='2'");
  EXPECT_EQ(GoodsNavigationCondition("2", true, "5"), " where KID='2' and MDID ='5'");
  EXPECT_EQ(GoodsNavigationCondition("2", true, "0"), " where KID='2'");
  EXPECT_EQ(AuditRightOf("31"), "9133104");
}

TEST(GoodsDocumentRulesTest, TotalsCountOnlyRowsThatHoldAPart) {
  LinesGrid grid;
  grid.columns = {"BH", "SL", "DJ", "JE"};
  grid.rows = {{"", "编号", "数量", "单价", "金额", "id"},
               {"1", "P01", "2", "10", "", "601"},
               {"2", "", "3", "100", "", ""},
               {"3", "P02", "1.5", "4", "999", "602"}};
  const std::optional<GoodsTotals> totals = ComputeGoodsTotals(grid);
  ASSERT_TRUE(totals);
  EXPECT_EQ(totals->total, "26");
  ASSERT_EQ(totals->amounts.size(), 3u);
  EXPECT_EQ(totals->amounts[1], (std::pair<int, std::string>{2, "300"}));
  EXPECT_EQ(totals->amounts[2], (std::pair<int, std::string>{3, "6"}));
  grid.columns = {"BH", "SL", "DJ", "SM"};
  EXPECT_FALSE(ComputeGoodsTotals(grid));
}

// Each line's amount is rounded to cents where it is formed, and the total is the sum of the rounded
// amounts: the head's total and its lines stay equal.
TEST(GoodsDocumentRulesTest, LineAmountsAreInCentsAndTheTotalIsTheirSum) {
  LinesGrid grid;
  grid.columns = {"BH", "SL", "DJ", "JE"};
  grid.rows = {{"", "编号", "数量", "单价", "金额", "id"},
               {"1", "P01", "7", "0.125", "", "601"},
               {"2", "P02", "3", "3.335", "", "602"},
               {"3", "P03", "-3", "3.335", "", "603"},
               {"4", "P04", "0.1", "0.2", "", "604"}};
  const std::optional<GoodsTotals> totals = ComputeGoodsTotals(grid);
  ASSERT_TRUE(totals);
  ASSERT_EQ(totals->amounts.size(), 4u);
  EXPECT_EQ(totals->amounts[0].second, "0.88");
  EXPECT_EQ(totals->amounts[1].second, "10.01");
  EXPECT_EQ(totals->amounts[2].second, "-10.01") << "half away from zero";
  EXPECT_EQ(totals->amounts[3].second, "0.02");
  EXPECT_EQ(totals->total, "0.9");
}

class GoodsDocumentControllerTest : public testing_support::DeskHostTest<::testing::Test> {
 protected:
  static void SetUpTestSuite() {
    DeskHostTest::SetUpTestSuite();
    if (!host_->problem().empty()) return;
    MysqlConnection db;
    if (!host_->Connect(db)) return;
    for (const char* sql : {
             "insert into kfsj (ID, BH, MC, SX1, SX2) values (7101, 'K1', '甲仓', '0', '0')",
             "insert into pjsj (ID, BH, MC, XSJ) values (611, 'C01', '压缩机', '50')",
             "insert into pjsj (ID, BH, MC) values (612, 'C02', '电容')",
             "insert into pjkc (KFID, PJID, Qty, JJSL, Price) values (7101, 611, 2, 7, 30)",
         }) {
      if (!db.Execute(sql)) ADD_FAILURE() << sql << ": " << db.error();
    }
  }

  void SetUp() override {
    if (!SetUpAsAdministrator()) return;
    documents_ = std::make_unique<DocumentService>(session_->data_client());
    controller_ = std::make_unique<GoodsDocumentController>(*documents_, GetTableGateway());
  }

  // A sale or purchase input with one line of part 611 (and a line without part).
  static GoodsSaveInput Input(const char* direction, const char* quantity, const char* iq = "1") {
    GoodsSaveInput input;
    input.kind_id = "3";
    input.number = "[自动]";
    input.date = "2026-03-04";
    input.time = "10:20";
    input.payable = "100";
    input.paid = "40";
    input.account = "0";
    input.remark = "it's";
    input.operator_name = "管理员";
    input.now = "2026-03-04 10:20";
    input.options.SetStep1Direction(direction);
    input.options.SetPostStockQuantity(iq);
    input.options.SetNoNegativeStock("1");
    input.options.SetPostFinance("1");
    input.grid.columns = {"BH", "SL", "DJ", "JE", "XHY"};
    input.grid.rows = {{"", "编号", "数量", "单价", "金额", "需货运", "id"},
                       {"1", "C01", quantity, "50", "", "0", "611"},
                       {"2", "", "9", "9", "", "0", ""}};
    input.grid.references = {"", ""};
    return input;
  }

  std::unique_ptr<DocumentService> documents_;
  std::unique_ptr<GoodsDocumentController> controller_;
};

TEST_F(GoodsDocumentControllerTest, LinesAndHeadTakeTheSignsOfTheDirection) {
  Row head;
  head.Set("KFID", "7101");
  head.Set("YJYGID", "44");
  RowSet lines;
  ASSERT_EQ(controller_->BuildSave(Input("o,i", "2"), head, lines), "");
  ASSERT_EQ(lines.GetCount(), 1);  // the row without part stays out
  Row line = lines.GetItem(1);
  EXPECT_EQ(line.Get("SL"), "-2");
  EXPECT_EQ(line.Get("XSL"), "");
  EXPECT_EQ(line.Get("JE"), "-100");
  EXPECT_EQ(line.Get("CBDJ"), "30");
  EXPECT_EQ(line.Get("PJID"), "611");
  EXPECT_EQ(line.Get("TYGID"), "44");
  EXPECT_EQ(line.Get("XHY"), "假");
  EXPECT_EQ(head.Get("HJJE"), "100");
  EXPECT_EQ(head.Get("BCJS"), "40");
  EXPECT_EQ(head.Get("RQ"), "2026-03-04 10:20");
  EXPECT_EQ(head.Get("ZDYG"), "管理员");
  EXPECT_EQ(head.Get("KID"), "3");

  Row incoming;
  incoming.Set("KFID", "7101");
  ASSERT_EQ(controller_->BuildSave(Input("i,o", "2"), incoming, lines), "");
  EXPECT_EQ(lines.GetItem(1).Get("SL"), "2");
  EXPECT_EQ(incoming.Get("HJJE"), "-100");
  EXPECT_EQ(incoming.Get("BCJS"), "-40");
}

TEST_F(GoodsDocumentControllerTest, PendingQuantitiesMoveNoStockButCountInTheAmount) {
  Row head;
  head.Set("KFID", "7101");
  RowSet lines;
  ASSERT_EQ(controller_->BuildSave(Input("i,o", "3", "0"), head, lines), "");
  EXPECT_EQ(lines.GetItem(1).Get("SL"), "0");
  EXPECT_EQ(lines.GetItem(1).Get("XSL"), "3");
  EXPECT_EQ(lines.GetItem(1).Get("JE"), "150");

  GoodsSaveInput shipped = Input("o,i", "1");
  shipped.grid.rows[1][5] = "1";  // 需货运 ticked
  ASSERT_EQ(controller_->BuildSave(shipped, head, lines), "");
  EXPECT_EQ(lines.GetItem(1).Get("SL"), "0");
  EXPECT_EQ(lines.GetItem(1).Get("XSL"), "-1");
  EXPECT_EQ(lines.GetItem(1).Get("XHY"), "真");
}

TEST_F(GoodsDocumentControllerTest, OnlyTakenOverRowsWithAQuantityNameTheirSourceLine) {
  Row head;
  head.Set("KFID", "7101");
  GoodsSaveInput input = Input("i,o", "2");
  input.grid.rows.push_back({"3", "C02", "1", "5", "", "0", "612"});
  input.grid.references = {"8801", "", ""};
  RowSet lines;
  ASSERT_EQ(controller_->BuildSave(input, head, lines), "");
  ASSERT_EQ(lines.GetCount(), 2);
  EXPECT_EQ(lines.GetItem(1).Get("TYDID"), "8801");
  EXPECT_EQ(lines.GetItem(1).Get("TYSL"), "2");
  EXPECT_EQ(lines.GetItem(2).Get("TYDID"), "");

  GoodsSaveInput pending = Input("i,o", "2", "0");
  pending.grid.references = {"8801", ""};
  ASSERT_EQ(controller_->BuildSave(pending, head, lines), "");
  EXPECT_EQ(lines.GetItem(1).Get("TYDID"), "") << "a pending line moves nothing from its source yet";
}

TEST_F(GoodsDocumentControllerTest, TheStockGuardCountsWhatThisDocumentIssuedBefore) {
  const struct {
    const char* quantity;
    const char* earlier;  // SL of the stored line of the part, "" for none
    bool old_parts;
    const char* result;
  } cases[] = {
      {"2", "", false, ""},
      {"3", "", false, "第 1 行，库存不足！"},
      {"3", "-2", false, ""},  // 2 in stock + 2 issued before − 3
      {"5", "-2", false, "第 1 行，库存不足！"},
      {"7", "", true, ""},  // an old-parts warehouse counts JJSL
      {"8", "", true, "第 1 行，库存不足！"},
  };
  for (const auto& c : cases) {
    Row head;
    head.Set("KFID", "7101");
    GoodsSaveInput input = Input("o,i", c.quantity);
    input.old_parts_warehouse = c.old_parts;
    if (*c.earlier) {
      Row stored;
      stored.Set("PJID", "611");
      stored.Set("SL", c.earlier);
      input.stored_lines.Append(stored);
    }
    RowSet lines;
    EXPECT_EQ(controller_->BuildSave(input, head, lines), c.result) << c.quantity << "/" << c.earlier;
  }
  // Goods coming in are never held to the stock.
  Row head;
  head.Set("KFID", "7101");
  RowSet lines;
  EXPECT_EQ(controller_->BuildSave(Input("i,o", "50"), head, lines), "");
}

TEST_F(GoodsDocumentControllerTest, AZeroTotalIsRefusedOnlyForKindsThatPostMoney) {
  Row head;
  head.Set("KFID", "7101");
  GoodsSaveInput input = Input("i,o", "2");
  input.grid.rows[1][3] = "0";
  RowSet lines;
  EXPECT_EQ(controller_->BuildSave(input, head, lines), kGoodsZeroTotalText);
  input.options.SetPostFinance("");
  EXPECT_EQ(controller_->BuildSave(input, head, lines), "");
}

TEST_F(GoodsDocumentControllerTest, ARepeatedSaveAddsATakenOverQuantityToItsSourceOnce) {
  MysqlConnection db;
  ASSERT_TRUE(host_->Connect(db));
  ASSERT_TRUE(
      db.Execute("insert into wxmx (ID, DJID, KID, PJID, XSL, TYSL, KFID) values (8801, 0, '14', 611, 5, "
                 "0, '7101')"));
  GoodsSaveInput input = Input("i,o", "2");
  input.kind_id = "2";
  input.grid.references = {"8801", ""};
  Row head;
  head.Set("KFID", "7101");
  head.Set("KID", "2");
  RowSet lines;
  ASSERT_EQ(controller_->Save(input, head, lines), "");
  ASSERT_GT(head.GetID(), 0);
  input.document_id = std::to_string(head.GetID());
  input.stored_lines = lines;
  // Saved again as the window shows it after its save: the head and lines as stored.
  const Row shown = session_->data_service().SelectRow("select * from wxsj where ID=" + input.document_id);
  const RowSet shown_lines =
      session_->data_service().SelectRows("select * from wxmx where DJID=" + input.document_id);
  input.shown = {.head = &shown, .line_rows = &shown_lines, .stored_head = &shown};
  ASSERT_EQ(controller_->Save(input, head, lines), "");
  const Row source = session_->data_service().SelectRow("select TYSL from wxmx where ID=8801");
  EXPECT_EQ(LeadingNumber(source.Get("TYSL")), 2);
}

// Two desks take over one request line of 5 (引用单据), each filling its purchase from the line as it reads
// it then, and save at once, 20 times: whichever comes second finds the line taken from since its pick and
// is refused; the line's taken quantity is the 5 one desk was shown open, never 10. One purchase alone may
// still take more than the line asks.
TEST_F(GoodsDocumentControllerTest, TwoDesksTakingOverOneRequestLineAtOnceTakeItOnce) {
  MysqlConnection db;
  ASSERT_TRUE(host_->Connect(db));
  ASSERT_TRUE(db.Execute("insert into wxsj (ID, KID, BH) values (8820, '31', 'QJ-8820')")) << db.error();
  ASSERT_TRUE(db.Execute("insert into wxmx (ID, DJID, KID, PJID, XSL, TYSL, KFID) values (8821, 8820, '31', "
                         "611, 5, '0', '7101')"))
      << db.error();
  testing_support::DeskFolder other_folder("other");
  const std::unique_ptr<DeskSession> other = testing_support::LogInSecondDesk(other_folder, *host_);
  ASSERT_NE(other, nullptr);
  DocumentService theirs(other->data_client());
  TableGateway their_gateway(other->data_client());
  GoodsDocumentController their_controller(theirs, their_gateway);
  // A purchase filled by 引用单据 from the request line, as the desk reads the line now, priced 50.
  const auto picked = [](DocumentService& documents, const char* quantity = nullptr) {
    GoodsSaveInput input = Input("i,o", "0");
    input.kind_id = "2";
    input.grid.rows.resize(1);
    input.grid.references.clear();
    PartLinesRequest request;
    request.ids = "8821";
    request.settlement = true;
    request.base_select = std::string(kReferenceLinesSelect);
    EXPECT_EQ(AddPartLinesToGrid(documents, request, input.grid, nullptr), "");
    EXPECT_GE(input.grid.LastRow(), 1);
    if (input.grid.LastRow() < 1) return input;
    std::vector<std::string>& cells = input.grid.rows[1];
    if (quantity != nullptr) cells[2] = quantity;
    cells[3] = "50";
    cells[4] = FormatNumber(LeadingNumber(cells[2]) * 50);
    input.payable = cells[4];
    return input;
  };
  const auto taken = [&] {
    return session_->data_service().SelectRow("select TYSL from wxmx where ID = 8821").Get("TYSL");
  };
  Row head;
  head.Set("KFID", "7101");
  head.Set("KID", "2");
  for (int run = 0; run < 20; ++run) {
    SCOPED_TRACE(run);
    ASSERT_TRUE(db.Execute("update wxmx set TYSL = '0' where ID = 8821")) << db.error();
    const GoodsSaveInput mine = picked(*documents_);
    const GoodsSaveInput their_input = picked(theirs);
    ASSERT_EQ(mine.grid.rows[1][2], "5") << "both shown the line open";
    std::string their_result = "not run";
    std::atomic<bool> their_done = false;
    std::thread their_desk([&] {
      Row their_head = head;
      RowSet lines;
      their_result = their_controller.Save(their_input, their_head, lines);
      their_done = true;
    });
    Row my_head = head;
    RowSet lines;
    const std::string my_result = controller_->Save(mine, my_head, lines);
    // The desks' links hand their notices to this thread, so it serves events until the other is through.
    while (!their_done) QCoreApplication::processEvents();
    their_desk.join();
    const int stored = (my_result.empty() ? 1 : 0) + (their_result.empty() ? 1 : 0);
    EXPECT_EQ(stored, 1) << my_result << " / " << their_result;
    for (const std::string& result : {my_result, their_result})
      if (!result.empty()) EXPECT_EQ(result, kSourceLineTakenText);
    EXPECT_EQ(LeadingNumber(taken()), 5);
  }
  // Alone, a purchase takes the 8 it is typed with from the line of 5.
  ASSERT_TRUE(db.Execute("update wxmx set TYSL = '0' where ID = 8821")) << db.error();
  RowSet lines;
  EXPECT_EQ(controller_->Save(picked(*documents_, "8"), head, lines), "");
  EXPECT_EQ(LeadingNumber(taken()), 8);
  other->data_client().Disconnect();
}

// A stored document's lines, left as shown, stay as stored unless the head gives them another value
// they carry (the day counts, the clock time of the save does not) or they still hold the placeholder
// number of a new document.
TEST_F(GoodsDocumentControllerTest, LinesLeftAsShownAreWrittenAgainOnlyForAHeadValueTheyCarry) {
  GoodsSaveInput input = Input("i,o", "2");
  input.kind_id = "2";
  Row head;
  head.Set("KFID", "7101");
  head.Set("KID", "2");
  RowSet lines;
  ASSERT_EQ(controller_->Save(input, head, lines), "");
  input.document_id = std::to_string(head.GetID());
  const auto line_id = [&] {
    return session_->data_service()
        .SelectRow("select ID from wxmx where DJID=" + input.document_id)
        .Get("ID");
  };
  struct Case {
    const char* what;
    std::function<void(GoodsSaveInput&, Row&)> change;
    bool rewritten;
  };
  const Case cases[] = {
      // The first save left the placeholder number on the lines: the host's number replaces it once.
      {"the lines' number", [](GoodsSaveInput&, Row&) {}, true},
      {"nothing", [](GoodsSaveInput&, Row&) {}, false},
      {"the clock time", [](GoodsSaveInput& in, Row&) { in.time = "18:05"; }, false},
      {"the day", [](GoodsSaveInput& in, Row&) { in.date = "2026-03-05"; }, true},
      {"the salesman", [](GoodsSaveInput&, Row& h) { h.Set("YGID", "902"); }, true},
      {"the number", [](GoodsSaveInput& in, Row&) { in.number = "JH-改号"; }, true},
  };
  for (const Case& c : cases) {
    const Row shown = controller_->LoadHead(input.document_id);
    Row edited = shown;
    input.number = shown.Get("BH");
    input.date = shown.Get("RQ").substr(0, 10);
    input.stored_lines = lines;
    c.change(input, edited);
    input.shown = ShownDocument{.head = &shown, .lines_changed = false};
    const std::string before = line_id();
    ASSERT_EQ(controller_->Save(input, edited, lines), "") << c.what;
    EXPECT_EQ(line_id() != before, c.rewritten) << c.what;
  }
}

// Each line's amount is in cents where it is formed, whether the layout works it out from a quantity and
// a price or takes it typed (an amount but no quantity and price): the total shown is the sum of those
// cents (10.01 + 0.13, not 10.005 + 0.125 rounded), the lines store them, and the partner moves by
// exactly the stored lines on audit; un-audited, saved again and audited, then deleted, the partner's
// balance is back where it was.
TEST_F(GoodsDocumentControllerTest, LineAmountsAreStoredInCentsAndThePartnerMovesByExactlyTheStoredLines) {
  using Amounts = std::vector<std::pair<int, std::string>>;
  const struct {
    const char* what;
    const char* partner;
    std::vector<std::string> columns;
    std::vector<std::vector<std::string>> rows;
    Amounts shown;  // what the window writes into the amount cells
    const char* total;
    const char* stored;  // the lines' JE, then the head's HJJE
  } cases[] = {
      {"typed amounts",
       "7301",
       {"BH", "JE"},
       {{"", "编号", "金额", "id"}, {"1", "C01", "10.005", "611"}, {"2", "C02", "０.１２５", "612"}},
       {{1, "10.01"}, {2, "0.13"}},
       "10.14",
       "10.01 0.13 | -10.14"},
      {"quantities and prices",
       "7302",
       {"BH", "SL", "DJ", "JE"},
       {{"", "编号", "数量", "单价", "金额", "id"},
        {"1", "C01", "7", "0.125", "", "611"},
        {"2", "C02", "3", "3.335", "", "612"}},
       {{1, "0.88"}, {2, "10.01"}},
       "10.89",
       "0.88 10.01 | -10.89"},
  };
  MysqlConnection db;
  ASSERT_TRUE(host_->Connect(db));
  const auto value = [this](const std::string& sql) {
    return session_->data_service().SelectRow(sql).Get("v");
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string partner = c.partner;
    ASSERT_TRUE(db.Execute("insert into khsj (ID, BH, MC, XS, LBBM, YE) values (" + partner + ", 'G" +
                           partner + "', '金额单位" + partner + "', '假', '', 0)"));
    // Pending quantities: the documents move no stock the other cases count on.
    GoodsSaveInput input = Input("i,o", "0", "0");
    input.kind_id = "2";
    input.paid = "0";
    input.grid.columns = c.columns;
    input.grid.rows = c.rows;
    input.grid.references = {"", ""};
    const std::optional<GoodsTotals> totals = ComputeGoodsTotals(input.grid);
    ASSERT_TRUE(totals);
    EXPECT_EQ(totals->total, c.total);
    EXPECT_EQ(totals->amounts, c.shown) << "the window shows each line in cents";
    input.payable = totals->total;

    Row head;
    head.Set("KFID", "7101");
    head.Set("KID", "2");
    head.Set("DWID", partner);
    RowSet lines;
    ASSERT_EQ(controller_->Save(input, head, lines), "");
    const std::string id = std::to_string(head.GetID());
    const auto stored = [&] {
      return value("select group_concat(JE order by ID separator ' ') as v from wxmx where DJID=" + id) +
             " | " + value("select HJJE as v from wxsj where ID=" + id);
    };
    EXPECT_EQ(stored(), c.stored);
    const std::string balance = "select round(YE, 2) as v from khsj where ID=" + partner;
    const auto audit = [&] {
      GoodsAuditInput audit;
      audit.document_id = id;
      audit.head = controller_->LoadHead(id);
      audit.account = "0";
      audit.options = input.options;
      return controller_->Audit(audit, "");
    };
    ASSERT_EQ(audit(), "");
    EXPECT_EQ(value(balance), value("select round(-sum(JE), 2) as v from wxmx where DJID=" + id))
        << "the partner moves by exactly the lines stored";
    EXPECT_EQ(value(balance), "-" + std::string(c.total));

    ASSERT_EQ(UnauditDocument(*documents_, id, true, {}), "");
    EXPECT_EQ(value(balance), "0.00");
    const Row shown = controller_->LoadHead(id);
    input.document_id = id;
    input.number = shown.Get("BH");
    input.stored_lines = lines;
    input.shown = ShownDocument{.head = &shown, .lines_changed = true};
    Row again = shown;
    ASSERT_EQ(controller_->Save(input, again, lines), "");
    EXPECT_EQ(stored(), c.stored);
    ASSERT_EQ(audit(), "");
    EXPECT_EQ(value(balance), "-" + std::string(c.total)) << "audited again, moved once";

    std::vector<std::string> statements;
    ASSERT_EQ(DeleteDocument(*documents_, id, statements), "");
    EXPECT_EQ(value("select count(*) as v from wxmx where DJID=" + id), "0");
    EXPECT_EQ(value(balance), "0.00");
  }
}

TEST_F(GoodsDocumentControllerTest, AHandOverTakesOnlyIdsAboveZeroAndItsPartsKeepTheirIds) {
  Row head;
  const RowSet parts = controller_->ApplyPrefill(
      R"({"GDID":"55","GDBH":"WX-55","KFID":"7101","TOKFID":"0","YJYGID":"x","PJIDS":",611,612,0"})", head);
  EXPECT_EQ(head.Get("GDID"), "55");
  EXPECT_EQ(head.Get("GDBH"), "WX-55");
  EXPECT_EQ(head.Get("KFID"), "7101");
  EXPECT_EQ(head.Get("TOKFID"), "");
  EXPECT_EQ(head.Get("YJYGID"), "");
  ASSERT_EQ(parts.GetCount(), 2);
  EXPECT_EQ(parts.GetItem(1).Get("PJID"), "611");
  EXPECT_EQ(parts.GetItem(2).Get("PJID"), "612");
  EXPECT_EQ(parts.GetItem(1).Get("MC"), "压缩机");

  Row untouched;
  EXPECT_EQ(controller_->ApplyPrefill("not json", untouched).GetCount(), 0);
  EXPECT_EQ(untouched.Get("GDID"), "");
}

}  // namespace
}  // namespace vz
