// The two stock lists: "帐面库存" (module 3141, the company's book stock) and "员工库存清单" (module
// 4231, the parts staff hold). Both are thin: they hold the controls, hand them to their StockListView
// (BookStockList(), StaffStockList()) and forward their events to it; the book stock adds the grid's
// pop-up menu with the new-part and old-part ledgers.
#pragma once

#include <QString>

#include <string>
#include <string_view>

#include "platform/ui/window.h"

class QComboBox;
class QLineEdit;
class QMenu;

namespace vz {

class StockListView;

namespace ui {
class BalloonTip;
class Button;
class Canvas;
class Grid;
class HypertextBox;
class ListView;
class TreeView;
}  // namespace ui

class StockListWindow : public ui::Window {
  Q_OBJECT

 public:
  StockListView& View() { return view_; }

 protected:
  StockListWindow(const QString& caption, std::string_view mode, StockListView& view);

  void OnCreate() override;
  void OnResize() override;

  ui::Grid* grid_;
  ui::TreeView* category_tree_;

 private:
  void BuildControls();
  void ForwardEvents();

  const std::string mode_;
  StockListView& view_;
  ui::Canvas* search_canvas_;
  ui::Canvas* button_strip_;
  QLineEdit* edit_box_;
  ui::Button* search_button_;
  ui::BalloonTip* balloon_;
  ui::Button* template_button_;
  ui::HypertextBox* footer_;
  ui::ListView* distribution_;
  QComboBox* display_choice_;
};

class BookStockWindow : public StockListWindow {
  Q_OBJECT

 public:
  BookStockWindow();
  QMenu* Menu() const { return menu_; }

 private:
  QMenu* menu_;
};

class StaffStockWindow : public StockListWindow {
  Q_OBJECT

 public:
  StaffStockWindow();
};

}  // namespace vz
