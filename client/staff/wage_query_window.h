// WageQueryWindow "员工工资查询": a month's saved wages, the wage sheet (汇总表) or its wage lines
// (明细表), of all staff or one staff member; a selected wage line shows beside it the work orders
// that earned that staff member commissions in the period and his rewards and penalties, each list
// paged with a "下一页" row and running totals.
#pragma once

#include <string>

#include "client/data/page_state.h"
#include "client/staff/wage_calculation_controller.h"
#include "client/staff/wage_query_controller.h"
#include "platform/ui/window.h"

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QSplitter;
class QTabWidget;

namespace vz {

namespace ui {
class BalloonTip;
class Grid;
}  // namespace ui

class WageQueryWindow : public ui::Window {
  Q_OBJECT

 public:
  WageQueryWindow();
  ~WageQueryWindow() override;

  void UpdatePeriod();
  void OnAllChosen();
  void OnEmployeeChosen();
  void ShowSummaryColumns();
  void ShowDetailColumns();
  void Search();
  void OnLineSelected();
  void ShowCommissionPage(int page);
  void ShowRewardPage(int page);

  ui::Grid& wages() const { return *wages_; }
  ui::Grid& orders() const { return *orders_; }
  ui::Grid& entries() const { return *entries_; }
  const WagePeriod& period() const { return period_; }

 protected:
  void OnCreate() override;
  void OnResize() override;

 private:
  void ListWageSheets(const std::string& condition);
  void ListWageLines(const std::string& sql);
  void LoadEmployeeDetails(const std::string& date_field, long long staff_id);
  // A click on a "下一页" row loads the page it names.
  void OnPagedGridClicked(ui::Grid& grid, int row, bool orders);
  ui::Grid* CurrentTabGrid() const;

  std::string settlement_day_;
  WagePeriod period_;
  WageQueryTotals totals_;
  PageState order_page_;
  PageState entry_page_;

  QFrame* frame_;
  QLineEdit* year_;
  QLineEdit* month_;
  QLabel* period_label_;
  QRadioButton* all_;
  QRadioButton* one_;
  QComboBox* staff_;
  QRadioButton* summary_;
  QRadioButton* detail_;
  QSplitter* splitter_;
  ui::Grid* wages_;
  QTabWidget* tabs_;
  ui::Grid* orders_;
  ui::Grid* entries_;
  ui::Grid* deductions_;
  QMenu* menu_;
  ui::BalloonTip* balloon_;
};

}  // namespace vz
