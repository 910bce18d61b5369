// The window "员工考勤表": a period's clock records per day and staff member with the days without
// any record, marks of leave and absence, deletions, and a summary per staff member.
#pragma once

#include <memory>
#include <vector>

#include "client/documents/document_service.h"
#include "client/staff/attendance_sheet_controller.h"
#include "platform/ui/window.h"

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QTabBar;

namespace vz {

namespace ui {
class DateBox;
class Grid;
class ListView;
}  // namespace ui

class AttendanceSheetWindow : public ui::Window {
  Q_OBJECT

 public:
  explicit AttendanceSheetWindow(ClockInController::Clock clock = {});
  ~AttendanceSheetWindow() override;

  void OnTabChanged();
  void OnTypeTicked(int position, bool ticked);
  void OnQueryClicked();
  void ShowDetail();
  void ShowSummary();
  // Enables the menu's commands for the current row and pops it up at the point (grid coordinates).
  void OnGridRightClicked(const QPoint& at);
  // The menu's caption: a mark, or "删除".
  void OnMarkSelected(const QString& caption);
  void MarkRow(const QString& mark);
  void OnDeleteSelected();

  QMenu* Menu() const { return menu_; }

 protected:
  void OnCreate() override;
  void OnResize() override;

 private:
  void SetUpDetailGrid(int rows);
  void SetUpSummaryGrid(int rows);

  std::unique_ptr<DocumentService> documents_;
  std::unique_ptr<AttendanceSheetController> controller_;
  // Which detail rows name a staff member rather than a record (the "未打卡" rows).
  std::vector<bool> staff_rows_;
  QTabBar* tabs_;
  QWidget* filters_;
  ui::DateBox* from_;
  ui::DateBox* to_;
  QComboBox* staff_;
  QComboBox* shift_;
  QLabel* shift_label_;
  QLabel* types_label_;
  ui::ListView* types_;
  ui::Grid* grid_;
  QMenu* menu_;
};

}  // namespace vz
