/*
 * Lists the request lines of one document kind in a grid, a page at a time. OnCreate fills the
 * choices and runs the first Search. Search turns the inputs into a query stored in page_, and
 * LoadPage runs that query and fills the grid. The footer's page links go straight to LoadPage, so
 * they stay on the last search even when the inputs have been edited since. listed_kind_ is set
 * along with the query, and the export and print rights are checked against it.
 */
#include "client/service/missing_part_list_window.h"

#include <QComboBox>
#include <QDate>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include "client/data/data_service.h"
#include "client/documents/table_gateway.h"
#include "client/service/missing_part_list_controller.h"
#include "client/shell/busy_indicator.h"
#include "client/shell/data_service_widgets.h"
#include "client/shell/date_texts.h"
#include "client/shell/desk_session.h"
#include "client/shell/document_router.h"
#include "client/shell/grid_utilities.h"
#include "client/shell/message_window.h"
#include "client/shell/paged_list.h"
#include "client/shell/paging_footer.h"
#include "client/shell/permission.h"
#include "common/text.h"
#include "platform/ui/controls.h"
#include "platform/ui/grid.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/qt_strings.h"

namespace vz {

namespace {

// Two rows of 24-high inputs at tops 8 and 40 end at 64, and 8 more leave a margin below them.
constexpr int kSearchHeight = 72;
constexpr int kFooterHeight = 24;

// Gives the YYYY-MM-DD text that MissingPartSearch expects; the query itself adds 23:59 to the end
// day.
std::string DayOf(const ui::DateBox& box) {
  return S(box.date().toString(QStringLiteral("yyyy-MM-dd")));
}

}  // namespace

// Creates the controls and wires the signals without reading any data. The grid and footer get no
// position here because OnResize places them.
MissingPartListWindow::MissingPartListWindow() {
  setWindowTitle(Q(kMissingPartCaption));
  resize(1000, 600);
  search_area_ = Add<QFrame>(QStringLiteral("外形框1"), QRect(0, 0, 1000, kSearchHeight));
  search_area_->setFrameShape(QFrame::StyledPanel);
  auto label = [this](const char* name, const char* text, int left, int top, int width) {
    Add<QLabel>(QString::fromUtf8(name), QRect(left, top, width, 24), search_area_)
        ->setText(QString::fromUtf8(text));
  };
  label("标签1", "日期范围：", 8, 8, 70);
  start_ = Add<ui::DateBox>(QStringLiteral("日期框1"), QRect(78, 8, 110, 24), search_area_);
  end_ = Add<ui::DateBox>(QStringLiteral("日期框2"), QRect(194, 8, 110, 24), search_area_);
  label("标签2", "申请员工：", 316, 8, 70);
  applicant_ = Add<QComboBox>(QStringLiteral("组合框1"), QRect(386, 8, 110, 24), search_area_);
  label("标签3", "缺件状态：", 508, 8, 70);
  arrival_ = Add<QComboBox>(QStringLiteral("组合框2"), QRect(578, 8, 90, 24), search_area_);
  // Filled in the order of kArrivalItems, because Search passes the combo's index on as the
  // arrival filter: 1 lists lines not arrived, 2 arrived ones.
  for (std::string_view item : kArrivalItems) arrival_->addItem(Q(item));
  label("标签4", "品牌：", 680, 8, 40);
  brand_ = Add<QComboBox>(QStringLiteral("组合框_品牌"), QRect(720, 8, 110, 24), search_area_);
  label("标签5", "配件名称", 8, 40, 60);
  name_ = Add<QLineEdit>(QStringLiteral("名称编辑框"), QRect(68, 40, 110, 24), search_area_);
  label("标签6", "配件型号", 190, 40, 60);
  model_ = Add<QLineEdit>(QStringLiteral("型号编辑框"), QRect(250, 40, 110, 24), search_area_);
  label("标签7", "配件编号", 372, 40, 60);
  code_ = Add<QLineEdit>(QStringLiteral("编号编辑框"), QRect(432, 40, 110, 24), search_area_);
  label("标签8", "厂家编号", 554, 40, 60);
  maker_code_ = Add<QLineEdit>(QStringLiteral("编号编辑框1"), QRect(614, 40, 110, 24), search_area_);
  auto* search = Add<QPushButton>(QStringLiteral("超级按钮_搜索"), QRect(850, 20, 80, 32), search_area_);
  search->setText(QStringLiteral("查询"));

  grid_ = Add<ui::Grid>(QStringLiteral("高级表格1"));
  // Qt emits customContextMenuRequested only under this policy, and the menu below depends on that
  // signal.
  grid_->setContextMenuPolicy(Qt::CustomContextMenu);
  footer_ = Add<ui::HypertextBox>(QStringLiteral("简单超文本框1"));
  menu_ = Add<QMenu>(QStringLiteral("右键"));
  QAction* export_rows = menu_->addAction(QStringLiteral("导出"));
  QAction* print = menu_->addAction(QStringLiteral("打印"));

  connect(search, &QPushButton::clicked, this, &MissingPartListWindow::Search);
  connect(grid_, &ui::Grid::CellDoubleClicked, this, [this] { OpenRequest(); });
  connect(grid_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { menu_->popup(grid_->viewport()->mapToGlobal(at)); });
  // The list hands over the requests of the request kind: that kind's export and print rights.
  connect(export_rows, &QAction::triggered, this, [this] {
    // listed_kind_ is read when the action is triggered, so the right checked belongs to the list
    // then on screen.
    if (MayDoOnKinds(Action::kExportDocument, {std::to_string(listed_kind_)}))
      (void)ExportGridToExcel(*grid_, this, nullptr);
  });
  connect(print, &QAction::triggered, this, [this] {
    if (MayDoOnKinds(Action::kPrintDocument, {std::to_string(listed_kind_)})) (void)grid_->PrintPreview(this);
  });
  ConnectPageLinks(*footer_, this, [this](int page) { LoadPage(page); });
}

// The inputs are filled before the closing Search, which reads them. The dates come from the
// session's clock: with a session date of 21 March the period runs from 1 March to 21 March.
void MissingPartListWindow::OnCreate() {
  const DateTime now = GetSessionDateTime();
  const QDate today(now.year, now.month, now.day);
  end_->setDate(today);
  start_->setDate(today.addDays(-20));
  DataService& data = Session().data_service();
  std::string condition = "MC like '%%' ORDER BY SH DESC ";
  FillComboFromTable(data, "dqpp", *brand_, "MC", condition, -1);
  // The item data 0 means no brand filter, since the query adds one only for an ID above 0. The
  // blank applicant item below works the same way.
  brand_->insertItem(0, Q(kAllBrandsItem), QVariant::fromValue<qlonglong>(0));
  brand_->setCurrentIndex(0);
  // The last column has width 0: it holds the line's ID, which OpenRequest reads back.
  SetUpGrid(*grid_, 22, 1, {25, 100, 100, 100, 100, 100, 70, 70, 70, 270, 0},
            {QStringLiteral("No"), QStringLiteral("申请员工"), QStringLiteral("日期"), QStringLiteral("厂家编号"),
             QStringLiteral("配件名称"), QStringLiteral("型号"), QStringLiteral("品牌"),
             QStringLiteral("开单数量"), QStringLiteral("已入库数"), QStringLiteral("说明"), QString()});
  condition = "XS<>'真'";
  FillComboFromTable(data, "ygsj", *applicant_, "MC", condition, -1);
  applicant_->insertItem(0, QString(), QVariant::fromValue<qlonglong>(0));
  applicant_->setCurrentIndex(0);
  Search();
}

// Looks up the request kind first and returns before anything is changed if there is none, so the
// rows, the page links and the rights of the previous list still belong together.
void MissingPartListWindow::Search() {
  std::string condition(kRequestKindCondition);
  DataService& data = Session().data_service();
  const long long kind = LeadingInteger(data.LookupValue("klb", "ID", condition));
  if (kind <= 0) {
    ShowMessageBox(Q(kNoRequestKindText));
    return;
  }
  listed_kind_ = kind;
  MissingPartSearch search;
  search.start_day = DayOf(*start_);
  search.end_day = DayOf(*end_);
  search.kind = kind;
  // A combo without a selection has index -1; it counts as 0, no filter, here and for the brand
  // and arrival below.
  search.applicant = applicant_->currentIndex() >= 0 ? applicant_->currentData().toLongLong() : 0;
  search.brand = brand_->currentIndex() >= 0 ? brand_->currentData().toLongLong() : 0;
  search.arrival = std::max(0, arrival_->currentIndex());
  search.name = S(name_->text());
  search.model = S(model_->text());
  search.code = S(code_->text());
  search.maker_code = S(maker_code_->text());
  // Read at each search, so a changed page size takes effect with the next search and not while
  // paging through the current one.
  page_.SetPageSize(Session().main_values.list_page_size);
  page_.SetSql(MissingPartListQuery(search));
  LoadPage(0);
}

// Runs the stored query for one page and rebuilds the grid. Search must have set the SQL before;
// Search itself passes 0 for the first page.
void MissingPartListWindow::LoadPage(int page) {
  ShowBusyIndicator(this);
  // Drops the old rows before the query, so a failed one leaves only the heading row and not lines
  // of another page.
  grid_->SetRowCount(1);
  page_.SetPage(page);
  const Pager pager = Session().data_service().QueryPage(page_);
  // Checked right after the page query, before the brand lookups below make further calls. The
  // busy indicator is hidden before the message box opens.
  if (const std::string error = Session().data_client().GetLastError(); !error.empty()) {
    HideBusyIndicator();
    footer_->SetHypertext(Q(BuildPagerHtml(pager)));
    TrackListFooter(*grid_, *footer_);
    ShowMessageBox(Q(error));
    return;
  }
  const RowSet lines = pager.GetRows();
  TableGateway& gateway = GetTableGateway();
  grid_->SetRowCount(1 + lines.GetCount());
  // The row set counts from 1 and grid row 0 is the heading, so one index serves both.
  for (int i = 1; i <= lines.GetCount(); ++i) {
    const Row line = lines.GetItem(i);
    // A part with an empty PPID gives 0, which leaves the brand cell blank without a lookup.
    const long long brand = LeadingInteger(line.Get("PPID"));
    // The order must match the headings set in OnCreate, and WID must stay at
    // kMissingPartIdColumn.
    const std::string cells[kMissingPartColumns] = {
        "",
        line.Get("ygmc"),
        line.Get("RQ"),
        line.Get("PJCB"),
        line.Get("MC"),
        line.Get("XH"),
        brand > 0 ? gateway.GetBrandById(std::to_string(brand)).Get("MC") : std::string(),
        line.Get("sl"),
        line.Get("TYSL"),
        line.Get("SM"),
        line.Get("WID")};
    for (int column = 0; column < kMissingPartColumns; ++column) grid_->SetText(i, column, Q(cells[column]));
    grid_->SetRowHeight(i, 22);
    // The rectangle is in cells, column first: it starts at column 1 and is 10 wide, so it colours
    // everything but the number column.
    if (HasArrived(line))
      grid_->SetTextColor(QRect(1, i, kMissingPartColumns - 1, 1), QColor(128, 128, 128));
  }
  grid_->SetReadOnly(grid_->All(), true);
  HideBusyIndicator();
  footer_->SetHypertext(Q(BuildPagerHtml(pager)));
  TrackListFooter(*grid_, *footer_);
}

// Opens the document that the current line belongs to. The heading row, or no current row, does
// nothing.
void MissingPartListWindow::OpenRequest() {
  const int row = grid_->CurrentRow();
  if (row < 1 || row >= grid_->RowCount()) return;
  DataService& data = Session().data_service();
  // Read again by ID because the line may have been deleted since the page was loaded. The cell
  // text goes through a number before it is spliced into the SQL.
  const Row line = data.SelectRow("select * from wxmx where ID= '" +
                                  std::to_string(LeadingInteger(S(grid_->Text(row, kMissingPartIdColumn)))) +
                                  "'");
  if (!data.GetLastError().empty()) return;
  const long long document = LeadingInteger(line.Get("DJID"));
  const long long kind = LeadingInteger(line.Get("KID"));
  // A line that is gone yields no document ID, so the double click ends here without a message.
  if (document <= 0 || kind <= 0) return;
  // Through the router, as every document opens: the request kind's own right applies here too.
  OpenDocumentByKind(std::to_string(kind), std::to_string(document), 0);
}

// At 1000 by 600 the grid starts at 72 and is 503 high, and the footer takes 576 to 600. In a very
// low window the grid keeps 40, which pushes the footer past the bottom edge.
void MissingPartListWindow::OnResize() {
  search_area_->setGeometry(0, 0, width(), kSearchHeight);
  grid_->setGeometry(0, kSearchHeight, width(), std::max(40, height() - kSearchHeight - kFooterHeight - 1));
  footer_->setGeometry(0, grid_->y() + grid_->height() + 1, width(), kFooterHeight);
}

}  // namespace vz
