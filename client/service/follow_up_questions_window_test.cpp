// The follow-up question windows offscreen against the built host and a fresh company database: the
// first point's code and path, the editor's checks, the group path it shows, the refusals to delete,
// and how the tree opens, hides nodes out of use and places new nodes.
#include "client/service/follow_up_questions_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include "client/service/follow_up_questions_controller.h"
#include "client/service/testing/service_window_test.h"
#include "client/shell/question_tree_view.h"
#include "platform/ui/bars.h"
#include "platform/ui/testing/ui_testing.h"

namespace vz {
namespace {

using ui::kAnswerOk;
using ui::kAnswerYes;
using Button = FollowUpQuestionsWindow::Button;

// Shared steps for the tests below. The dialogs a button will raise are queued first and the
// button is pressed afterwards, because the press returns only when the modal windows are done.
class FollowUpQuestionsTest : public testing_support::ServiceWindowTest {
 protected:
  static QuestionTreeView& Tree(ui::Window& window) {
    return *window.Find<QuestionTreeView>(QStringLiteral("超级列表框1"));
  }
  static void Press(ui::Window& window, Button button) {
    window.Find<ui::ToolBar>(QStringLiteral("工具条1"))->Press(button);
  }
  // Finds the first row with that text among the rows now in the tree, so a node inside a closed
  // group gives -1 just like one that does not exist.
  static int Position(QuestionTreeView& tree, const QString& name) {
    for (int i = 0; i < tree.ItemCount(); ++i)
      if (tree.Text(i) == name) return i;
    return -1;
  }
  // Selecting goes through the window's CurrentChanged handler, so it also opens the row's group.
  // The assertion ends only this helper; the calling test goes on.
  static void Select(QuestionTreeView& tree, const QString& name) {
    const int position = Position(tree, name);
    ASSERT_GE(position, 0) << name.toStdString();
    tree.SetCurrent(position);
  }
  // The editor filled in and saved; `expected` is the message it shows.
  void Edit(const QString& code, const QString& name, const QString& amount, const QString& expected,
            QString* shown_path = nullptr, QString* shown_code = nullptr) {
    // Only queues the work: the lambda runs later, inside Press. It copies the strings but writes
    // through the two pointers, so their targets must still exist by then.
    dialogs.ModalWindow(QStringLiteral("回访要点编辑"), [=](ui::Window& editor) {
      if (shown_path) *shown_path = editor.Find<QComboBox>(QStringLiteral("组合框1"))->currentText();
      if (shown_code) *shown_code = editor.Find<QLineEdit>(QStringLiteral("编辑框1"))->text();
      // A null string leaves the box as the editor filled it, while an empty one is typed and
      // clears it.
      if (!code.isNull()) {
        EXPECT_TRUE(ui::Type(&editor, QStringLiteral("编辑框1"), code));
      }
      EXPECT_TRUE(ui::Type(&editor, QStringLiteral("编辑框2"), name));
      if (!amount.isNull()) {
        EXPECT_TRUE(ui::Type(&editor, QStringLiteral("编辑框3"), amount));
      }
      EXPECT_TRUE(ui::Click(&editor, QStringLiteral("按钮保存")));
      // An editor that refused the save is still open and would keep Press from returning.
      if (!editor.IsFinished()) editor.Destroy();
    });
    dialogs.Message(kAnswerOk, expected);
  }
  // Names have to be unique within a test for this to find the right row.
  std::string Id(const std::string& name) {
    return Value("select ID as v from hfxx where MC='" + name + "'");
  }
};

// A suite of its own, because its test needs an empty question table and the other tests insert
// rows.
class NewQuestionTreeTest : public FollowUpQuestionsTest {};

TEST_F(NewQuestionTreeTest, TheFirstPointUnderTheRootGetsTheFirstCodeAndItsOwnPath) {
  FollowUpQuestionsWindow* window = Open<FollowUpQuestionsWindow>();
  ASSERT_EQ(Tree(*window).ItemCount(), 1) << "only the root in a new database";
  QString path, code;
  // The null code keeps the proposed one, so the test sees what NewQuestion supplied reach the
  // table.
  Edit(QString(), QStringLiteral("服务态度好"), QStringLiteral("5"), QStringLiteral(" 保存成功！"), &path,
       &code);
  Press(*window, Button::kAdd);
  // Nothing left pending means that both the editor and its message really appeared. The later
  // tests use the same check.
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(path, QStringLiteral("/"));
  EXPECT_EQ(code, QStringLiteral("V-0001"));
  const std::string id = Id("服务态度好");
  // The path has to end in the ID the database assigned: for ID 12 it is 7.12, no longer the bare
  // group path 7.
  EXPECT_EQ(Value("select nodeid as v from hfxx where ID=" + id), "7." + id);
  EXPECT_EQ(Value("select concat(isgroup, '|', BH, '|', JE, '|', XS) as v from hfxx where ID=" + id),
            "0|V-0001|5|假");
  // The root is listed with an empty text, followed by the child that the refresh after the editor
  // brought in.
  EXPECT_EQ(Items(Tree(*window)), (std::vector<std::string>{"", "服务态度好"}))
      << "the root shows its new child";
}

TEST_F(FollowUpQuestionsTest, TheEditorRefusesAMissingCodeOrNameATakenCodeAndAnAmountThatIsNoNumber) {
  Sql({"insert into hfxx (isgroup, nodeid, BH, MC, JE, XS) values (0, '7.900', 'Q-TAKEN', '已有', 1, '假')"});
  FollowUpQuestionsWindow* window = Open<FollowUpQuestionsWindow>();
  // An amount left null is not typed. The three typed amounts all begin with digits, so a reader
  // that stops at the first odd character would take them for 1, 12 and 1.
  const struct {
    QString code, name, amount, message;
  } cases[] = {
      {QStringLiteral(""), QStringLiteral("名"), QString(), QStringLiteral("请输入编号")},
      {QStringLiteral("Q-NEW"), QStringLiteral(""), QString(), QStringLiteral("请输入名称")},
      {QStringLiteral("Q-TAKEN"), QStringLiteral("名"), QString(), QStringLiteral("编号不能重复，请修改！")},
      // Every reward is computed from the amount: "1,200" is no reward of 1.
      {QStringLiteral("Q-NEW"), QStringLiteral("名"), QStringLiteral("1,200"),
       QStringLiteral("奖惩金额要为数字！")},
      {QStringLiteral("Q-NEW"), QStringLiteral("名"), QStringLiteral("12元"),
       QStringLiteral("奖惩金额要为数字！")},
      {QStringLiteral("Q-NEW"), QStringLiteral("名"), QStringLiteral("1O"),
       QStringLiteral("奖惩金额要为数字！")},
  };
  for (const auto& c : cases) {
    bool stayed_open = false;
    dialogs.ModalWindow(QStringLiteral("回访要点编辑"), [&](ui::Window& editor) {
      EXPECT_TRUE(ui::Type(&editor, QStringLiteral("编辑框1"), c.code));
      EXPECT_TRUE(ui::Type(&editor, QStringLiteral("编辑框2"), c.name));
      if (!c.amount.isNull()) EXPECT_TRUE(ui::Type(&editor, QStringLiteral("编辑框3"), c.amount));
      EXPECT_TRUE(ui::Click(&editor, QStringLiteral("按钮保存")));
      // Noted between the two clicks: after the save, to see whether the refusal kept the editor
      // open, and before the close button ends it.
      stayed_open = !editor.IsFinished();
      EXPECT_TRUE(ui::Click(&editor, QStringLiteral("按钮关闭")));
    });
    dialogs.Message(kAnswerOk, c.message);
    // Each round starts from the root again, so the new node has the same group every time.
    Tree(*window).SetCurrent(0);
    Press(*window, Button::kAdd);
    EXPECT_EQ(dialogs.Pending(), 0) << c.message.toStdString();
    EXPECT_TRUE(stayed_open) << c.message.toStdString();
  }
  // None of the refused rounds may have left a row behind; the name is the one typed in all rounds
  // but the one with an empty name.
  EXPECT_EQ(Value("select count(*) as v from hfxx where MC='名'"), "0");

  // Typed in full width, the amount is stored as the number it reads.
  Tree(*window).SetCurrent(0);
  Edit(QStringLiteral("Q-FULL"), QStringLiteral("全角"), QStringLiteral("－１２．５"),
       QStringLiteral(" 保存成功！"));
  Press(*window, Button::kAdd);
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(Value("select JE as v from hfxx where MC='全角'"), "-12.5");
}

// The code (hfxx.BH, 50) and name (hfxx.MC, 200) typed and then pasted one character longer: each box
// keeps what its column holds, and the save stores them as the boxes show them, with no refusal.
TEST_F(FollowUpQuestionsTest,
       ACodeAndNameTypedOrPastedLongerThanTheirColumnKeepWhatTheColumnHoldsAndAreStored) {
  // The second box uses characters that take three bytes each in UTF-8, so 200 of them are 600
  // bytes. This shows that the limit counts characters and not bytes.
  const struct {
    const char* box;
    int size;
    QChar typed, pasted;
  } cases[] = {
      {"编辑框1", 50, QLatin1Char('Q'), QLatin1Char('R')},
      {"编辑框2", 200, QChar(0x8981), QChar(0x70B9)},
  };
  FollowUpQuestionsWindow* window = Open<FollowUpQuestionsWindow>();
  dialogs.ModalWindow(QStringLiteral("回访要点编辑"), [&](ui::Window& editor) {
    for (const auto& c : cases) {
      const QString name = QString::fromUtf8(c.box);
      auto* box = editor.Find<QLineEdit>(name);
      ASSERT_NE(box, nullptr) << c.box;
      // One character more than the column holds: 51 typed into the code box must leave 50.
      EXPECT_TRUE(ui::Type(&editor, name, QString(c.size + 1, c.typed)));
      EXPECT_EQ(box->text(), QString(c.size, c.typed)) << c.box;
      box->selectAll();
      // With everything selected the text replaces the old content, so the box has room for all
      // but the last character, and that one is dropped.
      box->insert(QString(c.size, c.pasted) + QStringLiteral("尾"));  // as a paste does
      EXPECT_EQ(box->text(), QString(c.size, c.pasted)) << c.box;
    }
    EXPECT_TRUE(ui::Type(&editor, QStringLiteral("编辑框3"), QStringLiteral("1")));
    EXPECT_TRUE(ui::Click(&editor, QStringLiteral("按钮保存")));
    if (!editor.IsFinished()) editor.Destroy();
  });
  dialogs.Message(kAnswerOk, QStringLiteral(" 保存成功！"));
  Tree(*window).SetCurrent(0);
  Press(*window, Button::kAdd);
  EXPECT_EQ(dialogs.Pending(), 0);
  const std::string code(50, 'R');
  // Finding the row by the full 50-character code checks the stored code, and the value found
  // checks all 200 characters of the name.
  EXPECT_EQ(Value("select MC as v from hfxx where BH='" + code + "'"),
            QString(200, QChar(0x70B9)).toStdString());
}

TEST_F(FollowUpQuestionsTest, TheEditorShowsTheGroupPathByName) {
  // Fixed IDs make the paths predictable, since each path has to end in its own row's ID.
  Sql(
      {"insert into hfxx (ID, isgroup, nodeid, BH, MC, XS) values (801, 1, '7.801', 'G801', 'a', '假'), "
       "(802, 1, '7.801.802', 'G802', 'b', '假')"});
  EXPECT_EQ(QuestionPathText("7"), "/");
  // 802 gives the path 7.801.802; the 7 is dropped, and 801 and 802 are looked up as a and b.
  EXPECT_EQ(QuestionPathText(QuestionGroupPath(802)), "/a/b");
  EXPECT_EQ(QuestionGroupPath(0), "7");
}

TEST_F(FollowUpQuestionsTest, GroupsStillHoldingNodesAndUsedPointsAreNotDeleted) {
  // The group 811 holds nothing but 812, which is out of use, so its refusal proves that hidden
  // nodes count too. 813 has an answer row, and 814 has neither a child nor an answer.
  Sql(
      {"insert into hfxx (ID, isgroup, nodeid, BH, MC, XS) values (811, 1, '7.811', 'G811', '满组', '假'), "
       "(812, 0, '7.811.812', 'P812', '停用项', '真'), (813, 0, '7.813', 'P813', '用过', '假'), "
       "(814, 0, '7.814', 'P814', '没用过', '假')",
       "insert into hfmx (DJID, HFID, RQ) values ('99', '813', '2026-01-01')"});
  FollowUpQuestionsWindow* window = Open<FollowUpQuestionsWindow>();
  QuestionTreeView& tree = Tree(*window);
  const struct {
    QString name, message;
  } refused[] = {{QStringLiteral("满组"), QStringLiteral("此项目还有相关信息，不能删除！")},
                 {QStringLiteral("用过"), QStringLiteral("此项目已使用，不能删除！")}};
  for (const auto& c : refused) {
    Select(tree, c.name);
    // Only the refusal is queued and no confirmation, because the checks come before the question.
    dialogs.Message(kAnswerOk, c.message);
    Press(*window, Button::kDelete);
    EXPECT_EQ(dialogs.Pending(), 0) << c.message.toStdString();
    EXPECT_GE(Position(tree, c.name), 0);
  }
  // The rows must still be in the table as well as in the tree.
  EXPECT_EQ(Value("select count(*) as v from hfxx where ID in (811, 813)"), "2");
  Select(tree, QStringLiteral("没用过"));
  dialogs.Message(kAnswerYes, QStringLiteral("确定要删除选中的条目吗？"));
  Press(*window, Button::kDelete);
  EXPECT_EQ(Position(tree, QStringLiteral("没用过")), -1);
  EXPECT_EQ(Value("select count(*) as v from hfxx where ID=814"), "0");
}

TEST_F(FollowUpQuestionsTest, GroupsOpenOnceAndHideNodesOutOfUseUnlessAllAreShown) {
  // Inserted before the window opens, because the root's children are read then. 823 stands before
  // 822 to show that the order comes from the ID, 824 is out of use, and 825 lies one level
  // deeper, under 822.
  Sql(
      {"insert into hfxx (ID, isgroup, nodeid, BH, MC, JE, XS) values (821, 1, '7.821', 'G821', '组一', 0, "
       "'假'), "
       "(823, 0, '7.821.823', 'P823', '乙', -20, '假'), (822, 0, '7.821.822', 'P822', '甲', 5, '假'), "
       "(824, 0, '7.821.824', 'P824', '丙', 1, '真'), (825, 0, '7.821.822.825', 'P825', '深', 1, '假')"});
  FollowUpQuestionsWindow* window = Open<FollowUpQuestionsWindow>();
  QuestionTreeView& tree = Tree(*window);
  Select(tree, QStringLiteral("组一"));
  const int group = Position(tree, QStringLiteral("组一"));
  // The selection has already opened the group, so neither of these calls may add rows.
  tree.ExpandGroup(group);
  const int count = tree.ItemCount();
  tree.ExpandGroup(group);
  EXPECT_EQ(tree.ItemCount(), count) << "a second expansion inserts nothing";
  ASSERT_EQ(tree.Text(group + 1), QStringLiteral("甲")) << "children in ID order";
  EXPECT_EQ(tree.Text(group + 2), QStringLiteral("乙"));
  // Column 1 is the amount; a penalty keeps its minus sign.
  EXPECT_EQ(tree.Text(group + 2, 1), QStringLiteral("-20"));
  EXPECT_EQ(Position(tree, QStringLiteral("丙")), -1) << "out of use";
  EXPECT_EQ(Position(tree, QStringLiteral("深")), -1) << "only direct children";
  // The toggle rebuilds the tree down to the root's children, so the group must be found and
  // selected again and its earlier position is not reused.
  window->Find<QCheckBox>(QStringLiteral("选择框1"))->setChecked(true);
  Select(tree, QStringLiteral("组一"));
  EXPECT_GE(Position(tree, QStringLiteral("丙")), 0) << "显示全部";
  tree.CollapseGroup(Position(tree, QStringLiteral("组一")));
  EXPECT_EQ(Position(tree, QStringLiteral("甲")), -1);
}

TEST_F(FollowUpQuestionsTest, APointsNewSiblingGoesIntoItsGroupAndNoGroupGoesUnderAPoint) {
  Sql(
      {"insert into hfxx (ID, isgroup, nodeid, BH, MC, XS) values (831, 1, '7.831', 'G831', '组二', '假'), "
       "(832, 0, '7.831.832', 'P832', '点二', '假')"});
  FollowUpQuestionsWindow* window = Open<FollowUpQuestionsWindow>();
  QuestionTreeView& tree = Tree(*window);
  // The group has to be selected first: that opens it and brings in the point's row, which the
  // next line needs.
  Select(tree, QStringLiteral("组二"));
  Select(tree, QStringLiteral("点二"));
  // Only the message is queued, because the refusal comes before an editor is opened.
  dialogs.Message(kAnswerOk, QStringLiteral("不能在项目下面增加内容。"));
  Press(*window, Button::kAddGroup);
  EXPECT_EQ(dialogs.Pending(), 0);
  QString path;
  Edit(QStringLiteral("P833"), QStringLiteral("点三"), QStringLiteral("2"), QStringLiteral(" 保存成功！"),
       &path);
  // The point is still selected, so the new one must land beside it: its path starts with 7.831
  // and not with 7.831.832.
  Press(*window, Button::kAdd);
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(path, QStringLiteral("/组二"));
  const std::string id = Id("点三");
  EXPECT_EQ(Value("select nodeid as v from hfxx where ID=" + id), "7.831." + id);
  EXPECT_GE(Position(tree, QStringLiteral("点三")), 0) << "the group is opened again";
}

TEST_F(FollowUpQuestionsTest, ASaveWritesWhatTheOperatorChangedAndKeepsAnotherDesksChangeToTheRest) {
  Sql(
      {"insert into hfxx (ID, isgroup, nodeid, BH, MC, JE, XS, BZ) values "
       "(851, 0, '7.851', 'P851', '旧要点', 3, '假', '原备注')"});
  FollowUpQuestionsWindow* window = Open<FollowUpQuestionsWindow>();
  Select(Tree(*window), QStringLiteral("旧要点"));
  // By the time this runs the editor has loaded its row, so the update below reaches the table but
  // not the boxes.
  dialogs.ModalWindow(QStringLiteral("回访要点编辑"), [this](ui::Window& editor) {
    // Another desk changes the amount and the remark while this editor shows the point.
    Sql({"update hfxx set JE=8, BZ='另一台' where ID=851"});
    EXPECT_TRUE(ui::Type(&editor, QStringLiteral("编辑框2"), QStringLiteral("新要点")));
    EXPECT_TRUE(ui::Click(&editor, QStringLiteral("按钮保存")));
  });
  dialogs.Message(kAnswerOk, QStringLiteral(" 保存成功！"));
  Press(*window, Button::kEdit);
  EXPECT_EQ(dialogs.Pending(), 0);
  // The amount box still says 3, as loaded, so the amount counts as unchanged and the other desk's
  // 8 stays; the remark is kept the same way. Only the name differs from what was loaded, and only
  // it is written.
  EXPECT_EQ(Value("select concat(MC, '|', JE, '|', BZ, '|', BH, '|', XS) as v from hfxx where ID=851"),
            "新要点|8|另一台|P851|假");
  EXPECT_GE(Position(Tree(*window), QStringLiteral("新要点")), 0) << "the tree shows the stored name";
}

}  // namespace
}  // namespace vz
