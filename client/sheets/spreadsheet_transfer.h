// SpreadsheetTransfer: moves data between the grids and spreadsheet files. The export writes an
// .xlsx workbook whose first sheet holds the grid's column titles in row 1 and one row of text cells
// per data row below them; the import side lists a workbook's sheets and shows one row of a sheet,
// reading .xls and .xlsx files through the AdoConnection/AdoRecordset calls with the connection text
// that GetConnectionPrefix hands out.
#pragma once

#include <QString>

#include <string>
#include <string_view>
#include <vector>

class QProgressBar;
class QWidget;

namespace vz {

namespace ui {
class Grid;
class ListView;
}  // namespace ui

inline constexpr std::string_view kExportDoneText = "导出已完成！\r\n\r\n";
// The same message with what was exported said after it: "导出已完成！" + note + "\r\n\r\n" + the path.
inline constexpr std::string_view kExportDoneStart = "导出已完成！";
inline constexpr std::string_view kExportWriteFailedText = "复制文件错误";
inline constexpr std::string_view kExportFilter = "EXCEL文件|*.xlsx";
inline constexpr std::string_view kSheetConnectFailedText = "连接到数据源失败。";
inline constexpr std::string_view kSheetRecordsetFailedText = "打开记录集失败。";
inline constexpr std::string_view kSheetMessageTitle = "提示";
inline constexpr std::string_view kImportFileMissingText = "文件不存在，无法开始导入工作！";
// The reading connection text: a workbook's full path follows it directly.
inline constexpr std::string_view kSpreadsheetConnectionPrefix =
    "provider=Microsoft.ACE.OLEDB.12.0;Extended Properties='Excel 12.0;HDR=NO;IMEX=2;User id=admin;"
    "Password=;';data source=";

// A cell text as the export writes it: whole, line breaks included, cut at whole characters only past
// the 32767 characters a workbook cell holds.
std::string ExportCellText(std::string_view text);

// The rows of a query's export file as the database server writes it by default: a tab between
// fields, a line feed after each row, a backslash before a backslash, tab, line feed or NUL (written
// "\0"), "\N" for NULL, texts in GBK whose second bytes are never escaped. The cells come back as
// the values were, in UTF-8; NULL reads as an empty cell.
std::vector<std::vector<std::string>> ReadServerExportRows(std::string_view gbk);

class SpreadsheetTransfer {
 public:
  // Asks for the target file (the save dialog through the dialog host) and writes the grid there:
  // every column but the list's own keys: the last one when its title reads "ID" in any case, and
  // each one with neither a title nor a width (a titled column narrowed to nothing still goes
  // out). The workbook is written
  // beside the target under another name and renamed over it only when complete, so a failed export
  // leaves no partial file. True only when the file was written; unless quiet is 1 the completion
  // message is shown. The progress bar (may be null) counts the rows meanwhile.
  // `note`, when given, follows "导出已完成！" in the closing message (how many rows of how many).
  bool ExportGrid(const ui::Grid& grid, QWidget* owner, QProgressBar* progress, int quiet,
                  std::string_view note = {});

  // Writes the grid to the path without asking; "" on success, else why not.
  static std::string WriteGrid(const ui::Grid& grid, const QString& path, QProgressBar* progress);
  // Writes rows (the first one the captions) to the path as WriteGrid writes a grid, leaving out a
  // last column captioned "ID"; "" on success, else why not.
  static std::string WriteRows(const std::vector<std::vector<std::string>>& rows, const QString& path,
                               QProgressBar* progress);

  // Says so when the file does not exist; otherwise reads its sheet names and does nothing more.
  void ImportFile(const std::string& file);
  // The workbook's sheet names with the "$" ending, in workbook order; none when the file is
  // missing or no readable workbook.
  std::vector<std::string> GetSheetNames(const std::string& file);
  // Empties the list and adds one item per cell of the sheet's row (from 1; row 1 holds the sheet's
  // own captions): the cell's text, and " -> " in the second column. A row below 1 or past the
  // sheet's last adds nothing; a workbook or sheet that cannot be read is reported in a message box.
  void LoadSheetIntoListView(const std::string& file, const std::string& sheet, ui::ListView& list, int row);
  std::string GetConnectionPrefix() const { return std::string(kSpreadsheetConnectionPrefix); }
};

}  // namespace vz
