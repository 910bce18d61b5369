// What the windows show fits them on a real display: windows fit a 1,280 x 800 screen, and the columns
// that hold document numbers, dates and phones are wider than such a text in the grid's font.
#include <QFontMetrics>

#include <functional>
#include <memory>

#include "apps/journeys/journey_display.h"
#include "client/finance/receipt_payment_voucher_controller.h"
#include "client/finance/receipt_payment_voucher_window.h"
#include "client/shell/main_window.h"
#include "client/shell/module_registry.h"
#include "client/service/complaint_window.h"
#include "client/shell/picker_controller.h"
#include "client/stock/document_query_window.h"
#include "client/stock/partner_list_window.h"
#include "client/workorders/batch_operations_window.h"
#include "platform/ui/grid.h"

namespace vz {
namespace {

// A cell's text stands clear of both its borders.
constexpr int kCellMargins = 8;

class TextFitJourney : public testing_support::JourneyTest {
 protected:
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

}  // namespace
}  // namespace vz
