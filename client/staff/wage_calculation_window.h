// The window "员工工资核算": a month's wages of every staff member in use, worked out from the base
// wage, commissions, rewards, penalties and attendance deductions, and saved as the month's wage
// sheet paid from a money account.
#pragma once

#include <functional>

#include "client/documents/posting_rows.h"
#include "client/shell/date_texts.h"
#include "client/staff/wage_calculation_controller.h"
#include "platform/ui/window.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vz {

namespace ui {
class BalloonTip;
class Grid;
}  // namespace ui

class WageCalculationWindow : public ui::Window {
  Q_OBJECT

 public:
  using Clock = std::function<DateTime()>;
  // The clock gives "now" for the future-month warning and the sheet's dates (tests set it).
  explicit WageCalculationWindow(Clock clock = {});
  ~WageCalculationWindow() override;

  void UpdatePeriod();
  void OnAddClicked();
  void RunCalculation();
  void ComputeTotals();
  void Save();

  const WagePeriod& Period() const { return period_; }

 protected:
  void OnCreate() override;
  void OnResize() override;

 private:
  TextGrid GridTexts() const;
  void ShowGrid(const TextGrid& rows);

  Clock clock_;
  std::string settlement_day_;
  WagePeriod period_;
  QLineEdit* year_;
  QLineEdit* month_;
  QLabel* period_label_;
  ui::Grid* grid_;
  QWidget* frame_;
  QComboBox* account_;
  QLineEdit* remark_;
  QLineEdit* total_;
  QLineEdit* total_without_;
  ui::BalloonTip* balloon_;
};

}  // namespace vz
