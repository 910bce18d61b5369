#include "common/layout_json.h"

#include <utility>

namespace vz {
namespace {

bool IsNameByte(char c) {
  const auto b = static_cast<unsigned char>(c);
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
         b >= 0x80;
}

// The position just past the quoted text that starts at `at`, or npos when it does not end.
std::size_t SkipQuoted(std::string_view text, std::size_t at) {
  const char quote = text[at];
  for (std::size_t i = at + 1; i < text.size(); ++i) {
    if (text[i] == '\\') {
      ++i;
    } else if (text[i] == quote) {
      return i + 1;
    }
  }
  return std::string_view::npos;
}

// The position just past the bracket that closes the one at `at` (quoted texts inside skipped), or
// npos.
std::size_t SkipBracketed(std::string_view text, std::size_t at, char open, char close) {
  int depth = 0;
  for (std::size_t i = at; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"' || c == '\'') {
      i = SkipQuoted(text, i);
      if (i == std::string_view::npos) return i;
      --i;
    } else if (c == open) {
      ++depth;
    } else if (c == close && --depth == 0) {
      return i + 1;
    }
  }
  return std::string_view::npos;
}

std::size_t SkipBlanks(std::string_view text, std::size_t at) {
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\r' || text[at] == '\n')) {
    ++at;
  }
  return at;
}

// The end of a function expression ("function name(a){...}") that starts at `at`, or npos.
std::size_t SkipFunction(std::string_view text, std::size_t at) {
  std::size_t i = SkipBlanks(text, at + 8);
  while (i < text.size() && IsNameByte(text[i])) ++i;
  i = SkipBlanks(text, i);
  if (i >= text.size() || text[i] != '(') return std::string_view::npos;
  i = SkipBracketed(text, i, '(', ')');
  if (i == std::string_view::npos) return i;
  i = SkipBlanks(text, i);
  if (i >= text.size() || text[i] != '{') return std::string_view::npos;
  return SkipBracketed(text, i, '{', '}');
}

// The text with every function expression outside quoted texts replaced by undefined, the value a
// serialisation drops as it drops a function.
std::string WithoutFunctions(std::string_view text) {
  std::string out;
  std::size_t copied = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"' || c == '\'') {
      const std::size_t end = SkipQuoted(text, i);
      if (end == std::string_view::npos) break;
      i = end - 1;
      continue;
    }
    if (c != 'f' || text.substr(i, 8) != "function" || (i > 0 && IsNameByte(text[i - 1])) ||
        (i + 8 < text.size() && IsNameByte(text[i + 8]))) {
      continue;
    }
    const std::size_t end = SkipFunction(text, i);
    if (end == std::string_view::npos) break;
    out.append(text.substr(copied, i - copied)).append("undefined");
    copied = end;
    i = end - 1;
  }
  if (copied == 0) return std::string(text);
  out.append(text.substr(copied));
  return out;
}

}  // namespace

LayoutJson LayoutJson::GetMemberObject(std::string_view path) const {
  // The value's JSON text, parsed by a fresh instance.
  LayoutJson member;
  member.Parse(json_.GetPathJson(path));
  return member;
}

LayoutJson LayoutJson::GetElementObject(int index, std::string_view path) const {
  return LayoutJson(json_.GetElementObject(index, path));
}

void InitLayoutJson(LayoutJson& layout) {
  layout.Init();
}

bool ParseLayoutText(std::string_view text, JsonObject& layout) {
  if (!layout.Parse(WithoutFunctions(text))) return false;
  // Only an object is a layout: "0" or "[]" would leave a window without its entries.
  return layout.GetValueType() == kJsonTypeObject && layout.ToJson().starts_with('{');
}

std::string LayoutPath(std::initializer_list<std::string_view> names) {
  std::string path;
  for (const std::string_view name : names) {
    path += "['";
    for (const char c : name) {
      if (c == '\'' || c == '\\') path += '\\';
      path += c;
    }
    path += "']";
  }
  return path;
}

}  // namespace vz
