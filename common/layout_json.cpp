#include "common/layout_json.h"

#include <utility>

namespace vz {

LayoutJson LayoutJson::GetMemberObject(std::string_view path) const {
  // The value's JSON text, parsed by a fresh instance.
  LayoutJson member;
  member.Parse(json_.GetPathJson(path));
  return member;
}

LayoutJson LayoutJson::GetElementObject(int index, std::string_view path) const {
  return LayoutJson(json_.GetElementObject(index, path));
}

void InitLayoutJson(LayoutJson& layout) {
  layout.Init();
}

}  // namespace vz
