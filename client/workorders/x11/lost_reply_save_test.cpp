// A new work order whose save's reply the link loses, on a real X server (Xvfb): one click on 保存, the
// link cut by a relay after the host's commit or the host frozen (SIGSTOP) and woken again. The desk's
// sender links again, logs in and sends the same save with the same key while the overlay says so; the
// order and its new customer are stored once and the window shows the stored number. An operator who
// stops waiting gets a window that takes no edit until the save settles, then the stored order.
#include <QComboBox>
#include <QTimer>

#include <memory>
#include <string>

#include "client/data/testing/cutting_proxy.h"
#include "client/forms/field_panel.h"
#include "client/shell/save_doubt_overlay.h"
#include "client/workorders/work_order_window.h"
#include "client/workorders/x11/work_order_display.h"
#include "common/text.h"
#include "platform/ui/controls.h"
#include "platform/ui/window.h"
#include "server/mysql/mysql_connection.h"

namespace vz {
namespace {

using testing_support::XDisplay;

class LostReplySaveTest : public testing_support::WorkOrderDisplayTest {
 protected:
  static void SetUpTestSuite() {
    WorkOrderDisplayTest::SetUpTestSuite();
    SeedCompanyDatabase({"insert into khsj (ID, MC, LBBM, GDDH, KFBZ, XS) values (701, '王五', '1', "
                         "'13800000001', '真', '假')"});
  }
  void SetUp() override {
    WorkOrderDisplayTest::SetUp();
    if (HasFatalFailure()) return;
    overlay_ = std::make_unique<SaveDoubtOverlay>(session_->data_client());
  }
  void TearDown() override {
    if (host_) (void)host_->Resume();
    WorkOrderDisplayTest::TearDown();
    overlay_.reset();
  }

  std::string Stored(const std::string& sql) { return session_->data_service().SelectRow(sql).Get("v"); }
  // Read as root, for while the desk's own link is down.
  static std::string RootValue(const std::string& sql) {
    MysqlConnection db;
    if (!host_->Connect(db)) return "no connection";
    const auto result = db.Query(sql);
    return result && !result->rows.empty() ? std::string(result->Get(0, "v").value_or("")) : "failed";
  }

  // A new order on the display with the head a save needs: the customer typed (a name no customer
  // has, with a phone) or picked.
  WorkOrderWindow* OpenNewOrder(const std::string& customer, const std::string& phone, bool picked) {
    OpenDocumentByKind("1", "", 0);
    auto* window = dynamic_cast<WorkOrderWindow*>(OpenWorkOrderEditor());
    EXPECT_NE(window, nullptr);
    if (!window) return nullptr;
    EXPECT_TRUE(XDisplay::Present(*window));
    FieldPanel& head = window->HeadPanel();
    const Row warehouse = session_->data_service().SelectRow("select ID, MC from kfsj order by ID limit 0,1");
    auto* combo = window->Find<QComboBox>(QStringLiteral("库房组合框"));
    combo->clear();
    combo->addItem(QString::fromStdString(warehouse.Get("MC")), QString::fromStdString(warehouse.Get("ID")));
    combo->setCurrentIndex(0);
    head.SetFieldRecord(head.FindField("KFID"), warehouse.Get("MC"), warehouse.Get("ID"));
    if (picked) {
      head.SetFieldRecord(head.FindField("DWID"), customer, "701");
    } else {
      head.SetFieldValue(head.FindField("DWID"), customer);
    }
    head.SetFieldValue(head.FindField("GDDH"), phone);
    if (head.FindField("BX") > 0) head.SetFieldValue(head.FindField("BX"), "保外");
    return window;
  }

  // The document toolbar's save button, clicked by the operator's mouse.
  static void ClickSave(WorkOrderWindow& window) {
    ui::Button* save = nullptr;
    for (auto* button : window.Find<QWidget>(QStringLiteral("画板保存"))->findChildren<ui::Button*>())
      if (ui::Tag(button) == QStringLiteral("save") && button->isVisible()) save = button;
    ASSERT_NE(save, nullptr) << "no visible save button";
    display_->Click(save);
  }

  std::unique_ptr<SaveDoubtOverlay> overlay_;
};

TEST_F(LostReplySaveTest, ANewOrderWhoseReplyIsLostIsStoredOnceByOneClickAndShownWithItsNumber) {
  const struct Case {
    const char* what;
    bool freeze;  // the host frozen and woken; else the relay cuts the reply after the commit
    bool picked;  // the customer picked from the list; else typed, a new customer
    const char* customer;
    const char* phone;
  } cases[] = {
      {"cut, typed new customer", false, false, "赵新客", "13911110001"},
      {"cut, picked customer", false, true, "王五", "13800000001"},
      {"frozen, typed new customer", true, false, "钱新客", "13911110002"},
      {"frozen, picked customer", true, true, "王五", "13800000001"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing_support::CuttingProxy proxy(host_->port());
    ASSERT_NE(proxy.port(), 0);
    LogInThrough(proxy.port());
    if (HasFatalFailure()) return;
    const std::string orders_of = "select count(*) as v from wxsj where KHXM = '" + std::string(c.customer) + "'";
    const std::string customers = "select count(*) as v from khsj where GDDH = '" + std::string(c.phone) + "'";
    const long long orders_before = LeadingInteger(Stored(orders_of));
    WorkOrderWindow* window = OpenNewOrder(c.customer, c.phone, c.picked);
    ASSERT_NE(window, nullptr);
    FieldPanel& head = window->HeadPanel();

    testing_support::LoseReplyTo(proxy, *host_, "sign=begin", c.freeze);
    const int waits_before = overlay_->WaitsShown();
    ClickSave(*window);
    const auto shown_number = [&] {
      const std::string number = head.GetFieldValue(head.FindField("BH"));
      return !number.empty() && number != "[自动]";
    };
    ASSERT_TRUE(XDisplay::WaitUntil(shown_number, 40)) << "the window never showed a stored number";
    if (!c.freeze) EXPECT_EQ(proxy.cuts(), 1);
    EXPECT_EQ(overlay_->WaitsShown(), waits_before + 1) << "the wait was shown once";
    EXPECT_EQ(dialogs.Pending(), 0);
    EXPECT_EQ(LeadingInteger(Stored(orders_of)), orders_before + 1);
    EXPECT_EQ(Stored(customers), "1");
    const std::string id = std::to_string(WorkOrderGlobals().last_saved_id);
    EXPECT_EQ(head.GetFieldValue(head.FindField("BH")), Stored("select BH as v from wxsj where ID = " + id));
    EXPECT_TRUE(session_->data_client().SavesInDoubt().empty());
    window->Destroy();
  }
}

// 不再等待 clicked while the host is frozen: the save's outcome stays unknown, the window takes no edit
// and no save, with a bar saying why; once the host answers and the desk is logged in again, the save is
// sent again by the sender, and the window shows the stored order with a notice naming it.
TEST_F(LostReplySaveTest, AnOperatorWhoStopsWaitingGetsAReadOnlyWindowUntilTheSaveSettles) {
  testing_support::CuttingProxy proxy(host_->port());
  ASSERT_NE(proxy.port(), 0);
  LogInThrough(proxy.port());
  if (HasFatalFailure()) return;
  const std::string orders_of = "select count(*) as v from wxsj where KHXM = '孙等待'";
  WorkOrderWindow* window = OpenNewOrder("孙等待", "13911110003", false);
  ASSERT_NE(window, nullptr);
  FieldPanel& head = window->HeadPanel();
  proxy.ActOn("sign=begin", [] { (void)host_->Pause(); });
  dialogs.Message(ui::kAnswerOk, QStringLiteral("连接中断，保存结果未知"));
  // The save waits inside the click: the operator's click on 不再等待 comes while it waits.
  bool stopped = false;
  QTimer stopper;
  QObject::connect(&stopper, &QTimer::timeout, [&] {
    QWidget* wait = overlay_->WaitWindow();
    auto* stop = wait ? wait->findChild<QWidget*>(QString::fromUtf8(kStopWaitingButtonName.data())) : nullptr;
    if (stopped || !stop || !stop->isVisible()) return;
    stopped = true;
    display_->Click(stop);
  });
  stopper.start(200);
  ClickSave(*window);
  ASSERT_TRUE(XDisplay::WaitUntil([&] { return stopped && dialogs.Pending() == 0; }, 30))
      << "the unknown outcome was never told";
  stopper.stop();
  ASSERT_TRUE(XDisplay::WaitUntil([&] { return overlay_->WaitWindow() == nullptr; }));
  EXPECT_EQ(RootValue(orders_of), "0") << "the frozen host has not run the save yet";

  // Read-only, with the bar: a second click on 保存 stores nothing.
  auto* bar = window->findChild<QWidget*>(QString::fromUtf8(kSaveInDoubtBarName.data()));
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->isVisible());
  EXPECT_FALSE(head.EditBox()->isEnabled()) << "the head takes no edit";
  EXPECT_FALSE(window->Find<QWidget>(QStringLiteral("画板保存"))->isEnabled()) << "nor a save";
  ClickSave(*window);
  ASSERT_TRUE(host_->Resume());

  // The desk logs in again (as its connection watch does): the held save goes first.
  dialogs.Message(ui::kAnswerOk, QStringLiteral("在连接中断时的保存已完成"));
  LogInAsAdministrator();
  if (HasFatalFailure()) return;
  const auto shown_number = [&] {
    const std::string number = head.GetFieldValue(head.FindField("BH"));
    return !number.empty() && number != "[自动]";
  };
  ASSERT_TRUE(XDisplay::WaitUntil(shown_number, 20)) << "the stored order was never shown";
  EXPECT_TRUE(XDisplay::WaitUntil([&] { return dialogs.Pending() == 0; })) << "no notice named the order";
  EXPECT_TRUE(head.EditBox()->isEnabled());
  EXPECT_EQ(window->findChild<QWidget*>(QString::fromUtf8(kSaveInDoubtBarName.data())), nullptr);
  EXPECT_EQ(Stored(orders_of), "1");
  const std::string id = std::to_string(WorkOrderGlobals().last_saved_id);
  EXPECT_EQ(head.GetFieldValue(head.FindField("BH")), Stored("select BH as v from wxsj where ID = " + id));
  EXPECT_TRUE(session_->data_client().SavesInDoubt().empty());
}

}  // namespace
}  // namespace vz
