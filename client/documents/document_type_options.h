// DocumentTypeOptions: the posting and behaviour options of one document kind (section "B" of its
// layout): whether it moves stock quantities and costs, posts to the books, its direction and business
// nature, audit on save, the negative-stock guard. A value type of 26 texts, each empty until set;
// filled from a layout by ReadDocumentTypeOptions (layout_text.h) and then only read.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace vz {

class DocumentTypeOptions {
 public:
  // The 26 option keys in their order; keys are compared exactly ("Q" is no key).
  static constexpr std::array<std::string_view, 26> kKeys = {
      "q",         "p",    "iq",   "ic",   "ip",   "fc",   "dp",   "cm",   "acid_fee",
      "acid_kfee", "S1_t", "S1_d", "S1_a", "S1_l", "S2_t", "S2_d", "S2_a", "S2_l",
      "nw",        "rb",   "uA",   "uS",   "hp",   "zs",   "cv",   "ap"};

  // The option's text; "" for a key that is not one of the 26.
  std::string GetOption(std::string_view key) const;
  // Stores the value; false (nothing stored) for a key that is not one of the 26.
  bool SetOption(std::string_view key, std::string_view value);

  // The named options. A setter answers the text it stored.
  std::string SetQuantityHint(std::string_view v) { return Store("q", v); }  // "0" none, "1" all, "2" here
  std::string GetQuantityHint() const { return GetOption("q"); }
  std::string SetPriceHint(std::string_view v) { return Store("p", v); }
  std::string GetPriceHint() const { return GetOption("p"); }
  // "1": stock quantities are posted.
  std::string SetPostStockQuantity(std::string_view v) { return Store("iq", v); }
  std::string GetPostStockQuantity() const { return GetOption("iq"); }
  std::string SetPostStockCost(std::string_view v) { return Store("ic", v); }
  std::string GetPostStockCost() const { return GetOption("ic"); }
  // "1": the kind posts to the books.
  std::string SetPostFinance(std::string_view v) { return Store("ip", v); }
  std::string GetPostFinance() const { return GetOption("ip"); }
  std::string SetOptionFc(std::string_view v) { return Store("fc", v); }
  std::string GetOptionFc() const { return GetOption("fc"); }
  std::string SetOptionDp(std::string_view v) { return Store("dp", v); }
  std::string GetOptionDp() const { return GetOption("dp"); }
  std::string SetOptionCm(std::string_view v) { return Store("cm", v); }
  std::string GetOptionCm() const { return GetOption("cm"); }
  std::string SetStep1Table(std::string_view v) { return Store("S1_t", v); }
  std::string GetStep1Table() const { return GetOption("S1_t"); }
  // "o,i" or "i,o": the first letter is the document's direction (out, in); empty when the kind's
  // options are missing.
  std::string SetStep1Direction(std::string_view v) { return Store("S1_d", v); }
  std::string GetStep1Direction() const { return GetOption("S1_d"); }
  // The business nature ("0" to "18": "1" sale, "3" purchase, "11" stock adjustment, "16" repair...),
  // also the cost mode of the kind's stock lines.
  std::string SetStep1Nature(std::string_view v) { return Store("S1_a", v); }
  std::string GetStep1Nature() const { return GetOption("S1_a"); }
  std::string SetStep1LinkedTable(std::string_view v) { return Store("S1_l", v); }
  std::string GetStep1LinkedTable() const { return GetOption("S1_l"); }
  // "1": an outgoing document may not issue more than the stock.
  std::string SetNoNegativeStock(std::string_view v) { return Store("zs", v); }
  std::string GetNoNegativeStock() const { return GetOption("zs"); }
  // "1": a save is audited at once.
  std::string GetAutoApprove() const { return GetOption("uA"); }
  std::string SetAutoApprove(std::string_view v) { return Store("uA", v); }

  bool operator==(const DocumentTypeOptions&) const = default;

 private:
  std::string Store(std::string_view key, std::string_view value) {
    SetOption(key, value);
    return GetOption(key);
  }

  std::array<std::string, kKeys.size()> values_;
};

}  // namespace vz
