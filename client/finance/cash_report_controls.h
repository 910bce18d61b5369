// The controls the cash summary and the cash detail share: the tab strip with the range, the money
// account box, the date-column button and the count, export and print buttons above the grid, the
// paging footer below it and the date-column balloon; how they are laid out and filled.
#pragma once

#include <QPushButton>
#include <QString>

#include <optional>

#include <string>

#include "client/finance/summary_report_scope.h"
#include "client/shell/paged_list.h"
#include "platform/ui/grid.h"
#include "platform/ui/hypertext.h"

class QComboBox;
class QLabel;
class QTabWidget;
class QWidget;

namespace vz {

namespace ui {
class BalloonTip;
class DateBox;
class Grid;
class HypertextBox;
class Window;
}  // namespace ui

struct CashReportControls {
  QTabWidget* tabs = nullptr;
  QWidget* page = nullptr;  // the tab that holds the filters
  ui::DateBox* first = nullptr;
  ui::DateBox* last = nullptr;
  QLabel* account_label = nullptr;
  QComboBox* account = nullptr;
  QPushButton* date_field = nullptr;
  QPushButton* count = nullptr;
  QPushButton* export_button = nullptr;
  QPushButton* print = nullptr;
  ui::Grid* grid = nullptr;
  ui::HypertextBox* footer = nullptr;
  ui::BalloonTip* balloon = nullptr;
};

// The names of the buttons, which differ between the two windows.
struct CashReportButtonNames {
  QString count;
  QString export_button;
  QString print;
};

// Adds the shared controls to the window; the date-column button and the balloon are wired to call
// on_date_field with the chosen code, the export and print buttons to the grid.
CashReportControls AddCashReportControls(ui::Window& window, const CashReportButtonNames& names);
// The count button, the balloon's links, the footer's page links and the grid's double-clicks reach the
// window's Refresh, OnDateFieldChosen, ShowPage and OnGridDoubleClicked.
template <class CashReportWindow>
void ConnectCashReportControls(CashReportWindow* window, CashReportControls& controls) {
  ui::BalloonTip* balloon = controls.balloon;
  QObject::connect(controls.count, &QPushButton::clicked, window, [window] { window->Refresh(); });
  QObject::connect(balloon, &ui::BalloonTip::LinkClicked, window, [window, balloon](const QString& code) {
    balloon->Hide();
    window->OnDateFieldChosen(code.toStdString());
  });
  ConnectPageLinks(*controls.footer, window, [window](int page) { window->ShowPage(page); });
  QObject::connect(controls.grid, &ui::Grid::CellDoubleClicked, window,
                   [window](int row, int) { window->OnGridDoubleClicked(row); });
}

// "日期框1" 30 days before "日期框2" (today), the cash and bank accounts after an empty item with none
// selected, the date column SHRQ.
void StartCashReportControls(CashReportControls& controls);
// The caption "审核日期：" style of a code and the code as the button's tag.
void ShowCashReportDateField(QPushButton& button, const std::string& code);
// The tab strip across the top (tabs_height high), the grid down to the footer, the footer under it.
void LayoutCashReportControls(CashReportControls& controls, int width, int height, int tabs_height);
// The selected account's ID; 0 for the empty item or none.
long long CashReportAccountId(const QComboBox& account);
// A code of the date-column chooser, when it is one of the cash reports' columns, on the button.
void ChooseCashReportDateField(CashReportControls& controls, const std::string& code);
// The range, the date column and the account the controls show (no store).
CashReportFilter CashReportFilterOf(const CashReportControls& controls);

}  // namespace vz
