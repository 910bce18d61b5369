// The incoming-call window offscreen against the built host and a fresh company database: the number
// reductions, the customer and work orders of a call, an unknown caller handed to a new work order, the
// close box that only hides, a new call that brings the window back reloaded, and the call notes.
#include "client/messaging/incoming_call_window.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "client/messaging/testing/messaging_window_test.h"
#include "client/shell/caller_id_hooks.h"
#include "client/shell/main_window.h"
#include "client/shell/partner_edit_params.h"
#include "common/ini_file.h"
#include "common/testing/wait_for.h"
#include "platform/ui/bars.h"
#include "platform/ui/grid.h"

namespace vz {
namespace {

// Each row pairs a listed number with its expected reduction. In "07551234567" ten characters
// follow the "0", the first is neither 1 nor 2, and three are dropped, leaving "1234567". In
// "02188776655" ten follow as well, but they begin with 2, so only two are dropped.
TEST(CallerNumberTest, TheTrunkPrefixAndTheAreaCodeAreDropped) {
  const struct {
    const char* listed;
    const char* subscriber;
  } cases[] = {
      {"013912345678", "13912345678"},  // a "0" before a mobile number
      {"02188776655", "88776655"},      // two-digit area code beginning with 2
      {"01088776655", "88776655"},      // ... with 1
      {"07551234567", "1234567"},       // three-digit area code, 7-digit number
      {"075512345678", "75512345678"},  // 11 characters left after the "0": kept whole
      {"13912345678", "13912345678"},   // no "0": unchanged
      {"88776655", "88776655"},
      {"0", ""},
      {"", ""},
  };
  // The listed number is added to the message so that a failure names its row.
  for (const auto& c : cases) EXPECT_EQ(ReduceCallerNumber(c.listed), c.subscriber) << c.listed;
}

// Inserts calls straight into the database and opens the window through the module registry, so
// the tests take the same way in as the program. The small helpers read the grids and press the
// note buttons by the controls' object names.
class IncomingCallWindowTest : public testing_support::MessagingWindowTest {
 protected:
  void TearDown() override {
    // An opener set by a test may hold references to that test's local variables, so it is removed
    // before they could be used again.
    SetDocumentOpener(nullptr);
    MessagingWindowTest::TearDown();
  }
  // A call of today from the number; its ldrz ID.
  std::string Call(const std::string& number) {
    // EXPECT is used because the helper returns a value, and GoogleTest's ASSERT macros work only
    // in functions that return void.
    EXPECT_TRUE(RunSql("insert into ldrz (LDHM, RQ, SJ, FX, XL) values ('" + number +
                       "', date_format(now(), '%Y-%m-%d %H:%i'), date_format(now(), '%H:%i'), '1', '1')"));
    // The row just inserted has the highest ID, as nothing else adds calls between the two
    // statements.
    return Value("select max(ID) as v from ldrz");
  }
  IncomingCallWindow* OpenTel() {
    // The cast gives null for a window of another type, which is why the tests check the result
    // before using it.
    auto* window = qobject_cast<IncomingCallWindow*>(OpenEntry(*FindModule("tel")));
    windows_.emplace_back(window);
    return window;
  }
  static ui::Grid& Grid(ui::Window& window, const char* name) {
    return *window.Find<ui::Grid>(QString::fromUtf8(name));
  }
  // Starts at row 1 to skip the header, so value(0) of the result is the first call or order.
  static QStringList Column(ui::Window& window, const char* grid, int column) {
    QStringList texts;
    for (int row = 1; row < Grid(window, grid).RowCount(); ++row) texts << Grid(window, grid).Text(row, column);
    return texts;
  }
  static void PressNote(ui::Window& window, int button) {
    window.Find<ui::ToolBar>(QStringLiteral("工具条_留言"))->Press(button);
  }
};

// The customer is stored as 88776655 and the call comes from 02188776655, so the match works only
// through the reduced number. W-A1 and W-A2 belong to the customer by DWID. W-A3 has DWID 0 and
// carries only the phone number, so the two display modes give different orders.
TEST_F(IncomingCallWindowTest, ACallerIsFoundByTheEightDigitNumberWithTheCustomersOrders) {
  ASSERT_TRUE(RunSql("insert into khsj (MC, GDDH, LXDZ) values ('王先生', '88776655', '长江路1号')"));
  const std::string customer = Value("select max(ID) as v from khsj");
  ASSERT_TRUE(RunSql("insert into wxsj (BH, DWID, WXCS) values ('W-A1', '" + customer + "', '换电容'), ('W-A2', '" +
                     customer + "', '清洗'), ('W-A3', '0', '其他')"));
  ASSERT_TRUE(RunSql("update wxsj set GDDH = '88776655' where BH = 'W-A3'"));
  const std::string id = Call("02188776655");
  auto* window = OpenTel();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(Column(*window, "高级表格2", 0).value(0), QStringLiteral("02188776655"));
  const QString details = ui::TextOf(window, QStringLiteral("编辑框1")).value_or(QString());
  EXPECT_TRUE(details.contains(QStringLiteral("姓名： 王先生"))) << details.toStdString();
  EXPECT_TRUE(details.contains(QStringLiteral("地址： 长江路1号")));
  // The customer was stored without a fax number, and the details leave out the line for an empty
  // field.
  EXPECT_FALSE(details.contains(QStringLiteral("传真")));
  EXPECT_EQ(Column(*window, "高级表格1", 0), (QStringList{QStringLiteral("W-A1"), QStringLiteral("W-A2")}));
  EXPECT_TRUE(window->Find<QPushButton>(QStringLiteral("按钮_修改客户"))->isEnabled());
  auto* calls = window->Find<QTreeWidget>(QStringLiteral("超级列表框1"));
  ASSERT_EQ(calls->topLevelItemCount(), 1) << "the listed number as stored";
  ASSERT_NE(calls->currentItem(), nullptr);
  // The item selected in the lower list must be the very call that was inserted, matched by ID and
  // not by position.
  EXPECT_EQ(calls->currentItem()->data(0, Qt::UserRole).toString().toStdString(), id);

  window->Find<QCheckBox>(QStringLiteral("选择框1"))->click();
  EXPECT_EQ(IniFile(session_->sys_ini_path().string()).Read("来电录音", "按电话"), "真");
  // The click only saves the setting, so the details are asked for again to see the orders by
  // number.
  window->ShowCallerDetails("02188776655");
  EXPECT_EQ(Column(*window, "高级表格1", 0), QStringList{QStringLiteral("W-A3")}) << "orders by the number";
  // Clicks the box back so that the saved setting is off again.
  window->Find<QCheckBox>(QStringLiteral("选择框1"))->click();
}

// No customer has this number, so the window shows no details or orders and the buttons must work
// from the number alone.
TEST_F(IncomingCallWindowTest, AnUnknownCallerIsHandedToANewWorkOrderByNumber) {
  Call("13600000001");
  auto* window = OpenTel();
  ASSERT_NE(window, nullptr);
  // The fallback "?" differs from an empty text, so a missing control cannot pass for an empty
  // one.
  EXPECT_EQ(ui::TextOf(window, QStringLiteral("编辑框1")).value_or(QStringLiteral("?")), QString());
  EXPECT_FALSE(window->Find<QPushButton>(QStringLiteral("按钮_修改客户"))->isEnabled());
  // One row is the header alone, which means no orders.
  EXPECT_EQ(Grid(*window, "高级表格1").RowCount(), 1);
  std::string opened = "none";
  SetDocumentOpener([&](const std::string& kind, const std::string& document, int) { opened = kind + "|" + document; });
  // Plants an ID as an earlier opening would leave it; the button has to empty it.
  SetWindowParam(kCallOrderIdParam, "55");
  ASSERT_TRUE(ui::Click(window, QStringLiteral("按钮_工单登记")));
  EXPECT_NE(opened, "none") << "913101 opened";
  EXPECT_EQ(WindowParam(kCallOrderIdParam), "");
  EXPECT_EQ(WindowParam(kCallOrderIntakeParam), "来电wxsj_-13600000001");

  // The reaction to a modal window is queued before the click, because the click does not return
  // until that window has ended. The handler therefore destroys the window after its checks.
  dialogs.ModalWindow(QStringLiteral("返修投诉"), [](ui::Window& complaint) {
    EXPECT_EQ(ui::Tag(&complaint), QStringLiteral("新增"));
    complaint.Destroy();
  });
  ASSERT_TRUE(ui::Click(window, QStringLiteral("按钮_投诉登记")));
  dialogs.ModalWindow(QStringLiteral("单位信息编辑"), [](ui::Window& partner) {
    EXPECT_EQ(ui::Tag(&partner), QStringLiteral("新增"));
    EXPECT_EQ(WindowParam(kPartnerEditIdParam), "");
    partner.Destroy();
  });
  ASSERT_TRUE(ui::Click(window, QStringLiteral("按钮_新增客户")));
  // Nothing left in the queue proves that both windows really appeared.
  EXPECT_EQ(dialogs.Pending(), 0);
}

// An opening of a manufacturer refused elsewhere leaves the partner editor's manufacturer flag set:
// the caller's customer still opens as a customer, for an operator who keeps customers and not
// manufacturers.
TEST_F(IncomingCallWindowTest, ACustomerOpensAsACustomerWhateverAnEarlierOpenerLeftInTheManufacturerFlag) {
  Call("13600000002");
  auto* window = OpenTel();
  ASSERT_NE(window, nullptr);
  // Keeps the administrator's record to put back at the end, as the next lines turn the current
  // user into an ordinary operator.
  const Row administrator = session_->current_staff;
  session_->current_staff.SetID(9);
  session_->current_staff.Set("QX", "#0000=1#5182=0#");
  // Stands for the flag an earlier opener left behind; EditCustomer must overwrite it before the
  // editor opens.
  SetWindowParam(kPartnerEditManufacturerParam, "1");
  dialogs.ModalWindow(QStringLiteral("单位信息编辑"), [](ui::Window& partner) {
    EXPECT_EQ(WindowParam(kPartnerEditManufacturerParam), "0");
    partner.Destroy();
  });
  ASSERT_TRUE(ui::Click(window, QStringLiteral("按钮_新增客户")));
  EXPECT_EQ(dialogs.Pending(), 0);
  session_->current_staff = administrator;
}

// Follows one window through hiding, a new call, a second opening and its real end.
TEST_F(IncomingCallWindowTest, TheCloseBoxHidesAndANewCallBringsTheWindowBackReloaded) {
  Call("13600000002");
  auto* window = OpenTel();
  ASSERT_NE(window, nullptr);
  EXPECT_FALSE(window->Close());
  EXPECT_FALSE(window->isVisible());
  // Hidden is not gone: the hook still reports the window, so callers can go on handing it
  // numbers.
  ASSERT_TRUE(CallerIdRoutines().incoming_window_open());
  // The call must be in the database before the timer fires, because the reload reads the list
  // from there and uses the waiting number only as a signal.
  Call("13600000003");
  CallerIdRoutines().set_pending_caller("13600000003");
  ASSERT_TRUE(ui::FireTimer(window, QStringLiteral("时钟1")));
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(Column(*window, "高级表格2", 0).value(0), QStringLiteral("13600000003"));
  EXPECT_EQ(TakeIncomingCallerNumber(), "") << "taken by the timer";

  window->hide();
  Call("13600000004");
  // Opening the module again goes through its reopener, which reloads the existing window and
  // shows it.
  EXPECT_EQ(OpenEntry(*FindModule("tel")), window) << "still the one window";
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(Column(*window, "高级表格2", 0).value(0), QStringLiteral("13600000004"));

  // Leaves a number waiting so that the last check can show that OnDestroy takes it away.
  SetIncomingCallerNumber("13600000009");
  ASSERT_TRUE(ui::Click(window, QStringLiteral("超级按钮_取消")));
  // The object is deleted by a deferred event, which has to be delivered by hand because no event
  // loop is running here.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(IncomingCallWindow::Exists());
  EXPECT_FALSE(CallerIdRoutines().incoming_window_open());
  EXPECT_EQ(TakeIncomingCallerNumber(), "") << "emptied with the window";
}

// Covers the way from a reported call to the visible window. This customer is found by the mobile
// number in YDDH, while the first test uses GDDH.
TEST_F(IncomingCallWindowTest, TheMainWindowMakesItHiddenAndEveryPushedCallShowsTheCaller) {
  ASSERT_TRUE(RunSql("insert into khsj (MC, YDDH) values ('李女士', '13600000021')"));
  MainWindow* main = ShowKept(new MainWindow(*session_));
  // A QPointer, so that the end of the test can see the window's deletion as null.
  QPointer<IncomingCallWindow> window = main->findChild<IncomingCallWindow*>();
  ASSERT_NE(window, nullptr) << "made with the main window";
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(OpenEntry(*FindModule("tel")), window) << "the module shows the same window";
  window->hide();

  // A call that a caller-ID box reports to the host is pushed to this desk (default mode).
  (void)session_->data_service().CallService("callershow", "phone=13600000021&line=1&fx=1&recordfile=");
  // The push arrives asynchronously, so events are processed until the window shows, for at most
  // 20 seconds.
  ASSERT_TRUE(testing_support::WaitFor([&] { return window->isVisible(); }, std::chrono::seconds(20),
                                       [] { QCoreApplication::processEvents(); }));
  EXPECT_EQ(Column(*window, "高级表格2", 0).value(0), QStringLiteral("13600000021"));
  EXPECT_TRUE(
      ui::TextOf(window, QStringLiteral("编辑框1")).value_or(QString()).contains(QStringLiteral("李女士")));

  // Notices of calls switched off: the window stays hidden.
  const std::string call =
      "{\"KID\":\"来电\",\"ID\":\"" + Call("13600000022") + "\",\"NR\":\"线路1,号码:13600000022\"}";
  window->hide();
  // The same notice is sent before and after this setting changes, so the setting alone accounts
  // for the different result.
  ASSERT_TRUE(IniFile(session_->sys_ini_path().string()).Write("提醒设置", "来电提醒关闭", "真"));
  session_->push_handler().DispatchPushNotice("tctx" + call);
  // With the notice switched off no number is waiting, so the tick returns early and the window
  // stays hidden.
  ASSERT_TRUE(ui::FireTimer(window, QStringLiteral("时钟1")));
  EXPECT_FALSE(window->isVisible());
  ASSERT_TRUE(IniFile(session_->sys_ini_path().string()).Write("提醒设置", "来电提醒关闭", "假"));
  session_->push_handler().DispatchPushNotice("tctx" + call);
  ASSERT_TRUE(ui::FireTimer(window, QStringLiteral("时钟1")));
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(Column(*window, "高级表格2", 0).value(0), QStringLiteral("13600000022"));

  // Closed with 取消, the window is gone for good and a call brings up nothing.
  ASSERT_TRUE(ui::Click(window, QStringLiteral("超级按钮_取消")));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(window, nullptr);
  // With the window gone the notice must not even leave a number waiting.
  session_->push_handler().DispatchPushNotice("tctx" + call);
  EXPECT_EQ(TakeIncomingCallerNumber(), "");
  EXPECT_EQ(main->findChild<IncomingCallWindow*>(), nullptr);
}

// Saves a note, refuses its deletion once and then confirms it, comparing the database and the
// list after each step.
TEST_F(IncomingCallWindowTest, NotesAreSavedWithATypedAmpersandAndDeletedAfterAsking) {
  const std::string id = Call("13600000005");
  auto* window = OpenTel();
  ASSERT_NE(window, nullptr);
  auto* calls = window->Find<QTreeWidget>(QStringLiteral("超级列表框1"));
  ASSERT_NE(calls->currentItem(), nullptr);
  ASSERT_TRUE(ui::Type(window, QStringLiteral("留言编辑框"), QStringLiteral("A&B 回电")));
  dialogs.Message(ui::kAnswerOk, QStringLiteral("数据保成成功！"));
  PressNote(*window, IncomingCallWindow::kSaveNote);
  // The ampersand is stored as its full-width form, while the list goes on showing the text as
  // typed.
  EXPECT_EQ(Value("select LY as v from ldrz where ID = '" + id + "'"), "A＆B 回电");
  EXPECT_EQ(calls->currentItem()->text(2), QStringLiteral("A&B 回电"));

  // Answering no must leave the stored note as it was.
  dialogs.Message(ui::kAnswerNo, QStringLiteral("确定要删除留言吗？"));
  PressNote(*window, IncomingCallWindow::kDeleteNote);
  EXPECT_EQ(Value("select LY as v from ldrz where ID = '" + id + "'"), "A＆B 回电");
  // Two boxes are queued in the order they appear: the question first, then the report of success.
  dialogs.Message(ui::kAnswerYes, QStringLiteral("确定要删除留言吗？"));
  dialogs.Message(ui::kAnswerOk, QStringLiteral("数据删除成功！"));
  PressNote(*window, IncomingCallWindow::kDeleteNote);
  EXPECT_EQ(Value("select LY as v from ldrz where ID = '" + id + "'"), "");
  EXPECT_EQ(ui::TextOf(window, QStringLiteral("留言编辑框")).value_or(QStringLiteral("?")), QString());
  EXPECT_EQ(calls->currentItem()->text(2), QString());

  // A history row without a work-order ID.
  ui::Grid& orders = Grid(*window, "高级表格1");
  orders.SetRowCount(2);
  // Only the first column is filled. The empty ID column reads as 0, so the double click ends in
  // the failure message and opens nothing.
  orders.SetText(1, 0, QStringLiteral("W-X"));
  dialogs.Message(ui::kAnswerOk, QStringLiteral("打开失败！"));
  ASSERT_TRUE(ui::DoubleClickCell(orders, 1, 0));
  EXPECT_EQ(dialogs.Pending(), 0);
}

}  // namespace
}  // namespace vz
