/*
 * Lists, checks and deletes the accounts below one parent code through the table gateway. Editing
 * and deleting both fetch the account again by its ID, so the system mark is judged by what is
 * stored at that moment and not by the rows listed earlier.
 */
#include "client/finance/income_expense_category_controller.h"

#include "client/documents/posting_rows.h"
#include "client/documents/table_gateway.h"
#include "common/text.h"

namespace vz {

RowSet IncomeExpenseCategoryController::ListSide(std::string_view parent_code) {
  const RowSet all = gateway_.ListAccounts(" where BH like '" + EscapeSqlLike(parent_code) + "%' and ID <>'" +
                                           std::string(kDiscountAccount) + "'");
  rows_ = RowSet();
  for (int i = 1; i <= all.GetCount(); ++i) {
    const Row row = all.GetItem(i);
    // The prefix match also brings the parent itself: for 6051 this drops 6051 and keeps 6051001
    // and 6051001001.
    if (row.Get("BH") != parent_code) rows_.Append(row);
  }
  return rows_;
}

long long IncomeExpenseCategoryController::NewCategoryIndicator(std::string_view parent_code) {
  const Row parent = gateway_.FindAccount(" where BH ='" + EscapeSqlText(parent_code) + "'");
  // A parent with ID 219 gives -219; the minus sign sets a parent apart from the ID of an existing
  // category.
  return parent.GetID() > 0 ? -parent.GetID() : 0;
}

bool IncomeExpenseCategoryController::IsSystemAccount(long long id) {
  return gateway_.GetAccountById(std::to_string(id)).Get("XT") == "1";
}

std::string IncomeExpenseCategoryController::CheckEditable(long long id) {
  return IsSystemAccount(id) ? std::string(kSystemCategoryEditText) : std::string();
}

AccountDeletion IncomeExpenseCategoryController::Delete(
    long long id, const std::function<bool(const std::string& question)>& confirm) {
  if (IsSystemAccount(id)) return {false, std::string(kSystemCategoryDeleteText)};
  return DeleteUnusedAccount(gateway_, id, kConfirmCategoryDeleteText, confirm);
}

}  // namespace vz
