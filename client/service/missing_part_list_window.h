// "缺件申请管理" (module -110): the lines of the missing-part requests in a period, by applicant, brand,
// arrival and part texts, one page at a time; fully arrived lines are grey, and a double click opens
// the request in the goods document window.
#pragma once

#include "client/data/page_state.h"
#include "platform/ui/window.h"

class QComboBox;
class QFrame;
class QLineEdit;
class QMenu;

namespace vz {

namespace ui {
class DateBox;
class Grid;
class HypertextBox;
}  // namespace ui

class MissingPartListWindow : public ui::Window {
  Q_OBJECT

 public:
  MissingPartListWindow();

  void Search();
  void LoadPage(int page);
  void OpenRequest();

 protected:
  void OnCreate() override;
  void OnResize() override;

 private:
  PageState page_;
  long long listed_kind_ = 0;  // the request kind of the rows listed

  QFrame* search_area_;
  ui::DateBox* start_;
  ui::DateBox* end_;
  QComboBox* applicant_;
  QComboBox* arrival_;
  QComboBox* brand_;
  QLineEdit* name_;
  QLineEdit* model_;
  QLineEdit* code_;
  QLineEdit* maker_code_;
  ui::Grid* grid_;
  ui::HypertextBox* footer_;
  QMenu* menu_;
};

}  // namespace vz
