#include "server/provisioning/template_csv.h"

#include <gtest/gtest.h>

#include "server/provisioning/template_data.h"

namespace vz {
namespace {

using CsvValue = CsvTable::Value;

struct ParseCase {
  const char* name;
  std::string_view text;
  std::vector<std::vector<CsvValue>> rows;  // of a header "A,B"
};

TEST(CsvParse, ReadsFieldsAsTheDataFilesWriteThem) {
  const ParseCase cases[] = {
      {"plain", "A,B\nx,y\n", {{"x", "y"}}},
      {"no final line end", "A,B\nx,y", {{"x", "y"}}},
      {"empty fields", "A,B\n,\n", {{"", ""}}},
      {"CR LF lines", "A,B\r\nx,y\r\nz,w\r\n", {{"x", "y"}, {"z", "w"}}},
      {"comma inside quotes", "A,B\n\",1,2,\",y\n", {{",1,2,", "y"}}},
      {"doubled quotes", "A,B\n\"\"\"\"\"\",\"a\"\"b\"\n", {{"\"\"", "a\"b"}}},
      {"line end inside quotes", "A,B\n\"x\ny\",z\n", {{"x\ny", "z"}}},
      {"NULL marker", "A,B\n\\N,x\n", {{std::nullopt, "x"}}},
      {"quoted NULL marker is text", "A,B\n\"\\N\",x\n", {{"\\N", "x"}}},
      {"UTF-8 untouched", "A,B\n维修单,┞上海┞\n", {{"维修单", "┞上海┞"}}},
  };
  for (const auto& c : cases) {
    std::string error;
    auto table = ParseCsv(c.text, error);
    ASSERT_TRUE(table) << c.name << ": " << error;
    EXPECT_EQ(table->columns, (std::vector<std::string>{"A", "B"})) << c.name;
    EXPECT_EQ(table->rows, c.rows) << c.name;
  }
}

TEST(CsvParse, RefusesMalformedTextWithItsRecord) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"A,B\n\"open,y\n", "record 2"},
      {"A,B\nx\n", "record 2 has 1 fields, the header 2"},
      {"A,B\nx,y,z\n", "record 2 has 3 fields"},
      {"A,B\nx\"y,z\n", "a quote inside an unquoted field"},
      {"A,B\n\"x\"y,z\n", "goes on after its closing quote"},
      {"A,,B\n", "empty column name"},
      {"", "no header line"},
  };
  for (const auto& [text, reason] : cases) {
    std::string error;
    EXPECT_FALSE(ParseCsv(text, error)) << text;
    EXPECT_NE(error.find(reason), std::string::npos) << text << " -> " << error;
  }
}

TEST(CarriedData, EveryDefaultRowsFileParses) {
  for (std::string_view table : {"hfxx", "jcxx", "kfsj", "mdxx", "sysinfo", "xt", "ygsj", "ztk"}) {
    const auto text = EmbeddedDataFile("default_rows/" + std::string(table) + ".csv");
    ASSERT_TRUE(text) << table;
    std::string error;
    EXPECT_TRUE(ParseCsv(*text, error)) << table << ": " << error;
  }
  EXPECT_FALSE(EmbeddedDataFile("default_rows/wxsj.csv"));
  EXPECT_FALSE(EmbeddedDataFile("../CMakeLists.txt"));
}

}  // namespace
}  // namespace vz
