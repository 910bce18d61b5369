#include "client/finance/account_edit_controller.h"

#include <cstdlib>

#include "client/data/data_client.h"
#include "client/documents/table_gateway.h"
#include "common/text.h"

namespace vz {

namespace {

constexpr std::size_t kSuffixLength = 3;
constexpr long long kMostSubAccounts = 998;

// Characters, not bytes: a suffix typed with full-width digits is as long as it looks.
std::size_t CharacterCount(std::string_view text) {
  std::size_t count = 0;
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++count;
  return count;
}

std::string ThreeDigits(long long n) {
  const std::string padded = "000" + std::to_string(n);
  return padded.substr(padded.size() - kSuffixLength);
}

}  // namespace

std::string AccountEditController::Prepare(std::string_view account_id, long long parent_indicator,
                                           AccountEditForm& form) {
  form = AccountEditForm();
  const long long id = LeadingInteger(account_id);
  Row account;
  if (id > 0) {
    account = gateway_.GetAccountById(std::to_string(id));
    if (account.GetID() <= 0) {
      const std::string error = gateway_.client().GetLastError();
      return error.empty() ? std::string(kAccountNoParentText) : error;
    }
    form.editing = true;
    form.code = account.Get("BH");
  } else {
    // No parent named (an opener without a current account): node number 0 is no account's.
    const Row parent =
        parent_indicator == 0
            ? Row()
            : gateway_.FindAccount(" where XMBH = '" + std::to_string(std::llabs(parent_indicator)) + "'");
    const std::string parent_code = parent.GetID() > 0 ? parent.Get("BH") : std::string();
    if (parent_code.empty()) {
      const std::string error = gateway_.client().GetLastError();
      return error.empty() ? std::string(kAccountNoParentText) : error;
    }
    const RowSet family = gateway_.ListAccounts(" where BH like '" + EscapeSqlLike(parent_code) + "%'");
    if (const std::string error = gateway_.client().GetLastError(); !error.empty()) return error;
    long long children = 0;
    for (int i = 1; i <= family.GetCount(); ++i)
      if (family.GetItem(i).Get("BH").size() == parent_code.size() + kSuffixLength) ++children;
    const long long next = children + 1;
    if (next > kMostSubAccounts) return std::string(kAccountSuffixFullText);
    form.code = parent_code;
    form.suffix = ThreeDigits(next);
    // The parent is named directly, whatever the indicator was: a sibling's node number would make
    // the insert place the account one level above the code it was offered.
    account.Set("FXMBH", std::to_string(-parent.GetID()));
    if (!link_text_.empty()) account.Set("QC", link_text_);
  }
  account_ = account;
  shown_ = account;
  form.name = account_.Get("MC");
  form.remark = account_.Get("BZ");
  parent_indicator_ = LeadingInteger(account_.Get("FXMBH"));
  form.disabled = account_.Get("XS") == kDisabledFlag;
  const std::string mark = account_.Get("QC");
  form.shared_shown = mark.size() >= 2 && mark.front() == '<' && mark.back() == '>';
  form.shared = form.shared_shown && mark == kSharedAccountMark;
  return {};
}

std::string AccountEditController::Save(const AccountEditForm& form) {
  account_.Set("BH", form.code + form.suffix);
  if (form.shared_shown && form.shared) account_.Set("QC", kSharedAccountMark);
  account_.Set("MC", form.name);
  account_.Set("FXMBH", std::to_string(parent_indicator_));
  account_.Set("XS", form.disabled ? kDisabledFlag : kEnabledFlag);
  account_.Set("BZ", form.remark);
  if (account_.GetID() > 0) {
    // Only what the operator changed is written: a balance or an order another desk set meanwhile
    // stays. The answer of a write is the reply's id, "" when nothing was sent; an answer's last error
    // tells whether it failed.
    if (!gateway_.UpdateChangedRow(GatewayTable::kKjkm, account_, shown_).empty())
      if (std::string error = gateway_.client().GetLastError(); !error.empty()) return error;
    // What is stored now, other desks' changes included, is what the editor holds and a next save
    // starts from.
    const Row stored = gateway_.GetAccountById(std::to_string(account_.GetID()));
    if (stored.GetID() <= 0) return gateway_.client().GetLastError();
    account_ = stored;
    shown_ = stored;
    return {};
  }
  if (CharacterCount(form.suffix) != kSuffixLength) return std::string(kAccountSuffixLengthText);
  return gateway_.InsertAccount(account_);
}

}  // namespace vz
