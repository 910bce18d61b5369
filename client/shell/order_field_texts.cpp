/*
 * Splits stored fee texts into their parts and chooses what a date field shows when its stored
 * text is no real date.
 */
#include "client/shell/order_field_texts.h"

#include <optional>

#include "client/shell/date_texts.h"
#include "common/text.h"

namespace vz {

// The separator must not be empty: it would match at `start` forever.
std::vector<std::string> SplitAtSeparator(std::string_view text, std::string_view separator) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  while (true) {
    const std::size_t at = text.find(separator, start);
    if (at == std::string_view::npos) {
      pieces.emplace_back(text.substr(start));
      return pieces;
    }
    pieces.emplace_back(text.substr(start, at - start));
    start = at + separator.size();
  }
}

std::vector<FeeLine> SplitFeeText(std::string_view text) {
  std::vector<FeeLine> fees;
  // Splitting "" yields one empty piece, which would become a fee without a name.
  if (text.empty()) return fees;
  for (const std::string& item : SplitAtSeparator(text, " ")) {
    const std::vector<std::string> parts = SplitAtSeparator(item, "-");
    FeeLine fee;
    // A split gives at least one piece, so parts[0] exists.
    fee.name = parts[0];
    if (parts.size() > 1) fee.amount = parts[1];
    if (parts.size() > 2) fee.settlement = parts[2];
    fees.push_back(fee);
  }
  return fees;
}

bool IsDateInputType(std::string_view input_type) {
  return input_type == "6" || input_type == "7";
}

std::string DateFieldText(std::string_view stored, std::string_view input_type) {
  const std::optional<DateTime> date = ParseDateTime(Trim(stored));
  // Trimming serves the parsing only; the stored text is returned unchanged.
  if (date && !date->IsEmpty()) return std::string(stored);
  return std::string(input_type == "6" ? kEmptyDateText : kEmptyDateTimeText);
}

}  // namespace vz
