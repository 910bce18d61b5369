// The save-in-doubt overlay against the built host: the notice of a save settled with no window of its own
// (a desk started again, or one taking over another's doubts) names the stored number where the doubt
// names the document; a held window shown as a tab keeps its tool bar in sight; and an overlay ended after
// the next one was built leaves the saves in doubt with the next.
#include "client/shell/save_doubt_overlay.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>
#include <string>

#include "client/data/data_client.h"
#include "client/shell/desk_session.h"
#include "client/shell/testing/desk_host.h"
#include "client/shell/testing/stop_waiting.h"
#include "common/testing/wait_for.h"
#include "platform/net/testing/silent_listener.h"
#include "platform/ui/testing/ui_testing.h"
#include "platform/ui/testing/window_test_fixture.h"
#include "platform/ui/window.h"
#include "server/mysql/mysql_connection.h"

namespace vz {
namespace {

class SaveDoubtOverlayTest : public testing_support::DeskHostTest<ui::WindowTest> {
 protected:
  void SetUp() override { SetUpAsAdministrator(); }
};

TEST_F(SaveDoubtOverlayTest, ANoticeWithoutItsWindowNamesTheNumberTheDoubtPointsTo) {
  MysqlConnection root;
  ASSERT_TRUE(host_->Connect(root));
  ASSERT_TRUE(root.Execute("insert into wxsj (KID, BH) values ('2', 'JH261217-000042')")) << root.error();
  const std::string id = std::to_string(root.last_insert_id());
  const std::string stored_new = R"({"code":"200","data":[{"_invoiceid_":")" + id + R"("}]})";
  SaveDoubtOverlay overlay(session_->data_client());
  const struct {
    const char* what;
    std::string table;
    std::string shown_id;
    std::string reply;
    bool named;
  } cases[] = {
      {"a new document, its id in the reply", "wxsj", "", stored_new, true},
      {"an edited document, its id in the doubt", "wxsj", id, R"({"code":"200"})", true},
      {"no document named", "", "", stored_new, false},
      {"a table that is no plain name", "wxsj where 1=1 or BH", "", stored_new, false},
      {"never stored", "wxsj", "", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SaveInDoubt doubt;
    doubt.key = std::string("k-") + c.what;
    doubt.label = "进货单";
    doubt.document_table = c.table;
    doubt.document_id = c.shown_id;
    dialogs.Message(ui::kAnswerOk, QStringLiteral("「进货单」"));
    overlay.Settled(doubt, c.reply);
    ASSERT_FALSE(dialogs.ShownBoxes().empty());
    const QString notice = dialogs.ShownBoxes().back().text;
    EXPECT_EQ(notice.contains(QStringLiteral("（单号 JH261217-000042）")), c.named) << notice.toStdString();
  }
  EXPECT_EQ(dialogs.Pending(), 0);
}

// A window shown as a tab has the main window as its top level: its tool bar is still its own, and the
// bar of its held save goes below it.
TEST_F(SaveDoubtOverlayTest, TheBarOfAHeldTabLeavesItsToolBarInSight) {
  QWidget main;
  main.resize(900, 600);
  auto* tab = new ui::Window();
  tab->EmbedInto(&main);
  auto* layout = new QVBoxLayout(tab);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* tools = new QToolBar(tab);
  tools->addAction(QStringLiteral("保存"));
  tools->addAction(QStringLiteral("打印"));
  layout->addWidget(tools);
  auto* edit = new QLineEdit(tab);
  layout->addWidget(edit);
  layout->addStretch();
  main.show();
  ASSERT_TRUE(testing_support::WaitFor([&] { return QApplication::focusWidget() == edit; },
                                       std::chrono::seconds(5),
                                       [&] {
                                         main.activateWindow();
                                         edit->setFocus();
                                         QApplication::processEvents();
                                       }));

  SaveDoubtOverlay overlay(session_->data_client());
  SaveInDoubt doubt;
  doubt.key = "held tab";
  doubt.label = overlay.DocumentLabel();
  overlay.LeftInDoubt(doubt);
  auto* bar = tab->findChild<QLabel*>(QString::fromUtf8(kSaveInDoubtBarName.data()));
  ASSERT_NE(bar, nullptr) << "the tab was not held";
  const QRect tool_area(tools->mapTo(tab, QPoint(0, 0)), tools->size());
  EXPECT_FALSE(bar->geometry().intersects(tool_area))
      << "the bar (" << bar->geometry().y() << "+" << bar->geometry().height() << ") covers the tool bar ("
      << tool_area.y() << "+" << tool_area.height() << ")";
}

// A main window closed is deleted at a later turn of the event loop, after the next one (and its overlay)
// may have been built: the last overlay's end leaves the saves in doubt with the next one, which shows the
// wait of a save whose reply is lost with the host's machine gone.
TEST_F(SaveDoubtOverlayTest, AnOverlayEndedAfterTheNextOneWasBuiltLeavesTheSavesWithTheNext) {
  testing_support::CuttingProxy proxy(host_->port());
  ASSERT_NE(proxy.port(), 0);
  LogInThrough(proxy.port());
  if (HasFatalFailure()) return;
  DataClient& client = session_->data_client();
  auto last = std::make_unique<SaveDoubtOverlay>(client);
  SaveDoubtOverlay next(client);
  last.reset();
  // Without an overlay the sender would try this long on its own and then leave the save in doubt.
  client.SetLostReplyPatience(std::chrono::seconds(3));
  const testing_support::SilentListener unreachable;
  folder_.NameHost(unreachable.port());
  proxy.CutReplyTo("sign=begin");
  const testing_support::StopWaitingWhenShown stopper(next, client);
  (void)client.ExecuteBatch({"insert into khlbsj (MC,BZ) values ('o','next overlay')"});
  EXPECT_EQ(next.WaitsShown(), 1) << "no overlay showed the wait for the lost reply";
  EXPECT_EQ(client.SavesInDoubt().size(), 1u);
}

}  // namespace
}  // namespace vz
