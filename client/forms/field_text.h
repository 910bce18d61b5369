// The value handling of a field panel that needs no drawing surface: counting characters, the drawn
// copy of a value (cut to the cell), masked values and the date texts of date fields.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace vz::forms {

// Characters of a UTF-8 text (a Chinese character is one).
int CountTextChars(std::string_view text);
// The leading characters of text that fit into width as measure draws them. Characters are tried by
// GBK byte budget (2, 4, 6 ...), a Chinese character counting two bytes and never split; a text that
// fits entirely is kept entirely.
std::string FitTextToWidth(std::string_view text, int width,
                           const std::function<int(std::string_view)>& measure);

// What a masked field shows for its clear text: one asterisk per character, at most 18.
std::string MaskedText(std::string_view clear_text);

// The date conversion of date fields. Accepted: the empty text, year-month-day and the same followed by
// a blank and hours:minutes (seconds allowed), "-" or "/" between the date's parts, and the zero date
// 0000-00-00. Rejected: anything else, impossible dates (month 13, 30 February) and times among them.
bool IsAcceptedDateText(std::string_view text);
// The text a date field ("6": 10 characters, "7": 16) edits or stores: text itself when accepted, else
// the zero date; cut to the field's length either way.
std::string DateFieldText(std::string_view text, std::string_view input_type);
// 10 for "6", 16 for "7", else 0 (no limit).
int DateFieldLength(std::string_view input_type);
// The first count characters of a UTF-8 text.
std::string LeadingChars(std::string_view text, int count);

}  // namespace vz::forms
