/*
 * Shows the account detail as a tab with a caption on top, a grid in the middle and paging links
 * below. OnCreate gathers the request from the window parameters, opens the controller with it and
 * loads the first page. Page links call ShowPage again, which refills grid and footer from the
 * controller. A double-click reads the row's hidden key and hands the document to the router.
 */
#include "client/finance/account_detail_window.h"

#include <QFrame>
#include <QLabel>

#include "client/finance/business_summary_window.h"
#include "client/finance/summary_report_scope.h"
#include "client/shell/desk_session.h"
#include "client/shell/document_router.h"
#include "client/shell/grid_utilities.h"
#include "client/shell/message_window.h"
#include "client/shell/module_registry.h"
#include "client/shell/paged_list.h"
#include "client/shell/paging_footer.h"
#include "client/shell/permission.h"
#include "client/shell/store_choice.h"
#include "common/ini_file.h"
#include "common/text.h"
#include "platform/ui/grid.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/qt_strings.h"

namespace vz {

namespace {

constexpr int kDetailRowHeight = 22;
constexpr int kDetailFrameHeight = 64;
constexpr int kDetailFooterHeight = 30;
// Zero-based index of the last column, which has width 0 and holds the "ID|KID" key. It must move
// along when columns are added or removed in OnCreate.
constexpr int kDetailKeyColumn = 10;

}  // namespace

AccountDetailWindow::AccountDetailWindow() : controller_(Session()) {
  setWindowTitle(QStringLiteral("账务明细表"));
  resize(1000, 560);
  frame_ = Add<QFrame>(QStringLiteral("外形框1"));
  frame_->setFrameShape(QFrame::StyledPanel);
  // A child of the frame, so its position in OnResize is relative to the frame.
  caption_ = Add<QLabel>(QStringLiteral("标签1"), QRect(), frame_);
  caption_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  grid_ = Add<ui::Grid>(QStringLiteral("高级表格1"));
  footer_ = Add<ui::HypertextBox>(QStringLiteral("简单超文本框1"));
  footer_->setFrameShape(QFrame::NoFrame);
  footer_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  ConnectPageLinks(*footer_, this, [this](int page) { ShowPage(page); });
  connect(grid_, &ui::Grid::CellDoubleClicked, this, [this](int row, int) { OnGridDoubleClicked(row); });
}

AccountDetailWindow::~AccountDetailWindow() = default;

void AccountDetailWindow::OnCreate() {
  // Widths and titles pair up by position, and ShowPage fills the cells in this same order.
  SetUpGrid(
      *grid_, kDetailRowHeight, 1, {40, 100, 120, 80, 80, 120, 100, 70, 70, 190, 0},
      {QString(), QStringLiteral("日期"), QStringLiteral("单据编号"), QStringLiteral("单据类型"),
       QStringLiteral("科目编号"), QStringLiteral("科目名称"), QStringLiteral("经手人"),
       QStringLiteral("增加金额"), QStringLiteral("减少金额"), QStringLiteral("摘要"), QStringLiteral("ID")});
  request_.subject = WindowParam(kAccountDetailSubjectParam);
  request_.from = WindowParam(kAccountDetailFromParam);
  request_.to = WindowParam(kAccountDetailToParam);
  // The store asked for is weighed against the operator's all-stores right and the desk's own
  // store; the query and the caption use the result, not the raw parameter.
  request_.store_id =
      SummaryReportStoreId(CheckPermission(kAllStoresRight),
                           LeadingInteger(WindowParam(kAccountDetailStoreParam)), Session().store_id);
  const std::string column = BusinessSummaryDateColumn(
      IniFile(Session().sys_ini_path().string()).Read(kBusinessSummaryDateSection, kBusinessSummaryDateKey));
  // Has to precede the caption and the first page, since both come from what Open stores in the
  // controller.
  controller_.Open(request_, column);
  caption_->setText(Q(controller_.caption()));
  OnResize();
  ShowPage(0);
}

void AccountDetailWindow::OnResize() {
  const int w = width();
  frame_->setGeometry(0, 0, w, kDetailFrameHeight);
  caption_->setGeometry(8, 5, w - 16, kDetailFrameHeight - 10);
  const int footer_top = height() - kDetailFooterHeight;
  // The grid takes what the frame and footer leave, less one pixel above the footer: at height 560
  // the footer starts at 530 and the grid is 465 high.
  grid_->setGeometry(0, kDetailFrameHeight, w, footer_top - kDetailFrameHeight - 1);
  footer_->setGeometry(0, footer_top, w, kDetailFooterHeight);
}

void AccountDetailWindow::ShowPage(int page) {
  ShowListPage({this, grid_, footer_},
               [&] {
                 const Pager pager = controller_.LoadPage(page);
                 // The subject's code and name are the same for every row, so they come from the
                 // request and the controller instead of the query.
                 const AccountDetailPage lines =
                     AccountDetailLines(pager.GetRows(), request_.subject, controller_.subject_name());
                 for (const AccountDetailLine& line : lines.lines) {
                   const int row = AppendGridRow(*grid_, kDetailRowHeight);
                   SetRowTexts(*grid_, row,
                               {&line.number, &line.date, &line.document_number, &line.kind_name,
                                &line.subject, &line.subject_name, &line.staff, &line.increase,
                                &line.decrease, &line.remark, &line.key});
                 }
                 // The total is the sum of this page's rows, so it changes from page to page.
                 return ListPageOutcome{AccountDetailFooter(BuildPagerHtml(pager), lines.total), {}};
               },
               {.busy_indicator = false, .read_only = true});
}

void AccountDetailWindow::OnGridDoubleClicked(int row) {
  // Document rows start at 1, so a double-click above them opens nothing.
  if (row < 1) return;
  const AccountDetailDocument document =
      AccountDetailDocumentOf(grid_->Text(row, kDetailKeyColumn).toStdString());
  // A key that cannot be taken apart, such as the empty text of a row without one, ends in a
  // message and no document is opened.
  if (!document.error.empty()) {
    ShowMessageBox(Q(document.error));
    return;
  }
  OpenDocumentByKind(document.kind_id, document.document_id, 0);
}

}  // namespace vz
