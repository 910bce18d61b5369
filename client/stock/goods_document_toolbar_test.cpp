// The goods document window's toolbar and reference list offscreen against the built host and a fresh
// company database: stepping through a kind's documents (also kept to the operator's store), printing
// with and without saving first (and the stored number kept after it), a purchase's PDF through its
// default template, the print menu's marks, the designer's right, the settings menu, the
// pictures of an unsaved document, the save habits, and still-open request lines copied into a purchase.
#include <QApplication>
#include <QCheckBox>
#include <QMenu>
#include <QPushButton>

#include <algorithm>
#include <map>
#include <regex>

#include "client/stock/document_reference_controller.h"
#include "client/stock/document_reference_window.h"
#include "client/stock/goods_document_test_fixture.h"
#include "common/testing/command_output.h"
#include "common/testing/temp_folder.h"
#include "platform/ui/hypertext.h"

namespace vz {
namespace {

using ui::kAnswerOk;

// Adds purchases and a sale to the fixture's own documents, so that stepping, printing and the
// menus can be checked against known ids. The four rows' ids and NO values rise together, so the
// expected order of steps is the same whichever of the two is sorted on.
class GoodsDocumentToolbarTest : public stock_testing::GoodsDocumentFixture {
 protected:
  // A fatal failure in the base set-up leaves only that function, so it has to be asked for here;
  // without the early return the inserts would run against a host that may not be up.
  void SetUp() override {
    GoodsDocumentFixture::SetUp();
    if (HasFatalFailure()) return;
    // Purchases of two stores; a sale between them that stepping never reaches.
    for (const char* sql : {
             "insert into wxsj (ID, KID, NO, BH, SH, KFID, MDID) values (9201, '2', 11, 'JH-S1', '1', '7001', '1'), "
             "(9202, '2', 12, 'JH-S2', '1', '7001', '2'), (9203, '3', 13, 'XS-S3', '1', '7001', '1'), "
             "(9204, '2', 14, 'JH-S4', '1', '7001', '1')",
         }) {
      ASSERT_TRUE(Sql(sql)) << sql;
    }
  }
  // Writes straight to the database over a connection of its own, past the window and its save
  // rules. False means that either the connection or the statement failed.
  bool Sql(const std::string& sql) {
    MysqlConnection db;
    return host_->Connect(db) && db.Execute(sql);
  }
  // Finds the menu by the name it was registered under and the item by its full caption, so a
  // caption changed in the window has to be changed in these tests too.
  static QAction* MenuItem(GoodsDocumentWindow& window, const char* menu, const char* caption) {
    for (QAction* action : window.Find<QMenu>(QString::fromUtf8(menu))->actions()) {
      if (action->text() == QString::fromUtf8(caption)) return action;
    }
    ADD_FAILURE() << "no item " << caption;
    return nullptr;
  }
};

TEST_F(GoodsDocumentToolbarTest, StepsStopAtBothEndsOfTheKindAndPreviousFromANewDocumentReachesTheNewest) {
  // Documents of the kind: 9001 and 9005 from the fixture, then 9201, 9202, 9204.
  GoodsDocumentWindow* window = Open("2");
  ASSERT_NE(window, nullptr);
  // The window holds no document id yet, so a step back starts behind the newest purchase and
  // lands on 9204 rather than on the first one.
  Press(*window, "pre");
  EXPECT_EQ(window->DocumentId(), "9204");
  EXPECT_EQ(Text(*window, "单号编辑框"), "JH-S4");
  Press(*window, "pre");
  EXPECT_EQ(window->DocumentId(), "9202") << "the sale between is not stepped on";
  // Three steps back from 9202 pass 9201 and 9005 and end on 9001, the first of the kind.
  window->StepDocument(-1);
  window->StepDocument(-1);
  window->StepDocument(-1);
  EXPECT_EQ(window->DocumentId(), "9001");
  // The answer is queued before the press because the message box blocks until it is answered. The
  // check of Pending() at the end then proves that the message really appeared.
  dialogs.Message(kAnswerOk, QStringLiteral("已是第一条数据了！"));
  Press(*window, "pre");
  EXPECT_EQ(window->DocumentId(), "9001");

  Press(*window, "xz");
  EXPECT_EQ(window->DocumentId(), "");
  EXPECT_EQ(Text(*window, "单号编辑框"), "[自动]");
  Press(*window, "next");
  EXPECT_EQ(window->DocumentId(), "9001") << "next from a new document is the first";
  window->StepDocument(1);
  // The single step before this loop went from 9001 to 9005; these three go on over 9201 and 9202
  // to 9204, the last one.
  for (int i = 0; i < 3; ++i) window->StepDocument(1);
  EXPECT_EQ(window->DocumentId(), "9204");
  dialogs.Message(kAnswerOk, QStringLiteral("已是最后一条数据了！"));
  Press(*window, "next");
  EXPECT_EQ(window->DocumentId(), "9204");
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST_F(GoodsDocumentToolbarTest, AnOperatorKeptToHisStoreStepsOnlyOverItsDocuments) {
  // Right and store have to be set before the window opens: OnCreate builds the navigation
  // condition once from right 90011 and the session's store, and a later change would not reach
  // it.
  GiveRights("#0000=1#90011=1#");
  session_->store_id = "1";
  GoodsDocumentWindow* window = Open("2");
  ASSERT_NE(window, nullptr);
  Press(*window, "pre");
  EXPECT_EQ(window->DocumentId(), "9204");
  Press(*window, "pre");
  EXPECT_EQ(window->DocumentId(), "9201") << "9202 belongs to store 2";
  Press(*window, "next");
  EXPECT_EQ(window->DocumentId(), "9204");
}

TEST_F(GoodsDocumentToolbarTest, PrintingANewDocumentSavesItFirstOnlyWhenThePrintSaveSwitchIsOn) {
  // A template for kind 2 with a single text, the placeholder for the document number, is enough
  // to give the print something to fill in.
  ASSERT_TRUE(Sql(stock_testing::TemplateInsert(981, "2", {"%单号_wxsj.BH%"})));
  GoodsDocumentWindow* window = NewDocument("2");
  ASSERT_NE(window, nullptr);
  TypeLine(*window, 1, "P02", "2", "3");
  // With the switch off the print stops at this message, and the still empty document id shows
  // that nothing was stored on the way.
  dialogs.Message(kAnswerOk, QStringLiteral("打印前请先保存数据！"));
  Press(*window, "print");
  EXPECT_EQ(window->DocumentId(), "");

  // This menu entry works as a toggle: the first choice writes 真 under the key made of 进销 and the
  // kind, and the same choice at the end of the test writes an empty value again.
  window->OnBalloonChoice(QStringLiteral("打印时保存"));
  IniFile ini(session_->sys_ini_path().string());
  EXPECT_EQ(ini.Read("打印自动保存", "进销2"), "真");
  dialogs.Preview(false);
  // A template's id is the command of its menu entry, so choosing 981 prints through that
  // template, and because the switch is now on it saves beforehand.
  window->OnBalloonChoice(QStringLiteral("981"));
  const std::string id = window->DocumentId();
  ASSERT_NE(id, "") << "saved before the print";
  // The one typed line gives one stored line, and the print is counted on the head row that the
  // save has just created, so DYCS goes to 1.
  EXPECT_EQ(Value("select count(*) as n from wxmx where DJID=" + id, "n"), "1");
  EXPECT_EQ(Value("select DYCS from wxsj where ID=" + id, "DYCS"), "1");
  // The template just used is remembered for the kind, which is what the print menu marks the next
  // time.
  EXPECT_EQ(ini.Read("打印选中项", "进销2"), "981");
  window->OnBalloonChoice(QStringLiteral("打印时保存"));
  EXPECT_EQ(ini.Read("打印自动保存", "进销2"), "");
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST_F(GoodsDocumentToolbarTest, APrintThatSavesShowsTheHostsNumberWhichLaterSavesKeepWithThePrintCount) {
  ASSERT_TRUE(Sql(stock_testing::TemplateInsert(983, "2", {"%单号_wxsj.BH%"})));
  // The switch is written to the ini file directly here, without going through the menu, so the
  // test starts from the saving print itself.
  ASSERT_TRUE(IniFile(session_->sys_ini_path().string()).Write("打印自动保存", "进销2", "真"));
  GoodsDocumentWindow* window = NewDocument("2");
  ASSERT_NE(window, nullptr);
  TypeLine(*window, 1, "P02", "2", "3");
  dialogs.Preview(false);
  window->PrintDocument("983");
  const std::string id = window->DocumentId();
  ASSERT_NE(id, "");
  const Row stored = session_->data_service().SelectRow("select BH, NO, DYCS from wxsj where ID=" + id);
  // The text [自动] only stands in the box until a number is given; if it reached the table, the
  // save would have stored the placeholder as the number.
  ASSERT_NE(stored.Get("BH"), "[自动]");
  EXPECT_EQ(Text(*window, "单号编辑框"), stored.Get("BH")) << "the window shows the number the host gave";
  // The window's own head row must take over the sequence as well, or the next save from this
  // window would send the old one.
  EXPECT_EQ(window->HeadRow().Get("NO"), stored.Get("NO"));
  EXPECT_EQ(stored.Get("DYCS"), "1");

  // Saved and audited again from the same window: number, sequence and print count stay.
  Press(*window, "save");
  // The audit saves the document once more before it marks it, so this is a further chance for the
  // number to change. No account is chosen, which SaveAndAudit accepts as long as no settlement
  // amount is entered.
  Press(*window, "sh");
  const Row after = session_->data_service().SelectRow("select BH, NO, DYCS, SH from wxsj where ID=" + id);
  EXPECT_EQ(after.Get("BH"), stored.Get("BH"));
  EXPECT_EQ(after.Get("NO"), stored.Get("NO"));
  EXPECT_EQ(after.Get("DYCS"), "1");
  EXPECT_EQ(after.Get("SH"), "3");
  // Each line carries a copy of the head's number, so the copy has to stay equal to the head after
  // the repeated saves.
  EXPECT_EQ(Value("select BH from wxmx where DJID=" + id, "BH"), stored.Get("BH"));

  // The next new document gets a number of its own.
  GoodsDocumentWindow* next = NewDocument("2");
  ASSERT_NE(next, nullptr);
  TypeLine(*next, 1, "P02", "1", "3");
  Press(*next, "save");
  // The ids are compared as numbers because as text 9999 would sort behind 10000.
  EXPECT_GT(LeadingInteger(next->DocumentId()), LeadingInteger(id));
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST_F(GoodsDocumentToolbarTest, APurchasePrintsThroughItsDefaultTemplateWithItsHeadAndEveryLine) {
  const std::string form = Value("select ID from dylb where KID='2' and MC='进货单'", "ID");
  ASSERT_NE(form, "") << "the purchase's template of a new company";
  // The folder object has to live until the text has been read out of the PDF, as the file lies
  // inside it.
  testing_support::TempFolder folder("goods_pdf");
  const std::string pdf = (folder.path() / "purchase.pdf").string();
  GoodsDocumentWindow* window = Open("2", "9001");
  ASSERT_NE(window, nullptr);
  // The second argument names the file the preview's pages are written to, so the print can be
  // read back without a printer.
  dialogs.Preview(false, QString::fromStdString(pdf));
  window->PrintDocument(form);
  EXPECT_EQ(dialogs.Pending(), 0);

  // Needs the pdftotext tool on the machine. The option -layout keeps cells that stand side by
  // side on one text line, which the row patterns below rely on, and the final dash sends the text
  // to standard output.
  const std::string text = testing_support::CommandOutput("pdftotext -layout '" + pdf + "' -");
  // The head, then each line on its row: code, name, quantity (the pending line stores 0), price and
  // amount.
  for (const char* shown : {"单据编号: JH-T1", "单位名称: 供应商甲"}) {
    EXPECT_NE(text.find(shown), std::string::npos) << shown << " in:\n" << text;
  }
  // Each blank followed by a plus matches one or more spaces, so the column widths of the template
  // do not matter. In the second row the amount of 150 at a price of 30 comes from five pieces,
  // although the quantity prints as 0.
  for (const char* row : {"P01 +压缩机 +2 +50 +100\n", "P02 +电容 +0 +30 +150\n"}) {
    EXPECT_TRUE(std::regex_search(text, std::regex(row))) << row << " in:\n" << text;
  }
  // Placeholders are written between percent signs, so one left in the text means a field that was
  // not filled in.
  EXPECT_EQ(text.find('%'), std::string::npos) << text;
}

TEST_F(GoodsDocumentToolbarTest, ThePrintMenuMarksTheRememberedTemplateAndThePrintSaveSwitch) {
  ASSERT_TRUE(Sql(stock_testing::TemplateInsert(981, "2", {"a"})));
  ASSERT_TRUE(Sql(stock_testing::TemplateInsert(982, "2", {"b"})));
  IniFile ini(session_->sys_ini_path().string());
  ASSERT_TRUE(ini.Write("打印选中项", "进销2", "982"));
  GoodsDocumentWindow* window = Open("2");
  ASSERT_NE(window, nullptr);
  std::vector<std::string> items = window->PrintMenuItems();
  // An entry is made of its mark, its caption and then its command in single quotes. Three blanks
  // stand before the caption, and the remembered template has a tick in front of them.
  EXPECT_NE(std::find(items.begin(), items.end(), "   测试981'981'"), items.end());
  EXPECT_NE(std::find(items.begin(), items.end(), "√   测试982'982'"), items.end());
  EXPECT_EQ(items.back(), "   打印时保存'打印时保存'");
  ASSERT_TRUE(ini.Write("打印自动保存", "进销2", "真"));
  // The second call sees the switch without the window being opened again, so the menu has to read
  // the ini file each time it is built.
  items = window->PrintMenuItems();
  EXPECT_EQ(items.back(), "√   打印时保存'打印时保存'");
  Press(*window, "print_xl2");
  auto* balloon = window->Find<ui::BalloonTip>(QStringLiteral("气球提示框1"));
  ASSERT_NE(balloon, nullptr);
  EXPECT_TRUE(balloon->isVisible());
  // The link commands are what OnBalloonChoice receives on a click, so the template's id must be
  // among them and not merely its caption.
  EXPECT_TRUE(balloon->Box()->LinkCommands().contains(QStringLiteral("982")));
}

TEST_F(GoodsDocumentToolbarTest, TheDesignerNeedsTheKindsDesignRightAndOpensOnTheRememberedTemplate) {
  GoodsDocumentWindow* window = Open("2");
  ASSERT_NE(window, nullptr);
  // The rights change after the window is open and still take effect, so the design right has to
  // be checked at the moment of the choice and not once on opening.
  GiveRights("#0000=1#913207=0#");
  dialogs.Message(kAnswerOk, QStringLiteral("您无权操作此模块！"));
  window->OnBalloonChoice(QStringLiteral("样式设计"));
  EXPECT_EQ(dialogs.Pending(), 0);

  // With the entry for 913207 gone instead of set to 0, the same choice opens the designer.
  GiveRights("#0000=1#");
  // The callback runs while the designer is open and has to destroy it, otherwise the modal call
  // would not return. The parameters are checked in here because this is the moment the designer
  // is meant to read them.
  dialogs.ModalWindow(QStringLiteral("打印模板设置"), [](ui::Window& designer) {
    EXPECT_EQ(WindowParam("g_printTemplateIdParam"), "") << "no remembered template";
    EXPECT_EQ(WindowParam("g_printTemplateKindParam"), "2") << "no remembered template: the kind";
    designer.Destroy();
  });
  window->OnBalloonChoice(QStringLiteral("样式设计"));
  ASSERT_TRUE(IniFile(session_->sys_ini_path().string()).Write("打印选中项", "进销2", "981"));
  // With a remembered template the id is handed over and the kind is left empty; the two
  // parameters are used one at a time.
  dialogs.ModalWindow(QStringLiteral("打印模板设置"), [](ui::Window& designer) {
    EXPECT_EQ(WindowParam("g_printTemplateIdParam"), "981");
    EXPECT_EQ(WindowParam("g_printTemplateKindParam"), "");
    designer.Destroy();
  });
  window->OnBalloonChoice(QStringLiteral("样式设计"));
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST_F(GoodsDocumentToolbarTest, TheReferenceItemServesOnlyUnauditedPurchasesAndPicturesNeedASavedDocument) {
  GoodsDocumentWindow* sale = Open("3");
  ASSERT_NE(sale, nullptr);
  Press(*sale, "sz");
  EXPECT_FALSE(MenuItem(*sale, "单据", "引用单据")->isEnabled());
  // The menu is a popup that stays open, so it is hidden before the next window is worked on.
  sale->Find<QMenu>(QStringLiteral("单据"))->hide();
  GoodsDocumentWindow* purchase = Open("2");
  ASSERT_NE(purchase, nullptr);
  Press(*purchase, "sz");
  EXPECT_TRUE(MenuItem(*purchase, "单据", "引用单据")->isEnabled());
  purchase->Find<QMenu>(QStringLiteral("单据"))->hide();
  GoodsDocumentWindow* audited = Open("2", "9005");
  ASSERT_NE(audited, nullptr);
  Press(*audited, "sz");
  EXPECT_FALSE(MenuItem(*audited, "单据", "引用单据")->isEnabled());
  audited->Find<QMenu>(QStringLiteral("单据"))->hide();

  // Counted before the command, so that a picture window opening after all would show up as one
  // more top-level widget.
  const int windows = int(QApplication::topLevelWidgets().size());
  // The command is sent directly instead of through a press, because PlaceToolbar hides the last
  // button of the strip for kinds other than the sale.
  purchase->OnToolbarCommand(QStringLiteral("tpgl"));
  auto* balloon = purchase->Find<ui::BalloonTip>(QStringLiteral("气球提示框1"));
  EXPECT_TRUE(balloon->isVisible());
  EXPECT_TRUE(balloon->Box()->Hypertext().contains(QStringLiteral("必须先保存数据，才能上传图片！")));
  EXPECT_EQ(int(QApplication::topLevelWidgets().size()), windows) << "no picture window";
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST_F(GoodsDocumentToolbarTest, ATickedSaveHabitComesBackAndASecondClickTakesItAway) {
  GoodsDocumentWindow* window = Open("2");
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(ui::TriggerMenuItem(window, QStringLiteral("保存"), QStringLiteral("习惯:保存后关闭")));
  EXPECT_TRUE(MenuItem(*window, "保存", "习惯:保存后关闭")->isChecked());
  // Both habits share one ini value, so ticking the second has to take the tick off the first;
  // otherwise the menu would show two habits while one is stored.
  ASSERT_TRUE(ui::TriggerMenuItem(window, QStringLiteral("保存"), QStringLiteral("习惯:保存后新建")));
  EXPECT_TRUE(MenuItem(*window, "保存", "习惯:保存后新建")->isChecked());
  EXPECT_FALSE(MenuItem(*window, "保存", "习惯:保存后关闭")->isChecked());
  IniFile ini(session_->sys_ini_path().string());
  // The section name begins with a blank. It has to be spelled the same here, where it is written
  // and where OnCreate reads it, or the habit would not come back.
  EXPECT_EQ(ini.Read(" 单据：2", "习惯保存后"), "习惯:保存后新建");

  GoodsDocumentWindow* again = Open("2");
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(MenuItem(*again, "保存", "习惯:保存后新建")->isChecked());
  // Clicking the ticked habit clears it, and the stored value becomes empty, so windows opened
  // afterwards start with neither ticked.
  ASSERT_TRUE(ui::TriggerMenuItem(again, QStringLiteral("保存"), QStringLiteral("习惯:保存后新建")));
  EXPECT_FALSE(MenuItem(*again, "保存", "习惯:保存后新建")->isChecked());
  EXPECT_EQ(ini.Read(" 单据：2", "习惯保存后"), "");
}

// ---- the reference list

class DocumentReferenceTest : public stock_testing::GoodsDocumentFixture {
 protected:
  // Seeds lines for the reference list, dated from the database's own clock, so the rows stay
  // inside or outside the list's date range whenever the test runs.
  void SetUp() override {
    GoodsDocumentFixture::SetUp();
    if (HasFatalFailure()) return;
    const std::string today = Value("select date_format(now(), '%Y-%m-%d') as d", "d");
    const std::string old = Value("select date_format(now() - interval 40 day, '%Y-%m-%d') as d", "d");
    const std::string statements[] = {
        // A request of 5 pieces of which 2 were taken over; one fully taken over; one too old.
        "insert into wxsj (ID, KID, NO, BH, SH, DWID) values (9301, '31', 1, 'QJ-R1', '1', '901')",
        "insert into wxmx (ID, DJID, KID, BH, RQ, PJID, SL, XSL, TYSL) values (9401, 9301, '31', 'QJ-R1', '" +
            today + "', 601, 0, 5, 2), (9402, 9301, '31', 'QJ-R1', '" + today +
            "', 602, 0, 4, 4), (9403, 9301, '31', 'QJ-R1', '" + old + "', 603, 0, 1, 0)",
        // An open sale line, and lines of kinds whose partner is a warehouse or an employee.
        "insert into wxsj (ID, KID, NO, BH, SH, DWID) values (9302, '3', 1, 'XS-R2', '1', '701'), "
        "(9303, '991', 1, 'WA-R3', '1', '7002'), (9304, '992', 1, 'YG-R4', '1', '901')",
        "insert into wxmx (ID, DJID, KID, BH, RQ, PJID, SL, XSL, TYSL) values (9404, 9302, '3', 'XS-R2', '" +
            today + "', 604, 0, -2, 0), (9405, 9303, '991', 'WA-R3', '" + today +
            "', 605, 0, 1, 0), (9406, 9304, '992', 'YG-R4', '" + today + "', 605, 0, 1, 0)",
        "insert into klb (ID, MC, KMC, XT, XS, SHWL) values (991, '仓库单', 'ckd', '1', '真', '{往来单位:5}'), "
        "(992, '员工单', 'ygd', '1', '真', '{往来单位:3}')",
    };
    for (const std::string& sql : statements) {
      MysqlConnection db;
      ASSERT_TRUE(host_->Connect(db) && db.Execute(sql)) << sql;
    }
  }
  // Returns the list's cells without the heading row and without the leading number column, so
  // index 0 of a row is grid column 1.
  static std::vector<std::vector<std::string>> Rows(ui::Window& list) {
    std::vector<std::vector<std::string>> rows;
    ui::Grid& grid = *list.Find<ui::Grid>(QStringLiteral("高级表格1"));
    for (int row = 1; row < grid.RowCount(); ++row) {
      std::vector<std::string> cells;
      for (int column = 1; column < grid.ColumnCount(); ++column)
        cells.push_back(grid.Text(row, column).toStdString());
      rows.push_back(cells);
    }
    return rows;
  }
};

TEST(ReferenceConditionTest, PurchasesAndStorageRequestsTakeOverOnlyRequestLines) {
  EXPECT_EQ(ReferenceConditionForKind("2"), " and (wxsj.KID ='31')");
  EXPECT_EQ(ReferenceConditionForKind("14"), " and (wxsj.KID ='31')");
  EXPECT_EQ(ReferenceConditionForKind("3"), "");
  const std::string sql = ReferenceSearchSql("2024-05-01", "2024-05-31", "Q'J%", "");
  // The end of the range gets a time of 23:59, since a bare date would leave out lines entered
  // during the last day.
  EXPECT_NE(sql.find("wxmx.RQ<='2024-05-31 23:59'"), std::string::npos) << sql;
  // Typed text is escaped twice over for a like pattern: the quote becomes \' and the percent sign
  // becomes \\%, which the database reads as a literal percent. The outer percent signs stay as
  // wildcards.
  EXPECT_NE(sql.find("wxmx.BH like'%Q\\'J\\\\%%'"), std::string::npos) << sql;
}

TEST_F(DocumentReferenceTest, ARequestLineIsCopiedWithItsOpenQuantityAndDropsOutOnceTakenOver) {
  GoodsDocumentWindow* window = NewDocument("2");
  ASSERT_NE(window, nullptr);
  dialogs.ModalWindow(QStringLiteral("引用单据"), [](ui::Window& list) {
    const auto rows = Rows(list);
    ASSERT_EQ(rows.size(), 1u) << "only the open request line of the range";
    EXPECT_EQ(rows[0][0], "QJ-R1");
    EXPECT_EQ(rows[0][1], "李四") << "a request's partner is an employee";
    EXPECT_EQ(rows[0][2], "压缩机");
    // Index 4 shows the requested 5 and index 5 the 3 still open after the 2 taken over earlier.
    EXPECT_EQ(rows[0][4], "5");
    EXPECT_EQ(rows[0][5], "3");
    // The line's id is what the purchase stores as TYDID, and through it the quantity is booked
    // back on the request.
    EXPECT_EQ(rows[0][8], "9401");
    auto* all = list.Find<QCheckBox>(QStringLiteral("选择框全选"));
    all->click();
    EXPECT_EQ(all->text(), QStringLiteral("全否"));
    list.Find<QPushButton>(QStringLiteral("选择超级按钮"))->click();
  });
  ASSERT_TRUE(ui::TriggerMenuItem(window, QStringLiteral("单据"), QStringLiteral("引用单据")));
  EXPECT_EQ(PartOf(*window, 1), "601");
  EXPECT_EQ(Cell(*window, 1, QStringLiteral("数量")), "3");
  ASSERT_TRUE(ui::EditCell(GridOf(*window), 1, Column(*window, QStringLiteral("单价")), QStringLiteral("30")));
  Press(*window, "save");
  const std::string id = window->DocumentId();
  ASSERT_NE(id, "");
  EXPECT_EQ(Value("select TYDID from wxmx where DJID=" + id, "TYDID"), "9401");
  // The 2 pieces taken over before and the 3 from this purchase make 5, which closes the request
  // line.
  EXPECT_EQ(LeadingNumber(Value("select TYSL from wxmx where ID=9401", "TYSL")), 5);
  // After the first save ShowLines puts the stored TYDID back beside the row, so saving again
  // takes over the same 3 pieces instead of adding or returning any.
  Press(*window, "save");
  EXPECT_EQ(LeadingNumber(Value("select TYSL from wxmx where ID=9401", "TYSL")), 5) << "a second save adds nothing";

  dialogs.ModalWindow(QStringLiteral("引用单据"), [](ui::Window& list) {
    EXPECT_TRUE(Rows(list).empty()) << "the line is fully taken over";
    list.Find<QPushButton>(QStringLiteral("选择超级按钮"))->click();
    EXPECT_FALSE(list.IsFinished()) << "nothing ticked: the list stays open";
    list.Destroy();
  });
  // A new document is started before the second reference, so an empty first row proves that
  // nothing was added.
  Press(*window, "xz");
  ASSERT_TRUE(ui::TriggerMenuItem(window, QStringLiteral("单据"), QStringLiteral("引用单据")));
  EXPECT_EQ(PartOf(*window, 1), "") << "closing without a choice adds nothing";
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST_F(DocumentReferenceTest, OtherKindsSeeEveryOpenLineNamedByTheKindsPartnerMarker) {
  // An empty condition lifts the restriction to request lines, so lines of each seeded kind can
  // appear.
  SetWindowParam(kReferenceConditionParam, "");
  dialogs.ModalWindow(QStringLiteral("引用单据"), [](ui::Window& list) {
    std::map<std::string, std::string> names;
    for (const auto& row : Rows(list)) names[row[0]] = row[1];
    // The size is checked before the lookups below, because the map's index operator adds a
    // missing key and would change it. The four keys are QJ-R1 and the three numbers looked up
    // next.
    EXPECT_EQ(names.size(), 4u);
    EXPECT_EQ(names["XS-R2"], "供应商甲");
    EXPECT_EQ(names["WA-R3"], "二仓") << "{往来单位:5 names a warehouse";
    EXPECT_EQ(names["YG-R4"], "李四") << "{往来单位:3 names an employee";
    list.Destroy();
  });
  (new DocumentReferenceWindow())->ShowModal();
  // Destroying the list without a choice must leave the result parameter empty, as the caller
  // reads it to learn what to copy.
  EXPECT_EQ(WindowParam(kReferenceResultParam), "");
  EXPECT_EQ(dialogs.Pending(), 0);
}

}  // namespace
}  // namespace vz
