#include "client/admin/layout_editor_controller.h"

#include "client/data/data_service.h"
#include "client/documents/layout_defaults.h"
#include "client/documents/layout_text.h"
#include "client/documents/table_gateway.h"
#include "client/documents/typed_numbers.h"
#include "common/text.h"

namespace vz {

namespace {

constexpr std::string_view kBasisMode = "basis";
constexpr std::string_view kNewTemplateMode = "lpzadd";
constexpr std::string_view kToolbarKey = "toolbar";
constexpr std::string_view kReferenceKey = "rp_fixed";

std::string IdText(std::string_view id) {
  const double number = LeadingNumber(id);
  return std::to_string(number > 0 ? static_cast<long long>(number) : 0);
}

// The entries of a kind that open a new document of it are offered hidden in the toolbar layout.
void AddDocumentKindEntries(DataService& data, JsonObject& layout) {
  if (!layout.HasMember("H")) layout.SetJson("H", "{}");
  const RowSet kinds = data.SelectRows("select * from klb where XT='1'");
  for (int i = 1; i <= kinds.GetCount(); ++i) {
    const Row& kind = kinds.GetItem(i);
    const std::string entry = "{\"c\":" + JsonQuote(kind.Get("MC")) + ",\"w\":\"0\",\"i\":\"30\"}";
    layout.SetJson(LayoutPath({"H", "c913" + kind.Get("ID") + "01"}), entry);
  }
}

}  // namespace

LayoutEditorController::LayoutEditorController(DataService& data, TableGateway& gateway, LayoutTexts& layouts)
    : data_(data), gateway_(gateway), layouts_(layouts) {}

bool LayoutEditorController::Load(std::string_view key, std::string_view mode) {
  key_ = std::string(key);
  loaded_ = Row();
  rows_.clear();
  edited_.Clear();
  if (key.empty() || key == "ok") return false;

  if (mode != kNewTemplateMode) {
    std::string condition = " where BH ='" + EscapeSqlText(key) + "'";
    if (LeadingNumber(mode) > kNumberTolerance) condition += " and ID = '" + IdText(mode) + "'";
    const RowSet found = gateway_.ListConfigRows(condition);
    if (found.GetCount() > 0) loaded_ = found.GetItem(1);
  }
  if (!ParseLayoutText(loaded_.Get("SZ"), edited_)) {
    const std::string start = mode == kBasisMode ? TableColumnSetLayout(key) : layouts_.GetLayoutText(key);
    if (!ParseLayoutText(start, edited_)) edited_.Clear();
    if (key == kToolbarKey) AddDocumentKindEntries(data_, edited_);
  }
  JsonObject reference;
  const std::string reference_text =
      mode == kBasisMode ? TableColumnSetLayout(key) : layouts_.GetLayoutText(kReferenceKey);
  if (!ParseLayoutText(reference_text, reference)) reference.Clear();

  int number = 0;
  for (const std::string& entry : edited_.GetMemberNames("H")) {
    ++number;
    const double width = edited_.GetNumber(LayoutPath({"H", entry, "w"}));
    if (width < -kNumberTolerance) continue;
    LayoutEditorRow row;
    row.number = number;
    row.reference_caption = reference.GetValue(LayoutPath({"H", entry, "c"}));
    row.caption = edited_.GetValue(LayoutPath({"H", entry, "c"}));
    row.shown = width > kNumberTolerance;
    row.width = edited_.GetValue(LayoutPath({"H", entry, "w"}));
    if (row.width.empty()) row.width = "0";
    row.key = entry;
    rows_.push_back(std::move(row));
  }
  return true;
}

std::string LayoutEditorController::BuildText(const std::vector<LayoutEditorRow>& rows, std::string_view name,
                                              std::string& text) const {
  // A width typed that is no whole number is refused; one left as loaded stays as it is.
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const LayoutEditorRow& row = rows[i];
    if (!row.shown || row.width == edited_.GetValue(LayoutPath({"H", row.key, "w"}))) continue;
    if (!WholeTypedInteger(row.width)) return NotANumberText(CellFieldText(static_cast<int>(i) + 1, "列宽"));
  }
  JsonObject section;
  for (const LayoutEditorRow& row : rows) {
    JsonObject entry;
    // Quoted as JSON, so that a caption's quotes and backslashes are kept as typed.
    entry.SetJson("c", JsonQuote(row.caption));
    // A width typed is read as its check read it; one left as stored as it always was.
    const std::optional<long long> typed = WholeTypedInteger(row.width);
    entry.SetNumber("w", !row.shown ? 0
                         : typed    ? static_cast<double>(*typed)
                                    : FiniteLeadingNumber(row.width));
    for (const char* member : {"t", "i"}) {
      const std::string path = LayoutPath({"H", row.key, member});
      if (!edited_.GetValue(path).empty()) entry.SetNumber(member, edited_.GetNumber(path));
    }
    section.SetJson(LayoutPath({row.key}), entry.ToJson());
  }
  const std::string section_text = section.ToJson();
  if (section_text.empty() || section_text == "{}") return std::string(kNoColumnsChosenText);
  JsonObject layout;
  layout.SetJson("c", JsonQuote(key_));
  layout.SetJson("n", JsonQuote(name));
  layout.SetJson("H", section_text);
  text = layout.ToJson();
  return {};
}

bool LayoutEditorController::NeedsTemplateName() const {
  return loaded_.GetID() <= 0 && key_ == kTemplateKey;
}

std::string LayoutEditorController::Save(const std::string& text, std::string_view name,
                                         std::string& saved_id) {
  if (loaded_.GetID() > 0) {
    const std::string id = IdText(loaded_.Get("ID"));
    const std::string answer =
        gateway_.UpdateConfigRows(" SZ ='" + EscapeSqlText(text) + "' where ID = '" + id + "'");
    if (answer.empty()) saved_id = id;
    return answer;
  }
  Row row;
  row.Set("BH", key_);
  row.Set("MC", std::string(name));
  row.Set("SZ", text);
  const std::string answer = gateway_.InsertConfigRow(row);
  if (answer.empty()) saved_id = std::to_string(row.GetID());
  return answer;
}

std::string LayoutEditorController::Clear() {
  if (loaded_.GetID() <= 0) return {};
  return gateway_.UpdateConfigRows(" SZ  = '' where ID  ='" + IdText(loaded_.Get("ID")) + "'");
}

}  // namespace vz
