#include "common/peer_members.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/company_schema.h"

namespace vz {
namespace {

// Every column of every table a verb's head or list is stored in has a class, and a name that is no
// column has none; names match in any letter case.
TEST(PeerMembersTest, EveryColumnOfEveryListIsDeclaredAndNoOtherName) {
  for (std::string_view verb : {"billsave", "billsendgoods", "billgzsave", "billtssave"}) {
    for (const PeerList& list : PeerListsOf(verb)) {
      if (list.table.empty()) continue;
      bool found = false;
      for (const TableDefinition& table : CompanySchema()) {
        if (table.name != list.table) continue;
        found = true;
        for (const ColumnDefinition& column : table.columns)
          EXPECT_TRUE(PeerMemberClass(verb, "3", list.member, column.name)) << verb << " " << column.name;
      }
      EXPECT_TRUE(found) << list.table;
      EXPECT_FALSE(PeerMemberClass(verb, "3", list.member, "XYZ")) << verb << " " << list.member;
    }
  }
  const struct {
    std::string_view verb, kind, list, member;
    MemberClass expected;
  } cases[] = {
      {"billsave", "1", "H", "yhhj", MemberClass::kFormed},
      {"billsave", "3", "H", "YHHJ", MemberClass::kTyped},
      {"billsave", "3", "H", "hjje", MemberClass::kFormed},
      {"billsave", "8", "H", "HJJE", MemberClass::kTyped},
      {"billsave", "4", "H", "DWID", MemberClass::kTyped},
      {"billsave", "1", "H", "JSBH", MemberClass::kHosts},
      {"billsave", "1", "H", "FJPH", MemberClass::kHosts},
      {"billsave", "1", "pjlist", "KCSL", MemberClass::kHosts},
      {"billsave", "1", "pjlist", "ZT", MemberClass::kTyped},
      {"billsave", "1", "pglist", "RQ", MemberClass::kHosts},
      {"billsendgoods", "1", "H", "FJPH", MemberClass::kTyped},
      {"billsendgoods", "1", "H", "JSDWID", MemberClass::kHosts},
      {"billsendgoods", "1", "H", "TOKFID", MemberClass::kHosts},
      {"billgzsave", "39", "gzlist", "bzje", MemberClass::kTyped},
  };
  for (const auto& c : cases)
    EXPECT_EQ(PeerMemberClass(c.verb, c.kind, c.list, c.member), c.expected) << c.verb << " " << c.member;
  EXPECT_EQ(PeerMemberName("billsave", "H", "yhhj"), "YHHJ");
}

// docs/protocol.md holds the member tables as the declaration prints them.
TEST(PeerMembersTest, TheProtocolDocumentHoldsTheDeclaredTables) {
  std::ifstream file(std::filesystem::path(VZ_SOURCE_DIR) / "docs" / "protocol.md");
  ASSERT_TRUE(file) << "docs/protocol.md";
  std::stringstream text;
  text << file.rdbuf();
  const std::string doc = text.str();
  constexpr std::string_view kBegin = "<!-- peer members: printed by PeerMembersMarkdown -->\n";
  constexpr std::string_view kEnd = "<!-- peer members end -->";
  const std::size_t begin = doc.find(kBegin);
  const std::size_t end = doc.find(kEnd);
  ASSERT_NE(begin, std::string::npos);
  ASSERT_NE(end, std::string::npos);
  const std::string held = doc.substr(begin + kBegin.size(), end - begin - kBegin.size());
  if (held != PeerMembersMarkdown()) {
    const std::filesystem::path printed = std::filesystem::temp_directory_path() / "vz_peer_members.md";
    std::ofstream(printed) << PeerMembersMarkdown();
    FAIL() << "docs/protocol.md's member tables differ from the declaration; the declaration's are in "
           << printed;
  }
}

}  // namespace
}  // namespace vz
