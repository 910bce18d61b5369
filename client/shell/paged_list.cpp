/*
 * Fills a grid with one page of records and keeps the total in its footer in step with later row
 * changes. ShowPagedRecords hands its loading and filling to ShowListPage, which clears the grid,
 * runs them, and writes the footer or reports the error. TrackListFooter then notes the total and
 * the row count on the footer, and changes in the grid's model lead to RecountListFooter, which
 * works from those two figures. Rows and footer text must therefore be in place before
 * TrackListFooter is called.
 */
#include "client/shell/paged_list.h"

#include <QAbstractItemModel>
#include <QPointer>
#include <QVariant>

#include <algorithm>
#include <utility>

#include "client/shell/busy_indicator.h"
#include "client/shell/grid_utilities.h"
#include "client/shell/message_window.h"
#include "client/shell/paging_footer.h"
#include "platform/ui/grid.h"
#include "platform/ui/hypertext.h"

namespace vz {

namespace {

// What the footer counted at its load, kept on the footer itself.
constexpr char kLoadedTotalProperty[] = "vzLoadedTotal";
constexpr char kLoadedRowsProperty[] = "vzLoadedRows";
constexpr char kTrackedGridProperty[] = "vzTrackedGrid";

int DataRows(const ui::Grid& grid) {
  // The minimum keeps the result at 0 when the grid has fewer rows than its title takes.
  return grid.RowCount() - std::min(grid.TitleRows(), grid.RowCount());
}

}  // namespace

namespace {

// What rewrites a tracked footer's further cells, a child of the footer.
class FooterRewriter : public QObject {
 public:
  // As a child of the footer it is deleted with it, and RewriterOf can find it there.
  explicit FooterRewriter(QObject* footer) : QObject(footer) {}
  FooterRewrite rewrite;
};

FooterRewriter* RewriterOf(const QObject& footer) {
  // The class has no Q_OBJECT, so qobject_cast could not tell it apart; dynamic_cast can.
  for (QObject* child : footer.children())
    if (auto* rewriter = dynamic_cast<FooterRewriter*>(child)) return rewriter;
  return nullptr;
}

}  // namespace

void TrackListFooter(ui::Grid& grid, ui::HypertextBox& footer, FooterRewrite rewrite) {
  const std::optional<long long> total = FooterTotal(footer.Hypertext().toStdString());
  // A footer without a readable total stores an invalid value, which turns recounting off.
  footer.setProperty(kLoadedTotalProperty, total ? QVariant(*total) : QVariant());
  footer.setProperty(kLoadedRowsProperty, DataRows(grid));
  FooterRewriter* rewriter = RewriterOf(footer);
  if (rewrite && !rewriter) rewriter = new FooterRewriter(&footer);
  // A call without a rewrite also empties one kept from before, so a caller that wants it must
  // pass it again after each load.
  if (rewriter) rewriter->rewrite = std::move(rewrite);
  // One connection per grid and footer, made at the first load.
  if (footer.property(kTrackedGridProperty).value<QObject*>() == &grid) return;
  footer.setProperty(kTrackedGridProperty, QVariant::fromValue<QObject*>(&grid));
  const QPointer<ui::Grid> tracked(&grid);
  const QPointer<ui::HypertextBox> box(&footer);
  const auto recount = [tracked, box] {
    // If the footer has since moved to another grid, the old grid's connections remain but do
    // nothing.
    if (tracked && box && box->property(kTrackedGridProperty).value<QObject*>() == tracked.data())
      RecountListFooter(*tracked, *box);
  };
  QAbstractItemModel* model = grid.model();
  QObject::connect(model, &QAbstractItemModel::rowsInserted, &footer, recount);
  QObject::connect(model, &QAbstractItemModel::rowsRemoved, &footer, recount);
  QObject::connect(model, &QAbstractItemModel::modelReset, &footer, recount);
}

void RecountListFooter(ui::Grid& grid, ui::HypertextBox& footer) {
  const QVariant total = footer.property(kLoadedTotalProperty);
  const QVariant rows = footer.property(kLoadedRowsProperty);
  if (!total.isValid() || !rows.isValid()) return;
  // Counts from the load and not from the number shown, so repeated runs do not add up: 57 in
  // total with 20 rows loaded and 19 left gives 57 + 19 - 20 = 56.
  const long long now = std::max(0LL, total.toLongLong() + DataRows(grid) - rows.toInt());
  std::string text = FooterWithTotal(footer.Hypertext().toStdString(), now);
  if (const FooterRewriter* rewriter = RewriterOf(footer); rewriter && rewriter->rewrite)
    text = rewriter->rewrite(grid, text);
  const QString written = QString::fromStdString(text);
  if (written != footer.Hypertext()) footer.SetHypertext(written);
}

void ShowListPage(const PagedListControls& list, const std::function<ListPageOutcome()>& write_rows,
                  const PagedListStyle& style) {
  if (style.busy_indicator) ShowBusyIndicator(list.owner);
  // Only the title row stays, so after a failed load no rows of the previous page remain.
  list.grid->SetRowCount(1);
  const ListPageOutcome outcome = write_rows();
  const QString footer = QString::fromStdString(outcome.footer_html);
  if (!outcome.error.empty()) {
    // Hidden before the message, so that the busy indicator does not stay up along with it.
    if (style.busy_indicator) HideBusyIndicator();
    if (style.footer_on_failure == FooterOnFailure::kBeforeMessage) list.footer->SetHypertext(footer);
    ShowMessageBox(QString::fromStdString(outcome.error));
    if (style.footer_on_failure == FooterOnFailure::kAfterMessage) list.footer->SetHypertext(footer);
    if (style.footer_on_failure != FooterOnFailure::kLeft) TrackListFooter(*list.grid, *list.footer);
    return;
  }
  // Done after the rows are written, so that the new cells are covered.
  if (style.read_only) list.grid->SetReadOnly(list.grid->All(), true);
  // Filling the rows may have recounted the footer from the previous load's figures; the new text
  // and the tracking after it replace that.
  list.footer->SetHypertext(footer);
  TrackListFooter(*list.grid, *list.footer);
  if (style.busy_indicator) HideBusyIndicator();
}

void ShowPagedRecords(const PagedListControls& list, const std::function<Pager(std::string& error)>& load,
                      const std::function<void(int i, const Row& record)>& fill_row,
                      const PagedListStyle& style) {
  ShowListPage(
      list,
      [&] {
        ListPageOutcome outcome;
        const Pager pager = load(outcome.error);
        // Built even when the load failed, because the style may still want the footer written.
        outcome.footer_html = BuildPagerHtml(pager);
        if (!outcome.error.empty()) return outcome;
        ui::Grid& grid = *list.grid;
        const RowSet rows = pager.GetRows();
        if (!style.rows_like_title) grid.SetRowCount(1 + rows.GetCount());
        // The index i is both the record's number, from 1, and its grid row, since row 0 is the
        // title.
        for (int i = 1; i <= rows.GetCount(); ++i) {
          if (style.rows_like_title) InsertGridRowAt(grid);
          fill_row(i, rows.GetItem(i));
        }
        return outcome;
      },
      style);
}

void ConnectPageLinks(ui::HypertextBox& footer, QObject* context, std::function<void(int page)> show_page) {
  // The connection ends when `context` is destroyed; links that are not page commands are ignored.
  QObject::connect(&footer, &ui::HypertextBox::LinkClicked, context,
                   [show_page = std::move(show_page)](const QString& command) {
                     if (const std::optional<int> page = PageOfLinkCommand(command.toStdString()))
                       show_page(*page);
                   });
}

int AppendGridRow(ui::Grid& grid, int height) {
  const int row = grid.RowCount();
  grid.SetRowCount(row + 1);
  grid.SetRowHeight(row, height);
  return row;
}

void SetRowTexts(ui::Grid& grid, int row, std::initializer_list<const std::string*> texts, int first_column) {
  int column = first_column;
  for (const std::string* text : texts) {
    // A null text leaves its cell alone but still uses up a column: {a, null, b} from column 2
    // fills columns 2 and 4.
    if (text) grid.SetText(row, column, QString::fromStdString(*text));
    ++column;
  }
}

}  // namespace vz
