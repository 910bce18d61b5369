// The SMS window offscreen against the built host, a fresh company database and the cloud SMS service
// standing in on loopback: sending to ticked rows, the refusals, the work order's recipients, picked
// partners, the counter, the balance notices, and the stored message read or sent again.
#include "client/messaging/sms_send_window.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

#include "client/messaging/testing/messaging_window_test.h"
#include "client/shell/picker_controller.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/tree_view.h"

namespace vz {
namespace {

using testing_support::FormValue;
using ui::kAnswerOk;

// Drives the window through its named widgets, as an operator would, and checks the rows, the
// dialogs, the database and the requests the cloud service saw. Queries on dxsj filter by number
// or text, so they do not need the table to be empty.
class SmsSendWindowTest : public testing_support::MessagingWindowTest {
 protected:
  static void SetUpTestSuite() {
    MessagingWindowTest::SetUpTestSuite();
    // The gaps in this data matter. Technician 952 and partner 8201 lack one of their two numbers
    // and so give one row each. Order 8102 has a number of exactly 10 characters and an empty one,
    // and gives none.
    SeedCompanyDatabase({
        "insert into ygsj (ID, BH, MC, DH, SJ) values (951, 'S951', '张工', '0571-87654321', '13700000001'), "
        "(952, 'S952', '李工', '', '13700000002')",
        "insert into wxsj (ID, KID, BH, KHXM, GDDH, YDDH) values "
        "(8101, 1, 'SMS8101', '王先生', '0571-8888666', '13600000001'), "
        "(8102, 1, 'SMS8102', '赵女士', '1234567890', '')",
        "insert into wxyg (DJID, YGID) values (8101, '951'), (8101, '952')",
        "insert into khsj (ID, BH, MC, GDDH, YDDH) values (8201, 'P8201', '甲公司', '', '13500000001'), "
        "(8202, 'P8202', '乙公司', '0571-66667777', '13500000002')",
    });
  }

  static ui::ListView& List(ui::Window& window) {
    // The result is dereferenced directly, so the name has to match the one the window gave the
    // widget.
    return *window.Find<ui::ListView>(QStringLiteral("超级列表框1"));
  }
  // The rows as "number|name|ticked".
  static QStringList Rows(ui::Window& window) {
    QStringList rows;
    ui::ListView& list = List(window);
    for (int i = 0; i < list.ItemCount(); ++i)
      rows << list.Text(i, 0) + "|" + list.Text(i, 1) + "|" + (list.IsChecked(i) ? "1" : "0");
    return rows;
  }
  // Ticks a row as the operator does (the list reports the change).
  static void Tick(ui::Window& window, int row) {
    List(window).topLevelItem(row)->setCheckState(0, Qt::Checked);
  }
  static void AddTyped(ui::Window& window, const QString& number, const QString& name) {
    // A failed ASSERT leaves only this helper, not the test that called it, so the test's own
    // checks still run afterwards.
    ASSERT_TRUE(ui::Type(&window, QStringLiteral("编辑框增加号"), number));
    ASSERT_TRUE(ui::Type(&window, QStringLiteral("编辑框增加名"), name));
    ASSERT_TRUE(ui::Click(&window, QStringLiteral("超级按钮确定添加")));
  }
  static void Write(ui::Window& window, const QString& text) {
    // Setting the text emits textChanged, so the length counter follows as it does for typing.
    window.Find<QPlainTextEdit>(QStringLiteral("编辑框内容"))->setPlainText(text);
  }
  static QPushButton& SendButton(ui::Window& window) {
    return *window.Find<QPushButton>(QStringLiteral("超级按钮发送"));
  }
  static ui::HypertextBox& Notice(ui::Window& window) {
    return *window.Find<ui::HypertextBox>(QStringLiteral("简单超文本框1"));
  }
  // Both counts are running totals, so a test takes the value beforehand and compares against it.
  std::size_t Sent() const { return cloud_->SeenOn("/msg/send").size(); }
  std::size_t BalanceAsked() const { return cloud_->SeenOn("/msg/balance").size(); }
};

TEST_F(SmsSendWindowTest, TickedRowsGoOutInOneRequestWithAnEmptyNameKeptInItsPlace) {
  SetCloudAccount("acc", "pw");
  auto* window = Open<SmsSendWindow>(QStringLiteral("新增"));
  AddTyped(*window, QStringLiteral("13800000001"), QStringLiteral("甲"));
  AddTyped(*window, QStringLiteral("13900000002"), QString());
  Write(*window, QStringLiteral(" 维修&保养 "));
  const std::size_t before = Sent();
  // The expected box is announced before the click, because the click does not return until the
  // box has been answered.
  dialogs.Message(kAnswerOk, QStringLiteral("短信已加入发送队列中！"));
  ASSERT_TRUE(ui::Click(window, QStringLiteral("超级按钮发送")));

  // Each row reads number/name/text/state. The second recipient has no name, which leaves two
  // slashes side by side, and the blanks around the text survive.
  EXPECT_EQ(
      Value("select group_concat(concat(HM,'/',MC,'/',NR,'/',ZT) order by ID separator '|') as v from dxsj "
            "where NR like '%保养%'"),
      "13800000001/甲/ 维修＆保养 /3|13900000002// 维修＆保养 /3")
      << "the text as typed, its & full-width";
  // The names are joined by commas like the numbers, so the empty second name leaves "甲," with its
  // comma. Without it, names and numbers would no longer line up.
  EXPECT_EQ(
      Value("select count(*) as v from czjl where SZ like '%发送短信到【13800000001,13900000002(甲,)】'"),
      "1")
      << "phone a,b and smsname 甲, in one request";
  // The cloud service sees two more calls, for two numbers.
  ASSERT_EQ(Sent(), before + 2);
  EXPECT_EQ(FormValue(cloud_->SeenOn("/msg/send").back().body, "msg"), " 维修＆保养 ");
  EXPECT_EQ(Rows(*window).size(), 2) << "the window keeps its recipients";
}

TEST_F(SmsSendWindowTest, WithoutAnAccountNoBalanceIsAskedAndTheHostRefusesToSend) {
  SetCloudAccount("", "");
  const std::size_t asked = BalanceAsked();
  auto* window = Open<SmsSendWindow>(QStringLiteral("新增"));
  // The bare caption shows that ShowBalance returned early and appended no tail.
  EXPECT_EQ(window->windowTitle(), QStringLiteral("短信收发"));
  EXPECT_TRUE(Notice(*window).isHidden());
  EXPECT_TRUE(SendButton(*window).isEnabled());
  EXPECT_EQ(BalanceAsked(), asked);
  AddTyped(*window, QStringLiteral("13800000003"), QStringLiteral("丙"));
  Write(*window, QStringLiteral("你好"));
  dialogs.Message(kAnswerOk, QStringLiteral("没有发送功能！"));
  ASSERT_TRUE(ui::Click(window, QStringLiteral("超级按钮发送")));
  // The refused message must leave no row behind.
  EXPECT_EQ(Value("select count(*) as v from dxsj where HM='13800000003'"), "0") << "rolled back";
}

TEST_F(SmsSendWindowTest, NothingIsSentWithoutContentOrATickedNumber) {
  SetCloudAccount("acc", "pw");
  auto* window = Open<SmsSendWindow>(QStringLiteral("新增"));
  const std::size_t before = Sent();
  AddTyped(*window, QStringLiteral("13800000004"), QStringLiteral("丁"));
  // A ticked number with blanks as the only content isolates the refusal for missing content; the
  // next step has content but no ticked number.
  Write(*window, QStringLiteral("   "));
  dialogs.Message(kAnswerOk, QStringLiteral("请输入短信内容！"));
  ASSERT_TRUE(ui::Click(window, QStringLiteral("超级按钮发送")));
  Write(*window, QStringLiteral("你好"));
  // AddRecipient ticked the row when it was added, so it has to be unticked here.
  List(*window).SetChecked(0, false);
  dialogs.Message(kAnswerOk, QStringLiteral("无手机号可发送！"));
  ASSERT_TRUE(ui::Click(window, QStringLiteral("超级按钮发送")));
  EXPECT_EQ(Sent(), before);
}

TEST_F(SmsSendWindowTest, TypedAndTickedNumbersAreChecked) {
  auto* window = Open<SmsSendWindow>(QStringLiteral("新增"));
  dialogs.Message(kAnswerOk, QStringLiteral("手机号码错误！"));
  // The comma makes this number bad although it has 11 characters. The 12345 further down is
  // accepted, so shortness alone is no reason to refuse.
  AddTyped(*window, QStringLiteral("1,800000001"), QStringLiteral("逗号"));
  EXPECT_TRUE(Rows(*window).isEmpty());
  AddTyped(*window, QStringLiteral("12345"), QStringLiteral("短号"));
  EXPECT_EQ(Rows(*window), QStringList{QStringLiteral("12345|短号|1")});
}

TEST_F(SmsSendWindowTest, AnOrderGivesItsCustomerOnceAndEachTechnicianUnticked) {
  auto* window = Open<SmsSendWindow>(QStringLiteral("新增"), "8101");
  const QStringList rows = Rows(*window);
  // The order has two technicians, yet the customer's two numbers must appear once and not once
  // per technician. 张工 adds two rows and 李工, who has no fixed number, one, which makes five.
  const QStringList expected = {
      QStringLiteral("0571-8888666|王先生(客户)|0"), QStringLiteral("13600000001|王先生(客户)|0"),
      QStringLiteral("0571-87654321|张工(维修员)|0"), QStringLiteral("13700000001|张工(维修员)|0"),
      QStringLiteral("13700000002|李工(维修员)|0")};
  // The two technicians' rows come in the order of the joined rows.
  ASSERT_EQ(rows.size(), expected.size()) << rows.join(" ; ").toStdString();
  EXPECT_EQ(rows.mid(0, 2), expected.mid(0, 2));
  EXPECT_EQ(QSet<QString>(rows.begin(), rows.end()), QSet<QString>(expected.begin(), expected.end()));

  // OnRecipientTicked shows this message after it has taken the tick back.
  dialogs.Message(kAnswerOk, QStringLiteral("您选择的电话号码有错误，不能发短信"));
  Tick(*window, 0);
  EXPECT_FALSE(List(*window).IsChecked(0)) << "the fixed phone is unticked again";
  Tick(*window, 1);
  EXPECT_TRUE(List(*window).IsChecked(1));

  auto* short_numbers = Open<SmsSendWindow>(QStringLiteral("新增"), "8102");
  EXPECT_TRUE(Rows(*short_numbers).isEmpty()) << "10 characters or fewer give no row";
}

TEST_F(SmsSendWindowTest, TickingAllLeavesBadNumbersUnticked) {
  auto* window = Open<SmsSendWindow>(QStringLiteral("新增"), "8101");
  // No dialog is announced: TickAllRecipients tests each number itself, so the fixed phone in row
  // 0 is skipped without a message.
  window->Find<QCheckBox>(QStringLiteral("选择框2"))->click();
  EXPECT_EQ(Rows(*window)[0], QStringLiteral("0571-8888666|王先生(客户)|0"));
  EXPECT_EQ(Rows(*window)[1], QStringLiteral("13600000001|王先生(客户)|1"));
}

TEST_F(SmsSendWindowTest, PartnersPickedTwiceAreListedTwice) {
  auto* window = Open<SmsSendWindow>(QStringLiteral("新增"));
  for (int round = 0; round < 2; ++round) {
    // The handler is registered before the click, because OpenPicker returns only when the picker
    // is gone. It also checks the settings the window made for the picker.
    dialogs.ModalWindow(QStringLiteral("请选择"), [](ui::Window& picker) {
      EXPECT_EQ(ui::Tag(&picker), QStringLiteral("khsj"));
      EXPECT_EQ(Picker().multi_select, 1);
      // The picked ids are in the order 8202, 8201, but the expected rows start with 8201, so the
      // picking order is not kept.
      Picker().result = "|8202||8201|";
      picker.Destroy();
    });
    ASSERT_TRUE(ui::Click(window, QStringLiteral("选择客户超级按钮")));
  }
  const QStringList once = {QStringLiteral("13500000001|甲公司(往来单位)|1"),
                            QStringLiteral("0571-66667777|乙公司(往来单位)|1"),
                            QStringLiteral("13500000002|乙公司(往来单位)|1")};
  // 甲公司 gives one row and 乙公司 two, so each round adds three and the list ends with six.
  EXPECT_EQ(Rows(*window), once + once);
}

TEST_F(SmsSendWindowTest, TheCounterStartsReadyAndFollowsTheText) {
  auto* window = Open<SmsSendWindow>(QStringLiteral("新增"));
  // The ready text is still there because OnCreate clears the content with its signals blocked.
  EXPECT_EQ(ui::TextOf(window, QStringLiteral("标签3")), QStringLiteral("短信发送准备就绪"));
  // 35 Chinese characters and 36 letters make 71, one more than the 70 a single Unicode text
  // message holds, hence two messages. Characters are counted, not bytes: in UTF-8 the same text
  // takes 141.
  Write(*window, QString(35, QChar(0x597D)) + QString(36, QLatin1Char('b')));
  EXPECT_EQ(ui::TextOf(window, QStringLiteral("标签3")), QStringLiteral(" 71个字符   2条短信"));
  // Emptied with signals on, the counter shows zeros and does not return to the ready text.
  Write(*window, QString());
  EXPECT_EQ(ui::TextOf(window, QStringLiteral("标签3")), QStringLiteral(" 0个字符   0条短信"));
}

TEST_F(SmsSendWindowTest, TheBalanceDecidesTheNoticeAndWhetherSendIsOffered) {
  SetCloudAccount("acc", "pw");
  // 10 and 9 lie on either side of the low-balance warning, which still allows sending; 0 does
  // not. The answer with -1 shows an empty notice and also turns sending off.
  const struct {
    const char* answer;
    const char* notice;
    bool send;
  } cases[] = {
      {"20240506,0\n10", "还可以发 10 条。", true},
      {"20240506,0\n9", " 您的可发短信数量不多了，请尽快充值！", true},
      {"20240506,0\n0", "您的短信数量用尽，不能发短信了，请尽快充值！", false},
      {"20240506,-1", "", false},
  };
  for (const auto& c : cases) {
    // The answer is set before the window opens, since OnCreate is where the balance is asked for.
    // Each case therefore needs a window of its own.
    cloud_->Answer("/msg/balance", {c.answer});
    auto* window = Open<SmsSendWindow>(QStringLiteral("新增"));
    EXPECT_FALSE(Notice(*window).isHidden()) << c.answer;
    EXPECT_EQ(Notice(*window).Hypertext(), QString::fromUtf8(c.notice)) << c.answer;
    EXPECT_EQ(SendButton(*window).isEnabled(), c.send) << c.answer;
    EXPECT_TRUE(window->windowTitle().startsWith(QStringLiteral("短信收发"))) << c.answer;
    window->Destroy();
  }
  cloud_->Answer("/msg/balance", {"20240506,0\n120"});
  auto* window = Open<SmsSendWindow>(QStringLiteral("新增"));
  // The count is appended to the plain caption.
  EXPECT_EQ(window->windowTitle(), QStringLiteral("短信收发    您还可以发短信条数：120 条"));
}

TEST_F(SmsSendWindowTest, AStoredMessageIsReadOrResentWithItsNumberUnticked) {
  ASSERT_TRUE(
      RunSql("insert into dxsj (ID, HM, NR, ZT, SF) values (8301, '13800000009', '旧短信', '3', '2'), "
             "(8302, '13800000008', '来信', '5', '1')"));
  auto* resend = Open<SmsSendWindow>(QStringLiteral("重发"), "", "8301");
  // The stored number comes without a name and unticked, so the send further down finds nobody to
  // send to until the operator ticks it.
  EXPECT_EQ(Rows(*resend), QStringList{QStringLiteral("13800000009||0")});
  EXPECT_EQ(ui::TextOf(resend, QStringLiteral("编辑框内容")), QStringLiteral("旧短信"));
  EXPECT_TRUE(SendButton(*resend).isEnabled());
  for (const char* name : {"编辑框增加号", "超级按钮确定添加", "选择客户超级按钮", "选择框2", "组合框1"})
    EXPECT_FALSE(resend->Find<QWidget>(QString::fromUtf8(name))->isEnabled()) << name;
  dialogs.Message(kAnswerOk, QStringLiteral("无手机号可发送！"));
  ASSERT_TRUE(ui::Click(resend, QStringLiteral("超级按钮发送")));

  // Record 8302 differs from 8301 in its SF value and is shown under the caption for received
  // messages.
  auto* view = Open<SmsSendWindow>(QStringLiteral("查看"), "", "8302");
  EXPECT_FALSE(SendButton(*view).isEnabled());
  EXPECT_EQ(view->Find<QTabWidget>(QStringLiteral("高级选择夹1"))->tabText(0), QStringLiteral("短信接收"));
}

TEST_F(SmsSendWindowTest, ClosingEmptiesTheOrderParameter) {
  auto* window = Open<SmsSendWindow>(QStringLiteral("新增"), "8101");
  // The button closes the window, and OnDestroy empties the parameter that held 8101.
  ASSERT_TRUE(ui::Click(window, QStringLiteral("超级按钮取消")));
  EXPECT_EQ(WindowParam(kSmsOrderParam), "");
}

}  // namespace
}  // namespace vz
