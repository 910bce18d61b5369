// What the business summary, the account detail and the two cash reports share about their filters:
// the store an operator's figures are limited to, the date columns a report may be dated by, and day
// texts checked before they reach a statement.
#pragma once

#include <string>
#include <string_view>

namespace vz {

// The store a report is limited to (0: all stores). An operator who may look at every store gets the
// store he chose (a number of 0 or less for all); any other operator always gets his own store,
// whatever the store box shows, also when his store is missing from the box.
long long SummaryReportStoreId(bool may_choose_store, long long chosen, std::string_view own_store);

// The filter of the cash summary and the cash detail.
struct CashReportFilter {
  std::string from;          // "YYYY-MM-DD"
  std::string to;            // "YYYY-MM-DD 23:59"
  std::string date_column;   // the document's column that restricts the range
  long long account_id = 0;  // 0 or less: every account
  long long store_id = 0;    // 0: every store
  // "" for the cash detail's own search (range on the date column, account and store of the money
  // lines); a day "YYYY-MM-DD" handed over by the cash summary: the documents whose RQ falls on that
  // day and that pass the summary's condition (range, wxsj.MDID), with their lines in the account
  // (sfkmx.ZHID), as the summary counts that day's money for one account or all.
  std::string day;
};

// The cash reports' date column: one of RQ, PGRQ, WGRQ and SHRQ (any case, answered in capitals);
// "" for any other text.
std::string CashReportDateColumn(std::string_view chosen);

// The text when it is a date "YYYY-MM-DD" (optionally followed by a time, as " 23:59"); "" otherwise,
// so that nothing typed reaches a statement unchecked.
std::string SummaryReportDateText(std::string_view text);

}  // namespace vz
