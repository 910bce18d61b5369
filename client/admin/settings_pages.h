// The two grid pages of the system settings window: 工单状态 (StatusPage) and 单据设置
// (DocumentKindPage). Each builds its grid and buttons on its page, fills them when the window opens (and
// again after a save) and hands its statements to the window's save batch: only what the operator changed
// against the rows as filled. The work sits in SettingsPagesController.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QObject>

#include "client/admin/settings_pages_controller.h"

class QComboBox;
class QPushButton;
class QWidget;

namespace vz {

namespace ui {
class Grid;
class Window;
}  // namespace ui

class StatusPage : public QObject {
  Q_OBJECT

 public:
  StatusPage(ui::Window& window, QWidget* page, SettingsPagesController& controller);

  // Fills the grid and the settlement-state list (an empty entry first).
  void Load(QComboBox& settlement_states);
  // A click on the colour column picks the status colour.
  void OnClick(int row, int column);
  // Column 1 renames the status at once (the settlement-state list follows, its choice kept on the
  // same status); column 6 switches the APP mark.
  void OnDoubleClick(int row, int column);
  void MoveUp();
  void MoveDown();
  void BuildStatements(std::vector<std::string>& batch) const;
  // Told of each rename once it is stored (old name, new name); its answer, when not "", is shown.
  void SetRenameFollower(std::function<std::string(const std::string&, const std::string&)> follower) {
    rename_follower_ = std::move(follower);
  }

  ui::Grid& grid() { return *grid_; }

 private:
  std::vector<OrderStatusLine> Lines() const;
  void Move(bool up);
  // The settlement-state list from the lines, the status chosen before (by its ID) chosen again.
  void FillSettlementStates(const std::vector<OrderStatusLine>& lines);

  ui::Window& window_;
  SettingsPagesController& controller_;
  ui::Grid* grid_;
  QComboBox* settlement_states_ = nullptr;
  std::function<std::string(const std::string&, const std::string&)> rename_follower_;
  // The rows as the grid was filled, read back from it, with their stored order.
  std::vector<OrderStatusLine> shown_;
};

class DocumentKindPage : public QObject {
  Q_OBJECT

 public:
  DocumentKindPage(ui::Window& window, QWidget* page, SettingsPagesController& controller);

  void Load();
  // Column 5 switches 启用; any other column opens the kind's document type window.
  void OnDoubleClick(int row, int column);
  void MoveUp();
  void MoveDown();
  void BuildStatements(std::vector<std::string>& batch) const;

  ui::Grid& grid() { return *grid_; }

 private:
  std::vector<DocumentKindLine> Lines() const;

  ui::Window& window_;
  SettingsPagesController& controller_;
  ui::Grid* grid_;
  // The rows as the grid was filled, read back from it, with their stored order.
  std::vector<DocumentKindLine> shown_;
};

}  // namespace vz
