// The help viewer on a real X server (Xvfb), driven by keys and clicks through XTEST as an operator's
// keyboard and mouse drive it: a click into the search box takes its prompt away, typed words and a
// click on "搜 索" list the pages whose title or text holds them, and the prompt comes back when the
// emptied box loses the keyboard.
#include <sqlite3.h>

#include <QLineEdit>
#include <QPointer>
#include <QStringList>

#include <filesystem>

#include "client/admin/help_database.h"
#include "client/admin/help_viewer_window.h"
#include "common/testing/temp_folder.h"
#include "platform/ui/testing/window_test_fixture.h"
#include "platform/ui/testing/x11/x_display.h"
#include "platform/ui/tree_view.h"

namespace vz {
namespace {

using testing_support::XDisplay;

class HelpViewerKeysTest : public ui::WindowTest {
 protected:
  // Before the application exists: it connects to the display it finds at its start.
  static void SetUpTestSuite() { display_ = new XDisplay(); }

  void SetUp() override {
    ASSERT_EQ(display_->problem(), "");
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
  }

  void TearDown() override {
    if (viewer_ && !viewer_->IsFinished()) viewer_->Destroy();
  }

  // A help file of a folder and three pages, one of them found only by its text.
  void WriteHelpFile() {
    const std::filesystem::path file = folder_.path() / "help" / std::string(kHelpFileName);
    std::filesystem::create_directories(file.parent_path());
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    const char* sql =
        "create table nodes (id integer primary key, nodeid integer, parentid integer, type text, pos "
        "integer, "
        "title text, text text, article blob);"
        "insert into nodes (nodeid, parentid, type, pos, title, text) values "
        "(1, 0, '0', 1, 'Getting started', ''), (2, 1, '1', 1, 'Printer setup', 'paper'), "
        "(3, 1, '1', 2, 'Login', 'password'), (4, 1, '1', 3, 'Receipts', 'how to print a receipt');";
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
  }

  static QStringList Titles(HelpViewerWindow& window) {
    auto* tree = window.Find<ui::TreeView>(QStringLiteral("树型框1"));
    QStringList titles;
    for (int i = 0; i < tree->ItemCount(); ++i) titles << tree->Text(i);
    return titles;
  }

  static XDisplay* display_;
  testing_support::TempFolder folder_{"help_keys"};
  QPointer<HelpViewerWindow> viewer_;
};

XDisplay* HelpViewerKeysTest::display_ = nullptr;

TEST_F(HelpViewerKeysTest, TypedWordsAndASearchClickListTheMatchingPages) {
  WriteHelpFile();
  viewer_ = new HelpViewerWindow(folder_.path(), "", std::string(kHelpFileName), "", false);
  viewer_->Show();
  ASSERT_TRUE(XDisplay::Present(*viewer_)) << "the viewer never became active on the display";
  auto* tree = viewer_->Find<ui::TreeView>(QStringLiteral("树型框1"));
  ASSERT_TRUE(XDisplay::WaitUntil([&] { return tree->isEnabled(); })) << "the help file never opened";
  auto* box = viewer_->Find<QLineEdit>(QStringLiteral("编辑框1"));
  QWidget* search = viewer_->Find<QWidget>(QStringLiteral("超级按钮1"));

  display_->Click(box);
  ASSERT_TRUE(box->hasFocus());
  EXPECT_EQ(box->text(), QString()) << "the prompt leaves the box that takes the keyboard";
  display_->Type("print");
  EXPECT_EQ(box->text(), QStringLiteral("print"));
  display_->Click(search);
  EXPECT_EQ(Titles(*viewer_), (QStringList{QStringLiteral("Printer setup"), QStringLiteral("Receipts")}))
      << "by title or by text, the folder left out";

  // The box emptied shows its prompt again once the keyboard goes elsewhere, and loses it on the next
  // click.
  box->clear();
  display_->Click(box);
  display_->Click(tree);
  ASSERT_FALSE(box->hasFocus());
  EXPECT_EQ(box->text().toStdString(), std::string(kHelpSearchPlaceholder));
  display_->Click(box);
  EXPECT_EQ(box->text(), QString());
  display_->Type("pass word");
  display_->Click(search);
  EXPECT_EQ(Titles(*viewer_), QStringList()) << "the words are searched as one text";
  box->clear();
  display_->Click(box);
  display_->Type("password");
  display_->Click(search);
  EXPECT_EQ(Titles(*viewer_), QStringList{QStringLiteral("Login")});
}

}  // namespace
}  // namespace vz
