// What the clipboard capture window "录制" knows without widgets: the head fields a captured text can
// go into, the stored order of the mapped fields (sysinfo row "watch_clipboard") and where a captured
// text lands in the work order's head.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vz {

class TableGateway;

// A head field of the work-order layout: its key (wxsj column) and its caption.
struct CaptureField {
  std::string key;
  std::string caption;
};

// Every entry of the layout's head section "H", in the layout's order; empty when the text is no
// layout.
std::vector<CaptureField> CaptureFieldList(std::string_view layout_text);
// The head keys a captured text may be mapped to.
bool IsCapturableKey(std::string_view key);

// The stored form of the mapped keys in grid order: each written as "," + key + ",".
std::string MappingText(const std::vector<std::string>& keys);
// The fields a stored mapping names, in its order: pieces between commas that match a field's key
// (the first field of that key); empty pieces and unknown keys are skipped.
std::vector<CaptureField> MappedFields(std::string_view mapping_text,
                                       const std::vector<CaptureField>& fields);

// The head field that receives a text captured for the key: the customer name goes into the customer
// field DWID, whose hidden customer ID stays untouched.
std::string CaptureTargetKey(std::string_view key);

inline constexpr std::string_view kClipboardMappingCaption = "监视剪贴板";
// The stored mapping: the sysinfo row with BH "watch_clipboard" and MC "监视剪贴板".
struct StoredMapping {
  std::string id;     // empty when there is no row
  std::string text;   // its SZ
  std::string error;  // the request's error text when it could not be read
};

class ClipboardMappingStore {
 public:
  explicit ClipboardMappingStore(TableGateway& gateway) : gateway_(gateway) {}

  StoredMapping Load();
  // Writes the text into the row as the window loaded it (`shown`), or inserts the row when it loaded
  // none. "" when stored, else the error text or the refusal naming the setting when another desk
  // changed, deleted or first stored it meanwhile (nothing stored).
  [[nodiscard]] std::string Store(const StoredMapping& shown, std::string_view mapping_text);

 private:
  TableGateway& gateway_;
};

}  // namespace vz
