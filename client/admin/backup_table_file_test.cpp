// Reading a table's export file as LOAD DATA reads it, and the inserts and batches made of its lines.
#include "client/admin/backup_table_file.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace vz {
namespace {

TEST(BackupTableFileTest, FieldsLinesEscapesNullsAndGbkBytesReadAsTheServerReadsThem) {
  // "\x95\x5C" is one GBK character whose second byte looks like a backslash.
  const std::string file = std::string("1\ta\\tb\\nc\\\\d\t\\N\n") + "2\t\x95\x5C\t\\0x\\Z\n" + "3\t\t";
  const std::vector<BackupLine> lines = ReadBackupTableFile(file);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], (BackupLine{"1", "a\tb\nc\\d", std::nullopt}));
  EXPECT_EQ(lines[1], (BackupLine{"2", "\x95\x5C", std::string("\0x\x1A", 3)}));
  EXPECT_EQ(lines[2], (BackupLine{"3", "", ""})) << "a last line without its newline counts";
  EXPECT_TRUE(ReadBackupTableFile("").empty());
}

TEST(BackupTableFileTest, BinaryColumnsAreReadByteByByteAndTextColumnsKeepTheirGbkCharacters) {
  // A text with a character ending in 0x5C, then the bytes 81 00, 81 09, 81 0A, 81 5C, FF 5C of a
  // picture as the host escapes them, then a last text.
  const std::string file = "\x95\x5C\t\x81\\0\x81\\\t\x81\\\n\x81\\\\\xFF\\\\\tz\n";
  const std::string picture("\x81\x00\x81\t\x81\n\x81\\\xFF\\", 10);
  EXPECT_EQ(ReadBackupTableFile(file, {false, true}), (std::vector<BackupLine>{{"\x95\x5C", picture, "z"}}));
  EXPECT_EQ(IsBinaryColumnType("mediumblob"), true);
  EXPECT_EQ(IsBinaryColumnType("varbinary(20)"), true);
  EXPECT_EQ(IsBinaryColumnType("varchar(20)"), false);
  EXPECT_EQ(IsBinaryColumnType("text"), false);
  // An archive without the format mark is read as it was written, every column as text: a byte that
  // could start a GBK character takes the escape after it as its second byte.
  EXPECT_EQ(ReadBackupTableFile(file).size(), 2u);
}

TEST(BackupTableFileTest, InsertsNameTheFilledColumnsAndCarryEveryValueAsHex) {
  const std::vector<std::string> columns = {"ID", "MC"};
  const std::vector<BackupLine> lines = {{"1", "&'"}, {"2", std::nullopt}, {"3"}, {"4", "x", "dropped"}};
  const std::vector<std::string> inserts = BuildBackupInserts("khsj", columns, lines, 1 << 20);
  ASSERT_EQ(inserts.size(), 3u);
  EXPECT_EQ(inserts[0], "insert into `khsj` (`ID`,`MC`) values (_binary X'31',_binary X'2627'),(_binary X'32',NULL)");
  EXPECT_EQ(inserts[1], "insert into `khsj` (`ID`) values (_binary X'33')") << "a short line keeps the defaults";
  EXPECT_EQ(inserts[2], "insert into `khsj` (`ID`,`MC`) values (_binary X'34',_binary X'78')");
}

TEST(BackupTableFileTest, StatementsAndBatchesStayUnderTheirSizes) {
  std::vector<BackupLine> lines(100, BackupLine{std::string(100, 'a')});
  const std::vector<std::string> inserts = BuildBackupInserts("t", {"MC"}, lines, 2000);
  ASSERT_GT(inserts.size(), 1u);
  std::size_t rows = 0;
  for (const std::string& insert : inserts) {
    EXPECT_LE(insert.size(), 2000u);
    rows += static_cast<std::size_t>(std::count(insert.begin(), insert.end(), '('));
  }
  EXPECT_EQ(rows, 100u + inserts.size()) << "every line once (plus the column list's parenthesis)";
  const auto batches = GroupIntoBatches(inserts, 5000);
  std::size_t statements = 0;
  for (const auto& batch : batches) {
    std::size_t size = 0;
    for (const std::string& s : batch) size += s.size();
    EXPECT_LE(size, 5000u);
    statements += batch.size();
  }
  EXPECT_EQ(statements, inserts.size());
  EXPECT_EQ(GroupIntoBatches({std::string(9000, 'x')}, 5000).size(), 1u) << "a large statement stands alone";
}

}  // namespace
}  // namespace vz
