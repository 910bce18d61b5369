// The WeChat intake window "微信接单" (the main window's tab and the notice links): shows the newest
// customer report received through WeChat and turns it into a numbered work order ("保存"), deletes it
// ("删除") or closes ("取消"). Importing the last report takes the mark off every desk's tab.
#pragma once

#include <QVector>

#include <string>

#include "platform/ui/window.h"

class QLabel;
class QPushButton;

namespace vz {

class WeChatIntakeWindow : public ui::Window {
  Q_OBJECT

 public:
  WeChatIntakeWindow();

  // Shows the newest report; with none (or a failed read) says so and closes.
  void ShowNewestReport();
  void OnSaveClicked();
  void OnDeleteClicked();

  const std::string& report_id() const { return report_id_; }

 protected:
  void OnCreate() override;

 private:
  void ShowReport(const std::string& id, const std::string& nr);
  void CloseSoon();

  std::string report_id_;
  std::string report_text_;
  QVector<QLabel*> labels_;
};

}  // namespace vz
