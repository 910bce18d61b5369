#include "client/admin/import_run.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <optional>

#include "client/data/data_service.h"
#include "client/documents/record_numbering.h"
#include "client/documents/typed_numbers.h"
#include "client/sheets/ado.h"
#include "client/sheets/spreadsheet_transfer.h"
#include "client/sheets/workbook_reader.h"
#include "client/shell/date_texts.h"
#include "common/hex_literal.h"
#include "common/stored_value_refusal.h"
#include "common/text.h"

namespace vz {

namespace {

constexpr int kErrorIcon = 16;

bool SameName(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

// The characters of a UTF-8 text, as a text column counts them.
std::size_t CharacterCount(std::string_view text) {
  return static_cast<std::size_t>(std::count_if(
      text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}
// A number as MariaDB reads a text whole: blanks, a sign, digits with one point, an exponent.
bool IsPlainNumber(std::string_view text) {
  const std::string trimmed = Trim(text);
  std::size_t at = trimmed.starts_with('-') || trimmed.starts_with('+') ? 1 : 0;
  bool digits = false;
  bool point = false;
  for (; at < trimmed.size(); ++at) {
    const char c = trimmed[at];
    if (std::isdigit(static_cast<unsigned char>(c))) {
      digits = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (digits && at < trimmed.size() && (trimmed[at] == 'e' || trimmed[at] == 'E')) {
    std::size_t exponent = at + 1;
    if (exponent < trimmed.size() && (trimmed[exponent] == '-' || trimmed[exponent] == '+')) ++exponent;
    const std::size_t first = exponent;
    while (exponent < trimmed.size() && std::isdigit(static_cast<unsigned char>(trimmed[exponent]))) ++exponent;
    if (exponent > first) at = exponent;
  }
  return digits && at == trimmed.size();
}

// Whether the host could have refused a cell's value for the reason it gave: a text longer than the
// column holds, a text that is no number, a character the company's character set cannot hold, a
// number out of range. A reason not known here fits any value.
bool CouldBeRefusedFor(std::string_view value, std::string_view reason) {
  if (reason.starts_with("最多 "))
    return CharacterCount(value) > static_cast<std::size_t>(LeadingInteger(reason.substr(7)));
  if (reason == kNotANumberReason) return !Trim(value).empty() && !IsPlainNumber(value);
  if (reason == kCharacterNotStoredReason) return GbkToUtf8(Utf8ToGbk(value)) != value;
  if (reason == kOutOfRangeReason) return IsPlainNumber(value);
  return true;
}

// The layout types of the date fields.
constexpr int kDateField = 6;
constexpr int kDateTimeField = 7;

// A value as an SQL literal. Cells travel as hex literals, so quotes and backslashes stay as they are
// (the request format would also end a value at "&"). An ASCII "&" is stored as the full-width "＆"
// that every typed text and search writes: an imported "J&K 电器" is found by what the operator types,
// and a work order typed with that name finds it instead of making a second customer.
std::string SqlLiteral(std::string_view value) {
  return value.empty() ? "''" : Utf8HexLiteral(WithFullWidthAmpersands(value));
}

// The generated columns of a kind, after the paired ones.
std::vector<std::string> GeneratedColumns(std::string_view table, bool status_paired, bool date_paired) {
  if (table == "wxsj") {
    std::vector<std::string> columns = {"BH", "NO", "KID", "ZH"};
    if (!status_paired) columns.push_back("HHZT");
    if (!date_paired) columns.push_back("RQ");
    columns.insert(columns.end(), {"BY1", "BY2"});
    return columns;
  }
  if (table == "pjsj") return {"BH", "LBBM", "XS", "PJFL"};
  if (table == "wxxm") return {"BH", "PPID", "LBID", "LBBM"};
  if (table == "khsj") return {"BH", "CJBZ", "KFBZ", "XS", "LBBM"};
  if (table == "fwxm") return {"BH", "PPID", "LBID"};
  return {"BH"};
}

// The columns of an imported table that hold money or another number. A sheet's cell there is stored
// as the number it reads as a whole (a work order's amounts in cents, as its postings count them); a
// cell that is no number ("1,200.00", "12元") refuses the import naming its row, since every reader of
// the column would take its leading part.
enum class ImportedNumber { kNone, kNumber, kDocumentMoney };

ImportedNumber ImportedNumberColumn(std::string_view table, std::string_view column) {
  static constexpr std::string_view kOrderMoney[] = {"YHHJ", "YHJS", "YHJE", "CJHJ", "XXFJE", "JCF",
                                                     "WXF",  "CLF",  "QTF",  "HJJE", "BCJS"};
  static constexpr std::string_view kPartNumbers[] = {"JHJ",  "WXJ",  "XSJ",  "XJHJ",
                                                      "XWXJ", "XXSJ", "ZXKC", "ZDKC"};
  static constexpr std::string_view kServiceNumbers[] = {"JE", "FWTC"};
  const auto among = [&](const auto& list) { return std::ranges::find(list, column) != std::end(list); };
  if (table == "wxsj" && among(kOrderMoney)) return ImportedNumber::kDocumentMoney;
  if ((table == "pjsj" && among(kPartNumbers)) || (table == "fwxm" && among(kServiceNumbers)))
    return ImportedNumber::kNumber;
  return ImportedNumber::kNone;
}

std::string_view CodePrefix(std::string_view table) {
  if (table == "pjsj") return "PJ";
  if (table == "wxxm") return "XM";
  if (table == "khsj") return "DW";
  if (table == "fwxm") return "FW";
  return "";
}

// The value written in decimal, its last 8 characters after padding with zeros, then "#".
std::string CategoryCode(long long value) {
  const std::string padded = "00000000" + std::to_string(value);
  return padded.substr(padded.size() - 8) + "#";
}

std::chrono::year_month_day LastDate() {
  const DateTime last = LastDateTime();
  return std::chrono::year_month_day{std::chrono::year{last.year}, std::chrono::month(unsigned(last.month)),
                                     std::chrono::day(unsigned(last.day))};
}

}  // namespace

std::string NextImportCode(DataService& data, std::string_view table, std::string& code_cache,
                           long long counter, std::string_view prefix) {
  if (code_cache.empty()) {
    code_cache = data.GetLastCode(table);
    if (code_cache.empty()) {
      code_cache = std::string(prefix) + "-0001";
      return code_cache;
    }
  }
  std::size_t digits_start = code_cache.size();
  while (digits_start > 0 && code_cache[digits_start - 1] >= '0' && code_cache[digits_start - 1] <= '9') {
    --digits_start;
  }
  const std::size_t width = code_cache.size() - digits_start;
  std::string number = std::to_string(counter + 1);
  if (number.size() < width) number.insert(0, width - number.size(), '0');
  return code_cache.substr(0, digits_start) + number;
}

ImportRun::ImportRun(DataService& data, const ImportPairing& pairing, ImportChoices choices,
                     ImportMessage message)
    : data_(data), pairing_(pairing), choices_(std::move(choices)), message_(std::move(message)) {}

bool ImportRun::Failed(const std::string& error) {
  if (error.empty()) return false;
  message_(error, 0, "");
  return true;
}

bool ImportRun::ChooseCategories() {
  const std::string& table = choices_.table;
  if (!choices_.tree_shown) return true;
  if (table == "wxxm" || table == "dqxh") {
    for (const ImportTreeItem& item : choices_.tree) {
      if (!item.ticked) continue;
      if (item.parent_text == "厂家品牌") brand_id_ = std::to_string(item.value);
      if (item.parent_text == "电器类别") category_id_ = std::to_string(item.value);
    }
    return true;
  }
  if (table != "pjsj" && table != "khsj") return true;
  for (const ImportTreeItem& item : choices_.tree) {
    if (item.ticked) category_codes_.insert(0, CategoryCode(item.value));  // a later item stands in front
  }
  return !category_codes_.empty();
}

ImportResult ImportRun::Prepare() {
  const std::string& table = choices_.table;
  // The work-order numbers take their date parts from the date-time kept here, and the stamps their time
  // of day, from the host's clock when the company uses it.
  if (table == "wxsj") now_ = GetSessionDateTime();
  const RowSet statuses = data_.SelectRows(" select * from ztk where MC <>''");
  if (Failed(data_.GetLastError())) return ImportResult::kFailed;
  refusal_.clear();
  status_list_ = ",";
  for (int i = 1; i <= statuses.GetCount(); ++i) status_list_ += statuses.GetItem(i).Get("MC") + ",";
  if (!ChooseCategories()) return ImportResult::kNeedCategory;

  const RowSet largest = data_.SelectRows(" select max(ID) as max from " + table);
  if (Failed(data_.GetLastError())) return ImportResult::kFailed;
  counter_ = largest.GetCount() > 0 ? LeadingInteger(largest.GetItem(1).Get("max")) : 0;
  if (counter_ < 0) {
    message_(std::string(kImportIdFailedText), 0, "");
    return ImportResult::kFailed;
  }
  const RowSet kind = data_.SelectRows(" select * from klb where KMC ='" + EscapeSqlText(table) + "'");
  if (Failed(data_.GetLastError())) return ImportResult::kFailed;
  if (kind.GetCount() > 0) {
    prefix_ = kind.GetItem(1).Get("DM");
    pattern_ = kind.GetItem(1).Get("BMFS");
  }

  columns_.clear();
  bool status_paired = false, date_paired = false;
  const std::vector<PairingRow>& rows = pairing_.rows();
  for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
    if (!rows[i].ticked || !pairing_.fields().IsNumber(rows[i].number)) continue;
    const std::string& name = pairing_.fields().Name(rows[i].number);
    status_paired = status_paired || name == "HHZT";
    date_paired = date_paired || name == "RQ";
    columns_.push_back(Column{name, i, pairing_.fields().Caption(rows[i].number),
                              pairing_.fields().ValueType(rows[i].number)});
  }
  if (columns_.empty()) {
    message_(std::string(kImportNoPairedRowText), 0, "");
    return ImportResult::kFailed;
  }
  for (std::string& name : GeneratedColumns(table, status_paired, date_paired)) {
    columns_.push_back(Column{std::move(name), -1, "", 0});
  }
  return ImportResult::kImported;
}

std::string ImportRun::PairedValue(const Column& column, const std::string& cell) const {
  if (choices_.table != "wxsj") return cell;
  const std::string& name = column.name;
  if (name == "HHZT") {
    return status_list_.find("," + cell + ",") != std::string::npos ? cell : choices_.status;
  }
  if (name == "RQ" || column.value_type == kDateTimeField || column.value_type == kDateField) {
    // Every date field is stored in the one form the order window writes, so lists that compare and
    // sort these texts find it: "YYYY-MM-DD" for a date, "YYYY-MM-DD HH:MM" for a date and time,
    // whether the sheet wrote "2025/3/4" or held a date cell with seconds. A date with its time of day
    // keeps it; a bare date takes the time of the run's one reading of the clock, as a typed one does.
    const std::string text = Trim(cell);
    const std::optional<DateTime> date = ParseLooseDateTime(text);
    if (date && !date->IsEmpty()) {
      if (column.value_type == kDateField) return FormatDateText(*date, 0);
      if (text.find(':') != std::string::npos) return FormatDateText(*date, 3);
      return FormatDateText(DateTime{date->year, date->month, date->day, now_.hour, now_.minute, 0}, 3);
    }
    // Text that reads as no date stays as the sheet wrote it; only the intake date needs one.
    return name == "RQ" ? FormatDateText(now_, 3) : cell;
  }
  return cell;
}

std::string ImportRun::GeneratedValue(const std::string& name) {
  const std::string& table = choices_.table;
  if (table == "wxsj") {
    if (name == "BH") return FormatCodeFromPattern(pattern_, prefix_, counter_, 1, LastDate());
    if (name == "NO") return std::to_string(counter_ + 1);
    if (name == "KID") return "1";
    if (name == "ZH") return std::to_string(choices_.document_class);
    if (name == "HHZT") return choices_.status;
    if (name == "RQ") return FormatDateText(now_, 3);
    return "F";  // BY1, BY2
  }
  if (table == "dqxh") return "";
  if (name == "BH") return NextImportCode(data_, table, code_cache_, counter_, CodePrefix(table));
  if (name == "LBBM") return table == "wxxm" ? std::to_string(choices_.category_value) : category_codes_;
  if (name == "PPID") return table == "wxxm" ? brand_id_ : "";
  if (name == "LBID") return table == "wxxm" ? category_id_ : "";
  if (name == "PJFL") return std::to_string(choices_.category_value);
  const bool maker = choices_.category_index == 1;  // " 厂家品牌"
  if (name == "CJBZ") return maker ? "真" : "假";
  if (name == "KFBZ") return maker ? "假" : "真";
  return "假";  // XS
}

void ImportRun::AddRow(int sheet_row, const std::function<std::string(int pairing_row)>& cell) {
  std::string values;
  std::vector<std::string>& sent = values_.emplace_back();
  for (const Column& column : columns_) {
    // The work-order number's date comes from the current date-time, taken before the first row.
    std::string value =
        column.pairing_row >= 0 ? PairedValue(column, cell(column.pairing_row)) : GeneratedValue(column.name);
    if (const ImportedNumber kind = ImportedNumberColumn(choices_.table, column.name);
        column.pairing_row >= 0 && kind != ImportedNumber::kNone && !Trim(value).empty()) {
      const std::optional<double> number = WholeTypedNumber(value);
      if (!number && refusal_.empty())
        refusal_ = NotANumberText("【" + column.caption + "】第 " + std::to_string(sheet_row) + " 行，");
      if (number)
        value = FormatNumber(kind == ImportedNumber::kDocumentMoney ? RoundHalfAway(*number, 2) : *number);
    }
    values += (values.empty() ? "" : ",") + SqlLiteral(value);
    sent.push_back(std::move(value));
  }
  rows_.push_back("(" + values + ")");
  sheet_rows_.push_back(sheet_row);
  ++counter_;
}

ImportResult ImportRun::Write() {
  // A cell that is no number where the column needs one stores nothing of the sheet.
  if (!refusal_.empty()) {
    message_(refusal_, 0, "");
    return ImportResult::kFailed;
  }
  if (rows_.empty()) {
    message_(std::string(kImportNoDataRowsText), 0, "");
    return ImportResult::kFailed;
  }
  std::string names;
  for (const Column& column : columns_) {
    // A column paired with the customer's name stores it as text; no customer row is looked up.
    names += (names.empty() ? "" : ",") +
             (column.name == "DWID" && column.pairing_row >= 0 ? "KHXM" : column.name);
  }
  // The rows go in statements of kImportRowsPerStatement rows, all in the one batch.
  std::vector<std::string> statements;
  std::size_t size = 0;
  for (std::size_t first = 0; first < rows_.size(); first += kImportRowsPerStatement) {
    std::string statement = "insert into " + choices_.table + " (" + names + ")values";
    const std::size_t end = std::min(rows_.size(), first + kImportRowsPerStatement);
    for (std::size_t row = first; row < end; ++row) statement += (row > first ? "," : "") + rows_[row];
    size += statement.size() + 8;  // "&sqlN=" before each
    statements.push_back(std::move(statement));
  }
  if (size > kImportStatementLimit) {
    message_(std::string(kImportTooLargeText), 0, "");
    return ImportResult::kFailed;
  }
  (void)data_.ExecuteBatch(statements);
  return Failed(NamedRefusal(data_.GetLastError())) ? ImportResult::kFailed : ImportResult::kImported;
}

// The host names a refused value by column and by the row of the insert; the operator finds it by the
// field he paired and the sheet's row.
std::string ImportRun::NamedRefusal(const std::string& error) const {
  const std::optional<StoredValueRefusal> refusal = ParseStoredValueRefusal(error);
  if (!refusal) return error;
  std::string caption;
  for (const Column& column : columns_) {
    const std::string stored = column.name == "DWID" && column.pairing_row >= 0 ? "KHXM" : column.name;
    const auto same = [](std::string_view a, std::string_view b) {
      return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
      });
    };
    if (!column.caption.empty() && same(stored, refusal->column)) caption = column.caption;
  }
  if (caption.empty()) return error;
  const std::optional<std::size_t> row = RefusedRow(*refusal);
  return "【" + caption + "】" + (row ? "第 " + std::to_string(sheet_rows_[*row]) + " 行，" : "") +
         refusal->reason;
}

// The host names the row within the statement that was refused, not which statement of the batch it
// was: of the statements that have such a row, the one whose value there could be refused for the
// reason given (CouldBeRefusedFor) is it. Nothing when that cannot be told.
std::optional<std::size_t> ImportRun::RefusedRow(const StoredValueRefusal& refusal) const {
  if (refusal.row < 1) return std::nullopt;
  std::optional<std::size_t> column;
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    const std::string stored =
        columns_[i].name == "DWID" && columns_[i].pairing_row >= 0 ? "KHXM" : columns_[i].name;
    if (SameName(stored, refusal.column)) column = i;
  }
  std::vector<std::size_t> found;
  for (std::size_t first = 0; first < rows_.size(); first += kImportRowsPerStatement) {
    const std::size_t row = first + static_cast<std::size_t>(refusal.row) - 1;
    if (row >= rows_.size() || row >= first + kImportRowsPerStatement) continue;
    if (column && !CouldBeRefusedFor(values_[row][*column], refusal.reason)) continue;
    found.push_back(row);
  }
  if (found.size() != 1) return std::nullopt;
  return found.front();
}

ImportResult ImportRun::FromSheet(const std::string& connection_text, const std::string& query,
                                  const ImportProgress& progress) {
  if (const ImportResult prepared = Prepare(); prepared != ImportResult::kImported) return prepared;
  AdoConnection connection;
  connection.SetConnectionString(connection_text);
  if (!connection.Open()) {
    message_(std::string(kSheetConnectFailedText), kErrorIcon, std::string(kSheetMessageTitle));
    return ImportResult::kFailed;
  }
  AdoRecordset records;
  records.SetActiveConnection(connection.GetComObject());
  std::string count_query = query;
  if (const std::size_t star = count_query.find('*'); star != std::string::npos) {
    count_query.replace(star, 1, "count(*)");
  }
  if (records.OpenQuery(count_query, connection.GetComObject())) {
    progress.set_maximum(static_cast<int>(LeadingInteger(records.GetTextAt(0))));
    records.Close();
  }
  if (!records.OpenQuery(query, connection.GetComObject())) {
    message_(std::string(kSheetRecordsetFailedText) + std::to_string(records.GetStatus()), kErrorIcon,
             std::string(kSheetMessageTitle));
    return ImportResult::kFailed;
  }
  for (int record = 1; !records.IsEof(); ++record) {
    if (record > progress.title_row()) {
      AddRow(record,
             [&records](int pairing_row) { return records.GetText(records.GetFieldName(pairing_row)); });
    }
    records.MoveNext();
    progress.step();
  }
  const ImportResult written = Write();
  records.Close();
  connection.Close();
  return written;
}

ImportResult ImportRun::FromWorkbook(const std::string& file, const ImportProgress& progress) {
  WorkbookReader reader;
  if (!reader.Load(file)) {
    message_(std::string(kImportOpenFileFailedText), 0, "");
    return ImportResult::kFailed;
  }
  if (const ImportResult prepared = Prepare(); prepared != ImportResult::kImported) return prepared;
  progress.set_maximum(reader.GetRowCount());
  for (int row = 1; row <= reader.GetRowCount(); ++row) {
    if (row + 1 > progress.title_row()) {
      // The reader's rows start below the sheet's first line, the titles.
      AddRow(row + 1, [&reader, row](int pairing_row) { return reader.GetCell(pairing_row + 1, row); });
    }
    progress.step();
  }
  return Write();
}

}  // namespace vz
