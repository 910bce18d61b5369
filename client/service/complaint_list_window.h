// "返修投诉处理" (module 2181): the complaint and rework records accepted in a date range, whom each fined
// and how much, optionally only the records that fined one staff member with that member's total; the
// list prints, exports, and opens a record in "返修投诉" (with the right of module 2151).
#pragma once

#include <string>
#include <vector>

#include "client/data/page_state.h"
#include "platform/ui/window.h"

class QCheckBox;
class QComboBox;
class QFrame;

namespace vz {

namespace ui {
class DateBox;
class Grid;
class HypertextBox;
class ToolBar;
}  // namespace ui

class ComplaintListWindow : public ui::Window {
  Q_OBJECT

 public:
  enum Button { kSearch = 0, kPrint = 1, kExport = 2 };

  ComplaintListWindow();

  void Search();
  // One page of the search (0 counts as 1).
  void ShowPage(int page);
  // The record under the grid cursor, in "返修投诉".
  void OpenRecord();
  void OnToolbar(int position);

 protected:
  void OnCreate() override;
  void OnResize() override;

 private:
  // The IDs of the records the grid shows.
  std::vector<long long> ListedIds() const;

  PageState page_;
  long long member_ = 0;
  std::string member_name_;
  std::string member_total_;

  ui::ToolBar* toolbar_;
  QFrame* search_area_;
  QCheckBox* reworks_;
  QCheckBox* complaints_;
  ui::DateBox* start_;
  ui::DateBox* end_;
  QComboBox* member_box_;
  ui::Grid* grid_;
  ui::HypertextBox* footer_;
};

}  // namespace vz
