/*
 * Drives one freight charge from screen to posting. The constructor lays out the controls and the
 * key steps; OnCreate then reads the document into document_ and fills a single grid row, leaving
 * just the fee cell open. The chosen partner lives in partner_id_, apart from document_, so that
 * Save can hand the controller both the choice and the values as they were first read. The
 * controller's returned text decides the end: empty closes the window, anything else is shown and
 * the window stays.
 */
#include "client/finance/logistics_cost_posting_window.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

#include "client/documents/document_service.h"
#include "client/forms/key_steps.h"
#include "client/shell/date_texts.h"
#include "client/shell/desk_session.h"
#include "client/shell/grid_utilities.h"
#include "client/shell/lookup_combos.h"
#include "client/shell/message_window.h"
#include "client/shell/module_registry.h"
#include "client/shell/permission.h"
#include "client/shell/picker_controller.h"
#include "client/shell/picker_window.h"
#include "platform/ui/bars.h"
#include "platform/ui/grid.h"
#include "platform/ui/qt_strings.h"

namespace vz {

namespace {

// The order must match the widths and captions OnCreate gives SetUpGrid: kFeeColumn is 5, the
// sixth entry, 70 wide. The last two columns have width 0.
enum Column {
  kLineColumn,
  kKindColumn,
  kNumberColumn,
  kCustomerColumn,
  kPartnerColumn,
  kFeeColumn,
  kSpareColumn,
  kIdColumn
};
// Values are the toolbar's button indexes, so they follow the order of the AddButton calls.
enum Button { kConfirmButton, kCloseButton };

}  // namespace

LogisticsCostPostingWindow::LogisticsCostPostingWindow()
    : documents_(std::make_unique<DocumentService>(Session().data_client())),
      controller_(Session().data_service(), *documents_) {
  // Post takes the charge line's YGID and MDID from this operator, so it has to be set before
  // anything is posted.
  documents_->SetOperator({Session().staff_id, Session().staff_name, Session().store_id});
  setWindowTitle(QStringLiteral("财务结算"));
  resize(680, 260);
  toolbar_ = Add<ui::ToolBar>(QStringLiteral("工具条1"), QRect(0, 0, 680, 30));
  toolbar_->AddButton(QStringLiteral("确定"));
  toolbar_->AddButton(QStringLiteral("关闭"));
  Add<QLabel>(QStringLiteral("标签_单位"), QRect(10, 40, 86, 24))->setText(QStringLiteral("待结算单位："));
  partner_ = Add<QComboBox>(QStringLiteral("往来单位组合框"), QRect(96, 40, 220, 24));
  auto* pick = Add<QPushButton>(QStringLiteral("客户选择超级按钮"), QRect(318, 40, 28, 24));
  pick->setText(QStringLiteral("…"));
  auto* tabs = Add<QTabWidget>(QStringLiteral("高级选择夹1"), QRect(6, 72, 668, 180));
  auto* page = new QWidget(tabs);
  tabs->addTab(page, QStringLiteral(" 待结算单位列表 "));
  grid_ = Add<ui::Grid>(QStringLiteral("高级表格1"), QRect(0, 0, 662, 150), page);
  connect(toolbar_, &ui::ToolBar::ButtonClicked, this, [this](int index) {
    if (index == kConfirmButton) Save();
    if (index == kCloseButton) Close();
  });
  connect(pick, &QPushButton::clicked, this, &LogisticsCostPostingWindow::PickPartner);
  // Qt emits activated for a user's choice and not for a selection made in code, so the selection
  // ShowPartner makes does not call it again. An item without a numeric ID yields 0 and is
  // ignored.
  connect(partner_, &QComboBox::activated, this, [this](int index) {
    const long long id = partner_->itemData(index).toLongLong();
    if (id > 0) ShowPartner(std::to_string(id));
  });
  // Enter and Tab step between the partner and the fee, Shift+Tab back. The keys start at the fee, what
  // the operator comes to type (the partner is mostly the document's own), so that no partner list drops
  // down over the window as it opens.
  GridSteps fee;
  fee.grid = grid_;
  fee.columns = {kFeeColumn};
  auto* steps = new KeySteps(*this, {this}, {}, std::move(fee));
  // With just the header row (no document read) there is no fee cell to enter.
  steps->FirstStop([this, steps] {
    if (grid_->RowCount() <= 1) return false;
    steps->EnterStop(grid_);
    return true;
  });
  // A document without a logistics partner has none in the list to choose: the keys arriving there
  // offer the picker, as its button does.
  steps->OnArrival(partner_, [this] {
    if (partner_id_.empty()) PickPartner();
  });
}

// Defaulted here, where DocumentService is a complete type, as the unique_ptr needs to delete it.
LogisticsCostPostingWindow::~LogisticsCostPostingWindow() = default;

void LogisticsCostPostingWindow::OnCreate() {
  SetUpGrid(*grid_, 22, 1, {40, 90, 120, 150, 150, 70, 0, 0},
            {QStringLiteral("行号"), QStringLiteral("单据类型"), QStringLiteral("单据编号"),
             QStringLiteral("客户名称"), QStringLiteral("物流公司"), QStringLiteral("结算费用"), QString(),
             QStringLiteral("id")});
  const std::string error = controller_.Load(WindowParam(kLogisticsOrderIdParam), document_);
  if (!error.empty()) {
    ShowMessageBox(Q(error));
    return;
  }
  if (document_.id.empty()) return;
  grid_->SetRowCount(2);
  grid_->SetText(1, kLineColumn, QStringLiteral("1"));
  grid_->SetText(1, kKindColumn, Q(document_.kind_name));
  grid_->SetText(1, kNumberColumn, Q(document_.number));
  grid_->SetText(1, kCustomerColumn, Q(document_.customer_name));
  grid_->SetText(1, kPartnerColumn, Q(document_.partner_name));
  grid_->SetText(1, kIdColumn, Q(document_.id));
  // Order matters: the whole grid is locked first, then the one fee cell (column 5, row 1) is
  // reopened.
  grid_->SetReadOnly(grid_->All(), true);
  grid_->SetReadOnly(QRect(kFeeColumn, 1, 1, 1), false);
  partner_id_ = document_.partner_id;
  SelectComboItemById(Session().data_service(), "khsj", *partner_, partner_id_);
  // Asked only if an earlier charge is not zero; a document whose first payable line holds 0 opens
  // without the question.
  if (controller_.WasPostedBefore(document_) && ShowMessageBox(Q(kLogisticsRepostQuestion), 4) != 5)
    Destroy();
}

// The combo box is selected first because the row takes its name from the box's current text.
// document_ keeps the carrier as read, which Post compares and holds.
void LogisticsCostPostingWindow::ShowPartner(const std::string& partner_id) {
  SelectComboItemById(Session().data_service(), "khsj", *partner_, partner_id);
  partner_id_ = partner_id;
  if (grid_->RowCount() > 1) grid_->SetText(1, kPartnerColumn, partner_->currentText());
}

void LogisticsCostPostingWindow::PickPartner() {
  // Reset first, so that no setting of an earlier pick carries over into this one.
  Picker() = PickerValues();
  Picker().mode_tag = "khsj";
  Picker().extra_condition = " and WLBZ='真'";
  const std::string chosen = OpenPicker(this);
  if (!chosen.empty()) ShowPartner(chosen);
}

void LogisticsCostPostingWindow::Save() {
  if (!MayDo(Action::kManageFreight)) return;
  toolbar_->setFocus();
  // Brings a fee still being typed into the cell before it is read below.
  grid_->CommitEdit();
  const std::string fee = grid_->RowCount() > 1 ? grid_->Text(1, kFeeColumn).toStdString() : std::string();
  const std::string today = FormatDateText(GetSessionDateTime(), 0);
  // A refusal leaves document_ unchanged. If the marks moved at another desk, confirming again
  // holds the same old values, so the document has to be opened anew.
  if (const std::string message = controller_.Post(document_, partner_id_, fee, today); !message.empty()) {
    ShowMessageBox(Q(message));
    return;
  }
  Close();
}

}  // namespace vz
