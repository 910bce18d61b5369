/*
 * Builds the attendance sheet from the clock records in kqdk, the staff in ygsj and the shifts and
 * rules in kqsz. Detail lays a period out by day and staff member, while Summary adds the same
 * kind of records up per staff member. Mark writes a record together with its deduction in ygjlcf,
 * tied to it by DJID, and Delete follows that tie to remove both. Sheet rows are read through
 * data_; writes go through documents_, with one batch per operation so that record and deduction
 * travel together.
 */
#include "client/staff/attendance_sheet_controller.h"

#include <chrono>
#include <cstdlib>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "client/data/data_service.h"
#include "client/documents/document_service.h"
#include "client/documents/save_batch.h"
#include "client/documents/table_gateway.h"
#include "client/documents/typed_numbers.h"
#include "client/staff/staff_sql.h"
#include "common/text.h"

namespace vz {

namespace {

// Turns a date into a day count, so that adding one day crosses month and year ends: 31 January
// plus 1 is 1 February. The time of day is dropped.
std::chrono::sys_days DayOf(const DateTime& value) {
  using namespace std::chrono;
  return sys_days{year_month_day(year(value.year), month(unsigned(value.month)), day(unsigned(value.day)))};
}

// The reverse of DayOf. Its text serves both as a bound in the SQL and as a lookup key, so it has
// to match the way RQ is stored.
std::string DayText(std::chrono::sys_days day) {
  const std::chrono::year_month_day date(day);
  DateTime value;
  value.year = int(date.year());
  value.month = int(unsigned(date.month()));
  value.day = int(unsigned(date.day()));
  return FormatDateText(value, 0);
}

// The summary's column for a record type; -1 when the type counts nothing by itself.
int MarkColumn(std::string_view type) {
  // The results index SheetSummaryRow::counts; 0 to 3 are left to lateness and early leave, which
  // Summary works out from the clock times.
  if (type == "事假") return 4;
  if (type == "病假") return 5;
  if (type == "旷工") return 6;
  return -1;
}

}  // namespace

std::string AttendanceSheetController::Detail(const DateTime& from, const DateTime& to, long long staff_id,
                                              const std::vector<std::string>& ticked_types,
                                              std::string_view shift, std::vector<SheetDetailRow>& rows) {
  rows.clear();
  if (ticked_types.empty()) return std::string(kChooseTypeText);
  std::string filter;
  bool no_clock_rows = false;
  for (const std::string& type : ticked_types) {
    filter += (filter.empty() ? "" : " or ") + std::string("LX = ") + QuotedSqlText(type);
    no_clock_rows = no_clock_rows || type == kNoClockType;
  }
  // The brackets keep the "or" terms together; without them the conditions on period and staff
  // would bind to one type only.
  filter = " and (" + filter + ")";
  if (!shift.empty()) filter += " and BC = " + QuotedSqlText(shift);

  std::string staff_sql = "select ID, MC from ygsj where XS <> '真'";
  std::string staff_filter;
  if (staff_id >= 1) {
    staff_sql += " and ID = '" + std::to_string(staff_id) + "'";
    staff_filter = " and YGID = '" + std::to_string(staff_id) + "'";
  }
  const RowSet staff = data_.SelectRows(staff_sql + " order by ID");
  if (!data_.GetLastError().empty()) return data_.GetLastError();
  // Leaving here also guarantees that the "in (...)" list built below has at least one ID.
  if (staff.GetCount() == 0) return {};

  // The period's records in two reads instead of two per day and staff member: which staff member
  // has any record on which day (a day without one gets its "未打卡" row), and the records of the
  // ticked types and shift, which keep their ID order within a day and staff member. A record counts
  // for a day only when its date is that day's text exactly.
  const std::string first_day = DayText(DayOf(from));
  const std::string last_day = DayText(DayOf(to));
  // For all staff, the IDs just read become the filter: 3 and 7 give " and YGID in ('3','7')".
  // Records of staff left out by the first query are thus not fetched.
  if (staff_filter.empty()) {
    for (int s = 1; s <= staff.GetCount(); ++s) {
      staff_filter += (s == 1 ? " and YGID in (" : ",") + QuotedSqlText(staff.GetItem(s).Get("ID"));
    }
    staff_filter += ")";
  }
  const std::string period =
      " where RQ >= " + QuotedSqlText(first_day) + " and RQ <= " + QuotedSqlText(last_day) + staff_filter;
  std::set<std::pair<std::string, std::string>> clocked;
  // Neither type nor shift is filtered here: a day whose only record has an unticked type or
  // another shift still counts as clocked.
  const RowSet any = data_.SelectRows("select distinct RQ, YGID from kqdk" + period);
  if (!data_.GetLastError().empty()) return data_.GetLastError();
  for (int i = 1; i <= any.GetCount(); ++i) {
    const Row row = any.GetItem(i);
    clocked.emplace(row.Get("RQ"), row.Get("YGID"));
  }
  std::map<std::pair<std::string, std::string>, std::vector<Row>> listed;
  const RowSet records =
      data_.SelectRows("select ID, RQ, YGID, LX, SJ, BC from kqdk" + period + filter + " order by ID");
  if (!data_.GetLastError().empty()) return data_.GetLastError();
  for (int i = 1; i <= records.GetCount(); ++i) {
    const Row record = records.GetItem(i);
    listed[{record.Get("RQ"), record.Get("YGID")}].push_back(record);
  }

  // Days run outermost, so the sheet is sorted by day and then by staff ID. If from lies after to,
  // the loop doesn't run and no rows result.
  for (auto day = DayOf(from); day <= DayOf(to); day += std::chrono::days(1)) {
    const std::string day_text = DayText(day);
    for (int s = 1; s <= staff.GetCount(); ++s) {
      const Row member = staff.GetItem(s);
      const std::string member_id = member.Get("ID");
      const std::pair<std::string, std::string> key(day_text, member_id);
      if (clocked.count(key) != 0) {
        const auto found = listed.find(key);
        // The staff member has records that day, but none that pass the filter, so the day yields
        // no row at all.
        if (found == listed.end()) continue;
        for (const Row& record : found->second) {
          rows.push_back({record.Get("RQ"), member.Get("MC"), record.Get("LX"), record.Get("SJ"),
                          record.Get("BC"), record.Get("ID"), false});
        }
      } else if (no_clock_rows) {
        rows.push_back({day_text, member.Get("MC"), std::string(kNoClockType), "", "", member_id, true});
      }
    }
  }
  return data_.GetLastError();
}

std::vector<SheetSummaryRow> AttendanceSheetController::Summary(const DateTime& from, const DateTime& to,
                                                                long long staff_id) {
  std::map<std::string, ClockShift> shifts;
  const RowSet shift_rows = documents_.SelectAttendanceSettings(" where LX = '0'");
  for (int i = 1; i <= shift_rows.GetCount(); ++i) {
    const Row row = shift_rows.GetItem(i);
    // Keyed by name because a record's BC is matched against it. emplace keeps the first shift
    // when two share a name.
    shifts.emplace(row.Get("MC"),
                   ClockShift{row.Get("ID"), row.Get("MC"), row.Get("RQ"), row.Get("RQ1"), row.Get("YCSJ")});
  }
  std::string sql =
      "select kqdk.ID, kqdk.YGID, kqdk.RQ, kqdk.LX, kqdk.SJ, kqdk.BC, ygsj.MC from kqdk join ygsj on "
      "kqdk.YGID = "
      "ygsj.ID where XS <> '真'";
  if (staff_id >= 1) sql += " and ygsj.ID = '" + std::to_string(staff_id) + "'";
  sql += " and kqdk.RQ >= " + QuotedSqlText(FormatDateText(from, 0)) +
         " and kqdk.RQ <= " + QuotedSqlText(FormatDateText(to, 1));
  const RowSet records = data_.SelectRows(sql + " order by kqdk.ID");

  std::vector<SheetSummaryRow> rows;
  std::map<std::string, std::size_t> row_of;
  for (int i = 1; i <= records.GetCount(); ++i) {
    const Row record = records.GetItem(i);
    const std::string member = record.Get("YGID");
    // Maps a staff ID to an index, not a pointer, because push_back may move the rows. emplace
    // inserts only for a new member, and the index it stores is the one the next push_back fills.
    auto [at, added] = row_of.emplace(member, rows.size());
    if (added) rows.push_back({member, record.Get("MC")});
    SheetSummaryRow& row = rows[at->second];
    const std::string type = record.Get("LX");
    // A mark counts once and needs no shift, so it is handled before the shift lookup.
    if (const int column = MarkColumn(type); column >= 0) {
      ++row.counts[column];
      continue;
    }
    // Other types add nothing, though the staff member already has a row by now.
    if (type != kClockInTypeIn && type != kClockInTypeOut) continue;
    // A record whose shift no longer exists has nothing to be measured against.
    const auto shift = shifts.find(record.Get("BC"));
    const std::optional<DateTime> date = ParseDateTime(record.Get("RQ"));
    if (shift == shifts.end() || !date) continue;
    DateTime moment = *date;
    const std::string time = record.Get("SJ");
    // Hour and minute are taken from the two ends of the text: "08:35" gives 8 and 35. The length
    // check keeps substr from starting before the text; an empty time reads as 00:00.
    moment.hour = std::atoi(time.substr(0, 2).c_str());
    moment.minute = time.size() >= 2 ? std::atoi(time.substr(time.size() - 2).c_str()) : 0;
    moment.second = 0;
    const long long minutes = MinutesOffShift(shift->second, type, moment);
    if (minutes <= 0) continue;
    // Counts and minutes sit side by side, at 0 and 1 for lateness, 2 and 3 for early leave. Two
    // late arrivals of 5 and 12 minutes give counts[0] = 2 and counts[1] = 17.
    const int first = type == kClockInTypeIn ? 0 : 2;
    ++row.counts[first];
    row.counts[first + 1] += minutes;
  }
  return rows;
}

MarkResult AttendanceSheetController::Mark(std::string_view day, std::string_view staff_id,
                                           std::string_view mark, std::string_view shift) {
  // Read once, so the record's time and the deduction's date come from the same moment. The
  // record's own date is the marked day, which may be long past.
  const DateTime now = Now();
  MarkResult result;
  result.time = FormatDateText(now, 3).substr(11);
  // The mark's caption doubles as the rule's name; LX '1' keeps a shift of the same name from
  // matching.
  std::string rule = "MC =" + QuotedSqlText(mark) + " and LX ='1'";
  // Read as the clock-in reads its rules: a fine stored as "１０" is 10.
  const double amount = TypedAmountValue(data_.LookupValue("kqsz", "YCSJ", rule));
  const std::string id = SqlIdText(staff_id);
  const SqlValueBuilder& values = documents_.value_builder();
  SaveBatch batch;
  // The new ID isn't known until the batch is sent. The placeholder stands for it here and in the
  // deduction's DJID, and GetId gives the real one afterwards.
  batch.AddRegisteredInsert(
      kClockIdPlaceholder,
      "insert into kqdk" +
          values.BuildInsertFromAssignments("RQ=" + QuotedSqlText(day) + ",SJ=" + QuotedSqlText(result.time) +
                                            ",LX=" + QuotedSqlText(mark) + ",YGID=" + QuotedSqlText(id) +
                                            ",BC=" + QuotedSqlText(shift)));
  // A mark without a fine writes the record alone; the small bound avoids comparing a double with
  // zero. The sign is turned for storage, so a fine of 10 is written as -10.
  if (amount > 1e-7) {
    batch.Add("insert into ygjlcf" + values.BuildInsertFromAssignments(
                                         "DJID='" + std::string(kClockIdPlaceholder) + "',YGID=" +
                                         QuotedSqlText(id) + ",RQ=" + QuotedSqlText(FormatDateText(now, 3)) +
                                         ",JE=" + QuotedSqlText(PlainDecimal(-amount)) + ",TYPE='5'"));
  }
  const SaveBatchResult sent = documents_.SendBatch(batch);
  result.error = sent.error;
  if (sent.ok()) result.record_id = sent.GetId(kClockIdPlaceholder);
  return result;
}

std::string AttendanceSheetController::Delete(std::string_view record_id) {
  const std::string id = SqlIdText(record_id);
  SaveBatch batch;
  // A clock-in another desk deleted first is told, not deleted "again".
  batch.AddHeld({.table = "kqdk", .id = LeadingInteger(id), .gone_message = std::string(kRecordDeletedText)});
  batch.Add("delete from kqdk where ID ='" + id + "'");
  // TYPE '5' is what Mark writes; rows of another TYPE that carry the same number in DJID stay.
  batch.Add("delete from ygjlcf where DJID ='" + id + "' and TYPE='5'");
  return documents_.SendBatch(batch).error;
}

}  // namespace vz
