/*
 * Shows the accounts in a grid at once and fills the balance column later, so a slow balance does
 * not hold up the list. LoadList writes the rows and hands BalanceFill a row and account ID for
 * each; a timer on the UI thread then collects the answers through TakeBalances. StopFill has to
 * come before the rows change or the window goes. Adding, editing and deleting each end in a fresh
 * LoadList when they changed something.
 */
#include "client/finance/money_accounts_window.h"

#include <QCheckBox>
#include <QMenu>
#include <QTimer>

#include <algorithm>

#include "client/documents/table_gateway.h"
#include "client/finance/account_edit_window.h"
#include "client/finance/account_list_toolbar.h"
#include "client/shell/desk_session.h"
#include "client/shell/grid_utilities.h"
#include "client/shell/message_window.h"
#include "client/shell/permission.h"
#include "common/text.h"
#include "platform/ui/bars.h"
#include "platform/ui/grid.h"
#include "platform/ui/qt_strings.h"

namespace vz {

namespace {

// The order has to match the widths and titles passed to SetUpGrid in OnCreate.
enum Column { kCodeColumn, kNameColumn, kOpeningColumn, kBalanceColumn, kIdColumn };

}  // namespace

MoneyAccountsWindow::MoneyAccountsWindow() : controller_(GetTableGateway()) {
  setWindowTitle(QStringLiteral("帐户管理"));
  resize(400, 420);
  toolbar_ = Add<ui::ToolBar>(QStringLiteral("工具条帐户"), QRect(0, 0, 400, 30));
  FillAccountListToolbar(*toolbar_, QStringLiteral(" 修改 "));
  parent_menu_ = Add<QMenu>(QStringLiteral("父项目"));
  connect(parent_menu_->addAction(QStringLiteral("现金")), &QAction::triggered, this,
          [this] { AddAccount(false); });
  connect(parent_menu_->addAction(QStringLiteral("银行")), &QAction::triggered, this,
          [this] { AddAccount(true); });
  grid_ = Add<ui::Grid>(QStringLiteral("高级表格1"), QRect(0, 30, 400, 340));
  include_disabled_ = Add<QCheckBox>(QStringLiteral("选择框_显示停用"), QRect(4, 372, 160, 22));
  include_disabled_->setText(QStringLiteral("含已停用数据"));
  balance_timer_ = new QTimer(this);
  balance_timer_->setInterval(20);
  connect(balance_timer_, &QTimer::timeout, this, &MoneyAccountsWindow::TakeBalances);
  connect(toolbar_, &ui::ToolBar::ButtonClicked, this, &MoneyAccountsWindow::OnToolbar);
  connect(include_disabled_, &QCheckBox::clicked, this, &MoneyAccountsWindow::LoadList);
  // Row 0 holds the titles, so a double click there opens nothing.
  connect(grid_, &ui::Grid::CellDoubleClicked, this, [this](int row, int) {
    if (row >= 1) EditAccount();
  });
}

// The timer can still be used here: it is a child of the window, and QObject deletes children only
// after this body has run.
MoneyAccountsWindow::~MoneyAccountsWindow() {
  StopFill();
}

void MoneyAccountsWindow::OnCreate() {
  // The opening amount and the ID get width 0. The ID column is still needed, since editing and
  // deleting read the current account from it.
  SetUpGrid(*grid_, 22, 1, {100, 160, 0, 90, 0},
            {QStringLiteral("编号"), QStringLiteral("帐户名称"), QStringLiteral("初始金额"),
             QStringLiteral("余额"), QStringLiteral("ID")});
  LoadList();
}

void MoneyAccountsWindow::OnDestroy() {
  StopFill();
}

void MoneyAccountsWindow::OnResize() {
  const int top = toolbar_->height();
  toolbar_->setGeometry(0, 0, width(), top);
  // The 20 left over is the check box's strip. With a height of 420 and a toolbar of 30 the grid
  // gets 370 and ends at 399, which puts the box at 402.
  grid_->setGeometry(0, top, width(), std::max(60, height() - top - 20));
  include_disabled_->move(4, grid_->geometry().bottom() + 3);
}

void MoneyAccountsWindow::StopFill() {
  fill_.Stop();
  balance_timer_->stop();
  filling_ = false;
}

void MoneyAccountsWindow::LoadList() {
  // Answers carry grid row numbers, which may mean other accounts once the list is reloaded.
  StopFill();
  const std::vector<MoneyAccountRow> accounts = controller_.List(include_disabled_->isChecked());
  grid_->SetRowCount(1 + int(accounts.size()));
  std::vector<BalanceRow> rows;
  for (int i = 0; i < int(accounts.size()); ++i) {
    const MoneyAccountRow& account = accounts[i];
    const int row = i + 1;
    grid_->SetText(row, kCodeColumn, Q(account.code));
    grid_->SetText(row, kNameColumn, Q(account.name));
    grid_->SetText(row, kOpeningColumn, Q(account.opening));
    grid_->SetText(row, kBalanceColumn, QString());
    grid_->SetText(row, kIdColumn, Q(account.id));
    rows.push_back({row, account.id});
  }
  grid_->SetReadOnly(grid_->All(), true);
  // Without accounts no fill starts, and StopFill has already left filling_ false and the timer
  // stopped.
  if (rows.empty()) return;
  DataClient& client = Session().data_client();
  const std::string store = Session().store_id;
  // The store is copied, so the running fill keeps the one it began with; the client is only
  // referenced and must outlive the fill.
  fill_.Start(std::move(rows), [&client, store](const std::string& account_id) {
    return ReadAccountBalance(client, account_id, store);
  });
  filling_ = true;
  balance_timer_->start();
}

void MoneyAccountsWindow::TakeBalances() {
  bool finished = false;
  // Answers that come together with finished are still written before the polling stops.
  for (const BalanceAnswer& answer : fill_.TakeAnswers(finished)) {
    if (answer.row < grid_->RowCount())
      grid_->SetText(answer.row, kBalanceColumn, Q(FormatFixed(answer.balance, 2)));
  }
  if (!finished) return;
  balance_timer_->stop();
  filling_ = false;
}

void MoneyAccountsWindow::OnToolbar(int index) {
  RunAccountListButton(index, *this, *grid_,
                       {[this] { parent_menu_->popup(toolbar_->mapToGlobal(QPoint(4, toolbar_->height()))); },
                        [this] { EditAccount(); }, [this] { DeleteAccount(); }});
}

void MoneyAccountsWindow::AddAccount(bool bank) {
  const long long parent = controller_.ParentId(bank);
  if (parent <= 0) {
    ShowMessageBox(Q(kNoParentAccountText));
    return;
  }
  // An empty ID with a negated parent asks for a new account: under bank with ID 2 the editor gets
  // -2, while an edit passes the account's own positive ID.
  OpenEditor("", -parent);
}

void MoneyAccountsWindow::EditAccount() {
  const long long id = CurrentAccountId(*grid_, kIdColumn);
  if (id > 0) OpenEditor(std::to_string(id), id);
}

void MoneyAccountsWindow::OpenEditor(const std::string& account_id, long long parent_indicator) {
  if (OpenAccountEditor(account_id, parent_indicator)) LoadList();
}

void MoneyAccountsWindow::DeleteAccount() {
  const long long id = CurrentAccountId(*grid_, kIdColumn);
  // Tested left to right: without a current account or the permission, Delete is not reached and
  // no question appears.
  if (id > 0 && MayDo(Action::kEditBankAccounts) &&
      ReportDeletion(controller_.Delete(id, ConfirmWithOperator)))
    LoadList();
}

}  // namespace vz
