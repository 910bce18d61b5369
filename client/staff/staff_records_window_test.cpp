// The staff list and editor offscreen against the built host and a fresh company database: the
// list's columns, filters and store box, its delete checks in order and "权限" without a row; the
// editor's new record (number, flags, password, a technician's warehouse, the counter), its checks,
// dates, the system record's locked flags and the administrator's password change.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStringList>

#include "client/data/testing/cutting_proxy.h"
#include "client/forms/field_panel.h"
#include "client/shell/connection_watch.h"
#include "client/shell/desk_session.h"
#include "client/shell/login_controller.h"
#include "client/shell/module_registry.h"
#include "client/shell/testing/desk_host.h"
#include "client/staff/staff_edit_window.h"
#include "client/staff/staff_list_window.h"
#include "client/staff/staff_records_controller.h"
#include "client/staff/staff_windows.h"
#include "common/json_object.h"
#include "common/testing/refused_numbers.h"
#include "common/text.h"
#include "platform/ui/bars.h"
#include "platform/ui/canvas.h"
#include "platform/ui/grid.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/testing/window_test_fixture.h"

namespace vz {
namespace {

using ui::kAnswerOk;
using ui::kAnswerYes;

const QString kEditCaption = QStringLiteral("员工编辑");

// Drives the real windows against one host and database shared by the suite. Rows seeded by one
// test stay for the next, so tests seed their own IDs and names and put back what would disturb
// the others.
class StaffRecordsWindowTest : public testing_support::DeskHostTest<ui::WindowTest> {
 protected:
  static void SetUpTestSuite() {
    DeskHostTest::SetUpTestSuite();
    // Without a running host there is nothing to seed.
    if (!host_->problem().empty()) return;
    // The rows cover the filters: 701 has a literal percent sign in its number, 703 has left, 702
    // and 704 belong to store 72, which is out of use, and 705 to store 999, which has no row in
    // mdxx. 704 and 705 can log in as operators without the all-stores right.
    SeedCompanyDatabase({
        "insert into mdxx (ID, BH, MC, XS) values (71, 'M71', '东店', '假'), (72, 'M72', '停店', '真')",
        "insert into tcgs (ID, BH, MC, GSMX) values (9601, 'commission_formula', 'X方案', '1')",
        "insert into ygsj (ID, BH, MC, XS, MDID, TCID, CZY, MM, QX) values "
        "(701, 'A%1', '百分号', '假', '71', '9601', '假', '', ''), "
        "(702, 'A21', '普通甲', '假', '72', '', '假', '', ''), "
        "(703, 'L1', '离开者', '真', '71', '', '假', '', ''), "
        "(704, 'S01', '店员', '假', '72', '', '真', 'pw7', '#0000=0'), "
        "(705, 'S02', '无店员', '假', '999', '', '真', 'pw8', '#0000=0')",
    });
  }
  void SetUp() override {
    DeskHostTest::SetUp();
    // A fatal failure in the base SetUp only leaves that function, so it is checked here before
    // going on.
    if (HasFatalFailure()) return;
    RegisterStaffWindows();
    // The edited record is a function static that outlives each window and test; clearing it keeps
    // one test's record out of the next.
    StaffEditRecord() = Row();
  }
  void TearDown() override {
    // The list holds references to the session's services, so it goes before the base class tears
    // down.
    if (list_ && !list_->IsFinished()) list_->Destroy();
    DeskHostTest::TearDown();
  }

  // A failed ASSERT leaves only this helper; the calling test runs on.
  void LogInAs(const char* code, const char* password) {
    SetSession(session_.get());
    LoginController login(*session_);
    ASSERT_TRUE(login.Connect());
    ASSERT_TRUE(login.LogIn(code, password).logged_in) << session_->data_client().GetLastError();
  }
  void OpenList() {
    // Nothing but Destroy frees this window, called by TearDown or by the test itself; list_
    // becomes null once it is gone.
    list_ = new StaffListWindow();
    list_->Show();
  }
  // Controls are found by the object names given in the window's constructor, so renaming one
  // there breaks the tests that look it up.
  template <typename T>
  T* ListControl(const char* name) {
    return list_->Find<T>(QString::fromUtf8(name));
  }
  // The list's names (column 姓名) top to bottom.
  std::vector<std::string> ListedNames() {
    std::vector<std::string> names;
    // Row 0 holds the titles. Column 2 is the name only in the default layout, so this does not
    // fit a test that changes the columns.
    for (int r = 1; r < list_->grid().RowCount(); ++r) names.push_back(list_->grid().Text(r, 2).toStdString());
    return names;
  }
  // Gives -1 when the name is not on the page shown; row 0 is skipped, so a found row is above 0.
  int RowOf(const char* name) {
    for (int r = 1; r < list_->grid().RowCount(); ++r)
      if (list_->grid().Text(r, 2) == QString::fromUtf8(name)) return r;
    return -1;
  }
  void Search(const char* number, const char* name, bool left) {
    ListControl<QLineEdit>("编号编辑框")->setText(QString::fromUtf8(number));
    ListControl<QLineEdit>("名称编辑框")->setText(QString::fromUtf8(name));
    // setChecked does not emit clicked, so the search below is the only one run.
    ListControl<QCheckBox>("选择框_离职")->setChecked(left);
    list_->Search();
  }

  // The cast is unchecked: it holds because the scripts using it run on the window captioned 员工编辑.
  static StaffEditWindow& Editor(ui::Window& window) { return static_cast<StaffEditWindow&>(window); }
  static void SetField(ui::Window& window, const char* key, const char* value) {
    FieldPanel& panel = Editor(window).panel();
    const int index = panel.FindField(key);
    // A field that is not found stops this helper before anything is set; the test is marked
    // failed but continues.
    ASSERT_GT(index, 0) << key;
    panel.SetFieldValue(index, value);
  }
  static std::string Field(ui::Window& window, const char* key) {
    FieldPanel& panel = Editor(window).panel();
    return panel.GetFieldValue(panel.FindField(key));
  }
  static QCheckBox* Box(ui::Window& window, const char* name) {
    return window.Find<QCheckBox>(QString::fromUtf8(name));
  }
  // Reads the database directly rather than a window, so it shows what was really stored. An
  // expression needs an alias to be read, as in "count(*) n".
  std::string Value(const std::string& sql, const char* column) {
    return session_->data_client().SelectFirst(sql).Get(column);
  }
  // The editor is modal, so the call returns after it closes; the script that works in it has to
  // be queued with dialogs.ModalWindow beforehand.
  void OpenEditor(const std::string& id) {
    SetWindowParam(kStaffEditIdParam, id);
    ASSERT_TRUE(OpenMenuWindow("员工编辑"));
  }

  QPointer<StaffListWindow> list_;
};

TEST_F(StaffRecordsWindowTest, ListShowsTheDefaultColumnsWithStoreAndSchemeNames) {
  LogInAsAdministrator();
  OpenList();
  const QStringList captions = {"工号", "姓名", "电话", "地址", "部门", "职务", "学历", "邮件地址", "职员类别",
                                "提成方案", "所属门店", "备注"};
  // The 12 captions plus the empty column 0 and the hidden ID at the end make at least 14 columns.
  ASSERT_GE(list_->grid().ColumnCount(), captions.size() + 2);
  for (int c = 0; c < captions.size(); ++c) EXPECT_EQ(list_->grid().Text(0, c + 1), captions[c]) << c;
  Search("A", "", false);
  const int first = RowOf("百分号");
  ASSERT_GT(first, 0);
  EXPECT_EQ(list_->grid().Text(first, 10), QStringLiteral("X方案"));
  EXPECT_EQ(list_->grid().Text(first, 11), QStringLiteral("东店"));
  EXPECT_EQ(list_->grid().Text(first, list_->grid().ColumnCount() - 1), QStringLiteral("701"));
  // 702 belongs to store 72, whose XS is 真; LoadNames reads only the stores in use, so the ID
  // finds no name.
  const int other = RowOf("普通甲");
  ASSERT_GT(other, 0);
  EXPECT_EQ(list_->grid().Text(other, 11), QString()) << "a store out of use shows no name";
}

TEST_F(StaffRecordsWindowTest, ListFiltersLiterallyAndByLeftFlagAndStore) {
  LogInAsAdministrator();
  OpenList();
  // As wildcards, "%" and "_" would match every number; taken literally, "%" finds only A%1 and
  // "_" nobody. 离开者 appears only with the left flag, which shows the left records alone rather
  // than adding them to the rest.
  const struct {
    const char* number;
    const char* name;
    bool left;
    std::vector<std::string> names;
  } cases[] = {
      {"%", "", false, {"百分号"}},
      {"_", "", false, {}},
      {"", "离开", false, {}},
      {"", "", true, {"离开者"}},
      {"A", "普通", false, {"普通甲"}},
  };
  for (const auto& c : cases) {
    Search(c.number, c.name, c.left);
    EXPECT_EQ(ListedNames(), c.names) << c.number << "/" << c.name << "/" << c.left;
  }
  auto* stores = ListControl<QComboBox>("门店组合框");
  EXPECT_TRUE(stores->isVisibleTo(list_));
  EXPECT_EQ(stores->itemText(0), QStringLiteral("所有门店"));
  // The store box also offers a store out of use, unlike the name table behind the grid, so its
  // staff can still be listed.
  stores->setCurrentIndex(stores->findText(QStringLiteral("停店")));
  Search("", "", false);
  // 702 and 704 belong to store 72, and the select orders by ID.
  EXPECT_EQ(ListedNames(), (std::vector<std::string>{"普通甲", "店员"}));
  stores->setCurrentIndex(0);
  Search("A", "", false);
  // Number "A" matches 701 in store 71 and 702 in store 72, so two rows show that no store
  // condition is left.
  EXPECT_EQ(ListedNames().size(), 2u) << "所有门店 lists every store";
}

TEST_F(StaffRecordsWindowTest, WithoutTheStoreRightTheListKeepsToTheOperatorsStore) {
  // S01 belongs to store 72 and sees its two records. S02's store 999 does not exist, yet it still
  // filters, so only his own record shows.
  const struct {
    const char* code;
    const char* password;
    std::vector<std::string> names;
  } cases[] = {
      {"S01", "pw7", {"普通甲", "店员"}},
      {"S02", "pw8", {"无店员"}},
  };
  for (const auto& c : cases) {
    LogInAs(c.code, c.password);
    OpenList();
    EXPECT_FALSE(ListControl<QComboBox>("门店组合框")->isVisibleTo(list_));
    EXPECT_FALSE(ListControl<QWidget>("标签11")->isVisibleTo(list_));
    // Even with the hidden box on 所有门店 the list must not widen.
    ListControl<QComboBox>("门店组合框")->setCurrentIndex(0);
    list_->Search();
    EXPECT_EQ(ListedNames(), c.names) << c.code;
    // The next round overwrites list_, and TearDown destroys only the window held last, so each
    // round closes its own.
    list_->Destroy();
  }
}

// 721 is both in use, through the wxsj row, and a system record, so its message tells which check
// runs first. 722 is only a system record and 723 is neither.
TEST_F(StaffRecordsWindowTest, DeleteChecksUseBeforeTheSystemFlag) {
  SeedCompanyDatabase({
      "insert into ygsj (ID, BH, MC, XS, XT) values (721, 'D1', '用过的系统员', '假', '1'), "
      "(722, 'D2', '系统员', '假', '1'), (723, 'D3', '可删员', '假', '')",
      "insert into wxsj (YGID) values (721)",
  });
  LogInAsAdministrator();
  OpenList();
  Search("D", "", false);
  const struct {
    const char* name;
    const char* message;
    bool deleted;
  } cases[] = {
      {"用过的系统员", "此记录还有相关数据，不能删除或设置期初！", false},
      {"系统员", "系统保留人员,不能删除", false},
      {"可删员", nullptr, true},
  };
  for (const auto& c : cases) {
    const int row = RowOf(c.name);
    ASSERT_GT(row, 0) << c.name;
    // The delete acts on the grid's current row, so the row is chosen first.
    list_->grid().SetCurrentCell(row, 1);
    // The question comes first, then the refusal if one is expected; nothing pending afterwards
    // shows that each was asked.
    dialogs.Message(kAnswerYes, QStringLiteral("是否确认删除数据？"));
    if (c.message) dialogs.Message(kAnswerOk, QString::fromUtf8(c.message));
    list_->OnToolbarClicked(3);
    EXPECT_EQ(dialogs.Pending(), 0) << c.name;
    // A deleted record has to leave both the grid and the table; a refused one stays in both.
    EXPECT_EQ(RowOf(c.name) < 0, c.deleted) << c.name;
    EXPECT_EQ(Value("select count(*) n from ygsj where MC='" + std::string(c.name) + "'", "n"),
              c.deleted ? "0" : "1");
  }
}

TEST_F(StaffRecordsWindowTest, RightsWithoutARowShowsTheBalloon) {
  LogInAsAdministrator();
  OpenList();
  // A search without a match leaves no record row, so there is no current ID and the balloon comes
  // before the permission check.
  Search("没有这个", "", false);
  list_->OnToolbarClicked(8);
  auto* balloon = ListControl<ui::BalloonTip>("气球提示框1");
  ASSERT_TRUE(balloon->isVisible());
  EXPECT_EQ(balloon->Box()->Hypertext(), QStringLiteral("请先选择需修改员工！"));
}

TEST_F(StaffRecordsWindowTest, NewTechnicianGetsTheNextNumberAWarehouseAndTheCounter) {
  // An ID 100 above the highest makes this the last record, from whose YG-0007 the next number
  // YG-0008 is derived.
  SeedCompanyDatabase({"insert into ygsj (ID, BH, MC, XS) select max(ID) + 100, 'YG-0007', '七号', '假' from ygsj"});
  LogInAsAdministrator();
  OpenList();
  // Other tests save new staff as well, so the counter is compared with its value before the save,
  // not with a fixed number.
  const long long counter = LeadingInteger(Value("select NO from klb where KMC='ygsj'", "NO"));
  dialogs.ModalWindow(kEditCaption, [](ui::Window& window) {
    EXPECT_EQ(Field(window, "BH"), "YG-0008");
    EXPECT_TRUE(Box(window, "业务员选择框")->isChecked());
    EXPECT_TRUE(Box(window, "维修员选择框3")->isChecked());
    EXPECT_FALSE(Box(window, "操作员选择框1")->isChecked());
    SetField(window, "MC", "张三");
    window.Find<QPlainTextEdit>(QStringLiteral("编辑框备注"))->setPlainText(QStringLiteral("delete later"));
    Editor(window).OnSaveClicked();
  });
  // Returns once the editor is closed, so the checks below see the finished save.
  list_->OnToolbarClicked(1);
  const Row saved = session_->data_client().SelectFirst("select * from ygsj where MC='张三'");
  EXPECT_EQ(saved.Get("BH"), "YG-0008");
  EXPECT_EQ(saved.Get("MM"), "946");
  EXPECT_EQ(saved.Get("YWY"), "真");
  EXPECT_EQ(saved.Get("QXZID"), "真");
  EXPECT_EQ(saved.Get("BZ"), "delete later");
  EXPECT_EQ(LeadingInteger(Value("select NO from klb where KMC='ygsj'", "NO")), counter + 1);
  // Kept as a text because the same count is taken again after the edit, when it must still be 1.
  const std::string warehouses = "select count(*) n from kfsj where MC='张三库' and SX1='1' and SX2='0' and SXYGID='" +
                                 std::to_string(saved.GetID()) + "'";
  EXPECT_EQ(Value(warehouses, "n"), "1");
  EXPECT_EQ(list_->grid().Text(1, 2), QStringLiteral("张三")) << "a new record shows first";

  // Editing the technician adds no warehouse and keeps the password.
  list_->grid().SetCurrentCell(1, 1);
  // Opens the row just inserted: ShowSavedRow wrote its ID into the last column, so no new search
  // is needed.
  dialogs.ModalWindow(kEditCaption, [](ui::Window& window) {
    EXPECT_EQ(Field(window, "MC"), "张三");
    SetField(window, "DH", "123");
    Editor(window).OnSaveClicked();
  });
  list_->OnToolbarClicked(2);
  EXPECT_EQ(Value(warehouses, "n"), "1");
  EXPECT_EQ(Value("select DH from ygsj where MC='张三'", "DH"), "123");
  EXPECT_EQ(Value("select MM from ygsj where MC='张三'", "MM"), "946");
  // Column 3 is 电话; the edited record was written back into the current row.
  EXPECT_EQ(list_->grid().Text(1, 3), QStringLiteral("123"));

  // A last record without a number starts the numbers again.
  SeedCompanyDatabase({"insert into ygsj (ID, BH, MC, XS) select max(ID) + 100, '', '无号', '假' from ygsj"});
  // The window is closed without saving, so this only looks at the proposed number and stores
  // nothing.
  dialogs.ModalWindow(kEditCaption, [](ui::Window& window) {
    EXPECT_EQ(Field(window, "BH"), "YG-0001");
    window.Close();
  });
  OpenEditor("");
}

// Goes through the refusals of a new record, the typing of dates and 保存 with a following new
// record, then edits a stored record under a name already in use.
TEST_F(StaffRecordsWindowTest, SaveRefusesInOrderAndUnreadableDatesAndStoresTypedDates) {
  SeedCompanyDatabase({"insert into ygsj (ID, BH, MC, XS) values (741, 'E1', '重名', '假'), "
                       "(742, 'E2', '另一人', '假')"});
  LogInAsAdministrator();
  dialogs.ModalWindow(kEditCaption, [this](ui::Window& window) {
    // Each case passes the check before it: E9 is free but the name is empty, E1 belongs to 741,
    // and E9 with a name is refused only because 741 has that name.
    const struct {
      const char* number;
      const char* name;
      const char* message;
    } refusals[] = {
        {"E9", "", "您还没有输入名称，此项是必填项！"},
        {"E1", "新人", "编号重复了，请修改！"},
        {"E9", "重名", "相同的名称已存在！"},
    };
    for (const auto& r : refusals) {
      SetField(window, "BH", r.number);
      SetField(window, "MC", r.name);
      dialogs.Message(kAnswerOk, QString::fromUtf8(r.message));
      Editor(window).OnSaveClicked();
      EXPECT_EQ(dialogs.Pending(), 0) << r.message;
      // A refusal leaves the window open, so the next case goes on with the same unsaved record.
      EXPECT_FALSE(window.IsFinished());
    }
    SetField(window, "BH", "E9");
    SetField(window, "MC", "日期人");
    // A remark pasted longer than its column keeps what the column holds.
    auto* remark = window.Find<QPlainTextEdit>(QStringLiteral("编辑框备注"));
    ASSERT_NE(remark, nullptr);
    remark->insertPlainText(QString(251, QChar(0x5907)));
    EXPECT_EQ(remark->toPlainText(), QString(250, QChar(0x5907)));
    // The birth date typed as digits alone into its empty field, as an operator types it.
    FieldPanel& panel = Editor(window).panel();
    // The field's rectangle comes as four numbers in one text; the first two, moved 5 inwards,
    // give a point inside the cell.
    const QStringList cell = QString::fromStdString(panel.GetFieldRect(panel.FindField("CSRQ"))).split(',');
    ASSERT_EQ(cell.size(), 4);
    ui::ClickAt(panel.Canvas(), QPoint(cell[0].toInt() + 5, cell[1].toInt() + 5));
    ASSERT_EQ(panel.GetActiveFieldKey(), "CSRQ");
    // The keys are sent one at a time so that the box formats them as they are typed: 19900506
    // becomes 1990-05-06.
    for (const QChar digit : QStringLiteral("19900506")) ui::PressKey(panel.EditBox(), digit.unicode(), digit);
    EXPECT_EQ(panel.EditBox()->text(), QStringLiteral("1990-05-06"));
    // A date that cannot be read is refused, naming its field; nothing is stored.
    SetField(window, "DZRQ", "2020-13-45");
    dialogs.Message(kAnswerOk, QStringLiteral("【到职日期】 信息日期格式错误！"));
    Editor(window).OnSaveClicked();
    EXPECT_EQ(dialogs.Pending(), 0);
    EXPECT_FALSE(window.IsFinished());
    EXPECT_EQ(Value("select count(*) n from ygsj where MC='日期人'", "n"), "0");
    // An empty date is allowed, unlike an unreadable one, so the save can now go through.
    SetField(window, "DZRQ", "");
    // Switched off for this record so that no warehouse is made; the next new record must have the
    // flag set again.
    Box(window, "维修员选择框3")->setChecked(false);
    Editor(window).OnSaveAndNewClicked();
    EXPECT_FALSE(window.IsFinished());
    EXPECT_EQ(Field(window, "CSRQ"), "") << "the next record starts with empty dates";
    EXPECT_EQ(Field(window, "MC"), "");
    EXPECT_TRUE(Box(window, "维修员选择框3")->isChecked());
    window.Close();
  });
  OpenEditor("");
  const Row saved = session_->data_client().SelectFirst("select * from ygsj where MC='日期人'");
  // Only the first ten characters are compared, so a time after the date does not matter.
  EXPECT_EQ(saved.Get("CSRQ").substr(0, 10), "1990-05-06");
  EXPECT_EQ(QString::fromStdString(saved.Get("BZ")), QString(250, QChar(0x5907)));
  EXPECT_EQ(saved.Get("DZRQ"), "");
  EXPECT_EQ(Value("select count(*) n from kfsj where MC='日期人库'", "n"), "0") << "not a technician";

  // An edited record may share a name; its dates emptied are saved empty.
  dialogs.ModalWindow(kEditCaption, [](ui::Window& window) {
    // 742 takes the name of 741: the equal name refused for a new record is accepted for a stored
    // one.
    SetField(window, "MC", "重名");
    Editor(window).OnSaveClicked();
    EXPECT_TRUE(window.IsFinished());
  });
  OpenEditor("742");
  EXPECT_EQ(Value("select count(*) n from ygsj where MC='重名'", "n"), "2");
}

// Checks first the locked flags of record 1, then the password change by the administrator, and
// last the same double-click by another operator.
TEST_F(StaffRecordsWindowTest, SystemRecordLocksFlagsAndOnlyTheAdministratorChangesPasswords) {
  SeedCompanyDatabase({"insert into ygsj (ID, BH, MC, XS, MM, XT) values (751, 'P1', '改密人', '假', 'old', '')"});
  LogInAsAdministrator();
  // ChangePassword accepts only operator ID 1, so the rest of the test depends on this login.
  ASSERT_EQ(Session().staff_id, "1");
  dialogs.ModalWindow(kEditCaption, [](ui::Window& window) {
    EXPECT_FALSE(Box(window, "操作员选择框1")->isEnabled());
    EXPECT_FALSE(Box(window, "离职选择框5")->isEnabled());
    EXPECT_TRUE(Box(window, "业务员选择框")->isEnabled());
    window.Close();
  });
  OpenEditor("1");
  dialogs.ModalWindow(kEditCaption, [this](ui::Window& window) {
    EXPECT_TRUE(Box(window, "操作员选择框1")->isEnabled());
    // Spaces and tabs are taken out before the text is judged, so this input counts as empty and
    // nothing is written.
    dialogs.Input(QStringLiteral("   "), QStringLiteral("修改密码！"));
    Editor(window).OnPasswordLabelDoubleClicked();
    EXPECT_EQ(Value("select MM from ygsj where ID=751", "MM"), "old") << "blanks change nothing";
    dialogs.Input(QStringLiteral("new&1"), QStringLiteral("修改密码！"));
    Editor(window).OnPasswordLabelDoubleClicked();
    EXPECT_EQ(dialogs.Pending(), 0);
    window.Close();
  });
  OpenEditor("751");
  // The typed "&" is stored as the full-width "＆"; ChangePassword keeps the record it compares
  // with in the same form.
  EXPECT_EQ(Value("select MM from ygsj where ID=751", "MM"), "new＆1");

  // Another operator, or an unsaved record, gets no password box. He reaches the editor as the staff
  // list opens it, with the staff right.
  LogInAs("S01", "pw7");
  session_->current_staff.Set("QX", "#5101=1#0000=0");
  dialogs.ModalWindow(kEditCaption, [](ui::Window& window) {
    // No input is queued for this double-click, since no password box may open.
    Editor(window).OnPasswordLabelDoubleClicked();
    window.Close();
  });
  OpenEditor("751");
  EXPECT_EQ(dialogs.Pending(), 0);
}

// Covers a password change followed by a save in the same window, first on another's record and
// then on the administrator's own, where the running session must follow.
TEST_F(StaffRecordsWindowTest, APasswordChangedInTheEditorOutlivesItsSaveAndAnOwnChangeReachesTheSession) {
  SeedCompanyDatabase(
      {"insert into ygsj (ID, BH, MC, XS, MM, XT) values (752, 'P2', '保存人', '假', 'old', '')"});
  LogInAsAdministrator();
  dialogs.ModalWindow(kEditCaption, [this](ui::Window& window) {
    // "insert " in the text makes the host answer an id: that is no failure.
    dialogs.Input(QStringLiteral("new insert 2"), QStringLiteral("修改密码！"));
    Editor(window).OnPasswordLabelDoubleClicked();
    SetField(window, "MC", "保存人乙");
    // The save writes only the editor's columns and leaves out MM, so the password read when the
    // window opened cannot overwrite the new one.
    Editor(window).OnSaveClicked();
    EXPECT_TRUE(window.IsFinished());
  });
  OpenEditor("752");
  EXPECT_EQ(Value("select MM from ygsj where ID=752", "MM"), "new insert 2");
  EXPECT_EQ(Value("select MC from ygsj where ID=752", "MC"), "保存人乙");

  // The administrator's own password: the idle lock and the re-login after a lost link take the new one.
  dialogs.ModalWindow(kEditCaption, [this](ui::Window& window) {
    dialogs.Input(QStringLiteral("adm&2"), QStringLiteral("修改密码！"));
    Editor(window).OnPasswordLabelDoubleClicked();
    Editor(window).OnSaveClicked();
  });
  OpenEditor("1");
  EXPECT_EQ(Value("select MM from ygsj where ID=1", "MM"), "adm＆2");
  // The password is accepted as typed, with the plain "&", although the table holds the full-width
  // one.
  EXPECT_TRUE(LockPasswordAccepted("adm&2", Session().current_staff));
  EXPECT_FALSE(LockPasswordAccepted("946", Session().current_staff));
  EXPECT_EQ(Session().login_password, "adm&2");
  // Logging in with the password the session now holds shows that the host accepts it too.
  LogInAs("000", Session().login_password.c_str());
  EXPECT_EQ(dialogs.Pending(), 0);
  // The database serves the whole suite, so the administrator's password is put back for the tests
  // that log in after this one.
  SeedCompanyDatabase({"update ygsj set MM='946' where ID=1"});
}

// The administrator changes his own password in the editor and the reply is cut after the host stored
// it: the sender logs in with the new password and finishes the change (no message), and a later save
// whose reply is lost is finished with the new password too.
TEST_F(StaffRecordsWindowTest, AnOwnPasswordChangeWhoseReplyIsLostIsFinishedAndLaterRelinksUseIt) {
  // The client connects through this proxy, which can drop a chosen reply after the host has done
  // the work.
  testing_support::CuttingProxy proxy(host_->port());
  ASSERT_NE(proxy.port(), 0);
  LogInThrough(proxy.port());
  dialogs.ModalWindow(kEditCaption, [&](ui::Window& window) {
    // Set inside the script, just before the change, so that login and opening the editor are not
    // cut.
    proxy.CutReplyTo("sign=begin");
    dialogs.Input(QStringLiteral("adm7"), QStringLiteral("修改密码！"));
    Editor(window).OnPasswordLabelDoubleClicked();
    EXPECT_EQ(dialogs.Pending(), 0) << "no message";
    window.Close();
  });
  OpenEditor("1");
  // Without this count the test could pass with no reply ever lost.
  EXPECT_EQ(proxy.cuts(), 1);
  EXPECT_EQ(Value("select MM from ygsj where ID=1", "MM"), "adm7");
  EXPECT_TRUE(LockPasswordAccepted("adm7", Session().current_staff));
  DataClient& client = session_->data_client();
  EXPECT_TRUE(client.SavesInDoubt().empty());

  // A second cut, now on an ordinary save: finishing it needs a new login, which works only with
  // the changed password.
  proxy.CutReplyTo("sign=begin");
  JsonObject reply;
  reply.Parse(client.ExecuteBatch({"insert into khlbsj (MC,BZ) values ('pw','after own change')"}));
  EXPECT_EQ(reply.GetValue("code"), "200") << client.GetLastError();
  EXPECT_EQ(proxy.cuts(), 2);
  // Exactly one row: finishing the save in doubt must not run the insert twice.
  EXPECT_EQ(Value("select count(*) n from khlbsj where BZ='after own change'", "n"), "1");
  EXPECT_TRUE(client.SavesInDoubt().empty());
  EXPECT_EQ(dialogs.Pending(), 0);
  SeedCompanyDatabase({"update ygsj set MM='946' where ID=1"});
}

// The save compares the record with what was shown when it was opened and writes only the
// differences. Here the other desk changes DH and BZ while the operator changes MC.
TEST_F(StaffRecordsWindowTest, ASaveWritesWhatTheOperatorChangedAndKeepsAnotherDesksChangeToTheRest) {
  SeedCompanyDatabase({"insert into ygsj (ID, BH, MC, DH, BZ, XS) values "
                       "(753, 'Q1', '甲', '111', '原备注', '假'), (754, 'Q2', '乙', '', '', '假')"});
  LogInAsAdministrator();
  dialogs.ModalWindow(kEditCaption, [this](ui::Window& window) {
    // Another desk changes the phone and the remark while this editor shows the record.
    SeedCompanyDatabase({"update ygsj set DH='222', BZ='另一台' where ID=753"});
    // A name reading "insert " makes the host answer an id: the save is still no failure.
    SetField(window, "MC", "甲改 insert 1");
    // A refused save first: the name typed then is still written by the save that follows.
    SetField(window, "BH", "Q2");
    dialogs.Message(kAnswerOk, QStringLiteral("编号重复了，请修改！"));
    // The refused save has already put the name into the edited record but not into the shown one,
    // so it still counts as changed in the next save.
    Editor(window).OnSaveClicked();
    EXPECT_EQ(dialogs.Pending(), 0);
    // Back to the number shown at opening, which is free for this record because the duplicate
    // check leaves out its own ID.
    SetField(window, "BH", "Q1");
    Editor(window).OnSaveClicked();
    EXPECT_TRUE(window.IsFinished());
  });
  OpenEditor("753");
  EXPECT_EQ(Value("select MC from ygsj where ID=753", "MC"), "甲改 insert 1");
  EXPECT_EQ(Value("select DH from ygsj where ID=753", "DH"), "222");
  EXPECT_EQ(Value("select BZ from ygsj where ID=753", "BZ"), "另一台");
  // After the update the record is read again, so the editor's copy also carries the other desk's
  // phone number.
  EXPECT_EQ(StaffEditRecord().Get("DH"), "222");
}

TEST_F(StaffRecordsWindowTest, ColumnSetupRebuildsTheColumns) {
  LogInAsAdministrator();
  OpenList();
  dialogs.ModalWindow(QStringLiteral("调整"), [this](ui::Window& editor) {
    // What the layout editor does on OK: stores the layout and leaves its ID.
    (void)session_->data_client().ExecuteUpdate(
        "insert into sysinfo (BH, MC, SZ) values ('ygsj', '', '{H:{MC:{c:\"姓名\",w:200},BH:{c:\"工号\",w:90}}}')");
    EXPECT_EQ(session_->data_client().GetLastError(), "");
    // The list rebuilds its columns only when this parameter comes back as a number above 0, so
    // the ID stands in for a confirmed layout.
    SetWindowParam("g_layoutEditorKey",
                   session_->data_client().SelectFirst("select ID from sysinfo where BH='ygsj'").Get("ID"));
    editor.Close();
  });
  list_->OnColumnSetupSelected();
  EXPECT_EQ(dialogs.Pending(), 0);
  ui::Grid& grid = list_->grid();
  // The results are copied before the stored layout is deleted, and checked only after that, so
  // the cleanup does not depend on them.
  const int columns = grid.ColumnCount();
  const QString first = grid.Text(0, 1);
  Search("%", "", false);
  // The layout puts the name first, so the number is now in column 2; "%" finds only A%1.
  const QString number = grid.Text(1, 2);
  // Other tests of the suite list the default columns.
  SeedCompanyDatabase({"delete from sysinfo where BH='ygsj'"});
  // Column 0, the two columns of the layout and the hidden ID.
  EXPECT_EQ(columns, 4);
  EXPECT_EQ(first, QStringLiteral("姓名"));
  EXPECT_EQ(number, QStringLiteral("A%1"));
}

// 99991 is the last warehouse and has KF-0776, so the next number is KF-0777, which 99990 already
// holds. The insert of the warehouse therefore fails after the staff record is stored.
TEST_F(StaffRecordsWindowTest, AWarehouseThatCannotBeMadeIsToldAndTheRecordStays) {
  // The last warehouse's number is followed by one already taken: the new warehouse is refused.
  SeedCompanyDatabase({"insert into kfsj (ID, BH, MC, SX1) values (99990, 'KF-0777', '甲库', '0'), "
                       "(99991, 'KF-0776', '乙库', '0')"});
  LogInAsAdministrator();
  dialogs.ModalWindow(kEditCaption, [this](ui::Window& window) {
    // A new record is a technician by default, so the save tries to make a warehouse; the quote in
    // the name also has to pass through both inserts.
    SetField(window, "MC", "李'四");
    dialogs.Message(kAnswerOk, QStringLiteral("编号"));
    Editor(window).OnSaveClicked();
    EXPECT_EQ(dialogs.Pending(), 0) << "the warehouse's refusal is told";
    EXPECT_TRUE(window.IsFinished()) << "the record itself is saved";
  });
  OpenEditor("");
  // Removed at once, as later new technicians would otherwise run into the same taken number.
  SeedCompanyDatabase({"delete from kfsj where ID in (99990, 99991)"});
  // Two quotes inside an SQL text stand for one, so this looks for the name as typed.
  EXPECT_EQ(Value("select count(*) n from ygsj where MC='李''四'", "n"), "1");
  EXPECT_EQ(Value("select count(*) n from kfsj where MC='李''四库'", "n"), "0");
}

// The base wage is read as a whole number text: one typed that is no number is refused and nothing is
// stored; a text an older version stored is kept as it is while the operator leaves it alone.
TEST_F(StaffRecordsWindowTest, ABaseWageThatIsNoNumberIsRefusedAndAStoredOneLeftAloneIsKept) {
  SeedCompanyDatabase({"insert into ygsj (ID, BH, MC, DH, JBGZ, XS) values "
                       "(761, 'W1', '旧工资', '111', '3000元', '假'), (762, 'W2', '新工资', '', '2000', '假')"});
  LogInAsAdministrator();
  dialogs.ModalWindow(kEditCaption, [](ui::Window& window) {
    // Only the phone is changed. The wage 3000元 equals the one shown at opening, so it is neither
    // refused nor rewritten.
    SetField(window, "DH", "333");
    Editor(window).OnSaveClicked();
    EXPECT_TRUE(window.IsFinished());
  });
  OpenEditor("761");
  EXPECT_EQ(Value("select concat_ws('/', DH, JBGZ) as v from ygsj where ID=761", "v"), "333/3000元");

  dialogs.ModalWindow(kEditCaption, [this](ui::Window& window) {
    // Each text must be refused with the window still open and the stored 2000 untouched, so one
    // editor serves the whole list.
    for (const char* typed : testing_support::kRefusedNumberTexts) {
      SetField(window, "JBGZ", typed);
      dialogs.Message(kAnswerOk, QStringLiteral("基本工资要为数字！"));
      Editor(window).OnSaveClicked();
      EXPECT_EQ(dialogs.Pending(), 0) << typed;
      // Taken right after the save and checked last, so the stored wage is compared even when the
      // window has closed.
      const bool finished = window.IsFinished();
      EXPECT_EQ(Value("select JBGZ from ygsj where ID=762", "JBGZ"), "2000") << typed;
      // A save that went through closed the window: the script ends before it touches it again.
      ASSERT_FALSE(finished) << typed;
    }
    // A fraction counts as a number and is stored as typed; it also shows that the refusals before
    // it do not block a later valid save.
    SetField(window, "JBGZ", "2500.5");
    Editor(window).OnSaveClicked();
    EXPECT_TRUE(window.IsFinished());
  });
  OpenEditor("762");
  EXPECT_EQ(Value("select JBGZ from ygsj where ID=762", "JBGZ"), "2500.5");
}

}  // namespace
}  // namespace vz
