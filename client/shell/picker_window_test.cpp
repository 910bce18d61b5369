// The picker "请选择" on the offscreen platform against the built host and a fresh company database
// with master data: every mode's columns and rows, typed searches matched literally, paging, sorting,
// the remembered category, single and ticked answers, the store restriction, "新增", and the field
// panels' browse button answered by the picker.
#include "client/shell/picker_window.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>

#include "client/documents/table_gateway.h"
#include "client/forms/field_layout.h"
#include "client/forms/field_panel.h"
#include "client/shell/grid_utilities.h"
#include "client/shell/lookup_combos.h"
#include "client/shell/module_registry.h"
#include "client/shell/testing/desk_host.h"
#include "client/shell/testing/workbook_cells.h"
#include "common/ini_file.h"
#include "platform/ui/bars.h"
#include "platform/ui/canvas.h"
#include "platform/ui/grid.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/testing/ui_testing.h"
#include "platform/ui/testing/window_test_fixture.h"
#include "platform/ui/tree_view.h"
#include "server/mysql/mysql_connection.h"

namespace vz {
namespace {

using ui::Grid;

// Opens real pickers through OpenPicker, with a script acting as the operator. The tests share the
// master data inserted once for the suite, and expected rows refer to it by code.
class PickerTest : public testing_support::DeskHostTest<ui::WindowTest> {
 protected:
  // The insert order matters, because later rows look up the IDs of earlier ones: the parts need
  // the brand, and the stock needs parts and warehouses. Each table carries a few records that a
  // filter must leave out, such as A004, C4, F3 and employee 203, which are out of use.
  static void SetUpTestSuite() {
    DeskHostTest::SetUpTestSuite();
    // If the host could not start, no data is inserted.
    if (!host_->problem().empty()) return;
    MysqlConnection db;
    ASSERT_TRUE(host_->Connect(db));
    // A002 and A003 differ only in 50% against 500, which an unescaped % would not tell apart.
    // A001 has stock 5 and -5, a sum of 0, but old stock 0 + 2 = 2. C1 belongs to store 3, C2 to
    // store 4 and to the repair category, and C3 to no store.
    for (const char* sql : {
             "insert into dqpp (BH, MC) values ('P1', '格力')",
             "insert into pjlbsj (ID, MC, XMBH, FXMBH, PX) values (15, '压缩机类', 15, '-1', 1)",
             "insert into pjsj (BH, PJCB, MC, XH, XSJ, LBBM, PJFL, PPID, XS) values "
             "('A001', 'ZY1', '压缩机', 'KFR-35', '120', '00000015#', '1', "
             "(select ID from dqpp where BH='P1'), '假'),"
             "('A002', 'ZY2', '电容50%', 'CBB65', '8', '', '2', '', '假'),"
             "('A003', 'ZY3', '电容500', 'CBB66', '9', '', '2', '', '假'),"
             "('A004', 'ZY4', '停用件', 'X', '1', '', '1', '', '真')",
             "insert into kfsj (BH, MC, SX1, SX2, XS) values ('K1', '总仓', '0', '0', '假'), "
             "('K2', '员工库甲', '1', '0', '假'), ('K3', '怪库', '7', '1', '假')",
             "insert into pjkc (PJID, KFID, Qty, JJSL) values "
             "((select ID from pjsj where BH='A001'), (select ID from kfsj where BH='K1'), 5, 0),"
             "((select ID from pjsj where BH='A001'), (select ID from kfsj where BH='K2'), -5, 2),"
             "((select ID from pjsj where BH='A002'), (select ID from kfsj where BH='K1'), 3, 0)",
             "insert into khsj (BH, MC, YE, GDDH, LXDZ, MDID, LBBM, XS, CJBZ) values "
             "('C1', '甲公司', 120.5, '111', '北京路', '3', '00000015#', '假', '真'),"
             "('C2', '乙公司', -30, '222', '上海路', '4', '000000-6#', '假', ''),"
             "('C3', '丙公司', 0, '333', '广州路', '', '', '假', ''),"
             "('C4', '丁公司', 5, '444', '深圳路', '3', '', '真', '')",
             "insert into fwxm (BH, MC, JE, BZ, XS) values ('F1', '空调移机', '150', '含管', '假'), "
             "('F2', '清洗', '80', '', '假'), ('F3', '旧项目', '1', '', '真')",
             "insert into kjkm (MC, BH, XS) values ('租金收入', '605101', '假'), ('工商银行', '100201', "
             "'假'),"
             "('现金10号', '100102', '假')",
             "insert into ygsj (BH, MC, SJ, DH, XS, YWY, MM) values ('201', '张三', '139', '0755', '假', "
             "'真', '1'),"
             "('202', '李四', '138', '0756', '假', '', '1'), ('203', '离职', '137', '', '真', '真', '1')",
         }) {
      ASSERT_TRUE(db.Execute(sql)) << sql << ": " << db.error();
    }
  }

  // Picker() is shared by the whole process, so a request left by one test would reach the next
  // without this reset.
  void SetUp() override {
    if (!SetUpAsAdministrator()) return;
    Picker() = PickerValues();
  }

  // The database assigns these IDs, so the tests look them up by code instead of writing numbers
  // down.
  std::string IdOf(const char* table, const char* code) {
    return session_->data_service()
        .SelectRow(std::string("select ID from ") + table + " where BH='" + code + "'")
        .Get("ID");
  }

  // Opens the picker for the request in Picker() and runs the script on it.
  std::string Open(const std::function<void(PickerWindow&)>& script) {
    // The script is queued before OpenPicker, because that call blocks until the window closes.
    dialogs.ModalWindow(QStringLiteral("请选择"), [&script](ui::Window& window) {
      script(static_cast<PickerWindow&>(window));
      // Closing a picker the script left open stands for the operator's close box, and lets
      // OpenPicker return.
      if (!window.IsFinished()) window.Close();
    });
    return OpenPicker();
  }
  static Grid& GridOf(PickerWindow& window) { return *window.Find<Grid>(QStringLiteral("高级表格1")); }
  // The texts of one column from row 1 down.
  static QStringList Column(PickerWindow& window, int column) {
    QStringList texts;
    Grid& grid = GridOf(window);
    for (int row = 1; row < grid.RowCount(); ++row) texts << grid.Text(row, column);
    return texts;
  }
  static QStringList Row(PickerWindow& window, int row) {
    QStringList texts;
    Grid& grid = GridOf(window);
    for (int column = 0; column < grid.ColumnCount(); ++column) texts << grid.Text(row, column);
    return texts;
  }
  static QStringList Titles(PickerWindow& window) { return Row(window, 0); }
  // A code that is not listed gives -1 + 1 = 0, the title row. Tests that could miss must
  // therefore check for at least 1 before they use the row.
  static int RowOf(PickerWindow& window, const QString& code) {
    return int(Column(window, 1).indexOf(code)) + 1;
  }
  static void SearchFor(PickerWindow& window, const QString& text) {
    // A failed assertion here leaves only this helper; the calling test goes on.
    ASSERT_TRUE(ui::Type(&window, QStringLiteral("编辑框_搜索选择"), text));
    ui::PressKey(window.Find<QLineEdit>(QStringLiteral("编辑框_搜索选择")), Qt::Key_Return,
                 QStringLiteral("\r"));
  }
};

// "dqpp" is an existing table but no picker mode. The leftover "old" must not come back as the
// answer.
TEST_F(PickerTest, ATagNoModeServesSaysSoAndOpensNothing) {
  Picker().mode_tag = "dqpp";
  Picker().extra_condition = " and MC <>''";
  Picker().result = "old";
  dialogs.Message(ui::kAnswerOk, QStringLiteral("无数据显示"));
  EXPECT_EQ(OpenPicker(), "");
  // Nothing pending means that the queued message really appeared.
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(Picker().extra_condition, "") << "the request is spent";
}

// Walks the parts mode from the first listing to the answer, one filter at a time.
TEST_F(PickerTest, PartsModeListsPricesSearchesLiterallyAndAnswersTheDoubleClickedRow) {
  Picker().mode_tag = "pjsj";
  const std::string picked = Open([this](PickerWindow& window) {
    EXPECT_EQ(window.windowTitle(), QStringLiteral("请选择－可以按编号，专用号，名称，型号模糊查找"));
    EXPECT_EQ(Titles(window), (QStringList{"", "编号", "专用号", "配件名称", "型号", "销售价", ""}));
    // The last column carries the ID and has width 0, so it can be read but is not seen.
    EXPECT_EQ(GridOf(window).ColumnWidth(6), 0);
    EXPECT_TRUE(window.Find<QComboBox>(QStringLiteral("组合框_品牌"))->isVisibleTo(&window));
    EXPECT_EQ(Column(window, 1), (QStringList{"A001", "A002", "A003"})) << "the part out of use is left out";
    EXPECT_EQ(Row(window, 1), (QStringList{"", "A001", "ZY1", "压缩机", "KFR-35", "120",
                                           QString::fromStdString(IdOf("pjsj", "A001"))}));
    EXPECT_TRUE(GridOf(window).IsReadOnly(1, 1));
    EXPECT_NE(
        window.Find<ui::HypertextBox>(QStringLiteral("简单超文本框1"))->Hypertext().indexOf("共[3]条记录"),
        -1);

    SearchFor(window, QStringLiteral("50%"));
    EXPECT_EQ(Column(window, 1), (QStringList{"A002"})) << "% matches itself, not 电容500";
    // Taken as a wildcard, the underscore would match any character, and a bare quote would end
    // the SQL string. As plain characters they occur in no part.
    SearchFor(window, QStringLiteral("'_"));
    EXPECT_EQ(Column(window, 1), QStringList());
    ASSERT_TRUE(ui::Type(&window, QStringLiteral("编辑框_搜索选择"), QString()));
    // "货品" carries the class value 2, which A002 and A003 have.
    ASSERT_TRUE(ui::Choose(&window, QStringLiteral("组合框_类别"), QStringLiteral("货品")));
    ASSERT_TRUE(ui::Click(&window, QStringLiteral("超级按钮_搜索选择")));
    EXPECT_EQ(Column(window, 1), (QStringList{"A002", "A003"}));
    // Back to "全部" first, so that the brand is the only filter left; A001 alone has one.
    ASSERT_TRUE(ui::Choose(&window, QStringLiteral("组合框_类别"), QStringLiteral("全部")));
    ASSERT_TRUE(ui::Choose(&window, QStringLiteral("组合框_品牌"), QStringLiteral("格力")));
    ASSERT_TRUE(ui::Click(&window, QStringLiteral("超级按钮_搜索选择")));
    EXPECT_EQ(Column(window, 1), (QStringList{"A001"}));
    // A double-click in any data column answers with the row's ID, here from the name column.
    ASSERT_TRUE(ui::DoubleClickCell(GridOf(window), 1, 3));
    EXPECT_TRUE(window.IsFinished());
  });
  EXPECT_EQ(picked, IdOf("pjsj", "A001"));
}

// The price caption decides what column 5 shows and which parts are listed. The ordinary stock
// adds up the quantities: A001 has 5 - 5 = 0 and drops out, A002 has 3.
TEST_F(PickerTest, PartsStockCaptionsListOnlyPartsWithStockOrOldStock) {
  Picker().mode_tag = "PJID";
  Picker().price_caption = "库存数量";
  Open([](PickerWindow& window) {
    EXPECT_EQ(Titles(window).at(5), QStringLiteral("库存数量"));
    EXPECT_EQ(Column(window, 1), (QStringList{"A002"})) << "A001's stock sums to 0";
    EXPECT_EQ(Column(window, 5), (QStringList{"3"}));
  });
  // The mode is set again because the first picker's closing ended its request.
  Picker().mode_tag = "pjsj";
  Picker().price_caption = "旧件库存";
  // The caller's condition narrows the warehouses to K2, where A001 has an old stock of 2 and A002
  // has no entry.
  Picker().extra_condition = " and kfsj.SX1 ='1'";
  Open([](PickerWindow& window) {
    EXPECT_EQ(Column(window, 1), (QStringList{"A001"}));
    EXPECT_EQ(Column(window, 5), (QStringList{"2"}));
  });
}

// A page size of 2 splits the three parts into a page of two and a page of one.
TEST_F(PickerTest, PagesFollowTheFooterLinksAndTitlesSortAlternately) {
  session_->main_values.list_page_size = 2;
  Picker().mode_tag = "pjsj";
  Open([](PickerWindow& window) {
    auto& footer = *window.Find<ui::HypertextBox>(QStringLiteral("简单超文本框1"));
    EXPECT_EQ(Column(window, 1), (QStringList{"A001", "A002"}));
    ASSERT_TRUE(ui::ClickLink(footer, QStringLiteral("page:2")));
    EXPECT_EQ(Column(window, 1), (QStringList{"A003"}));
    window.OnPageLink(QStringLiteral("next:1"));
    EXPECT_EQ(Column(window, 1), (QStringList{"A003"})) << "not a page link";
    // Back to the page with two rows, since one row could not show an order.
    window.OnPageLink(QStringLiteral("page:1"));

    window.OnHeaderClicked(0, 3);
    // Texts compare by their GBK bytes: 压 (D1B9) after 电 (B5E7).
    EXPECT_EQ(Column(window, 3), (QStringList{"压缩机", "电容50%"})) << "the first sort descends";
    EXPECT_TRUE(Titles(window).at(3).endsWith(QStringLiteral("▽")));
    // The same title again: the flag has flipped, so the order turns and the title's arrow with
    // it.
    window.OnHeaderClicked(0, 3);
    EXPECT_EQ(Column(window, 3), (QStringList{"电容50%", "压缩机"}));
    EXPECT_TRUE(Titles(window).at(3).endsWith(QStringLiteral("△")));
    // Column 0 and a data row are ignored. The flag went from 0 to 1 and back to 0 in the two real
    // sorts, and must still be 0 at the end.
    window.OnHeaderClicked(0, 0);
    window.OnHeaderClicked(1, 3);
    EXPECT_EQ(Column(window, 3), (QStringList{"电容50%", "压缩机"})) << "column 0 and data rows do not sort";
    EXPECT_EQ(Picker().sort_flag, 0);
  });
}

// Follows the category from the tree into the filter, into sys.ini and back into a second picker.
TEST_F(PickerTest, TheChosenCategoryFiltersAndIsRememberedForTheNextPicker) {
  Picker().mode_tag = "pjsj";
  Open([](PickerWindow& window) {
    // With no other category remembered, the tree's root is selected when the picker opens.
    EXPECT_EQ(ui::TextOf(&window, QStringLiteral("类别编辑框")), QStringLiteral("配件资料中心"));
    ASSERT_TRUE(ui::Click(&window, QStringLiteral("图形按钮_下拉")));
    auto& tree = *window.Find<ui::TreeView>(QStringLiteral("树型框_下拉"));
    ASSERT_TRUE(tree.isVisible());
    // The root and the one category inserted for the suite, so position 1 is that category.
    ASSERT_EQ(tree.ItemCount(), 2);
    tree.SetCurrent(1);
    window.OnTreeItemChosen();
    EXPECT_FALSE(tree.isVisible());
    EXPECT_EQ(ui::TextOf(&window, QStringLiteral("类别编辑框")), QStringLiteral("压缩机类"));
    EXPECT_EQ(Column(window, 1).size(), 3) << "the search waits for Enter or 搜索";
    ASSERT_TRUE(ui::Click(&window, QStringLiteral("超级按钮_搜索选择")));
    // Only A001 carries the code of category 15.
    EXPECT_EQ(Column(window, 1), (QStringList{"A001"}));
  });
  // The stored value is the position 1 in the tree, not the category's ID 15.
  EXPECT_EQ(folder_.Read("sys.ini", "选择", "pjsj"), "1");
  Picker().mode_tag = "pjsj";
  Open([](PickerWindow& window) {
    EXPECT_EQ(ui::TextOf(&window, QStringLiteral("类别编辑框")), QStringLiteral("压缩机类"));
    // No search was started by the script: the remembered category already filters the first
    // listing.
    EXPECT_EQ(Column(window, 1), (QStringList{"A001"}));
  });
}

TEST_F(PickerTest, PartnerBalancesCategoriesAndTheStoreRestriction) {
  // Written under "khsj" although the picker is opened as "DWID"; both use the key of the mode's
  // own table.
  ASSERT_TRUE(IniFile(folder_.File("sys.ini").string()).Write("选择", "khsj", "1"));
  Picker().mode_tag = "DWID";
  Open([](PickerWindow& window) {
    EXPECT_EQ(window.layout().tag, "khsj");
    EXPECT_EQ(Titles(window),
              (QStringList{"", "编号", "单位名称", "应收金额", "应付金额", "电话", "地址", "ID"}));
    EXPECT_EQ(ui::TextOf(&window, QStringLiteral("类别编辑框")), QStringLiteral("维修自分类"));
    // Position 1 is the repair category, to which only C2 belongs.
    EXPECT_EQ(Column(window, 1), (QStringList{"C2"}));
    EXPECT_EQ(Row(window, 1).mid(3, 2), (QStringList{"", "-30"})) << "a debt shows as payable";
    auto& tree = *window.Find<ui::TreeView>(QStringLiteral("树型框_下拉"));
    // Position 0 is "所有分类". The empty search that follows makes the new category take effect.
    tree.SetCurrent(0);
    window.OnTreeItemChosen();
    SearchFor(window, QString());
    EXPECT_EQ(Column(window, 1), (QStringList{"C1", "C3"})) << "所有分类 leaves the repair category out";
    EXPECT_EQ(Row(window, 1).mid(3, 2), (QStringList{"120.5", ""}));
    // A balance of 0 is not a receivable: it appears in the payable column and leaves the other
    // empty.
    EXPECT_EQ(Row(window, 2).mid(3, 2), (QStringList{"", "0"}));
  });

  // An operator of store 4 without the right to every store.
  vz::Row clerk;
  clerk.Set("ID", "77");
  // The number before each equals sign names a right, and 0 or 1 says whether it is held. Here
  // 5225, the right to all stores, is denied.
  clerk.Set("QX", "#0000=1#5225=0");
  session_->current_staff = clerk;
  session_->store_id = "4";
  Picker().mode_tag = "JSDWID";
  // Only C1 is marked as a manufacturer, and it belongs to store 3. The role filter and the store
  // limit must both hold, so nothing remains for store 4.
  Picker().role_filter = " and CJBZ='真'";
  Open([](PickerWindow& window) {
    EXPECT_FALSE(window.Find<QLineEdit>(QStringLiteral("类别编辑框"))->isVisibleTo(&window));
    EXPECT_EQ(Column(window, 1), QStringList()) << "the manufacturer C1 is of store 3";
  });
  // The role filter is not set again; had it outlived the last picker, this list would be empty
  // too.
  Picker().mode_tag = "JSDWID";
  Open([](PickerWindow& window) {
    EXPECT_EQ(Column(window, 1), (QStringList{"C2", "C3"})) << "C3 has no store: every store shares it";
  });
  // The store stays 4. With the right held C1 appears as well, and C4 stays out because it is out
  // of use. This mode has no category filter, so the repair partner C2 is listed.
  clerk.Set("QX", "#0000=1#5225=1");
  session_->current_staff = clerk;
  Picker().mode_tag = "JSDWID";
  Open([](PickerWindow& window) { EXPECT_EQ(Column(window, 1), (QStringList{"C1", "C2", "C3"})); });
}

TEST_F(PickerTest, APartnerNameTypedWithAnAmpersandIsSavedFoundListedAndExportedFullWidth) {
  // Qualified because the fixture has a helper named Row, which hides the type of that name.
  vz::Row partner;
  partner.Set("BH", "C9");
  partner.Set("MC", "A&B电器");
  partner.Set("XS", "假");
  // Saved through the gateway, which turns the ampersand into its full-width form; a plain insert
  // would not test that.
  ASSERT_EQ(GetTableGateway().InsertPartner(partner), "") << session_->data_client().GetLastError();
  {
    // Reads the stored name straight from the database, so that no conversion on the client side
    // can colour the result.
    MysqlConnection db;
    ASSERT_TRUE(host_->Connect(db));
    const auto stored = db.Query("select MC from khsj where BH='C9'");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->Get(0, "MC").value_or("none"), "A＆B电器");
  }

  // Qt removes the folder and the exported workbook when this object goes out of scope.
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("partners.xlsx"));
  Picker().mode_tag = "khsj";
  Open([&](PickerWindow& window) {
    auto& tree = *window.Find<ui::TreeView>(QStringLiteral("树型框_下拉"));
    // The root category is chosen so that a remembered one cannot hide C9, which belongs to none.
    tree.SetCurrent(0);
    window.OnTreeItemChosen();
    // Typed with the plain ampersand: the search text must go through the same conversion as the
    // saved name, or C9 would not be found.
    SearchFor(window, QStringLiteral("A&B"));
    EXPECT_EQ(Column(window, 1), (QStringList{"C9"})) << "found by what the operator types";
    EXPECT_EQ(Column(window, 2), (QStringList{"A＆B电器"}));
    // Queued before the export starts, in the order in which it asks: first the file name, then
    // the closing message.
    dialogs.SaveFile(path).Message(ui::kAnswerOk, QStringLiteral("导出已完成！"));
    EXPECT_TRUE(ExportGridToExcel(GridOf(window), &window, nullptr, 0));
  });
  const std::map<std::string, std::string> cells = testing_support::ReadWorkbook(path);
  // Cell C2 is the third column of the second row: grid column 2 of the first record, below the
  // titles.
  const auto name = cells.find("C2");
  ASSERT_NE(name, cells.end());
  EXPECT_EQ(name->second, "A＆B电器");
}

TEST_F(PickerTest, TickedRowsMakeTheAnswerInTheOrderOfTickingAndTheRequestEndsWithThePicker) {
  // The partner picker opens on 所有分类, which leaves C2 (of the repair category) out.
  const std::string c1 = IdOf("khsj", "C1"), c3 = IdOf("khsj", "C3");
  // Ticks C3 and then C1, takes C1 back and closes without choosing.
  Picker().mode_tag = "khsj";
  Picker().multi_select = 1;
  Picker().role_filter = " and XS <> '真'";
  std::string answer = Open([](PickerWindow& window) {
    Grid& grid = GridOf(window);
    EXPECT_EQ(grid.ColumnType(0), ui::CellType::Check);
    EXPECT_FALSE(grid.IsReadOnly(1, 0));
    // The rows are looked up by code, so the test does not depend on how many partners are listed
    // before these.
    const int c1_row = RowOf(window, "C1"), c3_row = RowOf(window, "C3");
    ASSERT_TRUE(ui::ClickCell(grid, c3_row, 0));
    ASSERT_TRUE(ui::ClickCell(grid, c1_row, 0));
    // The order is that of ticking, not of the list. C3 has no receivable, so nothing follows its
    // underscore.
    EXPECT_EQ(Picker().ticked_list, "|C3_||C1_120.5|") << "code and receivable of each ticked row";
    auto* balloon = window.Find<ui::BalloonTip>(QStringLiteral("气球提示框1"));
    EXPECT_TRUE(balloon->isVisible());
    EXPECT_NE(balloon->Box()->Hypertext().indexOf(QStringLiteral("<tr><td>C1_120.5</td></tr>")), -1);
    // A second click unticks C1 and must take it out of the answer while C3 stays.
    ASSERT_TRUE(ui::ClickCell(grid, c1_row, 0));  // unticked again
  });
  EXPECT_EQ(answer, "|" + c3 + "|") << "the close box keeps the ticked rows";
  // The fields of the request are back at their defaults, although the answer itself was kept for
  // the caller.
  EXPECT_EQ(Picker().multi_select, 0);
  EXPECT_EQ(Picker().role_filter, "");
  EXPECT_EQ(Picker().ticked_list, "");

  Picker().mode_tag = "khsj";
  Picker().multi_select = 1;
  answer = Open([](PickerWindow& window) {
    Grid& grid = GridOf(window);
    ASSERT_TRUE(ui::ClickCell(grid, RowOf(window, "C1"), 0));
    // The row double-clicked is not ticked, so its ID is appended after that of C1.
    ASSERT_TRUE(ui::DoubleClickCell(grid, RowOf(window, "C3"), 2));
  });
  EXPECT_EQ(answer, "|" + c1 + "||" + c3 + "|");

  Picker().mode_tag = "khsj";
  Picker().multi_select = 1;
  answer = Open([](PickerWindow& window) {
    Grid& grid = GridOf(window);
    ASSERT_TRUE(ui::ClickCell(grid, RowOf(window, "C1"), 0));
    // Here the row is already ticked and its ID already in the answer; appending it again would
    // list the record twice.
    ASSERT_TRUE(ui::DoubleClickCell(grid, RowOf(window, "C1"), 2));
  });
  EXPECT_EQ(answer, "|" + c1 + "|") << "a ticked row is in the answer once";
}

// A search that matches nothing leaves only the title row, so there is no record to choose. The
// picker must say so in a balloon and stay open instead of closing with an empty answer.
TEST_F(PickerTest, ChoosingWithoutACurrentRowKeepsThePickerOpen) {
  Picker().mode_tag = "kjkm";
  const std::string answer = Open([](PickerWindow& window) {
    SearchFor(window, QStringLiteral("无此帐户"));
    // Button 0 is "选择".
    window.Find<ui::ToolBar>(QStringLiteral("工具条选择"))->Press(0);
    EXPECT_FALSE(window.IsFinished());
    auto* balloon = window.Find<ui::BalloonTip>(QStringLiteral("气球提示框1"));
    EXPECT_NE(balloon->Box()->Hypertext().indexOf(QStringLiteral("您还没有选择条目！")), -1);
  });
  EXPECT_EQ(answer, "");
}

// One table of cases covers the modes that show everything on one page. Each case names one row
// that must appear and codes that must not.
TEST_F(PickerTest, TheUnpagedModesListTheirColumnsWithRowNumbers) {
  struct Case {
    const char* tag;
    const char* search;
    QStringList titles;
    QStringList listed;  // columns 1 onwards of one row, without the ID
    QStringList absent;  // codes that must not be listed
  };
  // The absent codes are records out of use, accounts of other groups, and the group accounts
  // themselves: mode "6051" lists 605101 but not 6051. For the warehouse K1 the stored values 0
  // and 0 must appear as words.
  const Case cases[] = {
      {"fwxm", "", {"", "编号", "项目名称", "服务费", "备注", ""}, {"F1", "空调移机", "150", "含管"}, {"F3"}},
      {"6051", "", {"", "编号", "名称", ""}, {"605101", "租金收入"}, {"6051", "6402", "6402001", "100201"}},
      {"kjkm", "10", {"", "编号", "帐户名", ""}, {"100102", "现金10号"}, {"1001", "1002", "605101"}},
      {"kfsj", "K", {"", "编号", "名称", "属性1", "属性2", ""}, {"K1", "总仓", "公司库", "新件库"}, {}},
      {"YGID",
       "20",
       {"", "编号", "名称", "手机", "电话", ""},
       {"201", "张三", "139", "0755"},
       {"203", "000"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    Picker().mode_tag = c.tag;
    Open([&c](PickerWindow& window) {
      EXPECT_EQ(window.windowTitle(), QStringLiteral("请选择"));
      // Cases with no search text check the listing made on opening.
      if (*c.search) SearchFor(window, QString::fromUtf8(c.search));
      EXPECT_EQ(Titles(window), c.titles);
      const QStringList codes = Column(window, 1);
      const int row = RowOf(window, c.listed.first());
      // Row 0 would mean that the code is not listed; without this stop the titles would be
      // compared with the record.
      ASSERT_GE(row, 1) << codes.join(',').toStdString();
      EXPECT_EQ(Row(window, row).mid(1, c.listed.size()), c.listed);
      for (const QString& code : c.absent) EXPECT_FALSE(codes.contains(code)) << code.toStdString();
      // Column 0 counts the rows from 1 when it holds no tick boxes.
      for (int i = 1; i <= codes.size(); ++i) EXPECT_EQ(GridOf(window).Text(i, 0), QString::number(i));
    });
  }
  Picker().mode_tag = "kjkm";
  Open([](PickerWindow& window) {
    SearchFor(window, QStringLiteral("10"));
    // The typed 10 finds 100102 and 100201 by their codes; accounts outside the two groups stay
    // out.
    for (const QString& code : Column(window, 1))
      EXPECT_TRUE(code.startsWith("1001") || code.startsWith("1002")) << code.toStdString();
    EXPECT_GE(RowOf(window, "100201"), 1) << "the code starts with 10";
  });
  Picker().mode_tag = "kfsj";
  Open([](PickerWindow& window) {
    EXPECT_EQ(Row(window, RowOf(window, "K2")).mid(3, 2), (QStringList{"员工库", "新件库"}));
    // K3 has a first property of 7, for which there is no word, so the cell is empty. Its second
    // property 1 is "旧件库".
    EXPECT_EQ(Row(window, RowOf(window, "K3")).mid(3, 2), (QStringList{"", "旧件库"}));
  });
  Picker().mode_tag = "kfsj";
  // This condition has no leading "and", unlike those of the parts mode; both forms must work.
  Picker().extra_condition = "SX1 ='1'";
  Open([](PickerWindow& window) { EXPECT_EQ(Column(window, 1), (QStringList{"K2"})); });
  Picker().mode_tag = "ygsj";
  Picker().multi_select = 1;
  Open([](PickerWindow& window) {
    EXPECT_EQ(GridOf(window).ColumnType(0), ui::CellType::Check);
    // An unticked box reads as the text 0.
    EXPECT_EQ(Column(window, 0).first(), QStringLiteral("0")) << "tick boxes instead of numbers";
  });
}

// Each part checks what the edit window is told. The scripted editor closes at once without
// reporting a record.
TEST_F(PickerTest, NewRecordOpensTheModesEditWindowWithItsParameters) {
  Picker().mode_tag = "6402";
  Open([this](PickerWindow& window) {
    dialogs.ModalWindow(QStringLiteral("科目编辑"), [](ui::Window& editor) { editor.Close(); });
    window.Find<ui::ToolBar>(QStringLiteral("工具条选择"))->Press(2);
    // The new account is to stand below 6402: the parent's ID is passed with a minus sign, and the
    // empty account ID means that no existing account is edited.
    EXPECT_EQ(WindowParam("g_accountEditParentParam"), "-" + IdOf("kjkm", "6402"));
    EXPECT_EQ(WindowParam("g_accountEditIdParam"), "");
  });
  Picker().mode_tag = "khsj";
  Picker().role_filter = " and CJBZ='真'";
  // A picker limited to manufacturers opens the editor with the manufacturer flag set, so that the
  // new partner fits the list it was added from.
  Picker().extra_condition = " and CJBZ = '真'";
  Open([this](PickerWindow& window) {
    dialogs.ModalWindow(QStringLiteral("单位信息编辑"), [](ui::Window& editor) { editor.Close(); });
    window.Find<ui::ToolBar>(QStringLiteral("工具条选择"))->Press(2);
    EXPECT_EQ(WindowParam("g_partnerEditManufacturerFlag"), "1");
  });
  Picker().mode_tag = "kfsj";
  Open([](PickerWindow& window) {
    window.Find<ui::ToolBar>(QStringLiteral("工具条选择"))->Press(2);  // no edit window: nothing
    EXPECT_FALSE(window.IsFinished());
  });
  EXPECT_EQ(dialogs.Pending(), 0);
  // The controller is asked directly, because OpenPicker would not open a window for a layout
  // without a mode.
  EXPECT_EQ(PickerController(session_->data_service(), GetTableGateway())
                .NewRecord(PickerLayout{}, Picker())
                .message,
            "无此功能！");
}

// The edit window reports the record it saved; another desk adds a record of the same table while the
// editor is open. The picker selects the reported record, not the newest, and keeps the operator's
// search text in its box, also when that text does not list the saved record (the list then shows the
// saved record by its code).
TEST_F(PickerTest, ARecordSavedThroughNewIsSelectedUnderTheOperatorsSearch) {
  // The fourth case saves a record that the typed text does not match, while the other desk's A903
  // does match. The picker must still end on A902. The fifth saves nothing, so the row current
  // before stays current.
  const struct {
    const char* tag;
    const char* editor;
    const char* saved;   // what the editor stores and reports; nullptr: it is left without saving
    const char* other;   // what another desk stores meanwhile
    const char* search;  // typed before "新增"; it stays
    const char* code;    // the code in the selected row afterwards
  } cases[] = {
      {"pjsj", "配件信息编辑", "insert into pjsj (BH, MC, XSJ, XS) values ('A900', '风扇电机', '12', '假')",
       "insert into pjsj (BH, MC, XSJ, XS) values ('A901', '风扇罩', '3', '假')", "风扇", "A900"},
      {"khsj", "单位信息编辑", "insert into khsj (BH, MC, XS, MDID) values ('C900', '新供应商', '假', '3')",
       "insert into khsj (BH, MC, XS, MDID) values ('C901', '别台供应商', '假', '3')", "", "C900"},
      {"ygsj", "员工编辑", "insert into ygsj (BH, MC, XS, MM) values ('290', '王五', '假', '1')",
       "insert into ygsj (BH, MC, XS, MM) values ('291', '赵六', '假', '1')", "", "290"},
      {"pjsj", "配件信息编辑", "insert into pjsj (BH, MC, XSJ, XS) values ('A902', '风扇叶', '5', '假')",
       "insert into pjsj (BH, MC, XSJ, XS) values ('A903', '压缩机垫', '1', '假')", "压缩机", "A902"},
      {"fwxm", "服务项目编辑", nullptr, "insert into fwxm (BH, MC, XS) values ('F900', '别台项目', '假')", "",
       "F1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.tag) + " " + c.search);
    Picker() = PickerValues();
    Picker().mode_tag = c.tag;
    Open([&](PickerWindow& window) {
      if (*c.search) SearchFor(window, QString::fromUtf8(c.search));
      Grid& grid = GridOf(window);
      // Puts the current row on the first record, which is what the case without a saved record
      // expects to find afterwards.
      grid.SetCurrentCell(1, 1);
      // Filled while the editor is open and compared after it has closed, so it lives outside the
      // inner script.
      std::string saved_id;
      dialogs.ModalWindow(QString::fromUtf8(c.editor), [&](ui::Window& editor) {
        MysqlConnection db;
        ASSERT_TRUE(host_->Connect(db));
        if (c.saved) {
          EXPECT_TRUE(db.Execute(c.saved)) << c.saved;
          // Must be read before the other insert: last_insert_id() keeps the latest ID of this
          // connection, and both inserts run on it.
          saved_id = db.Query("select last_insert_id() as v")->Get(0, "v").value_or("");
          // Reports the saved record in the same parameter that the picker reads after the editor
          // closes.
          SetWindowParam("g_savedRecordIdParam", saved_id);
        }
        EXPECT_TRUE(db.Execute(c.other)) << c.other;
        editor.Close();
      });
      // What the search box holds as a search (its hint is none).
      const auto searched = [&window] {
        const QString text = window.Find<QLineEdit>(QStringLiteral("编辑框_搜索选择"))->text();
        // The length is passed along because a string view need not end in a zero byte.
        return text == QString::fromUtf8(kPickerSearchHint.data(), kPickerSearchHint.size()) ? QString()
                                                                                             : text;
      };
      // The same check before and after "新增" shows that the text was put back, also where the list
      // had to be searched by the record's code.
      ASSERT_EQ(searched(), QString::fromUtf8(c.search));
      window.Find<ui::ToolBar>(QStringLiteral("工具条选择"))->Press(2);
      EXPECT_EQ(searched(), QString::fromUtf8(c.search));
      ASSERT_GE(grid.CurrentRow(), 1);
      // The visible code and, when something was saved, the hidden ID must agree; the ID rules out
      // the record of the other desk.
      EXPECT_EQ(grid.Text(grid.CurrentRow(), 1).toStdString(), c.code);
      if (c.saved) EXPECT_EQ(grid.Text(grid.CurrentRow(), grid.ColumnCount() - 1).toStdString(), saved_id);
    });
  }
  EXPECT_EQ(dialogs.Pending(), 0);
}

// Checks the SQL text alone, without a window or a query.
TEST_F(PickerTest, TheQueriesEscapeTypedTextsAndJoinTheCallersConditionOnce) {
  PickerValues values;
  PickerFilters filters;
  filters.text = "a'%_\\";
  // Two layers of escaping lie on top of each other. For LIKE the percent sign, the underscore and
  // the backslash each get a backslash in front; the string literal then doubles every backslash
  // and escapes the quote. A typed % thus arrives with two backslashes before it, and a typed
  // backslash as four.
  const std::string escaped = "a\\'\\\\%\\\\_\\\\\\\\";
  for (const char* tag : {"pjsj", "khsj", "fwxm", "6051", "kjkm", "kfsj", "ygsj"}) {
    const std::string sql = PickerListSql(SetUpPickerLayout(tag, values), filters, values);
    EXPECT_NE(sql.find(escaped), std::string::npos) << tag << ": " << sql;
    // The letter directly followed by a quote would mean that the typed quote was passed on raw.
    EXPECT_EQ(sql.find("a'"), std::string::npos) << tag << ": " << sql;
  }
  // The staff field's browse button hands the picker a condition that already begins with "and".
  values.extra_condition = " and XS <>'真' and YWY ='真' ";
  // With no text the patterns shrink to % and %%, which match any value that is not null.
  filters.text.clear();
  // The condition brings its own "and", which must not be doubled. Its trailing blank explains the
  // two blanks before "order by".
  EXPECT_EQ(PickerListSql(SetUpPickerLayout("ygsj", values), filters, values),
            " where (BH like '%' or MC like '%%') and XS <> '真' and XS <>'真' and YWY ='真'  order by ID");
  values.extra_condition = "SX2 ='0'";
  // Without a leading "and" in the condition, the query has to add one.
  EXPECT_EQ(PickerListSql(SetUpPickerLayout("kfsj", values), filters, values),
            " where (BH like '%' or MC like '%%') and XS <> '真' and SX2 ='0' order by ID");
}

// Runs the whole way from the form field through the browse button and the picker back to the
// field.
TEST_F(PickerTest, TheBrowseButtonOfAStaffFieldFillsTheFieldFromThePicker) {
  auto* host = new ui::Window;
  host->resize(500, 200);
  auto* canvas = host->Add<ui::Canvas>(QStringLiteral("画板1"), QRect(0, 0, 500, 200));
  auto* edit = host->Add<QLineEdit>(QStringLiteral("编辑框1"));
  host->Show();
  FieldPanel panel;
  panel.Attach(canvas, edit);
  panel.AddField("经手人", "YGID", 200);
  panel.SetFieldInputType(1, "2");
  // The layout must be computed before the field's rectangle can be asked for.
  panel.Layout();
  const std::optional<forms::CellRect> cell = forms::ParseCellRect(panel.GetFieldRect(1));
  ASSERT_TRUE(cell);
  // A point 5 pixels inside the cell belongs to field 1, the only one added.
  ASSERT_EQ(panel.HitTest(cell->left + 5, cell->top + 5), 1);
  // Queued first, since OpenFieldLookup returns only after the picker has closed. The missing
  // codes show that the field's own condition reached the query: 202 is no salesman and 203 is out
  // of use.
  dialogs.ModalWindow(QStringLiteral("请选择"), [](ui::Window& window) {
    auto& picker = static_cast<PickerWindow&>(window);
    const QStringList codes = Column(picker, 1);
    EXPECT_FALSE(codes.contains("202")) << "salesmen only";
    EXPECT_FALSE(codes.contains("203")) << "in use only";
    ASSERT_TRUE(ui::DoubleClickCell(GridOf(picker), RowOf(picker, "201"), 2));
  });
  EXPECT_EQ(OpenFieldLookup(panel, "", 0, edit, "", session_->data_service()), "");
  // The field shows the name and keeps the ID as its data, while the edit box over it shows the
  // name as well.
  EXPECT_EQ(panel.GetFieldValue(1), "张三");
  EXPECT_EQ(panel.GetFieldData(1), IdOf("ygsj", "201"));
  EXPECT_EQ(edit->text(), QStringLiteral("张三"));
  // The condition must not stay behind for the next field that opens a picker.
  EXPECT_EQ(Picker().extra_condition, "");
  host->Destroy();
}

}  // namespace
}  // namespace vz
