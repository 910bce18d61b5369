// Texts of a work order's stored fields as the order's windows show them (the editor and the read-only
// view alike): the other fees of HJFXX split into their parts, and a date field's text by its type.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vz {

inline constexpr std::string_view kEmptyDateText = "0000-00-00";
inline constexpr std::string_view kEmptyDateTimeText = "0000-00-00 00:00";

// The pieces of a text between every occurrence of the separator (n separators give n + 1 pieces).
std::vector<std::string> SplitAtSeparator(std::string_view text, std::string_view separator);

// The other fees of HJFXX: items separated by one blank, each name, amount and settlement joined by
// "-"; parts beyond the third are ignored.
struct FeeLine {
  std::string name;
  std::string amount;
  std::string settlement;
};
std::vector<FeeLine> SplitFeeText(std::string_view text);

// The text a date field of input type "6" or "7" shows: the stored text when it is a real date, else
// the empty date of its type.
std::string DateFieldText(std::string_view stored, std::string_view input_type);
bool IsDateInputType(std::string_view input_type);

}  // namespace vz
