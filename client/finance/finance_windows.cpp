/*
 * Ties the finance windows to the keys under which the module registry creates them.
 * RegisterFinanceWindows hands over one factory per key, and no window is built until a factory is
 * called. A key is either a module number or an entry name, and the entry names are registered
 * with an extra true. The function has to run before one of these modules is opened.
 */
#include "client/finance/finance_windows.h"

#include "client/finance/account_detail_window.h"
#include "client/finance/account_edit_window.h"
#include "client/finance/business_summary_window.h"
#include "client/finance/cash_detail_report_window.h"
#include "client/finance/cash_summary_report_window.h"
#include "client/finance/chart_of_accounts_window.h"
#include "client/finance/daily_income_expense_window.h"
#include "client/finance/income_expense_category_window.h"
#include "client/finance/income_expense_voucher_window.h"
#include "client/finance/logistics_cost_posting_window.h"
#include "client/finance/manufacturer_settlement_window.h"
#include "client/finance/money_accounts_window.h"
#include "client/finance/partner_statement_window.h"
#include "client/finance/receipt_payment_voucher_window.h"
#include "client/finance/receivables_payables_window.h"
#include "client/finance/repair_receipt_statement_window.h"
#include "client/finance/transfer_voucher_window.h"
#include "client/shell/module_registry.h"

namespace vz {

namespace {

// One template serves every window, so each needs a constructor without arguments; the entry it
// was opened by is not passed on. The pointer is not kept here, so the new window belongs to the
// caller or to whatever it is handed to.
template <typename T>
ui::Window* Make(const ModuleEntry&) {
  return new T();
}

}  // namespace

void RegisterFinanceWindows() {
  RegisterModuleFactory("5211", &Make<ChartOfAccountsWindow>);
  RegisterModuleFactory("5191", &Make<MoneyAccountsWindow>);
  RegisterModuleFactory("5221", &Make<IncomeExpenseCategoryWindow>);
  RegisterModuleFactory("科目编辑", &Make<AccountEditWindow>, true);
  RegisterModuleFactory("财务结算", &Make<LogisticsCostPostingWindow>, true);
  // The spaces are part of the key, so whoever opens this entry has to write it the same way.
  RegisterModuleFactory("收 支 单", &Make<IncomeExpenseVoucherWindow>, true);
  RegisterModuleFactory("转账", &Make<TransferVoucherWindow>, true);
  RegisterModuleFactory("收付款单据", &Make<ReceiptPaymentVoucherWindow>, true);
  RegisterModuleFactory("4131", &Make<ReceivablesPayablesWindow>);
  RegisterModuleFactory("厂家结算", &Make<ManufacturerSettlementWindow>, true);
  RegisterModuleFactory("-100", &Make<PartnerStatementWindow>);
  RegisterModuleFactory("4128", &Make<RepairReceiptStatementWindow>);
  RegisterModuleFactory("4161", &Make<DailyIncomeExpenseWindow>);
  RegisterModuleFactory("4121", &Make<BusinessSummaryWindow>);
  // This key and kCashDetailModule are named constants, so code that opens these windows can use
  // the same name instead of repeating the text.
  RegisterModuleFactory(kAccountDetailEntry, &Make<AccountDetailWindow>, true);
  RegisterModuleFactory("4124", &Make<CashSummaryReportWindow>);
  RegisterModuleFactory(kCashDetailModule, &Make<CashDetailReportWindow>);
}

}  // namespace vz
