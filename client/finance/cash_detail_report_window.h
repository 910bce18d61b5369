// The window 收付帐明细报表 (module 4125): page by page, the money lines of the documents in a range for
// one money account or all and one store or all, the account's opening amount above them and a red
// totals row that adds the page to it; a double-click opens the line's document. Opened by the cash
// summary for one day, it lists what the summary counted that day; its day and account stay for every
// later opening.
#pragma once

#include <optional>
#include <string>

#include "client/finance/cash_detail_controller.h"
#include "client/finance/cash_report_controls.h"
#include "platform/ui/window.h"

class QComboBox;
class QLabel;

namespace vz {

class CashDetailReportWindow : public ui::Window {
  Q_OBJECT

 public:
  CashDetailReportWindow();
  ~CashDetailReportWindow() override;

  // The cash detail that is open, or nullptr.
  static CashDetailReportWindow* OpenInstance();

  // "统计": the opening amount, the query of the filters, page 1.
  void Refresh();
  void ShowPage(int page);
  void OnDateFieldChosen(const std::string& code);
  void OnGridDoubleClicked(int row);

 protected:
  void OnCreate() override;
  void OnResize() override;

 private:
  CashDetailController controller_;
  CashReportControls controls_;
  // A day handed over by the cash summary, for the first search only.
  std::optional<CashReportFilter> handed_over_;
  QLabel* store_label_;
  QComboBox* store_;
  QLabel* opening_;
  QLabel* balances_;  // the balances before the period and at its end
};

}  // namespace vz
