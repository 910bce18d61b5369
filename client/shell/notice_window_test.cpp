// The notice window on the offscreen platform against the built host: notices that a second client
// pushes (tuisong) slide the window in, newest first, and a notice on screen is not shown twice until
// the window is dismissed; each kind of link opens its window through the module table (placeholders
// where the window is not built), with the parameters it hands over and the rights it asks first.
#include "client/shell/notice_window.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

#include <chrono>
#include <thread>

#include "client/data/push_notice.h"
#include "client/shell/document_router.h"
#include "client/shell/module_registry.h"
#include "client/shell/notice_links.h"
#include "client/shell/testing/desk_host.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/testing/window_test_fixture.h"

namespace vz {
namespace {

using namespace std::chrono_literals;

// The box ends each notice with this separator, the oldest one included, so the expected texts are
// built as notice + kSep.
const std::string kSep(kNoticeSeparator);

// Runs each test with a real notice window over the session's notice texts. The tests drive the
// slide timer by hand through FireTimer or OnSlideTimer, so they need not wait for it to tick on
// its own.
class NoticeWindowTest : public testing_support::DeskHostTest<ui::WindowTest> {
 protected:
  void SetUp() override {
    // A failed login leaves window_ null, which is why TearDown tests it.
    if (!SetUpAsAdministrator()) return;
    window_ = new NoticeWindow(session_->notice_texts());
    window_->Show();
  }
  void TearDown() override {
    if (window_) window_->Destroy();
    // Links may have left other windows open. The loop walks a copy of Qt's list, and IsFinished
    // keeps a window already destroyed, such as window_, from being destroyed twice. The base
    // comes last, since the windows were built on its session.
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (auto* other = qobject_cast<ui::Window*>(widget); other && !other->IsFinished()) other->Destroy();
    DeskHostTest::TearDown();
  }

  // A hidden window also has a top position, so visibility is part of the test.
  bool AtRest() const { return window_->isVisible() && window_->y() == window_->RestTop(); }
  ui::HypertextBox& Box() { return *window_->Find<ui::HypertextBox>(QStringLiteral("简单超文本框1")); }
  std::string Shown() { return Box().Hypertext().toStdString(); }
  // Lets notices arrive and the slide timer tick until the condition holds (at most 10 s).
  // The window, whenever it shows, lies inside the screen.
  template <typename Condition>
  bool TickUntil(Condition done) {
    // The condition is tested before the first tick, so one that already holds costs no timer run.
    for (auto end = std::chrono::steady_clock::now() + 10s; !done(); std::this_thread::sleep_for(1ms)) {
      if (std::chrono::steady_clock::now() > end) return false;
      // Tested at the start of a round, this sees the position that the previous tick left.
      if (window_->isVisible() &&
          !QGuiApplication::primaryScreen()->geometry().contains(window_->frameGeometry())) {
        ADD_FAILURE() << "outside the screen at top " << window_->y() << ", height " << window_->height();
        return false;
      }
      // Events go first, so that notices which have arrived are waiting when the timer takes them.
      QCoreApplication::processEvents();
      if (!ui::FireTimer(window_, QStringLiteral("时钟弹出"))) return false;
    }
    return true;
  }
  // The operator from now on holds only these rights.
  void Rights(const char* rights) {
    // QX lists code=flag entries between # signs; the tests refuse a right by giving its code 0,
    // as in "#1121=0#" for the settings button.
    session_->current_staff.SetID(9);
    session_->current_staff.Set("QX", rights);
  }
  // The visible top-level window of that caption (owned and tab windows open on their own here).
  static ui::Window* OpenWindow(const QString& caption) {
    // Finished or hidden windows of the same caption are passed over, so nullptr means that none
    // is on screen.
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (auto* window = qobject_cast<ui::Window*>(widget);
          window && !window->IsFinished() && window->isVisible() && window->windowTitle() == caption)
        return window;
    return nullptr;
  }

  // The notice window itself is counted while visible, so a test compares two counts instead of
  // expecting zero.
  static int VisibleWindows() {
    int count = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (auto* window = qobject_cast<ui::Window*>(widget);
          window && !window->IsFinished() && window->isVisible())
        ++count;
    return count;
  }
  // Shows one notice with the link, as the timer takes it, and clicks the link.
  bool ClickNoticeLink(const QString& command) {
    // Dismissing first keeps a link left by an earlier call from being the one clicked.
    window_->Dismiss();
    session_->notice_texts().AddPending(QStringLiteral("<a event=%1>链接</a>").arg(command).toStdString());
    window_->OnSlideTimer();
    // The result tells only that the link could be clicked; a link that opens nothing still gives
    // true, so the caller checks what opened.
    return ui::ClickLink(Box(), command);
  }

  NoticeWindow* window_ = nullptr;
};

TEST_F(NoticeWindowTest, NoticesPushedByASecondClientSlideInNewestFirstAndOnceUntilDismissed) {
  // The sender has its own connection and login, so its pushes reach the window through the host
  // and not through shared memory.
  DataClient sender(folder_.File("sys_gsgl.ini"), host_->port());
  ASSERT_TRUE(sender.Connect(""));
  DataService sending(sender);
  ASSERT_FALSE(sending.LogIn("", "000", "946", host_->database()).Get("ID").empty()) << sender.GetLastError();
  auto push = [&](const std::string& content) {
    // dep names the receiver, here the operator of the session under test.
    sending.CallService("tuisong", "dep=" + session_->staff_id + "&type=pc&content=" + content);
    EXPECT_EQ(sending.GetLastError(), "");
  };
  NoticeTexts& texts = session_->notice_texts();

  EXPECT_FALSE(window_->isVisible()) << "out of sight while nothing is shown";
  push(R"({"KID":"其它","ID":"1","NR":"第一条"})");
  // NR is itself a list of quoted pairs without braces. The window turns it into a heading wrapped
  // in the notice's id, then the number and the text on lines of their own, as `failed` spells
  // out.
  push(R"({"KID":"发送短信失败","ID":"12","NR":"\"手机号\":\"13800000000\",\"短信内容\":\"取件\""})");
  push(R"({"KID":"其它","ID":"2","NR":"第二条"})");
  const std::string first = "第一条" + kSep;
  const std::string failed = "<id=12>【短信发送失败】</id>\r\n号码:13800000000\r\n内容:取件" + kSep;
  const std::string second = "第二条" + kSep;
  // The pushes may arrive over several ticks, so the wait is for the complete text, newest notice
  // first.
  ASSERT_TRUE(TickUntil([&] { return Shown() == second + failed + first; })) << Shown();
  EXPECT_TRUE(Box().toPlainText().contains(QStringLiteral("【短信发送失败】")));
  EXPECT_EQ(texts.Pending(), "");

  // The text is in place before the slide ends, so coming to rest needs a wait of its own.
  ASSERT_TRUE(TickUntil([&] { return AtRest(); }));
  EXPECT_EQ(window_->frameGeometry().bottom(),
            QGuiApplication::primaryScreen()->availableGeometry().bottom());

  // The same id again is dropped while it is on screen; the notice after it shows on top.
  push(R"({"KID":"发送短信失败","ID":"12","NR":"\"手机号\":\"13800000000\",\"短信内容\":\"再次\""})");
  // Pushed after the duplicate, this notice also marks the point by which the duplicate has been
  // handled; without it, the missing text could just mean that nothing had arrived yet.
  push(R"({"KID":"其它","ID":"13","NR":"第三条"})");
  ASSERT_TRUE(TickUntil([&] { return Shown().starts_with("第三条"); })) << Shown();
  EXPECT_EQ(Shown(), "第三条" + kSep + second + failed + first);
  EXPECT_EQ(window_->y(), window_->RestTop()) << "new notices do not restart the slide";

  ASSERT_TRUE(ui::Click(window_, QStringLiteral("超级按钮关弹窗")));
  EXPECT_EQ(Shown(), "");
  // Dismissing also forgets the ids, which lets the push of 12 further down show again.
  EXPECT_FALSE(texts.Holds("12"));
  EXPECT_FALSE(window_->isVisible());
  ASSERT_TRUE(ui::FireTimer(window_, QStringLiteral("时钟弹出")));
  EXPECT_FALSE(window_->isVisible()) << "nothing to show: it stays out of sight";

  push(R"({"KID":"发送短信失败","ID":"12","NR":"\"手机号\":\"13800000000\",\"短信内容\":\"再次\""})");
  ASSERT_TRUE(TickUntil([&] { return Shown().find("再次") != std::string::npos; })) << Shown();
  ASSERT_TRUE(TickUntil([&] { return AtRest(); })) << "rises again";
}

TEST_F(NoticeWindowTest, ModalLinksOpenTheirWindowsWithTheValueHandedOver) {
  // A null param marks a link whose window parameter is not checked. In the first row the expected
  // value is 35, not the number in the link.
  const struct {
    const char* command;
    const char* caption;
    const char* param;  // the window parameter that carries the value, with the value expected
    const char* value;
    const char* tag;
  } cases[] = {
      {"投诉登记:13700000000", "返修投诉", "g_complaintKindParam", "35", ""},
      {"短信查看:5", "短信收发", "g_smsRecordParam", "5", "查看"},
      {"立即接单:1", "接单窗口", nullptr, nullptr, ""},
      {"联系卡查看:8", "客户联系卡 - 编辑", "g_contactCardIdParam", "8", "修改"},
      {"微信接单:3", "微信接单", "g_wechatOrderParam", "3", ""},
      {"微信详情:4", "微信接单", "g_wechatOrderParam", "4", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    std::string param_value;
    QString tag;
    // The handler must be registered before the click and read parameter and tag while the window
    // is open, because the click returns only after the modal window closes.
    dialogs.ModalWindow(QString::fromUtf8(c.caption), [&](ui::Window& opened) {
      if (c.param) param_value = WindowParam(c.param);
      tag = ui::Tag(&opened);
      opened.Close();
    });
    ASSERT_TRUE(ClickNoticeLink(QString::fromUtf8(c.command)));
    // Proves that the window opened: for 立即接单:1 the expected tag is empty, so the tag check alone
    // would pass without any window.
    EXPECT_EQ(dialogs.Pending(), 0);
    if (c.param) {
      EXPECT_EQ(param_value, c.value);
    }
    EXPECT_EQ(tag, QString::fromUtf8(c.tag));
  }
}

TEST_F(NoticeWindowTest, WorkOrderLinksOpenTheEditorForTheCallerOrTheOrder) {
  // Returns "order id|intake" as the click left the two parameters, or a short text saying which
  // step failed.
  auto open_editor = [&](const char* command) -> std::string {
    // An editor from the previous call would otherwise be taken for the one this click opens.
    if (ui::Window* editor = OpenWorkOrderEditor()) editor->Destroy();
    // Deferred deletions are carried out now, so that the old editor is gone before the click.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (!ClickNoticeLink(QString::fromUtf8(command))) return "no link";
    ui::Window* editor = OpenWorkOrderEditor();
    if (!editor) return "no editor";
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("维修安装工单"));
    return WindowParam("g_workOrderIdParam") + "|" + WindowParam("g_workOrderIntakeParam");
  };
  {
    MysqlConnection db;
    ASSERT_TRUE(host_->Connect(db));
    // Gives one of the numbers below an owner, so that both a known and an unknown caller are
    // covered.
    ASSERT_TRUE(db.Execute("insert into khsj (BH, MC, YDDH) values ('K1', '来电客户', '13900000001')"));
  }
  // ASSERT macros need a function returning void, so each failure here becomes an empty ID, which
  // the check below catches.
  const std::string customer = [&] {
    MysqlConnection db;
    if (!host_->Connect(db)) return std::string();
    const auto found = db.Query("select ID from khsj where YDDH='13900000001'");
    return found ? found->Get(0, "ID").value_or("") : std::string();
  }();
  ASSERT_FALSE(customer.empty());

  SetWindowParam("g_workOrderIntakeParam", "");
  // After "wxsj_" a known caller stands as the customer's ID, an unknown one as "-" and the bare
  // number.
  EXPECT_EQ(open_editor("工单录入:13700000000"), "|来电wxsj_-13700000000") << "nobody has this number";
  EXPECT_EQ(open_editor("工单录入:13900000001"), "|来电wxsj_" + customer);
  // Were the text part of the condition, '1'='1' would match the customer inserted above and an ID
  // would come back.
  EXPECT_EQ(open_editor("工单录入:1' or '1'='1"), "|来电wxsj_-1' or '1'='1")
      << "the caller's number is a value, never part of the condition";
  // Cleared so that the empty right half of "12|" does not depend on what the caller links left.
  SetWindowParam("g_workOrderIntakeParam", "");
  EXPECT_EQ(open_editor("工单查看:12"), "12|");

  // With no editor left over, a nullptr after the click can only mean that the click opened none.
  if (ui::Window* editor = OpenWorkOrderEditor()) editor->Destroy();
  ASSERT_TRUE(ClickNoticeLink(QStringLiteral("工单查看:0")));
  EXPECT_EQ(OpenWorkOrderEditor(), nullptr) << "no usable id: nothing opens";
  Rights("#0000=1#913102=0#");
  dialogs.Message(ui::kAnswerOk, QStringLiteral("您无权操作此模块！"));
  ASSERT_TRUE(ClickNoticeLink(QStringLiteral("工单查看:12")));
  // Nothing pending means that the refusal was really shown.
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(OpenWorkOrderEditor(), nullptr);
}

TEST_F(NoticeWindowTest, TodaysCallsOpenOnceAndRefusedOrUnknownLinksOpenNothing) {
  ASSERT_TRUE(ClickNoticeLink(QStringLiteral("号码:13700000000")));
  ui::Window* calls = OpenWindow(QStringLiteral("来电显示"));
  ASSERT_NE(calls, nullptr);
  ASSERT_TRUE(ClickNoticeLink(QStringLiteral("号码:13700000000")));
  EXPECT_EQ(OpenWindow(QStringLiteral("来电显示")), calls) << "an open call window is raised, not doubled";
  calls->Destroy();

  // Counted after the call window is gone, as the baseline for two links that must open nothing.
  const int windows = VisibleWindows();
  ASSERT_TRUE(ClickNoticeLink(QStringLiteral("维修确认转换:3")));
  Rights("#0000=1#2203=0#");
  // The administrator opens the card with this same link in the modal test, so here it is the
  // right 2203 that stops it.
  ASSERT_TRUE(ClickNoticeLink(QStringLiteral("联系卡查看:8")));
  EXPECT_EQ(VisibleWindows(), windows);
  EXPECT_TRUE(dialogs.ShownBoxes().empty()) << "the contact card's refusal says nothing";
}

TEST_F(NoticeWindowTest, TheSettingsButtonOpensTheReminderPageForOperatorsWithTheRight) {
  std::string page;
  // Serves the first click only; after the right is withdrawn, the second click must meet the
  // message instead.
  dialogs.ModalWindow(QStringLiteral("设置"), [&](ui::Window& settings) {
    page = WindowParam("g_settingsPageParam");
    settings.Close();
  });
  ASSERT_TRUE(ui::Click(window_, QStringLiteral("超级按钮关弹窗1")));
  EXPECT_EQ(page, "1");
  Rights("#0000=1#1121=0#");
  dialogs.Message(ui::kAnswerOk, QStringLiteral("您无权操作此模块！"));
  ASSERT_TRUE(ui::Click(window_, QStringLiteral("超级按钮关弹窗1")));
  EXPECT_EQ(dialogs.Pending(), 0);
}

}  // namespace
}  // namespace vz
