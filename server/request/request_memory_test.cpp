#include "server/request/request_memory.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

namespace vz {
namespace {

using namespace std::chrono_literals;

constexpr std::size_t kMb = 1u << 20;

// The frames of one company's requests together stay within its share: a frame that finds it full waits
// for the company's other requests to be answered and is refused when they are not; another company's
// requests, and the relay peers', never wait for it; what a link held goes back with its answer or its end.
TEST(RequestMemoryTest, ACompanysRequestsTogetherStayWithinItsShare) {
  RequestMemory memory(8 * kMb, 300ms);
  ASSERT_TRUE(memory.Hold(1, "wx", 3 * kMb));
  ASSERT_TRUE(memory.Hold(1, "wx", 1 * kMb));  // a second frame of the same request
  ASSERT_TRUE(memory.Hold(2, "WX", 3 * kMb));
  EXPECT_EQ(memory.Held("wx"), 7 * kMb);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(memory.Hold(3, "wx", 2 * kMb));
  EXPECT_GE(std::chrono::steady_clock::now() - start, 250ms);
  EXPECT_EQ(memory.Held("wx"), 7 * kMb);
  EXPECT_TRUE(memory.Hold(4, "wy", 8 * kMb));
  EXPECT_TRUE(memory.Hold(5, "", 8 * kMb));
  // A frame that waits gets its room as soon as another request of the company has been answered.
  auto waiting = std::async(std::launch::async, [&] { return memory.Hold(3, "wx", 2 * kMb); });
  std::this_thread::sleep_for(50ms);
  memory.Release(1);
  EXPECT_TRUE(waiting.get());
  EXPECT_EQ(memory.Held("wx"), 5 * kMb);
  memory.Release(2);
  memory.Release(3);
  memory.Release(3);  // a link's end after its answer
  EXPECT_EQ(memory.Held("wx"), 0u);
  EXPECT_EQ(memory.Held("wy"), 8 * kMb);
  // One request of the whole share passes when nothing else is held.
  EXPECT_TRUE(memory.Hold(6, "wx", 8 * kMb));
  EXPECT_EQ(RequestShareFullText(8 * kMb),
            "本公司正在发往主机的请求已达主机给每个公司的内存上限 8 MB（sys_gsgl.ini [host] "
            "company_request_bytes），这次请求没有执行；请稍后再试！");
}

}  // namespace
}  // namespace vz
