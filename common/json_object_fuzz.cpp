// Feeds arbitrary bytes to JsonObject: as a text to parse (whose serialisation must parse again to the
// same text), as a path, as values for the setters, as a text to quote, and as a number. Walks every
// member path of what it parsed and checks that the readers agree with each other.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "common/json_object.h"

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

// The serialisation of a value parses again and serialises to the same text.
void CheckRoundTrip(const vz::JsonObject& json) {
  const std::string text = json.ToJson();
  if (text.empty()) return;  // undefined
  vz::JsonObject again;
  const bool parsed = again.Parse(text);
  Check(parsed || text == "null");
  Check(again.ToJson() == text);
}

bool IsPlainName(std::string_view name) {
  if (name.empty() || (name[0] >= '0' && name[0] <= '9')) return false;
  for (char c : name) {
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
          c == '$')) {
      return false;
    }
  }
  return true;
}

std::string ChildPath(const std::string& path, const std::string& name, bool array) {
  if (array) return path + "[" + name + "]";
  if (IsPlainName(name)) return path.empty() ? name : path + "." + name;
  return path + "[" + vz::JsonQuote(name) + "]";
}

// Reads the value at the path with every reader and checks that they agree; then its children.
void Walk(const vz::JsonObject& json, const std::string& path, int& budget) {
  if (--budget < 0) return;
  const std::string as_json = json.GetValue(path, true);
  Check(as_json == json.GetPathJson(path));
  const int type = json.GetValueType(path);
  if (as_json.empty()) Check(type == vz::kJsonTypeNothing);
  if (as_json == "null") Check(type == vz::kJsonTypeNothing || type == vz::kJsonTypeNumber);  // null or NaN
  if (type == vz::kJsonTypeNothing) Check(as_json.empty() || as_json == "null");
  const std::string text = json.GetValue(path);
  if (type == vz::kJsonTypeText) Check(as_json == vz::JsonQuote(text));
  if (!path.empty()) {
    Check(json.HasMember(path) == (type != vz::kJsonTypeNothing));
    Check(!std::isnan(json.GetNumber(path)));
    Check(json.GetMemberJson(path) == as_json);
  }
  (void)json.GetArrayLength(path);

  if (!as_json.empty()) {
    vz::JsonObject part;
    part.Parse(as_json);
    Check(part.ToJson() == as_json);
  }
  if (type != vz::kJsonTypeArray && type != vz::kJsonTypeObject) return;
  const bool array = type == vz::kJsonTypeArray;
  if (array) {
    Check(json.GetElement(0, path, true) == json.GetValue(path + "[0]", true));
    Check(json.GetElementObject(0, path).ToJson() == json.GetValue(path + "[0]", true));
  }
  for (const std::string& name : json.GetMemberNames(path)) {
    if (budget < 0) return;
    Walk(json, ChildPath(path, name, array), budget);
  }
}

// The setters with the input as path and as value; the value must stay serialisable.
void Edit(std::string_view input) {
  vz::JsonObject json;
  Check(json.Parse(R"({"a":{"b":[1,"x",{"c":null}]},"t":"text",list:[]})"));
  json.SetText(input, "v");
  json.SetNumber(input, 1.5);
  json.SetJson("a.k", input);
  json.PushValue(input, "a.b");
  json.PushValue(input, "list", true);
  json.PushValue("w", input);
  json.SetText("a.t", input);
  (void)json.GetValue(input);
  (void)json.GetValue(input, true);
  (void)json.GetValueType(input);
  (void)json.GetMemberNames(input);
  (void)json.GetArrayLength(input);
  (void)json.GetNumber(input);
  CheckRoundTrip(json);

  vz::JsonObject root;
  root.SetRoot(input);
  CheckRoundTrip(root);
  root.SetRoot(input, true);
  CheckRoundTrip(root);
  root.ResetRoot(vz::kJsonTypeArray);
  root.SetElement(static_cast<int>(input.size() % 7), input, true);
  root.SetElement(1, input);
  root.RemoveElement(-static_cast<int>(input.size() % 3));
  CheckRoundTrip(root);
}

// A text quoted by JsonQuote parses back to the same text (bytes that are not UTF-8 become U+FFFD).
void Quote(std::string_view input) {
  const std::string quoted = vz::JsonQuote(input);
  vz::JsonObject json;
  Check(json.Parse(quoted));
  const std::string text = json.GetValue("");
  Check(vz::JsonQuote(text) == quoted);
  if (quoted.find("\\ufffd") == std::string::npos) Check(text == input);
}

// A number written as JavaScript writes it reads back as the same number.
void Number(std::string_view input) {
  if (input.size() < sizeof(double)) return;
  double number;
  std::memcpy(&number, input.data(), sizeof number);
  vz::JsonObject json;
  json.SetNumber("n", number);
  const std::string text = json.GetValue("n", true);
  if (!std::isfinite(number)) {
    Check(text == "null");
    return;
  }
  Check(text == vz::JsonNumberText(number));
  vz::JsonObject again;
  again.SetJson("n", text);
  Check(again.GetNumber("n") == number);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  vz::JsonObject json;
  const bool parsed = json.Parse(input);
  const std::string text = json.ToJson();
  Check(parsed ? !text.empty() : (text == "null" || text.empty()));
  CheckRoundTrip(json);
  int budget = 200;
  Walk(json, "", budget);

  Edit(input);
  Quote(input);
  Number(input);
  return 0;
}
