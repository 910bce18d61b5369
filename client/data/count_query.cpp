#include "client/data/count_query.h"

#include <algorithm>

#include <boost/regex.hpp>

#include "common/text.h"

namespace vz {

namespace {

std::string RemoveFirstMatch(const std::string& text, const char* pattern) {
  return boost::regex_replace(text, boost::regex(pattern, boost::regex::perl | boost::regex::icase), "",
                              boost::format_first_only);
}

// The ")" that closes the "(" at `open` (calls nest; a quoted text holds no parenthesis); npos when none
// does.
std::size_t ClosingParenthesis(const std::string& text, std::size_t open) {
  int depth = 0;
  char quote = 0;
  for (std::size_t i = open; i < text.size(); ++i) {
    const char c = text[i];
    if (quote) {
      if (c == '\\') ++i;
      else if (c == quote) quote = 0;
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')' && --depth == 0) {
      return i;
    }
  }
  return std::string::npos;
}

// The first comma-separated item of the select list that holds "(", through the ")" that closes it.
// The item after the last comma is not looked at.
std::string ParenthesisedItem(const std::string& list) {
  std::size_t start = 0;
  for (std::size_t comma; (comma = list.find(',', start)) != std::string::npos; start = comma + 1) {
    std::size_t open = list.find('(', start);
    if (open == std::string::npos || open >= comma) continue;
    std::size_t close = ClosingParenthesis(list, open);
    return list.substr(start, close == std::string::npos ? std::string::npos : close - start + 1);
  }
  return {};
}

// The statement with everything inside parentheses and quoted texts blanked out, so that a keyword found
// in it belongs to the statement itself rather than to a nested select or a text.
std::string OuterText(const std::string& lower) {
  std::string outer = lower;
  int depth = 0;
  char quote = 0;
  for (std::size_t i = 0; i < outer.size(); ++i) {
    const char c = outer[i];
    if (quote) {
      if (c == '\\' && i + 1 < outer.size()) outer[i++] = ' ';
      else if (c == quote) quote = 0;
      outer[i] = ' ';
    } else if (c == '\'' || c == '"') {
      quote = c;
      outer[i] = ' ';
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      if (depth > 0) --depth;
    } else if (depth > 0) {
      outer[i] = ' ';
    }
  }
  return outer;
}

bool HasOuterWord(const std::string& outer, const char* pattern) {
  return boost::regex_search(outer, boost::regex(pattern, boost::regex::perl));
}

// The statement's own ordering clause taken out, every key of it (an ordering inside a nested select or a
// text stays), up to its "limit" if one follows: the order of rows never changes how many there are.
std::string WithoutOwnOrdering(const std::string& tail) {
  const std::string outer = OuterText(tail);
  boost::smatch order;
  if (!boost::regex_search(outer, order, boost::regex(R"(\border\s+by\b)", boost::regex::perl))) return tail;
  const std::size_t start = order.position();
  boost::smatch limit;
  const std::string after = outer.substr(start);
  const std::size_t end = boost::regex_search(after, limit, boost::regex(R"(\blimit\b)", boost::regex::perl))
                              ? start + limit.position()
                              : tail.size();
  return tail.substr(0, start) + tail.substr(end);
}

std::string Lowered(std::string_view statement) {
  std::string lower(statement);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
  return lower;
}

}  // namespace

bool HasOwnOrdering(std::string_view statement) {
  return HasOuterWord(OuterText(Lowered(statement)), R"(\border\s+by\b)");
}

std::string CountQueryFor(std::string_view statement) {
  const std::string lower = Lowered(statement);
  const std::string outer = OuterText(lower);
  // The rows of a union are only known once all its selects have run: count what it answers.
  if (HasOuterWord(outer, R"(\bunion\b)")) return " select count(*) as count from (" + lower + ") as a";
  if (lower.find("count(") != std::string::npos) {
    // A statement that counts per group answers one row per group: the list's total is the number of
    // those rows, not the first group's count.
    if (HasOuterWord(outer, R"(\bgroup\s+by\b)")) return " select count(*) as count from (" + lower + ") as a";
    return lower;
  }

  // The select list ends at the statement's own "from": one inside a nested select or a quoted text (a
  // typed search) is not where its tables begin.
  std::string tail, list;
  boost::smatch from;
  if (boost::regex_search(outer, from, boost::regex(R"(\bfrom\s+)", boost::regex::perl))) {
    tail = Trim(lower.substr(from.position() + from.length()));
    list = lower.substr(0, from.position());
  } else {
    tail = Trim(RemoveFirstMatch(lower, R"(SELECT.+from\s+)"));
    list = lower.substr(0, lower.find("from"));
  }
  std::string key = ParenthesisedItem(list);
  if (key.empty()) {
    key = RemoveFirstMatch(tail, R"(\s+.+)");
    std::erase(key, '(');
    key += ".id";
  }
  tail = WithoutOwnOrdering(tail);
  std::string inner =
      Trim(key).starts_with("select ") ? key + " from " + tail : " select " + key + " from " + tail;
  return " select count(*) as count from (" + inner + ") as a";
}

}  // namespace vz
