// SpreadsheetTransfer: moves a grid's contents into a spreadsheet file. The export writes an .xlsx
// workbook whose first sheet holds the grid's column titles in row 1 and one row of text cells per
// data row below them.
#pragma once

#include <QString>

#include <string>
#include <string_view>

class QProgressBar;
class QWidget;

namespace vz {

namespace ui {
class Grid;
}

inline constexpr std::string_view kExportDoneText = "导出已完成！\r\n\r\n";
inline constexpr std::string_view kExportWriteFailedText = "复制文件错误";
inline constexpr std::string_view kExportFilter = "EXCEL文件|*.xlsx";

// A cell text as the export writes it: every CR LF pair removed, and a text of more than 200
// characters cut at whole characters once 200 GBK bytes are reached.
std::string ExportCellText(std::string_view text);

class SpreadsheetTransfer {
 public:
  // Asks for the target file (the save dialog through the dialog host) and writes the grid there:
  // every column, or all but the last when its title reads "ID" in any case. The workbook is written
  // beside the target under another name and renamed over it only when complete, so a failed export
  // leaves no partial file. True only when the file was written; unless quiet is 1 the completion
  // message is shown. The progress bar (may be null) counts the rows meanwhile.
  bool ExportGrid(const ui::Grid& grid, QWidget* owner, QProgressBar* progress, int quiet);

  // Writes the grid to the path without asking; "" on success, else why not.
  static std::string WriteGrid(const ui::Grid& grid, const QString& path, QProgressBar* progress);
};

}  // namespace vz
