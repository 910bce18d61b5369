// Row: one record of named text values (a query row, the values of an insert or update, a document
// header or line). RowSet: an ordered list of Rows counted from 1, with a text tag. Both are values.
//
// A Row's two byte buffers (RowBuffers) are also a wire format that the host's compact select sends:
// the index buffer holds one entry per Set, in call order (",", name, ",", 16-bit little-endian
// 1-based offset into the data buffer, 32-bit little-endian length), the data buffer the values back
// to back. Setting a name again drops only the old key and leaves its six offset and length bytes and
// its old value in place. In memory a Row keeps its entries with full-width offsets and its texts in
// UTF-8, so it stays correct past the 16-bit limit; ToBuffers reports a row that the format cannot
// express instead of writing wrapped offsets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vz {

// The text encoding of a row's buffers as they travel: UTF-8 inside the programs, GBK for peers
// that carry GBK bytes.
enum class RowEncoding { kUtf8, kGbk };

// The two buffers of one Row in the wire layout.
struct RowBuffers {
  std::string index;
  std::string data;
};

class Row {
 public:
  // Both buffers become empty.
  void Clear();
  // Stores the value under the name; a name set before keeps only its new value readable.
  void Set(std::string_view name, std::string_view value);
  // The value stored under the name (case matters), cut at a zero byte; empty when there is none.
  std::string Get(std::string_view name) const;
  // Whether a value is stored under the name (an empty one counts).
  bool Has(std::string_view name) const;

  // Readers of a buffer at a 1-based position; bytes outside the buffer count as zero.
  static std::uint16_t ReadUInt16(std::string_view buffer, long long position);
  static std::int32_t ReadInt32(std::string_view buffer, long long position);
  // At most length bytes from the 1-based position, cut at a zero byte.
  static std::string ReadText(std::string_view buffer, long long position, long long length);

  void SetID(long long id);
  // The leading number of ID truncated toward zero; 0 when it has none or ID is absent.
  long long GetID() const;
  void SetBH(std::string_view value);
  std::string GetBH() const;

  // True when the bytes occur anywhere in the (UTF-8) index buffer.
  bool HasKey(std::string_view bytes) const;

  // The buffers as UTF-8 bytes. GetIndexBytes is empty (no value) when the row cannot be written in
  // the format: a value lies beyond the 16-bit offset, or a name holds a comma.
  std::optional<std::string> GetIndexBytes() const;
  std::string GetDataBytes() const;
  // Replace one buffer with a copy of UTF-8 bytes; malformed bytes are read as far as they go.
  void SetIndexBytes(std::string_view bytes);
  void SetDataBytes(std::string_view bytes);

  // Writes the row's buffers in the given encoding; false (and out untouched) when the row cannot be
  // expressed in the format.
  [[nodiscard]] bool ToBuffers(RowEncoding encoding, RowBuffers& out) const;
  // A row read from buffers in the given encoding (for example the GBK buffers of a peer).
  static Row FromBuffers(std::string_view index, std::string_view data, RowEncoding encoding);

 private:
  // One index entry: a keyed entry, the six bytes left by a dropped key, or bytes of a malformed
  // index that parse as neither (kept so that the buffer is written back as it came).
  struct Entry {
    enum class Kind { kKeyed, kStale, kRaw };
    Kind kind = Kind::kKeyed;
    std::string name;          // the field name, or the raw bytes of a kRaw entry
    std::uint64_t offset = 0;  // 1-based position in data_
    std::uint64_t length = 0;
  };

  const Entry* FindKeyed(std::string_view name) const;
  std::string SerialiseIndex(bool wrap_offsets) const;
  static std::vector<Entry> ParseIndex(std::string_view bytes);
  static void Reencode(std::vector<Entry>& entries, std::string& data, RowEncoding from, RowEncoding to);

  std::vector<Entry> entries_;
  std::string data_;
};

class RowSet {
 public:
  void SetTag(std::string_view tag) { tag_ = tag; }
  const std::string& GetTag() const { return tag_; }
  // Appends a copy of the row.
  void Append(const Row& row) { rows_.push_back(row); }
  // A copy of the row at the 1-based position; an empty Row outside 1 to the count.
  Row GetItem(long long position) const;
  int GetCount() const { return static_cast<int>(rows_.size()); }
  void Clear() { rows_.clear(); }
  // Removes the row at the 1-based position: false beyond the count; a position below 1 removes
  // nothing and answers true.
  bool RemoveAt(long long position);

 private:
  std::vector<Row> rows_;
  std::string tag_;
};

}  // namespace vz
