// The window "系统设置": on nine pages an administrator edits the company profile and named settings,
// the work-order statuses, the document kinds, the on/off switches and this workstation's habits; one
// press of "确定" writes sys.ini and sends every database change in one batch.
#pragma once

#include <memory>
#include <vector>

#include "client/admin/settings_pages.h"
#include "client/admin/settings_pages_controller.h"
#include "client/admin/system_settings_controller.h"
#include "platform/ui/window.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace vz {

class DeskSession;
namespace ui {
class Grid;
}

class SystemSettingsWindow : public ui::Window {
  Q_OBJECT

 public:
  explicit SystemSettingsWindow(DeskSession& session);

  void SelectPage(int page);
  // The page-size box lost the focus: a size outside 1..1000 is refused and the focus stays there.
  void CheckPageSize();
  void BrowseBackupFolder();
  void BrowseRecordingFolder();
  void OnCallerIdBoxClicked();
  void OpenReminderSettings();
  void OnSave();

  StatusPage& status_page() { return *status_page_; }
  DocumentKindPage& kind_page() { return *kind_page_; }

 protected:
  void OnCreate() override;
  void OnDestroy() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* AddPage(const QString& caption);
  void BuildCompanyPage();
  void BuildBasicPage();
  void BuildOrderPage();
  void BuildOtherPage();
  void BuildCallPage();
  void BuildTermsPage();
  void BuildSwitchPage();
  void ShowSwitches();
  void ShowSettings();
  void StoreSettings();
  // Asks to create a missing folder; false when the save stops here.
  bool EnsureFolder(const QString& folder, std::string_view question, std::string_view failure, int page);

  DeskSession& session_;
  SystemSettingsController controller_;
  SettingsPagesController pages_controller_;
  QListWidget* page_list_;
  QTabWidget* pages_;
  std::unique_ptr<StatusPage> status_page_;
  std::unique_ptr<DocumentKindPage> kind_page_;
  bool checking_page_size_ = false;

  // 单位信息
  QLineEdit* company_name_;
  QLineEdit* address_;
  QLineEdit* manager_;
  QLineEdit* company_kind_;
  QLineEdit* phone_;
  QLineEdit* fax_;
  // 安装维修
  QComboBox* duplicate_rule_;
  QComboBox* duplicate_action_;
  QCheckBox* customer_no_popup_;
  QComboBox* settlement_state_;
  QLineEdit* serial_days_;
  QLineEdit* follow_up_limit_;
  QCheckBox* order_window_mode_;
  QCheckBox* move_by_table_;
  // 其它设置
  QComboBox* log_keep_;
  std::vector<QRadioButton*> wage_date_;  // 接件, 发件, 审核, then 完工
  QCheckBox* login_list_off_;
  QLineEdit* idle_minutes_;
  QCheckBox* check_database_;
  QComboBox* wage_day_;
  QCheckBox* attendance_locked_;
  QLineEdit* page_size_;
  QLineEdit* backup_folder_;
  QComboBox* font_size_;
  // 来电短信
  QCheckBox* caller_id_box_;
  QComboBox* line_count_;
  QComboBox* device_type_;
  QCheckBox* recording_;
  QLineEdit* recording_folder_;
  QPushButton* browse_recording_;
  QCheckBox* small_call_window_;
  QCheckBox* sms_device_;
  // 服务条款, 详细设置
  QPlainTextEdit* service_terms_;
  ui::Grid* switch_grid_;
};

}  // namespace vz
