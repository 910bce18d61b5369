#include "server/transactions/document_header.h"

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
  for (auto& [member, old_value] : members_) {
    if (member == name) {
      old_value = value;
      return;
    }
  }
  members_.emplace_back(name, value);
}

}  // namespace vz
