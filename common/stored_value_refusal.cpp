#include "common/stored_value_refusal.h"

#include <cctype>

namespace vz {
namespace {

constexpr std::string_view kOpen = "【";
constexpr std::string_view kClose = "】";
constexpr std::string_view kRowOpen = "第 ";
constexpr std::string_view kRowClose = " 行，";

std::string RowText(int row) {
  return row > 0 ? std::string(kRowOpen) + std::to_string(row) + std::string(kRowClose) : std::string();
}

// The row of a reason that begins "第 N 行，", taking it off the reason; 0 when it names none.
int TakeRow(std::string& reason) {
  std::string_view rest = reason;
  if (!rest.starts_with(kRowOpen)) return 0;
  rest.remove_prefix(kRowOpen.size());
  int row = 0;
  std::size_t digits = 0;
  while (digits < rest.size() && digits < 9 && std::isdigit(static_cast<unsigned char>(rest[digits]))) {
    row = row * 10 + (rest[digits] - '0');
    ++digits;
  }
  if (digits == 0 || row == 0 || !rest.substr(digits).starts_with(kRowClose)) return 0;
  reason.erase(0, kRowOpen.size() + digits + kRowClose.size());
  return row;
}

bool IsNamePart(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  }
  return true;
}

}  // namespace

std::string StoredValueRefusalText(std::string_view table, std::string_view column, std::string_view reason,
                                   int row) {
  return std::string(kOpen) + std::string(table) + "." + std::string(column) + std::string(kClose) +
         RowText(row) + std::string(reason);
}

std::string TextTooLongReason(int characters) {
  return "最多 " + std::to_string(characters) + " 个字符，不能保存！";
}

std::optional<StoredValueRefusal> ParseStoredValueRefusal(std::string_view message) {
  if (!message.starts_with(kOpen)) return std::nullopt;
  message.remove_prefix(kOpen.size());
  const std::size_t close = message.find(kClose);
  if (close == std::string_view::npos) return std::nullopt;
  const std::string_view name = message.substr(0, close);
  const std::size_t dot = name.find('.');
  if (dot == std::string_view::npos) return std::nullopt;
  StoredValueRefusal refusal{std::string(name.substr(0, dot)), std::string(name.substr(dot + 1)),
                             std::string(message.substr(close + kClose.size()))};
  if (!IsNamePart(refusal.table) || !IsNamePart(refusal.column)) return std::nullopt;
  refusal.row = TakeRow(refusal.reason);
  return refusal;
}

std::string WithRefusedRow(std::string message, int row) {
  const std::optional<StoredValueRefusal> refusal = ParseStoredValueRefusal(message);
  if (!refusal || refusal->row > 0 || row <= 0) return message;
  return StoredValueRefusalText(refusal->table, refusal->column, refusal->reason, row);
}

}  // namespace vz
