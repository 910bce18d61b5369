// The three query verbs of SqlHandler. Their data is composed as JSON text directly (the form the
// reply's JSON writer would give it), so a result is not parsed again on its way out.
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/base64.h"
#include "common/json_object.h"
#include "common/row.h"
#include "common/text.h"
#include "server/mysql/client_statements.h"
#include "server/mysql/mysql_connection.h"
#include "server/request/reply.h"
#include "server/request/reply_memory.h"
#include "server/request/sql_handler.h"

namespace vz {
namespace {

constexpr std::string_view kSeparator = "‥";

// ASCII letters in either case; the bytes of other characters as they are.
bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// Columns whose values the clients store escaped for their own script readers.
bool IsEscapedColumn(std::string_view name) {
  return name == "BZ" || name == "SZ" || name == "BBWB";
}

// Line breaks become the two characters backslash and "n". With `pair_as_one` a CR LF pair gives one
// such pair; otherwise the CR and the LF each give one.
std::string LineBreaksAsBackslashN(std::string_view value, bool pair_as_one) {
  std::string out;
  out.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    if (c != '\r' && c != '\n') {
      out.push_back(c);
      continue;
    }
    if (pair_as_one && c == '\r' && i + 1 < value.size() && value[i + 1] == '\n') ++i;
    out += "\\n";
  }
  return out;
}

constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
constexpr std::uint64_t kHighs = 0x8080808080808080ULL;

// For eight bytes read as one word (the first byte lowest): the high bit of each byte that is not
// printable ASCII other than the quote and the backslash, that is at or above 0x80, below 0x20, 0x7F,
// the quote or the backslash. Bits above the lowest set one may be set wrongly (a borrow runs on),
// the lowest set one is always right: zero for a plain word, else it marks the first byte that is
// not plain.
inline std::uint64_t NotPlainBytes(std::uint64_t word) {
  const auto zero_bytes = [](std::uint64_t v) { return (v - kOnes) & ~v & kHighs; };
  return (word & kHighs) | ((word - kOnes * 0x20) & kHighs) | zero_bytes(word ^ (kOnes * 0x7F)) |
         zero_bytes(word ^ (kOnes * '"')) | zero_bytes(word ^ (kOnes * '\\'));
}

// True for a text that JsonQuote writes unchanged between its quotes: printable ASCII other than
// the quote and the backslash, and characters U+3000 to U+CFFF (CJK text), which are never escaped.
// The text is read eight bytes at a time (the last bytes of a longer text as the eight that end it),
// and a word that is not all plain ASCII is passed up to its first other byte.
bool NeedsNoEscape(std::string_view value) {
  const auto* p = reinterpret_cast<const unsigned char*>(value.data());
  const std::size_t n = value.size();
  std::size_t i = 0;
  while (i < n) {
    if (n >= 8) {
      // Fewer than eight left: the eight that end the text, those before `i` checked already.
      const std::size_t at = n - i >= 8 ? i : n - 8;
      std::uint64_t word;
      std::memcpy(&word, p + at, sizeof word);
      const std::uint64_t checked = (i - at) * 8;  // below 64: `at` is more than i - 8
      const std::uint64_t others = NotPlainBytes(word) & (~std::uint64_t{0} << checked);
      if (others == 0) {
        i = at + 8;
        continue;
      }
      i = at + static_cast<std::size_t>(__builtin_ctzll(others)) / 8;
    }
    const unsigned char c = p[i];
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
      ++i;
    } else if (c >= 0xE3 && c <= 0xEC && n - i >= 3 && (p[i + 1] & 0xC0) == 0x80 &&
               (p[i + 2] & 0xC0) == 0x80) {
      i += 3;
    } else {
      return false;
    }
  }
  return true;
}

// Thrown by a reply that would grow beyond its claim; the verb answers the claim's refusal.
struct ReplyBeyondBound {};

// Writes a reply text through a cursor: the text is sized once for the expected answer, grows
// seldom, and is cut to what was written at the end; a select answer appends thousands of pieces.
// Each growth is held in the reply's claim first.
class ReplyWriter {
 public:
  ReplyWriter(std::string& out, std::size_t room, ReplyClaim* claim)
      : out_(out), used_(out.size()), claim_(claim) {
    if (claim_ != nullptr && !claim_->Hold(used_ + room)) throw ReplyBeyondBound{};
    out_.resize(used_ + room);
  }
  ~ReplyWriter() { out_.resize(used_); }
  ReplyWriter(const ReplyWriter&) = delete;
  ReplyWriter& operator=(const ReplyWriter&) = delete;

  void Append(std::string_view text) {
    char* at = Room(text.size());
    std::memcpy(at, text.data(), text.size());
  }
  void Append(char c) { *Room(1) = c; }
  // Room for `bytes` more bytes, counted as written.
  char* Room(std::size_t bytes) {
    char* at = Reserve(bytes);
    used_ += bytes;
    return at;
  }
  // Room for `bytes` more bytes, not counted until Advance says how many were written.
  char* Reserve(std::size_t bytes) {
    if (used_ + bytes > out_.size()) [[unlikely]]
      Grow(bytes);
    return out_.data() + used_;
  }
  void Advance(std::size_t bytes) { used_ += bytes; }

 private:
  // Out of the row loop, which seldom needs it.
  // The room doubles, but stops at the reply's bound while what is needed fits in it. While the text
  // moves, its old room is held beside the new one; the writer zeroes its room, so all of it is memory.
  [[gnu::noinline]] void Grow(std::size_t bytes) {
    std::size_t size = std::max(out_.size() * 2, used_ + bytes);
    if (claim_ != nullptr) {
      const std::size_t bound = claim_->bound();
      if (bound > 0 && size > bound && used_ + bytes <= bound) size = bound;
      if (!claim_->Hold(size, out_.size())) throw ReplyBeyondBound{};
    }
    out_.resize(size);
    if (claim_ != nullptr) claim_->Keep(size);
  }

  std::string& out_;
  std::size_t used_;
  ReplyClaim* claim_;
};

// Appends the value as a JSON string, exactly as JsonQuote writes it; most values are copied
// straight into the answer without a temporary.
void AppendJsonString(std::string& out, std::string_view value) {
  if (!NeedsNoEscape(value)) {
    out += JsonQuote(value);
    return;
  }
  out += '"';
  out += value;
  out += '"';
}

// What a `select` row writes before a member's value: the comma or brace before it, the quoted
// name, the colon and the opening quote. A short one is kept zero-padded to a fixed width, so that
// it is copied as one block of constant size.
class MemberPrefix {
 public:
  static constexpr std::size_t kBlock = 16;

  explicit MemberPrefix(std::string text) : text_(std::move(text)) {
    if (text_.size() <= kBlock) std::memcpy(block_.data(), text_.data(), text_.size());
  }
  std::string_view text() const { return text_; }
  std::size_t size() const { return text_.size(); }
  // Writes the prefix at `at`, which has room for size() + kBlock bytes; bytes after the prefix
  // may be overwritten.
  void CopyTo(char* at) const {
    if (text_.size() <= kBlock) {
      std::memcpy(at, block_.data(), kBlock);
    } else {
      std::memcpy(at, text_.data(), text_.size());
    }
  }

 private:
  std::string text_;
  std::array<char, kBlock> block_{};
};

// Sixteen bytes as one value (the first lowest). A comparison gives 0xFF in each byte where it holds,
// as a vector of signed bytes: AsLanes takes it back.
using Lanes = std::uint8_t __attribute__((vector_size(16)));

template <class Vector>
inline Lanes AsLanes(Vector flags) {
  static_assert(sizeof flags == sizeof(Lanes));
  Lanes lanes;
  std::memcpy(&lanes, &flags, sizeof lanes);
  return lanes;
}

// The first eight lanes and the last eight as words.
inline void Halves(Lanes lanes, std::uint64_t (&half)[2]) {
  std::memcpy(half, &lanes, sizeof half);
}

inline bool AnySet(Lanes flags) {
  std::uint64_t half[2];
  Halves(flags, half);
  return (half[0] | half[1]) != 0;
}

// The high bits of the sixteen lanes as sixteen bits, that of lane k as bit k.
inline std::uint64_t LaneBits(Lanes flags) {
#if defined(__SSE2__)
  __m128i lanes;
  std::memcpy(&lanes, &flags, sizeof lanes);
  return static_cast<unsigned>(_mm_movemask_epi8(lanes));
#else
  // The high bit of each byte of a word moved to bit k for byte k.
  const auto gather = [](std::uint64_t word) {
    return (((word & kHighs) >> 7) * 0x0102040810204080ULL) >> 56;
  };
  std::uint64_t half[2];
  Halves(flags, half);
  return gather(half[0]) | (gather(half[1]) << 8);
#endif
}

// The bytes of a text that is not plain ASCII, one bit per place, to check its characters by.
class TextBytes {
 public:
  // Adds the lanes 0-7 as the bytes at `low_at` and after, the lanes 8-15 as those at `high_at`.
  void Add(Lanes v, unsigned low_at, unsigned high_at) {
    const Lanes lead = AsLanes(v >= 0xC0);
    const Lanes cjk = AsLanes((v >= 0xE3) & (v <= 0xEC));
    Place(lead & cjk, leads_, low_at, high_at);
    Place(lead & ~cjk, other_leads_, low_at, high_at);
    Place(AsLanes(v >= 0x80) & ~lead, continuations_, low_at, high_at);
  }
  // True when every byte from 0x80 is a part of a character U+3000 to U+CFFF: a lead byte 0xE3 to
  // 0xEC with two continuation bytes after it.
  bool OnlyCjk() const { return other_leads_ == 0 && continuations_ == ((leads_ << 1) | (leads_ << 2)); }

 private:
  static void Place(Lanes flags, std::uint64_t& bits, unsigned low_at, unsigned high_at) {
    const std::uint64_t lanes = LaneBits(flags);
    bits |= ((lanes & 0xFF) << low_at) | ((lanes >> 8) << high_at);
  }

  std::uint64_t leads_ = 0;
  std::uint64_t other_leads_ = 0;
  std::uint64_t continuations_ = 0;
};

// The longest text whose characters PlainCopy checks itself (one bit per byte, with room for a
// lead byte's two places after it); a longer one that is not plain ASCII is left to NeedsNoEscape.
constexpr std::size_t kLongestCheckedText = 48;

enum class Plainness { kPlain, kNotPlain, kUnknown };

// Copies the text to `to` (room for its size) and tells whether JsonQuote writes it unchanged, as
// NeedsNoEscape does, sixteen bytes at a time and without a step per character: plain ASCII is seen by
// a handful of comparisons; a text with bytes from 0x80 gets one bit per byte of each kind, and the
// bits show whether all its characters are CJK (U+3000 to U+CFFF). Kept inline in the row loop.
[[gnu::always_inline]] inline Plainness PlainCopy(std::string_view value, char* to) {
  const char* p = value.data();
  const std::size_t n = value.size();
  if (n == 0) return Plainness::kPlain;
  // The lanes of ASCII that JsonQuote escapes; escaped_or_high adds those of bytes from 0x80.
  const auto escaped = [](Lanes v) { return AsLanes((v < 0x20) | (v == 0x7F) | (v == '"') | (v == '\\')); };
  const auto escaped_or_high = [&](Lanes v) { return escaped(v) | AsLanes(v >= 0x80); };
  // Lanes 0-7 are the bytes at `low_at`, lanes 8-15 those at `high_at`; false for escaped ASCII.
  const auto check = [&](Lanes v, unsigned low_at, unsigned high_at, TextBytes& bytes) {
    bytes.Add(v, low_at, high_at);
    return !AnySet(escaped(v));
  };
  Lanes v;
  if (n < 16) {
    std::uint64_t half[2];
    unsigned high_at = 0;
    if (n >= 8) {
      std::memcpy(&half[0], p, 8);
      std::memcpy(&half[1], p + n - 8, 8);
      std::memcpy(to, &half[0], 8);
      std::memcpy(to + n - 8, &half[1], 8);
      high_at = static_cast<unsigned>(n - 8);
    } else {
      // Each byte in its place, the places after the text filled with a plain letter.
      std::uint64_t word = 0;
      if (n >= 4) {
        std::uint32_t head, tail;
        std::memcpy(&head, p, sizeof head);
        std::memcpy(&tail, p + n - 4, sizeof tail);
        std::memcpy(to, &head, sizeof head);
        std::memcpy(to + n - 4, &tail, sizeof tail);
        word = head | (std::uint64_t{tail} << (8 * (n - 4)));
      } else {
        for (const std::size_t i : {std::size_t{0}, n / 2, n - 1}) {
          to[i] = p[i];
          word |= std::uint64_t{static_cast<unsigned char>(p[i])} << (8 * i);
        }
      }
      half[0] = half[1] = word | ((kOnes * 'a') & ~(~std::uint64_t{0} >> (8 * (8 - n))));
    }
    std::memcpy(&v, half, sizeof v);
    if (!AnySet(escaped_or_high(v))) return Plainness::kPlain;
    TextBytes bytes;
    if (!check(v, 0, high_at, bytes)) return Plainness::kNotPlain;
    return bytes.OnlyCjk() ? Plainness::kPlain : Plainness::kNotPlain;
  }
  // Sixteen bytes at a time, the last sixteen as those that end the text.
  Lanes others{};
  std::size_t i = 0;
  for (; i + 16 < n; i += 16) {
    std::memcpy(&v, p + i, sizeof v);
    std::memcpy(to + i, &v, sizeof v);
    others |= escaped_or_high(v);
  }
  Lanes last;
  std::memcpy(&last, p + n - 16, sizeof last);
  std::memcpy(to + n - 16, &last, sizeof last);
  others |= escaped_or_high(last);
  if (!AnySet(others)) return Plainness::kPlain;
  if (n > kLongestCheckedText) return Plainness::kUnknown;
  TextBytes bytes;
  for (i = 0; i + 16 < n; i += 16) {
    std::memcpy(&v, p + i, sizeof v);
    if (!check(v, static_cast<unsigned>(i), static_cast<unsigned>(i + 8), bytes)) return Plainness::kNotPlain;
  }
  if (!check(last, static_cast<unsigned>(n - 16), static_cast<unsigned>(n - 8), bytes)) {
    return Plainness::kNotPlain;
  }
  return bytes.OnlyCjk() ? Plainness::kPlain : Plainness::kNotPlain;
}

// A member of a `select` row whose value is not plain, or too long for PlainCopy to tell: `at` is
// where the member starts, its prefix and the value copied already. Out of the row loop.
[[gnu::noinline]] void AppendOtherMember(ReplyWriter& out, const MemberPrefix& prefix, std::string_view raw,
                                         char* at, Plainness plainness) {
  if (plainness == Plainness::kUnknown && NeedsNoEscape(raw)) {
    at[prefix.size() + raw.size()] = '"';
    out.Advance(prefix.size() + raw.size() + 1);
    return;
  }
  out.Append(prefix.text().substr(0, prefix.size() - 1));
  out.Append(JsonQuote(LineBreaksAsBackslashN(raw.substr(0, raw.find('\0')), true)));
}

// A member of a `select` row: its prefix, then the value as a JSON string with its line breaks
// written as backslash-n. `raw` is the stored value, which ends at its first zero byte (a value
// holding one is never plain).
[[gnu::always_inline]] inline void AppendMember(ReplyWriter& out, const MemberPrefix& prefix,
                                                std::string_view raw) {
  char* at = out.Reserve(prefix.size() + raw.size() + MemberPrefix::kBlock);
  prefix.CopyTo(at);
  const Plainness plainness = PlainCopy(raw, at + prefix.size());
  if (plainness == Plainness::kPlain) {
    at[prefix.size() + raw.size()] = '"';
    out.Advance(prefix.size() + raw.size() + 1);
    return;
  }
  AppendOtherMember(out, prefix, raw, at, plainness);
}

// A backslash before each backslash and each single quote.
std::string EscapeBackslashesAndQuotes(std::string_view value) {
  std::string out;
  out.reserve(value.size() + 8);
  for (char c : value) {
    if (c == '\\' || c == '\'') out.push_back('\\');
    out.push_back(c);
  }
  return out;
}

// A result read as the verbs see it, row by row: each column has its name without blanks at both
// ends, and its value is that of the first column bearing the same name; NULL reads as the empty text
// and a value ends at its first zero byte.
class ResultColumns {
 public:
  explicit ResultColumns(MysqlRowStream& result) : result_(result) {
    names_.reserve(result.fields().size());
    source_.reserve(result.fields().size());
    for (const std::string& field : result.fields()) names_.push_back(Trim(field));
    for (std::size_t i = 0; i < names_.size(); ++i) {
      std::size_t first = 0;
      while (!SameNameIgnoringCase(names_[first], names_[i])) ++first;
      source_.push_back(first);
    }
  }

  std::size_t count() const { return names_.size(); }
  const std::string& name(std::size_t column) const { return names_[column]; }
  const std::string& raw_name(std::size_t column) const { return result_.fields()[column]; }
  // Moves to the next row; false after the last one and when reading failed.
  bool Next() { return result_.Next(); }
  bool failed() const { return result_.failed(); }
  std::string_view value(std::size_t column) const {
    const std::string_view text = raw_value(column);
    return text.substr(0, text.find('\0'));
  }
  // The value as stored, zero bytes included.
  std::string_view raw_value(std::size_t column) const {
    return result_.value(source_[column]).value_or(std::string_view());
  }

 private:
  MysqlRowStream& result_;
  std::vector<std::string> names_;
  std::vector<std::size_t> source_;
};

// The success reply is written in one text: this opening, the data's JSON list body, then "]}".
// The rows are written as they arrive, so the size of the answer is not known beforehand: the text
// starts with the room the last answer of the same verb on this thread needed (each connection has
// a thread of its own, and a client repeats its queries), so it seldom grows.
// The room taken beforehand is capped, so that a large answer once does not make every later small one
// take as much.
class DataReply {
 public:
  static constexpr std::size_t kLargestFirstRoom = 4u << 20;

  DataReply(std::size_t& last_size, ReplyClaim* claim) : last_size_(last_size), claim_(claim) {
    text_.reserve(std::clamp<std::size_t>(last_size_, 256, kLargestFirstRoom));
    text_ += R"({"code":"200","message":"","data":[)";
  }
  // Holds what the text has written in the claim (the room beyond it is not touched yet); false when
  // the claim refuses it.
  [[nodiscard]] bool Fits() { return claim_ == nullptr || claim_->Hold(text_.size()); }
  // The refusal of a reply beyond its claim; the room goes back. The rest of the result is read and
  // dropped row by row, so that the statement ends as every other does (its closing status read).
  std::string Refusal(ResultColumns& columns) {
    std::string message = claim_->refusal();
    text_ = std::string();
    claim_->Release();
    while (columns.Next()) {
    }
    return BuildReply("300", message, "", true);
  }
  std::string& text() { return text_; }
  std::size_t room() const { return text_.capacity() - text_.size(); }
  std::string Close() {
    text_ += "]}";
    if (claim_ != nullptr) (void)claim_->Hold(text_.size());
    last_size_ = text_.size() + text_.size() / 8;
    return std::move(text_);
  }

 private:
  std::size_t& last_size_;
  ReplyClaim* claim_;
  std::string text_;
};

std::string FailureReply(std::string_view message) {
  return BuildReply("300", message, "", true);
}

// Runs the statement for a query verb; nothing with the failure reply in `failure`.
std::optional<MysqlRowStream> RunQuery(std::string_view sql, MysqlConnection* mysql, std::string& failure) {
  if (mysql == nullptr || !mysql->connected()) {
    failure = FailureReply(kNoMysqlConnectionMessage);
    return std::nullopt;
  }
  if (std::string refusal = ClientStatementRefusal(sql, ClientVerbKind::kReads); !refusal.empty()) {
    failure = FailureReply(refusal);
    return std::nullopt;
  }
  std::optional<MysqlRowStream> result = mysql->QueryStream(sql);
  if (!result) failure = FailureReply(QueryVerbFailure(*mysql));
  return result;
}

thread_local std::size_t last_select_size = 0;
thread_local std::size_t last_compact_size = 0;
thread_local std::size_t last_map_size = 0;

}  // namespace

std::string QueryVerbFailure(const MysqlConnection& mysql) {
  constexpr unsigned kReadOnlyTransaction = 1792;  // ER_CANT_EXECUTE_IN_READ_ONLY_TRANSACTION
  return mysql.error_number() == kReadOnlyTransaction ? std::string(kQueryVerbWriteRefusal) : mysql.error();
}

bool IsPlainSelect(std::string_view statement) {
  const auto is_word_character = [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return std::isalnum(u) || c == '_' || c == '$' || u >= 0x80;
  };
  // The words of the statement, quoted texts and names included: a word "into" anywhere refuses.
  bool first = true;
  for (std::size_t at = 0; at < statement.size();) {
    if (!is_word_character(statement[at])) {
      ++at;
      continue;
    }
    std::size_t end = at;
    while (end < statement.size() && is_word_character(statement[end])) ++end;
    const std::string_view word = statement.substr(at, end - at);
    if (first && !SameNameIgnoringCase(word, "select")) return false;
    if (SameNameIgnoringCase(word, "into")) return false;
    first = false;
    at = end;
  }
  return !first;
}

namespace {

// The `select` verb's reply of a result: one object per row.
std::string ObjectsReply(MysqlRowStream& result, MysqlConnection& mysql, ReplyClaim* claim) {
  ResultColumns columns(result);
  // A name given twice makes one member, in the place of its first column.
  std::vector<std::size_t> members;
  // Each member's text before its value: the comma or brace before it, its name and `:"`.
  std::vector<MemberPrefix> prefixes;
  members.reserve(columns.count());
  prefixes.reserve(columns.count());
  for (std::size_t i = 0; i < columns.count(); ++i) {
    bool repeated = false;
    for (std::size_t earlier : members) repeated = repeated || columns.name(earlier) == columns.name(i);
    if (repeated) continue;
    prefixes.emplace_back((members.empty() ? "{" : ",") + JsonQuote(columns.name(i)) + ":\"");
    members.push_back(i);
  }
  DataReply reply(last_select_size, claim);
  try {
    ReplyWriter out(reply.text(), reply.room(), claim);
    for (bool first = true; columns.Next(); first = false) {
      if (!first) out.Append(',');
      for (std::size_t m = 0; m < members.size(); ++m) {
        AppendMember(out, prefixes[m], columns.raw_value(members[m]));
      }
      out.Append(members.empty() ? std::string_view("{}") : std::string_view("}"));
    }
  } catch (const ReplyBeyondBound&) {
    return reply.Refusal(columns);
  }
  if (columns.failed()) return FailureReply(mysql.error());
  return reply.Close();
}

}  // namespace

std::string SqlHandler::Select(std::string_view sql, MysqlConnection* mysql, ReplyClaim* claim) {
  std::string failure;
  std::optional<MysqlRowStream> result = RunQuery(sql, mysql, failure);
  if (!result) return failure;
  return ObjectsReply(*result, *mysql, claim);
}

std::string SelectOwn(std::string_view sql, MysqlConnection& mysql) {
  if (!mysql.connected()) return FailureReply(kNoMysqlConnectionMessage);
  std::optional<MysqlRowStream> result = mysql.QueryStreamOwn(sql);
  if (!result) return FailureReply(QueryVerbFailure(mysql));
  return ObjectsReply(*result, mysql, nullptr);
}

std::string SqlHandler::SelectCompact(std::string_view sql, MysqlConnection* mysql, ReplyClaim* claim) {
  std::string failure;
  std::optional<MysqlRowStream> result = RunQuery(sql, mysql, failure);
  if (!result) return failure;
  ResultColumns columns(*result);
  std::string column_list;
  for (std::size_t i = 0; i < columns.count(); ++i) {
    column_list += kSeparator;
    column_list += columns.raw_name(i);
  }
  DataReply reply(last_compact_size, claim);
  reply.text() += "{" + JsonQuote("字段组") + ":" + JsonQuote(column_list);
  std::string text;
  for (std::size_t row = 1; columns.Next(); ++row) {
    text.clear();
    for (std::size_t i = 0; i < columns.count(); ++i) {
      text += kSeparator;
      // Quotes and backslashes travel as stored; only line breaks are written as backslash-n.
      text += LineBreaksAsBackslashN(columns.value(i), IsEscapedColumn(columns.name(i)));
    }
    reply.text() += ",";
    reply.text() += JsonQuote("第" + std::to_string(row) + "条");
    reply.text() += ":";
    AppendJsonString(reply.text(), text);
    if (!reply.Fits()) return reply.Refusal(columns);
  }
  if (columns.failed()) return FailureReply(mysql->error());
  reply.text() += "}";
  return reply.Close();
}

std::string SqlHandler::SelectMap(std::string_view sql, MysqlConnection* mysql, ReplyClaim* claim) {
  std::string failure;
  std::optional<MysqlRowStream> result = RunQuery(sql, mysql, failure);
  if (!result) return failure;
  ResultColumns columns(*result);
  DataReply reply(last_map_size, claim);
  Row row;
  RowBuffers buffers;
  for (std::size_t n = 1; columns.Next(); ++n) {
    row.Clear();
    for (std::size_t i = 0; i < columns.count(); ++i) {
      std::string_view value = columns.value(i);
      if (IsEscapedColumn(columns.name(i))) {
        row.Set(columns.name(i), EscapeBackslashesAndQuotes(value));
      } else {
        row.Set(columns.name(i), value);
      }
    }
    // A value beyond the format's 16-bit offsets, or a name holding a comma, would be misread by
    // every reader.
    if (!row.ToBuffers(RowEncoding::kGbk, buffers)) {
      return FailureReply("第" + std::to_string(n) + "行不能写成行缓冲格式：数据过长或字段名含逗号");
    }
    if (n > 1) reply.text() += ',';
    reply.text() += R"({"map)" + std::to_string(n) + R"(":{"key":")";
    reply.text() += EncodeBase64(buffers.index);
    reply.text() += R"(","val":")";
    reply.text() += EncodeBase64(buffers.data);
    reply.text() += R"("}})";
    if (!reply.Fits()) return reply.Refusal(columns);
  }
  if (columns.failed()) return FailureReply(mysql->error());
  return reply.Close();
}

}  // namespace vz
