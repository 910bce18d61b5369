/*
 * Runs one warehouse's stock-take on a single grid that two tabs share. The constructor builds the
 * widgets, OnCreate makes the controller behind them, and counting stays locked until Start fixes
 * warehouse_ and number_. Reload then sets the grid up for the tab in view and LoadPage fills it,
 * OnCellEdited works out differences as counts are typed, and the line command stores or removes
 * counted lines through StockTakeController. The open_ members follow the warehouse chosen in the
 * options panel and serve Restart, while warehouse_ and number_ belong to the last start, so the
 * two sets can differ.
 */
#include "client/stock/stock_take_window.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QCursor>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>

#include <algorithm>

#include <cmath>

#include "client/documents/document_service.h"
#include "client/documents/typed_numbers.h"
#include "client/forms/key_steps.h"
#include "client/shell/busy_indicator.h"
#include "client/shell/data_service_widgets.h"
#include "client/shell/desk_session.h"
#include "client/shell/grid_utilities.h"
#include "client/shell/module_registry.h"
#include "client/shell/not_a_number_mark.h"
#include "client/shell/paged_list.h"
#include "client/shell/paging_footer.h"
#include "client/shell/permission.h"
#include "client/stock/goods_document_controller.h"
#include "client/stock/goods_document_window.h"
#include "common/ini_file.h"
#include "common/pager.h"
#include "common/text.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/grid.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/qt_strings.h"

namespace vz {
namespace {

constexpr int kTopHeight = 34;
constexpr int kTabHeight = 58;
constexpr int kFooterHeight = 24;
constexpr int kBottomHeight = 40;
// These indexes must match the column titles and widths given in OnCreate. The book quantity sits
// in column 6, which the code below writes as a plain number, and column 10 has width 0, so it
// carries the part's ID unseen.
constexpr int kCountedColumn = 7;
constexpr int kDifferenceColumn = 8;
constexpr int kTickColumn = 9;
constexpr int kPartColumn = 10;
const QColor kReadOnlyShade(0xEC, 0xEC, 0xEC);

constexpr const char* kHelpText =
    "第一步：点开[选项]，选择盘点仓库和盘点日期后按[确定]。\r\n\r\n第二步：选择[未盘点表]输入盘点数量，系统自动计算盈亏数量。"
    "输入完成点[未盘转已盘]。\r\n\r\n第三步：选择盘点调整单后点[生成盘点调整单]。在弹出的盘点单中如果没有问题直接点保存。";

int Ask(std::string_view question, int buttons) {
  return ui::MessageBox(Q(question), buttons, Q(kStockTakeCaption));
}

void Tell(std::string_view text) {
  (void)ui::MessageBox(Q(text), ui::kButtonsOk, Q(kStockTakeCaption));
}

IniFile SysIni() {
  return IniFile(Session().sys_ini_path().string());
}

// Amounts within kNumberTolerance count as zero, so a tiny remainder from decimal arithmetic does
// not pass for a real difference.
bool NonZero(const QString& number) {
  return std::fabs(FiniteLeadingNumber(S(number))) > kNumberTolerance;
}

// The name is the key by which the widget is found again, as the window's tests do, so changing it
// breaks lookups even though the operator sees only the caption.
QPushButton* AddButton(ui::Window& window, const char* name, const char* caption, const QRect& place,
                       QWidget* parent) {
  auto* button = window.Add<QPushButton>(QString::fromUtf8(name), place, parent);
  button->setText(QString::fromUtf8(caption));
  return button;
}

}  // namespace

// Builds and wires widgets only; the controller does not exist until OnCreate. The grid, its
// footer and the bottom bar get no place here because OnResize computes it.
StockTakeWindow::StockTakeWindow() {
  setWindowTitle(Q(kStockTakeCaption));
  resize(900, 600);
  top_ = Add<QFrame>(QStringLiteral("外形框1"), QRect(0, 0, 900, kTopHeight));
  options_button_ = AddButton(*this, "选项按钮4", "选 项", QRect(6, 4, 70, 26), top_);
  heading_ = Add<QLabel>(QStringLiteral("标签1"), QRect(90, 4, 600, 26), top_);
  help_ = AddButton(*this, "超级按钮2", "?", QRect(860, 4, 30, 26), top_);

  tabs_ = Add<QTabWidget>(QStringLiteral("高级选择夹1"), QRect(0, kTopHeight, 900, kTabHeight));
  // The order of the two tabs is relied on: OnCountedTab takes index 1 for the counted table.
  tabs_->addTab(new QWidget(), QStringLiteral(" 未盘点表 "));
  tabs_->addTab(new QWidget(), QStringLiteral(" 已盘点表 "));
  Add<QLabel>(QStringLiteral("标签2"), QRect(8, 4, 300, 24), tabs_->widget(0))
      ->setText(QStringLiteral("可按配件编号，厂家编号，名称，型号 搜索"));
  search_ = Add<QLineEdit>(QStringLiteral("编辑框1"), QRect(300, 4, 260, 24), tabs_->widget(0));

  grid_ = Add<ui::Grid>(QStringLiteral("高级表格1"));
  footer_ = Add<ui::HypertextBox>(QStringLiteral("简单超文本框1"));
  bottom_ = Add<QFrame>(QStringLiteral("外形框2"));
  line_command_ = AddButton(*this, "转已盘按钮1", "未盘转已盘", QRect(8, 6, 110, 28), bottom_);
  Add<QLabel>(QStringLiteral("标签3"), QRect(300, 8, 250, 24), bottom_)
      ->setText(QStringLiteral("请选择一种单据（你的盘点调整单）："));
  kind_box_ = Add<QComboBox>(QStringLiteral("组合框_单据"), QRect(550, 8, 150, 24), bottom_);
  generate_ = AddButton(*this, "生成单据按钮2", "生成盘点调整单", QRect(710, 6, 130, 28), bottom_);

  options_ = Add<QFrame>(QStringLiteral("分布外形框5"), QRect(6, kTopHeight, 330, 150));
  options_->setFrameShape(QFrame::Box);
  options_->setAutoFillBackground(true);
  Add<QLabel>(QStringLiteral("标签4"), QRect(10, 10, 80, 24), options_)->setText(QStringLiteral("盘点仓库："));
  warehouse_box_ = Add<QComboBox>(QStringLiteral("库房组合框"), QRect(90, 10, 220, 24), options_);
  Add<QLabel>(QStringLiteral("标签5"), QRect(10, 44, 80, 24), options_)->setText(QStringLiteral("盘点日期："));
  date_box_ = Add<ui::DateBox>(QStringLiteral("日期框1"), QRect(90, 44, 220, 24), options_);
  start_ = AddButton(*this, "确定按钮2", "确定", QRect(10, 110, 90, 28), options_);
  restart_ = AddButton(*this, "超级按钮_重新盘点", "重新盘点", QRect(115, 110, 90, 28), options_);
  hide_options_ = AddButton(*this, "退出按钮3", "退出", QRect(220, 110, 90, 28), options_);
  options_->hide();
  balloon_ = Add<ui::BalloonTip>(QStringLiteral("汽球提示框1"));

  connect(options_button_, &QPushButton::clicked, this, &StockTakeWindow::ShowOptions);
  connect(help_, &QPushButton::clicked, this,
          [this] { balloon_->ShowAt(QCursor::pos(), QString::fromUtf8(kHelpText)); });
  // QComboBox emits activated only for a choice made by the user. Code that sets the index itself
  // therefore has to call OnWarehouseChosen, as ShowOptions, Start and Restart do.
  connect(warehouse_box_, &QComboBox::activated, this, &StockTakeWindow::OnWarehouseChosen);
  connect(start_, &QPushButton::clicked, this, &StockTakeWindow::Start);
  connect(restart_, &QPushButton::clicked, this, [this] { (void)Restart(); });
  connect(hide_options_, &QPushButton::clicked, options_, &QWidget::hide);
  // Connected after the tabs were added: inserting the first tab already emits currentChanged,
  // which would run Reload before the grid exists.
  connect(tabs_, &QTabWidget::currentChanged, this, &StockTakeWindow::Reload);
  connect(search_, &QLineEdit::returnPressed, this, &StockTakeWindow::Reload);
  connect(grid_, &ui::Grid::CellEdited, this, &StockTakeWindow::OnCellEdited);
  // A click in the grid puts the options panel away, and a balloon that is still showing follows
  // the cursor with its text unchanged.
  connect(grid_, &ui::Grid::CellClicked, this, [this] {
    options_->hide();
    if (balloon_->isVisible()) balloon_->ShowAt(QCursor::pos(), balloon_->Box()->Hypertext());
  });
  connect(line_command_, &QPushButton::clicked, this, &StockTakeWindow::OnLineCommand);
  connect(generate_, &QPushButton::clicked, this, &StockTakeWindow::GenerateAdjustment);
  ConnectPageLinks(*footer_, this, [this](int page) { LoadPage(page); });
  // Enter and Tab: the counts line by line, then the adjustment's kind. The search keeps its Enter; Ctrl+S
  // stores the counts (see Reload).
  GridSteps counts;
  counts.grid = grid_;
  counts.columns = {kCountedColumn};
  new KeySteps(*this, {grid_, bottom_}, {}, std::move(counts));
}

// Defined here and not in the header because DocumentService is only forward-declared there, and
// destroying its unique_ptr needs the complete type.
StockTakeWindow::~StockTakeWindow() = default;

void StockTakeWindow::OnCreate() {
  documents_ = std::make_unique<DocumentService>(Session().data_client());
  // The controller is built on *documents_, so documents_ must be made first. It is also declared
  // first in the class, which destroys the controller before the service it was given.
  controller_ = std::make_unique<StockTakeController>(Session().data_service(), *documents_);
  SetUpGrid(*grid_, 22, 1, {40, 90, 90, 120, 90, 80, 70, 70, 70, 50, 0},
            {QStringLiteral("厂家"), QStringLiteral("配件编号"), QStringLiteral("厂家编号"),
             QStringLiteral("配件名称"), QStringLiteral("型号"), QStringLiteral("单价"),
             QStringLiteral("库存数量"), QStringLiteral("盘点数量"), QStringLiteral("盈亏数量"),
             QStringLiteral("选中"), QString()});
  std::string warehouses = "XS <> '真' and SX1 = '0' and SX2 = '0'";
  FillComboFromTable(Session().data_service(), "kfsj", *warehouse_box_, "MC", warehouses);
  // No warehouse is preselected: ChosenWarehouse stays empty until the operator picks one or
  // ShowOptions proposes one.
  warehouse_box_->setCurrentIndex(-1);
  std::string kinds = "ID ='6'order by PX";
  FillComboFromTable(Session().data_service(), "klb", *kind_box_, "MC", kinds);
  EnableCounting(false);
}

// The adjustment controls need both a started stock-take and the counted tab, so this has to run
// again after each tab change; Reload does that by passing in the tabs' present state.
void StockTakeWindow::EnableCounting(bool enabled) {
  tabs_->setEnabled(enabled);
  line_command_->setEnabled(enabled);
  const bool generation = enabled && OnCountedTab();
  kind_box_->setEnabled(generation);
  generate_->setEnabled(generation);
}

bool StockTakeWindow::OnCountedTab() const {
  return tabs_->currentIndex() == 1;
}

// Gives the ID held as the entry's data, or an empty string when nothing is chosen or the ID is
// not positive. Callers test for empty, not for "0".
std::string StockTakeWindow::ChosenWarehouse() const {
  if (warehouse_box_->currentIndex() < 0) return {};
  const long long id = warehouse_box_->currentData().toLongLong();
  return id > 0 ? std::to_string(id) : std::string();
}

std::string StockTakeWindow::DateText() const {
  return S(date_box_->date().toString(QStringLiteral("yyyy-MM-dd")));
}

StockTakeOperator StockTakeWindow::Operator() const {
  return {Session().store_id, Session().staff_name};
}

void StockTakeWindow::ShowOptions() {
  // A choice already made is kept; otherwise the warehouse of the newest stock-take is proposed.
  // If the list does not offer that warehouse, findData gives -1 and the box stays empty.
  if (ChosenWarehouse().empty()) {
    const long long newest = controller_->NewestWarehouse();
    if (newest > 0) {
      const int index = warehouse_box_->findData(QVariant::fromValue<qlonglong>(newest));
      if (index >= 0) warehouse_box_->setCurrentIndex(index);
    }
  }
  // Runs even when the choice did not change, so that the head and lines a restart would hold are
  // read afresh each time the panel opens.
  OnWarehouseChosen();
  options_->show();
  options_->raise();
}

// Refreshes what the panel knows of the chosen warehouse. While a stock-take is open its date is
// shown and locked and a restart is offered; without one, open_head_ becomes 0 and the date is
// free, set to today.
void StockTakeWindow::OnWarehouseChosen() {
  const std::optional<Row> open = controller_->OpenHead(ChosenWarehouse());
  open_head_ = open ? open->GetID() : 0;
  ReadOpenLines();
  date_box_->setEnabled(!open);
  restart_->setEnabled(open.has_value());
  if (!open) {
    const DateTime now = GetSessionDateTime();
    date_box_->setDate(QDate(now.year, now.month, now.day));
    return;
  }
  // A stored date that cannot be parsed leaves the date box as it was.
  const std::optional<DateTime> date = ParseDateTime(open->Get("RQ"));
  if (date) date_box_->setDate(QDate(date->year, date->month, date->day));
}

// Ends in one of three ways: it resumes the open stock-take under its own number, restarts it and
// begins a new one, or begins a new one straight away. number_ carries the decision: it is emptied
// first, and if it is still empty after the questions, a new head is written.
void StockTakeWindow::Start() {
  const std::string warehouse = ChosenWarehouse();
  if (warehouse.empty()) return Tell(kStockTakeNoWarehouseText);
  if (!MayDo(Action::kTakeStock)) return;
  number_.clear();
  const std::optional<Row> newest = controller_->NewestHeadOn(warehouse, DateText());
  if (!newest) return;
  // A head with an ID and ZDYGID "0" is still open. Without an ID, or with another value such as
  // the "3" a restart leaves behind, the code goes straight on to a new head.
  if (newest->GetID() > 0 && newest->Get("ZDYGID") == "0") {
    // The lines a restart would drop, read with the head the question is about.
    RowSet lines;
    const std::string lines_error = controller_->ReadCountedLines(warehouse, lines);
    const int answer = Ask(kStockTakeResumeQuestion, ui::kButtonsYesNoCancel);
    if (answer == ui::kAnswerCancel) return;
    if (answer == ui::kAnswerYes) {
      number_ = newest->Get("BH");
    } else {
      // Declining the restart leaves the open stock-take as it is: no second head is begun.
      open_head_ = newest->GetID();
      open_lines_ = lines;
      open_lines_error_ = lines_error;
      if (!Restart()) return;
      // Restart emptied the warehouse box, so the choice is put back and its state read again
      // before the new head is begun.
      const int index = warehouse_box_->findData(QVariant::fromValue<qlonglong>(LeadingInteger(warehouse)));
      warehouse_box_->setCurrentIndex(index);
      OnWarehouseChosen();
    }
  }
  if (number_.empty()) {
    const DateTime now = GetSessionDateTime();
    // The number is the current time with the seconds not padded: 2026-03-04 09:07 and 5 seconds
    // gives "2026-03-04 09:07:5".
    number_ = StockTakeNumber(now);
    const std::string error = controller_->Begin(number_, warehouse, DateText(), Operator(), FormatDateText(now, 3));
    if (!error.empty()) Tell(error);
  }
  // Kept apart from the combo box: picking another warehouse in the panel without starting it
  // leaves the grid, and the lines stored from it, on this one.
  warehouse_ = warehouse;
  (void)SysIni().Write(kStockTakeIniSection, kStockTakeIniKey, warehouse);
  options_->hide();
  heading_->setText(QStringLiteral("盘点仓库：") + warehouse_box_->currentText() + QStringLiteral("      盘点日期：") +
                    Q(DateText()));
  EnableCounting(true);
  // Switching tabs would emit currentChanged and load the page a second time. The explicit Reload
  // below is still needed, since no signal comes when the counted tab is already in front.
  const QSignalBlocker quiet(tabs_);
  tabs_->setCurrentIndex(1);
  Reload();
}

// Both members are emptied first, so lines or an error from a warehouse chosen earlier cannot
// reach a restart of this one. With no open head they stay empty.
void StockTakeWindow::ReadOpenLines() {
  open_lines_ = RowSet();
  open_lines_error_.clear();
  if (open_head_ > 0) open_lines_error_ = controller_->ReadCountedLines(ChosenWarehouse(), open_lines_);
}

bool StockTakeWindow::Restart() {
  if (Ask(kStockTakeRestartQuestion, ui::kButtonsYesNo) != ui::kAnswerYes) return false;
  // Lines that could not be read are not dropped unseen.
  const std::string error = !open_lines_error_.empty()
                                ? open_lines_error_
                                : controller_->Restart(ChosenWarehouse(), open_head_, open_lines_);
  // A failed restart changes nothing in the window. The head and lines held here also stay as they
  // were read, so a repeat is judged by the same state until the warehouse is chosen or the
  // options are opened again.
  if (!error.empty()) {
    Tell(error);
    return false;
  }
  (void)SysIni().Write(kStockTakeIniSection, kStockTakeIniKey, "");
  warehouse_box_->setCurrentIndex(-1);
  OnWarehouseChosen();
  // Nothing is counted again until a warehouse is chosen and started anew.
  warehouse_.clear();
  number_.clear();
  EnableCounting(false);
  // Row 0 holds the column titles, so a count of 1 is an empty grid.
  grid_->SetRowCount(1);
  footer_->SetHypertext(QString());
  return true;
}

// Switches the shared grid, the line button and the title over to the tab in view, then loads page
// 1. The search text narrows the not-counted list only.
void StockTakeWindow::Reload() {
  const bool counted = OnCountedTab();
  EnableCounting(tabs_->isEnabled());
  line_command_->setText(counted ? QStringLiteral("已盘删除") : QStringLiteral("未盘转已盘"));
  // Ctrl+S stores the counts typed on the not-counted tab, as 未盘转已盘 does; on the counted tab the
  // same button takes lines out, which no save key may do.
  ui::SetTag(line_command_, counted ? QString() : QStringLiteral("save"));
  setWindowTitle(counted ? QStringLiteral("库存调整 - - 已盘点表") : QStringLiteral("库存调整 - - 未盘点表"));
  grid_->SetReadOnly(grid_->All(), true);
  // Ticks choose lines to move, so the counted tab has no use for them: the column becomes text of
  // width 0 there and is a 40 wide check box on the other tab.
  grid_->SetColumnType(kTickColumn, counted ? ui::CellType::Text : ui::CellType::Check);
  grid_->SetColumnWidth(kTickColumn, counted ? 0 : 40);
  page_.SetPageSize(Session().main_values.list_page_size);
  page_.SetSql(counted ? StockTakeController::CountedQuery(warehouse_)
                       : StockTakeController::NotCountedQuery(warehouse_, S(search_->text())));
  LoadPage(1);
}

void StockTakeWindow::LoadPage(int page) {
  // Before the first start and after a restart there is no warehouse to query.
  if (warehouse_.empty()) return;
  const bool counted = OnCountedTab();
  page_.SetPage(page);
  ShowBusyIndicator(this);
  grid_->SetRowCount(1);
  const Pager pager = Session().data_service().QueryPage(page_);
  const RowSet rows = pager.GetRows();
  static constexpr const char* kKeys[] = {"BH", "PJCB", "MC", "XH", "Price", "Qty", "SL", "JE"};
  for (int i = 1; i <= rows.GetCount(); ++i) {
    const Row part = rows.GetItem(i);
    InsertGridRowAt(*grid_);
    const int row = grid_->RowCount() - 1;
    // Column 0 is skipped, so each key lands one column to the right of its place in kKeys: Qty,
    // at index 5, fills the book quantity in column 6, and SL fills the count in column 7.
    for (int c = 0; c < 8; ++c) grid_->SetText(row, c + 1, Q(part.Get(kKeys[c])));
    grid_->SetText(row, kPartColumn, Q(part.Get("ID")));
    // On the counted tab the difference is worked out from the count and the quantity in the row
    // and replaces the JE just written: counted 3 against 5 shows -2.
    if (counted) grid_->SetText(row, kDifferenceColumn, Q(StockTakeDifference(part.Get("SL"), part.Get("Qty"))));
  }
  const int last = grid_->RowCount() - 1;
  grid_->SetReadOnly(grid_->All(), true);
  if (!counted) {
    // The rectangles are in cells: left column, top row, width, height. Everything was locked just
    // above, so only the count and the tick of the not-counted tab open up; with no rows the
    // height is 0.
    grid_->SetReadOnly(QRect(kCountedColumn, 1, 1, last), false);
    grid_->SetReadOnly(QRect(kTickColumn, 1, 1, last), false);
  }
  if (last > 0) {
    for (int c = 0; c < grid_->ColumnCount(); ++c) {
      if (counted || (c != kCountedColumn && c != kTickColumn)) grid_->SetBackColor(QRect(c, 1, 1, last), kReadOnlyShade);
    }
  }
  footer_->SetHypertext(Q(BuildPagerHtml(pager)));
  // Lines moved to the counted table or taken out of it leave the rows and the count.
  TrackListFooter(*grid_, *footer_);
  HideBusyIndicator();
}

void StockTakeWindow::OnCellEdited(int row, int column) {
  // Row 0 is the title row, and the counted tab is for viewing only.
  if (row < 1 || OnCountedTab()) return;
  if (column == kCountedColumn) {
    const QString counted = grid_->Text(row, kCountedColumn);
    // An earlier mark is taken off first, so a corrected count loses it.
    MarkNotANumber(*grid_, row, kCountedColumn, false);
    if (counted.isEmpty()) return;
    // A count that is no number shows no difference and ticks nothing: its cell is marked instead.
    const std::string difference = StockTakeDifference(S(counted), S(grid_->Text(row, 6)));
    grid_->SetText(row, kDifferenceColumn, Q(difference));
    if (difference.empty()) return MarkNotANumber(*grid_, row, kCountedColumn, true);
    // A difference ticks its row: book 5, counted 3 gives -2. A zero difference only shows the
    // balloon and does not take an earlier tick away: with book 2, counted 4 and then 2, the row
    // stays ticked and is stored with difference 0.
    if (NonZero(Q(difference))) {
      grid_->SetChecked(row, kTickColumn, true);
    } else {
      balloon_->ShowAt(balloon_->isVisible() ? balloon_->mapToGlobal(QPoint(0, 0)) : QCursor::pos(),
                       Q(kStockTakeUnchangedBalloon));
    }
  } else if (column == kTickColumn && !NonZero(grid_->Text(row, kDifferenceColumn))) {
    // Ticking by hand needs a difference to store; without one the operator is told and the row
    // ends up unticked.
    Tell(kStockTakeNoDifferenceText);
    grid_->SetChecked(row, kTickColumn, false);
  }
}

void StockTakeWindow::OnLineCommand() {
  if (OnCountedTab()) return DeleteCounted();
  MoveTicked();
}

void StockTakeWindow::MoveTicked() {
  // A count that is no number is refused before any ticked line moves.
  for (int row = 1; row < grid_->RowCount(); ++row) {
    // Column 9 decides which rows are checked, so a bad count in an unticked row does not block
    // the others. The message names the row and takes the field's name from the title row.
    if (grid_->IsChecked(row, kTickColumn) && !IsTypedAmount(S(grid_->Text(row, kCountedColumn))))
      return Tell(NotANumberText(CellFieldText(row, S(grid_->Text(0, kCountedColumn)))));
  }
  if (!MayDo(Action::kTakeStock) || Ask(kStockTakeMoveQuestion, ui::kButtonsYesNo) != ui::kAnswerYes) return;
  const int rows = grid_->RowCount();
  int moved = 0;
  int row = 1;
  for (int walked = 1; walked < rows; ++walked) {
    if (!grid_->IsChecked(row, kTickColumn)) {
      ++row;
      continue;
    }
    const CountedLine line{S(grid_->Text(row, kPartColumn)), S(grid_->Text(row, 6)),
                           S(grid_->Text(row, kCountedColumn)), S(grid_->Text(row, kDifferenceColumn))};
    const std::string error = controller_->Count(line, number_, warehouse_, DateText(), Operator());
    // Lines are stored one at a time. On an error those already stored remain so and are gone from
    // the grid, while the failed line and the ones after it keep their ticks.
    if (!error.empty()) return Tell(error);
    // The next row moves into this place and is looked at next.
    grid_->RemoveRow(row);
    ++moved;
  }
  if (moved == 0) Tell(kStockTakeNothingTickedText);
}

// Takes out the current row alone. The part is then listed as not counted again.
void StockTakeWindow::DeleteCounted() {
  if (!MayDo(Action::kTakeStock)) return;
  if (Ask(kStockTakeDeleteQuestion, ui::kButtonsYesNo) != ui::kAnswerYes) return;
  const int row = grid_->CurrentRow();
  if (row < 1) return Tell(kStockTakeNoRowText);
  // The count shown goes along with the part, so a line another desk has changed is refused: if
  // this grid shows 3 and 4 is stored, nothing is deleted and the reload shows 4.
  const std::string error =
      controller_->Uncount(S(grid_->Text(row, kPartColumn)), warehouse_, S(grid_->Text(row, kCountedColumn)));
  if (!error.empty()) {
    // Refused: the counted lines are shown as stored now.
    Tell(error);
    return Reload();
  }
  grid_->RemoveRow(row);
}

// Hands over the parts of the loaded page and opens the editor on them. It stores nothing itself,
// and the stock-take stays open.
void StockTakeWindow::GenerateAdjustment() {
  if (grid_->RowCount() <= 1) return Tell(kStockTakeNoLinesText);
  if (kind_box_->currentIndex() < 0) return Tell(kStockTakeNoKindText);
  // The editor opens a new document of the kind: the right to add one, as every door to it asks.
  const std::string kind = std::to_string(kind_box_->currentData().toLongLong());
  if (!MayDo(Action::kNewDocument, kind)) return;
  std::vector<std::string> parts;
  for (int row = 1; row < grid_->RowCount(); ++row) parts.push_back(S(grid_->Text(row, kPartColumn)));
  // The lines in view that an adjustment already took are left out: a line is adjusted once.
  std::string prefill;
  if (std::string refused = controller_->AdjustmentPrefill(parts, warehouse_, prefill); !refused.empty())
    return Tell(refused);
  // While this is set OnCanClose refuses, so a close request handled by processEvents below cannot
  // take the window away in the middle of this method.
  generating_ = true;
  // The editor takes its input from these window parameters, so they must be set before it is
  // created and shown. The empty ID stands for a new document.
  SetWindowParam(kGoodsKindParam, kind);
  SetWindowParam(kGoodsIdParam, "");
  SetWindowParam(kGoodsPrefillParam, prefill);
  auto* editor = new GoodsDocumentWindow();
  // editor_ is a QPointer and becomes null by itself once the editor is destroyed, so
  // AdjustmentEditor does not return a dangling pointer.
  editor_ = editor;
  editor->Show(CurrentModuleHost() ? CurrentModuleHost()->ModuleOwner() : nullptr);
  QCoreApplication::processEvents();
  generating_ = false;
}

void StockTakeWindow::OnResize() {
  const int w = width();
  top_->setGeometry(0, 0, w, kTopHeight);
  help_->move(w - 40, 4);
  tabs_->setGeometry(0, kTopHeight, w, kTabHeight);
  const int grid_top = kTopHeight + kTabHeight;
  // The grid gets what the fixed bars leave, but at least 40. At height 600 it starts at 92 and is
  // 442 high, the footer sits at 535 and the bottom bar runs from 559 to 599.
  const int grid_height = std::max(40, height() - grid_top - kFooterHeight - kBottomHeight - 2);
  grid_->setGeometry(0, grid_top, w, grid_height);
  footer_->setGeometry(0, grid_top + grid_height + 1, w, kFooterHeight);
  bottom_->setGeometry(0, footer_->y() + kFooterHeight, w, kBottomHeight);
  // The options panel overlaps the tabs and the grid, so it is brought back to the front after
  // they are laid out.
  options_->raise();
}

}  // namespace vz
