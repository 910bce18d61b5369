// What the tours of the business areas share: each area's file defines one Run...Tour(dir) that shows
// its windows on the offscreen platform and writes one PNG per window into dir. The tour's main sets
// up the host, the company database and a logged-in desk session (Session()) before the first tour.
#pragma once

#include <QString>

#include <string>
#include <vector>

class QWidget;

namespace vz {

namespace ui {
class ScriptedDialogs;
}

// The answers for the modal boxes the tours open; an unexpected box is reported and dismissed.
ui::ScriptedDialogs& TourDialogs();
// Lets pending events run (paint, timers that are due) for a moment.
void Settle(int milliseconds = 50);
// Writes the widget as dir/name and reports it; false (and a message) when it could not be written.
bool Shoot(QWidget& widget, const QString& dir, const QString& name);
// Writes the widget with the windows above it (pop-ups, overlays) painted over it where they stand.
bool ShootStack(QWidget& base, const std::vector<QWidget*>& above, const QString& dir, const QString& name);
// Runs a tour's sample statements in order on the session's link; the first that fails is reported,
// counts as a failure of the run, and stops the rest (false).
bool RunTourSql(const std::vector<std::string>& statements);

// The tours, one per business area.
void RunShellTour(const QString& dir);
void RunDocDialogsTour(const QString& dir);
void RunToolbarsTour(const QString& dir);
// The notice window, the operation log and the password change.
void RunNoticesTour(const QString& dir);
void RunWorkOrderTour(const QString& dir);
void RunRightsTour(const QString& dir);
// The main window's lock and exit windows.
void RunMainWatchTour(const QString& dir);
void RunPickerTour(const QString& dir);
// The batch operations and batch audit windows.
void RunBatchTour(const QString& dir);
// The work-order editor on an audited order.
void RunWorkOrderAuditTour(const QString& dir);
// The repair-order list with coloured rows and totals.
void RunOrderListTour(const QString& dir);
// The goods document window with a stored purchase.
void RunGoodsTour(const QString& dir);
// The clipboard capture window beside a new work order.
void RunCaptureTour(const QString& dir);
// The repair list as its module opens it.
void RunServiceListsTour(const QString& dir);
// The repair list's parts panel, a line's menu and the step confirmation.
void RunPartsPanelTour(const QString& dir);
// The repair list's template menu.
void RunListCommandsTour(const QString& dir);
// The work-order editor's part lines and its staff chooser.
void RunWorkOrderLinesTour(const QString& dir);
// The whole work-order editor with the customer's repair history.
void RunWorkOrderToolsTour(const QString& dir);
// The book stock with prices and totals, a part's stock ledger and the opening balances.
void RunStockListsTour(const QString& dir);
// The partner list with its category tree and the partner editor.
void RunPartnersTour(const QString& dir);
// The goods and parts list, the part editor and the warehouses.
void RunGoodsCatalogTour(const QString& dir);
// A repair order and a sale in the print preview.
void RunReportsTour(const QString& dir);
// The purchase summary and the service-item statistics with a month of rows.
void RunStatReportsTour(const QString& dir);
// The work-order statistics by brand, a brand's repair details, the category analysis and the statuses.
void RunStatisticsTour(const QString& dir);
// The appliance models, the repair phrases and the data dictionary.
void RunCatalogsTour(const QString& dir);
// The chart of accounts, the money accounts, the income and expense categories, the logistics posting.
void RunFinanceTour(const QString& dir);
// The work-order picker in its settlement mode.
void RunComplaintsTour(const QString& dir);
// Dispatch to a store, acceptance, the WeChat intake and the contact cards.
void RunDispatchTour(const QString& dir);
// The clock-in window, the attendance settings and the attendance sheet.
void RunStaffTour(const QString& dir);
// The stock-take with counted lines, the freight list and the shipping dialog.
void RunStockTakeTour(const QString& dir);
// The import wizard's two pages and its pairing templates.
void RunImportTour(const QString& dir);
// The system settings pages, the reminder switches and the document types window.
void RunSettingsTour(const QString& dir);
// The follow-up questions, a follow-up visit, the follow-up list and the overdue reminders.
void RunServiceTour(const QString& dir);
// The SMS window with recipients and the balance, its templates, the SMS centre and the cloud account.
void RunMessagingTour(const QString& dir);
// The caller-ID box's status, the incoming-call window, the call log and the staff messages.
void RunCallsTour(const QString& dir);
// A purchase's print menu, the request lines offered for a purchase, the document query and the batch
// print preview.
void RunGoodsDocumentsTour(const QString& dir);
// The print template designer, its field chooser and its page panel.
void RunDesignerTour(const QString& dir);
// The system rebuild and the download window.
void RunAdminTour(const QString& dir);
// The help viewer, the help converter and the upgrade window.
void RunHelpTour(const QString& dir);
// The read-only work-order view, the region tree, the customer name conflict and the repair assistant.
void RunDetailRegionsTour(const QString& dir);
// The parts status list with a line's action menu, the missing-part requests and the installation
// orders from sales.
void RunPartsStatusTour(const QString& dir);

}  // namespace vz

// The field panels' tour.
void RunFormsTour(const QString& dir);
