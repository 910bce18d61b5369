// A number as an operator types it, read once: WholeTypedNumber (common/text.h) says whether a typed
// text is a number and gives its value; full-width digits, signs, point and blanks, as an input method
// in full-width mode types them, read as their ASCII forms ("－１２．５" is -12.5). This is what a text
// column stores of it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vz {

// The value WholeTypedNumber reads, written plainly in ASCII for a text column that stores a typed
// number ("１２" is "12", " +5 " is "5", "1e3" is "1000"); nullopt where it reads none.
std::optional<std::string> TypedNumberText(std::string_view text);

}  // namespace vz
