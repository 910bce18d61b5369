// What the chart of accounts "会计科目" reads: the accounts of one class (the code's first digit),
// optionally only the disabled ones, and every account below one account, as one flat list.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vz {

class TableGateway;

// One account as the tree shows it.
struct AccountItem {
  long long id = 0;
  std::string name;
};

// The class tabs, in tab order; tab n lists the codes that begin with the digit n + 1.
inline constexpr std::string_view kAccountClassNames[] = {"资产类", "负债类", "共同类",
                                                          "权益类", "成本类", "损益类"};

class ChartOfAccountsController {
 public:
  explicit ChartOfAccountsController(TableGateway& gateway) : gateway_(gateway) {}

  // The accounts of the class tab (0..5) in the server's order; with only_disabled, those marked
  // disabled only.
  std::vector<AccountItem> ListClass(int tab, bool only_disabled);
  // Every account whose code begins with the account's code (all levels below it, one flat list).
  std::vector<AccountItem> ListDescendants(long long account_id);

 private:
  std::vector<AccountItem> List(const std::string& condition);

  TableGateway& gateway_;
};

}  // namespace vz
