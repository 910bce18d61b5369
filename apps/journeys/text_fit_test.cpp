// What the windows show fits them on a real display: windows fit a 1,280 x 800 screen, and the columns
// that hold document numbers, dates and phones are wider than such a text in the grid's font.
#include <QDate>
#include <QFontMetrics>
#include <QPushButton>
#include <QScrollBar>
#include <QTextDocument>

#include <functional>
#include <memory>

#include "apps/journeys/journey_display.h"
#include "client/finance/partner_statement_window.h"
#include "client/finance/receipt_payment_voucher_controller.h"
#include "client/finance/receipt_payment_voucher_window.h"
#include "client/reports/document_printing.h"
#include "client/reports/print_fields.h"
#include "client/reports/print_sheet.h"
#include "client/service/complaint_window.h"
#include "client/service/follow_up_list_window.h"
#include "client/service/order_picker_window.h"
#include "client/shell/desk_session.h"
#include "client/shell/main_window.h"
#include "client/shell/module_registry.h"
#include "client/shell/picker_controller.h"
#include "client/stock/document_query_window.h"
#include "client/stock/partner_list_window.h"
#include "client/stock/stock_take_controller.h"
#include "client/workorders/batch_operations_window.h"
#include "platform/ui/grid.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/testing/ui_testing.h"

namespace vz {
namespace {

using testing_support::XDisplay;

// A cell's text stands clear of both its borders.
constexpr int kCellMargins = 8;

class TextFitJourney : public testing_support::JourneyTest {
 protected:
  static void SetUpTestSuite() {
    JourneyTest::SetUpTestSuite();
    const std::string today = QDate::currentDate().toString(Qt::ISODate).toStdString();
    SeedCompanyDatabase(
        {"insert into khsj (ID, BH, MC, KFBZ, XS, LBBM) values (8601, 'DW-8601', 'Frosty Parts', '真', '假', "
         "'')",
         // An audited purchase of today from the partner, for the statement.
         "insert into wxsj (ID, KID, BH, NO, RQ, DWID, HJJE, SH) values (8602, '2', 'JH-8602', 1, '" + today +
             " 17:37', 8601, 50, '3')",
         // Its posting: the 50 the company owes the partner.
         "insert into djfygl (DJID, ZHID, DWID, KID, RQ, JE) values ('8602', '101', '8601', '2', '" + today +
             " 17:40', '50')",
         // A repair order of a brand named in two scripts, for the charge receipt.
         "insert into wxsj (ID, KID, BH, NO, RQ, KHXM, GDDH, DQPP, DQLB, SH, HHZT) values (8603, '1', "
         "'WX261215-000001', 1, '" +
             today + " 09:00', 'Zhang San', '0571-86012345', 'Frosty冷宝', 'Fridge', '1', '已完工')"});
  }

  static int Needed(const QWidget& grid, const char* text) {
    return QFontMetrics(grid.font()).horizontalAdvance(QString::fromUtf8(text)) + kCellMargins;
  }
};

TEST_F(TextFitJourney, NumbersDatesAndPhonesFitTheirColumnsAndWindowsTheScreen) {
  const char* kNumber = "WX261214-000001";
  const char* kDateTime = "2026-12-14 17:37:00";
  // A landline with its area code, wider than an 11-digit mobile number.
  const char* kLandline = "0571-86012345";
  SetWindowParam(kReceiptPaymentKindParam, "4");
  SetWindowParam(kReceiptPaymentIdParam, "");
  const struct {
    const char* window;
    std::function<ui::Window*()> open;
    const char* grid;
    const char* column;
    const char* text;
  } cases[] = {
      {"批量操作", [this] { return new BatchOperationsWindow(session_->data_service()); }, "高级表格_上",
       "工单编号", kNumber},
      {"应收款单", [] { return new ReceiptPaymentVoucherWindow(); }, "高级表格1", "单据编号", kNumber},
      {"应收款单", [] { return new ReceiptPaymentVoucherWindow(); }, "高级表格1", "单据日期", kDateTime},
      {"综合单据查询", [] { return new DocumentQueryWindow(); }, "高级表格1", "日期", kDateTime},
      {"企业往来对象", [] { return new PartnerListWindow(); }, "高级表格1", "电话", kLandline},
      {"返修登记", [] { return new ComplaintWindow(); }, "高级表格1", "上次返修日期", kDateTime},
      {"返修登记", [] { return new ComplaintWindow(); }, "高级表格1", "完工日期", kDateTime},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.window) + " " + c.column);
    ui::Window* window = c.open();
    window->Show();
    auto& grid = *window->Find<ui::Grid>(QString::fromUtf8(c.grid));
    const int column = ColumnTitled(grid, QString::fromUtf8(c.column));
    ASSERT_GE(column, 0);
    EXPECT_GE(grid.ColumnWidth(column), Needed(grid, c.text));
    EXPECT_LE(window->frameGeometry().width(), 1280);
    EXPECT_LE(window->frameGeometry().height(), 800);
    window->Destroy();
  }

  // The pickers' phone columns, partners (the SMS unit picker among their openers) and staff.
  const QFontMetrics font(Main().font());
  for (const char* tag : {"khsj", "ygsj"}) {
    const PickerLayout layout = SetUpPickerLayout(tag, PickerValues());
    for (std::size_t i = 0; i < layout.captions.size(); ++i) {
      if (layout.captions[i] != "电话" && layout.captions[i] != "手机") continue;
      EXPECT_GE(layout.widths[i], font.horizontalAdvance(QString::fromUtf8(kLandline)) + kCellMargins)
          << tag << " " << layout.captions[i];
    }
  }
}

// The order picker of a complaint, the follow-up list and the partner statement hold order numbers,
// dates with their time and phones whole; the statement numbers its lines; the charge receipt's rows grow
// to the brand that wraps in its cell; the stock-take's balloon holds its text.
TEST_F(TextFitJourney, PickerFollowUpStatementReceiptAndBalloonShowTheirTextsWhole) {
  const char* kNumber = "WX261215-000001";
  const char* kDateTime = "2026-12-15 17:37";
  const char* kLandline = "0571-86012345";
  const char* kMobile = "13900001111";
  const struct {
    const char* window;
    std::function<ui::Window*()> open;
    const char* column;
    const char* text;
  } cases[] = {
      {"维修安装工单选择", [] { return new OrderPickerWindow(); }, "维修单号", kNumber},
      {"维修安装工单选择", [] { return new OrderPickerWindow(); }, "电话", kLandline},
      {"维修安装工单选择", [] { return new OrderPickerWindow(); }, "完工日期", kDateTime},
      {"回访管理", [] { return new FollowUpListWindow(); }, "维修编号", kNumber},
      {"回访管理", [] { return new FollowUpListWindow(); }, "接机日期", kDateTime},
      {"回访管理", [] { return new FollowUpListWindow(); }, "电话", kLandline},
      {"回访管理", [] { return new FollowUpListWindow(); }, "移动电话", kMobile},
      {"回访管理", [] { return new FollowUpListWindow(); }, "完工日期", kDateTime},
      {"往来对帐表", [] { return new PartnerStatementWindow(); }, "日期", kDateTime},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.window) + " " + c.column);
    ui::Window* window = c.open();
    window->Show();
    auto& grid = *window->Find<ui::Grid>(QStringLiteral("高级表格1"));
    const int column = ColumnTitled(grid, QString::fromUtf8(c.column));
    ASSERT_GE(column, 0);
    EXPECT_GE(grid.ColumnWidth(column), Needed(grid, c.text));
    EXPECT_LE(window->frameGeometry().width(), 1280);
    EXPECT_LE(window->frameGeometry().height(), 800);
    window->Destroy();
  }

  // The statement's lines: numbered, and the document's date shown whole.
  auto* statement = new PartnerStatementWindow();
  statement->Show();
  Present(*statement);
  for (QPushButton* button : statement->findChildren<QPushButton*>())
    if (button->text() == QStringLiteral("统计")) Display().Click(button);
  auto& lines = *statement->Find<ui::Grid>(QStringLiteral("高级表格1"));
  const int number = ColumnTitled(lines, QStringLiteral("单据编号"));
  ASSERT_TRUE(XDisplay::WaitUntil([&] { return RowHolding(lines, number, QStringLiteral("JH-8602")) > 0; }))
      << "the statement does not list the purchase";
  const int row = RowHolding(lines, number, QStringLiteral("JH-8602"));
  EXPECT_EQ(lines.Text(row, ColumnTitled(lines, QStringLiteral("行号"))), QString::number(row));
  const int date = ColumnTitled(lines, QStringLiteral("日期"));
  EXPECT_GE(lines.ColumnWidth(date), Needed(lines, lines.Text(row, date).toUtf8().constData()))
      << lines.Text(row, date).toStdString();
  statement->Destroy();

  // The printed charge receipt: the brand wraps in its cell, and its row is as tall as the lines.
  PrintSheet sheet;
  PrintFields fields(session_->data_service(), session_->settings());
  ASSERT_EQ(fields.Render(sheet, "16", "8603", TodayText()), "");
  const std::unique_ptr<ui::Grid> printed = MakePrintGrid(sheet);
  int brand_row = -1;
  int brand_column = -1;
  for (int r = 0; r < printed->RowCount(); ++r)
    for (int c = 0; c < printed->ColumnCount(); ++c)
      if (printed->Text(r, c) == QStringLiteral("Frosty冷宝")) {
        brand_row = r;
        brand_column = c;
      }
  ASSERT_GE(brand_row, 0) << "no brand cell on the receipt";
  const QRect area = printed->MergedArea(brand_row, brand_column);
  int cell_width = 0;
  for (int c = area.left(); c <= area.right(); ++c) cell_width += printed->ColumnWidth(c);
  // As the grid draws on paper: the cell's point size in pixels of 96 to the inch.
  const ui::GridCell cell = printed->Cell(brand_row, brand_column);
  QFont font = printed->font();
  if (cell.font_size > 0) font.setPointSize(cell.font_size);
  font.setPixelSize(qRound(font.pointSizeF() * 96 / 72));
  const QFontMetrics metrics(font);
  const int inner = cell_width - 2 * 3;
  const int lines_needed = metrics.horizontalAdvance(QStringLiteral("Frosty冷宝")) > inner ? 2 : 1;
  EXPECT_GE(printed->RowHeight(brand_row), lines_needed * metrics.height())
      << "the brand's " << lines_needed << " lines are cut in a cell " << cell_width << " wide";
  const std::string pdf = (folder_.path() / "charge_receipt.pdf").string();
  dialogs.Preview(true, QString::fromStdString(pdf));
  ASSERT_TRUE(PrintWithTemplate("16", "8603", &Main()));
  // The text as printed, its line breaks and blanks left out: the brand is there whole.
  std::string text = ui::PdfText(pdf);
  std::erase_if(text, [](char c) { return c == '\n' || c == ' ' || c == '\f'; });
  for (const char* shown : {"收费凭证", "WX261215-000001", "Frosty冷宝"})
    EXPECT_NE(text.find(shown), std::string::npos) << shown << " in:\n" << ui::PdfText(pdf);

  // The stock-take's balloon the first time it shows: its text within its width.
  ui::Window* stock_take = OpenEntry(*FindModule("4181"));
  ASSERT_NE(stock_take, nullptr);
  Present(*stock_take);
  auto& balloon = *stock_take->Find<ui::BalloonTip>(QStringLiteral("汽球提示框1"));
  balloon.ShowAt(
      stock_take->mapToGlobal(QPoint(100, 200)),
      QString::fromUtf8(kStockTakeUnchangedBalloon.data(), qsizetype(kStockTakeUnchangedBalloon.size())));
  ASSERT_TRUE(XDisplay::WaitUntil([&] { return balloon.isVisible(); }));
  QTextBrowser& box = *balloon.Box();
  EXPECT_EQ(box.horizontalScrollBar()->maximum(), 0) << "the balloon cuts its text";
  EXPECT_LE(box.document()->idealWidth(), box.viewport()->width());
}

}  // namespace
}  // namespace vz
