// The system settings window and the reminder switches against the built host and a fresh company
// database: the start page, the page-size check, what one save stores (settings text, sys.ini, switches,
// statuses, document kinds) and what it leaves to another desk, the refusals of the status page, and the
// reminder keys written per click.
#include "client/admin/system_settings_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QRadioButton>
#include <QTabWidget>

#include "client/admin/admin_window_test_fixture.h"
#include "client/admin/admin_windows.h"
#include "client/admin/system_settings_controller.h"
#include "client/admin/reminder_settings_window.h"
#include "client/data/system_settings.h"
#include "client/shell/module_registry.h"
#include "platform/ui/grid.h"

namespace vz {
namespace {

// The fixture drives the real window through dialogs: an answer is queued before the action that
// needs it, because the box or window opens and is answered inside that action. Results are then
// checked in up to three places: the database (Query, Stored), sys.ini (folder_) and the running
// session (session_).
class SystemSettingsWindowTest : public testing_support::AdminWindowTest {
 protected:
  void SetUp() override {
    // The call names DeskHostTest directly, so any set-up step AdminWindowTest defines itself is
    // bypassed, and the seeding and the login below have to be done here.
    DeskHostTest::SetUp();
    // A fatal assertion in a called function returns from that function alone, so the set-up has
    // to stop itself before it uses a host that did not start.
    if (HasFatalFailure()) return;
    // Each test starts from the default settings text (no exit-backup folder named).
    SeedCompanyDatabase({"update sysinfo set SZ='' where ID=1"});
    // The login follows the seeding, so the session starts on a database that already holds the
    // reset settings text.
    LogInAsAdministrator(true);
  }

  // Opens 系统设置 from its module code and hands the window to the script; the window is closed
  // afterwards unless the script closed it.
  void WithSettings(const std::function<void(SystemSettingsWindow&)>& script) {
    // The script is queued under the window's caption and runs while OpenModule below has the
    // window open. It may therefore capture the caller's locals by reference. The caption is also
    // what justifies the unchecked static_cast: a window of another class under the same caption
    // would be misread.
    dialogs.ModalWindow(QStringLiteral("系统设置"), [&](ui::Window& window) {
      // The QPointer turns null if the script's actions delete the window, so the closing step
      // below does not touch a dead object. An ASSERT that fails in the script leaves the script
      // alone, and the window is still closed.
      QPointer<ui::Window> alive(&window);
      script(static_cast<SystemSettingsWindow&>(window));
      if (alive && !alive->IsFinished()) alive->Close();
    });
    // OpenModule returns after the script has run. Pending() at 0 then proves that the script and
    // each box it queued were used up; a box that was expected but did not appear would leave the
    // count above 0.
    ASSERT_TRUE(OpenModule("1121"));
    EXPECT_EQ(dialogs.Pending(), 0);
  }
  // Presses 确定 expecting "保存完毕".
  void Save(ui::Window& window) {
    // The answer must be queued before the click, because the message box appears during the
    // click.
    dialogs.Message(ui::kAnswerOk, QStringLiteral("保存完毕"));
    EXPECT_TRUE(ui::Click(&window, QStringLiteral("按钮确定")));
  }
  // Reads one value over a connection of its own, so the result shows what is in the database and
  // not what the session remembers. The failures stay apart in the output: "no connection", "none"
  // for a failed query or no row, and "NULL" for a null column. With several rows the first one
  // counts.
  static std::string Query(const std::string& sql, const char* column) {
    MysqlConnection db;
    if (!host_->Connect(db)) return "no connection";
    const auto found = db.Query(sql);
    return found && !found->rows.empty() ? found->Get(0, column).value_or("NULL") : "none";
  }
  static int GridRowOf(ui::Grid& grid, int column, const QString& text) {
    // Row 0 is the heading, so the search begins at 1. The first exact match wins and -1 means no
    // such row; callers that go on to use the row as an index should assert that it is above 0.
    for (int row = 1; row < grid.RowCount(); ++row) {
      if (grid.Text(row, column) == text) return row;
    }
    return -1;
  }
  // Loads a separate settings object from the database and leaves session_->settings() untouched,
  // so a test can compare what is stored with what the desk is working with.
  std::unique_ptr<SystemSettings> Stored() { return SettingsLoader::LoadSettings(session_->data_service()); }
};

TEST_F(SystemSettingsWindowTest, OpensAtThePageTheExitWindowAsksForThenAtTheFirst) {
  SetWindowParam(kSystemSettingsPageParam, "3");
  WithSettings([](SystemSettingsWindow& window) {
    // The page list and the tab widget are two controls that have to agree, so both are checked:
    // index 3 on the tabs and the matching caption in the list.
    EXPECT_EQ(window.Find<QTabWidget>(QStringLiteral("高级选择夹1"))->currentIndex(), 3);
    EXPECT_EQ(window.Find<QListWidget>(QStringLiteral("卷帘式菜单左"))->currentItem()->text(),
              QStringLiteral("其它设置"));
  });
  // Opening uses the parameter up and puts it back to "0". Without that, the second opening below
  // would land on page 3 again.
  EXPECT_EQ(WindowParam(kSystemSettingsPageParam), "0");
  WithSettings([](SystemSettingsWindow& window) {
    EXPECT_EQ(window.Find<QTabWidget>(QStringLiteral("高级选择夹1"))->currentIndex(), 0);
  });
}

TEST_F(SystemSettingsWindowTest, PageSizeOutsideTheRangeIsRefusedOnLeavingTheBox) {
  WithSettings([this](SystemSettingsWindow& window) {
    // 0 and 1001 lie just outside the range. The others are not plain whole numbers: nothing
    // typed, a letter O in place of a zero, a fraction, and a thousands separator.
    for (const char* refused : {"", "0", "1001", "1O", "2.5", "1,000"}) {
      ASSERT_TRUE(ui::Type(&window, QStringLiteral("页显编辑框"), QString::fromUtf8(refused)));
      dialogs.Message(ui::kAnswerOk, QStringLiteral("每页显示数只能设置  1-1000之间的数！"));
      // The check is called directly, so the test does not depend on how focus moves on the
      // machine that runs it.
      window.CheckPageSize();
      EXPECT_EQ(dialogs.Pending(), 0) << refused;
    }
    // Both ends of the range are allowed. Full-width digits are read as 10, and the spaces around
    // 20 are ignored.
    for (const char* passes : {"1", "1000", "１０", " 20 "}) {
      ASSERT_TRUE(ui::Type(&window, QStringLiteral("页显编辑框"), QString::fromUtf8(passes)));
      window.CheckPageSize();  // an unexpected box fails the test
    }
  });
}

TEST_F(SystemSettingsWindowTest, OneSaveStoresTheSettingsTextAndThisWorkstationsKeys) {
  // The apostrophe, double quotes, line break and backslash all have a special meaning in JSON or
  // in an SQL string. The text has to pass through both and come back byte for byte.
  const QString terms = QStringLiteral("第一条 O'Neil \"保修\"\n第二条 C:\\备件");
  WithSettings([&](SystemSettingsWindow& window) {
    ASSERT_TRUE(ui::Type(&window, QStringLiteral("单位名称编辑框"), QStringLiteral("A&B")));
    ASSERT_TRUE(ui::Type(&window, QStringLiteral("服务条款编辑框"), terms));
    ASSERT_TRUE(ui::Type(&window, QStringLiteral("页显编辑框"), QStringLiteral("200")));
    ASSERT_TRUE(ui::Choose(&window, QStringLiteral("组合框日志清理"), QStringLiteral("2年")));
    ASSERT_TRUE(ui::Click(&window, QStringLiteral("完工单选框2")));
    ASSERT_TRUE(ui::Type(&window, QStringLiteral("编辑框锁定时间"), QStringLiteral("7")));
    Save(window);
  });
  const auto stored = Stored();
  EXPECT_EQ(stored->GetCompanyName(), "A&B");
  EXPECT_EQ(stored->GetServiceTerms(), terms.toStdString());
  // The chosen entry reads two years and is stored as a count of months: 2 x 12 = 24.
  EXPECT_EQ(stored->GetLogCleanupTime(), "24");
  EXPECT_EQ(stored->GetWageReferenceDate(), "");
  EXPECT_NE(Query("select SZ from sysinfo where ID=1", "SZ").find("\"页显示数\":\"45\""), std::string::npos);
  EXPECT_NE(Query("select SZ from sysinfo where ID=1", "SZ").find("A&B"), std::string::npos)
      << "every reader of the stored text sees the same bytes";
  EXPECT_EQ(session_->main_values.list_page_size, 45);
  // One save reaches both places: the running session locks after 7 minutes without a new login,
  // and sys.ini keeps the same 7 for the next start.
  EXPECT_EQ(session_->main_values.idle_lock_minutes, 7);
  EXPECT_EQ(folder_.Read("sys.ini", "其它", "键鼠无动作"), "7");
  // The caller-ID box was not touched, yet its key is written with its current state, so after a
  // save the key is present in sys.ini as 假.
  EXPECT_EQ(folder_.Read("sys.ini", "来电录音", "起用来电显示盒"), "假");
  WithSettings([&](SystemSettingsWindow& window) {
    EXPECT_EQ(ui::TextOf(&window, QStringLiteral("单位名称编辑框")), QStringLiteral("A&B"));
    EXPECT_TRUE(window.Find<QRadioButton>(QStringLiteral("完工单选框2"))->isChecked());
  });
}

// Traces a value the combo box cannot show: "3" matches no entry, the index becomes -1, and a save
// without any edit stores that index as the text "-1". Code that reads the log time must therefore
// accept "-1".
TEST_F(SystemSettingsWindowTest, ALogTimeNoEntryHasShowsNoneAndIsStoredAsMinusOne) {
  SystemSettings seeded;
  seeded.SetLogCleanupTime("3");
  SeedCompanyDatabase({SettingsLoader::BuildStoreStatement(SettingsLoader::SettingsToJson(seeded))});
  WithSettings([this](SystemSettingsWindow& window) {
    EXPECT_EQ(window.Find<QComboBox>(QStringLiteral("组合框日志清理"))->currentIndex(), -1);
    Save(window);
  });
  EXPECT_EQ(Stored()->GetLogCleanupTime(), "-1");
}

TEST_F(SystemSettingsWindowTest, SwitchesAreWrittenPerRowAndTheHiddenOneNever) {
  // The two rows start with opposite values. 9997_01 is off so that ticking it is a real change,
  // and 9997_12 is on so that a save writing the hidden switch as off would be noticed.
  SeedCompanyDatabase(
      {"update sysinfo set SZ='假' where BH='9997_01'", "update sysinfo set SZ='真' where BH='9997_12'"});
  WithSettings([this](SystemSettingsWindow& window) {
    auto* grid = window.Find<ui::Grid>(QStringLiteral("详细表格"));
    // The count includes the heading row, so 15 rows mean 14 listed switches. In this grid column
    // 0 is the caption, column 1 the tick box and column 2 the code.
    EXPECT_EQ(grid->RowCount(), 15);
    EXPECT_EQ(GridRowOf(*grid, 2, QStringLiteral("9997_12")), -1);
    const int row = GridRowOf(*grid, 2, QStringLiteral("9997_01"));
    ASSERT_GT(row, 0);
    EXPECT_EQ(grid->Text(row, 0), QStringLiteral("工单登记中维修项目和品牌挂勾"));
    grid->SetChecked(row, 1, true);
    Save(window);
  });
  EXPECT_EQ(Query("select SZ from sysinfo where BH='9997_01'", "SZ"), "真");
  EXPECT_EQ(Query("select SZ from sysinfo where BH='9997_12'", "SZ"), "真");
  // The session's own settings follow the save as well, so windows opened later at this desk work
  // with the new switch.
  EXPECT_EQ(session_->settings().GetLinkItemsToBrand(), "真");
}

// A save compares with what the window read when it opened and sends just the differences. Here
// the window still shows the old company name and 假 for the switch; writing those back would undo
// the other desk's work.
TEST_F(SystemSettingsWindowTest, ASaveWritesWhatTheOperatorChangedAndKeepsAnotherDesksSettings) {
  SeedCompanyDatabase({"update sysinfo set SZ='假' where BH='9997_01'"});
  WithSettings([&](SystemSettingsWindow& window) {
    // Another desk stores its company name, the cloud SMS account and a switch while this window is open.
    const auto other = Stored();
    other->SetCompanyName("别台公司");
    other->SetCloudAccount("acc");
    // The settings are one JSON text in a single row, so the other desk replaces the whole text.
    // This desk must therefore merge its one changed setting into the text as it is now stored,
    // not into the text it read at opening.
    SeedCompanyDatabase({SettingsLoader::BuildStoreStatement(SettingsLoader::SettingsToJson(*other)),
                         "update sysinfo set SZ='真' where BH='9997_01'"});
    ASSERT_TRUE(ui::Type(&window, QStringLiteral("服务条款编辑框"), QStringLiteral("本台条款")));
    Save(window);
  });
  const auto stored = Stored();
  EXPECT_EQ(stored->GetServiceTerms(), "本台条款");
  EXPECT_EQ(stored->GetCompanyName(), "别台公司");
  EXPECT_EQ(stored->GetCloudAccount(), "acc");
  EXPECT_EQ(Query("select SZ from sysinfo where BH='9997_01'", "SZ"), "真");
  EXPECT_EQ(session_->settings().GetCompanyName(), "别台公司") << "the desk goes on with what is stored";
  EXPECT_EQ(session_->settings().GetLinkItemsToBrand(), "真");
}

// Two desks: a setting or switch both changed is refused at the later save, naming it, and nothing of
// that save is stored; settings each changed alone are both kept, through saves again and after a reload.
TEST_F(SystemSettingsWindowTest, TheSameSettingChangedAtTwoDesksRefusesTheLaterSaveNamingIt) {
  SeedCompanyDatabase({"update sysinfo set SZ='假' where BH='9997_01'"});
  // Kept as the reference value: after a refused save the stored terms must still equal this text.
  const std::string terms = Stored()->GetServiceTerms();
  // Folder, session and controller are declared in this order so that they are destroyed in
  // reverse, and the controller goes before the session it was built on.
  testing_support::DeskFolder other_folder("other");
  const std::unique_ptr<DeskSession> other = testing_support::LogInSecondDesk(other_folder, *host_);
  ASSERT_NE(other, nullptr);
  SystemSettingsController theirs(*other);
  // The other desk's settings window: read as stored, changed, saved.
  const auto their_save = [&](const std::function<void(SystemSettings&, std::vector<SwitchLine>&)>& change) {
    // Reloading first makes the current stored text this desk's starting point, so the callback's
    // edits are its only differences and its save meets no conflict. The switch lines are built
    // after the reload for the same reason. An empty result from Save means success.
    theirs.ReloadSettings();
    std::vector<SwitchLine> switches = LoadSwitchLines(other->settings());
    change(other->settings(), switches);
    EXPECT_EQ(theirs.Save({}, switches), "");
  };
  // Expects the message to name the setting in conflict, and the window to stay open so the
  // operator keeps what was typed.
  const auto refused = [&](ui::Window& window, const std::string& name) {
    dialogs.Message(ui::kAnswerOk, QString::fromStdString("系统设置【" + name + "】已被他人更改，不能保存！"));
    EXPECT_TRUE(ui::Click(&window, QStringLiteral("按钮确定")));
    EXPECT_FALSE(window.IsFinished());
  };
  WithSettings([&](SystemSettingsWindow& window) {
    // Runs after this window has read its settings and before it saves. The company name is then
    // changed at both desks, while the address is changed at the other one alone; the refusal must
    // name the company name.
    their_save([](SystemSettings& settings, std::vector<SwitchLine>&) {
      settings.SetCompanyName("别台公司");
      settings.SetAddress("别台地址");
    });
    ASSERT_TRUE(ui::Type(&window, QStringLiteral("单位名称编辑框"), QStringLiteral("本台公司")));
    ASSERT_TRUE(ui::Type(&window, QStringLiteral("服务条款编辑框"), QStringLiteral("本台条款")));
    refused(window, "单位名称");
  });
  EXPECT_EQ(Stored()->GetCompanyName(), "别台公司");
  EXPECT_EQ(Stored()->GetServiceTerms(), terms) << "nothing of the refused save is stored";

  WithSettings([&](SystemSettingsWindow& window) {
    their_save([](SystemSettings&, std::vector<SwitchLine>& switches) {
      // Turns on 9997_01 and leaves the other switches as read, so this is the one switch in
      // conflict.
      for (SwitchLine& line : switches) line.on = line.on || line.code == "9997_01";
    });
    auto* grid = window.Find<ui::Grid>(QStringLiteral("详细表格"));
    // Both desks move the switch from 假 to 真, and the save is refused all the same. What counts is
    // that the stored value no longer equals the one read at opening, not whether the two new
    // values agree.
    grid->SetChecked(GridRowOf(*grid, 2, QStringLiteral("9997_01")), 1, true);
    ASSERT_TRUE(ui::Type(&window, QStringLiteral("服务条款编辑框"), QStringLiteral("本台条款")));
    refused(window, "工单登记中维修项目和品牌挂勾");
  });
  EXPECT_EQ(Stored()->GetServiceTerms(), terms);

  // The desks change different settings, fax there and terms here, so the save passes and both
  // must survive.
  WithSettings([&](SystemSettingsWindow& window) {
    their_save([](SystemSettings& settings, std::vector<SwitchLine>&) { settings.SetFax("别台传真"); });
    ASSERT_TRUE(ui::Type(&window, QStringLiteral("服务条款编辑框"), QStringLiteral("本台条款")));
    Save(window);
  });
  WithSettings([&](SystemSettingsWindow& window) {
    ASSERT_TRUE(ui::Type(&window, QStringLiteral("单位名称编辑框"), QStringLiteral("本台公司")));
    Save(window);
  });
  // This save happens while no settings window is open, so the next window reads the new address
  // at opening and has no difference to settle.
  their_save([](SystemSettings& settings, std::vector<SwitchLine>&) { settings.SetAddress("再改地址"); });
  WithSettings([&](SystemSettingsWindow& window) {
    ASSERT_TRUE(ui::Type(&window, QStringLiteral("服务条款编辑框"), QStringLiteral("再改条款")));
    Save(window);
  });
  // The final state mixes both desks: company name and terms come from this desk's last two saves,
  // the fax from the other desk's earlier one and the address from its latest one.
  const auto stored = Stored();
  EXPECT_EQ(stored->GetCompanyName(), "本台公司");
  EXPECT_EQ(stored->GetServiceTerms(), "再改条款");
  EXPECT_EQ(stored->GetFax(), "别台传真");
  EXPECT_EQ(stored->GetAddress(), "再改地址");
  EXPECT_EQ(Query("select SZ from sysinfo where BH='9997_01'", "SZ"), "真");
  other->data_client().Disconnect();
}

// A switch that no row holds yet is stored when ticked, where its update would have matched nothing;
// a row of it another desk stored meanwhile refuses the save naming the switch, and stays.
TEST_F(SystemSettingsWindowTest, ASwitchWithoutItsRowIsStoredAndOneAnotherDeskStoredMeanwhileRefuses) {
  // The switch has to be listed even when the database holds no row for it; its caption and code
  // do not come from that row.
  const auto tick = [](SystemSettingsWindow& window) {
    auto* grid = window.Find<ui::Grid>(QStringLiteral("详细表格"));
    grid->SetChecked(GridRowOf(*grid, 2, QStringLiteral("9997_01")), 1, true);
  };
  // Joining the values of all matching rows exposes duplicates: one row gives "真", while a second
  // insert would give "真,真". With no row at all the result is "NULL".
  const auto stored = [] {
    return Query("select group_concat(SZ) as SZ from sysinfo where BH='9997_01'", "SZ");
  };
  SeedCompanyDatabase({"delete from sysinfo where BH='9997_01'"});
  WithSettings([&](SystemSettingsWindow& window) {
    tick(window);
    Save(window);
  });
  EXPECT_EQ(stored(), "真");

  SeedCompanyDatabase({"delete from sysinfo where BH='9997_01'"});
  WithSettings([&](SystemSettingsWindow& window) {
    // The row appears after the window has read that there is none. Inserting would now make a
    // second row and updating would overwrite the other desk's value, so the save has to be
    // refused.
    SeedCompanyDatabase({"insert into sysinfo (BH, MC, SZ) values ('9997_01', '', '假')"});
    tick(window);
    dialogs.Message(ui::kAnswerOk,
                    QStringLiteral("系统设置【工单登记中维修项目和品牌挂勾】已被他人更改，不能保存！"));
    EXPECT_TRUE(ui::Click(&window, QStringLiteral("按钮确定")));
    EXPECT_FALSE(window.IsFinished());
  });
  EXPECT_EQ(stored(), "假");
}

TEST_F(SystemSettingsWindowTest, AMissingBackupFolderIsOfferedOnlyOnTheServersMachine) {
  // The path lies inside the test's own folder and is not created, so the question about a missing
  // folder is certain to come up.
  const std::string missing = (folder_.path() / "exit_backup").string();
  WithSettings([&](SystemSettingsWindow& window) {
    ASSERT_TRUE(ui::Type(&window, QStringLiteral("编辑框备份"), QString::fromStdString(missing)));
    dialogs.Message(ui::kAnswerCancel, QStringLiteral("退出备份目录不存在，是否创建？"));
    EXPECT_TRUE(ui::Click(&window, QStringLiteral("按钮确定")));
    EXPECT_FALSE(window.IsFinished()) << "cancel stops the save";
  });
  EXPECT_NE(Stored()->GetBackupFolder(), missing);
  // Elsewhere the folder is the server's business: no question, and the save goes through.
  folder_.WriteConnectionSettings("[odbc]\nserver=10.9.9.1\nport=1\n");
  // The desk counts as the server's machine by comparing its own address with the server named in
  // the connection settings. Both are changed here so that they differ. The session stays
  // connected to the real test server, which is why the save below can still succeed.
  session_->main_values.local_ip_address = "10.9.9.2";
  WithSettings([&](SystemSettingsWindow& window) {
    ASSERT_TRUE(ui::Type(&window, QStringLiteral("编辑框备份"), QString::fromStdString(missing)));
    Save(window);
  });
  EXPECT_EQ(Stored()->GetBackupFolder(), missing);
}

// "1O" minutes is no lock after 1 minute: a typed number that is not one is refused naming its field
// before anything is stored, this workstation's keys included; typed in full width it is read.
TEST_F(SystemSettingsWindowTest, TypedNumbersThatAreNoNumbersAreRefusedAndNothingIsStored) {
  const struct {
    const char* box;
    const char* typed;
    const char* refusal;
  } cases[] = {
      {"编辑框锁定时间", "1O", "锁定时间要为数字！"},
      {"编辑框锁定时间", "1.5", "锁定时间要为数字！"},
      {"编辑框锁定时间", "10分", "锁定时间要为数字！"},
      {"页显编辑框", "1O", "每页显示数只能设置  1-1000之间的数！"},
  };
  for (const auto& c : cases) {
    WithSettings([&](SystemSettingsWindow& window) {
      // The company name is a marker. It is a valid edit made along with the bad number, so
      // finding it in the database would show that something was stored before the numbers were
      // checked.
      ASSERT_TRUE(ui::Type(&window, QStringLiteral("单位名称编辑框"), QStringLiteral("不该保存")));
      ASSERT_TRUE(ui::Type(&window, QString::fromUtf8(c.box), QString::fromUtf8(c.typed)));
      dialogs.Message(ui::kAnswerOk, QString::fromUtf8(c.refusal));
      EXPECT_TRUE(ui::Click(&window, QStringLiteral("按钮确定")));
      EXPECT_FALSE(window.IsFinished()) << c.typed;
      EXPECT_EQ(ui::TextOf(&window, QString::fromUtf8(c.box)), QString::fromUtf8(c.typed))
          << "the typed text stays";
    });
    EXPECT_NE(Stored()->GetCompanyName(), "不该保存") << c.box << " " << c.typed;
    EXPECT_EQ(folder_.Read("sys.ini", "其它", "键鼠无动作"), "") << c.box << " " << c.typed;
  }
  WithSettings([&](SystemSettingsWindow& window) {
    // An ideographic space followed by full-width 1 and 5: the space is dropped and the digits are
    // read as 15.
    ASSERT_TRUE(ui::Type(&window, QStringLiteral("编辑框锁定时间"), QStringLiteral("　１５")));
    Save(window);
  });
  EXPECT_EQ(folder_.Read("sys.ini", "其它", "键鼠无动作"), "15");
  EXPECT_EQ(session_->main_values.idle_lock_minutes, 15);
}

TEST_F(SystemSettingsWindowTest, ARefusedBatchKeepsTheWindowAndTheWorkstationKeys) {
  WithSettings([&](SystemSettingsWindow& window) {
    ASSERT_TRUE(ui::Type(&window, QStringLiteral("编辑框锁定时间"), QStringLiteral("13")));
    // The connection is cut after the window has loaded, so the typed values pass their checks and
    // it is the database part of the save that fails.
    session_->data_client().Disconnect();
    // No text is given because the wording depends on the failure. The check on the last box shown
    // makes sure it was not the success message.
    dialogs.Message(ui::kAnswerOk);
    EXPECT_TRUE(ui::Click(&window, QStringLiteral("按钮确定")));
    EXPECT_FALSE(window.IsFinished());
    EXPECT_NE(dialogs.ShownBoxes().back().text, QStringLiteral("保存完毕"));
  });
  // sys.ini is written even though the database refuses, and it is not rolled back. This differs
  // from a badly typed number, which stops the save before sys.ini is touched.
  EXPECT_EQ(folder_.Read("sys.ini", "其它", "键鼠无动作"), "13");
}

TEST_F(SystemSettingsWindowTest, TheCallerIdBoxTickEnablesItsControls) {
  WithSettings([](SystemSettingsWindow& window) {
    const QString controls[] = {QStringLiteral("组合框2"), QStringLiteral("组合框1"),
                                QStringLiteral("选择框启用录音"), QStringLiteral("编辑框录音路径"),
                                QStringLiteral("按钮浏览1")};
    // The loop stops short of the fifth control. At opening the first four follow the unticked
    // box, while the browse button is left enabled, as checked below.
    for (int i = 0; i < 4; ++i)
      EXPECT_FALSE(window.Find(controls[i])->isEnabled()) << controls[i].toStdString();
    EXPECT_TRUE(window.Find(controls[4])->isEnabled()) << "opening leaves the browse button alone";
    // After the first click all five controls follow the tick, the browse button included: on,
    // then off again.
    for (const bool on : {true, false}) {
      ASSERT_TRUE(ui::Click(&window, QStringLiteral("起用来电盒选择框")));
      for (const QString& name : controls)
        EXPECT_EQ(window.Find(name)->isEnabled(), on) << name.toStdString();
    }
  });
}

TEST_F(SystemSettingsWindowTest, RenamingAStatusRenamesItsWorkOrdersUnlessTheNameIsEmpty) {
  // Two orders carry the same status name but differ in KID, so the test can tell which of them a
  // rename reaches.
  SeedCompanyDatabase({"insert into ztk set ID=41, MC='测试甲', XT='', YS='0'",
                       "insert into wxsj set BH='R1', HHZT='测试甲', KID='1'",
                       "insert into wxsj set BH='R2', HHZT='测试甲', KID='2'"});
  WithSettings([this](SystemSettingsWindow& window) {
    ui::Grid& grid = window.status_page().grid();
    // Column 7 holds the status ID and column 1 the name. Rows are looked up by ID because the
    // name is what changes here.
    const int row = GridRowOf(grid, 7, QStringLiteral("41"));
    ASSERT_GT(row, 0);
    dialogs.Input(QStringLiteral("测试乙"), QStringLiteral("请输入状态名称"));
    dialogs.Message(ui::kAnswerYes, QStringLiteral("确定要修改状态名称吗？"));
    ASSERT_TRUE(ui::DoubleClickCell(grid, row, 1));
    EXPECT_EQ(grid.Text(row, 1), QStringLiteral("测试乙"));
    // The rename is already in the database although 确定 has not been pressed: renaming writes at
    // once and is not part of the batch.
    EXPECT_EQ(Query("select HHZT from wxsj where BH='R1'", "HHZT"), "测试乙");
    EXPECT_EQ(Query("select HHZT from wxsj where BH='R2'", "HHZT"), "测试甲") << "only work orders of KID 1";
    // No name while an order carries it: the order list would no longer find that order.
    dialogs.Input(QString(), QStringLiteral("请输入状态名称"));
    dialogs.Message(ui::kAnswerYes);
    dialogs.Message(ui::kAnswerOk, QStringLiteral("有工单使用此状态，名称不能为空！"));
    ASSERT_TRUE(ui::DoubleClickCell(grid, row, 1));
    EXPECT_EQ(grid.Text(row, 1), QStringLiteral("测试乙"));
    EXPECT_EQ(Query("select MC from ztk where ID=41", "MC"), "测试乙");
    EXPECT_EQ(Query("select HHZT from wxsj where BH='R1'", "HHZT"), "测试乙");
    // Once no order carries it, the name may be cleared.
    SeedCompanyDatabase({"update wxsj set HHZT='待修' where BH='R1'"});
    // R2 still carries 测试甲, which is not this status's present name, so it does not stand in the
    // way of clearing it.
    dialogs.Input(QString(), QStringLiteral("请输入状态名称"));
    dialogs.Message(ui::kAnswerYes);
    ASSERT_TRUE(ui::DoubleClickCell(grid, row, 1));
    EXPECT_EQ(Query("select MC from ztk where ID=41", "MC"), "");
    // A system status keeps its name.
    dialogs.Message(ui::kAnswerOk, QStringLiteral("此状态名称系统专用，不能修改，删除！"));
    // The refusal comes before the name is asked for, so a message is queued and no input.
    ASSERT_TRUE(ui::DoubleClickCell(grid, GridRowOf(grid, 7, QStringLiteral("1")), 1));
  });
}

TEST_F(SystemSettingsWindowTest, RenamingTheSettlementStateKeepsItChosenUnderItsNewName) {
  SeedCompanyDatabase({"insert into ztk set ID=61, MC='结算甲', XT='', YS='0'"});
  WithSettings([this](SystemSettingsWindow& window) {
    auto* states = window.Find<QComboBox>(QStringLiteral("工单状态组合框"));
    states->setCurrentIndex(states->findText(QStringLiteral("结算甲")));
    // The entry carries the status ID as its data. That lets the choice survive a rename, when its
    // text is no longer the same.
    ASSERT_EQ(states->currentData().toInt(), 61);
    ui::Grid& grid = window.status_page().grid();
    dialogs.Input(QStringLiteral("结算乙"), QStringLiteral("请输入状态名称"));
    dialogs.Message(ui::kAnswerYes, QStringLiteral("确定要修改状态名称吗？"));
    ASSERT_TRUE(ui::DoubleClickCell(grid, GridRowOf(grid, 7, QStringLiteral("61")), 1));
    EXPECT_EQ(states->currentText(), QStringLiteral("结算乙"));
    EXPECT_EQ(states->findText(QStringLiteral("结算甲")), -1) << "the old name is gone from the list";
    Save(window);
  });
  EXPECT_EQ(Stored()->GetSettlementOrderState(), "结算乙");
}

TEST_F(SystemSettingsWindowTest, StatusOrderIsStoredAsTheRowPositionAndTheFirstTwoStay) {
  // 900 and 901 are meant to sort the two new statuses next to each other after the existing ones;
  // the assertion on their rows below confirms that they are neighbours.
  SeedCompanyDatabase({"insert into ztk set ID=51, MC='排序甲', XT='', YS='0', I1=900",
                       "insert into ztk set ID=52, MC='排序乙', XT='', YS='0', I1=901"});
  int moved_to = 0;
  WithSettings([&](SystemSettingsWindow& window) {
    ui::Grid& grid = window.status_page().grid();
    // Row 3 is the first one that may move, and moving it up would put it at row 2, which belongs
    // to the two fixed statuses. Row 2 below is itself fixed and cannot move down either.
    grid.SetCurrentCell(3, 1);
    dialogs.Message(ui::kAnswerOk, QStringLiteral("状态不能调动到 【待修，在修】 前面。"));
    ASSERT_TRUE(ui::Click(&window, QStringLiteral("状态上移按钮")));
    grid.SetCurrentCell(2, 1);
    dialogs.Message(ui::kAnswerOk, QStringLiteral("状态 【待修，在修】 不能调动。"));
    ASSERT_TRUE(ui::Click(&window, QStringLiteral("状态下移按钮")));
    const int row = GridRowOf(grid, 7, QStringLiteral("52"));
    ASSERT_EQ(GridRowOf(grid, 7, QStringLiteral("51")), row - 1);
    grid.SetCurrentCell(row, 1);
    ASSERT_TRUE(ui::Click(&window, QStringLiteral("状态上移按钮")));
    moved_to = GridRowOf(grid, 7, QStringLiteral("52"));
    EXPECT_EQ(moved_to, row - 1);
    // The settlement states leave out ID 9 and nameless statuses.
    auto* states = window.Find<QComboBox>(QStringLiteral("工单状态组合框"));
    // The first entry is blank, so the loop over the real statuses begins at 1.
    EXPECT_EQ(states->itemText(0), QString());
    for (int i = 1; i < states->count(); ++i) {
      EXPECT_FALSE(states->itemText(i).isEmpty());
      EXPECT_NE(states->itemData(i).toInt(), 9);
    }
    Save(window);
  });
  // The stored order is the row number at the time of saving, so the seeded 900 and 901 disappear.
  // If 51 and 52 stood at rows 11 and 12, moving 52 up stores 11 for it and 12 for 51.
  EXPECT_EQ(Query("select I1 from ztk where ID=52", "I1"), std::to_string(moved_to));
  EXPECT_EQ(Query("select I1 from ztk where ID=51", "I1"), std::to_string(moved_to + 1));
  EXPECT_EQ(Query("select YS from ztk where ID=51", "YS"), "0") << "no colour stays no colour";
  WithSettings([&](SystemSettingsWindow& window) {
    EXPECT_EQ(GridRowOf(window.status_page().grid(), 7, QStringLiteral("52")), moved_to);
  });
}

TEST_F(SystemSettingsWindowTest, DocumentKindsStoreOrderAndEnablingButNeverKindEight) {
  // Kind 8 gets an order number that stands out, so a save that renumbered it would show. The
  // inserted settlement kind gets PX=1, so it would come near the top of the grid if it were not
  // filtered out.
  SeedCompanyDatabase({"update klb set PX=99 where ID=8",
                       "insert into klb set MC='厂家结算单', KMC='cjjs', DM='CJ', XT='1', XS='真', PX=1",
                       "update klb set BMFS='YYMMDD-[000000]', DM='WX', XS='真' where ID=1"});
  WithSettings([this](SystemSettingsWindow& window) {
    ui::Grid& grid = window.kind_page().grid();
    for (int row = 1; row < grid.RowCount(); ++row)
      EXPECT_NE(grid.Text(row, 2), QStringLiteral("厂家结算单"))
          << "the manufacturer settlement is not listed";
    const int row = GridRowOf(grid, 6, QStringLiteral("1"));
    ASSERT_GT(row, 0);
    const auto today =
        std::chrono::year_month_day(std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now()));
    // The grid shows a sample number built from the kind's prefix and its pattern: WX, then year,
    // month and day in two digits, then the counter at 1 padded to six. For 5 March 2024 that is
    // WX240305-000001.
    char expected[32];
    std::snprintf(expected, sizeof expected, "WX%02d%02u%02u-000001", int(today.year()) % 100,
                  unsigned(today.month()), unsigned(today.day()));
    EXPECT_EQ(grid.Text(row, 4).toStdString(), expected);
    // Double-clicking column 5 switches the kind on or off. The seeded 真 becomes an empty cell,
    // which the save stores as 假.
    ASSERT_TRUE(ui::DoubleClickCell(grid, row, 5));
    EXPECT_EQ(grid.Text(row, 5), QString());
    Save(window);
  });
  EXPECT_EQ(Query("select XS from klb where ID=1", "XS"), "假");
  EXPECT_EQ(Query("select PX from klb where ID=8", "PX"), "99");
}

TEST_F(SystemSettingsWindowTest, GridSavesWriteTheOperatorsRowsAndKeepAnotherDesksRows) {
  SeedCompanyDatabase({"insert into ztk set ID=71, MC='别台行', XT='', YS='0', BZ='原说明'",
                       "insert into ztk set ID=72, MC='本台行', XT='', YS='0', BZ='原说明'",
                       "update klb set XS='真' where ID in (2,3)", "update klb set PX=40 where ID=4"});
  WithSettings([&](SystemSettingsWindow& window) {
    // Another desk changes a status and a document kind while this window is open.
    SeedCompanyDatabase(
        {"update ztk set BZ='别台说明', YS='255', APP='√' where ID=71", "update klb set XS='假' where ID=2"});
    // Both grids were filled at opening, so at this point they still show the old values for
    // status 71 and kind 2. Writing whole rows back would overwrite the other desk.
    ui::Grid& statuses = window.status_page().grid();
    ui::Grid& kinds = window.kind_page().grid();
    ASSERT_TRUE(
        ui::EditCell(statuses, GridRowOf(statuses, 7, QStringLiteral("72")), 3, QStringLiteral("本台说明")));
    ASSERT_TRUE(ui::DoubleClickCell(kinds, GridRowOf(kinds, 6, QStringLiteral("3")), 5));
    Save(window);
    // The grids show what is stored, so a save right after has nothing to write.
    EXPECT_EQ(statuses.Text(GridRowOf(statuses, 7, QStringLiteral("71")), 3), QStringLiteral("别台说明"));
    EXPECT_EQ(kinds.Text(GridRowOf(kinds, 6, QStringLiteral("2")), 5), QString());
    // BuildStatements adds the statements a save would send. An empty list shows that the save
    // also renewed the values the grids compare against; otherwise the same edits would be sent
    // again.
    std::vector<std::string> again;
    window.status_page().BuildStatements(again);
    window.kind_page().BuildStatements(again);
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty vector.
    EXPECT_TRUE(again.empty()) << again.front();
  });
  EXPECT_EQ(Query("select BZ from ztk where ID=72", "BZ"), "本台说明");
  EXPECT_EQ(Query("select XS from klb where ID=3", "XS"), "假");
  EXPECT_EQ(Query("select BZ from ztk where ID=71", "BZ"), "别台说明");
  EXPECT_EQ(Query("select YS from ztk where ID=71", "YS"), "255");
  EXPECT_EQ(Query("select APP from ztk where ID=71", "APP"), "√");
  EXPECT_EQ(Query("select XS from klb where ID=2", "XS"), "假");
  EXPECT_EQ(Query("select PX from klb where ID=4", "PX"), "40") << "an unmoved grid keeps the stored order";
  // A save that changes nothing in the grids leaves what another desk stores meanwhile.
  WithSettings([&](SystemSettingsWindow& window) {
    // The window still holds 本台说明 for status 72 and 假 for kind 3. Both differ from what is now
    // stored, but the operator edited neither, so the save must not send them.
    SeedCompanyDatabase({"update ztk set BZ='别台再改' where ID=72", "update klb set XS='真' where ID=3"});
    Save(window);
  });
  EXPECT_EQ(Query("select BZ from ztk where ID=72", "BZ"), "别台再改");
  EXPECT_EQ(Query("select XS from klb where ID=3", "XS"), "真");
}

// ---- The reminder switches -----------------------------------------------------------------------

TEST_F(SystemSettingsWindowTest, ReminderSwitchesStartUntickedAndAClickWritesItsKey) {
  dialogs.ModalWindow(QStringLiteral("设置"), [this](ui::Window& window) {
    auto* box = window.Find<QCheckBox>(QStringLiteral("选择框门店接单关闭"));
    ASSERT_NE(box, nullptr);
    for (QCheckBox* each : window.findChildren<QCheckBox*>()) EXPECT_FALSE(each->isChecked());
    ASSERT_TRUE(ui::Click(&window, QStringLiteral("选择框门店接单关闭")));
    // The key is in sys.ini straight after the click: this window has no separate save step, and
    // unticking writes 假 instead of removing the key.
    EXPECT_EQ(folder_.Read("sys.ini", "提醒设置", "门店接单提醒关闭"), "真");
    ASSERT_TRUE(ui::Click(&window, QStringLiteral("选择框门店接单关闭")));
    EXPECT_EQ(folder_.Read("sys.ini", "提醒设置", "门店接单提醒关闭"), "假");
    window.Close();
  });
  ASSERT_TRUE(OpenMenuWindow("设置"));
  EXPECT_EQ(WindowParam(kReminderSettingsPageParam), "0");
}

TEST_F(SystemSettingsWindowTest, TheListsKindIsThePageAndPageZeroReadsNothing) {
  // The key is set to 真 beforehand, so a box left unticked on page 0 shows that the file was not
  // read, and not that the key was missing.
  ASSERT_TRUE(IniFile(session_->sys_ini_path().string()).Write("提醒设置", "微信提醒关闭", "真"));
  for (const char* kind : {"0", "1"}) {
    // Set again in each pass because opening the window consumes it; the check after the loop
    // finds it empty.
    SetWindowParam(kReminderSettingsKindParam, kind);
    dialogs.ModalWindow(QStringLiteral("设置"), [&](ui::Window& window) {
      EXPECT_EQ(window.Find<QTabWidget>(QStringLiteral("高级选择夹1"))->currentIndex(), std::atoi(kind));
      // The box is expected to reflect the stored 真 for kind 1 alone. For kind 0 it stays unticked
      // although the key says otherwise.
      EXPECT_EQ(window.Find<QCheckBox>(QStringLiteral("选择框微信关闭"))->isChecked(),
                std::string(kind) == "1");
      window.Close();
    });
    ASSERT_TRUE(OpenMenuWindow("设置"));
  }
  EXPECT_EQ(WindowParam(kReminderSettingsKindParam), "") << "the kind is taken once";
}

// The chosen settlement state renamed and the window left with 取消: the stored setting follows the
// rename at once, as the status and the orders do, so the two stay together.
TEST_F(SystemSettingsWindowTest, RenamingTheSettlementStateThenCancellingKeepsTheSettingOnTheStatus) {
  SeedCompanyDatabase({"insert into ztk set ID=63, MC='结算丙', XT='', YS='0'"});
  SystemSettings seeded = *Stored();
  seeded.SetSettlementOrderState("结算丙");
  SeedCompanyDatabase({SettingsLoader::BuildStoreStatement(SettingsLoader::SettingsToJson(seeded))});
  // The session logged in before the seeding, so its own copy is set to the same name. Database,
  // session and status list then agree before the rename.
  session_->settings().SetSettlementOrderState("结算丙");
  WithSettings([this](SystemSettingsWindow& window) {
    auto* states = window.Find<QComboBox>(QStringLiteral("工单状态组合框"));
    ASSERT_EQ(states->currentText(), QStringLiteral("结算丙"));
    ui::Grid& grid = window.status_page().grid();
    dialogs.Input(QStringLiteral("结算丁"), QStringLiteral("请输入状态名称"));
    dialogs.Message(ui::kAnswerYes, QStringLiteral("确定要修改状态名称吗？"));
    ASSERT_TRUE(ui::DoubleClickCell(grid, GridRowOf(grid, 7, QStringLiteral("63")), 1));
    EXPECT_EQ(states->currentText(), QStringLiteral("结算丁"));
    ASSERT_TRUE(ui::Click(&window, QStringLiteral("按钮取消")));
  });
  // Cancelling does not undo the rename. The status row, the stored setting and the session's copy
  // must all carry the new name; if one kept 结算丙, the setting would name a status that no longer
  // exists.
  EXPECT_EQ(Query("select MC from ztk where ID=63", "MC"), "结算丁");
  EXPECT_EQ(Stored()->GetSettlementOrderState(), "结算丁");
  EXPECT_EQ(session_->settings().GetSettlementOrderState(), "结算丁");

  // Renaming a status the setting does not name leaves the setting alone.
  SeedCompanyDatabase({"insert into ztk set ID=64, MC='其它戊', XT='', YS='0'"});
  // The opposite case: the setting names 结算丁, so renaming status 64 must not carry its new name
  // into the setting.
  WithSettings([this](SystemSettingsWindow& window) {
    ui::Grid& grid = window.status_page().grid();
    dialogs.Input(QStringLiteral("其它己"), QStringLiteral("请输入状态名称"));
    dialogs.Message(ui::kAnswerYes, QStringLiteral("确定要修改状态名称吗？"));
    ASSERT_TRUE(ui::DoubleClickCell(grid, GridRowOf(grid, 7, QStringLiteral("64")), 1));
    ASSERT_TRUE(ui::Click(&window, QStringLiteral("按钮取消")));
  });
  EXPECT_EQ(Stored()->GetSettlementOrderState(), "结算丁");
}

}  // namespace
}  // namespace vz
