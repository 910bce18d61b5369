/*
 * Shows the complaint and rework records of a date range page by page and opens, prints or exports
 * them. Search turns the controls into one query, stores it in page_ together with the chosen
 * member's name and total, and shows the first page. ShowPage then works from these stored values
 * alone, so page links keep to the last search even when the controls have been changed since. The
 * grid is also the source for later actions: the record IDs are read back from its last column.
 */
#include "client/service/complaint_list_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>

#include "client/documents/table_gateway.h"
#include "client/service/complaint_list_query.h"
#include "client/service/complaint_params.h"
#include "client/shell/data_service_widgets.h"
#include "client/shell/date_texts.h"
#include "client/shell/desk_session.h"
#include "client/shell/grid_utilities.h"
#include "client/shell/module_registry.h"
#include "client/shell/paged_list.h"
#include "client/shell/permission.h"
#include "common/text.h"
#include "platform/ui/bars.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/grid.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/qt_strings.h"

namespace vz {

namespace {

constexpr int kToolbarHeight = 32;
constexpr int kSearchHeight = 40;
constexpr int kFooterHeight = 24;
// These are positions in the cells array of ShowPage and in the headings set by OnCreate, so a
// column added or moved must be changed in all three places.
constexpr int kNamesColumn = 6;
constexpr int kAmountColumn = 7;
constexpr int kIdColumn = 10;

std::string DayOf(const ui::DateBox& box) {
  return S(box.date().toString(QStringLiteral("yyyy-MM-dd")));
}

}  // namespace

ComplaintListWindow::ComplaintListWindow() {
  setWindowTitle(QStringLiteral("返修投诉处理"));
  resize(1100, 600);
  toolbar_ = Add<ui::ToolBar>(QStringLiteral("工具条_处理"), QRect(0, 0, 1100, kToolbarHeight));
  // OnToolbar tells the buttons apart by position, so their order here must agree with kSearch,
  // kPrint and kExport.
  toolbar_->AddButton(QStringLiteral("查询"), -1, QStringLiteral("查询数据"));
  toolbar_->AddButton(QStringLiteral("打印"), -1, QStringLiteral("打印列表"));
  toolbar_->AddButton(QStringLiteral("导出"), -1, QStringLiteral("导出Excel"));

  search_area_ = Add<QFrame>(QStringLiteral("外形框搜索"), QRect(0, kToolbarHeight, 1100, kSearchHeight));
  search_area_->setFrameShape(QFrame::StyledPanel);
  reworks_ = Add<QCheckBox>(QStringLiteral("选择框_返修"), QRect(8, 8, 90, 24), search_area_);
  reworks_->setText(QStringLiteral("返修查询"));
  complaints_ = Add<QCheckBox>(QStringLiteral("选择框_投诉"), QRect(100, 8, 90, 24), search_area_);
  complaints_->setText(QStringLiteral("投诉查询"));
  Add<QLabel>(QStringLiteral("标签日期"), QRect(204, 8, 60, 24), search_area_)->setText(QStringLiteral("日期范围"));
  start_ = Add<ui::DateBox>(QStringLiteral("日期框1"), QRect(266, 8, 110, 24), search_area_);
  end_ = Add<ui::DateBox>(QStringLiteral("日期框2"), QRect(382, 8, 110, 24), search_area_);
  Add<QLabel>(QStringLiteral("标签员工"), QRect(510, 8, 60, 24), search_area_)->setText(QStringLiteral("被罚员工"));
  member_box_ = Add<QComboBox>(QStringLiteral("组合框1"), QRect(572, 8, 140, 24), search_area_);

  grid_ = Add<ui::Grid>(QStringLiteral("高级表格1"));
  footer_ = Add<ui::HypertextBox>(QStringLiteral("简单超文本框1"));

  connect(toolbar_, &ui::ToolBar::ButtonClicked, this, &ComplaintListWindow::OnToolbar);
  connect(grid_, &ui::Grid::CellDoubleClicked, this, [this] { OpenRecord(); });
  ConnectPageLinks(*footer_, this, [this](int page) { ShowPage(page); });
  // Delete puts the box back to no selection, which Search reads as member 0, meaning no filter by
  // staff.
  ui::OnEvent(member_box_, QEvent::KeyPress, [this](QEvent* event) {
    if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_Delete) return false;
    member_box_->setCurrentIndex(-1);
    return true;
  });
}

void ComplaintListWindow::OnCreate() {
  std::string condition(kPenalisedStaffCondition);
  FillComboFromTable(Session().data_service(), "ygsj", *member_box_, "MC", condition, -1);
  // No member is selected at the start, so the first search is not narrowed to whoever heads the
  // list.
  member_box_->setCurrentIndex(-1);
  // The eleventh column has width 0 and no heading: it carries the record's ID for OpenRecord and
  // ListedIds without showing it.
  SetUpGrid(*grid_, 22, 1, {75, 90, 120, 80, 120, 80, 180, 80, 80, 195, 0},
            {QStringLiteral("编号"), QStringLiteral("日期"), QStringLiteral("受理员"), QStringLiteral("类别"),
             QStringLiteral("产生原因"), QStringLiteral("单据类型"), QStringLiteral("维修员"),
             QStringLiteral("罚款金额"), QStringLiteral("处理日期"), QStringLiteral("说明"), QString()});
  // The range runs from 30 days ago to today, with today taken from GetSessionDateTime and not
  // from Qt's own clock. Nothing is searched yet; the grid stays empty until the search button is
  // pressed.
  const DateTime now = GetSessionDateTime();
  const QDate today(now.year, now.month, now.day);
  end_->setDate(today);
  start_->setDate(today.addDays(-30));
}

void ComplaintListWindow::Search() {
  ComplaintListSearch search;
  search.reworks = reworks_->isChecked();
  search.complaints = complaints_->isChecked();
  if (!search.reworks && !search.complaints) {
    ui::MessageBox(Q(kChooseComplaintKindText));
    return;
  }
  search.start = DayOf(*start_);
  search.end = DayOf(*end_);
  search.member = member_box_->currentIndex() < 0 ? 0 : member_box_->currentData().toLongLong();
  // The member is kept in fields because ShowPage runs again for each page link, when the box may
  // already show somebody else.
  member_ = search.member;
  member_name_ = S(member_box_->currentText());
  member_total_.clear();
  if (member_ > 0) {
    // The member's total covers every page of the result, not the page shown.
    const RowSet records = Session().data_service().SelectRows(MemberPenaltiesQuery(search));
    // A failed read would otherwise pass for a result without records and be shown as a total of
    // 0.00.
    if (const std::string error = Session().data_client().GetLastError(); !error.empty()) {
      ui::MessageBox(Q(error));
      return;
    }
    // Summing whole cents avoids the small errors that adding many decimal fractions as doubles
    // would build up.
    long long cents = 0;
    for (int i = 1; i <= records.GetCount(); ++i)
      cents += MemberPenaltyCents(records.GetItem(i).Get("CHYGID"), records.GetItem(i).Get("CHMX"), member_);
    member_total_ = CentsText(cents);
  }
  // Page size and query must be set before ShowPage, which itself changes only the page number.
  page_.SetPageSize(Session().main_values.list_page_size);
  page_.SetSql(ComplaintListQuery(search));
  ShowPage(0);
}

// The first lambda reads the page and the second fills one grid row per record. They share staff
// and count, which are locals captured by reference, so both must have run before ShowPage
// returns, and the read must come first.
void ComplaintListWindow::ShowPage(int page) {
  RowSet staff;
  int count = 0;
  ShowPagedRecords(
      {this, grid_, footer_},
      [&](std::string& error) {
        // The staff are read again for each page, so the names shown are as current as the records
        // beside them.
        staff = GetTableGateway().ListEmployees(" " + std::string(kPenalisedNamesCondition));
        page_.SetPage(page);
        const Pager pager = Session().data_service().QueryPage(page_);
        error = Session().data_client().GetLastError();
        count = pager.GetRows().GetCount();
        return pager;
      },
      [&](int i, const Row& record) {
        const std::string cells[] = {record.Get("BH"),   record.Get("RQ"),   record.Get("ygmc"),
                                     record.Get("LB"),   record.Get("CSYY"), record.Get("kmc"),
                                     PenalisedNames(record.Get("CHYGID"), staff),
                                     record.Get("CHMX"), record.Get("CLRQ"), record.Get("BZ"),
                                     record.Get("TSID")};
        for (int c = 0; c <= kIdColumn; ++c) grid_->SetText(i, c, Q(cells[c]));
        // The chosen member's total goes on a row of its own under the page's last record.
        if (i == count && member_ > 0) {
          // The row count before growing is the index of the new row: with a title and 20 records
          // it is 21, and the total goes to row 21. A page without records has no last record and
          // so gets no total row.
          const int total = grid_->RowCount();
          grid_->SetRowCount(total + 1);
          grid_->SetText(total, kNamesColumn, Q(std::string(kMemberTotalCaption) + member_name_));
          grid_->SetText(total, kAmountColumn, Q(member_total_));
        }
      },
      {.read_only = true, .footer_on_failure = FooterOnFailure::kAfterMessage});
}

void ComplaintListWindow::OpenRecord() {
  const int row = grid_->CurrentRow();
  // Row 0 is the title row, and a double click there opens nothing.
  if (row < 1 || row >= grid_->RowCount()) return;
  const long long id = LeadingInteger(Trim(S(grid_->Text(row, kIdColumn))));
  // A row without a record ID, such as the one with the member's total, ends here.
  if (id <= 0) return;
  const std::string record = std::to_string(id);
  std::string condition = "ID ='" + record + "'";
  // The kind is looked up in ts because the grid shows only its name, while the module and its
  // parameter need the number.
  const std::string kind = Session().data_service().LookupValue("ts", "KID", condition);
  // A record opens through its own kind's entry, so a complaint asks the complaint right alone and a
  // rework record the rework right, as their saves do; the router asks it.
  const ModuleEntry* entry = FindModule(LeadingInteger(kind) == 35 ? kComplaintModule : kReworkModule);
  if (!entry) return;
  // The registry's entry is constant and shared, so the kind and ID of this one opening go into a
  // copy.
  ModuleEntry opening = *entry;
  opening.params = {{kComplaintKindParam, kind}, {kComplaintIdParam, record}};
  OpenEntry(opening);
}

void ComplaintListWindow::OnToolbar(int position) {
  switch (position) {
    case kSearch:
      Search();
      break;
    // The list hands over complaints (35) and rework records (36): the export and print rights of the
    // kinds it shows.
    case kPrint:
      // The rights are asked for the records now in the grid, which are also the ones that get
      // printed: the page on show and not the whole result.
      if (MayDoOnRecordKinds(Action::kPrintDocument, "ts", ListedIds())) (void)grid_->PrintPreview(this);
      break;
    case kExport:
      if (MayDoOnRecordKinds(Action::kExportDocument, "ts", ListedIds()))
        (void)ExportGridToExcel(*grid_, this, nullptr);
      break;
    default:
      break;
  }
}

std::vector<long long> ComplaintListWindow::ListedIds() const {
  std::vector<long long> ids;
  for (int row = 1; row < grid_->RowCount(); ++row)
    ids.push_back(LeadingInteger(Trim(S(grid_->Text(row, kIdColumn)))));
  return ids;
}

void ComplaintListWindow::OnResize() {
  toolbar_->setGeometry(0, 0, width(), kToolbarHeight);
  search_area_->setGeometry(0, kToolbarHeight, width(), kSearchHeight);
  const int top = kToolbarHeight + kSearchHeight;
  // At a height of 600 the grid starts at 72 and is 600 - 72 - 24 - 1 = 503 high. The minimum of
  // 40 keeps the height from turning negative in a very low window.
  grid_->setGeometry(0, top, width(), std::max(40, height() - top - kFooterHeight - 1));
  // QRect's bottom() is the last row inside the rectangle, 574 in that example, so the footer
  // starts one below it, at 575.
  footer_->setGeometry(0, grid_->geometry().bottom() + 1, width(), kFooterHeight);
}

}  // namespace vz
