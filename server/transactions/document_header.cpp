/*
 * Parses a request's `sql` field into a JSON root and a header of uniquely named texts, after
 * which list members of that same root can be read into parsed items.
 */
#include "server/transactions/document_header.h"

#include "common/text.h"
#include "server/request/request_message.h"

namespace vz {

DocumentHeader DocumentHeader::FromJson(const JsonObject& object) {
  DocumentHeader header;
  for (const std::string& name : object.GetMemberNames()) header.Set(name, object.GetValue(name));
  return header;
}

std::string DocumentHeader::Get(std::string_view name) const {
  for (const auto& [member, value] : members_) {
    if (member == name) return value;
  }
  return {};
}

void DocumentHeader::Set(std::string_view name, std::string_view value) {
  // Overwriting in place keeps each name unique, so the first match in Get is the only one, and
  // the member keeps its position.
  for (auto& [member, old_value] : members_) {
    if (member == name) {
      old_value = value;
      return;
    }
  }
  members_.emplace_back(name, value);
}

std::string ReadBillDocument(std::string_view request, JsonObject& root, DocumentHeader& header) {
  if (!root.Parse(ExtractField(request, "sql", "&"))) return "参数解析失败";
  JsonObject object;
  if (!object.Parse(root.GetPathJson("H"))) return "解析JS H 失败";
  // Reached only after both parses succeed, so a refusal leaves the caller's header as it was.
  header = DocumentHeader::FromJson(object);
  return {};
}

std::string ReadListItems(const JsonObject& root, std::string_view name, std::string_view list_failure,
                          std::string_view item_failure, std::vector<JsonObject>& items) {
  items.clear();
  const std::string text = Trim(root.GetPathJson(name));
  // Blank text ends here, before Parse could turn an absent list into `list_failure`.
  if (text.empty()) return {};
  JsonObject list;
  if (!list.Parse(text)) return std::string(list_failure);
  const int count = list.GetValueType() == kJsonTypeArray ? list.GetArrayLength() : 0;
  for (int i = 0; i < count; ++i) {
    JsonObject item;
    // When the third element fails, the first two are already in `items`, so use them only after
    // an empty return.
    if (!item.Parse(list.GetElement(i, "", true))) return std::string(item_failure);
    items.push_back(std::move(item));
  }
  return {};
}

}  // namespace vz
