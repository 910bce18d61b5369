// RewardPenaltyListWindow "员工奖惩管理": every kind of reward and penalty entry of a date range,
// optionally of one technician, with the work order a system-made entry refers to; manual entries are
// added, edited and deleted from it. RewardPenaltyEditWindow "员工奖惩": manual entries for one or
// several staff members picked at once, one grid row each, or one entry edited; entries made by the
// system open read-only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "client/documents/document_service.h"
#include "client/staff/reward_penalty_controller.h"
#include "platform/ui/window.h"

class QComboBox;
class QFrame;
class QLabel;

namespace vz {

namespace ui {
class Canvas;
class DateBox;
class Grid;
class HypertextBox;
class ToolBar;
}  // namespace ui

class RewardPenaltyListWindow : public ui::Window {
  Q_OBJECT

 public:
  RewardPenaltyListWindow();
  ~RewardPenaltyListWindow() override;

  void Search();
  void ShowPage(int page);
  void OnToolbarClicked(int index);

  ui::Grid& grid() const { return *grid_; }

 protected:
  void OnCreate() override;
  void OnResize() override;

 private:
  // Opens the editor for the entry (empty: new entries) and searches again after a save.
  void OpenEditor(const std::string& entry_id);
  std::string CurrentId() const;

  DocumentService documents_;
  RewardPenaltyController controller_;
  QFrame* frame_;
  ui::DateBox* from_;
  ui::DateBox* to_;
  QComboBox* staff_;
  ui::ToolBar* toolbar_;
  ui::Grid* grid_;
  ui::HypertextBox* footer_;
};

class RewardPenaltyEditWindow : public ui::Window {
  Q_OBJECT

 public:
  // entry_id: the entry to edit, empty for new entries; *saved becomes true after a save.
  RewardPenaltyEditWindow(std::string entry_id, bool* saved);
  ~RewardPenaltyEditWindow() override;

  // The staff picker, first searched for `search` ("": the whole list).
  void PickStaff(std::string_view search = {});
  void OnToolbarClicked(int index);

  ui::Grid& grid() const { return *grid_; }
  ui::ToolBar& toolbar() const { return *toolbar_; }

 protected:
  void OnCreate() override;
  void OnResize() override;

 private:
  // The grid's lines as the controller saves them.
  std::vector<RewardPenaltyLine> Lines() const;

  DocumentService documents_;
  RewardPenaltyController controller_;
  std::string entry_id_;
  // An edited entry's line as the editor read it: its save writes only what differs from it.
  std::vector<RewardPenaltyLine> shown_lines_;
  bool* saved_;
  ui::ToolBar* toolbar_;
  QFrame* frame_;
  ui::Canvas* grid_base_;
  ui::Grid* grid_;
  ui::Canvas* note_base_;
};

}  // namespace vz
