// WorkbookReader: the sheet a workbook opens on (its active sheet, else the first), read as a caption
// line and data lines of texts for the import's workbook path. Row 1 gives the captions, up to the
// last one that is not empty; each row below down to the last one holding a text is a data line,
// cut or filled to the captions' number of cells. Cells stay whole: a comma or a quote is part of
// the text, never a separator.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vz {

class WorkbookReader {
 public:
  int GetRowCount() const { return row_count_; }
  int GetColumnCount() const { return column_count_; }
  std::vector<std::string> GetColumnNames() const { return column_names_; }
  // Clears the object and reads the file (.xls or .xlsx). False, leaving it empty, when the file is
  // missing, is no readable workbook or its sheet has no row below the captions.
  [[nodiscard]] bool Load(const std::string& file);
  // The cell at column and row, both from 1; "" outside the table.
  std::string GetCell(int column, int row) const;
  // The cell of row in the first column whose caption equals caption exactly (letter case and blanks
  // count); "" for an empty caption, one no column has, or a row outside the table.
  std::string GetCellByName(std::string_view caption, int row) const;
  void Clear();

 private:
  int row_count_ = 0;
  int column_count_ = 0;
  std::vector<std::string> column_names_;
  std::vector<std::vector<std::string>> cells_;
};

}  // namespace vz
