// The slide-in notice window on the offscreen platform: notices pushed by the built host (tuisong)
// show newest first and slide the window in; a notice on screen is not shown twice until the window
// is dismissed; the links of the entries reach their targets.
#include "client/shell/notice_slide_window.h"

#include <QCoreApplication>

#include <chrono>
#include <thread>

#include "client/data/push_notice.h"
#include "client/data/testing/company_host.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/testing/window_test_fixture.h"

namespace vz {
namespace {

using namespace std::chrono_literals;

// Records each call as a word plus its argument, in call order, so one comparison checks the
// target, the value and the order. ShowTodayCalls has no argument and records only "calls".
class RecordingLinks : public NoticeLinkTargets {
 public:
  void ShowTodayCalls() override { opened.push_back("calls"); }
  void NewWorkOrderForCaller(const std::string& number) override { opened.push_back("new order " + number); }
  void RegisterComplaint(const std::string& number) override { opened.push_back("complaint " + number); }
  void OpenWorkOrder(const std::string& id) override { opened.push_back("order " + id); }
  void OpenContactCard(const std::string& id) override { opened.push_back("card " + id); }
  std::vector<std::string> opened;
};

class NoticeSlideWindowTest : public ui::WindowTest {
 protected:
  // The window keeps references to texts_ and links_. Both are declared before window_, so they
  // exist when it is built, and the destructor body destroys the window before they go.
  NoticeSlideWindowTest() : window_(new NoticeSlideWindow(texts_, links_)) { window_->Show(); }
  ~NoticeSlideWindowTest() override { window_->Destroy(); }

  ui::HypertextBox& Box() { return *window_->Find<ui::HypertextBox>(QStringLiteral("简单超文本框1")); }
  std::string Shown() { return Box().Hypertext().toStdString(); }
  // Lets notices arrive and the slide timer tick until the condition holds (at most 10 s).
  template <typename Condition>
  bool TickUntil(Condition done) {
    // Each round first processes Qt events, so that pushed notices can arrive, and then fires the
    // slide timer by hand. A timer that cannot be fired ends the wait as a failure at once.
    for (auto end = std::chrono::steady_clock::now() + 10s; !done(); std::this_thread::sleep_for(1ms)) {
      if (std::chrono::steady_clock::now() > end) return false;
      QCoreApplication::processEvents();
      if (!ui::FireTimer(window_, QStringLiteral("时钟弹出"))) return false;
    }
    return true;
  }

  NoticeTexts texts_;
  RecordingLinks links_;
  NoticeSlideWindow* window_;
};

const std::string kSep(kNoticeSeparator);

// Follows one window through a whole cycle: parked, two notices slid in, a repeated id dropped,
// dismissed, and the same id accepted again.
TEST_F(NoticeSlideWindowTest, NoticesPushedByTheHostSlideInNewestFirstAndOnceUntilDismissed) {
  testing_support::CompanyHost host("notices");
  ASSERT_EQ(host.problem(), "");
  // Two links to the same host: one receives the notices, the other sends them. Both log in with
  // the same account, and the pushes are addressed to the staff ID that the receiver's login
  // returned.
  auto receiver = host.Link();
  auto sender = host.Link();
  const Row staff = DataService(*receiver).LogIn("", testing_support::kAdminCode,
                                                 testing_support::kAdminPassword, host.database());
  ASSERT_FALSE(staff.Get("ID").empty()) << receiver->GetLastError();
  DataService sending(*sender);
  ASSERT_FALSE(
      sending.LogIn("", testing_support::kAdminCode, testing_support::kAdminPassword, host.database())
          .Get("ID")
          .empty());
  PushNoticeTargets targets;
  PushNoticeHandler handler([] { return std::string("假"); },
                            (std::filesystem::temp_directory_path() / "vz_notice_window_none.ini").string(),
                            texts_, targets);
  handler.Install(*receiver);
  // Sends one notice through the host and checks at once that the call left no error, so a failed
  // push is not mistaken for a notice that never showed.
  auto push = [&](const std::string& content) {
    sending.CallService("tuisong", "dep=" + staff.Get("ID") + "&type=pc&content=" + content);
    EXPECT_EQ(sending.GetLastError(), "");
  };

  EXPECT_EQ(window_->y(), window_->ParkedTop()) << "parked below the screen while nothing is shown";
  push(R"({"KID":"其它","ID":"1","NR":"第一条"})");
  // NR carries its own quoted fields, so their quotes are escaped inside the outer JSON. The
  // handler turns them into the number and content lines expected below.
  push(R"({"KID":"发送短信失败","ID":"12","NR":"\"手机号\":\"13800000000\",\"短信内容\":\"取件\""})");
  const std::string first = "第一条" + kSep;
  const std::string failed = "<id=12>【短信发送失败】</id>\r\n号码:13800000000\r\n内容:取件" + kSep;
  // The notices were pushed in the order 1, 12, so the text of 12 must stand in front.
  ASSERT_TRUE(TickUntil([&] { return Shown() == failed + first; })) << Shown();
  EXPECT_TRUE(texts_.ShownHolds("12"));
  // Showing a notice takes it out of the pending text and puts its id among the shown ones.
  EXPECT_EQ(texts_.Pending(), "");

  ASSERT_TRUE(TickUntil([&] { return window_->y() == window_->RestTop(); }));
  EXPECT_LT(window_->RestTop(), window_->ParkedTop());

  // The same id again is dropped while it is on screen; the notice after it shows on top.
  push(R"({"KID":"发送短信失败","ID":"12","NR":"\"手机号\":\"13800000000\",\"短信内容\":\"再次\""})");
  // Pushed after the repeated 12, this notice marks the point at which the repeat should have been
  // handled. The exact comparison below then proves that the repeat added nothing, because the box
  // still holds the first wording of 12.
  push(R"({"KID":"其它","ID":"13","NR":"第三条"})");
  ASSERT_TRUE(TickUntil([&] { return Shown().starts_with("第三条"); })) << Shown();
  EXPECT_EQ(Shown(), "第三条" + kSep + failed + first);
  EXPECT_EQ(window_->y(), window_->RestTop()) << "new notices do not restart the slide";

  ASSERT_TRUE(ui::Click(window_, QStringLiteral("超级按钮关弹窗")));
  EXPECT_EQ(Shown(), "");
  EXPECT_FALSE(texts_.ShownHolds("12"));
  EXPECT_EQ(window_->y(), window_->ParkedTop());
  // The box is empty after the dismissal, so a tick has no reason to raise the window.
  ASSERT_TRUE(ui::FireTimer(window_, QStringLiteral("时钟弹出")));
  EXPECT_EQ(window_->y(), window_->ParkedTop()) << "nothing to show: it stays parked";

  // The same id and content that were dropped before now show, because the dismissal cleared the
  // shown ids.
  push(R"({"KID":"发送短信失败","ID":"12","NR":"\"手机号\":\"13800000000\",\"短信内容\":\"再次\""})");
  ASSERT_TRUE(TickUntil([&] { return Shown().find("再次") != std::string::npos; })) << Shown();
  ASSERT_TRUE(TickUntil([&] { return window_->y() == window_->RestTop(); })) << "slides in again from below";
}

TEST_F(NoticeSlideWindowTest, TheLinksOfTheEntriesOpenTheirTargets) {
  // Queues the text directly, without a host, since only the links matter here. The entry holds
  // the five known commands and one, 维修确认转换, that the window does not handle.
  texts_.AddPending(
      "<id=5>【有新来电】</id>\r\n线路1,号码:13700000000   <a event=工单录入:13700000000>工单录入</a>   "
      "<a event=投诉登记:13700000000>投诉登记</a>   <a event=号码:13700000000>今日来电</a>\r\n"
      "<a event=联系卡查看:8>回访</a>...\r\n<a event=工单查看:12>关联工单</a> <a event=维修确认转换:3>x</a>");
  // One tick is enough to move the pending text into the box, where the links can be clicked.
  ASSERT_TRUE(ui::FireTimer(window_, QStringLiteral("时钟弹出")));
  for (const char* command : {"工单录入:13700000000", "投诉登记:13700000000", "号码:13700000000",
                              "联系卡查看:8", "工单查看:12", "维修确认转换:3"}) {
    // The click itself succeeds for the unknown command too, as its link is in the text; only the
    // recorded list shows that nothing was opened.
    EXPECT_TRUE(ui::ClickLink(Box(), QString::fromUtf8(command))) << command;
  }
  // Six clicks leave five records, in click order. The number of the 号码 link is not passed on, so
  // it appears as plain "calls".
  EXPECT_EQ(links_.opened, (std::vector<std::string>{"new order 13700000000", "complaint 13700000000",
                                                     "calls", "card 8", "order 12"}))
      << "an unknown command opens nothing";
}

}  // namespace
}  // namespace vz
