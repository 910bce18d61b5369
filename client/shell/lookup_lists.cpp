/*
 * Turns the key of a form field into a description of where its value list comes from, and builds
 * the SQL text for reading that list. ChooseLookupSource tries the keys it names itself, then the
 * repair-item fields, then the fixed option lists and last the dictionary categories, so an
 * earlier match hides a later one. The answer is plain data; no query runs here. The tables behind
 * it are constants or function-local statics that are only read.
 */
#include "client/shell/lookup_lists.h"

#include <array>

#include "common/text.h"

namespace vz {

namespace {

// Opens the where clause, so whatever is appended must begin with " and". Its lower-case "where"
// is the word PickerCondition searches for.
constexpr std::string_view kInUse = " where XS <>'真'";

struct FixedOptions {
  std::string_view key;
  std::vector<FieldOption> options;
};

const std::vector<FixedOptions>& FixedOptionLists() {
  static const std::vector<FixedOptions> lists = {
      {"PJFL", {{"配件", "1"}, {"货品", "2"}, {"工具", "3"}, {"其它", "4"}}},
      {"BX", {{"保内", "1"}, {"过保", "2"}, {"待查", "3"}, {"合约", "4"}}},
      {"YHYJ", {{"非常满意", "1"}, {"满意", "2"}, {"不满意", "3"}, {"一般", "4"}, {"差", "5"}}},
      {"JSLX", {{"厂家结算", "1"}, {"用户结算", "2"}}},
      {"LB", {{"全职", "1"}, {"兼职", "2"}}},
  };
  return lists;
}

// The repair-item fields and the wxxm category each lists.
constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kRepairItemFields = {{
    {"BXGZ", "1010"},
    {"GZYY", "1015"},
    {"WXCS", "1020"},
    {"CLJG", "1030"},
    {"CQYY", "1035"},
}};

template <class... Keys>
bool IsOneOf(std::string_view key, Keys... keys) {
  return ((key == keys) || ...);
}

std::string Str(std::string_view text) {
  return std::string(text);
}

}  // namespace

const std::vector<DictionaryCategory>& DictionaryCategories() {
  static const std::vector<DictionaryCategory> categories = {
      {"客户类型", "2010", "DJ"},         {"信息来源", "2015", "XXLY"},    {"其它费用", "2030", "QTFY"},
      {"单据类型", "2020", "DJLX"},       {"服务类型", "3045", "FWLX"},    {"机器外观", "2075", "JQWG"},
      {"故障出现情况", "3010", "GZCXQK"}, {"交付方式", "2025", "JFFS"},    {"附件信息", "2035", "FJ"},
      {"区域信息", "2040", "QY"},         {"购买商店", "2045", "GMSD"},    {"支付方式", "3040", "JSFS"},
      {"维修自定义1", "3046", "ZDY1"},    {"维修自定义2", "3047", "ZDY2"}, {"维修自定义3", "3048", "ZDY3"},
      {"物品单位", "2050", "JLDW"},       {"部门设置", "2055", "BMMC"},    {"职务设置", "2060", "ZW"},
      {"返修类别", "3020", "FXLB"},       {"投述类别", "3030", "TSLB"},    {"客户联系分类", "3070", "KHLXK"},
      {"货运方式", "3080", "SFH"},
  };
  return categories;
}

// The loop goes on after a match, so if two categories shared a field key the later one would win.
// Without a match, name keeps whatever the caller had in it.
std::string GetDictionaryCategory(std::string_view field_key, std::string& name) {
  std::string code;
  for (const DictionaryCategory& category : DictionaryCategories()) {
    if (category.field_key != field_key) continue;
    code = category.code;
    name = category.name;
  }
  return code;
}

// Old names are tried before numbers, and "材料" turns into "货品". Otherwise the leading integer
// picks the name: "2" gives index 1, "货品". A current name such as "配件" is no valid input unless it
// is also an old name, as "工具" and "其它" are.
std::string GetGoodsKindName(std::string_view kind) {
  static const std::array<std::pair<std::string_view, std::string_view>, 4> old_names = {{
      {"备件", "配件"},
      {"材料", "货品"},
      {"工具", "工具"},
      {"其它", "其它"},
  }};
  for (const auto& [old_name, name] : old_names) {
    if (kind == old_name) return Str(name);
  }
  static const std::array<std::string_view, 4> by_number = {"配件", "货品", "工具", "其它"};
  const long long number = LeadingInteger(kind);
  if (number >= 1 && number <= 4) return Str(by_number[static_cast<std::size_t>(number - 1)]);
  return "";
}

// The ID must be a number above the tolerance, so a row with ID 0 is never named. The match itself
// compares text, so "03" does not find a row holding "3". Rows count from 1.
std::string LookupNameById(const RowSet& rows, std::string_view id, std::string_view key_field) {
  if (!(LeadingNumber(id) > kNumberTolerance)) return "";
  for (int i = 1; i <= rows.GetCount(); ++i) {
    const Row row = rows.GetItem(i);
    if (row.Get(key_field) == id) return row.Get("MC");
  }
  return "";
}

LookupSource ChooseLookupSource(std::string_view key, std::string_view input_type,
                                std::string_view attribute1, std::string_view attribute2,
                                std::string_view partner_type, std::string_view extra) {
  LookupSource source;
  const std::string more(extra);
  auto use = [&source](std::string_view table, std::string condition) {
    source.table = table;
    source.condition = std::move(condition);
  };
  if (key == "LXDZ" && IsOneOf(input_type, "3", "5")) {
    // With another input type LXDZ matches none of the later tests either and ends with an empty
    // table.
    source.address_window = true;
  } else if (key == "YGID") {
    use("ygsj", Str(kInUse) + " and YWY ='真' " + more);
  } else if (IsOneOf(key, "YJYGID", "WXYXM")) {
    use("ygsj", Str(kInUse) + " and QXZID ='真' " + more);
  } else if (IsOneOf(key, "DQPP", "PPID")) {
    use("dqpp", "");
  } else if (IsOneOf(key, "DQLB", "LBID")) {
    use("dqlb", "");
  } else if (IsOneOf(key, "DQXH", "XHID")) {
    use("dqxh", "");
  } else if (IsOneOf(key, "KFID", "TOKFID")) {
    // An attribute narrows the search whenever it is not empty, so "0" filters too: attributes "1"
    // and "0" add SX1 ='1' and SX2 ='0'.
    std::string condition = Str(kInUse);
    if (!attribute1.empty()) condition += " and SX1 ='" + EscapeSqlText(attribute1) + "' ";
    if (!attribute2.empty()) condition += " and SX2 ='" + EscapeSqlText(attribute2) + "' ";
    use("kfsj", condition + more);
  } else if (key == "JSDWID" || (IsOneOf(key, "KHXM", "DWID") && partner_type == "0")) {
    // Must stay ahead of the next branch, which takes the same keys DWID and KHXM for the
    // remaining partner types.
    use("khsj", Str(kInUse) + " and CJBZ = '真'" + more);
  } else if (IsOneOf(key, "DWID", "KHXM")) {
    use("khsj", Str(kInUse) + " and KFBZ = '真'" + more);
  } else if (key == "HHZT") {
    use("ztk", " where MC <>''" + more);
    source.drop_empty_option = true;
  } else if (key == "ZHID") {
    use("kjkm", " where XS <> '真' and (BH like '1001%' or BH like '1002%')" + more);
  } else if (key == "MDID") {
    use("mdxx", " where MC <>''" + more);
  } else if (key == "TCID") {
    use("tcgs", " where MC <>''" + more);
  } else if (key == "FWID") {
    use("fwxm", " where MC <>''" + more);
  } else if (key == "PJID") {
    use("pjsj", "");
  } else if (key == "KHLX") {
    // KHLX is no field key of the dictionary; it borrows the category of DJ, which gives code
    // 2010. The name is required by the call but not used.
    std::string name;
    use("jcxx", " where LBBM = '" + GetDictionaryCategory("DJ", name) + "'");
  } else {
    for (const auto& [field, code] : kRepairItemFields) {
      if (key == field) {
        use("wxxm", " WHERE LBBM ='" + Str(code) + "'" + more);
        return source;
      }
    }
    for (const FixedOptions& fixed : FixedOptionLists()) {
      if (key == fixed.key) {
        source.options = fixed.options;
        return source;
      }
    }
    std::string name;
    const std::string code = GetDictionaryCategory(key, name);
    // A key without a category leaves the source untouched, and its empty table tells the caller
    // that nothing serves the field.
    if (!code.empty()) use("jcxx", " where LBBM = '" + code + "'");
  }
  return source;
}

std::string PickerCondition(std::string_view condition) {
  std::string text(condition);
  const std::size_t where = text.find("where");
  if (where != std::string::npos) text.replace(where, 5, "and");
  return text;
}

std::string DropDownListSql(std::string_view table, std::string_view condition, std::string_view typed) {
  std::string narrowed(condition);
  if (!typed.empty()) {
    // The typed text is matched literally: quotes escaped, and % and _ match themselves.
    const std::string like = " MC like '%" + EscapeSqlLike(typed) + "%'";
    // A condition passed in must already start with its own where, because the typed text is then
    // joined with "and". Only an empty condition gets a new "where".
    narrowed = narrowed.empty() ? " where " + like : narrowed + " and " + like;
  }
  return " select * from " + std::string(table) + "  " + narrowed + " order by ID limit 0,200";
}

}  // namespace vz
