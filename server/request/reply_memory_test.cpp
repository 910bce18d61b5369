#include "server/request/reply_memory.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

namespace vz {
namespace {

using namespace std::chrono_literals;

constexpr std::size_t kMb = 1u << 20;

TEST(ReplyMemoryTest, AReplyBeyondItsBoundIsRefusedAtOnceWhateverTheShareHolds) {
  ReplyMemory memory(4 * kMb, 8 * kMb, 10s);
  const auto claim = memory.Claim("wx");
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(claim->Hold(4 * kMb + 1));
  EXPECT_EQ(claim->refusal(), ReplyTooLargeText(4 * kMb));
  EXPECT_NE(claim->refusal().find("4 MB"), std::string::npos);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
  EXPECT_TRUE(claim->Hold(4 * kMb));
  // What moves for a moment counts against the share, not the reply's bound.
  EXPECT_TRUE(claim->Hold(4 * kMb, 2 * kMb));
  EXPECT_EQ(memory.Held("WX"), 6 * kMb);
  claim->Keep(4 * kMb);
  EXPECT_EQ(memory.Held("wx"), 4 * kMb);
}

// One company's replies together stay within its share: a reply that finds it full waits for the
// company's others to leave, and is refused naming the share when they do not; another company's
// replies never wait for it.
TEST(ReplyMemoryTest, ACompanysRepliesTogetherStayWithinItsShare) {
  ReplyMemory memory(4 * kMb, 8 * kMb, 300ms);
  auto first = memory.Claim("wx");
  const auto second = memory.Claim("wx");
  ASSERT_TRUE(first->Hold(4 * kMb));
  ASSERT_TRUE(second->Hold(3 * kMb));
  const auto third = memory.Claim("wx");
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(third->Hold(2 * kMb));
  EXPECT_GE(std::chrono::steady_clock::now() - start, 250ms);
  EXPECT_EQ(third->refusal(), CompanyShareFullText(8 * kMb));
  EXPECT_EQ(memory.Held("wx"), 7 * kMb);
  const auto other = memory.Claim("wy");
  EXPECT_TRUE(other->Hold(4 * kMb));
  // A reply that waits gets its room as soon as the company's first reply has been sent.
  auto waiting = std::async(std::launch::async, [&] { return third->Hold(2 * kMb); });
  std::this_thread::sleep_for(50ms);
  first.reset();
  EXPECT_TRUE(waiting.get());
  EXPECT_EQ(memory.Held("wx"), 5 * kMb);
  third->Release();
  EXPECT_EQ(memory.Held("wx"), 3 * kMb);
}

// Replies that each hold room and each wait for more would wait for one another to the end: whichever
// finds the share full last gives way at once, and the other gets its room once that has gone back.
TEST(ReplyMemoryTest, RepliesWaitingOnEachOtherDoNotWaitForever) {
  ReplyMemory memory(4 * kMb, 8 * kMb, 10s);
  const std::shared_ptr<ReplyClaim> claims[] = {memory.Claim("wx"), memory.Claim("wx")};
  ASSERT_TRUE(claims[0]->Hold(4 * kMb));
  ASSERT_TRUE(claims[1]->Hold(4 * kMb));
  const auto start = std::chrono::steady_clock::now();
  std::future<bool> asks[] = {
      std::async(std::launch::async, [&] { return claims[0]->Hold(4 * kMb, 2 * kMb); }),
      std::async(std::launch::async, [&] { return claims[1]->Hold(4 * kMb, 1 * kMb); })};
  int answered = -1;
  while (answered < 0 && std::chrono::steady_clock::now() - start < 5s) {
    for (int i = 0; i < 2 && answered < 0; ++i) {
      if (asks[i].wait_for(5ms) == std::future_status::ready) answered = i;
    }
  }
  ASSERT_GE(answered, 0) << "both still wait";
  EXPECT_FALSE(asks[answered].get());
  EXPECT_EQ(claims[answered]->refusal(), CompanyShareFullText(8 * kMb));
  claims[answered]->Release();
  EXPECT_TRUE(asks[1 - answered].get());
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
  EXPECT_EQ(memory.Held("wx"), answered == 0 ? 5 * kMb : 6 * kMb);
}

}  // namespace
}  // namespace vz
