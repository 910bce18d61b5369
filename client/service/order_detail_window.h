// "工单详情": one work order read-only, laid out like the editor: head and footer fields, service
// items, part lines, other fees and, on the first showing of their page, the pictures. Opened modally
// by the editor's "显示详细信息" and the batch audit's double-click with the order's ID in the window
// parameter kOrderDetailIdParam. Nothing typed into it is stored.
#pragma once

#include <memory>

#include "common/row.h"
#include "platform/ui/window.h"

class QFrame;
class QLineEdit;
class QListWidget;
class QTabWidget;

namespace vz {

class FieldPanel;
namespace ui {
class Canvas;
class Grid;
}  // namespace ui

class OrderDetailWindow : public ui::Window {
  Q_OBJECT

 public:
  OrderDetailWindow();
  ~OrderDetailWindow() override;

  FieldPanel& HeadPanel() { return *head_panel_; }
  FieldPanel& FootPanel() { return *foot_panel_; }

 protected:
  void OnCreate() override;
  void OnResize() override;

 private:
  void LoadOrder(long long id);
  void OnPageChanged(int page);
  void FillOrderPictures();

  std::unique_ptr<FieldPanel> head_panel_;
  std::unique_ptr<FieldPanel> foot_panel_;
  RowSet line_columns_;
  long long order_id_ = 0;
  QTabWidget* tabs_;
  ui::Canvas* head_canvas_;
  QLineEdit* head_edit_;
  ui::Canvas* foot_canvas_;
  QLineEdit* foot_edit_;
  ui::Grid* service_grid_;
  ui::Grid* part_grid_;
  ui::Grid* fee_grid_;
  ui::Grid* param_grid_;
  QFrame* service_totals_;
  QFrame* part_totals_;
  QFrame* fee_totals_;
  ui::Canvas* finance_canvas_;
  ui::Canvas* picture_canvas_;
  QListWidget* picture_list_;
};

}  // namespace vz
