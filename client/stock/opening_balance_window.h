// "期初设置" (module 5224): the parts, partners and accounts on three tabs with their opening
// balances, and the modal editor a double-click opens on one item. The editor shows only the page of
// its item's kind, so 确定 always saves the amounts of that page under that item.
#pragma once

#include <functional>
#include <string>

#include "client/data/page_state.h"
#include "client/stock/opening_balance_controller.h"
#include "platform/ui/window.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace vz {

namespace ui {
class BalloonTip;
class Grid;
class HypertextBox;
}  // namespace ui

class OpeningBalanceWindow : public ui::Window {
  Q_OBJECT

 public:
  OpeningBalanceWindow();

  // Enter in the search box: the query of the tab in view, page 1.
  void Search();
  void LoadPage(int page);
  void OpenEditor();
  OpeningMode Mode() const;

 protected:
  void OnCreate() override;
  void OnResize() override;

 private:
  OpeningBalanceController controller_;
  PageState page_;
  QTabWidget* tabs_;
  QLineEdit* search_box_;
  ui::Grid* grid_;
  ui::HypertextBox* footer_;
  ui::BalloonTip* balloon_;
};

class OpeningBalanceEditWindow : public ui::Window {
  Q_OBJECT

 public:
  // Tells the list which column of its cursor row the saved amount goes to.
  using SavedCallback = std::function<void(const OpeningListUpdate& update)>;
  OpeningBalanceEditWindow(OpeningMode mode, std::string item_id, SavedCallback saved);

  void OnConfirm();
  // The warehouse step, again on every choice of warehouse.
  void ShowWarehouse();

 protected:
  void OnCreate() override;

 private:
  QLineEdit* AddBox(QWidget* page, int row, const char* name, const char* caption);
  void ShowState(const OpeningEditorState& state, const std::vector<QLineEdit*>& boxes);

  const OpeningMode mode_;
  const std::string item_id_;
  SavedCallback saved_;
  OpeningBalanceController controller_;
  Row edit_row_;
  RowSet edit_lines_;  // the item's opening lines as the editor read them: what its save replaces
  QTabWidget* pages_;
  QComboBox* warehouse_;
  QLineEdit* new_parts_;
  QLineEdit* old_parts_;
  QLineEdit* cost_;
  QLineEdit* receivable_;
  QLineEdit* payable_;
  QLineEdit* amount_;
  QLabel* heading_;
  QLabel* notice_;
  QPushButton* ok_;
  QPushButton* cancel_;
};

// Opens the editor modally on the item; "数据传送错误！" when there is no item.
void EditOpeningBalance(OpeningMode mode, const std::string& item_id, QWidget* owner,
                        OpeningBalanceEditWindow::SavedCallback saved);

}  // namespace vz
