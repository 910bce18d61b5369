// The SMS centre "短信中心", a tab of the main window: every SMS record, received and sent, searched by
// number or text and filtered by box, in pages, with a preview of the current message; ticked records
// are deleted, the list printed or exported, and the SMS window opened to write, read or resend.
#pragma once

#include "client/messaging/sms_centre_controller.h"
#include "platform/ui/window.h"

class QCheckBox;
class QFrame;
class QLineEdit;
class QMenu;
class QPlainTextEdit;

namespace vz {

namespace ui {
class Grid;
class HypertextBox;
class ToolBar;
class TreeView;
}  // namespace ui

class SmsCentreWindow : public ui::Window {
  Q_OBJECT

 public:
  // The toolbar's buttons by position.
  enum Button { kWrite = 2, kPrint = 4, kExport = 5, kDelete = 6, kAccount = 7 };

  SmsCentreWindow();

  void Search();
  void ShowPage(int page);
  void DeleteChecked();

 protected:
  void OnCreate() override;
  void OnResize() override;

 private:
  void OnToolbarClicked(int button);
  void OpenStoredSms(int row, std::string_view mode);

  SmsCentreController controller_;
  ui::TreeView* tree_;
  QPlainTextEdit* preview_;
  QFrame* search_frame_;
  QLineEdit* search_box_;
  ui::ToolBar* refresh_bar_;
  ui::ToolBar* toolbar_;
  QCheckBox* tick_all_;
  ui::Grid* grid_;
  QMenu* grid_menu_;
  ui::HypertextBox* footer_;
};

}  // namespace vz
