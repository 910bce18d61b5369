/*
 * Turns the sysinfo rows into a SystemSettings record, and a record back into the text stored in
 * row 1. One table, indexed by SystemSettings::Id, gives each setting its name and kind, and the
 * kind picks which of the record's arrays holds the value. Loading sends row 1 through a JSON
 * parse and the switch rows straight to SetByName; saving goes through SettingsToJson and then
 * BuildStoreStatement. The stored text has two forms, so StoredForm and ApplyNamedSettings must
 * change together.
 */
#include "client/data/system_settings.h"

#include <climits>
#include <cmath>

#include "client/data/data_service.h"
#include "common/hex_literal.h"
#include "common/json_object.h"
#include "common/text.h"

namespace vz {

namespace {

using Id = SystemSettings::Id;
using Kind = SystemSettings::Kind;

struct SettingInfo {
  std::string_view name;
  Kind kind;
};

// In the order of SystemSettings::Id.
constexpr SettingInfo kSettings[] = {
    {"单位名称", Kind::kText},       {"地址", Kind::kText},
    {"电话", Kind::kText},           {"负责人", Kind::kText},
    {"传真号码", Kind::kText},       {"单位性质", Kind::kText},
    {"机号查询天数", Kind::kText},   {"回访超期时限", Kind::kText},
    {"登录框关闭下拉", Kind::kFlag}, {"录客户姓名不弹出下拉", Kind::kFlag},
    {"服务条款", Kind::kText},       {"工资核算参照日期", Kind::kText},
    {"字号", Kind::kText},           {"系统备份目录", Kind::kText},
    {"页显示数", Kind::kText},       {"厂家结算时工单状态转换", Kind::kText},
    {"考勤员工不可选", Kind::kFlag}, {"工资结算日", Kind::kText},
    {"短信企业ID", Kind::kText},     {"云端帐号", Kind::kText},
    {"云端密码", Kind::kText},       {"云端签名", Kind::kText},
    {"日志清理时间", Kind::kText},   {"重单判断条件", Kind::kNumber},
    {"重单处理", Kind::kNumber},     {"9997_01", Kind::kText},
    {"9997_02", Kind::kText},        {"9997_03", Kind::kText},
    {"9997_04", Kind::kText},        {"9997_05", Kind::kText},
    {"9997_06", Kind::kText},        {"9997_07", Kind::kText},
    {"9997_08", Kind::kText},        {"9997_09", Kind::kText},
    {"9997_30", Kind::kText},        {"9997_60", Kind::kText},
    {"9997_61", Kind::kText},        {"9997_10", Kind::kText},
    {"9997_11", Kind::kText},        {"9997_12", Kind::kText},
    {"9997_70", Kind::kText},
};
// Catches a missing or surplus entry only; two entries in swapped order still compile and exchange
// the names and kinds of their settings.
static_assert(std::size(kSettings) == SystemSettings::kSettingCount);

// Walks the table for an exact match, so the index found is the Id. On a miss id is left unset, so
// callers test the pointer before they read it.
const SettingInfo* Find(std::string_view name, Id& id) {
  for (std::size_t i = 0; i < std::size(kSettings); ++i) {
    if (kSettings[i].name == name) {
      id = static_cast<Id>(i);
      return &kSettings[i];
    }
  }
  return nullptr;
}

bool IsCloudSmsSetting(Id id) {
  return id == Id::kSmsCompanyId || id == Id::kCloudAccount || id == Id::kCloudPassword ||
         id == Id::kCloudSignature;
}

// Members left out here, such as 单位名称, keep the record's initial value. The phone comes from the
// shared constant so that code comparing against it recognises the default.
std::string DefaultSettingsText() {
  return R"({"地址":"上海","电话":")" + std::string(kDefaultCompanyPhone) +
         R"(","单位性质":"服务业","机号查询天数":"30","回访超期时限":"0","录客户姓名不弹出下拉":"真",)"
         R"("服务条款":"此处输入服务条款","页显示数":100,"考勤员工不可选":"假"})";
}

std::string DoubleBackslashes(std::string_view text) {
  std::string out;
  for (char c : text) {
    out += c;
    if (c == '\\') out += '\\';
  }
  return out;
}

// A settings text whose only escapes are doubled backslashes is kept with each pair reduced to one, the
// form every client reads. Any other escape (a quote, a line break) would not survive that form: such a
// text is kept as it stands, marked by a leading blank.
std::string StoredForm(std::string_view json) {
  // For example, the JSON text D:\\vz is kept as D:\vz, while a text with \n or \" anywhere is
  // returned whole behind a blank.
  std::string reduced;
  for (std::size_t i = 0; i < json.size(); ++i) {
    if (json[i] != '\\') {
      reduced += json[i];
    } else if (i + 1 < json.size() && json[i + 1] == '\\') {
      reduced += '\\';
      ++i;
    } else {
      // What was reduced so far is dropped: a text must be in one form throughout, since the
      // reader decides by its first character alone.
      return " " + std::string(json);
    }
  }
  return reduced;
}

void ApplyNamedSettings(SystemSettings& settings, std::string_view stored) {
  std::string text(stored);
  if (text.empty() || text.find("┞") != std::string::npos) {
    text = DefaultSettingsText();
  } else if (text.front() != ' ') {
    // Undoes StoredForm: a stored D:\vz becomes D:\\vz again, which JSON reads as one backslash. A
    // marked text skips this because its escapes are still whole; the blank before it is plain
    // JSON whitespace.
    text = DoubleBackslashes(text);
  }
  JsonObject json;
  InitJsonObject(json);
  if (!json.Parse(text)) return;
  for (const std::string& name : json.GetMemberNames()) settings.SetByName(name, json.GetValue(name));
}

}  // namespace

std::string_view SystemSettings::NameOf(Id id) {
  return kSettings[Index(id)].name;
}
SystemSettings::Kind SystemSettings::KindOf(Id id) {
  return kSettings[Index(id)].kind;
}

std::string SystemSettings::GetLogCleanupTime() {
  // Text without a leading number counts as zero, so "abc" falls back just as "0" does. The getter
  // writes to the record, which is why it is not const.
  if (std::fabs(LeadingNumber(Text(Id::kLogCleanupTime))) <= kNumberTolerance)
    SetText(Id::kLogCleanupTime, "6");
  return Text(Id::kLogCleanupTime);
}

std::string SystemSettings::GetByName(std::string_view name) const {
  Id id;
  const SettingInfo* info = Find(name, id);
  if (!info || IsCloudSmsSetting(id)) return {};
  switch (info->kind) {
    case Kind::kFlag:
      return Flag(id) ? "真" : "假";
    case Kind::kNumber:
      return std::to_string(numbers_[Index(id)]);
    case Kind::kText:
      break;
  }
  return Text(id);
}

bool SystemSettings::SetByName(std::string_view name, std::string_view value) {
  Id id;
  const SettingInfo* info = Find(name, id);
  if (!info) return false;
  switch (info->kind) {
    case Kind::kFlag:
      SetFlag(id, value == "真");
      break;
    case Kind::kNumber: {
      const double number = std::trunc(LeadingNumber(value));
      // The bounds are applied while the value is still a double, because casting one outside
      // int's range is undefined. 2.9 gives 2, -1.5 gives -1 and 3000000000 gives INT_MAX.
      numbers_[Index(id)] = number >= INT_MAX   ? INT_MAX
                            : number <= INT_MIN ? INT_MIN
                                                : static_cast<int>(number);
      break;
    }
    case Kind::kText:
      SetText(id, value);
      break;
  }
  return true;
}

std::unique_ptr<SystemSettings> SettingsLoader::LoadSettings(DataService& service) {
  std::string ignored;
  return LoadSettings(service, ignored);
}

std::unique_ptr<SystemSettings> SettingsLoader::LoadSettings(DataService& service, std::string& text_sha256) {
  auto settings = std::make_unique<SystemSettings>();
  const RowSet rows = service.SelectRows(
      "select *, sha2(ifnull(SZ,''),256) as SZSHA256 from sysinfo where ID = '1' or BH like '9997%'", 0);
  // The empty text's, as the hold of a missing row compares it.
  text_sha256 = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
  // Items count from 1. Rows are applied as they come, so a later row with the same BH overwrites
  // an earlier one, and SetByName's false for an unknown BH is ignored.
  for (int i = 1; i <= rows.GetCount(); ++i) {
    const Row row = rows.GetItem(i);
    if (row.Get("ID") == "1") {
      text_sha256 = row.Get("SZSHA256");
      ApplyNamedSettings(*settings, row.Get("SZ"));
    } else {
      settings->SetByName(row.Get("BH"), row.Get("SZ"));
    }
  }
  return settings;
}

std::string SettingsLoader::SettingsToJson(SystemSettings& settings) {
  JsonObject json;
  InitJsonObject(json);
  for (std::size_t i = 0; i < SystemSettings::kNamedCount; ++i) {
    const auto id = static_cast<Id>(i);
    std::string value;
    // The settings singled out here need their typed getters, as GetByName would give other
    // values: the stored page size instead of 45, an empty or zero cleanup time instead of 6, and
    // nothing for the four cloud settings.
    if (id == Id::kPageSize) {
      value = settings.GetPageSize();
    } else if (id == Id::kLogCleanupTime) {
      value = settings.GetLogCleanupTime();
    } else if (id == Id::kSmsCompanyId) {
      value = settings.GetSmsCompanyId();
    } else if (id == Id::kCloudAccount) {
      value = settings.GetCloudAccount();
    } else if (id == Id::kCloudPassword) {
      value = settings.GetCloudPassword();
    } else if (id == Id::kCloudSignature) {
      value = settings.GetCloudSignature();
    } else {
      value = settings.GetByName(SystemSettings::NameOf(id));
    }
    json.SetJson(SystemSettings::NameOf(id), JsonQuote(value));
  }
  return json.ToJson();
}

std::string SettingsLoader::BuildStoreStatement(std::string_view settings_json) {
  // A hex literal: the host cuts request values at "&", and the text must come back byte for byte.
  return "update sysinfo set SZ =" + Utf8HexLiteral(StoredForm(settings_json)) + " where ID ='1'";
}

}  // namespace vz
