// The book stock and staff stock lists offscreen, against the built host and a fresh company database:
// which parts each list shows and with which quantities, the display choices, the category and brand
// fields, the price mode, the page totals, the spread over the warehouses, paging, and what the lists
// hand the stock ledger.
#include "client/stock/stock_list_window.h"

#include <QComboBox>
#include <QPointer>

#include <set>

#include "client/forms/field_panel.h"
#include "client/shell/module_registry.h"
#include "client/stock/date_range_dialog.h"
#include "client/stock/stock_ledger_controller.h"
#include "client/stock/stock_list_view.h"
#include "client/stock/stock_window_test_fixture.h"
#include "client/stock/stock_windows.h"
#include "common/ini_file.h"
#include "platform/ui/controls.h"
#include "platform/ui/grid.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/tree_view.h"

namespace vz {
namespace {

// The tests share one seeded database and read the lists through the grid as a user would see
// them. Parts are looked up by ID and not by row, so no test depends on the sort order.
class StockListWindowTest : public testing_support::StockWindowTest {
 protected:
  // This hides the base function of the same name, so it has to call it to get the host. When the
  // host reports a problem there is no database to seed, and the seeding is skipped.
  static void SetUpTestSuite() {
    DeskHostTest::SetUpTestSuite();
    if (!host_->problem().empty()) return;
    // Warehouses 8101 and 8104 hold the company's new parts, 8102 its old parts, and 8103 belongs
    // to staff. Part 8401 has 3 + 2 new pieces, 1 old and 4 with staff; 8402 has 6 with staff
    // only; 8403 has no stock row; 8404 has rows but 0 new and 3 old pieces; 8405 is out of use
    // with 5. The expected figures below all follow from these rows, so a changed quantity or
    // price moves several tests.
    const char* const statements[] = {
        "insert into kfsj (ID, BH, MC, SX1, SX2) values (8101, 'K1', '总仓', '0', '0'), "
        "(8102, 'K2', '旧件仓', '0', '1'), (8104, 'K4', '分仓', '0', '0')",
        "insert into kfsj (ID, BH, MC, SX1, SX2, SXYGID) values (8103, 'K3', '王师傅库', '1', '0', '1')",
        "insert into dqpp (ID, BH, MC) values (8201, 'P1', '格力')",
        "insert into pjlbsj (ID, MC, XMBH, FXMBH) values (8301, '压缩机类', 8301, '0')",
        "insert into pjsj (ID, BH, MC, XH, PPID, LBBM, XSJ, PJFL, HW, XS) values "
        "(8401, 'P-A', '压缩机', 'ASN98', '8201', '00008301#', '20', '1', 'A-01', '假'), "
        "(8402, 'P-B', '电容', 'C1', '', '', '3', '1', '', '假'), "
        "(8403, 'P-C', '遥控器', 'R1', '', '', '5', '1', '', '假'), "
        "(8404, 'P-D', '风扇电机', 'F1', '', '', '', '1', '', '假'), "
        "(8405, 'P-E', '停用件', 'X1', '', '', '', '1', '', '真')",
        "insert into pjkc (PJID, KFID, Qty, JJSL, Price) values ('8401', '8101', 3, 0, 10), "
        "('8401', '8104', 2, 0, 12), ('8401', '8102', 0, 1, 0), ('8401', '8103', 4, 0, 10), "
        "('8402', '8103', 6, 0, 2), ('8404', '8101', 0, 0, 5), ('8404', '8102', 0, 3, 0), "
        "('8405', '8101', 5, 0, 1)",
    };
    SeedCompanyDatabase({std::begin(statements), std::end(statements)});
  }

  // Opens the window through its module entry. The cast yields null when the code opens another
  // type, so callers check the result before using it.
  template <class W>
  W* Open(const char* code) {
    ui::Window* window = OpenEntry(*FindModule(code));
    windows_.push_back(window);
    return dynamic_cast<W*>(window);
  }
  static ui::Grid& Grid(ui::Window& window) { return *window.Find<ui::Grid>(QStringLiteral("高级表格1")); }
  // The part IDs the list shows, sorted, and one column of the row of a part.
  static std::set<std::string> Listed(ui::Window& window) {
    std::set<std::string> ids;
    ui::Grid& grid = Grid(window);
    // Row 0 is the heading. The part ID sits in the last column, which is 14 in the book stock and
    // 9 in the staff stock, hence the count instead of a fixed number. The set drops order and
    // repeats, so it does not show a part listed twice.
    for (int row = 1; row < grid.RowCount(); ++row)
      ids.insert(grid.Text(row, grid.ColumnCount() - 1).toStdString());
    return ids;
  }
  static int RowOf(ui::Window& window, const char* id) {
    ui::Grid& grid = Grid(window);
    for (int row = 1; row < grid.RowCount(); ++row) {
      if (grid.Text(row, grid.ColumnCount() - 1) == QString::fromUtf8(id)) return row;
    }
    // ADD_FAILURE marks the test as failed but lets it run on, so callers still receive the -1.
    ADD_FAILURE() << "part " << id << " is not listed";
    return -1;
  }
  static std::string Cell(ui::Window& window, const char* id, int column) {
    const int row = RowOf(window, id);
    // A part that is not listed gives an empty text, which keeps the -1 away from the grid.
    return row < 1 ? std::string() : Grid(window).Text(row, column).toStdString();
  }
  // Changing the choice does nothing by itself, as the window connects no signal of the combo box;
  // the search click applies it.
  static void ShowOnly(ui::Window& window, int choice) {
    window.Find<QComboBox>(QStringLiteral("显示组合框"))->setCurrentIndex(choice);
    ASSERT_TRUE(ui::Click(&window, QStringLiteral("超级按钮库存")));
  }
  static ui::Button* CommandButton(StockListView& view, const char* command) {
    // Buttons are told apart by their tag, which is also what the view goes by. The entries are
    // QPointers and become null once a button is deleted, hence the check before the tag is read.
    for (const QPointer<ui::Button>& button : view.buttons()) {
      if (button && ui::Tag(button) == QString::fromUtf8(command)) return button;
    }
    ADD_FAILURE() << "no button " << command;
    return nullptr;
  }
  std::string PriceMode() { return IniFile(Session().sys_ini_path().string()).Read("库存显示", "价格"); }
};

using Ids = std::set<std::string>;

TEST_F(StockListWindowTest, BookStockListsPartsWithCompanyStockForEachDisplayChoice) {
  auto* window = Open<BookStockWindow>("3141");
  ASSERT_NE(window, nullptr);
  StockListView& view = window->View();
  // Staff-only, stockless and hidden parts are never listed.
  EXPECT_EQ(Listed(*window), (Ids{"8401", "8404"}));
  EXPECT_EQ(view.page_state().GetSql().find("kfsj.SX1 ='0'") != std::string::npos, true);
  // New pieces are 3 in 8101 plus 2 in 8104; the 4 that staff hold stay out. The next column
  // counts the 1 old piece in 8102.
  EXPECT_EQ(Cell(*window, "8401", 8), "5");
  EXPECT_EQ(Cell(*window, "8401", 9), "1");
  // The part stores only the brand's ID 8201; the list shows the name that belongs to it.
  EXPECT_EQ(Cell(*window, "8401", 0), "格力");
  EXPECT_EQ(Cell(*window, "8401", 13), "A-01");

  ShowOnly(*window, 1);
  // The condition must end the statement, and the comparison is on the exact text, spaces
  // included.
  EXPECT_TRUE(view.page_state().GetSql().ends_with(" having sum(pjkc.qty)  = 0"));
  // Old-part quantities do not count: 3 old parts, no new ones.
  EXPECT_EQ(Listed(*window), (Ids{"8404"}));
  ShowOnly(*window, 2);
  EXPECT_TRUE(view.page_state().GetSql().ends_with(" having sum(pjkc.qty) <> 0"));
  // Part 8401 sums to 3 + 2 + 0 = 5 and stays; 8404 sums to 0 and drops out.
  EXPECT_EQ(Listed(*window), (Ids{"8401"}));
}

TEST_F(StockListWindowTest, StaffStockSumsStaffWarehousesWithoutPriceOrOldParts) {
  auto* window = Open<StaffStockWindow>("4231");
  ASSERT_NE(window, nullptr);
  StockListView& view = window->View();
  EXPECT_NE(view.page_state().GetSql().find("kfsj.SX1 ='1'"), std::string::npos);
  EXPECT_EQ(Listed(*window), (Ids{"8401", "8402"}));
  // The book stock has its part ID in column 14, so this list is at least five columns shorter.
  EXPECT_EQ(Grid(*window).ColumnCount(), 10);
  EXPECT_EQ(Cell(*window, "8401", 8), "4");
  ui::Button* price = CommandButton(view, "jgfs");
  ASSERT_NE(price, nullptr);
  // The button exists in both lists and is only hidden here. isHidden tells an explicit hide even
  // if the window itself is not on screen.
  EXPECT_TRUE(price->isHidden());
  // Staff hold 4 of part 8401 and 6 of 8402. The old-part and value totals must be absent, not
  // zero.
  EXPECT_NE(view.footer_html().find("新件合计：10.00"), std::string::npos) << view.footer_html();
  EXPECT_EQ(view.footer_html().find("旧件合计"), std::string::npos);
  EXPECT_EQ(view.footer_html().find("金额合计"), std::string::npos);
}

TEST_F(StockListWindowTest, ThePriceModeIsStoredAndShowsFromTheNextPage) {
  // The mode has to be emptied before the window opens, since opening already loads the first page
  // with the stored mode.
  ASSERT_TRUE(IniFile(Session().sys_ini_path().string()).Write("库存显示", "价格", ""));
  auto* window = Open<BookStockWindow>("3141");
  ASSERT_NE(window, nullptr);
  StockListView& view = window->View();
  EXPECT_EQ(Cell(*window, "8401", 12), "0.00");
  // The part out of use is not listed; its 5 pieces are said after the totals, so the two add up to the
  // stock held.
  EXPECT_NE(
      view.footer_html().find("<td>新件合计：5.00</td><td>旧件合计：4.00</td><td>金额合计：0.00</td><td>   "
                              "</td><td>另停用配件库存：新件5.00 旧件0.00 金额0.00</td></tr>"),
      std::string::npos)
      << view.footer_html();

  auto* balloon = window->Find<ui::BalloonTip>(QStringLiteral("气球提示框1"));
  ui::Button* price = CommandButton(view, "jgfs");
  ASSERT_NE(price, nullptr);
  price->click();
  EXPECT_TRUE(balloon->isVisible());
  // The arrow marks the mode in force; with none stored no line of the menu has it.
  EXPECT_EQ(balloon->Box()->Hypertext().indexOf(QStringLiteral("→")), -1);
  ASSERT_TRUE(ui::ClickLink(*balloon->Box(), QStringLiteral("jgfs_xsj")));
  EXPECT_EQ(PriceMode(), "XSJ");
  // The shown page keeps its prices until the next load.
  EXPECT_EQ(Cell(*window, "8401", 12), "0.00");
  view.LoadPage(1);
  EXPECT_EQ(Cell(*window, "8401", 12), "20.00");
  // Part 8404 has an empty sales price, which shows as zero. The total is therefore 5 pieces of
  // 8401 at 20 and nothing else.
  EXPECT_EQ(Cell(*window, "8404", 12), "0.00");
  EXPECT_NE(view.footer_html().find("金额合计：100.00"), std::string::npos) << view.footer_html();
  price->click();
  EXPECT_NE(balloon->Box()->Hypertext().indexOf(QStringLiteral("→  预售销售价")), -1);
  ASSERT_TRUE(ui::ClickLink(*balloon->Box(), QStringLiteral("jgfs_cb")));
  EXPECT_EQ(PriceMode(), "Price");
  view.LoadPage(1);
  // The average cost over the part's rows in the company's warehouses, the old-part one included; the
  // value counts each warehouse's pieces at its own cost: 3 at 10 and 2 at 12, none at the empty one's 0.
  EXPECT_EQ(Cell(*window, "8401", 12), "7.33");
  // Pieces times the average would give about 36.67 instead, so the total cannot be worked out
  // from the shown price column.
  EXPECT_NE(view.footer_html().find("金额合计：54.00"), std::string::npos) << view.footer_html();
  // Valued as the list is: the out-of-use part's 5 pieces at its warehouse's cost of 1.
  EXPECT_NE(view.footer_html().find("另停用配件库存：新件5.00 旧件0.00 金额5.00"), std::string::npos)
      << view.footer_html();
}

TEST_F(StockListWindowTest, TheSpreadListsTheNewPartWarehousesOfTheList) {
  auto* window = Open<BookStockWindow>("3141");
  ASSERT_NE(window, nullptr);
  auto* spread = window->Find<ui::ListView>(QStringLiteral("超级列表框1"));
  ui::Button* button = CommandButton(window->View(), "fbqk");
  ASSERT_NE(button, nullptr);
  button->click();  // no part chosen: nothing
  EXPECT_TRUE(spread->isHidden());
  // The button works on the grid's cursor row, so the part has to be made current first.
  Grid(*window).SetCurrentCell(RowOf(*window, "8401"), 2);
  button->click();
  ASSERT_FALSE(spread->isHidden());
  std::set<std::string> items;
  for (int i = 0; i < spread->ItemCount(); ++i) {
    items.insert(spread->Text(i).toStdString() + "=" + spread->Text(i, 1).toStdString());
  }
  // The old-part warehouse 8102 and the staff warehouse 8103 also have rows for this part and must
  // not appear. The two quantities add up to the 5 in the list.
  EXPECT_EQ(items, (Ids{"总仓=3", "分仓=2"}));
  ASSERT_TRUE(ui::ClickCell(Grid(*window), 1, 2));
  EXPECT_TRUE(spread->isHidden());
}

TEST_F(StockListWindowTest, ACategoryPickFiltersUntilTheRootIsPicked) {
  // Both lists take a pick from their category tree.
  const struct {
    const char* code;
    Ids all;
  } lists[] = {{"3141", {"8401", "8404"}}, {"4231", {"8401", "8402"}}};
  for (const auto& list : lists) {
    SCOPED_TRACE(list.code);
    // The common base type is enough here and lets one loop serve both modules.
    auto* window = Open<StockListWindow>(list.code);
    ASSERT_NE(window, nullptr);
    FieldPanel& panel = window->View().search_panel();
    auto* tree = window->Find<ui::TreeView>(QStringLiteral("树型框1"));
    // The view reads the tree's current item, so the item is made current before the click signal
    // is emitted by hand. The list changes only with the search click that follows. A value the
    // tree lacks picks nothing, and the search still runs.
    auto pick = [&](long long value) {
      for (int i = 0; i < tree->ItemCount(); ++i) {
        if (tree->Value(i).toLongLong() != value) continue;
        tree->SetCurrent(i);
        emit tree->ItemClicked(i, 0);
      }
      return ui::Click(window, QStringLiteral("超级按钮库存"));
    };
    ASSERT_TRUE(pick(8301));
    // The part's category text 00008301# matches the picked category 8301. No other seeded part
    // has a category, so both lists shrink to this one.
    EXPECT_EQ(Listed(*window), (Ids{"8401"}));
    // An emptied text keeps the picked category.
    panel.SetFieldValue(panel.FindField("LBBM"), "");
    ASSERT_TRUE(ui::Click(window, QStringLiteral("超级按钮库存")));
    EXPECT_EQ(Listed(*window), (Ids{"8401"}));
    // The value -1 is the root, and picking it lifts the filter.
    ASSERT_TRUE(pick(-1));
    EXPECT_EQ(Listed(*window), list.all);
    EXPECT_TRUE(tree->isHidden());
    window->Destroy();
  }
}

// A warehouse or brand typed by name, with nothing picked, filters by the record it names; a name of
// none is said so and the list stays as it was.
TEST_F(StockListWindowTest, AWarehouseOrBrandTypedByNameFiltersByItOrIsSaidToNameNothing) {
  auto* window = Open<BookStockWindow>("3141");
  ASSERT_NE(window, nullptr);
  FieldPanel& panel = window->View().search_panel();
  struct Case {
    const char* key;
    const char* typed;
    QString refusal;
    Ids listed;
  } const cases[] = {
      {"KFID", "分仓", {}, {"8401"}},
      {"DQPP", "格力", {}, {"8401"}},
      {"KFID",
       "无此仓",
       QStringLiteral("【库房名称】 “无此仓” 没有对应的记录，请从列表中选择！"),
       {"8401", "8404"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // Both fields lose their record and text, and the search that follows brings back the full
    // list. Otherwise the filter of the case before would carry over, and the refused name would
    // be checked against a list already cut to 8401.
    for (const char* key : {"KFID", "DQPP"}) panel.SetFieldRecord(panel.FindField(key), "", "");
    ASSERT_TRUE(ui::Click(window, QStringLiteral("超级按钮库存")));
    // This sets the text alone and no record, as typing does, so the view has to find the record
    // by name.
    panel.SetFieldValue(panel.FindField(c.key), c.typed);
    // The expected message is queued before the click, because the dialog opens and is answered
    // while the click is being handled.
    if (!c.refusal.isEmpty()) dialogs.Message(ui::kAnswerOk, c.refusal);
    ASSERT_TRUE(ui::Click(window, QStringLiteral("超级按钮库存")));
    // Nothing pending means that the queued refusal did appear.
    EXPECT_EQ(dialogs.Pending(), 0);
    EXPECT_EQ(Listed(*window), c.listed);
  }
}

// A category typed by name, with nothing picked from its tree, filters by the category it names; a name
// of none is said so and the list stays as it was.
TEST_F(StockListWindowTest, ACategoryTypedByNameFiltersByItOrIsSaidToNameNothing) {
  auto* window = Open<BookStockWindow>("3141");
  ASSERT_NE(window, nullptr);
  FieldPanel& panel = window->View().search_panel();
  const int field = panel.FindField("LBBM");
  ASSERT_GT(field, 0);
  struct Case {
    const char* typed;
    QString refusal;
    Ids listed;
  } const cases[] = {
      {"压缩机类", {}, {"8401"}},
      {"无此类", QStringLiteral("【配件分类】 “无此类” 没有对应的记录，请从列表中选择！"), {"8401", "8404"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // Emptying the text alone would keep the picked category, as the test of the category pick
    // shows; setting an empty record drops it as well.
    panel.SetFieldRecord(field, "", "");
    ASSERT_TRUE(ui::Click(window, QStringLiteral("超级按钮库存")));
    panel.SetFieldValue(field, c.typed);
    if (!c.refusal.isEmpty()) dialogs.Message(ui::kAnswerOk, c.refusal);
    ASSERT_TRUE(ui::Click(window, QStringLiteral("超级按钮库存")));
    EXPECT_EQ(dialogs.Pending(), 0);
    // The first case leaves only 8401, so the two parts expected after the refusal come from the
    // unfiltered search at the start of the round.
    EXPECT_EQ(Listed(*window), c.listed);
  }
}

TEST_F(StockListWindowTest, PageLinksKeepTheLastSearch) {
  // One part per page spreads the two listed parts over two pages. It is set before opening, which
  // loads the first page.
  session_->main_values.list_page_size = 1;
  auto* window = Open<BookStockWindow>("3141");
  ASSERT_NE(window, nullptr);
  StockListView& view = window->View();
  const std::string first = Grid(*window).Text(1, 14).toStdString();
  const std::string sql = view.page_state().GetSql();
  FieldPanel& panel = view.search_panel();
  // This text is typed but not searched for. If the page link composed the query anew, page 2
  // would come up empty.
  panel.SetFieldValue(panel.FindField("MC"), "没有这个配件");
  ASSERT_TRUE(ui::ClickLink(*window->Find<ui::HypertextBox>(QStringLiteral("简单超文本框1")),
                            QStringLiteral("page:2")));
  EXPECT_EQ(view.page_state().GetSql(), sql);
  // The heading and one part.
  ASSERT_EQ(Grid(*window).RowCount(), 2);
  // The set holds both IDs only if page 2 shows the other part; a repeated first page would leave
  // one.
  EXPECT_EQ((Ids{first, Grid(*window).Text(1, 14).toStdString()}), (Ids{"8401", "8404"}));
}

TEST_F(StockListWindowTest, TheLedgerGetsThePanelsWarehouseOrNoneAndNothingWithoutAPartOrARange) {
  auto* window = Open<BookStockWindow>("3141");
  ASSERT_NE(window, nullptr);
  StockListView& view = window->View();
  auto* balloon = window->Find<ui::BalloonTip>(QStringLiteral("气球提示框1"));
  // Row 0 is the heading, so the cursor is on no part.
  Grid(*window).SetCurrentCell(0, 2);
  view.OpenStockLedger();
  EXPECT_TRUE(balloon->isVisible());
  EXPECT_EQ(balloon->Box()->Hypertext(), QStringLiteral("请选择配件信息！"));

  Grid(*window).SetCurrentCell(RowOf(*window, "8401"), 2);
  // The answer is queued first, because OpenStockLedger waits in the modal dialog until it is
  // closed. Here 按钮2 cancels and, further down, 按钮1 accepts.
  dialogs.ModalWindow(QStringLiteral("条件选择"),
                      [](ui::Window& dialog) { ASSERT_TRUE(ui::Click(&dialog, QStringLiteral("按钮2"))); });
  view.OpenStockLedger();  // cancelled: no ledger
  EXPECT_EQ(dialogs.Pending(), 0);

  struct Handed {
    std::string part, warehouse, kind;
  };
  // Queues the accepted date range and then the ledger, in the order they open. The parameters are
  // copied while the ledger is still up, as closing it empties them, and the ledger is closed so
  // that the call can return.
  auto open = [&](const char* ledger_caption, bool old_parts) {
    Handed handed;
    dialogs.ModalWindow(QStringLiteral("条件选择"),
                        [](ui::Window& dialog) { ASSERT_TRUE(ui::Click(&dialog, QStringLiteral("按钮1"))); });
    dialogs.ModalWindow(QString::fromUtf8(ledger_caption), [&handed](ui::Window& ledger) {
      handed = {WindowParam(kLedgerPartParam), WindowParam(kLedgerWarehouseParam),
                WindowParam(kLedgerStockKindParam)};
      ledger.Close();
    });
    view.OpenStockLedger(old_parts);
    EXPECT_EQ(dialogs.Pending(), 0);
    return handed;
  };
  FieldPanel& panel = view.search_panel();
  const int warehouse = panel.FindField("KFID");
  // A picked warehouse consists of the record's ID and its name, so both are set; the ledger gets
  // the ID.
  panel.SetFieldData(warehouse, "8101");
  panel.SetFieldValue(warehouse, "总仓");
  // The caption carries the name and model of part 8401, so a ledger opened for another part would
  // not match.
  Handed handed = open("新件库存数量明细：   压缩机 ASN98", false);
  EXPECT_EQ(handed.part, "8401");
  EXPECT_EQ(handed.warehouse, "8101");
  EXPECT_EQ(handed.kind, "0");
  // Closing the ledger empties what it was handed.
  EXPECT_EQ(WindowParam(kLedgerPartParam), "");
  EXPECT_EQ(WindowParam(kLedgerWarehouseParam), "");

  panel.SetFieldData(warehouse, "");
  panel.SetFieldValue(warehouse, "");
  handed = open("新件库存数量明细：   压缩机 ASN98", false);
  EXPECT_EQ(handed.warehouse, "");
  // The field holds 8101 again, yet the old-part ledger is handed no warehouse, and its kind is 3
  // where new parts have 0.
  panel.SetFieldData(warehouse, "8101");
  handed = open("旧件库存明细：   压缩机 ASN98", true);
  EXPECT_EQ(handed.kind, "3");
  EXPECT_EQ(handed.warehouse, "");
}

}  // namespace
}  // namespace vz
