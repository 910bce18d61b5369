/*
 * Provides the built-in layout texts and composes two larger layouts. Each layout is paired with a
 * name, and the texts are looked up by name once, on first use, and kept until the program ends.
 * The work-order columns are made by parsing two of those texts, merging them and serialising the
 * result. The settlement layout needs none of them: it is written directly as text from a table of
 * fields.
 */
#include "client/documents/layout_defaults.h"

#include <array>

#include "client/documents/layout_defaults_data.h"
#include "client/documents/layout_text.h"
#include "common/json_object.h"
#include "common/kind_layout.h"
#include "common/layout_json.h"

namespace vz {
namespace {

// The entries must stand in the order of the enumerators, counted from 0, because
// BuiltInLayoutText uses the enumerator's value as an index into the list built from this table.
// An entry put in the wrong place would give callers another layout's text.
constexpr std::array<std::pair<BuiltInLayout, std::string_view>, 12> kFiles = {{
    {BuiltInLayout::kToolbar, "toolbar"},
    {BuiltInLayout::kDocumentToolbar, "djdh"},
    {BuiltInLayout::kWorkOrderToolbar, "wxdjdh"},
    {BuiltInLayout::kEditNavigation, "edit_navigation"},
    {BuiltInLayout::kStockButtons, "stock_buttons"},
    {BuiltInLayout::kWorkOrderSearch, "work_order_search"},
    {BuiltInLayout::kStockSearch, "stock_search"},
    {BuiltInLayout::kBaseDocumentTypeLayout, "base_document_type_layout"},
    {BuiltInLayout::kWorkOrderListColumns, "work_order_list_columns"},
    {BuiltInLayout::kTableColumnSets, "table_column_sets"},
    {BuiltInLayout::kDocumentTypeLayoutGuide, "document_type_layout_guide"},
    {BuiltInLayout::kSystemSettingsDetails, "system_settings_details"},
}};

// The embedded files are searched first, so a name found there hides the same name in the kind
// layout data.
std::string_view EmbeddedText(std::string_view file) {
  for (const auto& embedded : layout_data::kLayoutFiles) {
    if (embedded.name == file) return embedded.text;
  }
  return KindLayoutDataText(file);
}

// Each call parses anew, so the caller can change its object without affecting the kept text.
JsonObject ParsedBuiltIn(BuiltInLayout layout) {
  JsonObject json;
  ParseLayoutText(BuiltInLayoutText(layout), json);
  return json;
}

// Members are removed by making them undefined: they keep no place once the object is serialised,
// which every composed layout is before anyone reads it.
void Remove(JsonObject& layout, std::string_view path) {
  layout.SetJson(path, "");
}

// The footer and list-column names that stay in the work-order columns but are hidden.
constexpr std::string_view kHiddenWorkOrderColumns[] = {
    "YZBM", "KHLX", "YDDH", "DQLB", "JH2",  "GJRQ", "FPHM", "BXKH", "FJ",   "JQWG", "BXGZ", "GZCXQK",
    "YSFY", "YYRQ", "YGID", "JSFS", "CLJG", "GZYY", "YYWH", "CQYY", "ZDY1", "ZDY2", "ZDY3"};

// The finance panel's fields (key, caption, width, the rest of the entry).
struct SettlementField {
  const char* key;
  const char* caption;
  int width;
  const char* rest;  // further members, already in the layout form
};

// Each rest begins with a comma because it is pasted straight after the width. Captions and rests
// are not escaped, so a quote in a caption would break the layout.
constexpr SettlementField kSettlementFields[] = {
    {"YHJSDWID", "用户结算单位", 130, ",\"n\":0,\"p\":1"},
    {"YHHJ", "用户合计", 300, ",\"n\":0,\"p\":1"},
    {"YHJS", "用户本次结算", 300, ",\"n\":0"},
    {"YHJE", "优惠", 300, ",\"n\":0"},
    {"JSDWID", "厂家结算单位", 300, ",\"n\":0,\"t\":5,\"x\":2"},
    {"CJHJ", "厂家合计", 300, ",\"n\":0,\"p\":1"},
    {"BCJS", "本次结算", 300, ",\"n\":0"},
    {"HJJE", "收费金额", 150, ",\"n\":0"},
    {"JCF", "检查费", 150, ",\"n\":0"},
    {"hr", "-", 150, ",\"n\":1"},
    {"ZHID", "结算帐户", 300, ",\"n\":0,\"t\":1"},
    {"JSFS", "结算方式", 300, ",\"n\":0,\"t\":1"},
    {"FJPH", "发件票号", 300, ",\"n\":0"},
};

}  // namespace

// The list is built by the first call and never changed, so the returned reference stays valid.
const std::vector<BuiltInLayoutEntry>& BuiltInLayouts() {
  static const std::vector<BuiltInLayoutEntry> layouts = [] {
    std::vector<BuiltInLayoutEntry> all;
    for (const auto& [layout, file] : kFiles) all.push_back({layout, file, EmbeddedText(file)});
    return all;
  }();
  return layouts;
}

std::string_view BuiltInLayoutText(BuiltInLayout layout) {
  return BuiltInLayouts()[static_cast<std::size_t>(layout)].text;
}

std::string WorkOrderColumnsDefault() {
  JsonObject layout = ParsedBuiltIn(BuiltInLayout::kBaseDocumentTypeLayout);
  // Footer fields join the head; the full-width ones become list columns of width 80.
  for (const std::string& key : layout.GetMemberNames("F")) {
    layout.SetJson(LayoutPath({"H", key}), layout.GetMemberJson(LayoutPath({"F", key})));
    const std::string width = LayoutPath({"H", key, "w"});
    // A width of 600 becomes 80, while exactly 500 stays; the small margin absorbs rounding.
    if (layout.GetNumber(width) - 500 > 1e-7) layout.SetNumber(width, 80);
  }
  const JsonObject columns = ParsedBuiltIn(BuiltInLayout::kWorkOrderListColumns);
  // This runs after the footer fields, so a key present in both ends with the list's entry and
  // width.
  for (const std::string& key : columns.GetMemberNames("H")) {
    layout.SetJson(LayoutPath({"H", key}), columns.GetMemberJson(LayoutPath({"H", key})));
  }
  for (std::string_view key : {"KFID", "TOKFID", "YJYGID"}) Remove(layout, LayoutPath({"H", key}));
  // Hiding comes last, since the merges above would bring back the widths. The entries stay in the
  // layout, unlike the three removed before.
  for (std::string_view key : kHiddenWorkOrderColumns) layout.SetNumber(LayoutPath({"H", key, "w"}), 0);
  return layout.ToJson();
}

std::string SettlementLayout(bool charge_in_feedback) {
  std::string text =
      "{\"n\":\"CS\",\"c\":\"服务反馈\",\"idate\":{\"v\":1},\"C\":{\"b\":\"#D5B32B\",\"f\":\"#FFF\"},\"H\":{";
  bool first = true;
  for (const SettlementField& field : kSettlementFields) {
    const std::string_view key = field.key;
    // When the charge is part of the feedback, both fields stay in the layout with width 0.
    const int width = charge_in_feedback && (key == "HJJE" || key == "JCF") ? 0 : field.width;
    text += std::string(first ? "" : ",") + "\"" + field.key + "\":{\"c\":\"" + field.caption +
            "\",\"w\":" + std::to_string(width) + field.rest + "}";
    first = false;
  }
  return text + "}}";
}

}  // namespace vz
