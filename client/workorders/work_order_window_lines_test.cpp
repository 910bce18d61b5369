// The editor's lines offscreen against the built host and a fresh company database: part codes and the
// parts picker, the right-click menu with the linked stock documents, the warehouse list, service and
// fee lines, the technicians with the staff chooser, and the commissions they get.
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTabWidget>

#include "client/data/system_settings.h"
#include "client/forms/drop_down_hand_over.h"
#include "client/forms/field_layout.h"
#include "client/forms/field_panel.h"
#include "client/shell/date_texts.h"
#include "client/shell/document_router.h"
#include "client/shell/module_registry.h"
#include "client/shell/picker_controller.h"
#include "client/shell/testing/desk_host.h"
#include "client/workorders/work_order_window.h"
#include "common/ini_file.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "platform/ui/grid.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/testing/ui_testing.h"
#include "platform/ui/testing/window_test_fixture.h"
#include "platform/ui/tree_view.h"

namespace vz {
namespace {

// Drives the work order editor as an operator would and checks its grids, dialogs and shared state
// against a database seeded once for the suite. A test opens an order by ID, or a new one with an
// empty ID, then types, double clicks or calls a menu handler through the helpers here. Dialogs
// and pickers are queued before the action that raises them, and a pending count of zero
// afterwards shows that they came. Results are read back from the cells, the head and foot panels,
// the picker values and the window parameters.
class WorkOrderLinesWindowTest : public testing_support::DeskHostTest<ui::WindowTest> {
 protected:
  // gtest runs this once for the suite, so these rows are the common starting point of its tests.
  // The IDs, counts and sums in the expectations go back to them: changing a price, an owner or a
  // status here can break a test far below.
  static void SetUpTestSuite() {
    DeskHostTest::SetUpTestSuite();
    // A host that reports a problem gives no database to fill, so seeding stops here.
    if (!host_->problem().empty()) return;
    // Orders and stock documents share the table wxsj and are told apart by KID: 1001 is an order
    // with KID 1, 1201 its lend document with KID 15. GDID on the document and its lines points
    // back to the order. The doubled quote in 902's name is SQL escaping, so the stored name is
    // 王'五%, which the search test needs for its quote and its percent sign.
    const char* const statements[] = {
        "insert into khsj (ID, MC, LBBM) values (701, '王五', '1')",
        "insert into klb (ID, MC, KMC, XS, XT) values (15, '借件单', 'ygjc', '真', '1'), (16, '还件单', "
        "'yghj', "
        "'真', '1'), (31, '缺件申请单', 'qjsq', '真', '1') on duplicate key update XS = '真', XT = '1'",
        "insert into mdxx (ID, MC) values (301, '东门店'), (302, '西门店')",
        "insert into ygsj (ID, BH, MC, QXZID, XS, MDID, TCID) values "
        "(901, 'Y01', '李四', '真', '', '301', '71'), (902, 'Y02', '王''五%', '真', '', '302', ''), "
        "(903, 'Y03', '张三', '真', '', '301', '72'), (904, 'Y04', '离职', '真', '真', '301', ''), "
        "(905, 'Y05', '文员', '', '', '301', '')",
        "insert into tcgs (ID, MC, GSMX) values (71, '维修', '<人员类别:维修员>*<保内>*20+<服务费用>*0.1'), "
        "(72, '无类别', '<保内>*20')",
        "insert into kfsj (ID, BH, MC, SX1, SX2, SXYGID, XS) values (4, 'K4', '公司库', '0', '0', '', ''), "
        "(5, 'K5', '李四库', '1', '0', '901', ''), (6, 'K6', '李四旧件库', '1', '1', '901', ''), "
        "(7, 'K7', '张三库', '1', '0', '903', '')",
        "insert into pjsj (ID, BH, PJCB, MC) values (601, 'P01', 'C01', '压缩机'), (602, 'P02', 'C02', "
        "'电容'), (603, 'P03', 'C03', '风扇')",
        "insert into pjkc (PJID, KFID, Qty, Price) values ('601', '4', 5, 60)",
        "insert into dqpp (ID, MC) values (801, '海尔'), (811, '美的')",
        "insert into fwxm (ID, BH, MC, JE, PPID, FWTC) values (501, 'F01', '上门费', '100', '801', '5'), "
        "(502, 'F02', '检测费', '50', '811', '3'), (503, 'F03', '清洗费', '30', '801', '2')",
        // A saved order with technician 李四, its lend document and two unsettled lend lines.
        "insert into wxsj (ID, KID, BH, SH, DWID, KHXM, BX, KFID, ZDSX) values "
        "(1001, '1', 'WX0001', '1', '701', '王五', '保外', '4', '假')",
        "insert into wxyg (DJID, YGID, WXYTC) values ('1001', '901', '5')",
        "insert into wxmx (DJID, PJID, SL, DJ, JE, ZT) values ('1001', '601', -1, 80, -80, '用户结算')",
        "insert into wxsj (ID, KID, BH, SH, GDID) values (1201, '15', 'JJ0001', '1', '1001')",
        "insert into wxmx (DJID, PJID, SL, GDID, KID, ZT) values ('1201', '601', -1, '1001', '15', ''), "
        "('1201', '602', -1, '1001', '15', ''), ('1201', '602', -1, '1001', '15', '已还')",
        // An audited order with the same technician.
        "insert into wxsj (ID, KID, BH, SH, KHXM) values (1003, '1', 'WX0003', '3', '赵六')",
        "insert into wxyg (DJID, YGID) values ('1003', '901')",
        // 李四 has two orders in repair; the audited one is closed.
        "insert into wxsj (ID, KID, BH, SH, HHZT) values (1101, '1', 'WX1101', '1', '在修'), "
        "(1102, '1', 'WX1102', '1', '在修')",
        "insert into wxyg (DJID, YGID) values ('1101', '901'), ('1102', '901')",
    };
    SeedCompanyDatabase({std::begin(statements), std::end(statements)});
  }

  // The base class sets up first and the login follows, and a fatal failure in either ends the
  // setup, because ASSERT inside a called function leaves just that function.
  void SetUp() override {
    DeskHostTest::SetUp();
    if (HasFatalFailure()) return;
    LogInAsAdministrator();
    if (HasFatalFailure()) return;
    RegisterWorkOrderWindows();
    // The order state, the picker values and the window parameter live outside the fixture, so
    // they are reset by hand. Otherwise a picker answer or linked document from one test could
    // still be there in the next.
    WorkOrderGlobals() = WorkOrderState();
    Picker() = PickerValues();
    SetWindowParam(kLinkedDocumentDefaultsParam, "");
  }

  void TearDown() override {
    // The editor goes before the base class takes down what it was opened on. No open editor is
    // fine, as the pointer is then null.
    if (ui::Window* editor = OpenWorkOrderEditor()) editor->Destroy();
    DeskHostTest::TearDown();
  }

  // Goes through the document router as the program does, with the order's kind 1. The cast gives
  // null when no editor is open or it is of another type, so callers assert on the result before
  // they use it.
  WorkOrderWindow* Open(const std::string& id) {
    OpenDocumentByKind("1", id, 0);
    return dynamic_cast<WorkOrderWindow*>(OpenWorkOrderEditor());
  }

  // The grid must exist under exactly this name, since the found pointer is dereferenced at once.
  static ui::Grid& GridOf(WorkOrderWindow& window, const char* name) {
    return *window.Find<ui::Grid>(QString::fromUtf8(name));
  }
  static QComboBox& Warehouses(WorkOrderWindow& window) {
    return *window.Find<QComboBox>(QStringLiteral("库房组合框"));
  }
  static ui::BalloonTip& Balloon(WorkOrderWindow& window) {
    return *window.Find<ui::BalloonTip>(QStringLiteral("气球提示框1"));
  }
  // Sets the shown text and, if given, the record ID behind it, such as 海尔 with 801. Field indexes
  // start at 1, so a result of 0 or less means an unknown key. The ASSERT leaves this helper
  // alone: the calling test is marked failed but runs on.
  static void SetHead(WorkOrderWindow& window, std::string_view key, std::string_view value,
                      std::string_view data = {}) {
    FieldPanel& head = window.HeadPanel();
    ASSERT_GT(head.FindField(key), 0) << key;
    head.SetFieldValue(head.FindField(key), std::string(value));
    if (!data.empty()) head.SetFieldData(head.FindField(key), std::string(data));
  }
  // Puts an entry straight into the combo box, with the warehouse ID as its item data, and selects
  // it. This passes by the window's own rules on which warehouses it lists, so a test can choose
  // one without a technician on the order.
  static void ChooseWarehouse(WorkOrderWindow& window, const QString& name, const QString& id) {
    Warehouses(window).addItem(name, id);
    Warehouses(window).setCurrentIndex(Warehouses(window).count() - 1);
  }
  // The grid column titled so.
  static int Column(ui::Grid& grid, const QString& title) {
    for (int column = 0; column < grid.ColumnCount(); ++column) {
      if (grid.Text(0, column) == title) return column;
    }
    // The test is marked failed but goes on with -1, so a renamed title shows up here by name
    // before the checks that use the column.
    ADD_FAILURE() << "no column " << title.toStdString();
    return -1;
  }
  // The grids keep the record ID of a line in their last column, whatever their width. An empty
  // text means that the line names no record yet.
  static QString Id(ui::Grid& grid, int row) { return grid.Text(row, grid.ColumnCount() - 1); }
  // The operator typing text into a cell.
  static void Type(ui::Grid& grid, int row, int column, const QString& text) {
    // Setting the text does not count as an edit, so the signal is emitted by hand once the cell
    // is current and holds its new text. Tests that need a value in place without any reaction
    // call SetText alone.
    grid.SetCurrentCell(row, column);
    grid.SetText(row, column, text);
    emit grid.CellEdited(row, column);
  }
  static void DoubleClick(ui::Grid& grid, int row, int column) {
    grid.SetCurrentCell(row, column);
    emit grid.CellDoubleClicked(row, column);
  }
  // The next picker answers these IDs after the check has looked at it.
  void AnswerPicker(std::string ids, std::function<void(ui::Window&)> check = {}) {
    // The expectation must be queued before the action that opens the picker. The answer is stored
    // before the window closes, so that it is there when the opener goes on. Several IDs are
    // written as |601|602|, one may stand alone, and an empty text picks nothing. The check is
    // copied, but what it captures by reference has to live until the picker opens.
    dialogs.ModalWindow(QStringLiteral("请选择"), [ids, check](ui::Window& picker) {
      if (check) check(picker);
      Picker().result = ids;
      picker.Close();
    });
  }
  // Each listed staff member as "code|name|open orders", the columns as shown (a hidden one as empty).
  static QStringList StaffListed(WorkOrderWindow& window) {
    QStringList texts;
    auto* list = window.Find<ui::ListView>(QStringLiteral("超级列表框1"));
    for (int i = 0; i < list->ItemCount(); ++i) {
      QStringList cells;
      // Starts at 1 because column 0 is the untitled one and holds nothing to compare.
      for (int column = 1; column < list->columnCount(); ++column)
        cells << (list->isColumnHidden(column) ? QString() : list->Text(i, column));
      texts << cells.join(QLatin1Char('|'));
    }
    return texts;
  }
  // The chooser's column titles and widths, "title:width" each; the last column, which fills what the
  // list leaves, as "title:shown" or "title:hidden" (shown at least at its given width).
  static QStringList StaffColumns(WorkOrderWindow& window) {
    QStringList columns;
    auto* list = window.Find<ui::ListView>(QStringLiteral("超级列表框1"));
    for (int column = 0; column < list->columnCount(); ++column) {
      const QString title = list->headerItem()->text(column) + QLatin1Char(':');
      if (column + 1 < list->columnCount()) {
        // A hidden column is written with width 0, so that hiding one changes the text that is
        // compared.
        columns << title + QString::number(list->isColumnHidden(column) ? 0 : list->columnWidth(column));
      } else {
        const bool shown = !list->isColumnHidden(column) && list->columnWidth(column) >= 100;
        columns << title + (shown ? QStringLiteral("shown") : QStringLiteral("hidden"));
      }
    }
    return columns;
  }
  // Return in the search box starts the search. An empty text lists the staff anew without a
  // filter, which is also how a test makes a changed store or right take effect.
  void SearchStaff(WorkOrderWindow& window, const QString& text) {
    window.Find<QLineEdit>(QStringLiteral("编辑框员工搜索"))->setText(text);
    ui::PressKey(window.Find<QLineEdit>(QStringLiteral("编辑框员工搜索")), Qt::Key_Return,
                 QStringLiteral("\r"));
  }
};

// One code column, three outcomes: refused without a warehouse, filled into an empty line, or
// placed in a new line when the current one already has a part. The settlement type follows the
// head's BX at the moment the line is filled: 保内 gives 厂家结算 and 保外 gives 用户结算.
TEST_F(WorkOrderLinesWindowTest, ATypedPartCodeFillsAnEmptyLineOrInsertsBelowAFilledOne) {
  WorkOrderWindow* window = Open("");
  ASSERT_NE(window, nullptr);
  ui::Grid& parts = GridOf(*window, "高级表格配件");
  const int code = Column(parts, QStringLiteral("编号"));
  const int name = Column(parts, QStringLiteral("货品名称"));
  const int settlement = Column(parts, QStringLiteral("结算类型"));
  ASSERT_GE(parts.RowCount(), 2);

  // No warehouse: the code is not looked up.
  dialogs.Message(ui::kAnswerOk, QStringLiteral("请选择库房!"));
  Type(parts, 1, code, QStringLiteral("P01"));
  // Zero pending means that the queued message did appear. The empty ID then shows that the typed
  // code was left without a part behind it.
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(Id(parts, 1), QString());

  ChooseWarehouse(*window, QStringLiteral("公司库"), QStringLiteral("4"));
  SetHead(*window, "BX", "保内");
  Type(parts, 1, code, QStringLiteral("P01"));
  EXPECT_EQ(Id(parts, 1), QStringLiteral("601"));
  EXPECT_EQ(parts.Text(1, name), QStringLiteral("压缩机"));
  EXPECT_EQ(parts.Text(1, settlement), QStringLiteral("厂家结算"));

  // Into the filled line: a new line below; the maker's code is looked up as well.
  SetHead(*window, "BX", "保外");
  Type(parts, 1, code, QStringLiteral("P02"));
  EXPECT_EQ(Id(parts, 1), QStringLiteral("601"));
  EXPECT_EQ(Id(parts, 2), QStringLiteral("602"));
  EXPECT_EQ(parts.Text(2, settlement), QStringLiteral("用户结算"));
  // An unknown code inserts nothing; a quote in it is only text.
  const int rows = parts.RowCount();
  // Read as part of a condition, this text would hold for any part and bring lines in. The
  // unchanged row count shows that it was compared as a plain value.
  Type(parts, 2, code, QStringLiteral("X' or '1'='1"));
  EXPECT_EQ(parts.RowCount(), rows);
}

// Checks what the window hands to the picker as well as what it does with the answer. The settings
// are copied while the picker is open and compared after it has closed.
TEST_F(WorkOrderLinesWindowTest, ThePartsPickerKeepsToTheWarehouseAndAnAuditedOrderIgnoresDoubleClicks) {
  WorkOrderWindow* window = Open("");
  ASSERT_NE(window, nullptr);
  ui::Grid& parts = GridOf(*window, "高级表格配件");
  const int name = Column(parts, QStringLiteral("货品名称"));

  dialogs.Message(ui::kAnswerOk, QStringLiteral("请选择库房!"));
  DoubleClick(parts, 1, name);
  EXPECT_EQ(dialogs.Pending(), 0);

  ChooseWarehouse(*window, QStringLiteral("公司库"), QStringLiteral("4"));
  std::string condition;
  std::string caption;
  std::string multi;
  AnswerPicker("|601|602|", [&](ui::Window&) {
    condition = Picker().extra_condition;
    caption = Picker().price_caption;
    multi = Picker().parts_multi_select;
  });
  DoubleClick(parts, 1, name);
  EXPECT_EQ(dialogs.Pending(), 0);
  // The chosen warehouse's ID, 4 here, goes into the condition, which narrows the list to stock
  // kept there.
  EXPECT_EQ(condition, " and pjkc.KFID = '4'");
  EXPECT_EQ(caption, "库存数量");
  EXPECT_FALSE(multi.empty());
  EXPECT_EQ(Id(parts, 1), QStringLiteral("601"));
  EXPECT_EQ(Id(parts, 2), QStringLiteral("602"));
  // A part picked from the code column is added once, without a word about duplicates.
  ASSERT_EQ(parts.RowCount(), 4);
  // The grid now has its title row, the two picked parts and one more line, row 3, which takes
  // this part. The answer is a bare ID without bars, the other form that the window has to accept.
  AnswerPicker("603");
  DoubleClick(parts, 3, Column(parts, QStringLiteral("编号")));
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(Id(parts, 3), QStringLiteral("603"));
  EXPECT_EQ(parts.Text(3, Column(parts, QStringLiteral("编号"))), QStringLiteral("P03"));

  // The settlement cell offers its two links.
  DoubleClick(parts, 1, Column(parts, QStringLiteral("结算类型")));
  EXPECT_TRUE(Balloon(*window).isVisible());
  Balloon(*window).Hide();

  // The first editor is destroyed before the next order is opened, so the helpers cannot find the
  // old window. References to its grids end here too, hence the new name below.
  window->Destroy();
  window = Open("1003");
  ASSERT_NE(window, nullptr);
  ui::Grid& audited = GridOf(*window, "高级表格配件");
  // The same two cells that opened the balloon and the picker above must now do nothing. No picker
  // answer is queued for them.
  DoubleClick(audited, 1, Column(audited, QStringLiteral("结算类型")));
  DoubleClick(audited, 1, Column(audited, QStringLiteral("货品名称")));
  EXPECT_FALSE(Balloon(*window).isVisible());
  EXPECT_EQ(dialogs.Pending(), 0);
}

// A new order has no ID to link documents to, so its grid shows no menu, while saved order 1001
// does. The signal is emitted directly, which keeps the test free of mouse positions.
TEST_F(WorkOrderLinesWindowTest, TheRightClickMenuOpensTheLinkedStockDocumentsOfASavedOrder) {
  WorkOrderWindow* window = Open("");
  ASSERT_NE(window, nullptr);
  auto* menu = window->Find<QMenu>(QStringLiteral("配件右键"));
  emit GridOf(*window, "高级表格配件").customContextMenuRequested(QPoint(5, 5));
  EXPECT_FALSE(menu->isVisible());
  window->Destroy();

  window = Open("1001");
  ASSERT_NE(window, nullptr);
  menu = window->Find<QMenu>(QStringLiteral("配件右键"));
  emit GridOf(*window, "高级表格配件").customContextMenuRequested(QPoint(5, 5));
  EXPECT_TRUE(menu->isVisible());
  menu->hide();

  // A company warehouse stays out of the lend document; the lend document exists and opens.
  ASSERT_EQ(Warehouses(*window).currentData().toString(), QStringLiteral("4"));
  // Queues one document window that closes as soon as it opens. One call answers one opening, so
  // it is repeated before each menu item.
  const auto opened = [this] {
    dialogs.ModalWindow(QStringLiteral("单据"), [](ui::Window& document) { document.Close(); });
  };
  opened();
  // Triggers the entry in the menu itself, which also proves that it is wired up. The later calls
  // go to the handlers directly.
  for (QAction* action : menu->actions()) {
    if (action->text() == QStringLiteral("借件单")) action->trigger();
  }
  EXPECT_EQ(dialogs.Pending(), 0);
  // The defaults carry the order's ID and number, technician 901 from the order and the parts as a
  // list with a leading comma, here just 601. Warehouse 4 belongs to no technician, so there is no
  // TOKFID.
  EXPECT_EQ(WindowParam(kLinkedDocumentDefaultsParam),
            R"({"GDID":"1001","GDBH":"WX0001","YJYGID":"901","PJIDS":",601"})");
  // 1201 is the seeded lend document whose GDID is 1001, so the existing one is opened, with kind
  // 15 for 借件单.
  EXPECT_EQ(WindowParam("g_goodsDocumentIdParam"), "1201");
  EXPECT_EQ(WindowParam("g_goodsDocumentKindParam"), "15");

  // The technician's own warehouse goes along; no return or missing-part document exists yet: new ones.
  ChooseWarehouse(*window, QStringLiteral("李四库"), QStringLiteral("5"));
  opened();
  // Warehouse 5 is 李四's own by its SXYGID of 901, and he is the order's technician, so TOKFID 5
  // now joins the defaults.
  window->OnLendDocumentMenu();
  EXPECT_EQ(WindowParam(kLinkedDocumentDefaultsParam),
            R"({"GDID":"1001","GDBH":"WX0001","YJYGID":"901","TOKFID":"5","PJIDS":",601"})");
  opened();
  window->OnReturnDocumentMenu();
  // Warehouse 5 is still chosen, but a return document gets no TOKFID. The empty ID below means
  // that a new document is started, since the seed holds none of kind 16 for this order.
  EXPECT_EQ(WindowParam(kLinkedDocumentDefaultsParam),
            R"({"GDID":"1001","GDBH":"WX0001","YJYGID":"901","PJIDS":",601"})");
  EXPECT_EQ(WindowParam("g_goodsDocumentIdParam"), "");
  EXPECT_EQ(WindowParam("g_goodsDocumentKindParam"), "16");
  opened();
  window->OnMissingPartRequestMenu();
  EXPECT_EQ(WindowParam("g_goodsDocumentIdParam"), "");
  EXPECT_EQ(WindowParam("g_goodsDocumentKindParam"), "31");
  EXPECT_EQ(dialogs.Pending(), 0);
}

// The lend document has three lines: 601, 602 and a second 602 marked 已还. Order 1001 already lists
// 601, so that one is the single duplicate in the message, and 602 is added once. If the settled
// line were taken in too, the count in the message or the number of 602 lines would be higher.
TEST_F(WorkOrderLinesWindowTest, ImportingLentPartsSkipsTheListedOnesAndTheSettledLines) {
  WorkOrderWindow* window = Open("1001");
  ASSERT_NE(window, nullptr);
  ui::Grid& parts = GridOf(*window, "高级表格配件");
  ASSERT_EQ(Id(parts, 1), QStringLiteral("601"));
  dialogs.Message(ui::kAnswerOk, QStringLiteral("数据不能重复加入，已过滤重复信息：1 条"));
  window->OnImportLentParts();
  EXPECT_EQ(dialogs.Pending(), 0);
  QStringList ids;
  // The IDs are counted without regard to their rows, so the test does not depend on where the
  // import puts a new line.
  for (int row = 1; row < parts.RowCount(); ++row) ids << Id(parts, row);
  EXPECT_EQ(ids.count(QStringLiteral("601")), 1);
  EXPECT_EQ(ids.count(QStringLiteral("602")), 1);
}

// For order 1001 the list holds the order's own warehouse 4 and 李四's warehouse 5. His warehouse 6
// stays out because its SX2 is 1, and warehouse 7 because it belongs to 张三, who is not on the
// order. Filling the list must not change the selection, so 4 stays current.
TEST_F(WorkOrderLinesWindowTest, TheWarehouseListHoldsTheTechniciansWarehousesAndIsEmptyWithoutThem) {
  WorkOrderWindow* window = Open("1001");
  ASSERT_NE(window, nullptr);
  QComboBox& combo = Warehouses(*window);
  window->OnWarehouseListOpening();
  QStringList names;
  for (int i = 0; i < combo.count(); ++i) names << combo.itemText(i);
  // Sorted because the order of the entries is not part of the check.
  names.sort();
  EXPECT_EQ(names, (QStringList{QStringLiteral("公司库"), QStringLiteral("李四库")}));
  EXPECT_EQ(combo.currentData().toString(), QStringLiteral("4"));
  window->Destroy();

  window = Open("");
  ASSERT_NE(window, nullptr);
  QComboBox& empty = Warehouses(*window);
  window->OnWarehouseListOpening();
  EXPECT_EQ(empty.count(), 0);
  std::string condition;
  // A new order has no technician and therefore an empty list, so the picker is the way to a
  // warehouse. It offers those with SX2 0 whoever owns them, and the picked one becomes the list's
  // single, selected entry.
  AnswerPicker("7", [&](ui::Window&) { condition = Picker().extra_condition; });
  window->OnChooseWarehouse();
  EXPECT_EQ(condition, "SX2 ='0'");
  ASSERT_EQ(empty.count(), 1);
  EXPECT_EQ(empty.currentText(), QStringLiteral("张三库"));
  EXPECT_EQ(empty.currentData().toString(), QStringLiteral("7"));
}

// The brand's record ID, 801, is what limits the picker, not its name. Items 501 and 503 belong to
// it and 502 to brand 811, so the picker must show F01 and F03.
TEST_F(WorkOrderLinesWindowTest, PickedServicesSkipListedItemsFillTheEmptyLastLineAndKeepToTheBrand) {
  session_->settings().SetLinkItemsToBrand("真");
  WorkOrderWindow* window = Open("");
  ASSERT_NE(window, nullptr);
  SetHead(*window, "BX", "保内");
  SetHead(*window, "DQPP", "海尔", "801");
  ui::Grid& services = GridOf(*window, "高级表格服务");
  ASSERT_EQ(services.RowCount(), 2);  // the title and one empty line

  QStringList listed;
  std::string condition;
  AnswerPicker("|501|", [&](ui::Window& picker) {
    // Read inside the check, because the picker's grid is gone once the window has closed.
    condition = Picker().extra_condition;
    ui::Grid& list = *picker.Find<ui::Grid>(QStringLiteral("高级表格1"));
    for (int row = 1; row < list.RowCount(); ++row) listed << list.Text(row, 1);
  });
  DoubleClick(services, 1, 2);
  EXPECT_EQ(condition, "and PPID='801'");
  listed.sort();
  EXPECT_EQ(listed, (QStringList{QStringLiteral("F01"), QStringLiteral("F03")}));
  ASSERT_EQ(services.RowCount(), 2) << "the empty line is filled first";
  // The first pick goes into the empty line, so the grid stays at two rows. The settlement type
  // comes from 保内 in the head and the amount from the item's own price of 100.
  EXPECT_EQ(Id(services, 1), QStringLiteral("501"));
  EXPECT_EQ(services.Text(1, 3), QStringLiteral("厂家结算"));
  EXPECT_EQ(services.Text(1, 4), QStringLiteral("100"));
  EXPECT_TRUE(services.IsReadOnly(1, 1));

  // Three picked, one already listed: two added.
  AnswerPicker("|501|502|503|");
  // The answer is set by hand, so 502 is taken although the picker would not list it for this
  // brand: the limit works on the list, not on the result. With 501 skipped, the total is 100 + 50
  // + 30 = 180.00.
  DoubleClick(services, 1, 1);
  ASSERT_EQ(services.RowCount(), 4);
  QStringList ids;
  for (int row = 1; row < services.RowCount(); ++row) ids << Id(services, row);
  ids.sort();
  EXPECT_EQ(ids, (QStringList{QStringLiteral("501"), QStringLiteral("502"), QStringLiteral("503")}));
  EXPECT_EQ(window->Find<QLineEdit>(QStringLiteral("编辑框服务项目合计"))->text(), QStringLiteral("180.00"));

  // Without a brand the picker lists every item.
  window->Destroy();
  window = Open("");
  ASSERT_NE(window, nullptr);
  // A value that the window would not write, so an empty condition afterwards proves that the
  // check ran and found it empty.
  condition = "unset";
  AnswerPicker("", [&](ui::Window&) { condition = Picker().extra_condition; });
  DoubleClick(GridOf(*window, "高级表格服务"), 1, 1);
  EXPECT_EQ(condition, "");
  EXPECT_EQ(GridOf(*window, "高级表格服务").RowCount(), 2);
  session_->settings().SetLinkItemsToBrand("");
}

// The amount is first put in without an edit, so the grid and its total disagree. If editing the
// name worked the total out, it would jump to 30.00 and show it; the edit of the amount in column
// 2 is what may do so.
TEST_F(WorkOrderLinesWindowTest, AFeeNameEditDoesNotRecomputeButAnAmountEditDoes) {
  WorkOrderWindow* window = Open("");
  ASSERT_NE(window, nullptr);
  ui::Grid& fees = GridOf(*window, "高级表格其它费");
  auto* total = window->Find<QLineEdit>(QStringLiteral("编辑框其它费合计"));
  const QString before = total->text();
  fees.SetText(1, 2, QStringLiteral("30"));
  Type(fees, 1, 1, QStringLiteral("运费"));
  EXPECT_EQ(total->text(), before);
  Type(fees, 1, 2, QStringLiteral("30"));
  EXPECT_EQ(total->text(), QStringLiteral("30.00"));

  window->OnAddFeeLine();
  EXPECT_EQ(fees.RowCount(), 3);
  fees.SetCurrentCell(2, 1);
  window->OnRemoveFeeLine();
  EXPECT_EQ(fees.RowCount(), 2);
  DoubleClick(fees, 1, 3);
  EXPECT_TRUE(Balloon(*window).isVisible());
}

// 删除 of a line in the parts, services or fees grid works that grid's total out again from the lines
// that stay (the parts' to the cent of 1 × 1.005).
TEST_F(WorkOrderLinesWindowTest, DeletingALineWorksItsGridsTotalOutAgain) {
  WorkOrderWindow* window = Open("");
  ASSERT_NE(window, nullptr);
  ui::Grid& parts = GridOf(*window, "高级表格配件");
  ui::Grid& services = GridOf(*window, "高级表格服务");
  ui::Grid& fees = GridOf(*window, "高级表格其它费");
  while (parts.RowCount() < 3) window->OnAddPartLine();
  while (services.RowCount() < 3) window->OnAddServiceLine();
  while (fees.RowCount() < 3) window->OnAddFeeLine();
  // Lines count once they name their part or service item.
  for (int row = 1; row <= 2; ++row) {
    // The IDs are written straight into the last column, as 601 and 602 for parts and 501 and 502
    // for services, in place of going through a picker. No edit is signalled, so the totals wait
    // for the typing below.
    parts.SetText(row, parts.ColumnCount() - 1, QString::number(600 + row));
    services.SetText(row, services.ColumnCount() - 1, QString::number(500 + row));
  }
  const int quantity = Column(parts, QStringLiteral("数量"));
  const int price = Column(parts, QStringLiteral("单价"));
  Type(parts, 1, quantity, QStringLiteral("1"));
  // As a binary number 1.005 lies slightly below its decimal value, so careless rounding would
  // give 1.00. The line has to come to 1.01, and with 2 × 3 from the second line the parts total
  // is 7.01.
  Type(parts, 1, price, QStringLiteral("1.005"));
  Type(parts, 2, quantity, QStringLiteral("2"));
  Type(parts, 2, price, QStringLiteral("3"));
  Type(services, 1, 4, QStringLiteral("100"));
  Type(services, 2, 4, QStringLiteral("80"));
  Type(fees, 1, 2, QStringLiteral("30"));
  Type(fees, 2, 2, QStringLiteral("20"));
  // Reads the three totals anew at each call. Comparing them together also shows that deleting in
  // one grid leaves the other two totals alone.
  const auto totals = [&] {
    QStringList shown;
    for (const char* name : {"编辑框配件合计", "编辑框服务项目合计", "编辑框其它费合计"})
      shown << window->Find<QLineEdit>(QString::fromUtf8(name))->text();
    return shown.join(QLatin1Char(' '));
  };
  ASSERT_EQ(totals(), QStringLiteral("7.01 180.00 50.00"));
  parts.SetCurrentCell(2, 1);
  window->OnRemovePartLine();
  EXPECT_EQ(totals(), QStringLiteral("1.01 180.00 50.00"));
  services.SetCurrentCell(1, 1);
  window->OnRemoveServiceLine();
  EXPECT_EQ(totals(), QStringLiteral("1.01 80.00 50.00"));
  fees.SetCurrentCell(2, 1);
  window->OnRemoveFeeLine();
  EXPECT_EQ(totals(), QStringLiteral("1.01 80.00 30.00"));
}

// A 业务员 picked from the head's drop-down is drawn at once in its field, not only after a save.
TEST_F(WorkOrderLinesWindowTest, AStaffMemberPickedFromTheHeadsDropDownIsDrawnAtOnce) {
  WorkOrderWindow* window = Open("");
  ASSERT_NE(window, nullptr);
  FieldPanel& head = window->HeadPanel();
  const int salesman = head.FindField("YGID");
  ASSERT_GT(salesman, 0);
  // The field has to be stepped into before its popup is shown, so that there is an edit box for
  // the popup to hand its pick to.
  ASSERT_TRUE(head.StepIntoField(salesman));
  head.ShowOptionPopup(1);
  // The callback and the edit box are copied while the popup is open, so the later steps do not
  // depend on what the shared hand-over holds after it closes.
  const std::function<void()> picked = PopupHandOver().callback;
  QLineEdit* edit = PopupHandOver().target_edit;
  ASSERT_TRUE(picked && edit);
  // The drop-down's pick: the name and its record into the edit box, the list closed, then the call back.
  edit->setText(QStringLiteral("张三"));
  // In the seed 张三 is 903, not 902. The mismatch does no harm: the field is to take the name and
  // the ID as they are handed over, without looking one up by the other.
  ui::SetTag(edit, QStringLiteral("902"));
  CloseDropDownPopup();
  picked();
  EXPECT_EQ(head.GetFieldValue(salesman), "张三");
  EXPECT_EQ(head.GetFieldData(salesman), "902");
  // The field's cell holds dark pixels: the name drawn.
  const std::optional<forms::CellRect> cell = forms::ParseCellRect(head.GetFieldRect(salesman));
  ASSERT_TRUE(cell);
  // Taken right after the callback, with no save between, so a field that was updated but not
  // redrawn is caught.
  const QImage image = head.Canvas()->ToImage();
  int dark = 0;
  // The two pixels left out on each side keep the cell's border from being counted as text.
  for (int y = cell->top + 2; y < cell->top + cell->height - 2; ++y)
    for (int x = cell->left + 2; x < cell->left + cell->width - 2; ++x)
      dark += qGray(image.pixel(x, y)) < 128;
  EXPECT_GT(dark, 0) << "the picked name is not drawn";
}

// Of five staff members three may appear: 904 and 905 are held back. 李四 is on four seeded orders,
// but just 1101 and 1102 have the status 在修, which gives his load of 2. The second half reopens
// the chooser with the setting off and him on the order.
TEST_F(WorkOrderLinesWindowTest, TheStaffChooserListsDispatchableStaffNotOnTheOrder) {
  session_->settings().SetShowTechnicianLoad("真");
  WorkOrderWindow* window = Open("");
  ASSERT_NE(window, nullptr);
  auto* tabs = window->Find<QTabWidget>(QStringLiteral("高级选择夹1"));
  // A double click on the title row opens the chooser without touching a technician's line. It
  // takes over the third tab, whose title changes with it.
  DoubleClick(GridOf(*window, "高级表格维修员"), 0, 0);
  EXPECT_EQ(tabs->currentIndex(), 2);
  EXPECT_EQ(tabs->tabText(2), QStringLiteral("员工选择"));
  // An untitled column, then code, name and (9997_08) each one's orders in repair, each in its column.
  EXPECT_EQ(StaffColumns(*window),
            (QStringList{QStringLiteral(":60"), QStringLiteral("编号:110"), QStringLiteral("员工姓名:190"),
                         QStringLiteral("在修数量:shown")}));
  // Out-of-use and non-dispatchable staff are never listed.
  EXPECT_EQ(StaffListed(*window), (QStringList{QStringLiteral("Y01|李四|2"), QStringLiteral("Y02|王'五%|0"),
                                               QStringLiteral("Y03|张三|0")}));
  // Typed quotes and wildcards are matched as they stand.
  SearchStaff(*window, QStringLiteral("'"));
  EXPECT_EQ(StaffListed(*window), QStringList{QStringLiteral("Y02|王'五%|0")});
  // As a wildcard the percent sign would list all three again; taken as text it is found in one
  // name.
  SearchStaff(*window, QStringLiteral("%"));
  EXPECT_EQ(StaffListed(*window), QStringList{QStringLiteral("Y02|王'五%|0")});
  SearchStaff(*window, QStringLiteral("_"));
  // An underscore taken as a wildcard would fit any name. No listed name or code contains one, so
  // the right answer is an empty list.
  EXPECT_TRUE(StaffListed(*window).isEmpty());
  window->Destroy();

  session_->settings().SetShowTechnicianLoad("假");
  window = Open("1001");  // 李四 is on the order
  ASSERT_NE(window, nullptr);
  ui::Grid& technicians = GridOf(*window, "高级表格维修员");
  // The name column asks to remove him; kept, the chooser opens all the same.
  dialogs.Message(ui::kAnswerNo, QStringLiteral("确定移除维修员【李四】吗？"));
  DoubleClick(technicians, 1, 1);
  EXPECT_EQ(technicians.RowCount(), 2);
  // Without the setting, the load column is left out.
  EXPECT_EQ(StaffColumns(*window).last(), QStringLiteral("在修数量:hidden"));
  // 李四 is left out because he is already on the order. The load is empty text here, as the helper
  // writes a hidden column that way.
  EXPECT_EQ(StaffListed(*window), (QStringList{QStringLiteral("Y02|王'五%|"), QStringLiteral("Y03|张三|")}));

  // Without the right to other stores' staff: the operator's store only; without a store, all.
  session_->current_staff.Set("ID", "905");
  session_->current_staff.Set("QX", "");
  // Store 301 has 李四 and 张三 among the dispatchable staff, and 李四 is on this order, so 张三 remains.
  // 902 belongs to store 302.
  session_->store_id = "301";
  SearchStaff(*window, QString());
  EXPECT_EQ(StaffListed(*window), QStringList{QStringLiteral("Y03|张三|")});
  // A store ID of 0 counts as no store, so the limit falls away and 902 and 903 are both listed.
  session_->store_id = "0";
  SearchStaff(*window, QString());
  EXPECT_EQ(StaffListed(*window).size(), 2);
}

TEST_F(WorkOrderLinesWindowTest, AddingATechnicianStampsTheDispatchAndRecomputes) {
  WorkOrderWindow* window = Open("");
  ASSERT_NE(window, nullptr);
  SetHead(*window, "BX", "保内");
  window->Find<QCheckBox>(QStringLiteral("选择框_自动提成"))->setChecked(true);
  ui::Grid& services = GridOf(*window, "高级表格服务");
  // The amount and item ID are put in without an edit, so nothing has been worked out yet. Adding
  // the technician must bring the totals up to date first, because his commission takes a tenth of
  // the service amount.
  services.SetText(1, 4, QStringLiteral("100"));
  services.SetText(1, services.ColumnCount() - 1, QStringLiteral("501"));
  ui::Grid& technicians = GridOf(*window, "高级表格维修员");
  DoubleClick(technicians, 0, 0);
  auto* list = window->Find<ui::ListView>(QStringLiteral("超级列表框1"));
  // His position is looked up by name, so the test does not rely on the chooser's order. It stays
  // -1 if he is not listed, and the assertion then stops the test before the click.
  int li = -1;
  for (int i = 0; i < list->ItemCount(); ++i) {
    if (list->Text(i, 2).contains(QStringLiteral("李四"))) li = i;
  }
  ASSERT_GE(li, 0);
  list->SetCurrent(li);
  emit list->ItemClicked(li, 0);

  ASSERT_EQ(technicians.RowCount(), 2);
  EXPECT_EQ(technicians.Text(1, 0), QStringLiteral("Y01"));
  EXPECT_EQ(technicians.Text(1, 1), QStringLiteral("李四"));
  EXPECT_EQ(Id(technicians, 1), QStringLiteral("901"));
  EXPECT_TRUE(technicians.IsReadOnly(1, 1));
  // The chooser stays open after the click and lists its staff anew, without the one who has just
  // been added.
  EXPECT_FALSE(StaffListed(*window).join(QString()).contains(QStringLiteral("李四")));
  FieldPanel& head = window->HeadPanel();
  const std::string stamp = head.GetFieldValue(head.FindField("PGRQ"));
  EXPECT_EQ(stamp.size(), 16u) << stamp;
  // The date is compared in full; the rest of the stamp is checked by its length alone.
  EXPECT_EQ(stamp.substr(0, 10), FormatDateText(LastDateTime(), 0));
  EXPECT_EQ(head.GetFieldValue(head.FindField("HHZT")), "在修") << "the status of a dispatch date";
  // His own warehouse is chosen, and his scheme gives 1*1*20 + 100.00*0.1.
  EXPECT_EQ(Warehouses(*window).currentText(), QStringLiteral("李四库"));
  EXPECT_EQ(technicians.Text(1, 2), QStringLiteral("30.00"));

  // Delete asks first; No keeps him, Yes removes him and empties the warehouse list.
  technicians.SetCurrentCell(1, 1);
  dialogs.Message(ui::kAnswerNo, QStringLiteral("确定移除维修员【李四】吗？"));
  // The handler is called directly the first time and reached by a real key press the second time,
  // so the wiring of the key is covered as well.
  window->OnTechnicianKey(Qt::Key_Delete);
  EXPECT_EQ(technicians.RowCount(), 2);
  dialogs.Message(ui::kAnswerYes, QStringLiteral("确定移除维修员【李四】吗？"));
  ui::PressKey(&technicians, Qt::Key_Delete);
  EXPECT_EQ(technicians.RowCount(), 1);
  // The warehouse was there on his account, so with no technician left the list ends up empty.
  EXPECT_EQ(Warehouses(*window).count(), 0);
}

// The chooser by keys: Down from the search box into the list, Enter (or Space) on an entry adds him as
// the click does and takes the keys to his commission; Tab leaves the chooser for the service feedback.
TEST_F(WorkOrderLinesWindowTest, EnterOnAChooserEntryAddsTheTechnicianAsAClickDoes) {
  WorkOrderWindow* window = Open("");
  ASSERT_NE(window, nullptr);
  ui::Grid& technicians = GridOf(*window, "高级表格维修员");
  auto* search = window->Find<QLineEdit>(QStringLiteral("编辑框员工搜索"));
  auto* list = window->Find<ui::ListView>(QStringLiteral("超级列表框1"));
  DoubleClick(technicians, 0, 0);
  const struct {
    const char* search;
    int key;
    const char* name;
    const char* id;
  } cases[] = {{"张", Qt::Key_Return, "张三", "903"}, {"李", Qt::Key_Space, "李四", "901"}};
  // Both keys run the same checks: Return on 张三, then Space on 李四. Each search text fits one
  // person, so entry 0 is the one expected.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SearchStaff(*window, QString::fromUtf8(c.search));
    ASSERT_EQ(list->ItemCount(), 1);
    ui::PressKey(search, Qt::Key_Down);
    ASSERT_EQ(list->Current(), 0) << "Down did not go into the list";
    // Row 0 is the title, so the row count before the key is also the index that the new line will
    // get.
    const int row = technicians.RowCount();
    ui::PressKey(list, c.key, c.key == Qt::Key_Space ? QStringLiteral(" ") : QStringLiteral("\r"));
    ASSERT_EQ(technicians.RowCount(), row + 1) << "the entry was not added";
    EXPECT_EQ(technicians.Text(row, 1), QString::fromUtf8(c.name));
    EXPECT_EQ(Id(technicians, row), QString::fromUtf8(c.id));
    // The search text still filters the list. Its one match is now on the order, so nothing is
    // left to show.
    EXPECT_EQ(list->ItemCount(), 0) << "he stays listed";
    EXPECT_EQ(technicians.CurrentRow(), row);
    EXPECT_EQ(technicians.CurrentColumn(), 2) << "the keys are not on his commission";
  }
  // The click's dispatch: the stamp and the status it brings.
  FieldPanel& head = window->HeadPanel();
  EXPECT_EQ(head.GetFieldValue(head.FindField("PGRQ")).size(), 16u);
  EXPECT_EQ(head.GetFieldValue(head.FindField("HHZT")), "在修");

  // No foot field may be active beforehand, or the check after Tab would prove nothing.
  ASSERT_LE(window->FootPanel().GetActiveFieldIndex(), 0);
  ui::PressKey(search, Qt::Key_Tab);
  EXPECT_GT(window->FootPanel().GetActiveFieldIndex(), 0) << "Tab did not leave the chooser onwards";
  // The title and the two technicians added above: Tab must leave the chooser without adding
  // anyone.
  EXPECT_EQ(technicians.RowCount(), 3);
}

// A commission typed by hand has to survive, and the automatic one would overwrite it at the next
// recompute, so typing 12 unticks the box. Emptying the cell is no amount of one's own and leaves
// it ticked.
TEST_F(WorkOrderLinesWindowTest, ATypedCommissionSwitchesTheAutomaticOneOff) {
  WorkOrderWindow* window = Open("1001");
  ASSERT_NE(window, nullptr);
  auto* automatic = window->Find<QCheckBox>(QStringLiteral("选择框_自动提成"));
  ui::Grid& technicians = GridOf(*window, "高级表格维修员");
  automatic->setChecked(true);
  technicians.SetCurrentCell(1, 2);
  technicians.SetText(1, 2, QString());
  emit technicians.CellEdited(1, 2);
  EXPECT_TRUE(automatic->isChecked()) << "clearing the cell";
  technicians.SetText(1, 2, QStringLiteral("12"));
  emit technicians.CellEdited(1, 2);
  EXPECT_FALSE(automatic->isChecked());
}

// An audited order holds back the chooser and the settlement balloons of the services and fees
// grids. The Delete key still leads to the question, and the answer No leaves him in place.
TEST_F(WorkOrderLinesWindowTest, AnAuditedOrderOpensNoChooserButDeleteStillAsks) {
  WorkOrderWindow* window = Open("1003");
  ASSERT_NE(window, nullptr);
  ui::Grid& technicians = GridOf(*window, "高级表格维修员");
  ASSERT_EQ(technicians.RowCount(), 2);
  DoubleClick(technicians, 1, 1);
  EXPECT_NE(window->Find<QTabWidget>(QStringLiteral("高级选择夹1"))->currentIndex(), 2);
  DoubleClick(GridOf(*window, "高级表格服务"), 1, 3);
  DoubleClick(GridOf(*window, "高级表格其它费"), 1, 3);
  EXPECT_FALSE(Balloon(*window).isVisible());
  technicians.SetCurrentCell(1, 1);
  dialogs.Message(ui::kAnswerNo, QStringLiteral("确定移除维修员【李四】吗？"));
  window->OnTechnicianKey(Qt::Key_Delete);
  EXPECT_EQ(dialogs.Pending(), 0);
}

// 新建 in a tab that showed an audited order, or a dispatched one with its staff chooser open: the new
// order's fields are drawn as editable (black, not the grey of a locked field) and the chooser is gone.
TEST_F(WorkOrderLinesWindowTest, ANewOrderStartsUnlockedAndWithoutThePreviousOrdersChooser) {
  // The darkest pixel of a field's cell: black text is far darker than the grey of a locked field.
  const auto darkest_in = [](FieldPanel& panel, std::string_view key) {
    // The rectangle comes as text in the order left, top, width, height. A side under 6 pixels
    // would leave less than 2 after the margin is cut off on both sides, so such a field counts as
    // not drawn and gives -1.
    const QStringList cell = QString::fromStdString(panel.GetFieldRect(panel.FindField(key))).split(',');
    if (cell.size() != 4 || cell[2].toInt() < 6 || cell[3].toInt() < 6) return -1;  // not drawn
    const QImage image = panel.Canvas()->ToImage().copy(cell[0].toInt() + 2, cell[1].toInt() + 2,
                                                        cell[2].toInt() - 4, cell[3].toInt() - 4);
    // Starts at white, so any drawn pixel can only lower it.
    int darkest = 255;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) darkest = std::min(darkest, qGray(image.pixel(x, y)));
    return darkest;
  };
  const auto new_order = [](WorkOrderWindow& window) {
    // The button is found by its tag within the save bar and really clicked, so the editor stays
    // open and is reused for the new order. That reuse is what could carry old locks or an old
    // chooser over.
    for (auto* button : window.Find<QWidget>(QStringLiteral("画板保存"))->findChildren<ui::Button*>())
      if (ui::Tag(button) == QStringLiteral("xz")) button->click();
  };

  WorkOrderWindow* window = Open("1003");
  ASSERT_NE(window, nullptr);
  FieldPanel& head = window->HeadPanel();
  ASSERT_GT(head.FindField("RQ"), 0);
  new_order(*window);
  // An empty ID in the shared state shows that the window has left order 1003.
  ASSERT_EQ(WorkOrderGlobals().id, "");
  ASSERT_FALSE(head.GetFieldValue(head.FindField("RQ")).empty()) << "a new order is taken in now";
  // Every field the new order lets the operator edit shows its value in black.
  int drawn = 0;
  for (FieldPanel* panel : {&window->HeadPanel(), &window->FootPanel()}) {
    for (int i = 1; i <= panel->GetFieldCount(); ++i) {
      // Read-only fields may well be grey, and an empty one has no text to measure, so neither
      // says anything about leftover locks.
      if (panel->GetFieldReadOnly(i) == 1 || panel->GetFieldValue(i).empty()) continue;
      if (darkest_in(*panel, panel->GetFieldKey(i)) < 0) continue;
      // 0x40 is 64 on a scale from 0 for black to 255 for white: black text reaches below it,
      // while the grey of a locked field does not.
      EXPECT_LT(darkest_in(*panel, panel->GetFieldKey(i)), 0x40)
          << panel->GetFieldKey(i) << " \"" << panel->GetFieldValue(i) << "\" is drawn grey";
      ++drawn;
    }
  }
  // Keeps the loop from passing by skipping its fields: at least two must have been measured.
  EXPECT_GE(drawn, 2);

  window->Destroy();
  window = Open("1001");
  ASSERT_NE(window, nullptr);
  auto* tabs = window->Find<QTabWidget>(QStringLiteral("高级选择夹1"));
  DoubleClick(GridOf(*window, "高级表格维修员"), 0, 0);
  ASSERT_EQ(tabs->tabText(2), QStringLiteral("员工选择"));
  ASSERT_FALSE(StaffListed(*window).isEmpty());
  new_order(*window);
  EXPECT_EQ(tabs->tabText(2), QStringLiteral("维修历史"));
  EXPECT_TRUE(StaffListed(*window).isEmpty()) << StaffListed(*window).join(' ').toStdString();
  // Asks whether the box would show if the window did, so the answer depends on the box and its
  // parents, not on whether the window itself is on screen.
  EXPECT_FALSE(window->Find<QLineEdit>(QStringLiteral("编辑框员工搜索"))->isVisibleTo(window));
}

// Three technicians cover three cases: a complete scheme, a scheme without the staff category
// marker, and no scheme. The order is written through a separate connection before the editor
// opens, because loading it already triggers the calculation.
TEST_F(WorkOrderLinesWindowTest, CommissionsFollowEachTechniciansScheme) {
  MysqlConnection db;
  ASSERT_TRUE(host_->Connect(db));
  ASSERT_TRUE(
      db.Execute("insert into wxsj (ID, KID, BH, SH, BX, ZDSX) values (1301, '1', 'WX1301', '1', "
                 "'保内', '真')"));
  ASSERT_TRUE(
      db.Execute("insert into wxyg (DJID, YGID, WXYTC) values ('1301', '901', ''), ('1301', '903', "
                 "'9'), ('1301', '905', '4')"));
  ASSERT_TRUE(
      db.Execute("insert into wxfwxm (DJID, FWID, FWJE, JSLX) values ('1301', '501', '100', '厂家结算'), "
                 "('1301', '503', '50', '厂家结算')"));
  const std::string sys_ini = session_->sys_ini_path().string();
  // Cleared first, so that the error read below must come from this load and not from an earlier
  // one.
  ASSERT_TRUE(IniFile(sys_ini).Write("维修安装", "提成错误值", ""));
  WorkOrderWindow* window = Open("1301");
  ASSERT_NE(window, nullptr);
  ui::Grid& technicians = GridOf(*window, "高级表格维修员");
  ASSERT_EQ(technicians.RowCount(), 4);
  // The load's totals ran the ticked box: 李四's scheme gives 35.00, 张三's lacks the marker and gets
  // 0 with the error kept, 文员 has no scheme and keeps his 4.
  EXPECT_EQ(technicians.Text(1, 2), QStringLiteral("35.00"));
  // His stored 9 is replaced by 0, not kept, when the scheme cannot be worked out.
  EXPECT_EQ(technicians.Text(2, 2), QStringLiteral("0"));
  EXPECT_EQ(IniFile(sys_ini).Read("维修安装", "提成错误值"), "error:还没有选择[人员类别]：<保内>*20");
  EXPECT_EQ(technicians.Text(3, 2), QStringLiteral("4"));

  // A click on the box recomputes only while it is ticked.
  auto* automatic = window->Find<QCheckBox>(QStringLiteral("选择框_自动提成"));
  // A value the scheme would not give, put in without an edit so that the box stays ticked. It has
  // to outlast the first click and give way to 35.00 at the second.
  technicians.SetText(1, 2, QStringLiteral("1"));
  automatic->click();  // unticks
  EXPECT_EQ(technicians.Text(1, 2), QStringLiteral("1"));
  automatic->click();
  EXPECT_EQ(technicians.Text(1, 2), QStringLiteral("35.00"));
}

}  // namespace
}  // namespace vz
