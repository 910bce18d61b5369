#include "client/sheets/spreadsheet_transfer.h"

#include <unistd.h>
#include <xlsxwriter.h>

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QProgressBar>

#include <cstdio>
#include <filesystem>

#include "client/sheets/ado.h"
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

std::string SpreadsheetTransfer::WriteGrid(const ui::Grid& grid, const QString& path,
                                           QProgressBar* progress) {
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

  const ExportBusy busy(progress, grid.RowCount());
  const std::vector<int> columns = ExportedColumns(grid);
  for (std::size_t place = 0; place < columns.size(); ++place) {
    worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(place),
                           grid.Text(0, columns[place]).toStdString().c_str(), nullptr);
  }
  for (int row = 1; row < grid.RowCount(); ++row) {
    for (std::size_t place = 0; place < columns.size(); ++place) {
      const std::string text = ExportCellText(grid.Text(row, columns[place]).toStdString());
      worksheet_write_string(sheet, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(place), text.c_str(),
                             nullptr);
    }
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

bool SpreadsheetTransfer::ExportGrid(const ui::Grid& grid, QWidget* owner, QProgressBar* progress,
                                     int quiet) {
  std::optional<QString> chosen = ui::SaveFileDialog(QString(), Q(kExportFilter), QString(), owner);
  if (!chosen || chosen->isEmpty()) return false;
  QString path = *chosen;
  if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".xlsx");
  const std::string failure = WriteGrid(grid, path, progress);
  if (!failure.empty()) {
    ui::MessageBox(Q(kExportWriteFailedText), ui::kButtonsOk, QString(), owner);
    return false;
  }
  if (quiet != 1) ui::MessageBox(Q(kExportDoneText) + path, ui::kButtonsOk, QString(), owner);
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
