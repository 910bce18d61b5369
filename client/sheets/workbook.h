// Workbook: one opened .xls or .xlsx file as the spreadsheet layer reads it: the sheet names in
// workbook order, the sheet the workbook opens on, and each sheet's cells as the texts the sheet
// shows. Workbooks come from outside, so every reader is bounded (file, archive part and sheet
// sizes) and answers a broken or oversized file with failure, never with a crash.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vz {

// A sheet's rows from row 1 down to the last row that holds a text; each row's cells from column A
// to its last non-empty cell, so an empty row in the middle is an empty vector.
using SheetRows = std::vector<std::vector<std::string>>;

// Bounds of what a reader takes in. A sheet keeps at most kMaxSheetCells cells in all (counting
// the empty cells left of a row's last text), within Excel's own grid of rows and columns.
inline constexpr std::size_t kMaxWorkbookFileBytes = std::size_t{64} << 20;
inline constexpr std::size_t kMaxWorkbookPartBytes = std::size_t{32} << 20;
inline constexpr std::size_t kMaxWorkbookArchiveEntries = 10000;
inline constexpr std::size_t kMaxWorkbookSheets = 1000;
inline constexpr std::size_t kMaxSheetCells = 2000000;
inline constexpr std::size_t kMaxSheetRows = 1048576;
inline constexpr std::size_t kMaxSheetColumns = 16384;

class Workbook {
 public:
  virtual ~Workbook() = default;

  const std::vector<std::string>& SheetNames() const { return sheet_names_; }
  // The sheet the workbook records as active, where its format tells; else 0, the first.
  int ActiveSheet() const { return active_sheet_; }
  // False when the sheet is out of range, broken or larger than the bounds.
  [[nodiscard]] virtual bool ReadSheet(int index, SheetRows& rows) const = 0;

 protected:
  std::vector<std::string> sheet_names_;
  int active_sheet_ = 0;
};

// Opens a workbook by its content (a ZIP archive is read as .xlsx, a compound document as .xls);
// nullptr when the file is missing, too large or no readable workbook.
std::unique_ptr<Workbook> OpenWorkbook(const std::string& path);
// The .xlsx reader on the bytes of a file.
std::unique_ptr<Workbook> OpenXlsxWorkbook(std::string bytes);
// The .xls reader (freexl reads from a path).
std::unique_ptr<Workbook> OpenXlsWorkbook(const std::string& path);

// Texts of cell values as the sheet shows them: a number in at most 15 significant digits without
// trailing zeros ("12", "1.5", "1E+20"), a date serial (1900 or 1904 date system) as "YYYY-MM-DD",
// with " HH:MM:SS" when it has a time of day, or "HH:MM:SS" alone below one day.
std::string SheetNumberText(double value);
std::string SheetDateText(double serial, bool date1904);
// Keeps a cell's rows within the bounds: false when storing a text at 0-based (row, column) would
// pass them; cells counts the cells stored so far.
[[nodiscard]] bool PutSheetCell(SheetRows& rows, std::size_t row, std::size_t column, std::string text,
                                std::size_t& cells);
// Drops trailing empty cells of each row and trailing empty rows.
void TrimSheetRows(SheetRows& rows);

}  // namespace vz
