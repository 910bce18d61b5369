// The window 往来对帐表 (module -100): a partner's (or every partner's) statement of account for a
// period, each document of the books (receipts and payments included) with what it charged, the money
// paid and the discount, and the running balance from the balance before the period, a page at a time;
// export, print, and a double-click opens the document.
#pragma once

#include <string>
#include <vector>

#include "client/finance/partner_statement_controller.h"
#include "platform/ui/window.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace vz {

namespace ui {
class DateBox;
class Grid;
class HypertextBox;
}  // namespace ui

class PartnerStatementWindow : public ui::Window {
  Q_OBJECT

 public:
  PartnerStatementWindow();

  // "统计": the statement of the period and partner from page 1 (or the goods detail's empty grid).
  void Tally();
  void ShowPage(int page);
  // "查找单位": the picker on the partners; the chosen one is added to the partner box and selected.
  void PickPartner();
  void OpenDocument(int row);
  // The kinds of the documents the statement lists, as the host stores them.
  std::vector<std::string> ListedKinds();

 protected:
  void OnCreate() override;
  void OnResize() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void SetUpStatementGrid();
  void SetUpGoodsDetailGrid();
  void FillFilterBoxes();

  PartnerStatementController controller_;
  QTabWidget* filters_;
  ui::DateBox* start_;
  ui::DateBox* end_;
  QComboBox* partner_;
  QComboBox* account_;
  QComboBox* goods_kind_;
  QLabel* goods_label_;
  QLabel* basis_;  // the date basis and the opening balance of the last search
  QLineEdit* goods_;
  QCheckBox* own_class_;
  QCheckBox* goods_detail_;
  ui::Grid* grid_;
  ui::HypertextBox* footer_;
};

}  // namespace vz
