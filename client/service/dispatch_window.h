// The dispatch window "派单" (the repair list's "派单 至 门店"): searches the orders awaiting repair page
// by page, and dispatches the ticked ones to the store chosen in the store tree, each with an hourly
// reminder to every desk until the store accepts it.
#pragma once

#include <map>
#include <string>

#include "common/row.h"
#include "platform/ui/window.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace vz {

namespace ui {
class BalloonTip;
class Grid;
class HypertextBox;
class TreeView;
}  // namespace ui

class DispatchWindow : public ui::Window {
  Q_OBJECT

 public:
  DispatchWindow();

  // "搜索" and Enter in the keyword box: the first page of the orders the keyword and the box select.
  void Search();
  // One page of the stored search (0 counts as 1).
  void ShowPage(int page);
  // "确定派单": the ticked orders dispatched to the chosen store, after the operator's Yes.
  void DispatchChecked();
  void OnSearchHint();

 protected:
  void OnCreate() override;
  void OnResize() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLabel* hint_label_;
  QLineEdit* keyword_;
  QCheckBox* redispatch_;
  QPushButton* search_;
  QTabWidget* tabs_;
  ui::TreeView* stores_;
  QPushButton* dispatch_;
  ui::Grid* grid_;
  std::map<long long, Row> listed_;  // the orders of the pages shown, as read, by ID
  ui::HypertextBox* footer_;
  ui::BalloonTip* balloon_;
};

}  // namespace vz
