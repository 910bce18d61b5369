// "回访管理" (module 2131): completed work orders for follow-up visits, searched by customer, appliance,
// technician, warranty, custom column, date and visit result, one page at a time; the toolbar opens
// the visit of the selected order, exports or prints the list.
#pragma once

#include <string>

#include "client/data/page_state.h"
#include "platform/ui/window.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vz {

namespace ui {
class BalloonTip;
class DateBox;
class Grid;
class HypertextBox;
class ToolBar;
}  // namespace ui

class FollowUpListWindow : public ui::Window {
  Q_OBJECT

 public:
  enum Button { kVisit = 1, kExport = 3, kPrint = 4 };

  FollowUpListWindow();

  void Search();
  void LoadPage(int page);
  void OnToolbar(int position);
  // Remembers the date field ("WGRQ" or "FJRQ") and shows it on the date switch.
  void OnDateFieldChosen(const std::string& field);

 protected:
  void OnCreate() override;
  void OnResize() override;

 private:
  void OnDateSwitch();
  void OpenVisit();

  PageState page_;
  bool newest_first_ = false;
  std::string date_field_ = "WGRQ";

  ui::ToolBar* toolbar_;
  QFrame* search_area_;
  QLabel* store_label_;
  QComboBox* store_;
  QLineEdit* customer_;
  QLineEdit* phone_;
  QLineEdit* mobile_;
  QComboBox* brand_;
  QLineEdit* model_;
  QLineEdit* number_;
  QComboBox* technician_;
  QComboBox* warranty_;
  QLineEdit* machine_;
  QComboBox* category_;
  QComboBox* custom_;
  QLineEdit* custom_value_;
  QCheckBox* statuses_[5];
  QCheckBox* date_switch_;
  ui::DateBox* start_;
  ui::DateBox* end_;
  QPushButton* date_field_button_;
  ui::BalloonTip* balloon_;
  ui::Grid* grid_;
  ui::HypertextBox* footer_;
};

}  // namespace vz
