// DocumentTypeOptions: the 26 keys, refusals of other keys, and the named accessors' keys.
#include "client/documents/document_type_options.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace vz {
namespace {

// Every key gets a value of its own, and reading back waits until all are stored, so two keys
// sharing a slot would be noticed.
TEST(DocumentTypeOptionsTest, OnlyTheTwentySixKeysAreStoredAndKeysAreExact) {
  DocumentTypeOptions options;
  for (std::string_view key : DocumentTypeOptions::kKeys) {
    EXPECT_EQ(options.GetOption(key), "") << key;
    EXPECT_TRUE(options.SetOption(key, std::string("v-") + std::string(key))) << key;
  }
  for (std::string_view key : DocumentTypeOptions::kKeys) {
    EXPECT_EQ(options.GetOption(key), std::string("v-") + std::string(key));
  }
  const DocumentTypeOptions before = options;
  // These are near misses: a longer and a shorter form of real keys, three that differ only in
  // case, and the empty key.
  for (const char* other : {"rbA", "S1", "Q", "IQ", "s1_d", ""}) {
    EXPECT_FALSE(options.SetOption(other, "x")) << other;
    EXPECT_EQ(options.GetOption(other), "") << other;
  }
  // Reading a refused key gives "" in any case, so only comparing the whole object shows that no
  // real slot was overwritten.
  EXPECT_EQ(options, before);
}

// Setter and getter are each checked against the plain key instead of against each other. A pair
// that shared the same wrong key would pass a simple round trip but fails here.
TEST(DocumentTypeOptionsTest, NamedAccessorsAddressTheirKeys) {
  using Setter = std::function<std::string(DocumentTypeOptions&, std::string_view)>;
  using Getter = std::function<std::string(const DocumentTypeOptions&)>;
  struct Case {
    const char* key;
    Setter set;
    Getter get;
  };
  const Case cases[] = {
      {"q", &DocumentTypeOptions::SetQuantityHint, &DocumentTypeOptions::GetQuantityHint},
      {"p", &DocumentTypeOptions::SetPriceHint, &DocumentTypeOptions::GetPriceHint},
      {"iq", &DocumentTypeOptions::SetPostStockQuantity, &DocumentTypeOptions::GetPostStockQuantity},
      {"ic", &DocumentTypeOptions::SetPostStockCost, &DocumentTypeOptions::GetPostStockCost},
      {"ip", &DocumentTypeOptions::SetPostFinance, &DocumentTypeOptions::GetPostFinance},
      {"fc", &DocumentTypeOptions::SetOptionFc, &DocumentTypeOptions::GetOptionFc},
      {"dp", &DocumentTypeOptions::SetOptionDp, &DocumentTypeOptions::GetOptionDp},
      {"cm", &DocumentTypeOptions::SetOptionCm, &DocumentTypeOptions::GetOptionCm},
      {"S1_t", &DocumentTypeOptions::SetStep1Table, &DocumentTypeOptions::GetStep1Table},
      {"S1_d", &DocumentTypeOptions::SetStep1Direction, &DocumentTypeOptions::GetStep1Direction},
      {"S1_a", &DocumentTypeOptions::SetStep1Nature, &DocumentTypeOptions::GetStep1Nature},
      {"S1_l", &DocumentTypeOptions::SetStep1LinkedTable, &DocumentTypeOptions::GetStep1LinkedTable},
      {"zs", &DocumentTypeOptions::SetNoNegativeStock, &DocumentTypeOptions::GetNoNegativeStock},
      {"uA", &DocumentTypeOptions::SetAutoApprove, &DocumentTypeOptions::GetAutoApprove},
  };
  for (const Case& c : cases) {
    // A fresh object for each case leaves the other keys empty, which the inner loop relies on.
    DocumentTypeOptions options;
    EXPECT_EQ(c.set(options, "i,o"), "i,o") << c.key;
    EXPECT_EQ(options.GetOption(c.key), "i,o") << c.key;
    // The second value differs from "i,o", so a getter that reads another slot cannot pass on what
    // the setter left.
    options.SetOption(c.key, "7");
    EXPECT_EQ(c.get(options), "7") << c.key;
    // Nothing else changed.
    for (std::string_view key : DocumentTypeOptions::kKeys) {
      // The key is a string_view, so this compares the characters and not the pointers.
      if (key != c.key) {
        EXPECT_EQ(options.GetOption(key), "") << c.key << " touched " << key;
      }
    }
  }
}

}  // namespace
}  // namespace vz
