/*
 * Shows completed, unaudited work orders a page at a time and audits the ones the user ticks.
 * Opening the window sets up the grid, fills the two settlement combos, prepares the controller
 * and runs the first search. Each grid row carries the order's key as JSON in a hidden column,
 * from which both the detail window and the approval take their data. Approve passes the ticked
 * rows to the controller as they are displayed, then removes the audited ones from the grid.
 */
#include "client/workorders/batch_audit_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "client/data/data_service.h"
#include "client/documents/document_service.h"
#include "client/documents/table_gateway.h"
#include "client/shell/busy_indicator.h"
#include "client/shell/desk_session.h"
#include "client/shell/grid_utilities.h"
#include "client/shell/message_window.h"
#include "client/shell/module_registry.h"
#include "client/shell/order_detail_params.h"
#include "client/shell/paged_list.h"
#include "client/shell/paging_footer.h"
#include "client/shell/permission.h"
#include "common/json_object.h"
#include "common/text.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/grid.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/qt_strings.h"

namespace vz {
namespace {

constexpr int kRowHeight = 22;
// The last of the 14 columns; its width of 0 hides the row key.
constexpr int kKeyColumn = 13;
// Height of the strip along the bottom edge that holds the combos, the check box and the approve
// button.
constexpr int kChoicesHeight = 40;
// Columns 1 to 9 by field ("厂派编号" is CPBH, the column that holds it); "单据类型", "牌名型号" and
// "机号1" stay empty.
constexpr const char* kFields[] = {"BH", "CPBH", "KHXM", "WGRQ", "CJHJ", "BCJS", "YHHJ", "YHJS", "YHJE"};

// The operator is set before the service is handed out, so what it does is done in the name of the
// signed-in employee.
std::unique_ptr<DocumentService> OperatorDocuments(DeskSession& session) {
  auto documents = std::make_unique<DocumentService>(session.data_client());
  documents->SetOperator({session.staff_id, session.staff_name, session.store_id});
  return documents;
}

// Fills a combo from rows counted from 1, with the ID as item data. It appends without clearing,
// so it is meant for a combo that is still empty.
void FillPartnerCombo(QComboBox& combo, const RowSet& rows) {
  for (int i = 1; i <= rows.GetCount(); ++i) {
    const Row row = rows.GetItem(i);
    combo.addItem(Q(row.Get("MC")), QVariant::fromValue<qlonglong>(row.GetID()));
  }
  // Qt selects the first item added to an empty combo. Left that way, a manufacturer or account
  // nobody chose would go into the settlement.
  combo.setCurrentIndex(-1);
}

}  // namespace

// The controller keeps a reference to *documents_, so documents_ must be constructed before
// controller_ and outlive it.
BatchAuditWindow::BatchAuditWindow(DeskSession& session)
    : session_(session),
      documents_(OperatorDocuments(session)),
      controller_(session.data_service(), *documents_, GetTableGateway(), session.layouts()) {
  setWindowTitle(QStringLiteral("批量审核"));
  resize(1120, 600);
  keyword_label_ = Add<QLabel>(QStringLiteral("模糊查询工单"), QRect(8, 8, 84, 24));
  keyword_label_->setText(QStringLiteral("模糊查询工单"));
  keyword_label_->setCursor(Qt::WhatsThisCursor);
  keyword_ = Add<QLineEdit>(QStringLiteral("编辑框1"), QRect(96, 8, 220, 24));
  search_button_ = Add<QPushButton>(QStringLiteral("超级按钮1搜索"), QRect(324, 7, 80, 26));
  search_button_->setText(QStringLiteral("搜索"));
  grid_ = Add<ui::Grid>(QStringLiteral("高级表格1"));
  footer_ = Add<ui::HypertextBox>(QStringLiteral("简单超文本框1"));
  footer_->setFrameShape(QFrame::NoFrame);
  footer_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  manufacturer_label_ = Add<QLabel>(QStringLiteral("标签_厂家结算单位"));
  manufacturer_label_->setText(QStringLiteral("厂家结算单位"));
  manufacturer_ = Add<QComboBox>(QStringLiteral("组合框厂家"));
  account_label_ = Add<QLabel>(QStringLiteral("标签_结算帐户"));
  account_label_->setText(QStringLiteral("结算帐户"));
  account_ = Add<QComboBox>(QStringLiteral("组合框帐户"));
  replace_all_ = Add<QCheckBox>(QStringLiteral("选择框1"));
  replace_all_->setText(QStringLiteral("结算信息条全部用当前厂家和帐户"));
  approve_button_ = Add<QPushButton>(QStringLiteral("超级按钮1确定"));
  approve_button_->setText(QStringLiteral("确定审核"));
  tip_ = Add<ui::BalloonTip>(QStringLiteral("气球提示框1"));

  connect(search_button_, &QPushButton::clicked, this, &BatchAuditWindow::Search);
  connect(approve_button_, &QPushButton::clicked, this, &BatchAuditWindow::Approve);
  connect(footer_, &ui::HypertextBox::LinkClicked, this, [this](const QString& command) {
    // A link command that names no page is ignored.
    if (const std::optional<int> page = PageOfLinkCommand(S(command))) LoadPage(*page);
  });
  connect(grid_, &ui::Grid::CellDoubleClicked, this, [this](int, int) { OpenOrderDetail(); });
  ui::OnEvent(keyword_label_, QEvent::MouseButtonPress, [this](QEvent*) {
    ShowSearchTip();
    return true;
  });
}

// Destroying a unique_ptr needs the complete type, and this file includes DocumentService.
BatchAuditWindow::~BatchAuditWindow() = default;

void BatchAuditWindow::OnCreate() {
  ShowBusyIndicator(this);
  std::vector<int> widths(kKeyColumn + 1, 80);
  widths[0] = 25;
  // The number and the completion time are read whole.
  widths[1] = 130;
  widths[4] = 120;
  widths[kKeyColumn] = 0;
  SetUpGrid(
      *grid_, kRowHeight, 1, widths,
      {QStringLiteral("No"), QStringLiteral("编号"), QStringLiteral("厂派编号"), QStringLiteral("客户名称"),
       QStringLiteral("完工日期"), QStringLiteral("厂家合计"), QStringLiteral("厂家结算"),
       QStringLiteral("用户合计"), QStringLiteral("用户结算"), QStringLiteral("优惠"),
       QStringLiteral("单据类型"), QStringLiteral("牌名型号"), QStringLiteral("机号1"), QString()});
  grid_->SetColumnType(0, ui::CellType::Check);
  FillChoices();
  // A failed Prepare is reported, but the list is still loaded.
  if (const std::string error = controller_.Prepare(); !error.empty()) ShowMessageBox(Q(error));
  Search();
  HideBusyIndicator();
}

// The two reads are independent: when one fails, its error is shown and its combo stays empty, and
// the other is still filled. With an empty combo an approval can use only what the orders
// themselves hold.
void BatchAuditWindow::FillChoices() {
  DataService& data = session_.data_service();
  const RowSet manufacturers = GetTableGateway().SearchPartners(" where CJBZ ='真' and XS = '假'");
  if (const std::string error = data.GetLastError(); !error.empty()) {
    ui::MessageBox(Q(error));
  } else {
    FillPartnerCombo(*manufacturer_, manufacturers);
  }
  const RowSet accounts = GetTableGateway().ListCashAndBankAccounts(session_.main_values.list_page_size);
  if (const std::string error = data.GetLastError(); !error.empty()) {
    ui::MessageBox(Q(error));
  } else {
    FillPartnerCombo(*account_, accounts);
  }
}

void BatchAuditWindow::OnResize() {
  const int w = width();
  const int h = height();
  const int choices_top = h - kChoicesHeight;
  // The grid leaves 40 above for the search controls and 30 below for the footer. At height 600
  // choices_top is 560, the grid runs from 40 to 530 and the footer from 532 to 558.
  grid_->setGeometry(4, 40, w - 8, choices_top - 40 - 30);
  footer_->setGeometry(4, choices_top - 28, w - 8, 26);
  manufacturer_label_->setGeometry(8, choices_top + 8, 84, 24);
  manufacturer_->setGeometry(94, choices_top + 8, 200, 24);
  account_label_->setGeometry(306, choices_top + 8, 60, 24);
  account_->setGeometry(368, choices_top + 8, 180, 24);
  replace_all_->setGeometry(560, choices_top + 8, 250, 24);
  approve_button_->setGeometry(w - 110, choices_top + 6, 100, 28);
}

void BatchAuditWindow::Search() {
  grid_->SetRowCount(1);
  // The page this returns is not used; the call hands the keyword and page size to the controller,
  // and LoadPage(1) then fills the grid.
  controller_.Search(S(keyword_->text()), session_.main_values.list_page_size);
  LoadPage(1);
}

void BatchAuditWindow::LoadPage(int page) {
  // Cutting back to the heading first drops the rows of the previous page together with their
  // ticks, so an approval covers the current page only.
  grid_->SetRowCount(1);
  const Pager found = controller_.LoadPage(page);
  const RowSet rows = found.GetRows();
  grid_->SetRowCount(1 + rows.GetCount());
  // Rows of the set count from 1 and grid row 0 is the heading, so the same index serves both.
  for (int i = 1; i <= rows.GetCount(); ++i) {
    const Row row = rows.GetItem(i);
    for (int column = 1; column <= 9; ++column) grid_->SetText(i, column, Q(row.Get(kFields[column - 1])));
    grid_->SetText(i, kKeyColumn, Q(AuditRowKey(row)));
    grid_->SetChecked(i, 0, false);
    grid_->SetRowHeight(i, kRowHeight);
  }
  // Starts at column 1 so that the check boxes in column 0 can still be ticked.
  grid_->SetReadOnly(ui::CellRange(0, 1, grid_->RowCount() - 1, kKeyColumn), true);
  footer_->SetHypertext(Q(BuildPagerHtml(found)));
  // Audited orders leave the rows and the count.
  TrackListFooter(*grid_, *footer_);
}

void BatchAuditWindow::ShowSearchTip() {
  tip_->ShowAtCursor(Q(kAuditSearchTipText));
}

void BatchAuditWindow::OpenOrderDetail() {
  const int row = grid_->CurrentRow();
  // Row 0 is the heading and holds no key.
  if (row < 1) return;
  JsonObject key;
  if (!key.Parse(S(grid_->Text(row, kKeyColumn)))) {
    ui::MessageBox(Q(kRowKeyUnreadableText));
    return;
  }
  const std::string id = key.GetValue("ID");
  if (LeadingNumber(id) <= kNumberTolerance) return;
  // Set before the window is opened, so that the ID is there when the detail window starts.
  SetWindowParam(kOrderDetailIdParam, id);
  OpenMenuWindow(kOrderDetailEntry);
}

void BatchAuditWindow::Approve() {
  if (!MayDo(Action::kAuditWorkOrders)) return;
  std::vector<AuditCandidate> ticked;
  for (int row = 1; row < grid_->RowCount(); ++row) {
    if (!grid_->IsChecked(row, 0)) continue;
    // The values are matched to AuditCandidate by position: key, manufacturer total and paid,
    // customer total and paid, discount, number. A change to the grid columns or to the order of
    // the struct's members must be followed here.
    ticked.push_back({row, S(grid_->Text(row, kKeyColumn)), S(grid_->Text(row, 5)), S(grid_->Text(row, 6)),
                      S(grid_->Text(row, 7)), S(grid_->Text(row, 8)), S(grid_->Text(row, 9)),
                      S(grid_->Text(row, 1))});
  }
  // A combo with nothing selected gives 0, which the controller takes as no choice.
  const AuditChoices choices{
      manufacturer_->currentIndex() < 0 ? 0 : manufacturer_->currentData().toLongLong(),
      account_->currentIndex() < 0 ? 0 : account_->currentData().toLongLong(), replace_all_->isChecked()};
  const BatchAuditController::Outcome outcome = controller_.Approve(ticked, choices);
  // Leaves the ticks in place, so the user can correct the cause and approve the same orders
  // again.
  if (!outcome.error.empty()) {
    ui::MessageBox(Q(outcome.error));
    return;
  }
  // An order left out stays listed, unticked: the list shows it as it was read until it is searched
  // again.
  for (const AuditCandidate& row : ticked) grid_->SetChecked(row.grid_row, 0, false);
  // Goes from the last row up, because removing a row shifts those below it: with rows 2 and 5
  // audited, removing 2 first would turn 5 into 4.
  for (auto it = outcome.audited_rows.rbegin(); it != outcome.audited_rows.rend(); ++it)
    grid_->RemoveRow(*it);
  if (!outcome.left_out.empty()) ui::MessageBox(Q(outcome.left_out));
  // Any answer other than yes closes the window.
  if (ui::MessageBox(Q(kAuditContinueText), ui::kButtonsYesNo | ui::kIconQuestion) != ui::kAnswerYes) Close();
}

}  // namespace vz
