#include "client/sheets/spreadsheet_transfer.h"

#include <unistd.h>
#include <xlsxwriter.h>

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QProgressBar>

#include <cstdio>
#include <filesystem>
#include <functional>

#include "client/sheets/ado.h"
#include "client/sheets/server_export_file.h"
#include "common/text.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/grid.h"
#include "platform/ui/qt_strings.h"
#include "platform/ui/tree_view.h"

namespace vz {

namespace {

// The most characters a cell of a workbook holds; the writer refuses a longer text.
constexpr std::size_t kCellCharacterLimit = 32767;

// The columns exported, in order. A list keeps the keys it opens its rows by in columns the operator
// never sees: a trailing column titled "ID", and any column with neither a title nor a width. Those
// are left out; a column merely narrowed to nothing keeps its title and goes out with it.
std::vector<int> ExportedColumns(const ui::Grid& grid) {
  const int count = grid.ColumnCount();
  std::vector<int> columns;
  for (int column = 0; column < count; ++column) {
    const QString title = grid.Text(0, column).trimmed();
    if (column == count - 1 && title.toUpper() == QLatin1String("ID")) continue;
    if (title.isEmpty() && grid.ColumnWidth(column) <= 0) continue;
    columns.push_back(column);
  }
  return columns;
}

std::size_t Utf8Length(std::string_view text) {
  std::size_t count = 0;
  for (const char c : text) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  }
  return count;
}

// Ends the wait cursor and hides the progress bar on every way out.
class ExportBusy {
 public:
  ExportBusy(QProgressBar* progress, int rows) : progress_(progress) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (progress_) {
      progress_->setMaximum(rows);
      progress_->setValue(0);
      progress_->setVisible(true);
    }
  }
  ~ExportBusy() {
    if (progress_) progress_->setVisible(false);
    QApplication::restoreOverrideCursor();
  }
  ExportBusy(const ExportBusy&) = delete;
  ExportBusy& operator=(const ExportBusy&) = delete;

 private:
  QProgressBar* progress_;
};

}  // namespace

std::string ExportCellText(std::string_view text) {
  if (Utf8Length(text) <= kCellCharacterLimit) return std::string(text);
  std::string cut;
  std::size_t characters = 0;
  for (std::size_t i = 0; i < text.size() && characters < kCellCharacterLimit; ++characters) {
    std::size_t end = i + 1;
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
    cut.append(text.substr(i, end - i));
    i = end;
  }
  return cut;
}

namespace {

// Writes a workbook of rows × columns cells, row 0 the titles, the cell texts from cell(row, column);
// "" on success, else why not.
std::string WriteWorkbook(int rows, int columns, const std::function<std::string(int, int)>& cell,
                          const QString& path, QProgressBar* progress) {
  const std::filesystem::path target = path.toStdString();
  // Written beside the target and renamed over it once complete: the chosen file is either the whole
  // workbook or untouched.
  std::filesystem::path partial = target;
  partial += ".part" + std::to_string(::getpid());
  lxw_workbook* book = workbook_new(partial.c_str());
  if (!book) return "out of memory";
  lxw_worksheet* sheet = workbook_add_worksheet(book, "Sheet1");
  workbook_add_worksheet(book, "Sheet2");
  workbook_add_worksheet(book, "Sheet3");

  const ExportBusy busy(progress, rows);
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      const std::string text = row == 0 ? cell(row, column) : ExportCellText(cell(row, column));
      worksheet_write_string(sheet, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(column), text.c_str(),
                             nullptr);
    }
    if (row == 0) continue;
    if (progress) progress->setValue(progress->value() + 1);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  }
  const lxw_error closed = workbook_close(book);
  std::error_code failure;
  if (closed == LXW_NO_ERROR) std::filesystem::rename(partial, target, failure);
  if (closed != LXW_NO_ERROR || failure) {
    std::error_code ignored;
    std::filesystem::remove(partial, ignored);
    return closed != LXW_NO_ERROR ? lxw_strerror(closed) : failure.message();
  }
  if (progress) progress->setValue(progress->maximum());
  return "";
}

// A grid shows a stored text as the host's reply carries it, each line break as the two characters
// backslash and "n": the cell takes a real line break, as the export of the whole search writes it.
std::string WithLineBreaks(std::string text) {
  for (std::size_t at = 0; (at = text.find("\\n", at)) != std::string::npos; ++at) text.replace(at, 2, "\n");
  return text;
}

}  // namespace

std::vector<std::vector<std::string>> ReadServerExportRows(std::string_view gbk) {
  std::vector<std::vector<std::string>> rows;
  for (const ServerExportLine& line : ReadServerExportFile(gbk)) {
    std::vector<std::string>& row = rows.emplace_back();
    for (const ServerExportField& field : line) row.push_back(field ? GbkToUtf8(*field) : std::string());
  }
  return rows;
}

std::string SpreadsheetTransfer::WriteGrid(const ui::Grid& grid, const QString& path,
                                           QProgressBar* progress) {
  const std::vector<int> columns = ExportedColumns(grid);
  return WriteWorkbook(
      grid.RowCount(), static_cast<int>(columns.size()),
      [&](int row, int place) {
        return WithLineBreaks(grid.Text(row, columns[std::size_t(place)]).toStdString());
      },
      path, progress);
}

std::string SpreadsheetTransfer::WriteRows(const std::vector<std::vector<std::string>>& rows,
                                           const QString& path, QProgressBar* progress) {
  std::size_t columns = rows.empty() ? 0 : rows.front().size();
  if (columns > 0 && QString::fromStdString(rows.front().back()).trimmed().toUpper() == QLatin1String("ID"))
    --columns;
  return WriteWorkbook(
      static_cast<int>(rows.size()), static_cast<int>(columns),
      [&](int row, int column) {
        const std::vector<std::string>& cells = rows[std::size_t(row)];
        return std::size_t(column) < cells.size() ? cells[std::size_t(column)] : std::string();
      },
      path, progress);
}

bool SpreadsheetTransfer::ExportGrid(const ui::Grid& grid, QWidget* owner, QProgressBar* progress, int quiet,
                                     std::string_view note) {
  std::optional<QString> chosen = ui::SaveFileDialog(QString(), Q(kExportFilter), QString(), owner);
  if (!chosen || chosen->isEmpty()) return false;
  QString path = *chosen;
  if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".xlsx");
  const std::string failure = WriteGrid(grid, path, progress);
  if (!failure.empty()) {
    ui::MessageBox(Q(kExportWriteFailedText), ui::kButtonsOk, QString(), owner);
    return false;
  }
  const QString done =
      note.empty() ? Q(kExportDoneText) : Q(kExportDoneStart) + Q(note) + QStringLiteral("\r\n\r\n");
  if (quiet != 1) ui::MessageBox(done + path, ui::kButtonsOk, QString(), owner);
  return true;
}

void SpreadsheetTransfer::ImportFile(const std::string& file) {
  std::error_code error;
  if (!std::filesystem::exists(std::filesystem::path(file), error)) {
    ui::MessageBox(Q(kImportFileMissingText));
    return;
  }
  (void)GetSheetNames(file);
}

std::vector<std::string> SpreadsheetTransfer::GetSheetNames(const std::string& file) {
  std::vector<std::string> names;
  AdoConnection connection;
  connection.SetConnectionString(GetConnectionPrefix() + file);
  if (!connection.Open()) return names;
  AdoRecordset schema = connection.OpenSchema(kAdoSchemaTables);
  schema.MoveFirst();
  while (!schema.IsEof()) {
    std::string name = schema.GetText("TABLE_NAME");
    if (name.empty()) break;
    names.push_back(std::move(name));
    schema.MoveNext();
  }
  schema.Close();
  connection.Close();
  return names;
}

void SpreadsheetTransfer::LoadSheetIntoListView(const std::string& file, const std::string& sheet,
                                                ui::ListView& list, int row) {
  list.ClearItems();
  AdoConnection connection;
  connection.SetConnectionString(GetConnectionPrefix() + file);
  if (!connection.Open()) {
    ui::MessageBox(Q(kSheetConnectFailedText), ui::kButtonsOk | ui::kIconError, Q(kSheetMessageTitle),
                   list.window());
    return;
  }
  AdoRecordset records;
  records.SetActiveConnection(connection.GetComObject());
  records.SetSource("Select * From [" + sheet + "]");
  if (!records.Open()) {
    ui::MessageBox(Q(kSheetRecordsetFailedText) + QString::number(records.GetStatus()),
                   ui::kButtonsOk | ui::kIconError, Q(kSheetMessageTitle), list.window());
    return;
  }
  list.setUpdatesEnabled(false);
  for (int record = 1; !records.IsEof(); ++record) {
    if (record == row) {
      for (int field = 0; field < records.GetFieldCount(); ++field) {
        const int item = list.AddItem(Q(records.GetText(records.GetFieldName(field))));
        list.SetText(item, QStringLiteral(" -> "), 1);
      }
      break;
    }
    records.MoveNext();
  }
  list.setUpdatesEnabled(true);
  records.Close();
  connection.Close();
}

}  // namespace vz
