#include "common/company_schema.h"

#include <gtest/gtest.h>

namespace vz {
namespace {

// The desk asks with the keys its layouts and windows spell, in any case; what is no text column of
// the schema limits nothing.
TEST(TextColumnSizeTest, ReadsTheCharactersOfAVarcharColumnInAnyCase) {
  const struct {
    const char* table;
    const char* column;
    int size;
  } cases[] = {
      {"wxsj", "JFSM", 150},
      {"WXSJ", "jfsm", 150},
      {"ts", "CLFF", 100},
      {"khsj", "LXR", 50},
      {"yzmx", "SM", 150},
      {"ygsj", "BMID", 25},
      {"xx", "MC", 150},
      {"ygsj", "QX", 0},
      {"wxsj", "D1", 0},
      {"wxsj", "RQ", 25},
      {"wxsj", "NOPE", 0},
      {"nope", "MC", 0},
      {"usercompany", "mobile", 0},
      // The service progress, the document kind's name and prefix, a typed document number, the order's
      // customer name (its field's key is DWID, 25) and the wage line's remark.
      {"wxsj", "KF", 100},
      {"klb", "MC", 50},
      {"klb", "DM", 50},
      {"wxsj", "BH", 25},
      {"wxsj", "KHXM", 100},
      {"wxsj", "DWID", 25},
      {"gzmx", "BZ", 250},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TextColumnSize(c.table, c.column), c.size) << c.table << "." << c.column;
}

}  // namespace
}  // namespace vz
