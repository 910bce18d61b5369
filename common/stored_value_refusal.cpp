#include "common/stored_value_refusal.h"

#include <cctype>

namespace vz {
namespace {

constexpr std::string_view kOpen = "【";
constexpr std::string_view kClose = "】";

bool IsNamePart(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  }
  return true;
}

}  // namespace

std::string StoredValueRefusalText(std::string_view table, std::string_view column, std::string_view reason) {
  return std::string(kOpen) + std::string(table) + "." + std::string(column) + std::string(kClose) +
         std::string(reason);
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
  return refusal;
}

}  // namespace vz
