/*
 * Reads accounts by the leading characters of their code BH. ListClass and ListDescendants each
 * build a condition, and List runs it and keeps the ID and name of each row.
 */
#include "client/finance/chart_of_accounts_controller.h"

#include "client/documents/table_gateway.h"
#include "client/finance/account_edit_controller.h"
#include "common/text.h"

namespace vz {

std::vector<AccountItem> ChartOfAccountsController::ListClass(int tab, bool only_disabled) {
  // Tab 0 gives like'1%', tab 5 gives like'6%'.
  std::string condition = " where BH like'" + std::to_string(tab + 1) + "%'";
  if (only_disabled) condition += " and XS ='" + std::string(kDisabledFlag) + "'";
  return List(condition);
}

std::vector<AccountItem> ChartOfAccountsController::ListDescendants(long long account_id) {
  const Row account = gateway_.GetAccountById(std::to_string(account_id));
  const std::string code = account.Get("BH");
  // An empty code would leave the bare pattern '%', which matches every account.
  if (account.GetID() <= 0 || code.empty()) return {};
  // The second test drops the account itself, since its own code fits the pattern too.
  return List(" where BH like '" + EscapeSqlLike(code) + "%' and BH <> '" + EscapeSqlText(code) + "'");
}

std::vector<AccountItem> ChartOfAccountsController::List(const std::string& condition) {
  const RowSet rows = gateway_.ListAccounts(condition);
  std::vector<AccountItem> items;
  items.reserve(rows.GetCount());
  // Row numbers run from 1 to GetCount, inclusive.
  for (int i = 1; i <= rows.GetCount(); ++i) {
    const Row row = rows.GetItem(i);
    items.push_back({row.GetID(), row.Get("MC")});
  }
  return items;
}

}  // namespace vz
