// What the window "收支类别" does without its controls: the categories of one side (every account
// below the income account 6051 or the expense account 6402, the discount account never), and the
// refusals and checks around editing and deleting one.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "client/finance/money_accounts_controller.h"
#include "common/row.h"

namespace vz {

class TableGateway;

inline constexpr std::string_view kIncomeCategoryParent = "6051";
inline constexpr std::string_view kExpenseCategoryParent = "6402";
inline constexpr std::string_view kSystemCategoryEditText = "当前项目系统用，不可修改和删除！";
inline constexpr std::string_view kSystemCategoryDeleteText = "系统设定，不能删除！";
inline constexpr std::string_view kConfirmCategoryDeleteText = "确定删除吗?";

class IncomeExpenseCategoryController {
 public:
  explicit IncomeExpenseCategoryController(TableGateway& gateway) : gateway_(gateway) {}

  // The accounts whose code begins with the parent code, the parent itself and the discount account
  // left out, in the server's order (also kept as the window's rows).
  RowSet ListSide(std::string_view parent_code);
  const RowSet& rows() const { return rows_; }
  // The negated ID of the side's parent account, for a new category under it (0 when it is missing).
  long long NewCategoryIndicator(std::string_view parent_code);
  // "" when the category may be edited, else the message.
  std::string CheckEditable(long long id);
  // The system refusal, the in-use check and the question, then the delete.
  AccountDeletion Delete(long long id, const std::function<bool(const std::string& question)>& confirm);

 private:
  bool IsSystemAccount(long long id);

  TableGateway& gateway_;
  RowSet rows_;
};

}  // namespace vz
