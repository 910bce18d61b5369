#include "common/row.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include "common/text.h"

namespace vz {
namespace {

constexpr std::size_t kTailSize = 6;  // 16-bit offset + 32-bit length
constexpr std::uint64_t kMaxWireOffset = 0xFFFF;
constexpr std::uint64_t kMaxWireLength = 0xFFFFFFFF;

void AppendLittleEndian(std::string& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// The bytes at 0-based positions first .. first + count - 1 as a little-endian number; positions
// outside the buffer count as zero.
std::uint32_t LittleEndianAt(std::string_view buffer, long long first, int count) {
  std::uint32_t value = 0;
  for (int i = 0; i < count; ++i) {
    const long long at = first + i;
    if (at >= 0 && static_cast<unsigned long long>(at) < buffer.size()) {
      value |= static_cast<std::uint32_t>(static_cast<unsigned char>(buffer[static_cast<std::size_t>(at)]))
               << (8 * i);
    }
  }
  return value;
}

std::string TextAt(std::string_view buffer, std::uint64_t position, std::uint64_t length) {
  if (position < 1 || length == 0 || position > buffer.size()) return {};
  std::string_view text = buffer.substr(static_cast<std::size_t>(position - 1));
  if (length < text.size()) text = text.substr(0, static_cast<std::size_t>(length));
  return std::string(text.substr(0, text.find('\0')));
}

std::string Convert(std::string_view text, RowEncoding from, RowEncoding to) {
  if (from == to) return std::string(text);
  return to == RowEncoding::kGbk ? Utf8ToGbk(text) : GbkToUtf8(text);
}

}  // namespace

void Row::Clear() {
  entries_.clear();
  data_.clear();
}

const Row::Entry* Row::FindKeyed(std::string_view name) const {
  for (const Entry& entry : entries_) {
    if (entry.kind == Entry::Kind::kKeyed && entry.name == name) return &entry;
  }
  return nullptr;
}

void Row::Set(std::string_view name, std::string_view value) {
  // The old key goes, its offset and length bytes and its value stay: the wire layout that peers
  // expect after a repeated Set.
  for (Entry& entry : entries_) {
    if (entry.kind == Entry::Kind::kKeyed && entry.name == name) {
      entry.kind = Entry::Kind::kStale;
      entry.name.clear();
      break;
    }
  }
  Entry entry;
  entry.name = std::string(name);
  entry.offset = data_.size() + 1;
  entry.length = value.size();
  data_.append(value);
  entries_.push_back(std::move(entry));
}

std::string Row::Get(std::string_view name) const {
  const Entry* entry = FindKeyed(name);
  if (entry == nullptr) return {};
  return TextAt(data_, entry->offset, entry->length);
}

std::uint16_t Row::ReadUInt16(std::string_view buffer, long long position) {
  return static_cast<std::uint16_t>(LittleEndianAt(buffer, position - 1, 2));
}

std::int32_t Row::ReadInt32(std::string_view buffer, long long position) {
  return static_cast<std::int32_t>(LittleEndianAt(buffer, position - 1, 4));
}

std::string Row::ReadText(std::string_view buffer, long long position, long long length) {
  if (position < 1 || length < 1) return {};
  return TextAt(buffer, static_cast<std::uint64_t>(position), static_cast<std::uint64_t>(length));
}

void Row::SetID(long long id) {
  Set("ID", std::to_string(id));
}

long long Row::GetID() const {
  const double value = std::trunc(LeadingNumber(Get("ID")));
  constexpr double kLimit = 9.2e18;  // inside the range of long long
  if (std::isnan(value)) return 0;
  return static_cast<long long>(std::clamp(value, -kLimit, kLimit));
}

void Row::SetBH(std::string_view value) {
  Set("BH", value);
}

std::string Row::GetBH() const {
  return Get("BH");
}

bool Row::Has(std::string_view name) const {
  return FindKeyed(name) != nullptr;
}

bool Row::HasKey(std::string_view bytes) const {
  return SerialiseIndex(/*wrap_offsets=*/true).find(bytes) != std::string::npos;
}

std::string Row::SerialiseIndex(bool wrap_offsets) const {
  std::string out;
  for (const Entry& entry : entries_) {
    if (entry.kind == Entry::Kind::kRaw) {
      out += entry.name;
      continue;
    }
    if (entry.kind == Entry::Kind::kKeyed) {
      out.push_back(',');
      out += entry.name;
      out.push_back(',');
    }
    AppendLittleEndian(out, wrap_offsets ? (entry.offset & kMaxWireOffset) : entry.offset, 2);
    AppendLittleEndian(out, entry.length, 4);
  }
  return out;
}

std::optional<std::string> Row::GetIndexBytes() const {
  RowBuffers buffers;
  if (!ToBuffers(RowEncoding::kUtf8, buffers)) return std::nullopt;
  return std::move(buffers.index);
}

std::string Row::GetDataBytes() const {
  return data_;
}

void Row::SetIndexBytes(std::string_view bytes) {
  entries_ = ParseIndex(bytes);
}

void Row::SetDataBytes(std::string_view bytes) {
  data_ = std::string(bytes);
}

// Splits an index buffer into its entries. A stale entry (six bytes) may begin with 0x2C like a key,
// so the split looks for a reading that covers the whole buffer, trying a keyed entry first at each
// comma. Where no such reading exists (a malformed buffer), every comma that opens a complete key
// is read as one and the bytes between are kept as raw entries, so writing the row again gives back
// the bytes it was read from.
std::vector<Row::Entry> Row::ParseIndex(std::string_view bytes) {
  const std::size_t n = bytes.size();
  // next_comma[i]: the first comma at or after i (n when none).
  std::vector<std::size_t> next_comma(n + 1, n);
  for (std::size_t i = n; i-- > 0;) next_comma[i] = bytes[i] == ',' ? i : next_comma[i + 1];
  // keyed_end[i]: where a keyed entry starting at i ends, or 0 when none fits.
  auto keyed_end = [&](std::size_t i) -> std::size_t {
    if (bytes[i] != ',') return 0;
    const std::size_t close = next_comma[i + 1];
    if (close >= n || close + 1 + kTailSize > n) return 0;
    return close + 1 + kTailSize;
  };
  // whole[i]: the bytes from i on split completely into keyed and stale entries.
  std::vector<char> whole(n + 1, 0);
  whole[n] = 1;
  for (std::size_t i = n; i-- > 0;) {
    const std::size_t end = keyed_end(i);
    whole[i] = (end != 0 && whole[end]) || (i + kTailSize <= n && whole[i + kTailSize]);
  }

  std::vector<Entry> entries;
  std::size_t i = 0;
  while (i < n) {
    const std::size_t end = keyed_end(i);
    const bool keyed = end != 0 && (whole[end] || !whole[i]);
    Entry entry;
    if (keyed) {
      entry.kind = Entry::Kind::kKeyed;
      entry.name = std::string(bytes.substr(i + 1, end - kTailSize - 2 - i));
      entry.offset = LittleEndianAt(bytes, static_cast<long long>(end - kTailSize), 2);
      entry.length = LittleEndianAt(bytes, static_cast<long long>(end - kTailSize + 2), 4);
      i = end;
    } else if (whole[i]) {
      entry.kind = Entry::Kind::kStale;
      entry.offset = LittleEndianAt(bytes, static_cast<long long>(i), 2);
      entry.length = LittleEndianAt(bytes, static_cast<long long>(i + 2), 4);
      i += kTailSize;
    } else {
      // Unreadable bytes run to the next comma that opens a complete key.
      std::size_t j = i + 1;
      while (j < n && keyed_end(j) == 0) ++j;
      entry.kind = Entry::Kind::kRaw;
      entry.name = std::string(bytes.substr(i, j - i));
      i = j;
    }
    entries.push_back(std::move(entry));
  }
  return entries;
}

// Re-encoding changes byte lengths, so the data buffer is cut at every place an entry starts or
// ends, each piece is converted on its own, and the entries are moved to the converted places. An
// entry that points outside the data reads as empty before and after.
void Row::Reencode(std::vector<Entry>& entries, std::string& data, RowEncoding from, RowEncoding to) {
  if (from == to) return;
  auto inside = [&](const Entry& entry) {
    return entry.kind != Entry::Kind::kRaw && entry.offset >= 1 && entry.offset <= data.size() + 1;
  };
  auto end_of = [&](const Entry& entry) {
    return entry.offset - 1 + std::min<std::uint64_t>(entry.length, data.size() - (entry.offset - 1));
  };
  std::map<std::uint64_t, std::uint64_t> moved;  // cut in the old data -> cut in the new data
  moved[0] = 0;
  moved[data.size()] = 0;
  for (const Entry& entry : entries) {
    if (!inside(entry)) continue;
    moved[entry.offset - 1] = 0;
    moved[end_of(entry)] = 0;
  }
  std::string converted;
  for (auto it = moved.begin(); std::next(it) != moved.end(); ++it) {
    it->second = converted.size();
    converted +=
        Convert(std::string_view(data).substr(it->first, std::next(it)->first - it->first), from, to);
  }
  moved.rbegin()->second = converted.size();
  for (Entry& entry : entries) {
    if (entry.kind == Entry::Kind::kKeyed) entry.name = Convert(entry.name, from, to);
    if (entry.kind == Entry::Kind::kRaw) continue;
    if (!inside(entry)) {
      entry.offset = 0;
      entry.length = 0;
      continue;
    }
    const std::uint64_t begin = moved[entry.offset - 1];
    entry.length = moved[end_of(entry)] - begin;
    entry.offset = begin + 1;
  }
  data = std::move(converted);
}

bool Row::ToBuffers(RowEncoding encoding, RowBuffers& out) const {
  std::vector<Entry> entries = entries_;
  std::string data = data_;
  Reencode(entries, data, RowEncoding::kUtf8, encoding);
  for (const Entry& entry : entries) {
    if (entry.kind == Entry::Kind::kRaw) continue;
    if (entry.offset > kMaxWireOffset || entry.length > kMaxWireLength) return false;
    if (entry.kind == Entry::Kind::kKeyed && entry.name.find(',') != std::string::npos) return false;
  }
  Row converted;
  converted.entries_ = std::move(entries);
  out.index = converted.SerialiseIndex(/*wrap_offsets=*/false);
  out.data = std::move(data);
  return true;
}

Row Row::FromBuffers(std::string_view index, std::string_view data, RowEncoding encoding) {
  Row row;
  row.entries_ = ParseIndex(index);
  row.data_ = std::string(data);
  Reencode(row.entries_, row.data_, encoding, RowEncoding::kUtf8);
  return row;
}

Row RowSet::GetItem(long long position) const {
  if (position < 1 || static_cast<unsigned long long>(position) > rows_.size()) return Row();
  return rows_[static_cast<std::size_t>(position - 1)];
}

bool RowSet::RemoveAt(long long position) {
  if (position > static_cast<long long>(rows_.size())) return false;
  if (position >= 1) rows_.erase(rows_.begin() + (position - 1));
  return true;
}

}  // namespace vz
