// The window "云短信设置": an administrator keeps the company's cloud SMS account (signature ID, account,
// password, signature) beside the service's rules; "修改云端密码" asks for the password once more.
#pragma once

#include "client/messaging/cloud_sms_settings_controller.h"
#include "platform/ui/window.h"

class QLineEdit;

namespace vz {

class CloudSmsSettingsWindow : public ui::Window {
  Q_OBJECT

 public:
  CloudSmsSettingsWindow();

  // The link "修改云端密码".
  void ConfirmPassword();
  // "确定".
  void Save();

 protected:
  void OnCreate() override;

 private:
  CloudSmsValues Typed() const;

  CloudSmsSettingsController controller_;
  // The values as the window showed them: a save writes only those that differ.
  CloudSmsValues shown_;
  QLineEdit* company_id_;
  QLineEdit* account_;
  QLineEdit* password_;
  QLineEdit* signature_;
};

}  // namespace vz
