// The follow-up visit window offscreen against the built host and a fresh company database: what a
// save writes for no tick, ticks that cancel out and ticks that do not, the one tick per run of
// neighbours, the ticks shown again, deletion, and the window's refusals.
#include "client/service/follow_up_visit_window.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include "client/documents/aftersales_saves.h"
#include "client/documents/save_batch.h"
#include "client/documents/unaudit_delete.h"
#include "client/service/follow_up_visit_controller.h"
#include "client/service/testing/service_window_test.h"
#include "client/shell/question_tree_view.h"
#include "client/shell/testing/desk_host.h"
#include "platform/ui/testing/ui_testing.h"

namespace vz {
namespace {

using ui::kAnswerOk;
using ui::kAnswerYes;

class FollowUpVisitTest : public testing_support::ServiceWindowTest {
 protected:
  static void SetUpTestSuite() {
    ServiceWindowTest::SetUpTestSuite();
    // Group 甲 holds +5 and +20 and group 乙 holds -20; 乙's sub-group 丙 holds -5.
    SeedCompanyDatabase({
        "insert into hfxx (ID, isgroup, nodeid, BH, MC, JE, XS) values "
        "(901, 1, '7.901', 'G901', '甲', 0, '假'), (902, 0, '7.901.902', 'P902', '好', 5, '假'), "
        "(903, 0, '7.901.903', 'P903', '很好', 20, '假'), (904, 1, '7.904', 'G904', '乙', 0, '假'), "
        "(905, 0, '7.904.905', 'P905', '差', -20, '假'), (906, 1, '7.904.906', 'G906', '丙', 0, '假'), "
        "(907, 0, '7.904.906.907', 'P907', '慢', -5, '假')",
        "insert into ygsj (ID, BH, MC, CZY, XS) values (951, 'Y951', '回访员', '真', '假')",
    });
  }

  // A completed order with two technicians, and one unrelated reward of another kind.
  std::string NewOrder(int id) {
    const std::string order = std::to_string(id);
    Sql({"insert into wxsj (ID, KID, BH, KHXM, WGRQ, HFSJ, HFRY, HFXS, BFHR, HFSM, HFJG) values (" + order +
             ", '1', 'WX" + order + "', '客户', '2026-01-02 10:00', '', '', '', '', '', '')",
         "insert into wxyg (DJID, YGID) values ('" + order + "', '31'), ('" + order + "', '32')",
         "insert into ygjlcf (DJID, YGID, TYPE, JE, WXID) values ('" + order + "', '31', '1', 50, " + order +
             ")"});
    return order;
  }

  FollowUpWindow* OpenVisit(const std::string& order) {
    SetWindowParam(kFollowUpOrderParam, order);
    return Open<FollowUpWindow>();
  }

  static QuestionTreeView& Tree(ui::Window& window) {
    return *window.Find<QuestionTreeView>(QStringLiteral("超级列表框员工"));
  }
  static int Position(QuestionTreeView& tree, const char* name) {
    for (int i = 0; i < tree.ItemCount(); ++i)
      if (tree.Text(i) == QString::fromUtf8(name)) return i;
    return -1;
  }
  // Opens the groups on the way, as the operator clicks them.
  static void OpenGroup(QuestionTreeView& tree, const char* name) {
    const int position = Position(tree, name);
    ASSERT_GE(position, 0) << name;
    tree.SetCurrent(position);
  }
  // Ticks as the operator does, through the item's box.
  static void Tick(QuestionTreeView& tree, const char* name) {
    const int position = Position(tree, name);
    ASSERT_GE(position, 0) << name;
    tree.topLevelItem(position)->setCheckState(0, Qt::Checked);
  }
  void SaveWith(ui::Window& window, const QString& result,
                const QString& message = QStringLiteral("数据已保存")) {
    auto* box = window.Find<QComboBox>(QStringLiteral("回访结果组合框1"));
    box->setCurrentText(result);
    dialogs.Message(kAnswerOk, message);
    ASSERT_TRUE(ui::Click(&window, QStringLiteral("保存按钮1")));
    dialogs.ExpectAllAsked();
  }
  std::string Rewards(const std::string& order) {
    return Value(
        "select group_concat(concat(YGID + 0, ':', format(JE, 2)) order by YGID) as v from ygjlcf where "
        "DJID='" +
        order + "' and TYPE='4'");
  }
};

TEST_F(FollowUpVisitTest, WithoutTicksOnlyTheVisitFieldsAreWrittenAsTyped) {
  const std::string order = NewOrder(9101);
  QPointer<FollowUpWindow> window = OpenVisit(order);
  EXPECT_EQ(WindowParam(kFollowUpOrderParam), "") << "the parameter is emptied once read";
  EXPECT_EQ(window->Find<QPushButton>(QStringLiteral("保存按钮1"))->text(), QStringLiteral("保存"));
  ASSERT_TRUE(ui::Type(window, QStringLiteral("回访时间编辑框"), QStringLiteral("2026-01-05 09:30")));
  window->Find<QComboBox>(QStringLiteral("回访人员组合框"))->setCurrentText(QStringLiteral("回访员"));
  ASSERT_TRUE(ui::Type(window, QStringLiteral("被回访人编辑框"), QStringLiteral("王'先生")));
  SaveWith(*window, QStringLiteral("基本满意"));
  EXPECT_TRUE(!window || window->IsFinished());
  EXPECT_EQ(Value("select concat(HFSJ, '|', HFRY, '|', BFHR, '|', HFJG) as v from wxsj where ID=" + order),
            "2026-01-05 09:30|回访员|王'先生|基本满意")
      << "a result typed outside the list is saved as typed";
  EXPECT_EQ(Value("select count(*) as v from hfmx where DJID='" + order + "'"), "0");
  EXPECT_EQ(Rewards(order), "NULL");
}

// Each visit field typed and then pasted one character longer than its column: the box keeps what the
// column holds, and the save stores it as the box shows it, with no refusal.
TEST_F(FollowUpVisitTest, FieldsTypedOrPastedLongerThanTheirColumnKeepWhatTheColumnHoldsAndAreStored) {
  struct Case {
    const char* box;
    const char* column;
    int size;
    QChar typed;
    QChar pasted;
  };
  const Case cases[] = {
      {"回访人员组合框", "HFRY", 25, QChar(0x4EBA), QChar(0x5458)},
      {"回访形式组合框", "HFXS", 25, QChar(0x5F62), QChar(0x5F0F)},
      {"被回访人编辑框", "BFHR", 25, QChar(0x88AB), QChar(0x8BBF)},
      {"回访结果组合框1", "HFJG", 50, QChar(0x7ED3), QChar(0x679C)},
      {"回访说明编辑框", "HFSM", 150, QChar(0x8BF4), QChar(0x660E)},
  };
  const std::string order = NewOrder(9105);
  QPointer<FollowUpWindow> window = OpenVisit(order);
  for (const Case& c : cases) {
    const QString name = QString::fromUtf8(c.box);
    QWidget* widget = window->Find<QWidget>(name);
    ASSERT_NE(widget, nullptr) << c.box;
    auto* combo = qobject_cast<QComboBox*>(widget);
    auto* line = combo ? combo->lineEdit() : qobject_cast<QLineEdit*>(widget);
    ASSERT_NE(line, nullptr) << c.box;
    ASSERT_TRUE(ui::Type(window, name, QString(c.size + 1, c.typed)));
    EXPECT_EQ(line->text(), QString(c.size, c.typed)) << c.box;
    line->selectAll();
    line->insert(QString(c.size, c.pasted) + QStringLiteral("尾"));  // as a paste does
    EXPECT_EQ(line->text(), QString(c.size, c.pasted)) << c.box;
  }
  ASSERT_TRUE(ui::Type(window, QStringLiteral("回访时间编辑框"), QStringLiteral("2026-01-05 09:30")));
  dialogs.Message(kAnswerOk, QStringLiteral("数据已保存"));
  ASSERT_TRUE(ui::Click(window, QStringLiteral("保存按钮1")));
  EXPECT_EQ(dialogs.Pending(), 0);
  for (const Case& c : cases)
    EXPECT_EQ(Value(std::string("select ") + c.column + " as v from wxsj where ID=" + order),
              QString(c.size, c.pasted).toStdString())
        << c.column;
}

TEST_F(FollowUpVisitTest, TickedPointsGiveEachTechnicianTheirSumAndAZeroSumGivesNone) {
  const struct {
    std::vector<const char*> ticks;
    std::string answers;
    std::string rewards;
  } cases[] = {
      {{"好", "差"}, "902,905", "31:-15.00,32:-15.00"},
      {{"很好", "差"}, "903,905", "NULL"},
      {{"甲", "好"}, "902", "31:5.00,32:5.00"},  // a ticked group is ignored
  };
  int id = 9110;
  for (const auto& c : cases) {
    const std::string order = NewOrder(++id);
    FollowUpWindow* window = OpenVisit(order);
    QuestionTreeView& tree = Tree(*window);
    OpenGroup(tree, "甲");
    OpenGroup(tree, "乙");
    for (const char* tick : c.ticks) Tick(tree, tick);
    SaveWith(*window, QStringLiteral("满意"));
    EXPECT_EQ(Value("select group_concat(HFID order by HFID) as v from hfmx where DJID='" + order + "'"),
              c.answers);
    EXPECT_EQ(Rewards(order), c.rewards) << c.answers;
    EXPECT_EQ(Value("select count(*) as v from ygjlcf where DJID='" + order + "' and TYPE='1'"), "1");
  }
}

TEST_F(FollowUpVisitTest, OneTickPerRunOfNeighboursAndReopeningTicksEveryLevel) {
  const std::string order = NewOrder(9120);
  FollowUpWindow* window = OpenVisit(order);
  QuestionTreeView& tree = Tree(*window);
  OpenGroup(tree, "甲");
  Tick(tree, "好");
  Tick(tree, "很好");
  EXPECT_FALSE(tree.IsChecked(Position(tree, "好"))) << "its neighbour's tick is cleared";
  OpenGroup(tree, "乙");
  OpenGroup(tree, "丙");
  Tick(tree, "慢");
  EXPECT_TRUE(tree.IsChecked(Position(tree, "很好"))) << "another group's tick stays";
  SaveWith(*window, QStringLiteral("满意"));

  FollowUpWindow* again = OpenVisit(order);
  QuestionTreeView& shown = Tree(*again);
  EXPECT_EQ(again->Find<QPushButton>(QStringLiteral("保存按钮1"))->text(), QStringLiteral("删除"));
  OpenGroup(shown, "甲");
  OpenGroup(shown, "乙");
  OpenGroup(shown, "丙");
  EXPECT_TRUE(shown.IsChecked(Position(shown, "很好")));
  EXPECT_TRUE(shown.IsChecked(Position(shown, "慢"))) << "a deeper level is ticked too";
  EXPECT_FALSE(shown.IsChecked(Position(shown, "好")));

  FollowUpWindow* other = OpenVisit(NewOrder(9121));
  OpenGroup(Tree(*other), "甲");
  EXPECT_FALSE(Tree(*other).IsChecked(Position(Tree(*other), "很好"))) << "no ticks carried over";
}

TEST_F(FollowUpVisitTest, DeletingKeepsTheVisitFieldsAndRemovesOnlyAnswersAndFollowUpRewards) {
  const std::string order = NewOrder(9130);
  FollowUpWindow* window = OpenVisit(order);
  ASSERT_TRUE(ui::Type(window, QStringLiteral("回访说明编辑框"), QStringLiteral("说明")));
  OpenGroup(Tree(*window), "甲");
  Tick(Tree(*window), "好");
  SaveWith(*window, QStringLiteral("满意"));
  ASSERT_EQ(Rewards(order), "31:5.00,32:5.00");

  QPointer<FollowUpWindow> again = OpenVisit(order);
  dialogs.Message(kAnswerYes, QStringLiteral("确认要删除回访信息吗？"));
  ASSERT_TRUE(ui::Click(again, QStringLiteral("保存按钮1")));
  EXPECT_TRUE(!again || again->IsFinished());
  EXPECT_EQ(Value("select concat(HFJG, '|', HFSM) as v from wxsj where ID=" + order), "|说明");
  EXPECT_EQ(Value("select count(*) as v from hfmx where DJID='" + order + "'"), "0");
  EXPECT_EQ(Rewards(order), "NULL");
  EXPECT_EQ(Value("select count(*) as v from ygjlcf where DJID='" + order + "'"), "1") << "other kinds stay";

  FollowUpWindow* fresh = OpenVisit(order);
  EXPECT_EQ(fresh->Find<QPushButton>(QStringLiteral("保存按钮1"))->text(), QStringLiteral("保存"));
  EXPECT_EQ(fresh->Find<QLineEdit>(QStringLiteral("回访说明编辑框"))->text(), QStringLiteral("说明"));
}

// The visit time takes typing by the desk's date rule: digits overwrite the shown time in place, typed
// separators step over, letters and Backspace change nothing; a double-click writes now.
TEST_F(FollowUpVisitTest, TheVisitTimeIsTypedOverInPlaceAndADoubleClickWritesNow) {
  FollowUpWindow* window = OpenVisit(NewOrder(9131));
  auto* box = window->Find<QLineEdit>(QStringLiteral("回访时间编辑框"));
  ASSERT_EQ(box->text().size(), 16) << box->text().toStdString();
  box->setCursorPosition(0);
  for (const QChar key : QStringLiteral("2026-01-05 09x30")) ui::PressKey(box, key.unicode(), key);
  EXPECT_EQ(box->text(), QStringLiteral("2026-01-05 09:30"));
  box->setCursorPosition(16);
  ui::PressKey(box, Qt::Key_Backspace);
  EXPECT_EQ(box->text(), QStringLiteral("2026-01-05 09:30"));
  ui::DoubleClickAt(box, QPoint(5, 5));
  EXPECT_NE(box->text(), QStringLiteral("2026-01-05 09:30"));
  EXPECT_EQ(box->text().size(), 16);
}

TEST_F(FollowUpVisitTest, RefusalsKeepTheWindowOpenWithItsInput) {
  const std::string order = NewOrder(9140);
  FollowUpWindow* window = OpenVisit(order);
  SaveWith(*window, QString(), QStringLiteral("请选择回访结果！"));
  ASSERT_TRUE(ui::Type(window, QStringLiteral("回访时间编辑框"), QStringLiteral("0000-00-00 00:00")));
  SaveWith(*window, QStringLiteral("满意"), QStringLiteral("回访日期不正确，请修改！"));
  EXPECT_FALSE(window->IsFinished());
  EXPECT_EQ(window->Find<QComboBox>(QStringLiteral("回访结果组合框1"))->currentText(),
            QStringLiteral("满意"));
  EXPECT_EQ(Value("select HFJG as v from wxsj where ID=" + order), "");

  for (const char* param : {"", "0", "abc"}) {
    SetWindowParam(kFollowUpOrderParam, param);
    dialogs.Message(kAnswerOk, QStringLiteral("传递ID错误"));
    QPointer<FollowUpWindow> refused = Open<FollowUpWindow>();
    EXPECT_EQ(dialogs.Pending(), 0) << param;
    EXPECT_TRUE(!refused || refused->IsFinished()) << param;
  }
}

// Another desk deletes the order (from the document query) while its visit is open here: the save is
// refused and stores no answers or rewards under the missing number; the window keeps the input.
TEST_F(FollowUpVisitTest, AnOrderDeletedAtAnotherDeskMeanwhileRefusesTheSaveAndStoresNothing) {
  const std::string order = NewOrder(9145);
  FollowUpWindow* window = OpenVisit(order);
  QuestionTreeView& tree = Tree(*window);
  OpenGroup(tree, "甲");
  Tick(tree, "好");
  testing_support::DeskFolder other_folder("other");
  const std::unique_ptr<DeskSession> other = testing_support::LogInSecondDesk(other_folder, *host_);
  ASSERT_NE(other, nullptr);
  DocumentService their_documents(other->data_client());
  std::vector<std::string> statements;
  ASSERT_EQ(DeleteDocument(their_documents, order, statements), "");

  SaveWith(*window, QStringLiteral("满意"),
           QString::fromUtf8(kRecordGoneText.data(), kRecordGoneText.size()));
  EXPECT_FALSE(window->IsFinished());
  EXPECT_EQ(window->Find<QComboBox>(QStringLiteral("回访结果组合框1"))->currentText(),
            QStringLiteral("满意"));
  EXPECT_EQ(Value("select count(*) as v from wxsj where ID=" + order), "0") << "not stored again";
  EXPECT_EQ(Value("select count(*) as v from hfmx where DJID='" + order + "'"), "0");
  EXPECT_EQ(Rewards(order), "NULL");
  other->data_client().Disconnect();
}

// Two desks record the visit of one order: the later save is refused, stores nothing and leaves the
// other desk's visit, answers and rewards; a removal of a visit another desk changed meanwhile is
// refused the same way.
TEST_F(FollowUpVisitTest, AVisitAnotherDeskRecordedOrChangedMeanwhileIsNotWrittenOver) {
  const std::string order = NewOrder(9147);
  FollowUpWindow* here = OpenVisit(order);
  OpenGroup(Tree(*here), "甲");
  Tick(Tree(*here), "很好");
  // The other desk records its visit first (as its save stores it).
  Sql({"update wxsj set HFJG='不满意', HFSM='他处' where ID=" + order,
       "insert into hfmx (DJID, HFID, RQ) values ('" + order + "', '905', '2026-01-03')"});
  const QString moved = QString::fromUtf8(kVisitMovedText.data(), kVisitMovedText.size());
  SaveWith(*here, QStringLiteral("满意"), moved);
  EXPECT_FALSE(here->IsFinished());
  EXPECT_EQ(Value("select concat(HFJG, '|', HFSM) as v from wxsj where ID=" + order), "不满意|他处");
  EXPECT_EQ(Value("select group_concat(HFID) as v from hfmx where DJID='" + order + "'"), "905");
  EXPECT_EQ(Rewards(order), "NULL");
  here->Close();

  // Opened again it shows the stored visit; another desk changes its result before the removal.
  QPointer<FollowUpWindow> again = OpenVisit(order);
  Sql({"update wxsj set HFJG='一般' where ID=" + order});
  dialogs.Message(kAnswerYes, QStringLiteral("确认要删除回访信息吗？"));
  dialogs.Message(kAnswerOk, moved);
  ASSERT_TRUE(ui::Click(again, QStringLiteral("保存按钮1")));
  EXPECT_EQ(dialogs.Pending(), 0);
  ASSERT_TRUE(again && !again->IsFinished());
  EXPECT_EQ(Value("select concat(HFJG, '|', count(hfmx.ID)) as v from wxsj left join hfmx on hfmx.DJID = "
                  "wxsj.ID where wxsj.ID=" +
                  order),
            "一般|1");
  again->Close();

  // The removal of the visit as stored goes through, and a new visit saves.
  again = OpenVisit(order);
  dialogs.Message(kAnswerYes, QStringLiteral("确认要删除回访信息吗？"));
  ASSERT_TRUE(ui::Click(again, QStringLiteral("保存按钮1")));
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(Value("select count(*) as v from hfmx where DJID='" + order + "'"), "0");
  FollowUpWindow* fresh = OpenVisit(order);
  OpenGroup(Tree(*fresh), "甲");
  Tick(Tree(*fresh), "很好");
  SaveWith(*fresh, QStringLiteral("满意"));
  EXPECT_EQ(Rewards(order), "31:20.00,32:20.00");
}

// Another desk saves, deletes or changes the order's visit, or only its follow-up rewards, while it is
// open here: this desk's save or delete is refused with the message and stores nothing; what the other
// desk stored stays.
TEST_F(FollowUpVisitTest, AVisitAnotherDeskChangedMeanwhileRefusesTheSaveOrTheDeleteAndStoresNothing) {
  const QString moved = QString::fromUtf8(kVisitMovedText.data(), kVisitMovedText.size());
  struct Case {
    const char* what;
    bool stored_visit;  // the window shows a saved visit: its button deletes
    std::vector<std::string> other;
  } cases[] = {
      {"a visit saved at another desk",
       false,
       {"update wxsj set HFJG='不满意', HFRY='别人' where ID=@",
        "insert into ygjlcf (DJID, YGID, TYPE, JE, WXID) values ('@', '31', '4', -20, @)"}},
      {"the visit deleted at another desk",
       true,
       {"update wxsj set HFJG='' where ID=@", "delete from ygjlcf where DJID='@' and TYPE='4'",
        "delete from hfmx where DJID='@'"}},
      {"the visit saved again at another desk",
       true,
       {"update wxsj set HFJG='不满意' where ID=@", "update ygjlcf set JE=99 where DJID='@' and TYPE='4'"}},
      // The visit itself untouched: only the rewards the save or removal would replace moved on.
      {"a follow-up reward entered at another desk",
       false,
       {"insert into ygjlcf (DJID, YGID, TYPE, JE, WXID, BZ) values ('@', '31', '4', 8, @, '手工')"}},
      {"a follow-up reward changed at another desk",
       true,
       {"update ygjlcf set JE=7 where DJID='@' and TYPE='4' and YGID='31'"}},
  };
  int id = 9160;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string order = NewOrder(++id);
    if (c.stored_visit) {
      FollowUpWindow* first = OpenVisit(order);
      OpenGroup(Tree(*first), "甲");
      Tick(Tree(*first), "好");
      SaveWith(*first, QStringLiteral("满意"));
      ASSERT_EQ(Rewards(order), "31:5.00,32:5.00") << c.what;
    }
    QPointer<FollowUpWindow> window = OpenVisit(order);
    std::vector<std::string> other;
    for (std::string statement : c.other) {
      for (std::size_t at = statement.find('@'); at != std::string::npos; at = statement.find('@'))
        statement.replace(at, 1, order);
      other.push_back(statement);
    }
    Sql(other);
    const std::string visit = "select concat(HFJG, '|', HFRY) as v from wxsj where ID=" + order;
    const std::string answers = "select count(*) as v from hfmx where DJID='" + order + "'";
    const std::string stored_visit = Value(visit);
    const std::string stored_answers = Value(answers);
    const std::string stored_rewards = Rewards(order);
    if (c.stored_visit) {
      dialogs.Message(kAnswerYes, QStringLiteral("确认要删除回访信息吗？")).Message(kAnswerOk, moved);
      ASSERT_TRUE(ui::Click(window, QStringLiteral("保存按钮1")));
    } else {
      OpenGroup(Tree(*window), "甲");
      Tick(Tree(*window), "很好");
      SaveWith(*window, QStringLiteral("满意"), moved);
    }
    dialogs.ExpectAllAsked();
    EXPECT_TRUE(window && !window->IsFinished()) << c.what;
    EXPECT_EQ(Value(visit), stored_visit) << c.what;
    EXPECT_EQ(Value(answers), stored_answers) << c.what;
    EXPECT_EQ(Rewards(order), stored_rewards) << c.what;
    if (window) window->Destroy();

    // Opened again, it shows what is stored and its save or removal goes through; a reward entered
    // by hand stays and its technician gets no second one.
    window = OpenVisit(order);
    if (window->Find<QPushButton>(QStringLiteral("保存按钮1"))->text() == QStringLiteral("删除")) {
      dialogs.Message(kAnswerYes, QStringLiteral("确认要删除回访信息吗？"));
      ASSERT_TRUE(ui::Click(window, QStringLiteral("保存按钮1")));
      EXPECT_EQ(dialogs.Pending(), 0) << c.what;
      EXPECT_EQ(Rewards(order), "NULL") << c.what;
    } else {
      OpenGroup(Tree(*window), "甲");
      Tick(Tree(*window), "很好");
      SaveWith(*window, QStringLiteral("满意"));
      if (std::string(c.what).starts_with("a follow-up reward entered"))
        EXPECT_EQ(Rewards(order), "31:8.00,32:20.00");
    }
    EXPECT_TRUE(!window || window->IsFinished()) << c.what;
  }
}

TEST_F(FollowUpVisitTest, TheMenuEntryOpensTheVisitOfTheOrderItNames) {
  const std::string order = NewOrder(9150);
  Sql({"update wxsj set HFJG='满意', HFSM='已访' where ID=" + order});
  SetWindowParam(kFollowUpOrderParam, order);
  QString notes, caption;
  dialogs.ModalWindow(QStringLiteral("信息回访"), [&](ui::Window& window) {
    notes = window.Find<QLineEdit>(QStringLiteral("回访说明编辑框"))->text();
    caption = window.Find<QPushButton>(QStringLiteral("保存按钮1"))->text();
    EXPECT_TRUE(ui::Click(&window, QStringLiteral("取消按钮2")));
  });
  EXPECT_TRUE(OpenMenuWindow(kFollowUpItem));
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(notes, QStringLiteral("已访"));
  EXPECT_EQ(caption, QStringLiteral("删除"));
}

}  // namespace
}  // namespace vz
