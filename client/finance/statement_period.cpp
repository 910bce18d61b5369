/*
 * Hands a date box's year, month and day, with no time, to FormatDateText for the statements'
 * conditions.
 */
#include "client/finance/statement_period.h"

#include "client/shell/date_texts.h"
#include "platform/ui/controls.h"

namespace vz {

std::string StatementDayText(const ui::DateBox& box, int mode) {
  const QDate day = box.date();
  return FormatDateText(DateTime{day.year(), day.month(), day.day()}, mode);
}

}  // namespace vz
