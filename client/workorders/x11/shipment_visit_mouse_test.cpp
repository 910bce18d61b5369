// A shipped work order taken through what touches it later, with the mouse and keys on a real X server
// (Xvfb), the stored rows read after each step: 物流结算 twice from the freight list (both carrier charges
// kept), its follow-up visit saved and then deleted (the visit's result stored and shown as typed), and in
// the editor 取消审核 and a new line typed that would wait for a shipment, refused by 保存 and by 审核
// naming the waybill, then the line taken out and the order audited again. The order's shipment (state,
// waybill, carrier, way, vehicle, remark), lines, stock and charges stay as they were: the freight list
// still shows it shipped with its waybill and carrier, 收发货 offers it nothing, and nothing more ships.
#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

#include <string>

#include "client/documents/document_service.h"
#include "client/documents/layout_text.h"
#include "client/documents/posting_rows.h"
#include "client/finance/finance_windows.h"
#include "client/finance/logistics_cost_posting_controller.h"
#include "client/service/follow_up_visit_controller.h"
#include "client/service/follow_up_visit_window.h"
#include "client/stock/freight_controller.h"
#include "client/stock/freight_list_window.h"
#include "client/workorders/x11/work_order_display.h"
#include "common/json_object.h"
#include "common/layout_json.h"
#include "common/part_line_rule.h"
#include "common/text.h"
#include "platform/ui/bars.h"
#include "platform/ui/controls.h"
#include "platform/ui/grid.h"
#include "platform/ui/qt_strings.h"
#include "platform/ui/testing/ui_testing.h"

namespace vz {
namespace {

using testing_support::XDisplay;
using ui::kAnswerOk;
using ui::kAnswerYes;

constexpr int kListIdColumn = 15;
constexpr int kFeeColumn = 5;

class ShipmentVisitMouseTest : public testing_support::WorkOrderDisplayTest {
 protected:
  static void SetUpTestSuite() {
    WorkOrderDisplayTest::SetUpTestSuite();
    SeedCompanyDatabase({
        "insert into khsj (ID, BH, MC, WLBZ, YE) values (7901, 'SVC', '客户乙', '假', 0), (7902, 'SVW', "
        "'顺丰速运', '真', 0)",
        "insert into kfsj (ID, BH, MC, SX1, SX2, SXYGID, XS) values (7921, 'SVK', '总仓库', '0', '0', '', '')",
        "insert into pjsj (ID, BH, MC, XH) values (7911, 'RL100', '压缩机', 'R1'), (7912, 'DX600', '电容', "
        "'D6')",
        "insert into pjkc (KFID, PJID, Qty) values ('7921', '7911', 4), ('7921', '7912', 5)",
        // O1: audited, shipped with SF-001 (its line in the shipped form), its shipment a row of its own.
        "insert into wxsj (ID, KID, BH, NO, ZH, SH, SHYG, RQ, WGRQ, DWID, KHXM, BX, HHZT, KFID, FJPH, "
        "FJRQ) values (7931, '1', 'O1', 1, '0', '3', '管理员', NOW(), NOW(), '7901', '客户乙', '保外', '待修', "
        "'7921', 'SF-001', NOW())",
        "insert into wxmx (ID, DJID, KID, PJID, KFID, SL, XSL, KCSL, XHY) values (7941, 7931, '1', '7911', "
        "'7921', -1, -1, -1, '真')",
        "insert into wxhy (DJID, HFJG, BFHR, HFXS, HFNR, HFSM) values (7931, '2', '7902', '快递', '浙A1', "
        "'易碎')",
    });
  }

  void SetUp() override {
    WorkOrderDisplayTest::SetUp();
    if (HasFatalFailure()) return;
    // 财务结算, which the freight list opens from the module table.
    RegisterFinanceWindows();
  }

  void TearDown() override {
    for (const QPointer<ui::Window>& window : {QPointer<ui::Window>(visit_), QPointer<ui::Window>(list_)})
      if (window && !window->IsFinished()) window->Destroy();
    WorkOrderDisplayTest::TearDown();
  }

  std::string Value(const std::string& sql) { return session_->data_service().SelectRow(sql).Get("v"); }
  std::string Shipment() {
    return Value("select concat_ws('/', HFJG, BFHR, HFXS, HFNR, HFSM) as v from wxhy where DJID = 7931");
  }
  std::string Visit() {
    return Value("select concat_ws('/', HFJG, BFHR, FJPH) as v from wxsj where ID = 7931");
  }
  // The carrier's charges for O1, and what the carrier's account is owed.
  std::string Charges() {
    return Value(
        "select concat(ifnull(group_concat(concat_ws('/', DWID, round(JE, 2)) order by ID), ''), ' owed ', "
        "(select round(-YE, 2) from khsj where ID = 7902)) as v from djfygl where DJID = '7931' and ZHID = '" +
        std::string(kPayablesAccount) + "'");
  }
  // O1's lines and the warehouse's stock.
  std::string LinesAndStock() {
    return Value(
        "select concat((select group_concat(concat_ws('/', PJID, SL + 0, XSL + 0, KCSL + 0) order by ID) from "
        "wxmx where DJID = '7931'), ' stock ', (select group_concat(concat(PJID, ':', Qty + 0) order by PJID) "
        "from pjkc where KFID = '7921')) as v");
  }
  // What must hold after every step: the shipment as it left, nothing waiting to ship again.
  void ExpectShipmentKept(const std::string& charges) {
    EXPECT_EQ(Shipment(), "2/7902/快递/浙A1/易碎") << "the shipment, waybill and carrier as they left";
    EXPECT_EQ(Value("select FJPH as v from wxsj where ID = 7931"), "SF-001");
    EXPECT_EQ(Charges(), charges);
    EXPECT_EQ(LinesAndStock(), "7911/-1/-1/-1 stock 7911:4,7912:5");
    DocumentService documents(session_->data_client());
    documents.SetOperator({session_->staff_id, session_->staff_name, session_->store_id});
    FreightController freight(session_->data_service(), documents);
    EXPECT_EQ(freight.FreightState("7931"), "2");
    EXPECT_EQ(freight.ShippingLines("7931").GetCount(), 0) << "nothing waits to ship again";
  }

  static QPoint CellCentre(ui::Grid& grid, int row, int column) {
    grid.scrollTo(grid.model()->index(row - grid.TitleRows(), column));
    return grid.visualRect(grid.model()->index(row - grid.TitleRows(), column)).center();
  }
  static void ClickCell(ui::Grid& grid, int row, int column) {
    display_->Click(grid.viewport(), CellCentre(grid, row, column));
    ASSERT_TRUE(XDisplay::WaitUntil([&] { return grid.CurrentRow() == row && grid.CurrentColumn() == column; }))
        << "the click did not land on row " << row << ", column " << column;
  }

  // The combo's list dropped down by a click on its arrow, and the item clicked.
  static void ChooseWithTheMouse(QComboBox& combo, const QString& item) {
    const int index = combo.findText(item);
    ASSERT_GE(index, 0) << item.toStdString();
    if (combo.currentIndex() == index) return;
    display_->Click(&combo, QPoint(combo.width() - 8, combo.height() / 2));
    ASSERT_TRUE(XDisplay::WaitUntil([&] { return combo.view()->isVisible(); })) << "the list stays shut";
    QAbstractItemView* view = combo.view();
    display_->Click(view->viewport(), view->visualRect(combo.model()->index(index, 0)).center());
    ASSERT_TRUE(XDisplay::WaitUntil([&] { return combo.currentIndex() == index; })) << item.toStdString();
  }

  // The list's cells take an edit when a click lands on the one already selected: the row is clicked on
  // the waybill, or on the customer when the waybill is the current cell.
  static int UnselectedColumn(ui::Grid& grid) { return grid.CurrentColumn() == 9 ? 11 : 9; }

  FollowUpWindow& OpenVisit() {
    SetWindowParam(kFollowUpOrderParam, "7931");
    visit_ = new FollowUpWindow();
    visit_->Show();
    EXPECT_TRUE(XDisplay::Present(*visit_));
    return *visit_;
  }

  // The freight list searched for shipped documents with the mouse, O1's row clicked; its row, 0 when
  // it is not listed so.
  int ShowShippedO1() {
    if (!list_) {
      list_ = new FreightListWindow();
      list_->Show();
    }
    EXPECT_TRUE(XDisplay::Present(*list_));
    ChooseWithTheMouse(*list_->Find<QComboBox>(QStringLiteral("组合框状态")), QStringLiteral("已发货,未签收"));
    auto& grid = *list_->Find<ui::Grid>(QStringLiteral("高级表格1"));
    grid.SetRowCount(1);
    display_->Click(list_->Find<QWidget>(QStringLiteral("超级按钮货运搜索")));
    int row = 0;
    XDisplay::WaitUntil([&] {
      for (int r = 1; r < grid.RowCount(); ++r)
        if (grid.Text(r, kListIdColumn) == QStringLiteral("7931")) row = r;
      return row > 0;
    });
    if (row == 0) return 0;
    EXPECT_EQ(grid.Text(row, 3), QStringLiteral("已发货"));
    EXPECT_EQ(grid.Text(row, 6), QStringLiteral("快递"));
    EXPECT_EQ(grid.Text(row, 7), QStringLiteral("顺丰速运"));
    EXPECT_EQ(grid.Text(row, 9), QStringLiteral("SF-001"));
    ClickCell(grid, row, UnselectedColumn(grid));
    return row;
  }
  void ExpectListShowsTheShipment() {
    ASSERT_GT(ShowShippedO1(), 0) << "O1 is not listed as shipped";
    auto* ship = list_->Find<QPushButton>(QStringLiteral("按钮收发货"));
    EXPECT_TRUE(XDisplay::WaitUntil([&] { return !ship->isEnabled(); })) << "收发货 offers the shipped order";
  }

  // 物流结算 on O1's row: the fee typed into its cell, 确定 clicked; a second posting answers 是 to the
  // question whether to post again.
  void SettleFromTheList(const char* fee, bool again) {
    ASSERT_GT(ShowShippedO1(), 0) << "O1 is not listed as shipped";
    bool posted = false;
    dialogs.ModalWindow(QStringLiteral("财务结算"), [&](ui::Window& settlement) {
      const QPointer<ui::Window> guarded(&settlement);
      ASSERT_TRUE(XDisplay::Present(settlement));
      auto& grid = *settlement.Find<ui::Grid>(QStringLiteral("高级表格1"));
      ASSERT_EQ(grid.RowCount(), 2);
      EXPECT_EQ(grid.Text(1, 2), QStringLiteral("O1"));
      EXPECT_EQ(grid.Text(1, 4), QStringLiteral("顺丰速运")) << "the carrier is the shipment's";
      ClickCell(grid, 1, kFeeColumn);
      display_->Type(fee);
      auto* tools = settlement.Find<ui::ToolBar>(QStringLiteral("工具条1"));
      display_->Click(tools->widgetForAction(tools->Button(0)));
      posted = XDisplay::WaitUntil([&] { return !guarded || guarded->IsFinished(); });
    });
    if (again) dialogs.Message(kAnswerYes, Q(kLogisticsRepostQuestion));
    display_->Click(list_->Find<QWidget>(QStringLiteral("按钮物流结算")));
    EXPECT_EQ(dialogs.Pending(), 0);
    EXPECT_TRUE(posted) << "确定 posted nothing";
  }

  // O1 opened from the freight list by a double-click on its row.
  WorkOrderWindow* OpenO1FromTheList() {
    const int row = ShowShippedO1();
    if (row == 0) return nullptr;
    auto& grid = *list_->Find<ui::Grid>(QStringLiteral("高级表格1"));
    // A click on the cell already selected would open its editor: the double-click goes to another.
    display_->DoubleClick(grid.viewport(), CellCentre(grid, row, UnselectedColumn(grid)));
    if (!XDisplay::WaitUntil([] { return OpenWorkOrderEditor() != nullptr; })) return nullptr;
    auto* editor = dynamic_cast<WorkOrderWindow*>(OpenWorkOrderEditor());
    if (editor) EXPECT_TRUE(XDisplay::Present(*editor));
    return editor;
  }

  // A button of the editor's document toolbar, by its command.
  static QWidget* Tool(WorkOrderWindow& editor, const char* command) {
    for (auto* button : editor.Find<QWidget>(QStringLiteral("画板保存"))->findChildren<ui::Button*>())
      if (ui::Tag(button) == QLatin1String(command) && button->isVisible()) return button;
    ADD_FAILURE() << "no visible button " << command;
    return nullptr;
  }

  // The kind ships every typed line later (it moves no stock at its save).
  void SeedShipLaterKind() {
    JsonObject layout;
    ASSERT_TRUE(ParseLayoutText(session_->layouts().GetLayoutText("wxsj"), layout));
    layout.SetJson(LayoutPath({"B", "iq"}), "0");
    SeedCompanyDatabase({"insert into sysinfo (BH, MC, SZ) values ('wxsj', '选项', '" +
                         EscapeSqlText(layout.ToJson()) + "')"});
  }

  QPointer<FollowUpWindow> visit_;
  QPointer<FreightListWindow> list_;
};

TEST_F(ShipmentVisitMouseTest, AShippedOrderKeepsItsShipmentAndChargesThroughTheMouseJourney) {
  // 物流结算 twice: 15 for the shipment, then 12 more; both charges stay, and the carrier is owed both.
  SettleFromTheList("15", false);
  ExpectShipmentKept("7902/15.00 owed 15.00");
  SettleFromTheList("12", true);
  ExpectShipmentKept("7902/15.00,7902/12.00 owed 27.00");
  const std::string charges = "7902/15.00,7902/12.00 owed 27.00";

  // The visit shows none of the shipment: the result is empty and the button saves.
  FollowUpWindow& window = OpenVisit();
  auto* result = window.Find<QComboBox>(QStringLiteral("回访结果组合框1"));
  auto* reached = window.Find<QLineEdit>(QStringLiteral("被回访人编辑框"));
  auto* button = window.Find<QPushButton>(QStringLiteral("保存按钮1"));
  EXPECT_EQ(result->currentText(), QString());
  EXPECT_EQ(reached->text(), QString());
  EXPECT_EQ(button->text(), QStringLiteral("保存"));

  display_->Click(reached);
  ASSERT_TRUE(XDisplay::WaitUntil([&] { return reached->hasFocus(); }));
  display_->Type("Kim");
  ChooseWithTheMouse(*result, QStringLiteral("满意"));
  dialogs.Message(kAnswerOk, QStringLiteral("数据已保存"));
  display_->Click(button);
  ASSERT_TRUE(XDisplay::WaitUntil([&] { return !visit_ || visit_->IsFinished(); }))
      << "the visit is not saved";
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(Visit(), "满意/Kim/SF-001") << "the visit as it was typed";
  ExpectShipmentKept(charges);
  ExpectListShowsTheShipment();

  // Opened again it shows the visit as typed and offers only its delete: 删除, 是.
  FollowUpWindow& again = OpenVisit();
  EXPECT_EQ(again.Find<QComboBox>(QStringLiteral("回访结果组合框1"))->currentText(), QStringLiteral("满意"));
  EXPECT_EQ(again.Find<QLineEdit>(QStringLiteral("被回访人编辑框"))->text(), QStringLiteral("Kim"));
  auto* remove = again.Find<QPushButton>(QStringLiteral("保存按钮1"));
  ASSERT_EQ(remove->text(), QStringLiteral("删除"));
  dialogs.Message(kAnswerYes, Q(kConfirmVisitDeleteText));
  display_->Click(remove);
  ASSERT_TRUE(XDisplay::WaitUntil([&] { return !visit_ || visit_->IsFinished(); })) << "the visit stays";
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(Visit(), "/Kim/SF-001");
  ExpectShipmentKept(charges);
  ExpectListShowsTheShipment();

  // In the editor, opened from the list: 审核's menu › 取消审核, 是.
  SeedShipLaterKind();
  WorkOrderWindow* editor = OpenO1FromTheList();
  ASSERT_NE(editor, nullptr) << "the double-click opened no editor";
  display_->Click(Tool(*editor, "sh_xl4"));
  auto* menu = editor->Find<QMenu>(QStringLiteral("审核"));
  ASSERT_TRUE(XDisplay::WaitUntil([menu] { return menu->isVisible(); })) << "no audit menu";
  QAction* unaudit = nullptr;
  for (QAction* action : menu->actions())
    if (action->text() == QStringLiteral("取消审核")) unaudit = action;
  ASSERT_NE(unaudit, nullptr);
  dialogs.Message(kAnswerYes, QStringLiteral("确定取消审核吗"));
  display_->Click(menu, menu->actionGeometry(unaudit).center());
  ASSERT_TRUE(XDisplay::WaitUntil([&] { return Value("select SH as v from wxsj where ID = 7931") == "1"; }))
      << "取消审核 left the order audited";
  EXPECT_EQ(dialogs.Pending(), 0);
  ExpectShipmentKept(charges);

  // 材料及备件: DX600 typed into a new line, 1 at 11, then 保存: refused naming the waybill.
  auto* tabs = editor->Find<QTabWidget>(QStringLiteral("高级选择夹返馈"));
  display_->Click(tabs->tabBar(), tabs->tabBar()->tabRect(2).center());
  ASSERT_TRUE(XDisplay::WaitUntil([&] { return tabs->currentIndex() == 2; }));
  ui::Grid& parts = *editor->Find<ui::Grid>(QStringLiteral("高级表格配件"));
  const auto column = [&parts](const char* title) {
    for (int c = 0; c < parts.ColumnCount(); ++c)
      if (parts.Text(0, c) == QString::fromUtf8(title)) return c;
    ADD_FAILURE() << "no column " << title;
    return 0;
  };
  const auto id_of = [&parts](int row) { return parts.Text(row, parts.ColumnCount() - 1); };
  ASSERT_TRUE(XDisplay::WaitUntil([&] { return parts.RowCount() > 1 && !parts.IsReadOnly(1, column("编号")); }))
      << "the un-audited order's lines take no edit";
  ClickCell(parts, parts.RowCount() - 1, column("编号"));
  display_->Type("DX600\n");
  int row = 0;
  ASSERT_TRUE(XDisplay::WaitUntil([&] {
    for (int r = 1; r < parts.RowCount(); ++r)
      if (id_of(r) == QStringLiteral("7912")) row = r;
    return row > 0;
  })) << "DX600 was not looked up";
  ClickCell(parts, row, column("数量"));
  display_->Type("1\n");
  ClickCell(parts, row, column("单价"));
  display_->Type("11\n");
  ASSERT_TRUE(XDisplay::WaitUntil([&] {
    return parts.Text(row, column("数量")) == QStringLiteral("1") &&
           parts.Text(row, column("单价")).toDouble() == 11;
  })) << "typed " << parts.Text(row, column("数量")).toStdString() << " at "
      << parts.Text(row, column("单价")).toStdString();
  // 保存, and 审核 (which saves first): each refused naming the waybill, nothing stored.
  const QString waits = QString::fromStdString(ShippedOrderLineWaitsText(Row(), row, "SF-001"));
  for (const char* command : {"save", "sh"}) {
    SCOPED_TRACE(command);
    dialogs.Message(kAnswerOk, waits);
    display_->Click(Tool(*editor, command));
    EXPECT_TRUE(XDisplay::WaitUntil([&] { return dialogs.Pending() == 0; })) << "not refused";
    EXPECT_EQ(Value("select SH as v from wxsj where ID = 7931"), "1");
    ExpectShipmentKept(charges);
  }

  // The typed line taken out again (its row clicked, 删除), 审核: the order is audited as it shipped, and
  // the list shows it shipped with its waybill, offering nothing to ship.
  ClickCell(parts, row, column("货品名称"));
  display_->Click(editor->Find<QWidget>(QStringLiteral("超级按钮配件删")));
  ASSERT_TRUE(XDisplay::WaitUntil([&] {
    for (int r = 1; r < parts.RowCount(); ++r)
      if (id_of(r) == QStringLiteral("7912")) return false;
    return true;
  })) << "the typed line stays";
  display_->Click(Tool(*editor, "sh"));
  ASSERT_TRUE(XDisplay::WaitUntil([&] { return Value("select SH as v from wxsj where ID = 7931") == "3"; }))
      << "审核 left the order unaudited";
  EXPECT_EQ(dialogs.Pending(), 0);
  ExpectShipmentKept(charges);
  ExpectListShowsTheShipment();
}

}  // namespace
}  // namespace vz
