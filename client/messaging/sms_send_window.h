// The SMS window "短信收发": recipients (the work order's customer and technicians, picked partners,
// typed numbers), the message with its length counter, sending through the host, the cloud account's
// balance, and on its second page the SMS templates. The tag gives the mode ("新增", "查看", "重发"); the
// window parameters g_smsOrderParam and g_smsRecordParam the order and the stored message.
#pragma once

#include <memory>
#include <vector>

#include "client/messaging/sms_send_controller.h"
#include "client/messaging/sms_templates.h"
#include "platform/ui/window.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace vz {

class DeskSession;

namespace ui {
class HypertextBox;
class ListView;
class ToolBar;
}  // namespace ui

class SmsSendWindow : public ui::Window {
  Q_OBJECT

 public:
  SmsSendWindow();

  // What the operator does on the send page.
  void AddRecipient();
  void PickPartnerRecipients();
  void TickAllRecipients();
  void Send();
  // What the operator does on the template page.
  void NewTemplate();
  void SaveTemplate();
  void DeleteTemplate();

 protected:
  void OnCreate() override;
  void OnDestroy() override;
  void OnResize() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildSendPage(QWidget* page);
  void BuildTemplatePage(QWidget* page);
  void AddRecipientRow(const SmsRecipient& recipient);
  std::vector<SmsRecipient> Recipients() const;
  void OnRecipientTicked(int row, bool ticked);
  void UpdateLengthCounter();
  void ShowStoredMessage();
  void ShowBalance();
  void DisableSend();
  // Templates.
  void LoadTemplates();
  void ApplyTemplate(int index);
  void ApplyRemembered();
  void RememberTemplate(bool ticked);
  void ShowTemplateRow(int row);
  void InsertOrderField(int index);

  DeskSession& session_;
  SmsSendController controller_;
  SmsTemplateStore templates_;
  std::string order_id_;
  std::string record_id_;
  long long editing_template_ = 0;
  // The edited template as the list showed it: a save writes only what differs from it.
  SmsTemplate shown_template_;
  std::vector<OrderField> order_fields_;

  QTabWidget* tabs_;
  QCheckBox* tick_all_;
  ui::ListView* recipients_;
  QMenu* recipient_menu_;
  QLabel* number_label_;
  QLineEdit* number_box_;
  QLabel* name_label_;
  QLineEdit* name_box_;
  QPushButton* add_button_;
  QPushButton* pick_button_;
  QFrame* content_frame_;
  QPlainTextEdit* content_;
  QLabel* counter_;
  QComboBox* template_chooser_;
  QCheckBox* remember_;
  QPushButton* send_button_;
  ui::HypertextBox* notice_;
  // The template page.
  ui::ListView* template_list_;
  QMenu* template_menu_;
  QFrame* template_panel_;
  QLineEdit* template_name_;
  QComboBox* field_chooser_;
  QPlainTextEdit* template_text_;
  ui::ToolBar* template_toolbar_;
};

}  // namespace vz
