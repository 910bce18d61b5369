// The value-list data without a window: dictionary categories, goods kinds, names by ID, the source
// each field key chooses with its condition, and the conditions of picker and typed-text searches.
#include "client/shell/lookup_lists.h"

#include <gtest/gtest.h>

namespace vz {
namespace {

// Uses one entry from the start of the list and the last one, so the search is seen to cover the
// whole table, and checks the code and the name together.
TEST(LookupListsTest, DictionaryCategoriesMapFieldKeysToCodesAndNames) {
  ASSERT_EQ(DictionaryCategories().size(), 22u);
  std::string name;
  EXPECT_EQ(GetDictionaryCategory("DJ", name), "2010");
  EXPECT_EQ(name, "客户类型");
  EXPECT_EQ(GetDictionaryCategory("SFH", name), "3080");
  EXPECT_EQ(name, "货运方式");
  // Filled beforehand to show that an unknown key leaves the caller's name alone instead of
  // clearing it.
  name = "unchanged";
  EXPECT_EQ(GetDictionaryCategory("XYZ", name), "");
  EXPECT_EQ(name, "unchanged");
}

TEST(LookupListsTest, GoodsKindsReadTheirNumbersAndOldNames) {
  // The numbers cover the range 1 to 4 and its neighbours 0 and 5. The last case shows that the
  // current name "配件" is not accepted as a kind, although it is what "备件" and "1" yield.
  const std::pair<const char*, const char*> cases[] = {
      {"备件", "配件"}, {"材料", "货品"}, {"工具", "工具"}, {"其它", "其它"}, {"1", "配件"}, {"2", "货品"},
      {"3", "工具"},    {"4", "其它"},    {"5", ""},        {"0", ""},        {"-1", ""},    {"配件", ""}};
  for (const auto& [kind, name] : cases) EXPECT_EQ(GetGoodsKindName(kind), name) << kind;
}

// Two rows share ID 3, so the result "甲" proves that the first one wins. The row with ID 0 does
// exist and has a name, so the empty answer for "0" comes from the check on the ID and not from a
// missing row.
TEST(LookupListsTest, NamesByIdComeFromTheFirstMatchingRowAndNeverForIdsNotAboveZero) {
  RowSet rows;
  for (const auto& [id, code, name] : {std::tuple{"3", "7", "甲"}, {"0", "0", "零"}, {"3", "8", "乙"}}) {
    Row row;
    row.Set("ID", id);
    row.Set("KID", code);
    row.Set("MC", name);
    rows.Append(row);
  }
  EXPECT_EQ(LookupNameById(rows, "3"), "甲");
  EXPECT_EQ(LookupNameById(rows, "0"), "");
  // Searching by KID reaches the third row, which a search by its ID 3 would never return.
  EXPECT_EQ(LookupNameById(rows, "8", "KID"), "乙");
  EXPECT_EQ(LookupNameById(rows, "9"), "");
}

TEST(LookupListsTest, EachFieldKeyChoosesItsSourceAndCondition) {
  struct Case {
    const char* key;
    const char* type;
    const char* attribute1;
    const char* attribute2;
    const char* partner;
    const char* table;
    const char* condition;
  };
  const char* x = " and 1=1";  // the caller's extra condition
  // Conditions are compared as exact text, double blanks included: a fragment ending in a blank
  // meets the extra condition, which begins with one. A case whose condition lacks "1=1" shows a
  // source that does not take over the extra text.
  const Case cases[] = {
      {"YGID", "2", "", "", "", "ygsj", " where XS <>'真' and YWY ='真'  and 1=1"},
      {"WXYXM", "0", "", "", "", "ygsj", " where XS <>'真' and QXZID ='真'  and 1=1"},
      {"PPID", "0", "", "", "", "dqpp", ""},
      {"DQLB", "0", "", "", "", "dqlb", ""},
      {"XHID", "0", "", "", "", "dqxh", ""},
      {"GZYY", "0", "", "", "", "wxxm", " WHERE LBBM ='1015' and 1=1"},
      {"CQYY", "0", "", "", "", "wxxm", " WHERE LBBM ='1035' and 1=1"},
      {"KFID", "0", "1", "0", "", "kfsj", " where XS <>'真' and SX1 ='1'  and SX2 ='0'  and 1=1"},
      {"TOKFID", "0", "", "", "", "kfsj", " where XS <>'真' and 1=1"},
      {"KFID", "0", "a'b", "", "", "kfsj", " where XS <>'真' and SX1 ='a\\'b'  and 1=1"},
      {"JSDWID", "2", "", "", "", "khsj", " where XS <>'真' and CJBZ = '真' and 1=1"},
      {"DWID", "2", "", "", "0", "khsj", " where XS <>'真' and CJBZ = '真' and 1=1"},
      {"KHXM", "2", "", "", "", "khsj", " where XS <>'真' and KFBZ = '真' and 1=1"},
      {"HHZT", "0", "", "", "", "ztk", " where MC <>'' and 1=1"},
      {"ZHID", "0", "", "", "", "kjkm", " where XS <> '真' and (BH like '1001%' or BH like '1002%') and 1=1"},
      {"MDID", "0", "", "", "", "mdxx", " where MC <>'' and 1=1"},
      {"TCID", "0", "", "", "", "tcgs", " where MC <>'' and 1=1"},
      {"FWID", "0", "", "", "", "fwxm", " where MC <>'' and 1=1"},
      {"PJID", "2", "", "", "", "pjsj", ""},
      {"KHLX", "0", "", "", "", "jcxx", " where LBBM = '2010'"},
      {"XXLY", "0", "", "", "", "jcxx", " where LBBM = '2015'"},
      {"LXDZ", "0", "", "", "", "", ""},
      {"XYZ", "0", "", "", "", "", ""},
  };
  for (const Case& c : cases) {
    const LookupSource source = ChooseLookupSource(c.key, c.type, c.attribute1, c.attribute2, c.partner, x);
    EXPECT_EQ(source.table, c.table) << c.key;
    EXPECT_EQ(source.condition, c.condition) << c.key;
    EXPECT_EQ(source.drop_empty_option, std::string_view(c.key) == "HHZT") << c.key;
    // Holds for LXDZ as well, because the table gives it input type "0"; the types that open the
    // address window follow after the loop.
    EXPECT_FALSE(source.address_window) << c.key;
    EXPECT_TRUE(source.options.empty()) << c.key;
  }
  EXPECT_TRUE(ChooseLookupSource("LXDZ", "3", "", "", "", "").address_window);
  EXPECT_TRUE(ChooseLookupSource("LXDZ", "5", "", "", "", "").address_window);
}

// Fixed options come without a table. Checking both ends of the five entries pins their order, and
// the value "5" belongs to the text "差", not to a position counted from 0.
TEST(LookupListsTest, FixedOptionFieldsOfferTheirOptionsInOrder) {
  const LookupSource satisfaction = ChooseLookupSource("YHYJ", "0", "", "", "", "");
  EXPECT_EQ(satisfaction.table, "");
  ASSERT_EQ(satisfaction.options.size(), 5u);
  EXPECT_EQ(satisfaction.options.front().text, "非常满意");
  EXPECT_EQ(satisfaction.options.back().text, "差");
  EXPECT_EQ(satisfaction.options.back().value, "5");
  const std::pair<const char*, std::size_t> counts[] = {{"PJFL", 4}, {"BX", 4}, {"JSLX", 2}, {"LB", 2}};
  for (const auto& [key, count] : counts)
    EXPECT_EQ(ChooseLookupSource(key, "0", "", "", "", "").options.size(), count);
}

TEST(LookupListsTest, PickerAndTypedTextConditionsEscapeWhatTheOperatorTyped) {
  EXPECT_EQ(PickerCondition(" where XS <>'真' and YWY ='真' "), " and XS <>'真' and YWY ='真' ");
  EXPECT_EQ(PickerCondition(" WHERE LBBM ='1010'"), " WHERE LBBM ='1010'") << "only the lower-case word";
  // The blanks add up from the pieces: two after the table name and one before "where", then one
  // after it and one before "MC".
  EXPECT_EQ(DropDownListSql("dqpp", "", "张"), " select * from dqpp   where  MC like '%张%' order by ID limit 0,200");
  EXPECT_EQ(DropDownListSql("ygsj", " where XS <>'真'", ""),
            " select * from ygsj   where XS <>'真' order by ID limit 0,200");
  // In the C++ literal four backslashes stand for two in the SQL. The SQL string literal reduces
  // these to one, which makes LIKE take the % or _ as an ordinary character. The quote needs a
  // single backslash, since it matters only to the string literal.
  EXPECT_EQ(DropDownListSql("jcxx", " where LBBM = '2010'", "5%_'"),
            " select * from jcxx   where LBBM = '2010' and  MC like '%5\\\\%\\\\_\\'%' order by ID limit 0,200");
}

}  // namespace
}  // namespace vz
