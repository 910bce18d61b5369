// The period boxes of the finance statements: a date box's day as the statements' conditions write
// it, mode 0 the day itself and mode 1 the end of that day (FormatDateText's modes).
#pragma once

#include <string>

namespace vz {

namespace ui {
class DateBox;
}

std::string StatementDayText(const ui::DateBox& box, int mode);

}  // namespace vz
