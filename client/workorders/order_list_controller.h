// OrderListController: what the three work-order lists ("维修检测", "安装管理", "提成输入") do with the
// controls their windows hand over: the state filter strip, the search panel and the advanced search
// panel, the list's query, its pages with elapsed times and state colours, the money totals and the
// placing of every control. One class serves all three; the kind text tells them apart (empty repair,
// "1" installation, "3" commission entry). The class is no widget: the window keeps the controls and
// forwards its events to the operations named after them.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <QPointer>

#include "client/data/page_state.h"
#include "client/workorders/order_list_query.h"
#include "common/row.h"

class QAction;
class QCheckBox;
class QFrame;
class QLineEdit;
class QMenu;
class QObject;
class QPushButton;
class QWidget;

namespace vz {

class FieldPanel;
struct DateTime;

namespace ui {
class BalloonTip;
class Button;
class Canvas;
class Grid;
class HypertextBox;
class Window;
}  // namespace ui

// The list window's controls, in the order the window hands them over; none is owned.
struct OrderListControls {
  ui::Window* list_window = nullptr;
  ui::Canvas* search_head = nullptr;            // "画板头1": holds the search panel
  ui::Canvas* advanced_search_head = nullptr;   // "画板头2": holds the advanced search panel
  ui::Canvas* canvas_template = nullptr;        // "画板复制用": copied for the strip and the parts panel
  ui::Grid* list_grid = nullptr;                // "高级表格1"
  QCheckBox* status_box_template = nullptr;     // "选择框_状态" captioned "全选"
  QLineEdit* search_editor = nullptr;           // "编辑框1"
  QLineEdit* advanced_search_editor = nullptr;  // "编辑框2"
  ui::Button* button1 = nullptr;                // "超级按钮1"
  ui::Button* button2 = nullptr;                // "超级按钮2"
  QFrame* keyword_area = nullptr;               // "外形框简搜索底"
  QLineEdit* keyword_box = nullptr;             // "编辑框100"
  QPushButton* search_button = nullptr;         // "超级按钮_搜索"
  ui::BalloonTip* balloon = nullptr;            // "气球提示框1"
  ui::Button* button_template = nullptr;        // "超级按钮复制用"
  ui::HypertextBox* footer_box = nullptr;       // "简单超文本框1"
  QMenu* list_menu = nullptr;                   // "右键"
  ui::Grid* parts_grid = nullptr;               // "高级表格配件"; none for "提成输入"
};

inline constexpr std::string_view kSearchToggleTag = "搜索切换";
inline constexpr std::string_view kPartsPanelTag = "pj";

class OrderListController {
 public:
  OrderListController();
  ~OrderListController();
  OrderListController(const OrderListController&) = delete;
  OrderListController& operator=(const OrderListController&) = delete;

  // Keeps the controls and the kind, makes the strip, the parts panel, the icon buttons and the date
  // box, then runs Setup. Status boxes and the date box report their clicks to HandleFilterClick
  // themselves; the window forwards only the clicks of "选择框_状态".
  void Init(const OrderListControls& controls, std::string_view kind);
  // Builds the search panels, the button strip and the state strip and runs the first search.
  void Setup();
  // The value list of the active field of the search panel / of the advanced search panel.
  void OpenSearchFieldLookup();
  void OpenPartsFieldLookup();

  // ---- state strip and search areas
  void BuildStatusFilters();
  // Shows (flag 1) or hides the markers of every state box with that caption; the number of markers.
  int SetStatusBoxVisible(std::string_view caption, int flag);
  // A click on "全选", a state box or the date box.
  void HandleFilterClick(const QCheckBox* clicked);
  // 1: the advanced head shows; else the keyword box.
  void SetSearchAreaVisible(int flag);
  void Search();
  // The list's select without its ordering.
  std::string BuildQuery();
  // The list's " order by ..." as the operator set it up: the search and the export share it.
  std::string ListOrdering() const;
  void HandleSearchKey(int key);
  int HandlePanelKey(int key, int second);
  // 1-based position of the first column descriptor whose LM is the key; -1 when none.
  int FindColumnIndex(std::string_view key) const;
  std::vector<QPointer<ui::Button>> GetToolbarButtons() const;

  // ---- pages, rows, totals and layout
  void LoadPage(int page);
  // Flag 1 appends the given row; flag 0 reads the order of that ID again and refreshes its grid row
  // (inserted at the top when it is not listed).
  void FillRow(std::string_view id, const Row& row, int flag);
  std::string BuildTotalsHtml(const std::string& footer, const PageState& page);
  void HandlePageLink(std::string_view link);
  void Layout();

  // ---- parts panel of the current order (order_parts_panel.cpp)
  // The part lines of the list's cursor row, at most ten, and the entry row.
  void LoadOrderParts();
  // A click on a line's "操作" cell: the balloon menu of the line's state.
  void ShowPartLineMenu();
  // A "wxmx_" link of that menu: "" when done, "取消" when declined, else the message to show.
  std::string SaveOrderParts(std::string_view link);
  // An edited maker code in the entry row: the part it names, or the message.
  void AddPartByCode();
  // A click on the panel's strip opens it to 150 px or closes it to 20 px.
  void HandlePartsPanelButton(QObject* clicked);
  // ---- commands and rights (order_list_commands.cpp)
  // A click on a toolbar button (by its tag) or an icon button of the list.
  void HandleCommand(QObject* clicked);
  void OpenSelectedOrder();
  void NewOrder();
  void EditSelectedOrder();
  void DeleteSelectedOrders();
  void OpenBatchWindow();
  void OpenBatchAuditWindow();
  void OpenComplaint();
  void OpenContactCard();
  void OpenFollowUp();
  void SendSms();
  void OpenPictures();
  void OpenOperationLog();
  void OpenServiceProgress();
  void OpenListSettings();
  // Target 1 moves the current order to the installation list, 0 to the repair list.
  void ConvertOrderKind(int target);
  // The items have flipped their tick when chosen; the setting follows it.
  void ToggleTotals(const QAction* item);
  void ToggleAscendingOrder(const QAction* item);
  // The ID of the order in the cursor row; "" on the header row or without a grid.
  std::string CurrentOrderId() const;

  // ---- column templates, search layout and export (order_list_templates.cpp)
  // The template menu's hypertext, from the stored templates and this list's chosen one.
  std::string BuildTemplateMenu() const;
  void ShowTemplateMenu();
  // A link of the list's balloon menus.
  void HandleListMenu(std::string_view text);
  // Every order of the current search (at most 10,000) into a file the operator chooses.
  void ExportAllOrders();

  // ---- what the windows and tests read
  const std::string& kind() const { return kind_; }
  // True while the list window that called Init exists.
  bool IsOpen() const;
  const RowSet& column_descriptors() const { return column_descriptors_; }
  const std::vector<QPointer<QCheckBox>>& status_boxes() const { return status_boxes_; }
  const std::vector<QPointer<QFrame>>& status_markers() const { return status_markers_; }
  const std::string& footer_html() const { return footer_html_; }
  const PageState& list_page() const { return list_page_; }
  // The grid shown written to a spreadsheet, its closing message saying how many rows of how many the
  // search found (the page is what this export writes).
  void ExportShownPage();
  FieldPanel& search_panel() { return *search_panel_; }
  FieldPanel& advanced_search_panel() { return *advanced_search_panel_; }
  QWidget* status_strip() const;
  QWidget* parts_panel() const;
  QCheckBox* date_box() const;
  ui::Button* search_toggle_button() const;
  ui::Button* clear_search_button() const;
  ui::Button* search_layout_button() const;
  ui::Button* date_field_button() const;

 private:
  void CreateControls();
  void SetUpSearchPanel();
  void SetUpAdvancedSearchPanel();
  void SetUpPartsGrid();
  void ConnectFilterBox(QCheckBox* box);
  OrderQueryInput QueryInput() const;
  std::string IniText(std::string_view section, std::string_view key, std::string_view fallback = {}) const;
  void PaintRow(int grid_row, const std::string& state);
  int TargetRow(std::string_view id, Row& row, int flag);
  void ConnectCommands();
  void ConnectToolbarCommands();
  // Shows "此功能需要先选择一条信息！" in the balloon at the mouse.
  void ShowSelectHint();
  void ApplyTemplateChoice(std::string_view id);
  // Opens the layout editor on the row (ID, "lpzadd" or "") of the key; the saved row's ID, or "".
  std::string EditLayout(std::string_view row, std::string_view key);

  OrderListControls controls_;
  QPointer<ui::Window> window_;
  std::string kind_;
  RowSet column_descriptors_;
  std::vector<QPointer<QCheckBox>> status_boxes_;
  std::vector<QPointer<QFrame>> status_markers_;
  std::vector<unsigned> status_colors_;  // each box's YS, a BGR number
  std::map<long long, std::string> status_ticks_;  // each state's XZ as listed or last written here
  std::vector<QPointer<ui::Button>> toolbar_buttons_;
  QPointer<ui::Canvas> status_strip_;
  QPointer<ui::Canvas> parts_panel_;
  QPointer<ui::Button> search_toggle_button_;
  QPointer<ui::Button> clear_search_button_;
  QPointer<ui::Button> search_layout_button_;
  QPointer<ui::Button> date_field_button_;
  QPointer<QCheckBox> date_box_;
  PageState list_page_;
  long long found_orders_ = 0;  // what the last page's search found in all, every page
  std::string footer_html_;
  std::unique_ptr<FieldPanel> search_panel_;
  std::unique_ptr<FieldPanel> advanced_search_panel_;
};

// The three lists' controllers, one each for the life of the program.
OrderListController& RepairOrderList();
OrderListController& InstallOrderList();
OrderListController& CommissionOrderList();

// The repair list's markers of the state with that caption, whichever list asks (flag 1 shows, 0
// hides); 0 while the repair list is closed.
int ShowRepairListStatusBox(std::string_view caption, int flag);

}  // namespace vz
