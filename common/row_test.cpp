#include "common/row.h"

#include <gtest/gtest.h>

#include <string>

#include "common/text.h"

namespace vz {
namespace {

// Bytes from a hexadecimal text with blanks, as the examples write them.
std::string Hex(std::string_view text) {
  std::string bytes;
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == ' ') {
      ++i;
      continue;
    }
    bytes.push_back(static_cast<char>(std::stoi(std::string(text.substr(i, 2)), nullptr, 16)));
    i += 2;
  }
  return bytes;
}

// One index entry in the wire layout.
std::string Entry(std::string_view name, unsigned offset, unsigned length) {
  std::string bytes = "," + std::string(name) + ",";
  bytes.push_back(static_cast<char>(offset & 0xFF));
  bytes.push_back(static_cast<char>(offset >> 8));
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((length >> (8 * i)) & 0xFF));
  return bytes;
}

TEST(RowTest, WritesTheExampleBuffersByteForByte) {
  Row row;
  row.Set("ID", "12");
  row.Set("BH", "A01");
  EXPECT_EQ(row.GetIndexBytes(), Hex("2C 49 44 2C 01 00 02 00 00 00 2C 42 48 2C 03 00 03 00 00 00"));
  EXPECT_EQ(row.GetDataBytes(), Hex("31 32 41 30 31"));
  EXPECT_EQ(row.Get("ID"), "12");
  EXPECT_EQ(row.GetBH(), "A01");
}

TEST(RowTest, SettingANameAgainLeavesTheOldBytesWithoutTheirKey) {
  Row row;
  row.Set("ID", "7");
  row.Set("ID", "89");
  EXPECT_EQ(row.GetIndexBytes(), Hex("01 00 01 00 00 00 2C 49 44 2C 02 00 02 00 00 00"));
  EXPECT_EQ(row.GetDataBytes(), Hex("37 38 39"));
  EXPECT_EQ(row.Get("ID"), "89");
  EXPECT_EQ(row.GetID(), 89);
}

TEST(RowTest, NamesMatchExactlyAndEmptyValuesArePresent) {
  Row row;
  row.Set("ID", "1");
  row.Set("BZ", "");
  EXPECT_EQ(row.Get("id"), "");
  EXPECT_EQ(row.Get("I"), "");
  EXPECT_TRUE(row.HasKey(",BZ,"));
  EXPECT_FALSE(row.HasKey(",bz,"));
  EXPECT_EQ(row.Get("BZ"), "");
  // The empty value's offset points just past the end of the data buffer (1 byte long).
  EXPECT_EQ(row.GetIndexBytes(), Entry("ID", 1, 1) + Entry("BZ", 2, 0));
  row.Clear();
  EXPECT_EQ(row.GetIndexBytes(), "");
  EXPECT_EQ(row.GetDataBytes(), "");
  EXPECT_EQ(row.Get("ID"), "");
}

TEST(RowTest, ReadsIdAsTheTruncatedLeadingNumber) {
  struct Case {
    const char* text;
    long long id;
  } cases[] = {{"12.9", 12},
               {"-3", -3},
               {"abc", 0},
               {"", 0},
               {" 42x", 42},
               {"-7.9", -7},
               {"1e30", 9200000000000000000LL}};
  for (const Case& c : cases) {
    Row row;
    row.Set("ID", c.text);
    EXPECT_EQ(row.GetID(), c.id) << c.text;
  }
  EXPECT_EQ(Row().GetID(), 0);
  Row row;
  row.SetID(-15);
  EXPECT_EQ(row.Get("ID"), "-15");
}

TEST(RowTest, ReadersTreatMissingBytesAsZeroAndCutTextAtZero) {
  const std::string buffer = Hex("01 02 03 04 05");
  EXPECT_EQ(Row::ReadUInt16(buffer, 1), 0x0201);
  EXPECT_EQ(Row::ReadUInt16(buffer, 5), 0x0005);
  EXPECT_EQ(Row::ReadUInt16(buffer, 9), 0);
  EXPECT_EQ(Row::ReadUInt16(buffer, 0), 0x0100);
  EXPECT_EQ(Row::ReadInt32(buffer, 3), 0x00050403);
  EXPECT_EQ(Row::ReadInt32(Hex("FF FF FF FF"), 1), -1);
  const std::string text("abc\0def", 7);
  EXPECT_EQ(Row::ReadText(text, 1, 99), "abc");
  EXPECT_EQ(Row::ReadText(text, 5, 2), "de");
  EXPECT_EQ(Row::ReadText(text, 8, 1), "");
  EXPECT_EQ(Row::ReadText(text, 0, 3), "");
  EXPECT_EQ(Row::ReadText(text, 2, -1), "");
}

TEST(RowTest, ReadsBuffersWrittenByAnotherProgram) {
  // A writer that set A to 43 bytes, B to "x" (offset 44 = 0x2C, so B's stale bytes after the
  // second Set begin like a key), B again to "yz" and C to "c".
  const std::string index =
      Entry("A", 1, 43) + Hex("2C 00 01 00 00 00") + Entry("B", 45, 2) + Entry("C", 47, 1);
  const std::string data = std::string(43, 'a') + "x" + "yz" + "c";
  Row row;
  row.SetIndexBytes(index);
  row.SetDataBytes(data);
  EXPECT_EQ(row.Get("A"), std::string(43, 'a'));
  EXPECT_EQ(row.Get("B"), "yz");
  EXPECT_EQ(row.Get("C"), "c");
  EXPECT_EQ(row.GetIndexBytes(), index);  // a copy of what was given
  EXPECT_EQ(row.GetDataBytes(), data);

  // The same row written here gives the same bytes.
  Row written;
  written.Set("A", std::string(43, 'a'));
  written.Set("B", "x");
  written.Set("B", "yz");
  written.Set("C", "c");
  EXPECT_EQ(written.GetIndexBytes(), index);
  EXPECT_EQ(written.GetDataBytes(), data);
}

TEST(RowTest, TravelsAsGbkBytes) {
  Row row;
  row.Set("MC", "空调");
  row.Set("名称", "维修A");
  RowBuffers wire;
  ASSERT_TRUE(row.ToBuffers(RowEncoding::kGbk, wire));
  EXPECT_EQ(wire.index, Entry("MC", 1, 4) + Entry(Utf8ToGbk("名称"), 5, 5));
  EXPECT_EQ(wire.data, Utf8ToGbk("空调维修A"));

  const Row read = Row::FromBuffers(wire.index, wire.data, RowEncoding::kGbk);
  EXPECT_EQ(read.Get("MC"), "空调");
  EXPECT_EQ(read.Get("名称"), "维修A");
  EXPECT_EQ(read.GetIndexBytes(), row.GetIndexBytes());  // in memory: UTF-8 offsets again
  EXPECT_EQ(read.GetDataBytes(), row.GetDataBytes());

  RowBuffers utf8;
  ASSERT_TRUE(row.ToBuffers(RowEncoding::kUtf8, utf8));
  EXPECT_EQ(utf8.index, row.GetIndexBytes());
  EXPECT_EQ(utf8.data, "空调维修A");
}

TEST(RowTest, StaysCorrectPastTheSixteenBitOffsetAndRefusesToWriteIt) {
  Row row;
  row.Set("A", std::string(65534, 'a'));
  row.Set("B", "b");  // offset 65535: the last one the format can address
  RowBuffers wire;
  ASSERT_TRUE(row.ToBuffers(RowEncoding::kUtf8, wire));
  EXPECT_EQ(wire.index, Entry("A", 1, 65534) + Entry("B", 65535, 1));

  row.Set("C", "c");  // offset 65536 would wrap to 0
  EXPECT_EQ(row.Get("C"), "c");
  EXPECT_EQ(row.Get("B"), "b");
  EXPECT_FALSE(row.ToBuffers(RowEncoding::kUtf8, wire));
  EXPECT_EQ(wire.index, Entry("A", 1, 65534) + Entry("B", 65535, 1));  // untouched
  EXPECT_FALSE(row.GetIndexBytes().has_value());

  // 30,000 Chinese characters: 90,000 bytes in UTF-8, 60,000 in GBK.
  std::string chinese;
  for (int i = 0; i < 30000; ++i) chinese += "修";
  Row wide;
  wide.Set("BZ", chinese);
  wide.Set("ID", "9");
  EXPECT_FALSE(wide.GetIndexBytes().has_value());
  ASSERT_TRUE(wide.ToBuffers(RowEncoding::kGbk, wire));
  EXPECT_EQ(wire.index, Entry("BZ", 1, 60000) + Entry("ID", 60001, 1));
  const Row back = Row::FromBuffers(wire.index, wire.data, RowEncoding::kGbk);
  EXPECT_EQ(back.Get("ID"), "9");  // its UTF-8 offset is 90,001
  EXPECT_EQ(back.Get("BZ"), chinese);
}

TEST(RowTest, RefusesToWriteANameWithAComma) {
  Row row;
  row.Set("a,b", "1");
  EXPECT_EQ(row.Get("a,b"), "1");
  RowBuffers wire;
  EXPECT_FALSE(row.ToBuffers(RowEncoding::kGbk, wire));
}

TEST(RowTest, MalformedBuffersReadWithoutCrashing) {
  struct Case {
    const char* what;
    std::string index, data;
    const char* name;
    const char* value;
  } cases[] = {
      {"entry cut short", Entry("ID", 1, 2).substr(0, 7), "12", "ID", ""},
      {"no closing comma", ",ID", "12", "ID", ""},
      {"offset past the data", Entry("ID", 9, 2), "12", "ID", ""},
      {"offset zero", Entry("ID", 0, 2), "12", "ID", ""},
      {"length past the data", Entry("ID", 2, 0xFFFFFFFF), "123", "ID", "23"},
      {"garbage in front", "xyz" + Entry("ID", 1, 2), "12", "ID", "12"},
      {"only commas", ",,,,,,,,,,,,,", "", "", ""},
      {"empty index", "", "12", "ID", ""},
      {"no data", Entry("ID", 1, 2), "", "ID", ""},
      {"zero byte in value", Entry("ID", 1, 3),
       std::string("1\0"
                   "2",
                   3),
       "ID", "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const RowEncoding encoding : {RowEncoding::kUtf8, RowEncoding::kGbk}) {
      const Row row = Row::FromBuffers(c.index, c.data, encoding);
      EXPECT_EQ(row.Get(c.name), c.value);
      RowBuffers wire;
      if (row.ToBuffers(encoding, wire)) {
        EXPECT_EQ(row.Get(c.name), Row::FromBuffers(wire.index, wire.data, encoding).Get(c.name));
      }
    }
    Row raw;
    raw.SetIndexBytes(c.index);
    raw.SetDataBytes(c.data);
    EXPECT_EQ(raw.GetIndexBytes(), c.index);  // written back as it came
  }
}

TEST(RowSetTest, CountsFromOneAndHandsOutCopies) {
  RowSet rows;
  rows.SetTag("wxsj");
  for (const char* bh : {"A01", "A02", "A03"}) {
    Row row;
    row.SetBH(bh);
    rows.Append(row);
  }
  EXPECT_EQ(rows.GetTag(), "wxsj");
  EXPECT_EQ(rows.GetCount(), 3);
  EXPECT_EQ(rows.GetItem(1).GetBH(), "A01");
  EXPECT_EQ(rows.GetItem(0).GetDataBytes(), "");
  EXPECT_EQ(rows.GetItem(4).GetDataBytes(), "");

  Row taken = rows.GetItem(2);
  taken.SetBH("changed");
  EXPECT_EQ(rows.GetItem(2).GetBH(), "A02");

  RowSet copy = rows;
  EXPECT_TRUE(copy.RemoveAt(0));  // removes nothing
  EXPECT_EQ(copy.GetCount(), 3);
  EXPECT_FALSE(copy.RemoveAt(4));
  EXPECT_TRUE(copy.RemoveAt(2));
  EXPECT_EQ(copy.GetCount(), 2);
  EXPECT_EQ(copy.GetItem(2).GetBH(), "A03");
  EXPECT_EQ(rows.GetCount(), 3);  // the original is unchanged
  copy.Clear();
  EXPECT_EQ(copy.GetCount(), 0);
  EXPECT_EQ(copy.GetTag(), "wxsj");
}

}  // namespace
}  // namespace vz
