// The exit window "退出系统" that the main window opens when the operator closes it: it advises a
// backup of the company database on the way out, shows the folder it goes to (or links to the settings
// when there is none), and records the choice: back up and leave, leave, or stay. The main window
// carries the choice out.
#pragma once

#include <string>
#include <string_view>

#include "platform/ui/window.h"

class QPlainTextEdit;
class QPushButton;

namespace vz {

namespace ui {
class Canvas;
class HypertextBox;
}  // namespace ui

class DeskSession;

enum class ExitChoice { kBackUpAndLeave = 1, kLeave = 2, kStay = 3 };

struct ExitOutcome {
  ExitChoice choice = ExitChoice::kStay;
  // The folder of the exit backup as the window last found it; empty when it does not exist.
  std::string backup_folder;
};

inline constexpr std::string_view kNoExitBackupFolderText = "请先设置 【退出备份】 存放的目录！";

// The exit backup: writes the backup archive into the folder and answers whether it succeeded,
// reporting its own error. The administration windows register it at start.
using ExitBackupRoutine = bool (*)(const std::string& folder);
void RegisterExitBackup(ExitBackupRoutine routine);
// Runs the registered exit backup; without one it says so and answers false.
bool RunExitBackup(const std::string& folder);

class ExitWindow : public ui::Window {
  Q_OBJECT

 public:
  // backup_offered: the main window offers the database backup (the host runs on this computer).
  ExitWindow(DeskSession& session, ExitOutcome& outcome, bool backup_offered);

  // Finds the exit backup folder, shows the advice and answers the folder (empty when it is missing).
  std::string ShowBackupAdvice();
  void OnBackUpAndLeave();
  // The advice's link "设置": the settings window on its backup page, then the advice again.
  void OpenBackupSettings();

 protected:
  void OnCreate() override;

 private:
  void DrawButtonFrames();

  DeskSession& session_;
  ExitOutcome& outcome_;
  bool backup_offered_;
  ui::Canvas* canvas_;
  QPushButton* backup_button_;
  QPushButton* leave_button_;
  QPushButton* cancel_button_;
  QWidget* frame_;
  ui::HypertextBox* advice_;
  QPlainTextEdit* folder_box_;
};

}  // namespace vz
