// JsonObject: a native JSON tree with JavaScript member-path access. The pieces, in file order:
// the value tree, UTF-8 helpers, JavaScript number texts, json2 serialisation, the literal reader
// (JSON plus the JavaScript forms), JavaScript conversions, member paths, and the operations.
//
// Decisions on what the script engine did and the tree does not copy exactly:
// - Escapes follow JScript, which wrote the stored texts: "\v" is the letter v (JScript never knew the
//   vertical-tab escape), \0-\377 are octal escapes, \x needs two and \u four hexadecimal digits,
//   a backslash before a line break continues the line, and any other escaped character is itself.
// - Numbers: decimal, hexadecimal (0x1F) and legacy octal (017 is 15; 019 is decimal) literals,
//   unary + and -, NaN and Infinity. Trailing commas are accepted in arrays and objects as ES5 has
//   them ([1,] has one element); an elision ([1,,2]) is an undefined element, which member-name
//   listing shows although the engine would skip the hole.
// - U+2028 and U+2029 end a line as LF and CR do (ECMAScript 3 and 5), so an unescaped one inside a
//   quoted text is an error like a line break.
// - Non-ASCII characters count as letters in unquoted names; \u escapes in unquoted names are not
//   read. Bytes that are not UTF-8 inside string literals become U+FFFD, and so does an unpaired
//   \uD800-\uDFFF escape.
// - Paths read "length" of arrays and texts and single characters of texts ("code[0]"), as
//   JavaScript does; a length counts UTF-16 units.
// - Arrays hold elements and a length only: setting another named property of an array fails
//   (json2 never wrote such properties), and an assignment may grow an array by at most
//   kMaxArrayGrowth elements at once. Objects list own members only, never inherited ones such as
//   "toString".
// - GetNumber of a text follows JavaScript's ToNumber (blanks trimmed, "" is 0, hexadecimal and
//   Infinity accepted); the NaN that anything unreadable gives becomes 0, as callers expect it.
// - GetMemberNames of a text, number or boolean gives no names.
#include "common/json_object.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <utility>

namespace vz {
namespace {

// An assignment to an array element or length may add at most this many elements at once, so that a
// stray index such as 2000000000 fails instead of allocating gigabytes.
constexpr std::size_t kMaxArrayGrowth = 100000;

// ---------------------------------------------------------------------------------------------
// The value tree.

enum class Kind : std::uint8_t { kUndefined, kNull, kFalse, kTrue, kNumber, kString, kArray, kObject };

class ObjectBody;

struct Value {
  Kind kind = Kind::kUndefined;
  double number = 0;
  std::string text;                           // kString
  std::unique_ptr<std::vector<Value>> items;  // kArray
  std::unique_ptr<ObjectBody> object;         // kObject

  Value() = default;
  Value(const Value&) = delete;
  Value& operator=(const Value&) = delete;
  Value(Value&&) noexcept;
  Value& operator=(Value&&) noexcept;
  ~Value();

  static Value Null() { return Make(Kind::kNull); }
  static Value Bool(bool b) { return Make(b ? Kind::kTrue : Kind::kFalse); }
  static Value Number(double n) {
    Value v = Make(Kind::kNumber);
    v.number = n;
    return v;
  }
  static Value String(std::string s) {
    Value v = Make(Kind::kString);
    v.text = std::move(s);
    return v;
  }
  static Value Array() {
    Value v = Make(Kind::kArray);
    v.items = std::make_unique<std::vector<Value>>();
    return v;
  }
  static Value Object();

  bool IsNullish() const { return kind == Kind::kUndefined || kind == Kind::kNull; }

 private:
  static Value Make(Kind k) {
    Value v;
    v.kind = k;
    return v;
  }
};

struct Member {
  explicit Member(std::string n) : name(std::move(n)) {}
  std::string name;
  Value value;
};

// The members of an object in creation order. Small objects are searched linearly; from
// kLinearLimit members on, an open-addressing table of member positions finds names by hash.
class ObjectBody {
 public:
  std::vector<Member> members;

  const Value* Find(std::string_view name) const {
    if (slots_.empty()) {
      for (const Member& m : members) {
        if (m.name.size() == name.size() && std::memcmp(m.name.data(), name.data(), name.size()) == 0) {
          return &m.value;
        }
      }
      return nullptr;
    }
    const std::uint64_t hash = Hash(name);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask; slots_[i] != 0; i = (i + 1) & mask) {
      if ((slots_[i] >> 32) != hash) continue;
      const Member& m = members[(slots_[i] & 0xFFFFFFFFu) - 1];
      if (m.name == name) return &m.value;
    }
    return nullptr;
  }
  Value* Find(std::string_view name) {
    return const_cast<Value*>(static_cast<const ObjectBody*>(this)->Find(name));
  }

  // Appends a member that is known to be absent and returns its (undefined) value.
  Value& Append(std::string name) {
    members.emplace_back(std::move(name));
    if (members.size() > kLinearLimit) {
      if (slots_.size() < members.size() * 2) {
        Rebuild();
      } else {
        Index(members.size() - 1);
      }
    }
    return members.back().value;
  }

  // The member's value, appended as undefined when the member is missing.
  Value& FindOrAppend(std::string_view name) {
    if (Value* found = Find(name)) return *found;
    return Append(std::string(name));
  }

  std::unique_ptr<ObjectBody> Clone() const;

 private:
  static constexpr std::size_t kLinearLimit = 8;

  // FNV-1a: member names are short.
  static std::uint64_t Hash(std::string_view name) {
    std::uint32_t hash = 2166136261u;
    for (unsigned char c : name) hash = (hash ^ c) * 16777619u;
    return hash;
  }

  void Index(std::size_t position) {
    const std::uint64_t hash = Hash(members[position].name);
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = hash & mask;
    while (slots_[i] != 0) i = (i + 1) & mask;
    slots_[i] = (hash << 32) | (position + 1);
  }

  void Rebuild() {
    std::size_t size = 16;
    while (size < members.size() * 3) size *= 2;
    slots_.assign(size, 0);
    for (std::size_t i = 0; i < members.size(); ++i) Index(i);
  }

  std::vector<std::uint64_t> slots_;  // hash << 32 | member position + 1; 0 marks a free slot
};

Value::Value(Value&&) noexcept = default;
Value& Value::operator=(Value&&) noexcept = default;
Value::~Value() = default;

Value Value::Object() {
  Value v = Make(Kind::kObject);
  v.object = std::make_unique<ObjectBody>();
  return v;
}

const Value kUndefinedValue;

// A deep copy.
Value Clone(const Value& v) {
  Value copy;
  copy.kind = v.kind;
  copy.number = v.number;
  copy.text = v.text;
  if (v.items) {
    copy.items = std::make_unique<std::vector<Value>>();
    copy.items->reserve(v.items->size());
    for (const Value& item : *v.items) copy.items->push_back(Clone(item));
  }
  if (v.object) copy.object = v.object->Clone();
  return copy;
}

std::unique_ptr<ObjectBody> ObjectBody::Clone() const {
  auto copy = std::make_unique<ObjectBody>();
  copy->members.reserve(members.size());
  for (const Member& m : members) {
    copy->members.emplace_back(m.name);
    copy->members.back().value = vz::Clone(m.value);
  }
  copy->slots_ = slots_;
  return copy;
}

// The copy that serialising the value and parsing the text would give: undefined members dropped,
// undefined elements and non-finite numbers null, -0 written as 0.
Value JsonCopy(const Value& v) {
  switch (v.kind) {
    case Kind::kNumber:
      if (!std::isfinite(v.number)) return Value::Null();
      return Value::Number(v.number == 0 ? 0.0 : v.number);
    case Kind::kArray: {
      Value copy = Value::Array();
      copy.items->reserve(v.items->size());
      for (const Value& item : *v.items) {
        copy.items->push_back(item.kind == Kind::kUndefined ? Value::Null() : JsonCopy(item));
      }
      return copy;
    }
    case Kind::kObject: {
      Value copy = Value::Object();
      for (const Member& m : v.object->members) {
        if (m.value.kind != Kind::kUndefined) copy.object->Append(m.name) = JsonCopy(m.value);
      }
      return copy;
    }
    default:
      return Clone(v);
  }
}

// ---------------------------------------------------------------------------------------------
// UTF-8.

// The length (1-4) of the well-formed UTF-8 sequence at p and its code point in cp; 0 when the bytes
// there are not well-formed (overlong forms, surrogates and values beyond U+10FFFF are not).
int DecodeUtf8(const char* p, const char* end, char32_t& cp) {
  const auto* s = reinterpret_cast<const unsigned char*>(p);
  const std::size_t avail = static_cast<std::size_t>(end - p);
  const unsigned char c = s[0];
  if (c < 0x80) {
    cp = c;
    return 1;
  }
  auto cont = [&](std::size_t i) { return i < avail && (s[i] & 0xC0) == 0x80; };
  if (c >= 0xC2 && c <= 0xDF) {
    if (!cont(1)) return 0;
    cp = (char32_t(c & 0x1F) << 6) | (s[1] & 0x3F);
    return 2;
  }
  if (c >= 0xE0 && c <= 0xEF) {
    if (!cont(1) || !cont(2)) return 0;
    cp = (char32_t(c & 0x0F) << 12) | (char32_t(s[1] & 0x3F) << 6) | (s[2] & 0x3F);
    if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return 3;
  }
  if (c >= 0xF0 && c <= 0xF4) {
    if (!cont(1) || !cont(2) || !cont(3)) return 0;
    cp = (char32_t(c & 0x07) << 18) | (char32_t(s[1] & 0x3F) << 12) | (char32_t(s[2] & 0x3F) << 6) |
         (s[3] & 0x3F);
    if (cp < 0x10000 || cp > 0x10FFFF) return 0;
    return 4;
  }
  return 0;
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

constexpr char32_t kReplacementChar = 0xFFFD;

bool IsLineTerminator(char32_t cp) {
  return cp == '\n' || cp == '\r' || cp == 0x2028 || cp == 0x2029;
}

// JavaScript white space (ES5 WhiteSpace: TAB VT FF SP NBSP BOM and the Zs spaces).
bool IsBlank(char32_t cp) {
  return cp == ' ' || cp == '\t' || cp == 0x0B || cp == 0x0C || cp == 0xA0 || cp == 0x1680 ||
         (cp >= 0x2000 && cp <= 0x200A) || cp == 0x202F || cp == 0x205F || cp == 0x3000 || cp == 0xFEFF;
}

// Length in UTF-16 code units, as JavaScript counts a text.
std::size_t Utf16Length(std::string_view text) {
  std::size_t units = 0;
  for (unsigned char c : text) {
    if ((c & 0xC0) != 0x80) units += (c >= 0xF0) ? 2 : 1;
  }
  return units;
}

// The character at a UTF-16 position ("abc"[1]); half of a surrogate pair gives U+FFFD.
bool Utf16CharAt(std::string_view text, std::size_t index, std::string& out) {
  std::size_t unit = 0;
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    char32_t cp;
    int n = DecodeUtf8(p, end, cp);
    if (n == 0) {
      n = 1;
      cp = kReplacementChar;
    }
    const std::size_t width = cp >= 0x10000 ? 2 : 1;
    if (index < unit + width) {
      out.clear();
      AppendUtf8(out, width == 2 ? kReplacementChar : cp);
      return true;
    }
    unit += width;
    p += n;
  }
  return false;
}

// ---------------------------------------------------------------------------------------------
// Numbers as JavaScript writes them (Number.prototype.toString with radix 10).

constexpr std::size_t kNumberTextSize = 32;  // "-1.7976931348623157e+308" is the longest

// Writes the number text into buf and returns its length.
std::size_t FormatNumber(double value, char* buf) {
  char* out = buf;
  auto put = [&out](std::string_view piece) {
    std::memcpy(out, piece.data(), piece.size());
    out += piece.size();
  };
  if (std::isnan(value)) {
    put("NaN");
  } else if (std::isinf(value)) {
    put(value < 0 ? "-Infinity" : "Infinity");
  } else if (value == 0) {
    put("0");
  } else {
    // Shortest round-trip digits from the scientific form "-d.ddde+xx".
    char sci[kNumberTextSize];
    const auto result = std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific);
    const char* p = sci;
    if (*p == '-') {
      *out++ = '-';
      ++p;
    }
    char digits[kNumberTextSize];
    int k = 0;
    for (; *p != 'e'; ++p) {
      if (*p != '.') digits[k++] = *p;
    }
    int exponent = 0;
    std::from_chars(p + (p[1] == '+' ? 2 : 1), result.ptr, exponent);
    const int n = exponent + 1;  // position of the decimal point relative to the digits
    const std::string_view all(digits, static_cast<std::size_t>(k));
    if (k <= n && n <= 21) {
      put(all);
      for (int i = k; i < n; ++i) *out++ = '0';
    } else if (0 < n && n <= 21) {
      put(all.substr(0, static_cast<std::size_t>(n)));
      *out++ = '.';
      put(all.substr(static_cast<std::size_t>(n)));
    } else if (-6 < n && n <= 0) {
      put("0.");
      for (int i = n; i < 0; ++i) *out++ = '0';
      put(all);
    } else {
      *out++ = digits[0];
      if (k > 1) {
        *out++ = '.';
        put(all.substr(1));
      }
      *out++ = 'e';
      *out++ = n - 1 >= 0 ? '+' : '-';
      out = std::to_chars(out, buf + kNumberTextSize, std::abs(n - 1)).ptr;
    }
  }
  return static_cast<std::size_t>(out - buf);
}

void AppendNumber(std::string& out, double value) {
  char buf[kNumberTextSize];
  out.append(buf, FormatNumber(value, buf));
}

// ---------------------------------------------------------------------------------------------
// Serialisation by json2's rules.

// Collects output in a fixed buffer and hands it to the string in large pieces.
class JsonWriter {
 public:
  explicit JsonWriter(std::string& out) : out_(out) {}
  JsonWriter(const JsonWriter&) = delete;
  JsonWriter& operator=(const JsonWriter&) = delete;
  ~JsonWriter() { Flush(); }

  void Put(char c) {
    if (used_ == kSize) Flush();
    buffer_[used_++] = c;
  }
  void Put(const char* p, std::size_t n) {
    if (n > kSize - used_) {
      Flush();
      if (n > kSize) {
        out_.append(p, n);
        return;
      }
    }
    std::memcpy(buffer_ + used_, p, n);
    used_ += n;
  }
  void Put(std::string_view text) { Put(text.data(), text.size()); }
  void Flush() {
    out_.append(buffer_, used_);
    used_ = 0;
  }

 private:
  static constexpr std::size_t kSize = 8192;
  std::string& out_;
  std::size_t used_ = 0;
  char buffer_[kSize];
};

// Characters json2's quote() escapes; the ASCII ones in this table.
constexpr bool AsciiNeedsEscape(unsigned char c) {
  return c < 0x20 || c == '"' || c == '\\' || c == 0x7F;
}

bool NeedsEscape(char32_t cp) {
  if (cp < 0x80) return AsciiNeedsEscape(static_cast<unsigned char>(cp));
  if (cp <= 0x9F || cp == 0xAD || (cp >= 0x600 && cp <= 0x604) || cp == 0x70F) return true;
  if (cp < 0x17B4) return false;
  return cp == 0x17B4 || cp == 0x17B5 || (cp >= 0x200C && cp <= 0x200F) || (cp >= 0x2028 && cp <= 0x202F) ||
         (cp >= 0x2060 && cp <= 0x206F) || cp == 0xFEFF || (cp >= 0xFFF0 && cp <= 0xFFFF);
}

void PutEscape(JsonWriter& out, char32_t cp) {
  static constexpr std::pair<char32_t, std::string_view> kShortForms[] = {
      {'\b', "\\b"}, {'\t', "\\t"}, {'\n', "\\n"}, {'\f', "\\f"},
      {'\r', "\\r"}, {'"', "\\\""}, {'\\', "\\\\"}};
  for (const auto& [c, form] : kShortForms) {
    if (c == cp) {
      out.Put(form);
      return;
    }
  }
  static constexpr char kHex[] = "0123456789abcdef";
  const char escape[6] = {
      '\\', 'u', kHex[(cp >> 12) & 0xF], kHex[(cp >> 8) & 0xF], kHex[(cp >> 4) & 0xF], kHex[cp & 0xF]};
  out.Put(escape, 6);
}

bool IsContinuation(unsigned char c) {
  return (c & 0xC0) == 0x80;
}

void PutQuoted(JsonWriter& out, std::string_view text) {
  out.Put('"');
  const char* p = text.data();
  const char* end = p + text.size();
  const char* run = p;
  while (p < end) {
    const auto c = static_cast<unsigned char>(*p);
    if (c < 0x80) {
      if (AsciiNeedsEscape(c)) {
        out.Put(run, static_cast<std::size_t>(p - run));
        PutEscape(out, c);
        run = ++p;
      } else {
        ++p;
      }
      continue;
    }
    // U+3000-U+CFFF (CJK among them) is never escaped: check the form only.
    if (c >= 0xE3 && c <= 0xEC && end - p >= 3 && IsContinuation(p[1]) && IsContinuation(p[2])) {
      p += 3;
      continue;
    }
    char32_t cp;
    const int n = DecodeUtf8(p, end, cp);
    if (n == 0 || NeedsEscape(cp)) {
      out.Put(run, static_cast<std::size_t>(p - run));
      PutEscape(out, n == 0 ? kReplacementChar : cp);
      p += n == 0 ? 1 : n;
      run = p;
    } else {
      p += n;
    }
  }
  out.Put(run, static_cast<std::size_t>(p - run));
  out.Put('"');
}

// Writes JSON.stringify(v); false (and nothing written) when v is undefined.
bool PutJson(JsonWriter& out, const Value& v) {
  switch (v.kind) {
    case Kind::kUndefined:
      return false;
    case Kind::kNull:
      out.Put("null");
      return true;
    case Kind::kFalse:
      out.Put("false");
      return true;
    case Kind::kTrue:
      out.Put("true");
      return true;
    case Kind::kNumber:
      if (std::isfinite(v.number)) {
        char buf[kNumberTextSize];
        out.Put(buf, FormatNumber(v.number, buf));
      } else {
        out.Put("null");
      }
      return true;
    case Kind::kString:
      PutQuoted(out, v.text);
      return true;
    case Kind::kArray: {
      out.Put('[');
      bool first = true;
      for (const Value& item : *v.items) {
        if (!first) out.Put(',');
        first = false;
        if (!PutJson(out, item)) out.Put("null");
      }
      out.Put(']');
      return true;
    }
    case Kind::kObject: {
      out.Put('{');
      bool first = true;
      for (const Member& m : v.object->members) {
        if (m.value.kind == Kind::kUndefined) continue;
        if (!first) out.Put(',');
        first = false;
        PutQuoted(out, m.name);
        out.Put(':');
        PutJson(out, m.value);
      }
      out.Put('}');
      return true;
    }
  }
  return false;
}

// About the length of the JSON text (exact for texts without escapes and for short numbers), so
// that a large reply is written into one allocation.
std::size_t EstimateJsonSize(const Value& v) {
  switch (v.kind) {
    case Kind::kString:
      return v.text.size() + 2;
    case Kind::kNumber:
      return 8;
    case Kind::kArray: {
      std::size_t size = 2;
      for (const Value& item : *v.items) size += EstimateJsonSize(item) + 1;
      return size;
    }
    case Kind::kObject: {
      std::size_t size = 2;
      for (const Member& m : v.object->members) size += m.name.size() + 4 + EstimateJsonSize(m.value);
      return size;
    }
    default:
      return 5;
  }
}

std::string ToJsonText(const Value& v) {
  std::string out;
  if (v.kind == Kind::kArray || v.kind == Kind::kObject) out.reserve(EstimateJsonSize(v));
  JsonWriter writer(out);
  PutJson(writer, v);
  writer.Flush();
  return out;
}

// ---------------------------------------------------------------------------------------------
// Lexical pieces shared by the literal reader and the path reader.

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The end of the identifier character at p, or p when there is none. Non-ASCII characters other than
// blanks and line terminators count as letters.
const char* IdentifierCharEnd(const char* p, const char* end, bool first) {
  if (p >= end) return p;
  const char c = *p;
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$') return p + 1;
  if (IsDigit(c)) return first ? p : p + 1;
  if (static_cast<unsigned char>(c) < 0x80) return p;
  char32_t cp;
  const int n = DecodeUtf8(p, end, cp);
  if (n == 0 || IsBlank(cp) || IsLineTerminator(cp)) return p;
  return p + n;
}

bool IsAsciiNamePart(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$';
}

// The end of the identifier that starts at p, or p when none starts there.
const char* ScanIdentifier(const char* p, const char* end) {
  if (p < end && IsAsciiNamePart(*p) && !IsDigit(*p)) {  // the usual ASCII name
    const char* q = p + 1;
    while (q < end && IsAsciiNamePart(*q)) ++q;
    if (q == end || static_cast<unsigned char>(*q) < 0x80) return q;
  }
  const char* q = IdentifierCharEnd(p, end, true);
  if (q == p) return p;
  for (const char* next; (next = IdentifierCharEnd(q, end, false)) != q;) q = next;
  return q;
}

// Converts a decimal literal that std::from_chars finds out of range: Infinity or 0.
double OutOfRangeDecimal(const char* p, const char* end) {
  long long int_digits = 0;
  long long frac_zeros = 0;
  bool seen_nonzero = false;
  bool in_fraction = false;
  long long exponent = 0;
  for (; p < end; ++p) {
    if (*p == '.') {
      in_fraction = true;
    } else if (*p == 'e' || *p == 'E') {
      ++p;
      const bool negative = p < end && *p == '-';
      if (p < end && (*p == '-' || *p == '+')) ++p;
      for (; p < end && IsDigit(*p); ++p) exponent = std::min(exponent * 10 + (*p - '0'), 1LL << 40);
      if (negative) exponent = -exponent;
      break;
    } else if (!in_fraction) {
      if (seen_nonzero || *p != '0') {
        seen_nonzero = true;
        ++int_digits;
      }
    } else if (!seen_nonzero) {
      if (*p == '0') {
        ++frac_zeros;
      } else {
        seen_nonzero = true;
      }
    }
  }
  const long long magnitude = (int_digits > 0 ? int_digits - 1 : -(frac_zeros + 1)) + exponent;
  return magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
}

// The end of a StrUnsignedDecimalLiteral body (digits, fraction, exponent) at p, or nullptr.
const char* ScanDecimal(const char* p, const char* end) {
  const char* start = p;
  while (p < end && IsDigit(*p)) ++p;
  bool digits = p != start;
  if (p < end && *p == '.') {
    const char* frac = ++p;
    while (p < end && IsDigit(*p)) ++p;
    digits = digits || p != frac;
  }
  if (!digits) return nullptr;
  if (p < end && (*p == 'e' || *p == 'E')) {
    ++p;
    if (p < end && (*p == '+' || *p == '-')) ++p;
    const char* exp = p;
    while (p < end && IsDigit(*p)) ++p;
    if (p == exp) return nullptr;
  }
  return p;
}

double DecimalValue(const char* p, const char* end) {
  double value = 0;
  const auto r = std::from_chars(p, end, value);
  if (r.ec == std::errc::result_out_of_range) return OutOfRangeDecimal(p, end);
  return value;
}

// A JavaScript numeric literal without sign at p: decimal, hexadecimal or legacy octal. Returns its
// end, or nullptr when none is there or a letter or digit follows it directly ("3in", "0x").
const char* ReadNumberLiteral(const char* p, const char* end, double& value) {
  const char* q = nullptr;
  if (p + 1 < end && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    q = p + 2;
    value = 0;
    while (q < end && HexValue(*q) >= 0) value = value * 16 + HexValue(*q++);
    if (q == p + 2) return nullptr;
  } else if (p + 1 < end && p[0] == '0' && IsDigit(p[1])) {
    q = p + 1;
    bool octal = true;
    for (; q < end && IsDigit(*q); ++q) {
      if (*q >= '8') octal = false;
    }
    if (octal) {
      value = 0;
      for (const char* d = p + 1; d < q; ++d) value = value * 8 + (*d - '0');
    } else {
      q = ScanDecimal(p, end);
      if (q == nullptr) return nullptr;  // "08e"
      value = DecimalValue(p, q);
    }
  } else {
    q = ScanDecimal(p, end);
    if (q == nullptr) return nullptr;
    value = DecimalValue(p, q);
  }
  if (IdentifierCharEnd(q, end, false) != q) return nullptr;
  return q;
}

// Reads an escape sequence after its backslash (JScript's rules, see the top of the file).
bool ReadEscape(const char*& p, const char* end, std::string& out) {
  if (p >= end) return false;
  const char c = *p++;
  switch (c) {
    case 'n':
      out += '\n';
      return true;
    case 't':
      out += '\t';
      return true;
    case 'r':
      out += '\r';
      return true;
    case 'b':
      out += '\b';
      return true;
    case 'f':
      out += '\f';
      return true;
    case '\n':
      return true;  // line continuation
    case '\r':
      if (p < end && *p == '\n') ++p;
      return true;
    case 'x': {
      if (end - p < 2 || HexValue(p[0]) < 0 || HexValue(p[1]) < 0) return false;
      AppendUtf8(out, static_cast<char32_t>(HexValue(p[0]) * 16 + HexValue(p[1])));
      p += 2;
      return true;
    }
    case 'u': {
      auto hex4 = [end](const char* at, char32_t& unit) {
        if (end - at < 4) return false;
        unit = 0;
        for (int i = 0; i < 4; ++i) {
          const int h = HexValue(at[i]);
          if (h < 0) return false;
          unit = unit * 16 + static_cast<char32_t>(h);
        }
        return true;
      };
      char32_t unit;
      if (!hex4(p, unit)) return false;
      p += 4;
      if (unit >= 0xD800 && unit <= 0xDBFF) {
        char32_t low;
        if (end - p >= 6 && p[0] == '\\' && p[1] == 'u' && hex4(p + 2, low) && low >= 0xDC00 &&
            low <= 0xDFFF) {
          p += 6;
          AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
          return true;
        }
        unit = kReplacementChar;
      } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
        unit = kReplacementChar;
      }
      AppendUtf8(out, unit);
      return true;
    }
    default:
      break;
  }
  if (c >= '0' && c <= '7') {
    // Legacy octal: up to three digits for \0-\377, two for \40-\77.
    unsigned value = static_cast<unsigned>(c - '0');
    const int max_more = c <= '3' ? 2 : 1;
    for (int i = 0; i < max_more && p < end && *p >= '0' && *p <= '7'; ++i) value = value * 8 + (*p++ - '0');
    AppendUtf8(out, value);
    return true;
  }
  if (static_cast<unsigned char>(c) >= 0x80) {
    char32_t cp;
    const int n = DecodeUtf8(p - 1, end, cp);
    if (n == 0) {
      AppendUtf8(out, kReplacementChar);
      return true;
    }
    p += n - 1;
    if (cp != 0x2028 && cp != 0x2029) AppendUtf8(out, cp);  // those two continue the line
    return true;
  }
  out += c;  // \' \" \\ \v and every other character stand for themselves
  return true;
}

// Reads the body of a string literal quoted with `quote`. With `closed` the body ends at the closing
// quote, which p then passes; without it the body is the whole rest of the input and an unescaped
// quote is an error (a value placed between single quotes). A line break is always an error.
bool ReadStringBody(const char*& p, const char* end, char quote, bool closed, std::string& out) {
  out.clear();
  const char* run = p;
  while (p < end) {
    const auto c = static_cast<unsigned char>(*p);
    if (c < 0x80) {
      if (c == static_cast<unsigned char>(quote)) {
        if (!closed) return false;
        out.append(run, p);
        ++p;
        return true;
      }
      if (c == '\\') {
        out.append(run, p);
        ++p;
        if (!ReadEscape(p, end, out)) return false;
        run = p;
        continue;
      }
      if (c == '\n' || c == '\r') return false;
      ++p;
      continue;
    }
    char32_t cp;
    const int n = DecodeUtf8(p, end, cp);
    if (n == 0) {
      out.append(run, p);
      AppendUtf8(out, kReplacementChar);
      run = ++p;
      continue;
    }
    if (cp == 0x2028 || cp == 0x2029) return false;
    p += n;
  }
  if (closed) return false;
  out.append(run, p);
  return true;
}

// True when the name is a canonical array index ("0", "17"; below 2^32 - 1), which it gives.
bool IsArrayIndex(std::string_view name, std::uint32_t& index) {
  if (name.empty() || name.size() > 10 || (name[0] == '0' && name.size() > 1)) return false;
  std::uint64_t value = 0;
  for (char c : name) {
    if (!IsDigit(c)) return false;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (value >= 0xFFFFFFFFull) return false;
  index = static_cast<std::uint32_t>(value);
  return true;
}

// ---------------------------------------------------------------------------------------------
// The literal reader: one JSON or JavaScript literal, as a JavaScript eval would take it.

class LiteralReader {
 public:
  LiteralReader(std::string_view text, int max_depth)
      : p_(text.data()), end_(text.data() + text.size()), max_depth_(max_depth) {}

  enum class Result { kValue, kEmpty, kRejected };

  // Reads the whole text as one literal; kEmpty when it holds only blanks and comments.
  Result ReadAll(Value& out) {
    if (!SkipBlanks()) return Result::kRejected;
    if (p_ == end_) return Result::kEmpty;
    if (!ReadValue(out, 0) || !SkipBlanks() || p_ != end_) return Result::kRejected;
    return Result::kValue;
  }

  // The deepest nesting of containers read (a scalar is 0, "[[1]]" is 2).
  int depth() const { return depth_; }

 private:
  // Skips blanks, line breaks and comments; false on an unterminated block comment.
  bool SkipBlanks() {
    while (p_ < end_) {
      const char c = *p_;
      if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == 0x0B || c == 0x0C) {
        ++p_;
      } else if (c == '/' && p_ + 1 < end_ && p_[1] == '/') {
        p_ += 2;
        while (p_ < end_) {
          char32_t cp;
          const int n = DecodeUtf8(p_, end_, cp);
          if (n != 0 && IsLineTerminator(cp)) break;
          p_ += n == 0 ? 1 : n;
        }
      } else if (c == '/' && p_ + 1 < end_ && p_[1] == '*') {
        const char* close = nullptr;
        for (const char* q = p_ + 2; q + 1 < end_; ++q) {
          if (q[0] == '*' && q[1] == '/') {
            close = q;
            break;
          }
        }
        if (close == nullptr) return false;
        p_ = close + 2;
      } else if (static_cast<unsigned char>(c) >= 0x80) {
        char32_t cp;
        const int n = DecodeUtf8(p_, end_, cp);
        if (n == 0 || !(IsBlank(cp) || IsLineTerminator(cp))) return true;
        p_ += n;
      } else {
        return true;
      }
    }
    return true;
  }

  bool Peek(char c) const { return p_ < end_ && *p_ == c; }

  // A value with optional parentheses and unary signs around it; `level` counts the containers
  // around the value.
  bool ReadValue(Value& out, int level) {
    int parens = 0;
    bool negate = false;
    bool signed_value = false;
    for (;;) {
      if (!SkipBlanks()) return false;
      if (Peek('(')) {
        if (++parens > max_depth_) return false;
        ++p_;
      } else if (Peek('-') || Peek('+')) {
        if (p_ + 1 < end_ && p_[1] == *p_) return false;  // "--" and "++" are no signs
        negate ^= *p_ == '-';
        signed_value = true;
        ++p_;
      } else {
        break;
      }
    }
    if (!ReadPrimary(out, level)) return false;
    if (signed_value) {
      if (out.kind != Kind::kNumber) return false;
      if (negate) out.number = -out.number;
    }
    for (; parens > 0; --parens) {
      if (!SkipBlanks() || !Peek(')')) return false;
      ++p_;
    }
    return true;
  }

  bool ReadPrimary(Value& out, int level) {
    if (p_ >= end_) return false;
    const char c = *p_;
    if (c == '{') return ReadObject(out, level + 1);
    if (c == '[') return ReadArray(out, level + 1);
    if (c == '"' || c == '\'') {
      ++p_;
      out = Value::String({});
      return ReadStringBody(p_, end_, c, true, out.text);
    }
    if (IsDigit(c) || c == '.') {
      double number;
      const char* q = ReadNumberLiteral(p_, end_, number);
      if (q == nullptr) return false;
      p_ = q;
      out = Value::Number(number);
      return true;
    }
    return ReadKeyword(out);
  }

  bool ReadKeyword(Value& out) {
    const char* q = ScanIdentifier(p_, end_);
    const std::string_view word(p_, static_cast<std::size_t>(q - p_));
    if (word == "true") {
      out = Value::Bool(true);
    } else if (word == "false") {
      out = Value::Bool(false);
    } else if (word == "null") {
      out = Value::Null();
    } else if (word == "undefined") {
      out = Value();
    } else if (word == "NaN") {
      out = Value::Number(std::numeric_limits<double>::quiet_NaN());
    } else if (word == "Infinity") {
      out = Value::Number(std::numeric_limits<double>::infinity());
    } else {
      return false;  // any other name is a variable the engine would not know
    }
    p_ = q;
    return true;
  }

  bool EnterContainer(int level) {
    if (level > max_depth_) return false;
    depth_ = std::max(depth_, level);
    ++p_;
    return true;
  }

  // A member name: an identifier, a string literal or a numeric literal (named by its number text).
  bool ReadMemberName(std::string& name) {
    if (p_ >= end_) return false;
    const char c = *p_;
    if (c == '"' || c == '\'') {
      ++p_;
      return ReadStringBody(p_, end_, c, true, name);
    }
    if (IsDigit(c) || c == '.') {
      double number;
      const char* q = ReadNumberLiteral(p_, end_, number);
      if (q == nullptr) return false;
      p_ = q;
      name.clear();
      AppendNumber(name, number);
      return true;
    }
    const char* q = ScanIdentifier(p_, end_);
    if (q == p_) return false;
    name.assign(p_, q);
    p_ = q;
    return true;
  }

  bool ReadObject(Value& out, int level) {
    if (!EnterContainer(level)) return false;
    out = Value::Object();
    ObjectBody& body = *out.object;
    std::string name;
    for (;;) {
      if (!SkipBlanks()) return false;
      if (Peek('}')) {
        ++p_;
        return true;
      }
      if (!ReadMemberName(name) || !SkipBlanks() || !Peek(':')) return false;
      ++p_;
      if (Value* existing = body.Find(name)) {
        // A repeated name keeps its place and takes the later value, as in JavaScript.
        Value later;
        if (!ReadValue(later, level)) return false;
        *existing = std::move(later);
      } else if (!ReadValue(body.Append(std::move(name)), level)) {
        return false;
      }
      if (!SkipBlanks()) return false;
      if (Peek(',')) {
        ++p_;
      } else if (!Peek('}')) {
        return false;
      }
    }
  }

  bool ReadArray(Value& out, int level) {
    if (!EnterContainer(level)) return false;
    out = Value::Array();
    std::vector<Value>& items = *out.items;
    for (;;) {
      if (!SkipBlanks()) return false;
      if (Peek(']')) {
        ++p_;
        return true;
      }
      if (Peek(',')) {  // an elision
        ++p_;
        items.emplace_back();
        continue;
      }
      items.emplace_back();
      if (!ReadValue(items.back(), level) || !SkipBlanks()) return false;
      if (Peek(',')) {
        ++p_;
      } else if (!Peek(']')) {
        return false;
      }
    }
  }

  const char* p_;
  const char* end_;
  int max_depth_;
  int depth_ = 0;
};

// A value given as a JavaScript expression (the JSON flag): one literal.
LiteralReader::Result ReadExpression(std::string_view text, Value& out, int& depth) {
  LiteralReader reader(text, kJsonMaxDepth);
  const auto result = reader.ReadAll(out);
  depth = reader.depth();
  return result;
}

// A value placed between single quotes without escaping (no JSON flag).
bool ReadQuotedText(std::string_view text, Value& out) {
  const char* p = text.data();
  out = Value::String({});
  return ReadStringBody(p, text.data() + text.size(), '\'', false, out.text);
}

// A value for SetText, PushValue, SetElement or SetRoot: by the flag, an expression or a quoted text.
// kEmpty only for an expression of blanks and comments.
LiteralReader::Result ReadOperand(std::string_view text, bool json, Value& out, int& depth) {
  depth = 0;
  if (json) return ReadExpression(text, out, depth);
  return ReadQuotedText(text, out) ? LiteralReader::Result::kValue : LiteralReader::Result::kRejected;
}

// ---------------------------------------------------------------------------------------------
// JavaScript conversions.

bool IsBlankOrLineTerminator(char32_t cp) {
  return IsBlank(cp) || IsLineTerminator(cp);
}

std::string_view TrimJsBlanks(std::string_view text) {
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    char32_t cp;
    const int n = DecodeUtf8(p, end, cp);
    if (n == 0 || !IsBlankOrLineTerminator(cp)) break;
    p += n;
  }
  // Trailing blanks: step back over UTF-8 characters.
  while (end > p) {
    const char* start = end - 1;
    while (start > p && (static_cast<unsigned char>(*start) & 0xC0) == 0x80 && end - start < 4) --start;
    char32_t cp;
    const int n = DecodeUtf8(start, end, cp);
    if (n == 0 || start + n != end || !IsBlankOrLineTerminator(cp)) break;
    end = start;
  }
  return {p, static_cast<std::size_t>(end - p)};
}

// JavaScript's ToNumber applied to a text; NaN when it does not read as a number.
double TextToNumber(std::string_view text) {
  const std::string_view t = TrimJsBlanks(text);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  if (t.empty()) return 0;
  const char* p = t.data();
  const char* end = p + t.size();
  if (end - p > 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    double value = 0;
    for (const char* q = p + 2; q < end; ++q) {
      if (HexValue(*q) < 0) return nan;
      value = value * 16 + HexValue(*q);
    }
    return value;
  }
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  double value;
  if (std::string_view(p, static_cast<std::size_t>(end - p)) == "Infinity") {
    value = std::numeric_limits<double>::infinity();
  } else {
    const char* q = ScanDecimal(p, end);
    if (q != end) return nan;
    value = DecimalValue(p, q);
  }
  return negative ? -value : value;
}

// JavaScript's ToString, used for array joins ([5] reads as the number 5).
void AppendJsText(std::string& out, const Value& v) {
  switch (v.kind) {
    case Kind::kUndefined:
      out += "undefined";
      return;
    case Kind::kNull:
      out += "null";
      return;
    case Kind::kFalse:
      out += "false";
      return;
    case Kind::kTrue:
      out += "true";
      return;
    case Kind::kNumber:
      AppendNumber(out, v.number);
      return;
    case Kind::kString:
      out += v.text;
      return;
    case Kind::kObject:
      out += "[object Object]";
      return;
    case Kind::kArray: {
      bool first = true;
      for (const Value& item : *v.items) {
        if (!first) out += ',';
        first = false;
        if (!item.IsNullish()) AppendJsText(out, item);
      }
      return;
    }
  }
}

double ToNumber(const Value& v) {
  switch (v.kind) {
    case Kind::kNumber:
      return v.number;
    case Kind::kString:
      return TextToNumber(v.text);
    case Kind::kNull:
    case Kind::kFalse:
      return 0;
    case Kind::kTrue:
      return 1;
    case Kind::kArray: {
      std::string joined;
      AppendJsText(joined, v);
      return TextToNumber(joined);
    }
    default:
      return std::numeric_limits<double>::quiet_NaN();
  }
}

// The text GetValue gives without the JSON flag.
std::string ValueText(const Value& v) {
  switch (v.kind) {
    case Kind::kUndefined:
    case Kind::kNull:
      return {};
    case Kind::kString:
      return v.text;
    case Kind::kArray:
    case Kind::kObject:
      return ToJsonText(v);
    default: {
      std::string out;
      AppendJsText(out, v);
      return out;
    }
  }
}

std::string ValueText(const Value& v, bool json) {
  return json ? ToJsonText(v) : ValueText(v);
}

// ---------------------------------------------------------------------------------------------
// Member paths: "name", "a.b", "data[0].ID", "[0]", "x['a b']".

struct Segment {
  std::string_view key;   // the property name, as JavaScript converts it to text
  bool is_index = false;  // the name is a canonical array index, held in `index`
  std::uint32_t index = 0;
};

class PathReader {
 public:
  explicit PathReader(std::string_view path) : p_(path.data()), end_(path.data() + path.size()) {}

  enum class Step { kSegment, kEnd, kInvalid };

  // The next segment. The key of a segment stays valid until the next call but one.
  Step Next(Segment& seg) {
    if (first_) {
      first_ = false;
      if (p_ == end_) return Step::kEnd;  // the empty path: the root itself
      SkipBlanks();
      if (p_ < end_ && *p_ == '[') return ReadBracket(seg);
      return ReadName(seg);
    }
    SkipBlanks();
    if (p_ == end_) return Step::kEnd;
    if (*p_ == '[') return ReadBracket(seg);
    if (*p_ != '.') return Step::kInvalid;
    ++p_;
    SkipBlanks();
    return ReadName(seg);
  }

 private:
  void SkipBlanks() {
    while (p_ < end_ && (*p_ == ' ' || *p_ == '\t')) ++p_;
  }

  Step ReadName(Segment& seg) {
    const char* q = ScanIdentifier(p_, end_);
    if (q == p_) return Step::kInvalid;
    seg.key = std::string_view(p_, static_cast<std::size_t>(q - p_));
    seg.is_index = false;
    p_ = q;
    return Step::kSegment;
  }

  Step ReadBracket(Segment& seg) {
    ++p_;
    SkipBlanks();
    if (p_ >= end_) return Step::kInvalid;
    std::string& buffer = buffers_[which_ ^= 1];
    const char c = *p_;
    if (c == '"' || c == '\'') {
      ++p_;
      if (!ReadStringBody(p_, end_, c, true, buffer)) return Step::kInvalid;
      seg.key = buffer;
    } else if (!ReadNumberKey(seg, buffer)) {
      return Step::kInvalid;
    }
    seg.is_index = IsArrayIndex(seg.key, seg.index);
    SkipBlanks();
    if (p_ >= end_ || *p_ != ']') return Step::kInvalid;
    ++p_;
    return Step::kSegment;
  }

  // A number in brackets names the property that is its number text ([1.50] is "1.5", [-1] "-1").
  bool ReadNumberKey(Segment& seg, std::string& buffer) {
    const char* start = p_;
    while (p_ < end_ && IsDigit(*p_)) ++p_;
    const std::size_t count = static_cast<std::size_t>(p_ - start);
    if (count > 0 && count <= 15 && (count == 1 || *start != '0') &&
        IdentifierCharEnd(p_, end_, false) == p_ && (p_ == end_ || *p_ != '.')) {
      seg.key = std::string_view(start, count);  // plain decimal digits: the key as written
      return true;
    }
    p_ = start;
    bool negative = false;
    while (p_ < end_ && (*p_ == '-' || *p_ == '+')) {
      negative ^= *p_++ == '-';
      SkipBlanks();
    }
    double number;
    const char* q = p_ < end_ ? ReadNumberLiteral(p_, end_, number) : nullptr;
    if (q == nullptr) return false;
    p_ = q;
    buffer.clear();
    AppendNumber(buffer, negative ? -number : number);
    seg.key = buffer;
    return true;
  }

  const char* p_;
  const char* end_;
  bool first_ = true;
  std::string buffers_[2];
  int which_ = 0;
};

constexpr std::string_view kLength = "length";

// Reads a property of a value that is not null or undefined. Values made up on the way (a length, a
// character of a text) go into `scratch`; `v` may itself be the scratch.
const Value* Child(const Value& v, const Segment& seg, Value& scratch) {
  switch (v.kind) {
    case Kind::kObject: {
      const Value* found = v.object->Find(seg.key);
      return found != nullptr ? found : &kUndefinedValue;
    }
    case Kind::kArray:
      if (seg.is_index) return seg.index < v.items->size() ? &(*v.items)[seg.index] : &kUndefinedValue;
      if (seg.key == kLength) {
        scratch = Value::Number(static_cast<double>(v.items->size()));
        return &scratch;
      }
      return &kUndefinedValue;
    case Kind::kString:
      if (seg.is_index) {
        std::string ch;
        if (!Utf16CharAt(v.text, seg.index, ch)) return &kUndefinedValue;
        scratch = Value::String(std::move(ch));
        return &scratch;
      }
      if (seg.key == kLength) {
        const double length = static_cast<double>(Utf16Length(v.text));
        scratch = Value::Number(length);
        return &scratch;
      }
      return &kUndefinedValue;
    default:
      return &kUndefinedValue;
  }
}

// The value that a path reads, or nullptr when the script would fail (a path that is no member
// access, or a member read from null or undefined).
class PathValue {
 public:
  PathValue(const Value& root, std::string_view path) : reader_(path) {
    const Value* current = &root;
    Segment seg;
    for (;;) {
      switch (reader_.Next(seg)) {
        case PathReader::Step::kInvalid:
          return;
        case PathReader::Step::kEnd:
          value_ = current;
          return;
        case PathReader::Step::kSegment:
          break;
      }
      if (current->IsNullish()) return;
      current = Child(*current, seg, scratch_);
    }
  }
  PathValue(const PathValue&) = delete;
  PathValue& operator=(const PathValue&) = delete;

  const Value* get() const { return value_; }

 private:
  PathReader reader_;
  Value scratch_;
  const Value* value_ = nullptr;
};

// The target of an assignment: the object or array that holds the last member of a non-empty path,
// and that member. Found() is false when the script would fail before assigning.
class PathTarget {
 public:
  PathTarget(Value& root, std::string_view path) : reader_(path) {
    Value* current = &root;
    if (reader_.Next(last_) != PathReader::Step::kSegment) return;
    depth_ = 1;
    for (;;) {
      Segment next;
      switch (reader_.Next(next)) {
        case PathReader::Step::kInvalid:
          return;
        case PathReader::Step::kEnd:
          if (!current->IsNullish()) base_ = current;
          return;
        case PathReader::Step::kSegment:
          break;
      }
      if (current->IsNullish()) return;
      // Child never changes the tree; a made-up value (scratch) is only ever a text or number, on
      // which assignments do nothing.
      current = const_cast<Value*>(Child(*current, last_, scratch_));
      last_ = next;
      ++depth_;
    }
  }
  PathTarget(const PathTarget&) = delete;
  PathTarget& operator=(const PathTarget&) = delete;

  bool Found() const { return base_ != nullptr; }
  Value& base() const { return *base_; }
  const Segment& member() const { return last_; }
  // The number of containers around the member.
  int depth() const { return depth_; }

 private:
  PathReader reader_;
  Value scratch_;
  Value* base_ = nullptr;
  Segment last_;
  int depth_ = 0;
};

bool GrowArray(std::vector<Value>& items, std::size_t size) {
  if (size <= items.size()) return true;
  if (size - items.size() > kMaxArrayGrowth) return false;
  items.resize(size);
  return true;
}

// The member's place in an object or array, created when missing; nullptr when it cannot hold a
// value (a primitive's property, an array's length or other named property).
Value* MemberSlot(Value& base, const Segment& seg) {
  if (base.kind == Kind::kObject) return &base.object->FindOrAppend(seg.key);
  if (base.kind == Kind::kArray && seg.is_index) {
    if (!GrowArray(*base.items, static_cast<std::size_t>(seg.index) + 1)) return nullptr;
    return &(*base.items)[seg.index];
  }
  return nullptr;
}

// base[member] = value with JavaScript's outcome: on a text, number or boolean nothing happens.
void Assign(Value& base, const Segment& seg, Value&& value) {
  if (base.kind == Kind::kArray && !seg.is_index) {
    if (seg.key != kLength) return;
    const double length = ToNumber(value);
    if (!(length >= 0 && length <= 4294967295.0 && length == std::floor(length))) return;
    const auto size = static_cast<std::size_t>(length);
    if (size < base.items->size()) {
      base.items->resize(size);
    } else {
      GrowArray(*base.items, size);
    }
    return;
  }
  if (Value* slot = MemberSlot(base, seg)) *slot = std::move(value);
}

// Assigns to the member that a key names, when the script would succeed.
void AssignPath(Value& root, std::string_view key, Value&& value, int value_depth) {
  PathTarget target(root, key);
  if (!target.Found() || target.depth() + value_depth > kJsonMaxDepth) return;
  Assign(target.base(), target.member(), std::move(value));
}

// The segment of an element number: X[index].
Segment IndexSegment(int index, std::string& buffer) {
  Segment seg;
  buffer = std::to_string(index);
  seg.key = buffer;
  seg.is_index = IsArrayIndex(seg.key, seg.index);
  return seg;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// JsonObject.

class JsonObject::State {
 public:
  State() : root(Value::Object()) {}
  explicit State(Value value) : root(std::move(value)) {}
  Value root;
};

std::string JsonQuote(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  JsonWriter writer(out);
  PutQuoted(writer, text);
  writer.Flush();
  return out;
}

std::string JsonNumberText(double value) {
  std::string out;
  AppendNumber(out, value);
  return out;
}

JsonObject::JsonObject() : state_(std::make_shared<State>()) {}
JsonObject::JsonObject(std::shared_ptr<State> state) : state_(std::move(state)) {}
JsonObject::~JsonObject() = default;

void JsonObject::Init() {
  state_ = std::make_shared<State>();
}
void JsonObject::Release() {
  state_.reset();
}

bool JsonObject::Parse(std::string_view text) {
  if (!state_) return false;
  Value value;
  LiteralReader reader(text, kJsonMaxDepth);
  switch (reader.ReadAll(value)) {
    case LiteralReader::Result::kValue:
      state_->root = std::move(value);
      break;
    case LiteralReader::Result::kEmpty:
      state_->root = Value();
      break;  // eval() gives undefined
    case LiteralReader::Result::kRejected:
      state_->root = Value::Null();
      break;
  }
  return !state_->root.IsNullish();
}

std::string JsonObject::ToJson() const {
  return state_ ? ToJsonText(state_->root) : std::string();
}

void JsonObject::SetText(std::string_view key, std::string_view text) {
  Value value;
  if (!state_ || !ReadQuotedText(text, value)) return;
  AssignPath(state_->root, key, std::move(value), 0);
}

void JsonObject::SetJson(std::string_view key, std::string_view json) {
  if (!state_) return;
  Value value;
  int depth = 0;
  if (ReadExpression(json, value, depth) == LiteralReader::Result::kRejected) return;
  AssignPath(state_->root, key, std::move(value), depth);  // an empty text assigns undefined
}

void JsonObject::SetNumber(std::string_view key, double number) {
  if (state_) AssignPath(state_->root, key, Value::Number(number), 0);
}

double JsonObject::GetNumber(std::string_view key) const {
  if (!state_ || key.empty()) return 0;
  const PathValue found(state_->root, key);
  if (found.get() == nullptr) return 0;
  const double number = ToNumber(*found.get());
  return std::isnan(number) ? 0 : number;
}

std::string JsonObject::GetMemberJson(std::string_view key) const {
  if (key.empty()) return {};
  return GetValue(key, true);
}

std::string JsonObject::GetValue(std::string_view path, bool json) const {
  if (!state_) return {};
  const PathValue found(state_->root, path);
  return found.get() != nullptr ? ValueText(*found.get(), json) : std::string();
}

std::string JsonObject::GetPathJson(std::string_view path) const {
  return GetValue(path, true);
}

int JsonObject::GetArrayLength(std::string_view path) const {
  if (!state_) return 0;
  const PathValue found(state_->root, path);
  if (found.get() == nullptr || found.get()->IsNullish()) return 0;
  Value scratch;
  Segment length;
  length.key = kLength;
  const double number = std::trunc(ToNumber(*Child(*found.get(), length, scratch)));
  if (std::isnan(number)) return 0;
  return static_cast<int>(
      std::clamp(number, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
}

void JsonObject::PushValue(std::string_view value, std::string_view path, bool json) {
  if (!state_) return;
  Value item;
  int item_depth = 0;
  const auto read = ReadOperand(value, json, item, item_depth);
  if (read == LiteralReader::Result::kRejected) return;
  const bool push_nothing = read == LiteralReader::Result::kEmpty;  // X.push() appends nothing

  Value* array = &state_->root;
  int depth = 0;
  std::optional<PathTarget> target;
  if (!path.empty()) {
    target.emplace(state_->root, path);
    if (!target->Found()) return;
    depth = target->depth();
  }
  if (depth + 1 + (push_nothing ? 0 : item_depth) > kJsonMaxDepth) return;
  if (target) {
    array = MemberSlot(target->base(), target->member());
    if (array == nullptr) return;
  }
  if (array->kind != Kind::kArray) *array = Value::Array();
  if (!push_nothing) array->items->push_back(std::move(item));
}

JsonObject JsonObject::GetElementObject(int index, std::string_view path) const {
  auto state = std::make_shared<State>(Value());
  if (!state_) return JsonObject(std::move(state));
  const PathValue found(state_->root, path);
  if (found.get() != nullptr && !found.get()->IsNullish()) {
    std::string buffer;
    Value scratch;
    state->root = JsonCopy(*Child(*found.get(), IndexSegment(index, buffer), scratch));
  }
  return JsonObject(std::move(state));
}

std::string JsonObject::GetElement(int index, std::string_view path, bool json) const {
  if (!state_) return {};
  const PathValue found(state_->root, path);
  if (found.get() == nullptr || found.get()->IsNullish()) return {};
  std::string buffer;
  Value scratch;
  return ValueText(*Child(*found.get(), IndexSegment(index, buffer), scratch), json);
}

void JsonObject::SetElement(int index, std::string_view value, bool json) {
  if (!state_ || state_->root.IsNullish()) return;
  Value item;
  int depth = 0;
  // "N[i]=" followed by nothing is a syntax error, so an empty expression fails here.
  if (ReadOperand(value, json, item, depth) != LiteralReader::Result::kValue) return;
  if (1 + depth > kJsonMaxDepth) return;
  std::string buffer;
  Assign(state_->root, IndexSegment(index, buffer), std::move(item));
}

void JsonObject::RemoveElement(int index) {
  if (!state_ || state_->root.kind != Kind::kArray) return;
  std::vector<Value>& items = *state_->root.items;
  const auto size = static_cast<long long>(items.size());
  const long long start = index < 0 ? std::max(size + index, 0LL) : std::min<long long>(index, size);
  if (start < size) items.erase(items.begin() + start);
}

void JsonObject::ResetRoot(int type) {
  if (!state_) return;
  if (type == kJsonTypeNothing || type == kJsonTypeObject) {
    state_->root = Value::Object();
  } else if (type == kJsonTypeArray) {
    state_->root = Value::Array();
  }
}

void JsonObject::SetRoot(std::string_view value, bool json) {
  if (!state_) return;
  Value root;
  int depth = 0;
  if (ReadOperand(value, json, root, depth) != LiteralReader::Result::kValue) return;
  state_->root = std::move(root);
}

bool JsonObject::HasMember(std::string_view key) const {
  if (!state_ || key.empty()) return false;
  const PathValue found(state_->root, key);
  return found.get() != nullptr && !found.get()->IsNullish();
}

std::vector<std::string> JsonObject::GetMemberNames(std::string_view path) const {
  std::vector<std::string> names;
  if (!state_) return names;
  const PathValue found(state_->root, path);
  if (found.get() == nullptr) return names;
  const Value& v = *found.get();
  if (v.kind == Kind::kArray) {
    names.reserve(v.items->size());
    for (std::size_t i = 0; i < v.items->size(); ++i) names.push_back(std::to_string(i));
  } else if (v.kind == Kind::kObject) {
    names.reserve(v.object->members.size());
    for (const Member& m : v.object->members) {
      // The engine joined the names with commas and split the text again.
      std::string_view rest = m.name;
      for (std::size_t comma; (comma = rest.find(',')) != std::string_view::npos;
           rest.remove_prefix(comma + 1)) {
        names.emplace_back(rest.substr(0, comma));
      }
      names.emplace_back(rest);
    }
  }
  return names;
}

int JsonObject::GetValueType(std::string_view path) const {
  if (!state_) return kJsonTypeNothing;
  const PathValue found(state_->root, path);
  if (found.get() == nullptr) return kJsonTypeNothing;
  switch (found.get()->kind) {
    case Kind::kUndefined:
    case Kind::kNull:
      return kJsonTypeNothing;
    case Kind::kString:
      return kJsonTypeText;
    case Kind::kNumber:
      return kJsonTypeNumber;
    case Kind::kArray:
      return kJsonTypeArray;
    default:
      return kJsonTypeObject;
  }
}

void JsonObject::Clear() {
  if (state_) state_->root = Value::Object();
}

void InitJsonObject(JsonObject& object) {
  object.Init();
}

}  // namespace vz
