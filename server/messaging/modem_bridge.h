// Brings the GSM modem's outcomes into a company database: the result of an SMS that `sendsms`
// queued there goes into its `dxsj` row (with a reminder for the sender when it failed), and an SMS
// the modem received becomes a new `dxsj` row with a reminder for every PC client. The reminder
// cycle runs it on its own connection to each database it visits.
#pragma once

#include <string>

#include "server/messaging/local_date_time.h"
#include "server/messaging/modem/gsm_modem.h"
#include "server/mysql/mysql_connection.h"

namespace vz {

// One run for the database `database` (the connection's own): at most one send result of that
// database and at most one received message, and only while the modem is started. The modem is one
// number for every company, so a received message goes to the first database whose run takes it.
// Answers the empty text, or what failed for the operator; a send result that could not be recorded
// goes back to the modem's results and a received message that could not be stored to the front of the
// inbox, so that a later run records it (once: a result found recorded already is not recorded again),
// unless the database refused its values (a sender longer than its column, a character gbk cannot hold): its
// statements run under the net (check_stored_values) for the run, so nothing of it is stored cut or changed.
std::string SyncModemSms(MysqlConnection& connection, const std::string& database, GsmModem& modem,
                         const LocalDateTime& now);

}  // namespace vz
