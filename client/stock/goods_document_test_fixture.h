// The goods document window's test fixture: the host, a fresh company database with warehouses,
// partners, parts, stock and stored documents of several kinds, and helpers that open the window, type
// lines and press its toolbar buttons.
#pragma once

#include <QPointer>

#include <string>
#include <string_view>
#include <vector>

#include "client/documents/layout_defaults.h"
#include "client/forms/field_panel.h"
#include "client/reports/print_sheet.h"
#include "client/reports/print_template.h"
#include "client/shell/module_registry.h"
#include "client/shell/testing/desk_host.h"
#include "client/stock/goods_document_controller.h"
#include "client/stock/goods_document_window.h"
#include "client/stock/stock_windows.h"
#include "common/ini_file.h"
#include "common/json_object.h"
#include "common/text.h"
#include "platform/ui/controls.h"
#include "platform/ui/grid.h"
#include "platform/ui/testing/window_test_fixture.h"

namespace vz::stock_testing {

// The insert of a one-row print template of the kind with the cells, stored under the ID as "测试" + ID.
inline std::string TemplateInsert(int id, const std::string& kind, const std::vector<std::string>& cells) {
  PrintSheet sheet;
  sheet.Resize(1, int(cells.size()));
  for (int i = 0; i < int(cells.size()); ++i) sheet.Cell(1, i + 1).text = cells[std::size_t(i)];
  std::string hex;
  for (const unsigned char c : WritePrintTemplate(sheet, "{paper:'2'};")) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    hex += kDigits[c >> 4];
    hex += kDigits[c & 15];
  }
  return "insert into dylb (ID, MC, KID, LBBM, WJM, HLX, BBWB) values (" + std::to_string(id) + ", '测试" +
         std::to_string(id) + "', '" + kind + "', '', 't.frf', '0', _utf8mb4 X'" + hex + "')";
}

// The window's line grid.
inline ui::Grid& GoodsGrid(GoodsDocumentWindow& window) {
  return *window.Find<ui::Grid>(QStringLiteral("高级表格配件"));
}
// The grid's column of the caption; -1 (a failure) when it has none.
inline int GoodsColumn(GoodsDocumentWindow& window, const QString& caption) {
  ui::Grid& grid = GoodsGrid(window);
  for (int column = 0; column < grid.ColumnCount(); ++column) {
    if (grid.Text(0, column) == caption) return column;
  }
  ADD_FAILURE() << "no column " << caption.toStdString();
  return -1;
}
// Sets a head field as picking its record does: the record's ID and the name shown.
inline void SetGoodsField(GoodsDocumentWindow& window, std::string_view key, std::string_view data,
                          std::string_view value) {
  FieldPanel& panel = window.HeadPanel();
  const int index = panel.FindField(key);
  ASSERT_GT(index, 0) << key;
  panel.SetFieldRecord(index, value, data);
}
// Types a part code into a row's 编号 cell and a quantity and a price beside it.
inline void TypeGoodsLine(GoodsDocumentWindow& window, int row, const char* code, const char* quantity,
                          const char* price) {
  ui::Grid& grid = GoodsGrid(window);
  ASSERT_TRUE(ui::EditCell(grid, row, GoodsColumn(window, QStringLiteral("编号")), QString::fromUtf8(code)));
  ASSERT_TRUE(
      ui::EditCell(grid, row, GoodsColumn(window, QStringLiteral("数量")), QString::fromUtf8(quantity)));
  ASSERT_TRUE(ui::EditCell(grid, row, GoodsColumn(window, QStringLiteral("单价")), QString::fromUtf8(price)));
}

class GoodsDocumentFixture : public testing_support::DeskHostTest<ui::WindowTest> {
 protected:
  static void SetUpTestSuite() {
    DeskHostTest::SetUpTestSuite();
    if (!host_->problem().empty()) return;
    MysqlConnection db;
    if (!host_->Connect(db)) return;
    const char* const statements[] = {
        "insert into kfsj (ID, BH, MC, SX1, SX2) values (7001, 'K01', '主仓', '0', '0')",
        "insert into kfsj (ID, BH, MC, SX1, SX2) values (7002, 'K02', '二仓', '0', '0')",
        "insert into ygsj (ID, BH, MC) values (901, 'Y01', '李四')",
        "insert into khsj (ID, BH, MC) values (701, 'D01', '供应商甲')",
        "insert into kjkm (ID, BH, MC, XS) values (8001, '100109', '测试现金', '假')",
        "insert into pjsj (ID, BH, MC, JHJ, XSJ) values (601, 'P01', '压缩机', '30', '50')",
        "insert into pjsj (ID, BH, MC, JHJ, XSJ) values (602, 'P02', '电容', '3', '5')",
        "insert into pjsj (ID, BH, MC, JHJ, XSJ) values (603, 'P03', '风扇', '10', '12')",
        "insert into pjsj (ID, BH, MC, JHJ, XSJ) values (604, 'P04', '阀门', '20', '25')",
        "insert into pjsj (ID, BH, MC, JHJ, XSJ) values (605, 'P05', '铜管', '8', '9')",
        "insert into pjkc (KFID, PJID, Qty, Price) values (7001, 601, 2, 30)",
        "insert into pjkc (KFID, PJID, Qty, Price) values (7001, 604, 4, 20)",
        "insert into pjkc (KFID, PJID, Qty, Price) values (7001, 605, 10, 8)",
        // A purchase with a line and a pending line, linked to a work order.
        "insert into wxsj (ID, KID, NO, BH, SH, HJJE, BCJS, KFID, DWID, YGID, ZDYG, GDID, GDBH, BZ) values "
        "(9001, '2', 1, 'JH-T1', '1', -250, -100, '7001', '701', '901', '管理员', '1234', 'WX-77', '首单')",
        "insert into wxmx (DJID, KID, PJID, SL, XSL, DJ, JE, KFID) values (9001, '2', 601, 2, 0, 50, 100, "
        "'7001')",
        "insert into wxmx (DJID, KID, PJID, SL, XSL, DJ, JE, KFID) values (9001, '2', 602, 0, 5, 30, 150, "
        "'7001')",
        // The same outgoing line under the stock-adjustment kind and under the sale kind.
        "insert into wxsj (ID, KID, NO, BH, SH, KFID) values (9002, '6', 1, 'TZ-T1', '1', '7001')",
        "insert into wxmx (DJID, KID, PJID, SL, DJ, KFID) values (9002, '6', 603, -3, 1, '7001')",
        "insert into wxsj (ID, KID, NO, BH, SH, KFID) values (9003, '3', 1, 'XS-T1', '1', '7001')",
        "insert into wxmx (DJID, KID, PJID, SL, DJ, KFID) values (9003, '3', 603, -3, 1, '7001')",
        // A transfer with its mirror line for the receiving warehouse.
        "insert into wxsj (ID, KID, NO, BH, SH, KFID, TOKFID) values (9004, '40', 1, 'DB-T1', '1', '7001', "
        "'7002')",
        "insert into wxmx (DJID, KID, PJID, SL, KFID) values (9004, '40', 603, -1, '7001')",
        "insert into wxmx (DJID, KID, PJID, SL, KFID, ZT) values (9004, '40', 603, 1, '7002', 'DB')",
        // An audited purchase.
        "insert into wxsj (ID, KID, NO, BH, SH, HJJE, KFID, DWID, YGID, BZ) values (9005, '2', 2, 'JH-T5', "
        "'3', "
        "-20, '7001', '701', '901', '旧摘要')",
        "insert into wxmx (DJID, KID, PJID, SL, DJ, JE, KFID) values (9005, '2', 602, 4, 5, 20, '7001')",
        // A kind whose stored layout gives no direction.
        "insert into klb (ID, MC, KMC, XT, XS) values (990, '无向单', 'wxd', '1', '真')",
        "insert into sysinfo (BH, MC, SZ) values ('wxd', '', "
        "'{H:{KFID:{c:\"仓库\",w:80}},L:{BH:{c:\"编号\",w:80}},R:{},B:{iq:1}}')",
    };
    for (const char* sql : statements) {
      if (!db.Execute(sql)) ADD_FAILURE() << sql << ": " << db.error();
    }
    // The purchase return as the company set it: audited on every save.
    Row kind;
    kind.Set("KMC", "jhth");
    kind.Set("DM", "JT");
    kind.Set("MC", "进货退货单");
    kind.Set("XT", "1");
    JsonObject layout;
    if (!layout.Parse(DeriveDocumentTypeLayout(kind))) ADD_FAILURE() << "no layout for jhth";
    layout.SetNumber("B.uA", 1);
    const std::string stored =
        "insert into sysinfo (BH, MC, SZ) values ('jhth', '', '" + EscapeSqlText(layout.ToJson()) + "')";
    if (!db.Execute(stored)) ADD_FAILURE() << db.error();
  }

  void SetUp() override {
    if (!SetUpAsAdministrator()) return;
    RegisterStockWindows();
    SetWindowParam(kGoodsPrefillParam, "");
  }

  void TearDown() override {
    for (const QPointer<GoodsDocumentWindow>& window : windows_) {
      if (window && !window->IsFinished()) window->Destroy();
    }
    DeskHostTest::TearDown();
  }

  // The window of the kind and document, shown; nullptr when it closed at once.
  GoodsDocumentWindow* Open(const std::string& kind, const std::string& id = "") {
    SetWindowParam(kGoodsKindParam, kind);
    SetWindowParam(kGoodsIdParam, id);
    QPointer<GoodsDocumentWindow> window = new GoodsDocumentWindow();
    window->Show();
    if (!window || window->IsFinished()) return nullptr;
    windows_.push_back(window);
    return window;
  }

  // Rights of an operator who is not the administrator.
  void GiveRights(const std::string& rights) {
    session_->current_staff.SetID(9);
    session_->current_staff.Set("QX", rights);
  }

  std::string Value(const std::string& sql, const std::string& column) {
    return session_->data_service().SelectRow(sql).Get(column);
  }
  double Stock(int warehouse, int part) {
    return LeadingNumber(Value("select Qty from pjkc where KFID='" + std::to_string(warehouse) +
                                   "' and PJID='" + std::to_string(part) + "'",
                               "Qty"));
  }

  static ui::Grid& GridOf(GoodsDocumentWindow& window) { return GoodsGrid(window); }
  static int Column(GoodsDocumentWindow& window, const QString& caption) {
    return GoodsColumn(window, caption);
  }
  static std::string Cell(GoodsDocumentWindow& window, int row, const QString& caption) {
    return GridOf(window).Text(row, Column(window, caption)).toStdString();
  }
  static std::string PartOf(GoodsDocumentWindow& window, int row) {
    ui::Grid& grid = GridOf(window);
    return grid.Text(row, grid.ColumnCount() - 1).toStdString();
  }
  static std::string Text(GoodsDocumentWindow& window, const char* name) {
    return ui::TextOf(&window, QString::fromUtf8(name)).value_or(QString()).toStdString();
  }
  static void SetField(GoodsDocumentWindow& window, std::string_view key, std::string_view data,
                       std::string_view value) {
    SetGoodsField(window, key, data, value);
  }
  static void TypeLine(GoodsDocumentWindow& window, int row, const char* code, const char* quantity,
                       const char* price) {
    TypeGoodsLine(window, row, code, quantity, price);
  }
  // A new purchase (or other kind) with its warehouse, partner and salesman filled.
  GoodsDocumentWindow* NewDocument(const std::string& kind) {
    GoodsDocumentWindow* window = Open(kind);
    if (!window) return nullptr;
    FieldPanel& panel = window->HeadPanel();
    if (panel.FindField("KFID") > 0) SetField(*window, "KFID", "7001", "主仓");
    if (panel.FindField("DWID") > 0) SetField(*window, "DWID", "701", "供应商甲");
    if (panel.FindField("YGID") > 0) SetField(*window, "YGID", "901", "李四");
    return window;
  }
  static ui::Button* Tool(GoodsDocumentWindow& window, const char* command) {
    for (ui::Button* button : window.findChildren<ui::Button*>()) {
      if (ui::Tag(button) == QLatin1String(command)) return button;
    }
    return nullptr;
  }
  static void Press(GoodsDocumentWindow& window, const char* command) {
    ui::Button* button = Tool(window, command);
    ASSERT_NE(button, nullptr) << command;
    button->click();
  }
  std::string LastId(const std::string& kind) {
    return Value("select max(ID) as m from wxsj where KID='" + kind + "'", "m");
  }

  std::vector<QPointer<GoodsDocumentWindow>> windows_;
};

}  // namespace vz::stock_testing
