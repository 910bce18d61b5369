#include "server/request/output_log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "common/testing/temp_folder.h"
#include "common/text.h"
#include "server/request/reply.h"

namespace vz {
namespace {

std::tm Time(int year, int month, int day, int hour, int minute, int second) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  return t;
}

TEST(LogTime, LeavesOutTheTrailingZeroParts) {
  struct Case {
    std::tm time;
    std::string_view text;
  } const cases[] = {
      {Time(2021, 12, 11, 9, 5, 3), "2021年12月11日9时5分3秒"},
      {Time(2021, 12, 11, 9, 5, 0), "2021年12月11日9时5分"},
      {Time(2021, 12, 11, 9, 0, 0), "2021年12月11日9时"},
      {Time(2021, 12, 11, 0, 0, 0), "2021年12月11日"},
      {Time(2021, 5, 1, 9, 0, 7), "2021年5月1日9时0分7秒"},
      {Time(2021, 5, 1, 0, 30, 0), "2021年5月1日0时30分"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatLogTime(c.time), c.text);
  EXPECT_EQ(MonthlyLogFileName(Time(2021, 12, 11, 0, 0, 0)), "log-update-202112.ini");
  EXPECT_EQ(MonthlyLogFileName(Time(2021, 5, 3, 0, 0, 0)), "log-update-20215.ini");
}

class OutputLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    now_ = std::time(nullptr);
    std::tm local{};
    localtime_r(&now_, &local);
    file_ = folder_ / MonthlyLogFileName(local);
  }
  std::string File() const {
    std::ifstream in(file_, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return GbkToUtf8(bytes.str());
  }
  testing_support::TempFolder temp_{"output"};
  std::filesystem::path folder_ = temp_.path();
  std::filesystem::path file_;
  std::time_t now_ = 0;
};

TEST_F(OutputLogTest, RecordsNothingUntilRecordingIsSwitchedOn) {
  OutputLog log;
  ASSERT_TRUE(log.OpenMonthlyFile(folder_, now_));
  log.Log("quiet");
  EXPECT_TRUE(log.Lines().empty());
  EXPECT_EQ(File(), "");
  log.SetRecording(true);
  log.Log("服务器启动");
  EXPECT_EQ(log.Lines(), std::vector<std::string>{"服务器启动"});
  EXPECT_TRUE(std::regex_match(File(), std::regex("\r\n\\d{4}年\\d+月\\d+日[^\r]*服务器启动\r\n"))) << File();
}

TEST_F(OutputLogTest, EmptiesTheListWhenItHoldsMoreThan100Lines) {
  OutputLog log;
  log.SetRecording(true);
  for (int i = 1; i <= 101; ++i) log.Log("line " + std::to_string(i));
  EXPECT_EQ(log.Lines().size(), 101u);
  log.Log("next");
  EXPECT_EQ(log.Lines(), std::vector<std::string>{"next"});
  // Switched off, a call still empties an overlong list.
  for (int i = 0; i < 100; ++i) log.Log("more");
  ASSERT_EQ(log.Lines().size(), 101u);
  log.SetRecording(false);
  log.Log("dropped");
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(OutputLogTest, KeepsEntriesOfAnEarlierRunAndWritesConcurrentLinesWhole) {
  {
    OutputLog first;
    ASSERT_TRUE(first.OpenMonthlyFile(folder_, now_));
    first.SetRecording(true);
    first.Log("earlier run");
  }
  OutputLog log;
  ASSERT_TRUE(log.OpenMonthlyFile(folder_, now_));
  log.SetRecording(true);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&log, t] {
      for (int i = 0; i < 50; ++i)
        log.Log("thread " + std::to_string(t) + " line " + std::to_string(i) + " end");
    });
  }
  for (auto& thread : threads) thread.join();
  std::string text = File();
  EXPECT_NE(text.find("earlier run\r\n"), std::string::npos);
  std::regex entry("\r\n\\d{4}年[^\r]*?(thread \\d line \\d+ end|earlier run)\r\n");
  auto begin = std::sregex_iterator(text.begin(), text.end(), entry);
  EXPECT_EQ(std::distance(begin, std::sregex_iterator()), 401);
}

// Whatever links make the host print, the month's file keeps an excerpt of each line and goes aside at its
// size: it and the one generation kept never pass that size each, and the newest records are in the file.
TEST_F(OutputLogTest, TheMonthsFileGoesAsideAtItsSizeKeepingTheNewestRecords) {
  constexpr std::uintmax_t kBound = 64u << 10;
  const auto size_of = [](const std::filesystem::path& file) {
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    return error ? std::uintmax_t{0} : size;
  };
  const std::filesystem::path kept = file_.string() + ".1";
  OutputLog log(kBound);
  ASSERT_TRUE(log.OpenMonthlyFile(folder_, now_));
  log.SetRecording(true);
  // One line of 1 MB leaves a record of its excerpt, in the file and in the list.
  log.Log(std::string(1u << 20, 'w'));
  EXPECT_LT(size_of(file_), kMessageExcerptBytes + 100);
  EXPECT_NE(File().find("…（共 1048576 字节）"), std::string::npos);
  EXPECT_EQ(log.Lines().back(), TextExcerpt(std::string(1u << 20, 'w'), kMessageExcerptBytes));
  const std::string filler(1000, 'f');
  int last = 0;
  for (std::uintmax_t written = 0; written < 3 * kBound; written += filler.size(), ++last) {
    log.Log("record " + std::to_string(last) + " " + filler);
    ASSERT_LE(size_of(file_), kBound) << "after record " << last;
    ASSERT_LE(size_of(kept), kBound) << "after record " << last;
  }
  EXPECT_GT(size_of(kept), kBound - 2 * filler.size());
  // The file holds the newest records without a gap, and the record before them is in the generation.
  const std::string current = File();
  const auto record = [](int i) { return "record " + std::to_string(i) + " "; };
  int oldest = last - 1;
  while (oldest > 0 && current.find(record(oldest - 1)) != std::string::npos) --oldest;
  std::ifstream in(kept, std::ios::binary);
  std::stringstream generation;
  generation << in.rdbuf();
  EXPECT_EQ(generation.str().find(record(last - 1)), std::string::npos);
  EXPECT_NE(generation.str().find(record(oldest - 1)), std::string::npos);
}

}  // namespace
}  // namespace vz
