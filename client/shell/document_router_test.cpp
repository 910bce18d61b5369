// The document router against the built host and a fresh company database, with the main window as the
// home of tabs: each kind's key chooses its editor and parameters, unknown, closed and foreign kinds are
// refused with their messages, and only one work-order editor exists at a time.
#include "client/shell/document_router.h"

#include "client/shell/login_controller.h"
#include "client/shell/main_window.h"
#include "client/shell/main_window_slot.h"
#include "client/shell/module_registry.h"
#include "client/shell/tab_bar.h"
#include "client/shell/testing/desk_host.h"
#include "common/ini_file.h"
#include "platform/ui/testing/window_test_fixture.h"

namespace vz {
namespace {

using testing_support::DeskFolder;
using testing_support::DeskHost;

// Runs each test with a main window of its own, while the kinds are inserted once for the whole
// suite.
class DocumentRouterTest : public testing_support::DeskHostTest<ui::WindowTest> {
 protected:
  // 901 and 902 have keys with a route of their own. 903 has none and reaches the goods window by
  // XT "1", 904 has neither, and 905 has a routed key but XS "假", which is checked before any
  // route.
  static void SetUpTestSuite() {
    DeskHostTest::SetUpTestSuite();
    if (!host_->problem().empty()) return;
    MysqlConnection db;
    if (!host_->Connect(db)) return;
    // Kinds of our own, one per route.
    (void)db.Execute(
        "insert into klb (ID, MC, KMC, XS, XT) values (901, '收入', 'sr', '真', '2'), (902, '转账', 'zz', "
        "'真', "
        "'2'), (903, '进货', 'jh', '真', '1'), (904, '其它', 'qt', '真', '2'), (905, '关闭', 'sr', '假', "
        "'2'), "
        "(906, '工单', 'wxsj', '真', '1')");
  }
  void SetUp() override {
    if (!SetUpAsAdministrator()) return;
    (new MainWindow(*session_))->Show();
  }
  void TearDown() override {
    // The main window was built on *session_, so it goes before the base class tears down. There
    // is none when SetUp stopped early.
    if (ui::Window* main = CurrentMainWindow()) main->Destroy();
    DeskHostTest::TearDown();
  }
};

TEST_F(DocumentRouterTest, UnknownClosedAndForeignKindsAreRefused) {
  // The first three kinds read as the number 0 and are refused before any row is fetched. 999999
  // has no row, so its XS is not "真" and it gets the same message as the closed 905.
  const struct {
    const char* kind;
    const char* message;
    const char* title;
  } cases[] = {
      {"", "查不到此类单据！", "错误2"},         {"0", "查不到此类单据！", "错误2"},
      {"abc", "查不到此类单据！", "错误2"},      {"999999", "此单据已被关闭，不能打开！", ""},
      {"905", "此单据已被关闭，不能打开！", ""}, {"904", "此类单据不能打开！", "错误3"},
  };
  for (const auto& c : cases) {
    // The answer is queued before the call, because the message box is shown and answered inside
    // it.
    dialogs.Message(ui::kAnswerOk, QString::fromUtf8(c.message));
    OpenDocumentByKind(c.kind, "", 0);
    ASSERT_FALSE(dialogs.ShownBoxes().empty());
    EXPECT_EQ(dialogs.ShownBoxes().back().title, QString::fromUtf8(c.title)) << c.kind;
  }
  // Nothing pending means that each expected box did appear.
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(GetTabBar().TabCount(), 0);
}

// With the link down no kind can be read: the operator is told the host is not connected, not that the
// kind is missing or closed.
TEST_F(DocumentRouterTest, WithTheLinkDownAKindIsNeitherMissingNorClosedButTheHostNotConnected) {
  session_->data_client().Disconnect();
  // The empty kind fails at the number check, the other two at the XS check; both places ask about
  // the link first. Even 903, an open kind, yields no "真" without the host.
  for (const char* kind : {"", "903", "905"}) {
    dialogs.Message(ui::kAnswerOk, QStringLiteral("服务器未连接！"));
    OpenDocumentByKind(kind, "", 0);
    ASSERT_FALSE(dialogs.ShownBoxes().empty());
    EXPECT_EQ(dialogs.ShownBoxes().back().text, QStringLiteral("服务器未连接！")) << kind;
  }
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(GetTabBar().TabCount(), 0);
}

TEST_F(DocumentRouterTest, EachKeyOpensItsEditorWithTheDocumentAndKind) {
  const struct {
    const char* kind;
    const char* window;
    const char* id_param;
    const char* kind_param;
  } cases[] = {
      {"901", "收 支 单", "g_voucherIdParam", "g_voucherKindParam"},
      {"902", "转账", "g_transferIdParam", "g_transferKindParam"},
      {"903", "单据", "g_goodsDocumentIdParam", "g_goodsDocumentKindParam"},
  };
  for (const auto& c : cases) {
    // The handler runs while OpenDocumentByKind is still waiting on the modal window, so the
    // parameters are read as the editor finds them. Closing the window lets the call return.
    dialogs.ModalWindow(QString::fromUtf8(c.window), [&c](ui::Window& window) {
      EXPECT_EQ(WindowParam(c.id_param), "77") << c.window;
      EXPECT_EQ(WindowParam(c.kind_param), c.kind) << c.window;
      window.Close();
    });
    // "77" is at least 1 and so counts as a stored document, which takes the kind's own right. The
    // last argument matters to work orders only.
    OpenDocumentByKind(c.kind, "77", 1);
  }
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST_F(DocumentRouterTest, OneWorkOrderEditorAtATime) {
  // An empty ID means a new order, and install 1 is handed on as the text "1".
  OpenDocumentByKind("906", "", 1);
  QPointer<ui::Window> first = OpenWorkOrderEditor();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(WindowParam("g_workOrderInstallParam"), "1");
  // A second tab behind the editor makes it visible whether the next editor is added at the end or
  // takes the old one's place.
  OpenModule("5181");
  ASSERT_EQ(GetTabBar().TabCount(), 2);
  OpenDocumentByKind("906", "12", 0);
  // The QPointer becomes null once the window is deleted, so a closed editor may show as either
  // null or finished.
  EXPECT_TRUE(!first || first->IsFinished()) << "the open editor is closed first";
  // One tab closed and one added leaves the count at 2.
  ASSERT_EQ(GetTabBar().TabCount(), 2);
  EXPECT_EQ(GetTabBar().Caption(2), QStringLiteral("维修安装工单"))
      << "the new editor's tab is added at the end";
  EXPECT_EQ(GetTabBar().WindowAt(2), OpenWorkOrderEditor());
  EXPECT_EQ(WindowParam("g_workOrderIdParam"), "12");
  // The install flag is written at each opening, so the "1" of the first order does not linger.
  EXPECT_EQ(WindowParam("g_workOrderInstallParam"), "0");

  // The router reads this setting from sys.ini at each opening, so the change takes effect without
  // a restart.
  ASSERT_TRUE(IniFile(folder_.File("sys.ini").string()).Write("窗口", "工单窗口弹出模式", "真"));
  dialogs.ModalWindow(QStringLiteral("维修安装工单"), [](ui::Window& window) {
    // The tab left is that of module 5181; a modal editor adds none.
    EXPECT_EQ(GetTabBar().TabCount(), 1) << "the tab editor closed before the modal one opened";
    window.Close();
  });
  OpenDocumentByKind("906", "13", 0);
  EXPECT_EQ(dialogs.Pending(), 0);
}

}  // namespace
}  // namespace vz
