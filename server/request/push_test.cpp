#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <set>

#include "server/request/request_handler.h"

namespace vz {
namespace {

// A connection table of two company databases; pushes are caught instead of sent.
class PushTest : public testing::Test {
 protected:
  void SetUp() override {
    context_.send_text = [this](std::uint32_t id, std::string text) {
      std::lock_guard lock(mutex_);
      sent_[id].push_back(std::move(text));
      return true;
    };
    Add(1, "3", "wx", 0);
    Add(2, "5", "wx", 1);
    Add(3, "5", "wx", 0);  // staff 5 a second time, on a PC
    Add(4, "7", "wx", 1);
    Add(5, "8", "wx", 0);
    Add(6, "3", "other", 0);
    Add(7, "0", "wx", 0);  // no staff id
    Add(8, "", "wx", 1);
  }
  void Add(std::uint32_t id, std::string user, std::string database, int app) {
    ConnectionRecord record;
    record.connection_id = id;
    record.user_id = std::move(user);
    record.database_name = std::move(database);
    record.app_flag = app;
    context_.connections.Append(std::move(record));
  }
  std::set<std::uint32_t> Reached() {
    std::lock_guard lock(mutex_);
    std::set<std::uint32_t> ids;
    for (auto& [id, texts] : sent_) ids.insert(id);
    return ids;
  }

  RequestContext context_{ServerSettings{}, std::filesystem::temp_directory_path()};
  std::mutex mutex_;
  std::map<std::uint32_t, std::vector<std::string>> sent_;
};

TEST_F(PushTest, TuisongReachesTheStaffOrTypeOfTheCallersDatabase) {
  struct Case {
    std::string_view request;
    std::set<std::uint32_t> reached;
  } cases[] = {
      {"sign=tuisong&dep=3,5&type=&content={}&0xfe=1", {1, 2, 3}},
      {"sign=tuisong&dep=5&type=pc&content={}&0xfe=1", {2, 3}},
      {"sign=tuisong&dep=&type=app&content={}&0xfe=1", {2, 4}},
      {"sign=tuisong&dep=&type=pc&content={}&0xfe=1", {1, 3, 5}},
      {"sign=tuisong&dep=&type=&content={}&0xfe=1", {1, 2, 3, 4, 5}},
      {"sign=tuisong&dep=&type=x&content={}&0xfe=1", {}},
      {"sign=tuisong&dep=9&content={}&0xfe=1", {}},
  };
  for (const Case& c : cases) {
    sent_.clear();
    RequestHandler handler(context_);
    EXPECT_EQ(handler.PushToStaff("wx", c.request), R"({"code":"200","message":""})");
    EXPECT_EQ(Reached(), c.reached) << c.request;
  }
}

TEST_F(PushTest, FormContentEndsAtEqualsWhileSeparateValuesArriveWhole) {
  RequestHandler handler(context_);
  (void)handler.PushToStaff("wx", "sign=tuisong&dep=8&type=&content={\"NR\":\"a=b\"}&0xfe=1");
  ASSERT_EQ(sent_[5].size(), 1u);
  EXPECT_EQ(sent_[5][0], "tctx{\"NR\":\"a");

  handler.PushNoticeToStaff("wx", "8", "pc", "{\"NR\":\"a=b&c\"}");
  ASSERT_EQ(sent_[5].size(), 2u);
  EXPECT_EQ(sent_[5][1], "tctx{\"NR\":\"a=b&c\"}");
}

TEST_F(PushTest, WithoutListenerNothingIsSent) {
  context_.send_text = nullptr;
  RequestHandler handler(context_);
  EXPECT_EQ(handler.SendText(1, "x"), 1);
  handler.PushNoticeToStaff("wx", "", "", "{}");
  EXPECT_TRUE(sent_.empty());
}

}  // namespace
}  // namespace vz
