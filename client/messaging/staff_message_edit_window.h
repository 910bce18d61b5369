// The staff message dialog "消息编辑": one message written ("新增"), changed by its publisher ("修改") or
// read ("查看", which marks it as read unless it keeps showing), with its recipients and its one
// attachment, uploaded once the message is saved and opened from a local copy.
#pragma once

#include "client/messaging/staff_message_controller.h"
#include "platform/ui/window.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace vz {

namespace ui {
class DateBox;
}  // namespace ui

class StaffMessageEditWindow : public ui::Window {
  Q_OBJECT

 public:
  StaffMessageEditWindow();

  bool SaveStaffMessage();
  void UploadAttachment();
  void OpenAttachment();

 protected:
  void OnCreate() override;

 private:
  void FillRecipients();
  void LoadMessage(const std::string& mode);
  // The message as the controls show it now.
  StaffMessageDraft Draft() const;

  StaffMessageController controller_;
  std::string message_id_;
  // The stored message as last read, and what the controls made of it.
  ShownStaffMessage shown_;
  QLineEdit* subject_;
  QPlainTextEdit* text_;
  QListWidget* recipients_;
  QLineEdit* attachment_;
  QPushButton* upload_;
  QPushButton* open_;
  QCheckBox* keep_showing_;
  ui::DateBox* published_;
  QComboBox* publisher_;
  QPushButton* save_;
  QPushButton* close_;
};

}  // namespace vz
