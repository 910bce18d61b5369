// The opening balances offscreen, against the built host and a fresh company database: what a saved
// part, partner or account opening writes, when the editor refuses or turns read-only, and what the
// list shows on its three tabs.
#include "client/stock/opening_balance_window.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <set>

#include "client/documents/document_service.h"
#include "client/documents/table_gateway.h"
#include "client/shell/desk_session.h"
#include "client/shell/module_registry.h"
#include "client/shell/testing/desk_host.h"
#include "client/stock/goods_document_controller.h"
#include "client/stock/stock_window_test_fixture.h"
#include "client/stock/stock_windows.h"
#include "platform/ui/grid.h"

namespace vz {
namespace {

using ui::kAnswerOk;

// The rows are seeded once for the suite, so the cases keep to items and warehouses of their own:
// part 8811 takes its opening in warehouse 8801, and the refused figures are tried on it in 8802.
// An opening row in wxmx, djfygl or sfkmx is told from other movements by KID '25'.
class OpeningBalanceWindowTest : public testing_support::StockWindowTest {
 protected:
  // A host that did not start has a problem text, and then there is no database to seed.
  static void SetUpTestSuite() {
    DeskHostTest::SetUpTestSuite();
    if (!host_->problem().empty()) return;
    // Part 8812 and partner 8824 get a movement of KID '2', which makes them used without any
    // opening. P-Q3 is out of use through XS '真'. D-3 is the one partner here with MDID 6, for the
    // store check of the list case.
    const char* const statements[] = {
        "insert into kfsj (ID, BH, MC, SX1, SX2, XS) values (8801, 'K1', '城东仓', '0', '0', '假'), "
        "(8802, 'K2', '城西仓', '0', '0', '假')",
        "insert into pjsj (ID, BH, MC, XH, JHJ, XS) values (8811, 'P-Q1', '压缩机', 'ASN98', '600', '假'), "
        "(8812, 'P-Q2', '电容', 'C1', '3', '假'), (8813, 'P-Q3', '停用件', 'X', '1', '真')",
        "insert into wxmx (PJID, KFID, KID, SL, DJID) values ('8812', '8801', '2', 1, '1')",
        "insert into khsj (ID, BH, MC, GDDH, MDID, XS) values (8821, 'D-1', '客户甲', '111', '5', '假'), "
        "(8822, 'D-2', '供应商乙', '222', '5', '假'), (8823, 'D-3', '外店客户', '333', '6', '假'), "
        "(8824, 'D-4', '已用单位', '444', '5', '假'), (8825, 'D-5', '空白单位', '555', '5', '假'), "
        "(8828, 'D-8', '零头客户', '666', '5', '假'), (8829, 'D-9', '零头供应商', '777', '5', '假')",
        "insert into djfygl (DWID, ZHID, KID, JE, DJID) values ('8824', '19', '2', '10', '1')",
        "insert into kjkm (ID, BH, MC, XS) values (8831, '1002', '银行存款', '假'), "
        "(8832, '1002001', '工行', '假'), (8833, '1001', '现金', '假'), (8834, '2001', '短期借款', '假'), "
        "(8835, '1003', '零钱', '假')",
    };
    SeedCompanyDatabase({std::begin(statements), std::end(statements)});
  }

  Row Select(const std::string& sql) { return Session().data_service().SelectRow(sql); }
  // Boxes are found by their object names, which stay UTF-8 literals here so that the case tables
  // can hold them as plain const char pointers.
  static QLineEdit& Box(ui::Window& window, const char* name) {
    return *window.Find<QLineEdit>(QString::fromUtf8(name));
  }
  // The assertion leaves this function alone, not the script calling it: after a box that can't be
  // typed in, the remaining pairs are skipped and the script goes on.
  static void Fill(ui::Window& window, std::initializer_list<std::pair<const char*, const char*>> boxes) {
    for (const auto& [name, text] : boxes)
      ASSERT_TRUE(ui::Type(&window, QString::fromUtf8(name), QString::fromUtf8(text)));
  }
  // Whether 确定 is enabled stands for the whole editor being open to changes; the boxes themselves
  // are not asked.
  static bool Editable(ui::Window& window) {
    return window.Find<QPushButton>(QStringLiteral("按钮确定"))->isEnabled();
  }
  // A hidden label can still hold an earlier text, so a notice that is not shown counts as empty.
  static QString Notice(ui::Window& window) {
    QLabel* notice = window.Find<QLabel>(QStringLiteral("标签9"));
    return notice->isVisibleTo(&window) ? notice->text() : QString();
  }
  // Runs the editor on the item with the script, answering the messages the script makes it show;
  // answers the list update it reported ("" when none).
  std::string Edit(OpeningMode mode, const char* id, ui::ScriptedDialogs::WindowScript script,
                   std::initializer_list<const char*> messages = {}) {
    // Written by the callback as column and text, such as "6:10". It stays empty when the editor
    // closes without saving, which is how the refusal cases see that nothing was reported.
    std::string update;
    // The script and the answers are queued before the editor opens, because the modal call comes
    // back after the script has closed it. The editor's entry goes first since its messages appear
    // while it runs.
    dialogs.ModalWindow(QStringLiteral("期初设置"), std::move(script));
    for (const char* message : messages) dialogs.Message(kAnswerOk, QString::fromUtf8(message));
    EditOpeningBalance(mode, id, nullptr, [&update](const OpeningListUpdate& saved) {
      update = std::to_string(saved.column) + ":" + saved.text;
    });
    // Nothing may be left in the queue: a refusal that was expected but not shown fails here, even
    // if the figures stored are right.
    EXPECT_EQ(dialogs.Pending(), 0);
    return update;
  }
};

// The first 确定 is refused for the negative quantity and the second one saves, so the same editor
// is seen to survive a refusal. The later openings check the used state per warehouse, not per
// part.
TEST_F(OpeningBalanceWindowTest, APartsOpeningSetsItsStockOnceAndOnlyWhereItIsUnused) {
  const std::string update =
      Edit(OpeningMode::kPart, "8811",
           [](ui::Window& editor) {
             EXPECT_EQ(editor.windowTitle(), QStringLiteral("配件期初设置"));
             EXPECT_EQ(ui::TextOf(&editor, QStringLiteral("标签8")), QStringLiteral("调整对象：　压缩机"));
             // Only the part page is there to act on.
             auto* pages = editor.Find<QTabWidget>(QStringLiteral("选择夹1"));
             EXPECT_TRUE(pages->isTabVisible(0));
             EXPECT_FALSE(pages->isTabVisible(1));
             EXPECT_FALSE(pages->isTabVisible(2));
             ASSERT_TRUE(ui::Choose(&editor, QStringLiteral("组合框1"), QStringLiteral("城东仓")));
             EXPECT_TRUE(Editable(editor));
             Fill(editor, {{"编辑框新数量", "-1"}, {"编辑框旧数量", "2"}, {"编辑框成本", "5"}});
             ASSERT_TRUE(ui::Click(&editor, QStringLiteral("按钮确定")));
             // Just the new quantity is typed again. The old quantity 2 and the cost 5 must
             // survive the refused attempt, or the 10/2/5 read below would not come out.
             Fill(editor, {{"编辑框新数量", "10"}});
             ASSERT_TRUE(ui::Click(&editor, QStringLiteral("按钮确定")));
           },
           {"请输入库存数量,库存不能为负数！"});
  // Column 6 of the part list takes the new quantity alone, 10, not the 12 that the old parts
  // would make of it.
  EXPECT_EQ(update, "6:10");
  const Row stock = Select("select Qty, JJSL, Price from pjkc where PJID='8811' and KFID='8801'");
  EXPECT_EQ(stock.Get("Qty") + "/" + stock.Get("JJSL") + "/" + stock.Get("Price"), "10/2/5");
  // For a part the opening row reuses general columns: SL holds the new quantity, JE the old
  // quantity and DJ the cost, so JE is 2 here and not an amount of money.
  const Row opening = Select("select SL, JE, DJ, ZDYGID from qc where PJID='8811' and KFID='8801'");
  EXPECT_EQ(opening.Get("SL") + "/" + opening.Get("JE") + "/" + opening.Get("DJ"), "10/2/5");
  EXPECT_EQ(opening.Get("ZDYGID"), Session().staff_id);
  // One movement row is written for the opening, although a new and an old quantity were both
  // typed.
  EXPECT_EQ(Select("select count(*) as n from wxmx where PJID='8811' and KID='25'").Get("n"), "1");

  // Saved, the warehouse's opening is shown read-only; the other warehouse still takes one and
  // keeps the texts shown so far.
  Edit(OpeningMode::kPart, "8811", [](ui::Window& editor) {
    ASSERT_TRUE(ui::Choose(&editor, QStringLiteral("组合框1"), QStringLiteral("城东仓")));
    EXPECT_FALSE(Editable(editor));
    EXPECT_EQ(Notice(editor), QStringLiteral("当前项目已使用，不能做期初！"));
    EXPECT_EQ(Box(editor, "编辑框新数量").text(), QStringLiteral("10"));
    EXPECT_EQ(Box(editor, "编辑框成本").text(), QStringLiteral("5"));
    ASSERT_TRUE(ui::Choose(&editor, QStringLiteral("组合框1"), QStringLiteral("城西仓")));
    EXPECT_TRUE(Editable(editor));
    // Choosing an unused warehouse must take back the notice of the one before it as well as
    // enable 确定.
    EXPECT_EQ(Notice(editor), QString());
    EXPECT_EQ(Box(editor, "编辑框新数量").text(), QStringLiteral("10"));
    ASSERT_TRUE(ui::Click(&editor, QStringLiteral("按钮取消")));
  });
  // A part moved in one warehouse takes no opening there, but does in another.
  Edit(OpeningMode::kPart, "8812", [](ui::Window& editor) {
    // The row seeded for 8812 in 8801 has KID '2', so a movement that is no opening blocks the
    // warehouse just as an opening does.
    ASSERT_TRUE(ui::Choose(&editor, QStringLiteral("组合框1"), QStringLiteral("城东仓")));
    EXPECT_FALSE(Editable(editor));
    ASSERT_TRUE(ui::Choose(&editor, QStringLiteral("组合框1"), QStringLiteral("城西仓")));
    EXPECT_TRUE(Editable(editor));
    ASSERT_TRUE(ui::Click(&editor, QStringLiteral("按钮取消")));
  });
}

// A receivable goes to account 19 and raises the balance; a payable goes to 101 and makes the
// balance negative while its line keeps the positive amount. So 50 payable gives YE -50 and JE 50.
// With both boxes empty the editor still saves, as a payable of 0.
TEST_F(OpeningBalanceWindowTest, APartnerTakesEitherAReceivableOrAPayable) {
  // The order matters for 8821: its two refused attempts come before the one that saves. Had
  // either stored a line, the partner would count as used and the third editor would be read-only.
  const struct {
    const char* id;
    const char* receivable;
    const char* payable;
    const char* refusal;  // "" : saved
    const char* update;
    const char* balance;
    const char* account;
    const char* date;  // "" : today
    const char* line;  // the opening line's JE: a payable's magnitude on 101
  } cases[] = {
      {"8821", "-5", "", "［应收款］和［应付款］未通过检测！\r\n  应收款和应付款不能为负值！", "", "", "",
       ""},
      {"8821", "100", "50", "［应收款］和［应付款］不能同时为非零值！", "", "", "", ""},
      {"8821", "100", "", "", "4:100", "100", "19", "", "100"},
      {"8822", "", "50", "", "5:50", "-50", "101", "2000-01-01", "50"},
      {"8825", "", "", "", "5:0", "0", "101", "2000-01-01", "0"},
      // Fractions of a cent are rounded once, the same figure in the balance and its line.
      {"8828", "12.125", "", "", "4:12.13", "12.13", "19", "", "12.13"},
      {"8829", "", "7.125", "", "5:7.13", "-7.13", "101", "2000-01-01", "7.13"},
  };
  for (const auto& c : cases) {
    // The amounts are part of the trace because 8821 appears in three cases and its id would not
    // tell them apart.
    SCOPED_TRACE(std::string(c.id) + " " + c.receivable + "/" + c.payable);
    const std::string update = Edit(
        OpeningMode::kPartner, c.id,
        [&c](ui::Window& editor) {
          EXPECT_EQ(editor.windowTitle(), QStringLiteral("应收应付期初设置"));
          Fill(editor, {{"编辑框应收款", c.receivable}, {"编辑框应付款", c.payable}});
          ASSERT_TRUE(ui::Click(&editor, QStringLiteral("按钮确定")));
          // A refused editor stays open, so the script has to close it for the modal call to
          // return; a saved one closes by itself.
          if (*c.refusal) {
            ASSERT_TRUE(ui::Click(&editor, QStringLiteral("按钮取消")));
          }
        },
        *c.refusal ? std::initializer_list<const char*>{c.refusal} : std::initializer_list<const char*>{});
    EXPECT_EQ(update, c.update);
    // Nothing was written for a refused case, so there is no balance or line to compare.
    if (*c.refusal) continue;
    // 12.125 and 7.125 are exact in binary, so they are true halves of a cent: 12.13 and -7.13
    // show rounding away from zero, where rounding to even would give 12.12 and -7.12.
    EXPECT_EQ(Select(std::string("select YE from khsj where ID=") + c.id).Get("YE"), c.balance);
    const Row line =
        Select(std::string("select ZHID, JE, RQ from djfygl where KID='25' and DWID='") + c.id + "'");
    EXPECT_EQ(line.Get("ZHID"), c.account);
    EXPECT_EQ(line.Get("JE"), c.line);
    // The payables carry the fixed date 2000-01-01 and are compared with it; an empty date in the
    // table skips the comparison.
    if (*c.date) {
      EXPECT_EQ(line.Get("RQ"), c.date);
    }
  }
  // The saved opening counts as use: shown, read-only.
  Edit(OpeningMode::kPartner, "8822", [](ui::Window& editor) {
    EXPECT_FALSE(Editable(editor));
    EXPECT_EQ(Notice(editor), QStringLiteral("当前项目已使用，不能做期初！"));
    ASSERT_TRUE(ui::Click(&editor, QStringLiteral("按钮取消")));
  });
  // This partner has no opening at all, just the seeded row of KID '2', and that is enough to
  // close the editor to changes.
  Edit(OpeningMode::kPartner, "8824", [](ui::Window& editor) {
    EXPECT_FALSE(Editable(editor));
    ASSERT_TRUE(ui::Click(&editor, QStringLiteral("按钮取消")));
  });
}

// With the editor open on an item, another desk stores an opening line of it (as an opening saved there
// leaves it): this desk's 确定 is refused with the message, stores nothing and leaves that line; opened
// again the editor shows the item used.
TEST_F(OpeningBalanceWindowTest, AnOpeningLineAnotherDeskStoredWhileTheEditorWasOpenRefusesTheSave) {
  // The three items are new, so each is unused when its editor opens. The partner and the account
  // start with YE 0, which gives the balance a value to compare: concat_ws would drop a null from
  // the joined text.
  ASSERT_TRUE(RunSql("insert into pjsj (ID, BH, MC, XS) values (8815, 'P-Q5', '两处件', '假')"));
  ASSERT_TRUE(
      RunSql("insert into khsj (ID, BH, MC, MDID, XS, YE) values (8826, 'D-6', '两处单位', '5', '假', 0)"));
  ASSERT_TRUE(RunSql("insert into kjkm (ID, BH, MC, XS, YE) values (8836, '1001009', '两处现金', '假', 0)"));
  // The other desk's insert adds the line alone and leaves balance and opening row as they were.
  // For the part, the joined text thus stands for a line of 4, no stock row and no row in qc, and
  // a save that slipped through would change it.
  const struct {
    OpeningMode mode;
    const char* id;
    std::vector<std::pair<const char*, const char*>> boxes;
    const char* other;   // the other desk's opening line
    const char* stored;  // what is stored of the item: the line, its balance, its opening rows
  } cases[] = {
      {OpeningMode::kPart,
       "8815",
       {{"编辑框新数量", "6"}},
       "insert into wxmx (PJID, KFID, KID, SL, DJID) values ('8815', '8801', '25', 4, 'qc')",
       "select concat_ws('|', (select group_concat(SL + 0) from wxmx where PJID='8815'), (select count(*) "
       "from "
       "pjkc where PJID='8815'), (select count(*) from qc where PJID='8815')) as v"},
      {OpeningMode::kPartner,
       "8826",
       {{"编辑框应收款", "300"}},
       "insert into djfygl (DWID, ZHID, KID, JE, DJID) values ('8826', '19', '25', 50, 'qc')",
       "select concat_ws('|', (select group_concat(JE + 0) from djfygl where DWID='8826'), (select YE + 0 "
       "from "
       "khsj where ID=8826), (select count(*) from qc where DWID='8826')) as v"},
      {OpeningMode::kAccount,
       "8836",
       {{"编辑框5", "80"}},
       "insert into sfkmx (ZHID, KID, JE, DJID, TYPE, JSLB) values ('8836', '25', 20, '0', '进', '2')",
       "select concat_ws('|', (select group_concat(JE + 0) from sfkmx where ZHID='8836'), (select YE + 0 "
       "from "
       "kjkm where ID=8836), (select count(*) from qc where ZHID='8836')) as v"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    std::string before;
    const std::string update =
        Edit(c.mode, c.id,
             [&](ui::Window& editor) {
               // The warehouse is chosen before the other desk writes, since every choice reads
               // the item's lines again. Chosen afterwards, it would find the new line and the
               // editor would be read-only before the save could be tried.
               if (c.mode == OpeningMode::kPart)
                 ASSERT_TRUE(ui::Choose(&editor, QStringLiteral("组合框1"), QStringLiteral("城东仓")));
               ASSERT_TRUE(Editable(editor));
               // This falls between the editor's reading of the lines and 确定, the gap in which the
               // save has to notice that the lines are no longer those it read.
               ASSERT_TRUE(RunSql(c.other));
               // Taken after the other desk's insert, so the comparison at the end expects that
               // line to be there still.
               before = Value(c.stored);
               for (const auto& [box, text] : c.boxes) Fill(editor, {{box, text}});
               ASSERT_TRUE(ui::Click(&editor, QStringLiteral("按钮确定")));
               EXPECT_TRUE(editor.isVisible()) << "the editor stays open";
               ASSERT_TRUE(ui::Click(&editor, QStringLiteral("按钮取消")));
             },
             {"此期初数据已被其他操作员更改"});
    EXPECT_EQ(update, "") << "nothing saved to show";
    EXPECT_EQ(Value(c.stored), before) << "nothing stored, the other desk's line stays";
    // A new editor reads the lines afresh and finds the other desk's line, so the item is used
    // from the start, with no save needed to learn it.
    Edit(c.mode, c.id, [&](ui::Window& editor) {
      if (c.mode == OpeningMode::kPart)
        ASSERT_TRUE(ui::Choose(&editor, QStringLiteral("组合框1"), QStringLiteral("城东仓")));
      EXPECT_FALSE(Editable(editor));
      ASSERT_TRUE(ui::Click(&editor, QStringLiteral("按钮取消")));
    });
  }
}

// With A's editor open on a part, desk B saves a purchase of 10 of it into the warehouse: A's 确定 of 5
// is refused naming the part, and the stock stays what B's purchase made it.
TEST_F(OpeningBalanceWindowTest, APurchaseAnotherDeskSavedWhileTheEditorWasOpenRefusesTheOpening) {
  ASSERT_TRUE(RunSql("insert into pjsj (ID, BH, MC, XS) values (8816, 'P-Q6', '进货件', '假')"));
  // The second desk has a folder and a session of its own but logs in to the same host, so both
  // work on one database.
  testing_support::DeskFolder other_folder("other");
  const std::unique_ptr<DeskSession> other = testing_support::LogInSecondDesk(other_folder, *host_);
  ASSERT_NE(other, nullptr);
  // Defined here but run from within the editor's script, after the warehouse has been read. It
  // buys 10 at 3, which makes the 30 payable, with nothing paid.
  const auto purchase_elsewhere = [&] {
    DocumentService documents(other->data_client());
    TableGateway gateway(other->data_client());
    GoodsDocumentController theirs(documents, gateway);
    GoodsSaveInput input;
    input.kind_id = "2";
    input.number = "[自动]";
    input.date = "2026-03-04";
    input.time = "10:20";
    input.payable = "30";
    input.paid = "0";
    input.account = "0";
    input.operator_name = "管理员";
    input.now = "2026-03-04 10:20";
    input.options.SetStep1Direction("i,o");
    input.options.SetPostStockQuantity("1");
    input.grid.columns = {"BH", "SL", "DJ", "JE"};
    // The first row holds the headings and the second the one purchased line; its last cell is the
    // part's id, 8816.
    input.grid.rows = {{"", "编号", "数量", "单价", "金额", "id"}, {"1", "P-Q6", "10", "3", "", "8816"}};
    input.grid.references = {""};
    Row head;
    head.Set("KFID", "8801");
    head.Set("DWID", "8822");
    RowSet lines;
    // An empty answer means saved. A failure here leaves just this lambda, and the stock check
    // after the call then stops the script.
    ASSERT_EQ(theirs.Save(input, head, lines), "");
  };
  // Answers 'none' when there is no stock row, so a missing row can't be taken for a quantity of
  // 0.
  const auto stock = [&] {
    return Value("select ifnull((select Qty + 0 from pjkc where PJID='8816' and KFID='8801'), 'none') as v");
  };
  const std::string update =
      Edit(OpeningMode::kPart, "8816",
           [&](ui::Window& editor) {
             ASSERT_TRUE(ui::Choose(&editor, QStringLiteral("组合框1"), QStringLiteral("城东仓")));
             ASSERT_TRUE(Editable(editor));
             purchase_elsewhere();
             ASSERT_EQ(stock(), "10") << "the purchase moved the stock";
             // Had the opening gone through, the stock would read 5 rather than the 10 of the
             // purchase.
             Fill(editor, {{"编辑框新数量", "5"}});
             ASSERT_TRUE(ui::Click(&editor, QStringLiteral("按钮确定")));
             EXPECT_TRUE(editor.isVisible()) << "the editor stays open";
             ASSERT_TRUE(ui::Click(&editor, QStringLiteral("按钮取消")));
           },
           {"配件【进货件】已使用，不能做期初！"});
  EXPECT_EQ(update, "");
  EXPECT_EQ(stock(), "10") << "B's purchase stays the stock";
  // The refusal must leave neither of the opening's traces, the row in qc and the movement of KID
  // '25'; an untouched stock alone would not show that.
  EXPECT_EQ(Value("select count(*) as v from qc where PJID='8816'"), "0");
  EXPECT_EQ(Value("select count(*) as v from wxmx where PJID='8816' and KID='25'"), "0");
  other->data_client().Disconnect();
}

// Zero is refused and the editor stays open, then -300 is saved from the same box. The sign is
// kept in all three places, unlike a partner's payable, whose line holds the amount without its
// minus.
TEST_F(OpeningBalanceWindowTest, AnAccountAmountMayBeNegativeButNotZero) {
  const std::string update = Edit(OpeningMode::kAccount, "8833",
                                  [](ui::Window& editor) {
                                    EXPECT_EQ(editor.windowTitle(), QStringLiteral("帐户期初设置"));
                                    Fill(editor, {{"编辑框5", "0"}});
                                    ASSERT_TRUE(ui::Click(&editor, QStringLiteral("按钮确定")));
                                    Fill(editor, {{"编辑框5", "-300"}});
                                    ASSERT_TRUE(ui::Click(&editor, QStringLiteral("按钮确定")));
                                  },
                                  {"您还没有输入期初金额！"});
  EXPECT_EQ(update, "2:-300");
  EXPECT_EQ(Select("select YE from kjkm where ID=8833").Get("YE"), "-300");
  EXPECT_EQ(Select("select JE from sfkmx where KID='25' and ZHID=8833").Get("JE"), "-300");
  // For an account the opening row holds the amount in SL, the column that is the new quantity for
  // a part.
  EXPECT_EQ(Select("select SL from qc where ZHID='8833'").Get("SL"), "-300");

  // A fraction of a cent: the balance, its line and the opening row all hold the cent it rounds to.
  EXPECT_EQ(Edit(OpeningMode::kAccount, "8835",
                 [](ui::Window& editor) {
                   Fill(editor, {{"编辑框5", "45.125"}});
                   ASSERT_TRUE(ui::Click(&editor, QStringLiteral("按钮确定")));
                 }),
            "2:45.13");
  EXPECT_EQ(Select("select YE from kjkm where ID=8835").Get("YE"), "45.13");
  EXPECT_EQ(Select("select JE from sfkmx where KID='25' and ZHID=8835").Get("JE"), "45.13");
  EXPECT_EQ(Select("select SL from qc where ZHID='8835'").Get("SL"), "45.13");
}

TEST_F(OpeningBalanceWindowTest, AFigureThatIsNoNumberIsRefusedByItsCaptionAndNothingIsSaved) {
  // Three of the four texts begin with digits: read by their leading number they would pass as 10,
  // 5 and 1. The whole text has to be a number, and the refusal names the box by its caption.
  const struct {
    OpeningMode mode;
    const char* id;
    const char* box;
    const char* typed;
    const char* refusal;
    const char* stored;  // the count of what the item would have stored
  } cases[] = {
      {OpeningMode::kPart, "8811", "编辑框新数量", "10件", "［期初新件数量］必须是数字，请修改！",
       "select count(*) as n from qc where PJID='8811' and KFID='8802'"},
      {OpeningMode::kPart, "8811", "编辑框成本", "5元", "［期初成本单价］必须是数字，请修改！",
       "select count(*) as n from qc where PJID='8811' and KFID='8802'"},
      {OpeningMode::kPartner, "8823", "编辑框应收款", "1,000", "［期初应收款］必须是数字，请修改！",
       "select count(*) as n from djfygl where DWID='8823'"},
      {OpeningMode::kAccount, "8834", "编辑框5", "abc", "［期初金额］必须是数字，请修改！",
       "select count(*) as n from sfkmx where ZHID='8834'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    const std::string update =
        Edit(c.mode, c.id,
             [&c](ui::Window& editor) {
               // Warehouse 8802 is used because 8811 gets its opening in 8801 in another case,
               // where the editor would be read-only.
               if (c.mode == OpeningMode::kPart)
                 ASSERT_TRUE(ui::Choose(&editor, QStringLiteral("组合框1"), QStringLiteral("城西仓")));
               Fill(editor, {{c.box, c.typed}});
               ASSERT_TRUE(ui::Click(&editor, QStringLiteral("按钮确定")));
               ASSERT_TRUE(ui::Click(&editor, QStringLiteral("按钮取消")));
             },
             {c.refusal});
    EXPECT_EQ(update, "");
    // The query counts rows of the very item and warehouse tried, so openings saved by other cases
    // don't disturb it.
    EXPECT_EQ(Select(c.stored).Get("n"), "0");
  }
  // The counts in the loop look at one table per item. These two add the stock row of the part and
  // the opening rows of the account and the partner.
  EXPECT_EQ(Select("select count(*) as n from pjkc where PJID='8811' and KFID='8802'").Get("n"), "0");
  EXPECT_EQ(Select("select count(*) as n from qc where ZHID='8834' or DWID='8823'").Get("n"), "0");
}

TEST_F(OpeningBalanceWindowTest, TheListShowsEachTabsItemsAndTakesTheSavedAmount) {
  // The list is itself a modal window and has the same name as the editor it opens, so the
  // editor's script is queued later, from inside this one.
  dialogs.ModalWindow(QStringLiteral("期初设置"), [this](ui::Window& window) {
    auto* list = dynamic_cast<OpeningBalanceWindow*>(&window);
    ASSERT_NE(list, nullptr);
    auto* tabs = window.Find<QTabWidget>(QStringLiteral("高级选择夹1"));
    ui::Grid& grid = *window.Find<ui::Grid>(QStringLiteral("高级表格1"));
    // Row 0 holds the headings, so the search starts at 1 and -1 means not listed. It looks at the
    // grid as it is now, so it is asked again after each change of tab or query.
    auto row_of = [&grid](const char* code) {
      for (int row = 1; row < grid.RowCount(); ++row) {
        if (grid.Text(row, 0) == QString::fromUtf8(code)) return row;
      }
      return -1;
    };
    EXPECT_GT(row_of("P-Q1"), 0);
    EXPECT_EQ(row_of("P-Q3"), -1);  // out of use

    tabs->setCurrentIndex(1);
    ASSERT_GT(row_of("D-3"), 0);
    EXPECT_EQ(grid.Text(row_of("D-3"), 5), QStringLiteral("0"));  // no opening yet
    // Without the right to share master data, an operator of a store sees that store's partners.
    session_->store_id = "5";
    session_->current_staff.Set("ID", "2");
    session_->current_staff.Set("QX", "#5224=1");
    ui::PressKey(window.Find<QLineEdit>(QStringLiteral("编辑框")), Qt::Key_Return);
    EXPECT_EQ(row_of("D-3"), -1);
    EXPECT_GT(row_of("D-1"), 0);
    session_->current_staff.Set("ID", "1");

    tabs->setCurrentIndex(2);
    // All four accounts looked up on this tab are seeded with XS '假', so 1002 and 2001 are missing
    // for another reason than being out of use.
    EXPECT_EQ(row_of("1002"), -1);
    EXPECT_GT(row_of("1001"), 0);
    EXPECT_EQ(row_of("2001"), -1);
    const int bank = row_of("1002001");
    ASSERT_GT(bank, 0);
    // The editor opens on the item of the cursor row and the saved amount returns to that row, so
    // the cursor has to be placed first.
    grid.SetCurrentCell(bank, 1);
    dialogs.ModalWindow(QStringLiteral("期初设置"), [](ui::Window& editor) {
      Fill(editor, {{"编辑框5", "88"}});
      ASSERT_TRUE(ui::Click(&editor, QStringLiteral("按钮确定")));
    });
    list->OpenEditor();
    // The amount shows in column 2 of the same row, the column an account's save reports, without
    // a new query by the test.
    EXPECT_EQ(grid.Text(bank, 2), QStringLiteral("88"));
    window.Close();
  });
  // Opening the module runs the whole script above and returns once the script has closed the
  // list.
  EXPECT_TRUE(OpenModule("5224"));
  EXPECT_EQ(dialogs.Pending(), 0);
}

}  // namespace
}  // namespace vz
