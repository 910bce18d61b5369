// Saves whose reply is lost, made from the desk's modal windows on a real X server with the mouse only:
// a purchase from the goods window (进货单) and an expense voucher, each once with the host's machine
// gone after the save's commit (the sender's connects to it never answered) and once with the host frozen
// as the save reaches it. The operator clicks the overlay's 不再等待 over the modal window; the window is
// held (a second 保存 does nothing, no question is asked); once the host is back and the desk logged in
// again the notice names the outcome, the window shows the stored document, and stock and money moved
// once. A held purchase closed from its title bar leaves the desk working, and its notice still comes. And a
// call record left in doubt while a work order with unsaved edits has the focus: the order keeps its edits
// and is never held, and the call has one record.
#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>
#include <QToolBar>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "apps/journeys/journey_display.h"
#include "client/forms/field_panel.h"
#include "client/messaging/caller_id_box.h"
#include "client/messaging/caller_id_device.h"
#include "client/shell/caller_id_hooks.h"
#include "client/shell/document_router.h"
#include "client/shell/main_window.h"
#include "client/shell/save_doubt_overlay.h"
#include "client/shell/testing/desk_host.h"
#include "client/stock/goods_document_window.h"
#include "client/workorders/service_order_list_window.h"
#include "client/workorders/work_order_window.h"
#include "common/ini_file.h"
#include "common/text.h"
#include "platform/net/testing/silent_listener.h"
#include "platform/ui/bars.h"
#include "platform/ui/controls.h"
#include "platform/ui/grid.h"
#include "platform/ui/testing/ui_testing.h"

namespace vz {
namespace {

using testing_support::XDisplay;

using ui::Q;

// How the reply of the save is lost.
enum class Loss { kMachineGone, kHostFrozen };

class HeldSaveJourney : public testing_support::JourneyTest {
 protected:
  static void SetUpTestSuite() {
    JourneyTest::SetUpTestSuite();
    SeedCompanyDatabase(
        {"insert into kfsj (ID, BH, MC, SX1, SX2, XS) values (7601, 'K76', 'Held store', '0', '0', '假')",
         "insert into khsj (ID, BH, MC, LBBM, CJBZ, KFBZ, XS) values (7611, 'S7611', 'Held supplier gone', "
         "'1', "
         "'真', '假', '假'), (7612, 'S7612', 'Held supplier frozen', '1', '真', '假', '假')",
         "insert into ygsj (ID, BH, MC, XS, YWY) values (7621, '7621', 'Held clerk', '假', '真')",
         "insert into pjsj (ID, BH, MC, JHJ) values (7631, 'HS-1', 'Held part', 2)",
         "insert into kjkm (ID, MC, BH, XMBH, FXMBH, FX, XS) values "
         "(8601, '办公水电', '6402601', 8601, 230, '借方', '假')",
         "insert into ygsj (ID, BH, MC, YWY, XS) values (8611, 'Y8611', '吴会计', '真', '假')",
         "insert into khsj (ID, BH, MC, LBBM, KFBZ, CJBZ, XS, YE) values "
         "(7641, 'S7641', '失联单位', '1', '真', '真', '假', 0), (7642, 'S7642', '冻结往来', '1', '真', "
         "'真', '假', 0)",
         "insert into khsj (ID, BH, MC, LBBM, CJBZ, KFBZ, XS) values (7613, 'S7613', 'Held supplier closed', "
         "'1', '真', '假', '假')",
         "insert into wxsj (ID, KID, BH, NO, RQ, KHXM, SH, HHZT, ZH) values "
         "(7651, '1', 'WX-7651', 1, now(), 'Kept Customer', '1', '待修', '0')"});
  }

  void TearDown() override {
    (void)host_->Resume();
    JourneyTest::TearDown();
  }

  static double Stock() {
    return LeadingNumber(Stored("select ifnull(sum(Qty), 0) from pjkc where KFID = 7601 and PJID = 7631"));
  }

  // Shows a window the desk opens modally as the desk does: application-modal (the scripted dialogs of
  // the journeys show it as an ordinary window).
  void ShowModally(ui::Window& window) {
    window.hide();
    window.setWindowModality(Qt::ApplicationModal);
    window.show();
    // Shown again on the window the server's keyboard never left: the program is told it is active.
    QApplication::setActiveWindow(&window);
    Present(window);
  }

  // Arms the loss of the next save's reply; with the machine gone, the relay's port (the host the save
  // went to) then takes the sender's connects without ever answering them.
  void LoseNextSave(Loss loss, testing_support::CuttingProxy& proxy) {
    if (loss == Loss::kMachineGone) {
      proxy.CutReplyAndGoSilent("sign=begin");
    } else {
      proxy.ActOn("sign=begin", [] { (void)host_->Pause(); });
    }
  }
  // The click on the window's save button with the save's reply lost, then on 不再等待; the operator is
  // told that the outcome is unknown.
  void SaveAndStopWaiting(Loss loss, testing_support::CuttingProxy& proxy, QWidget& save) {
    LoseNextSave(loss, proxy);
    dialogs.Message(ui::kAnswerOk, QStringLiteral("连接中断，保存结果未知"));
    StopClick stop(*this, [&] { return loss != Loss::kMachineGone || proxy.ConnectWaiting(); });
    Display().Click(&save);
    EXPECT_TRUE(XDisplay::WaitUntil([&] { return stop.clicked() && dialogs.Pending() == 0; }, 60))
        << "the unknown outcome was never told";
  }
  void BringHostBack(Loss loss, testing_support::CuttingProxy& proxy) {
    if (loss == Loss::kMachineGone) {
      proxy.ComeBack();
    } else {
      ASSERT_TRUE(host_->Resume());
    }
  }

  // The operator's click on 不再等待 once the overlay shows the wait (with the machine gone, while the
  // sender's connect waits for its answer); `clicked` tells whether the click was made. A click the
  // overlay never takes fails the test, and the wait is then ended so that the test goes on.
  class StopClick {
   public:
    StopClick(HeldSaveJourney& test, std::function<bool()> when) : test_(test), when_(std::move(when)) {
      QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
      since_.start();
      timer_.start(200);
    }
    bool clicked() const { return clicked_; }

   private:
    void Tick() {
      QWidget* wait = test_.Main().DoubtOverlay().WaitWindow();
      if (clicked_ || busy_) {
        if (wait && clicked_ && since_.elapsed() > 5000) {
          ADD_FAILURE() << "不再等待 took no click";
          test_.session_->data_client().StopWaitingForLostReply();
        }
        return;
      }
      auto* stop = wait ? wait->findChild<QWidget*>(Q(kStopWaitingButtonName)) : nullptr;
      if (!stop || !stop->isVisible()) return;
      if (!when_()) {
        if (since_.elapsed() < 20000) return;
        ADD_FAILURE() << "the sender never linked to the host the save went to";
      }
      busy_ = true;
      test_.Display().Click(stop);
      busy_ = false;
      clicked_ = true;
      since_.start();
    }

    HeldSaveJourney& test_;
    std::function<bool()> when_;
    QTimer timer_;
    QElapsedTimer since_;
    bool clicked_ = false;
    bool busy_ = false;
  };

  // The window held: disabled with its bar, and a click on its save button changes nothing and asks
  // nothing.
  void ExpectHeld(ui::Window& window, QWidget& save_button) {
    EXPECT_FALSE(window.isEnabled()) << "the window takes input";
    auto* bar = window.findChild<QWidget*>(Q(kSaveInDoubtBarName));
    ASSERT_NE(bar, nullptr) << "the window was not held";
    EXPECT_TRUE(bar->isVisible());
    // It names the host the save waits for, and leaves the window's buttons and tool bars in sight.
    EXPECT_TRUE(static_cast<QLabel*>(bar)->text().contains(QStringLiteral("与服务器 127.0.0.1:")));
    for (QWidget* control : window.findChildren<QWidget*>()) {
      if (!control->isVisible() ||
          (!qobject_cast<QAbstractButton*>(control) && !qobject_cast<QToolBar*>(control)))
        continue;
      EXPECT_FALSE(bar->geometry().intersects(QRect(control->mapTo(&window, QPoint(0, 0)), control->size())))
          << "the bar covers " << control->objectName().toStdString();
    }
    const std::size_t boxes = dialogs.ShownBoxes().size();
    Display().Click(&save_button);
    EXPECT_FALSE(window.IsFinished());
    EXPECT_EQ(dialogs.ShownBoxes().size(), boxes) << "a held window asked a question";
    EXPECT_FALSE(save_button.isEnabled());
  }

  void PurchaseHeldAndSettled(Loss loss);
  // Fills the purchase window with 4 of the held part at 2 from `supplier`; its visible save button.
  QWidget* FillPurchase(GoodsDocumentWindow& purchase, const char* supplier_name, const char* supplier);
  void VoucherHeldAndSettled(Loss loss);
};

QWidget* HeldSaveJourney::FillPurchase(GoodsDocumentWindow& purchase, const char* supplier_name,
                                       const char* supplier) {
  FieldPanel& head = purchase.HeadPanel();
  head.SetFieldRecord(head.FindField("KFID"), "Held store", "7601");
  head.SetFieldRecord(head.FindField("DWID"), supplier_name, supplier);
  head.SetFieldRecord(head.FindField("YGID"), "Held clerk", "7621");
  auto& lines = *purchase.Find<ui::Grid>(QStringLiteral("高级表格配件"));
  TypeIntoCell(lines, 1, ColumnTitled(lines, QStringLiteral("编号")), "HS-1");
  TypeIntoCell(lines, 1, ColumnTitled(lines, QStringLiteral("数量")), "4");
  TypeIntoCell(lines, 1, ColumnTitled(lines, QStringLiteral("单价")), "2");
  for (ui::Button* button : purchase.findChildren<ui::Button*>())
    if (ui::Tag(button) == QStringLiteral("save") && button->isVisible()) return button;
  return nullptr;
}

void HeldSaveJourney::PurchaseHeldAndSettled(Loss loss) {
  testing_support::CuttingProxy proxy(host_->port());
  ASSERT_NE(proxy.port(), 0);
  LogInThrough(proxy.port());
  if (HasFatalFailure()) return;
  const char* supplier = loss == Loss::kMachineGone ? "7611" : "7612";
  const std::string documents =
      std::string("select count(*) from wxsj where KID = '2' and DWID = '") + supplier + "'";
  const double stock_before = Stock();
  std::string shown_id;
  dialogs.ModalWindow(QStringLiteral("单据"), [&](ui::Window& window) {
    auto& purchase = static_cast<GoodsDocumentWindow&>(window);
    ShowModally(purchase);
    if (HasFatalFailure()) return purchase.Destroy();
    FieldPanel& head = purchase.HeadPanel();
    head.SetFieldRecord(head.FindField("KFID"), "Held store", "7601");
    head.SetFieldRecord(head.FindField("DWID"),
                        loss == Loss::kMachineGone ? "Held supplier gone" : "Held supplier frozen", supplier);
    head.SetFieldRecord(head.FindField("YGID"), "Held clerk", "7621");
    auto& lines = *purchase.Find<ui::Grid>(QStringLiteral("高级表格配件"));
    TypeIntoCell(lines, 1, ColumnTitled(lines, QStringLiteral("编号")), "HS-1");
    TypeIntoCell(lines, 1, ColumnTitled(lines, QStringLiteral("数量")), "4");
    TypeIntoCell(lines, 1, ColumnTitled(lines, QStringLiteral("单价")), "2");
    ui::Button* save = nullptr;
    for (ui::Button* button : purchase.findChildren<ui::Button*>())
      if (ui::Tag(button) == QStringLiteral("save") && button->isVisible()) save = button;
    if (!save) {
      ADD_FAILURE() << "no save button";
      return purchase.Destroy();
    }

    SaveAndStopWaiting(loss, proxy, *save);
    EXPECT_EQ(LeadingInteger(Stored(documents)), loss == Loss::kMachineGone ? 1 : 0)
        << "the host's machine went after the commit; the frozen host has not run it";
    ExpectHeld(purchase, *save);

    BringHostBack(loss, proxy);
    dialogs.Message(ui::kAnswerOk, QStringLiteral("在连接中断时的保存已完成"));
    LogInAsAdministrator();
    EXPECT_TRUE(XDisplay::WaitUntil(
        [&] { return !purchase.IsHeld() && !purchase.DocumentId().empty() && dialogs.Pending() == 0; }, 30))
        << "the settled purchase was never shown";
    shown_id = purchase.DocumentId();
    EXPECT_TRUE(purchase.isEnabled());
    EXPECT_EQ(purchase.findChild<QWidget*>(Q(kSaveInDoubtBarName)), nullptr);
    Display().CloseFromTitleBar(purchase);
    if (!purchase.IsFinished()) purchase.Destroy();
  });
  ChooseMenuItem(QStringLiteral("&C 备件业务"), QStringLiteral("进货单"));
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(Stored(documents), "1") << "the purchase was not stored once";
  EXPECT_EQ(shown_id,
            Stored(std::string("select max(ID) from wxsj where KID = '2' and DWID = '") + supplier + "'"));
  EXPECT_EQ(Stock(), stock_before + 4) << "the stock was not put up once";
  EXPECT_TRUE(session_->data_client().SavesInDoubt().empty());
}

TEST_F(HeldSaveJourney, APurchaseFromTheModalGoodsWindowIsHeldAfterTheClickOnStopWaitingAndStoredOnce) {
  for (const Loss loss : {Loss::kMachineGone, Loss::kHostFrozen}) {
    SCOPED_TRACE(loss == Loss::kMachineGone ? "machine gone" : "host frozen");
    PurchaseHeldAndSettled(loss);
    if (HasFatalFailure()) return;
  }
}

// The host frozen as the purchase's save reaches it; the operator stops waiting and closes the held
// window from its title bar: it goes without a question. With the host still frozen the operator opens the
// repair list from the main window and searches: the desk works, and where it waits on the host (the
// watch linking again to a host that takes the connect but answers nothing) it says so and offers
// 不再等待, which ends the wait at once. The host back, the sender keeps the save and its request: the
// notice names the number it was stored under, the purchase is stored once, and the search finds.
TEST_F(HeldSaveJourney, AHeldPurchaseClosedFromItsTitleBarLeavesTheDeskWorkingAndItsNoticeNamesTheNumber) {
  testing_support::CuttingProxy proxy(host_->port());
  ASSERT_NE(proxy.port(), 0);
  LogInThrough(proxy.port());
  if (HasFatalFailure()) return;
  const std::string documents = "select count(*) from wxsj where KID = '2' and DWID = '7613'";
  const double stock_before = Stock();
  dialogs.ModalWindow(QStringLiteral("单据"), [&](ui::Window& window) {
    auto& purchase = static_cast<GoodsDocumentWindow&>(window);
    ShowModally(purchase);
    if (HasFatalFailure()) return purchase.Destroy();
    QWidget* save = FillPurchase(purchase, "Held supplier closed", "7613");
    if (!save) {
      ADD_FAILURE() << "no save button";
      return purchase.Destroy();
    }
    SaveAndStopWaiting(Loss::kHostFrozen, proxy, *save);
    ASSERT_TRUE(purchase.IsHeld());
    EXPECT_EQ(QGuiApplication::modalWindow(), nullptr) << "the held window keeps the desk behind it";
    const std::size_t boxes = dialogs.ShownBoxes().size();
    QPointer<ui::Window> held(&purchase);
    Display().CloseFromTitleBar(purchase);
    EXPECT_TRUE(XDisplay::WaitUntil([&] { return !held || held->IsFinished(); }, 10))
        << "the held window did not close from its title bar";
    EXPECT_EQ(dialogs.ShownBoxes().size(), boxes) << "closing the held window asked a question";
  });
  ChooseMenuItem(QStringLiteral("&C 备件业务"), QStringLiteral("进货单"));
  EXPECT_EQ(dialogs.Pending(), 0);
  ASSERT_EQ(session_->data_client().SavesInDoubt().size(), 1u) << "the closed window's save left the sender";
  EXPECT_TRUE(session_->data_client().SavesInDoubt()[0].resend) << "the closed window's save is only asked";
  EXPECT_EQ(Stored(documents), "0");

  // The host still frozen; links found dead only after the desk's own time, as on a real desk.
  session_->data_client().SetDeadLinkTimeout(kDeadLinkTimeout);
  const std::size_t boxes = dialogs.ShownBoxes().size();
  ChooseMenuItem(QStringLiteral("&I 维修安装"), QStringLiteral("维修检测"));
  QPointer<ServiceOrderListWindow> list;
  ASSERT_TRUE(XDisplay::WaitUntil([&] {
    return (list = Main().findChild<ServiceOrderListWindow*>()) != nullptr;
  })) << "the repair list did not open";
  auto& editor = *list->Find<QLineEdit>(QStringLiteral("编辑框1"));
  auto& grid = *list->Find<ui::Grid>(QStringLiteral("高级表格1"));
  const int column = ColumnTitled(grid, QStringLiteral("维修单号")) >= 0
                         ? ColumnTitled(grid, QStringLiteral("维修单号"))
                         : ColumnTitled(grid, QStringLiteral("单号"));
  ASSERT_GE(column, 0);
  const auto search = [&] {
    Display().Click(&editor);
    editor.clear();
    Display().Type("Kept Customer");
    Display().Click(list->Find<QWidget>(QStringLiteral("超级按钮_搜索")));
  };
  QElapsedTimer took;
  took.start();
  search();
  EXPECT_LT(took.elapsed(), 10000) << "the search held the desk while the host was frozen";
  EXPECT_EQ(RowHolding(grid, column, QStringLiteral("WX-7651")), -1) << "found with the host frozen";
  // The link is down since the operator stopped waiting: the desk says so where it always does.
  EXPECT_FALSE(Main().LinkPictureUp()) << "the desk does not show the link down";
  EXPECT_EQ(dialogs.ShownBoxes().size(), boxes);

  // The watch links again meanwhile: the host takes the connect and answers nothing. The desk says that
  // it waits, and its 不再等待 ends the wait at once.
  QElapsedTimer shown;
  bool stopped = false;
  QTimer stopper;
  QObject::connect(&stopper, &QTimer::timeout, [&] {
    QWidget* wait = Main().DoubtOverlay().HostWaitWindow();
    if (!wait || stopped) return;
    auto* stop = wait->findChild<QWidget*>(Q(kStopHostWaitButtonName));
    if (!stop || !stop->isVisible()) return;
    stopped = true;
    shown.start();
    Display().Click(stop);
  });
  stopper.start(200);
  EXPECT_TRUE(XDisplay::WaitUntil([&] { return stopped && !session_->data_client().WaitingForReply(); }, 60))
      << "no wait for the frozen host could be stopped";
  stopper.stop();
  if (stopped) EXPECT_LT(shown.elapsed(), 3000) << "不再等待 did not end the wait";
  // The desk takes the operator's search again and answers it at once.
  took.start();
  search();
  EXPECT_LT(took.elapsed(), 10000) << "the search held the desk while the host was frozen";
  EXPECT_EQ(RowHolding(grid, column, QStringLiteral("WX-7651")), -1);
  // A link the operator gave up is no refusal of his login: no box to answer, the countdown goes on.
  EXPECT_EQ(dialogs.ShownBoxes().size(), boxes) << dialogs.ShownBoxes().back().text.toStdString();
  EXPECT_FALSE(Main().LinkPictureUp());
  EXPECT_EQ(Stored(documents), "0");

  session_->data_client().SetDeadLinkTimeout(std::chrono::milliseconds(1500));
  ASSERT_TRUE(host_->Resume());
  dialogs.Message(ui::kAnswerOk, QStringLiteral("在连接中断时的保存已完成"));
  LogInAsAdministrator();
  ASSERT_TRUE(XDisplay::WaitUntil([&] { return dialogs.Pending() == 0; }, 30)) << "no notice came";
  const std::string number = Stored("select BH from wxsj where KID = '2' and DWID = '7613'");
  ASSERT_FALSE(number.empty());
  ASSERT_FALSE(dialogs.ShownBoxes().empty());
  EXPECT_NE(
      dialogs.ShownBoxes().back().text.indexOf(QStringLiteral("单号 ") + QString::fromStdString(number)), -1)
      << dialogs.ShownBoxes().back().text.toStdString();
  EXPECT_EQ(Stored(documents), "1") << "the purchase was not stored once";
  EXPECT_EQ(Stock(), stock_before + 4);
  EXPECT_TRUE(session_->data_client().SavesInDoubt().empty());

  ASSERT_TRUE(list);
  search();
  EXPECT_TRUE(XDisplay::WaitUntil([&] { return RowHolding(grid, column, QStringLiteral("WX-7651")) > 0; }))
      << "the search found nothing";
  EXPECT_EQ(dialogs.Pending(), 0);
}

void HeldSaveJourney::VoucherHeldAndSettled(Loss loss) {
  testing_support::CuttingProxy proxy(host_->port());
  ASSERT_NE(proxy.port(), 0);
  LogInThrough(proxy.port());
  if (HasFatalFailure()) return;
  const std::string partner = loss == Loss::kMachineGone ? "7641" : "7642";
  const QString name = loss == Loss::kMachineGone ? QStringLiteral("失联单位") : QStringLiteral("冻结往来");
  const std::string vouchers = "select count(*) from wxsj where KID = '21' and DWID = '" + partner + "'";
  dialogs.ModalWindow(QStringLiteral("收 支 单"), [&](ui::Window& voucher) {
    ShowModally(voucher);
    if (HasFatalFailure()) return voucher.Destroy();
    FillExpenseVoucher(voucher, name, QStringLiteral("吴会计"), QStringLiteral("8601"));
    auto& actions = *voucher.Find<ui::ToolBar>(QStringLiteral("工具条_收支1"));
    QWidget* save = actions.widgetForAction(actions.Button(3));
    if (!save) {
      ADD_FAILURE() << "no save button";
      return voucher.Destroy();
    }

    SaveAndStopWaiting(loss, proxy, *save);
    ASSERT_FALSE(voucher.IsFinished());
    EXPECT_EQ(LeadingInteger(Stored(vouchers)), loss == Loss::kMachineGone ? 1 : 0);
    // Its close button too: the question "是否保存" would save it again as a new voucher.
    auto& navigation = *voucher.Find<ui::ToolBar>(QStringLiteral("工具条_收支"));
    ClickToolBarButton(navigation, 24);
    ExpectHeld(voucher, *save);

    BringHostBack(loss, proxy);
    dialogs.Message(ui::kAnswerOk, QStringLiteral("在连接中断时的保存已完成"));
    LogInAsAdministrator();
    EXPECT_TRUE(XDisplay::WaitUntil([&] { return !voucher.IsHeld() && dialogs.Pending() == 0; }, 30))
        << "the settled voucher was never shown";
    EXPECT_EQ(voucher.Find<QLineEdit>(QStringLiteral("单号编辑框"))->text().toStdString(),
              Stored("select BH from wxsj where KID = '21' and DWID = '" + partner + "'"));
    Display().CloseFromTitleBar(voucher);
    if (!voucher.IsFinished()) voucher.Destroy();
  });
  ChooseMenuItem(QStringLiteral("&B 财务管理"), QStringLiteral("日常支出单"));
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(Stored(vouchers), "1") << "the voucher was not stored once";
  const std::string id = Stored("select max(ID) from wxsj where KID = '21' and DWID = '" + partner + "'");
  EXPECT_EQ(Stored("select count(*) from sfkmx where DJID = '" + id + "'"), "1");
  EXPECT_DOUBLE_EQ(LeadingNumber(Stored("select YE from khsj where ID = " + partner)), -70) << "posted once";
  EXPECT_TRUE(session_->data_client().SavesInDoubt().empty());
}

TEST_F(HeldSaveJourney, AnExpenseVoucherFromItsModalWindowIsHeldAfterTheClickOnStopWaitingAndPostedOnce) {
  for (const Loss loss : {Loss::kMachineGone, Loss::kHostFrozen}) {
    SCOPED_TRACE(loss == Loss::kMachineGone ? "machine gone" : "host frozen");
    VoucherHeldAndSettled(loss);
    if (HasFatalFailure()) return;
  }
}

// The caller-ID box posts a hung-up call's record while the operator types in a new work order and the
// host is frozen: the record is no save of the order's. An overlay shown for it is stopped at once, as an
// operator who wants to go on typing would.
TEST_F(HeldSaveJourney, ACallRecordLeftInDoubtLeavesTheFocusedWorkOrderAndItsEditsAlone) {
  testing_support::CuttingProxy proxy(host_->port());
  ASSERT_NE(proxy.port(), 0);
  LogInThrough(proxy.port());
  if (HasFatalFailure()) return;
  SimulatedCallerIdDevice* device = nullptr;
  SetCallerIdDeviceOpener([&device](const std::string& choice) -> std::unique_ptr<CallerIdDevice> {
    if (choice != kSimulatedCallerIdDeviceWord) return nullptr;
    auto opened = std::make_unique<SimulatedCallerIdDevice>();
    device = opened.get();
    return opened;
  });
  struct Closed {
    ~Closed() { SetCallerIdDeviceOpener(nullptr); }
  } closed;
  IniFile settings(session_->sys_ini_path().string());
  ASSERT_TRUE(settings.Write(kCallerIdSection, kCallerIdSwitchKey, "真"));
  ASSERT_TRUE(settings.Write(kCallerIdSection, kCallerIdDeviceKey, kSimulatedCallerIdDeviceWord));
  ASSERT_TRUE(settings.Write(kCallerIdSection, kCallerIdLinesKey, "1"));
  ASSERT_TRUE(settings.Write(kCallerIdSection, kCallerIdRecordingKey, "假"));
  ASSERT_NE(CallerIdRoutines().start, nullptr);
  CallerIdRoutines().start(Main());
  ASSERT_NE(device, nullptr) << "the box opened no device";
  const auto tick = [this] { ASSERT_TRUE(ui::FireTimer(&Main(), QStringLiteral("时钟短信来电"))); };

  ChooseMenuItem(QStringLiteral("&I 维修安装"), QStringLiteral("维修录单"));
  ASSERT_TRUE(XDisplay::WaitUntil([] { return OpenWorkOrderEditor() != nullptr; })) << "no editor opened";
  auto& editor = *dynamic_cast<WorkOrderWindow*>(OpenWorkOrderEditor());
  Present(*editor.window());
  ClickNamed(editor, QStringLiteral("编辑框备注"));
  Display().Type("kept while the call is recorded");
  auto& remark = *editor.Find<QPlainTextEdit>(QStringLiteral("编辑框备注"));
  ASSERT_EQ(remark.toPlainText(), QStringLiteral("kept while the call is recorded"));
  ASSERT_TRUE(remark.hasFocus());

  device->LiftReceiver(1);
  tick();
  device->Dial(1, "7312088");
  tick();
  device->HangUp(1);
  QTimer stopper;
  QObject::connect(&stopper, &QTimer::timeout, [this] {
    if (Main().DoubtOverlay().WaitWindow()) session_->data_client().StopWaitingForLostReply();
  });
  stopper.start(100);
  const int waits_before = Main().DoubtOverlay().WaitsShown();
  proxy.ActOn("sign=callershow", [] { (void)host_->Pause(); });
  tick();
  for (int i = 0; i < 3; ++i) tick();
  stopper.stop();
  EXPECT_EQ(Main().DoubtOverlay().WaitsShown(), waits_before) << "the overlay waited for a call record";
  EXPECT_TRUE(editor.isEnabled()) << "the work order was held for a call record";
  EXPECT_EQ(editor.findChild<QWidget*>(Q(kSaveInDoubtBarName)), nullptr);

  ASSERT_TRUE(host_->Resume());
  LogInAsAdministrator();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(XDisplay::WaitUntil([&] { return session_->data_client().SavesInDoubt().empty(); }, 20))
      << "the call record stayed in doubt";
  for (int i = 0; i < 3; ++i) tick();
  XDisplay::WaitUntil([] { return false; }, 1);
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(remark.toPlainText(), QStringLiteral("kept while the call is recorded"))
      << "the unsaved edits were lost";
  EXPECT_TRUE(editor.isEnabled());
  EXPECT_EQ(Stored("select count(*) from ldrz where LDHM = '7312088'"), "1") << "the call was recorded twice";
  editor.Destroy();
}

}  // namespace
}  // namespace vz
