// The staff message manager "消息管理" (modal, from the main menu): messages searched by subject,
// recipient and publication days; new, changed, deleted (by their publisher only), exported and
// printed; each opened in the dialog "消息编辑".
#pragma once

#include "client/messaging/staff_message_controller.h"
#include "platform/ui/window.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLineEdit;
class QPushButton;

namespace vz {

namespace ui {
class DateBox;
class Grid;
class ToolBar;
}  // namespace ui

class StaffMessageWindow : public ui::Window {
  Q_OBJECT

 public:
  // The toolbar's buttons by position.
  enum Button { kNew = 1, kChange = 2, kDelete = 3, kExport = 5, kPrint = 6 };

  StaffMessageWindow();

  void SearchStaffMessages();
  void OpenMessage(std::string_view mode, const std::string& id);
  void DeleteCurrent();

 protected:
  void OnCreate() override;
  bool OnCanClose() override;
  void OnResize() override;

 private:
  void OnToolbarClicked(int button);
  std::string CurrentId() const;

  StaffMessageController controller_;
  bool searching_ = false;
  ui::ToolBar* toolbar_;
  QFrame* panel_;
  QComboBox* recipient_;
  QLineEdit* subject_;
  QCheckBox* dated_;
  ui::DateBox* from_;
  ui::DateBox* to_;
  QPushButton* search_;
  ui::Grid* grid_;
};

}  // namespace vz
