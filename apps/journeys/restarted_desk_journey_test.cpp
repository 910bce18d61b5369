// A desk killed while a save waited for its lost reply, on the whole desk on a real X server: the desk
// of the same folder started again, its login window's 登录 clicked with the remembered password, and
// the main window it opens shows what became of the save in a notice the mouse can answer; the main
// window then takes the mouse as before. A login to a frozen host is given up with the mouse first.
#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include "apps/journeys/journey_display.h"
#include "client/data/data_client.h"
#include "client/forms/field_panel.h"
#include "client/shell/connection_watch.h"
#include "client/shell/host_wait.h"
#include "client/shell/login_controller.h"
#include "client/shell/login_window.h"
#include "client/shell/main_window.h"
#include "client/shell/main_window_slot.h"
#include "client/shell/message_window.h"
#include "client/shell/save_doubt_overlay.h"
#include "client/shell/testing/desk_host.h"
#include "client/stock/goods_document_window.h"
#include "common/ini_file.h"
#include "common/text.h"
#include "platform/ui/grid.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/testing/ui_testing.h"
#include "platform/ui/window.h"

namespace vz {
namespace {

using testing_support::XDisplay;

using ui::Q;

class RestartedDeskJourney : public testing_support::JourneyTest {
 protected:
  // The host freezes before the operator's 登录: the login window says that it waits, its 不再等待 takes
  // the mouse and gives the login up at once, and the window stays for the next 登录 with the host back.
  void GiveUpALoginToAFrozenHost(LoginWindow& login) {
    struct Woken {
      ~Woken() { (void)host_->Resume(); }
    } woken;
    ASSERT_TRUE(host_->Pause());
    bool stopped = false;
    QTimer stopper;
    QObject::connect(&stopper, &QTimer::timeout, [&] {
      QWidget* stop = nullptr;
      for (QWidget* window : QApplication::topLevelWidgets())
        if (window->objectName() == Q(kHostWaitWindowName) && window->isVisible())
          stop = window->findChild<QWidget*>(Q(kStopHostWaitButtonName));
      if (!stop || !stop->isVisible() || stopped) return;
      stopped = true;
      Display().Click(stop);
    });
    stopper.start(200);
    auto* log_in = login.Find<QPushButton>(QStringLiteral("超级按钮登录"));
    Display().Click(log_in);
    EXPECT_TRUE(XDisplay::WaitUntil([&] { return stopped && log_in->isEnabled(); }, 40))
        << "no wait for the frozen host could be stopped";
    stopper.stop();
    EXPECT_EQ(CurrentMainWindow(), nullptr);
    const QString status = login.Find<ui::HypertextBox>(QStringLiteral("简单超文本框1"))->Hypertext();
    EXPECT_TRUE(status.contains(Q(kLoginGivenUpStatus))) << status.toStdString();
  }
  static void SetUpTestSuite() {
    JourneyTest::SetUpTestSuite();
    SeedCompanyDatabase(
        {"insert into kfsj (ID, BH, MC, SX1, SX2, XS) values (7601, 'K76', 'Relink store', '0', '0', '假')",
         "insert into khsj (ID, BH, MC, LBBM, CJBZ, KFBZ, XS) values (7602, 'S76', 'Relink supplier', "
         "'1', '真', '假', '假')",
         "insert into ygsj (ID, BH, MC, XS, YWY) values (7603, '763', 'Relink clerk', '假', '真')",
         "insert into pjsj (ID, BH, MC, JHJ) values (7604, 'RL-1', 'Relink part', 2)"});
  }

  // The script of the next message window: its text kept, its 确认 clicked with the mouse; `answered`
  // tells whether the click closed it.
  ui::ScriptedDialogs::WindowScript AnswerBox(QString& text, bool& answered) {
    return [this, &text, &answered](ui::Window& box) {
      Present(box);
      text = box.Find<QWidget>(QStringLiteral("编辑框1"))->property("plainText").toString();
      const QPointer<ui::Window> guarded(&box);
      Display().Click(box.Find<QPushButton>(QStringLiteral("按钮1")));
      answered = XDisplay::WaitUntil([&] { return !guarded || guarded->IsFinished(); }, 10);
    };
  }
};

// Stops waiting at once, as the operator of the killed desk did.
struct StopAtOnce : SaveDoubtView {
  explicit StopAtOnce(DataClient& client) : client(client) { client.SetSaveDoubtView(this); }
  ~StopAtOnce() override { client.SetSaveDoubtView(nullptr); }
  std::string DocumentLabel() override { return "客户类别"; }
  void WaitForLostReply(bool waiting) override {
    if (waiting) client.StopWaitingForLostReply();
  }
  void LeftInDoubt(const SaveInDoubt&) override {}
  void Settled(const SaveInDoubt&, const std::string&) override {}
  DataClient& client;
};

TEST_F(RestartedDeskJourney, ADeskKilledWhileASaveWaitedShowsItsOutcomeAtTheNextStartAndStaysUsable) {
  testing_support::CuttingProxy proxy(host_->port());
  ASSERT_NE(proxy.port(), 0);
  folder_.NameHost(proxy.port());
  {
    auto killed = testing_support::MakeSession(folder_, *host_);
    LoginController login(*killed);
    ASSERT_TRUE(login.Connect());
    ASSERT_TRUE(login.LogIn("000", "946").logged_in);
    StopAtOnce stop(killed->data_client());
    proxy.CutReplyTo("sign=begin");
    EXPECT_EQ(killed->data_client().ExecuteBatch({"insert into khlbsj (MC,BZ) values ('j','killed desk')"}),
              "连接中断，保存结果未知");
    ASSERT_EQ(killed->data_client().SavesInDoubt().size(), 1u);
  }
  ASSERT_EQ(Stored("select count(*) from khlbsj where BZ = 'killed desk'"), "1");

  // This run of the desk ends; the next one starts on the same folder, with the password remembered.
  Main().Destroy();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  SetSession(nullptr);
  session_ = testing_support::MakeSession(folder_, *host_, &ended_);
  SetSession(session_.get());
  IniFile sys_ini(folder_.File("sys.ini").string());
  ASSERT_TRUE(sys_ini.Write("login", "deptstaffBH", "000"));
  ASSERT_TRUE(sys_ini.Write("login", "deptstaffpass", "946"));

  // Every message box of the desk is its message window, handed here as the modal window it is.
  DeskDialogHost desk_dialogs;
  bool answered = false;
  QString notice;
  dialogs.ModalWindow(QStringLiteral("信息"), AnswerBox(notice, answered));

  QPointer<LoginWindow> login = new LoginWindow(*session_);
  login->Show();
  Present(*login);
  auto* log_in = login->Find<QPushButton>(QStringLiteral("超级按钮登录"));
  ASSERT_TRUE(XDisplay::WaitUntil([&] {
    return login && login->LoginPanel().GetFieldData(2) == "946" && log_in->isEnabled();
  })) << "the login window never connected";
  ASSERT_NO_FATAL_FAILURE(GiveUpALoginToAFrozenHost(*login));
  Display().Click(log_in);
  ASSERT_TRUE(
      XDisplay::WaitUntil([&] { return CurrentMainWindow() != nullptr && dialogs.Pending() == 0; }, 30))
      << "no main window, or no notice";
  EXPECT_TRUE(answered) << "the notice took no click";
  EXPECT_TRUE(notice.contains(QStringLiteral("在连接中断时的保存已完成"))) << notice.toStdString();
  EXPECT_TRUE(session_->data_client().SavesInDoubt().empty());
  Present(Main());

  // The main window answers the mouse: a menu's window opens and closes.
  bool opened = false;
  dialogs.ModalWindow(QStringLiteral("单据"), [&](ui::Window& window) {
    opened = true;
    window.Close();
  });
  ChooseMenuItem(QStringLiteral("&C 备件业务"), QStringLiteral("进货单"));
  EXPECT_TRUE(XDisplay::WaitUntil([&] { return opened; }, 10)) << "the main window took no click";
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(Stored("select count(*) from khlbsj where BZ = 'killed desk'"), "1");
}

// The host freezes as a purchase's save reaches it; while the desk links again to finish the save, the
// operator clicks 不再等待 and the window is held. The host runs again: the desk links and logs in by
// itself, the save settles, its notice is answered with the mouse, the window shows the stored purchase,
// and the stock is put up once.
TEST_F(RestartedDeskJourney, StoppingTheWaitWhileTheDeskRelinksLeavesItToLogInOnceTheHostIsBack) {
  struct Woken {
    ~Woken() { (void)host_->Resume(); }
  } woken;
  testing_support::CuttingProxy proxy(host_->port());
  ASSERT_NE(proxy.port(), 0);
  LogInThrough(proxy.port());
  if (HasFatalFailure()) return;
  DataClient& client = session_->data_client();
  const auto stock = [] {
    return LeadingNumber(Stored("select ifnull(sum(Qty), 0) from pjkc where KFID = 7601 and PJID = 7604"));
  };
  const double before = stock();
  DeskDialogHost desk_dialogs;
  QString unknown;
  bool unknown_answered = false;
  QString notice;
  bool notice_answered = false;
  bool stop_clicked = false;
  std::string document_id;
  dialogs.ModalWindow(QStringLiteral("单据"), [&](ui::Window& window) {
    auto& purchase = static_cast<GoodsDocumentWindow&>(window);
    Present(purchase);
    FieldPanel& head = purchase.HeadPanel();
    head.SetFieldRecord(head.FindField("KFID"), "Relink store", "7601");
    head.SetFieldRecord(head.FindField("DWID"), "Relink supplier", "7602");
    head.SetFieldRecord(head.FindField("YGID"), "Relink clerk", "7603");
    auto& lines = *purchase.Find<ui::Grid>(QStringLiteral("高级表格配件"));
    TypeIntoCell(lines, 1, ColumnTitled(lines, QStringLiteral("编号")), "RL-1");
    TypeIntoCell(lines, 1, ColumnTitled(lines, QStringLiteral("数量")), "5");
    TypeIntoCell(lines, 1, ColumnTitled(lines, QStringLiteral("单价")), "2");
    // 不再等待 clicked once the overlay shows the wait, while the sender's login waits for the frozen host.
    QTimer stopper;
    QObject::connect(&stopper, &QTimer::timeout, [&] {
      QWidget* overlay = Main().DoubtOverlay().WaitWindow();
      if (!overlay || stop_clicked || client.IsConnected() == false) return;
      stop_clicked = true;
      stopper.stop();
      Display().Click(overlay->findChild<QPushButton*>(QString::fromUtf8(kStopWaitingButtonName.data())));
    });
    stopper.start(50);
    proxy.ActOn("sign=begin", [] { (void)host_->Pause(); });
    ClickCommandButton(purchase, QStringLiteral("save"));
    stopper.stop();
    EXPECT_TRUE(stop_clicked) << "the overlay never showed while the desk linked again";
    EXPECT_TRUE(purchase.DocumentId().empty());
    EXPECT_NE(purchase.findChild<QWidget*>(QString::fromUtf8(kSaveInDoubtBarName.data())), nullptr)
        << "the window was not held";

    ASSERT_TRUE(host_->Resume());
    for (int check = 0; check < 35 && !client.LoggedIn(); ++check) {
      for (int tick = 0; tick < kTicksPerCheck; ++tick)
        ASSERT_TRUE(ui::FireTimer(&Main(), QStringLiteral("消息提示时钟")));
    }
    EXPECT_TRUE(client.LoggedIn()) << "the desk never logged in again";
    EXPECT_TRUE(
        XDisplay::WaitUntil([&] { return !purchase.DocumentId().empty() && dialogs.Pending() == 0; }, 15))
        << "the settled save was never shown";
    document_id = purchase.DocumentId();
    purchase.Close();
  });
  dialogs.ModalWindow(QStringLiteral("信息"), AnswerBox(unknown, unknown_answered));
  dialogs.ModalWindow(QStringLiteral("信息"), AnswerBox(notice, notice_answered));
  ChooseMenuItem(QStringLiteral("&C 备件业务"), QStringLiteral("进货单"));
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_TRUE(unknown_answered);
  EXPECT_TRUE(unknown.contains(QStringLiteral("保存结果未知"))) << unknown.toStdString();
  EXPECT_TRUE(notice_answered) << "the notice took no click";
  EXPECT_TRUE(notice.contains(QStringLiteral("在连接中断时的保存已完成"))) << notice.toStdString();
  ASSERT_GT(LeadingInteger(document_id), 0);
  EXPECT_EQ(Stored("select count(*) from wxsj where KID = '2' and DWID = '7602'"), "1");
  EXPECT_EQ(stock(), before + 5) << "the stock was put up twice";
  EXPECT_TRUE(client.SavesInDoubt().empty());
}

}  // namespace
}  // namespace vz
