// One spreadsheet import: the paired columns of every data row below the title row, with the kind's
// generated columns (codes, numbers, categories, dates), written as one multi-row insert in one
// transaction, so that the table gets every row or none. Reads through the workbook readers of
// client/sheets; plain C++, the window hands in its choices and shows the messages.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/admin/import_pairing.h"
#include "client/shell/date_texts.h"
#include "common/stored_value_refusal.h"

namespace vz {

class DataService;

inline constexpr std::string_view kImportNoPairedRowText = "您还没有选择配对项目";
inline constexpr std::string_view kImportIdFailedText = "取出ID号时发生错误！";
inline constexpr std::string_view kImportChooseCategoryText = "请选择自定义类别！";
inline constexpr std::string_view kImportOpenFileFailedText = "打开文件失败";
inline constexpr std::string_view kImportNoDataRowsText = "标题行以下没有数据行，没有导入任何数据！";
inline constexpr std::string_view kImportTooLargeText =
    "导入的数据超过了服务器单次请求的上限，没有导入任何数据！\r\n\r\n请把表格分成几个较小的表格分别导入。";
// The host's default cap on one request, less room for the request's own fields: a larger batch
// would be cut off by the host, so it is not sent.
inline constexpr std::size_t kImportStatementLimit = (std::size_t{32} << 20) - 1024;
// The rows of one insert statement of the import's batch. MariaDB counts at most 65535 warnings of a
// statement, and every blank cell of a number or date column makes one: a statement of this many rows
// stays far below that count, and far below the size of a request.
inline constexpr std::size_t kImportRowsPerStatement = 1000;

// A message for the operator: text, box type (as ShowMessageBox takes it) and title.
using ImportMessage = std::function<void(const std::string& text, int type, const std::string& title)>;

// One item of the category tree as the run reads it.
struct ImportTreeItem {
  std::string text;
  long long value = 0;
  std::string parent_text;  // "" for a root
  bool ticked = false;
};

// What the operator chose on the wizard's second page besides the pairing.
struct ImportChoices {
  std::string table;
  std::string status;            // the chosen work-order status (the text of the category combo)
  int category_index = -1;       // the chosen item of the category combo
  long long category_value = 0;  // its item value
  int document_class = 0;  // the chosen item of 单据分类: 0 维修检测界面, 1 安装管理界面
  bool tree_shown = false;
  std::vector<ImportTreeItem> tree;
};

// The window's side of a run: the title row (read again for every record, as the box may change),
// the progress bar's range and one step per record read (which also lets pending events run).
struct ImportProgress {
  std::function<int()> title_row;
  std::function<void(int)> set_maximum;
  std::function<void()> step;
};

enum class ImportResult { kImported, kFailed, kNeedCategory };

// The code of the next master-data row: the table's last code (read once into the cache), or the
// prefix + "-0001" when the table has none; later codes keep the cached code's head and take counter + 1
// padded to the width of its trailing digits.
std::string NextImportCode(DataService& data, std::string_view table, std::string& code_cache,
                           long long counter, std::string_view prefix);

class ImportRun {
 public:
  ImportRun(DataService& data, const ImportPairing& pairing, ImportChoices choices, ImportMessage message);

  // The provider path: the sheet of the query, record n being sheet row n.
  ImportResult FromSheet(const std::string& connection_text, const std::string& query,
                         const ImportProgress& progress);
  // The workbook path: the workbook's active sheet, its first line the titles.
  ImportResult FromWorkbook(const std::string& file, const ImportProgress& progress);

 private:
  struct Column {
    std::string name;
    int pairing_row = -1;  // -1 for a generated column
    std::string caption;   // the paired field's caption; "" for a generated column
    int value_type = 0;    // the paired field's layout type (6 a date, 7 a date and time)
  };

  ImportResult Prepare();
  bool ChooseCategories();
  void AddRow(int sheet_row, const std::function<std::string(int pairing_row)>& cell);
  std::string PairedValue(const Column& column, const std::string& cell) const;
  std::string GeneratedValue(const std::string& name);
  ImportResult Write();
  bool Failed(const std::string& error);
  std::string NamedRefusal(const std::string& error) const;
  std::optional<std::size_t> RefusedRow(const StoredValueRefusal& refusal) const;

  DataService& data_;
  const ImportPairing& pairing_;
  ImportChoices choices_;
  ImportMessage message_;
  DateTime now_;  // the one reading of the clock an import of work orders stamps its rows with
  std::string status_list_;
  std::string category_codes_;
  std::string brand_id_;
  std::string category_id_;
  long long counter_ = 0;
  std::string code_cache_;
  std::string prefix_;
  std::string pattern_;
  std::vector<Column> columns_;
  std::vector<std::string> rows_;                 // each row's "(values)", in order
  std::vector<std::vector<std::string>> values_;  // each row's values as sent, in the columns' order
  std::vector<int> sheet_rows_;                   // the sheet's row of each row sent, in order
  std::string refusal_;          // the first cell that is no number where its column needs one
};

}  // namespace vz
