// Push notice handling: the entry texts and switches of each kind, the display-width cut, and a notice
// pushed by the built host (tuisong) reaching the UI thread.
#include "client/data/push_notice.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "client/data/testing/company_host.h"
#include "common/ini_file.h"

namespace vz {
namespace {

using namespace std::chrono_literals;

TEST(CutToDisplayWidthTest, CutsAtWholeCharactersWithinTheWidth) {
  struct Case {
    const char* text;
    std::size_t width;
    const char* expected;
  } cases[] = {
      {"维修工单", 3, "维修"},  // the second character starts at byte 3
      {"维修工单", 4, "维修"}, {"ab维修", 3, "ab维"}, {"   ", 30, ""},
      {"abcde", 30, "abcde"},  {"abcdef", 3, "abc"},  {"", 5, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CutToDisplayWidth(c.text, c.width), c.expected) << c.text << "/" << c.width;
}

class RecordingTargets : public PushNoticeTargets {
 public:
  void SetTabPicture(int tab, int picture) override {
    calls.push_back("picture " + std::to_string(tab) + "=" + std::to_string(picture));
  }
  void SetTabNumber(int tab, int number) override {
    calls.push_back("number " + std::to_string(tab) + "=" + std::to_string(number));
  }
  bool IncomingCallWindowOpen() const override { return call_window_open; }
  void SetPendingCaller(const std::string& number) override { calls.push_back("caller " + number); }
  bool RepairListOpen() const override { return repair_list_open; }
  int ShowRepairListStatusBox(const std::string& caption, bool visible) override {
    calls.push_back("status box " + caption + (visible ? " shown" : " hidden"));
    return 1;
  }
  std::vector<std::string> calls;
  bool call_window_open = false;
  bool repair_list_open = false;
};

class PushNoticeTest : public ::testing::Test {
 protected:
  PushNoticeTest()
      : habits_(
            (std::filesystem::temp_directory_path() / ("vz_push_sys_" + std::to_string(::getpid()) + ".ini"))
                .string()),
        handler_([this] { return reminders_off_; }, habits_, texts_, targets_) {
    std::filesystem::remove(habits_);
  }
  ~PushNoticeTest() override { std::filesystem::remove(habits_); }
  void Switch(const char* section, const char* key, const char* value) {
    ASSERT_TRUE(IniFile(habits_).Write(section, key, value));
  }
  // The pending text of one notice.
  std::string EntryOf(const std::string& json) {
    texts_.TakePending();
    handler_.DispatchPushNotice("tctx" + json);
    return texts_.TakePending();
  }

  std::string habits_;
  std::string reminders_off_ = "假";
  NoticeTexts texts_;
  RecordingTargets targets_;
  PushNoticeHandler handler_;
};

const std::string kSep(kNoticeSeparator);

TEST_F(PushNoticeTest, EachKindMakesItsEntry) {
  struct Case {
    const char* what;
    std::string notice, entry;
  } cases[] = {
      {"contact reminder of 30 bytes: padded, with its work order",
       R"({"KID":"khlx","ID":"5","NR":"一二三四五六七八九十abcdefghij","DJID":"8","BH":"12","TXRQ":"2026-01-02 09:00"})",
       "<id=5>【提醒】2026-01-02 09:00</id>  \r\n<a "
       "event=联系卡查看:8>一二三四五六七八九十abcdefghij</a>...\r\n"
       "<a event=工单查看:12>关联工单</a>"},
      {"contact reminder of 31 bytes: cut, no work order for BH 0",
       R"({"KID":"khlx","ID":"6","NR":"一二三四五六七八九十abcdefghijk","DJID":"8","BH":"0","TXRQ":"t"})",
       "<id=6>【提醒】t</id>  \r\n<a event=联系卡查看:8>一二三四五六七八九十abcdefghij...</a>..."},
      {"short reminder padded with blanks",
       R"({"KID":"khlx","ID":"7","NR":"短","DJID":"8","BH":"","TXRQ":"t"})",
       "<id=7>【提醒】t</id>  \r\n<a event=联系卡查看:8>短" + std::string(28, ' ') + "</a>..."},
      {"appointment",
       R"({"KID":"预约","ID":"9","NR":"\"名称\":\"张三\",\"预约\":\"10:00\",\"单据ID\":\"41\",\"单据编号\":\"W-1\"","DJID":"42"})",
       "<id=9>【预约到时单据】</id>\r\n名称：张三  预约：10:00\r\n\r\n→  <a event=工单查看:41>单号：W-1</a>  "
       "  "
       "<a event=工单查看:42>  工单查看</a>"},
      {"failed SMS",
       R"({"KID":"发送短信失败","ID":"10","NR":"\"手机号\":\"13800000000\",\"短信内容\":\"取件\""})",
       "<id=10>【短信发送失败】</id>\r\n号码:13800000000\r\n内容:取件"},
      {"received SMS, read with the members the host writes",
       R"({"KID":"收到短信","ID":"11","NR":"\"号码\":\"13900000000\",\"内容\":\"好的\",\"单据ID\":\"3\""})",
       "<id=11>【收到短信】</id>\r\n号码:13900000000\r\n内容:好的"},
      {"repair confirmed",
       R"({"KID":"维修确认","ID":"12","DJID":"77","NR":"{\"GDZT\":\"已完工\",\"BH\":\"W-2\",\"DQPP\":\"海尔\",\"WXYXM\":\"李四\"}"})",
       "<id=12>【维修员确认】</id>\r\n单号:W-2,海尔,李四已完工   <a event=工单查看:77>详情</a>"},
      {"any other kind shows its text", R"({"KID":"其它","ID":"13","NR":"<b>原样</b>"})", "<b>原样</b>"},
  };
  for (const Case& c : cases) EXPECT_EQ(EntryOf(c.notice), c.entry + kSep) << c.what;
  EXPECT_TRUE(targets_.calls.empty());
}

TEST_F(PushNoticeTest, IncomingCallsGoToTheNoticeWindowOrTheCallerWindow) {
  const std::string call = R"({"KID":"来电","ID":"20","NR":"线路1,号码:13700000000"})";
  // The main window makes the caller window: without the pop-up mode every call goes to it.
  targets_.call_window_open = true;
  EXPECT_EQ(EntryOf(call), "");
  EXPECT_EQ(targets_.calls, std::vector<std::string>{"caller 13700000000"});
  targets_.call_window_open = false;
  EXPECT_EQ(EntryOf(call), "") << "the caller window closed for good: nothing";
  EXPECT_EQ(targets_.calls, std::vector<std::string>{"caller 13700000000"});
  targets_.call_window_open = true;
  Switch("来电录音", "弹出窗口方式", "真");
  EXPECT_EQ(EntryOf(call),
            "<id=20>【有新来电】</id>\r\n线路1,号码:13700000000   <a event=工单录入:13700000000>工单录入</a>"
            "   <a event=投诉登记:13700000000>投诉登记</a>" +
                kSep);
  Switch("提醒设置", "来电提醒关闭", "真");
  EXPECT_EQ(EntryOf(call), "");
}

TEST_F(PushNoticeTest, TabsFollowDispatchAndWeChatNotices) {
  EXPECT_EQ(EntryOf(R"({"KID":"派单"})"), "");
  EXPECT_EQ(EntryOf(R"({"KID":"微信报单","ID":"3","NR":"x"})"), "");
  Switch("提醒设置", "微信提醒关闭", "真");
  Switch("提醒设置", "门店接单提醒关闭", "真");
  EXPECT_EQ(EntryOf(R"({"KID":"微信报单","ID":"4","NR":"x"})"), "");
  EXPECT_EQ(EntryOf(R"({"KID":"微信报单","ID":"5","NR":"noweixin"})"), "") << "the reset ignores the switch";
  EXPECT_EQ(EntryOf(R"({"KID":"派单"})"), "");
  EXPECT_EQ(targets_.calls, (std::vector<std::string>{"picture 13=36", "picture 14=36", "number 14=3",
                                                      "picture 14=35", "number 14=0"}));
}

TEST_F(PushNoticeTest, SwitchesSuppressOnlyTheirOwnKind) {
  const std::string appointment = R"({"KID":"预约","ID":"30","NR":"\"名称\":\"x\""})";
  const std::string received = R"({"KID":"收到短信","ID":"31","NR":"\"号码\":\"1\""})";
  const std::string failed = R"({"KID":"发送短信失败","ID":"32","NR":"\"手机号\":\"1\""})";
  Switch("提醒设置", "预约提醒关闭", "真");
  Switch("提醒设置", "短信提醒关闭", "真");
  EXPECT_EQ(EntryOf(appointment), "");
  EXPECT_EQ(EntryOf(received), "");
  EXPECT_NE(EntryOf(failed), "") << "a kind without a switch is always handled";
  Switch("提醒设置", "预约提醒关闭", "假");
  EXPECT_NE(EntryOf(appointment), "");
}

TEST_F(PushNoticeTest, RepairConfirmationsMayTurnIntoAStatusBoxOfTheOpenList) {
  const std::string confirmed = R"({"KID":"维修确认","ID":"40","DJID":"1","NR":"{\"GDZT\":\"待取机\"}"})";
  Switch("提醒设置", "维修确认提醒转换", "真");
  EXPECT_NE(EntryOf(confirmed), "") << "the list is closed: an entry instead";
  targets_.repair_list_open = true;
  EXPECT_EQ(EntryOf(confirmed), "");
  EXPECT_EQ(targets_.calls, std::vector<std::string>{"status box 待取机 shown"});
  Switch("提醒设置", "维修确认提醒关闭", "真");
  targets_.calls.clear();
  EXPECT_EQ(EntryOf(confirmed), "");
  EXPECT_TRUE(targets_.calls.empty());
}

TEST_F(PushNoticeTest, CompanySwitchAndBrokenNoticesHaveNoEffect) {
  reminders_off_ = "真";
  EXPECT_EQ(EntryOf(R"({"KID":"派单"})"), "");
  EXPECT_EQ(EntryOf(R"({"KID":"其它","ID":"1","NR":"x"})"), "");
  EXPECT_TRUE(targets_.calls.empty());
  reminders_off_ = "假";
  EXPECT_EQ(EntryOf("{not json"), "");
  EXPECT_EQ(EntryOf(""), "");
}

TEST_F(PushNoticeTest, ANoticeOnScreenIsRecognisedByItsWholeId) {
  const std::string first = R"({"KID":"其它","ID":"1","NR":"first"})";
  handler_.DispatchPushNotice("tctx" + first);
  handler_.DispatchPushNotice("tctx" + first);
  EXPECT_EQ(texts_.Pending(), "first" + kSep + "first" + kSep) << "both appear while pending";
  texts_.AppendShown(texts_.TakePending());
  EXPECT_EQ(EntryOf(first), "first" + kSep) << "a plain text entry carries no id marker to recognise";
  texts_.ClearShown();
  texts_.AppendShown("<id=12>【提醒】</id>");
  EXPECT_EQ(EntryOf(R"({"KID":"khlx","ID":"12","NR":"x"})"), "") << "already on screen";
  EXPECT_NE(EntryOf(R"({"KID":"khlx","ID":"1","NR":"x"})"), "") << "id 1 is not id 12";
  texts_.ClearShown();
  const std::string failed = R"({"KID":"发送短信失败","ID":"7","NR":"\"手机号\":\"1\""})";
  handler_.DispatchPushNotice("tctx" + failed);
  handler_.DispatchPushNotice("tctx" + failed);
  EXPECT_EQ(texts_.Pending(), "<id=7>【短信发送失败】</id>\r\n号码:1\r\n内容:" + kSep)
      << "a notice pushed twice before the window took the first waits once";
}

TEST(PushNoticeFromHostTest, ATuisongNoticeReachesTheUiThreadAsAnEntry) {
  testing_support::CompanyHost host("push");
  ASSERT_EQ(host.problem(), "");
  auto receiver = host.Link();
  auto sender = host.Link();
  Row staff = DataService(*receiver).LogIn("", "000", "946", host.database());
  ASSERT_FALSE(staff.Get("ID").empty()) << receiver->GetLastError();
  DataService sending(*sender);
  ASSERT_FALSE(sending.LogIn("", "000", "946", host.database()).Get("ID").empty());

  NoticeTexts texts;
  PushNoticeTargets targets;
  QThread* handled_on = nullptr;
  PushNoticeHandler handler(
      [&] {
        handled_on = QThread::currentThread();
        return std::string("假");
      },
      (std::filesystem::temp_directory_path() / "vz_push_none.ini").string(), texts, targets);
  handler.Install(*receiver);

  sending.CallService(
      "tuisong", "dep=" + staff.Get("ID") + R"(&type=pc&content={"KID":"通知","ID":"88","NR":"请回电"})");
  EXPECT_EQ(sending.GetLastError(), "");
  for (auto end = std::chrono::steady_clock::now() + 10s;
       texts.Pending().empty() && std::chrono::steady_clock::now() < end; std::this_thread::sleep_for(5ms)) {
    QCoreApplication::processEvents();
  }
  EXPECT_EQ(texts.Pending(), "请回电" + std::string(kNoticeSeparator));
  EXPECT_EQ(handled_on, QCoreApplication::instance()->thread());
}

}  // namespace
}  // namespace vz
