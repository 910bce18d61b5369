#include "client/documents/document_type_options.h"

#include <algorithm>

namespace vz {
namespace {

// The slot of the key, or kKeys.size() when it is none of the options.
std::size_t Slot(std::string_view key) {
  const auto& keys = DocumentTypeOptions::kKeys;
  return static_cast<std::size_t>(std::find(keys.begin(), keys.end(), key) - keys.begin());
}

}  // namespace

std::string DocumentTypeOptions::GetOption(std::string_view key) const {
  const std::size_t slot = Slot(key);
  return slot < values_.size() ? values_[slot] : std::string();
}

bool DocumentTypeOptions::SetOption(std::string_view key, std::string_view value) {
  const std::size_t slot = Slot(key);
  if (slot >= values_.size()) return false;
  values_[slot] = value;
  return true;
}

}  // namespace vz
