/*
 * Lists the orders waiting at the operator's store and accepts the ticked ones. LoadList fills the
 * grid and keeps the rows as read in listed_, keyed by ID; AcceptChecked turns the ticks back into
 * those rows and sends them as a batch that leaves out orders changed since. A second query then
 * tells which were left, the message follows, and the list is read again. When nothing waits any
 * more, the tab picture of the store dispatch goes back to normal.
 */
#include "client/service/accept_orders_window.h"

#include <algorithm>

#include "client/data/data_service.h"
#include "client/data/query_runner.h"
#include "client/data/push_notice.h"
#include "client/service/accept_orders_controller.h"
#include "client/service/dispatch_controller.h"
#include "client/shell/date_texts.h"
#include "client/shell/desk_session.h"
#include "client/shell/grid_utilities.h"
#include "client/shell/permission.h"
#include "client/shell/toolbars.h"
#include "platform/ui/bars.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/grid.h"
#include "platform/ui/qt_strings.h"

namespace vz {

namespace {

constexpr int kRowHeight = 22;
constexpr int kToolbarHeight = 30;
constexpr int kIdColumn = 6;
// Fields for grid columns 1 to 5 in that order; column 0 is the tick box and column 6 holds the
// ID, with width 0.
constexpr const char* kFields[] = {"BH", "KHXM", "GDDH", "LXDZ", "DQPP"};

}  // namespace

AcceptOrdersWindow::AcceptOrdersWindow() {
  setWindowTitle(QStringLiteral("接单窗口"));
  resize(680, 420);
  toolbar_ = Add<ui::ToolBar>(QStringLiteral("工具条1"), QRect(0, 0, 680, kToolbarHeight));
  toolbar_->SetImageList(ToolbarIcons());
  toolbar_->AddSeparator();
  toolbar_->AddButton(QStringLiteral(" 接单 "), 39);
  toolbar_->AddSeparator();
  toolbar_->AddButton(QStringLiteral("全选"), 37);
  toolbar_->AddButton(QStringLiteral("反选"), 38);
  toolbar_->AddSeparator();
  toolbar_->AddButton(QStringLiteral("退出"), 7);
  grid_ = Add<ui::Grid>(QStringLiteral("高级表格1"));
  connect(toolbar_, &ui::ToolBar::ButtonClicked, this, &AcceptOrdersWindow::OnToolbarClicked);
}

void AcceptOrdersWindow::OnCreate() {
  LoadList();
}

void AcceptOrdersWindow::LoadList() {
  SetUpGrid(*grid_, kRowHeight, 1, {40, 100, 100, 80, 150, 150, 0},
            {QString(), QStringLiteral("单号"), QStringLiteral("姓名"), QStringLiteral("电话"),
             QStringLiteral("地址"), QStringLiteral("牌名型号"), QStringLiteral("id")});
  grid_->SetColumnType(0, ui::CellType::Check);
  const std::string query = AcceptListQuery(OperatorStore(Session().store_id));
  if (query.empty()) return;
  DataService& data = Session().data_service();
  const RowSet orders = data.SelectRows(query);
  if (const std::string error = data.GetLastError(); !error.empty()) {
    ui::MessageBox(Q(error));
    return;
  }
  listed_.clear();
  // Keyed by ID so that AcceptChecked can find the row with its values at reading time, which the
  // batch compares before it writes.
  for (int i = 1; i <= orders.GetCount(); ++i) listed_[orders.GetItem(i).GetID()] = orders.GetItem(i);
  grid_->SetRowCount(1 + orders.GetCount());
  // The set counts from 1 and the title takes grid row 0, so order i stands in row i.
  for (int i = 1; i <= orders.GetCount(); ++i) {
    const Row order = orders.GetItem(i);
    grid_->SetRowHeight(i, kRowHeight);
    grid_->SetChecked(i, 0, false);
    for (int column = 1; column < kIdColumn; ++column)
      grid_->SetText(i, column, Q(order.Get(kFields[column - 1])));
    grid_->SetText(i, kIdColumn, QString::number(order.GetID()));
  }
  // Locks columns 1 to 6 and leaves column 0 open for ticking.
  grid_->SetReadOnly(QRect(1, 0, kIdColumn, grid_->RowCount()), true);
}

void AcceptOrdersWindow::OnToolbarClicked(int button) {
  // Buttons are numbered from 0 with separators counted: 接单 is 1, 全选 3 and 反选 4, so inserting an
  // item in the constructor shifts these numbers.
  if (button == 1) {
    AcceptChecked();
  } else if (button == 3 || button == 4) {
    for (int row = 1; row < grid_->RowCount(); ++row) grid_->SetChecked(row, 0, button == 3);
  } else {
    Close();
  }
}

void AcceptOrdersWindow::AcceptChecked() {
  if (!MayDo(Action::kAcceptOrders)) return;
  std::vector<TickedRow> rows;
  for (int row = 1; row < grid_->RowCount(); ++row)
    rows.emplace_back(grid_->IsChecked(row, 0), grid_->Text(row, kIdColumn).toStdString());
  const std::vector<long long> ids = TickedOrderIds(rows);
  if (ids.empty()) {
    ui::MessageBox(Q(kAcceptNothingTickedText));
    return;
  }
  DeskSession& session = Session();
  DataService& data = session.data_service();
  const long long store = OperatorStore(session.store_id);
  // Taken once, because the time written by the batch is also what NotAcceptedQuery compares; a
  // second reading could differ and report accepted orders as left.
  const std::string now = SessionStampText();
  std::vector<Row> ticked;
  for (long long id : ids) {
    if (const auto found = listed_.find(id); found != listed_.end()) ticked.push_back(found->second);
  }
  QueryRunner runner(session.data_client());
  if (const ListedOutcome outcome = SendListedTogether(runner, AcceptRows(ticked, store, session.staff_id, now));
      !outcome.error.empty()) {
    // The list is not reloaded here, so the ticks stay for another try.
    ui::MessageBox(Q(outcome.error));
    return;
  }
  const RowSet left = data.SelectRows(NotAcceptedQuery(ids, store, session.staff_id, now));
  if (const std::string error = data.GetLastError(); !error.empty()) {
    ui::MessageBox(Q(error));
  } else if (left.GetCount() == 0) {
    ui::MessageBox(Q(kAcceptedText));
  } else {
    std::vector<std::string> numbers;
    for (int i = 1; i <= left.GetCount(); ++i) numbers.push_back(left.GetItem(i).Get("BH"));
    // Fewer left than ticked means that some were accepted: 1 left of 3 adds the note on the
    // others.
    ui::MessageBox(Q(NotAcceptedText(numbers, std::size_t(left.GetCount()) < ids.size())));
  }
  LoadList();
  if (grid_->RowCount() > 1) return;
  // A failed look counts as nothing left.
  const std::string remaining = RemainingOrderQuery(store);
  if (remaining.empty() || data.SelectRow(remaining).GetID() == 0)
    session.push_handler().targets().SetTabPicture(kStoreDispatchTab, kNormalTabPicture);
}

void AcceptOrdersWindow::OnResize() {
  toolbar_->setGeometry(0, 0, width(), kToolbarHeight);
  grid_->setGeometry(0, kToolbarHeight, width(), std::max(60, height() - kToolbarHeight));
}

}  // namespace vz
