/*
 * Drives one statistics window from opening to paging. The constructor builds the controls out of
 * a Shape; OnCreate then loads the stored limits, keeps them as numbers and passes their texts to
 * the derived window's column setup. A click on 统计 hands those numbers to BuildStatement and puts
 * the statement into pages_, from which LoadPage fetches a page and turns each row into grid cells
 * through Cells. The footer's links go straight to LoadPage, so paging keeps the store and period
 * of the last 统计 even when the boxes have changed since. The settings frame works on thresholds_
 * and leaves the kept numbers alone.
 */
#include "client/staff/assessment_window.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>

#include <algorithm>

#include "client/documents/table_gateway.h"
#include "client/reports/stat_window_frame.h"
#include "client/shell/desk_session.h"
#include "client/shell/grid_utilities.h"
#include "client/shell/message_window.h"
#include "client/shell/paged_list.h"
#include "client/shell/permission.h"
#include "common/text.h"
#include "platform/ui/controls.h"
#include "platform/ui/grid.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/qt_strings.h"

namespace vz {

namespace {

constexpr int kWidth = 1100;
constexpr int kHeight = 600;
constexpr int kFooterHeight = 30;
constexpr int kButtonWidth = 70;
constexpr int kButtonHeight = 26;
constexpr int kCaptionExtra = 24;
// This right narrows what its holder sees: Scope then adds the operator's own staff ID.
constexpr std::string_view kOwnDataOnlyRight = "90010";

}  // namespace

// The shape is copied, but the page state and the sort direction are held by reference, so both
// must outlive the window. The columns are not set up here, because SetUpColumns is pure virtual
// and the derived part does not exist yet; OnCreate does it.
AssessmentWindow::AssessmentWindow(const Shape& shape, PageState& pages, int& sort_direction)
    : shape_(shape), pages_(pages), sort_direction_(sort_direction) {
  setWindowTitle(shape.title);
  resize(kWidth, kHeight);
  page_ = AddStatStrip(*this, strip_, shape.title);
  store_label_ = Add<QLabel>(QStringLiteral("标签_门店"), QRect(8, 6, 60, 24), page_);
  store_label_->setText(QStringLiteral("门店信息"));
  stores_ = Add<QComboBox>(QStringLiteral("门店组合框"), QRect(70, 6, 150, 24), page_);
  date_button_ = Add<ui::Button>(QStringLiteral("超级按钮_日期选择"), QRect(228, 6, 18, 24), page_);
  date_button_->setText(QStringLiteral("▾"));
  AddDateRange(*this, page_, 250, date_label_, first_date_, last_date_);
  date_label_->setText(shape.date_caption);
  // The captions here are longer than "接机日期": the range moves right to make room.
  date_label_->resize(date_label_->width() + kCaptionExtra, date_label_->height());
  // No member points to the label between the two dates, so it is looked up by name and may be
  // null.
  for (QWidget* moved : {static_cast<QWidget*>(first_date_), Find<QWidget>(QStringLiteral("标签4")),
                         static_cast<QWidget*>(last_date_)}) {
    if (moved) moved->move(moved->x() + kCaptionExtra, moved->y());
  }
  // The period starts on the first of the current month: on the 17th, 1 - 17 = -16 days leads back
  // to the 1st.
  first_date_->setDate(QDate::currentDate().addDays(1 - QDate::currentDate().day()));
  last_date_->setDate(QDate::currentDate());
  help_button_ = Add<ui::Button>(QStringLiteral("超级按钮2"), QRect(600, 6, 24, 24), page_);
  help_button_->setText(QStringLiteral("?"));

  // Four buttons of 70 with a gap of 2 make the frame 4 * 72 + 4 = 292 wide; they start at 2, 74,
  // 146 and 218.
  buttons_ = Add<QFrame>(QStringLiteral("外形框1"), QRect(0, 0, 4 * (kButtonWidth + 2) + 4, kButtonHeight + 4));
  const struct {
    QString name;
    const char* text;
  } buttons[] = {{QStringLiteral("超级按钮打印_信息员考核1"), "设置"},
                 {shape.statistics_button, "统计"},
                 {shape.export_button, "导出"},
                 {shape.print_button, "打印"}};
  int left = 2;
  for (const auto& button : buttons) {
    auto* shown = Add<ui::Button>(button.name, QRect(left, 2, kButtonWidth, kButtonHeight), buttons_);
    shown->setText(QString::fromUtf8(button.text));
    left += kButtonWidth + 2;
  }
  connect(Find<ui::Button>(QStringLiteral("超级按钮打印_信息员考核1")), &QPushButton::clicked, this,
          [this] { OnSettingsClicked(); });
  connect(Find<ui::Button>(shape.statistics_button), &QPushButton::clicked, this, [this] { OnStatisticsClicked(); });
  AddSettingsFrame();

  grid_ = Add<ui::Grid>(QStringLiteral("高级表格1"));
  footer_ = Add<ui::HypertextBox>(QStringLiteral("简单超文本框1"));
  balloon_ = Add<ui::BalloonTip>(QStringLiteral("气球提示框1"));
  help_ = Add<ui::BalloonTip>(QStringLiteral("气球提示框2"));
  connect(help_button_, &QPushButton::clicked, this, [this] { OnHelpClicked(); });
  ConnectPageLinks(*footer_, this, [this](int page) { LoadPage(page); });
  connect(grid_, &ui::Grid::CellClicked, this, &AssessmentWindow::OnGridHeaderClick);
}

void AssessmentWindow::AddSettingsFrame() {
  settings_frame_ = Add<QFrame>(QStringLiteral("外形框设置"), QRect(0, 0, 330, 96));
  settings_frame_->setFrameShape(QFrame::Box);
  settings_frame_->setAutoFillBackground(true);
  Add<QLabel>(QStringLiteral("标签_设置1"), QRect(10, 8, 120, 24), settings_frame_)->setText(shape_.first_label);
  first_edit_ = Add<QLineEdit>(shape_.first_edit, QRect(134, 8, 80, 24), settings_frame_);
  Add<QLabel>(QStringLiteral("标签_设置2"), QRect(10, 36, 120, 24), settings_frame_)->setText(shape_.second_label);
  second_edit_ = Add<QLineEdit>(shape_.second_edit, QRect(134, 36, 80, 24), settings_frame_);
  auto* confirm = Add<ui::Button>(QStringLiteral("按钮确定_设置"), QRect(230, 8, 80, 26), settings_frame_);
  confirm->setText(QStringLiteral("确定"));
  auto* cancel = Add<ui::Button>(QStringLiteral("按钮取消_设置"), QRect(230, 40, 80, 26), settings_frame_);
  cancel->setText(QStringLiteral("取消"));
  settings_frame_->hide();
  connect(confirm, &QPushButton::clicked, this, [this] { OnSettingsConfirmed(); });
  // Cancel just hides the frame. What was typed needs no undoing, since OnSettingsClicked fills
  // both boxes again.
  connect(cancel, &QPushButton::clicked, settings_frame_, &QWidget::hide);
}

// `which` is 0 or 1 within the window's own pair: the informant window reads csl1 and csl2, the
// technician window csl3 and csl4.
std::string AssessmentWindow::LimitName(int which) const {
  const int first = shape_.pair == ThresholdPair::kInformant ? 1 : 3;
  return "csl" + std::to_string(first + which);
}

void AssessmentWindow::OnCreate() {
  // A load error is shown but does not stop the opening. A limit that is no number stays an empty
  // optional, and OnStatisticsClicked refuses to run on it.
  std::string error;
  thresholds_ = LoadAssessmentThresholds(Session().data_service(), GetTableGateway(), kAssessmentKey, error);
  if (!error.empty()) ShowMessageBox(Q(error));
  // The limits stay as they were at opening; a saved change applies from the next opening.
  first_limit_ = ThresholdValue(thresholds_.Get(LimitName(0)));
  second_limit_ = ThresholdValue(thresholds_.Get(LimitName(1)));
  SetUpStatStoreFilter(*stores_, *store_label_);
  // The captions take the limits as stored text, so they do not depend on the text being a number.
  SetUpColumns(thresholds_.Get(LimitName(0)), thresholds_.Get(LimitName(1)));
  OnResize();
}

// With a strip height of 64 and a window of 1100 by 600, the strip ends at y 65, the buttons sit
// at (800, 30), the settings frame at (762, 67), and the grid is 600 - 64 - 30 - 10 = 496 high
// with the footer below it. The buttons and the settings frame overlap the strip and the grid,
// hence the raise() calls; the max(0, ...) keeps a small window from giving negative positions or
// heights.
void AssessmentWindow::OnResize() {
  strip_->setGeometry(1, 1, width() - 2, shape_.strip_height);
  const int strip_bottom = strip_->y() + strip_->height();
  buttons_->move(std::max(0, width() - buttons_->width() - 8), strip_bottom - buttons_->height() - 5);
  buttons_->raise();
  settings_frame_->move(std::max(0, width() - settings_frame_->width() - 8), strip_bottom + 2);
  settings_frame_->raise();
  grid_->setGeometry(1, strip_bottom, width() - 2, std::max(0, height() - shape_.strip_height - kFooterHeight - 10));
  footer_->setGeometry(grid_->x(), grid_->y() + grid_->height(), grid_->width(), kFooterHeight);
}

AssessmentScope AssessmentWindow::Scope() const {
  AssessmentScope scope;
  scope.start = StatDateOf(*first_date_);
  scope.end = StatDateOf(*last_date_);
  scope.store_id = ChosenStatStore(*stores_);
  // Without the right own_staff_id keeps its default; a negative ID is raised to 0.
  if (CheckPermission(kOwnDataOnlyRight)) scope.own_staff_id = std::max(0LL, LeadingInteger(Session().staff_id));
  return scope;
}

void AssessmentWindow::OnStatisticsClicked() {
  // The old rows go before the checks, so a refused request does not leave earlier figures
  // standing under new choices.
  grid_->SetRowCount(1);
  if (!first_limit_ || !second_limit_) {
    ShowMessageBox(Q(kThresholdInvalidText));
    return;
  }
  const std::string statement = BuildStatement(*first_limit_, *second_limit_);
  // BuildStatement has already shown its message; pages_ is left as it was.
  if (statement.empty()) return;
  // The page size is read from the session at each click, and size and statement must both be in
  // place before page 1 is asked for.
  pages_.SetPageSize(Session().main_values.list_page_size);
  pages_.SetSql(statement);
  LoadPage(1);
}

void AssessmentWindow::LoadPage(int page) {
  // The grid is hidden while it is filled, so the rows do not appear one by one.
  grid_->hide();
  AssessmentPage shown;
  {
    // The inner block ends the wait cursor before an error box can open.
    const WaitCursor wait;
    // Footer links come here without passing OnStatisticsClicked, so the previous page's rows are
    // dropped here too.
    grid_->SetRowCount(1);
    shown = LoadAssessmentPage(Session().data_service(), pages_, page, [this](const Row& row) { return Cells(row); });
    for (const std::vector<std::string>& cells : shown.rows) AppendStatRow(*grid_, cells);
    // Set after the rows are appended, so that the range covers them.
    grid_->SetReadOnly(grid_->All(), true);
    footer_->SetHypertext(Q(shown.footer_html));
  }
  grid_->show();
  if (!shown.error.empty()) ShowMessageBox(Q(shown.error));
}

void AssessmentWindow::OnSettingsClicked() {
  first_edit_->setText(Q(thresholds_.Get(LimitName(0))));
  second_edit_->setText(Q(thresholds_.Get(LimitName(1))));
  settings_frame_->show();
  settings_frame_->raise();
}

void AssessmentWindow::OnSettingsConfirmed() {
  const bool informant = shape_.pair == ThresholdPair::kInformant;
  // The right is asked for on confirming, not on opening the frame, and each pair has its own
  // action. A refusal or a failed save leaves the frame open with the typed texts.
  if (!MayDo(informant ? Action::kSetInformantLimits : Action::kSetTechnicianLimits)) return;
  const std::string message =
      SaveAssessmentThresholds(Session().data_service(), GetTableGateway(), thresholds_, shape_.pair,
                               first_edit_->text().toStdString(), second_edit_->text().toStdString());
  if (!message.empty()) {
    ShowMessageBox(Q(message));
    return;
  }
  settings_frame_->hide();
}

void AssessmentWindow::OnHelpClicked() {
  help_->ShowAtCursor(Q(kAssessmentHelp));
}

void AssessmentWindow::OnGridHeaderClick(int row, int column) {
  // Row 0 holds the titles; clicks on data rows and on column 0 do not sort.
  if (row != 0 || column <= 0) return;
  SortGridRows(*grid_, column, 1, 0, sort_direction_, 1);
  QCoreApplication::processEvents();
  // The next click sorts the other way. The direction is one value for all columns, so a click on
  // a different title also takes the flipped direction. Only the rows of the page in the grid are
  // sorted.
  sort_direction_ = sort_direction_ == 0 ? 1 : 0;
  grid_->setFocus();
}

}  // namespace vz
