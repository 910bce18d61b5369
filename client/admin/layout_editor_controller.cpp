#include "client/admin/layout_editor_controller.h"

#include <algorithm>

#include "client/data/data_service.h"
#include "client/documents/layout_defaults.h"
#include "client/documents/layout_text.h"
#include "client/documents/save_batch.h"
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

// An entry of section H as a layout gives it (caption, width, type, item; numbers as numbers), or ""
// when the layout has no such entry: stored texts write "80" where the editor writes 80.
std::string EntryOf(const JsonObject& layout, const std::string& key) {
  if (layout.GetPathJson(LayoutPath({"H", key})).empty()) return {};
  std::string entry = layout.GetValue(LayoutPath({"H", key, "c"}));
  for (const char* member : {"w", "t", "i"}) {
    const std::string path = LayoutPath({"H", key, member});
    entry += '\x1f';
    if (!layout.GetValue(path).empty()) entry += PlainDecimal(layout.GetNumber(path));
  }
  return entry;
}

// The window's layout put into the one stored now, entry by entry: an entry the window changed from
// how it loaded it (`loaded`) goes in unless the stored one changed too (the refusal names it); an
// entry it left keeps the stored one (none when another desk removed it), and entries another desk
// added stay, after the window's. "" or the refusal; `merged` the text to store.
std::string MergeLayout(const JsonObject& loaded, const JsonObject& window, const JsonObject& stored,
                        std::string& merged) {
  std::string section;
  const auto put = [&](const std::string& key, const JsonObject& from) {
    section += (section.empty() ? "" : ",") + JsonQuote(key) + ":" + from.GetPathJson(LayoutPath({"H", key}));
  };
  const std::vector<std::string> keys = window.GetMemberNames("H");
  for (const std::string& key : keys) {
    const std::string shown = EntryOf(loaded, key);
    const std::string now = EntryOf(stored, key);
    if (EntryOf(window, key) != shown) {
      if (now != shown) {
        const std::string caption = loaded.GetValue(LayoutPath({"H", key, "c"}));
        return "布局【" + (caption.empty() ? window.GetValue(LayoutPath({"H", key, "c"})) : caption) + "】" +
               std::string(kEntryChangedText);
      }
      put(key, window);
    } else if (!now.empty()) {
      put(key, stored);
    } else if (shown.empty()) {
      put(key, window);
    }
  }
  for (const std::string& key : stored.GetMemberNames("H")) {
    if (std::find(keys.begin(), keys.end(), key) == keys.end() && EntryOf(loaded, key).empty()) put(key, stored);
  }
  JsonObject layout;
  layout.SetJson("c", JsonQuote(window.GetValue("c")));
  layout.SetJson("n", JsonQuote(window.GetValue("n")));
  layout.SetJson("H", "{" + section + "}");
  merged = layout.ToJson();
  return {};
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
    // The layout is written as stored when the save runs with the window's changes put in, held so.
    const long long id = loaded_.GetID();
    const std::string answer = SaveWhileStoredTextMoves([&]() -> std::string {
      const Row stored = data_.SelectRow("select ID, SZ, " + StoredTextSha256("SZ") +
                                         " as SZSHA256 from sysinfo where ID = '" + std::to_string(id) + "'");
      if (std::string error = data_.GetLastError(); !error.empty()) return error;
      if (!(stored.GetID() > 0)) return std::string(kLayoutGoneText);
      std::string merged = text;
      JsonObject window, now;
      if (stored.Get("SZ") != loaded_.Get("SZ")) {
        if (!window.Parse(text) || !ParseLayoutText(stored.Get("SZ"), now)) return std::string(kLayoutMovedText);
        if (std::string refusal = MergeLayout(edited_, window, now, merged); !refusal.empty()) return refusal;
      }
      (void)data_.ExecuteBatch({StoredTextHold("sysinfo", id, "SZ", stored.Get("SZSHA256")),
                                "update sysinfo set SZ ='" + EscapeSqlText(merged) + "' where ID = '" +
                                    std::to_string(id) + "'"});
      return data_.GetLastError();
    });
    if (answer.empty()) saved_id = std::to_string(id);
    return answer;
  }
  if (key_ != kTemplateKey) {
    // A layout is the one row of its key: one another desk stored meanwhile is not doubled, the window
    // showed none.
    constexpr std::string_view kNewLayout = "_layoutid_";
    Row row;
    row.Set("BH", key_);
    row.Set("MC", std::string(name));
    row.Set("SZ", text);
    SaveBatch batch;
    batch.AddRefusal("select 1 from sysinfo where BH = '" + EscapeSqlText(key_) + "' for update", true,
                     kLayoutMovedText);
    batch.AddRegisteredInsert(kNewLayout,
                              "insert into sysinfo " + gateway_.value_builder().BuildSysinfoClause(row));
    const SaveBatchResult result = batch.Send(gateway_.runner());
    if (result.ok()) saved_id = result.GetId(kNewLayout);
    return result.error;
  }
  // A new print template is a row of its own beside the other templates of the key.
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
  // Clearing gives up the whole layout as the window loaded it: one another desk saved meanwhile stays.
  const std::string id = std::to_string(loaded_.GetID());
  const Row stored = data_.SelectRow("select ID, SZ, " + StoredTextSha256("SZ") +
                                     " as SZSHA256 from sysinfo where ID = '" + id + "'");
  if (std::string error = data_.GetLastError(); !error.empty()) return error;
  if (!(stored.GetID() > 0)) return std::string(kLayoutGoneText);
  if (stored.Get("SZ") != loaded_.Get("SZ")) return std::string(kLayoutMovedText);
  (void)data_.ExecuteBatch({StoredTextHold("sysinfo", loaded_.GetID(), "SZ", stored.Get("SZSHA256")),
                            "update sysinfo set SZ = '' where ID = '" + id + "'"});
  return data_.GetLastError();
}

}  // namespace vz
