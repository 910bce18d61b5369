// The commission schemes offscreen against the built host and a fresh company database: the key pads
// and token tree, what each aid inserts, the server check, saving under a new or the current name,
// and deleting only what no staff record uses.
#include "client/staff/commission_scheme_window.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>

#include "client/documents/table_gateway.h"
#include "client/shell/desk_session.h"
#include "client/shell/testing/desk_host.h"
#include "client/staff/commission_scheme_controller.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/testing/window_test_fixture.h"
#include "platform/ui/tree_view.h"

namespace vz {
namespace {

using ui::kAnswerNo;
using ui::kAnswerOk;
using ui::kAnswerYes;

// The database is seeded once for the suite, while the window is built anew for each test. Rows
// that one test saves therefore stay for the next, which is why the tests that change or delete
// schemes work on names or IDs of their own.
class CommissionSchemeWindowTest : public testing_support::DeskHostTest<ui::WindowTest> {
 protected:
  static void SetUpTestSuite() {
    DeskHostTest::SetUpTestSuite();
    // A host that reported a problem gets no seed rows; the inserts need a running host.
    if (!host_->problem().empty()) return;
    // The rows are chosen for what they must trigger. 9503 has another BH, so the scheme list must
    // leave it out. Staff record 951 points at 9502 through TCID, which blocks its deletion. 9504,
    // 9505 and 9507 are kept for the test with two desks. The remaining inserts put one
    // recognisable leaf under a token tree group.
    SeedCompanyDatabase({
        "insert into tcgs (ID, BH, MC, GSMX) values (9501, 'commission_formula', 'A方案', "
        "'<人员类别:维修员>*<收费金额>*0.1'), "
        "(9502, 'commission_formula', 'B在用', '<人员类别:维修员>*<直提金额>*15'), (9503, 'other', "
        "'不是方案', '1')",
        "insert into tcgs (ID, BH, MC, GSMX) values (9504, 'commission_formula', 'C方案', "
        "'<人员类别:维修员>*1'), (9505, 'commission_formula', 'D方案', '<人员类别:维修员>*1'), "
        "(9507, 'commission_formula', 'E方案', '<人员类别:维修员>*1')",
        "insert into ygsj (ID, BH, MC, XS, TCID) values (951, 'T1', '用B的人', '假', '9502')",
        "insert into dqlb (MC) values ('测试冰柜')",
        "insert into dqpp (MC) values ('测试品牌')",
        "insert into jcxx (LBBM, MC) values ('2020', '测试安装'), ('2015', '测试来源'), ('3046', "
        "'测试自一'), "
        "('3047', '测试自二')",
    });
  }

  // When the administrator set-up fails, the method stops before the window exists and the three
  // pointers stay null. The editor and the list are looked up by object name and belong to the
  // window, so they must not be used after it is destroyed.
  void SetUp() override {
    if (!SetUpAsAdministrator()) return;
    window_ = new CommissionSchemeWindow();
    window_->Show();
    editor_ = window_->Find<QLineEdit>(QStringLiteral("编辑框1"));
    schemes_ = window_->Find<QComboBox>(QStringLiteral("组合框4"));
  }
  // The window goes before the base class tears down the session it works with. The null test
  // covers a SetUp that stopped early.
  void TearDown() override {
    if (window_) window_->Destroy();
    DeskHostTest::TearDown();
  }

  // A name that is not in the list gives index -1, which clears the selection. Choosing the scheme
  // that is already current emits no index change in Qt, so it cannot serve to reload a formula.
  void Select(const char* name) { schemes_->setCurrentIndex(schemes_->findText(QString::fromUtf8(name))); }
  // The statement must name its column v. Values come back as text, so counts are compared with
  // "1" or "0".
  static std::string Value(const std::string& sql) {
    return Session().data_service().SelectRows(sql).GetItem(1).Get("v");
  }
  // setText drops the selection and moves the caret to the end, so a token inserted at the caret
  // right afterwards is appended.
  void Type(const char* text) { editor_->setText(QString::fromUtf8(text)); }

  CommissionSchemeWindow* window_ = nullptr;
  QLineEdit* editor_ = nullptr;
  QComboBox* schemes_ = nullptr;
};

// Expected positions are computed from the model buttons' real sizes instead of fixed pixels, so
// the test holds when fonts or styles change those sizes.
TEST_F(CommissionSchemeWindowTest, OpensWithKeyPadsTokenTreeAndTheFirstScheme) {
  const int side = window_->Find<QPushButton>(QStringLiteral("超级按钮1"))->height();
  const auto& calculator = window_->CalculatorKeys();
  const QString captions = QStringLiteral("789/(456*)123->0.←+<");
  ASSERT_EQ(calculator.size(), 20u);
  const int pad_width = window_->Find<QWidget>(QStringLiteral("画板计算器"))->width();
  // Keys start at 4 with a pitch of side + 4, and the last one in a row must end at least 2 pixels
  // before the pad's edge. With side 30 and a pad 172 wide this gives 170 / 34 = 5 per row, so key
  // 7 sits in column 2 of row 1, at x 72 and y 38.
  const int per_row = (pad_width - 4 + 4 - 2) / (side + 4);
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(calculator[std::size_t(i)]->text(), captions.mid(i, 1));
    EXPECT_EQ(calculator[std::size_t(i)]->geometry(),
              QRect(4 + (i % per_row) * (side + 4), 4 + (i / per_row) * (side + 4), side,
                    window_->Find<QPushButton>(QStringLiteral("超级按钮2"))->height()))
        << i;
  }
  const auto& amounts = window_->AmountKeys();
  const QRect model = window_->Find<QPushButton>(QStringLiteral("超级按钮1"))->geometry();
  const QStringList amount_captions = {QStringLiteral("收费金额"), QStringLiteral("检查费"),
                                       QStringLiteral("材料费"),   QStringLiteral("利润"),
                                       QStringLiteral("维修定额"), QStringLiteral("直提金额"),
                                       QStringLiteral("服务费用"), QStringLiteral("服务提成")};
  ASSERT_EQ(amounts.size(), 8u);
  // QRect::bottom() is top + height - 1, so adding 11 leaves a gap of 10 pixels under the model
  // button, the same gap as between the rows.
  for (int i = 0, x = 12, y = model.bottom() + 11; i < 8; ++i, x += model.width() + 4) {
    // A key wraps when its right edge plus 2 would pass 400. With a width of 90 the keys start at
    // 12, 106, 200 and 294; a fifth at 388 would reach 480 and moves to the next row. Widths from
    // 75 to 93 give the four per row checked below.
    if (x + model.width() + 2 > 400) {
      x = 12;
      y += model.height() + 10;
    }
    EXPECT_EQ(amounts[std::size_t(i)]->text(), amount_captions[i]);
    EXPECT_EQ(amounts[std::size_t(i)]->geometry(), QRect(x, y, model.width(), model.height())) << i;
  }
  EXPECT_EQ(amounts[4]->y(), amounts[0]->y() + model.height() + 10) << "two rows of four under 400 px";

  auto* tree = window_->Find<ui::TreeView>(QStringLiteral("树型框1"));
  QStringList groups;
  QString group;
  QStringList seeded;
  // The tree is read as a flat list in which a bold item opens a group and the items after it
  // belong to that group. Leaves without the seeded prefix are passed over, so other rows in the
  // database do not matter, except under 保修, whose content is checked whole.
  for (int i = 0; i < tree->ItemCount(); ++i) {
    if (tree->topLevelItem(i)->font(0).bold()) {
      group = tree->Text(i);
      groups << group;
    } else if (tree->Text(i).startsWith(QStringLiteral("测试")) || group == QStringLiteral("保修")) {
      seeded << group + ":" + tree->Text(i);
    }
  }
  // The order of the groups is part of the check. The LBBM codes must lead to their groups: 2020
  // to 单据类型, 2015 to 信息来源, 3046 to 自定义1 and 3047 to 自定义2.
  EXPECT_EQ(groups.join(' ').toStdString(), "保修 类别 品牌 单据类型 信息来源 自定义1 自定义2");
  EXPECT_EQ(seeded.join(' ').toStdString(),
            "保修:保内 保修:过保 保修:待查 保修:合约 类别:测试冰柜 品牌:测试品牌 单据类型:测试安装 "
            "信息来源:测试来源 自定义1:测试自一 自定义2:测试自二");

  EXPECT_EQ(schemes_->currentText(), QStringLiteral("A方案"));
  EXPECT_EQ(schemes_->findText(QStringLiteral("不是方案")), -1);
  EXPECT_EQ(editor_->text(), QStringLiteral("<人员类别:维修员>*<收费金额>*0.1"));
  Select("B在用");
  EXPECT_EQ(editor_->text(), QStringLiteral("<人员类别:维修员>*<直提金额>*15"));
}

TEST_F(CommissionSchemeWindowTest, EachAidInsertsItsToken) {
  auto* tree = window_->Find<ui::TreeView>(QStringLiteral("树型框1"));
  int root = -1, leaf = -1;
  for (int i = 0; i < tree->ItemCount(); ++i) {
    if (tree->Text(i) == QStringLiteral("保修")) root = i;
    if (tree->Text(i) == QStringLiteral("保内")) leaf = i;
  }
  Type("a*b");
  editor_->setSelection(2, 1);  // "b" selected: the leaf replaces it
  window_->OnTreeItemActivated(leaf);
  EXPECT_EQ(editor_->text(), QStringLiteral("a*<保内>"));
  window_->OnTreeItemActivated(root);
  EXPECT_EQ(editor_->text(), QStringLiteral("a*<保内>")) << "a group inserts nothing";

  Type("");
  window_->OnAmountKey(QStringLiteral("收费金额"));
  window_->OnCalculatorKey(QStringLiteral("*"));
  // Zero, a negative number and a blank are turned down without a message, so only the prompt is
  // queued. Answers have to be queued before the call that opens the dialogs.
  for (const char* typed : {"0", "-5", " "}) {
    dialogs.Input(QString::fromUtf8(typed), QStringLiteral("请输入维修定额标准额"));
    window_->OnAmountKey(QStringLiteral("维修定额"));
  }
  // What is no number is refused naming the field, not dropped in silence.
  for (const char* typed : {"abc", "5000 or 1", "5,000", "1O"}) {
    dialogs.Input(QString::fromUtf8(typed), QStringLiteral("请输入维修定额标准额"))
        .Message(ui::kAnswerOk, QStringLiteral("维修定额要为数字！"));
    window_->OnAmountKey(QStringLiteral("维修定额"));
    // Nothing left pending proves that the refusal message really appeared.
    EXPECT_EQ(dialogs.Pending(), 0) << typed;
  }
  // A prompt left without an answer inserts nothing and brings no message.
  dialogs.Input(std::nullopt);
  window_->OnAmountKey(QStringLiteral("维修定额"));
  EXPECT_EQ(editor_->text(), QStringLiteral("<收费金额>*")) << "only a number above 0 makes a quota";
  // Full-width digits are accepted and stored as plain ones, so ５０００ becomes 5000 in the token.
  dialogs.Input(QStringLiteral("５０００"));
  window_->OnAmountKey(QStringLiteral("维修定额"));
  EXPECT_EQ(editor_->text(), QStringLiteral("<收费金额>*<维修定额*5000>"));

  editor_->setCursorPosition(0);
  auto* collaborators = window_->Find<QComboBox>(QStringLiteral("组合框_协作人员"));
  // Qt emits activated for a user's choice and not for setCurrentIndex, so the signal is sent by
  // hand. The index counts from 0, which makes position 1 the token for 2 collaborators.
  emit collaborators->activated(1);
  auto* classes = window_->Find<QComboBox>(QStringLiteral("组合框_人员类别"));
  emit classes->activated(1);
  EXPECT_EQ(editor_->text(), QStringLiteral("<协作人员:2><收费金额>*<维修定额*5000><人员类别:受理员_维修>"))
      << "collaborators at the caret, the staff class at the end";

  Type("12");
  // With the caret between 1 and 2, the key removes the character before the caret and leaves "2".
  // On an empty editor it must do nothing.
  editor_->setCursorPosition(1);
  window_->OnCalculatorKey(QStringLiteral("←"));
  EXPECT_EQ(editor_->text(), QStringLiteral("2"));
  Type("");
  window_->OnCalculatorKey(QStringLiteral("←"));
  EXPECT_EQ(editor_->text(), QString());
}

TEST_F(CommissionSchemeWindowTest, CheckEvaluatesWithEveryTokenCountedOne) {
  window_->OnHelpClicked();
  auto* balloon = window_->Find<ui::BalloonTip>(QStringLiteral("气球提示框1"));
  const QStringList links = balloon->Box()->LinkCommands();
  ASSERT_EQ(links.size(), 3);
  // The editor still holds the first scheme's formula here, so the exact match below shows that a
  // help link replaces the text instead of adding to it.
  window_->OnHelpLink(links[0]);
  EXPECT_EQ(editor_->text(), QStringLiteral("(<保内>+<过保>)*<人员类别:维修员>*<协作人员:1>*<收费金额>*0.2"));
  dialogs.Message(kAnswerOk, QStringLiteral("您的公式检测正常：1.2"));
  window_->OnCheckClicked();

  // A missing operator is found between two tokens, between a number and a token, and where a
  // stray < follows a number. The last formula is well formed but names no staff class, which has
  // its own message.
  const struct {
    const char* formula;
    const char* message;
  } refusals[] = {
      {"<人员类别:维修员><收费金额>", "公式错误\r\n\r\n 缺少运算符！"},
      {"<人员类别:维修员>*2<收费金额>", "公式错误\r\n\r\n 缺少运算符！"},
      {"<人员类别:维修员>*3<2", "公式错误\r\n\r\n 缺少运算符！"},
      {"<收费金额>*0.1", "还没有选择人员类别，请选择 人员类别"},
  };
  for (const auto& r : refusals) {
    Type(r.formula);
    dialogs.Message(kAnswerOk, QString::fromUtf8(r.message));
    window_->OnCheckClicked();
  }
  // Two operators in a row get past the missing operator test and fail in the evaluation. Two
  // messages follow, and the wording is checked for the second alone.
  Type("<人员类别:维修员>*/2");
  dialogs.Message(kAnswerOk).Message(kAnswerOk, QStringLiteral("公式错误\r\n\r\n 不能正常运算！"));
  window_->OnCheckClicked();
}

TEST_F(CommissionSchemeWindowTest, SaveAsStoresTheNormalisedFormulaUnderANewName) {
  // Blanks are removed and the full-width brackets and plus sign become plain ones before the
  // formula is stored, as the value read back shows.
  Type(" <人员类别:维修员> * （<收费金额>+1）*0.1 ");
  dialogs.Input(QStringLiteral("S1")).Message(kAnswerOk, QStringLiteral(" 保存成功！ "));
  window_->OnSaveClicked(true);
  EXPECT_EQ(Value("select GSMX as v from tcgs where MC='S1'"), "<人员类别:维修员>*(<收费金额>+1)*0.1");
  // The scheme list depends on this BH; a row with another one, such as 9503, would not appear in
  // it.
  EXPECT_EQ(Value("select BH as v from tcgs where MC='S1'"), "commission_formula");
  EXPECT_NE(schemes_->findText(QStringLiteral("S1")), -1) << "the list is refilled";

  // The message quotes the name as typed, yet the blanks around it do not make it a different name
  // from S1.
  dialogs.Input(QStringLiteral(" S1 ")).Message(kAnswerOk, QStringLiteral("\" S1 \" 公式名称已存在！"));
  window_->OnSaveClicked(true);
  dialogs.Input(QStringLiteral("  ")).Message(kAnswerOk, QStringLiteral("公式名称不能空！"));
  window_->OnSaveClicked(true);
  dialogs.Input(std::nullopt);
  window_->OnSaveClicked(true);
  dialogs.Input(QStringLiteral("O'Brien＆")).Message(kAnswerOk, QStringLiteral(" 保存成功！ "));
  window_->OnSaveClicked(true);
  // Escaped twice, the stored name would contain two quotes, and this pattern would count 0.
  EXPECT_EQ(Value("select count(*) as v from tcgs where MC like 'O''Brien%'"), "1")
      << "the name is escaped once";

  // No staff class: either answer saves nothing.
  Type("<收费金额>*0.1");
  dialogs.Message(kAnswerNo, QStringLiteral("还没有设置人员类别，是否继续？"));
  window_->OnSaveClicked(true);
  // Answering yes only moves on to the staff class refusal. No name prompt is queued, so the
  // refusal must come before the name is asked for.
  dialogs.Message(kAnswerYes, QStringLiteral("还没有设置人员类别，是否继续？"))
      .Message(kAnswerOk, QStringLiteral("还没有选择人员类别，请选择 人员类别"));
  window_->OnSaveClicked(true);
  // A blank formula is refused first, without the staff class question.
  Type("  ");
  dialogs.Message(kAnswerOk, QStringLiteral("还没有设置公式信息！"));
  window_->OnSaveClicked(false);
  EXPECT_EQ(Value("select count(*) as v from tcgs where GSMX='<收费金额>*0.1'"), "0");
}

TEST_F(CommissionSchemeWindowTest, SaveUpdatesTheSelectedScheme) {
  dialogs.Input(QStringLiteral("改前")).Message(kAnswerOk);
  Type("<人员类别:维修员>*1");
  window_->OnSaveClicked(true);
  // Saving under a new name leaves the list at its old position, so the new scheme must be
  // selected before a plain save can update it.
  Select("改前");
  Type("<人员类别:维修员>*2");
  dialogs.Message(kAnswerOk, QStringLiteral(" 保存成功！ "));
  window_->OnSaveClicked(false);
  EXPECT_EQ(Value("select GSMX as v from tcgs where MC='改前'"), "<人员类别:维修员>*2");
  EXPECT_EQ(schemes_->currentText(), QStringLiteral("改前")) << "the selected position is kept";
}

TEST_F(CommissionSchemeWindowTest, ASaveWritesWhatTheOperatorChangedAndKeepsAnotherDesksChangeToTheRest) {
  // Both rows start with the formula *1. For 9504 the operator types *3 while the other desk
  // changes name and mark, so all three changes survive. For 9505 the operator changes nothing, so
  // the other desk's *7 must not be overwritten by the *1 still shown.
  struct Case {
    const char* id;
    const char* name;
    const char* typed;  // nullptr: saved as loaded
    const char* stored;
  } cases[] = {{"9504", "C方案", "<人员类别:维修员>*3", "C改名|<人员类别:维修员>*3|另一台"},
               {"9505", "D方案", nullptr, "D改名|<人员类别:维修员>*7|另一台"}};
  // Both desks change the formula: the later save is refused, stores nothing and keeps the other's.
  {
    // The scheme must be loaded before the other desk's update; loaded afterwards, it would
    // already show *8 and there would be no conflict. Here *1 was read, *8 is stored and *4 is
    // typed.
    Select("E方案");
    SeedCompanyDatabase({"update tcgs set GSMX='<人员类别:维修员>*8' where ID=9507"});
    Type("<人员类别:维修员>*4");
    dialogs.Message(kAnswerOk, QString::fromUtf8(kRecordChangedText.data(), kRecordChangedText.size()));
    window_->OnSaveClicked(false);
    EXPECT_EQ(dialogs.Pending(), 0);
    EXPECT_EQ(Value("select GSMX as v from tcgs where ID=9507"), "<人员类别:维修员>*8");
  }
  for (const Case& c : cases) {
    Select(c.name);
    // Another desk renames the scheme, marks it and, for the second, stores another formula while
    // this window shows it.
    SeedCompanyDatabase({"update tcgs set MC=concat(left(MC, 1), '改名'), S1='另一台'" +
                         std::string(c.typed ? "" : ", GSMX='<人员类别:维修员>*7'") + " where ID=" + c.id});
    if (c.typed) Type(c.typed);
    dialogs.Message(kAnswerOk, QStringLiteral(" 保存成功！ "));
    window_->OnSaveClicked(false);
    EXPECT_EQ(dialogs.Pending(), 0);
    // The row is read by ID because its name has changed meanwhile.
    EXPECT_EQ(Value("select concat(MC, '|', GSMX, '|', S1) as v from tcgs where ID=" + std::string(c.id)),
              c.stored);
    // Cutting the expected text at its last bar drops the mark, which the window does not show,
    // and leaves name and formula, such as C改名 with *3.
    EXPECT_EQ(schemes_->currentText().toStdString() + "|" + editor_->text().toStdString(),
              std::string(c.stored).substr(0, std::string(c.stored).rfind('|')))
        << "the window shows the stored scheme";
  }
}

TEST_F(CommissionSchemeWindowTest, DeleteOnlyWhatNoStaffRecordUses) {
  // Staff record 951 uses this scheme, so the refusal comes without a confirmation question.
  Select("B在用");
  dialogs.Message(kAnswerOk, QStringLiteral("此提成公式还有员工在使用，不能删除！"));
  window_->OnDeleteClicked();
  EXPECT_EQ(Value("select count(*) as v from tcgs where ID=9502"), "1");

  // A scheme made just for this test is deleted, so the seeded ones stay for the others.
  dialogs.Input(QStringLiteral("要删的")).Message(kAnswerOk);
  Type("<人员类别:维修员>*3");
  window_->OnSaveClicked(true);
  Select("要删的");
  // Answering no must leave the row in place, so the same selection can be deleted in the next
  // step.
  dialogs.Message(kAnswerNo, QStringLiteral("确认删除 要删的 吗？"));
  window_->OnDeleteClicked();
  EXPECT_EQ(Value("select count(*) as v from tcgs where MC='要删的'"), "1");
  dialogs.Message(kAnswerYes).Message(kAnswerOk, QStringLiteral("删除成功！"));
  window_->OnDeleteClicked();
  EXPECT_EQ(Value("select count(*) as v from tcgs where MC='要删的'"), "0");
  EXPECT_EQ(schemes_->findText(QStringLiteral("要删的")), -1);
}

}  // namespace
}  // namespace vz
