// JsonObject: one JSON value with access to its members by JavaScript member paths
// ("data[0].ID", "[0].ID", "H.name.c"). A native tree with a path interpreter stands in for the
// script engine; the reader accepts the JavaScript literal forms that stored texts use,
// and serialisation follows json2's JSON.stringify byte for byte.
//
// Behaviour kept from the script engine (callers and stored texts rely on it):
// - Copies share the value; GetElementObject hands out an independent copy.
// - Values given without the JSON flag are the body of a JavaScript single-quoted string: a backslash
//   starts an escape ("\t" stores a tab) and an unescaped single quote or a line break makes the
//   operation fail and change nothing.
// - No operation reports an error: a failed one changes nothing and gives the empty result of its
//   kind ("", 0, false, no names). Parse is the exception: the value is null after a rejected text.
// - Member names keep their creation order, also names that look like integers (JScript lists them
//   so; newer engines would put them first).
//
// Where the native tree had to choose (see json_object.cpp for the rest):
// - Values are literals: Parse, SetJson and the JSON-flag operations accept one JSON or JavaScript
//   literal (object, array, string, number, true, false, null, undefined, NaN, Infinity), no other
//   expressions; a string literal gives a text value (the engine would have evaluated it again).
// - GetValue and GetElement without the JSON flag give booleans as "true"/"false", objects and arrays
//   as their JSON text, null and missing values as "".
// - Paths that begin with "[" are accepted by every operation, not only GetValue and GetPathJson.
// - A value nested deeper than kJsonMaxDepth levels is refused (Parse fails, an assignment fails).
//
// An instance is used on one thread at a time; copies that share a value share that rule.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vz {

// Value type codes of JsonObject::GetValueType and JsonObject::ResetRoot.
inline constexpr int kJsonTypeNothing = 0;  // absent, null or undefined
inline constexpr int kJsonTypeNumber = 2;
inline constexpr int kJsonTypeObject = 4;  // also booleans and every other kind
inline constexpr int kJsonTypeArray = 5;
inline constexpr int kJsonTypeText = 6;

// Objects and arrays nest at most this deep; deeper texts and assignments are refused.
inline constexpr int kJsonMaxDepth = 512;

// The text as json2 quotes it: double quotes around it, \" \\ \b \f \n \r \t, and \u with four
// lowercase hexadecimal digits for the other characters of json2's escape set. Bytes that are not
// valid UTF-8 become U+FFFD (written as \ufffd).
std::string JsonQuote(std::string_view text);

// A JavaScript number as text (Number.prototype.toString): shortest round-trip digits, integers below
// 1e21 without exponent ("1", "1.5", "0.1", "1e+21", "1e-7"), "NaN", "Infinity", "-Infinity".
std::string JsonNumberText(double value);

class JsonObject {
 public:
  // Set up and holding an empty object (what Init also gives).
  JsonObject();
  // A copy shares the value: a change through either handle shows through the other.
  JsonObject(const JsonObject&) = default;
  JsonObject& operator=(const JsonObject&) = default;
  JsonObject(JsonObject&&) noexcept = default;
  JsonObject& operator=(JsonObject&&) noexcept = default;
  ~JsonObject();

  // Gives this handle a value of its own, an empty object; copies made earlier keep the old value.
  void Init();
  // Drops this handle's share of the value; until the next Init every operation gives empty results.
  void Release();

  // Replaces the value with the text read as a JSON or JavaScript literal. True when the value is
  // then something other than null or undefined ("0", "[]" and "\"\"" give true). A rejected text
  // leaves null, an empty text (blanks and comments only) leaves undefined; both give false.
  bool Parse(std::string_view text);
  // The value serialised by json2's rules; "" when it is undefined.
  std::string ToJson() const;

  // Member setters. The key is a path whose last member is set (created at the end when missing);
  // every member before it must exist.
  void SetText(std::string_view key, std::string_view text);
  void SetJson(std::string_view key, std::string_view json);  // an empty text sets undefined
  void SetNumber(std::string_view key, double number);

  // The value at the key by JavaScript's text-to-number rules; 0 for anything else.
  double GetNumber(std::string_view key) const;
  // The JSON text of the value at the key; "" when it is missing.
  std::string GetMemberJson(std::string_view key) const;
  // The value at the path ("" for the root) as text, or with the flag as JSON text ("null" for a null
  // value, "" for a missing one).
  std::string GetValue(std::string_view path, bool json = false) const;
  // The JSON text of the value at the path: the same text as GetValue with the JSON flag.
  std::string GetPathJson(std::string_view path) const;
  // The "length" of the value at the path, truncated to an integer: an array's element count, a
  // text's length in UTF-16 units; 0 for anything without a length.
  int GetArrayLength(std::string_view path = {}) const;

  // Appends the value to the array at the path, first replacing a value there that is no array (also
  // a missing one) by an empty array. With the flag an empty text appends nothing.
  void PushValue(std::string_view value, std::string_view path = {}, bool json = false);
  // An independent copy of element `index` of the value at the path (undefined when it is missing).
  JsonObject GetElementObject(int index, std::string_view path = {}) const;
  // Element `index` of the value at the path, as GetValue gives it.
  std::string GetElement(int index, std::string_view path = {}, bool json = false) const;
  // Sets element `index` of the root: an array grows to hold it, an object gets the member "index".
  void SetElement(int index, std::string_view value, bool json = false);
  // Removes element `index` of an array root (negative counts from the end, as Array.splice does).
  void RemoveElement(int index);

  // Type 0 or 4: an empty object; type 5: an empty array; any other code: nothing.
  void ResetRoot(int type);
  // Replaces the whole value. With the flag an empty text fails and changes nothing.
  void SetRoot(std::string_view value, bool json = false);
  // True when the value at the key exists and is not null.
  bool HasMember(std::string_view key) const;
  // The member names of the object at the path in their order, or the indexes of an array; a name
  // that holds a comma comes back as two names (names travel joined with commas).
  std::vector<std::string> GetMemberNames(std::string_view path = {}) const;
  // One of the kJsonType* codes for the value at the path.
  int GetValueType(std::string_view path = {}) const;
  // Replaces the value by an empty object.
  void Clear();

 private:
  class State;
  explicit JsonObject(std::shared_ptr<State> state);

  std::shared_ptr<State> state_;
};

// Prepares a just-created JsonObject for a request, reply or setting: an empty object of its own.
void InitJsonObject(JsonObject& object);

}  // namespace vz
