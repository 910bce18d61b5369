// The money members a bill verb writes into the text columns that hold amounts (wxsj.YHJS, wxmx.XSL,
// djfygl.JE, ...). A text column takes "50元" without a word from the database, and every later reader
// would book its leading 50, so the verb reads these members as the desk reads a typed number
// (WholeTypedNumber): empty or blank stays as it always was, a number is stored (full-width digits as
// their ASCII form), and anything else refuses the whole save naming table and member.
#pragma once

#include <string>
#include <string_view>

namespace vz {

// True for a text column of `table` that holds an amount or a quantity.
bool IsTextMoneyColumn(std::string_view table, std::string_view column);
// A number column of wxsj that holds money (a charge, a total, a settlement, a balance).
bool IsHeadNumberMoneyColumn(std::string_view column);
// "" when the value may be stored, else the refusal naming "table.member".
std::string MoneyMemberRefusal(std::string_view table, std::string_view member, std::string_view value);
// The text stored for an accepted member: as sent when it holds only ASCII, else the number read, in
// ASCII; an empty or blank text as sent.
std::string MoneyMemberText(std::string_view value);
// The text stored for an accepted member that is an amount of money: the number read, to the cent,
// rounded half away from zero as the desk rounds an amount where it forms it (RoundHalfAway), so that
// what is stored is what the posting of it moves; an empty or blank text, or one that is no number (the
// net refuses it), as sent.
std::string CentsMemberText(std::string_view value);

}  // namespace vz
