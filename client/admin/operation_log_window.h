// The window "操作日志": the operation log page by page, searched by a date range, the operator's
// name and the action text (optionally one document's rows only, when its opener names the
// document), exported to a spreadsheet or printed; a system operator can purge a date range.
#pragma once

#include "client/admin/operation_log_controller.h"
#include "platform/ui/window.h"

class QCheckBox;
class QFrame;
class QLineEdit;
class QPushButton;

namespace vz {

namespace ui {
class DateBox;
class Grid;
class HypertextBox;
class ToolBar;
}  // namespace ui

class DeskSession;

class OperationLogWindow : public ui::Window {
  Q_OBJECT

 public:
  explicit OperationLogWindow(DeskSession& session);

  // The toolbar's first button and the opening: the first page of the rows the panel asks for.
  void Search();
  // "清除搜索条件": empties the two text filters (the dates stay).
  void ClearFilters();
  // "清理" shows or hides the purge panel; its "确定" purges the chosen days after asking.
  void TogglePurgePanel();
  void Purge();

 protected:
  void OnCreate() override;
  void OnResize() override;
  void OnDestroy() override;

 private:
  void ShowPage(const Pager& page);
  void OnToolbarButton(int position);
  // The current row grows to show its whole action text.
  void FitRowToText(int row);
  void PlacePurgePanel();

  DeskSession& session_;
  OperationLogController controller_;
  std::string document_id_;

  QFrame* search_panel_;
  ui::ToolBar* toolbar_;
  ui::DateBox* start_date_;
  ui::DateBox* end_date_;
  QLineEdit* staff_filter_;
  QLineEdit* detail_filter_;
  QPushButton* clear_filters_;
  ui::Grid* grid_;
  ui::HypertextBox* footer_;
  QPushButton* purge_button_;
  QFrame* purge_panel_;
  QCheckBox* include_documents_;
  ui::DateBox* purge_from_;
  ui::DateBox* purge_to_;
};

}  // namespace vz
