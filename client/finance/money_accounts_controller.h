// What the money accounts window "帐户管理" does without its controls: the cash (1001) and bank (1002)
// accounts with their sub-accounts in code order, the parent a new account goes under, and deleting an
// account that nothing refers to. Deleting is shared with the income and expense categories.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vz {

class TableGateway;

inline constexpr std::string_view kNoParentAccountText = "获取父信息失败！";
inline constexpr std::string_view kSubAccountPrefix = "  |_ ";
inline constexpr std::string_view kConfirmAccountDeleteText = "是否确认删除数据？";
// The standard chart's accounts, which this window never deletes.
inline constexpr long long kLastFixedAccountId = 283;

struct MoneyAccountRow {
  std::string code;     // BH
  std::string name;     // MC, after the sub-account prefix for a sub-account
  std::string opening;  // CSJE
  std::string id;       // ID
};

// How a delete ended: deleted, left alone (not allowed, in use, or the operator said No), or the
// server's error text.
struct AccountDeletion {
  bool deleted = false;
  std::string error;
};

// The in-use check (which shows its own message), the question, then the delete of the one account;
// its sub-accounts stay.
AccountDeletion DeleteUnusedAccount(TableGateway& gateway, long long id, std::string_view question,
                                    const std::function<bool(const std::string& question)>& confirm);

class MoneyAccountsController {
 public:
  explicit MoneyAccountsController(TableGateway& gateway) : gateway_(gateway) {}

  // The accounts by code; disabled ones only with include_disabled.
  std::vector<MoneyAccountRow> List(bool include_disabled);
  // The ID of the cash ("1001") or bank ("1002") account; 0 when it is missing.
  long long ParentId(bool bank);
  // Deletes an account above the fixed ones after the checks and the question.
  AccountDeletion Delete(long long id, const std::function<bool(const std::string& question)>& confirm);

 private:
  TableGateway& gateway_;
};

}  // namespace vz
