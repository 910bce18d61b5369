/*
 * Builds, fills, lays out and reads the filter controls that two cash report windows share.
 * AddCashReportControls must run first, since the other functions work on the pointers it returns;
 * StartCashReportControls then sets the default range, account and date column. The chosen date
 * column lives as a tag on its button: ShowCashReportDateField writes it and CashReportFilterOf
 * reads it back. The grid and the footer are created without a position and get one from
 * LayoutCashReportControls.
 */
#include "client/finance/cash_report_controls.h"

#include <QComboBox>
#include <QDate>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

#include <algorithm>

#include "client/documents/table_gateway.h"
#include "client/finance/cash_summary_controller.h"
#include "client/shell/balloon_tips.h"
#include "client/shell/date_texts.h"
#include "client/shell/grid_utilities.h"
#include "client/stock/catalog_combos.h"
#include "platform/ui/controls.h"
#include "platform/ui/grid.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/window.h"

namespace vz {

namespace {

constexpr int kCashFooterHeight = 30;

}  // namespace

// Wires only what needs no window method: export, print and opening the chooser. The count button
// and the balloon's links do nothing until ConnectCashReportControls has run.
CashReportControls AddCashReportControls(ui::Window& window, const CashReportButtonNames& names) {
  CashReportControls c;
  c.tabs = window.Add<QTabWidget>(QStringLiteral("高级选择夹1"));
  c.page = window.Add<QWidget>(QStringLiteral("查询页"), QRect(), c.tabs);
  c.tabs->addTab(c.page, QStringLiteral("查询条件"));
  window.Add<QLabel>(QStringLiteral("标签日期"), QRect(8, 8, 40, 24), c.page)
      ->setText(QStringLiteral("日期："));
  c.first = window.Add<ui::DateBox>(QStringLiteral("日期框1"), QRect(48, 8, 110, 24), c.page);
  window.Add<QLabel>(QStringLiteral("标签至"), QRect(162, 8, 16, 24), c.page)->setText(QStringLiteral("至"));
  c.last = window.Add<ui::DateBox>(QStringLiteral("日期框2"), QRect(180, 8, 110, 24), c.page);
  c.account_label = window.Add<QLabel>(QStringLiteral("自分类标签"), QRect(300, 8, 70, 24), c.page);
  c.account_label->setText(QStringLiteral("银行帐户："));
  c.account = window.Add<QComboBox>(QStringLiteral("组合框帐户"), QRect(370, 8, 150, 24), c.page);
  c.date_field = window.Add<QPushButton>(QStringLiteral("超级按钮选日期类型"), QRect(530, 6, 90, 28), c.page);
  c.count = window.Add<QPushButton>(names.count, QRect(630, 6, 64, 28), c.page);
  c.count->setText(QStringLiteral("统计"));
  c.export_button = window.Add<QPushButton>(names.export_button, QRect(700, 6, 64, 28), c.page);
  c.export_button->setText(QStringLiteral("导出"));
  c.print = window.Add<QPushButton>(names.print, QRect(770, 6, 64, 28), c.page);
  c.print->setText(QStringLiteral("打印"));
  c.grid = window.Add<ui::Grid>(QStringLiteral("高级表格1"));
  c.footer = window.Add<ui::HypertextBox>(QStringLiteral("简单超文本框1"));
  c.footer->setFrameShape(QFrame::NoFrame);
  c.footer->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  c.balloon = window.Add<ui::BalloonTip>(QStringLiteral("气球提示框1"));

  // The handlers outlive c, a local that is returned by value, so they copy the pointers instead
  // of referring to it. The window is the context object of each connection, which therefore ends
  // with it.
  ui::Grid* grid = c.grid;
  ui::BalloonTip* balloon = c.balloon;
  QPushButton* date_field = c.date_field;
  QObject::connect(c.export_button, &QPushButton::clicked, &window,
                   [grid, &window] { ExportGridToExcel(*grid, &window, nullptr); });
  QObject::connect(c.print, &QPushButton::clicked, &window, [grid, &window] { grid->PrintPreview(&window); });
  QObject::connect(c.date_field, &QPushButton::clicked, &window,
                   [balloon, date_field] { ShowDateFieldChooser(*balloon, date_field, false); });
  return c;
}

void StartCashReportControls(CashReportControls& controls) {
  const DateTime now = GetSessionDateTime();
  // The last day is set first because the first day is computed from it: 31 March gives 1 March, a
  // range of 31 days counting both ends.
  controls.last->setDate(QDate(now.year, now.month, now.day));
  controls.first->setDate(controls.last->date().addDays(-30));
  ShowComboItems(*controls.account, GetTableGateway().FillAccountCombo(kCashReportAccountCondition, -1));
  // A Qt combo box can select its first item by itself while it is filled; this leaves none
  // selected, which CashReportAccountId reads as 0.
  controls.account->setCurrentIndex(-1);
  ShowCashReportDateField(*controls.date_field, std::string(kCashReportDefaultDateColumn));
}

void ShowCashReportDateField(QPushButton& button, const std::string& code) {
  // The caption is for the user and the tag for the query, so both are set here together and
  // cannot name different columns.
  button.setText(QString::fromStdString(GetDateFieldCaption(code) + "："));
  ui::SetTag(&button, QString::fromStdString(code));
}

void LayoutCashReportControls(CashReportControls& controls, int width, int height, int tabs_height) {
  controls.tabs->setGeometry(0, 0, width, tabs_height);
  // The grid takes what the strip and the footer leave: at height 600 with tabs of 100 the footer
  // starts at 570 and the grid is 470 high.
  const int footer_top = height - kCashFooterHeight;
  controls.grid->setGeometry(0, tabs_height, width, footer_top - tabs_height);
  controls.footer->setGeometry(0, footer_top, width, kCashFooterHeight);
}

long long CashReportAccountId(const QComboBox& account) {
  // Negative values count as 0, so the filter's account is either a real ID or 0 for all.
  return std::max(SelectedValue(account), 0LL);
}

void ChooseCashReportDateField(CashReportControls& controls, const std::string& code) {
  const std::string column = CashReportDateColumn(code);
  // A code that is not accepted leaves the button, and so the next search, on the column it had.
  if (!column.empty()) ShowCashReportDateField(*controls.date_field, column);
}

CashReportFilter CashReportFilterOf(const CashReportControls& controls) {
  CashReportFilter filter;
  filter.from = controls.first->date().toString(QStringLiteral("yyyy-MM-dd")).toStdString();
  // The time takes in the whole last day: a document stamped 08:15 on it would sort after the bare
  // date and fall out of the range.
  filter.to = controls.last->date().toString(QStringLiteral("yyyy-MM-dd")).toStdString() + " 23:59";
  filter.date_column = ui::Tag(controls.date_field).toStdString();
  filter.account_id = CashReportAccountId(*controls.account);
  return filter;
}

}  // namespace vz
