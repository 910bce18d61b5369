/*
 * Turns a stored paste mapping into fields and back, cuts a pasted row into pieces and builds the
 * order JSON from them. The free functions work on text alone; RowCopyController reads and writes
 * the mappings as sysinfo-style config rows through the table gateway. FindMapping has to come
 * before UpdateMapping for the same ID, because the row it keeps in shown_ is what the update is
 * checked against.
 */
#include "client/workorders/row_copy_controller.h"

#include <algorithm>
#include <array>

#include "client/data/data_client.h"
#include "client/documents/layout_text.h"
#include "client/documents/save_batch.h"
#include "client/documents/table_gateway.h"
#include "common/json_object.h"
#include "common/text.h"

namespace vz {
namespace {

// Keys are matched as the form layout spells them, so the customer stands here as DWID although it
// is offered as KHXM. The size is explicit: dropping a key without lowering it would leave an
// empty entry.
constexpr std::array<std::string_view, 20> kOfferedKeys = {
    "DWID", "GDDH", "YDDH", "LXDZ", "XXLY", "DJLX", "FWLX", "DQPP", "DQLB", "JH1",
    "JH2",  "BXGZ", "FJ",   "BXKH", "YSFY", "CPBH", "DQXH", "BX",   "BZ",   "YZBM"};

// An unknown name gives an empty text, which SplitPastedRow takes as a refusal to split.
std::string SeparatorText(std::string_view name) {
  if (name == kSeparatorNames[0]) return "\t";
  if (name == kSeparatorNames[1]) return "\r\n";
  if (name == kSeparatorNames[2]) return "\r";
  return {};
}

}  // namespace

std::optional<PasteMapping> ParsePasteMapping(std::string_view text) {
  JsonObject stored;
  if (!stored.Parse(text) || stored.GetValueType() != kJsonTypeObject) return std::nullopt;
  PasteMapping mapping;
  mapping.separator = stored.GetValue("fgf");
  // Member order is piece order: the first member of H receives the first piece.
  for (const std::string& key : stored.GetMemberNames("H")) {
    mapping.fields.push_back({key, stored.GetValue(LayoutPath({"H", key}))});
  }
  return mapping;
}

std::string BuildPasteMappingText(std::string_view separator, const std::vector<MappingField>& fields) {
  // Every text goes in as a quoted JSON string, so no caption or key can add a member of its own.
  JsonObject fields_object;
  // The key becomes the member name, so the fields must not repeat a key; the setup window refuses
  // a field already in its grid.
  for (const MappingField& field : fields) {
    fields_object.SetJson(LayoutPath({field.key}), JsonQuote(field.caption));
  }
  JsonObject mapping;
  mapping.SetJson("fgf", JsonQuote(separator));
  mapping.SetJson("H", fields_object.ToJson());
  return mapping.ToJson();
}

std::optional<std::vector<std::string>> SplitPastedRow(std::string_view text, std::string_view separator) {
  const std::string at = SeparatorText(separator);
  // Needed for the loop below as well: an empty separator is found at every position and would
  // never move start forward.
  if (at.empty()) return std::nullopt;
  std::vector<std::string> pieces;
  // "a\t\tb" cut at tabs: found at 1 gives "a" and start 2, found at 2 gives "" and start 3, then
  // no more is found and the rest is "b". Empty pieces are kept so that later ones stay with their
  // fields.
  std::size_t start = 0;
  while (true) {
    const std::size_t found = text.find(at, start);
    if (found == std::string_view::npos) break;
    pieces.emplace_back(text.substr(start, found - start));
    start = found + at.size();
  }
  // The rest is added even when empty, so an empty text gives one empty piece and a trailing
  // separator gives an empty last one.
  pieces.emplace_back(text.substr(start));
  return pieces;
}

std::vector<MappingField> OfferedMappingFields(std::string_view work_order_layout) {
  JsonObject layout;
  std::vector<MappingField> offered;
  if (!ParseLayoutText(work_order_layout, layout)) return offered;
  for (const std::string& key : layout.GetMemberNames("H")) {
    if (std::find(kOfferedKeys.begin(), kOfferedKeys.end(), key) == kOfferedKeys.end()) continue;
    // The caption comes from the member c of the field's own layout entry.
    offered.push_back({key == "DWID" ? "KHXM" : key, layout.GetValue(LayoutPath({"H", key, "c"}))});
  }
  return offered;
}

std::string BuildPastedOrderText(const std::vector<std::pair<std::string, std::string>>& pieces) {
  JsonObject order;
  for (const auto& [key, piece] : pieces) order.SetJson(LayoutPath({key}), JsonQuote(piece));
  return order.ToJson();
}

RowSet RowCopyController::ListMappings(std::string& error) {
  const RowSet rows = gateway_.ListConfigRows("where BH = 'pastebar'");
  // Taken right after the query, before another call on the same client can replace it.
  error = gateway_.client().GetLastError();
  return rows;
}

std::string RowCopyController::FindMapping(long long id, std::string& error) {
  const Row row = gateway_.FindConfigRow(" where ID = '" + std::to_string(id) + "'");
  error = gateway_.client().GetLastError();
  // A failed read leaves the row kept earlier, so the update is not checked against an empty one.
  if (error.empty()) shown_[id] = row;
  return row.Get("SZ");
}

long long RowCopyController::InsertMapping(std::string_view name, std::string_view text, std::string& error) {
  error.clear();
  // Trimming serves the blank test alone; the name is stored as typed.
  if (Trim(name).empty()) return 0;
  const std::string answer = gateway_.InsertConfigRowFromText("BH = 'pastebar',MC = '" + EscapeSqlText(name) +
                                                              "',SZ = '" + EscapeSqlText(text) + "'");
  // The answer carries either the new ID or a message. "5002" gives 5002, while an answer without
  // a positive leading number comes back as the error, unless the client reports one of its own.
  const long long id = LeadingInteger(answer);
  if (id > 0 && gateway_.client().GetLastError().empty()) return id;
  error = gateway_.client().GetLastError().empty() ? answer : gateway_.client().GetLastError();
  return 0;
}

std::string RowCopyController::UpdateMapping(long long id, std::string_view text) {
  // Over the mapping as the window loaded it: another desk's change or delete of it meanwhile refuses.
  const auto shown = shown_.find(id);
  Row row;
  if (shown != shown_.end() && shown->second.GetID() == id) row = shown->second;
  // Refuses an ID that was not found before, and one whose lookup brought back no row with that
  // ID.
  if (row.GetID() != id) return std::string(kMappingGoneText);
  SaveBatch batch;
  batch.AddHeldSetting(row, "pastebar", text, row.Get("MC"), "粘贴来源");
  if (std::string error = batch.Send(gateway_.runner()).error; !error.empty()) return error;
  // Moves the held text on to what was just stored; otherwise the window's next save would be
  // refused as if another desk had changed the mapping.
  shown_[id].Set("SZ", text);
  return {};
}

}  // namespace vz
