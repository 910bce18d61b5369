// The WeChat intake window "微信接单" (the main window's tab and the notice links): shows the newest
// customer report received through WeChat and turns it into a numbered work order ("保存"), takes it
// into the work-order editor to be mended and saved there ("修改接单", also offered when the database
// cannot hold a value of it), shows the next older one ("下一条"), deletes it ("删除") or closes
// ("取消"). Importing the last report takes the mark off every desk's tab.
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
  void OnMendClicked();
  void OnNextClicked();
  void OnDeleteClicked();

  const std::string& report_id() const { return report_id_; }

 protected:
  void OnCreate() override;

 private:
  void ShowReport(const std::string& id, const std::string& nr);
  // The shown report read again; false (and the next report shown, or the window closing) when it is
  // gone meanwhile.
  bool ReadShownReportAgain();
  // Opens a new order in the work-order editor with the report's members; the report goes with its save.
  void TakeIntoEditor();
  void CloseSoon();

  std::string report_id_;
  std::string report_text_;
  QVector<QLabel*> labels_;
};

}  // namespace vz
