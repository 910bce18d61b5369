// The window 经营状况总表 (module 4121): what the company earned and spent over a day, a month or a
// range, for one store or all of them, in thirteen rows; a double-click on a subject's row opens the
// account detail with the documents behind it.
#pragma once

#include <string>
#include <string_view>

#include "client/finance/business_summary_controller.h"
#include "platform/ui/window.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace vz {

namespace ui {
class BalloonTip;
class DateBox;
class Grid;
}  // namespace ui

// The account detail's request, set by this window just before it opens the detail: the subject's
// code, the period's first day and last day (with " 23:59") and the store ID ("-1": all stores).
inline constexpr std::string_view kAccountDetailSubjectParam = "g_accountDetailSubjectParam";
inline constexpr std::string_view kAccountDetailFromParam = "g_accountDetailFromParam";
inline constexpr std::string_view kAccountDetailToParam = "g_accountDetailToParam";
inline constexpr std::string_view kAccountDetailStoreParam = "g_accountDetailStoreParam";
// The account detail's menu-only entry of the module table.
inline constexpr std::string_view kAccountDetailEntry = "账务明细表";

class BusinessSummaryWindow : public ui::Window {
  Q_OBJECT

 public:
  BusinessSummaryWindow();
  ~BusinessSummaryWindow() override;

  // Takes the period from the selected tab and shows the figures.
  void Refresh();
  // Keeps the date column that dates the repair figures and shows its caption.
  void OnDateFieldChosen(const std::string& code);
  // Opens the account detail of the row's subject; rows without a subject do nothing.
  void OnGridDoubleClicked(int row);

 protected:
  void OnCreate() override;
  void OnResize() override;

 private:
  BusinessSummaryPeriod ChosenPeriod() const;
  long long StoreInScope() const;
  void ShowRows(const BusinessSummaryFigures& figures);

  BusinessSummaryController controller_;
  BusinessSummaryPeriod period_;
  QLabel* store_label_;
  QComboBox* store_;
  QTabWidget* tabs_;
  ui::DateBox* day_;
  QLineEdit* year_;
  QLineEdit* month_;
  ui::DateBox* first_;
  ui::DateBox* last_;
  QPushButton* date_field_button_;
  QLabel* date_field_caption_;
  QPushButton* refresh_;
  QPushButton* print_;
  QWidget* canvas_;
  QLabel* title_;
  QLabel* unit_;
  QLabel* counts_label_ = nullptr;
  QLabel* period_label_;
  ui::Grid* grid_;
  ui::BalloonTip* balloon_;
};

}  // namespace vz
