// The work-order picker "维修安装工单选择": opened modally with the hand-over values of
// client/shell/order_picker_params.h, it searches the work orders page by page, lets the operator tick
// several (the tag "厂家结算") or pick one, and answers their IDs in g_orderPickerResult.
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
}  // namespace ui

class OrderPickerWindow : public ui::Window {
  Q_OBJECT

 public:
  OrderPickerWindow();
  ~OrderPickerWindow() override;

  // "搜索": the first page of the orders the fields select.
  void Search();
  // One page of the search (0 counts as 1).
  void ShowPage(int page);
  // "选择" and a double-click: answers the ticked orders, else the cursor row's, and closes; nothing
  // picked keeps the window open.
  void Pick();
  // "移除": the cursor row leaves the list (the order itself stays).
  void RemoveRow();
  // A click on a column title: the rows sorted by it, the direction flipping each time (kept for the
  // run, from one opening to the next).
  void SortByColumn(int column);
  // "全选": every listed order ticked or none; later pages arrive as the box says.
  void ToggleAll();
  // A balloon link: "清除条件" empties the search fields, any other text is the date field to store.
  void OnBalloonLink(const std::string& link);
  // "选择客户": the settlement partner from the partner picker.
  void ChoosePartner();

 protected:
  void OnCreate() override;
  void OnDestroy() override;
  void OnResize() override;

 private:
  bool several_ = false;
  PageState page_;
  QPushButton* pick_;
  QPushButton* remove_;
  QFrame* panel_;
  QLineEdit* customer_;
  QComboBox* brand_;
  QComboBox* category_;
  QLineEdit* model_;
  QLineEdit* number_;
  QLineEdit* factory_number_;
  QComboBox* technician_;
  QComboBox* warranty_;
  QComboBox* order_type_;
  QComboBox* status_;
  QComboBox* store_;
  QComboBox* partner_;
  QLabel* date_label_;
  QPushButton* date_button_;
  ui::DateBox* start_;
  ui::DateBox* end_;
  QCheckBox* all_;
  ui::Grid* grid_;
  ui::HypertextBox* footer_;
  ui::BalloonTip* balloon_;
};

}  // namespace vz
