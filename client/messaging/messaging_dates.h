// The date boxes of the messaging windows as the date-time values their controllers take.
#pragma once

#include <QDateTime>

#include "client/shell/date_texts.h"

namespace vz {

inline DateTime MessagingDateTimeOf(const QDateTime& value) {
  DateTime at;
  at.year = value.date().year();
  at.month = value.date().month();
  at.day = value.date().day();
  at.hour = value.time().hour();
  at.minute = value.time().minute();
  return at;
}

// The day alone, at midnight.
inline DateTime MessagingDayOf(const QDate& date) {
  return MessagingDateTimeOf(QDateTime(date, QTime(0, 0)));
}

}  // namespace vz
