// Stored formulas evaluated by the server only when they are plain arithmetic; placeholders; folders.
#include "client/documents/record_helpers.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "client/documents/table_gateway_test_support.h"

namespace vz {
namespace {

TEST(ReplacePlaceholderTest, EveryOccurrenceIsReplaced) {
  EXPECT_EQ(ReplacePlaceholder("<收费金额>*0.1+<收费金额>", "收费金额", "200"), "200*0.1+200");
  // The inserted text holds the placeholder itself, so the result is right only if the search goes
  // on after each insertion; a search from the start would find "<a>" again without end.
  EXPECT_EQ(ReplacePlaceholder("<a><a>", "a", "<a>"), "<a><a>");
  EXPECT_EQ(ReplacePlaceholder("1+2", "a", "3"), "1+2");
}

TEST(CreateDirectoryPathTest, CreatesTheMissingLevelsOnce) {
  const std::filesystem::path base =
      std::filesystem::temp_directory_path() / ("vz-dirs-" + std::to_string(::getpid()));
  // A leftover tree from an earlier run with the same process ID would make the first call find
  // nothing to create.
  std::filesystem::remove_all(base);
  std::filesystem::create_directories(base / "a");
  // The path mixes a backslash and a slash, and both must separate levels. Level "a" exists
  // already, so only "b" and "c" are missing.
  const std::string path = (base / "a").string() + "\\b/c";
  EXPECT_TRUE(CreateDirectoryPath(path));
  EXPECT_TRUE(std::filesystem::is_directory(base / "a" / "b" / "c"));
  EXPECT_FALSE(CreateDirectoryPath(path));
  std::filesystem::remove_all(base);
}

TEST(EvaluateOnServerOffline, AnythingButArithmeticIsRefusedBeforeSending) {
  // There is no link, so a formula that passed the check would show the link's message instead of
  // the refusal.
  DataClient client("/nonexistent/sys_gsgl.ini");
  std::vector<std::string> shown;
  TableGateway gateway(client, [&](const std::string& text) { shown.push_back(text); });
  for (const char* formula : {"sleep(5)", "1;delete from khsj", "(select MM from ygsj)", "1 or 1", ""}) {
    shown.clear();
    EXPECT_EQ(EvaluateOnServer(gateway, formula), "") << formula;
    EXPECT_EQ(shown, std::vector<std::string>{std::string("公式中只能有数字和运算符：") + formula})
        << formula;
  }
  // The counterpart of the loop: "1+1" passes the check and gets as far as the missing link.
  shown.clear();
  EXPECT_EQ(EvaluateOnServer(gateway, "1+1"), "");
  EXPECT_EQ(shown, std::vector<std::string>{"服务器未连接！"});
}

class EvaluateOnServerTest : public testing_support::GatewayFixture {};

TEST_F(EvaluateOnServerTest, TheServerComputesPlainArithmetic) {
  EXPECT_EQ(LeadingNumber(EvaluateOnServer(gateway(), "1+2*3")), 7);
  EXPECT_EQ(
      LeadingNumber(EvaluateOnServer(gateway(), ReplacePlaceholder("(<收费金额>-4)/4", "收费金额", "10"))),
      1.5);
  EXPECT_TRUE(shown_.empty());
  // "1+" has only permitted characters, so it passes the local check and fails on the server.
  EXPECT_EQ(EvaluateOnServer(gateway(), "1+"), "");
  // ASSERT ends the test here when nothing was shown, before the first element is read.
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_NE(shown_[0], "");
}

}  // namespace
}  // namespace vz
