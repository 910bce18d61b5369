// The repair and installation list windows offscreen, against the built host and a fresh company
// database: their module codes, the totals item by right and setting, the title sort, and the repair
// list's own menu items (clearing the app confirmation, the dispatch window, the technician order).
#include "client/workorders/service_order_list_window.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

#include <array>

#include "client/shell/module_registry.h"
#include "client/shell/testing/desk_host.h"
#include "client/workorders/work_order_window.h"
#include "common/ini_file.h"
#include "platform/ui/grid.h"
#include "platform/ui/testing/window_test_fixture.h"

namespace vz {
namespace {

class ServiceOrderListTest : public testing_support::DeskHostTest<ui::WindowTest> {
 protected:
  static void SetUpTestSuite() {
    DeskHostTest::SetUpTestSuite();
    if (!host_->problem().empty()) return;
    MysqlConnection db;
    if (!host_->Connect(db)) return;
    const char* const statements[] = {
        "insert into wxsj (ID, KID, BH, ZH, SH, SHYG, WGRQ, WXYGH) values "
        "(1101, '1', 'WX1101', '0', '1', '', '2024-03-01 10:00', '2024-03-01 11:00'), "
        "(1102, '1', 'WX1102', '0', '3', '管理员', '2024-03-02 10:00', '2024-03-02 11:00'), "
        "(1103, '1', 'WX1103', '0', '1', '', '2024-03-03 10:00', '2024-03-03 11:00')",
    };
    for (const char* sql : statements) {
      if (!db.Execute(sql)) ADD_FAILURE() << sql << ": " << db.error();
    }
  }

  void SetUp() override {
    DeskHostTest::SetUp();
    if (HasFatalFailure()) return;
    LogInAsAdministrator();
    if (HasFatalFailure()) return;
    RegisterWorkOrderWindows();
  }

  void TearDown() override {
    for (QPointer<ui::Window>& window : windows_) {
      if (window) window->Destroy();
    }
    DeskHostTest::TearDown();
  }

  // An operator other than the administrator, with these rights.
  void ActAsOperator(const std::string& rights) {
    session_->current_staff.Set("ID", "2");
    session_->current_staff.Set("QX", rights);
  }
  template <class W>
  W* Open(const char* code) {
    ui::Window* window = OpenEntry(*FindModule(code));
    windows_.push_back(window);
    return dynamic_cast<W*>(window);
  }
  static QAction* Item(ui::Window& window, const char* caption) {
    for (QAction* action : window.Find<QMenu>(QStringLiteral("右键"))->actions()) {
      if (action->text() == QString::fromUtf8(caption)) return action;
    }
    ADD_FAILURE() << "no menu item " << caption;
    return nullptr;
  }
  static ui::Grid& Orders(ui::Window& window) { return *window.Find<ui::Grid>(QStringLiteral("高级表格1")); }
  // Rows of orders as the list shows them: column 1 a number, column 2 a text, the last the order ID.
  static void ShowOrders(ui::Window& window, const std::vector<std::array<const char*, 3>>& rows) {
    ui::Grid& grid = Orders(window);
    grid.SetColumnCount(4);
    grid.SetRowCount(1 + int(rows.size()));
    grid.SetColumnType(1, ui::CellType::Number);
    for (int i = 0; i < int(rows.size()); ++i) {
      grid.SetText(i + 1, 1, QString::fromUtf8(rows[i][0]));
      grid.SetText(i + 1, 2, QString::fromUtf8(rows[i][1]));
      grid.SetText(i + 1, 3, QString::fromUtf8(rows[i][2]));
    }
  }
  static std::string Column(ui::Window& window, int column) {
    std::string texts;
    for (int row = 1; row < Orders(window).RowCount(); ++row)
      texts += Orders(window).Text(row, column).toStdString() + " ";
    return texts;
  }
  std::string Sys(const char* section, const char* key) {
    return IniFile(Session().sys_ini_path().string()).Read(section, key, "<unset>");
  }
  void SetSys(const char* section, const char* key, const char* value) {
    ASSERT_TRUE(IniFile(Session().sys_ini_path().string()).Write(section, key, value));
  }
  Row Order(const char* id) {
    return session_->data_service().SelectRow(std::string("select SHYG, WGRQ, WXYGH from wxsj where ID=") +
                                              id);
  }
  bool Sql(const std::string& sql) {
    MysqlConnection db;
    return host_->Connect(db) && db.Execute(sql);
  }

  std::vector<QPointer<ui::Window>> windows_;
};

TEST_F(ServiceOrderListTest, TheModuleCodesOpenTheTwoListsWithTheirMenus) {
  auto* repair = Open<RepairListWindow>("2111");
  auto* installation = Open<InstallationListWindow>("2112");
  ASSERT_NE(repair, nullptr);
  ASSERT_NE(installation, nullptr);
  EXPECT_EQ(repair->windowTitle(), QStringLiteral("维修检测"));
  EXPECT_EQ(installation->windowTitle(), QStringLiteral("安装管理"));
  EXPECT_FALSE(repair->IsInstallationList());
  EXPECT_TRUE(installation->IsInstallationList());
  EXPECT_EQ(repair->Find<QMenu>(QStringLiteral("右键"))->actions().size(), 30);
  EXPECT_EQ(installation->Find<QMenu>(QStringLiteral("右键"))->actions().size(), 7);
  for (const char* control :
       {"画板头1", "画板头2", "画板复制用", "选择框_状态", "编辑框1", "编辑框2", "超级按钮1", "超级按钮2",
        "外形框简搜索底", "编辑框100", "超级按钮_搜索", "气球提示框1", "超级按钮复制用", "简单超文本框1",
        "高级表格配件", "时钟1", "时钟2"}) {
    EXPECT_NE(installation->Find<QObject>(QString::fromUtf8(control)), nullptr) << control;
  }
}

TEST_F(ServiceOrderListTest, TheTotalsItemFollowsTheSettingOnlyWithItsRightAndIsClearedWithout) {
  const struct {
    const char* rights;  // nullptr: the administrator
    const char* setting;
    bool enabled;
    bool ticked;
    const char* stored;
  } cases[] = {
      {nullptr, "真", true, true, "真"},
      {nullptr, "假", true, false, "假"},
      {"#21015=1#0000=0", "真", true, true, "真"},
      {"#21015=0#0000=1", "真", false, false, ""},
  };
  for (const auto& c : cases) {
    for (const char* code : {"2111", "2112"}) {
      const char* key = std::string_view(code) == "2111" ? "维修显示金额总计" : "安装显示金额总计";
      SetSys("其它", key, c.setting);
      if (c.rights) ActAsOperator(c.rights);
      ui::Window* window = Open<ui::Window>(code);
      ASSERT_NE(window, nullptr);
      QAction* totals = Item(*window, "显示金额总计");
      ASSERT_NE(totals, nullptr);
      const std::string label = std::string(code) + " " + (c.rights ? c.rights : "admin") + " " + c.setting;
      EXPECT_EQ(totals->isEnabled(), c.enabled) << label;
      EXPECT_EQ(totals->isChecked(), c.ticked) << label;
      EXPECT_EQ(Sys("其它", key), c.stored) << label;
      window->Destroy();
    }
  }
}

TEST_F(ServiceOrderListTest, TitleClicksSortByTheColumnAlternatingAndTheDirectionOutlivesTheWindow) {
  auto* repair = Open<RepairListWindow>("2111");
  ASSERT_NE(repair, nullptr);
  ShowOrders(*repair, {{"10", "b", "1"}, {"9", "a", "2"}, {"100", "c", "3"}});
  // Column 0 and cells below the titles do not sort.
  ASSERT_TRUE(ui::ClickCell(Orders(*repair), 0, 0));
  ASSERT_TRUE(ui::ClickCell(Orders(*repair), 1, 1));
  EXPECT_EQ(Column(*repair, 3), "1 2 3 ");
  // A number column sorts as numbers, first one way, then the other.
  ASSERT_TRUE(ui::ClickCell(Orders(*repair), 0, 1));
  const std::string first = Column(*repair, 1);
  ASSERT_TRUE(first == "100 10 9 " || first == "9 10 100 ") << first;
  ASSERT_TRUE(ui::ClickCell(Orders(*repair), 0, 2));
  const std::string second = Column(*repair, 2);
  EXPECT_EQ(second, first == "100 10 9 " ? "a b c " : "c b a ");
  ASSERT_TRUE(ui::ClickCell(Orders(*repair), 0, 1));
  EXPECT_EQ(Column(*repair, 1), first);
  repair->Destroy();

  // Reopened, the next click goes on from where the last one left.
  repair = Open<RepairListWindow>("2111");
  ShowOrders(*repair, {{"10", "b", "1"}, {"9", "a", "2"}, {"100", "c", "3"}});
  ASSERT_TRUE(ui::ClickCell(Orders(*repair), 0, 1));
  EXPECT_NE(Column(*repair, 1), first);
}

TEST_F(ServiceOrderListTest, ClearingTheAppConfirmationEmptiesBothDatesOfAnUnauditedOrderOnly) {
  auto* repair = Open<RepairListWindow>("2111");
  ASSERT_NE(repair, nullptr);
  QAction* clear = Item(*repair, "清除APP确认日期");
  ShowOrders(*repair, {{"1", "open", "1101"}, {"2", "audited", "1102"}, {"3", "no id", ""}});

  // No row chosen.
  Orders(*repair).SetCurrentCell(0, 1);
  dialogs.Message(ui::kAnswerOk, QStringLiteral("没有选择工单条目！"));
  clear->trigger();
  // An audited order stays as it is.
  Orders(*repair).SetCurrentCell(2, 1);
  dialogs.Message(ui::kAnswerOk, QStringLiteral("当前单据已审核，不能更改！"));
  clear->trigger();
  EXPECT_EQ(Order("1102").Get("WGRQ"), "2024-03-02 10:00");
  Orders(*repair).SetCurrentCell(3, 1);
  dialogs.Message(ui::kAnswerOk, QStringLiteral("没有获取工单ID！"));
  clear->trigger();
  Orders(*repair).SetCurrentCell(1, 1);
  dialogs.Message(ui::kAnswerOk, QStringLiteral("清除完成"));
  clear->trigger();
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(Order("1101").Get("WGRQ"), "0000-00-00 00:00");
  EXPECT_EQ(Order("1101").Get("WXYGH"), "0000-00-00 00:00");

  // Without the dispatch right nothing changes.
  ActAsOperator("#21010=0#0000=1");
  ShowOrders(*repair, {{"3", "other", "1103"}});
  Orders(*repair).SetCurrentCell(1, 1);
  dialogs.Message(ui::kAnswerOk, QStringLiteral("您无权操作此模块！"));
  clear->trigger();
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(Order("1103").Get("WGRQ"), "2024-03-03 10:00");
}

TEST_F(ServiceOrderListTest, AFailedClearShowsTheServersErrorInsteadOfNothing) {
  ASSERT_TRUE(
      Sql("create trigger wxsj_locked before update on wxsj for each row begin if NEW.ID = 1103 then "
          "signal sqlstate '45000' set message_text = 'order 1103 is locked'; end if; end"));
  auto* repair = Open<RepairListWindow>("2111");
  ASSERT_NE(repair, nullptr);
  ShowOrders(*repair, {{"3", "locked", "1103"}});
  Orders(*repair).SetCurrentCell(1, 1);
  dialogs.Message(ui::kAnswerOk, QStringLiteral("order 1103 is locked"));
  Item(*repair, "清除APP确认日期")->trigger();
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(Order("1103").Get("WGRQ"), "2024-03-03 10:00");
  EXPECT_TRUE(Sql("drop trigger wxsj_locked"));
}

TEST_F(ServiceOrderListTest, DispatchToAStoreOpensTheDispatchWindowOnlyWithItsRight) {
  auto* repair = Open<RepairListWindow>("2111");
  ASSERT_NE(repair, nullptr);
  bool opened = false;
  dialogs.ModalWindow(QStringLiteral("派单"), [&](ui::Window& window) {
    opened = true;
    window.Close();
  });
  Item(*repair, "派单 至 门店")->trigger();
  EXPECT_TRUE(opened);

  ActAsOperator("#21016=0#0000=1");
  dialogs.Message(ui::kAnswerOk, QStringLiteral("您无权操作此模块！"));
  Item(*repair, "派单 至 门店")->trigger();
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST_F(ServiceOrderListTest, TheSortItemsMirrorTheirSettings) {
  SetSys("其它", "维修维修员排序", "真");
  SetSys("其它", "维修排序", "真");
  auto* repair = Open<RepairListWindow>("2111");
  ASSERT_NE(repair, nullptr);
  QAction* technician = Item(*repair, "排序(维修员)");
  EXPECT_TRUE(technician->isChecked());
  technician->trigger();
  EXPECT_FALSE(technician->isChecked());
  EXPECT_EQ(Sys("其它", "维修维修员排序"), "假");
  technician->trigger();
  EXPECT_EQ(Sys("其它", "维修维修员排序"), "真");

  // The ascending item takes its tick when the menu opens.
  QAction* ascending = Item(*repair, "排序(正序)");
  EXPECT_FALSE(ascending->isChecked());
  repair->OnGridRightClick(QPoint(5, 5));
  EXPECT_TRUE(ascending->isChecked());
  repair->Find<QMenu>(QStringLiteral("右键"))->hide();
}

}  // namespace
}  // namespace vz
