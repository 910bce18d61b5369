// Rewards and penalties offscreen against the built host and a fresh company database: several staff
// picked at once and saved one manual entry each in one go, rows left out, refused amounts, the list's
// date range to 23:59, system entries kept from deleting and editing, and an edit keeping its order.
#include "client/staff/reward_penalty_windows.h"

#include <optional>

#include <QApplication>
#include <QPointer>

#include "client/documents/save_batch.h"
#include "client/shell/desk_session.h"
#include "client/shell/picker_controller.h"
#include "client/shell/testing/desk_host.h"
#include "client/shell/testing/key_stops.h"
#include "client/staff/reward_penalty_controller.h"
#include "platform/ui/bars.h"
#include "platform/ui/controls.h"
#include "platform/ui/grid.h"
#include "platform/ui/testing/window_test_fixture.h"

namespace vz {
namespace {

using ui::kAnswerOk;
using ui::kAnswerYes;

class RewardPenaltyWindowsTest : public testing_support::DeskHostTest<ui::WindowTest> {
 protected:
  static void SetUpTestSuite() {
    DeskHostTest::SetUpTestSuite();
    if (!host_->problem().empty()) return;
    SeedCompanyDatabase({
        "insert into ygsj (ID, BH, MC, XS, QXZID) values (761, 'R1', '奖甲', '假', '真'), "
        "(762, 'R2', '奖乙', '假', '真'), (763, 'R3', '奖丙', '假', '假')",
        "insert into wxsj (ID, BH, KHXM, DJLX, YGID) values (7701, 'WX-7701', '王先生', '维修', '761')",
        "insert into ygjlcf (ID, DJID, RQ, YGID, TYPE, JE, BZ, WXID) values "
        "(7801, '', '2023-03-05 10:00', '762', '1', 20, '手工', 7701), "
        "(7802, '9', '2023-03-06 11:00', '761', '2', -40, '投诉', 7701), "
        "(7803, '', '2023-03-31 23:59:00', '761', '1', 5, '月末', 0), "
        "(7804, '', '2023-03-31 23:59:30', '761', '1', 6, '过界', 0)",
    });
  }
  void SetUp() override { SetUpAsAdministrator(); }
  void TearDown() override {
    if (editor_ && !editor_->IsFinished()) editor_->Destroy();
    if (list_ && !list_->IsFinished()) list_->Destroy();
    DeskHostTest::TearDown();
  }

  std::string Value(const std::string& sql, const char* column) {
    return session_->data_client().SelectFirst(sql).Get(column);
  }
  void OpenNewEditor() {
    saved_ = false;
    editor_ = new RewardPenaltyEditWindow("", &saved_);
    editor_->Show();
  }
  // The picker answers with the staff IDs ticked in this order.
  void Pick(const std::string& ticked) {
    dialogs.ModalWindow(QStringLiteral("请选择"), [ticked](ui::Window& window) {
      Picker().result = ticked;
      window.Close();
    });
    editor_->PickStaff();
    EXPECT_EQ(dialogs.Pending(), 0);
  }
  void OpenList(QDate from, QDate to) {
    list_ = new RewardPenaltyListWindow();
    list_->Show();
    list_->Find<ui::DateBox>(QStringLiteral("日期框1"))->setDate(from);
    list_->Find<ui::DateBox>(QStringLiteral("日期框2"))->setDate(to);
    list_->Search();
  }
  int ListRowOf(const char* remark) {
    for (int r = 1; r < list_->grid().RowCount(); ++r)
      if (list_->grid().Text(r, 6) == QString::fromUtf8(remark)) return r;
    return -1;
  }

  bool saved_ = false;
  QPointer<RewardPenaltyEditWindow> editor_;
  QPointer<RewardPenaltyListWindow> list_;
};

TEST(RewardPenaltyTypeNameTest, NamesTheFiveTypesOnly) {
  const struct {
    const char* type;
    const char* name;
  } cases[] = {{"1", "手工建单"}, {"2", "投述"}, {"3", "返修"}, {"4", "回访"},
               {"5.7", "考勤"},   {"0", ""},     {"6", ""},     {"", ""}};
  for (const auto& c : cases) EXPECT_EQ(GetRewardPenaltyTypeName(c.type), c.name) << c.type;
}

TEST_F(RewardPenaltyWindowsTest, StaffPickedAtOnceSaveOneManualEntryEach) {
  OpenNewEditor();
  editor_->grid().SetCurrentCell(1, 1);
  Pick("|761|762|763|");
  ui::Grid& grid = editor_->grid();
  ASSERT_EQ(grid.RowCount(), 4);
  EXPECT_EQ(grid.Text(1, 2), QStringLiteral("奖甲")) << "the first fills the empty row";
  EXPECT_EQ(grid.Text(3, 6), QStringLiteral("763"));
  EXPECT_EQ(grid.Text(1, 3), grid.Text(2, 3));
  // Typed in full width as an input method does, and to a tenth of a cent: stored as the number read,
  // in cents.
  grid.SetText(1, 4, QStringLiteral("５０"));
  grid.SetText(1, 5, QStringLiteral("好评 'x'"));
  grid.SetText(2, 4, QStringLiteral("－30.125"));
  grid.SetText(3, 4, QStringLiteral("0"));
  editor_->OnToolbarClicked(0);
  EXPECT_TRUE(saved_);
  const std::string mine = "from ygjlcf where YGID in ('761','762','763') and ID > 7804";
  EXPECT_EQ(Value("select count(*) n " + mine, "n"), "2") << "an amount of 0 is left out";
  EXPECT_EQ(Value("select count(*) n " + mine + " and TYPE='1' and DJID='' and WXID=0", "n"), "2");
  EXPECT_EQ(Value("select count(distinct date_format(RQ, '%Y%m%d%H%i')) n " + mine, "n"), "1");
  EXPECT_EQ(Value("select JE " + mine + " and YGID='762'", "JE"), "-30.13");
  EXPECT_EQ(Value("select JE " + mine + " and YGID='761'", "JE"), "50");
  EXPECT_EQ(Value("select BZ " + mine + " and YGID='761'", "BZ"), "好评 'x'");
}

// A line's staff member is the one its cells show when it is saved: a code and name typed over the one
// picked, in a new entry or one opened for editing, take the staff member they name (the line then shows
// him whole); a line whose two cells name two people, or a name of nobody, refuses the save naming the
// line and stores nothing.
TEST_F(RewardPenaltyWindowsTest, ALineTypedOverToAnotherStaffMemberSavesTheOneShown) {
  SeedCompanyDatabase(
      {"insert into ygjlcf (ID, DJID, RQ, YGID, TYPE, JE, BZ, WXID) values "
       "(7892, '', '2023-04-03 09:00', '761', '1', 8, '改人', 0)"});
  struct Case {
    const char* what;
    const char* entry;                  // "" for a new one, 761 picked
    std::optional<QString> code, name;  // typed over the cells, where given
    QString refusal;
    const char* stored;  // the staff member of the saved line
  } const cases[] = {
      {"another's code and name over a new line",
       "",
       QStringLiteral("R2"),
       QStringLiteral("奖乙"),
       {},
       "762"},
      {"another's code over a new line, the name left", "", QStringLiteral("R2"), std::nullopt,
       QStringLiteral("第1行：姓名 “奖甲” 与工号不是同一记录，请从列表中选择！"), nullptr},
      {"a name of nobody over a new line", "", std::nullopt, QStringLiteral("Nobody"),
       QStringLiteral("第1行：姓名 “Nobody” 没有对应的记录，请从列表中选择！"), nullptr},
      {"another's name over an entry opened for editing, the code left", "7892", std::nullopt,
       QStringLiteral("奖乙"), QStringLiteral("第1行：工号 “R1” 与姓名不是同一记录，请从列表中选择！"),
       nullptr},
      {"another's name over an entry opened for editing, the code emptied",
       "7892",
       QString(),
       QStringLiteral("奖乙"),
       {},
       "762"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string newest = Value("select max(ID) n from ygjlcf", "n");
    const std::string entry_before =
        Value("select concat(YGID, ':', JE + 0) v from ygjlcf where ID = 7892", "v");
    saved_ = false;
    editor_ = new RewardPenaltyEditWindow(c.entry, &saved_);
    editor_->Show();
    if (std::string_view(c.entry).empty()) {
      editor_->grid().SetCurrentCell(1, 1);
      Pick("|761|");
    }
    if (c.code) editor_->grid().SetText(1, 1, *c.code);
    if (c.name) editor_->grid().SetText(1, 2, *c.name);
    editor_->grid().SetText(1, 4, QStringLiteral("-50"));
    if (!c.refusal.isEmpty()) dialogs.Message(kAnswerOk, c.refusal);
    editor_->OnToolbarClicked(0);
    dialogs.ExpectAllAsked();
    EXPECT_EQ(saved_, c.stored != nullptr);
    const bool edit = !std::string_view(c.entry).empty();
    const std::string saved_line =
        edit ? "select concat(YGID, ':', JE + 0) v from ygjlcf where ID = 7892"
             : "select concat(YGID, ':', JE + 0) v from ygjlcf where ID > " + newest;
    const std::string unchanged = edit ? entry_before : std::string();
    EXPECT_EQ(Value(saved_line, "v"), c.stored ? std::string(c.stored) + ":-50" : unchanged);
    if (editor_ && !editor_->IsFinished()) editor_->Destroy();
  }
}

TEST_F(RewardPenaltyWindowsTest, NothingOrANonNumberSavesNothing) {
  OpenNewEditor();
  dialogs.Message(kAnswerOk, QStringLiteral("没有sql语句"));
  editor_->OnToolbarClicked(0);
  EXPECT_FALSE(saved_);
  EXPECT_FALSE(editor_->IsFinished());
  editor_->grid().SetCurrentCell(1, 1);
  Pick("|763|");
  editor_->grid().SetText(1, 4, QStringLiteral("1' or '1"));
  dialogs.Message(kAnswerOk, QStringLiteral("金额必须是数字，请修改！"));
  editor_->OnToolbarClicked(0);
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_FALSE(saved_);
  EXPECT_EQ(Value("select count(*) n from ygjlcf where YGID='763'", "n"), "0");
  editor_->grid().SetCurrentCell(1, 4);
  editor_->PickStaff();  // the amount column opens no picker
  EXPECT_EQ(dialogs.Pending(), 0);
}

// A line holding an amount but whose staff member was emptied is no empty line: the save is refused
// naming it and nothing of the entry is stored; emptied of its amount too, it is left out.
TEST_F(RewardPenaltyWindowsTest, AnAmountWithoutAStaffMemberRefusesTheSaveNamingTheLine) {
  OpenNewEditor();
  editor_->grid().SetCurrentCell(1, 1);
  Pick("|761|762|");
  ui::Grid& grid = editor_->grid();
  grid.SetText(1, 4, QStringLiteral("10"));
  grid.SetText(1, 5, QStringLiteral("无人行"));
  grid.SetText(2, 1, QString());
  grid.SetText(2, 2, QString());
  grid.SetText(2, 4, QStringLiteral("-20"));
  dialogs.Message(kAnswerOk, QStringLiteral("第2行：有金额而没有员工，请选择员工！"));
  editor_->OnToolbarClicked(0);
  dialogs.ExpectAllAsked();
  EXPECT_FALSE(saved_);
  EXPECT_EQ(Value("select count(*) n from ygjlcf where BZ='无人行'", "n"), "0");

  grid.SetText(2, 4, QString());
  editor_->OnToolbarClicked(0);
  EXPECT_TRUE(saved_);
  EXPECT_EQ(Value("select concat(count(*), ':', max(YGID)) n from ygjlcf where BZ='无人行'", "n"), "1:761");
}

TEST_F(RewardPenaltyWindowsTest, ListCoversTheRangeToTheLastMinuteAndGuardsSystemEntries) {
  OpenList(QDate(2023, 3, 1), QDate(2023, 3, 31));
  EXPECT_GT(ListRowOf("月末"), 0);
  EXPECT_LT(ListRowOf("过界"), 0) << "the range ends at 23:59";
  const int system = ListRowOf("投诉");
  ASSERT_GT(system, 0);
  EXPECT_EQ(list_->grid().Text(system, 5), QStringLiteral("投述"));
  EXPECT_EQ(list_->grid().Text(system, 7), QStringLiteral("WX-7701"));
  EXPECT_EQ(list_->grid().Text(system, 9), QStringLiteral("王先生"));
  EXPECT_EQ(list_->grid().Text(ListRowOf("月末"), 7), QString()) << "no order, empty order columns";

  list_->grid().SetCurrentCell(system, 1);
  dialogs.Message(kAnswerOk, QStringLiteral("此单据是系统生成不能删除。"));
  list_->OnToolbarClicked(3);
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(Value("select count(*) n from ygjlcf where ID=7802", "n"), "1");
  dialogs.ModalWindow(QStringLiteral("员工奖惩"), [](ui::Window& window) {
    auto& editor = static_cast<RewardPenaltyEditWindow&>(window);
    EXPECT_FALSE(editor.toolbar().Button(0)->isEnabled()) << "a system entry opens read-only";
    EXPECT_EQ(editor.grid().Text(1, 5), QStringLiteral("投诉"));
    window.Close();
  });
  list_->OnToolbarClicked(2);

  // A manual entry edited keeps its order and stays manual.
  list_->grid().SetCurrentCell(ListRowOf("手工"), 1);
  dialogs.ModalWindow(QStringLiteral("员工奖惩"), [](ui::Window& window) {
    auto& editor = static_cast<RewardPenaltyEditWindow&>(window);
    EXPECT_TRUE(editor.toolbar().Button(0)->isEnabled());
    editor.grid().SetText(1, 4, QStringLiteral("25"));
    editor.OnToolbarClicked(0);
  });
  list_->OnToolbarClicked(2);
  const Row edited = session_->data_client().SelectFirst("select * from ygjlcf where ID=7801");
  EXPECT_EQ(edited.Get("JE"), "25");
  EXPECT_EQ(edited.Get("WXID"), "7701");
  EXPECT_EQ(edited.Get("TYPE"), "1");
  EXPECT_GT(ListRowOf("手工"), 0) << "the list searched again";

  list_->grid().SetCurrentCell(ListRowOf("月末"), 1);
  dialogs.Message(kAnswerYes, QStringLiteral("确定要删除选择项目吗？"));
  list_->OnToolbarClicked(3);
  EXPECT_LT(ListRowOf("月末"), 0);
  EXPECT_EQ(Value("select count(*) n from ygjlcf where ID=7803", "n"), "0");
}

TEST_F(RewardPenaltyWindowsTest, AnEditedEntryKeepsWhatAnotherDeskChangedMeanwhile) {
  SeedCompanyDatabase(
      {"insert into ygjlcf (ID, DJID, RQ, YGID, TYPE, JE, BZ, WXID) values "
       "(7890, '', '2023-04-02 09:00', '761', '1', 30, '原备注', 0)"});
  editor_ = new RewardPenaltyEditWindow("7890", &saved_);
  editor_->Show();
  ASSERT_EQ(editor_->grid().Text(1, 5), QStringLiteral("原备注"));

  // Another desk rewrites the remark; the operator here changes the amount and saves.
  SeedCompanyDatabase({"update ygjlcf set BZ='别处改的备注' where ID=7890"});
  editor_->grid().SetText(1, 4, QStringLiteral("35"));
  editor_->OnToolbarClicked(0);
  EXPECT_TRUE(saved_);
  const Row stored = session_->data_client().SelectFirst("select * from ygjlcf where ID=7890");
  EXPECT_EQ(stored.Get("JE"), "35");
  EXPECT_EQ(stored.Get("BZ"), "别处改的备注") << "the other desk's remark was written over";
  EXPECT_EQ(stored.Get("YGID"), "761");
  EXPECT_EQ(stored.Get("TYPE"), "1");

  // The same column changed at another desk meanwhile, then the entry deleted there: each refuses this
  // desk's save with its message, and what the other desk stored stays.
  struct Case {
    const char* what;
    std::string other;
    std::string_view message;
    const char* stored;  // JE afterwards, "" for no row
  } cases[] = {
      {"the amount changed at another desk", "update ygjlcf set JE=40 where ID=7890", kEntryMovedText, "40"},
      {"the entry deleted at another desk", "delete from ygjlcf where ID=7890", kRecordGoneText, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    saved_ = false;
    editor_ = new RewardPenaltyEditWindow("7890", &saved_);
    editor_->Show();
    SeedCompanyDatabase({c.other});
    editor_->grid().SetText(1, 4, QStringLiteral("45"));
    dialogs.Message(kAnswerOk, QString::fromUtf8(c.message.data(), c.message.size()));
    editor_->OnToolbarClicked(0);
    dialogs.ExpectAllAsked();
    EXPECT_FALSE(saved_) << c.what;
    EXPECT_TRUE(editor_ && !editor_->IsFinished()) << c.what;
    EXPECT_EQ(Value("select ifnull(max(JE), '') as JE from ygjlcf where ID=7890", "JE"), c.stored) << c.what;
    if (editor_ && !editor_->IsFinished()) editor_->Destroy();
  }
}

// The list's 删除 of an entry another desk deleted meanwhile says so and deletes nothing else.
TEST_F(RewardPenaltyWindowsTest, DeletingAnEntryAnotherDeskDeletedMeanwhileSaysSo) {
  SeedCompanyDatabase(
      {"insert into ygjlcf (ID, DJID, RQ, YGID, TYPE, JE, BZ, WXID) values "
       "(7891, '', '2023-03-20 09:00', '762', '1', 12, '别处删的', 0)"});
  OpenList(QDate(2023, 3, 1), QDate(2023, 3, 31));
  const int row = ListRowOf("别处删的");
  ASSERT_GT(row, 0);
  list_->grid().SetCurrentCell(row, 1);
  const std::string others = Value("select count(*) n from ygjlcf where ID <> 7891", "n");
  // Deleted there while the question is open here.
  dialogs
      .Message(kAnswerYes, QStringLiteral("确定要删除选择项目吗？"),
               [] { SeedCompanyDatabase({"delete from ygjlcf where ID=7891"}); })
      .Message(kAnswerOk, QString::fromUtf8(kRecordGoneText.data(), kRecordGoneText.size()));
  list_->OnToolbarClicked(3);
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(Value("select count(*) n from ygjlcf where ID <> 7891", "n"), others);
}

// By the keys alone: a line starts at its staff code and goes on to the amount and the remark, and
// Shift+Tab takes the keys back; the grid is the window's only stop, so the keys stay in it.
TEST_F(RewardPenaltyWindowsTest, EnterAndTabStepThroughAnEntrysCodeAmountAndRemarkAndShiftTabBack) {
  editor_ = new RewardPenaltyEditWindow("7801", &saved_);
  editor_->Show();
  editor_->activateWindow();
  QCoreApplication::processEvents();
  testing_support::WalkStops(*editor_, {"高级表格1[1,1]", "高级表格1[1,4]", "高级表格1[1,5]"}, false);
}

}  // namespace
}  // namespace vz
