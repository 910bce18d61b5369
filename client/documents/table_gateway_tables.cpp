/*
 * Keeps one constant row per gateway table, with its SQL name, clause builder, column lists and
 * insert checks, and answers lookups against those rows. An enum value becomes a row by plain
 * indexing, which holds only while the rows stand in enum order, so that order is checked during
 * compilation. A name goes the other way through a linear search that ignores ASCII case. Fields a
 * row leaves out take the struct's defaults, so a table gains or loses a check by editing its row,
 * without touching the lookups.
 */
#include "client/documents/table_gateway_tables.h"

#include <cstddef>
#include <iterator>

namespace vz {
namespace {

using B = SqlValueBuilder;
// The messages are views over literals, which live as long as the program, so rows can hold them
// without owning them. The gateway tests compare these texts exactly, so a change of wording must
// be made there too.
constexpr std::string_view kRequiredPartnerName = "您还没有输入客户名称，此项是必填项！";
constexpr std::string_view kRequiredStaffName = "您还没有输入员工的姓名，此项是必填项！";
// The name is checked before the code, so a staff record with both taken gets this message and not
// the one about the code.
constexpr std::string_view kStaffNameTaken = "相同的名称已存在！\r\n\r\n名称不能重复，请修改。";
constexpr std::string_view kPartnerCodeTaken = "往来单位编号重复了，请修改！";
constexpr std::string_view kRequiredQuestion = "您还没有输入回访名称，此项是必填项！";
constexpr std::string_view kRequiredMobile = "您还没有输入手机号，此项是必填项！";
// Answered when DJID reads as 0: an empty text, "0" and "abc" all do, while "-3" passes.
constexpr std::string_view kLostLink = "丢失关联ID";
// Every column of dylb but the template's picture blob BZ.
constexpr std::string_view kDylbColumns = "ID,MC,KID,LBBM,WJM,HLX,XT,FKID,S1,S2,D1,I1,BBWB";

// In the order of GatewayTable.
constexpr GatewayTableSpec kSpecs[] = {
    {.table = GatewayTable::kPjsj,
     .name = "pjsj",
     .builder = &B::BuildPjsjClause,
     .has_code = true,
     .required_column = "MC",
     .required_message = kNameRequiredText,
     .code_taken_message = kCodeTakenText},
    // The category table has no BZ column, which the builder's list carries.
    {.table = GatewayTable::kPjlbsj,
     .name = "pjlbsj",
     .builder = &B::BuildPjlbsjClause,
     .own_columns = "MC,XMBH,FXMBH,PX"},
    {.table = GatewayTable::kKhsj,
     .name = "khsj",
     .builder = &B::BuildKhsjClause,
     .has_code = true,
     .required_column = "MC",
     .required_message = kRequiredPartnerName,
     .code_taken_message = kPartnerCodeTaken},
    {.table = GatewayTable::kKhlbsj, .name = "khlbsj", .builder = &B::BuildKhlbsjClause},
    {.table = GatewayTable::kKfsj,
     .name = "kfsj",
     .builder = &B::BuildKfsjClause,
     .has_code = true,
     .required_column = "MC",
     .required_message = kNameRequiredText,
     .code_taken_message = kCodeTakenText},
    {.table = GatewayTable::kYgsj,
     .name = "ygsj",
     .builder = &B::BuildYgsjClause,
     .has_code = true,
     .required_column = "MC",
     .required_message = kRequiredStaffName,
     .name_taken_message = kStaffNameTaken,
     .code_taken_message = kCodeTakenText},
    {.table = GatewayTable::kDqpp,
     .name = "dqpp",
     .builder = &B::BuildDqppClause,
     .has_code = true,
     .required_column = "MC",
     .required_message = kNameRequiredText,
     .code_taken_message = kCodeTakenText},
    {.table = GatewayTable::kDqlb,
     .name = "dqlb",
     .builder = &B::BuildDqlbClause,
     .has_code = true,
     .required_column = "MC",
     .required_message = kNameRequiredText,
     .code_taken_message = kCodeTakenText},
    {.table = GatewayTable::kDqxh,
     .name = "dqxh",
     .builder = &B::BuildDqxhClause,
     .has_code = true,
     .required_column = "MC",
     .required_message = kNameRequiredText,
     .code_taken_message = kCodeTakenText},
    // Its code column is BM, which no insert checks.
    {.table = GatewayTable::kJcxx,
     .name = "jcxx",
     .builder = &B::BuildJcxxClause,
     .required_column = "MC",
     .required_message = kNameRequiredText},
    {.table = GatewayTable::kWxxm,
     .name = "wxxm",
     .builder = &B::BuildWxxmClause,
     .has_code = true,
     .required_column = "MC",
     .required_message = kNameRequiredText,
     .code_taken_message = kCodeTakenText},
    {.table = GatewayTable::kKlb, .name = "klb"},
    {.table = GatewayTable::kFwxm, .name = "fwxm", .builder = &B::BuildFwxmClause, .has_code = true},
    {.table = GatewayTable::kPic, .name = "pic"},
    {.table = GatewayTable::kSysinfo, .name = "sysinfo", .builder = &B::BuildSysinfoClause},
    {.table = GatewayTable::kKjkm,
     .name = "kjkm",
     .builder = &B::BuildKjkmClause,
     .has_code = true,
     .required_column = "MC",
     .required_message = kNameRequiredText,
     .code_taken_message = kCodeTakenText},
    {.table = GatewayTable::kMdxx,
     .name = "mdxx",
     .builder = &B::BuildMdxxClause,
     .has_code = true,
     .required_column = "MC",
     .required_message = kNameRequiredText,
     .code_taken_message = kCodeTakenText},
    // No BH column: only an empty name is refused.
    {.table = GatewayTable::kZtk,
     .name = "ztk",
     .builder = &B::BuildZtkClause,
     .required_column = "MC",
     .required_message = kNameRequiredText},
    {.table = GatewayTable::kDylb,
     .name = "dylb",
     .builder = &B::BuildDylbClause,
     .select_columns = kDylbColumns,
     .required_column = "MC",
     .required_message = kNameRequiredText},
    {.table = GatewayTable::kHfxx,
     .name = "hfxx",
     .builder = &B::BuildHfxxClause,
     .has_code = true,
     .required_column = "MC",
     .required_message = kRequiredQuestion,
     .code_taken_message = kCodeTakenText},
    {.table = GatewayTable::kHfmx,
     .name = "hfmx",
     .builder = &B::BuildHfmxClause,
     .nonzero_column = "DJID",
     .nonzero_message = kLostLink},
    {.table = GatewayTable::kDxsj,
     .name = "dxsj",
     .builder = &B::BuildDxsjClause,
     .required_column = "HM",
     .required_message = kRequiredMobile},
    // Articles may have no name; only a code another article has is refused.
    {.table = GatewayTable::kWxzl,
     .name = "wxzl",
     .builder = &B::BuildWxzlClause,
     .has_code = true,
     .code_taken_message = kCodeTakenText},
    {.table = GatewayTable::kQc, .name = "qc", .builder = &B::BuildQcClause},
    {.table = GatewayTable::kLdrz, .name = "ldrz"},
    {.table = GatewayTable::kJggl, .name = "jggl"},
};

// Being constexpr, this can run inside the static_assert in SpecOf. A new table needs its
// enumerator and its row at the same position.
constexpr bool InEnumOrder() {
  std::size_t i = 0;
  for (const GatewayTableSpec& spec : kSpecs) {
    // Compares the row's enum value with its position, then steps on: the first row must be 0, the
    // second 1. Two swapped rows fail at the first of them.
    if (static_cast<std::size_t>(spec.table) != i++) return false;
  }
  return true;
}

}  // namespace

// The reference points into the constant table and stays valid for the whole program. The index is
// not range-checked, so the caller must pass a value that has a row.
const GatewayTableSpec& SpecOf(GatewayTable table) {
  static_assert(InEnumOrder(), "the table rows follow the order of GatewayTable");
  return kSpecs[static_cast<std::size_t>(table)];
}

std::string_view GatewayTableName(GatewayTable table) {
  const auto index = static_cast<std::size_t>(table);
  // A value past the last row, for example one cast from a number, gives an empty view, unlike
  // SpecOf, which requires a valid one.
  return index < std::size(kSpecs) ? kSpecs[index].name : std::string_view();
}

// The output is written only on a match; on false the caller's value stays as it was.
bool FindGatewayTable(std::string_view name, GatewayTable& table) {
  for (const GatewayTableSpec& spec : kSpecs) {
    // Equal lengths keep spec.name[i] within bounds below and stop a mere prefix from matching. An
    // empty name finds nothing, since every row has a name.
    if (spec.name.size() != name.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < name.size() && same; ++i) {
      // Only the argument is folded, because the names in the rows are lower case: 'K' (75)
      // becomes 'k' (107). Bytes outside A to Z are compared unchanged.
      const char c = name[i] >= 'A' && name[i] <= 'Z' ? static_cast<char>(name[i] + 32) : name[i];
      same = c == spec.name[i];
    }
    if (same) {
      table = spec.table;
      return true;
    }
  }
  return false;
}

bool GatewayTableHasCode(GatewayTable table) {
  // Separate from the duplicate check: fwxm answers true though its row has no message for a taken
  // code, and jcxx answers false because its code stands in BM.
  return SpecOf(table).has_code;
}

}  // namespace vz
