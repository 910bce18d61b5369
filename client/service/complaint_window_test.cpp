// The complaint and rework record offscreen against the built host and a fresh company database: a new
// record's defaults by module, the order handed by the lists read once, the penalty texts and rows a
// save writes, a re-save, the refusals and the lineage's history. The new rework with its order in the
// work-order editor is tested with the editor (client/workorders).
#include "client/service/complaint_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>

#include <vector>

#include "client/service/complaint_params.h"
#include "client/data/testing/cutting_proxy.h"
#include "client/service/testing/service_window_test.h"
#include "client/shell/date_texts.h"
#include "common/testing/refused_numbers.h"
#include "platform/ui/grid.h"
#include "platform/ui/testing/ui_testing.h"

namespace vz {
namespace {

using ui::kAnswerOk;

// Each test opens the window offscreen, works its controls by their names and checks the stored
// rows. The seed is shared by the whole suite and saved records stay, so a test compares counts
// with one taken at its start or looks its own record up by ID.
class ComplaintWindowTest : public testing_support::ServiceWindowTest {
 protected:
  // Order 7001 has the full device texts and three technicians, 7003 has neither, and 7004 serves
  // as the rework order that the history test points to.
  static void SetUpTestSuite() {
    ServiceWindowTest::SetUpTestSuite();
    // Two acceptors (so none is preselected), three technicians on order 7001, a category of each kind.
    SeedCompanyDatabase({
        "insert into ygsj (ID, BH, MC, YWY, XS) values (41, 'S41', '受理甲', '真', '假'), "
        "(42, 'S42', '受理乙', '真', '假'), (31, 'T31', '维修一', '假', '假'), (32, 'T32', '维修二', '假', '假'), "
        "(33, 'T33', '维修三', '假', '假')",
        "insert into wxsj (ID, KID, BH, CPBH, KHXM, GDDH, DQPP, DQLB, DQXH, JH1, BX, BXGZ) values "
        "(7001, '1', 'WX7001', 'CP1', '王五', '13800000001', '海尔', '空调', 'KFR-35', 'SN-1', '保内', '不制冷'), "
        "(7003, '1', 'WX7003', '', '赵六', '', '', '', '', '', '', ''), "
        "(7004, '1', 'WX7004', '', '赵六', '', '美的', '冰箱', 'BCD', 'SN-4', '', '')",
        "insert into wxyg (DJID, YGID, WXYTC, WXYQTTC) values ('7001', '31', '5', '1'), ('7001', '32', '6', '0'), "
        "('7001', '33', '7', '2')",
        "insert into jcxx (LBBM, MC) values ('3030', '服务态度'), ('3020', '重复故障')",
    });
  }

  // A window parameter outlives the window that read it, so an order left here would be taken up
  // by the next opening.
  void TearDown() override {
    SetWindowParam(kComplaintOrderParam, "");
    ServiceWindowTest::TearDown();
  }

  // The parameters are set before the window is created, because it reads them while opening. Kind
  // "35" is a complaint and "36" a rework; an empty ID opens a new record. A stored record is
  // opened with an empty order, since it names its own source order.
  ComplaintWindow* OpenRecord(const char* kind, const std::string& id, const std::string& order) {
    SetWindowParam(kComplaintKindParam, kind);
    SetWindowParam(kComplaintIdParam, id);
    SetWindowParam(kComplaintOrderParam, order);
    return Open<ComplaintWindow>();
  }

  // Row 0 is the header, so an order with three technicians has a RowCount of 4. Column 1 is the
  // name, 2 and 3 the commissions, 4 the penalty and 5 the staff ID.
  static ui::Grid& Technicians(ui::Window& window) {
    return *window.Find<ui::Grid>(QStringLiteral("服务人员高级表格"));
  }
  static std::string Text(ui::Window& window, const char* name) {
    return ui::TextOf(&window, QString::fromUtf8(name)).value_or(QStringLiteral("<none>")).toStdString();
  }
  // The answer is queued before the click, because the message box opens while the click is still
  // being handled. Nothing pending afterwards proves that the message was shown. Tests of a
  // refusal pass its text in place of the success message.
  void Save(ComplaintWindow& window, const QString& message = QStringLiteral("保存完毕！")) {
    dialogs.Message(kAnswerOk, message);
    ASSERT_TRUE(ui::Click(&window, QStringLiteral("保存")));
    EXPECT_EQ(dialogs.Pending(), 0);
  }
  // YGID:JE:TYPE of a record's penalties.
  std::string Penalties(const std::string& record) {
    // Type 2 is a complaint's penalty and type 3 a rework's. Other types are left out because they
    // can carry the same DJID for a different document. Adding 0 turns the stored texts into plain
    // numbers, so a fine of 50 for technician 31 reads "31:-50.00:2".
    return Value("select group_concat(concat(YGID + 0, ':', format(JE, 2), ':', TYPE + 0) order by YGID) as v "
                 "from ygjlcf where DJID='" + record + "' and TYPE in ('2', '3')");
  }
};

TEST_F(ComplaintWindowTest, EachModuleOpensANewRecordOfItsKindAndTheListsOrderServesOneOpening) {
  const struct {
    const char* code;
    const char* caption;
    const char* label;
    bool new_order;
  } modules[] = {{"2141", "投述单   制单：", "投述类别", false}, {"2151", "返修单   制单：", "返修类别", true}};
  const std::string today = FormatDateText(LocalNow(), 0);
  for (const auto& m : modules) {
    // Set again for each module, since the opening before emptied it.
    SetWindowParam(kComplaintOrderParam, "7001");
    // The checks run in a callback while the module's window is open. Without this flag a module
    // that opened no window would pass with nothing checked.
    bool shown = false;
    dialogs.ModalWindow(QStringLiteral("返修投诉"), [&](ui::Window& window) {
      shown = true;
      EXPECT_EQ(window.windowTitle().toStdString(), m.caption);
      EXPECT_EQ(Text(window, "编辑框_单号"), "[自动]");
      const std::string accepted = Text(window, "受理日期编辑框");
      // Sixteen characters are a date and a time to the minute, "2026-01-02 09:00"; only the date
      // part is compared, as the minute may move on during the test.
      EXPECT_EQ(accepted.size(), 16u) << accepted;
      EXPECT_EQ(accepted.substr(0, 10), today);
      EXPECT_EQ(Text(window, "标签返修投述类别"), m.label);
      EXPECT_EQ(window.Find<QCheckBox>(QStringLiteral("新建维修工单"))->isChecked(), m.new_order);
      EXPECT_EQ(Text(window, "处理日期编辑框"), "0000-00-00 00:00");
      EXPECT_EQ(Text(window, "经手人组合框"), "") << "two acceptors: none is chosen for the operator";
      EXPECT_EQ(Text(window, "维修单号编辑框"), "WX7001");
      // The header and the three technicians of order 7001.
      EXPECT_EQ(Technicians(window).RowCount(), 4);
      window.Close();
    });
    ASSERT_TRUE(OpenModule(m.code));
    EXPECT_TRUE(shown) << m.code;
    EXPECT_EQ(WindowParam(kComplaintOrderParam), "") << "the handed order is read once";
  }
  // The menu's module afterwards: no source order.
  dialogs.ModalWindow(QStringLiteral("返修投诉"), [&](ui::Window& window) {
    EXPECT_EQ(Text(window, "维修单号编辑框"), "");
    // Only the header is left, because the parameter was emptied by the last opening and no order
    // reached this one.
    EXPECT_EQ(Technicians(window).RowCount(), 1);
    window.Close();
  });
  ASSERT_TRUE(OpenModule("2141"));
}

TEST_F(ComplaintWindowTest, ANewComplaintKeepsAnEmptyPenaltysBlankAndFinesOnlyThoseWithAPenalty) {
  // A successful save closes the window and may delete it, so the test holds a guarded pointer and
  // accepts either state afterwards.
  QPointer<ComplaintWindow> window = OpenRecord("35", "", "7001");
  ui::Grid& grid = Technicians(*window);
  ASSERT_EQ(grid.RowCount(), 4);
  EXPECT_EQ(grid.Text(1, 1), QStringLiteral("维修一"));
  EXPECT_EQ(grid.Text(3, 2), QStringLiteral("7"));
  EXPECT_FALSE(ui::EditCell(grid, 1, 2, QStringLiteral("99"))) << "the commission is not the operator's to edit";
  ASSERT_TRUE(ui::EditCell(grid, 1, 4, QStringLiteral("50")));
  ASSERT_TRUE(ui::EditCell(grid, 3, 4, QStringLiteral("30")));
  ASSERT_TRUE(ui::Choose(window, QStringLiteral("经手人组合框"), QStringLiteral("受理乙")));
  ASSERT_TRUE(ui::Choose(window, QStringLiteral("返修类别组合框"), QStringLiteral("服务态度")));
  // The apostrophe checks that a typed quote reaches the column as text and does not end the SQL
  // string.
  ASSERT_TRUE(ui::Type(window, QStringLiteral("产生原因编辑框"), QStringLiteral("态度'差")));
  Save(*window);
  EXPECT_TRUE(!window || window->IsFinished());

  const std::string id = Value("select max(ID) as v from ts where WXID='7001' and KID='35'");
  // CHMX holds one entry for each ID in CHYGID, each followed by a blank. Penalties 50, none and
  // 30 give "50 " + " " + "30 " = "50  30 ", so the blank entry keeps 30 in third place, for
  // technician 33. CHHJ is the sum, 80.
  EXPECT_EQ(Value("select concat_ws('|', CHYGID, CHMX, CHHJ, BZ, YGID, LB, CSYY, LSID, ZDYG, XID, CLRQ) as v "
                  "from ts where ID=" + id),
            "31 32 33 |50  30 |80|此单由WX7001投述|42|服务态度|态度'差|7001|系统管理员||0000-00-00 00:00");
  // The placeholder shown in a new record must give way to a real number when it is stored.
  EXPECT_NE(Value("select BH as v from ts where ID=" + id), "[自动]");
  // Fines are stored as negative amounts, and technician 32, whose penalty was left empty, gets no
  // row at all.
  EXPECT_EQ(Penalties(id), "31:-50.00:2,33:-30.00:2");
}

// The link goes after the host stored the complaint and its penalties and before its reply: the one
// 保存 is finished by the desk's sender, and the record and its fines are stored once.
TEST_F(ComplaintWindowTest, AComplaintWithAPenaltyWhoseReplyWasLostIsStoredAndFinedOnce) {
  testing_support::CuttingProxy proxy(host_->port());
  ASSERT_NE(proxy.port(), 0);
  // The desk is pointed at the proxy's port before it logs in again, so that the session's traffic
  // passes through the proxy.
  folder_.NameHost(proxy.port());
  LogInAsAdministrator(true);
  // A fatal assertion inside the login helper leaves only the helper, so the test has to stop
  // itself here.
  if (HasFatalFailure()) return;
  const std::string records = "select count(*) as v from ts where CSYY='断线原因'";
  QPointer<ComplaintWindow> window = OpenRecord("35", "", "7001");
  ui::Grid& grid = Technicians(*window);
  ASSERT_TRUE(ui::EditCell(grid, 1, 4, QStringLiteral("40")));
  ASSERT_TRUE(ui::Choose(window, QStringLiteral("经手人组合框"), QStringLiteral("受理乙")));
  ASSERT_TRUE(ui::Choose(window, QStringLiteral("返修类别组合框"), QStringLiteral("服务态度")));
  ASSERT_TRUE(ui::Type(window, QStringLiteral("产生原因编辑框"), QStringLiteral("断线原因")));
  // Armed only after the record is filled in, so that opening the window and reading the order are
  // not cut.
  proxy.CutReplyTo("sign=begin");
  Save(*window);
  // Without a cut the save would be an ordinary one and the counts below would prove nothing.
  EXPECT_EQ(proxy.cuts(), 1);
  ASSERT_EQ(Value(records), "1");
  const std::string id = Value("select ID as v from ts where CSYY='断线原因'");
  EXPECT_EQ(Penalties(id), "31:-40.00:2") << "fined once";
  // Counted without the type filter of Penalties(), so that a second row of any type would show.
  EXPECT_EQ(Value("select count(*) as v from ygjlcf where DJID='" + id + "'"), "1");
}

TEST_F(ComplaintWindowTest, AReSaveReplacesThePenaltiesKeepsTheReworkOrderAndNamesTheSaver) {
  // The stored list '10 20  ' holds 10, 20 and a blank for technicians 31, 32 and 33. The fines
  // repeat it as negative amounts of type 3, and the type 4 row shares the record's number without
  // being one of its penalties.
  Sql({"insert into ts (ID, KID, BH, RQ, YGID, LB, CHYGID, CHMX, CHHJ, ZDYG, WXID, LSID, XID, CLRQ, BZ) values "
       "(8001, '36', 'FX8001', '2026-01-02 09:00', '41', '重复故障', '31 32 33 ', '10 20  ', '30', '别人', "
       "'7001', '7001', '7100', '', '此单由WX7001返修')",
       "insert into ygjlcf (DJID, YGID, JE, TYPE, WXID) values ('8001', '31', -10, '3', 7001), "
       "('8001', '32', -20, '3', 7001), ('8001', '31', 5, '4', 8001)"});
  QPointer<ComplaintWindow> window = OpenRecord("36", "8001", "");
  EXPECT_EQ(window->windowTitle(), QStringLiteral("返修单   制单：别人"));
  EXPECT_EQ(Text(*window, "经手人组合框"), "受理甲");
  EXPECT_EQ(Text(*window, "标签_显示备注"), "此单由WX7001返修");
  ui::Grid& grid = Technicians(*window);
  ASSERT_EQ(grid.RowCount(), 4);
  // The grid shows a penalty as a positive number although its row in ygjlcf holds -10.
  EXPECT_EQ(grid.Text(1, 4), QStringLiteral("10"));
  EXPECT_EQ(grid.Text(2, 4), QStringLiteral("20"));
  EXPECT_EQ(grid.Text(3, 4), QString());
  ASSERT_TRUE(ui::EditCell(grid, 1, 4, QString()));
  ASSERT_TRUE(ui::EditCell(grid, 2, 4, QString()));
  ASSERT_TRUE(ui::EditCell(grid, 3, 4, QStringLiteral("15")));
  Save(*window);  // an existing rework opens no editor

  // Two cleared penalties and 15 give " " + " " + "15 " = "  15 ", with 15 as the total. The
  // rework order 7100 in XID stays, ZDYG changes from the former maker to the operator who saves,
  // and the empty CLRQ is stored as the zero date.
  EXPECT_EQ(Value("select concat_ws('|', BH, CHMX, CHHJ, XID, ZDYG, CLRQ, LSID) as v from ts where ID=8001"),
            "FX8001|  15 |15|7100|系统管理员|0000-00-00 00:00|7001");
  // The fines of 31 and 32 are gone and 33 has the only one, so the save removes old rows as well
  // as adding new ones.
  EXPECT_EQ(Penalties("8001"), "33:-15.00:3");
  EXPECT_EQ(Value("select count(*) as v from ygjlcf where DJID='8001' and TYPE='4'"), "1")
      << "a follow-up reward of an order with the same number stays";
}

// The window compares its fields with the record as it was read and writes only those that differ.
// The handling is still empty in this window, as when it was read, so it is not written and the
// other desk's text survives.
TEST_F(ComplaintWindowTest, AReSaveKeepsTheHandlingAnotherDeskEnteredMeanwhile) {
  Sql(
      {"insert into ts (ID, KID, BH, RQ, YGID, LB, CSYY, CLFF, CLYGID, ZDYG, WXID, LSID) values "
       "(8010, '35', 'TS8010', '2026-01-03 10:00', '41', '服务态度', '原因甲', '', '', '别人', '7001', "
       "'7001')"});
  QPointer<ComplaintWindow> window = OpenRecord("35", "8010", "");
  ASSERT_EQ(Text(*window, "产生原因编辑框"), "原因甲");

  // Another desk enters how the complaint was handled; the operator here corrects the cause and saves.
  Sql({"update ts set CLFF='已上门处理', CLYGID='32' where ID=8010"});
  ASSERT_TRUE(ui::Type(window, QStringLiteral("产生原因编辑框"), QStringLiteral("原因乙")));
  Save(*window);
  // CSYY comes from this window, while CLFF and CLYGID come from the update made behind it.
  EXPECT_EQ(Value("select concat_ws('|', CSYY, CLFF, CLYGID, BH) as v from ts where ID=8010"),
            "原因乙|已上门处理|32|TS8010")
      << "the other desk's handling was written over";
}

TEST_F(ComplaintWindowTest, PenaltiesFollowTheirStaffIdsAfterTheOrdersTechniciansChanged) {
  // Fined 31 and 32; since then 31 left the order and 33 joined it ahead of 32.
  Sql({"insert into wxsj (ID, KID, BH) values (7005, '1', 'WX7005')",
       "insert into wxyg (DJID, YGID, WXYTC, WXYQTTC) values ('7005', '33', '1', '0'), ('7005', '32', '2', "
       "'0')",
       "insert into ts (ID, KID, BH, RQ, YGID, LB, CHYGID, CHMX, CHHJ, WXID, LSID, XID, CLRQ) values "
       "(8002, '36', 'FX8002', '2026-01-02 09:00', '41', '重复故障', '31 32 ', '10 20 ', '30', '7005', "
       "'7005', "
       "'', '')",
       "insert into ygjlcf (DJID, YGID, JE, TYPE, WXID) values ('8002', '31', -10, '3', 7005), "
       "('8002', '32', -20, '3', 7005)"});
  QPointer<ComplaintWindow> window = OpenRecord("36", "8002", "");
  ui::Grid& grid = Technicians(*window);
  ASSERT_EQ(grid.RowCount(), 4);
  // The order's present technicians come first in the order's own sequence, then the fined one who
  // left it. Matching by position would have put 31's penalty of 10 on 33, who now stands first.
  const char* expected[][3] = {{"维修三", "", "33"}, {"维修二", "20", "32"}, {"维修一", "10", "31"}};
  for (int row = 1; row <= 3; ++row) {
    EXPECT_EQ(grid.Text(row, 1).toStdString(), expected[row - 1][0]) << row;
    EXPECT_EQ(grid.Text(row, 4).toStdString(), expected[row - 1][1]) << row;
    EXPECT_EQ(grid.Text(row, 5).toStdString(), expected[row - 1][2]) << row;
  }
  EXPECT_FALSE(ui::EditCell(grid, 3, 4, QStringLiteral("99")))
      << "a former technician's fine stays as stored";
  // The new fine goes to the technician who joined later, so the save has to combine one new, one
  // kept and one former penalty.
  ASSERT_TRUE(ui::EditCell(grid, 1, 4, QStringLiteral("5")));
  Save(*window);

  // The former technician stays in the lists and in the total: 5 + 20 + 10 = 35. Leaving 31 out
  // would drop a fine that was already made.
  EXPECT_EQ(Value("select concat_ws('|', CHYGID, CHMX, CHHJ) as v from ts where ID=8002"),
            "33 32 31 |5 20 10 |35");
  EXPECT_EQ(Penalties("8002"), "31:-10.00:3,32:-20.00:3,33:-5.00:3");
}

TEST_F(ComplaintWindowTest, ARecordThatCouldNotBeReadIsNotSavedAsASecondOne) {
  Sql(
      {"insert into ts (ID, KID, BH, NO, RQ, YGID, LB, WXID, LSID) values "
       "(8003, '35', 'TS8003', 1, '2026-01-02 09:00', '41', '服务态度', '7001', '7001')"});
  const std::string records = Value("select count(*) as v from ts");
  // With the table renamed, reading the record fails when the window opens.
  Sql({"rename table ts to ts_away"});
  dialogs.Message(kAnswerOk).Message(kAnswerOk);  // the record's and the history's read errors
  QPointer<ComplaintWindow> window = OpenRecord("35", "8003", "");
  // The table is back before the save, so a write could succeed. What must stop it is the read
  // error the window remembered at opening.
  Sql({"rename table ts_away to ts"});
  ASSERT_TRUE(ui::Choose(window, QStringLiteral("经手人组合框"), QStringLiteral("受理乙")));
  ASSERT_TRUE(ui::Choose(window, QStringLiteral("返修类别组合框"), QStringLiteral("服务态度")));
  // A number of its own, so that a clash with the stored TS8003 cannot be the reason for the
  // refusal.
  ASSERT_TRUE(ui::Type(window, QStringLiteral("编辑框_单号"), QStringLiteral("TS8003-2")));
  dialogs.Message(kAnswerOk, QStringLiteral("ts"));
  ASSERT_TRUE(ui::Click(window, QStringLiteral("保存")));
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_TRUE(window && !window->IsFinished());
  // The window has no stored record to update, so without the refusal a save would add a second
  // row for the same complaint.
  EXPECT_EQ(Value("select count(*) as v from ts"), records);
}

TEST_F(ComplaintWindowTest, AMissingAcceptorOrCategoryWritesNothing) {
  // Each case leaves out one required choice and fills in the other. A null acceptor means the box
  // is not touched, which leaves it empty because two acceptors exist; the category of two blanks
  // shows that blanks do not count as a choice.
  const struct {
    const char* acceptor;
    const char* category;
    const char* message;
  } cases[] = {{nullptr, "服务态度", "受理员必须选择！"}, {"受理甲", "  ", "投述类别组合框必须选择！"}};
  const std::string before = Value("select count(*) as v from ts");
  for (const auto& c : cases) {
    QPointer<ComplaintWindow> window = OpenRecord("35", "", "7001");
    if (c.acceptor) ASSERT_TRUE(ui::Choose(window, QStringLiteral("经手人组合框"), QString::fromUtf8(c.acceptor)));
    // Set directly as text, because a category of blanks is no item of the list that could be
    // chosen.
    window->Find<QComboBox>(QStringLiteral("返修类别组合框"))->setCurrentText(QString::fromUtf8(c.category));
    Save(*window, QString::fromUtf8(c.message));
    EXPECT_TRUE(window && !window->IsFinished()) << c.message;
  }
  EXPECT_EQ(Value("select count(*) as v from ts"), before);
}

// The penalty lists are composed from the technicians' lines and stored only in the record: a list
// its column cannot hold is refused naming the field, and nothing is stored.
TEST_F(ComplaintWindowTest, PenaltiesLongerThanTheirColumnAreRefusedAndNothingIsStored) {
  // Each penalty has 34 characters and its blank makes 35, so three technicians give 105, over the
  // column's 100. Two would still fit with 70, which is why all three rows are filled. The text is
  // a valid number, so the number check does not refuse it first.
  const struct {
    const char* what;
    QString content;
    QString penalty;  // each technician's
    const char* message;
  } cases[] = {
      {"penalties", QStringLiteral("态度差"), QStringLiteral("12345678901234567890123456789012.5"),
       "【处罚】内容太长，最多100个字符！"},
  };
  const std::string before = Value("select count(*) as v from ts");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QPointer<ComplaintWindow> window = OpenRecord("35", "", "7001");
    for (int row = 1; row <= 3; ++row) ASSERT_TRUE(ui::EditCell(Technicians(*window), row, 4, c.penalty));
    ASSERT_TRUE(ui::Choose(window, QStringLiteral("经手人组合框"), QStringLiteral("受理乙")));
    ASSERT_TRUE(ui::Choose(window, QStringLiteral("返修类别组合框"), QStringLiteral("服务态度")));
    window->Find<QPlainTextEdit>(QStringLiteral("反映内容编辑框"))->setPlainText(c.content);
    Save(*window, QString::fromUtf8(c.message));
    // The refused window stays open with the operator's entries, so they can be corrected and
    // saved again.
    EXPECT_TRUE(window && !window->IsFinished());
    EXPECT_EQ(Value("select count(*) as v from ts"), before);
  }
}

// Texts typed and then pasted one character longer than their column: each box keeps what its column
// holds, and the save stores them as the boxes show them, with no refusal.
TEST_F(ComplaintWindowTest, TextsTypedOrPastedLongerThanTheirColumnKeepWhatTheColumnHoldsAndAreStored) {
  const struct {
    const char* box;
    const char* column;
    int size;
  } boxes[] = {{"产生原因编辑框", "CSYY", 150}, {"处理编辑框", "CLFF", 100}, {"反映内容编辑框", "FYNR", 150}};
  // Order 7003 has no technicians, so no penalty list plays a part in this save.
  QPointer<ComplaintWindow> window = OpenRecord("35", "", "7003");
  ASSERT_TRUE(ui::Choose(window, QStringLiteral("经手人组合框"), QStringLiteral("受理乙")));
  ASSERT_TRUE(ui::Choose(window, QStringLiteral("返修类别组合框"), QStringLiteral("服务态度")));
  std::vector<QString> shown;
  for (const auto& b : boxes) {
    SCOPED_TRACE(b.box);
    const QString name = QString::fromUtf8(b.box);
    // One character more than the column holds is typed, and the box must drop the last one.
    ASSERT_TRUE(ui::Type(window, name, QString(b.size + 1, QChar(0x6253))));
    EXPECT_EQ(ui::TextOf(window, name), QString(b.size, QChar(0x6253)));
    // The surplus character differs from the others, so the comparison shows that the end of the
    // pasted text was cut and not its beginning.
    const QString pasted = QString(b.size, QChar(0x8D34)) + QStringLiteral("尾");
    // The single-line and the multi-line box limit their text separately, so each is pasted into
    // by its own call. Selecting everything first makes the paste replace the typed text.
    if (auto* line = window->Find<QLineEdit>(name)) {
      line->selectAll();
      line->insert(pasted);
    } else {
      auto* text = window->Find<QPlainTextEdit>(name);
      ASSERT_NE(text, nullptr);
      text->selectAll();
      text->insertPlainText(pasted);
    }
    // Kept before the save, since the window and its boxes may be gone afterwards.
    shown.push_back(ui::TextOf(window, name).value_or(QString()));
    EXPECT_EQ(shown.back(), QString(b.size, QChar(0x8D34)));
  }
  Save(*window);
  const std::string id = Value("select max(ID) as v from ts where WXID='7003' and KID='35'");
  for (std::size_t i = 0; i < std::size(boxes); ++i)
    EXPECT_EQ(Value(std::string("select ") + boxes[i].column + " as v from ts where ID=" + id),
              shown[i].toStdString())
        << boxes[i].column;
}

// Record 8101 is listed for kind 36, while 8102 is left out because its XID is empty. For kind 35
// the only candidate, 8103, has no XID either, so just the header remains.
TEST_F(ComplaintWindowTest, TheHistoryListsTheLineagesRecordsOfTheKindThatStartedAReworkOrder) {
  Sql({"insert into ts (ID, KID, BH, RQ, WXID, LSID, XID) values "
       "(8101, '36', 'FX8101', '2026-01-03 10:00', '7003', '7003', '7004'), "
       "(8102, '36', 'FX8102', '2026-01-04 10:00', '7003', '7003', ''), "
       "(8103, '35', 'TS8103', '2026-01-05 10:00', '7003', '7003', '')"});
  const struct {
    const char* kind;
    int rows;
  } cases[] = {{"36", 2}, {"35", 1}};
  for (const auto& c : cases) {
    ComplaintWindow* window = OpenRecord(c.kind, "", "7003");
    ui::Grid& history = *window->Find<ui::Grid>(QStringLiteral("高级表格1"));
    ASSERT_EQ(history.RowCount(), c.rows) << c.kind;
    if (c.rows == 2) {
      EXPECT_EQ(history.Text(1, 0), QStringLiteral("2026-01-03 10:00"));
      // The row describes the rework order 7004 named by XID, not the source order 7003. Its
      // brand, category and model are joined into one text in column 3.
      EXPECT_EQ(history.Text(1, 1), QStringLiteral("WX7004"));
      EXPECT_EQ(history.Text(1, 3), QStringLiteral("美的冰箱BCD"));
      EXPECT_EQ(history.Text(1, 10), QStringLiteral("7004"));
    }
    // Nothing was saved, so the window is still open and has to go before the next kind is opened.
    window->Destroy();
  }
}

// A penalty is read as a whole number text: one that is no number is refused naming its row and
// nothing is stored; one typed with blanks is fined as the number it is.
TEST_F(ComplaintWindowTest, APenaltyThatIsNoNumberIsRefusedAndNothingIsStored) {
  const std::string records = Value("select count(*) as v from ts");
  const std::string fines = Value("select count(*) as v from ygjlcf");
  // The checks in here are EXPECT ones because the fatal kind returns without a value, which a
  // function that returns the window does not allow.
  const auto fill = [&](const QString& penalty) {
    QPointer<ComplaintWindow> window = OpenRecord("35", "", "7001");
    EXPECT_TRUE(ui::EditCell(Technicians(*window), 2, 4, penalty));
    EXPECT_TRUE(ui::Choose(window, QStringLiteral("经手人组合框"), QStringLiteral("受理乙")));
    EXPECT_TRUE(ui::Choose(window, QStringLiteral("返修类别组合框"), QStringLiteral("服务态度")));
    return window;
  };
  for (const char* typed : testing_support::kRefusedNumberTexts) {
    QPointer<ComplaintWindow> window = fill(QString::fromUtf8(typed));
    // The penalty was typed for the second technician, so the message must name row 2.
    Save(*window, QStringLiteral("第2行：处罚要为数字！"));
    EXPECT_TRUE(window && !window->IsFinished()) << typed;
    EXPECT_EQ(Value("select count(*) as v from ts"), records) << typed;
    EXPECT_EQ(Value("select count(*) as v from ygjlcf"), fines) << typed;
    // A refused save leaves the window open, so it is removed before the next text is tried.
    if (window) window->Destroy();
  }
  QPointer<ComplaintWindow> window = fill(QStringLiteral(" 40 "));
  Save(*window);
  const std::string id = Value("select max(ID) as v from ts where WXID='7001' and KID='35'");
  // The blanks typed around 40 are dropped before the list is composed: an empty entry, "40 " and
  // another empty entry give " " + "40 " + " " = " 40  ".
  EXPECT_EQ(Value("select concat_ws('|', CHMX, CHHJ) as v from ts where ID=" + id), " 40  |40");
  EXPECT_EQ(Penalties(id), "32:-40.00:2");
}

// A penalty typed with an input method in full-width mode is fined as the number the record lists: the
// penalty row the wage sheet deducts carries the same amount as the record's list and total.
TEST_F(ComplaintWindowTest, APenaltyTypedInFullWidthIsFinedAsTheRecordListsIt) {
  const struct {
    const char* typed;
    const char* listed;  // CHMX|CHHJ
    const char* fined;
  } cases[] = {
      {"５０", " 50  |50", "32:-50.00:2"},
      {"　50", " 50  |50", "32:-50.00:2"},
      {"１２．５　", " 12.5  |12.5", "32:-12.50:2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    QPointer<ComplaintWindow> window = OpenRecord("35", "", "7001");
    ASSERT_TRUE(ui::EditCell(Technicians(*window), 2, 4, QString::fromUtf8(c.typed)));
    ASSERT_TRUE(ui::Choose(window, QStringLiteral("经手人组合框"), QStringLiteral("受理乙")));
    ASSERT_TRUE(ui::Choose(window, QStringLiteral("返修类别组合框"), QStringLiteral("服务态度")));
    Save(*window);
    // Every pass saves another complaint on the same order, so the highest ID is the one just
    // stored.
    const std::string id = Value("select max(ID) as v from ts where WXID='7001' and KID='35'");
    EXPECT_EQ(Value("select concat_ws('|', CHMX, CHHJ) as v from ts where ID=" + id), c.listed);
    EXPECT_EQ(Penalties(id), c.fined);
    if (window) window->Destroy();
  }
}

}  // namespace
}  // namespace vz
