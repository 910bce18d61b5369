/*
 * Builds the report window, turns the selected tab into a period, has the controller compute the
 * figures and lists them in a grid. The constructor creates the controls without data; OnCreate
 * fills in stores, dates and grid columns, then runs the first Refresh. Refresh keeps the period
 * in period_, and a later double-click passes that period to the account detail. The chosen date
 * column travels through the ini file: OnDateFieldChosen writes it and the next Refresh reads it.
 */
#include "client/finance/business_summary_window.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <algorithm>

#include "client/data/data_service.h"
#include "client/finance/account_detail_controller.h"
#include "client/finance/summary_report_scope.h"
#include "client/shell/balloon_tips.h"
#include "client/shell/data_service_widgets.h"
#include "client/shell/date_texts.h"
#include "client/shell/desk_session.h"
#include "client/shell/grid_utilities.h"
#include "client/shell/message_window.h"
#include "client/shell/module_registry.h"
#include "client/shell/permission.h"
#include "client/shell/store_choice.h"
#include "common/ini_file.h"
#include "common/text.h"
#include "platform/ui/controls.h"
#include "platform/ui/grid.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/qt_strings.h"

namespace vz {

namespace {

constexpr int kSummaryRowHeight = 22;
// Holds the subject's key as cell text. OnCreate gives the column width 0, so the user doesn't see
// it, and OnGridDoubleClicked reads it back.
constexpr int kSummaryKeyColumn = 3;
// The least width of the amount column; ShowRows starts from it and widens for longer amounts.
constexpr int kSummaryAmountWidth = 75;
// The cell's padding on both sides and a little air.
constexpr int kSummaryAmountPadding = 14;
// The strip for the store box, tabs and buttons; the tabs end at 40 + 64 = 104, and the canvas
// starts below.
constexpr int kSummaryTopHeight = 110;
// These are tab indexes: ChosenPeriod compares them with currentIndex(), so their order must match
// the order in which the constructor adds the pages.
enum SummaryTab { kDayTab, kMonthTab, kRangeTab };

IniFile SummaryIni() {
  return IniFile(Session().sys_ini_path().string());
}

}  // namespace

BusinessSummaryWindow::BusinessSummaryWindow() : controller_(Session()) {
  setWindowTitle(QStringLiteral("经营状况总表"));
  resize(760, 560);
  store_label_ = Add<QLabel>(QStringLiteral("标签门店"), QRect(8, 10, 70, 24));
  store_label_->setText(QStringLiteral("选择门店 "));
  store_ = Add<QComboBox>(QStringLiteral("门店组合框"), QRect(78, 10, 160, 24));

  tabs_ = Add<QTabWidget>(QStringLiteral("高级选择夹1"), QRect(8, 40, 400, 64));
  // The pages get no rectangle of their own because the tab widget sizes them; the controls placed
  // on them use coordinates relative to the page.
  auto page = [this](const char* name, const char* title) {
    auto* shown = Add<QWidget>(QString::fromUtf8(name), QRect(), tabs_);
    tabs_->addTab(shown, QString::fromUtf8(title));
    return shown;
  };
  QWidget* day_page = page("日页", "日经营状态");
  QWidget* month_page = page("月页", "月经营状态");
  QWidget* range_page = page("自定义页", "自定义日期");
  day_ = Add<ui::DateBox>(QStringLiteral("日期框3"), QRect(8, 4, 120, 24), day_page);
  year_ = Add<QLineEdit>(QStringLiteral("编辑框1"), QRect(8, 4, 60, 24), month_page);
  Add<QLabel>(QStringLiteral("标签年"), QRect(72, 4, 20, 24), month_page)->setText(QStringLiteral("年"));
  month_ = Add<QLineEdit>(QStringLiteral("编辑框2"), QRect(96, 4, 40, 24), month_page);
  Add<QLabel>(QStringLiteral("标签月"), QRect(140, 4, 20, 24), month_page)->setText(QStringLiteral("月"));
  first_ = Add<ui::DateBox>(QStringLiteral("日期框1"), QRect(8, 4, 120, 24), range_page);
  Add<QLabel>(QStringLiteral("标签至"), QRect(134, 4, 20, 24), range_page)->setText(QStringLiteral("至"));
  last_ = Add<ui::DateBox>(QStringLiteral("日期框2"), QRect(156, 4, 120, 24), range_page);

  date_field_button_ = Add<QPushButton>(QStringLiteral("选择日期超级按钮"), QRect(420, 62, 24, 26));
  date_field_button_->setText(QStringLiteral("▼"));
  date_field_caption_ = Add<QLabel>(QStringLiteral("标签6"), QRect(448, 63, 70, 24));
  date_field_caption_->setText(QStringLiteral("日期"));
  refresh_ = Add<QPushButton>(QStringLiteral("刷新经营状况"), QRect(524, 62, 70, 26));
  refresh_->setText(QStringLiteral("刷新"));
  print_ = Add<QPushButton>(QStringLiteral("打印"), QRect(600, 62, 70, 26));
  print_->setText(QStringLiteral("打印"));

  canvas_ = Add<QFrame>(QStringLiteral("画板1"));
  canvas_->setAutoFillBackground(true);
  // The selector names the object because QLabel derives from QFrame: a plain QFrame rule would
  // also style the labels on the canvas. Renaming the canvas means changing this text too.
  canvas_->setStyleSheet(QStringLiteral("QFrame#画板1 { background: white; }"));
  title_ = Add<QLabel>(QStringLiteral("经营状况总表"), QRect(), canvas_);
  title_->setText(QStringLiteral("经营状况总表"));
  title_->setAlignment(Qt::AlignCenter);
  QFont big = title_->font();
  big.setPointSize(big.pointSize() + 6);
  big.setBold(true);
  title_->setFont(big);
  unit_ = Add<QLabel>(QStringLiteral("单位：元"), QRect(), canvas_);
  unit_->setText(QStringLiteral("单位：元"));
  period_label_ = Add<QLabel>(QStringLiteral("统计日期：从"), QRect(), canvas_);
  period_label_->setText(QStringLiteral("统计日期：从"));
  // What the figures count, as the account detail behind them counts it.
  counts_label_ = Add<QLabel>(QStringLiteral("标签_统计口径"), QRect(), canvas_);
  counts_label_->setText(Q(kBusinessSummaryCountsText));
  grid_ = Add<ui::Grid>(QStringLiteral("高级表格1"), QRect(), canvas_);
  balloon_ = Add<ui::BalloonTip>(QStringLiteral("气球提示框1"));

  connect(refresh_, &QPushButton::clicked, this, [this] { Refresh(); });
  connect(print_, &QPushButton::clicked, this, [this] { grid_->PrintPreview(this); });
  connect(date_field_button_, &QPushButton::clicked, this,
          [this] { ShowDateFieldChooser(*balloon_, date_field_button_, false); });
  // The link's code is the date field itself. Choosing one stores it and changes the caption,
  // while the figures stay as they are until the next Refresh.
  connect(balloon_, &ui::BalloonTip::LinkClicked, this, [this](const QString& code) {
    balloon_->Hide();
    OnDateFieldChosen(code.toStdString());
  });
  connect(grid_, &ui::Grid::CellDoubleClicked, this, [this](int row, int) { OnGridDoubleClicked(row); });
}

BusinessSummaryWindow::~BusinessSummaryWindow() = default;

void BusinessSummaryWindow::OnCreate() {
  DataService& data = Session().data_service();
  std::string condition;
  FillComboFromTable(data, "mdxx", *store_, "MC", condition, LeadingInteger(Session().store_id));
  // Taken before the entry for all stores goes in at the top, which moves the stores down by one:
  // an own store at index 2 is selected again as 3. With no own store in the list the box is left
  // without a selection, which StoreInScope reads as -1.
  const int own_store = store_->currentIndex();
  store_->insertItem(0, Q(kAllStoresText), QVariant::fromValue<qlonglong>(-1));
  store_->setCurrentIndex(own_store < 0 ? -1 : own_store + 1);
  // Hiding the box is only the visible half of the right; StoreInScope checks the permission again
  // for the figures.
  const bool all_stores = CheckPermission(kAllStoresRight);
  store_->setVisible(all_stores);
  store_label_->setVisible(all_stores);

  const DateTime now = GetSessionDateTime();
  const QDate today(now.year, now.month, now.day);
  year_->setText(QString::number(now.year));
  month_->setText(QString::number(now.month));
  day_->setDate(today);
  first_->setDate(QDate(now.year, now.month, 1));
  last_->setDate(today);

  // Has to come before OnResize, which computes the name column from the widths set here.
  SetUpGrid(*grid_, kSummaryRowHeight, 1, {80, 100, kSummaryAmountWidth, 0},
            {QStringLiteral("编号"), QStringLiteral("名称"), QStringLiteral("金额"), QString()});
  // Passing the stored code through the same method as a click sets the caption to match the
  // column that Refresh will use.
  OnDateFieldChosen(SummaryIni().Read(kBusinessSummaryDateSection, kBusinessSummaryDateKey,
                                      kBusinessSummaryDefaultDateField));
  OnResize();
  Refresh();
}

// Places the canvas and its children by hand from the window's size. At width 760 the counts label
// runs from 130 to 420 and the period label from 430 to 750; below width 470 the counts label
// shrinks to nothing instead of getting a negative width. ShowRows calls this too, after changing
// the amount column.
void BusinessSummaryWindow::OnResize() {
  const int w = width();
  canvas_->setGeometry(0, kSummaryTopHeight, w, height() - kSummaryTopHeight);
  title_->setGeometry(0, 8, w, 32);
  unit_->setGeometry(10, 48, 120, 22);
  period_label_->setGeometry(w - 330, 48, 320, 22);
  counts_label_->setGeometry(130, 48, std::max(0, w - 470), 22);
  // The 84 is the grid's top at 74 plus a margin of 10 below. At window width 760 the grid is 740
  // wide, and columns of 80 and 75 leave 740 - 10 - 80 - 75 - 30 = 545 for the name.
  grid_->setGeometry(10, 74, w - 20, canvas_->height() - 84);
  // The name column takes what the number and amount columns leave.
  grid_->SetColumnWidth(
      1, std::max(100, grid_->width() - 10 - grid_->ColumnWidth(0) - grid_->ColumnWidth(2) - 30));
}

// Reads just the controls of the selected tab. Year and month go on as typed, without a check
// here; the range tab is the default case.
BusinessSummaryPeriod BusinessSummaryWindow::ChosenPeriod() const {
  switch (tabs_->currentIndex()) {
    case kDayTab: {
      const QDate day = day_->date();
      return BusinessSummaryDayPeriod(day.year(), day.month(), day.day());
    }
    case kMonthTab:
      return BusinessSummaryMonthPeriod(year_->text().toStdString(), month_->text().toStdString());
    default: {
      const QDate first = first_->date();
      const QDate last = last_->date();
      return BusinessSummaryRangePeriod(first.year(), first.month(), first.day(), last.year(), last.month(),
                                        last.day());
    }
  }
}

// -1 stands for all stores, both as the data of the first entry and for an empty selection. The
// right, the choice and the user's own store are passed on together, so a hidden box doesn't
// decide alone.
long long BusinessSummaryWindow::StoreInScope() const {
  const long long chosen = store_->currentIndex() < 0 ? -1 : store_->currentData().toLongLong();
  return SummaryReportStoreId(CheckPermission(kAllStoresRight), chosen, Session().store_id);
}

// Errors are shown one by one before the grid is filled, and the figures that came with them are
// still listed.
void BusinessSummaryWindow::Refresh() {
  period_ = ChosenPeriod();
  const std::string column = BusinessSummaryDateColumn(SummaryIni().Read(
      kBusinessSummaryDateSection, kBusinessSummaryDateKey, kBusinessSummaryDefaultDateField));
  const BusinessSummaryResult result = controller_.Compute(period_, StoreInScope(), column);
  for (const std::string& error : result.errors) ShowMessageBox(Q(error));
  // The period's end carries a time for the comparison; the label shows its day: "2024-02-29
  // 23:59" becomes "2024-02-29".
  period_label_->setText(Q("统计日期：从 " + period_.from + " 至 " + period_.to.substr(0, 10)));
  ShowRows(result.figures);
}

// Cutting the grid to one row drops the previous figures and keeps the header.
void BusinessSummaryWindow::ShowRows(const BusinessSummaryFigures& figures) {
  grid_->SetRowCount(1);
  const std::vector<BusinessSummaryRow> rows = BusinessSummaryRows(figures);
  for (const BusinessSummaryRow& shown : rows) {
    // The count before growing is the new row's index and also its printed number: with just the
    // header present it is 1.
    const int row = grid_->RowCount();
    grid_->SetRowCount(row + 1);
    grid_->SetRowHeight(row, kSummaryRowHeight);
    grid_->SetText(row, 0, QString::number(row));
    grid_->SetText(row, 1, Q(shown.caption));
    grid_->SetText(row, 2, Q(shown.amount));
    grid_->SetText(row, kSummaryKeyColumn, Q(shown.key));
  }
  grid_->SetTextColor(grid_->All(), QColor(0, 0, 255));
  grid_->SetReadOnly(grid_->All(), true);
  // A year's totals run to eight digits and more: the amount column takes the widest amount whole, the
  // name column what is left.
  const QFontMetrics metrics(grid_->font());
  // Starting from the constant rather than the current width lets the column shrink again after a
  // period with long totals. An amount 100 pixels wide needs 114.
  int widest = kSummaryAmountWidth;
  for (int row = 0; row < grid_->RowCount(); ++row)
    widest = std::max(widest, metrics.horizontalAdvance(grid_->Text(row, 2)) + kSummaryAmountPadding);
  grid_->SetColumnWidth(2, widest);
  // Must follow the new amount width, since the name column is computed from it.
  OnResize();
}

void BusinessSummaryWindow::OnDateFieldChosen(const std::string& code) {
  static_cast<void>(SummaryIni().Write(kBusinessSummaryDateSection, kBusinessSummaryDateKey, code));
  date_field_caption_->setText(Q(GetDateFieldCaption(code)));
}

// Row 0 is the header. A key alone is not enough: the penalty rows have keys that are no account
// subject, so the controller decides.
void BusinessSummaryWindow::OnGridDoubleClicked(int row) {
  if (row < 1) return;
  const std::string key = grid_->Text(row, kSummaryKeyColumn).toStdString();
  if (!controller_.IsAccountSubject(key)) return;
  const long long store = StoreInScope();
  // The detail takes its request from these window parameters, so they are set before it is
  // opened. The dates are those of the last Refresh and match the figures on screen, even if the
  // tab or its dates were changed since.
  SetWindowParam(kAccountDetailSubjectParam, key);
  SetWindowParam(kAccountDetailFromParam, period_.from);
  SetWindowParam(kAccountDetailToParam, period_.to);
  SetWindowParam(kAccountDetailStoreParam, store > 0 ? std::to_string(store) : "-1");
  OpenMenuWindow(kAccountDetailEntry);
}

}  // namespace vz
