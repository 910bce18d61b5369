/*
 * Holds what the format readers build on: choosing a reader, storing cells within the bounds and
 * wording numbers and dates. OpenWorkbook picks the reader by the file's first bytes, not its
 * extension. A reader passes its cells to PutSheetCell with one running count per sheet and calls
 * TrimSheetRows at the end. SheetDateText falls back on SheetNumberText for serials outside its
 * date range.
 */
#include "client/sheets/workbook.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace vz {

namespace {

// Days from 1970-01-01 to a civil date of the proleptic Gregorian calendar, and back.
long long DaysFromCivil(long long year, unsigned month, unsigned day) {
  // Years run from March here, so a leap day is the last day of its year and shifts no month.
  year -= month <= 2;
  // Division truncates toward zero; the -399 makes it round down for negative years, so
  // year_of_era stays within 0 to 399.
  const long long era = (year >= 0 ? year : year - 399) / 400;
  const auto year_of_era = static_cast<unsigned>(year - era * 400);
  // Counts the days before a month from March: April is month 1 and gives (153 + 2) / 5 = 31.
  const unsigned day_of_year = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const unsigned day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + static_cast<long long>(day_of_era) - 719468;
}

struct CivilDate {
  long long year;
  unsigned month;
  unsigned day;
};

CivilDate CivilFromDays(long long days) {
  days += 719468;
  const long long era = (days >= 0 ? days : days - 146096) / 146097;
  const auto day_of_era = static_cast<unsigned>(days - era * 146097);
  // Takes out the leap days before dividing by 365. Day 1460 is the leap day ending year 3: 1459 /
  // 365 gives 3, where 1460 / 365 would give 4.
  const unsigned year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const unsigned day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const unsigned mp = (5 * day_of_year + 2) / 153;
  const unsigned day = day_of_year - (153 * mp + 2) / 5 + 1;
  const unsigned month = mp < 10 ? mp + 3 : mp - 9;
  return {static_cast<long long>(year_of_era) + era * 400 + (month <= 2), month, day};
}

// The last serial Excel shows as a date: 9999-12-31.
constexpr double kLastDateSerial = 2958466;

}  // namespace

std::string SheetNumberText(double value) {
  if (!std::isfinite(value)) return "";
  if (value == 0) return "0";  // also -0
  char buffer[64];
  // Fifteen digits hide binary rounding: 0.1 + 0.2 becomes "0.3".
  std::snprintf(buffer, sizeof buffer, "%.15g", value);
  std::string text = buffer;
  for (char& c : text) {
    if (c == 'e') c = 'E';
  }
  return text;
}

std::string SheetDateText(double serial, bool date1904) {
  if (!std::isfinite(serial) || serial < 0 || serial >= kLastDateSerial) return SheetNumberText(serial);
  // Rounds to whole seconds before splitting, so the carry reaches the date: 45356.99999999
  // becomes day 45357 at time 0, not 24:00:00.
  const long long seconds = std::llround(serial * 86400.0);
  const long long days = seconds / 86400;
  const long long time = seconds % 86400;
  char clock[16];
  std::snprintf(clock, sizeof clock, "%02lld:%02lld:%02lld", time / 3600, time / 60 % 60, time % 60);
  if (days == 0) return clock;

  std::string date;
  if (!date1904 && days == 60) {
    date = "1900-02-29";  // the day the 1900 date system counts although it never was
  } else {
    // The 1900 system counts from 1899-12-31 and, past its false leap day, from 1899-12-30.
    const long long base = date1904 ? DaysFromCivil(1904, 1, 1)
                                    : (days < 60 ? DaysFromCivil(1899, 12, 31) : DaysFromCivil(1899, 12, 30));
    // Serial 45356 of the 1900 system is -25569 + 45356 = 19787 days after 1970-01-01, which is
    // 2024-03-05.
    const CivilDate civil = CivilFromDays(base + days);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04lld-%02u-%02u", civil.year, civil.month, civil.day);
    date = buffer;
  }
  if (time != 0) date += std::string(" ") + clock;
  return date;
}

// Start with empty rows and cells at 0. On false the rows may already have grown, so the caller
// has to discard them.
bool PutSheetCell(SheetRows& rows, std::size_t row, std::size_t column, std::string text,
                  std::size_t& cells) {
  if (row >= kMaxSheetRows || column >= kMaxSheetColumns) return false;
  if (text.empty()) {
    // An empty value stores nothing, but it does empty a cell written before.
    if (row < rows.size() && column < rows[row].size()) rows[row][column].clear();
    return true;
  }
  if (row >= rows.size()) rows.resize(row + 1);
  std::vector<std::string>& cells_of_row = rows[row];
  if (column >= cells_of_row.size()) {
    const std::size_t added = column + 1 - cells_of_row.size();
    // Gaps count too: a text in column 16384 of an empty row costs 16384 cells. Subtracting cannot
    // wrap, as cells never passes the bound.
    if (added > kMaxSheetCells - cells) return false;
    cells += added;
    cells_of_row.resize(column + 1);
  }
  cells_of_row[column] = std::move(text);
  return true;
}

// Cells go first, because a row counts as empty only once it has none left.
void TrimSheetRows(SheetRows& rows) {
  for (std::vector<std::string>& row : rows) {
    while (!row.empty() && row.back().empty()) row.pop_back();
  }
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
}

std::unique_ptr<Workbook> OpenWorkbook(const std::string& path) {
  std::error_code error;
  const std::filesystem::path file(path);
  if (path.empty() || !std::filesystem::is_regular_file(file, error)) return nullptr;
  const std::uintmax_t size = std::filesystem::file_size(file, error);
  // Checked before the buffer below is allocated at the file's size.
  if (error || size > kMaxWorkbookFileBytes) return nullptr;

  std::ifstream in(file, std::ios::binary);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) return nullptr;
  constexpr std::string_view kZipMagic("PK\x03\x04", 4);
  constexpr std::string_view kCompoundMagic("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
  if (bytes.starts_with(kZipMagic)) return OpenXlsxWorkbook(std::move(bytes));
  if (bytes.starts_with(kCompoundMagic)) return OpenXlsWorkbook(path);
  return nullptr;
}

}  // namespace vz
