// The window 收付帐汇总报表 (module 4124): day by day over a range, what the documents should bring in
// and pay out against what was received and paid, for one money account or all, with the page's totals
// in a red row; a double-click on a day opens the cash detail of that day and account.
#pragma once

#include <string>
#include <string_view>

#include "client/finance/cash_report_controls.h"
#include "client/finance/cash_summary_controller.h"
#include "platform/ui/window.h"

namespace vz {

// The cash detail's request, set by this window before it opens the detail and kept after it: the
// first and last day and the money account's ID (0 or less, or empty: all accounts).
inline constexpr std::string_view kCashDetailFromParam = "g_cashDetailFromParam";
inline constexpr std::string_view kCashDetailToParam = "g_cashDetailToParam";
inline constexpr std::string_view kCashDetailAccountParam = "g_cashDetailAccountParam";
// The day's condition in the summary (the detail lists what the summary counted that day): the day,
// the date column and range, and the store.
inline constexpr std::string_view kCashDetailDayParam = "g_cashDetailDayParam";
inline constexpr std::string_view kCashDetailDateColumnParam = "g_cashDetailDateColumnParam";
inline constexpr std::string_view kCashDetailRangeFromParam = "g_cashDetailRangeFromParam";
inline constexpr std::string_view kCashDetailRangeToParam = "g_cashDetailRangeToParam";
inline constexpr std::string_view kCashDetailStoreParam = "g_cashDetailStoreParam";
inline constexpr std::string_view kCashDetailModule = "4125";

class CashSummaryReportWindow : public ui::Window {
  Q_OBJECT

 public:
  CashSummaryReportWindow();
  ~CashSummaryReportWindow() override;

  // "统计": the query of the filters, page 1.
  void Refresh();
  void ShowPage(int page);
  void OnDateFieldChosen(const std::string& code);
  // Closes an open cash detail and opens it again for the row's day and the chosen account.
  void OnGridDoubleClicked(int row);

 protected:
  void OnCreate() override;
  void OnResize() override;

 private:
  CashSummaryController controller_;
  CashReportControls controls_;
};

}  // namespace vz
