/*
 * Shows a month's wages in an editable grid and saves them as a wage sheet. Typing a year or month
 * recomputes the period and empties the grid if the period changed; the add button then runs the
 * calculation and fills it. From there the grid's own texts are the working data: each edit reads
 * them back, totals them and writes the totals into the grid and the boxes, and a save sends those
 * same texts. The period, year and month fields and grid therefore have to stay in step.
 */
#include "client/staff/wage_calculation_window.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "client/documents/document_service.h"
#include "client/documents/table_gateway.h"
#include "client/documents/wage_sheet_save.h"
#include "client/forms/key_steps.h"
#include "client/shell/balloon_tips.h"
#include "client/shell/busy_indicator.h"
#include "client/shell/data_service_widgets.h"
#include "client/shell/desk_session.h"
#include "client/shell/grid_utilities.h"
#include "client/shell/message_window.h"
#include "client/shell/permission.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/grid.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/qt_strings.h"

namespace vz {

namespace {

constexpr int kRowHeight = 22;
constexpr int kGridTop = 32;
constexpr int kFrameHeight = 40;
const QColor kFigureColor(255, 255, 210);

// The name identifies the widget and is not shown; only the caption is.
QPushButton* AddButton(ui::Window& window, const char* name, const char* caption, const QRect& at) {
  auto* button = window.Add<QPushButton>(QString::fromUtf8(name), at);
  button->setText(QString::fromUtf8(caption));
  return button;
}

QLabel* AddLabel(ui::Window& window, const QString& text, const QRect& at, QWidget* parent = nullptr) {
  auto* label = window.Add<QLabel>(QString(), at, parent);
  label->setText(text);
  return label;
}

}  // namespace

WageCalculationWindow::WageCalculationWindow(Clock clock) : clock_(std::move(clock)) {
  // An empty clock falls back to the session's time. A caller's own clock decides the opening
  // month, the future check and the sheet's stamps alike.
  if (!clock_) clock_ = [] { return GetSessionDateTime(); };
  setWindowTitle(QStringLiteral("员工工资核算"));
  resize(1000, 560);
  AddLabel(*this, QStringLiteral("年"), QRect(8, 4, 16, 24));
  year_ = Add<QLineEdit>(QStringLiteral("年编辑框"), QRect(26, 4, 56, 24));
  AddLabel(*this, QStringLiteral("月"), QRect(88, 4, 16, 24));
  month_ = Add<QLineEdit>(QStringLiteral("月编辑框"), QRect(106, 4, 36, 24));
  period_label_ = Add<QLabel>(QStringLiteral("标签_时间段"), QRect(150, 4, 330, 24));
  period_label_->setText(QStringLiteral("日期段："));
  auto* add = AddButton(*this, "加入按钮1", "加入", QRect(490, 3, 70, 26));
  auto* compute = AddButton(*this, "计算按钮2", "计算", QRect(566, 3, 70, 26));
  auto* save = AddButton(*this, "保存按钮3", "保存", QRect(642, 3, 70, 26));
  auto* close = AddButton(*this, "关闭按钮4", "关闭", QRect(718, 3, 70, 26));
  grid_ = Add<ui::Grid>(QStringLiteral("高级表格1"), QRect(1, kGridTop, 998, 480));
  frame_ = Add<QWidget>(QStringLiteral("外形框1"), QRect(1, 512, 998, kFrameHeight));
  AddLabel(*this, QStringLiteral("操作帐户"), QRect(8, 8, 56, 24), frame_);
  account_ = Add<QComboBox>(QStringLiteral("帐户组合框"), QRect(66, 8, 150, 24), frame_);
  AddLabel(*this, QStringLiteral("备注"), QRect(226, 8, 30, 24), frame_);
  remark_ = Add<QLineEdit>(QStringLiteral("备注编辑框"), QRect(258, 8, 300, 24), frame_);
  LimitToColumn(*remark_, "wxsj", "BZ", QStringLiteral("备注"));
  AddLabel(*this, QStringLiteral("合计"), QRect(570, 8, 30, 24), frame_);
  total_ = Add<QLineEdit>(QStringLiteral("合计编辑框"), QRect(602, 8, 110, 24), frame_);
  AddLabel(*this, QStringLiteral("无提成合计"), QRect(722, 8, 66, 24), frame_);
  total_without_ = Add<QLineEdit>(QStringLiteral("无提成合计编辑框"), QRect(790, 8, 110, 24), frame_);
  balloon_ = Add<ui::BalloonTip>(QStringLiteral("气球提示框1"));

  // textChanged also fires when code sets the text, not only on typing, so OnCreate has to block
  // it while it fills both boxes.
  connect(year_, &QLineEdit::textChanged, this, [this] { UpdatePeriod(); });
  connect(month_, &QLineEdit::textChanged, this, [this] { UpdatePeriod(); });
  connect(add, &QPushButton::clicked, this, &WageCalculationWindow::OnAddClicked);
  connect(compute, &QPushButton::clicked, this, &WageCalculationWindow::ComputeTotals);
  connect(save, &QPushButton::clicked, this, &WageCalculationWindow::Save);
  connect(close, &QPushButton::clicked, this, [this] { Close(); });
  connect(grid_, &ui::Grid::CellEdited, this, [this] { ComputeTotals(); });
  // Clearing a cell with the Delete key has to bring the totals up to date as well.
  connect(grid_, &ui::Grid::KeyReleased, this, [this](int key) {
    if (key == Qt::Key_Delete) ComputeTotals();
  });
  // Enter and Tab step through the wage month, each line's remark (the one cell that takes typing), the
  // account and the sheet's remark, Shift+Tab back. The totals are worked out, not typed: the keys pass
  // them by. Ctrl+S saves.
  GridSteps lines;
  lines.grid = grid_;
  // The column is hidden by its zero width but still holds the staff ID of each line.
  lines.id_column = kWageStaffId;
  new KeySteps(*this, {year_, month_, grid_, account_, remark_}, {}, std::move(lines));
}

WageCalculationWindow::~WageCalculationWindow() = default;

void WageCalculationWindow::OnCreate() {
  // Read once when the window opens, whereas UpdatePeriod reads the reference setting afresh each
  // time.
  settlement_day_ = Session().settings().GetWageSettlementDay();
  const DateTime now = clock_();
  {
    // Without the blockers, setting the year would already compute a period from the new year and
    // an empty month. UpdatePeriod is called once below, when both are set.
    const QSignalBlocker quiet_year(year_);
    const QSignalBlocker quiet_month(month_);
    year_->setText(QString::number(now.year));
    month_->setText(QString::asprintf("%02d", now.month));
  }
  UpdatePeriod();
  // A grid of one row holds just the titles.
  ShowGrid(TextGrid(1));
  const ComboFill accounts =
      GetTableGateway().FillAccountCombo(" where (BH like '1001%' or BH like '1002%') and XS <> '真'", -1);
  account_->clear();
  for (const ComboItem& item : accounts.items)
    account_->addItem(Q(item.caption), QVariant::fromValue<qlonglong>(item.data));
  // Qt selects the first item added to an empty combo box. Clearing that selection makes the user
  // choose an account, which CheckWageSave then insists on.
  account_->setCurrentIndex(-1);
  // The current month is worked out at once, as if the add button had been pressed.
  OnAddClicked();
}

// The frame is placed from the grid's new height, so the grid has to be sized first.
void WageCalculationWindow::OnResize() {
  grid_->setGeometry(1, kGridTop, width() - 2, height() - kGridTop - frame_->height());
  frame_->setGeometry(1, kGridTop + grid_->height(), width() - 2, frame_->height());
}

void WageCalculationWindow::UpdatePeriod() {
  // Kept for the comparison below, because period_ is overwritten next. Retyping that leads to the
  // same bounds and date column, such as "3" for "03", keeps the figures.
  const WagePeriod shown = period_;
  period_ = ComputeWagePeriod(settlement_day_, S(year_->text()), S(month_->text()),
                              Session().settings().GetWageReferenceDate());
  period_label_->setText(Q(period_.caption));
  // The figures belong to the period they were worked out for: another period starts with an empty
  // grid, so a save never stores one month's figures under another.
  if (period_.start != shown.start || period_.end != shown.end || period_.date_field != shown.date_field) {
    total_->clear();
    total_without_->clear();
    ShowGrid(TextGrid(1));
  }
}

void WageCalculationWindow::OnAddClicked() {
  const std::string year = S(year_->text());
  const std::string month = S(month_->text());
  // A future month only brings a warning and the run goes on; an invalid period, checked next,
  // ends it.
  if (IsFutureWageMonth(year, month, clock_()))
    ShowMessageBox(Q(kFutureMonthText), ui::kButtonsOk, Q(kBadDateTitle));
  if (!period_.valid) {
    ShowMessageBox(Q(kBadDateText), ui::kButtonsOk, Q(kBadDateTitle));
    return;
  }
  ShowBusyIndicator(this);
  RunCalculation();
  const std::string left_out = WageOrdersLeftOutText(GetTableGateway(), period_, WageYear(S(year_->text())),
                                                     WageMonth(S(month_->text())));
  // Hidden before the message opens, so the busy sign does not stand over a box that waits for an
  // answer.
  HideBusyIndicator();
  if (!left_out.empty()) ShowMessageBox(Q(left_out));
}

void WageCalculationWindow::RunCalculation() {
  // Qt keeps override cursors on a stack, so this call needs exactly one restore. An early return
  // added in between would leave the wait cursor on.
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  total_->clear();
  total_without_->clear();
  // The old rows go before the reads begin, so figures of an earlier run are not left standing
  // during this one.
  ShowGrid(TextGrid(1));
  const TextGrid rows = RunWageCalculation(GetTableGateway(), period_, WageYear(S(year_->text())),
                                           WageMonth(S(month_->text())));
  ShowGrid(rows);
  // Has to follow ShowGrid, because the totals are taken from the grid's texts and not from the
  // rows.
  ComputeTotals();
  QGuiApplication::restoreOverrideCursor();
}

void WageCalculationWindow::ShowGrid(const TextGrid& rows) {
  // At least the title row stays, even for an empty input. The last width of 0 hides the staff ID,
  // which GridTexts still reads for the save.
  SetUpGrid(*grid_, kRowHeight, int(std::max<std::size_t>(rows.size(), 1)),
            {80, 80, 80, 70, 70, 70, 70, 70, 70, 100, 70, 70, 0},
            {QStringLiteral("工号"), QStringLiteral("姓名"), QStringLiteral("基本工资"),
             QStringLiteral("提成"), QStringLiteral("其它提成"), QStringLiteral("考勤扣款"),
             QStringLiteral("补助"), QStringLiteral("奖励"), QStringLiteral("扣除"), QStringLiteral("备注"),
             QStringLiteral("合计"), QStringLiteral("无提成合计"), QString()});
  // Starts at 1, since SetUpGrid has written the titles and row 0 of the input is blank.
  for (std::size_t r = 1; r < rows.size(); ++r) {
    for (int c = 0; c < kWageColumnCount && c < int(rows[r].size()); ++c)
      grid_->SetText(int(r), c, Q(rows[r][std::size_t(c)]));
  }
  // The remark, the one cell that takes typing, takes what its wage line's column holds, and a refusal
  // of the host naming that column names the cell by its title.
  LimitToColumn(*grid_, kWageRemark, "gzmx", "BZ");
  const int last = grid_->RowCount() - 1;
  // The two read-only ranges leave out just the remark column between them. A column added to the
  // enum has to fall into one of them or it can be typed in.
  grid_->SetReadOnly(ui::CellRange(0, 0, last, kWageDeduction), true);
  grid_->SetReadOnly(ui::CellRange(0, kWageTotal, last, kWageStaffId), true);
  // With only titles, last is 0 and a range from row 1 to row 0 would run backwards.
  if (last >= 1) {
    grid_->SetBackColor(ui::CellRange(1, kWageCommission, last, kWageDeduction), kFigureColor);
    grid_->SetBackColor(ui::CellRange(1, kWageTotal, last, kWageTotalWithout), kFigureColor);
  }
}

// Row 0 stays blank as a place holder, so grid row r is also row r of the result, as
// ComputeWageTotals expects.
TextGrid WageCalculationWindow::GridTexts() const {
  TextGrid rows(1, std::vector<std::string>(kWageColumnCount));
  for (int r = 1; r < grid_->RowCount(); ++r) {
    std::vector<std::string> row(kWageColumnCount);
    for (int c = 0; c < kWageColumnCount; ++c) row[std::size_t(c)] = S(grid_->Text(r, c));
    rows.push_back(std::move(row));
  }
  return rows;
}

// Clears the boxes, totals a copy of the grid and writes back only the two total columns, so typed
// remarks are left alone. With no data rows both boxes end up blank.
void WageCalculationWindow::ComputeTotals() {
  total_->clear();
  total_without_->clear();
  TextGrid rows = GridTexts();
  const WageTotals totals = ComputeWageTotals(rows);
  for (std::size_t r = 1; r < rows.size(); ++r) {
    grid_->SetText(int(r), kWageTotal, Q(rows[r][kWageTotal]));
    grid_->SetText(int(r), kWageTotalWithout, Q(rows[r][kWageTotalWithout]));
  }
  total_->setText(Q(totals.total));
  total_without_->setText(Q(totals.total_without));
}

// The permission comes first, then the field checks, then the question; nothing is written before
// all three have passed.
void WageCalculationWindow::Save() {
  if (!MayDo(Action::kSettleWages)) return;
  // The title row is taken off the count, so a grid with only titles counts 0 and is refused as
  // having no wages.
  const WageCheck check =
      CheckWageSave(S(account_->currentText()), S(year_->text()), S(month_->text()), grid_->RowCount() - 1);
  switch (check.target) {
    case WageCheckTarget::kAccount:
      return ShowBalloonTipAt(account_, *balloon_, Q(check.message));
    case WageCheckTarget::kYear:
      return ShowBalloonTipAt(year_, *balloon_, Q(check.message));
    case WageCheckTarget::kMonth:
      return ShowBalloonTipAt(month_, *balloon_, Q(check.message));
    case WageCheckTarget::kMessageBox:
      ShowMessageBox(Q(check.message));
      return;
    case WageCheckTarget::kNone:
      break;
  }
  if (ShowMessageBox(Q(WageSaveQuestion(S(period_label_->text()))), ui::kButtonsYesNo | ui::kIconQuestion) !=
      ui::kAnswerYes)
    return;

  ShowBusyIndicator(this);
  // Totals the grid once more, so that the sheet head and the lines sent with it agree.
  ComputeTotals();
  WageSheetInput input;
  input.year = S(year_->text());
  input.month = S(month_->text());
  input.total = S(total_->text());
  input.total_without = S(total_without_->text());
  input.remark = S(remark_->text());
  // The account's ID was stored as the item's data when the list was filled; the visible caption
  // plays no part in the save.
  input.account_id = std::to_string(account_->currentData().toLongLong());
  // Agrees with the year and month boxes, because each change of their text passes through
  // UpdatePeriod.
  input.period = period_;
  input.now = clock_();
  input.operator_id = Session().staff_id;
  input.operator_name = Session().staff_name;
  input.store_id = Session().store_id;
  Row head = BuildWageSheetHead(input);
  DocumentService documents(Session().data_client());
  documents.SetOperator({Session().staff_id, Session().staff_name, Session().store_id});
  // The save can put questions of its own through this callback; any answer other than yes counts
  // as a no.
  const std::string result = SaveWageSheet(documents, head, GridTexts(), [](const std::string& question) {
    return ShowMessageBox(Q(question), ui::kButtonsYesNo | ui::kIconQuestion) == ui::kAnswerYes;
  });
  HideBusyIndicator();
  // An empty result means success and closes the window. A cancelled save stays silent and an
  // error is shown, and in both cases the window stays open with its figures.
  if (result.empty()) {
    ShowMessageBox(Q(kWagesSavedText));
    Close();
  } else if (result != kCancelledText) {
    ShowMessageBox(Q(result));
  }
}

}  // namespace vz
