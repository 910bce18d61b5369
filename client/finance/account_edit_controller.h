// What the account edit window "科目编辑" does without its controls: it prepares the form for an
// account to edit or for a new sub-account (its code offered as the parent's code and the next
// three-digit suffix), and saves the form into the chart of accounts. The chart, money-account and
// category windows, the picker and the appliance catalog all open it.
#pragma once

#include <string>
#include <string_view>

#include "common/row.h"

namespace vz {

class TableGateway;

inline constexpr std::string_view kAccountNoParentText = "无编号读出，失败！";
inline constexpr std::string_view kAccountSuffixFullText = "编号超过数量，请用子目录设置！";
inline constexpr std::string_view kAccountSuffixLengthText = "科目代码要为3位数！";
// The mark of an account that every manufacturer shares; a mark in "<" and ">" offers the choice.
inline constexpr std::string_view kSharedAccountMark = "<共用品牌会计科目>";
inline constexpr std::string_view kDisabledFlag = "真";
inline constexpr std::string_view kEnabledFlag = "假";

// The form as the window shows it and the operator leaves it.
struct AccountEditForm {
  bool editing = false;       // an existing account: the whole code shows, the suffix box is hidden
  std::string code;           // "编号编辑框": the parent's code (new) or the account's code
  std::string suffix;         // "编辑框1": the new account's three digits
  std::string name;           // "项目名编辑框"
  std::string remark;         // "备注编辑框"
  bool disabled = false;      // "停用"
  bool shared_shown = false;  // "所有厂家共用科目" offered
  bool shared = false;        // ... and ticked
};

class AccountEditController {
 public:
  explicit AccountEditController(TableGateway& gateway) : gateway_(gateway) {}

  // A link text (from the appliance catalog) that every new account of this window keeps in QC.
  void SetLinkText(std::string text) { link_text_ = std::move(text); }

  // Reads the account (an ID above 0) or works out the new sub-account under the parent indicator.
  // "" when the form is ready; otherwise the message after which the window closes unsaved.
  std::string Prepare(std::string_view account_id, long long parent_indicator, AccountEditForm& form);
  // Saves the form into the prepared account (a stored one: only what differs from what was read,
  // then the stored account read back): "" when saved, else the message (the window stays).
  std::string Save(const AccountEditForm& form);

  // The account the form edits (its ID once a new one is saved).
  const Row& account() const { return account_; }
  // Where a new account goes: the negated parent ID, or the edited account's FXMBH.
  long long parent_indicator() const { return parent_indicator_; }

 private:
  TableGateway& gateway_;
  Row account_;
  // The account as it was read, what a save of a stored account compares the form with.
  Row shown_;
  long long parent_indicator_ = 0;
  std::string link_text_;
};

}  // namespace vz
