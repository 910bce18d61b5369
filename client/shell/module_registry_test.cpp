// The module registry against the built host and a fresh company database: the rights check before a
// module opens (and none for the words and negative codes), the three ways of opening with their
// window parameters, tabs and owned windows opened once, and document codes handed to the router with
// their kind and installation flag.
#include "client/shell/module_registry.h"

#include <QPointer>

#include <set>

#include "client/shell/login_controller.h"
#include "client/shell/testing/desk_host.h"
#include "platform/ui/testing/window_test_fixture.h"

namespace vz {
namespace {

using testing_support::DeskFolder;
using testing_support::DeskHost;

// Records what the main window would be asked to do with tabs; windows it receives stay open.
class RecordingHost : public ModuleHost {
 public:
  // Notes the request before answering, so a test sees attempts on closed tabs too. Codes are not
  // removed from tabs, so one opened earlier counts as open until the test ends.
  bool ActivateModuleTab(std::string_view code) override {
    activated.push_back(std::string(code));
    return tabs.count(std::string(code)) > 0;
  }
  void OpenModuleTab(std::string_view code, ui::Window* window) override {
    tabs.insert(std::string(code));
    windows.push_back(window);
    window->Show();
  }
  QWidget* ModuleOwner() override { return nullptr; }
  void FollowWebSite() override { ++web_site; }

  std::set<std::string> tabs;
  std::vector<std::string> activated;
  // A QPointer turns null when its window is deleted, which lets TearDown skip windows that are
  // already gone.
  std::vector<QPointer<ui::Window>> windows;
  int web_site = 0;
};

struct OpenedDocument {
  std::string kind_id;
  std::string document_id;
  // Starts at a value that is neither the 0 nor the 1 the tests expect from the router.
  int install = -1;
};

class ModuleRegistryTest : public testing_support::DeskHostTest<ui::WindowTest> {
 protected:
  void SetUp() override {
    if (!SetUpAsAdministrator()) return;
    SetModuleHost(&host_window_);
    // The recorder stands in for the document router, so no document window opens. It captures
    // this fixture and must be taken out again before the fixture ends.
    SetDocumentOpener([this](const std::string& kind, const std::string& document, int install) {
      documents_.push_back({kind, document, install});
    });
  }
  // Windows go first, while the host is still set. Then the host and the opener, which both point
  // into this fixture, are removed before the base class tears down.
  void TearDown() override {
    for (QPointer<ui::Window>& window : host_window_.windows)
      if (window) window->Destroy();
    SetModuleHost(nullptr);
    SetDocumentOpener({});
    DeskHostTest::TearDown();
  }
  // The operator from now on holds only these rights.
  void Rights(const char* rights) {
    session_->current_staff.SetID(9);
    session_->current_staff.Set("QX", rights);
  }

  RecordingHost host_window_;
  std::vector<OpenedDocument> documents_;
};

TEST_F(ModuleRegistryTest, AMissingRightRefusesWithTheMessageAndOpensNothing) {
  // An explicit 0 refuses although 0000=1 is held. The tests below that hold only "#0000=1#" show
  // the same 0000 letting through codes that are not listed.
  Rights("#0000=1#5181=0#1121=0#913101=0#");
  for (const char* code : {"5181", "1121", "913101"}) {
    // The answer is queued before the call because the message appears inside OpenModule.
    // Pending() at zero in the end shows that all three messages really came up.
    dialogs.Message(ui::kAnswerOk, QStringLiteral("您无权操作此模块，请联系您的系统管理员赋于权限！"));
    EXPECT_FALSE(OpenModule(code)) << code;
  }
  EXPECT_TRUE(host_window_.tabs.empty());
  EXPECT_TRUE(documents_.empty());
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST_F(ModuleRegistryTest, WordsAndNegativeCodesOpenForEveryOperatorButANewDocumentTakesItsRight) {
  Rights("");
  EXPECT_TRUE(OpenModule("-100"));
  EXPECT_TRUE(OpenModule("-110"));
  EXPECT_TRUE(OpenModule("smssearch"));
  EXPECT_EQ(host_window_.tabs, (std::set<std::string>{"-100", "-110", "smssearch"}));
  // A new missing-part request takes the right to add one, as the document router asks.
  dialogs.Message(ui::kAnswerOk, QStringLiteral("您无权操作此模块！"));
  EXPECT_FALSE(OpenModule("-120"));
  EXPECT_EQ(dialogs.Pending(), 0);
  Rights("#0000=0#91331=1#9133101=1#");
  // A leftover document ID is planted on purpose: the module has to blank it, or the request would
  // open document 77 instead of a new one.
  SetWindowParam("g_goodsDocumentIdParam", "77");
  // The handler runs while the modal window is open and has to close it, since OpenModule returns
  // only after that.
  dialogs.ModalWindow(QStringLiteral("单据"), [](ui::Window& window) {
    EXPECT_EQ(WindowParam("g_goodsDocumentKindParam"), "31");
    EXPECT_EQ(WindowParam("g_goodsDocumentIdParam"), "") << "a new missing-part request";
    window.Close();
  });
  EXPECT_TRUE(OpenModule("-120"));
  EXPECT_TRUE(OpenModule("website"));
  EXPECT_EQ(host_window_.web_site, 1);
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST_F(ModuleRegistryTest, ATabModuleOpensOnceAndIsActivatedAgain) {
  Rights("#0000=0#5181=1#");
  EXPECT_TRUE(OpenModule("5181"));
  ASSERT_EQ(host_window_.windows.size(), 1u);
  EXPECT_EQ(host_window_.windows[0]->windowTitle(), QStringLiteral("企业往来对象"));
  EXPECT_TRUE(OpenModule("5181"));
  EXPECT_EQ(host_window_.windows.size(), 1u) << "the open tab is activated, not doubled";
  // Two entries for one window: the registry asks the host to activate the tab even on the first
  // opening, and calls OpenModuleTab only when the answer is false.
  EXPECT_EQ(host_window_.activated, (std::vector<std::string>{"5181", "5181"}));
}

// A window of a business area, as an area would register it.
class AreaWindow : public ui::Window {
 public:
  AreaWindow() { setWindowTitle(QStringLiteral("area window")); }
};

TEST_F(ModuleRegistryTest, ARegisteredFactoryReplacesThePlaceholderOfItsEntryOnly) {
  Rights("#0000=1#");
  const ModuleEntry* entry = FindModule("5181");
  ASSERT_NE(entry, nullptr);
  // Null means that no area has registered a window, so OpenModule falls back to
  // ModulePlaceholderWindow.
  EXPECT_EQ(FactoryOf(*entry), nullptr);
  RegisterModuleFactory("5181", [](const ModuleEntry&) -> ui::Window* { return new AreaWindow; });
  EXPECT_TRUE(OpenModule("5181"));
  EXPECT_TRUE(OpenModule("2111"));
  // The registration outlasts this test, so it is undone before the ASSERT below, which would
  // leave the function on failure and skip the reset.
  RegisterModuleFactory("5181", nullptr);  // back to the placeholder for the other tests
  EXPECT_EQ(FactoryOf(*entry), nullptr);
  ASSERT_EQ(host_window_.windows.size(), 2u);
  EXPECT_NE(dynamic_cast<AreaWindow*>(host_window_.windows[0].data()), nullptr);
  EXPECT_NE(dynamic_cast<ModulePlaceholderWindow*>(host_window_.windows[1].data()), nullptr)
      << "another entry keeps its placeholder";
  EXPECT_EQ(FactoryOf(*FindModule("about")), FindModule("about")->make) << "an entry's own factory stands";
}

TEST_F(ModuleRegistryTest, ModalModulesSetTheirParametersAndTagFirst) {
  Rights("#0000=1#");
  for (const auto& [code, kind] : {std::pair{"2141", "35"}, std::pair{"2151", "36"}}) {
    SetWindowParam("g_complaintIdParam", "5");
    // The parameters are checked inside the handler, because they must be in place by the time the
    // window is open. The leftover "5" shows that the complaint ID is blanked as well.
    dialogs.ModalWindow(QStringLiteral("返修投诉"), [kind = std::string(kind)](ui::Window& window) {
      EXPECT_EQ(WindowParam("g_complaintKindParam"), kind);
      EXPECT_EQ(WindowParam("g_complaintIdParam"), "");
      window.Close();
    });
    EXPECT_TRUE(OpenModule(code));
  }
  // Three codes share one window and differ only in the mode parameter: 5222 passes 1, 5131 passes
  // 2 and 5161 passes 3.
  for (const auto& [code, mode] : {std::pair{"5222", "1"}, std::pair{"5131", "2"}, std::pair{"5161", "3"}}) {
    dialogs.ModalWindow(QStringLiteral("电器分类"), [mode = std::string(mode)](ui::Window& window) {
      EXPECT_EQ(WindowParam("g_applianceCatalogMode"), mode);
      window.Close();
    });
    EXPECT_TRUE(OpenModule(code));
  }
  SetWindowParam("g_smsRecordParam", "12");
  dialogs.ModalWindow(QStringLiteral("短信收发"), [](ui::Window& window) {
    EXPECT_EQ(ui::Tag(&window), QStringLiteral("新增"));
    EXPECT_EQ(WindowParam("g_smsRecordParam"), "");
    window.Close();
  });
  EXPECT_TRUE(OpenSmsWindow());
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_TRUE(host_window_.tabs.empty());
}

TEST_F(ModuleRegistryTest, AnOwnedWindowOpensOnceAndAnUnknownCodeOpensNothing) {
  Rights("#0000=1#");
  EXPECT_TRUE(OpenModule("4181"));
  // Counted after the first opening, so an equal count later means that the second call made no
  // further window.
  const QWidgetList before = QApplication::topLevelWidgets();
  EXPECT_TRUE(OpenModule("4181"));
  EXPECT_EQ(QApplication::topLevelWidgets().size(), before.size()) << "the stock-take window is raised again";
  // True does not mean that a window opened: an unknown code also gives true, and in these tests
  // false comes only from a missing right.
  EXPECT_TRUE(OpenModule("9999"));
  EXPECT_TRUE(OpenModule("nonsense"));
  EXPECT_EQ(QApplication::topLevelWidgets().size(), before.size());
  // TearDown destroys only windows handed to the host as tabs. The owned stock-take window is not
  // among them, so it is found by its title and destroyed here.
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* window = dynamic_cast<ui::Window*>(widget);
        window && window->windowTitle() == QStringLiteral("库存盘点"))
      window->Destroy();
}

TEST_F(ModuleRegistryTest, DocumentCodesCheckTheirWholeCodeAndHandTheKindToTheRouter) {
  // The expected results fit a code read as 913, a kind and two last digits: 913110 gives kind 1
  // with install 1, 913101 gives kind 1 with install 0, and 9139901 has a kind that is not found.
  Rights("#0000=0#913110=1#9139901=1#913101=0#");
  EXPECT_TRUE(OpenModule("913110"));
  dialogs.Message(ui::kAnswerOk, QStringLiteral("您无权操作此模块"));
  EXPECT_FALSE(OpenModule("913101")) << "913110 does not grant 913101";
  EXPECT_TRUE(OpenModule("9139901")) << "a kind without a row still passes a held right";
  Rights("#0000=0#913101=1#");
  EXPECT_TRUE(OpenModule("913101"));
  ASSERT_EQ(documents_.size(), 3u);
  EXPECT_EQ(documents_[0].kind_id, "1");
  EXPECT_EQ(documents_[0].document_id, "");
  EXPECT_EQ(documents_[0].install, 1);
  EXPECT_EQ(documents_[1].kind_id, "") << "the router reports the missing kind";
  EXPECT_EQ(documents_[1].install, 0);
  EXPECT_EQ(documents_[2].kind_id, "1");
  EXPECT_EQ(documents_[2].install, 0);
}

TEST(ModuleTableTest, MenuWindowsOpenWithoutAModuleCodeAndCodesAreUnique) {
  // The key is the code together with the menu flag, so a menu entry and a module entry may share
  // a code, but two entries of the same sort may not.
  std::set<std::pair<std::string_view, bool>> seen;
  for (const ModuleEntry& entry : ModuleTable()) {
    EXPECT_TRUE(seen.insert({entry.code, entry.menu_only}).second) << entry.code;
    EXPECT_FALSE(entry.caption.empty()) << entry.code;
  }
  // A menu entry is found only when the caller asks for menu entries, so a plain lookup by its
  // caption gives null.
  EXPECT_EQ(FindModule("配件状态管理"), nullptr);
  ASSERT_NE(FindModule("配件状态管理", true), nullptr);
  EXPECT_EQ(FindModule("维修资料管理", true)->way, OpenWay::kOwned);
}

}  // namespace
}  // namespace vz
