// The window 维修收款对帐表 (module 4128): the work orders of a period with what each billed and
// collected in and out of warranty, the page's sums in a red closing row, paging, export and print; a
// double-click opens the work order.
#pragma once

#include <string>
#include <vector>

#include "client/finance/repair_receipt_statement_controller.h"
#include "platform/ui/window.h"

class QComboBox;
class QPushButton;
class QTabWidget;

namespace vz {

namespace ui {
class BalloonTip;
class DateBox;
class Grid;
class HypertextBox;
}  // namespace ui

class RepairReceiptStatementWindow : public ui::Window {
  Q_OBJECT

 public:
  RepairReceiptStatementWindow();

  // "统计": the statement of the filters from page 1.
  void Tally();
  void ShowPage(int page);
  // A date column chosen in the balloon: the button shows it and the next "统计" dates by it.
  void ChooseDateField(const std::string& code);
  void OpenOrder(int row);

 protected:
  void OnCreate() override;
  void OnResize() override;

 private:
  std::vector<std::string> ListedKinds() const;
  RepairReceiptStatementController controller_;
  std::string date_field_{kRepairReceiptDefaultDateField};
  QTabWidget* filters_;
  QPushButton* date_field_button_;
  ui::DateBox* start_;
  ui::DateBox* end_;
  QComboBox* store_;
  QComboBox* service_type_;
  ui::BalloonTip* balloon_;
  ui::Grid* grid_;
  ui::HypertextBox* footer_;
};

}  // namespace vz
