// The batch operations window "批量操作": the work orders waiting for or under repair, narrowed by
// filters, ticked and then dispatched to one technician or deleted at once, or printed together on one
// work-order template in one preview.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "client/workorders/batch_operations_controller.h"
#include "platform/ui/window.h"

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

namespace vz {

class DataService;

namespace ui {
class Grid;
class HypertextBox;
class ToolBar;
}  // namespace ui

class BatchOperationsWindow : public ui::Window {
  Q_OBJECT

 public:
  explicit BatchOperationsWindow(DataService& data);

  void Search();
  void OnStatusChosen();
  void Dispatch();
  void SetDispatchDateNow();
  void SortByColumn(int column);
  void DeleteOrders();
  // One preview with a filled copy of the chosen template per ticked order.
  void PrintPreview();
  void ShowPrintMenu();
  // "样式设计": the chosen template in the template designer.
  void DesignTemplate();
  void RememberTemplate();

 protected:
  void OnCreate() override;
  void OnResize() override;

 private:
  void BuildSearchFrame();
  void BuildOperationFrame();
  void LoadPage(int page);
  void ShowPage(const Pager& page);
  // True when the key may reach the dispatch date box.
  bool OnDispatchDateKey(const QKeyEvent& key);
  // The hidden IDs of the ticked rows whose ID is a number above 0, in grid order.
  std::vector<std::string> TickedOrderIds() const;

  DataService& data_;
  BatchOperationsController controller_;

  QFrame* search_frame_;
  QComboBox* status_;
  QComboBox* brand_;
  QComboBox* technician_filter_;
  QComboBox* warranty_;
  QComboBox* category_;
  QComboBox* source_;
  QComboBox* document_type_;
  QComboBox* service_type_;
  QPushButton* search_button_;
  QFrame* operation_frame_;
  QFrame* side_frame_;
  QLabel* rule_label_;
  QComboBox* technician_;
  QLineEdit* dispatch_date_;
  QPushButton* dispatch_button_;
  ui::HypertextBox* footer_;
  QComboBox* print_templates_;
  ui::ToolBar* print_strip_;
  ui::Grid* grid_;
  QMenu* operation_menu_;
  QAction* delete_action_;
  QMenu* print_menu_;
};

}  // namespace vz
