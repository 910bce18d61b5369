// The goods documents as operators go through them: a purchase's print menu, the still-open request
// lines offered for a purchase, the document query over the month's documents, and the batch print
// preview of three ticked repair orders.
#include <QCursor>

#include <cstdio>

#include "apps/screenshots/preview_shooter.h"
#include "apps/screenshots/tour.h"
#include "client/reports/print_sheet.h"
#include "client/reports/print_template.h"
#include "client/shell/desk_session.h"
#include "client/shell/module_registry.h"
#include "client/stock/document_query_window.h"
#include "client/stock/document_reference_controller.h"
#include "client/stock/document_reference_window.h"
#include "client/stock/goods_document_controller.h"
#include "client/stock/goods_document_window.h"
#include "client/workorders/batch_operations_window.h"
#include "common/ini_file.h"
#include "platform/ui/grid.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/testing/ui_testing.h"

namespace vz {

namespace {

// The bytes as hex digits, for a hex literal that carries the template text unchanged.
std::string Hex(std::string_view bytes) {
  // Each byte becomes two digits, the high half first: '%' is 0x25 and gives "25". The loop
  // variable has to be unsigned, because the UTF-8 bytes of Chinese text are above 127 and a
  // signed value would index before the start of kDigits.
  std::string hex;
  for (const unsigned char c : bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    hex += kDigits[c >> 4];
    hex += kDigits[c & 15];
  }
  return hex;
}

// A compact repair slip: title, the order's number, customer and fault, a line per part, a signature.
std::string RepairSlipTemplate() {
  // Rows and columns count from 1 here, so the sheet runs from cell (1, 1) to (5, 4).
  PrintSheet sheet;
  sheet.Resize(5, 4);
  for (int column = 1; column <= 4; ++column) sheet.SetColumnWidth(column, 400);
  sheet.Cell(1, 1).text = "维修取机凭证";
  sheet.Cell(1, 1).font_size = 32;
  sheet.Cell(1, 1).font_attributes = kSheetBold;
  sheet.Cell(1, 1).alignment = SheetAlignment::kCentre;
  // A range is given as top, left, bottom, right: {1, 1, 1, 4} spreads the title over the whole
  // first row, while {2, 1, 2, 2} and {2, 3, 2, 4} split the second into two halves.
  sheet.Merge({1, 1, 1, 4});
  sheet.Cell(2, 1).text = "单号：%单号_wxsj.BH%";
  sheet.Merge({2, 1, 2, 2});
  sheet.Cell(2, 3).text = "客户：%客户_wxsj.KHXM%";
  sheet.Merge({2, 3, 2, 4});
  sheet.Cell(3, 1).text = "故障：%故障_wxsj.BXGZ%";
  sheet.Merge({3, 1, 3, 4});
  // Row 4 is the part line: name over three columns and quantity in the last, both taken from
  // fields of the parts tables.
  sheet.Cell(4, 1).text = "%配件_pjsj.MC%";
  sheet.Merge({4, 1, 4, 3});
  sheet.Cell(4, 4).text = "%数量_wxmx.SL%";
  sheet.Cell(5, 3).text = "客户签字：";
  // The frame covers rows 2 to 4, leaving the title and the signature row outside it.
  sheet.AddBorders({2, 1, 4, 4}, kEdgeLeft | kEdgeTop | kEdgeRight | kEdgeBottom);
  // The sheet text goes in as a hex literal, so no quote or backslash in it can break the
  // statement. A hex literal is a binary string to the server, and the _utf8mb4 prefix marks it as
  // text. ID 7981 is the template that ShootBatchPreview selects.
  return "insert into dylb (ID, MC, KID, LBBM, WJM, HLX, BBWB) values (7981, '批量取机凭证', '1', '', "
         "'plqj.frf', '4', _utf8mb4 X'" +
         Hex(WritePrintTemplate(sheet, "{paper:'2'};")) + "')";
}

// Stores the rows for all four pictures in one go. The IDs tie them to the functions below: 7982
// and 7973 for the print menu, 7971 and 7972 for the reference list, 7991 to 7993 for the batch
// preview.
bool StoreTourDocuments() {
  // The vector holds std::string because the last statement is built at run time. Dates are
  // relative to now(), so the documents stay a few days old whenever the tour runs. In the request
  // lines TYSL stays below XSL (0 of 2, 4 of 10, 1 of 3), which keeps them open.
  const std::vector<std::string> statements = {
      "insert into khsj (ID, BH, MC) values (7951, 'GYS51', '宁波冷链配件厂')",
      "insert into kfsj (ID, BH, MC, SX1, SX2) values (7952, 'KF51', '城东仓', '0', '0')",
      "insert into ygsj (ID, BH, MC, YWY, XS) values (7953, 'Y53', '周采购', '真', '假')",
      "insert into pjsj (ID, BH, MC, XH) values (7961, 'P-5101', '压缩机', 'QXA-B141'), (7962, 'P-5102', "
      "'启动电容', 'CBB65'), (7963, 'P-5103', '膨胀阀', 'RFKH-1.6')",
      "insert into dylb (ID, MC, KID, LBBM, WJM, HLX, BBWB) values (7982, '进货单(两联)', '2', '', 'a.frf', "
      "'0', ''), (7983, '进货单(简易)', '2', '', 'b.frf', '0', '')",
      // Two missing-part requests still open, and the month's documents of several kinds.
      "insert into wxsj (ID, KID, BH, SH, RQ, DWID, KHXM, HJJE, BCJS, YGID, ZDYG, BZ) values "
      "(7971, '31', 'QJ-0610-001', '1', now() - interval 3 day, '7951', '', 0, 0, '7953', '管理员', '王师傅缺件'), "
      "(7972, '31', 'QJ-0611-002', '1', now() - interval 2 day, '7951', '', 0, 0, '7953', '管理员', ''), "
      "(7973, '2', 'JH-0612-003', '3', now() - interval 1 day, '7951', '', -1860, -1000, '7953', '管理员', "
      "'月度备货'), (7974, '3', 'XS-0612-004', '1', now(), '7951', '宁波冷链配件厂', 420, 420, '7953', "
      "'管理员', '现款')",
      "insert into wxmx (DJID, KID, BH, RQ, PJID, SL, XSL, TYSL) values (7971, '31', 'QJ-0610-001', now() - "
      "interval 3 day, 7961, 0, 2, 0), (7971, '31', 'QJ-0610-001', now() - interval 3 day, 7962, 0, 10, 4), "
      "(7972, '31', 'QJ-0611-002', now() - interval 2 day, 7963, 0, 3, 1)",
      // Three waiting repair orders with the parts they need.
      "insert into wxsj (ID, KID, BH, KHXM, BXGZ, HHZT, BX, RQ) values (7991, '1', 'WX0612-101', '陈晓明', "
      "'不制冷', '待修', '保内', now()), (7992, '1', 'WX0612-102', '李红', '漏水', '待修', '保内', now()), "
      "(7993, '1', 'WX0612-103', '周建国', '噪音大', '待修', '保内', now())",
      "insert into wxmx (DJID, PJID, SL, ZT) values ('7991', '7961', -1, ''), ('7992', '7962', -2, ''), "
      "('7993', '7963', -1, ''), ('7993', '7962', -1, '')",
      RepairSlipTemplate(),
  };
  return RunTourSql(statements);
}

// Template 7982 is written to the desk's ini file as the selected one for this kind before the
// window exists, so that the menu can show it as chosen.
void ShootPrintMenu(const QString& dir) {
  (void)IniFile(Session().sys_ini_path().string()).Write("打印选中项", "进销2", "7982");
  // Kind 2 and ID 7973 name the seeded purchase; they must be set before the window that is to
  // show it is made.
  SetWindowParam(kGoodsKindParam, "2");
  SetWindowParam(kGoodsIdParam, "7973");
  SetWindowParam(kGoodsPrefillParam, "");
  auto* window = new GoodsDocumentWindow();
  window->Show();
  // The list opens where the mouse is: under the print button's arrow, as an operator's click leaves it.
  QCursor::setPos(window->mapToGlobal(QPoint(172, 34)));
  // Sends the button's command directly instead of clicking, which is why the mouse had to be
  // placed by hand first.
  window->OnToolbarCommand(QStringLiteral("print_xl2"));
  Settle(150);
  // The menu is a window of its own and a grab of the document window would not contain it, so
  // ShootStack paints it on top.
  auto* balloon = window->Find<ui::BalloonTip>(QStringLiteral("气球提示框1"));
  ShootStack(*window, {balloon}, dir, QStringLiteral("goods-print-menu.png"));
  window->Destroy();
}

// The work happens in the handler, which is registered under the window's title before ShowModal
// brings that window up. It holds dir by reference and therefore has to run before this function
// returns.
void ShootReference(const QString& dir) {
  SetWindowParam(kReferenceConditionParam, ReferenceConditionForKind("2"));
  TourDialogs().ModalWindow(QStringLiteral("引用单据"), [&dir](ui::Window& list) {
    // Ticks the first line below the heading row, so that the picture shows a chosen line.
    list.Find<ui::Grid>(QStringLiteral("高级表格1"))->SetChecked(1, 0, true);
    Settle(100);
    Shoot(list, dir, QStringLiteral("document-reference.png"));
    // The handler ends the window itself, since no operator is there to close it.
    list.Destroy();
  });
  (new DocumentReferenceWindow())->ShowModal();
}

// Needs no parameters: the query window is shown as it opens, over whatever documents the database
// holds by then, those of earlier tours included.
void ShootQuery(const QString& dir) {
  auto* query = new DocumentQueryWindow();
  query->resize(1200, 520);
  query->Show();
  Settle(100);
  Shoot(*query, dir, QStringLiteral("document-query.png"));
  query->Destroy();
}

// Prints the orders seeded above with the slip from RepairSlipTemplate, chosen through the ini
// entry before the window is made.
void ShootBatchPreview(const QString& dir) {
  (void)IniFile(Session().sys_ini_path().string()).Write("打印选项", "批量维修打印", "7981");
  auto* operations = new BatchOperationsWindow(Session().data_service());
  operations->Show();
  auto* grid = operations->Find<ui::Grid>(QStringLiteral("高级表格_上"));
  // Row 0 is the heading. Column 0 has the tick and column 1 the order number.
  for (int row = 1; row < grid->RowCount(); ++row) {
    // The prefix picks out the three orders of this tour; repair orders left by other tours in the
    // shared database stay unticked.
    if (grid->Text(row, 1).startsWith(QStringLiteral("WX0612-"))) grid->SetChecked(row, 0, true);
  }
  {
    // The shooter must exist before PrintPreview is called, and the block ends its life before the
    // window it was used with is destroyed.
    PreviewShooter shooter(dir, QStringLiteral("batch-print-preview.png"));
    operations->PrintPreview();
  }
  operations->Destroy();
}

}  // namespace

// All four pictures depend on the seeded rows, so a failed insert skips the lot. RunTourSql has
// already counted the failure by then.
void RunGoodsDocumentsTour(const QString& dir) {
  if (!StoreTourDocuments()) return;
  ShootPrintMenu(dir);
  ShootReference(dir);
  ShootQuery(dir);
  ShootBatchPreview(dir);
}

}  // namespace vz
