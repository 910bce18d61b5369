/*
 * Turns filter input into values a report condition can take; input that is not accepted comes
 * back as 0 or an empty string.
 */
#include "client/finance/summary_report_scope.h"

#include <algorithm>
#include <cctype>

#include "client/shell/date_texts.h"
#include "common/text.h"

namespace vz {

long long SummaryReportStoreId(bool may_choose_store, long long chosen, std::string_view own_store) {
  if (may_choose_store) return std::max(chosen, 0LL);
  return std::max(LeadingInteger(own_store), 0LL);
}

std::string CashReportDateColumn(std::string_view chosen) {
  std::string upper(chosen);
  // toupper is undefined for negative values, so bytes above 127 have to arrive as unsigned char.
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  for (std::string_view known : {"RQ", "PGRQ", "WGRQ", "SHRQ"})
    if (upper == known) return upper;
  return {};
}

std::string SummaryReportDateText(std::string_view text) {
  const std::string trimmed = Trim(text);
  return ParseDateTime(trimmed) ? trimmed : std::string();
}

}  // namespace vz
