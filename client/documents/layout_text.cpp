/*
 * Resolves a layout key to its text: the company's stored row if it is readable, else a built-in
 * default, else a layout worked out from a document kind's row. GetLayoutText runs this chain,
 * with DefaultFor choosing among the built-in sources and handing unknown keys to
 * BuildDocumentTypeLayout. Two constant tables drive the choice, one giving the kind of layout and
 * one the fixed defaults. The posting options are read last, from the text that is actually
 * returned, so they match it whether it was stored or built in.
 */
#include "client/documents/layout_text.h"

#include <array>
#include <utility>

#include "client/documents/layout_defaults.h"
#include "client/documents/table_gateway.h"
#include "common/json_object.h"
#include "common/kind_layout.h"
#include "common/text.h"

namespace vz {
namespace {

struct KeyKind {
  std::string_view key;
  LayoutKind kind;
};
// The array size must match the number of entries: a size too large would leave entries with an
// empty key, and the empty key would then be reported as a NavigationLayout.
constexpr std::array<KeyKind, 14> kKeyKinds = {{
    {"toolbar", LayoutKind::NavigationLayout},
    {"djdh", LayoutKind::ToolbarLayout},
    {"wxdjdh", LayoutKind::ToolbarLayout},
    {"编辑导航", LayoutKind::ToolbarLayout},
    {"库存按钮", LayoutKind::ToolbarLayout},
    {"维修搜索头1", LayoutKind::SearchPanelLayout},
    {"rp_search_setting", LayoutKind::SearchPanelLayout},
    {"库存搜索头", LayoutKind::SearchPanelLayout},
    {"rp_templet_setting", LayoutKind::ColumnLayout},
    {"rp_fixed", LayoutKind::ColumnLayout},
    {"pjsj", LayoutKind::ColumnLayout},
    {"khsj", LayoutKind::ColumnLayout},
    {"ygsj", LayoutKind::ColumnLayout},
    {"fwxm", LayoutKind::ColumnLayout},
}};

// The keys whose default is a built-in text returned as it stands.
struct FixedDefault {
  std::string_view key;
  BuiltInLayout layout;
};
// A key listed here is answered without a database lookup. One that is missing here and in
// DefaultFor's other branches is looked up as a document kind, and shows the message if there is
// none.
constexpr std::array<FixedDefault, 7> kFixedDefaults = {{
    {"toolbar", BuiltInLayout::kToolbar},
    {"djdh", BuiltInLayout::kDocumentToolbar},
    {"wxdjdh", BuiltInLayout::kWorkOrderToolbar},
    {"维修搜索头1", BuiltInLayout::kWorkOrderSearch},
    {"编辑导航", BuiltInLayout::kEditNavigation},
    {"库存搜索头", BuiltInLayout::kStockSearch},
    {"库存按钮", BuiltInLayout::kStockButtons},
}};

// Parses the whole text and discards the result, because GetLayoutText returns the stored
// characters and not a normalised form.
bool IsObjectText(std::string_view text) {
  JsonObject json;
  return ParseLayoutText(text, json);
}

}  // namespace

LayoutKind LayoutKindOfKey(std::string_view key) {
  for (const KeyKind& entry : kKeyKinds) {
    if (entry.key == key) return entry.kind;
  }
  return LayoutKind::DocumentTypeLayout;
}

// Flattens section B into options: a plain member keeps its name, and the members of S1 and S2 get
// the step as prefix, so S1:{d:"i,o"} sets S1_d.
DocumentTypeOptions ReadDocumentTypeOptions(std::string_view text) {
  DocumentTypeOptions options;
  JsonObject layout;
  // Unreadable text gives untouched default options, the same as a layout without B.
  if (!ParseLayoutText(text, layout)) return options;
  for (const std::string& name : layout.GetMemberNames("B")) {
    options.SetOption(name, layout.GetValue(LayoutPath({"B", name})));
    if (name == "S1" || name == "S2") {
      for (const std::string& step : layout.GetMemberNames(LayoutPath({"B", name}))) {
        options.SetOption(name + "_" + step, layout.GetValue(LayoutPath({"B", name, step})));
      }
    }
  }
  return options;
}

LayoutTexts::LayoutTexts(TableGateway& gateway, MessageShower show_message, MessageShower report_unreadable)
    : gateway_(gateway),
      show_message_(std::move(show_message)),
      report_unreadable_(std::move(report_unreadable)) {}

LayoutText LayoutTexts::GetLayoutText(std::string_view key, DocumentTypeOptions* options,
                                      bool use_default) const {
  LayoutText text;
  bool unreadable = false;
  if (!use_default) {
    text = gateway_.FindConfigRow(" where BH = '" + EscapeSqlText(key) + "'").Get("SZ");
    // An empty SZ is not unreadable: it means the layout was cleared, and the default is used
    // without a report.
    if (!text.empty() && !IsObjectText(text)) {
      unreadable = true;
      text.clear();
    }
  }
  if (text.empty()) {
    std::string default_name;
    text = DefaultFor(key, default_name);
    // Reported only after DefaultFor has run, since that call fills in the name of the default
    // quoted in the message.
    if (unreadable && report_unreadable_) {
      report_unreadable_("保存的布局“" + std::string(key) + "”无法读取，已改用内置默认布局“" + default_name +
                         "”。");
    }
  }
  // Assigns a whole new set, so options left from an earlier call do not survive, even when the
  // text is empty because no such kind exists.
  if (options != nullptr) *options = ReadDocumentTypeOptions(text);
  return text;
}

// Sets default_name before each return, so the caller can name the default even when the document
// kind lookup ends with an empty text.
LayoutText LayoutTexts::DefaultFor(std::string_view key, std::string& default_name) const {
  for (const FixedDefault& fixed : kFixedDefaults) {
    if (fixed.key == key) {
      default_name = key;
      return std::string(BuiltInLayoutText(fixed.layout));
    }
  }
  if (key == "rp_search_setting" || key == "rp_templet_setting" || key == "rp_fixed") {
    default_name = "维修列表栏目";
    return WorkOrderColumnsDefault();
  }
  if (key == "pjsj" || key == "khsj" || key == "ygsj") {
    default_name = std::string(key) + "栏目";
    return TableColumnSetLayout(key);
  }
  default_name = "单据类型" + std::string(key);
  return BuildDocumentTypeLayout(key);
}

LayoutText LayoutTexts::BuildDocumentTypeLayout(std::string_view key) const {
  const Row kind = gateway_.FindDocumentKind(" where KMC = '" + EscapeSqlText(key) + "'");
  // A row without a positive ID stands for no match.
  if (!(kind.GetID() > 1e-7)) {
    if (show_message_) show_message_(std::string(kNoSuchDocumentKindText) + std::string(key));
    return {};
  }
  // Its own layout (SHWL) or the derived one, by the rule the host saves the kind's documents by.
  const std::string own = kind.Get("SHWL");
  const std::string code = kind.Get("KMC");
  const std::string mark = kind.Get("DM");
  const std::string name = kind.Get("MC");
  // Any XT other than "1" marks the kind as a table, whose layout is a column set and not a
  // document layout.
  return AppliedKindLayout({.kind_layout = own,
                            .kind_code = code,
                            .document_kind = kind.Get("XT") == "1",
                            .kind_mark = mark,
                            .kind_name = name});
}

}  // namespace vz
