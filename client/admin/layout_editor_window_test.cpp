// The layout editor opened through the module table against the built host: a round trip in each mode
// (the toolbar, a base-data column set, a new template with its name, a template by its ID), where the
// edited layout is what the editor shows when it is opened again, and its refusals.
#include "client/admin/layout_editor_window.h"

#include <QPushButton>

#include <memory>
#include <vector>

#include "client/admin/admin_windows.h"
#include "client/admin/layout_editor_controller.h"
#include "client/documents/table_gateway.h"
#include "client/shell/module_registry.h"
#include "client/shell/testing/desk_host.h"
#include "common/testing/refused_numbers.h"
#include "platform/ui/grid.h"
#include "platform/ui/testing/window_test_fixture.h"
#include "server/mysql/mysql_connection.h"

namespace vz {
namespace {

using ui::kAnswerOk;

// Runs the real window against the host's database. Replies to input boxes and messages are queued
// in dialogs before the click that raises them, because the click does not return until they are
// answered. Cells are addressed by column number: 1 reference caption, 2 caption, 3 shown mark, 4
// width, 5 key.
class LayoutEditorWindowTest : public testing_support::DeskHostTest<ui::WindowTest> {
 protected:
  void SetUp() override {
    if (!SetUpAsAdministrator()) return;
    RegisterAdminWindows();
    MysqlConnection db;
    ASSERT_TRUE(host_->Connect(db));
    // Without stored rows each test starts from the default layouts, whatever an earlier test
    // saved.
    ASSERT_TRUE(db.Execute("delete from sysinfo where BH in ('toolbar', 'khsj', 'rp_templet_setting')"));
  }

  // Opens the editor for the key and mode as its callers do; answers g_layoutEditorKey afterwards.
  std::string Edit(const std::string& key, const std::string& mode,
                   std::function<void(ui::Window&, ui::Grid&)> script) {
    // The parameters must be set before the window opens, since OnCreate reads them.
    SetWindowParam(kLayoutKeyParam, key);
    SetWindowParam(kLayoutModeParam, mode);
    // The script is queued first, as it has to run while the window is open. It must end by
    // closing the window, through a save or 取消.
    dialogs.ModalWindow(QStringLiteral("调整"), [script](ui::Window& window) {
      script(window, *window.Find<ui::Grid>(QStringLiteral("高级表格1")));
    });
    EXPECT_TRUE(OpenMenuWindow(kLayoutEditorItem));
    // Holds the stored row's ID after a save, or the key passed in when the script cancelled.
    return WindowParam(kLayoutKeyParam);
  }
  // Row 0 is the title row, so a found entry has a row above 0 and -1 means it is not offered.
  static int RowOf(ui::Grid& grid, const QString& key) {
    for (int r = 1; r < grid.RowCount(); ++r)
      if (grid.Text(r, 5) == key) return r;
    return -1;
  }
};

TEST_F(LayoutEditorWindowTest, AnEmptyKeyIsRefusedAndTheWindowCloses) {
  // "ok" is turned down by the controller's Load just as an empty key is.
  SetWindowParam(kLayoutKeyParam, "ok");
  SetWindowParam(kLayoutModeParam, "");
  // This script fails the test if the window gets as far as running modally.
  dialogs.ModalWindow(QStringLiteral("调整"), [](ui::Window&) { ADD_FAILURE() << "the window stayed open"; });
  dialogs.Message(kAnswerOk, QStringLiteral("模板标志为空，数据获取失败！"));
  EXPECT_TRUE(OpenMenuWindow(kLayoutEditorItem));
  EXPECT_EQ(dialogs.Pending(), 0);
  // A refused opening leaves the caller's key untouched.
  EXPECT_EQ(WindowParam(kLayoutKeyParam), "ok");
}

TEST_F(LayoutEditorWindowTest, TheToolbarRoundTripShowsTheSwitchedAndMovedEntriesNextTime) {
  const std::string id = Edit("toolbar", "", [&](ui::Window& window, ui::Grid& grid) {
    // Toolbar entries cannot be renamed, so the button is disabled for this key.
    EXPECT_FALSE(window.Find<QPushButton>(QStringLiteral("超级按钮_修改名称"))->isEnabled());
    EXPECT_FALSE(window.Find<QPushButton>(QStringLiteral("超级按钮模板"))->isVisible());
    const int row = RowOf(grid, QStringLiteral("c1141"));  // width 0: switched on it gets 80
    ASSERT_GT(row, 0);
    EXPECT_EQ(grid.Text(row, 3), QString());
    // The buttons act on the current row, so a cell of the entry is clicked first.
    ASSERT_TRUE(ClickCell(grid, row, 2));
    ASSERT_TRUE(Click(&window, QStringLiteral("超级按钮_切换")));
    EXPECT_EQ(grid.Text(row, 3), QStringLiteral("√"));
    EXPECT_EQ(grid.Text(row, 4), QStringLiteral("80"));
    ASSERT_TRUE(Click(&window, QStringLiteral("超级按钮_向上")));
    // One step up takes c1141 from row 2 to row 1, ahead of c1121.
    EXPECT_EQ(grid.Text(1, 5), QStringLiteral("c1141"));
    // No cell is clicked again: the current row has to follow the moved entry for the width to
    // land on c1141, which the second opening confirms.
    dialogs.Input(QStringLiteral("120"));
    ASSERT_TRUE(Click(&window, QStringLiteral("超级按钮_修改列宽")));
    ASSERT_TRUE(Click(&window, QStringLiteral("超级按钮_确定")));
  });
  ASSERT_GT(std::stoll(id), 0);
  Edit("toolbar", "", [&](ui::Window& window, ui::Grid& grid) {
    EXPECT_EQ(grid.Text(1, 5), QStringLiteral("c1141"));
    EXPECT_EQ(grid.Text(1, 3), QStringLiteral("√"));
    EXPECT_EQ(grid.Text(1, 4), QStringLiteral("120"));
    EXPECT_EQ(grid.Text(2, 5), QStringLiteral("c1121"));
    ASSERT_TRUE(Click(&window, QStringLiteral("超级按钮_取消")));
  });
  EXPECT_EQ(WindowParam(kLayoutKeyParam), "toolbar");  // nothing saved
}

TEST_F(LayoutEditorWindowTest, ABaseDataColumnSetIsRenamedAndClearedBackToItsDefault) {
  const std::string id = Edit("khsj", "basis", [&](ui::Window& window, ui::Grid& grid) {
    ASSERT_GT(grid.RowCount(), 2);
    // For base data the reference column starts out equal to the caption; for the toolbar it is
    // empty.
    EXPECT_EQ(grid.Text(1, 1), grid.Text(1, 2));
    ASSERT_TRUE(ClickCell(grid, 1, 2));
    // The apostrophe checks that a caption survives being written into the SQL text and read back.
    dialogs.Input(QStringLiteral("客户'名称"));
    ASSERT_TRUE(Click(&window, QStringLiteral("超级按钮_修改名称")));
    ASSERT_TRUE(Click(&window, QStringLiteral("超级按钮_确定")));
  });
  ASSERT_GT(std::stoll(id), 0);
  QString original;
  Edit("khsj", "basis", [&](ui::Window& window, ui::Grid& grid) {
    EXPECT_EQ(grid.Text(1, 2), QStringLiteral("客户'名称"));
    // The reference column keeps the default caption even though a renamed one is stored, so it
    // gives the value to expect after clearing.
    original = grid.Text(1, 1);
    // The question shows the layout's text, so the renamed caption must appear in it.
    dialogs.Message(ui::kAnswerYes, QStringLiteral("客户'名称"));
    ASSERT_TRUE(Click(&window, QStringLiteral("超级按钮清除")));
    // Clearing does not close the window, so the script has to.
    ASSERT_TRUE(Click(&window, QStringLiteral("超级按钮_取消")));
  });
  Edit("khsj", "basis", [&](ui::Window& window, ui::Grid& grid) {
    // The row still exists with an empty text, and that makes the editor offer the default again.
    EXPECT_EQ(grid.Text(1, 2), original);
    ASSERT_TRUE(Click(&window, QStringLiteral("超级按钮_取消")));
  });
}

TEST_F(LayoutEditorWindowTest, ANewTemplateAsksItsNameAndOpensByItsIdWithTheEdit) {
  Edit("rp_templet_setting", "lpzadd", [&](ui::Window& window, ui::Grid&) {
    // No value stands for a cancelled box: the save is dropped without a message and the window
    // stays open.
    dialogs.Input(std::nullopt, QStringLiteral("请输入..."));
    ASSERT_TRUE(Click(&window, QStringLiteral("超级按钮_确定")));
    EXPECT_FALSE(window.IsFinished());
    // Spaces alone count as no name, which brings the message queued next.
    dialogs.Input(QStringLiteral("   "));
    dialogs.Message(kAnswerOk, QStringLiteral("您没有输入名称！"));
    ASSERT_TRUE(Click(&window, QStringLiteral("超级按钮_确定")));
    dialogs.Input(QStringLiteral("月度模板"));
    ASSERT_TRUE(Click(&window, QStringLiteral("超级按钮_确定")));
  });
  const std::string id = WindowParam(kLayoutKeyParam);
  ASSERT_GT(std::stoll(id), 0);
  // OnDestroy emptied the name, so the next template does not inherit it.
  EXPECT_EQ(WindowParam(kLayoutNameParam), "");
  // For an existing template the mode carries its row ID, while the key stays rp_templet_setting.
  Edit("rp_templet_setting", id, [&](ui::Window& window, ui::Grid& grid) {
    ASSERT_TRUE(ClickCell(grid, 1, 2));
    // Row 1 starts out shown, so this switches it off; the third opening finds its mark gone.
    ASSERT_TRUE(Click(&window, QStringLiteral("超级按钮_切换")));
    ASSERT_TRUE(Click(&window, QStringLiteral("超级按钮_确定")));  // no name asked: the row exists
  });
  // The same ID shows that the row was updated and no second template was inserted.
  EXPECT_EQ(WindowParam(kLayoutKeyParam), id);
  Edit("rp_templet_setting", id, [&](ui::Window& window, ui::Grid& grid) {
    EXPECT_EQ(grid.Text(1, 3), QString());
    ASSERT_TRUE(Click(&window, QStringLiteral("超级按钮_取消")));
  });
  MysqlConnection db;
  ASSERT_TRUE(host_->Connect(db));
  const std::optional<MysqlResult> found = db.Query("select MC from sysinfo where ID=" + id);
  ASSERT_TRUE(found && found->rows.size() == 1);
  // The second save ran with an empty name parameter and still left the stored name alone.
  EXPECT_EQ(found->rows[0][0].value_or(""), "月度模板");
}

// Two desks on one stored layout: entries each changed alone are both kept; an entry both changed
// refuses the later save naming it, and a clearing after the other desk's save is refused; nothing of a
// refused save is stored.
TEST_F(LayoutEditorWindowTest, AnEntryBothDesksChangedRefusesTheLaterSaveNamingIt) {
  testing_support::DeskFolder other_folder("other");
  const std::unique_ptr<DeskSession> other = testing_support::LogInSecondDesk(other_folder, *host_);
  ASSERT_NE(other, nullptr);
  // The second desk needs a gateway on its own connection; the window uses the one of the first
  // session.
  TableGateway their_gateway(other->data_client());
  // The other desk's editor: the stored layout loaded, one entry renamed, saved.
  const auto their_rename = [&](const QString& key, const std::string& caption) {
    // A new controller on each call loads what is stored at that moment, so this desk's own save
    // is not the outdated one.
    LayoutEditorController theirs(other->data_service(), their_gateway, other->layouts());
    ASSERT_TRUE(theirs.Load("khsj", "basis"));
    std::vector<LayoutEditorRow> rows = theirs.rows();
    for (LayoutEditorRow& row : rows)
      if (row.key == key.toStdString()) row.caption = caption;
    std::string text, saved_id;
    ASSERT_EQ(theirs.BuildText(rows, "", text), "");
    ASSERT_EQ(theirs.Save(text, "", saved_id), "");
  };
  const auto rename = [&](ui::Window& window, ui::Grid& grid, int row, const QString& caption) {
    ASSERT_TRUE(ClickCell(grid, row, 2));
    dialogs.Input(caption);
    ASSERT_TRUE(Click(&window, QStringLiteral("超级按钮_修改名称")));
  };
  // Answers a word instead of asserting, because a gtest ASSERT cannot be used in a function that
  // returns a value.
  const auto stored = [] {
    MysqlConnection db;
    if (!host_->Connect(db)) return std::string("no connection");
    const auto found = db.Query("select SZ from sysinfo where BH = 'khsj'");
    return found && !found->rows.empty() ? found->rows[0][0].value_or("") : std::string("none");
  };
  const auto has = [&](const char* text) { return stored().find(text) != std::string::npos; };
  QString first, second, second_caption;
  // The first save creates the stored row that both desks then load and change.
  Edit("khsj", "basis", [&](ui::Window& window, ui::Grid& grid) {
    first = grid.Text(1, 5);
    second = grid.Text(2, 5);
    second_caption = grid.Text(2, 2);
    rename(window, grid, 1, QStringLiteral("本台一"));
    ASSERT_TRUE(Click(&window, QStringLiteral("超级按钮_确定")));
  });
  Edit("khsj", "basis", [&](ui::Window& window, ui::Grid& grid) {
    // Saved after this window has loaded, so the window now works from an outdated copy. The
    // entries differ, so both changes must be kept.
    their_rename(second, "别台二");
    rename(window, grid, 1, QStringLiteral("本台再一"));
    ASSERT_TRUE(Click(&window, QStringLiteral("超级按钮_确定")));
    EXPECT_TRUE(window.IsFinished());
  });
  EXPECT_TRUE(has("本台再一"));
  EXPECT_TRUE(has("别台二")) << "the other desk's entry stays";

  Edit("khsj", "basis", [&](ui::Window& window, ui::Grid& grid) {
    // Now both desks change the same entry after the window loaded it.
    their_rename(first, "别台一");
    rename(window, grid, 1, QStringLiteral("本台三"));
    // The message names the entry by the caption this window loaded, neither the newly typed 本台三
    // nor the other desk's 别台一.
    dialogs.Message(kAnswerOk, QStringLiteral("布局【本台再一】已被他人更改，不能保存！"));
    ASSERT_TRUE(Click(&window, QStringLiteral("超级按钮_确定")));
    // A refusal leaves the window open with its edits.
    EXPECT_FALSE(window.IsFinished());
    their_rename(second, "别台再二");
    // Two messages in a row: the question answered with Yes, then the refusal, because the row no
    // longer holds what this window loaded.
    dialogs.Message(ui::kAnswerYes).Message(kAnswerOk, QStringLiteral("此布局已被他人更改，不能保存！"));
    ASSERT_TRUE(Click(&window, QStringLiteral("超级按钮清除")));
    EXPECT_EQ(dialogs.Pending(), 0);
    ASSERT_TRUE(Click(&window, QStringLiteral("超级按钮_取消")));
  });
  // The other desk's two later captions are stored, and the refused one is not.
  EXPECT_TRUE(has("别台一"));
  EXPECT_TRUE(has("别台再二"));
  EXPECT_FALSE(has("本台三"));
  other->data_client().Disconnect();
}

// A column width is read as a whole number: one typed that is no whole number is refused at 确定 naming
// its row and nothing is stored; read, the layout is stored with it.
TEST_F(LayoutEditorWindowTest, AWidthThatIsNoWholeNumberIsRefusedAndNothingIsStored) {
  // Counts rows rather than reading the text: SetUp removed the toolbar row, so "0" proves that no
  // refused save inserted one.
  const auto stored = [] {
    MysqlConnection db;
    if (!host_->Connect(db)) return std::string("no connection");
    const auto found = db.Query("select count(*) as n from sysinfo where BH = 'toolbar'");
    return found && !found->rows.empty() ? found->Get(0, "n").value_or("") : std::string("none");
  };
  const std::string id = Edit("toolbar", "", [&](ui::Window& window, ui::Grid& grid) {
    const int row = RowOf(grid, QStringLiteral("c1141"));
    ASSERT_GT(row, 0);
    ASSERT_TRUE(ClickCell(grid, row, 2));
    // A hidden entry is stored with width 0 whatever its text says, so c1141 is switched on to
    // make the typed width matter.
    ASSERT_TRUE(Click(&window, QStringLiteral("超级按钮_切换")));
    std::vector<const char*> refused(testing_support::kRefusedNumberTexts.begin(),
                                     testing_support::kRefusedNumberTexts.end());
    // Both begin with digits, so reading just the leading number would let them through: "1O0" has
    // a letter O in the middle, and "80.5" is a fraction.
    refused.push_back("1O0");
    refused.push_back("80.5");
    for (const char* typed : refused) {
      dialogs.Input(QString::fromUtf8(typed));
      ASSERT_TRUE(Click(&window, QStringLiteral("超级按钮_修改列宽")));
      // The row in the message is the grid row, as the titles take row 0 and the first entry is
      // row 1.
      dialogs.Message(kAnswerOk, QString::fromStdString("第" + std::to_string(row) + "行：列宽要为数字！"));
      ASSERT_TRUE(Click(&window, QStringLiteral("超级按钮_确定")));
      EXPECT_EQ(dialogs.Pending(), 0) << typed;
      const bool finished = window.IsFinished();
      EXPECT_EQ(stored(), "0") << typed;
      // A save that went through closed the window: the script ends before it touches it again.
      ASSERT_FALSE(finished) << typed;
    }
    // The same window, after all its refusals, still saves once the width is a whole number.
    dialogs.Input(QStringLiteral("100"));
    ASSERT_TRUE(Click(&window, QStringLiteral("超级按钮_修改列宽")));
    ASSERT_TRUE(Click(&window, QStringLiteral("超级按钮_确定")));
  });
  ASSERT_GT(std::stoll(id), 0);
  Edit("toolbar", "", [&](ui::Window& window, ui::Grid& grid) {
    const int row = RowOf(grid, QStringLiteral("c1141"));
    ASSERT_GT(row, 0);
    // Read back from the stored layout, not from the window that typed it.
    EXPECT_EQ(grid.Text(row, 4), QStringLiteral("100"));
    ASSERT_TRUE(Click(&window, QStringLiteral("超级按钮_取消")));
  });
}

}  // namespace
}  // namespace vz
