// Opening a window asks its rights in the one router, whichever door the operator takes: offscreen
// against the built host and a fresh company database. Every entry of the module table is opened by an
// operator who holds every right but the one it takes: refused with the rights message and nothing
// made; with the right it is made. The side doors (the work-order editor's buttons, a list's command, a
// report's drill-down, a notice link, a list's row menu) open the real windows.
#include <QAction>
#include <QMenu>
#include <QPointer>

#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "apps/desk/desk_windows.h"
#include "apps/desk/operator_rights_testing.h"
#include "client/finance/cash_detail_report_window.h"
#include "client/finance/cash_summary_report_window.h"
#include "client/finance/testing/voucher_window_test.h"
#include "client/shell/desk_session.h"
#include "client/shell/document_router.h"
#include "client/shell/module_registry.h"
#include "client/shell/notice_links.h"
#include "client/shell/permission.h"
#include "client/stock/appliance_catalog_window.h"
#include "client/stock/document_query_window.h"
#include "client/workorders/service_order_list_window.h"
#include "client/workorders/work_order_window.h"
#include "platform/ui/controls.h"
#include "platform/ui/grid.h"
#include "platform/ui/testing/ui_testing.h"

namespace vz {
namespace {

using ui::kAnswerOk;

using desk_testing::EveryRightBut;
using desk_testing::kEveryRight;
using desk_testing::Q;

// The entry whose window the router made last, through the stand-in factory.
std::string& Made() {
  static std::string made;
  return made;
}
ui::Window* RecordMade(const ModuleEntry& entry) {
  Made() = std::string(entry.code) + (entry.menu_only ? "/menu" : "");
  return nullptr;
}

// The windows every operator opens, whatever his rights.
const std::set<std::pair<std::string_view, bool>> kOpenToEveryone = {
    {"smssearch", false},          {"tel", false},           {"telsearch", false},
    {"help", false},               {"about", false},         {"-100", false},
    {"-110", false},               {"修改密码", true},       {"系统升级", true},
    {"配件状态管理", true},        {"维修材料与备件汇总", true}, {"统计维修材料与备件明细表", true},
    {"维修员提成输入", true},      {"超期信息", true},       {"消息编辑", true},
    {"维修资料管理", true},        {"设置", true},           {"维修安装工单选择", true},
    {"地址", true},                {"客户名称冲突", true},   {"工单详情", true},
};

// A menu-only window with the window parameters its door sets, and the right opening it takes.
struct MenuWindowRight {
  std::string_view item;
  std::vector<std::pair<std::string_view, std::string_view>> params;
  std::string right;
};
const std::vector<MenuWindowRight>& MenuWindowRights() {
  static const std::vector<MenuWindowRight> rights = {
      {"系统数据恢复", {}, "1111"},
      {"维修服务项目明细统计", {}, "4126"},
      {"消息管理", {}, "6102"},
      {"客户联系卡", {}, "2201"},
      {"客户联系卡 - 编辑", {{"g_contactCardIdParam", "5"}}, "2201"},
      {"客户联系卡 - 编辑", {{"g_contactCardIdParam", ""}}, "2201"},
      {"客户联系卡 - 编辑", {{"g_contactCardIdParam", ""}}, "2202"},
      {"信息回访", {}, "2131"},
      {"工单短信", {}, "7002"},
      {"调整", {}, "5223"},
      {"员工编辑", {}, "5101"},
      {"财务结算", {}, "4232"},
      {"账务明细表", {}, "4121"},
      {"派单", {}, "21016"},
      {"接单窗口", {}, "2109"},
      {"微信接单", {}, "913101"},
      {"配件信息编辑", {}, "5171"},
      {"单位信息编辑", {{"g_partnerEditManufacturerFlag", ""}}, "5181"},
      {"单位信息编辑", {{"g_partnerEditManufacturerFlag", "1"}}, "5182"},
      {"服务项目编辑", {}, "5153"},
      {"科目编辑", {}, "5211"},
      // The document editors take the right of the kind they open.
      {"收 支 单", {{"g_voucherKindParam", "7"}}, "9137"},
      {"收付款单据", {{"g_receiptPaymentKindParam", "4"}}, "9134"},
      {"转账", {{"g_transferKindParam", "6"}}, "9136"},
      {"厂家结算", {{"g_settlementKindParam", "8"}}, "9138"},
      {"单据", {{"g_goodsDocumentKindParam", "2"}}, "9132"},
      // The work-order editor: editing a stored order, or adding one.
      {"维修安装工单", {{"g_workOrderIdParam", "7101"}}, "913102"},
      {"维修安装工单", {{"g_workOrderIdParam", ""}}, "913101"},
      // The print designer: the design right of the kind handed, else of the template's kind.
      {"打印模板设置", {{"g_printTemplateKindParam", "2"}, {"g_printTemplateIdParam", ""}}, "913207"},
      {"打印模板设置", {{"g_printTemplateKindParam", ""}, {"g_printTemplateIdParam", "7905"}}, "913307"},
  };
  return rights;
}

class WindowRightsTest : public testing_support::VoucherWindowTest {
 protected:
  static void SetUpTestSuite() {
    FinanceWindowTest::SetUpTestSuite();
    if (!host_->problem().empty()) return;
    std::vector<std::string> seed = VoucherSeed();
    const std::vector<std::string> more = {
        "insert into mdxx (ID, MC) values (61, '总店')",
        "insert into khsj (ID, BH, MC, LBBM, GDDH, LXDZ, XS, YE) values (7701, 'RC7701', '甲客户', '1', "
        "'13911117701', '来电路1号', '假', 0)",
        // A finished repair order of that customer.
        "insert into wxsj (ID, KID, BH, NO, ZH, SH, KHXM, DWID, GDDH, HHZT, BX, RQ, WGRQ, MDID) values "
        "(7101, '1', 'RW7101', 7101, '0', '1', '甲客户', '7701', '13911117701', '已完工', '保内', now(), "
        "now(), '61')",
        // A purchase and a sale for the document query; a money receipt for the cash summary.
        "insert into wxsj (ID, KID, BH, NO, SH, RQ, MDID, HJJE, ZDYG) values "
        "(7301, '2', 'JH-R1', 7301, '1', now(), '61', 1, '管理员'), "
        "(7304, '3', 'XS-R4', 7304, '1', now(), '61', 1, '管理员')",
        "insert into wxsj (ID, KID, BH, RQ, SHRQ, HJJE, CJHJ, ZHID, MDID) values "
        "(7401, '4', 'SK-R1', '2024-05-03 09:00', '2024-05-03', 300, '0', '8311', '61')",
        "insert into sfkmx (DJID, DWID, ZHID, RQ, JE, MDID, KID) values "
        "(7401, 7701, 8311, '2024-05-03', '300', '61', '4')",
        "insert into dqpp (ID, BH, MC, SPYM, SH, BZ) values (7801, 'P781', '海信', 'hx', 1, '')",
        TemplateRow(7905, "3"),
    };
    seed.insert(seed.end(), more.begin(), more.end());
    SeedCompanyDatabase(seed);
  }

  void SetUp() override {
    VoucherWindowTest::SetUp();
    if (HasFatalFailure()) return;
    RegisterDeskWindows();
    session_->store_id = "61";
  }

  void TearDown() override {
    CloseAll();
    VoucherWindowTest::TearDown();
  }

  void CloseAll() {
    if (ui::Window* editor = OpenWorkOrderEditor()) editor->Destroy();
    if (CashDetailReportWindow* detail = CashDetailReportWindow::OpenInstance()) detail->Destroy();
    for (const QPointer<ui::Window>& window : windows_)
      if (window && !window->IsFinished()) window->Destroy();
    windows_.clear();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    WorkOrderGlobals() = WorkOrderState();
  }

  // Runs `step` with every right (the administrator's), then gives the operator his rights back.
  void AsAdministrator(const std::function<void()>& step) {
    const Row operator_row = session_->current_staff;
    session_->current_staff.SetID(1);
    step();
    session_->current_staff = operator_row;
  }

  WorkOrderWindow* Editor() { return dynamic_cast<WorkOrderWindow*>(OpenWorkOrderEditor()); }

  // The next modal window of the caption counts as opened and is closed.
  void ExpectModal(const char* caption) {
    dialogs.ModalWindow(QString::fromUtf8(caption), [this](ui::Window& opened) {
      opened_ = true;
      opened.Destroy();
    });
  }
  bool ShownSince(std::size_t from, ui::DialogKind kind) {
    const auto& shown = dialogs.ShownBoxes();
    for (std::size_t i = from; i < shown.size(); ++i)
      if (shown[i].kind == kind) return true;
    return false;
  }

  QPointer<ui::Window> window_;
  bool opened_ = false;
  std::size_t boxes_before_ = 0;
};

// Every entry of the table, opened through the router without and with the right it takes. The
// factories are stand-ins that record what the router made: a refused entry makes nothing.
TEST_F(WindowRightsTest, EveryRegisteredWindowOpensOnlyWithItsRight) {
  for (const ModuleEntry& entry : ModuleTable()) RegisterModuleFactory(entry.code, &RecordMade, entry.menu_only);
  const auto open = [](const ModuleEntry& entry) {
    Made().clear();
    (void)OpenEntry(entry);
    return Made() == std::string(entry.code) + (entry.menu_only ? "/menu" : "");
  };
  const auto try_without_and_with = [&](const ModuleEntry& entry, const auto& params, const std::string& right) {
    for (const bool granted : {false, true}) {
      SCOPED_TRACE(std::string(entry.code) + (granted ? " with " : " without ") + right);
      GiveRights(EveryRightBut(granted ? "" : right));
      for (const auto& [name, value] : params) SetWindowParam(name, value);
      if (!granted) dialogs.Message(kAnswerOk, Q(kNoPermissionText));
      EXPECT_EQ(open(entry), granted);
      dialogs.ExpectAllAsked();
    }
  };
  for (const ModuleEntry& entry : ModuleTable()) {
    if (kOpenToEveryone.contains({entry.code, entry.menu_only})) {
      // Not even the default right: every code is refused, and the window still opens.
      GiveRights("#0000=0#");
      EXPECT_TRUE(open(entry)) << entry.code << " opens for every operator";
      continue;
    }
    if (!entry.menu_only) {
      // A module window takes its own code; the missing-part request the right of its kind.
      try_without_and_with(entry, std::vector<std::pair<std::string_view, std::string_view>>{},
                           entry.code == "-120" ? KindRight("31") : std::string(entry.code));
      continue;
    }
    bool named = false;
    for (const MenuWindowRight& row : MenuWindowRights()) {
      if (row.item != entry.code) continue;
      named = true;
      try_without_and_with(entry, row.params, row.right);
    }
    if (!named) ADD_FAILURE() << entry.code << ": a window with no right named and not open to everyone";
  }
}

// LoadOwnedEntryHidden makes ahead only a window the operator may open.
TEST_F(WindowRightsTest, AWindowMadeAheadIsMadeOnlyForAnOperatorWithItsRight) {
  RegisterModuleFactory("4181", &RecordMade);
  const ModuleEntry& stock_take = *FindModule("4181");
  GiveRights(EveryRightBut("4181"));
  Made().clear();
  EXPECT_EQ(LoadOwnedEntryHidden(stock_take), nullptr);
  EXPECT_EQ(Made(), "") << "made for an operator without the right";
  EXPECT_EQ(dialogs.ShownBoxes().size(), 0u) << "nobody asked: no message";
  GiveRights(kEveryRight);
  (void)LoadOwnedEntryHidden(stock_take);
  EXPECT_EQ(Made(), "4181");
}

// One side door to a window, tried without and with the right the window takes.
struct Door {
  std::string path;
  std::string right;
  std::function<void()> prepare;
  std::function<void(bool granted)> act;
  // Whether the window opened (or the list was exported or printed).
  std::function<bool()> happened;
};

TEST_F(WindowRightsTest, EachSideDoorToAWindowAsksTheWindowsRight) {
  std::vector<Door> doors;
  const auto open_order = [this] {
    AsAdministrator([] { OpenDocumentByKind("1", "7101", 0); });
    ASSERT_NE(Editor(), nullptr);
  };
  // The work-order editor's side buttons.
  const struct {
    const char* key;
    const char* window;
    const char* right;
  } side_buttons[] = {{"khbj", "单位信息编辑", "5181"},
                      {"khlxk", "客户联系卡 - 编辑", "2201"},
                      {"khlxk", "客户联系卡 - 编辑", "2202"},
                      {"khhf", "信息回访", "2131"}};
  for (const auto& button : side_buttons) {
    doors.push_back({std::string("工单 ") + button.key, button.right, open_order,
                     [this, button](bool granted) {
                       if (granted) ExpectModal(button.window);
                       Editor()->OnToolbarClicked(button.key);
                     },
                     [this] { return opened_; }});
  }
  // The repair list's 客户回访 on a finished order.
  doors.push_back({"维修列表 客户回访", "2131",
                   [this] {
                     ui::Window* list = nullptr;
                     AsAdministrator([&list] { list = OpenEntry(*FindModule("2111")); });
                     ASSERT_NE(list, nullptr);
                     windows_.emplace_back(list);
                     window_ = list;
                     ui::Grid& grid = *list->Find<ui::Grid>(QStringLiteral("高级表格1"));
                     grid.SetRowCount(2);
                     grid.SetText(1, 1, QStringLiteral("RW7101"));
                     grid.SetText(1, grid.ColumnCount() - 1, QStringLiteral("7101"));
                     grid.SetCurrentCell(1, 1);
                   },
                   [this](bool granted) {
                     if (granted) ExpectModal("信息回访");
                     ASSERT_TRUE(ui::TriggerMenuItem(window_, QStringLiteral("右键"), QStringLiteral("客户回访")));
                   },
                   [this] { return opened_; }});
  // The brand catalog's 科目设置 adds the brand's account in the account editor.
  // The brand's account lies under 6051, a branch the income and expense categories keep too: the
  // operator lacks both rights that may add it (the text after "=0#" is the second one refused).
  doors.push_back({"电器品牌 科目设置", "5211=0#5221",
                   [this] {
                     SetWindowParam("g_applianceCatalogMode", "1");
                     auto* catalog = ShowKept(new ApplianceCatalogWindow());
                     window_ = catalog;
                     ui::Grid& grid = *catalog->Find<ui::Grid>(QStringLiteral("高级表格2"));
                     for (int row = 1; row < grid.RowCount(); ++row)
                       if (grid.Text(row, 2) == QStringLiteral("海信")) grid.SetCurrentCell(row, 2);
                   },
                   [this](bool granted) {
                     if (granted) ExpectModal("科目编辑");
                     ASSERT_TRUE(ui::TriggerMenuItem(window_, QStringLiteral("右键"), QStringLiteral("科目设置")));
                   },
                   [this] { return opened_; }});
  // 收付帐汇总's drill-down into the day's details.
  doors.push_back({"收付帐汇总 double-click a day", "4125",
                   [this] {
                     auto* summary = ShowKept(new CashSummaryReportWindow());
                     window_ = summary;
                     summary->Find<ui::DateBox>(QStringLiteral("日期框1"))->setDate(QDate(2024, 5, 1));
                     summary->Find<ui::DateBox>(QStringLiteral("日期框2"))->setDate(QDate(2024, 5, 4));
                     summary->Refresh();
                   },
                   [this](bool) {
                     ASSERT_TRUE(ui::DoubleClickCell(*window_->Find<ui::Grid>(QStringLiteral("高级表格1")), 1, 1));
                   },
                   [] { return CashDetailReportWindow::OpenInstance() != nullptr; }});
  // The notice link 立即接单.
  doors.push_back({"通知 立即接单", "2109", [] {},
                   [this](bool granted) {
                     if (granted) ExpectModal("接单窗口");
                     FollowNoticeLink("立即接单:1");
                   },
                   [this] { return opened_; }});
  // 单据查询's row menu exports or prints the documents of every kind it lists: a purchase and a sale.
  const auto open_query = [this] {
    auto* query = ShowKept(new DocumentQueryWindow());
    window_ = query;
    ui::Grid& grid = *query->Find<ui::Grid>(QStringLiteral("高级表格1"));
    for (int row = 1; row < grid.RowCount(); ++row)
      if (grid.Text(row, 2) == QStringLiteral("JH-R1")) grid.SetCurrentCell(row, 1);
    boxes_before_ = dialogs.ShownBoxes().size();
  };
  for (const char* kind : {"2", "3"}) {
    doors.push_back({"单据查询 右键 导出", KindRight(kind, KindAction::kExport), open_query,
                     [this](bool granted) {
                       if (granted) dialogs.SaveFile(std::nullopt);
                       ASSERT_TRUE(ui::TriggerMenuItem(window_, QStringLiteral("右键"), QStringLiteral("导出")));
                     },
                     [this] { return ShownSince(boxes_before_, ui::DialogKind::SaveFile); }});
    doors.push_back({"单据查询 右键 打印", KindRight(kind, KindAction::kPrint), open_query,
                     [this](bool granted) {
                       if (granted) dialogs.Preview(false);
                       ASSERT_TRUE(ui::TriggerMenuItem(window_, QStringLiteral("右键"), QStringLiteral("打印")));
                     },
                     [this] { return ShownSince(boxes_before_, ui::DialogKind::PrintPreview); }});
  }

  for (const Door& door : doors) {
    for (const bool granted : {false, true}) {
      SCOPED_TRACE(door.path + (granted ? " with " : " without ") + door.right);
      GiveRights(EveryRightBut(granted ? "" : door.right));
      opened_ = false;
      door.prepare();
      if (HasFatalFailure()) return;
      if (!granted) dialogs.Message(kAnswerOk, Q(kNoPermissionText));
      door.act(granted);
      EXPECT_EQ(door.happened(), granted);
      dialogs.ExpectAllAsked();
      CloseAll();
    }
  }
}

}  // namespace
}  // namespace vz
