// The .xls reader over freexl, which parses the compound document and its BIFF records and hands
// out each cell as a number, a UTF-8 text or an already formatted date. freexl does not tell which
// sheet the workbook opens on, so the first sheet stands for it.
#include <freexl.h>

#include "client/sheets/workbook.h"

namespace vz {

namespace {

std::string FreexlCellText(const FreeXL_CellValue& value) {
  switch (value.type) {
    case FREEXL_CELL_INT:
      return std::to_string(value.value.int_value);
    case FREEXL_CELL_DOUBLE:
      return SheetNumberText(value.value.double_value);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_TIME:
      return value.value.text_value ? value.value.text_value : "";
    case FREEXL_CELL_DATETIME: {
      // Shown with its time only when it has one, as the .xlsx reader does.
      std::string text = value.value.text_value ? value.value.text_value : "";
      if (text.ends_with(" 00:00:00")) text.resize(text.size() - 9);
      return text;
    }
    default:
      return "";
  }
}

class XlsWorkbook : public Workbook {
 public:
  ~XlsWorkbook() override {
    if (handle_) freexl_close(handle_);
  }

  bool Open(const std::string& path) {
    if (freexl_open(path.c_str(), &handle_) != FREEXL_OK) return false;
    unsigned int password = 0;
    if (freexl_get_info(handle_, FREEXL_BIFF_PASSWORD, &password) != FREEXL_OK ||
        password != FREEXL_BIFF_PLAIN) {
      return false;
    }
    unsigned int count = 0;
    if (freexl_get_info(handle_, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK || count == 0 ||
        count > kMaxWorkbookSheets) {
      return false;
    }
    for (unsigned int i = 0; i < count; ++i) {
      const char* name = nullptr;
      if (freexl_get_worksheet_name(handle_, static_cast<unsigned short>(i), &name) != FREEXL_OK)
        return false;
      sheet_names_.push_back(name ? name : "");
    }
    return true;
  }

  bool ReadSheet(int index, SheetRows& rows) const override {
    rows.clear();
    if (index < 0 || static_cast<std::size_t>(index) >= sheet_names_.size()) return false;
    unsigned int row_count = 0;
    unsigned short column_count = 0;
    if (freexl_select_active_worksheet(handle_, static_cast<unsigned short>(index)) != FREEXL_OK ||
        freexl_worksheet_dimensions(handle_, &row_count, &column_count) != FREEXL_OK) {
      return false;
    }
    std::size_t cells = 0;
    for (unsigned int row = 0; row < row_count; ++row) {
      for (unsigned short column = 0; column < column_count; ++column) {
        FreeXL_CellValue value;
        if (freexl_get_cell_value(handle_, row, column, &value) != FREEXL_OK ||
            !PutSheetCell(rows, row, column, FreexlCellText(value), cells)) {
          rows.clear();
          return false;
        }
      }
    }
    TrimSheetRows(rows);
    return true;
  }

 private:
  const void* handle_ = nullptr;
};

}  // namespace

std::unique_ptr<Workbook> OpenXlsWorkbook(const std::string& path) {
  auto workbook = std::make_unique<XlsWorkbook>();
  if (!workbook->Open(path)) return nullptr;
  return workbook;
}

}  // namespace vz
