// The header object "H" of a bill document as the savers work with it: its members in their order,
// read as texts, with the values the server fills in (number, sequence number, new customer) set in
// place.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/json_object.h"

namespace vz {

class DocumentHeader {
 public:
  DocumentHeader() = default;
  // The members of the object in their order, each read as text (a number as its decimal text).
  static DocumentHeader FromJson(const JsonObject& object);

  // The value of a member; "" when it is absent.
  std::string Get(std::string_view name) const;
  // Replaces a member's value, or adds the member at the end.
  void Set(std::string_view name, std::string_view value);
  const std::vector<std::pair<std::string, std::string>>& members() const { return members_; }

 private:
  std::vector<std::pair<std::string, std::string>> members_;
};

// The document a saver's request carries: field `sql` parsed into `root`, its object "H" into
// `header`. "" or the refusal.
std::string ReadBillDocument(std::string_view request, JsonObject& root, DocumentHeader& header);

// The elements of the list member `name` of `root`: none when the member is absent or no array.
// "" or `list_failure` for a list that does not parse, `item_failure` for an element that does not.
std::string ReadListItems(const JsonObject& root, std::string_view name, std::string_view list_failure,
                          std::string_view item_failure, std::vector<JsonObject>& items);

}  // namespace vz
