// A work order's part lines taken through the parts panel under the repair list, as an operator does it
// on a real display: a part added by its code, lent to the technician and its old part returned (退旧),
// another added, lent and written off (核销); then the order opened from the list, its 业务员 changed
// and saved. Each step keeps the order's totals the sum of its stored lines, the editor shows those
// totals, the save moves no stock of the lines the steps moved, and the order's 机器外观 stays as typed.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabWidget>

#include <set>
#include <string>

#include "apps/journeys/journey_display.h"
#include "client/data/data_client.h"
#include "client/data/data_service.h"
#include "client/documents/layout_text.h"
#include "client/finance/business_summary_window.h"
#include "client/forms/drop_down_hand_over.h"
#include "client/forms/field_panel.h"
#include "client/shell/desk_session.h"
#include "client/shell/document_router.h"
#include "client/shell/main_window.h"
#include "client/stock/freight_list_window.h"
#include "client/workorders/order_parts_panel.h"
#include "client/workorders/service_order_list_window.h"
#include "client/workorders/work_order_window.h"
#include "common/ini_file.h"
#include "common/json_object.h"
#include "common/layout_json.h"
#include "common/part_line_rule.h"
#include "common/text.h"
#include "platform/ui/controls.h"
#include "platform/ui/grid.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/qt_strings.h"
#include "platform/ui/window.h"

namespace vz {
namespace {

using testing_support::XDisplay;

constexpr const char* kOrder = "9641";

class PartsStepsJourney : public testing_support::JourneyTest {
 protected:
  static void SetUpTestSuite() {
    JourneyTest::SetUpTestSuite();
    SeedCompanyDatabase(
        {"insert into kfsj (ID, BH, MC, SX1, SX2, XS, SXYGID) values (9601, 'K61', '总仓库', '0', '0', '假', "
         "''), "
         "(9602, 'K62', '张三库', '1', '0', '假', '9611'), (9603, 'K63', '旧件库', '0', '1', '假', '')",
         "insert into ygsj (ID, BH, MC, XS, YWY, MM) values (9611, '611', '张三', '假', '真', '1'), "
         "(9612, '612', '李四', '假', '真', '1')",
         "insert into khsj (ID, BH, MC, XS, LBBM) values (9621, 'DW-9621', 'Carter', '假', '')",
         "insert into pjsj (ID, BH, MC, PJCB, WXJ, XS) values (9631, 'RELAY-1', 'Relay', 'RELAY-1', '20', "
         "'假'), "
         "(9632, 'FUSE-1', 'Fuse', 'FUSE-1', '5', '假')",
         "insert into pjkc (KFID, PJID, Qty, JJSL, Price) values (9601, 9631, 47, 0, 12), "
         "(9601, 9632, 30, 0, 2), (9602, 9631, 1, 0, 12)",
         // The order as the editor stored it: a check fee of 1.01 and no part line yet; the operator typed
         // its 机器外观.
         "insert into wxsj (ID, KID, BH, NO, ZH, SH, KHXM, DWID, HHZT, RQ, KFID, YGID, BX, JQWG, JCF, HJJE, "
         "YHHJ, CJHJ, CLF, JCFJSLX) values (9641, '1', 'WX-9641', 9641, '0', '1', 'Carter', 9621, '待修', "
         "date_format(now(), '%Y-%m-%d %H:%i'), 9601, 9611, '保外', '外壳划痕', 1.01, 1.01, 1.01, 0, 0, "
         "'假')",
         "insert into wxyg (DJID, YGID) values (9641, 9611)",
         // 9642: an order out of warranty without parts; 9643: one under warranty whose fuse, the
         // manufacturer's to pay, is lent to 张三.
         "insert into wxsj (ID, KID, BH, NO, ZH, SH, KHXM, DWID, HHZT, RQ, KFID, YGID, BX, JCF, HJJE, YHHJ, "
         "CJHJ, CLF, JCFJSLX) values (9642, '1', 'WX-9642', 9642, '0', '1', 'Carter', 9621, '待修', "
         "date_format(now(), '%Y-%m-%d %H:%i'), 9601, 9611, '保外', 0, 0, 0, 0, 0, '假'), "
         "(9643, '1', 'WX-9643', 9643, '0', '1', 'Carter', 9621, '待修', "
         "date_format(now(), '%Y-%m-%d %H:%i'), 9601, 9611, '保内', 0, 0, 0, 0, 0, '假')",
         "insert into wxyg (DJID, YGID) values (9642, 9611), (9643, 9611)",
         "insert into wxmx (ID, DJID, GDID, KID, PJID, SL, XSL, DJ, JE, ZT, TDWID, KFID, KCSL) values "
         "(9651, 9643, 9643, '1', 9632, '', '-1', '5', '-5', '厂家结算', '4', '', '0')",
         "insert into pjkc (KFID, PJID, Qty, JJSL, Price) values (9602, 9632, 1, 0, 2)",
         // 9644: an order whose typed line waits for its shipment; 9645: one whose part is lent and
         // written off. BT400 costs 10 in 总仓库, the capacitor 4 there and 6 in 张三库.
         "insert into pjsj (ID, BH, MC, PJCB, WXJ, XS) values "
         "(9633, 'BT400', 'Battery', 'BT400', '30', '假'), (9634, 'CAP-1', 'Capacitor', 'CAP-1', '9', '假')",
         "insert into pjkc (KFID, PJID, Qty, JJSL, Price) values (9601, 9633, 49, 0, 10), "
         "(9601, 9634, 20, 0, 4), (9602, 9634, 0, 0, 6)",
         // Both repaired today, ready for the audit.
         "insert into wxsj (ID, KID, BH, NO, ZH, SH, KHXM, DWID, HHZT, RQ, WGRQ, KFID, YGID, BX, JCF, HJJE, "
         "YHHJ, CJHJ, CLF, JCFJSLX) values (9644, '1', 'WX-9644', 9644, '0', '1', 'Carter', 9621, '待修', "
         "date_format(now(), '%Y-%m-%d %H:%i'), date_format(now(), '%Y-%m-%d %H:%i'), 9601, 9611, '保外', "
         "0, 0, 0, 0, 0, '假'), "
         "(9645, '1', 'WX-9645', 9645, '0', '1', 'Carter', 9621, '待修', "
         "date_format(now(), '%Y-%m-%d %H:%i'), date_format(now(), '%Y-%m-%d %H:%i'), 9601, 9611, '保外', "
         "0, 0, 0, 0, 0, '假')",
         "insert into wxyg (DJID, YGID) values (9644, 9611), (9645, 9611)",
         // 9646: an order of a kind that ships later, repaired today. RL100 costs 10 in 总仓库, BT500 20.
         "insert into pjsj (ID, BH, MC, PJCB, WXJ, XS) values "
         "(9635, 'RL100', 'Reel', 'RL100', '20', '假'), (9636, 'BT500', 'Big battery', 'BT500', '30', '假')",
         "insert into pjkc (KFID, PJID, Qty, JJSL, Price) values (9601, 9635, 67, 0, 10), (9601, 9636, 49, "
         "0, 20)",
         "insert into wxsj (ID, KID, BH, NO, ZH, SH, KHXM, DWID, HHZT, RQ, WGRQ, KFID, YGID, BX, JCF, HJJE, "
         "YHHJ, CJHJ, CLF, JCFJSLX) values (9646, '1', 'WX-9646', 9646, '0', '1', 'Carter', 9621, '待修', "
         "date_format(now(), '%Y-%m-%d %H:%i'), date_format(now(), '%Y-%m-%d %H:%i'), 9601, 9611, '保外', "
         "0, 0, 0, 0, 0, '假')",
         "insert into wxyg (DJID, YGID) values (9646, 9611)"});
  }

  // The repair list's controller lives on to the program's exit, after the windows: its field panels
  // must then find no drop-down hook that reaches for the list the editor's 业务员 dropped down, whose
  // window is gone with the application.
  static void TearDownTestSuite() {
    SetDropDownPopupHooks({});
    JourneyTest::TearDownTestSuite();
  }

  // What the order's stored lines add, as the editor shows them (the amount signed as the quantity),
  // beside the head's parts cost and charge less its check fee.
  static std::string LinesAndHead() {
    return Stored(
        "select concat((select ifnull(sum(if(SL < 0, -JE, if(SL > 0, JE, 0))), 0) + 0 from wxmx "
        "where DJID = 9641), '|', CLF + 0, '|', round(HJJE - JCF, 2) + 0e0) from wxsj where ID = 9641");
  }
  static std::string StockPerWarehouse() {
    return Stored("select group_concat(concat(KFID, ':', PJID, ':', Qty + 0) order by KFID, PJID) from pjkc");
  }

  // A click on the line's 操作 cell, then on the link of the step in the menu it opens.
  void RunStep(ui::Window& list, ui::Grid& parts, int row, const char* action) {
    auto& balloon = *list.Find<ui::BalloonTip>(QStringLiteral("气球提示框1"));
    balloon.Hide();
    ClickCell(parts, row, kPartsGridActionColumn);
    ASSERT_TRUE(XDisplay::WaitUntil([&] { return balloon.isVisible(); })) << "no menu for " << action;
    const QString link =
        QString::fromUtf8(kPartLinkPrefix.data(), int(kPartLinkPrefix.size())) + QString::fromUtf8(action);
    const QRect place = balloon.Box()->LinkRect(link);
    ASSERT_TRUE(place.isValid()) << "the menu offers no " << action << ": "
                                 << balloon.Box()->Hypertext().toStdString();
    Display().Click(balloon.Box()->viewport(), place.center());
  }

  // A part added to the order by its code in the panel's entry row, saved from its 操作 menu. Answers
  // its row.
  int AddPart(ui::Window& list, ui::Grid& parts, const char* code) {
    const int entry = parts.RowCount() - 1;
    TypeIntoCell(parts, entry, 3, code);
    EXPECT_TRUE(XDisplay::WaitUntil([&] { return !parts.Text(entry, 4).isEmpty(); }))
        << "no part for " << code;
    RunStep(list, parts, entry, "保存");
    EXPECT_TRUE(XDisplay::WaitUntil([&] { return parts.RowCount() == entry + 2; }))
        << "the line was not added";
    return entry;
  }

  ServiceOrderListWindow* OpenRepairList() {
    EXPECT_TRUE(IniFile(Session().sys_ini_path().string()).Write("维修检测", "配件高度", "400"));
    ChooseMenuItem(QStringLiteral("&I 维修安装"), QStringLiteral("维修检测"));
    ServiceOrderListWindow* list = nullptr;
    EXPECT_TRUE(XDisplay::WaitUntil([&] {
      return (list = Main().findChild<ServiceOrderListWindow*>()) != nullptr;
    })) << "the repair list did not open";
    return list;
  }
  // Moves the list's cursor onto the order; its parts panel then shows `lines` lines and the entry row.
  void ChooseOrder(ui::Grid& orders, ui::Grid& parts, const char* order, int lines) {
    const int row = RowHolding(orders, orders.ColumnCount() - 1, QString::fromUtf8(order));
    ASSERT_GT(row, 0) << "order " << order << " is not listed";
    ClickCell(orders, row, 1);
    ASSERT_TRUE(XDisplay::WaitUntil([&] { return parts.isVisible() && parts.RowCount() == lines + 2; }))
        << "the parts panel of " << order << " shows " << parts.RowCount() - 2 << " lines";
  }

  // Lends the line's part from 总仓库 to the technician's warehouse.
  void Lend(ui::Window& list, ui::Grid& parts, int row) {
    dialogs.ModalWindow(QStringLiteral("货品物料过程确义"), [](ui::Window& window) {
      Present(window);
      ChooseComboItem(*window.Find<QComboBox>(QStringLiteral("组合框2出库公司库")), QStringLiteral("总仓库"));
      EXPECT_EQ(window.Find<QComboBox>(QStringLiteral("组合框2出库员工库"))->currentText(),
                QStringLiteral("张三库"));
      ClickNamedToClose(window, QStringLiteral("按钮确定"));
    });
    RunStep(list, parts, row, "出库");
    EXPECT_TRUE(XDisplay::WaitUntil([&] { return dialogs.Pending() == 0; }));
    EXPECT_EQ(parts.Text(row, 10), QStringLiteral("员工借出"));
  }

  // Writes the lent line's part off from the technician's warehouse, where the loan left it.
  void WriteOff(ui::Window& list, ui::Grid& parts, int row) {
    dialogs.ModalWindow(QStringLiteral("货品物料过程确义"), [](ui::Window& window) {
      Present(window);
      EXPECT_EQ(window.Find<QComboBox>(QStringLiteral("组合框5出库员工库"))->currentText(),
                QStringLiteral("张三库"));
      ClickNamedToClose(window, QStringLiteral("按钮确定"));
    });
    RunStep(list, parts, row, "核销");
    EXPECT_TRUE(XDisplay::WaitUntil([&] { return dialogs.Pending() == 0; }));
  }
};

TEST_F(PartsStepsJourney, StepsKeepTheTotalsWithTheLinesAndALaterSaveMovesNoStockOfTheirLines) {
  // The parts panel as the operator left it, tall enough that a line's menu opens on the screen.
  ASSERT_TRUE(IniFile(Session().sys_ini_path().string()).Write("维修检测", "配件高度", "400"));
  ChooseMenuItem(QStringLiteral("&I 维修安装"), QStringLiteral("维修检测"));
  ServiceOrderListWindow* list = nullptr;
  ASSERT_TRUE(XDisplay::WaitUntil([&] {
    return (list = Main().findChild<ServiceOrderListWindow*>()) != nullptr;
  })) << "the repair list did not open";
  auto& orders = *list->Find<ui::Grid>(QStringLiteral("高级表格1"));
  auto& parts = *list->Find<ui::Grid>(QStringLiteral("高级表格配件"));
  const int order_row = RowHolding(orders, orders.ColumnCount() - 1, QString::fromUtf8(kOrder));
  ASSERT_GT(order_row, 0) << "the order is not listed";
  ClickCell(orders, order_row, 1);
  ASSERT_TRUE(XDisplay::WaitUntil([&] { return parts.isVisible() && parts.RowCount() == 2; }))
      << "the parts panel shows no entry row";

  // The relay: added, lent, its old part returned to 旧件库 from the technician's warehouse.
  const int relay = AddPart(*list, parts, "RELAY-1");
  ASSERT_FALSE(HasFailure());
  Lend(*list, parts, relay);
  ASSERT_FALSE(HasFailure());
  EXPECT_EQ(Stored("select JQWG from wxsj where ID = 9641"), "外壳划痕")
      << "the parts state overwrote 机器外观";
  dialogs.ModalWindow(QStringLiteral("货品物料过程确义"), [](ui::Window& window) {
    Present(window);
    ChooseComboItem(*window.Find<QComboBox>(QStringLiteral("组合框4旧件库")), QStringLiteral("旧件库"));
    EXPECT_EQ(window.Find<QComboBox>(QStringLiteral("组合框4出库员工库"))->currentText(),
              QStringLiteral("张三库"));
    ClickNamedToClose(window, QStringLiteral("按钮确定"));
  });
  RunStep(*list, parts, relay, "退旧");
  ASSERT_TRUE(XDisplay::WaitUntil([&] { return dialogs.Pending() == 0; }));
  ASSERT_EQ(Stored("select TDWID from wxmx where DJID = 9641 and PJID = 9631"), "6")
      << "the return was not stored";
  EXPECT_EQ(LinesAndHead(), "20|20|20") << "lines | CLF | HJJE - JCF after 退旧";

  // The fuse: added, lent, written off from the technician's warehouse.
  const int fuse = AddPart(*list, parts, "FUSE-1");
  ASSERT_FALSE(HasFailure());
  Lend(*list, parts, fuse);
  ASSERT_FALSE(HasFailure());
  WriteOff(*list, parts, fuse);
  ASSERT_FALSE(HasFailure());
  ASSERT_EQ(Stored("select TDWID from wxmx where DJID = 9641 and PJID = 9632"), "7")
      << "the write-off was not stored";
  EXPECT_EQ(LinesAndHead(), "25|25|25") << "lines | CLF | HJJE - JCF after 核销";

  const std::string stock = StockPerWarehouse();
  const std::string lines_as_moved = Stored(
      "select group_concat(concat(PJID, ':', KFID, ':', SL + 0, ':', KCSL + 0) order by ID) from wxmx "
      "where DJID = 9641");

  // The order opened from the list: the editor shows the totals of the stored lines.
  DoubleClickCell(orders, RowHolding(orders, orders.ColumnCount() - 1, QString::fromUtf8(kOrder)), 1);
  ASSERT_TRUE(XDisplay::WaitUntil([] { return OpenWorkOrderEditor() != nullptr; })) << "no editor opened";
  auto& editor = *dynamic_cast<WorkOrderWindow*>(OpenWorkOrderEditor());
  Present(*editor.window());
  EXPECT_EQ(LeadingNumber(S(editor.Find<QLineEdit>(QStringLiteral("编辑框配件合计"))->text())), 25);
  // The charge and check fee where the desk shows them: the charge typed on the feedback page, or the
  // check fee on the finance page.
  const bool charge_in_feedback = Session().settings().GetShowChargeInFeedback() == "真";
  const FieldPanel& money = charge_in_feedback ? editor.FootPanel() : editor.FinancePanel();
  for (const char* key : {"HJJE", "JCF"}) {
    ASSERT_GT(money.FindField(key), 0) << key;
    EXPECT_EQ(LeadingNumber(money.GetFieldValue(money.FindField(key))),
              LeadingNumber(Stored(std::string("select ") + key + " from wxsj where ID = 9641")))
        << key;
  }

  // Another 业务员, picked from the field's list, and 保存.
  FieldPanel& head = editor.HeadPanel();
  ClickFieldButton(head, "YGID");
  ClickDropDownItem(QStringLiteral("李四"));
  ClickCommandButton(editor, QStringLiteral("save"));
  ASSERT_TRUE(XDisplay::WaitUntil([] { return Stored("select YGID from wxsj where ID = 9641") == "9612"; }))
      << "the order was not saved";
  EXPECT_EQ(StockPerWarehouse(), stock) << "the save moved stock";
  EXPECT_EQ(
      Stored("select group_concat(concat(PJID, ':', KFID, ':', SL + 0, ':', KCSL + 0) order by ID) from "
             "wxmx where DJID = 9641"),
      lines_as_moved);
  EXPECT_EQ(LinesAndHead(), "25|25|25");
  EXPECT_EQ(Stored("select JQWG from wxsj where ID = 9641"), "外壳划痕");
  EXPECT_EQ(dialogs.Pending(), 0);
  editor.Destroy();
  list->Destroy();
}

// A part added in the panel, shown in the editor as fitting no piece yet and saved as shown, is one piece:
// lent once, its old part taken back once, charged once. 核销 on an order audited meanwhile is refused
// naming the audit and stores nothing; a line the manufacturer pays, written off, stays the
// manufacturer's.
TEST_F(PartsStepsJourney, OnePieceAddedInThePanelIsLentReturnedAndChargedOnceAndTheAuditAndPayerHold) {
  ServiceOrderListWindow* list = OpenRepairList();
  ASSERT_NE(list, nullptr);
  auto& orders = *list->Find<ui::Grid>(QStringLiteral("高级表格1"));
  auto& parts = *list->Find<ui::Grid>(QStringLiteral("高级表格配件"));
  ChooseOrder(orders, parts, "9642", 0);
  ASSERT_FALSE(HasFatalFailure());
  const int fuse = AddPart(*list, parts, "FUSE-1");
  ASSERT_FALSE(HasFailure());
  ASSERT_EQ(Stored("select concat(SL + 0, '/', XSL + 0) from wxmx where DJID = 9642"), "0/-1")
      << "the panel's request";

  // The fuses in every warehouse but the old parts', before the piece is typed, lent and fitted.
  const std::string fuses = "select sum(Qty) + 0 from pjkc where PJID = 9632 and KFID <> 9603";
  const int fuses_before = int(LeadingInteger(Stored(fuses)));
  // The editor: the request adds nothing yet, 保存 as shown.
  DoubleClickCell(orders, RowHolding(orders, orders.ColumnCount() - 1, QStringLiteral("9642")), 1);
  ASSERT_TRUE(XDisplay::WaitUntil([] { return OpenWorkOrderEditor() != nullptr; })) << "no editor opened";
  auto& editor = *dynamic_cast<WorkOrderWindow*>(OpenWorkOrderEditor());
  Present(*editor.window());
  ClickTab(*editor.Find<QTabWidget>(QStringLiteral("高级选择夹返馈")), 2);
  auto& lines = *editor.Find<ui::Grid>(QStringLiteral("高级表格配件"));
  EXPECT_EQ(lines.Text(1, ColumnTitled(lines, QStringLiteral("数量"))), QStringLiteral("0"))
      << "the editor shows the request fits no piece yet";
  EXPECT_EQ(lines.Text(1, ColumnTitled(lines, QStringLiteral("金额"))), QStringLiteral("0.00"));
  editor.Find<QPlainTextEdit>(QStringLiteral("编辑框备注"))->setPlainText(QStringLiteral("一个保险丝"));
  ClickCommandButton(editor, QStringLiteral("save"));
  ASSERT_TRUE(XDisplay::WaitUntil([] {
    return Stored("select BZ from wxsj where ID = 9642") == "一个保险丝";
  })) << "the order was not saved";
  EXPECT_EQ(Stored("select concat(SL + 0, '/', XSL + 0) from wxmx where DJID = 9642"), "0/-1")
      << "still one piece waiting for its part";
  EXPECT_EQ(Stored(fuses), std::to_string(fuses_before)) << "a waiting request takes no stock";
  EXPECT_EQ(dialogs.Pending(), 0);
  editor.Destroy();
  // Back to the repair list, through its menu item, which shows the open list again.
  ChooseMenuItem(QStringLiteral("&I 维修安装"), QStringLiteral("维修检测"));

  // Back in the list: 员工借件 lends one piece, 退旧 takes one back and charges one.
  ChooseOrder(orders, parts, "9642", 1);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(parts.Text(fuse, 5), QStringLiteral("1")) << "the panel shows the line's one quantity";
  Lend(*list, parts, fuse);
  ASSERT_FALSE(HasFailure());
  EXPECT_EQ(Stored("select group_concat(abs(SL) + 0) from wxmx where KID = '15' and GDID = '9642' and "
                   "ifnull(ZT,'') <> 'DB'"),
            "1")
      << "pieces lent";
  EXPECT_EQ(Stored("select Qty + 0 from pjkc where KFID = 9602 and PJID = 9632"), "2")
      << "张三 held one before and now one more";
  dialogs.ModalWindow(QStringLiteral("货品物料过程确义"), [](ui::Window& window) {
    Present(window);
    ChooseComboItem(*window.Find<QComboBox>(QStringLiteral("组合框4旧件库")), QStringLiteral("旧件库"));
    ClickNamedToClose(window, QStringLiteral("按钮确定"));
  });
  RunStep(*list, parts, fuse, "退旧");
  ASSERT_TRUE(XDisplay::WaitUntil([&] { return dialogs.Pending() == 0; }));
  ASSERT_EQ(Stored("select TDWID from wxmx where DJID = 9642"), "6") << "the return was not stored";
  EXPECT_EQ(Stored("select Qty + 0 from pjkc where KFID = 9602 and PJID = 9632"), "1") << "one taken back";
  EXPECT_EQ(Stored("select JJSL + 0 from pjkc where KFID = 9603 and PJID = 9632"), "1") << "one old part";
  EXPECT_EQ(Stored(fuses), std::to_string(fuses_before - 1)) << "one piece fitted";
  EXPECT_EQ(Stored("select concat(SL + 0, '/', JE + 0) from wxmx where DJID = 9642"), "1/5");
  EXPECT_EQ(Stored("select CLF + 0 from wxsj where ID = 9642"), "5") << "one piece charged";

  // Another desk audits 9642 meanwhile; a second part lent; 核销 is refused naming the audit.
  const int relay = AddPart(*list, parts, "RELAY-1");
  ASSERT_FALSE(HasFailure());
  Lend(*list, parts, relay);
  ASSERT_FALSE(HasFailure());
  SeedCompanyDatabase({"update wxsj set SH = '3' where ID = 9642"});
  const auto snapshot = [] {
    return Stored(
               "select group_concat(concat_ws('/', ID, SL, ifnull(XSL,''), JE, ifnull(KFID,''), KCSL, TDWID, "
               "ifnull(ZT,'')) order by ID) from wxmx") +
           "|" + StockPerWarehouse() + "|" +
           Stored(
               "select concat_ws('/', CLF, HJJE, YHHJ, CJHJ, JCF) from wxsj "
               "where ID = 9642");
  };
  const std::string before = snapshot();
  dialogs.Message(ui::kAnswerOk, QStringLiteral("工单已审核，不能核销配件！"));
  RunStep(*list, parts, relay, "核销");
  ASSERT_TRUE(XDisplay::WaitUntil([&] { return dialogs.Pending() == 0; })) << "no refusal";
  EXPECT_EQ(snapshot(), before) << "the refused write-off stored something";

  // 9643's fuse, the manufacturer's, written off from 张三's warehouse: it stays the manufacturer's.
  ChooseOrder(orders, parts, "9643", 1);
  ASSERT_FALSE(HasFatalFailure());
  dialogs.ModalWindow(QStringLiteral("货品物料过程确义"), [](ui::Window& window) {
    Present(window);
    EXPECT_EQ(window.Find<QComboBox>(QStringLiteral("组合框5出库员工库"))->currentText(),
              QStringLiteral("张三库"));
    ClickNamedToClose(window, QStringLiteral("按钮确定"));
  });
  RunStep(*list, parts, 1, "核销");
  ASSERT_TRUE(XDisplay::WaitUntil([&] { return dialogs.Pending() == 0; }));
  ASSERT_EQ(Stored("select TDWID from wxmx where ID = 9651"), "7") << "the write-off was not stored";
  EXPECT_EQ(Stored("select ZT from wxmx where ID = 9651"), "厂家结算");
  EXPECT_EQ(Stored("select concat(CLF + 0, '/', CJHJ + 0) from wxsj where ID = 9643"), "5/5")
      << "CLF/CJHJ: the manufacturer's share takes the line";
  EXPECT_EQ(Stored("select Qty + 0 from pjkc where KFID = 9602 and PJID = 9632"), "0");
  EXPECT_EQ(dialogs.Pending(), 0);
  list->Destroy();
}

// A work order whose typed line is ticked 需货运 (in a layout of the kind that shows the column), saved
// and audited in the editor, then shipped from 货运信息管理 › 收发货: the line waits for its shipment
// with its quantity and charge, the audit posts the order's total as owed, and the shipment takes one
// piece out of 总仓库, posts its cost and leaves the line 数量 1 and the order's money as it was.
TEST_F(PartsStepsJourney, ALineTickedForShipmentIsChargedAtTheSaveAndMovesOnePieceAtTheShipment) {
  JsonObject layout;
  ASSERT_TRUE(ParseLayoutText(Session().layouts().GetLayoutText("wxsj"), layout));
  layout.SetJson(LayoutPath({"R", "XHY"}), "{c:\"需货运\",w:60,e:1}");
  SeedCompanyDatabase({"insert into sysinfo (BH, MC, SZ) values ('wxsj', '需货运', '" +
                       EscapeSqlText(layout.ToJson()) + "')"});
  ServiceOrderListWindow* list = OpenRepairList();
  ASSERT_NE(list, nullptr);
  auto& orders = *list->Find<ui::Grid>(QStringLiteral("高级表格1"));
  DoubleClickCell(orders, RowHolding(orders, orders.ColumnCount() - 1, QStringLiteral("9644")), 1);
  ASSERT_TRUE(XDisplay::WaitUntil([] { return OpenWorkOrderEditor() != nullptr; })) << "no editor opened";
  auto& editor = *dynamic_cast<WorkOrderWindow*>(OpenWorkOrderEditor());
  Present(*editor.window());
  ClickTab(*editor.Find<QTabWidget>(QStringLiteral("高级选择夹返馈")), 2);
  auto& lines = *editor.Find<ui::Grid>(QStringLiteral("高级表格配件"));
  const int freight = ColumnTitled(lines, QStringLiteral("需货运"));
  ASSERT_GT(freight, 0) << "the layout shows no 需货运";
  TypeIntoCell(lines, 1, ColumnTitled(lines, QStringLiteral("编号")), "BT400");
  ASSERT_EQ(lines.Text(1, lines.ColumnCount() - 1), QStringLiteral("9633")) << "the code found no part";
  TypeIntoCell(lines, 1, ColumnTitled(lines, QStringLiteral("数量")), "1");
  TypeIntoCell(lines, 1, ColumnTitled(lines, QStringLiteral("单价")), "30");
  ClickCell(lines, 1, freight);
  ASSERT_TRUE(lines.IsChecked(1, freight)) << "not ticked";
  if (Session().settings().GetShowChargeInFeedback() == "真") {
    // The charge typed on the feedback page: the part alone, no check fee.
    ClickTab(*editor.Find<QTabWidget>(QStringLiteral("高级选择夹返馈")), 0);
    TypeIntoField(editor.FootPanel(), "HJJE", "30");
  }
  ClickCommandButton(editor, QStringLiteral("save"));
  ASSERT_TRUE(XDisplay::WaitUntil([] {
    return Stored("select count(*) from wxmx where DJID = 9644") == "1";
  })) << "the order was not saved";
  const std::string line =
      "select concat_ws('/', SL + 0, XSL + 0, ifnull(KCSL, 0) + 0, JE + 0, CBDJ + 0, XHY) "
      "from wxmx where DJID = 9644";
  EXPECT_EQ(Stored(line), "0/-1/0/-30/10/真") << "waits for its shipment, charged, its cost recorded";
  EXPECT_EQ(Stored("select Qty + 0 from pjkc where KFID = 9601 and PJID = 9633"), "49") << "no piece out yet";
  EXPECT_EQ(Stored("select concat_ws('/', CLF + 0, HJJE + 0, YHHJ + 0) from wxsj where ID = 9644"),
            "30/30/30");
  ClickCommandButton(editor, QStringLiteral("sh"));
  ASSERT_TRUE(XDisplay::WaitUntil([] { return Stored("select SH from wxsj where ID = 9644") == "3"; }))
      << "not audited";
  const std::string posted = "select ifnull(sum(JE), 0) + 0 from djfygl where DJID = '9644' and ZHID = ";
  EXPECT_EQ(Stored(posted + "'19'"), "30") << "the receivable is the order's total";
  EXPECT_EQ(Stored(posted + "'39'"), "0") << "the piece has not left: nothing costed yet";
  editor.Destroy();
  list->Destroy();
  SeedCompanyDatabase({"delete from sysinfo where BH = 'wxsj' and MC = '需货运'"});

  // 货运信息管理: the order's row, 收发货, the waybill typed and 确定.
  ChooseMenuItem(QStringLiteral("&C 备件业务"), QStringLiteral("货运信息管理"));
  FreightListWindow* freight_list = nullptr;
  ASSERT_TRUE(XDisplay::WaitUntil([&] {
    return (freight_list = Main().findChild<FreightListWindow*>()) != nullptr;
  })) << "the freight list did not open";
  auto& documents = *freight_list->Find<ui::Grid>(QStringLiteral("高级表格1"));
  constexpr int kFreightIdColumn = 15;
  ASSERT_TRUE(XDisplay::WaitUntil([&] {
    return RowHolding(documents, kFreightIdColumn, QStringLiteral("9644")) > 0;
  })) << "the order is not listed";
  ClickCell(documents, RowHolding(documents, kFreightIdColumn, QStringLiteral("9644")), 1);
  dialogs.ModalWindow(QStringLiteral("发货"), [](ui::Window& dialog) {
    Present(dialog);
    auto& shipped = *dialog.Find<ui::Grid>(QStringLiteral("高级表格1"));
    EXPECT_EQ(shipped.Text(1, 5), QStringLiteral("1")) << "the dialog lists the line's one quantity";
    auto& waybill = *dialog.Find<QLineEdit>(QStringLiteral("编辑框运单号"));
    Display().Click(&waybill);
    Display().Type("SF-9644");
    ClickNamedToClose(dialog, QStringLiteral("按钮确定"));
  });
  ClickNamed(*freight_list, QStringLiteral("按钮收发货"));
  ASSERT_TRUE(XDisplay::WaitUntil([&] { return dialogs.Pending() == 0; }));
  ASSERT_EQ(Stored("select HFJG from wxhy where DJID = 9644"), "2") << "not shipped";
  EXPECT_EQ(Stored("select Qty + 0 from pjkc where KFID = 9601 and PJID = 9633"), "48") << "one piece out";
  EXPECT_EQ(
      Stored(
          "select concat_ws('/', SL + 0, ifnull(KCSL, 0) + 0, JE + 0, CBDJ + 0) from wxmx where DJID = 9644"),
      "-1/-1/-30/10")
      << "the line keeps 数量 1, its charge and its cost";
  EXPECT_EQ(Stored("select concat_ws('/', CLF + 0, HJJE + 0, YHHJ + 0) from wxsj where ID = 9644"),
            "30/30/30");
  EXPECT_EQ(Stored(posted + "'19'"), "30");
  EXPECT_EQ(Stored(posted + "'39'"), "-10") << "the piece's cost, once it left";
  freight_list->Destroy();
}

// In 维修单 set to ship later (是否核算库存数量 否), an order with a typed line not ticked 需货运 and one
// ticked, audited: 货运信息管理 › 收发货 lists both, exactly what billsendgoods would ship, and ships
// each piece once; 库存商品 then holds the cost of the two pieces that left, and billsendgoods afterwards
// ships nothing more. 取消审核, the shipped line's quantity raised and 保存: refused naming the row and
// the waybill, and no piece comes back.
TEST_F(PartsStepsJourney, InAKindThatShipsLaterEveryTypedLineIsListedAndShippedOnce) {
  JsonObject layout;
  ASSERT_TRUE(ParseLayoutText(Session().layouts().GetLayoutText("wxsj"), layout));
  layout.SetJson(LayoutPath({"R", "XHY"}), "{c:\"需货运\",w:60,e:1}");
  layout.SetJson(LayoutPath({"B", "iq"}), "0");
  SeedCompanyDatabase({"insert into sysinfo (BH, MC, SZ) values ('wxsj', '需货运', '" +
                       EscapeSqlText(layout.ToJson()) + "')"});
  const std::string stock =
      "select group_concat(Qty + 0 order by PJID) from pjkc where KFID = 9601 and PJID in (9635, 9636)";
  const std::string lines_stored =
      "select group_concat(concat_ws('/', SL + 0, XSL + 0, ifnull(KCSL, 0) + 0) order by PJID) from wxmx "
      "where DJID = 9646";
  const std::string cost_posted =
      "select ifnull(sum(JE), 0) + 0 from djfygl where DJID = '9646' and ZHID = '39'";
  ServiceOrderListWindow* list = OpenRepairList();
  ASSERT_NE(list, nullptr);
  auto& orders = *list->Find<ui::Grid>(QStringLiteral("高级表格1"));
  DoubleClickCell(orders, RowHolding(orders, orders.ColumnCount() - 1, QStringLiteral("9646")), 1);
  ASSERT_TRUE(XDisplay::WaitUntil([] { return OpenWorkOrderEditor() != nullptr; })) << "no editor opened";
  {
    auto& editor = *dynamic_cast<WorkOrderWindow*>(OpenWorkOrderEditor());
    Present(*editor.window());
    ClickTab(*editor.Find<QTabWidget>(QStringLiteral("高级选择夹返馈")), 2);
    auto& lines = *editor.Find<ui::Grid>(QStringLiteral("高级表格配件"));
    const int freight = ColumnTitled(lines, QStringLiteral("需货运"));
    ASSERT_GT(freight, 0) << "the layout shows no 需货运";
    const struct {
      const char* code;
      const char* part;
      const char* price;
      bool ticked;
    } typed[] = {{"RL100", "9635", "20", false}, {"BT500", "9636", "30", true}};
    for (int row = 1; row <= 2; ++row) {
      const auto& line = typed[row - 1];
      ASSERT_TRUE(XDisplay::WaitUntil([&] { return lines.RowCount() > row; })) << "no row " << row;
      TypeIntoCell(lines, row, ColumnTitled(lines, QStringLiteral("编号")), line.code);
      ASSERT_EQ(lines.Text(row, lines.ColumnCount() - 1), QString::fromUtf8(line.part)) << line.code;
      TypeIntoCell(lines, row, ColumnTitled(lines, QStringLiteral("数量")), "1");
      TypeIntoCell(lines, row, ColumnTitled(lines, QStringLiteral("单价")), line.price);
      if (line.ticked) ClickCell(lines, row, freight);
      ASSERT_EQ(lines.IsChecked(row, freight), line.ticked) << line.code;
    }
    if (Session().settings().GetShowChargeInFeedback() == "真") {
      ClickTab(*editor.Find<QTabWidget>(QStringLiteral("高级选择夹返馈")), 0);
      TypeIntoField(editor.FootPanel(), "HJJE", "50");
    }
    ClickCommandButton(editor, QStringLiteral("save"));
    ASSERT_TRUE(XDisplay::WaitUntil([] {
      return Stored("select count(*) from wxmx where DJID = 9646") == "2";
    })) << "the order was not saved";
    EXPECT_EQ(Stored(lines_stored), "0/-1/0,0/-1/0") << "both wait for the shipment, ticked or not";
    EXPECT_EQ(Stored(stock), "67,49") << "no piece out at the save";
    ClickCommandButton(editor, QStringLiteral("sh"));
    ASSERT_TRUE(XDisplay::WaitUntil([] { return Stored("select SH from wxsj where ID = 9646") == "3"; }))
        << "not audited";
    EXPECT_EQ(Stored(cost_posted), "0") << "no piece has left: nothing costed yet";
    editor.Destroy();
  }
  list->Destroy();
  // What billsendgoods would ship: what the part line's rule says waits, over the stored rows.
  std::set<std::string> waiting;
  {
    const Row head = Session().data_service().SelectRow("select * from wxsj where ID = 9646");
    const RowSet stored = Session().data_service().SelectRows("select * from wxmx where DJID = 9646");
    for (int i = 1; i <= stored.GetCount(); ++i)
      if (PiecesAwaitingShipment(head, stored.GetItem(i)) > 0)
        waiting.insert(std::to_string(stored.GetItem(i).GetID()));
  }
  EXPECT_EQ(waiting.size(), 2u);

  ChooseMenuItem(QStringLiteral("&C 备件业务"), QStringLiteral("货运信息管理"));
  FreightListWindow* freight_list = nullptr;
  ASSERT_TRUE(XDisplay::WaitUntil([&] {
    return (freight_list = Main().findChild<FreightListWindow*>()) != nullptr;
  })) << "the freight list did not open";
  auto& documents = *freight_list->Find<ui::Grid>(QStringLiteral("高级表格1"));
  constexpr int kFreightIdColumn = 15;
  ASSERT_TRUE(XDisplay::WaitUntil([&] {
    return RowHolding(documents, kFreightIdColumn, QStringLiteral("9646")) > 0;
  })) << "the order is not listed as waiting";
  ClickCell(documents, RowHolding(documents, kFreightIdColumn, QStringLiteral("9646")), 1);
  std::set<std::string> shown;
  dialogs.ModalWindow(QStringLiteral("发货"), [&](ui::Window& dialog) {
    Present(dialog);
    auto& shipped = *dialog.Find<ui::Grid>(QStringLiteral("高级表格1"));
    for (int row = 1; row < shipped.RowCount(); ++row)
      if (!shipped.Text(row, 6).isEmpty()) shown.insert(shipped.Text(row, 6).toStdString());
    auto& waybill = *dialog.Find<QLineEdit>(QStringLiteral("编辑框运单号"));
    Display().Click(&waybill);
    Display().Type("SF-9646");
    ClickNamedToClose(dialog, QStringLiteral("按钮确定"));
  });
  ClickNamed(*freight_list, QStringLiteral("按钮收发货"));
  ASSERT_TRUE(XDisplay::WaitUntil([&] { return dialogs.Pending() == 0; }));
  EXPECT_EQ(shown, waiting) << "the dialog lists what billsendgoods would ship";
  ASSERT_EQ(
      Stored(
          "select concat((select HFJG from wxhy where DJID = wxsj.ID), '/', FJPH) from wxsj where ID = 9646"),
      "2/SF-9646")
      << "not shipped";
  EXPECT_EQ(Stored(stock), "66,48") << "each piece out once";
  EXPECT_EQ(Stored(lines_stored), "-1/-1/-1,-1/-1/-1") << "each line keeps what it shipped";
  EXPECT_EQ(Stored(cost_posted), "-30") << "库存商品: the cost of the two pieces that left";
  freight_list->Destroy();
  {
    JsonObject reply;
    std::string request = "sign=billsendgoods&sql={\"H\":{\"ID\":\"9646\"}}";
    reply.Parse(Session().data_client().Request(request));
    EXPECT_EQ(reply.GetValue("code"), "200") << reply.GetValue("message");
  }
  EXPECT_EQ(Stored(stock), "66,48") << "billsendgoods finds nothing more waiting";
  EXPECT_EQ(Stored(cost_posted), "-30");

  // 取消审核 from the editor's 审核 menu, the reel's quantity raised, 保存.
  list = OpenRepairList();
  ASSERT_NE(list, nullptr);
  auto& again = *list->Find<ui::Grid>(QStringLiteral("高级表格1"));
  DoubleClickCell(again, RowHolding(again, again.ColumnCount() - 1, QStringLiteral("9646")), 1);
  ASSERT_TRUE(XDisplay::WaitUntil([] { return OpenWorkOrderEditor() != nullptr; })) << "no editor opened";
  auto& editor = *dynamic_cast<WorkOrderWindow*>(OpenWorkOrderEditor());
  Present(*editor.window());
  dialogs.Message(ui::kAnswerYes);
  ClickCommandButton(editor, QStringLiteral("sh_xl4"));
  QMenu* menu = nullptr;
  ASSERT_TRUE(XDisplay::WaitUntil([&] {
    menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    return menu != nullptr && menu->isVisible();
  })) << "the audit menu did not pop up";
  QAction* cancel = nullptr;
  for (QAction* action : menu->actions())
    if (action->text() == QStringLiteral("取消审核")) cancel = action;
  ASSERT_NE(cancel, nullptr);
  Display().Click(menu, menu->actionGeometry(cancel).center());
  ASSERT_TRUE(XDisplay::WaitUntil([] { return Stored("select SH from wxsj where ID = 9646") == "1"; }))
      << "not un-audited";
  EXPECT_TRUE(XDisplay::WaitUntil([&] { return dialogs.Pending() == 0; }));
  ClickTab(*editor.Find<QTabWidget>(QStringLiteral("高级选择夹返馈")), 2);
  auto& lines = *editor.Find<ui::Grid>(QStringLiteral("高级表格配件"));
  const int reel = RowHolding(lines, lines.ColumnCount() - 1, QStringLiteral("9635"));
  ASSERT_GT(reel, 0);
  TypeIntoCell(lines, reel, ColumnTitled(lines, QStringLiteral("数量")), "2");
  Row shipped_reel;
  shipped_reel.SetID(LeadingInteger(Stored("select ID from wxmx where DJID = 9646 and PJID = 9635")));
  dialogs.Message(ui::kAnswerOk,
                  QString::fromStdString(ShippedLineChangedText(shipped_reel, reel, "SF-9646")));
  ClickCommandButton(editor, QStringLiteral("save"));
  EXPECT_TRUE(XDisplay::WaitUntil([&] { return dialogs.Pending() == 0; })) << "no refusal";
  EXPECT_EQ(Stored(lines_stored), "-1/-1/-1,-1/-1/-1") << "nothing changed";
  EXPECT_EQ(Stored(stock), "66,48") << "no piece given back";
  editor.Destroy();
  list->Destroy();
  SeedCompanyDatabase({"delete from sysinfo where BH = 'wxsj' and MC = '需货运'"});
}

// A part added in the panel, lent from 总仓库 to 张三 and written off from 张三库, then the order
// audited in the editor: the line records the cost the piece left the company's 总仓库 at (4, not the 6
// 张三库 holds it at), the audit's 库存商品 holds it, and 经营状况报表's 维修配件成本 counts it.
TEST_F(PartsStepsJourney, APartLentAndWrittenOffIsCostedByTheAuditAndTheBusinessSummary) {
  // The summary of today before the order's part, as the operator reads it.
  const auto summary_parts_cost = [&] {
    ChooseMenuItem(QStringLiteral("&T 统计查询"), QStringLiteral("经营情况报表"), QStringLiteral("财务统计"));
    BusinessSummaryWindow* summary = nullptr;
    EXPECT_TRUE(XDisplay::WaitUntil([&] {
      return (summary = Main().findChild<BusinessSummaryWindow*>()) != nullptr;
    })) << "the business summary did not open";
    if (summary == nullptr) return -1.0;
    ClickNamed(*summary, QStringLiteral("刷新经营状况"));
    auto& grid = *summary->Find<ui::Grid>(QStringLiteral("高级表格1"));
    const int row = RowHolding(grid, 1, QStringLiteral("    [维修配件成本]"));
    EXPECT_GT(row, 0);
    const double cost = row > 0 ? LeadingNumber(grid.Text(row, 2).toStdString()) : -1;
    summary->Destroy();
    return cost;
  };
  const double cost_before = summary_parts_cost();
  ASSERT_FALSE(HasFailure());

  ServiceOrderListWindow* list = OpenRepairList();
  ASSERT_NE(list, nullptr);
  auto& orders = *list->Find<ui::Grid>(QStringLiteral("高级表格1"));
  auto& parts = *list->Find<ui::Grid>(QStringLiteral("高级表格配件"));
  ChooseOrder(orders, parts, "9645", 0);
  ASSERT_FALSE(HasFatalFailure());
  const int capacitor = AddPart(*list, parts, "CAP-1");
  ASSERT_FALSE(HasFailure());
  Lend(*list, parts, capacitor);
  ASSERT_FALSE(HasFailure());
  WriteOff(*list, parts, capacitor);
  ASSERT_FALSE(HasFailure());
  ASSERT_EQ(Stored("select TDWID from wxmx where DJID = 9645"), "7") << "the write-off was not stored";
  EXPECT_EQ(Stored("select concat_ws('/', SL + 0, KFID, KCSL + 0, CBDJ + 0) from wxmx where DJID = 9645"),
            "-1/9602/-1/4")
      << "one piece fitted from 张三库, at the cost it left 总仓库 at";

  DoubleClickCell(orders, RowHolding(orders, orders.ColumnCount() - 1, QStringLiteral("9645")), 1);
  ASSERT_TRUE(XDisplay::WaitUntil([] { return OpenWorkOrderEditor() != nullptr; })) << "no editor opened";
  auto& editor = *dynamic_cast<WorkOrderWindow*>(OpenWorkOrderEditor());
  Present(*editor.window());
  ClickCommandButton(editor, QStringLiteral("sh"));
  ASSERT_TRUE(XDisplay::WaitUntil([] { return Stored("select SH from wxsj where ID = 9645") == "3"; }))
      << "not audited";
  EXPECT_EQ(Stored("select ifnull(sum(JE), 0) + 0 from djfygl where DJID = '9645' and ZHID = '39'"), "-4")
      << "库存商品 holds the written-off piece's cost";
  EXPECT_EQ(Stored("select ifnull(sum(JE), 0) + 0 from djfygl where DJID = '9645' and ZHID = '19'"),
            Stored("select YHHJ + 0 from wxsj where ID = 9645"))
      << "the receivable is what the order charges the customer";
  EXPECT_EQ(dialogs.Pending(), 0);
  editor.Destroy();
  list->Destroy();
  EXPECT_DOUBLE_EQ(summary_parts_cost() - cost_before, 4) << "维修配件成本 counts the piece";
}

}  // namespace
}  // namespace vz
