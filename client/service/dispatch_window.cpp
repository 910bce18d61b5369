/*
 * Carries the operator's search and choice from the controls to the database and shows the result.
 * Search stores the select in the page state shared for the whole run, and ShowPage queries one
 * page of it, fills the grid and keeps the rows read in listed_. DispatchChecked looks the ticked
 * IDs up in listed_, so the batch is built from what the operator saw and not from a fresh read. A
 * data service call is followed by GetLastError, and its message is shown only after the busy
 * indicator is gone.
 */
#include "client/service/dispatch_window.h"

#include <algorithm>

#include <QCheckBox>
#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include "client/data/data_service.h"
#include "client/data/page_state.h"
#include "client/documents/table_gateway.h"
#include "client/service/dispatch_controller.h"
#include "client/shell/busy_indicator.h"
#include "client/shell/date_texts.h"
#include "client/shell/desk_session.h"
#include "client/shell/grid_utilities.h"
#include "client/shell/paged_list.h"
#include "client/shell/paging_footer.h"
#include "client/shell/permission.h"
#include "common/text.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/grid.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/qt_strings.h"
#include "platform/ui/tree_view.h"

namespace vz {

namespace {

constexpr int kRowHeight = 22;
constexpr int kTopHeight = 36;
constexpr int kFooterHeight = 26;
constexpr int kStoresWidth = 220;
// Column 0 is the tick, 1 to 5 show kFields and 6 holds the ID. The widths and titles in OnCreate
// must keep this order, as DispatchChecked reads columns 0 and 6 back.
constexpr int kIdColumn = 6;
// Grid column c shows kFields[c - 1], so the five entries fill columns 1 to 5; adding one means
// moving kIdColumn too.
constexpr const char* kFields[] = {"KHXM", "GDDH", "LXDZ", "XXLY", "BX"};

}  // namespace

DispatchWindow::DispatchWindow() {
  setWindowTitle(QStringLiteral("派单"));
  resize(900, 560);
  hint_label_ = Add<QLabel>(QStringLiteral("标签1"), QRect(8, 8, 84, 22));
  hint_label_->setText(QStringLiteral("模糊查询工单"));
  // A QLabel has no clicked signal, so eventFilter catches the press on it.
  hint_label_->installEventFilter(this);
  keyword_ = Add<QLineEdit>(QStringLiteral("编辑框1"), QRect(96, 6, 220, 24));
  redispatch_ = Add<QCheckBox>(QStringLiteral("选择框改派"), QRect(326, 8, 140, 22));
  redispatch_->setText(QStringLiteral("显示需要改派工单"));
  search_ = Add<QPushButton>(QStringLiteral("超级按钮1搜索"), QRect(470, 5, 80, 26));
  search_->setText(QStringLiteral("搜索"));

  grid_ = Add<ui::Grid>(QStringLiteral("高级表格1"));
  footer_ = Add<ui::HypertextBox>(QStringLiteral("简单超文本框1"));
  tabs_ = Add<QTabWidget>(QStringLiteral("高级选择夹1"));
  // Created without a parent; addTab below hands it to the tab widget, which then owns it.
  stores_ = new ui::TreeView();
  stores_->setObjectName(QStringLiteral("树型框1"));
  tabs_->addTab(stores_, QStringLiteral("派单 到 门店"));
  dispatch_ = Add<QPushButton>(QStringLiteral("超级按钮1确定"));
  dispatch_->setText(QStringLiteral("确定派单"));
  balloon_ = Add<ui::BalloonTip>(QStringLiteral("气球提示框1"));

  connect(search_, &QPushButton::clicked, this, &DispatchWindow::Search);
  connect(keyword_, &QLineEdit::returnPressed, this, &DispatchWindow::Search);
  connect(dispatch_, &QPushButton::clicked, this, &DispatchWindow::DispatchChecked);
  ConnectPageLinks(*footer_, this, [this](int page) { ShowPage(page); });
}

void DispatchWindow::OnCreate() {
  ShowBusyIndicator(this);
  // The ID column gets width 0: the operator has no use for it, but DispatchChecked reads the
  // order's ID from its text.
  SetUpGrid(*grid_, kRowHeight, 1, {40, 110, 100, 150, 70, 70, 0},
            {QString(), QStringLiteral("客户名称"), QStringLiteral("电话"), QStringLiteral("地址"),
             QStringLiteral("信息来源"), QStringLiteral("保修"), QStringLiteral("ID")});
  grid_->SetColumnType(0, ui::CellType::Check);
  stores_->ClearItems();
  const RowSet stores = GetTableGateway().ListStores(kDispatchStoresCondition);
  const std::string error = Session().data_service().GetLastError();
  if (error.empty()) {
    for (int i = 1; i <= stores.GetCount(); ++i) {
      const Row store = stores.GetItem(i);
      // The store's ID travels as the item's value, so the dispatch does not have to find the
      // store again by its name.
      stores_->AddItem(Q(store.Get("MC")), 0, -1, QVariant(qlonglong(store.GetID())));
    }
    // Leaves no store chosen, so that DispatchChecked refuses until the operator picks one.
    stores_->SetCurrent(-1);
  }
  HideBusyIndicator();
  if (!error.empty()) {
    ui::MessageBox(Q(error));
    // The close waits for the event loop, so OnCreate has returned before the window goes. With
    // this as context, the timer is dropped if the window is destroyed first.
    QTimer::singleShot(0, this, [this] { Close(); });
  }
}

void DispatchWindow::OnSearchHint() {
  balloon_->ShowAtCursor(Q(kDispatchSearchHint));
}

bool DispatchWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == hint_label_ && event->type() == QEvent::MouseButtonPress &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
    OnSearchHint();
  // The press goes on to the base class whether or not it showed the hint.
  return ui::Window::eventFilter(watched, event);
}

void DispatchWindow::Search() {
  grid_->SetRowCount(1);
  PageState& page = DispatchListPage();
  // The page size is taken at each search, so the page links that follow cut the list by the same
  // size.
  page.SetPageSize(Session().main_values.list_page_size);
  page.SetSql(DispatchListQuery(keyword_->text().toStdString(), redispatch_->isChecked()));
  ShowPage(0);
}

void DispatchWindow::ShowPage(int page) {
  ShowBusyIndicator(this);
  // Cleared before the query, so a failing one leaves just the title row and not the rows of
  // another page.
  grid_->SetRowCount(1);
  PageState& state = DispatchListPage();
  state.SetPage(page);
  const Pager pager = Session().data_service().QueryPage(state);
  if (const std::string error = Session().data_service().GetLastError(); !error.empty()) {
    HideBusyIndicator();
    ui::MessageBox(Q(error));
    return;
  }
  const RowSet rows = pager.GetRows();
  grid_->SetRowCount(1 + rows.GetCount());
  for (int i = 1; i <= rows.GetCount(); ++i) {
    const Row order = rows.GetItem(i);
    // Reading an order again replaces its earlier copy, so the dispatch compares with the values
    // shown last.
    listed_[order.GetID()] = order;
    grid_->SetRowHeight(i, kRowHeight);
    // Ticks do not carry over from the order that stood in this row on the page before.
    grid_->SetChecked(i, 0, false);
    for (int column = 1; column < kIdColumn; ++column)
      grid_->SetText(i, column, Q(order.Get(kFields[column - 1])));
    grid_->SetText(i, kIdColumn, QString::number(order.GetID()));
  }
  // The rectangle starts at column 1 and is six wide, so columns 1 to 6 are locked and the ticks
  // in column 0 stay editable.
  grid_->SetReadOnly(QRect(1, 0, kIdColumn, grid_->RowCount()), true);
  footer_->SetHypertext(Q(BuildPagerHtml(pager)));
  TrackListFooter(*grid_, *footer_);
  HideBusyIndicator();
}

void DispatchWindow::DispatchChecked() {
  if (!MayDo(Action::kDispatchOrders)) return;
  const int store = stores_->Current();
  if (store < 0) {
    ui::MessageBox(Q(kNoStoreChosenText));
    return;
  }
  const long long store_id = stores_->Value(store).toLongLong();
  const std::string store_name = stores_->Text(store).toStdString();
  std::vector<TickedRow> rows;
  for (int row = 1; row < grid_->RowCount(); ++row)
    rows.emplace_back(grid_->IsChecked(row, 0), grid_->Text(row, kIdColumn).toStdString());
  const std::vector<long long> ids = TickedOrderIds(rows);
  if (ids.empty()) {
    ui::MessageBox(Q(kNoOrderTickedText));
    return;
  }
  if (ui::MessageBox(Q(DispatchQuestion(store_name)), ui::kButtonsYesNo) != ui::kAnswerYes) return;
  std::vector<Row> orders;
  for (long long id : ids) {
    const auto found = listed_.find(id);
    Row order = found == listed_.end() ? Row() : found->second;
    // DispatchRows takes the ID from the row itself, so it is set even where listed_ had no entry.
    order.SetID(id);
    orders.push_back(std::move(order));
  }
  const std::vector<ListedRow> batch = DispatchRows(orders, store_id, store_name, SessionStampText());
  QueryRunner runner(Session().data_client());
  const ListedOutcome outcome = SendListedTogether(runner, batch);
  // An error ends here with the grid untouched, so the ticks stay for another try.
  if (!outcome.error.empty()) {
    ui::MessageBox(Q(outcome.error));
    return;
  }
  // From the bottom up, so that removing a row does not move the next one under the loop. An order
  // left out stays, unticked.
  std::vector<long long> dispatched;
  // The outcome's indexes count positions in batch, which was built in the order of ids, so they
  // fit ids as well.
  for (std::size_t index : outcome.done) dispatched.push_back(ids[index]);
  for (int row = grid_->RowCount() - 1; row >= 1; --row) {
    if (!grid_->IsChecked(row, 0)) continue;
    // Read the same way as in TickedOrderIds, so the numbers compare equal.
    const long long id = LeadingInteger(Trim(grid_->Text(row, kIdColumn).toStdString()));
    if (std::find(dispatched.begin(), dispatched.end(), id) != dispatched.end()) {
      grid_->RemoveRow(row);
    } else {
      grid_->SetChecked(row, 0, false);
    }
  }
  if (const std::string left_out = LeftOutText(kDispatchLeftOutPrefix, batch, outcome.left_out);
      !left_out.empty()) {
    ui::MessageBox(Q(left_out));
  }
}

void DispatchWindow::OnResize() {
  // At 900 by 560 the list is 900 - 220 - 12 = 668 wide and 560 - 36 - 26 - 4 = 494 high. The tabs
  // then end at 36 + 460 = 496, the button starts at 500 and the footer at 532. The lower bounds
  // keep the list usable when the window is made very small.
  const int list_width = std::max(200, width() - kStoresWidth - 12);
  const int list_height = std::max(80, height() - kTopHeight - kFooterHeight - 4);
  grid_->setGeometry(4, kTopHeight, list_width, list_height);
  footer_->setGeometry(4, kTopHeight + list_height + 2, list_width, kFooterHeight);
  tabs_->setGeometry(list_width + 8, kTopHeight, kStoresWidth, list_height - 34);
  dispatch_->setGeometry(list_width + 8, kTopHeight + list_height - 30, kStoresWidth, 30);
}

}  // namespace vz
