// The saves and deletes of the stock, finance, staff and administration windows ask their action's right
// where they store, whichever door opened the window: offscreen against the built host and a fresh
// company database, each window constructed directly, an operator who holds every right but the one
// under test tries the save or the delete and is refused with the rights message, the stored rows as
// they were; with the right the same act stores.
#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "apps/desk/desk_windows.h"
#include "apps/desk/operator_rights_testing.h"
#include "client/admin/layout_editor_controller.h"
#include "client/admin/layout_editor_window.h"
#include "client/admin/operation_log_window.h"
#include "client/admin/rights_window.h"
#include "client/admin/system_settings_window.h"
#include "client/documents/table_gateway.h"
#include "client/finance/income_expense_category_window.h"
#include "client/finance/account_edit_window.h"
#include "client/finance/money_accounts_window.h"
#include "client/finance/testing/finance_window_test.h"
#include "client/forms/field_panel.h"
#include "client/shell/desk_session.h"
#include "client/shell/module_registry.h"
#include "client/shell/partner_edit_params.h"
#include "client/shell/permission.h"
#include "client/shell/picker_controller.h"
#include "client/shell/staff_edit_params.h"
#include "client/staff/attendance_sheet_window.h"
#include "client/staff/commission_scheme_window.h"
#include "client/staff/informant_assessment_window.h"
#include "client/staff/reward_penalty_windows.h"
#include "client/staff/staff_edit_window.h"
#include "client/staff/staff_list_window.h"
#include "client/stock/appliance_catalog_window.h"
#include "client/stock/catalog_list_window.h"
#include "client/stock/catalog_pattern.h"
#include "client/stock/data_dictionary_window.h"
#include "client/stock/goods_list_controller.h"
#include "client/stock/goods_list_window.h"
#include "client/stock/opening_balance_window.h"
#include "client/stock/part_edit_window.h"
#include "client/stock/partner_edit_window.h"
#include "client/stock/partner_list_window.h"
#include "client/stock/repair_item_windows.h"
#include "client/stock/service_item_windows.h"
#include "client/stock/stock_take_window.h"
#include "client/stock/store_windows.h"
#include "client/stock/warehouse_windows.h"
#include "platform/ui/bars.h"
#include "platform/ui/controls.h"
#include "platform/ui/grid.h"
#include "platform/ui/testing/ui_testing.h"
#include "platform/ui/tree_view.h"

namespace vz {
namespace {

using ui::kAnswerOk;
using ui::kAnswerYes;

using desk_testing::EveryRightBut;
using desk_testing::kEveryRight;
using desk_testing::Q;

// One save or delete of one window.
struct Act {
  // Goes into the trace of each attempt, together with the right, so a failing row can be told
  // from the others, which share the same two checks.
  std::string what;   // the window and what the operator does there
  // Handed to EveryRightBut as it stands for the refused attempt; the granted attempt passes an
  // empty string instead. One entry carries two rights in this text, because either of them would
  // let its save through.
  std::string right;  // the right it takes
  // Puts the stored rows where the act finds them, before each attempt: statements joined by "; ".
  std::string prepare;
  // What the act changes, read from the database.
  std::string stored;
  // The operator's act; `granted`: the right is held, so the act's own questions come and are answered.
  std::function<void(bool granted)> act;
  // Whether the act expects the refusal itself: it comes after a dialog of the act's own (a modal editor,
  // an input box).
  bool expects_refusal = false;
};

// Fixture for both tests. The acts open windows that the base class keeps in windows_, script the
// expected messages and input through dialogs before the step that brings them up, and read the
// result back from the company database. Window parameters and the session's staff record are
// shared between attempts, so an act sets the parameters it needs itself and CloseAll runs between
// attempts.
class RecordRightsTest : public testing_support::FinanceWindowTest {
 protected:
  // Seeds the rows that several acts lean on once for the whole suite: brand 8811, employee 8831,
  // warehouse 8851 and part class 8895. No act deletes them; an act that edits one resets the
  // column it changes in its own prepare.
  static void SetUpTestSuite() {
    FinanceWindowTest::SetUpTestSuite();
    // A host that reported a problem gets no seed statements.
    if (!host_->problem().empty()) return;
    SeedCompanyDatabase({
        "insert into dqpp (ID, BH, MC, SPYM, SH, BZ) values (8811, 'RP11', '权限品牌', 'qx', 0, '')",
        "insert into ygsj (ID, BH, MC, XS, CZY, QXZID) values (8831, 'RY31', '权限员工', '假', '真', '假')",
        "insert into kfsj (ID, BH, MC, SX1, SX2, XS) values (8851, 'RK51', '权限仓', '0', '0', '假')",
        "insert into pjlbsj (ID, MC, XMBH, FXMBH, PX) values (8895, '权限类', 8895, '-1', 9)",
    });
  }

  // A fatal assertion inside the base SetUp returns from that function alone, so the failure has
  // to be checked here before the setup goes on.
  void SetUp() override {
    FinanceWindowTest::SetUp();
    if (HasFatalFailure()) return;
    RegisterDeskWindows();
  }

  // Windows go before the base class takes down what they were opened on. This also covers a test
  // that a fatal assertion ended before its own CloseAll.
  void TearDown() override {
    CloseAll();
    FinanceWindowTest::TearDown();
  }

  // Destroys the windows still open and forgets them all. The list holds QPointers, which turn
  // null when a window has already been deleted, so a window that closed itself during the act is
  // skipped.
  void CloseAll() {
    for (const QPointer<ui::Window>& window : windows_)
      if (window && !window->IsFinished()) window->Destroy();
    windows_.clear();
    // Deletions posted with deleteLater wait for an event loop. Sending those events here carries
    // them out now, so that a window from one attempt does not linger into the next.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // Rights of an operator who is not the administrator.
  void GiveRights(const std::string& rights) {
    // Changes the staff record held in the session, not a row of the database. An act that edits
    // employee 8831's stored rights therefore leaves the operator's own rights alone.
    session_->current_staff.SetID(9);
    session_->current_staff.Set("QX", rights);
  }

  // What the query reads as `v`, with "<none>" for no row.
  std::string Read(const std::string& sql) {
    const RowSet rows = session_->data_service().SelectRows(sql);
    return rows.GetCount() == 0 ? "<none>" : rows.GetItem(1).Get("v");
  }

  // The grid row that shows the name in some column (a sub-account's name after its mark).
  static int RowWith(const ui::Grid& grid, const QString& text) {
    // Starts at row 1, so text in row 0 cannot match. Comparing the end of the cell's text lets a
    // name be found behind a leading mark, but a longer name with the same ending would match too,
    // and the first such row wins.
    for (int row = 1; row < grid.RowCount(); ++row)
      for (int column = 0; column < grid.ColumnCount(); ++column)
        if (grid.Text(row, column).endsWith(text)) return row;
    // The function returns a value, so a fatal ASSERT, which needs a void function, cannot be used
    // here. The failure is recorded and the caller goes on with -1.
    ADD_FAILURE() << "no row shows " << text.toStdString();
    return -1;
  }
  // Sets a field through its key. Fields are counted from 1, so an index of 0 or less fails. The
  // assertion leaves this helper only; the act that called it runs on and its later checks still
  // report.
  static void SetField(FieldPanel& panel, std::string_view key, std::string_view value) {
    const int index = panel.FindField(key);
    ASSERT_GT(index, 0) << key;
    panel.SetFieldValue(index, value);
  }
  // Finds the button by its object name, not its caption, and clicks it. A missing button ends
  // this helper only, and the comparison of the stored value then shows that nothing was saved.
  static void Press(ui::Window& window, const char* button) {
    auto* found = window.Find<QPushButton>(QString::fromUtf8(button));
    ASSERT_NE(found, nullptr) << button;
    found->click();
  }

  // The partner editor on a stored partner, as the lists and the order editor open it.
  PartnerEditWindow* PartnerEditor(const std::string& id, bool manufacturer) {
    // The parameters are set before the window is constructed, since the editor is given no
    // arguments of its own. All three are written on each call, so nothing left by an earlier
    // partner act carries over.
    SetWindowParam(kPartnerEditIdParam, id);
    SetWindowParam(kPartnerEditManufacturerParam, manufacturer ? "1" : "0");
    SetWindowParam(kPartnerEditCategoryParam, "-1");
    return ShowKept(new PartnerEditWindow());
  }

  // Scripts the rights message, answered with OK. It has to be called before the step that raises
  // the message, and after any dialog that comes first.
  void ExpectRefusal() { dialogs.Message(kAnswerOk, Q(kNoPermissionText)); }

  std::vector<Act> Acts();
};

// Builds the table that the first test runs through. Nothing is opened here: each entry holds a
// lambda that runs later, twice, first without the right and then with it. An act that ignores its
// flag expects no question of its own when the save is allowed. Those that use it script their
// questions only when granted, so a refusal has to come before the confirmation.
std::vector<Act> RecordRightsTest::Acts() {
  std::vector<Act> acts;

  // ---- The partner editor, whichever window opened it (the order editor's 客户编辑 among them).
  acts.push_back(
      {"单位信息编辑 a customer's phone", "5181",
       "delete from khsj where ID=8801; insert into khsj (ID, BH, MC, GDDH, LBBM, KFBZ, CJBZ, XS, YE) "
       "values (8801, 'RC01', '权限客户', '13800008801', '', '真', '假', '假', 0)",
       "select GDDH as v from khsj where ID=8801", [this](bool) {
         // The prepared phone is 13800008801 and the typed one 13900008801, so a save that goes
         // through changes the value read back.
         PartnerEditWindow* editor = PartnerEditor("8801", false);
         SetField(editor->Panel(), "GDDH", "13900008801");
         Press(*editor, "单位保存按钮");
       }});
  // The same editor and button as the entry before. What differs is the manufacturer parameter and
  // the flags of the stored row, and with them the right asked: 5182 instead of 5181.
  acts.push_back({"单位信息编辑 a manufacturer's name", "5182",
                  "delete from khsj where ID=8802; insert into khsj (ID, BH, MC, LBBM, KFBZ, CJBZ, XS, YE) "
                  "values (8802, 'RC02', '权限厂家', '', '假', '真', '假', 0)",
                  "select MC as v from khsj where ID=8802", [this](bool) {
                    PartnerEditWindow* editor = PartnerEditor("8802", true);
                    SetField(editor->Panel(), "MC", "改名厂家");
                    Press(*editor, "单位保存按钮");
                  }});

  // ---- The account editor, made as the appliance catalog's 品牌 › 科目设置 opens it: a new account
  // under 6051 (node 219) linked to the brand. That branch is kept by the income and expense categories
  // too: the operator lacks both rights that may add it (the text after "=0#" is the second one refused).
  acts.push_back({"电器品牌 科目设置 a new account", "5211=0#5221", "delete from kjkm where MC='权限品牌科目'",
                  "select concat_ws('/', BH, MC, QC) as v from kjkm where MC='权限品牌科目'",
                  [this](bool) {
                    SetWindowParam(kAccountEditIdParam, "");
                    SetWindowParam(kAccountEditParentParam, "-219");
                    SetWindowParam(kAccountEditLinkParam, "<8811>");
                    auto* editor = ShowKept(new AccountEditWindow());
                    ASSERT_TRUE(ui::Type(editor, QStringLiteral("编辑框1"), QStringLiteral("881")));
                    ASSERT_TRUE(ui::Type(editor, QStringLiteral("项目名编辑框"), QStringLiteral("权限品牌科目")));
                    ASSERT_TRUE(ui::Click(editor, QStringLiteral("保存")));
                  }});

  // ---- The appliance catalog's own records.
  acts.push_back({"电器品牌 品牌编辑 保存", "5222", "update dqpp set BZ='' where ID=8811",
                  "select BZ as v from dqpp where ID=8811",
                  [this](bool granted) {
                    SetWindowParam(kApplianceCatalogModeParam, "1");
                    auto* catalog = ShowKept(new ApplianceCatalogWindow());
                    auto& grid = *catalog->Find<ui::Grid>(QStringLiteral("高级表格2"));
                    grid.SetCurrentCell(RowWith(grid, QStringLiteral("权限品牌")), 1);
                    // Scripted before the toolbar press below, because the modal editor opens
                    // during that press and this handler works it from inside the call.
                    dialogs.ModalWindow(QStringLiteral("品牌编辑"), [this, granted](ui::Window& editor) {
                      ASSERT_TRUE(
                          ui::Type(&editor, QStringLiteral("品牌编辑框_备注"), QStringLiteral("改过")));
                      // The refusal comes from the editor's save button, after the editor itself
                      // has opened. Scripting it here keeps that order, and is why this entry sets
                      // expects_refusal: otherwise the test would put the message ahead of the
                      // editor.
                      if (!granted) ExpectRefusal();
                      ASSERT_TRUE(ui::Click(&editor, QStringLiteral("保存")));
                      // An editor that stays open after the click is closed here, so that the
                      // modal call can end and the test go on.
                      if (!editor.IsFinished()) editor.Destroy();
                    });
                    catalog->Find<ui::ToolBar>(QStringLiteral("工具条1"))->Press(kCatalogEditButton);
                  },
                  true});
  // Takes a brand of its own, 8812, instead of the seeded 8811, which the other brand acts still
  // need. The row is put back before the second attempt as well.
  acts.push_back({"电器品牌 删除", "5222",
                  "delete from dqpp where ID=8812; insert into dqpp (ID, BH, MC, SPYM, SH, BZ) values "
                  "(8812, 'RP12', '删除品牌', 'sc', 0, '')",
                  "select MC as v from dqpp where ID=8812", [this](bool granted) {
                    SetWindowParam(kApplianceCatalogModeParam, "1");
                    auto* catalog = ShowKept(new ApplianceCatalogWindow());
                    auto& grid = *catalog->Find<ui::Grid>(QStringLiteral("高级表格2"));
                    grid.SetCurrentCell(RowWith(grid, QStringLiteral("删除品牌")), 1);
                    // The confirmation is expected with the right alone. Without it the refusal
                    // must come first, before the operator is asked anything.
                    if (granted) dialogs.Message(kAnswerOk, QStringLiteral("确定删除吗?"));
                    catalog->Find<ui::ToolBar>(QStringLiteral("工具条1"))->Press(kCatalogDeleteButton);
                  }});

  // ---- Parts, staff, stores and warehouses.
  acts.push_back(
      {"配件编辑 保存", "5171",
       "delete from pjsj where ID=8821; insert into pjsj (ID, BH, MC) values (8821, 'RJ21', '权限配件')",
       "select MC as v from pjsj where ID=8821", [this](bool) {
         SetWindowParam(kPartEditIdParam, "8821");
         auto* editor = ShowKept(new PartEditWindow());
         SetField(editor->panel(), "MC", "改名配件");
         Press(*editor, "配件保存按钮");
       }});
  acts.push_back({"员工编辑 新增", "5102", "delete from ygsj where MC='新来员工'",
                  "select concat_ws('/', BH, MC) as v from ygsj where MC='新来员工'", [this](bool) {
                    SetWindowParam(kStaffEditIdParam, "");
                    auto* editor = ShowKept(new StaffEditWindow());
                    SetField(editor->panel(), "BH", "RY99");
                    SetField(editor->panel(), "MC", "新来员工");
                    Press(*editor, "员工保存按钮");
                  }});
  // The same window and save button as the entry before, but with a stored id, so the right asked
  // is 5104 in place of 5102. It edits the phone of seeded employee 8831 and leaves the name
  // alone, which the attendance act looks for later.
  acts.push_back({"员工编辑 修改", "5104", "update ygsj set DH='' where ID=8831",
                  "select DH as v from ygsj where ID=8831", [this](bool) {
                    SetWindowParam(kStaffEditIdParam, "8831");
                    auto* editor = ShowKept(new StaffEditWindow());
                    SetField(editor->panel(), "DH", "13700008831");
                    Press(*editor, "员工保存按钮");
                  }});
  // Deletes employee 8932, made for this act, and not 8831, which the rewards, rights and
  // attendance acts refer to.
  acts.push_back({"员工信息 删除", "5105",
                  "delete from ygsj where ID=8932; insert into ygsj (ID, BH, MC, XS) values (8932, 'RY32', "
                  "'要删员工', '假')",
                  "select MC as v from ygsj where ID=8932", [this](bool granted) {
                    auto* list = ShowKept(new StaffListWindow());
                    list->grid().SetCurrentCell(RowWith(list->grid(), QStringLiteral("要删员工")), 1);
                    if (granted) dialogs.Message(kAnswerYes, QStringLiteral("是否确认删除数据？"));
                    list->OnToolbarClicked(3);
                  }});
  acts.push_back(
      {"门店信息 删除", "5201",
       "delete from mdxx where ID=8841; insert into mdxx (ID, BH, MC, BZ, XS) values (8841, 'RM41', "
       "'要删门店', '', '假')",
       "select MC as v from mdxx where ID=8841", [this](bool granted) {
         auto* list = ShowKept(new StoreListWindow());
         auto& grid = *list->Find<ui::Grid>(QStringLiteral("高级表格1"));
         grid.SetCurrentCell(RowWith(grid, QStringLiteral("要删门店")), 1);
         if (granted) dialogs.Message(kAnswerYes);
         list->HandleToolbar(kCatalogDeleteButton);
       }});
  acts.push_back({"仓库编辑 保存", "5141", "update kfsj set BZ='' where ID=8851",
                  "select BZ as v from kfsj where ID=8851", [this](bool) {
                    // The id is assigned through the reference that WarehouseId() returns, not
                    // through a window parameter, and it must be in place before the window is
                    // made.
                    WarehouseEditWindow::WarehouseId() = "8851";
                    auto* editor = ShowKept(new WarehouseEditWindow());
                    ASSERT_TRUE(ui::Type(editor, QStringLiteral("备注编辑框"), QStringLiteral("改过")));
                    editor->OnSave();
                  }});

  // ---- Money accounts, rights, commission schemes, rewards and penalties.
  acts.push_back({"银行帐户 删除", "5191",
                  "delete from kjkm where ID=6188; insert into kjkm (ID, MC, BH, XMBH, FXMBH, XS) values "
                  "(6188, '要删帐户', '1002088', 6188, 2, '假')",
                  "select MC as v from kjkm where ID=6188", [this](bool granted) {
                    auto* window = ShowKept(new MoneyAccountsWindow());
                    // The balances are still being filled after the window is shown, and that work
                    // moves on only while events are processed. The loop runs them until the
                    // filling ends, so the row is looked up in a settled grid. The 60-second
                    // deadline keeps a stalled fill from hanging the test.
                    QDeadlineTimer guard(60000);
                    while (window->BalancesFilling() && !guard.hasExpired())
                      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
                    auto& grid = *window->Find<ui::Grid>(QStringLiteral("高级表格1"));
                    grid.SetCurrentCell(RowWith(grid, QStringLiteral("要删帐户")), 0);
                    if (granted) dialogs.Message(kAnswerYes);
                    window->DeleteAccount();
                  }});
  // Edits the rights of employee 8831, not those of the operator, whose rights stand in the
  // session. The row starts with '#0000=1#', and the save has to leave a different text there for
  // the granted attempt to pass.
  acts.push_back({"权限设置 保存", "5111", "update ygsj set QX='#0000=1#' where ID=8831",
                  "select QX as v from ygsj where ID=8831", [this](bool granted) {
                    SetWindowParam(kRightsStaffParam, "8831");
                    auto* window = ShowKept(new RightsWindow(session_->data_service(), GetTableGateway()));
                    auto* default_box = window->Find<QCheckBox>(QStringLiteral("选择框1"));
                    ASSERT_NE(default_box, nullptr);
                    // Cleared before saving, whatever state the window opened it in.
                    default_box->setChecked(false);
                    if (granted) dialogs.Message(kAnswerOk);
                    window->OnSave();
                  }});
  acts.push_back({"员工提成方案 删除", "1151",
                  "delete from tcgs where ID=8861; insert into tcgs (ID, BH, MC, GSMX) values (8861, "
                  "'commission_formula', '要删方案', '<人员类别:维修员>*3')",
                  "select MC as v from tcgs where ID=8861", [this](bool granted) {
                    auto* window = ShowKept(new CommissionSchemeWindow());
                    auto* schemes = window->Find<QComboBox>(QStringLiteral("组合框4"));
                    // findText gives -1 for a missing scheme, and setting that index leaves
                    // nothing selected, so the delete would then have no scheme to work on.
                    schemes->setCurrentIndex(schemes->findText(QStringLiteral("要删方案")));
                    // Two dialogs come one after the other when the right is held, a question
                    // answered with Yes and then a notice answered with OK. They are scripted in
                    // that order.
                    if (granted) dialogs.Message(kAnswerYes).Message(kAnswerOk);
                    window->OnDeleteClicked();
                  }});
  acts.push_back(
      {"员工奖惩管理 删除", "4102",
       "delete from ygjlcf where ID=8871; insert into ygjlcf (ID, DJID, RQ, YGID, TYPE, JE, BZ, WXID) "
       "values (8871, '', '2023-03-05 10:00', '8831', '1', 20, '要删奖励', 0)",
       "select BZ as v from ygjlcf where ID=8871", [this](bool granted) {
         auto* list = ShowKept(new RewardPenaltyListWindow());
         // The prepared entry is dated 2023-03-05, inside the range of 1 to 31 March. The dates
         // are set before Search, since the row must be in the grid before RowWith looks for it.
         list->Find<ui::DateBox>(QStringLiteral("日期框1"))->setDate(QDate(2023, 3, 1));
         list->Find<ui::DateBox>(QStringLiteral("日期框2"))->setDate(QDate(2023, 3, 31));
         list->Search();
         list->grid().SetCurrentCell(RowWith(list->grid(), QStringLiteral("要删奖励")), 1);
         if (granted) dialogs.Message(kAnswerYes);
         list->OnToolbarClicked(3);
       }});
  // ---- The lists' own commands.
  acts.push_back({"往来单位 删除", "5181",
                  "delete from khsj where ID=8803; insert into khsj (ID, BH, MC, LBBM, KFBZ, CJBZ, XS, YE) "
                  "values (8803, 'RC03', '要删客户', '', '真', '假', '假', 0)",
                  "select MC as v from khsj where ID=8803", [this](bool granted) {
                    auto* list = ShowKept(new PartnerListWindow());
                    // The list is narrowed by the customer's name and searched first, so that the
                    // row to delete is in the grid whatever other partners are stored.
                    ASSERT_TRUE(ui::Type(list, QStringLiteral("编辑框_搜索"), QStringLiteral("要删客户")));
                    list->Search();
                    list->Grid().SetCurrentCell(RowWith(list->Grid(), QStringLiteral("要删客户")), 1);
                    if (granted) dialogs.Message(kAnswerYes);
                    list->HandleToolbar(3);
                  }});
  acts.push_back({"数据字典 新增", "5121", "delete from jcxx where MC='权限字典项'",
                  "select count(*) as v from jcxx where MC='权限字典项'",
                  [this](bool granted) {
                    auto* window = ShowKept(new DataDictionaryWindow());
                    // Picks the fourth entry of the list, as rows count from 0, before the new
                    // item is asked for.
                    window->Find<QListWidget>(QStringLiteral("超级列表框1"))->setCurrentRow(3);
                    // The input box comes up before the right is refused, so the name is scripted
                    // first and the refusal after it. That order is why the entry expects the
                    // refusal itself. The count read back stays 0 when refused and grows when
                    // stored.
                    dialogs.Input(QStringLiteral("权限字典项"));
                    if (!granted) ExpectRefusal();
                    window->HandleToolbar(kCatalogNewButton);
                  },
                  true});
  // This delete keeps the row and marks it instead, so reading the name alone would show no
  // change. XS is read beside it: the value starts as 要删项目/假, and the granted attempt must alter
  // it.
  acts.push_back({"服务项目 删除 (put out of use)", "5153",
                  "delete from fwxm where ID=8881; insert into fwxm (ID, BH, MC, JE, FWTC, BZ, XS) values "
                  "(8881, 'RF81', '要删项目', '30', '10', '', '假')",
                  "select concat_ws('/', MC, XS) as v from fwxm where ID=8881", [this](bool granted) {
                    auto* list = ShowKept(new ServiceItemListWindow());
                    auto& grid = *list->Find<ui::Grid>(QStringLiteral("高级表格1"));
                    grid.SetCurrentCell(RowWith(grid, QStringLiteral("要删项目")), 1);
                    if (granted) dialogs.Message(kAnswerYes);
                    list->HandleToolbar(kCatalogDeleteButton);
                  }});
  // Counts the stock-take rows of seeded warehouse 8851. Prepare clears them, so both attempts
  // start from 0 and a refused start must leave it at 0.
  acts.push_back({"盘点 开始", "4181", "delete from kctz where KFID='8851'",
                  "select count(*) as v from kctz where KFID='8851'", [this](bool) {
                    auto* window = ShowKept(new StockTakeWindow());
                    ASSERT_TRUE(ui::Click(window, QStringLiteral("选项按钮4")));
                    ASSERT_TRUE(ui::Choose(window, QStringLiteral("库房组合框"), QStringLiteral("权限仓")));
                    ASSERT_TRUE(ui::Click(window, QStringLiteral("确定按钮2")));
                  }});
  // Has no prepare, so nothing resets the company name between the attempts. The two attempts type
  // different names, 甲 when refused and 乙 when granted, so the granted save is a change even if
  // the first name had been stored.
  acts.push_back(
      {"系统设置 保存", "1121", "", "select SZ as v from sysinfo where ID=1", [this](bool granted) {
         auto* window = ShowKept(new SystemSettingsWindow(*session_));
         ASSERT_TRUE(ui::Type(window, QStringLiteral("单位名称编辑框"),
                              granted ? QStringLiteral("权限公司乙") : QStringLiteral("权限公司甲")));
         if (granted) dialogs.Message(kAnswerOk, QStringLiteral("保存完毕"));
         ASSERT_TRUE(ui::Click(window, QStringLiteral("按钮确定")));
       }});
  acts.push_back(
      {"门店编辑 保存", "5201",
       "delete from mdxx where ID=8843; insert into mdxx (ID, BH, MC, BZ, XS) values (8843, 'RM43', "
       "'权限门店', '', '假')",
       "select MC as v from mdxx where ID=8843", [this](bool) {
         // As with the warehouse editor, the id is assigned through a returned reference before
         // the window is made. The store is a row of its own, 8843, apart from the 8841 that the
         // delete act removes.
         StoreEditId() = "8843";
         auto* editor = ShowKept(new StoreEditWindow());
         ASSERT_TRUE(ui::Type(editor, QStringLiteral("门店名称编辑框"), QStringLiteral("改名门店")));
         ASSERT_TRUE(ui::Click(editor, QStringLiteral("项目保存按钮")));
       }});
  acts.push_back({"仓库信息 删除", "5141",
                  "delete from kfsj where ID=8852; insert into kfsj (ID, BH, MC, SX1, SX2, XS) values (8852, "
                  "'RK52', '要删仓', '0', '0', '假')",
                  "select MC as v from kfsj where ID=8852", [this](bool granted) {
                    auto* list = ShowKept(new WarehouseListWindow());
                    // Both property boxes are set to their empty choice and the query is run, so
                    // that the listing does not hang on whatever the window starts with. The row
                    // is looked up after that.
                    ASSERT_TRUE(ui::Choose(list, QStringLiteral("组合框属性1"), QString()));
                    ASSERT_TRUE(ui::Choose(list, QStringLiteral("组合框属性2"), QString()));
                    ASSERT_TRUE(ui::Click(list, QStringLiteral("查询")));
                    list->grid().SetCurrentCell(RowWith(list->grid(), QStringLiteral("要删仓")), 0);
                    if (granted) dialogs.Message(kAnswerYes);
                    list->HandleToolbar(3);
                  }});
  // Works on May 2019 alone: prepare clears that month and puts in one entry of 2 May, so the
  // count is 1 before each attempt. Because the stored query is bound to that month too, a log
  // entry written while the test runs cannot disturb the count.
  acts.push_back({"操作日志 清理", "1171",
                  "delete from czjl where RQ like '2019-05%'; insert into czjl (MC, RQ, SZ, DJID) values "
                  "('权限(10.0.0.9)', '2019-05-02 09:10', '数据备份：/b/9.zip', '')",
                  "select count(*) as v from czjl where RQ like '2019-05%'", [this](bool granted) {
                    auto* window = ShowKept(new OperationLogWindow(*session_));
                    ASSERT_TRUE(ui::Click(window, QStringLiteral("超级按钮1")));
                    // The range 1 to 31 May 2019 takes in the prepared entry and matches the month
                    // that the stored query counts.
                    window->Find<ui::DateBox>(QStringLiteral("日期框3"))->setDate(QDate(2019, 5, 1));
                    window->Find<ui::DateBox>(QStringLiteral("日期框4"))->setDate(QDate(2019, 5, 31));
                    if (granted) dialogs.Message(kAnswerYes).Message(kAnswerOk);
                    ASSERT_TRUE(ui::Click(window, QStringLiteral("按钮确定")));
                  }});
  acts.push_back({"收支类别 删除", "5221",
                  "delete from kjkm where ID=8891; insert into kjkm (ID, MC, BH, XMBH, FXMBH, XT, XS) values "
                  "(8891, '要删类别', '6402088', 8891, 230, '', '假')",
                  "select MC as v from kjkm where ID=8891", [this](bool granted) {
                    auto* window = ShowKept(new IncomeExpenseCategoryWindow());
                    // The navigation grid decides which categories the second grid lists, so its
                    // row is chosen before the prepared category, which hangs under node 230, is
                    // looked up.
                    window->Find<ui::Grid>(QStringLiteral("高级表格_导航"))->SetCurrentCell(2, 0);
                    auto& grid = *window->Find<ui::Grid>(QStringLiteral("高级表格2"));
                    grid.SetCurrentCell(RowWith(grid, QStringLiteral("要删类别")), 0);
                    if (granted) dialogs.Message(kAnswerYes, QStringLiteral("确定删除吗?"));
                    window->DeleteCategory();
                  }});
  // The settings are one comma-separated text, 5,5,5,5 before each attempt. Typing 32 into the box
  // makes a granted save write a different text, and a refused one must leave the four fives.
  acts.push_back({"信息员考核 设置", "4129",
                  "delete from sysinfo where BH='chaoqilv'; insert into sysinfo (BH, SZ) values ('chaoqilv', "
                  "'5,5,5,5')",
                  "select SZ as v from sysinfo where BH='chaoqilv'", [this](bool) {
                    auto* window = ShowKept(new InformantAssessmentWindow());
                    ASSERT_TRUE(ui::Click(window, QStringLiteral("超级按钮打印_信息员考核1")));
                    ASSERT_TRUE(ui::Type(window, QStringLiteral("编辑框1"), QStringLiteral("32")));
                    ASSERT_TRUE(ui::Click(window, QStringLiteral("按钮确定_设置")));
                  }});
  acts.push_back(
      {"员工提成方案 保存", "1151",
       "delete from tcgs where ID=8862; insert into tcgs (ID, BH, MC, GSMX) values (8862, "
       "'commission_formula', '改的方案', '<人员类别:维修员>*3')",
       "select GSMX as v from tcgs where ID=8862", [this](bool granted) {
         auto* window = ShowKept(new CommissionSchemeWindow());
         auto* schemes = window->Find<QComboBox>(QStringLiteral("组合框4"));
         schemes->setCurrentIndex(schemes->findText(QStringLiteral("改的方案")));
         // The formula goes from *3 to *4 while the scheme keeps its name, so the stored query
         // reads GSMX, the column that the edit changes.
         window->Find<QLineEdit>(QStringLiteral("编辑框1"))->setText(QStringLiteral("<人员类别:维修员>*4"));
         if (granted) dialogs.Message(kAnswerOk);
         window->OnSaveClicked(false);
       }});
  acts.push_back(
      {"员工奖惩 保存", "4102",
       "delete from ygjlcf where ID=8872; insert into ygjlcf (ID, DJID, RQ, YGID, TYPE, JE, BZ, WXID) "
       "values (8872, '', '2023-04-02 09:00', '8831', '1', 30, '改的奖励', 0)",
       "select JE as v from ygjlcf where ID=8872", [this](bool) {
         bool saved = false;
         auto* editor = ShowKept(new RewardPenaltyEditWindow("8872", &saved));
         // Writes 35 over the prepared amount of 30 straight into the grid cell, so the amount
         // read back tells whether the save went through.
         editor->grid().SetText(1, 4, QStringLiteral("35"));
         editor->OnToolbarClicked(0);
       }});
  acts.push_back({"期初设置 a part's opening stock", "5224",
                  "delete from qc where PJID='8821'; delete from pjkc where PJID='8821'",
                  "select concat_ws('/', SL, DJ) as v from qc where PJID='8821' and KFID='8851'",
                  [this](bool granted) {
                    // The handler is scripted before EditOpeningBalance, which opens the dialog
                    // itself and is worked from inside that call. The refusal belongs to the
                    // dialog's OK button, so it is scripted within the handler, after quantity 7
                    // and cost 3 are typed.
                    dialogs.ModalWindow(QStringLiteral("期初设置"), [this, granted](ui::Window& editor) {
                      ASSERT_TRUE(ui::Choose(&editor, QStringLiteral("组合框1"), QStringLiteral("权限仓")));
                      ASSERT_TRUE(ui::Type(&editor, QStringLiteral("编辑框新数量"), QStringLiteral("7")));
                      ASSERT_TRUE(ui::Type(&editor, QStringLiteral("编辑框成本"), QStringLiteral("3")));
                      if (!granted) ExpectRefusal();
                      ASSERT_TRUE(ui::Click(&editor, QStringLiteral("按钮确定")));
                      if (!editor.IsFinished()) editor.Destroy();
                    });
                    // The update callback does nothing, because the test judges the result by the
                    // database and no list is open to refresh.
                    EditOpeningBalance(OpeningMode::kPart, "8821", nullptr, [](const OpeningListUpdate&) {});
                  },
                  true});
  acts.push_back(
      {"货品物料 删除", "5171",
       "delete from pjsj where ID=8822; insert into pjsj (ID, BH, MC, LBBM, XS, PJFL, BZ) values (8822, "
       "'RJ22', '要删配件', '00008895#', '假', '1', '')",
       "select MC as v from pjsj where ID=8822", [this](bool granted) {
         auto* list = ShowKept(new GoodsListWindow());
         // Walks the class tree to the node whose value is 8895, the seeded class. The prepared
         // part is tied to it by '00008895#', the class id filled up to eight digits with a
         // closing mark. The class is made current first so that the grid lists the part.
         for (int position = 0; position < list->tree().ItemCount(); ++position)
           if (list->tree().Value(position).toLongLong() == 8895) list->tree().SetCurrent(position);
         list->grid().SetCurrentCell(RowWith(list->grid(), QStringLiteral("要删配件")), 1);
         if (granted) dialogs.Message(kAnswerYes);
         list->DeletePart();
       }});
  acts.push_back({"调整 a list's columns", "5223", "delete from sysinfo where BH='khsj'",
                  "select SZ as v from sysinfo where BH='khsj'",
                  [this](bool granted) {
                    SetWindowParam(kLayoutKeyParam, "khsj");
                    SetWindowParam(kLayoutModeParam, "basis");
                    auto* editor =
                        ShowKept(new LayoutEditorWindow(session_->data_service(), GetTableGateway()));
                    // The cell is clicked first so that the rename below has a column to act on.
                    ASSERT_TRUE(ui::ClickCell(*editor->Find<ui::Grid>(QStringLiteral("高级表格1")), 1, 2));
                    // The input box opens during the rename click, so its answer is scripted ahead
                    // of it. Renaming brings no refusal; that is expected at the confirming
                    // button, where the layout is stored, and hence it is scripted after the
                    // input.
                    dialogs.Input(QStringLiteral("权限列名"));
                    ASSERT_TRUE(ui::Click(editor, QStringLiteral("超级按钮_修改名称")));
                    if (!granted) ExpectRefusal();
                    ASSERT_TRUE(ui::Click(editor, QStringLiteral("超级按钮_确定")));
                  },
                  true});
  acts.push_back(
      {"维修项目 删除", "5151",
       "delete from wxxm where ID=8896; insert into wxxm (ID, BH, MC, LBBM, PPID, LBID, BZ, APP) values "
       "(8896, 'RX96', '要删故障', '1010', '', '', '', '假')",
       "select MC as v from wxxm where ID=8896", [this](bool granted) {
         auto* list = ShowKept(new RepairItemListWindow());
         // The group on the left is chosen and the search run before the row is looked up, as the
         // grid has to list the prepared item first.
         list->Find<QListWidget>(QStringLiteral("卷帘式菜单左"))->setCurrentRow(0);
         ASSERT_TRUE(ui::Click(list, QStringLiteral("按钮项目搜索")));
         auto& grid = *list->Find<ui::Grid>(QStringLiteral("高级表格2"));
         grid.SetCurrentCell(RowWith(grid, QStringLiteral("要删故障")), 1);
         if (granted) dialogs.Message(kAnswerOk);
         list->HandleToolbar(kCatalogDeleteButton);
       }});
  acts.push_back({"员工考勤表 删除 a clock record", "3111",
                  "delete from kqdk where ID=8897; insert into kqdk (ID, YGID, RQ, LX, SJ, BC) values (8897, "
                  "'8831', '2024-03-04', '上班', '08:10', '')",
                  "select count(*) as v from kqdk where ID=8897", [this](bool granted) {
                    // The window takes its clock as a function. A fixed time of 9 March 2024,
                    // 10:20, keeps the sheet independent of the day on which the test runs, and
                    // the queried day lies before it.
                    auto* sheet =
                        ShowKept(new AttendanceSheetWindow([] { return DateTime{2024, 3, 9, 10, 20, 0}; }));
                    // Both ends of the range are 4 March, the day of the prepared clock record, so
                    // the sheet covers that single day.
                    sheet->Find<ui::DateBox>(QStringLiteral("日期框1"))->setDate(QDate(2024, 3, 4));
                    sheet->Find<ui::DateBox>(QStringLiteral("日期框2"))->setDate(QDate(2024, 3, 4));
                    auto* types = sheet->Find<ui::ListView>(QStringLiteral("超级列表框1"));
                    // Every type in the list is ticked before the query, so the outcome does not
                    // depend on which ones the window ticks by itself.
                    for (int i = 0; i < types->ItemCount(); ++i) types->SetChecked(i, true);
                    sheet->OnQueryClicked();
                    auto& grid = *sheet->Find<ui::Grid>(QStringLiteral("高级表格1"));
                    // The row is found by the name of employee 8831 from the seed, to whom the
                    // prepared record belongs. Removing that record takes the count from 1 to 0.
                    grid.SetCurrentCell(RowWith(grid, QStringLiteral("权限员工")), 2);
                    if (granted) dialogs.Message(kAnswerYes);
                    sheet->OnMarkSelected(QStringLiteral("删除"));
                  }});
  return acts;
}

// Runs each act twice, refused first and granted second, preparing the rows anew each time. The
// granted run shows that the act really reaches its store, so an unchanged value in the refused
// run cannot merely come from an act that does nothing.
TEST_F(RecordRightsTest, EverySaveAndDeleteAsksItsActionsRight) {
  for (const Act& act : Acts()) {
    for (const bool granted : {false, true}) {
      SCOPED_TRACE(act.what + (granted ? " with " : " without ") + act.right);
      // The statements of prepare, one at a time.
      for (std::size_t from = 0; from < act.prepare.size();) {
        // With no further separator find returns npos, which min cuts to the text's length. For
        // "a; b", length 4, the first end is 1 and from becomes 3; the second end is 4 and from
        // becomes 6, which ends the loop. An empty prepare runs nothing. A "; " inside a quoted
        // value would be split as well, so keep it out of the statements.
        const std::size_t end = std::min(act.prepare.find("; ", from), act.prepare.size());
        // A failed statement ends the whole test, as the attempt would start from unknown rows.
        // The comparisons further down use EXPECT and let the remaining acts run.
        ASSERT_TRUE(RunSql(act.prepare.substr(from, end - from)));
        from = end + 2;
      }
      // Read after prepare and before the act, so the difference measured below is the act's own.
      const std::string before = Read(act.stored);
      GiveRights(EveryRightBut(granted ? "" : act.right));
      // Acts with a dialog of their own script the refusal themselves, after that dialog; for the
      // rest it must be waiting before the act starts.
      if (!granted && !act.expects_refusal) ExpectRefusal();
      // A fatal assertion inside the act returns from its lambda only, so the comparison, the
      // dialog check and the closing of windows below still take place.
      act.act(granted);
      if (granted) {
        // Asks for a difference, not for a particular value. An act added to the table must
        // therefore change what its stored query reads, and its prepare must not already hold the
        // new value.
        EXPECT_NE(Read(act.stored), before) << "the act stored nothing with its right";
      } else {
        EXPECT_EQ(Read(act.stored), before) << "stored without the right";
      }
      // A refusal or question that never came fails this row, not the rows after it.
      dialogs.ExpectAllAsked();
      // The next attempt rewrites the same rows, so a window that still shows the old ones must
      // not stay open.
      CloseAll();
    }
  }
}

// The account editor serves the chart of accounts and the windows that keep a branch of it: a bank
// account is added through the bank accounts window by an operator who holds that window's right and
// not the chart's, and refused to one who holds neither.
TEST_F(RecordRightsTest, ABankAccountIsAddedWithTheChartsRightOrTheBankAccountsRight) {
  // 5211 is the chart's right and 5191 the bank accounts window's. Lacking one of them still lets
  // the account be stored, in either order; lacking both is refused. Since every other right is
  // held, nothing else can explain the refusal.
  const struct {
    std::string refused;  // the rights the operator lacks
    bool stored;
  } cases[] = {{"#5211=0#", true}, {"#5191=0#", true}, {"#5211=0#5191=0#", false}};
  for (const auto& one : cases) {
    SCOPED_TRACE(one.refused);
    // Clears the account that the case before may have stored. Without this the third case would
    // read the second one's account, get 1002 and fail although it was refused.
    ASSERT_TRUE(RunSql("delete from kjkm where MC='柜台新帐户'"));
    // The lacking rights are appended to the full list as entries set to 0, in the same "#code=0#"
    // form for one right or two.
    GiveRights(std::string(kEveryRight) + one.refused);
    auto* window = ShowKept(new MoneyAccountsWindow());
    // Waits for the balances as the delete act does, so the window has finished filling before an
    // account is added.
    QDeadlineTimer guard(60000);
    while (window->BalancesFilling() && !guard.hasExpired())
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // When refused, no editor is scripted: the message has to come in place of the editor, before
    // the operator can type anything. When allowed, the handler fills in the name alone and saves.
    if (one.stored) {
      dialogs.ModalWindow(QStringLiteral("科目编辑"), [](ui::Window& editor) {
        ASSERT_TRUE(ui::Type(&editor, QStringLiteral("项目名编辑框"), QStringLiteral("柜台新帐户")));
        ASSERT_TRUE(ui::Click(&editor, QStringLiteral("保存")));
        if (!editor.IsFinished()) editor.Destroy();
      });
    } else {
      ExpectRefusal();
    }
    window->AddAccount(true);
    // Compares just the first four digits of the number. The test types no number, so the digits
    // after 1002 are the program's choice, and the prefix is enough to show that the account
    // landed in the bank branch.
    EXPECT_EQ(Read("select left(BH, 4) as v from kjkm where MC='柜台新帐户'"), one.stored ? "1002" : "<none>");
    dialogs.ExpectAllAsked();
    CloseAll();
  }
}

}  // namespace
}  // namespace vz
