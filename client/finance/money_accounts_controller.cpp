/*
 * Reads the cash and bank accounts as display rows, finds the account a new one is filed under,
 * and deletes an account once nothing uses it and the operator agrees. The controller keeps
 * nothing between calls but the gateway. Both delete functions return an empty AccountDeletion for
 * a refusal; error is filled only when the delete itself reports one.
 */
#include "client/finance/money_accounts_controller.h"

#include "client/data/data_client.h"
#include "client/documents/record_guard.h"
#include "client/documents/table_gateway.h"
#include "client/finance/account_edit_controller.h"
#include "common/text.h"

namespace vz {

AccountDeletion DeleteUnusedAccount(TableGateway& gateway, long long id, std::string_view question,
                                    const std::function<bool(const std::string& question)>& confirm) {
  const std::string text_id = std::to_string(id);
  // Checked before the question, so an account in use is refused without asking.
  if (!EnsureRecordUnused(gateway, "ZHID", text_id)) return {};
  if (!confirm(std::string(question))) return {};
  // Asked again inside the delete's batch: a document may have named the account while the question was up.
  if (std::string error = DeleteUnusedRecord(gateway, GatewayTable::kKjkm, "ZHID", id); !error.empty())
    return {false, error};
  return {true, {}};
}

std::vector<MoneyAccountRow> MoneyAccountsController::List(bool include_disabled) {
  std::string condition = " where (BH like '1001%' or BH like '1002%')";
  if (!include_disabled) condition += " and XS <> '" + std::string(kDisabledFlag) + "'";
  condition += "order by BH";
  const RowSet rows = gateway_.ListAccounts(condition);
  std::vector<MoneyAccountRow> accounts;
  for (int i = 1; i <= rows.GetCount(); ++i) {
    const Row row = rows.GetItem(i);
    // An FXMBH above zero marks a sub-account: 工行 with FXMBH 2 is listed as "  |_ 工行".
    const bool sub_account = LeadingNumber(row.Get("FXMBH")) > kNumberTolerance;
    accounts.push_back({row.Get("BH"), (sub_account ? std::string(kSubAccountPrefix) : "") + row.Get("MC"),
                        row.Get("CSJE"), row.Get("ID")});
  }
  return accounts;
}

long long MoneyAccountsController::ParentId(bool bank) {
  const Row parent = gateway_.FindAccount(bank ? " where BH ='1002'" : " where BH ='1001'");
  return parent.GetID() > 0 ? parent.GetID() : 0;
}

AccountDeletion MoneyAccountsController::Delete(
    long long id, const std::function<bool(const std::string& question)>& confirm) {
  // 283 itself is refused without a question; 284 is the first ID that goes on to the checks.
  if (id <= kLastFixedAccountId) return {};
  return DeleteUnusedAccount(gateway_, id, kConfirmAccountDeleteText, confirm);
}

}  // namespace vz
