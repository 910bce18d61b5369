// OrderListController's pages: loading a page into the grid, one order per row with its elapsed time
// and state colour, the footer with its paging links and money totals, and the placing of the controls.
#include <QCheckBox>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

#include "client/forms/field_panel.h"
#include "client/shell/busy_indicator.h"
#include "client/shell/date_texts.h"
#include "client/shell/desk_session.h"
#include "client/shell/grid_utilities.h"
#include "client/shell/paged_list.h"
#include "client/shell/paging_footer.h"
#include "client/workorders/order_list_controller.h"
#include "common/ini_file.h"
#include "common/text.h"
#include "platform/ui/canvas.h"
#include "platform/ui/color.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/grid.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/qt_strings.h"
#include "platform/ui/window.h"

namespace vz {
namespace {

// What a list column shows of an order.
std::string CellText(const Row& row, const std::string& key) {
  // Only the stored value "3" shows as a tick; any other value, or none, leaves the cell empty.
  if (key == "SH") return RowField(row, "SH") == "3" ? "√" : "";
  // The column's own value is the staff ID, so the name that the query joins in as ygmc is shown
  // in its place.
  if (key == "YGID") return row.Get("ygmc");
  return RowField(row, SearchColumnOf(key));
}

// The list's select returns the ID as wxid when no column descriptor asks for ID, while the
// single-order select in TargetRow returns it as ID. Trying both lets either kind of row be
// identified.
std::string OrderId(const Row& row) {
  const std::string id = RowField(row, "ID");
  return id.empty() ? row.Get("wxid") : id;
}

}  // namespace

// Replaces the grid's content with one page. The page number goes into list_page_ before the
// query, because QueryPage and the totals both work from that state.
void OrderListController::LoadPage(int page) {
  if (!IsOpen()) return;
  ShowBusyIndicator(controls_.list_window);
  list_page_.SetPage(page);
  const Pager pager = Session().data_service().QueryPage(list_page_);
  const RowSet rows = pager.GetRows();
  found_orders_ = pager.GetTotal();
  ui::Grid& grid = *controls_.list_grid;
  // Row 0 holds the headings and stays; the old order rows go.
  grid.SetRowCount(1);
  grid.SetReadOnly(QRect(0, 0, grid.ColumnCount(), 1), true);
  for (int i = 1; i <= rows.GetCount(); ++i) {
    InsertGridRowAt(grid);
    // Flag 1 tells FillRow to take the given row as it is and write it to the last grid row, the
    // one just added, so the ID can stay empty.
    FillRow({}, rows.GetItem(i), 1);
  }
  const std::string html = BuildTotalsHtml(BuildPagerHtml(pager), list_page_);
  controls_.footer_box->SetHypertext(Q(html));
  TrackListFooter(grid, *controls_.footer_box);
  // The box shows the footer without the marker; the copy kept here has " #" after the page
  // indicator, found by the page number the reply reports.
  footer_html_ = MarkFooterRow(html, pager.GetCurrentPage());
  HideBusyIndicator();
}

// Finds the grid row to write. With flag 1 it is the last row and the caller's data stays
// untouched; otherwise the order is read afresh into row and looked up by ID. Returns -1 when the
// ID is not positive or no such order is found.
int OrderListController::TargetRow(std::string_view id, Row& row, int flag) {
  ui::Grid& grid = *controls_.list_grid;
  if (flag == 1) return grid.RowCount() - 1;
  // Only the parsed number reaches the SQL text, so "12abc" would ask for order 12.
  const long long order = LeadingInteger(id);
  if (order <= 0) return -1;
  // The staff name comes with the order, so that a refreshed row keeps it.
  row = Session().data_service().SelectRow(
      "select wxsj.*,ygsj.MC as ygmc from wxsj left join ygsj on wxsj.YGID = ygsj.ID where wxsj.ID = '" +
      std::to_string(order) + "'");
  if (!(LeadingNumber(OrderId(row)) > 1e-7)) return -1;
  const QString wanted = Q(std::to_string(order));
  const int last_column = grid.ColumnCount() - 1;
  // FillRow keeps each order's ID in the last column, which makes it the lookup key; the search
  // starts at 1 to pass over the headings.
  for (int r = 1; r < grid.RowCount(); ++r) {
    if (grid.Text(r, last_column) == wanted) return r;
  }
  // An order the page doesn't show yet gets a new row directly below the headings.
  InsertGridRowAt(grid, 1);
  return 1;
}

void OrderListController::FillRow(std::string_view id, const Row& given, int flag) {
  if (!IsOpen()) return;
  // A copy, because TargetRow overwrites it with the stored order unless the flag is 1.
  Row row = given;
  const int target = TargetRow(id, row, flag);
  if (target < 1) return;
  ui::Grid& grid = *controls_.list_grid;
  const int count = column_descriptors_.GetCount();
  // Descriptor i fills grid column i: both count from 1 here, since column 0 belongs to the
  // elapsed time.
  for (int i = 1; i <= count; ++i) {
    grid.SetText(target, i, Q(CellText(row, column_descriptors_.GetItem(i).Get("LM"))));
  }
  grid.SetText(target, 0,
               Q(ElapsedTimeText(RowField(row, "RQ"), RowField(row, "WGRQ"), RowField(row, "QJRQ"),
                                 GetCurrentDateTime())));
  PaintRow(target, RowField(row, "HHZT"));
  grid.SetText(target, grid.ColumnCount() - 1, Q(OrderId(row)));
  // The list only shows orders: nothing typed into it would be stored, and an open cell editor would
  // answer a right-click with its own menu instead of the list's.
  grid.SetReadOnly(QRect(0, target, grid.ColumnCount(), 1), true);
}

// Colours a row by the status box whose caption equals the state. status_boxes_ and status_colors_
// run in parallel, so they must keep the same order. The first match wins, and a state without a
// box leaves the colour as it was.
void OrderListController::PaintRow(int grid_row, const std::string& state) {
  const QString wanted = Q(state);
  for (std::size_t i = 0; i < status_boxes_.size(); ++i) {
    if (!status_boxes_[i] || status_boxes_[i]->text() != wanted) continue;
    ui::Grid& grid = *controls_.list_grid;
    grid.SetBackColor(QRect(0, grid_row, grid.ColumnCount(), 1), ui::ColorFromNumber(status_colors_[i]));
    return;
  }
}

std::string OrderListController::BuildTotalsHtml(const std::string& footer, const PageState& page) {
  const std::string word = OrderListWord(kind_);
  // The setting's key carries the kind's word, so repair and installation lists switch their
  // totals separately; any value but "真" leaves the footer plain.
  if (IniFile(Session().sys_ini_path().string()).Read("其它", word + "显示金额总计") != "真") return footer;
  DataService& data = Session().data_service();
  // The tail of the list's SQL is reused, so the sums cover what the list's conditions select, not
  // just the rows on screen.
  const Row totals = data.SelectRow(OrderTotalsQuery(ConditionTail(page.GetSql())));
  const std::string error = data.GetLastError();
  // A failed totals query costs only the totals: the error is shown and the paging links remain
  // usable.
  if (!error.empty()) {
    ui::MessageBox(Q(error));
    return footer;
  }
  return FooterWithTotals(footer, totals);
}

void OrderListController::HandlePageLink(std::string_view link) {
  // Links that carry no page command are ignored here.
  if (const std::optional<int> page = PageOfLinkCommand(link)) LoadPage(*page);
}

// Places the controls from top to bottom. Later positions are read back from widgets placed
// earlier, so the order of the calls matters.
void OrderListController::Layout() {
  if (!IsOpen()) return;
  const OrderListControls& c = controls_;
  const int width = c.list_window->width();
  const int height = c.list_window->height();
  status_strip_->setGeometry(0, 35, width, 24);
  QCheckBox& all = *c.status_box_template;
  all.move(width - all.width() - 10, status_strip_->y() + 3);
  // The head's top comes to 35 + 24 + 1 = 60.
  c.search_head->setGeometry(0, status_strip_->y() + status_strip_->height() + 1, 900,
                             c.search_head->height());
  search_panel_->Layout();
  QFrame& keyword = *c.keyword_area;
  // In a window 1200 wide with a button 60 wide and the head at 900, the area starts at 910 and is
  // 1200 - 900 - 60 - 50 = 190 wide.
  keyword.setGeometry(c.search_head->x() + c.search_head->width() + 10, c.search_head->y() + 4,
                      width - c.search_head->width() - c.search_button->width() - 50,
                      c.search_head->height() - 6);
  ui::Canvas& advanced = *c.advanced_search_head;
  advanced.setGeometry(0, c.search_head->y() + c.search_head->height(), width, advanced.height());
  advanced_search_panel_->Layout();
  // isHidden() reports an explicit hide only, so the answer also holds while the window itself is
  // not yet shown.
  const bool advanced_shown = !advanced.isHidden();
  // With the advanced head open the button moves to the left edge of the keyword area; otherwise
  // it stands to the right of it.
  c.search_button->move(keyword.x() + (advanced_shown ? 0 : keyword.width()) + 5, keyword.y());
  const int advanced_height = advanced_shown ? advanced.height() : 0;
  const int parts_height = c.parts_grid ? parts_panel_->height() : 0;
  // The top is 60 plus both heads, so the subtraction makes the grid end 24 pixels above the parts
  // panel, or above the window's bottom without one. The footer goes into that strip.
  c.list_grid->setGeometry(
      0, advanced.y() + advanced_height, width,
      height - c.search_head->height() - advanced_height - status_strip_->height() - parts_height - 60);
  c.keyword_box->setGeometry(1, 1, keyword.width() - 2, keyword.height() - 2);
  search_toggle_button_->setGeometry(width - 22, advanced.y() - 24, 22, 22);
  search_layout_button_->setGeometry(width - 26, advanced.y() + advanced.height() - 22, 22, 22);
  clear_search_button_->setGeometry(search_layout_button_->x(),
                                    search_layout_button_->y() - clear_search_button_->height() - 5, 22, 22);
  date_box_->setGeometry(2, c.search_head->y() + 5, 88, 22);
  // The button lies over the right end of the date box: 2 + 88 - 22 = 68.
  date_field_button_->setGeometry(date_box_->x() + date_box_->width() - 22, date_box_->y(), 22, 22);
  c.footer_box->setGeometry(0, c.list_grid->y() + c.list_grid->height(), width, c.footer_box->height());
  if (c.parts_grid) {
    parts_panel_->setGeometry(0, c.footer_box->y() + c.footer_box->height() + 2, width,
                              parts_panel_->height());
    // The top 20 pixels of the panel stay free, and the height is held at zero when the panel is
    // lower than that.
    c.parts_grid->setGeometry(0, 20, parts_panel_->width(), std::max(0, parts_panel_->height() - 20));
  }
}

}  // namespace vz
