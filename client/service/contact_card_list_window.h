// The contact cards of one work order, "客户联系卡" (the order lists' 联系卡): the order's head, its
// cards, and the commands that add, edit, delete, export and print them, each behind its right.
#pragma once

#include "platform/ui/window.h"

class QLineEdit;

namespace vz {

namespace ui {
class Grid;
class ToolBar;
}  // namespace ui

class ContactCardListWindow : public ui::Window {
  Q_OBJECT

 public:
  ContactCardListWindow();

  void FillList();
  // 1 新增, 2 修改 (also a double-click), 3 删除, 5 导出, 6 打印, 8 关闭; a refused right does nothing,
  // but a refused delete says so.
  void OnToolbar(int button);

  long long order_id() const { return order_id_; }

 protected:
  void OnCreate() override;
  void OnResize() override;

 private:
  void OpenEditor(long long card_id);
  // Deletes the current row's card and its reminder, after the delete right and the operator's OK.
  void DeleteCurrentCard();
  // The selected card's ID, 0 when no data row is current.
  long long CurrentCardId() const;

  long long order_id_ = 0;
  ui::ToolBar* toolbar_;
  QLineEdit* number_;
  QLineEdit* customer_;
  QLineEdit* brand_;
  QLineEdit* model_;
  QLineEdit* phone_;
  ui::Grid* grid_;
};

}  // namespace vz
