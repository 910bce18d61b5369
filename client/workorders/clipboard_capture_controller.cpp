/*
 * Turns a work-order layout into a list of fields for clipboard capture and keeps a selection of
 * them as comma-framed keys in one configuration row. MappingText writes the text that
 * MappedFields later resolves against the layout's current fields. What Load returns has to be
 * handed back to Store, which uses it to notice a change made in between.
 */
#include "client/workorders/clipboard_capture_controller.h"

#include <algorithm>
#include <array>

#include "client/data/data_client.h"
#include "client/documents/layout_text.h"
#include "client/documents/save_batch.h"
#include "client/documents/table_gateway.h"
#include "client/workorders/work_order_controller.h"
#include "common/json_object.h"
#include "common/text.h"

namespace vz {

namespace {

// The size must match the entries: with fewer than 20 the remainder would be empty views, and an
// empty key would count as capturable.
constexpr std::array<std::string_view, 20> kCapturableKeys = {
    "DWID", "KHXM", "GDDH", "YDDH", "LXDZ", "XXLY", "DJLX", "FWLX", "DQPP", "DQLB",
    "JH1",  "JH2",  "BXGZ", "FJ",   "BXKH", "YSFY", "CPBH", "DQXH", "BX",   "BZ"};

constexpr std::string_view kMappingCondition = " where BH='watch_clipboard'";

}  // namespace

// A layout that cannot be parsed gives an empty list, not an error.
std::vector<CaptureField> CaptureFieldList(std::string_view layout_text) {
  std::vector<CaptureField> fields;
  JsonObject layout;
  if (!ParseLayoutText(layout_text, layout)) return fields;
  for (const std::string& key : layout.GetMemberNames("H")) {
    fields.push_back({key, layout.GetValue(LayoutPath({"H", key, "c"}))});
  }
  return fields;
}

bool IsCapturableKey(std::string_view key) {
  return std::find(kCapturableKeys.begin(), kCapturableKeys.end(), key) != kCapturableKeys.end();
}

// Every key gets a comma on both sides, so JH1 and BZ become ",JH1,,BZ,".
std::string MappingText(const std::vector<std::string>& keys) {
  std::string text;
  for (const std::string& key : keys) text += "," + key + ",";
  return text;
}

// Skips the empty pieces left by the doubled commas. The result follows the mapping's order, and
// keys the layout no longer has are dropped.
std::vector<CaptureField> MappedFields(std::string_view mapping_text,
                                       const std::vector<CaptureField>& fields) {
  std::vector<CaptureField> mapped;
  for (const std::string& piece : SplitAtCommas(mapping_text)) {
    if (piece.empty()) continue;
    const auto field =
        std::find_if(fields.begin(), fields.end(), [&](const CaptureField& f) { return f.key == piece; });
    if (field != fields.end()) mapped.push_back(*field);
  }
  return mapped;
}

std::string CaptureTargetKey(std::string_view key) {
  return key == "KHXM" ? std::string("DWID") : std::string(key);
}

StoredMapping ClipboardMappingStore::Load() {
  const Row row = gateway_.FindConfigRow(kMappingCondition);
  StoredMapping mapping;
  // Without a row, id and text stay empty and error takes the client's last error.
  if (PositiveId(row.Get("ID")) < 1) {
    mapping.error = gateway_.client().GetLastError();
    return mapping;
  }
  mapping.id = row.Get("ID");
  mapping.text = row.Get("SZ");
  return mapping;
}

std::string ClipboardMappingStore::Store(const StoredMapping& shown, std::string_view mapping_text) {
  // The mapping goes over the row as the window showed it (the keys come from a layout the company may
  // edit: the text is escaped where it is spliced): another desk's change or delete meanwhile refuses.
  Row row;
  // If Load found no row, the batch receives an empty one, without ID or SZ.
  if (const long long row_id = PositiveId(shown.id); row_id > 0) {
    row.Set("ID", std::to_string(row_id));
    row.Set("SZ", shown.text);
  }
  SaveBatch batch;
  batch.AddHeldSetting(row, "watch_clipboard", mapping_text, kClipboardMappingCaption);
  return batch.Send(gateway_.runner()).error;
}

}  // namespace vz
