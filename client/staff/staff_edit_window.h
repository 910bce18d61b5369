// StaffEditWindow "员工编辑": one staff record, its fields in a panel laid out from the staff column
// layout, the operator, salesman, technician and left flags and a remark. Opened modally by the staff
// list, the rights window and the picker's "新增"; it reads the window parameter g_staffEditIdParam
// (the staff ID, empty for a new record). The administrator changes a saved record's password by a
// double-click on the password label.
#pragma once

#include <memory>
#include <string>

#include "client/documents/document_service.h"
#include "client/staff/staff_records_controller.h"
#include "platform/ui/window.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace vz {

class FieldPanel;

namespace ui {
class Canvas;
}  // namespace ui

class StaffEditWindow : public ui::Window {
  Q_OBJECT

 public:
  StaffEditWindow();
  ~StaffEditWindow() override;

  // "" when saved, else the message to show.
  std::string Save();
  void OnSaveClicked();
  void OnSaveAndNewClicked();
  void OnOperatorClicked();
  void OnPasswordLabelDoubleClicked();

  FieldPanel& panel() const { return *panel_; }

 protected:
  void OnCreate() override;
  void OnResize() override;

 private:
  void Open();
  void OpenLookup();
  // A saved record whose counter or warehouse failed: told, the save stands.
  void TellNotice(const std::string& notice);

  DocumentService documents_;
  StaffRecordsController controller_;
  std::unique_ptr<FieldPanel> panel_;
  std::string edit_id_;

  ui::Canvas* canvas_;
  QLineEdit* edit_box_;
  QCheckBox* operator_box_;
  QCheckBox* salesman_box_;
  QCheckBox* technician_box_;
  QCheckBox* left_box_;
  QLabel* remark_label_;
  QPlainTextEdit* remark_;
  QLabel* password_label_;
  QPushButton* save_new_;
  QPushButton* save_;
  QPushButton* cancel_;
};

}  // namespace vz
