#include "common/kind_layout.h"

#include <charconv>
#include <vector>

#include "common/kind_layout_data.h"
#include "common/layout_json.h"
#include "common/row.h"

namespace vz {
namespace {

JsonObject ParsedData(std::string_view file) {
  JsonObject json;
  ParseLayoutText(KindLayoutDataText(file), json);
  return json;
}

// Members are removed by making them undefined: they keep no place once the object is serialised,
// which every composed layout is before anyone reads it.
void Remove(JsonObject& layout, std::string_view path) {
  layout.SetJson(path, "");
}

// Sets a text member whatever characters the text holds (names of kinds come from the database).
void SetString(JsonObject& layout, std::string_view path, std::string_view text) {
  layout.SetJson(path, JsonQuote(text));
}

// The named section of the table column sets as JSON; "" when there is none.
std::string TableColumnSet(std::string_view table) {
  const JsonObject sets = ParsedData("table_column_sets");
  for (const std::string& name : sets.GetMemberNames()) {
    if (name == table && sets.GetValueType(LayoutPath({name})) == kJsonTypeObject) {
      return sets.GetMemberJson(LayoutPath({name}));
    }
  }
  return {};
}

// ---- The changes that turn the base layout into a document kind's layout ------------------------

enum class EditOp { kRemove, kText, kNumber };
struct Edit {
  EditOp op;
  std::string_view path;
  std::string_view value = {};
};
// The edits apply to the listed kinds, or with `all_but` to every kind that is not listed.
struct KindEdits {
  bool all_but;
  std::string_view kinds;  // KMC codes separated by blanks
  std::vector<Edit> edits;
};

Edit Del(std::string_view path) {
  return {EditOp::kRemove, path};
}
Edit Text(std::string_view path, std::string_view value) {
  return {EditOp::kText, path, value};
}
Edit Num(std::string_view path, std::string_view value) {
  return {EditOp::kNumber, path, value};
}

// In the order they apply; a later row may change what an earlier one left.
const std::vector<KindEdits>& DocumentKindEdits() {
  static const std::vector<KindEdits> edits = {
      {true,
       "wxsj",
       {Text("H.DWID.c", "往来单位"),
        Del("H.BH"),
        Del("H.CPBH"),
        Del("H.DJLX"),
        Del("H.HHZT"),
        Del("H.KHLX"),
        Del("H.FWLX"),
        Del("H.DQPP"),
        Del("H.DQLB"),
        Del("H.DQXH"),
        Del("H.XXLY"),
        Del("H.JH1"),
        Del("H.JH2"),
        Del("H.GJRQ"),
        Del("H.GMSD"),
        Del("H.FPHM"),
        Del("H.BX"),
        Del("H.BXKH"),
        Del("H.FJ"),
        Del("H.JQWG"),
        Del("H.BXGZ"),
        Del("H.GZCXQK"),
        Del("H.YSFY"),
        Del("H.RQ"),
        Del("H.PGRQ"),
        Del("H.YYRQ"),
        Del("R.JJRK"),
        Del("R.ZT"),
        Num("H.JSFS.w", "80")}},
      {false, "jh dgjh jjrk kctz qjsq yfk zc zz xsth", {Text("B.S1.d", "i,o"), Del("H.TOKFID")}},
      {false,
       "ygjc yghj db kctz jjrk qjsq jzx",
       {Num("H.DWID.w", "0"), Num("H.YZBM.w", "0"), Num("H.GDDH.w", "0"), Num("H.YDDH.w", "0"),
        Num("H.LXDZ.w", "0"), Num("H.KHLX.w", "0")}},
      {false, "ygjc yghj db kctz jjrk qjsq", {Del("B.ip")}},
      {true, "xs jh hs hl", {Del("R.XHY"), Del("R.XAZ")}},
      {true, "qjsq", {Del("H.YJYGID")}},
      // One row per kind with changes of its own.
      {false,
       "wxsj",
       {Num("H.KFID.w", "0"), Del("H.JSFS"), Num("H.YGID.n", "0"), Num("R.JJRK.w", "60"),
        Text("B.S1.a", "16"), Del("H.TOKFID")}},
      {false, "jh", {Num("R.XHY.w", "0"), Del("R.XAZ"), Text("B.S1.a", "3")}},
      {false, "xs", {Num("R.XHY.w", "60"), Num("R.XAZ.w", "60"), Text("B.S1.a", "1")}},
      {false, "ygjc", {Num("H.TOKFID.w", "80"), Text("B.S1.a", "12")}},
      {false,
       "yghj",
       {Text("H.KFID.c", "员工仓库"), Num("H.KFID.x", "1"), Text("H.TOKFID.c", "到仓库"),
        Num("H.TOKFID.x", "0"), Num("H.TOKFID.w", "80"), Text("B.S1.a", "12")}},
      {false, "jzx", {Num("H.KFID.x", "1")}},
      {false,
       "db",
       {Text("H.TOKFID.c", "到仓库"), Text("H.KFID.x", ""), Num("H.TOKFID.w", "80"), Text("H.TOKFID.x", "")}},
      {false, "kctz", {Text("H.KFID.c", "调整仓库"), Text("H.KFID.x", ""), Text("B.S1.a", "11")}},
      {false,
       "qjsq",
       {Num("H.KFID.w", "0"), Num("H.YJYGID.w", "80"), Text("B.S1.a", "14"), Num("B.iq", "0")}},
      {false, "jjrk", {Num("H.KFID.g", "1")}},
      {false, "jjfh", {Text("H.DWID.c", "品牌厂商"), Num("H.KFID.g", "1"), Num("H.DWID.l", "0")}},
      {false, "dgjh", {Text("H.DWID.c", "品牌厂商"), Num("H.DWID.l", "0"), Text("B.S1.a", "3")}},
      {false, "jhth", {Text("B.S1.a", "4")}},
      {false, "xsth", {Text("B.S1.a", "2")}},
  };
  return edits;
}

bool ListsKind(std::string_view kinds, std::string_view kind) {
  while (!kinds.empty()) {
    const std::size_t blank = kinds.find(' ');
    if (kinds.substr(0, blank) == kind) return true;
    kinds = blank == std::string_view::npos ? std::string_view() : kinds.substr(blank + 1);
  }
  return false;
}

void ApplyEdit(JsonObject& layout, const Edit& edit) {
  switch (edit.op) {
    case EditOp::kRemove:
      Remove(layout, edit.path);
      break;
    case EditOp::kText:
      SetString(layout, edit.path, edit.value);
      break;
    case EditOp::kNumber: {
      double number = 0;
      std::from_chars(edit.value.data(), edit.value.data() + edit.value.size(), number);
      layout.SetNumber(edit.path, number);
      break;
    }
  }
}

// The text of the stored layout when it reads as an object, else the kind's own when it has head
// fields; empty when neither does and the derived one applies.
std::string_view StoredOrOwnLayout(const KindLayoutSources& sources) {
  JsonObject layout;
  if (!sources.stored_layout.empty() && ParseLayoutText(sources.stored_layout, layout))
    return sources.stored_layout;
  if (ParseLayoutText(sources.kind_layout, layout) && !layout.GetMemberNames("H").empty())
    return sources.kind_layout;
  return {};
}

std::string DerivedLayout(const KindLayoutSources& sources) {
  Row kind;
  kind.Set("KMC", sources.kind_code);
  kind.Set("DM", sources.kind_mark);
  kind.Set("MC", sources.kind_name);
  kind.Set("XT", sources.document_kind ? "1" : "");
  return DeriveDocumentTypeLayout(kind);
}

}  // namespace

std::string_view KindLayoutDataText(std::string_view file) {
  for (const auto& embedded : kind_layout_data::kLayoutFiles) {
    if (embedded.name == file) return embedded.text;
  }
  return {};
}

std::string AppliedKindLayout(const KindLayoutSources& sources) {
  const std::string_view stored_or_own = StoredOrOwnLayout(sources);
  return stored_or_own.empty() ? DerivedLayout(sources) : std::string(stored_or_own);
}

JsonObject KindLayoutOptions(const KindLayoutSources& sources) {
  JsonObject layout;
  JsonObject options;
  if (!ParseLayoutText(AppliedKindLayout(sources), layout) || !options.Parse(layout.GetMemberJson("B")) ||
      options.GetValueType() != kJsonTypeObject)
    options.Init();
  return options;
}

std::string TableColumnSetLayout(std::string_view table) {
  JsonObject layout;
  if (const std::string set = TableColumnSet(table); !set.empty()) layout.SetJson("H", set);
  return layout.ToJson();
}

std::string DeriveDocumentTypeLayout(const Row& kind) {
  const std::string code = kind.Get("KMC");
  const bool document_kind = kind.Get("XT") == "1";
  JsonObject layout;
  if (document_kind) {
    layout = ParsedData("base_document_type_layout");
    if (code != "wxsj") Remove(layout, "F");
  } else {
    SetString(layout, "n", "");
    SetString(layout, "c", "");
    if (const std::string set = TableColumnSet(code); !set.empty()) layout.SetJson("H", set);
  }
  SetString(layout, "n", kind.Get("DM"));
  SetString(layout, "c", kind.Get("MC"));
  if (document_kind) {
    for (const KindEdits& rule : DocumentKindEdits()) {
      if (ListsKind(rule.kinds, code) == rule.all_but) continue;
      for (const Edit& edit : rule.edits) ApplyEdit(layout, edit);
    }
  }
  return layout.ToJson();
}

}  // namespace vz
