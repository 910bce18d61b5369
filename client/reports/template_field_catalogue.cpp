/*
 * Builds the lists of fields that a report template for one document kind can use, as pairs of a
 * caption and a table.column reference. The kind number selects a row, the row's name selects a
 * layout text, and the parsed layout's sections supply head and line fields, with fixed tables
 * added for certain kinds. The result is an empty string on success or a message when the kind has
 * no name.
 */
#include "client/reports/template_field_catalogue.h"

#include <set>

#include "client/documents/layout_defaults.h"
#include "client/documents/layout_text.h"
#include "client/documents/table_gateway.h"
#include "common/json_object.h"
#include "common/text.h"

namespace vz {

namespace {

struct FixedField {
  std::string_view caption;
  std::string_view reference;
};

constexpr FixedField kMoneyLineFields[] = {
    {"收支编号", "kjkm.BH"}, {"收支名称", "kjkm.MC"}, {"收支金额", "djfygl.JE"}, {"收支备注", "djfygl.BZ"}};
constexpr FixedField kTransferLineFields[] = {
    {"帐户编号", "kjkm.BH"}, {"收款帐户", "kjkm.MC"}, {"收款金额", "djfygl.JE"}, {"收款备注", "djfygl.BZ"}};
constexpr FixedField kServiceLineFields[] = {{"服务项目编号", "fwxm.BH"},
                                             {"服务项目名称", "fwxm.MC"},
                                             {"服务费", "wxfwxm.FWJE"},
                                             {"服务结算类型", "wxfwxm.JSLX"},
                                             {"服务备注", "wxfwxm.BZ"}};
constexpr FixedField kTotalHeadFields[] = {
    {"合计金额", "wxsj.HJJE"}, {"本次结算", "wxsj.BCJS"}, {"优惠金额", "wxsj.YHJE"}};
constexpr std::string_view kSystemItems[] = {"单位名称",     "单位电话",     "单位传真",
                                             "单位地址",     "系统时间",     "服务条款",
                                             "合计金额大写", "本次结算大写", "材料费大写"};

template <std::size_t N>
void AddFixed(std::vector<TemplateCatalogueField>& list, const FixedField (&fields)[N]) {
  for (const FixedField& field : fields)
    list.push_back({std::string(field.caption), std::string(field.reference)});
}

// One row per member of the section, in order (a repeated member once, at its first place).
void AddSection(std::vector<TemplateCatalogueField>& list, const JsonObject& layout, std::string_view section,
                std::string_view table) {
  // The set lives for one call, so repeats are dropped within a section but not between sections
  // or layouts added to the same list.
  std::set<std::string> seen;
  for (const std::string& member : layout.GetMemberNames(section)) {
    if (!seen.insert(member).second) continue;
    std::string reference = std::string(table) + "." + member;
    // Only the reference is swapped here; the caption below is still looked up under the original
    // member, so DWID keeps its own caption but points to wxsj.KHXM.
    if (table == "wxsj" && member == "DWID") reference = "wxsj.KHXM";
    if (table == "wxsj" && member == "KFID") reference = "kfsj.MC";
    list.push_back({layout.GetValue(LayoutPath({section, member, "c"})), reference});
  }
}

// Text that does not parse adds nothing, and the caller is not told.
void AddBuiltIn(std::vector<TemplateCatalogueField>& list, std::string_view text) {
  JsonObject layout;
  if (ParseLayoutText(text, layout)) AddSection(list, layout, "H", "wxsj");
}

}  // namespace

std::string FillTemplateFieldLists(std::string_view kind_id, TableGateway& gateway,
                                   const LayoutTexts& layouts, TemplateCatalogue& catalogue) {
  // Clearing first means the early return for an unknown kind leaves all lists empty, including
  // the system one.
  catalogue = {};
  const long long kind = LeadingInteger(kind_id);
  if (kind > 0) {
    const Row kind_row = gateway.GetDocumentKindById(std::to_string(kind));
    if (kind_row.Get("KMC").empty()) return std::string(kTemplateNoSuchKindText);
    DocumentTypeOptions options;
    JsonObject layout;
    // If parsing fails, head and lines stay empty but the call still succeeds with the system
    // items.
    if (ParseLayoutText(layouts.GetLayoutText(kind_row.Get("KMC"), &options), layout)) {
      AddSection(catalogue.head, layout, "H", "wxsj");
      if (kind == 7 || kind == 21) {
        AddFixed(catalogue.lines, kMoneyLineFields);
      } else if (kind == 38) {
        // Kinds 4 and 5 match no branch and get head fields only.
        AddFixed(catalogue.lines, kTransferLineFields);
      } else if (kind != 4 && kind != 5) {
        AddSection(catalogue.lines, layout, "L", "pjsj");
        AddSection(catalogue.lines, layout, "R", "wxmx");
        // Kind 1 never gets these totals, whatever its "ip" option says.
        if (kind != 1 && options.GetOption("ip") == "1") AddFixed(catalogue.head, kTotalHeadFields);
      }
      if (kind == 1) {
        AddSection(catalogue.head, layout, "F", "wxsj");
        AddBuiltIn(catalogue.head, BuiltInLayoutText(BuiltInLayout::kWorkOrderListColumns));
        AddBuiltIn(catalogue.head, SettlementLayout(false));
        AddFixed(catalogue.lines, kServiceLineFields);
      }
    }
  }
  // Runs for a kind of zero or below too; these items carry a caption and an empty reference.
  for (std::string_view item : kSystemItems) catalogue.system.push_back({std::string(item), {}});
  return {};
}

}  // namespace vz
