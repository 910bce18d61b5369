// "超期提醒" (menu item 超期信息): a menu of what needs attention, each with its count (orders overdue in
// a status, overdue follow-up visits, unserved appointments, stock alarms, the operator's messages),
// and beside it the rows of the clicked category one page at a time; an order or a message opens
// from the list.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "client/data/page_state.h"
#include "client/service/overdue_reminder_controller.h"
#include "platform/ui/window.h"

class QCheckBox;
class QListWidget;

namespace vz {

namespace ui {
class HypertextBox;
class ListView;
}  // namespace ui

class OverdueReminderWindow : public ui::Window {
  Q_OBJECT

 public:
  using OrderOpener = std::function<void(const std::string& order_id)>;

  OverdueReminderWindow();

  void OnCategoryClicked(int position);
  void ShowPage(int page);
  // The context menu's 修改: opens the selected order or message.
  void EditSelected();
  // Where an order of the list opens (the work-order editor unless replaced).
  void SetOrderOpener(OrderOpener opener) { open_order_ = std::move(opener); }

 protected:
  void OnCreate() override;
  void OnResize() override;

 private:
  void BuildOrderColumns();
  void SetColumns(const QStringList& titles, const QVector<int>& widths);
  void ShowFailure(const std::string& prefix, const std::string& error);

  std::vector<ReminderCategory> categories_;
  int current_ = -1;
  std::vector<std::string> column_keys_;
  PageState page_;
  OrderOpener open_order_;

  QListWidget* menu_;
  ui::ListView* list_;
  ui::HypertextBox* footer_;
  QCheckBox* pop_up_;
};

}  // namespace vz
