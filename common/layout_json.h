// LayoutJson: the JSON value class with which the document form engine reads layout
// texts (JavaScript object literals with unquoted names and single-quoted texts). It shares
// JsonObject's implementation and rules (paths, json2 serialisation, quiet failures, copies that
// share the value); it differs only in GetMemberObject, which takes the place of GetPathJson, and in
// handing out member and element objects of its own class.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/json_object.h"

namespace vz {

class LayoutJson {
 public:
  // Set up and holding an empty object.
  LayoutJson() = default;

  void Init() { json_.Init(); }
  void Release() { json_.Release(); }

  bool Parse(std::string_view text) { return json_.Parse(text); }
  std::string ToJson() const { return json_.ToJson(); }
  void SetText(std::string_view key, std::string_view text) { json_.SetText(key, text); }
  void SetJson(std::string_view key, std::string_view json) { json_.SetJson(key, json); }
  void SetNumber(std::string_view key, double number) { json_.SetNumber(key, number); }
  double GetNumber(std::string_view key) const { return json_.GetNumber(key); }
  std::string GetMemberJson(std::string_view key) const { return json_.GetMemberJson(key); }
  std::string GetValue(std::string_view path, bool json = false) const { return json_.GetValue(path, json); }
  // An independent copy of the value at the path ("[0]" on an array root is the first element); its
  // serialisation is empty when the path names nothing.
  LayoutJson GetMemberObject(std::string_view path) const;
  int GetArrayLength(std::string_view path = {}) const { return json_.GetArrayLength(path); }
  void PushValue(std::string_view value, std::string_view path = {}, bool json = false) {
    json_.PushValue(value, path, json);
  }
  LayoutJson GetElementObject(int index, std::string_view path = {}) const;
  std::string GetElement(int index, std::string_view path = {}, bool json = false) const {
    return json_.GetElement(index, path, json);
  }
  void SetElement(int index, std::string_view value, bool json = false) {
    json_.SetElement(index, value, json);
  }
  void RemoveElement(int index) { json_.RemoveElement(index); }
  void ResetRoot(int type) { json_.ResetRoot(type); }
  void SetRoot(std::string_view value, bool json = false) { json_.SetRoot(value, json); }
  bool HasMember(std::string_view key) const { return json_.HasMember(key); }
  std::vector<std::string> GetMemberNames(std::string_view path = {}) const {
    return json_.GetMemberNames(path);
  }
  int GetValueType(std::string_view path = {}) const { return json_.GetValueType(path); }

 private:
  explicit LayoutJson(JsonObject json) : json_(std::move(json)) {}

  JsonObject json_;
};

// Prepares a just-created LayoutJson for reading a layout text: an empty object of its own.
void InitLayoutJson(LayoutJson& layout);

// Reads a layout text in the relaxed form the built-in texts use (bare or quoted member names, repeated
// names, function members, which are carried as undefined and dropped when serialised). True when the
// text is an object.
bool ParseLayoutText(std::string_view text, JsonObject& layout);

// The JsonObject path of a member by its names, whatever characters they hold ("4232", "-", "导出_xl2"
// are entry keys like "xz"): LayoutPath({"H", "4232", "w"}).
std::string LayoutPath(std::initializer_list<std::string_view> names);

}  // namespace vz
