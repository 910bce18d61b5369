#include "client/data/count_query.h"

#include <algorithm>
#include <cctype>

#include <boost/regex.hpp>

#include "common/text.h"

namespace vz {

namespace {

std::string RemoveFirstMatch(const std::string& text, const char* pattern) {
  return boost::regex_replace(text, boost::regex(pattern, boost::regex::perl | boost::regex::icase), "",
                              boost::format_first_only);
}

// The first comma-separated item of the select list that holds "(", through the first ")" after it.
// The item after the last comma is not looked at.
std::string ParenthesisedItem(const std::string& list) {
  std::size_t start = 0;
  for (std::size_t comma; (comma = list.find(',', start)) != std::string::npos; start = comma + 1) {
    std::size_t open = list.find('(', start);
    if (open == std::string::npos || open >= comma) continue;
    std::size_t close = list.find(')', open);
    return list.substr(start, close == std::string::npos ? std::string::npos : close - start + 1);
  }
  return {};
}

// Whether "group by" stands outside every parenthesis and quoted text, so that it groups the statement's
// own rows rather than a nested select's.
bool HasOuterGrouping(const std::string& lower) {
  int depth = 0;
  char quote = 0;
  for (std::size_t i = 0; i < lower.size(); ++i) {
    const char c = lower[i];
    if (quote) {
      if (c == '\\') ++i;
      else if (c == quote) quote = 0;
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      --depth;
    } else if (depth == 0 && lower.compare(i, 5, "group") == 0 &&
               (i == 0 || std::isspace(static_cast<unsigned char>(lower[i - 1])))) {
      std::size_t j = i + 5;
      if (j >= lower.size() || !std::isspace(static_cast<unsigned char>(lower[j]))) continue;
      while (j < lower.size() && std::isspace(static_cast<unsigned char>(lower[j]))) ++j;
      if (lower.compare(j, 2, "by") == 0) return true;
    }
  }
  return false;
}

}  // namespace

std::string CountQueryFor(std::string_view statement) {
  std::string lower(statement);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
  if (lower.find("count(") != std::string::npos) {
    // A statement that counts per group answers one row per group: the list's total is the number of
    // those rows, not the first group's count.
    if (HasOuterGrouping(lower)) return " select count(*) as count from (" + lower + ") as a";
    return lower;
  }

  std::string tail = Trim(RemoveFirstMatch(lower, R"(SELECT.+from\s+)"));
  std::string list = lower.substr(0, lower.find("from"));
  std::string key = ParenthesisedItem(list);
  if (key.empty()) {
    key = RemoveFirstMatch(tail, R"(\s+.+)");
    std::erase(key, '(');
    key += ".id";
  }
  tail = RemoveFirstMatch(
      tail, tail.find(" desc") != std::string::npos ? R"(order\s+by\s+.+\s+desc)" : R"(order\s+by\s+.+\s)");
  std::string inner =
      Trim(key).starts_with("select ") ? key + " from " + tail : " select " + key + " from " + tail;
  return " select count(*) as count from (" + inner + ") as a";
}

}  // namespace vz
