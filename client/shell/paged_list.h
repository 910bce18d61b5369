// Showing one page of a paged list grid: the steps every list window takes around its own cells (the
// busy indicator, the grid emptied to its title row, a failed load told, the footer written), so a
// window only says how a row looks.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>

#include "common/pager.h"
#include "common/row.h"

class QObject;
class QWidget;

namespace vz {

namespace ui {
class Grid;
class HypertextBox;
}  // namespace ui

// The controls a page is shown in.
struct PagedListControls {
  QWidget* owner = nullptr;  // the busy indicator stands over it
  ui::Grid* grid = nullptr;
  ui::HypertextBox* footer = nullptr;
};

// What a failed load does with the footer: leaves it, or writes the pager's footer after the indicator
// closes, before or after the error's message box.
enum class FooterOnFailure { kLeft, kBeforeMessage, kAfterMessage };

struct PagedListStyle {
  bool busy_indicator = true;
  bool read_only = false;  // every cell read-only once the rows are written
  // Each record's row inserted with the title row's alignment and read-only state; otherwise the grid
  // is sized to the page once.
  bool rows_like_title = false;
  FooterOnFailure footer_on_failure = FooterOnFailure::kLeft;
};

// What a page's writing answers: the footer's hypertext, or the error that stopped the load (the
// footer then holds the pager's footer for the failure styles that write it).
struct ListPageOutcome {
  std::string footer_html;
  std::string error;
};

// The common frame: the indicator shown (when the style has one), the grid down to its title row,
// `write_rows` asked to load and write the page. A failure closes the indicator and shows the error in
// a message box, the footer as the style says; otherwise the grid is made read-only when asked, the
// footer written and the indicator closed.
void ShowListPage(const PagedListControls& list, const std::function<ListPageOutcome()>& write_rows,
                  const PagedListStyle& style = {});

// A page of records: `load` answers the pager (and sets its error text on a failure), then one row per
// record, `fill_row(i, record)` writing the cells of grid row i, which is also the record's number on
// the page; the footer is the pager's.
void ShowPagedRecords(const PagedListControls& list, const std::function<Pager(std::string& error)>& load,
                      const std::function<void(int i, const Row& record)>& fill_row,
                      const PagedListStyle& style = {});

// A footer's further cells that follow the rows shown (a page's totals): the footer's text answered with
// them written again for the grid's rows.
using FooterRewrite = std::function<std::string(const ui::Grid& grid, const std::string& footer)>;

// The footer counts the grid's rows between loads: a load that wrote the footer calls TrackListFooter,
// and from then on every row the window adds to or removes from the grid (a record saved from its
// editor, a deleted one) changes the footer's record and page counts by as much, and `rewrite` (when
// given) writes the footer's further cells again for the rows left. ShowListPage does so itself.
// RecountListFooter writes the count into a footer text the window has set again since.
void TrackListFooter(ui::Grid& grid, ui::HypertextBox& footer, FooterRewrite rewrite = {});
void RecountListFooter(ui::Grid& grid, ui::HypertextBox& footer);

// The footer's page links ("page:N") turned into show_page(N) while context lives.
void ConnectPageLinks(ui::HypertextBox& footer, QObject* context, std::function<void(int page)> show_page);

// A row appended at the end of the grid with the given height; answers its number.
int AppendGridRow(ui::Grid& grid, int height);
// The texts written into the row from first_column on, one column each; a null text leaves its cell.
void SetRowTexts(ui::Grid& grid, int row, std::initializer_list<const std::string*> texts,
                 int first_column = 0);

}  // namespace vz
