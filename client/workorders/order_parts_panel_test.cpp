// The repair list's parts panel offscreen against the built host and a fresh company database: the
// lines of the order in the cursor row, parts added by their maker code, the line menus by state, and
// the steps that write the line with its linked stock document, under their rights.
#include "client/workorders/order_parts_panel.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "client/data/data_service.h"
#include "client/documents/document_service.h"
#include "client/documents/layout_text.h"
#include "client/documents/posting_rows.h"
#include "client/documents/save_batch.h"
#include "client/documents/shipment_orders.h"
#include "client/documents/table_gateway.h"
#include "client/documents/unaudit_delete.h"
#include "client/forms/field_panel.h"
#include "client/service/part_line_steps.h"
#include "client/shell/desk_session.h"
#include "client/shell/document_router.h"
#include "client/shell/lookup_combos.h"
#include "client/shell/module_registry.h"
#include "client/shell/testing/desk_host.h"
#include "client/shell/testing/save_in_flight.h"
#include "client/stock/document_query_controller.h"
#include "client/stock/freight_controller.h"
#include "client/stock/goods_document_controller.h"
#include "client/stock/goods_document_window.h"
#include "client/stock/stock_windows.h"
#include "client/workorders/batch_audit_controller.h"
#include "client/workorders/order_list_controller.h"
#include "client/workorders/service_order_list_window.h"
#include "client/workorders/work_order_saving.h"
#include "client/workorders/work_order_window.h"
#include "common/ini_file.h"
#include "common/json_object.h"
#include "common/layout_json.h"
#include "common/part_line_rule.h"
#include "common/text.h"
#include "platform/ui/grid.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/testing/window_test_fixture.h"
#include "server/provisioning/order_shipment_upgrade.h"
#include "server/provisioning/part_line_repair.h"

namespace vz {
namespace {

using ui::kAnswerNo;
using ui::kAnswerOk;
using ui::kAnswerYes;

TEST(PartsPanelTexts, PipePieces) {
  const struct {
    const char* text;
    int n;
    const char* piece;
  } cases[] = {{"601|7001", 1, "601"}, {"601|7001", 2, "7001"}, {"601|7001", 3, ""}, {"601|7001", 0, ""},
               {"601", 1, "601"},      {"601", 2, ""},          {"|9", 1, ""},       {"a|b|c", 3, "c"}};
  for (const auto& c : cases) EXPECT_EQ(GetPipePart(c.text, c.n), c.piece) << c.text << " " << c.n;
}

TEST(PartsPanelTexts, MenusByLineState) {
  const std::string note = "</br><hr></br><a event =wxmx_备注>备注</a>";
  const std::string unapplied =
      "<a event =wxmx_入库>申请</a></br><hr></br><a event =wxmx_出库>员工借件</a></br><hr></br><a "
      "event =wxmx_删除>删除</a>";
  const struct {
    bool exists;
    const char* state;
    std::string menu;
  } cases[] = {
      {false, "", "<a event =wxmx_保存>保存</a>"},
      {true, "", unapplied + note},
      {true, "1", unapplied + note},
      {true, "2", "等待签收入库中" + note},
      {true, "3", "<a event =wxmx_出库>员工出库</a>" + note},
      {true, "4",
       "<a event =wxmx_退旧>退旧</a></br><hr></br><a event =wxmx_退新>退新</a></br><hr></br><a "
       "event =wxmx_核销>核销</a>" +
           note},
      // A line no step starts from offers its note with no rule above it.
      {true, "5", note.substr(note.find("<a"))},
      {true, "6", note.substr(note.find("<a"))},
      {true, "7", note.substr(note.find("<a"))},
  };
  for (const auto& c : cases) EXPECT_EQ(PartLineMenu(c.exists, c.state), c.menu) << c.state;
  EXPECT_EQ(PartLineStateName("2"), "申请(未入库)");
  EXPECT_EQ(PartLineStateName("8"), "");
}

class OrderPartsPanelTest : public testing_support::DeskHostTest<ui::WindowTest> {
 protected:
  static void SetUpTestSuite() {
    DeskHostTest::SetUpTestSuite();
    if (!host_->problem().empty()) return;
    std::vector<std::string> statements = {
        "insert into wxsj (ID, KID, BH, ZH, SH, KHXM, HHZT, RQ) values "
        "(8801, '1', 'PP8801', '0', '1', '十二件', '待修', date_format(now(), '%Y-%m-%d %H:%i')), "
        "(8802, '1', 'PP8802', '0', '1', '新单', '待修', date_format(now(), '%Y-%m-%d %H:%i')), "
        "(8803, '1', 'PP8803', '0', '1', '借件单', '待修', date_format(now(), '%Y-%m-%d %H:%i')), "
        "(8804, '1', 'PP8804', '0', '1', '申请单', '待修', date_format(now(), '%Y-%m-%d %H:%i')), "
        "(8805, '1', 'PP8805', '0', '1', '备注单', '待修', date_format(now(), '%Y-%m-%d %H:%i')), "
        "(8806, '1', 'PP8806', '0', '1', '无件单', '待修', date_format(now(), '%Y-%m-%d %H:%i')), "
        // Saved into while another desk audits, notes or deletes the order; an audited order.
        "(8807, '1', 'PP8807', '0', '1', '别台审核', '待修', date_format(now(), '%Y-%m-%d %H:%i')), "
        "(8808, '1', 'PP8808', '0', '1', '别台进度', '待修', date_format(now(), '%Y-%m-%d %H:%i')), "
        "(8809, '1', 'PP8809', '0', '1', '别台删除', '待修', date_format(now(), '%Y-%m-%d %H:%i')), "
        "(8810, '1', 'PP8810', '0', '3', '已审核', '待修', date_format(now(), '%Y-%m-%d %H:%i')), "
        "(8827, '1', 'PP8827', '0', '1', '数字单', '待修', date_format(now(), '%Y-%m-%d %H:%i'))",
        // Two orders whose lines the editor writes, in the warehouse that holds their parts.
        "insert into wxsj (ID, KID, BH, NO, ZH, SH, KHXM, HHZT, RQ, KFID, DWID, BX) values "
        "(8817, '1', 'PP8817', 8817, '0', '1', '合计单', '待修', date_format(now(), '%Y-%m-%d %H:%i'), "
        "'8701', "
        "'8302', '保外'), "
        "(8818, '1', 'PP8818', 8818, '0', '1', '收费单', '待修', date_format(now(), '%Y-%m-%d %H:%i'), "
        "'8701', "
        "'8302', '保外'), "
        "(8828, '1', 'PP8828', 8828, '0', '1', '换仓单', '待修', date_format(now(), '%Y-%m-%d %H:%i'), "
        "'8701', '8302', '保外'), "
        "(8829, '1', 'PP8829', 8829, '0', '1', '别台借件', '待修', date_format(now(), '%Y-%m-%d %H:%i'), "
        "'8701', '8302', '保外')",
        "insert into wxyg (DJID, YGID) values (8828, '8951')",
        "update wxsj set JQWG = '外壳划痕' where ID = 8802",
        "insert into pjsj (ID, BH, MC, PJCB, WXJ) values (8601, 'B8601', '压缩机', 'PP-A', '30'), "
        "(8602, 'B8602', '电容甲', 'PP-DUP', '5'), (8603, 'B8603', '电容乙', 'PP-DUP', '6'), "
        "(8604, 'B8604', '风扇', 'PP-F', '12'), (8605, 'B8605', '电机', 'PP-M', '15'), "
        "(8606, 'B8606', '滤网', 'PP-N', '5')",
        "insert into ygsj (ID, BH, MC) values (8951, 'PPY', '赵师傅')",
        "insert into wxyg (DJID, YGID) values (8802, '8951'), (8803, '8951'), (8804, '8951'), (8805, '8951')",
        "insert into kfsj (ID, BH, MC, SX1, SX2, XS) values (8701, 'PPK1', '配件仓', '0', '0', '假')",
        "insert into kfsj (ID, BH, MC, SX1, SX2, XS, SXYGID) values (8702, 'PPK2', '赵师傅库', '1', '0', "
        "'假', "
        "'8951')",
        "insert into kfsj (ID, BH, MC, SX1, SX2, XS) values (8703, 'PPK3', '配件二仓', '0', '0', '假')",
        "insert into pjkc (KFID, PJID, Qty, Price) values (8701, 8604, 10, 12), (8701, 8605, 10, 9), "
        "(8701, 8606, 10, 3)",
        "insert into khsj (ID, BH, MC) values (8301, 'PPD', '配件供应商'), (8302, 'PPC', '合计客户')",
        "insert into kjkm (ID, BH, MC, XS) values (8401, '100177', '配件现金', '假')",
        // The parts of the orders whose lines go through every step.
        "insert into pjsj (ID, BH, MC, PJCB, WXJ) values (8620, 'B8620', '温控器', 'PP-T', '8'), "
        "(8621, 'B8621', '门封', 'PP-U', '8'), (8610, 'B8610', '继电器甲', 'PP-S0', '8'), "
        "(8611, 'B8611', '继电器乙', 'PP-S1', '8'), (8612, 'B8612', '继电器丙', 'PP-S2', '8'), "
        "(8613, 'B8613', '继电器丁', 'PP-S3', '8'), (8614, 'B8614', '继电器戊', 'PP-S4', '8'), "
        "(8615, 'B8615', '继电器己', 'PP-S5', '8'), (8616, 'B8616', '继电器庚', 'PP-S6', '8'), "
        "(8617, 'B8617', '继电器辛', 'PP-S7', '8'), (8618, 'B8618', '继电器壬', 'PP-S8', '8')",
        "insert into pjkc (KFID, PJID, Qty, Price) values (8701, 8620, 100, 8), (8701, 8621, 100, 8), "
        "(8701, 8610, 100, 8), (8701, 8611, 100, 8), (8701, 8612, 100, 8), (8701, 8613, 100, 8), "
        "(8701, 8614, 100, 8), (8701, 8615, 100, 8), (8701, 8616, 100, 8), (8701, 8617, 100, 8), "
        "(8701, 8618, 100, 8)",
        "insert into kfsj (ID, BH, MC, SX1, SX2, XS) values (8704, 'PPK4', '旧件仓', '0', '1', '假')",
    };
    for (int i = 0; i < 12; ++i) {
      statements.push_back(
          "insert into wxmx (DJID, GDID, KID, PJID, XSL, DJ, TDWID) values (8801, 8801, '1', 8601, " +
          std::to_string(-(i + 1)) + ", 30, '" + std::to_string(i % 7 + 1) + "')");
    }
    // Orders whose lines go through every step, out of warranty and under it, with 赵师傅 on them.
    for (const auto& [order, warranty] :
         {std::pair{8831, "保外"}, {8832, "保内"}, {8833, "保外"}, {8834, "保内"}, {8835, "保外"}}) {
      const std::string id = std::to_string(order);
      statements.push_back(
          "insert into wxsj (ID, KID, BH, NO, ZH, SH, KHXM, HHZT, RQ, KFID, DWID, JSDWID, BX, CLF, HJJE, "
          "JCF, YHHJ, CJHJ) values (" +
          id + ", '1', 'PP" + id + "', " + id +
          ", '0', '1', '全程', '待修', date_format(now(), '%Y-%m-%d %H:%i'), '8701', '8302', '8302', '" +
          warranty + "', 0, 0, 0, 0, 0)");
      statements.push_back("insert into wxyg (DJID, YGID) values (" + id + ", '8951')");
    }
    // Orders whose lines' cost, money, audit and shipment the editor's saves keep by the part line's rule,
    // completed so that they may be audited; the parts in 配件仓, but 8644, which no warehouse holds.
    for (int order = 8841; order <= 8855; ++order) {
      const std::string id = std::to_string(order);
      statements.push_back(
          "insert into wxsj (ID, KID, BH, NO, ZH, SH, KHXM, HHZT, RQ, WGRQ, KFID, DWID, BX) values (" + id +
          ", '1', 'PP" + id + "', " + id +
          ", '0', '1', '成本', '待修', date_format(now(), '%Y-%m-%d %H:%i'), '2024-03-01 10:00', '8701', "
          "'8302', '保外')");
    }
    // 赵师傅 borrows the part of 8845 for its steps, and those of the shipment's orders.
    statements.push_back(
        "insert into wxyg (DJID, YGID) values (8845, '8951'), (8851, '8951'), (8852, '8951'), (8853, "
        "'8951'), "
        "(8854, '8951')");
    statements.push_back(
        "insert into pjsj (ID, BH, MC, PJCB, WXJ) values (8640, 'B8640', '传感器甲', 'PP-C0', '8'), "
        "(8641, 'B8641', '传感器乙', 'PP-C1', '8'), (8642, 'B8642', '传感器丙', 'PP-C2', '8'), "
        "(8643, 'B8643', '传感器丁', 'PP-C3', '8'), (8644, 'B8644', '传感器戊', 'PP-C4', '8'), "
        "(8645, 'B8645', '传感器己', 'PP-C5', '8'), (8646, 'B8646', '传感器庚', 'PP-C6', '8'), "
        "(8647, 'B8647', '传感器辛', 'PP-C7', '8'), (8648, 'B8648', '传感器壬', 'PP-C8', '8'), "
        "(8649, 'B8649', '传感器癸', 'PP-C9', '8')");
    statements.push_back(
        "insert into pjkc (KFID, PJID, Qty, Price) values (8701, 8640, 100, 50), (8701, 8641, 100, 50), "
        "(8701, 8642, 100, 8), (8701, 8643, 100, 8), (8701, 8645, 100, 50), (8701, 8646, 100, 8), "
        "(8701, 8647, 100, 8), (8701, 8648, 100, 8), (8701, 8649, 100, 8)");
    SeedCompanyDatabase(statements);
  }

  void SetUp() override {
    DeskHostTest::SetUp();
    if (HasFatalFailure()) return;
    LogInAsAdministrator();
    if (HasFatalFailure()) return;
    RegisterWorkOrderWindows();
    ASSERT_TRUE(IniFile(Session().sys_ini_path().string()).Write("维修检测", "配件高度", "150"));
    window_ = dynamic_cast<RepairListWindow*>(OpenEntry(*FindModule("2111")));
    ASSERT_NE(window_, nullptr);
  }

  void TearDown() override {
    if (window_) window_->Destroy();
    DeskHostTest::TearDown();
  }

  ui::Grid& Orders() { return *window_->Find<ui::Grid>(QStringLiteral("高级表格1")); }
  ui::Grid& Parts() { return *window_->Find<ui::Grid>(QStringLiteral("高级表格配件")); }
  ui::BalloonTip& Balloon() { return *window_->Find<ui::BalloonTip>(QStringLiteral("气球提示框1")); }
  // Puts the list's cursor on the order's row; the panel follows.
  void SelectOrder(const std::string& id) {
    ui::Grid& grid = Orders();
    for (int row = 1; row < grid.RowCount(); ++row) {
      if (grid.Text(row, grid.ColumnCount() - 1).toStdString() == id) {
        grid.SetCurrentCell(row, 1);
        return;
      }
    }
    ADD_FAILURE() << "order " << id << " not listed";
  }
  int EntryRow() { return Parts().RowCount() - 1; }
  // The panel row of the line whose part ID is that.
  int RowOfPart(const std::string& part) {
    for (int row = 1; row < Parts().RowCount(); ++row) {
      if (GetPipePart(Parts().Text(row, kPartsGridKeyColumn).toStdString(), 1) == part) return row;
    }
    return -1;
  }
  std::string LineId(int row) { return GetPipePart(Parts().Text(row, kPartsGridKeyColumn).toStdString(), 2); }
  // Clicks the row's action cell and then the menu's link.
  void RunStep(int row, const char* action) {
    ASSERT_TRUE(ClickCell(Parts(), row, kPartsGridActionColumn));
    ASSERT_TRUE(Balloon().isVisible());
    ASSERT_TRUE(ClickLink(*Balloon().Box(), QStringLiteral("wxmx_") + QString::fromUtf8(action)));
  }
  Row Line(const std::string& id) {
    return Session().data_service().SelectRow("select * from wxmx where ID = '" + id + "'");
  }
  std::vector<Row> OrderLines(const std::string& order) {
    const RowSet rows =
        Session().data_service().SelectRows("select * from wxmx where DJID = '" + order + "' order by ID");
    std::vector<Row> lines;
    for (int i = 1; i <= rows.GetCount(); ++i) lines.push_back(rows.GetItem(i));
    return lines;
  }
  // The stock of the parts `between` names (an SQL range of IDs), by warehouse/part: an old-parts
  // warehouse counts its old parts (JJSL).
  std::map<std::string, double> StockOf(const std::string& between) {
    const RowSet rows = Session().data_service().SelectRows(
        "select pjkc.KFID, PJID, if(kfsj.SX2 = '1', JJSL, Qty) as Qty from pjkc join kfsj on kfsj.ID = "
        "pjkc.KFID where PJID between " +
        between + " order by KFID, PJID");
    std::map<std::string, double> stock;
    for (int i = 1; i <= rows.GetCount(); ++i)
      stock[rows.GetItem(i).Get("KFID") + "/" + rows.GetItem(i).Get("PJID")] =
          LeadingNumber(rows.GetItem(i).Get("Qty"));
    return stock;
  }
  WorkOrderWindow* OpenEditor(const std::string& order) {
    OpenDocumentByKind("1", order, 0);
    return dynamic_cast<WorkOrderWindow*>(OpenWorkOrderEditor());
  }
  static int ColumnTitled(ui::Grid& grid, const char* title) {
    for (int j = 0; j < grid.ColumnCount(); ++j)
      if (grid.Text(0, j) == QString::fromUtf8(title)) return j;
    ADD_FAILURE() << "no column " << title;
    return 1;
  }
  // The editor grid's row of the stored line, 0 when none shows it.
  static int RowOfLine(ui::Grid& grid, const std::string& line) {
    for (int r = 1; r < grid.RowCount(); ++r)
      if (grid.RowKey(r).toStdString() == line) return r;
    return 0;
  }
  // A line of the part typed in the editor's parts grid, one piece at `price`, from 配件仓 and paid by
  // whoever the order's warranty names, then saved. Its ID.
  // With `freight` the line is ticked 需货运, in a layout of the kind that shows that column.
  std::string TypeLineInEditor(const std::string& order, const std::string& part, const char* price,
                               bool freight = false) {
    std::string layout_row;
    if (freight) {
      JsonObject layout;
      EXPECT_TRUE(ParseLayoutText(Session().layouts().GetLayoutText("wxsj"), layout));
      layout.SetJson(LayoutPath({"R", "XHY"}), "{c:\"需货运\",w:60,e:1}");
      SeedCompanyDatabase({"insert into sysinfo (BH, MC, SZ) values ('wxsj', '需货运', '" +
                           EscapeSqlText(layout.ToJson()) + "')"});
      layout_row =
          Session().data_service().SelectRow("select max(ID) as v from sysinfo where BH = 'wxsj'").Get("v");
    }
    WorkOrderWindow* editor = OpenEditor(order);
    if (editor == nullptr) {
      ADD_FAILURE() << "no editor for " << order;
      return {};
    }
    ui::Grid& lines = *editor->Find<ui::Grid>(QStringLiteral("高级表格配件"));
    const int row = lines.RowCount() - 1 > 0 ? lines.RowCount() - 1 : 1;
    if (lines.RowCount() <= row) lines.SetRowCount(row + 1);
    const Row head = Session().data_service().SelectRow("select BX from wxsj where ID = '" + order + "'");
    lines.SetText(row, ColumnTitled(lines, "编号"), QString::fromStdString("B" + part));
    lines.SetText(row, ColumnTitled(lines, "数量"), QStringLiteral("1"));
    lines.SetText(row, ColumnTitled(lines, "单价"), QString::fromUtf8(price));
    lines.SetText(row, ColumnTitled(lines, "结算类型"),
                  QString::fromUtf8(std::string(SettlementOfNewLine(head.Get("BX"))).c_str()));
    lines.SetText(row, lines.ColumnCount() - 1, QString::fromStdString(part));
    if (freight) lines.SetChecked(row, ColumnTitled(lines, "需货运"), true);
    SelectComboItemById(Session().data_service(), "kfsj",
                        *editor->Find<QComboBox>(QStringLiteral("库房组合框")), "8701");
    editor->RecalculateWorkOrderTotals();
    EXPECT_TRUE(editor->SaveWorkOrder())
        << (dialogs.ShownBoxes().empty() ? std::string() : dialogs.ShownBoxes().back().text.toStdString());
    editor->Destroy();
    if (!layout_row.empty()) SeedCompanyDatabase({"delete from sysinfo where ID = " + layout_row});
    return Session()
        .data_service()
        .SelectRow("select max(ID) as v from wxmx where DJID = '" + order + "'")
        .Get("v");
  }
  // A line added through the panel's entry row by the part's maker code, one piece at `price`. Its ID.
  std::string AddLineInPanel(const std::string& order, const char* code, const char* price) {
    SelectOrder(order);
    EXPECT_TRUE(EditCell(Parts(), EntryRow(), 3, QString::fromUtf8(code)));
    EXPECT_TRUE(EditCell(Parts(), EntryRow(), 5, QStringLiteral("1")));
    EXPECT_TRUE(EditCell(Parts(), EntryRow(), 6, QString::fromUtf8(price)));
    RunStep(EntryRow(), "保存");
    return Session()
        .data_service()
        .SelectRow("select max(ID) as v from wxmx where DJID = '" + order + "'")
        .Get("v");
  }
  // Runs a step of the line through the desk's one step path, confirming it as an operator would:
  // 配件仓 for the company's side, 旧件仓 for old parts, the technician's warehouse as offered.
  void RunConfirmedStep(const std::string& order, const std::string& line, const std::string& step) {
    dialogs.ModalWindow(QStringLiteral("货品物料过程确义"), [step](ui::Window& window) {
      if (step == "入库") {
        ASSERT_TRUE(Choose(&window, QStringLiteral("组合框1公司库"), QStringLiteral("配件仓")));
        ASSERT_TRUE(Choose(&window, QStringLiteral("组合框1帐户"), QStringLiteral("配件现金")));
        SelectComboItemById(Session().data_service(), "khsj",
                            *window.Find<QComboBox>(QStringLiteral("组合框1单位")), "8301");
      } else if (step == "出库") {
        ASSERT_TRUE(Choose(&window, QStringLiteral("组合框2出库公司库"), QStringLiteral("配件仓")));
      } else if (step == "退新") {
        EXPECT_EQ(window.Find<QComboBox>(QStringLiteral("组合框3入库员工库"))->currentText(),
                  QStringLiteral("赵师傅库"));
        ASSERT_TRUE(Choose(&window, QStringLiteral("组合框3入库公司库"), QStringLiteral("配件仓")));
      } else if (step == "退旧") {
        ASSERT_TRUE(Choose(&window, QStringLiteral("组合框4旧件库"), QStringLiteral("旧件仓")));
      }
      ASSERT_TRUE(Click(&window, QStringLiteral("按钮确定")));
    });
    const std::optional<PartLineStepResult> result =
        RunPartLineStep(step, LeadingInteger(order), line, window_);
    ASSERT_TRUE(result.has_value()) << step;
    EXPECT_EQ(result->message, "") << step;
    EXPECT_EQ(dialogs.Pending(), 0) << step;
  }

  // 批量审核 of the order ticked as the list shows it: the refusal or the orders left out, "" when audited.
  std::string BatchAuditAsListed(const std::string& order, const AuditChoices& choices) {
    DataService& data = Session().data_service();
    TableGateway gateway(Session().data_client());
    DocumentService service(Session().data_client());
    service.SetOperator({Session().staff_id, Session().staff_name, Session().store_id});
    BatchAuditController batch(data, service, gateway, Session().layouts());
    if (std::string error = batch.Prepare(); !error.empty()) return error;
    const Row head = data.SelectRow("select * from wxsj where ID = '" + order + "'");
    const AuditCandidate ticked{1,
                                AuditRowKey(head),
                                head.Get("CJHJ"),
                                head.Get("BCJS"),
                                head.Get("YHHJ"),
                                head.Get("YHJS"),
                                head.Get("YHJE"),
                                head.GetBH()};
    const BatchAuditController::Outcome outcome = batch.Approve({ticked}, choices);
    return outcome.error + outcome.left_out;
  }

  QPointer<RepairListWindow> window_;
};

TEST_F(OrderPartsPanelTest, TwelveLinesShowTenAndTheEntryRowAlsoWhenCollapsedWithTheRowInTheFooter) {
  OrderListController& list = window_->Controller();
  SelectOrder("8801");
  EXPECT_EQ(Parts().RowCount(), 12);  // title, ten lines, entry row
  EXPECT_EQ(Parts().Text(1, 4), QStringLiteral("压缩机"));
  EXPECT_EQ(Parts().Text(1, 5), QStringLiteral("1"));
  EXPECT_EQ(Parts().Text(2, 10), QStringLiteral("申请(未入库)"));
  EXPECT_EQ(Parts().Text(EntryRow(), kPartsGridActionColumn), QStringLiteral("操作"));
  EXPECT_TRUE(Parts().IsReadOnly(1, 3));
  EXPECT_FALSE(Parts().IsReadOnly(EntryRow(), 3));
  EXPECT_FALSE(Parts().IsReadOnly(EntryRow(), 5));
  EXPECT_TRUE(Parts().IsReadOnly(EntryRow(), 4));
  const QString footer = window_->Find<ui::HypertextBox>(QStringLiteral("简单超文本框1"))->Hypertext();
  EXPECT_TRUE(footer.contains(QStringLiteral("]页 ，第[") + QString::number(Orders().CurrentRow()) +
                              QStringLiteral("]行")))
      << footer.toStdString();

  // The strip closes the panel to 20 px; the lines still follow the cursor.
  list.HandlePartsPanelButton(list.parts_panel());
  EXPECT_EQ(list.parts_panel()->height(), kPartsPanelClosedHeight);
  SelectOrder("8806");
  EXPECT_EQ(Parts().RowCount(), 2);
  SelectOrder("8801");
  EXPECT_EQ(Parts().RowCount(), 12);
  list.HandlePartsPanelButton(list.parts_panel());
  EXPECT_EQ(list.parts_panel()->height(), kPartsPanelOpenHeight);
  // The status strip is no parts panel.
  list.HandlePartsPanelButton(list.status_strip());
  EXPECT_EQ(list.parts_panel()->height(), kPartsPanelOpenHeight);
}

TEST_F(OrderPartsPanelTest, TypedMakerCodesFillTheEntryRowOrAreRefused) {
  SelectOrder("8801");
  dialogs.Message(kAnswerOk, QStringLiteral("编码不存在！"))
      .Message(kAnswerOk, QStringLiteral("检测到有多个相同编码的配件，请输入完整编码！"))
      .Message(kAnswerOk, QStringLiteral("相同配件已存在，不能再添加！"));
  ASSERT_TRUE(EditCell(Parts(), EntryRow(), 3, QStringLiteral("PP-' or '1'='1")));
  ASSERT_TRUE(EditCell(Parts(), EntryRow(), 3, QStringLiteral("PP-DUP")));
  ASSERT_TRUE(EditCell(Parts(), EntryRow(), 3, QStringLiteral("PP-A")));
  EXPECT_EQ(Parts().Text(EntryRow(), 3), QString());  // the typed code is cleared
  EXPECT_EQ(dialogs.Pending(), 0);

  ASSERT_TRUE(EditCell(Parts(), EntryRow(), 3, QStringLiteral("PP-F")));
  EXPECT_EQ(Parts().Text(EntryRow(), 4), QStringLiteral("风扇"));
  EXPECT_EQ(Parts().Text(EntryRow(), 5), QStringLiteral("1"));
  EXPECT_EQ(Parts().Text(EntryRow(), 6), QStringLiteral("12"));
  EXPECT_EQ(Parts().Text(EntryRow(), kPartsGridKeyColumn), QStringLiteral("8604"));
}

TEST_F(OrderPartsPanelTest, SavingTheEntryRowStoresANegativeQuantityAndMarksTheOrder) {
  SelectOrder("8802");
  ASSERT_TRUE(EditCell(Parts(), EntryRow(), 3, QStringLiteral("PP-A")));
  ASSERT_TRUE(EditCell(Parts(), EntryRow(), 5, QStringLiteral("2")));
  ASSERT_TRUE(EditCell(Parts(), EntryRow(), 6, QStringLiteral("30")));
  Parts().SetCurrentCell(EntryRow(), kPartsGridActionColumn);
  RunStep(EntryRow(), "保存");
  const int row = RowOfPart("8601");
  ASSERT_EQ(row, 1);
  EXPECT_EQ(Parts().Text(row, 5), QStringLiteral("2"));
  EXPECT_EQ(Parts().Text(row, 10), QStringLiteral("未申请"));
  const Row line = Line(LineId(row));
  EXPECT_EQ(LeadingNumber(line.Get("SL")), 0);  // a number column: the empty quantity reads 0
  EXPECT_EQ(LeadingNumber(line.Get("XSL")), -2);
  EXPECT_EQ(LeadingNumber(line.Get("JE")), -60);
  EXPECT_EQ(line.Get("TDWID"), "1");
  EXPECT_EQ(line.Get("S1"), Session().staff_name);
  const Row order = Session().data_service().SelectRow("select JQWG, KF from wxsj where ID = 8802");
  EXPECT_EQ(order.Get("JQWG"), "外壳划痕") << "the line's state went into the order's 机器外观";
  EXPECT_EQ(order.Get("KF"), "未申请 " + Session().staff_name + " PP-A压缩机");

  // Saving with no quantity is refused.
  ASSERT_TRUE(EditCell(Parts(), EntryRow(), 3, QStringLiteral("PP-F")));
  ASSERT_TRUE(EditCell(Parts(), EntryRow(), 5, QStringLiteral("0")));
  dialogs.Message(kAnswerOk, QStringLiteral("您还没有输入数量"));
  RunStep(EntryRow(), "保存");
  EXPECT_EQ(dialogs.Pending(), 0);

  // A second part saves on what the first stored.
  ASSERT_TRUE(EditCell(Parts(), EntryRow(), 5, QStringLiteral("1")));
  RunStep(EntryRow(), "保存");
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_GT(RowOfPart("8604"), 0);
  EXPECT_EQ(Session().data_service().SelectRow("select count(*) as n from wxmx where DJID = 8802").Get("n"),
            "2");
  EXPECT_EQ(Session().data_service().SelectRow("select KF from wxsj where ID = 8802").Get("KF"),
            "未申请 " + Session().staff_name + " PP-F风扇");
}

// An audited order takes no part line; nor does one another desk audits, notes or deletes while this
// desk's save is on its way (its batch goes first): refused with the reason, nothing stored, the other
// desk's change stays.
TEST_F(OrderPartsPanelTest, SavingIntoAnOrderAuditedOrMovedOnMeanwhileIsRefused) {
  // The other desk's save as it stores it: one statement on a connection of its own.
  const auto their_save = [](const std::string& statement) -> std::string {
    MysqlConnection db;
    if (!host_->Connect(db)) return "no connection: " + db.error();
    return db.Execute(statement) ? std::string() : db.error();
  };
  const struct {
    const char* what;
    const char* order;
    std::string theirs;  // "" for none
    std::string_view refusal;
    const char* kept;  // the order's SH/KF afterwards, "" when gone
  } cases[] = {
      {"audited before", "8810", "", kAuditedElsewhereText, "3/"},
      {"audited meanwhile", "8807", "update wxsj set SH = '3', SHYG = '别台' where ID = 8807",
       kAuditedElsewhereText, "3/"},
      {"noted meanwhile", "8808", "update wxsj set KF = '别台进度' where ID = 8808", kPartOrderChangedText,
       "1/别台进度"},
      {"deleted meanwhile", "8809", "delete from wxsj where ID = 8809", kRecordGoneText, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SelectOrder(c.order);
    ASSERT_TRUE(EditCell(Parts(), EntryRow(), 3, QStringLiteral("PP-A")));
    ASSERT_TRUE(EditCell(Parts(), EntryRow(), 5, QStringLiteral("2")));
    Parts().SetCurrentCell(EntryRow(), kPartsGridActionColumn);
    dialogs.Message(kAnswerOk, QString::fromUtf8(c.refusal.data(), int(c.refusal.size())));
    std::string their_answer;
    if (c.theirs.empty()) {
      RunStep(EntryRow(), "保存");
    } else {
      testing_support::SaveInFlight in_flight(*host_, "wxsj", std::string("ID = ") + c.order);
      ASSERT_TRUE(in_flight.locked());
      ASSERT_TRUE(in_flight.StartOtherDesk([&] { their_answer = their_save(c.theirs); }));
      in_flight.ReleaseOnceWaiting(2);
      RunStep(EntryRow(), "保存");
      in_flight.JoinOtherDesk();
    }
    EXPECT_EQ(dialogs.Pending(), 0);
    EXPECT_EQ(their_answer, "");
    DataService& data = Session().data_service();
    EXPECT_EQ(data.SelectRow(std::string("select count(*) as n from wxmx where DJID = ") + c.order).Get("n"),
              "0");
    const Row order = data.SelectRow(std::string("select ID, SH, KF from wxsj where ID = ") + c.order);
    EXPECT_EQ(order.GetID() > 0 ? order.Get("SH") + "/" + order.Get("KF") : "", c.kept);
  }
}

// The part picked into the entry row, deleted at another desk before 保存: refused naming the part,
// and no line of no part is stored.
TEST_F(OrderPartsPanelTest, SavingALineWhosePartWasDeletedMeanwhileIsRefused) {
  const auto other_desk = [](const std::string& statement) {
    MysqlConnection db;
    ASSERT_TRUE(host_->Connect(db) && db.Execute(statement)) << statement << ": " << db.error();
  };
  other_desk("insert into pjsj (ID, BH, MC, PJCB, WXJ) values (8607, 'B8607', '过滤器', 'PP-G', '8')");
  SelectOrder("8806");
  ASSERT_TRUE(EditCell(Parts(), EntryRow(), 3, QStringLiteral("PP-G")));
  ASSERT_TRUE(EditCell(Parts(), EntryRow(), 5, QStringLiteral("1")));
  Parts().SetCurrentCell(EntryRow(), kPartsGridActionColumn);
  other_desk("delete from pjsj where ID = 8607");
  dialogs.Message(kAnswerOk, QStringLiteral("此单据所选的配件【过滤器】已被删除，不能保存！"));
  RunStep(EntryRow(), "保存");
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(Session().data_service().SelectRow("select count(*) as n from wxmx where PJID = 8607").Get("n"),
            "0");
}

// 数量 and 单价 are read as a whole: "1,200" requests no piece, "12元" is no price of 12. What is no number
// is refused naming its column and nothing is stored; typed in full width it is read.
TEST_F(OrderPartsPanelTest, AQuantityOrPriceThatIsNoNumberIsRefusedAndNothingIsStored) {
  SelectOrder("8827");
  const std::string lines = Session().data_service().SelectRow("select count(*) as n from wxmx").Get("n");
  ASSERT_TRUE(EditCell(Parts(), EntryRow(), 3, QStringLiteral("PP-A")));
  const struct {
    int column;
    const char* typed;
    const char* refusal;
  } cases[] = {
      {5, "1,200", "数量要为数字！"},
      {5, "1O", "数量要为数字！"},
      {6, "12元", "单价要为数字！"},
      {6, "1,000.50", "单价要为数字！"},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(EditCell(Parts(), EntryRow(), 5, QStringLiteral("2")));
    ASSERT_TRUE(EditCell(Parts(), EntryRow(), 6, QStringLiteral("30")));
    ASSERT_TRUE(EditCell(Parts(), EntryRow(), c.column, QString::fromUtf8(c.typed)));
    dialogs.Message(kAnswerOk, QString::fromUtf8(c.refusal));
    RunStep(EntryRow(), "保存");
    EXPECT_EQ(dialogs.Pending(), 0) << c.typed;
    EXPECT_EQ(Session().data_service().SelectRow("select count(*) as n from wxmx").Get("n"), lines)
        << c.typed;
    EXPECT_EQ(Parts().Text(EntryRow(), c.column), QString::fromUtf8(c.typed)) << "the typed text stays";
  }
  // Full-width digits read as their number; the amount is stored once, in cents as the editor rounds.
  ASSERT_TRUE(EditCell(Parts(), EntryRow(), 5, QStringLiteral("　７")));
  ASSERT_TRUE(EditCell(Parts(), EntryRow(), 6, QStringLiteral("０．１２５")));
  RunStep(EntryRow(), "保存");
  const int row = RowOfPart("8601");
  ASSERT_GT(row, 0);
  const Row line = Line(LineId(row));
  EXPECT_EQ(LeadingNumber(line.Get("XSL")), -7);
  EXPECT_EQ(LeadingNumber(line.Get("DJ")), 0.125);
  EXPECT_EQ(line.Get("JE"), "-0.88");
}

TEST_F(OrderPartsPanelTest, StepsMoveTheLineWithItsLinkedDocumentUnderTheirRights) {
  SelectOrder("8803");
  ASSERT_TRUE(EditCell(Parts(), EntryRow(), 3, QStringLiteral("PP-F")));
  RunStep(EntryRow(), "保存");
  const int row = RowOfPart("8604");
  ASSERT_GT(row, 0);
  const std::string id = LineId(row);

  // Without 913201 the application is refused and nothing is written.
  const Row administrator = session_->current_staff;
  session_->current_staff.Set("ID", "2");
  session_->current_staff.Set("QX", "");
  dialogs.Message(kAnswerOk);
  RunStep(row, "入库");
  EXPECT_EQ(Line(id).Get("TDWID"), "1");
  session_->current_staff = administrator;

  // Lending: the technician's warehouse is preset, the company warehouse chosen.
  dialogs.ModalWindow(QStringLiteral("货品物料过程确义"), [](ui::Window& window) {
    EXPECT_EQ(window.Find<QComboBox>(QStringLiteral("组合框2出库员工库"))->currentText(),
              QStringLiteral("赵师傅库"));
    ASSERT_TRUE(Choose(&window, QStringLiteral("组合框2出库公司库"), QStringLiteral("配件仓")));
    ASSERT_TRUE(Click(&window, QStringLiteral("按钮确定")));
  });
  RunStep(RowOfPart("8604"), "出库");
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(Line(id).Get("TDWID"), "4");
  EXPECT_EQ(Line(id).Get("S5"), Session().staff_name);
  EXPECT_GT(
      Session().data_service().SelectRow("select ID from wxsj where KID = '15' and GDID = '8803'").GetID(),
      0);
  EXPECT_EQ(Parts().Text(RowOfPart("8604"), 10), QStringLiteral("员工借出"));

  // Without a purchase document the return has no receiving warehouse: OK is refused, and the
  // cancelled confirmation leaves the line lent.
  dialogs.ModalWindow(QStringLiteral("货品物料过程确义"), [](ui::Window& window) {
    EXPECT_EQ(window.Find<QComboBox>(QStringLiteral("组合框3入库员工库"))->currentText(),
              QStringLiteral("赵师傅库"));
    ASSERT_TRUE(Click(&window, QStringLiteral("按钮确定")));
    ASSERT_TRUE(Click(&window, QStringLiteral("按钮取消")));
  });
  dialogs.Message(kAnswerOk, QStringLiteral("请选择仓库！"));
  RunStep(RowOfPart("8604"), "退新");
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(Line(id).Get("TDWID"), "4");

  // The write-off asks for 913101, then writes the line off from the technician's warehouse.
  session_->current_staff.Set("ID", "2");
  session_->current_staff.Set("QX", "");
  dialogs.Message(kAnswerOk);
  RunStep(RowOfPart("8604"), "核销");
  EXPECT_EQ(Line(id).Get("TDWID"), "4");
  session_->current_staff = administrator;
  dialogs.ModalWindow(QStringLiteral("货品物料过程确义"), [](ui::Window& window) {
    EXPECT_EQ(window.Find<QComboBox>(QStringLiteral("组合框5出库员工库"))->currentText(),
              QStringLiteral("赵师傅库"));
    ASSERT_TRUE(Click(&window, QStringLiteral("按钮确定")));
  });
  RunStep(RowOfPart("8604"), "核销");
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(Line(id).Get("TDWID"), "7");
  EXPECT_EQ(Parts().Text(RowOfPart("8604"), 10), QStringLiteral("核销或已用"));
  ASSERT_TRUE(ClickCell(Parts(), RowOfPart("8604"), kPartsGridActionColumn));
  EXPECT_EQ(Balloon().Box()->Hypertext(), QString::fromStdString(PartLineMenu(true, "7")));
}

TEST_F(OrderPartsPanelTest, AnApplicationMakesThePurchaseAndWaitsForItsStockIn) {
  SelectOrder("8804");
  ASSERT_TRUE(EditCell(Parts(), EntryRow(), 3, QStringLiteral("PP-A")));
  ASSERT_TRUE(EditCell(Parts(), EntryRow(), 5, QStringLiteral("2")));
  RunStep(EntryRow(), "保存");
  const std::string id = LineId(RowOfPart("8601"));
  dialogs.ModalWindow(QStringLiteral("货品物料过程确义"), [](ui::Window& window) {
    ASSERT_TRUE(Choose(&window, QStringLiteral("组合框1公司库"), QStringLiteral("配件仓")));
    ASSERT_TRUE(Choose(&window, QStringLiteral("组合框1帐户"), QStringLiteral("配件现金")));
    SelectComboItemById(Session().data_service(), "khsj",
                        *window.Find<QComboBox>(QStringLiteral("组合框1单位")), "8301");
    ASSERT_TRUE(Click(&window, QStringLiteral("按钮确定")));
  });
  RunStep(RowOfPart("8601"), "入库");
  EXPECT_EQ(dialogs.Pending(), 0);
  const Row line = Line(id);
  EXPECT_EQ(line.Get("TDWID"), "2");
  EXPECT_EQ(line.Get("S1"), Session().staff_name);
  const Row purchase =
      Session().data_service().SelectRow("select KFID, DWID from wxsj where KID = '2' and GDID = '8804'");
  EXPECT_EQ(purchase.Get("KFID"), "8701");
  EXPECT_EQ(purchase.Get("DWID"), "8301");
  EXPECT_NE(Session()
                .data_service()
                .SelectRow("select KF from wxsj where ID = 8804")
                .Get("KF")
                .find("申请 PP-A,压缩机,-2,30"),
            std::string::npos);
  ASSERT_TRUE(ClickCell(Parts(), RowOfPart("8601"), kPartsGridActionColumn));
  EXPECT_TRUE(Balloon().Box()->Hypertext().startsWith(QStringLiteral("等待签收入库中")));
}

TEST_F(OrderPartsPanelTest, DeleteAsksFirstAndTheNoteGoesIntoTheRow) {
  SelectOrder("8805");
  ASSERT_TRUE(EditCell(Parts(), EntryRow(), 3, QStringLiteral("PP-A")));
  RunStep(EntryRow(), "保存");
  const int row = RowOfPart("8601");
  ASSERT_GT(row, 0);
  const std::string id = LineId(row);

  dialogs.ModalWindow(QStringLiteral("货品物料过程确义"), [](ui::Window& window) {
    window.Find<QLineEdit>(QStringLiteral("编辑框1"))->setText(QStringLiteral("客户自带"));
    ASSERT_TRUE(Click(&window, QStringLiteral("按钮确定")));
  });
  RunStep(row, "备注");
  EXPECT_EQ(Line(id).Get("SM"), "客户自带");
  EXPECT_EQ(Parts().Text(RowOfPart("8601"), 7), QStringLiteral("客户自带"));

  dialogs.Message(kAnswerNo, QStringLiteral("您确定要删除选择的信息吗？"));
  RunStep(RowOfPart("8601"), "删除");
  EXPECT_EQ(Line(id).GetID(), LeadingInteger(id));
  dialogs.Message(kAnswerYes, QStringLiteral("您确定要删除选择的信息吗？"))
      .Message(kAnswerOk, QStringLiteral("删除成功！"));
  RunStep(RowOfPart("8601"), "删除");
  EXPECT_EQ(Line(id).GetID(), 0);
  EXPECT_EQ(RowOfPart("8601"), -1);
  EXPECT_EQ(dialogs.Pending(), 0);
}

// A line deleted from the panel leaves its order's totals as the editor works them out from the
// remaining lines. The lines are written by the editor's own save (2 × 15 is stored as -2 and -30) and
// the totals are read back in the editor reopened after the delete. With 收费金额 typed on the feedback
// panel the editor keeps the charged total as typed and the check fee takes the amount up.
TEST_F(OrderPartsPanelTest, ADeletedLineLeavesTheTotalsTheEditorWorksOutFromTheRemainingLines) {
  struct Case {
    const char* what;
    const char* order;
    bool charge_in_feedback;
    double charged, check_fee, customer;  // HJJE, JCF, YHHJ after the delete
  } const cases[] = {
      {"检查费 typed", "8817", false, 70, 65, 70},
      {"收费金额 typed", "8818", true, 100, 95, 100},
  };
  const auto stored = [](const std::string& order, const char* column) {
    return LeadingNumber(
        Session()
            .data_service()
            .SelectRow("select " + std::string(column) + " as v from wxsj where ID = '" + order + "'")
            .Get("v"));
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Session().settings().SetShowChargeInFeedback(c.charge_in_feedback ? "真" : "假");
    const auto open_editor = [&] {
      OpenDocumentByKind("1", c.order, 0);
      return dynamic_cast<WorkOrderWindow*>(OpenWorkOrderEditor());
    };
    WorkOrderWindow* editor = open_editor();
    ASSERT_NE(editor, nullptr);
    FieldPanel& money = c.charge_in_feedback ? editor->FootPanel() : editor->FinancePanel();
    ASSERT_GT(money.FindField("HJJE"), 0);
    ASSERT_GT(money.FindField("JCF"), 0);
    auto* warehouse = editor->Find<QComboBox>(QStringLiteral("库房组合框"));
    warehouse->clear();
    warehouse->addItem(QStringLiteral("配件仓"), QStringLiteral("8701"));
    warehouse->setCurrentIndex(0);
    // 2 × 15 and 1 × 5, with a check fee of 65: 100 in all.
    ui::Grid& lines = *editor->Find<ui::Grid>(QStringLiteral("高级表格配件"));
    const auto column = [&](const char* title) {
      for (int j = 0; j < lines.ColumnCount(); ++j)
        if (lines.Text(0, j) == QString::fromUtf8(title)) return j;
      ADD_FAILURE() << "no parts column " << title;
      return 1;
    };
    for (const auto& [row, part, code, quantity, price] :
         {std::tuple{1, "8605", "B8605", "2", "15"}, std::tuple{2, "8606", "B8606", "1", "5"}}) {
      if (lines.RowCount() <= row) lines.SetRowCount(row + 1);
      lines.SetText(row, column("编号"), QString::fromUtf8(code));
      lines.SetText(row, column("数量"), QString::fromUtf8(quantity));
      lines.SetText(row, column("单价"), QString::fromUtf8(price));
      lines.SetText(row, lines.ColumnCount() - 1, QString::fromUtf8(part));
    }
    money.SetFieldValue(money.FindField(c.charge_in_feedback ? "HJJE" : "JCF"),
                        c.charge_in_feedback ? "100" : "65");
    editor->RecalculateWorkOrderTotals();
    ASSERT_TRUE(editor->SaveWorkOrder())
        << (dialogs.ShownBoxes().empty() ? std::string() : dialogs.ShownBoxes().back().text.toStdString());
    EXPECT_EQ(stored(c.order, "HJJE"), 100);
    EXPECT_EQ(stored(c.order, "JCF"), 65);
    EXPECT_EQ(stored(c.order, "CLF"), 35);
    editor->Destroy();

    // The line's 删除 step, as the parts status list runs it on a line the editor wrote.
    const Row line = Session().data_service().SelectRow("select * from wxmx where DJID = '" +
                                                        std::string(c.order) + "' and PJID = '8605'");
    ASSERT_GT(line.GetID(), 0);
    EXPECT_EQ(LeadingNumber(line.Get("SL")), -2);
    EXPECT_EQ(LeadingNumber(line.Get("JE")), -30);
    dialogs.Message(kAnswerYes, QStringLiteral("您确定要删除选择的信息吗？"))
        .Message(kAnswerOk, QStringLiteral("删除成功！"));
    const std::optional<PartLineStepResult> step =
        RunPartLineStep("删除", LeadingInteger(c.order), std::to_string(line.GetID()), window_);
    ASSERT_TRUE(step.has_value());
    EXPECT_TRUE(step->deleted);
    EXPECT_EQ(dialogs.Pending(), 0);
    EXPECT_EQ(Line(std::to_string(line.GetID())).GetID(), 0);
    EXPECT_EQ(stored(c.order, "HJJE"), c.charged);
    EXPECT_EQ(stored(c.order, "JCF"), c.check_fee);
    EXPECT_EQ(stored(c.order, "YHHJ"), c.customer);
    EXPECT_EQ(stored(c.order, "CJHJ"), 0);
    EXPECT_EQ(stored(c.order, "CLF"), 5);

    // The editor, reopened on what is left, works out the same totals.
    editor = open_editor();
    ASSERT_NE(editor, nullptr);
    editor->RecalculateWorkOrderTotals();
    FieldPanel& reopened = c.charge_in_feedback ? editor->FootPanel() : editor->FinancePanel();
    const auto shown = [](FieldPanel& panel, const char* key) {
      return LeadingNumber(panel.GetFieldValue(panel.FindField(key)));
    };
    EXPECT_EQ(shown(reopened, "HJJE"), stored(c.order, "HJJE"));
    EXPECT_EQ(shown(reopened, "JCF"), stored(c.order, "JCF"));
    EXPECT_EQ(shown(editor->FinancePanel(), "YHHJ"), stored(c.order, "YHHJ"));
    EXPECT_EQ(shown(editor->FinancePanel(), "CJHJ"), stored(c.order, "CJHJ"));
    editor->Destroy();
  }
  Session().settings().SetShowChargeInFeedback("");
}

// A line the steps lent and wrote off keeps its warehouse, quantity and moved stock through the editor's
// saves, also when the order's 仓库 changes, while the editor's own line follows the new 仓库; a quantity
// typed over such a line is refused naming its row, and nothing is stored.
TEST_F(OrderPartsPanelTest, TheEditorKeepsTheStockOfALineTheStepsMoved) {
  SelectOrder("8828");
  ASSERT_TRUE(EditCell(Parts(), EntryRow(), 3, QStringLiteral("PP-N")));
  RunStep(EntryRow(), "保存");
  const std::string id = LineId(RowOfPart("8606"));
  dialogs.ModalWindow(QStringLiteral("货品物料过程确义"), [](ui::Window& window) {
    ASSERT_TRUE(Choose(&window, QStringLiteral("组合框2出库公司库"), QStringLiteral("配件仓")));
    ASSERT_TRUE(Click(&window, QStringLiteral("按钮确定")));
  });
  RunStep(RowOfPart("8606"), "出库");
  dialogs.ModalWindow(QStringLiteral("货品物料过程确义"),
                      [](ui::Window& window) { ASSERT_TRUE(Click(&window, QStringLiteral("按钮确定"))); });
  RunStep(RowOfPart("8606"), "核销");
  ASSERT_EQ(dialogs.Pending(), 0);
  ASSERT_EQ(Line(id).Get("TDWID"), "7");
  const auto written_off = [&] {
    const Row line = Line(id);
    return line.Get("KFID") + "/" + PlainDecimal(LeadingNumber(line.Get("SL"))) + "/" +
           PlainDecimal(LeadingNumber(line.Get("KCSL")));
  };
  ASSERT_EQ(written_off(), "8702/-1/-1");
  const auto stock = [](const char* warehouse, const char* part) {
    return LeadingNumber(Session()
                             .data_service()
                             .SelectRow(std::string("select Qty from pjkc where KFID = '") + warehouse +
                                        "' and PJID = '" + part + "'")
                             .Get("Qty"));
  };
  const double lent_stock = stock("8702", "8606");

  const auto open_editor = [] {
    OpenDocumentByKind("1", "8828", 0);
    return dynamic_cast<WorkOrderWindow*>(OpenWorkOrderEditor());
  };
  WorkOrderWindow* editor = open_editor();
  ASSERT_NE(editor, nullptr);
  ui::Grid& lines = *editor->Find<ui::Grid>(QStringLiteral("高级表格配件"));
  const auto column = [&](const char* title) {
    for (int j = 0; j < lines.ColumnCount(); ++j)
      if (lines.Text(0, j) == QString::fromUtf8(title)) return j;
    ADD_FAILURE() << "no parts column " << title;
    return 1;
  };
  const auto row_of = [&](const char* part) {
    for (int row = 1; row < lines.RowCount(); ++row)
      if (lines.Text(row, lines.ColumnCount() - 1) == QString::fromUtf8(part)) return row;
    return -1;
  };
  // The editor's own line: 1 × 15 of 电机 from the order's 仓库.
  const int own = lines.RowCount() - 1;
  lines.SetText(own, column("编号"), QStringLiteral("B8605"));
  lines.SetText(own, column("数量"), QStringLiteral("1"));
  lines.SetText(own, column("单价"), QStringLiteral("15"));
  lines.SetText(own, lines.ColumnCount() - 1, QStringLiteral("8605"));
  auto* warehouse = editor->Find<QComboBox>(QStringLiteral("库房组合框"));
  SelectComboItemById(Session().data_service(), "kfsj", *warehouse, "8701");
  ASSERT_EQ(warehouse->currentData().toString(), QStringLiteral("8701"));
  ASSERT_TRUE(editor->SaveWorkOrder())
      << (dialogs.ShownBoxes().empty() ? std::string() : dialogs.ShownBoxes().back().text.toStdString());
  EXPECT_EQ(stock("8701", "8605"), 9);
  EXPECT_EQ(written_off(), "8702/-1/-1");

  // The order's 仓库 changed: its own line moves there, the written-off line stays.
  SelectComboItemById(Session().data_service(), "kfsj", *warehouse, "8703");
  ASSERT_EQ(warehouse->currentData().toString(), QStringLiteral("8703"));
  ASSERT_TRUE(editor->SaveWorkOrder())
      << (dialogs.ShownBoxes().empty() ? std::string() : dialogs.ShownBoxes().back().text.toStdString());
  EXPECT_EQ(stock("8701", "8605"), 10);
  EXPECT_EQ(stock("8703", "8605"), -1);
  EXPECT_EQ(written_off(), "8702/-1/-1");
  EXPECT_EQ(stock("8702", "8606"), lent_stock);
  EXPECT_EQ(stock("8703", "8606"), 0);
  // The head's parts cost: both lines, as the editor shows them.
  EXPECT_EQ(
      LeadingNumber(Session().data_service().SelectRow("select CLF from wxsj where ID = 8828").Get("CLF")),
      20);

  // A quantity typed over the written-off line is refused naming its row.
  const int step_row = row_of("8606");
  ASSERT_GT(step_row, 0);
  lines.SetText(step_row, column("数量"), QStringLiteral("2"));
  dialogs.Message(kAnswerOk, QString::fromStdString(StepLineChangedText(step_row, "核销或已用")));
  EXPECT_FALSE(editor->SaveWorkOrder());
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(written_off(), "8702/-1/-1");
  EXPECT_EQ(stock("8702", "8606"), lent_stock);

  // The editor's 删除 of the written-off row is refused naming it: the row stays.
  lines.SetCurrentCell(step_row, column("数量"));
  dialogs.Message(kAnswerOk,
                  QString::fromStdString("第 " + std::to_string(step_row) +
                                         " 行的配件已核销或已用，只能由配件流程处理，不能在此删除！"));
  editor->OnRemovePartLine();
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(row_of("8606"), step_row);
  editor->Destroy();
}

// Another desk lends a panel line while the editor has the order open: the editor's save of a quantity
// typed on that row says another desk changed the order's parts (the operator did nothing wrong), and
// nothing is stored or moved.
TEST_F(OrderPartsPanelTest, TheEditorSaysAnotherDeskMovedALineItLoaded) {
  SelectOrder("8829");
  ASSERT_TRUE(EditCell(Parts(), EntryRow(), 3, QStringLiteral("PP-F")));
  RunStep(EntryRow(), "保存");
  const std::string id = LineId(RowOfPart("8604"));
  ASSERT_FALSE(id.empty());
  OpenDocumentByKind("1", "8829", 0);
  auto* editor = dynamic_cast<WorkOrderWindow*>(OpenWorkOrderEditor());
  ASSERT_NE(editor, nullptr);
  ui::Grid& lines = *editor->Find<ui::Grid>(QStringLiteral("高级表格配件"));
  int quantity = -1;
  for (int j = 0; j < lines.ColumnCount(); ++j)
    if (lines.Text(0, j) == QStringLiteral("数量")) quantity = j;
  ASSERT_GT(quantity, 0);

  // The other desk's loan, as its step writes the line.
  SeedCompanyDatabase({"update wxmx set TDWID = '4', S5 = '别台' where ID = '" + id + "'"});
  const auto stored = [&] {
    const Row line = Line(id);
    return line.Get("SL") + "/" + line.Get("XSL") + "/" + line.Get("KCSL") + "|" +
           Session()
               .data_service()
               .SelectRow("select Qty from pjkc where KFID = '8701' and PJID = '8604'")
               .Get("Qty");
  };
  const std::string before = stored();
  lines.SetText(1, quantity, QStringLiteral("1"));
  dialogs.Message(kAnswerOk, QString::fromUtf8(kPartLinesMovedText.data(), int(kPartLinesMovedText.size())));
  EXPECT_FALSE(editor->SaveWorkOrder());
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(stored(), before);
  editor->Destroy();
}

// One line of each state, as the steps leave it: a part and a price of its own (so that a total names the
// lines it counts), the steps that take it there after the editor typed it (state "") or the panel added
// it, whether it then adds its amount to its order, and what it moved in stock and where.
struct StepState {
  const char* mark;
  const char* part;
  const char* code;
  const char* price;
  std::vector<const char*> steps;
  bool adds;
  double moved;
  const char* warehouse;
  bool waits_for_shipment = false;  // typed ticked 需货运: charged as typed, its stock moved at its shipment
};
constexpr const char* kTableParts = "8610 and 8618";
// What one piece of each of them costs in 配件仓, where every line takes its pieces.
constexpr double kTablePartCost = 8;
const StepState kStepStates[] = {
    {"", "8610", "PP-S0", "3", {}, true, -1, "8701"},
    {"1", "8611", "PP-S1", "5", {}, false, 0, ""},
    {"2", "8612", "PP-S2", "7", {"入库"}, false, 0, ""},
    // Applied for, and its purchase stocked in (the arrival marks the line).
    {"3", "8613", "PP-S3", "11", {"入库"}, false, 0, ""},
    {"4", "8614", "PP-S4", "13", {"出库"}, false, 0, ""},
    {"5", "8615", "PP-S5", "17", {"出库", "退新"}, false, 0, ""},
    {"6", "8616", "PP-S6", "19", {"出库", "退旧"}, true, -1, "8702"},
    {"7", "8617", "PP-S7", "23", {"出库", "核销"}, true, -1, "8702"},
    {"", "8618", "PP-S8", "29", {}, true, 0, "8701", true},
};

// What an order goes through once its lines are made, one step after another as the table lists them.
enum class OrderStep {
  kEditorsSave,     // the editor's save of the order as shown, with a remark typed
  kPeersSave,       // a peer's billsave of the order as read back, and without each line the steps own
  kShipmentByHost,  // the host's billsendgoods
  kShipmentAtDesk,  // the desk's freight shipment of the lines ticked 需货运
  kAudit,           // the editor's 审核
  kBatchAudit,      // the same through 批量审核 (an order listed once it has a completion date)
  kUnauditByHost,   // the host's cancelaudit
  kUnauditAtDesk,   // the editor's 取消审核
  kDeleteByHost,    // the host's delbill
  kDeleteAtDesk,    // the desk's delete
};
const char* OrderStepName(OrderStep step) {
  static constexpr const char* kNames[] = {"the editor's save",   "a peer's save",       "billsendgoods",
                                           "the desk's shipment", "the audit",           "the batch audit",
                                           "cancelaudit",         "the desk's un-audit", "delbill",
                                           "the desk's delete"};
  return kNames[static_cast<int>(step)];
}

// An order holding a line in every state, made by the steps, out of warranty or under it, then taken
// through the saves, the shipment, the audit and its un-audit, and the delete in the order its row lists.
// Read back, each line adds what the table says for its order's payer and moved what it says. After every
// step each warehouse holds its opening plus what the lines of the order and of the stock documents its
// steps wrote say they moved, each line has moved what its state moves, and the head's parts total and
// shares are the sum of what the lines add. An audited order has posted once: its stock account the cost
// of every piece its lines fitted (a line waiting for its shipment at the cost recorded at its save; the
// shipment posts nothing), its receivables the order's total on its payer's balance; an un-audit takes
// exactly that back and moves nothing, and the audit again (the editor's or 批量审核) posts the same
// figures; a peer's save of an audited order posts it again as the desk's audit does. The saves, the audits
// and the un-audits keep every line's state, quantity, moved stock and payer; a peer's 200 means the
// order holds what it sent (as read, a remark changed, a line priced higher with the head's totals);
// neither save drops a line the steps own (the editor names its row, the host its ID), and the editor
// saves no more than the remark of an audited order. The shipment gives the line
// waiting for it its quantity and takes its piece once. The delete, at the desk or by the host (an
// audited order's audit taken back in the same batch), gives each warehouse back what the lines moved.
TEST_F(OrderPartsPanelTest, EveryLineStateThroughTheEditorsSaveAPeersSaveAndTheOrdersDelete) {
  using enum OrderStep;
  const struct {
    const char* order;
    std::vector<OrderStep> steps;
  } orders[] = {
      // Audited after its shipment, taken back at the desk and by the host, deleted at the desk unaudited.
      {"8831",
       {kEditorsSave, kPeersSave, kShipmentAtDesk, kShipmentAtDesk, kAudit, kUnauditAtDesk, kAudit,
        kUnauditByHost, kDeleteAtDesk}},
      {"8832",
       {kEditorsSave, kPeersSave, kShipmentByHost, kShipmentByHost, kAudit, kUnauditByHost, kBatchAudit,
        kDeleteByHost}},
      // Audited before its shipment: the line waiting for it is costed by the audit, and the shipment and
      // an audit after it post no second cost.
      {"8833",
       {kAudit, kUnauditByHost, kAudit, kEditorsSave, kPeersSave, kShipmentByHost, kShipmentByHost,
        kUnauditByHost, kAudit, kDeleteByHost}},
      {"8834",
       {kAudit, kUnauditAtDesk, kBatchAudit, kEditorsSave, kPeersSave, kShipmentAtDesk, kShipmentAtDesk,
        kUnauditAtDesk, kAudit, kDeleteAtDesk}},
  };
  DataService& data = Session().data_service();
  const auto value = [&](const std::string& sql) { return data.SelectRow(sql).Get("v"); };
  // What a save must keep of each line: its state, part, one quantity, payer, and the stock it moved with
  // the warehouse it moved it in.
  const auto kept = [](const std::vector<Row>& lines) {
    std::string text;
    for (const Row& line : lines) {
      const double moved = MovedStock(line);
      text += std::to_string(line.GetID()) + ":" + line.Get("TDWID") + "/" + line.Get("PJID") + "/" +
              PlainDecimal(PartLineQuantity(line)) + "/" + line.Get("ZT") + "/" + PlainDecimal(moved) +
              (IsZeroNumber(moved) ? std::string() : "@" + line.Get("KFID")) + " ";
    }
    return text;
  };
  // A stock map without the warehouses that hold none of a part: a row at nothing and no row are alike.
  const auto held = [](std::map<std::string, double> stock) {
    std::erase_if(stock, [](const auto& entry) { return IsZeroNumber(entry.second); });
    return stock;
  };
  // Every piece a line adds to its order cost what the parts cost in 配件仓.
  double fitted_cost = 0;
  for (const StepState& state : kStepStates)
    if (state.adds) fitted_cost += kTablePartCost;
  for (const auto& o : orders) {
    SCOPED_TRACE(o.order);
    const std::string order = o.order;
    const std::string payer =
        std::string(SettlementOfNewLine(value("select BX as v from wxsj where ID = '" + order + "'")));
    const std::map<std::string, double> opening = StockOf(kTableParts);
    const auto balance = [&] { return LeadingNumber(value("select YE as v from khsj where ID = 8302")); };
    const double opening_balance = balance();

    // The lines, each by its own steps.
    std::map<std::string, const StepState*> state_of;
    for (const StepState& state : kStepStates) {
      SCOPED_TRACE(std::string("state '") + state.mark + "'");
      const std::string line =
          *state.mark == '\0' ? TypeLineInEditor(order, state.part, state.price, state.waits_for_shipment)
                              : AddLineInPanel(order, state.code, state.price);
      ASSERT_GT(LeadingInteger(line), 0);
      for (const char* step : state.steps) {
        RunConfirmedStep(order, line, step);
        ASSERT_FALSE(HasFatalFailure());
      }
      if (std::string(state.mark) == "3")
        SeedCompanyDatabase({"update wxmx set TDWID = '3' where ID = " + line});
      state_of[line] = &state;
    }

    // Each line as the table says, and the head the sum of what they add.
    const std::vector<Row> made = OrderLines(order);
    ASSERT_EQ(made.size(), std::size(kStepStates));
    double parts = 0;
    for (const Row& line : made) {
      const StepState& state = *state_of.at(std::to_string(line.GetID()));
      SCOPED_TRACE(std::string("state '") + state.mark + "'");
      EXPECT_EQ(line.Get("TDWID"), state.mark);
      EXPECT_EQ(PartLineQuantity(line), 1);
      EXPECT_EQ(line.Get("ZT"), payer) << "a new line takes the payer of its order's warranty";
      const PartLineCharge charge = ChargeOfPartLine(line);
      EXPECT_EQ(charge.amount, state.adds ? LeadingNumber(state.price) : 0);
      EXPECT_EQ(charge.manufacturer, payer == kManufacturerSettlesText);
      EXPECT_EQ(line.Get("PJID"), state.part);
      EXPECT_EQ(MovedStock(line), state.moved);
      if (*state.warehouse != '\0') EXPECT_EQ(line.Get("KFID"), state.warehouse);
      EXPECT_EQ(PartLineWaitsForShipment(line), state.waits_for_shipment);
      parts += charge.amount;
    }
    EXPECT_EQ(parts, 3 + 19 + 23 + 29);
    const std::map<std::string, double> stock_made = StockOf(kTableParts);

    // The order's postings as stored, one text a row.
    const auto postings = [&] {
      const RowSet rows = data.SelectRows("select ZHID, DWID, JE from djfygl where DJID = '" + order +
                                          "' order by ZHID, DWID, JE");
      std::vector<std::string> list;
      for (int i = 1; i <= rows.GetCount(); ++i) {
        const Row row = rows.GetItem(i);
        list.push_back(row.Get("ZHID") + "/" + row.Get("DWID") + "/" +
                       PlainDecimal(LeadingNumber(row.Get("JE"))));
      }
      return list;
    };
    std::vector<std::string> audit_postings;  // what the first audit posted
    // What holds after every step.
    const auto check = [&](const char* path) {
      SCOPED_TRACE(path);
      // Every warehouse holds its opening and what the lines say they moved: the order's own and those of
      // the stock documents its steps wrote (a loan, a given-back part, an old-part intake).
      std::map<std::string, double> expected = opening;
      const RowSet moved = data.SelectRows(
          "select KFID, PJID, KCSL from wxmx where PJID between " + std::string(kTableParts) +
          " and (DJID = '" + order + "' or DJID in (select ID from wxsj where GDID = '" + order + "'))");
      for (int i = 1; i <= moved.GetCount(); ++i)
        expected[moved.GetItem(i).Get("KFID") + "/" + moved.GetItem(i).Get("PJID")] +=
            MovedStock(moved.GetItem(i));
      EXPECT_EQ(held(StockOf(kTableParts)), held(expected));
      const Row head =
          data.SelectRow("select ID, SH, HJJE, CLF, YHHJ, CJHJ from wxsj where ID = '" + order + "'");
      const std::vector<Row> lines = OrderLines(order);
      double cost = 0;
      if (head.GetID() > 0) {
        const PartLinesTotals totals = TotalsOfPartLines(lines);
        EXPECT_DOUBLE_EQ(totals.parts, parts);
        EXPECT_DOUBLE_EQ(LeadingNumber(head.Get("CLF")), totals.parts);
        EXPECT_DOUBLE_EQ(LeadingNumber(head.Get("YHHJ")), totals.customer);
        EXPECT_DOUBLE_EQ(LeadingNumber(head.Get("CJHJ")), totals.manufacturer);
        bool waiting = false;
        for (const Row& line : lines) {
          EXPECT_EQ(MovedStock(line), StockMovedInState(line)) << "line " << line.GetID();
          cost += PartLineCost(line);
          waiting = waiting || PartLineWaitsForShipment(line);
        }
        // A line still waiting for its shipment has not left stock: its piece is costed once it leaves.
        EXPECT_DOUBLE_EQ(cost, fitted_cost - (waiting ? kTablePartCost : 0))
            << "each piece that left at the cost it recorded";
      }
      const std::vector<std::string> posted = postings();
      EXPECT_EQ(value("select count(*) as v from sfkmx where DJID = '" + order + "'"), "0");
      if (head.Get("SH") != "3") {
        EXPECT_EQ(posted, std::vector<std::string>()) << "nothing posted for an order not audited";
        EXPECT_DOUBLE_EQ(balance(), opening_balance);
        return;
      }
      double receivable = 0;
      double stock_posted = 0;
      std::vector<std::string> money_posted;  // all but the stock account's
      for (const std::string& row : posted) {
        const double amount = LeadingNumber(row.substr(row.rfind('/') + 1));
        if (row.starts_with(std::string(kReceivablesAccount) + "/")) receivable += amount;
        if (row.starts_with(std::string(kStockGoodsAccount) + "/"))
          stock_posted += amount;
        else
          money_posted.push_back(row);
      }
      // The audit costs what has left; a shipment after it posts what leaves then.
      EXPECT_DOUBLE_EQ(stock_posted, -cost) << "the cost of what left, posted once";
      EXPECT_DOUBLE_EQ(receivable, LeadingNumber(head.Get("HJJE")));
      EXPECT_DOUBLE_EQ(receivable, parts);
      EXPECT_DOUBLE_EQ(balance(), opening_balance + receivable);
      if (audit_postings.empty()) audit_postings = money_posted;
      EXPECT_EQ(money_posted, audit_postings) << "every audit posts the same figures";
    };
    check("the steps");

    const auto documents = [&] {
      auto service = std::make_unique<DocumentService>(Session().data_client());
      service->SetOperator({Session().staff_id, Session().staff_name, Session().store_id});
      return service;
    };
    const auto peer = [&](std::string request) {
      JsonObject reply;
      reply.Parse(Session().data_client().Request(request));
      return reply.GetValue("code") + " " + reply.GetValue("message");
    };
    int shipments = 0;
    for (const OrderStep step : o.steps) {
      SCOPED_TRACE(OrderStepName(step));
      const std::string lines_before = kept(OrderLines(order));
      const std::map<std::string, double> stock_before = StockOf(kTableParts);
      const bool audited = value("select SH as v from wxsj where ID = '" + order + "'") == "3";
      switch (step) {
        case kEditorsSave: {
          WorkOrderWindow* editor = OpenEditor(order);
          ASSERT_NE(editor, nullptr);
          ui::Grid& lines = *editor->Find<ui::Grid>(QStringLiteral("高级表格配件"));
          // Dropping a row the steps own (every one but the typed and the unapplied) is refused naming
          // the row; the row stays.
          int refused = 0;
          for (int row = 1; row < lines.RowCount(); ++row) {
            const std::string id = lines.RowKey(row).toStdString();
            if (id.empty() || !state_of.contains(id)) continue;
            const Row line = Line(id);
            if (SaveMayDropLine(line)) continue;
            lines.SetCurrentCell(row, ColumnTitled(lines, "数量"));
            dialogs.Message(kAnswerOk, QString::fromStdString(StepLineDroppedText(line, row)));
            editor->OnRemovePartLine();
            EXPECT_EQ(dialogs.Pending(), 0) << id;
            EXPECT_EQ(lines.RowKey(row).toStdString(), id);
            ++refused;
          }
          EXPECT_EQ(refused, 6);
          editor->Find<QPlainTextEdit>(QStringLiteral("编辑框备注"))->setPlainText(QStringLiteral("全程"));
          if (audited)
            dialogs.Message(kAnswerOk, QStringLiteral("数据保存成功！ 已审核单据只能保存[备注] 栏。"));
          EXPECT_EQ(editor->SaveWorkOrder(), !audited)
              << (dialogs.ShownBoxes().empty() ? std::string()
                                               : dialogs.ShownBoxes().back().text.toStdString());
          EXPECT_EQ(dialogs.Pending(), 0);
          editor->Destroy();
          EXPECT_EQ(value("select BZ as v from wxsj where ID = '" + order + "'"), "全程");
          break;
        }
        case kPeersSave: {
          // The order as read back, in the peer's form (an outgoing order stores its amounts and quantities
          // negative; a figure is its number, an empty quantity nothing), leaving out the line `left_out`,
          // with the remark `remark`, or with the line `raised` priced one more and the head's totals as the
          // peer forms them from its lines. It sends no options: the host saves and posts the order by its
          // kind's layout, as the desk does.
          const auto peer_form = [](const std::string& stored) {
            return IsZeroNumber(LeadingNumber(stored)) ? std::string() : PlainDecimal(-LeadingNumber(stored));
          };
          const auto as_read = [&](const std::string& left_out, const std::string& remark = {},
                                   const std::string& raised = {}) {
            Row head = data.SelectRow("select * from wxsj where ID = '" + order + "'");
            if (!remark.empty()) head.Set("BZ", remark);
            if (!raised.empty()) {
              for (const char* column : {"CLF", "HJJE", payer == kManufacturerSettlesText ? "CJHJ" : "YHHJ"})
                head.Set(column, PlainDecimal(LeadingNumber(head.Get(column)) + 1));
            }
            JsonObject h;
            h.Init();
            for (const char* column :
                 {"ID", "BH", "KID", "KFID", "SH", "BX", "DWID", "KHXM", "BZ", "ZHID", "JSDWID"})
              h.SetText(column, head.Get(column));
            for (const char* column : {"HJJE", "JCF", "YHHJ", "CJHJ", "CLF", "YHJS", "BCJS", "YHJE"})
              h.SetText(column, PlainDecimal(LeadingNumber(head.Get(column))));
            std::string list;
            for (const Row& line : OrderLines(order)) {
              if (std::to_string(line.GetID()) == left_out) continue;
              JsonObject item;
              item.Init();
              item.SetText("ID", std::to_string(line.GetID()));
              item.SetText("PJID", line.Get("PJID"));
              item.SetText("SL", peer_form(line.Get("SL")));
              item.SetText("XSL", peer_form(line.Get("XSL")));
              const double more = std::to_string(line.GetID()) == raised ? 1 : 0;
              item.SetText("DJ", PlainDecimal(LeadingNumber(line.Get("DJ")) + more));
              item.SetText("JE", PlainDecimal(LeadingNumber(peer_form(line.Get("JE"))) + more));
              item.SetText("ZT", line.Get("ZT"));
              list += (list.empty() ? "" : ",") + item.ToJson();
            }
            return "sign=billsave&sql={\"H\":" + h.ToJson() + ",\"pjlist\":[" + list + "]}";
          };
          // As read, with its remark changed, and with the typed line priced one more (an audited order
          // posts its money again): the order holds what the peer sent.
          std::string typed;
          for (const auto& [id, state] : state_of)
            if (*state->mark == '\0' && !state->waits_for_shipment) typed = id;
          for (const auto& [remark, raised] :
               {std::pair<std::string, std::string>{"", ""}, {"对端备注", ""}, {"", typed}}) {
            const std::string sent = as_read("", remark, raised);
            EXPECT_EQ(peer(sent), "200 ") << remark << raised;
            EXPECT_EQ(as_read(""), sent) << "the order holds what the peer sent " << remark << raised;
          }
          parts += 1;
          audit_postings.clear();
          for (const Row& line : OrderLines(order)) {
            if (SaveMayDropLine(line)) continue;
            EXPECT_EQ(peer(as_read(std::to_string(line.GetID()))), "300 " + StepLineDroppedText(line, 0));
          }
          break;
        }
        case kShipmentByHost:
        case kShipmentAtDesk: {
          // The line waiting for its shipment takes its one quantity and its piece leaves 配件仓 once, at
          // the cost it recorded; nothing else moves. Shipped again, nothing moves twice.
          std::string waiting;
          for (const auto& [id, state] : state_of)
            if (state->waits_for_shipment) waiting = id;
          std::map<std::string, double> shipped_stock = stock_before;
          if (++shipments == 1) shipped_stock["8701/8618"] -= 1;
          if (step == kShipmentAtDesk) {
            const RowSet listed = data.SelectRows(
                "select wxmx.ID as mxid, PJID as pjid, XSL, SL as mxsl, TYDID, wxmx.KFID as mxkfid, "
                "TDWID as mxtdwid, ifnull(KCSL,'') as mxkcsl, ifnull(CBDJ,'') as mxcbdj, wxmx.KID as mxkid "
                "from wxmx join wxsj on wxsj.ID = wxmx.DJID where DJID = '" +
                order + "' and " + AwaitsShipmentSql("wxsj", "wxmx"));
            EXPECT_EQ(
                SaveShipment(*documents(), listed, {}, SaveBatch(), {.document_id = order, .posts = true}),
                "");
          } else {
            EXPECT_EQ(peer("sign=billsendgoods&sql={\"H\":{\"ID\":\"" + order + "\"}}"), "200 ");
          }
          const Row line = Line(waiting);
          EXPECT_EQ(PlainDecimal(LeadingNumber(line.Get("SL"))) + "/" + PlainDecimal(MovedStock(line)) + "@" +
                        line.Get("KFID") + " " + PlainDecimal(LeadingNumber(line.Get("CBDJ"))),
                    "-1/-1@8701 8");
          EXPECT_DOUBLE_EQ(ChargeOfPartLine(line).amount, 29) << "its charge stands";
          EXPECT_EQ(StockOf(kTableParts), shipped_stock);
          break;
        }
        case kAudit: {
          WorkOrderWindow* editor = OpenEditor(order);
          ASSERT_NE(editor, nullptr);
          editor->FootPanel().SetFieldValue(editor->FootPanel().FindField("WGRQ"), "2031-06-15 10:00");
          const std::size_t boxes = dialogs.ShownBoxes().size();
          editor->OnAuditSelected();
          EXPECT_EQ(dialogs.ShownBoxes().size(), boxes)
              << (dialogs.ShownBoxes().empty() ? std::string()
                                               : dialogs.ShownBoxes().back().text.toStdString());
          editor->Destroy();
          EXPECT_EQ(value("select SH as v from wxsj where ID = '" + order + "'"), "3");
          break;
        }
        case kBatchAudit: {
          // The order ticked as the list shows it, with the company's cash account chosen.
          EXPECT_EQ(BatchAuditAsListed(order, {.account = 8401}), "");
          EXPECT_EQ(value("select SH as v from wxsj where ID = '" + order + "'"), "3");
          break;
        }
        case kUnauditByHost:
          EXPECT_EQ(peer("sign=cancelaudit&sql=" + order), "200 ");
          EXPECT_EQ(value("select SH as v from wxsj where ID = '" + order + "'"), "1");
          break;
        case kUnauditAtDesk: {
          WorkOrderWindow* editor = OpenEditor(order);
          ASSERT_NE(editor, nullptr);
          dialogs.Message(kAnswerYes);
          editor->OnCancelAuditSelected();
          EXPECT_EQ(dialogs.Pending(), 0);
          editor->Destroy();
          EXPECT_EQ(value("select SH as v from wxsj where ID = '" + order + "'"), "1");
          break;
        }
        case kDeleteByHost:
        case kDeleteAtDesk: {
          // An order its shipment recorded as shipped (billsendgoods here; the desk's steps above ship its
          // lines without the freight dialog) is not deleted: its shipped piece would come back.
          if (value("select count(*) as v from wxhy where DJID = '" + order + "'") != "0") {
            const std::string refusal =
                ShippedOrderDeleteText(value("select FJPH as v from wxsj where ID = '" + order + "'"));
            if (step == kDeleteByHost) {
              EXPECT_EQ(peer("sign=delbill&sql=" + order), "300 " + refusal);
            } else {
              std::vector<std::string> statements;
              EXPECT_EQ(DeleteDocument(*documents(), order, statements), refusal);
            }
            EXPECT_EQ(kept(OrderLines(order)), lines_before) << "no line changed";
            EXPECT_EQ(StockOf(kTableParts), stock_before) << "no stock moved";
            break;
          }
          // The delete gives each warehouse back what the lines moved there, and no more.
          std::map<std::string, double> expected = stock_before;
          for (const Row& line : OrderLines(order)) {
            if (!IsZeroNumber(MovedStock(line)))
              expected[line.Get("KFID") + "/" + line.Get("PJID")] -= MovedStock(line);
          }
          if (step == kDeleteByHost) {
            EXPECT_EQ(peer("sign=delbill&sql=" + order), "200 ");
          } else {
            std::vector<std::string> statements;
            EXPECT_EQ(DeleteDocument(*documents(), order, statements), "");
          }
          EXPECT_EQ(value("select count(*) as v from wxsj where ID = '" + order + "'"), "0");
          EXPECT_EQ(StockOf(kTableParts), expected);
          // As the table says: the typed piece back in 配件仓, the fitted ones in the technician's
          // warehouse.
          for (const StepState& state : kStepStates) {
            const std::string where =
                std::string(*state.warehouse ? state.warehouse : "8701") + "/" + state.part;
            EXPECT_EQ(expected[where] - stock_made.at(where), -state.moved) << where;
          }
          break;
        }
      }
      if (step != kShipmentByHost && step != kShipmentAtDesk && step != kDeleteByHost &&
          step != kDeleteAtDesk) {
        EXPECT_EQ(kept(OrderLines(order)), lines_before) << "no line changed";
        EXPECT_EQ(StockOf(kTableParts), stock_before) << "no stock moved";
      }
      check(OrderStepName(step));
    }
  }
}

// 退新 hands the new part back: the technician's warehouse gives it up and 配件仓 takes it in. A line
// typed in the editor took its piece out of 配件仓 when the order was saved; its loan gave that piece back
// (one piece went to the technician), so the line keeps no stock movement: the order's delete then gives
// back nothing more.
TEST_F(OrderPartsPanelTest, ANewPartGivenBackGoesBackInAndItsLineKeepsNoStock) {
  const struct {
    const char* what;
    bool typed;
    const char* part;
  } cases[] = {{"typed in the editor", true, "8620"}, {"added in the panel", false, "8621"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string store = std::string("8701/") + c.part, staff = std::string("8702/") + c.part;
    std::map<std::string, double> start = StockOf("8620 and 8621");
    const std::string line =
        c.typed ? TypeLineInEditor("8835", c.part, "9") : AddLineInPanel("8835", "PP-U", "9");
    ASSERT_GT(LeadingInteger(line), 0);
    EXPECT_EQ(StockOf("8620 and 8621")[store], start[store] - (c.typed ? 1 : 0));
    RunConfirmedStep("8835", line, "出库");
    ASSERT_FALSE(HasFatalFailure());
    std::map<std::string, double> lent = StockOf("8620 and 8621");
    EXPECT_EQ(lent[store], start[store] - 1) << "one piece left for the technician";
    EXPECT_EQ(lent[staff], start[staff] + 1);
    RunConfirmedStep("8835", line, "退新");
    ASSERT_FALSE(HasFatalFailure());
    std::map<std::string, double> returned = StockOf("8620 and 8621");
    EXPECT_EQ(returned[store], start[store]) << "every piece the line took is back in 配件仓";
    EXPECT_EQ(returned[staff], start[staff]) << "the technician gave the lent piece up";
    const Row stored = Line(line);
    EXPECT_EQ(stored.Get("TDWID"), "5");
    EXPECT_EQ(MovedStock(stored), 0);
    EXPECT_EQ(ChargeOfPartLine(stored).amount, 0);
  }
  const std::map<std::string, double> before = StockOf("8620 and 8621");
  DocumentService documents(Session().data_client());
  documents.SetOperator({Session().staff_id, Session().staff_name, Session().store_id});
  std::vector<std::string> statements;
  ASSERT_EQ(DeleteDocument(documents, "8835", statements), "");
  EXPECT_EQ(StockOf("8620 and 8621"), before);
}

// What the editor's saves record, move and post of a line, read back from the stored rows.
class EditorPartLineRuleTest : public OrderPartsPanelTest {
 protected:
  // Opens the editor on the order, sets the text of its first parts row's column titled `title` and saves
  // it.
  void EditFirstRowAndSave(const std::string& order, const char* title, const char* text) {
    WorkOrderWindow* editor = OpenEditor(order);
    ASSERT_NE(editor, nullptr);
    ui::Grid& lines = *editor->Find<ui::Grid>(QStringLiteral("高级表格配件"));
    ASSERT_GT(lines.RowCount(), 1);
    lines.SetText(1, ColumnTitled(lines, title), QString::fromUtf8(text));
    editor->RecalculateWorkOrderTotals();
    EXPECT_TRUE(editor->SaveWorkOrder())
        << (dialogs.ShownBoxes().empty() ? std::string() : dialogs.ShownBoxes().back().text.toStdString());
    editor->Destroy();
  }
  // The order's kind stored with its options changed as `change` says, while the returned guard lives
  // (a failed test leaves the kind as it was for the next).
  struct KindOptions {
    std::string row;
    ~KindOptions() {
      if (!row.empty()) SeedCompanyDatabase({"delete from sysinfo where ID = " + row});
    }
  };
  std::unique_ptr<KindOptions> SeedKindOptions(const std::function<void(JsonObject&)>& change,
                                               const std::string& code = "wxsj") {
    JsonObject layout;
    EXPECT_TRUE(ParseLayoutText(Session().layouts().GetLayoutText(code), layout));
    change(layout);
    SeedCompanyDatabase({"insert into sysinfo (BH, MC, SZ) values ('" + code + "', '选项', '" +
                         EscapeSqlText(layout.ToJson()) + "')"});
    auto guard = std::make_unique<KindOptions>();
    guard->row = Session()
                     .data_service()
                     .SelectRow("select max(ID) as v from sysinfo where BH = '" + code + "'")
                     .Get("v");
    return guard;
  }
  std::string ShipPendingParts(const std::string& order) {
    std::string request = "sign=billsendgoods&sql={\"H\":{\"ID\":\"" + order + "\"}}";
    JsonObject reply;
    reply.Parse(Session().data_client().Request(request));
    return reply.GetValue("code") + " " + reply.GetValue("message");
  }
  double StockOfPart(const std::string& part) {
    return LeadingNumber(Session()
                             .data_service()
                             .SelectRow("select Qty from pjkc where KFID = 8701 and PJID = " + part)
                             .Get("Qty"));
  }
  // A line's quantities, what it moved and its cost: "SL/XSL/KCSL CBDJ".
  std::string Figures(const std::string& line) {
    const Row row = Line(line);
    return PlainDecimal(LeadingNumber(row.Get("SL"))) + "/" + PlainDecimal(LeadingNumber(row.Get("XSL"))) +
           "/" + PlainDecimal(MovedStock(row)) + " " + PlainDecimal(LeadingNumber(row.Get("CBDJ")));
  }
};

// A line's cost is recorded once, when its pieces leave the warehouse: a later save that moves none of
// them keeps it whatever the warehouse's price has become since; one that takes more records today's;
// a part the warehouse holds no row for leaves at the line's price, as billsave records it.
TEST_F(EditorPartLineRuleTest, ASaveRecordsALinesCostOnlyWhenItsPiecesLeave) {
  const struct {
    const char* order;
    const char* part;
    const char* price;  // typed
    const char* title;  // the column changed afterwards, once the warehouse's price moved to 60
    const char* text;
    const char* figures;  // SL/XSL/KCSL CBDJ
  } cases[] = {
      {"8841", "8640", "80", "结算类型", "厂家结算", "-1/0/-1 50"},
      {"8842", "8641", "80", "数量", "2", "-2/0/-2 60"},
      {"8843", "8644", "70", "结算类型", "厂家结算", "-1/0/-1 70"},
  };
  // A kind that lets stock go below nothing, so that a part no warehouse holds may be typed.
  const auto options = SeedKindOptions([](JsonObject& layout) {
    layout.SetJson(LayoutPath({"B", "zs"}), "0");
  });
  for (const auto& c : cases) {
    SCOPED_TRACE(c.order);
    const std::string line = TypeLineInEditor(c.order, c.part, c.price);
    ASSERT_GT(LeadingInteger(line), 0);
    SeedCompanyDatabase({std::string("update pjkc set Price = 60 where PJID = ") + c.part});
    EditFirstRowAndSave(c.order, c.title, c.text);
    EXPECT_EQ(Figures(line), c.figures);
  }
}

// 审核 in the editor posts the cost of the lines as the save stored them: a line the steps wrote off at
// the cost its loan recorded, and a typed line at the cost its pieces left at, not today's price.
TEST_F(EditorPartLineRuleTest, TheEditorsAuditCostsTheLinesAsStoredAfterItsSave) {
  const std::string order = "8845";
  const std::string written_off = AddLineInPanel(order, "PP-C2", "12");
  ASSERT_GT(LeadingInteger(written_off), 0);
  RunConfirmedStep(order, written_off, "出库");
  RunConfirmedStep(order, written_off, "核销");
  ASSERT_EQ(Line(written_off).Get("TDWID"), "7");
  const std::string typed = TypeLineInEditor(order, "8643", "15");
  ASSERT_GT(LeadingInteger(typed), 0);
  SeedCompanyDatabase({"update pjkc set Price = 20 where PJID in (8642, 8643)"});

  WorkOrderWindow* editor = OpenEditor(order);
  ASSERT_NE(editor, nullptr);
  ui::Grid& lines = *editor->Find<ui::Grid>(QStringLiteral("高级表格配件"));
  int typed_row = 0;
  for (int row = 1; row < lines.RowCount(); ++row) {
    if (lines.RowKey(row).toStdString() == typed) typed_row = row;
  }
  ASSERT_GT(typed_row, 0);
  lines.SetText(typed_row, ColumnTitled(lines, "单价"), QStringLiteral("16"));
  editor->RecalculateWorkOrderTotals();
  editor->OnAuditSelected();
  EXPECT_EQ(dialogs.Pending(), 0);
  editor->Destroy();

  const Row head = Session().data_service().SelectRow("select SH from wxsj where ID = " + order);
  ASSERT_EQ(head.Get("SH"), "3") << (dialogs.ShownBoxes().empty()
                                         ? std::string()
                                         : dialogs.ShownBoxes().back().text.toStdString());
  EXPECT_EQ(Session()
                .data_service()
                .SelectRow("select round(sum(JE), 2) as v from djfygl where DJID = '" + order +
                           "' and ZHID = '" + std::string(kStockGoodsAccount) + "'")
                .Get("v"),
            "-16.00")
      << "the written-off piece and the typed one, each at the 8 its pieces left at";
}

// The editor forms the charge and its shares as billsave does, from the fees it stores: a fee without a
// name is stored in the summary and in QTF, so it is charged to its payer; one below nothing is stored
// in QTF and charges nothing.
TEST_F(EditorPartLineRuleTest, TheChargeAndItsSharesCountEveryFeeTheSaveStores) {
  struct Fee {
    const char* name;
    const char* amount;
    const char* payer;
  };
  const struct {
    const char* order;
    std::vector<Fee> fees;
    const char* money;  // QTF/HJJE/YHHJ/CJHJ
  } cases[] = {
      {"8846", {{"", "50", "用户结算"}}, "50/50/50/0"},
      {"8847", {{"", "30", "厂家结算"}, {"运费", "20", "用户结算"}}, "50/50/20/30"},
      {"8848", {{"优惠", "-5", "用户结算"}, {"运费", "20", "用户结算"}}, "15/20/20/0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.order);
    WorkOrderWindow* editor = OpenEditor(c.order);
    ASSERT_NE(editor, nullptr);
    ui::Grid& fees = *editor->Find<ui::Grid>(QStringLiteral("高级表格其它费"));
    for (std::size_t i = 0; i < c.fees.size(); ++i) {
      const int row = int(i) + 1;
      if (fees.RowCount() <= row) fees.SetRowCount(row + 1);
      fees.SetText(row, 1, QString::fromUtf8(c.fees[i].name));
      fees.SetText(row, 2, QString::fromUtf8(c.fees[i].amount));
      fees.SetText(row, 3, QString::fromUtf8(c.fees[i].payer));
    }
    editor->RecalculateWorkOrderTotals();
    EXPECT_TRUE(editor->SaveWorkOrder())
        << (dialogs.ShownBoxes().empty() ? std::string() : dialogs.ShownBoxes().back().text.toStdString());
    editor->Destroy();
    const Row head = Session().data_service().SelectRow("select QTF, HJJE, YHHJ, CJHJ from wxsj where ID = " +
                                                        std::string(c.order));
    std::string money;
    for (const char* key : {"QTF", "HJJE", "YHHJ", "CJHJ"})
      money += (money.empty() ? "" : "/") + PlainDecimal(LeadingNumber(head.Get(key)));
    EXPECT_EQ(money, c.money);
  }
}

// What waits for a shipment is one definition, over both kinds (one that moves stock at its save, one
// that ships later) and both shipments (the desk's, billsendgoods): the desk's list and the rule read the
// same lines (in a kind that ships later every typed line, ticked 需货运 or not; else the ticked ones),
// the shipment ships exactly them, each piece leaves stock once, and the stock account holds the cost of
// the pieces that left, however the audit and the shipment fell. A shipped line keeps what it shipped:
// raising its quantity is refused naming it and the waybill, and nothing moves.
TEST_F(EditorPartLineRuleTest, WhatWaitsIsListedShippedAndCostedAlikeByTheDeskAndTheHost) {
  const struct {
    const char* order;
    const char* post_stock;  // option iq
    bool at_desk;
  } cases[] = {{"8851", "1", true}, {"8852", "1", false}, {"8853", "0", true}, {"8854", "0", false}};
  DataService& data = Session().data_service();
  const auto documents = [&] {
    auto service = std::make_unique<DocumentService>(Session().data_client());
    service->SetOperator({Session().staff_id, Session().staff_name, Session().store_id});
    return service;
  };
  const auto peer = [&](std::string request) {
    JsonObject reply;
    reply.Parse(Session().data_client().Request(request));
    return reply.GetValue("code") + " " + reply.GetValue("message");
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.order) + (c.at_desk ? " at the desk" : " by billsendgoods") + ", iq " +
                 c.post_stock);
    const std::string order = c.order;
    // The kind's layout shows 需货运, so that a line may be ticked.
    const auto options = SeedKindOptions([&](JsonObject& layout) {
      layout.SetJson(LayoutPath({"B", "iq"}), c.post_stock);
      layout.SetJson(LayoutPath({"R", "XHY"}), "{c:\"需货运\",w:60,e:1}");
    });
    const std::map<std::string, double> opening = StockOf("8646 and 8649");
    const std::string unticked = TypeLineInEditor(order, "8646", "20");
    const std::string ticked = TypeLineInEditor(order, "8647", "30", true);
    const std::string request = AddLineInPanel(order, "PP-C8", "12");
    const std::string written_off = AddLineInPanel(order, "PP-C9", "15");
    for (const std::string& line : {unticked, ticked, request, written_off})
      ASSERT_GT(LeadingInteger(line), 0);
    RunConfirmedStep(order, written_off, "出库");
    RunConfirmedStep(order, written_off, "核销");
    ASSERT_FALSE(HasFatalFailure());
    std::set<std::string> waits{ticked};
    if (std::string(c.post_stock) == "0") waits.insert(unticked);

    WorkOrderWindow* editor = OpenEditor(order);
    ASSERT_NE(editor, nullptr);
    editor->OnAuditSelected();
    EXPECT_EQ(dialogs.Pending(), 0);
    editor->Destroy();
    ASSERT_EQ(data.SelectRow("select SH from wxsj where ID = " + order).Get("SH"), "3");

    // What the desk lists, what the rule reads of the stored order, and what the kind says wait.
    const auto listed = [&] {
      return data.SelectRows(
          "select wxmx.ID as mxid, PJID as pjid, XSL, SL as mxsl, TYDID, wxmx.KFID as mxkfid, TDWID as "
          "mxtdwid, "
          "ifnull(KCSL,'') as mxkcsl, ifnull(CBDJ,'') as mxcbdj, wxmx.KID as mxkid from wxmx join wxsj on "
          "wxsj.ID = wxmx.DJID where DJID = '" +
          order + "' and " + AwaitsShipmentSql("wxsj", "wxmx"));
    };
    const auto ids = [](const RowSet& rows, const char* column) {
      std::set<std::string> set;
      for (int i = 1; i <= rows.GetCount(); ++i) set.insert(rows.GetItem(i).Get(column));
      return set;
    };
    const auto awaiting = [&] {
      const Row head = data.SelectRow("select * from wxsj where ID = " + order);
      std::set<std::string> set;
      for (const Row& line : OrderLines(order))
        if (PiecesAwaitingShipment(head, line) > 0) set.insert(std::to_string(line.GetID()));
      return set;
    };
    EXPECT_EQ(ids(listed(), "mxid"), waits) << "the desk lists what waits";
    EXPECT_EQ(awaiting(), waits) << "the rule reads the same lines";
    // Stock equals what the lines say they moved; the stock account the cost of what left.
    const auto check = [&](const char* when) {
      SCOPED_TRACE(when);
      std::map<std::string, double> expected = opening;
      const RowSet moved =
          data.SelectRows("select KFID, PJID, KCSL from wxmx where PJID between 8646 and 8649 and (DJID = '" +
                          order + "' or DJID in (select ID from wxsj where GDID = '" + order + "'))");
      for (int i = 1; i <= moved.GetCount(); ++i)
        expected[moved.GetItem(i).Get("KFID") + "/" + moved.GetItem(i).Get("PJID")] +=
            MovedStock(moved.GetItem(i));
      std::erase_if(expected, [](const auto& entry) { return IsZeroNumber(entry.second); });
      std::map<std::string, double> stock = StockOf("8646 and 8649");
      std::erase_if(stock, [](const auto& entry) { return IsZeroNumber(entry.second); });
      EXPECT_EQ(stock, expected);
      double left = 0;
      for (const Row& line : OrderLines(order)) left += PartLineCost(line);
      const std::string posted =
          data.SelectRow("select round(ifnull(sum(JE), 0), 2) as v from djfygl where DJID = '" + order +
                         "' and ZHID = '" + std::string(kStockGoodsAccount) + "'")
              .Get("v");
      EXPECT_EQ(posted, FormatFixed(-left, 2));
      return left;
    };
    // Before the shipment: the written-off piece, and the unticked one where the save took it.
    EXPECT_DOUBLE_EQ(check("audited"), 8 * (waits.contains(unticked) ? 1 : 2));

    const std::map<std::string, double> before = StockOf("8646 and 8649");
    for (int shipment = 1; shipment <= 2; ++shipment) {
      if (c.at_desk) {
        EXPECT_EQ(
            SaveShipment(*documents(), listed(), {}, SaveBatch(), {.document_id = order, .posts = true}), "");
      } else {
        EXPECT_EQ(peer("sign=billsendgoods&sql={\"H\":{\"ID\":\"" + order + "\"}}"), "200 ");
      }
    }
    // Each waiting line shipped once, in the shipped form; nothing else moved.
    std::map<std::string, double> shipped_stock = before;
    for (const std::string& line : waits) {
      const Row row = Line(line);
      shipped_stock["8701/" + row.Get("PJID")] -= 1;
      EXPECT_EQ(PlainDecimal(LeadingNumber(row.Get("SL"))) + "/" +
                    PlainDecimal(LeadingNumber(row.Get("XSL"))) + "/" + PlainDecimal(MovedStock(row)) + " " +
                    PlainDecimal(LeadingNumber(row.Get("CBDJ"))),
                "-1/-1/-1 8")
          << line;
      EXPECT_TRUE(PartLineShipped(row));
    }
    EXPECT_EQ(StockOf("8646 and 8649"), shipped_stock);
    EXPECT_EQ(Line(request).Get("TDWID"), "1") << "a request waits for its part, not for a shipment";
    EXPECT_EQ(awaiting(), std::set<std::string>());
    EXPECT_EQ(listed().GetCount(), 0);
    EXPECT_DOUBLE_EQ(check("shipped"), 8 * 3);

    // Un-audited, the shipped line's quantity raised: refused naming it and the waybill; nothing moves.
    EXPECT_EQ(peer("sign=cancelaudit&sql=" + order), "200 ");
    const std::string waybill = data.SelectRow("select FJPH from wxsj where ID = " + order).Get("FJPH");
    editor = OpenEditor(order);
    ASSERT_NE(editor, nullptr);
    ui::Grid& lines = *editor->Find<ui::Grid>(QStringLiteral("高级表格配件"));
    const int row = RowOfLine(lines, ticked);
    ASSERT_GT(row, 0);
    lines.SetText(row, ColumnTitled(lines, "数量"), QStringLiteral("2"));
    editor->RecalculateWorkOrderTotals();
    dialogs.Message(kAnswerOk, QString::fromStdString(ShippedLineChangedText(Line(ticked), row, waybill)));
    EXPECT_FALSE(editor->SaveWorkOrder());
    EXPECT_EQ(dialogs.Pending(), 0);
    editor->Destroy();
    EXPECT_EQ(StockOf("8646 and 8649"), shipped_stock) << "no piece given back";
    EXPECT_TRUE(PartLineShipped(Line(ticked)));
    // A peer's save that leaves the shipped line out, or adds a line that would wait on the shipped order,
    // is refused naming it; nothing moves.
    const Row stored_head = data.SelectRow("select ID, BH, KID, KFID from wxsj where ID = " + order);
    const std::string h =
        "{\"ID\":\"" + order + "\",\"BH\":\"" + stored_head.Get("BH") + "\",\"KID\":\"1\",\"KFID\":\"8701\"}";
    std::string others, all;
    int count = 0;
    for (const Row& line : OrderLines(order)) {
      const std::string item = "{\"ID\":\"" + std::to_string(line.GetID()) + "\"}";
      all += (all.empty() ? "" : ",") + item;
      ++count;
      if (std::to_string(line.GetID()) != ticked) others += (others.empty() ? "" : ",") + item;
    }
    EXPECT_EQ(peer("sign=billsave&sql={\"H\":" + h + ",\"pjlist\":[" + others + "]}"),
              "300 " + StepLineDroppedText(Line(ticked), 0, waybill));
    if (!c.at_desk) {
      Row added;
      EXPECT_EQ(peer("sign=billsave&sql={\"H\":" + h + ",\"pjlist\":[" + all +
                     ",{\"PJID\":\"8646\",\"SL\":\"1\",\"DJ\":\"20\",\"JE\":\"20\",\"XHY\":\"真\"}]}"),
                "300 " + ShippedOrderLineWaitsText(added, count + 1, ""));
      // The editor refuses the same: a line typed and ticked on the shipped order.
      editor = OpenEditor(order);
      ASSERT_NE(editor, nullptr);
      ui::Grid& grid = *editor->Find<ui::Grid>(QStringLiteral("高级表格配件"));
      const int row = grid.RowCount() - 1;
      ASSERT_GT(row, 0);
      grid.SetText(row, ColumnTitled(grid, "编号"), QStringLiteral("B8646"));
      grid.SetText(row, ColumnTitled(grid, "数量"), QStringLiteral("1"));
      grid.SetText(row, ColumnTitled(grid, "单价"), QStringLiteral("20"));
      grid.SetText(row, ColumnTitled(grid, "结算类型"), QStringLiteral("用户结算"));
      grid.SetText(row, grid.ColumnCount() - 1, QStringLiteral("8646"));
      grid.SetChecked(row, ColumnTitled(grid, "需货运"), true);
      editor->RecalculateWorkOrderTotals();
      dialogs.Message(kAnswerOk, QString::fromStdString(ShippedOrderLineWaitsText(added, row, "")));
      EXPECT_FALSE(editor->SaveWorkOrder());
      EXPECT_EQ(dialogs.Pending(), 0);
      editor->Destroy();
    }
    EXPECT_EQ(StockOf("8646 and 8649"), shipped_stock) << "nothing moved";
    EXPECT_EQ(OrderLines(order).size(), 4u);
    // Audited again, the stock account holds the cost of what left, once.
    editor = OpenEditor(order);
    ASSERT_NE(editor, nullptr);
    editor->OnAuditSelected();
    EXPECT_EQ(dialogs.Pending(), 0);
    editor->Destroy();
    EXPECT_DOUBLE_EQ(check("audited again"), 8 * 3);
  }
}

// An order another desk ships while the editor has it open: a line the save would make wait for a
// shipment is refused, and nothing is stored.
TEST_F(EditorPartLineRuleTest, ALineMadeToWaitOnAnOrderShippedMeanwhileIsRefused) {
  const auto options = SeedKindOptions([](JsonObject& layout) {
    layout.SetJson(LayoutPath({"B", "iq"}), "0");
  });
  const std::string order = "8850";
  const double stock = StockOfPart("8646");
  WorkOrderWindow* editor = OpenEditor(order);
  ASSERT_NE(editor, nullptr);
  ui::Grid& lines = *editor->Find<ui::Grid>(QStringLiteral("高级表格配件"));
  const int row = lines.RowCount() - 1;
  ASSERT_GT(row, 0);
  lines.SetText(row, ColumnTitled(lines, "编号"), QStringLiteral("B8646"));
  lines.SetText(row, ColumnTitled(lines, "数量"), QStringLiteral("1"));
  lines.SetText(row, ColumnTitled(lines, "单价"), QStringLiteral("20"));
  lines.SetText(row, ColumnTitled(lines, "结算类型"), QStringLiteral("用户结算"));
  lines.SetText(row, lines.ColumnCount() - 1, QStringLiteral("8646"));
  editor->RecalculateWorkOrderTotals();
  SeedCompanyDatabase({"update wxsj set FJPH = 'SF-8850' where ID = " + order,
                       "insert into wxhy (DJID, HFJG) values (" + order + ", '2')"});
  dialogs.Message(kAnswerOk, QString::fromUtf8(kOrderShippedMeanwhileText.data(),
                                               static_cast<int>(kOrderShippedMeanwhileText.size())));
  EXPECT_FALSE(editor->SaveWorkOrder());
  EXPECT_EQ(dialogs.Pending(), 0);
  editor->Destroy();
  EXPECT_EQ(
      Session().data_service().SelectRow("select count(*) as v from wxmx where DJID = " + order).Get("v"),
      "0");
  EXPECT_EQ(StockOfPart("8646"), stock);
}

// A line a shipment sent before it kept what it shipped (SL, XSL 0, KCSL = SL) takes the shipped form from
// the migration: then a line shipped either way is neither raised, lowered nor deleted, at the desk or by a
// peer's billsave, and nothing moves. A line that took its stock at its save, unticked in a kind that moves
// stock at once, is left as it is and stays the operator's to change.
TEST_F(EditorPartLineRuleTest, ALineShippedTheOldWayOrTheNewIsNeitherChangedNorDeletedAndNothingMoves) {
  const auto options = SeedKindOptions([](JsonObject& layout) {
    layout.SetJson(LayoutPath({"B", "iq"}), "1");
    layout.SetJson(LayoutPath({"R", "XHY"}), "{c:\"需货运\",w:60,e:1}");
  });
  DataService& data = Session().data_service();
  const auto peer = [&](std::string request) {
    JsonObject reply;
    reply.Parse(Session().data_client().Request(request));
    return reply.GetValue("code") + " " + reply.GetValue("message");
  };
  // Opens the editor, sets the row of the stored line to `quantity` and saves: refused as a change of a
  // shipped line where `refused` says so.
  const auto save_quantity = [&](const std::string& line, const char* quantity, bool refused) {
    WorkOrderWindow* editor = OpenEditor("8855");
    ASSERT_NE(editor, nullptr);
    ui::Grid& grid = *editor->Find<ui::Grid>(QStringLiteral("高级表格配件"));
    const int row = RowOfLine(grid, line);
    ASSERT_GT(row, 0);
    grid.SetText(row, ColumnTitled(grid, "数量"), QString::fromUtf8(quantity));
    editor->RecalculateWorkOrderTotals();
    if (refused)
      dialogs.Message(kAnswerOk, QString::fromStdString(ShippedLineChangedText(Line(line), row, "SF-OLD")));
    EXPECT_EQ(editor->SaveWorkOrder(), !refused)
        << (dialogs.ShownBoxes().empty() ? std::string() : dialogs.ShownBoxes().back().text.toStdString());
    EXPECT_EQ(dialogs.Pending(), 0);
    editor->Destroy();
  };
  const std::string order = "8855";
  const std::string new_way = TypeLineInEditor(order, "8646", "20", true);
  const std::string old_way = TypeLineInEditor(order, "8647", "30", true);
  const std::string at_save = TypeLineInEditor(order, "8648", "40");
  for (const std::string& line : {new_way, old_way, at_save}) ASSERT_GT(LeadingInteger(line), 0);
  save_quantity(new_way, "2", false);
  save_quantity(old_way, "2", false);
  ASSERT_EQ(peer("sign=billsendgoods&sql={\"H\":{\"ID\":\"" + order + "\",\"FJPH\":\"SF-OLD\"}}"), "200 ");
  ASSERT_TRUE(PartLineShipped(Line(old_way)));
  // As a shipment stored it before it kept what it shipped.
  SeedCompanyDatabase({"update wxmx set XSL = 0 where ID = " + old_way});
  ASSERT_FALSE(PartLineShipped(Line(old_way)));

  MysqlConnection db;
  ASSERT_TRUE(host_->Connect(db));
  std::string error;
  const PartLineRepair done = GiveShippedFormToLinesShippedTheOldWay(db, {}, error);
  ASSERT_EQ(error, "");
  EXPECT_GE(done.shipped_formed, 1u);
  EXPECT_TRUE(PartLineShipped(Line(old_way)));
  EXPECT_FALSE(PartLineShipped(Line(at_save))) << "it took its stock at its save";
  EXPECT_EQ(LeadingNumber(Line(at_save).Get("XSL")), 0);

  const auto figures = [&] {
    std::string text;
    for (const Row& line : OrderLines(order))
      text += std::to_string(line.GetID()) + ":" + PlainDecimal(LeadingNumber(line.Get("SL"))) + "/" +
              PlainDecimal(LeadingNumber(line.Get("XSL"))) + "/" + PlainDecimal(MovedStock(line)) + " ";
    return text;
  };
  const std::string shipped = figures();
  const std::map<std::string, double> stock = StockOf("8646 and 8648");
  const Row head = data.SelectRow("select BH from wxsj where ID = " + order);
  const std::string h =
      "{\"ID\":\"" + order + "\",\"BH\":\"" + head.Get("BH") + "\",\"KID\":\"1\",\"KFID\":\"8701\"}";
  const std::vector<Row> stored = OrderLines(order);
  ASSERT_EQ(stored.size(), 3u);
  for (const std::string& line : {new_way, old_way}) {
    SCOPED_TRACE(line == new_way ? "shipped the new way" : "shipped the old way");
    for (const char* quantity : {"3", "1"}) {
      SCOPED_TRACE(std::string("2 → ") + quantity);
      save_quantity(line, quantity, true);
      EXPECT_EQ(figures(), shipped);
      EXPECT_EQ(StockOf("8646 and 8648"), stock);
      // By a peer: the line sent with another quantity (as the desk sends it, without the sign of its way).
      std::string items;
      int number = 0, count = 0;
      for (const Row& l : stored) {
        const std::string id = std::to_string(l.GetID());
        ++count;
        if (id == line) number = count;
        items += std::string(items.empty() ? "" : ",") + "{\"ID\":\"" + id + "\"" +
                 (id == line ? std::string(",\"SL\":\"") + quantity + "\"" : std::string()) + "}";
      }
      EXPECT_EQ(peer("sign=billsave&sql={\"H\":" + h + ",\"pjlist\":[" + items + "]}"),
                "300 " + ShippedLineChangedText(Line(line), number, "SF-OLD"));
      EXPECT_EQ(figures(), shipped);
      EXPECT_EQ(StockOf("8646 and 8648"), stock);
    }
    SCOPED_TRACE("deleted");
    WorkOrderWindow* editor = OpenEditor(order);
    ASSERT_NE(editor, nullptr);
    ui::Grid& grid = *editor->Find<ui::Grid>(QStringLiteral("高级表格配件"));
    const int row = RowOfLine(grid, line);
    ASSERT_GT(row, 0);
    grid.SetCurrentCell(row, ColumnTitled(grid, "数量"));
    dialogs.Message(kAnswerOk, QString::fromStdString(StepLineDroppedText(Line(line), row, "SF-OLD")));
    editor->OnRemovePartLine();
    EXPECT_EQ(dialogs.Pending(), 0);
    EXPECT_EQ(grid.RowKey(row).toStdString(), line) << "the row stays";
    editor->Destroy();
    std::string others;
    for (const Row& l : stored)
      if (std::to_string(l.GetID()) != line)
        others += std::string(others.empty() ? "" : ",") + "{\"ID\":\"" + std::to_string(l.GetID()) + "\"}";
    EXPECT_EQ(peer("sign=billsave&sql={\"H\":" + h + ",\"pjlist\":[" + others + "]}"),
              "300 " + StepLineDroppedText(Line(line), 0, "SF-OLD"));
    EXPECT_EQ(figures(), shipped);
    EXPECT_EQ(StockOf("8646 and 8648"), stock);
  }
  // The line that took its stock at its save moves by the difference, as it always did.
  save_quantity(at_save, "2", false);
  std::map<std::string, double> raised = stock;
  raised["8701/8648"] -= 1;
  EXPECT_EQ(StockOf("8646 and 8648"), raised);

  // Nor is the whole order deleted, at the desk (单据查询 › 删除) or by a peer's delbill: its shipped pieces
  // would come back. Orders shipped before a work order's shipment had a row of its own, their lines in
  // the old form and their state on the head or written over by a visit, take the shipped
  // form and the row from the upgrade and are refused alike.
  SeedCompanyDatabase({
      "insert into wxsj (KID, BH, SH, RQ, KFID, DWID, HFJG, FJPH) values "
      "('1', 'OLD-SHIP-2', '1', now(), '8701', '8302', '2', 'SF-OLD2'), "
      "('1', 'OLD-SHIP-3', '1', now(), '8701', '8302', '满意', 'SF-OLD3')",
      "insert into wxmx (DJID, KID, PJID, KFID, SL, XSL, KCSL, XHY) select ID, '1', '8649', '8701', -1, 0, "
      "-1, '真' from wxsj where BH in ('OLD-SHIP-2', 'OLD-SHIP-3')",
  });
  const auto numbered = [&](const char* number) {
    return data.SelectRow("select ID as v from wxsj where BH = '" + std::string(number) + "'").Get("v");
  };
  GiveShippedFormToLinesShippedTheOldWay(db, {}, error);
  ASSERT_EQ(error, "");
  MoveWorkOrderShipments(db, error);
  ASSERT_EQ(error, "");
  DocumentService documents(Session().data_client());
  documents.SetOperator({Session().staff_id, Session().staff_name, Session().store_id});
  DocumentQueryController query(data, documents);
  const struct {
    std::string order;
    const char* waybill;
  } orders[] = {{order, "SF-OLD"}, {numbered("OLD-SHIP-2"), "SF-OLD2"}, {numbered("OLD-SHIP-3"), "SF-OLD3"}};
  for (const auto& o : orders) {
    SCOPED_TRACE(o.order);
    const std::string refusal = ShippedOrderDeleteText(o.waybill);
    const auto every_line = [&] {
      std::string text;
      for (const Row& line : OrderLines(o.order))
        text += std::to_string(line.GetID()) + ":" + PlainDecimal(LeadingNumber(line.Get("SL"))) + "/" +
                PlainDecimal(LeadingNumber(line.Get("XSL"))) + "/" + PlainDecimal(MovedStock(line)) + " ";
      return text;
    };
    EXPECT_EQ(data.SelectRow("select HFJG as v from wxhy where DJID = " + o.order).Get("v"), "2");
    const std::string lines = every_line();
    const std::map<std::string, double> held = StockOf("8646 and 8649");
    for (const Row& line : OrderLines(o.order))
      if (Trim(line.Get("XHY")) == "真") EXPECT_TRUE(PartLineShipped(line)) << line.GetID();
    EXPECT_EQ(query.Delete(LeadingInteger(o.order)), refusal) << "the desk's delete";
    EXPECT_EQ(peer("sign=delbill&sql=" + o.order), "300 " + refusal);
    EXPECT_EQ(data.SelectRow("select count(*) as v from wxsj where ID = " + o.order).Get("v"), "1");
    EXPECT_EQ(every_line(), lines);
    EXPECT_EQ(StockOf("8646 and 8649"), held) << "no shipped piece came back";
  }
}

// An order of a kind that ships later is audited alike by every path that audits its kind: the editor's
// 审核 (the work order's window, the goods document's), 批量审核 (work orders) and the host's billsave
// with SH 3. Each order is made the same (partner, line, payment); what each path posts (the postings,
// the money lines, the partner's balance), the stock and the lines' quantities, moved stock and cost are
// the editor's, after the audit, after the shipment (at the desk or by billsendgoods) and after the
// un-audit and audit again by the same path. Nothing leaves before the shipment; afterwards the stock
// account holds the cost of the two pieces that left, once.
TEST_F(EditorPartLineRuleTest, EveryPathAuditsAShipLaterOrderAsTheEditorDoes) {
  enum class Path { kEditor, kBatch, kHost };
  enum class Shipment { kDesk, kPeer };
  const struct {
    const char* name;
    const char* kind;
    const char* code;  // the kind's layout, stored shipping later
    const char* post_stock;
    bool ticked;  // the line ticked 需货运
    const char* warehouse;
  } cases[] = {
      {"a work order", "1", "wxsj", "0", false, "8701"},
      {"a work order's line ticked 需货运", "1", "wxsj", "1", true, "8701"},
      // The goods kinds whose default layouts post stock leaving to the books.
      {"a sale", "3", "xs", "0", false, "8701"},
      {"a purchase return", "33", "jhth", "0", false, "8701"},
      {"an old-part return to the maker", "27", "jjfh", "0", false, "8704"},
      {"a loan turned into a sale", "41", "jzx", "0", false, "8701"},
      {"a new-part return to the maker", "42", "xjfc", "0", false, "8701"},
  };
  RegisterStockWindows();
  DataService& data = Session().data_service();
  // Two pieces of 8660 leave with each order, at the 8 they cost in either warehouse.
  SeedCompanyDatabase(
      {"insert into pjsj (ID, BH, MC, PJCB, WXJ) values (8660, 'B8660', '主板', 'PP-AU', '20')",
       "insert into pjkc (KFID, PJID, Qty, JJSL, Price) values (8701, 8660, 100, 0, 8), "
       "(8704, 8660, 0, 100, 8)"});
  const auto value = [&](const std::string& sql) { return data.SelectRow(sql).Get("v"); };
  const auto peer = [&](std::string request) {
    JsonObject reply;
    reply.Parse(Session().data_client().Request(request));
    return reply.GetValue("code") + " " + reply.GetValue("message");
  };
  const auto documents = [&] {
    auto service = std::make_unique<DocumentService>(Session().data_client());
    service->SetOperator({Session().staff_id, Session().staff_name, Session().store_id});
    return service;
  };
  const auto stock = [&] {
    return LeadingNumber(
        value("select sum(if(kfsj.SX2 = '1', JJSL, Qty)) as v from pjkc join kfsj on kfsj.ID = pjkc.KFID "
              "where PJID = 8660"));
  };
  const auto balance = [&] { return LeadingNumber(value("select YE as v from khsj where ID = 8302")); };
  // What the order posted and moved since `stock_before` and `balance_before`, and its lines.
  const auto books = [&](const std::string& order, double stock_before, double balance_before) {
    const std::string id = "'" + order + "'";
    return "djfygl " +
           value(
               "select group_concat(concat_ws('/', ZHID, DWID, round(JE, 2)) order by ZHID, DWID, JE "
               "separator ' ') as v from djfygl where DJID = " +
               id) +
           "\nsfkmx " +
           value(
               "select group_concat(concat_ws('/', ZHID, DWID, round(JE, 2), JSLB, TYPE) order by ZHID, "
               "DWID, JE separator ' ') as v from sfkmx where DJID = " +
               id) +
           "\nbalance " + PlainDecimal(RoundHalfAway(balance() - balance_before, 2)) + "\nstock " +
           PlainDecimal(stock() - stock_before) + "\nlines " +
           value(
               "select group_concat(concat_ws('/', SL + 0, XSL + 0, ifnull(KCSL, '') + 0, CBDJ + 0) order by "
               "ID separator ' ') as v from wxmx where DJID = " +
               id);
  };
  const auto stock_account = [&](const std::string& order) {
    return value("select round(ifnull(sum(JE), 0), 2) as v from djfygl where DJID = '" + order +
                 "' and ZHID = '" + std::string(kStockGoodsAccount) + "'");
  };
  const auto audited = [&](const std::string& order) {
    return value("select SH as v from wxsj where ID = '" + order + "'") == "3";
  };
  const auto boxes = [&] {
    return dialogs.ShownBoxes().empty() ? std::string() : dialogs.ShownBoxes().back().text.toStdString();
  };

  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto options = SeedKindOptions(
        [&](JsonObject& layout) {
          layout.SetJson(LayoutPath({"B", "iq"}), c.post_stock);
          if (c.ticked) layout.SetJson(LayoutPath({"R", "XHY"}), "{c:\"需货运\",w:60,e:1}");
        },
        c.code);
    const bool work_order = std::string(c.kind) == "1";
    // The same order each time: two pieces at 20 for 合计客户, 10 of it paid into 配件现金.
    const auto make = [&] {
      const std::string head =
          std::string(R"({"H":{"ID":"0","BH":"[自动]","KID":")") + c.kind +
          R"(","DWID":"8302","ZHID":"8401","KFID":")" + c.warehouse +
          R"(","YGID":"8951","MDID":"1","SH":"1",)" +
          (work_order ? R"("JSDWID":"8302","KHXM":"合计客户","HHZT":"待修","RQ":"2024-03-01 09:00",)"
                        R"("WGRQ":"2024-03-01 10:00","BX":"保外","HJJE":"40","JCFJSLX":"假","YHJS":"10"})"
                      : R"("BCJS":"10"})");
      const std::string line = std::string(R"({"PJID":"8660","SL":"2","DJ":"20","JE":"40")") +
                               (work_order ? R"(,"ZT":"用户结算")" : "") +
                               (c.ticked ? R"(,"XHY":"真")" : "") + "}";
      std::string request = "sign=billsave&sql=" + head + R"(,"pjlist":[)" + line + "]}";
      JsonObject reply;
      reply.Parse(Session().data_client().Request(request));
      EXPECT_EQ(reply.GetValue("code"), "200") << reply.GetValue("message");
      return reply.GetValue("data[0].id");
    };
    // 审核, or 取消审核 answered 是, in the order's own window: the work order editor or the goods
    // document's.
    const auto in_window = [&](const std::string& order, bool audit) {
      if (!audit) dialogs.Message(kAnswerYes);
      if (work_order) {
        WorkOrderWindow* editor = OpenEditor(order);
        ASSERT_NE(editor, nullptr);
        audit ? editor->OnAuditSelected() : editor->OnCancelAuditSelected();
        editor->Destroy();
        return;
      }
      SetWindowParam(kGoodsKindParam, c.kind);
      SetWindowParam(kGoodsIdParam, order);
      QPointer<GoodsDocumentWindow> window = new GoodsDocumentWindow();
      window->Show();
      ASSERT_TRUE(window && !window->IsFinished());
      audit ? window->SaveOrAudit(true) : window->UnauditDocument();
      window->Destroy();
    };
    const auto audit = [&](Path path, const std::string& order) {
      const std::size_t shown = dialogs.ShownBoxes().size();
      if (path == Path::kHost) {
        EXPECT_EQ(peer(std::string("sign=billsave&sql={\"H\":{\"ID\":\"") + order + "\",\"KID\":\"" + c.kind +
                       "\",\"SH\":\"3\"}}"),
                  "200 ");
      } else if (path == Path::kBatch) {
        EXPECT_EQ(BatchAuditAsListed(order, {}), "");
      } else {
        in_window(order, true);
      }
      EXPECT_EQ(dialogs.ShownBoxes().size(), shown) << boxes();
      EXPECT_TRUE(audited(order)) << boxes();
    };
    // 批量审核 has no un-audit of its own: its orders are taken back in the editor.
    const auto unaudit = [&](Path path, const std::string& order) {
      if (path == Path::kHost)
        EXPECT_EQ(peer("sign=cancelaudit&sql=" + order), "200 ");
      else
        in_window(order, false);
      EXPECT_EQ(dialogs.Pending(), 0) << boxes();
      EXPECT_FALSE(audited(order)) << boxes();
    };
    const auto ship = [&](Shipment shipment, const std::string& order) {
      if (shipment == Shipment::kPeer) {
        EXPECT_EQ(
            peer("sign=billsendgoods&sql={\"H\":{\"ID\":\"" + order + "\",\"FJPH\":\"SF-" + order + "\"}}"),
            "200 ");
        return;
      }
      const std::unique_ptr<DocumentService> service = documents();
      FreightController freight(data, *service);
      // As the shipping window sets it: the work order's kind posts stock leaving to the books.
      DocumentTypeOptions work_orders;
      (void)Session().layouts().GetLayoutText("wxsj", &work_orders);
      freight.SetWorkOrderPostsCost(work_orders.GetPostFinance() == "1" &&
                                    work_orders.GetStep1Direction().starts_with("o"));
      const ShipInput input{.document_id = order, .waybill = "SF-" + order, .shipped_at = "2026-03-02 10:00"};
      EXPECT_EQ(freight.Ship(freight.ShippingLines(order), input, freight.FreightHead(order)), "");
    };

    // The editor's order shipped at the desk is the one every other is compared with.
    std::optional<std::array<std::string, 3>> editors;
    // 批量审核 lists work orders only.
    const std::vector<Path> paths = work_order ? std::vector{Path::kEditor, Path::kBatch, Path::kHost}
                                               : std::vector{Path::kEditor, Path::kHost};
    for (const Path path : paths) {
      for (const Shipment shipment : {Shipment::kDesk, Shipment::kPeer}) {
        SCOPED_TRACE(std::string(path == Path::kEditor  ? "the editor's audit"
                                 : path == Path::kBatch ? "批量审核"
                                                        : "billsave with SH 3") +
                     (shipment == Shipment::kDesk ? ", 收发货" : ", billsendgoods"));
        const std::string order = make();
        ASSERT_GT(LeadingInteger(order), 0);
        const double stock_before = stock(), balance_before = balance();
        std::array<std::string, 3> seen;
        audit(path, order);
        seen[0] = books(order, stock_before, balance_before);
        EXPECT_EQ(stock_account(order), "0.00") << "nothing left before the shipment";
        ship(shipment, order);
        seen[1] = books(order, stock_before, balance_before);
        unaudit(path, order);
        audit(path, order);
        seen[2] = books(order, stock_before, balance_before);
        EXPECT_EQ(stock() - stock_before, -2) << "two pieces left, once";
        EXPECT_EQ(stock_account(order), "-16.00") << "their cost, once";
        if (!editors) {
          editors = seen;
          continue;
        }
        const char* when[] = {"audited", "shipped", "audited again"};
        for (int i = 0; i < 3; ++i) EXPECT_EQ(seen[i], (*editors)[i]) << when[i];
      }
    }
  }
}

}  // namespace
}  // namespace vz
