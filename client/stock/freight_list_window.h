// "货运管理" (module 4232): audited documents with freight lines, their freight state, carrier and
// waybill. From the toolbar the operator ships a document or books its shipping date, has the receipt
// of a shipped sale signed off, hands a document to the logistics settlement, exports or prints.
#pragma once

#include <memory>
#include <string>

#include "client/data/page_state.h"
#include "common/row.h"
#include "platform/ui/window.h"

class QComboBox;
class QFrame;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace vz {

namespace ui {
class DateBox;
class Grid;
class HypertextBox;
}  // namespace ui

class FreightListWindow : public ui::Window {
  Q_OBJECT

 public:
  FreightListWindow();

  void Search();
  void LoadPage(int page);
  // Buttons 1 and 4 as the cursor row's document allows.
  void UpdateToolbar();
  // Button 1: ship the document, or sign off its receipt.
  void ShipOrSignOff();
  void BookShipping();
  void SettleLogistics();
  void OpenDocument();

 protected:
  void OnCreate() override;
  void OnResize() override;

 private:
  std::string CursorDocumentId() const;
  void PickPartner(QComboBox& combo, const char* extra_condition);

  PageState page_;
  RowSet kinds_;  // the document kinds, loaded with the first fill

  QFrame* toolbar_;
  QPushButton* ship_;
  QPushButton* settle_;
  QPushButton* book_;
  QPushButton* export_;
  QPushButton* print_;
  QTabWidget* search_area_;
  ui::DateBox* start_;
  ui::DateBox* end_;
  QComboBox* state_;
  QComboBox* partner_;
  QComboBox* carrier_;
  QLineEdit* waybill_;
  QLineEdit* plate_;
  QLineEdit* remark_;
  ui::Grid* grid_;
  ui::HypertextBox* footer_;
};

}  // namespace vz
