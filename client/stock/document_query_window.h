// "综合单据查询": every document head of a date range, a page at a time, narrowed by kind, partner,
// store and (with the search area expanded) number, summary, salesperson and audit state. A row opens
// its document in its own editor; the row menu takes an audit back, deletes, prints or exports.
#pragma once

#include "client/data/page_state.h"
#include "client/shell/permission.h"
#include "platform/ui/window.h"

class QAction;
class QComboBox;
class QFrame;
class QLineEdit;
class QMenu;
class QPushButton;

namespace vz {

namespace ui {
class DateBox;
class Grid;
class HypertextBox;
}  // namespace ui

class DocumentQueryWindow : public ui::Window {
  Q_OBJECT

 public:
  DocumentQueryWindow();

  void Search();
  void LoadPage(int page);
  void OpenDocument();
  void UnauditDocument();
  void DeleteDocument();
  // 冲红 of the cursor row: a reversal is a new document of the row's kind and takes the right to add
  // one; refused, the operator is told so. What a reversal from this list makes is not settled: with
  // the right, nothing happens.
  void ReverseDocument();
  void SortByColumn(int column);
  // "更多搜索条件" / "收起搜索条件".
  void ToggleSearchArea();
  void ClearConditions();
  // marker 1 customer, 2 manufacturer or brand, 3 staff.
  void PickPartner(int marker);

  int SearchAreaHeight() const;

 protected:
  void OnCreate() override;
  void OnResize() override;

 private:
  std::string CursorKey() const;
  // Whether the operator may take the action (export, print) on the documents of every kind listed.
  bool MayDoOnListedKinds(Action action) const;
  void SetSearchAreaHeight(int height);

  PageState page_;
  int partner_marker_ = 0;
  bool sort_ascending_ = true;

  QFrame* search_area_;
  QComboBox* kind_;
  ui::DateBox* start_;
  ui::DateBox* end_;
  QPushButton* search_;
  QComboBox* store_;
  QComboBox* partner_;
  QLineEdit* number_;
  QLineEdit* remark_;
  QComboBox* salesperson_;
  QComboBox* audit_;
  ui::Grid* grid_;
  ui::HypertextBox* footer_;
  QMenu* row_menu_;
  QAction* delete_item_;
  QAction* unaudit_item_;
  QMenu* search_menu_;
  QAction* toggle_item_;
};

}  // namespace vz
