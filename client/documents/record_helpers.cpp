/*
 * Creates folder paths, fills "<name>" markers in text and has the database server compute
 * arithmetic. A formula's markers must be replaced before it is evaluated, because "<" is not
 * among the characters IsArithmetic lets through. Refusals and server errors are shown to the
 * operator and give an empty result.
 */
#include "client/documents/record_helpers.h"

#include <filesystem>
#include <system_error>

#include "client/data/data_client.h"
#include "client/documents/table_gateway.h"

namespace vz {
namespace {

bool IsArithmetic(std::string_view expression) {
  bool has_digit = false;
  for (char c : expression) {
    if (c >= '0' && c <= '9') {
      has_digit = true;
      continue;
    }
    if (std::string_view(".+-*/() ").find(c) == std::string_view::npos) return false;
  }
  // Checks characters, not syntax: "()" fails for want of a digit, while "1/" passes and is left
  // to the server to reject.
  return has_digit;
}

}  // namespace

bool CreateDirectoryPath(std::string_view path) {
  std::filesystem::path partial;
  bool created = false;
  std::size_t start = 0;
  if (!path.empty() && (path.front() == '/' || path.front() == '\\')) {
    partial = "/";
    start = 1;
  }
  while (start <= path.size()) {
    std::size_t end = path.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view piece = path.substr(start, end - start);
    start = end + 1;
    // Doubled or trailing separators give empty pieces: "a//b/" creates only a and a/b.
    if (piece.empty()) continue;
    partial /= std::string(piece);
    std::error_code error;
    if (std::filesystem::is_directory(partial, error)) continue;
    // Folders made before a failure stay, although the result is false.
    if (!std::filesystem::create_directory(partial, error) || error) return false;
    created = true;
  }
  return created;
}

std::string ReplacePlaceholder(std::string_view text, std::string_view name, std::string_view value) {
  const std::string marker = "<" + std::string(name) + ">";
  std::string result(text);
  // The search resumes behind the inserted value, so a value containing the marker cannot loop
  // forever.
  for (std::size_t at = result.find(marker); at != std::string::npos;
       at = result.find(marker, at + value.size()))
    result.replace(at, marker.size(), value);
  return result;
}

std::string EvaluateOnServer(TableGateway& gateway, std::string_view expression) {
  if (!IsArithmetic(expression)) {
    gateway.ShowMessage(std::string(kFormulaRefusedText) + std::string(expression));
    return {};
  }
  const Row row = gateway.runner().SelectRow(" select " + std::string(expression) + " as js");
  if (std::string error = gateway.client().GetLastError(); !error.empty()) {
    gateway.ShowMessage(error);
    return {};
  }
  return row.Get("js");
}

bool IsArithmeticExpression(std::string_view expression) {
  return IsArithmetic(expression);
}

void WriteDebugLog(std::string_view) {}

}  // namespace vz
