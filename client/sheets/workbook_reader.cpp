/*
 * Keeps one sheet as captions and a table of texts, which Load fills and the getters read with
 * positions from 1. After a load each line has exactly column_count_ cells, so GetCell can index a
 * line after checking only the two counts.
 */
#include "client/sheets/workbook_reader.h"

#include "client/sheets/workbook.h"

namespace vz {

bool WorkbookReader::Load(const std::string& file) {
  // Clearing comes before the checks, so a failed load cannot leave older data behind.
  Clear();
  const std::unique_ptr<Workbook> workbook = OpenWorkbook(file);
  SheetRows rows;
  if (!workbook || !workbook->ReadSheet(workbook->ActiveSheet(), rows) || rows.size() < 2) return false;
  column_names_ = std::move(rows.front());
  column_count_ = static_cast<int>(column_names_.size());
  cells_.assign(std::make_move_iterator(rows.begin() + 1), std::make_move_iterator(rows.end()));
  for (std::vector<std::string>& line : cells_) line.resize(column_names_.size());
  row_count_ = static_cast<int>(cells_.size());
  return true;
}

std::string WorkbookReader::GetCell(int column, int row) const {
  if (column < 1 || column > column_count_ || row < 1 || row > row_count_) return "";
  return cells_[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)];
}

std::string WorkbookReader::GetCellByName(std::string_view caption, int row) const {
  if (caption.empty()) return "";
  for (std::size_t i = 0; i < column_names_.size(); ++i) {
    if (column_names_[i] == caption) return GetCell(static_cast<int>(i) + 1, row);
  }
  return "";
}

void WorkbookReader::Clear() {
  row_count_ = 0;
  column_count_ = 0;
  column_names_.clear();
  cells_.clear();
}

}  // namespace vz
