// The SMS centre offscreen against the built host and a fresh company database: the boxes and the
// literal search, pages numbered from 1, deleting ticked records with one log row, the title row
// ignored, and the rights of the account settings.
#include "client/messaging/sms_centre_window.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "client/messaging/testing/messaging_window_test.h"
#include "platform/ui/bars.h"
#include "platform/ui/grid.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/tree_view.h"

namespace vz {
namespace {

using ui::kAnswerNo;
using ui::kAnswerOk;
using ui::kAnswerYes;

class SmsCentreWindowTest : public testing_support::MessagingWindowTest {
 protected:
  static ui::Grid& Grid(ui::Window& window) { return *window.Find<ui::Grid>(QStringLiteral("高级表格1")); }
  // Column 2 (the number) of every data row.
  static QStringList Numbers(ui::Window& window) {
    QStringList numbers;
    for (int row = 1; row < Grid(window).RowCount(); ++row) numbers << Grid(window).Text(row, 2);
    return numbers;
  }
  static void SearchFor(ui::Window& window, const QString& term) {
    // A failed assertion here leaves only this helper, not the test that called it; the test would
    // go on with the old list.
    ASSERT_TRUE(ui::Type(&window, QStringLiteral("编辑框2"), term));
    window.Find<ui::ToolBar>(QStringLiteral("工具条_短信列表1"))->Press(0);
  }
  static void Press(ui::Window& window, int button) {
    window.Find<ui::ToolBar>(QStringLiteral("工具条_短信列表"))->Press(button);
  }
  // Records of one test, marked by a word in their texts, oldest first.
  void Seed(const std::string& mark, const std::vector<std::pair<std::string, std::string>>& number_and_box) {
    // The rows go in one at a time in the given order, so later pairs get higher IDs and come
    // first in the list. Status 3 is what the status column later shows as sent successfully.
    for (const auto& [number, box] : number_and_box)
      ASSERT_TRUE(RunSql("insert into dxsj (HM, NR, ZT, SF, ZDRQ, RQ) values ('" + number + "', '" + mark +
                         " 内容', '3', '" + box + "', '2026-12-01 10:00', '2026-12-01 10:01')"));
  }
};

// The mark in the texts keeps other records of the shared table out of the expected lists. With
// three records in boxes 1, 2 and 1, the root gives 3, 2, 1, the first box 3, 1 and the second
// only 2.
TEST_F(SmsCentreWindowTest, TheRootListsEveryRecordNewestFirstAndEachBoxItsOwn) {
  Seed("BOXES", {{"13000000001", "1"}, {"13000000002", "2"}, {"13000000003", "1"}});
  auto* window = Open<SmsCentreWindow>();
  ASSERT_EQ(window->Find<ui::TreeView>(QStringLiteral("树型框1"))->Current(), 0);
  SearchFor(*window, QStringLiteral("BOXES"));
  EXPECT_EQ(Numbers(*window), (QStringList{QStringLiteral("13000000003"), QStringLiteral("13000000002"),
                                           QStringLiteral("13000000001")}));
  EXPECT_EQ(Grid(*window).Text(1, 5), QStringLiteral("发送短信成功"));
  // Choosing a box searches by itself and keeps the typed term; no button is pressed.
  window->Find<ui::TreeView>(QStringLiteral("树型框1"))->SetCurrent(1);
  EXPECT_EQ(Numbers(*window), (QStringList{QStringLiteral("13000000003"), QStringLiteral("13000000001")}));
  window->Find<ui::TreeView>(QStringLiteral("树型框1"))->SetCurrent(2);
  EXPECT_EQ(Numbers(*window), QStringList{QStringLiteral("13000000002")});
  // Making the row current is enough to fill the preview from its text column.
  Grid(*window).SetCurrentCell(1, 2);
  EXPECT_EQ(ui::TextOf(window, QStringLiteral("编辑框1")), QStringLiteral("BOXES 内容"));
}

// Taken as a wildcard, LIT%1 would also find LITx1, and LIT_ would find all three records. One hit
// for each search shows that both characters are escaped.
TEST_F(SmsCentreWindowTest, PercentAndUnderscoreAreSearchedLiterally) {
  Seed("LIT%1", {{"13000000011", "2"}});
  Seed("LITx1", {{"13000000012", "2"}});
  Seed("LIT_2", {{"13000000013", "2"}});
  auto* window = Open<SmsCentreWindow>();
  SearchFor(*window, QStringLiteral("LIT%1"));
  EXPECT_EQ(Numbers(*window), QStringList{QStringLiteral("13000000011")});
  SearchFor(*window, QStringLiteral("LIT_"));
  EXPECT_EQ(Numbers(*window), QStringList{QStringLiteral("13000000013")});
}

TEST_F(SmsCentreWindowTest, EveryPageIsNumberedFromOne) {
  Seed("PAGES", {{"13000000021", "2"}, {"13000000022", "2"}, {"13000000023", "2"}});
  // The size is read again at every search, so setting it before the window opens covers the
  // opening list and the typed search alike. Three records then make a full page of two and a
  // second page of one.
  session_->main_values.list_page_size = 2;
  auto* window = Open<SmsCentreWindow>();
  SearchFor(*window, QStringLiteral("PAGES"));
  EXPECT_EQ(Numbers(*window), (QStringList{QStringLiteral("13000000023"), QStringLiteral("13000000022")}));
  EXPECT_EQ(Grid(*window).Text(2, 1), QStringLiteral("2"));
  auto* footer = window->Find<ui::HypertextBox>(QStringLiteral("简单超文本框1"));
  ASSERT_TRUE(footer->LinkCommands().contains(QStringLiteral("page:2")));
  // Emitting the signal stands in for a click on the footer link. The oldest record arrives alone
  // and is numbered 1 again, not 3.
  emit footer->LinkClicked(QStringLiteral("page:2"));
  EXPECT_EQ(Numbers(*window), QStringList{QStringLiteral("13000000021")});
  EXPECT_EQ(Grid(*window).Text(1, 1), QStringLiteral("1"));
}

TEST_F(SmsCentreWindowTest, TwoTickedRecordsAreDeletedTogetherWithOneLogRowInGridOrder) {
  Seed("DELETE", {{"13000000031", "2"}, {"13000000032", "2"}, {"13000000033", "2"}});
  auto* window = Open<SmsCentreWindow>();
  SearchFor(*window, QStringLiteral("DELETE"));
  // The expected answers are set up before the press, because the boxes open while the press is
  // still being handled. With nothing ticked, the only box is the request to choose something.
  dialogs.Message(kAnswerOk, QStringLiteral("请选择要删除的信息！"));
  Press(*window, SmsCentreWindow::kDelete);

  // Newest first puts 13000000033 in row 1 and 13000000031 in row 3, so the record between them
  // must survive.
  Grid(*window).SetChecked(1, 0, true);
  Grid(*window).SetChecked(3, 0, true);
  dialogs.Message(kAnswerNo, QStringLiteral("删除后不能恢复！！"));
  Press(*window, SmsCentreWindow::kDelete);
  // After the answer no, all three rows are still there. The ticks remain as well, since the next
  // press deletes without ticking again.
  EXPECT_EQ(Numbers(*window).size(), 3);
  dialogs.Message(kAnswerYes, QStringLiteral("确定要删除已选择的信息条目吗？"));
  dialogs.Message(kAnswerOk, QStringLiteral("数据已删除！"));
  Press(*window, SmsCentreWindow::kDelete);
  EXPECT_EQ(Numbers(*window), QStringList{QStringLiteral("13000000032")}) << "searched again";
  EXPECT_EQ(Value("select count(*) as v from dxsj where NR like 'DELETE%'"), "1");
  // Both numbers stand in a single log row, in the order of the grid from top to bottom and not by
  // age.
  EXPECT_EQ(Value("select count(*) as v from czjl where SZ like '%{13000000033,13000000031}%'"), "1");
}

TEST_F(SmsCentreWindowTest, TheTitleRowOpensNothingAndADataRowOpensTheMessage) {
  Seed("OPEN", {{"13000000041", "2"}});
  auto* window = Open<SmsCentreWindow>();
  SearchFor(*window, QStringLiteral("OPEN"));
  // Row 0 is tried both ways, by double click and by the resend menu item. No box may appear,
  // which shows that the row check comes before any opening.
  ASSERT_TRUE(ui::DoubleClickCell(Grid(*window), 0, 2));
  Grid(*window).SetCurrentCell(0, 2);
  ASSERT_TRUE(ui::TriggerMenuItem(window, QStringLiteral("右键"), QStringLiteral("重发")));
  EXPECT_EQ(dialogs.ShownBoxes().size(), 0u);

  // The handler must be in place before the double click, since the modal window holds up the call
  // that opens it. It checks the view mode, the stored text and the disabled send button, then
  // destroys the window so that the call can return.
  dialogs.ModalWindow(QStringLiteral("短信收发"), [](ui::Window& sms) {
    EXPECT_EQ(ui::Tag(&sms), QStringLiteral("查看"));
    EXPECT_EQ(ui::TextOf(&sms, QStringLiteral("编辑框内容")), QStringLiteral("OPEN 内容"));
    EXPECT_FALSE(sms.Find<QWidget>(QStringLiteral("超级按钮发送"))->isEnabled());
    sms.Destroy();
  });
  ASSERT_TRUE(ui::DoubleClickCell(Grid(*window), 1, 2));
}

TEST_F(SmsCentreWindowTest, TheAccountSettingsNeedTheirRight) {
  auto* window = Open<SmsCentreWindow>();
  dialogs.ModalWindow(QStringLiteral("云短信设置"), [](ui::Window& settings) { settings.Destroy(); });
  Press(*window, SmsCentreWindow::kAccount);
  // The staff record is replaced while the window is open, with right 1121 set to 0. The second
  // press must therefore be refused, although the first one opened the settings.
  session_->current_staff.Set("ID", "2");
  session_->current_staff.Set("QX", "#0000=1#1121=0");
  dialogs.Message(kAnswerOk, QStringLiteral("您无权操作此模块！"));
  Press(*window, SmsCentreWindow::kAccount);
}

}  // namespace
}  // namespace vz
