// The finance windows of the desk, registered in the module table.
#pragma once

namespace vz {

// The chart of accounts (5211), the money accounts (5191), the income and expense categories (5221),
// and the menu-only windows "科目编辑" and "财务结算"; the business summary (4121) with its menu-only
// account detail "账务明细表", the cash summary (4124) and the cash detail (4125).
void RegisterFinanceWindows();

}  // namespace vz
