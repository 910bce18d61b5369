// StockListView: what the two stock lists ("帐面库存", mode "0", and "员工库存清单", mode "1") do with the
// controls their windows hand over: the search panel, the command buttons, the grid with one row per
// part and its page totals, the price mode, the spread of a part over the warehouses, the category
// drop-down and the stock ledger. One class serves both; the mode tells them apart. The class is no
// widget: the window keeps the controls and forwards its events to the operations named after them.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <QPointer>

#include "client/data/page_state.h"
#include "client/shell/toolbars.h"
#include "client/stock/stock_list_query.h"

class QComboBox;
class QLineEdit;
class QObject;

namespace vz {

class FieldPanel;

namespace ui {
class BalloonTip;
class Button;
class Canvas;
class Grid;
class HypertextBox;
class ListView;
class TreeView;
class Window;
}  // namespace ui

// The list window's controls; none is owned.
struct StockListControls {
  ui::Window* window = nullptr;
  ui::Canvas* search_canvas = nullptr;    // "画板1"
  ui::Canvas* button_strip = nullptr;     // "画板复制用"
  ui::Grid* grid = nullptr;               // "高级表格1"
  QLineEdit* edit_box = nullptr;          // "编辑框1"
  ui::Button* search_button = nullptr;    // "超级按钮库存"
  ui::BalloonTip* balloon = nullptr;      // "气球提示框1"
  ui::Button* template_button = nullptr;  // "超级按钮复制用"
  ui::HypertextBox* footer = nullptr;     // "简单超文本框1"
  ui::TreeView* category_tree = nullptr;  // "树型框1"
  ui::ListView* distribution = nullptr;   // "超级列表框1"
  QComboBox* display_choice = nullptr;    // "显示组合框"
};

class StockListView {
 public:
  StockListView();
  ~StockListView();
  StockListView(const StockListView&) = delete;
  StockListView& operator=(const StockListView&) = delete;

  // Keeps the controls and the mode, then Setup.
  void Init(const StockListControls& controls, std::string_view mode);
  // Builds the panel, the buttons, the grid and the category tree anew, then Search.
  void Setup();
  void Layout();
  // Composes the stock query from the panel and the display choice and loads page 1.
  void Search();
  // Page 0 means 1.
  void LoadPage(int page);
  // A click on a command button (by its tag).
  void HandleToolbarCommand(QObject* clicked);
  // A link of the price menu stores the price mode; the grid shows it from the next page load.
  void HandleLinkClick(std::string_view link);
  void HandlePageLink(std::string_view link);
  // The selected part's movements, after the date range: new parts of the list's kind in the panel's
  // warehouse (empty: every one), or with `old_parts` the old-part warehouses.
  void OpenStockLedger(bool old_parts = false);
  // The category tree's current item into the panel's active field.
  void PickCategory();
  void HandleSearchKey(int key);
  // The category drop-down for "LBBM", else the shell's value list of the active field.
  void OpenFieldLookup();
  // A click on the grid closes the category tree and the distribution list.
  void HideDropDowns();

  // ---- what the windows and tests read
  bool IsOpen() const;
  const std::string& mode() const { return mode_; }
  const PageState& page_state() const { return page_; }
  const std::string& footer_html() const { return footer_html_; }
  FieldPanel& search_panel() { return *panel_; }
  const ButtonStrip& buttons() const { return buttons_; }
  // The part ID of the grid's cursor row; "" without one.
  std::string CurrentPartId() const;

 private:
  void SetUpSearchPanel();
  void SetUpButtons();
  void SetUpListGrid();
  void ShowPriceMenu();
  void ToggleDistribution();
  std::vector<std::string> BrandNames(const RowSet& rows) const;

  StockListControls controls_;
  QPointer<ui::Window> window_;
  std::string mode_;
  std::unique_ptr<FieldPanel> panel_;
  ButtonStrip buttons_;
  PageState page_;
  std::string out_of_use_sql_;  // the search over the parts out of use, for the footer
  std::string footer_html_;
};

// The two lists' controllers, one each for the life of the program.
StockListView& BookStockList();
StockListView& StaffStockList();

}  // namespace vz
