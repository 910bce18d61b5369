// The host's refusal of a save whose value the database would not have stored as sent (a text longer
// than its column, a non-number in a number column, a value out of range, a character the company
// database's character set cannot hold). It names the column as "【table.column】" at its start, so
// that the desk can put the caption of the field that holds the column in its place.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vz {

// "【table.column】" + reason. A refusal of one row of many sent together (a statement inserting several
// rows, a document's lines) names that row first: "【table.column】第 3 行，" + reason.
std::string StoredValueRefusalText(std::string_view table, std::string_view column, std::string_view reason,
                                   int row = 0);

// The reasons, each after the column's name.
std::string TextTooLongReason(int characters);  // "最多 150 个字符，不能保存！"
inline constexpr std::string_view kNotANumberReason = "不是数字，不能保存！";
inline constexpr std::string_view kOutOfRangeReason = "超出了能保存的范围，不能保存！";
inline constexpr std::string_view kNotADateReason = "不是日期，不能保存！";
inline constexpr std::string_view kValueChangedReason = "数据库没有照原样保存这个值，不能保存！";
inline constexpr std::string_view kCharacterNotStoredReason =
    "有数据库不能保存的字符（如表情符号），不能保存！";

struct StoredValueRefusal {
  std::string table;  // as the host named it (lower or upper case as the database gave it)
  std::string column;
  std::string reason;  // the text after "】" and after the row's "第 N 行，"
  int row = 0;         // the row it names, from 1; 0 when it names none
};

// The table, column, row and reason of such a refusal; nothing for any other message.
std::optional<StoredValueRefusal> ParseStoredValueRefusal(std::string_view message);

// `message` naming `row` when it is a refusal that names no row yet; any other message as it is. The
// statements of a document's lines are sent one by one, so the one that was refused knows its line.
std::string WithRefusedRow(std::string message, int row);

}  // namespace vz
