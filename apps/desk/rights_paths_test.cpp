// Every door to a guarded action, offscreen against the built host and a fresh company database: an
// operator who holds every right but the one under test tries the door and is refused with the rights
// message, nothing stored or opened; the same door with the right takes the action. The doors are the
// windows' own handlers and menu items, the grid double-click a real mouse double-click.
#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>

#include <functional>
#include <string>
#include <vector>

#include "apps/desk/desk_windows.h"
#include "apps/desk/operator_rights_testing.h"
#include "client/admin/layout_editor_controller.h"
#include "client/admin/layout_editor_window.h"
#include "client/finance/income_expense_voucher_window.h"
#include "client/finance/manufacturer_settlement_window.h"
#include "client/finance/partner_statement_window.h"
#include "client/finance/receipt_payment_voucher_window.h"
#include "client/finance/receivables_payables_window.h"
#include "client/finance/repair_receipt_statement_window.h"
#include "client/finance/testing/voucher_window_test.h"
#include "client/finance/transfer_voucher_window.h"
#include "client/forms/field_panel.h"
#include "client/messaging/incoming_call_window.h"
#include "client/service/complaint_list_window.h"
#include "client/service/complaint_params.h"
#include "client/service/complaint_window.h"
#include "client/service/follow_up_list_window.h"
#include "client/service/missing_part_list_controller.h"
#include "client/service/missing_part_list_window.h"
#include "client/service/order_picker_window.h"
#include "client/service/part_line_steps.h"
#include "client/service/part_status_controller.h"
#include "client/service/part_status_window.h"
#include "client/service/repair_assistant_controller.h"
#include "client/service/repair_assistant_window.h"
#include "client/service/wechat_intake_window.h"
#include "client/service/work_order_import.h"
#include "client/shell/desk_session.h"
#include "client/shell/document_router.h"
#include "client/shell/module_registry.h"
#include "client/shell/notice_links.h"
#include "client/shell/permission.h"
#include "client/shell/picker_window.h"
#include "client/staff/staff_list_window.h"
#include "client/stock/document_query_window.h"
#include "client/stock/goods_document_controller.h"
#include "client/stock/goods_document_window.h"
#include "client/stock/stock_take_window.h"
#include "client/workorders/batch_operations_window.h"
#include "client/workorders/clipboard_capture_window.h"
#include "client/workorders/order_parts_panel.h"
#include "client/workorders/row_copy_window.h"
#include "client/workorders/service_order_list_window.h"
#include "client/workorders/work_order_window.h"
#include "common/ini_file.h"
#include "common/text.h"
#include "platform/ui/controls.h"
#include "platform/ui/grid.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/testing/ui_testing.h"
#include "platform/ui/tree_view.h"

namespace vz {
namespace {

using ui::kAnswerOk;
using ui::kAnswerYes;

using desk_testing::EveryRightBut;
using desk_testing::Q;
// The message a refused door is expected to show. Doors take it as their refusal text, and
// RefusedSince looks for it among the shown boxes. The money vouchers have refusal texts of their
// own, so RefusedSince does not recognise a refused voucher save.
constexpr std::string_view kRightsRefusal = kNoPermissionText;

// Takes the place of a goods document window. It opens nothing and writes the requested kind and
// id into the "opened document" parameter, where the doors read them back. Opening purchase 7301
// leaves "2/7301", while a new purchase has an empty id and leaves "2/". The null result means no
// window exists afterwards that would have to be closed.
ui::Window* RecordOpenedGoodsDocument(const ModuleEntry&) {
  SetWindowParam("opened document", WindowParam(kGoodsKindParam) + "/" + WindowParam(kGoodsIdParam));
  return nullptr;
}

// One door to one action.
struct Door {
  // Goes into the failure trace with the right, so a failed row of the table can be told from the
  // others. It has no effect on what is run.
  std::string path;     // what the operator does
  // The text handed to EveryRightBut for the refused round, so it has to be written in the form
  // the rights list uses: a plain item number such as 913102, or the result of KindRight for a
  // document kind.
  std::string right;    // the right it takes
  // Empty means the loop scripts no message for the refused round. Either the door is refused
  // silently, as with fills into read-only fields, or its act scripts the message itself. A
  // message that is named here must really appear, or the round fails in ExpectAllAsked.
  std::string refusal;  // what a refusal says
  // Brings the windows to where the operator stands, before each attempt.
  std::function<void()> prepare;
  // The operator's act; `granted`: the right is held, so the act's own questions come and are answered.
  std::function<void(bool granted)> act;
  // Whether the act took place (stored, deleted, opened, filled), judged against what prepare left.
  std::function<bool()> happened;
};

// Holds the seeded company, the helpers that open and fill windows, and the table of doors. The
// database is seeded once for the suite, so what one door stores or deletes is still so for the
// next. That is why doors that use up a row have one of their own: purchase 7301 is opened, 7302
// printed and 7303 deleted. The members at the end are scratch slots that each door's prepare must
// set before its act and its check read them.
class RightsPathsTest : public testing_support::VoucherWindowTest {
 protected:
  // Counts back from the local date of this machine and gives ISO text for the seed's SQL: with
  // today at 2024-03-02, DaysAgo(3) gives "2024-02-28" in that leap year. Relative dates keep the
  // seeded rows recent whenever the test is run.
  static std::string DaysAgo(int days) {
    return QDate::currentDate().addDays(-days).toString(QStringLiteral("yyyy-MM-dd")).toStdString();
  }

  static void SetUpTestSuite() {
    FinanceWindowTest::SetUpTestSuite();
    // Without a working host there is no company database to seed, so the suite's setup stops
    // here.
    if (!host_->problem().empty()) return;
    // The statements run in list order, the voucher rows first and this table's rows after them.
    // Order matters inside the list too: the update of print template 7902 needs the row that
    // TemplateRow put in just before it. New rows need ids that neither list uses yet.
    std::vector<std::string> seed = VoucherSeed();
    const std::vector<std::string> more = {
        "insert into mdxx (ID, MC) values (61, '总店')",
        "insert into ygsj (ID, BH, MC, QXZID, XS) values (7951, 'RPY', '钱师傅', '真', '假')",
        "insert into pjsj (ID, BH, MC, PJCB) values (7601, 'RP1', '压缩机', 'RPA-1')",
        // Stored repair orders to open, step through and save.
        "insert into wxsj (ID, KID, BH, NO, ZH, SH, KHXM, GDDH, HHZT, BX, RQ) values "
        "(7101, '1', 'RW7101', 7101, '0', '1', '甲客户', '13800007101', '待修', '保内', now()), "
        "(7102, '1', 'RW7102', 7102, '0', '1', '乙客户', '13800007102', '待修', '保内', now()), "
        "(7103, '1', 'RW7103', 7103, '0', '1', '丙客户', '13800007103', '待修', '保内', now())",
        // An order with part lines in the parts-status list, with its technician.
        "insert into wxsj (ID, KID, BH, NO, ZH, SH, KHXM, WXYXM, RQ) values (7110, '1', 'RW7110', 7110, '0', "
        "'1', '丁客户', '钱师傅', '" +
            DaysAgo(3) + "')",
        "insert into wxyg (DJID, YGID) values (7110, '7951')",
        "insert into wxmx (ID, DJID, GDID, KID, PJID, SL, XSL, DJ, TDWID, RQ) values "
        "(7210, 7110, 7110, '1', 7601, '1', '', '30', '1', '" +
            DaysAgo(2) + "'), (7211, 7110, 7110, '1', 7601, '1', '', '30', '1', '" + DaysAgo(2) +
            "'), (7212, 7110, 7110, '1', 7601, '1', '', '30', '1', '" + DaysAgo(2) + "')",
        // An earlier order of the same appliance, for the history list's fills.
        "insert into wxsj (ID, KID, BH, NO, KHXM, JH1, DQXH, RQ) values (7120, '2', 'RH7120', 7120, "
        "'旧客户', "
        "'SN-R7', 'OLD-R7', '2024-01-01')",
        // Goods documents of the purchase kind: to open, delete and print.
        "insert into wxsj (ID, KID, BH, NO, SH, RQ, MDID, HJJE, ZDYG) values "
        "(7301, '2', 'JH-R1', 7301, '1', now(), '61', 1, '管理员'), "
        "(7303, '2', 'JH-R3', 7303, '1', now(), '61', 1, '管理员'), "
        "(7302, '2', 'JH-R2', 7302, '1', now(), '61', 1, '管理员')",
        TemplateRow(7901, "2"),
        // A missing-part request with its line.
        "insert into wxsj (ID, KID, BH, NO, YJYGID) values (7311, '31', 'QJ-R1', 7311, '7951')",
        "insert into wxmx (ID, DJID, KID, PJID, XSL, TYSL, TYGID, RQ) values (7221, 7311, '31', 7601, '1', "
        "'0', "
        "'7951', '" +
            DaysAgo(1) + "')",
        // A knowledge-base attachment.
        "insert into pic (ID, DJID, TYPE, MC, LJ) values (7401, 7501, '4', '说明.txt', "
        "'pic\\\\zl\\\\7401.txt')",
        // A work-order print template; a caller's customer; the rework category.
        TemplateRow(7902, "1"),
        "update dylb set LBBM='110' where ID=7902",
        "insert into khsj (ID, BH, MC, LBBM, GDDH, LXDZ, XS, YE) values (7701, 'RC7701', '来电客户', '1', "
        "'13911117701', '来电路1号', '假', 0), (7702, 'RC7702', '另一客户', '1', '', '', '假', 0)",
        "insert into jcxx (LBBM, MC) values ('3020', '重复故障')",
        // The clipboard capture's mapping: the first row fills the phone.
        "insert into sysinfo (BH, MC, SZ) values ('watch_clipboard', '监视剪贴板', ',GDDH,')",
        // Two more part lines of the order with parts, for the steps refused without the parts tab.
        "insert into wxmx (ID, DJID, GDID, KID, PJID, SL, XSL, DJ, TDWID, RQ) values "
        "(7213, 7110, 7110, '1', 7601, '1', '', '30', '1', '" +
            DaysAgo(2) + "'), (7214, 7110, 7110, '1', 7601, '1', '', '30', '1', '" + DaysAgo(2) + "')",
        // A part lent to the technician, to write off.
        "insert into wxmx (ID, DJID, GDID, KID, PJID, SL, XSL, DJ, TDWID, RQ) values "
        "(7215, 7110, 7110, '1', 7601, '1', '', '30', '4', '" +
            DaysAgo(2) + "')",
        // The order list's paste bar: the pasted row's pieces are the customer's name and phone.
        "insert into sysinfo (BH, MC, SZ) values ('pastebar', '厂家系统', "
        "'{\"fgf\":\"制表符\",\"H\":{\"KHXM\":\"客户名称\",\"GDDH\":\"电话1\"}}')",
        // The manufacturer settlement kind in use.
        "update klb set XS='真' where ID=8",
        // An open stock-take with its counted line, in a warehouse of its own.
        "insert into kfsj (ID, BH, MC, SX1, SX2, XS) values (7661, 'RK61', '盘点仓R', '0', '0', '假')",
        "insert into kctz (BH, RQ, KFID, ZDYGID, SL, PJID) values ('2026-01-05 10:00:7', CURDATE(), '7661', "
        "'0', '0', '')",
        "insert into kctzmx (BH, KFID, PJID, DWID, DJ, SL, JE, ZDYGID) values ('2026', '7661', '7601', "
        "'7601', 5, 3, -2, '0')",
        // A complaint (kind 35) listed in 返修投诉处理; a stored SMS to read.
        "insert into ts (ID, KID, BH, RQ, YGID, LB, CSYY, ZDYG) values (7801, '35', 'TS7801', now(), "
        "'7951', '服务态度', '态度', '管理员')",
        "insert into dxsj (ID, HM, NR, ZT, SF) values (7811, '13800007811', '已发短信', '3', '2')",
        // A column layout of the partner list, for the layout editor's 清除.
        "insert into sysinfo (BH, MC, SZ) values ('khsj', '单位信息', '')",
    };
    seed.insert(seed.end(), more.begin(), more.end());
    SeedCompanyDatabase(seed);
  }

  // The two recording factories are registered after the desk's own windows. Doors that look at
  // "opened document" depend on the recorder being the factory in force for "单据" and "-120". The
  // parameter is emptied last, so a test does not start with a value left by the one before.
  void SetUp() override {
    VoucherWindowTest::SetUp();
    // A fatal failure in the base setup only returns from that method. Without this check the
    // registration would go on with a session that was not fully set up.
    if (HasFatalFailure()) return;
    RegisterDeskWindows();
    RegisterModuleFactory("单据", &RecordOpenedGoodsDocument, true);
    RegisterModuleFactory("-120", &RecordOpenedGoodsDocument);
    SetWindowParam("opened document", "");
  }

  // The windows go first, while the session and database of the base fixture are still there for
  // their closing code.
  void TearDown() override {
    CloseAll();
    VoucherWindowTest::TearDown();
  }

  // Puts the desk back to no windows and no open order. It runs after each round of the table as
  // well as at teardown, since a window left over from the refused round could make the granted
  // round look done, or the other way about.
  void CloseAll() {
    // The editor is looked up separately because OpenDocumentByKind and the list's menu open it
    // without adding it to windows_.
    if (ui::Window* editor = OpenWorkOrderEditor()) editor->Destroy();
    // A window may have closed or deleted itself during the act. The QPointer is then null or the
    // window reports itself finished, and destroying it again is skipped.
    for (const QPointer<ui::Window>& window : windows_)
      if (window && !window->IsFinished()) window->Destroy();
    windows_.clear();
    // Qt carries out deleteLater only when control returns to the event loop, which does not
    // happen between two rounds of the table. Sending the deferred deletes by hand makes the
    // windows really go before the next prepare.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The order's id and the rest of its state live in this global, not in the window. Resetting
    // it keeps the next editor from starting with the previous order's id.
    WorkOrderGlobals() = WorkOrderState();
    SetWindowParam("opened document", "");
  }

  // Runs `step` with every right (the administrator's), then gives the operator his rights back.
  void AsAdministrator(const std::function<void()>& step) {
    // A copy of the whole row, not a reference, so it still holds the operator's own id after the
    // next line changes the session's row. An ASSERT that fails inside step leaves just the step,
    // so the row is still put back.
    const Row operator_row = session_->current_staff;
    session_->current_staff.SetID(1);
    step();
    session_->current_staff = operator_row;
  }

  // Null when no editor is open or when the open window is of another class.
  WorkOrderWindow* Editor() { return dynamic_cast<WorkOrderWindow*>(OpenWorkOrderEditor()); }
  // Keeps a closed editor apart from a new order. A new, unsaved order has the empty id, and the
  // doors for 新增 test for exactly that. A refusal that leaves no editor gives "<closed>", which is
  // not empty and so does not count as a new order.
  std::string EditorOrder() { return Editor() ? WorkOrderGlobals().id : std::string("<closed>"); }
  // Needs an open editor, since it goes through Editor() without a check. Prepare steps assert the
  // editor before a door's check comes here.
  std::string HeadValue(const char* key) {
    FieldPanel& head = Editor()->HeadPanel();
    return head.GetFieldValue(head.FindField(key));
  }
  void OpenOrder(const std::string& id) {
    // Opened as administrator because the loop has already taken the right under test away. The
    // doors for 上一条 and 下一条 withhold 913102, the very right that opening order 7102 would need,
    // and would otherwise fail in prepare instead of at the button.
    AsAdministrator([&] { OpenDocumentByKind("1", id, 0); });
    // The assertion ends only this helper. The loop's HasFatalFailure check after prepare is what
    // keeps the act from running without an editor.
    ASSERT_NE(Editor(), nullptr);
  }
  std::string Count(const std::string& from_where) {
    // The argument is the table with its where clause, and the result is text. Callers therefore
    // compare with "0" or "1", or with a count they kept in before_, and do no arithmetic on it.
    return Value("select count(*) as v from " + from_where);
  }

  // The row of the grid whose column holds the text.
  static int RowWith(ui::Grid& grid, int column, const QString& text) {
    // Row 0 holds the captions and is passed over. The text must match the whole cell, and the
    // first matching row is taken.
    for (int row = 1; row < grid.RowCount(); ++row)
      if (grid.Text(row, column) == text) return row;
    // The failure is recorded without stopping, and the -1 goes on to the caller's SetCurrentCell.
    // When a door fails for want of a selected row, this message is the one to read first.
    ADD_FAILURE() << "no row with " << text.toStdString();
    return -1;
  }

  // What the operator types into a new order's required head fields, where he can type.
  void TypeRequiredHead(WorkOrderWindow& editor) {
    // Stands for an operator at the keyboard, so it respects what he could not do: a head field
    // that is missing or read-only is left as it is. Without the intake right it thus adds nothing
    // to the locked fields, and the doors about fills can tell what the program itself wrote.
    FieldPanel& head = editor.HeadPanel();
    const std::string warehouse = Value("select ID as v from kfsj order by ID limit 0,1");
    const std::string warehouse_name = Value("select MC as v from kfsj where ID='" + warehouse + "'");
    auto* combo = editor.Find<QComboBox>(QStringLiteral("库房组合框"));
    // The combo is reduced to one entry with the warehouse's name as its text and its id as data,
    // so that index 0 is known to be the lowest-numbered warehouse. The KFID head field gets the
    // same pair below.
    combo->clear();
    combo->addItem(Q(warehouse_name), Q(warehouse));
    combo->setCurrentIndex(0);
    if (const int field = head.FindField("KFID"); field > 0 && head.GetFieldReadOnly(field) == 0) {
      head.SetFieldRecord(field, warehouse_name, warehouse);
    }
    // Filled only when still empty. A customer brought in by a call or copied from a source order
    // must stay, because the doors look for 来电客户 or 甲客户 in this field and in the stored row.
    if (const int field = head.FindField("DWID");
        field > 0 && head.GetFieldReadOnly(field) == 0 && head.GetFieldValue(field).empty()) {
      head.SetFieldRecord(field, "另一客户", "7702");
    }
    if (const int field = head.FindField("BX");
        field > 0 && head.GetFieldReadOnly(field) == 0 && head.GetFieldValue(field).empty())
      head.SetFieldValue(field, "保外");
  }
  // Whether a print preview came up since `from` boxes had been shown.
  bool PreviewShownSince(std::size_t from) {
    // Looks at the boxes from index `from` on. If three boxes had been shown before the act,
    // `from` is 3 and the first new box has index 3, so previews of earlier doors do not count.
    const auto& shown = dialogs.ShownBoxes();
    for (std::size_t i = from; i < shown.size(); ++i)
      if (shown[i].kind == ui::DialogKind::PrintPreview) return true;
    return false;
  }
  static void SetPrintSave(bool on) {
    // The habit is kept in an ini file, which outlives the window and the round. A door that
    // switches it on must switch it off again after its print, or the next print door would also
    // save.
    ASSERT_TRUE(IniFile(Session().sys_ini_path().string()).Write("打印自动保存", "01", on ? "真" : ""));
  }

  template <typename W>
  W* Keep(W* window) {
    return ShowKept(window);
  }

  // A new purchase of the part RP1 in the first warehouse, typed and not saved.
  GoodsDocumentWindow* NewPurchase() {
    // Kind and id are set before the window is constructed. The empty id is what makes it a new
    // document. With an id left from an earlier door the window would be asked for that stored
    // one.
    SetWindowParam(kGoodsKindParam, "2");
    SetWindowParam(kGoodsIdParam, "");
    auto* window = Keep(new GoodsDocumentWindow());
    FieldPanel& head = window->HeadPanel();
    const std::string warehouse = Value("select ID as v from kfsj order by ID limit 0,1");
    if (const int field = head.FindField("KFID"); field > 0) {
      head.SetFieldRecord(field, Value("select MC as v from kfsj where ID='" + warehouse + "'"), warehouse);
    }
    if (const int field = head.FindField("DWID"); field > 0) {
      head.SetFieldRecord(field, "另一客户", "7702");
    }
    if (const int field = head.FindField("YGID"); field > 0) {
      head.SetFieldRecord(field, "周会计", "8201");
    }
    ui::Grid& lines = *window->Find<ui::Grid>(QStringLiteral("高级表格配件"));
    // Finds a column by its caption in row 0, so a changed column layout does not send the edits
    // to another cell. A missing caption is reported as a failure, and column 0 is returned so
    // that the helper can run to its end.
    const auto column = [&lines](const char* caption) {
      for (int c = 0; c < lines.ColumnCount(); ++c)
        if (lines.Text(0, c) == QString::fromUtf8(caption)) return c;
      ADD_FAILURE() << "no column " << caption;
      return 0;
    };
    // The typed RP1 is the BH of seeded part 7601. Quantity 1 and price 5 complete the line, so
    // that a save is stopped by a missing right and not by a missing entry.
    EXPECT_TRUE(ui::EditCell(lines, 1, column("编号"), QStringLiteral("RP1")));
    EXPECT_TRUE(ui::EditCell(lines, 1, column("数量"), QStringLiteral("1")));
    EXPECT_TRUE(ui::EditCell(lines, 1, column("单价"), QStringLiteral("5")));
    return window;
  }
  // An unchecked cast. It holds while window_ was set by a prepare that made a goods document
  // window, and so must be used only in the acts and checks of those doors.
  GoodsDocumentWindow* Goods() { return static_cast<GoodsDocumentWindow*>(window_.data()); }

  // A new settlement of a maker of its own with one finished order picked, ready to save.
  ManufacturerSettlementWindow* NewSettlement() {
    // The counter gives each call a maker of its own. Prepare runs twice for a door, and a saved
    // settlement may have used up the order of the first maker.
    const std::string maker = "结算厂家" + std::to_string(doors_made_++);
    EXPECT_TRUE(RunSql("insert into khsj (BH, MC, XS, LBBM, YE, CJBZ) values ('" + maker + "', '" + maker +
                       "', '假', '', 0, '真')"));
    // Takes the row just inserted to be the one with the highest id. This works as long as ids
    // grow and nothing else inserts into the table between the two statements. The order's id
    // below is found in the same way.
    const std::string maker_id = Value("select max(ID) as v from khsj");
    EXPECT_TRUE(RunSql(
        "insert into wxsj (KID, BH, JSDWID, KHXM, JCF, JCFJSLX, SH, HHZT, BX, WGRQ) values ('1', 'JS-" +
        maker + "', '" + maker_id + "', '结算客户', 10, '真', '1', '已完工', '保内', now())"));
    const std::string order = Value("select max(ID) as v from wxsj");
    SetWindowParam(kSettlementKindParam, "8");
    SetWindowParam(kSettlementIdParam, "");
    auto* window = Keep(new ManufacturerSettlementWindow());
    // The answer to the picker is queued before the click, because the click runs the modal window
    // and does not return until it closes. The script finds the maker by his id in the last
    // column, since the list also holds the partners of the other doors.
    dialogs.ModalWindow(QStringLiteral("请选择"), [maker_id](ui::Window& picker) {
      ui::Grid& list = *picker.Find<ui::Grid>(QStringLiteral("高级表格1"));
      for (int r = 1; r < list.RowCount(); ++r)
        if (list.Text(r, list.ColumnCount() - 1) == Q(maker_id)) list.SetCurrentCell(r, 1);
      static_cast<PickerWindow&>(picker).OnChoose();
    });
    EXPECT_TRUE(ui::Click(window, QStringLiteral("客户选择超级按钮")));
    // The search has to run first, as it fills the grid the loop then goes through. The order is
    // ticked in column 0 and matched by the id in the last column. Pick then hands the ticked rows
    // to the settlement.
    dialogs.ModalWindow(QStringLiteral("维修安装工单选择"), [order](ui::Window& picker) {
      static_cast<OrderPickerWindow&>(picker).Search();
      ui::Grid& list = *picker.Find<ui::Grid>(QStringLiteral("高级表格1"));
      for (int r = 1; r < list.RowCount(); ++r)
        if (list.Text(r, list.ColumnCount() - 1) == Q(order)) list.SetChecked(r, 0, true);
      static_cast<OrderPickerWindow&>(picker).Pick();
    });
    // The double-click on the first line opens the order picker scripted just above, so it must
    // come after that script and after the maker has been chosen.
    EXPECT_TRUE(ui::DoubleClickCell(*window->Find<ui::Grid>(QStringLiteral("高级表格1")), 1, 1));
    EXPECT_TRUE(ui::Choose(window, QStringLiteral("工单状态组合框"), QStringLiteral("已交付")));
    EXPECT_TRUE(ui::Type(window, QStringLiteral("本次结算编辑框"), QStringLiteral("0")));
    return window;
  }
  // An unchecked cast, like Goods(): right only after a prepare that put a settlement window into
  // window_.
  ManufacturerSettlementWindow* Settlement() {
    return static_cast<ManufacturerSettlementWindow*>(window_.data());
  }

  // Whether the rights message was shown since `from` boxes had been shown.
  bool RefusedSince(std::size_t from) {
    // The box's whole text must equal the rights message. Doors whose act ends in a prompt and not
    // in a stored row use the absence of this message as their sign that the action was allowed.
    const auto& shown = dialogs.ShownBoxes();
    for (std::size_t i = from; i < shown.size(); ++i)
      if (shown[i].text == Q(kRightsRefusal)) return true;
    return false;
  }
  // Tells that a dialog of the given kind came up, whatever the answer to it was. A save-file
  // dialog that was cancelled still counts, which lets the export doors stop before a file is
  // written.
  bool ShownSince(std::size_t from, ui::DialogKind kind) {
    const auto& shown = dialogs.ShownBoxes();
    for (std::size_t i = from; i < shown.size(); ++i)
      if (shown[i].kind == kind) return true;
    return false;
  }

  // Builds the table without running any of it. The closures act later, in the order the doors are
  // added, on one shared database. A new door should therefore not rely on a row that an earlier
  // one deletes, nor compare with a fixed count where earlier doors may have added rows.
  std::vector<Door> Doors();

  // Becomes null by itself when the window is deleted, so a check after a save that closes the
  // window can test it first.
  QPointer<ui::Window> window_;
  // One text slot with several uses: a row count, the number of boxes shown so far, a stored
  // setting, or a word such as "asked" that a modal script leaves behind. A door that uses words
  // must clear it in prepare, because the previous door's value is still there.
  std::string before_;
  // A second slot for doors that need before_ for something else, such as the save's result text
  // or the word "shown".
  std::string stored_before_;
  // Numbers the partners made by prepare steps. It only goes up within a test, so a name such as
  // 收款户0 is not used twice.
  int doors_made_ = 0;
};

std::vector<Door> RightsPathsTest::Doors() {
  const std::string no_right(kRightsRefusal);
  std::vector<Door> doors;

  // Documents opened from a report's drill-down: the kind's own right.
  doors.push_back({"单据查询 double-click opens a purchase", KindRight("2"), no_right,
                   [this] {
                     // The row is found by the document number JH-R1 in column 2. It belongs to
                     // seeded purchase 7301, so the recorder must afterwards hold "2/7301".
                     auto* query = Keep(new DocumentQueryWindow());
                     window_ = query;
                     ui::Grid& grid = *query->Find<ui::Grid>(QStringLiteral("高级表格1"));
                     grid.SetCurrentCell(RowWith(grid, 2, QStringLiteral("JH-R1")), 1);
                   },
                   [this](bool) { static_cast<DocumentQueryWindow*>(window_.data())->OpenDocument(); },
                   [] { return WindowParam("opened document") == "2/7301"; }});
  // A work order opened from the parts-status list: the right to edit orders.
  doors.push_back({"配件状态 opens the line's order", "913102", no_right,
                   [this] {
                     auto* parts = Keep(new PartStatusWindow());
                     window_ = parts;
                     ui::Grid& grid = *parts->Find<ui::Grid>(QStringLiteral("高级表格1"));
                     grid.SetCurrentCell(RowWith(grid, kPartIdColumn, QStringLiteral("7210")), 3);
                   },
                   [this](bool) { static_cast<PartStatusWindow*>(window_.data())->OpenOrder(); },
                   [this] { return EditorOrder() == "7110"; }});
  // The missing-part list opens its request through the router: the request kind's own right.
  doors.push_back({"缺件申请 opens the request", KindRight("31"), no_right,
                   [this] {
                     auto* list = Keep(new MissingPartListWindow());
                     window_ = list;
                     ui::Grid& grid = *list->Find<ui::Grid>(QStringLiteral("高级表格1"));
                     grid.SetCurrentCell(RowWith(grid, kMissingPartIdColumn, QStringLiteral("7221")), 4);
                   },
                   [this](bool) { static_cast<MissingPartListWindow*>(window_.data())->OpenRequest(); },
                   [] { return WindowParam("opened document") == "31/7311"; }});

  // The work-order list: right-click 新增 and 编辑, and a double-click on a row.
  const auto open_list = [this] {
    // Opened through its menu entry and not by a constructor, so the window has to be added to
    // windows_ here for CloseAll to find it.
    auto* list = dynamic_cast<ServiceOrderListWindow*>(OpenEntry(*FindModule("2111")));
    ASSERT_NE(list, nullptr);
    windows_.emplace_back(list);
    window_ = list;
    ui::Grid& grid = *list->Find<ui::Grid>(QStringLiteral("高级表格1"));
    // The list is not searched. One row is written by hand below the captions, with the order's
    // number in column 1 and its id in the last column, where the list's handlers look for the
    // order to open.
    grid.SetRowCount(2);
    grid.SetText(1, 1, QStringLiteral("RW7101"));
    grid.SetText(1, grid.ColumnCount() - 1, QStringLiteral("7101"));
    grid.SetCurrentCell(1, 1);
  };
  const auto list_item = [this](const char* caption) {
    // Compares the exact caption among the menu's direct items. Items inside a submenu are not
    // looked at, so a caption moved into one would be reported as missing.
    for (QAction* action : window_->Find<QMenu>(QStringLiteral("右键"))->actions())
      if (action->text() == QString::fromUtf8(caption)) return action;
    ADD_FAILURE() << "no menu item " << caption;
    return static_cast<QAction*>(nullptr);
  };
  doors.push_back({"工单列表 right-click 新增", "913101", no_right, open_list,
                   [list_item](bool) { list_item("新增")->trigger(); },
                   [this] { return EditorOrder().empty(); }});
  doors.push_back({"工单列表 right-click 编辑", "913102", no_right, open_list,
                   [list_item](bool) { list_item("编辑")->trigger(); },
                   [this] { return EditorOrder() == "7101"; }});
  doors.push_back({"工单列表 double-click on a row", "913102", no_right, open_list,
                   [this](bool) {
                     ASSERT_TRUE(
                         ui::DoubleClickCell(*window_->Find<ui::Grid>(QStringLiteral("高级表格1")), 1, 1));
                   },
                   [this] { return EditorOrder() == "7101"; }});

  // The work-order editor's own buttons.
  doors.push_back({"工单 toolbar 新增", "913101", no_right, [this] { OpenOrder("7101"); },
                   [this](bool) { Editor()->OnToolbarClicked("xz"); },
                   [this] { return EditorOrder().empty(); }});
  // Order 7102 is used because 7101 and 7103 lie on either side of it, so both directions have
  // somewhere to go. The check asks only whether the editor left 7102, not which order it reached.
  doors.push_back({"工单 toolbar 上一条", "913102", no_right, [this] { OpenOrder("7102"); },
                   [this](bool) { Editor()->OnToolbarClicked("pre"); },
                   [this] { return EditorOrder() != "7102"; }});
  doors.push_back({"工单 toolbar 下一条", "913102", no_right, [this] { OpenOrder("7102"); },
                   [this](bool) { Editor()->OnToolbarClicked("next"); },
                   [this] { return EditorOrder() != "7102"; }});
  // Order 7101 is already stored, so the sign of success is the step after the save: an editor
  // that shows a new order with an empty id. Refused, the editor still shows 7101.
  doors.push_back(
      {"工单 直接保存并新建", "913101", no_right, [this] { OpenOrder("7101"); },
       [this](bool) {
         ASSERT_TRUE(ui::TriggerMenuItem(Editor(), QStringLiteral("保存"), QStringLiteral("直接保存并新建")));
       },
       [this] { return EditorOrder().empty(); }});
  doors.push_back(
      {"工单 保存并复制并增", "913101", no_right, [this] { OpenOrder("7101"); },
       [this](bool) {
         ASSERT_TRUE(ui::TriggerMenuItem(Editor(), QStringLiteral("保存"), QStringLiteral("保存并复制并增")));
       },
       [this] { return EditorOrder().empty(); }});

  // The rework record's new order: the right to add orders, before the editor opens.
  doors.push_back(
      {"返修 starts its rework order", "913101", no_right,
       [this] {
         // Cleared because the word "opened" may be left from the other round.
         before_.clear();
         SetWindowParam(kComplaintKindParam, "36");
         SetWindowParam(kComplaintIdParam, "");
         SetWindowParam(kComplaintOrderParam, "7101");
         window_ = Keep(new ComplaintWindow());
         EXPECT_TRUE(ui::Choose(window_, QStringLiteral("经手人组合框"), QStringLiteral("周会计")));
         EXPECT_TRUE(ui::Choose(window_, QStringLiteral("返修类别组合框"), QStringLiteral("重复故障")));
       },
       [this](bool granted) {
         // The editor is closed unsaved as soon as it opens, and the message that the new order
         // was not saved is answered with No. The door is about reaching the editor, so the check
         // also wants no rework record stored for order 7101.
         if (granted) {
           dialogs.ModalWindow(QStringLiteral("维修安装工单"), [this](ui::Window& opened) {
             before_ = "opened";
             opened.Destroy();
           });
           dialogs.Message(ui::kAnswerNo, QStringLiteral("返修新工单未保存"));
         }
         static_cast<ComplaintWindow*>(window_.data())->Save();
       },
       [this] { return before_ == "opened" && Count("ts where WXID='7101'") == "0"; }});

  // The work-order editor's own print: the toolbar, the template list and print-with-save.
  const auto print_door = [this](const char* path, const std::function<void()>& print, bool with_save) {
    // Shared by the three ways to print from the editor. With with_save set, the door first types
    // a remark and switches the save habit on, so that it can also check that a refused print has
    // not stored the change.
    return Door{path,
                KindRight("1", KindAction::kPrint),
                std::string(kRightsRefusal),
                [this, with_save] {
                  OpenOrder("7103");
                  // The count is taken after the editor is open, so that boxes shown while opening
                  // it are not taken for the print's preview. It is kept as text and turned back
                  // with stoul in the check.
                  before_ = std::to_string(dialogs.ShownBoxes().size());
                  if (!with_save) return;
                  TypeRequiredHead(*Editor());
                  Editor()
                      ->Find<QPlainTextEdit>(QStringLiteral("编辑框备注"))
                      ->setPlainText(QStringLiteral("打印前存"));
                  // Switched on last in prepare and off right after the print, so that this door
                  // alone prints with the habit.
                  SetPrintSave(true);
                },
                [this, print, with_save](bool granted) {
                  // The preview is scripted only when it is due. In the refused round an
                  // unexpected preview then has no answer waiting for it, and a preview scripted
                  // in vain would fail in ExpectAllAsked.
                  if (granted) dialogs.Preview(false);
                  print();
                  if (with_save) SetPrintSave(false);
                },
                [this, with_save] {
                  const bool printed = PreviewShownSince(std::stoul(before_));
                  // The remark must be in the stored order exactly when the preview came up. A
                  // print refused after the save had already gone through would be caught here,
                  // even though no preview was shown.
                  if (with_save)
                    EXPECT_EQ(Count("wxsj where ID=7103 and BZ like '%打印前存%'") == "1", printed);
                  return printed;
                }};
  };
  doors.push_back(print_door(
      "工单 toolbar 打印", [this] { Editor()->OnToolbarClicked("print"); }, false));
  doors.push_back(print_door(
      "工单 打印 list's template", [this] { Editor()->OnBalloonLinkClicked("7902"); }, false));
  doors.push_back(print_door(
      "工单 打印 with its save", [this] { Editor()->OnToolbarClicked("print"); }, true));

  // A new goods document takes the kind's right to add one, from the router and from the editor's menu.
  doors.push_back({"a new 进货单 through the router", KindRight("2", KindAction::kNew), no_right, [] {},
                   [](bool) { OpenDocumentByKind("2", "", 0); },
                   [] { return WindowParam("opened document") == "2/"; }});
  // The three menu items open new documents of different kinds, each asked for its own kind's
  // right. For 借件单 the withheld right is that of kind 15, and success is the recorder holding
  // "15/", with nothing after the slash because the document is new.
  for (const auto& [caption, kind] :
       {std::pair<const char*, const char*>{"借件单", "15"}, {"还件单", "16"}, {"缺件申请单", "31"}}) {
    doors.push_back({std::string("工单 配件右键 ") + caption, KindRight(kind, KindAction::kNew), no_right,
                     [this] { OpenOrder("7101"); },
                     [this, caption = QString::fromUtf8(caption)](bool) {
                       // Triggers the item through the menu, so the path from caption to kind is
                       // tested as well. If no item has this caption, nothing is triggered and the
                       // granted round fails its check.
                       for (QAction* action : Editor()->Find<QMenu>(QStringLiteral("配件右键"))->actions())
                         if (action->text() == caption) action->trigger();
                     },
                     [kind = std::string(kind)] { return WindowParam("opened document") == kind + "/"; }});
  }

  // Money vouchers: a save posts, so it takes the kind's edit and audit rights.
  struct VoucherDoor {
    const char* name;
    const char* kind;
    // Makes a new voucher and types it complete. It runs in prepare, once for each round, so the
    // refused and the granted save both start from an unsaved voucher.
    std::function<ui::Window*()> fill;
    // The object name of the toolbar and, below it, the number of its save button as PressNav
    // takes them. The number differs between the windows: 2 for the receipt and the transfer, 3
    // for the expense voucher.
    const char* toolbar;
    int button;
  };
  const VoucherDoor vouchers[] = {
      {"收款单", "4",
       [this]() -> ui::Window* {
         SetWindowParam(kReceiptPaymentKindParam, "4");
         SetWindowParam(kReceiptPaymentIdParam, "");
         // A partner made for this round starts without vouchers from earlier doors, which could
         // change what the window shows or asks for.
         const std::string partner = "收款户" + std::to_string(doors_made_++);
         MakePartner(partner);
         auto* window = Keep(new ReceiptPaymentVoucherWindow());
         EXPECT_TRUE(ui::Choose(window, QStringLiteral("组合框_往来单位_收付"), Q(partner)));
         EXPECT_TRUE(ui::Choose(window, QStringLiteral("经手人组合框"), QStringLiteral("周会计")));
         EXPECT_TRUE(ui::Choose(window, QStringLiteral("帐户组合框"), QStringLiteral("维修现金")));
         EXPECT_TRUE(ui::Type(window, QStringLiteral("收款金额编辑框"), QStringLiteral("40")));
         return window;
       },
       "工具条_收付1", 2},
      {"支出单", "21",
       [this]() -> ui::Window* {
         SetWindowParam(kVoucherKindParam, "21");
         SetWindowParam(kVoucherIdParam, "");
         const std::string partner = "支出户" + std::to_string(doors_made_++);
         MakePartner(partner);
         auto* window = Keep(new IncomeExpenseVoucherWindow());
         EXPECT_TRUE(ui::Choose(window, QStringLiteral("往来单位组合框"), Q(partner)));
         EXPECT_TRUE(ui::Choose(window, QStringLiteral("经手人组合框"), QStringLiteral("周会计")));
         EXPECT_TRUE(ui::Choose(window, QStringLiteral("帐户组合框"), QStringLiteral("维修现金")));
         // The amount of the line and the settled amount typed below are both 120, so the save is
         // not held up by a difference between them.
         PutLine(*window, 1, "8301", "120");
         EXPECT_TRUE(ui::Type(window, QStringLiteral("本次结算编辑框"), QStringLiteral("120")));
         return window;
       },
       "工具条_收支1", 3},
      {"转账", "38",
       [this]() -> ui::Window* {
         SetWindowParam(kTransferKindParam, "38");
         SetWindowParam(kTransferIdParam, "");
         auto* window = Keep(new TransferVoucherWindow());
         EXPECT_TRUE(ui::Choose(window, QStringLiteral("经手人组合框"), QStringLiteral("周会计")));
         EXPECT_TRUE(ui::Choose(window, QStringLiteral("帐户组合框"), QStringLiteral("工商银行")));
         PutLine(*window, 1, "284", "100");
         return window;
       },
       "工具条_转账1", 2},
  };
  for (const VoucherDoor& voucher : vouchers) {
    // The loop copies what the closures need: the kind, the fill function and the toolbar's name.
    // The voucher table is a local of this method and is gone by the time the doors are run.
    const std::string kind = voucher.kind;
    const auto prepare = [this, fill = voucher.fill, kind] {
      // The count is taken before the voucher is filled and compared after the save. Earlier doors
      // may have stored vouchers of this kind, so the check asks for a change and not for a
      // certain number.
      before_ = Count("wxsj where KID='" + kind + "'");
      window_ = fill();
    };
    const auto act = [this, toolbar = std::string(voucher.toolbar), button = voucher.button](bool) {
      PressNav(*window_, toolbar.c_str(), button);
    };
    const auto happened = [this, kind] { return Count("wxsj where KID='" + kind + "'") != before_; };
    // Two doors share one save. The first lacks the right to edit, the second the right to audit,
    // and each expects its own message. The count must stay the same in both refused rounds, so a
    // save that may not be posted must not leave an unposted voucher behind either.
    doors.push_back({std::string(voucher.name) + " saved", KindRight(kind, KindAction::kEdit),
                     std::string(kVoucherNoEditRightText), prepare, act, happened});
    doors.push_back({std::string(voucher.name) + " saved and posted", KindRight(kind, KindAction::kAudit),
                     std::string(kVoucherNoUnauditRightText), prepare, act, happened});
  }

  // Goods documents: printing takes the kind's print right; 单据查询's 删除 the kind's delete right.
  doors.push_back({"进货单 printed", KindRight("2", KindAction::kPrint), no_right,
                   [this] {
                     SetWindowParam(kGoodsKindParam, "2");
                     SetWindowParam(kGoodsIdParam, "7302");
                     window_ = Keep(new GoodsDocumentWindow());
                     before_ = std::to_string(dialogs.ShownBoxes().size());
                   },
                   [this](bool granted) {
                     if (granted) dialogs.Preview(false);
                     static_cast<GoodsDocumentWindow*>(window_.data())->PrintDocument("7901");
                   },
                   [this] { return PreviewShownSince(std::stoul(before_)); }});
  doors.push_back({"单据查询 删除 a purchase", KindRight("2", KindAction::kDelete), no_right,
                   [this] {
                     // Uses JH-R3, document 7303, which no other door needs, because the granted
                     // round really deletes it.
                     auto* query = Keep(new DocumentQueryWindow());
                     window_ = query;
                     ui::Grid& grid = *query->Find<ui::Grid>(QStringLiteral("高级表格1"));
                     grid.SetCurrentCell(RowWith(grid, 2, QStringLiteral("JH-R3")), 1);
                   },
                   [this](bool granted) {
                     // Two boxes follow in this order with the right: the question, answered with
                     // Yes, and then the notice that the row is gone. Without the right neither
                     // may appear, only the refusal the loop has scripted.
                     if (granted) {
                       dialogs.Message(kAnswerYes, QStringLiteral("此操作将在信息库中删除一条记录"))
                           .Message(kAnswerOk, QStringLiteral("数据已删除！"));
                     }
                     static_cast<DocumentQueryWindow*>(window_.data())->DeleteDocument();
                   },
                   [this] { return Count("wxsj where ID=7303") == "0"; }});

  // The parts-status steps that change an order's part lines: the right to edit orders.
  doors.push_back({"配件状态 删除 a part line", "913102", no_right, [] {},
                   [this](bool granted) {
                     if (granted) {
                       dialogs.Message(kAnswerYes, QStringLiteral("您确定要删除选择的信息吗？"))
                           .Message(kAnswerOk, QStringLiteral("删除成功！"));
                     }
                     (void)RunPartLineStep("删除", 7110, "7211", nullptr);
                   },
                   [this] { return Count("wxmx where ID=7211") == "0"; }});
  doors.push_back({"配件状态 出库 a part line", "913102", no_right, [this] { before_.clear(); },
                   [this](bool granted) {
                     if (granted) {
                       dialogs.ModalWindow(QStringLiteral("货品物料过程确义"), [this](ui::Window& window) {
                         before_ = "asked";
                         ASSERT_TRUE(ui::Click(&window, QStringLiteral("按钮取消")));
                       });
                     }
                     (void)RunPartLineStep("出库", 7110, "7212", nullptr);
                   },
                   [this] { return before_ == "asked"; }});

  // The knowledge base's attachment link: deleting a stored picture.
  doors.push_back(
      {"维修资料 attachment 删除", "21027", no_right, [this] { window_ = Keep(new RepairAssistantWindow()); },
       [this](bool granted) {
         // The link text del_7401 carries the id of the seeded attachment, and the check looks for
         // that row in pic.
         if (granted) dialogs.Message(kAnswerYes, Q(kRepairDeleteAttachmentQuestionText));
         static_cast<RepairAssistantWindow*>(window_.data())->OnAttachmentLink(QStringLiteral("del_7401"));
       },
       [this] { return Count("pic where ID=7401") == "0"; }});

  // Fills the program makes respect the head's read-only state: without the intake right they write
  // nothing; there is no message, as typing into a read-only field gives none.
  doors.push_back(
      {"工单 录制 fills the phone", "2109", "",
       [this] {
         // Opened under the operator's rights and not through OpenOrder's administrator detour.
         // The head must come up with the read-only state his rights give it, since that state is
         // what these doors test.
         OpenDocumentByKind("1", "", 0);
         ASSERT_NE(Editor(), nullptr);
       },
       [this](bool) {
         ClipboardCaptureWindow* capture = OpenClipboardCaptureWindow(*Editor());
         windows_.emplace_back(capture);
         // Column 1 of row 1 is typed as if the clipboard had delivered it. The seeded
         // watch_clipboard setting maps the first row to GDDH, so confirming must put 13977770000
         // into the phone field if that field may be written.
         capture->Find<ui::Grid>(QStringLiteral("高级表格1"))->SetText(1, 1, QStringLiteral("13977770000"));
         capture->OnConfirm();
       },
       [this] { return HeadValue("GDDH") == "13977770000"; }});
  doors.push_back({"工单 history 填写客户信息", "2109", "",
                   [this] {
                     OpenDocumentByKind("1", "", 0);
                     ASSERT_NE(Editor(), nullptr);
                     // The search for SN-R7 finds the one seeded earlier order, 7120. The asserted
                     // count of 1 makes sure that the entry selected next is that order, because
                     // the link acts on the current entry.
                     Editor()->SearchOrderHistory(1, "JH1", "SN-R7");
                     auto& list = *Editor()->Find<ui::ListView>(QStringLiteral("超级列表框1"));
                     ASSERT_EQ(list.ItemCount(), 1);
                     list.SetCurrent(0);
                   },
                   [this](bool) { Editor()->OnBalloonLinkClicked("填写客户信息"); },
                   [this] { return HeadValue("DWID") == "旧客户"; }});
  doors.push_back({"工单 history 填写接机信息", "2109", "",
                   [this] {
                     OpenDocumentByKind("1", "", 0);
                     ASSERT_NE(Editor(), nullptr);
                     // The same history entry as in the door before, now for its appliance fields.
                     // The new order starts without a serial number, so SN-R7 in JH1 can only have
                     // come from the fill.
                     Editor()->SearchOrderHistory(1, "JH1", "SN-R7");
                     auto& list = *Editor()->Find<ui::ListView>(QStringLiteral("超级列表框1"));
                     ASSERT_EQ(list.ItemCount(), 1);
                     list.SetCurrent(0);
                   },
                   [this](bool) { Editor()->OnBalloonLinkClicked("填写接机信息"); },
                   [this] { return HeadValue("JH1") == "SN-R7"; }});
  // The fills a new order opens with: a caller's customer, a rework's copy of its source order. The
  // operator types what he can and saves; what he could not type is neither shown nor stored.
  // A caller known as a customer fills the customer's fields; an unknown caller only his number.
  for (const auto& [path, intake] :
       {std::pair<const char*, const char*>{"来电 opens a new order with the caller's customer",
                                            "来电wxsj_7701"},
        {"来电 opens a new order with an unknown caller's number", "来电wxsj_-13911117702"}}) {
    // The two intake texts differ after the underscore: 7701 is a customer's id, while a minus
    // sign introduces the bare number of an unknown caller. One door body serves both, which is
    // why its checks accept either phone number.
    doors.push_back({path, "2109", "",
                     [this] {
                       // Covers the customer's name and both numbers. The two doors and their
                       // rounds store into the same table, so only a rise above this count belongs
                       // to the current attempt.
                       stored_before_ =
                           Count("wxsj where KHXM='来电客户' or GDDH in ('13911117701', '13911117702')");
                     },
                     [this, intake = std::string(intake)](bool) {
                       // The intake has to be in the parameter before the editor opens, since the
                       // new order is filled from it while opening.
                       SetWindowParam(kWorkOrderIntakeParam, intake);
                       OpenDocumentByKind("1", "", 0);
                       ASSERT_NE(Editor(), nullptr);
                       TypeRequiredHead(*Editor());
                       // SaveOrder gives back an empty text when the order was stored and the
                       // reason otherwise. The text is kept so that a failed comparison in the
                       // check can print why the save did not go through.
                       before_ = Editor()->SaveOrder();
                     },
                     [this] {
                       // Shown means either field on the panel or the phone in the row behind it.
                       // The row is looked at too, because a number could be held there for the
                       // save while the read-only field stays blank. The prefix 1391111770 fits
                       // both callers, whose numbers end in 1 and 2.
                       const bool shown = HeadValue("DWID") == "来电客户" ||
                                          HeadValue("GDDH").starts_with("1391111770") ||
                                          Editor()->HeadRow().Get("GDDH").starts_with("1391111770");
                       const bool stored = Count(
                                               "wxsj where KHXM='来电客户' or GDDH in ('13911117701', "
                                               "'13911117702')") != stored_before_;
                       // What the operator sees and what is stored must agree in both rounds. A
                       // blank field over a stored number, or a shown number that was not saved,
                       // fails here even if the door's overall result would be right.
                       EXPECT_EQ(stored, shown) << before_;
                       return shown || stored;
                     }});
  }
  doors.push_back(
      {"返修 opens its order with the source order's customer and appliance", "2109", "",
       [this] {
         // Source order 7101 itself matches this condition, as may copies made by earlier doors,
         // so the check compares with the count and does not expect zero.
         stored_before_ = Count("wxsj where KHXM='甲客户' or GDDH='13800007101'");
         SetWindowParam(kComplaintKindParam, "36");
         SetWindowParam(kComplaintIdParam, "");
         SetWindowParam(kComplaintOrderParam, "7101");
         window_ = Keep(new ComplaintWindow());
         EXPECT_TRUE(ui::Choose(window_, QStringLiteral("经手人组合框"), QStringLiteral("周会计")));
         EXPECT_TRUE(ui::Choose(window_, QStringLiteral("返修类别组合框"), QStringLiteral("重复故障")));
       },
       [this](bool) {
         before_.clear();
         // Runs while Save waits for the editor to close. The head is read before
         // TypeRequiredHead, which would otherwise put 另一客户 into an empty customer field and hide
         // whether the copy took place.
         dialogs.ModalWindow(QStringLiteral("维修安装工单"), [this](ui::Window& opened) {
           auto& editor = dynamic_cast<WorkOrderWindow&>(opened);
           FieldPanel& head = editor.HeadPanel();
           if (head.GetFieldValue(head.FindField("DWID")) == "甲客户" ||
               head.GetFieldValue(head.FindField("GDDH")) == "13800007101")
             before_ = "shown";
           TypeRequiredHead(editor);
           const std::string result = editor.SaveOrder();
           opened.Destroy();
           // Which message comes next depends on the save, so it is scripted here, once the result
           // is known. A saved order leads to the rework record's own 保存完毕, an unsaved one to the
           // warning, which is answered with No.
           if (result.empty()) {
             dialogs.Message(kAnswerOk, QStringLiteral("保存完毕！"));
           } else {
             dialogs.Message(ui::kAnswerNo, QStringLiteral("返修新工单未保存"));
           }
         });
         static_cast<ComplaintWindow*>(window_.data())->Save();
       },
       [this] {
         const bool stored = Count("wxsj where KHXM='甲客户' or GDDH='13800007101'") != stored_before_;
         // The copy must be both shown and stored, or neither. Without the intake right an order
         // may still be saved, but under the customer the operator typed himself.
         EXPECT_EQ(stored, before_ == "shown");
         return stored || before_ == "shown";
       }});

  // ---- A new work order through the imports: the right to add orders.
  doors.push_back(
      {"微信接单 保存", "913101", no_right,
       [this] {
         // The waiting reports are cleared and written anew, so both rounds start with the same
         // two, whatever the round before has taken in.
         ASSERT_TRUE(RunSql("delete from tctx where KID='微信报单'"));
         ASSERT_TRUE(
             RunSql("insert into tctx (KID, NR, RQ) values ('微信报单', "
                    "'\"KHXM\":\"微信旧R\"', now()), ('微信报单', '\"KHXM\":\"微信R\",\"GDDH\":\"139\"', "
                    "now())"));
         before_ = Count("wxsj where KHXM='微信R'");
         window_ = Keep(new WeChatIntakeWindow());
       },
       [this](bool granted) {
         if (granted) {
           // Two boxes follow an accepted report: the notice of the import, then the question
           // about the report that is still waiting. Answering No ends the window's run after one
           // order, and the check counts orders for 微信R alone.
           dialogs.Message(kAnswerOk, Q(kImportedText))
               .Message(ui::kAnswerNo, QStringLiteral("还有未接的微信报单信息"));
         }
         ASSERT_TRUE(ui::Click(window_, QStringLiteral("超级按钮1")));
       },
       [this] { return Count("wxsj where KHXM='微信R'") != before_; }});
  doors.push_back({"工单列表 粘贴 保存", "913101", no_right,
                   [this] {
                     before_ = Count("wxsj where KHXM='粘贴客户R'");
                     // One line with a tab between name and phone, which is the separator and the
                     // order the seeded pastebar setting describes. The clipboard must be set
                     // before the window is made.
                     QGuiApplication::clipboard()->setText(QStringLiteral("粘贴客户R\t13700001111"));
                     SetWindowParam("g_pasteSetupMode", "0");
                     window_ = Keep(new RowCopyWindow(GetTableGateway(), session_->layouts()));
                   },
                   [this](bool granted) {
                     if (granted) dialogs.Message(kAnswerOk, Q(kImportedText));
                     ASSERT_TRUE(ui::Click(window_, QStringLiteral("超级按钮1保存")));
                   },
                   [this] { return Count("wxsj where KHXM='粘贴客户R'") != before_; }});

  // ---- Goods documents: 新建, 保存并新建 and the save habit take the kind's right to add one; every
  // save the right to change its documents.
  doors.push_back({"进货单 新建", KindRight("2", KindAction::kNew), no_right,
                   [this] {
                     // Starts from stored purchase 7302, so the document has an id. A refused 新建
                     // leaves it on show, and an allowed one replaces it by a new document whose
                     // id is empty.
                     SetWindowParam(kGoodsKindParam, "2");
                     SetWindowParam(kGoodsIdParam, "7302");
                     window_ = Keep(new GoodsDocumentWindow());
                   },
                   [this](bool) { Goods()->OnToolbarCommand(QStringLiteral("xz")); },
                   [this] { return Goods()->DocumentId().empty(); }});
  doors.push_back({"进货单 保存", KindRight("2", KindAction::kEdit), no_right,
                   [this] {
                     before_ = Count("wxsj where KID='2'");
                     window_ = NewPurchase();
                   },
                   [this](bool) { Goods()->OnToolbarCommand(QStringLiteral("save")); },
                   [this] { return Count("wxsj where KID='2'") != before_; }});
  doors.push_back(
      {"进货单 直接保存并新建", KindRight("2", KindAction::kNew), no_right,
       [this] {
         // The check wants both a new row and an empty id. Since the right to edit is held in the
         // two rounds, the count by itself would not prove that the new document was started.
         before_ = Count("wxsj where KID='2'");
         window_ = NewPurchase();
       },
       [this](bool) {
         ASSERT_TRUE(ui::TriggerMenuItem(window_, QStringLiteral("保存"), QStringLiteral("直接保存并新建")));
       },
       [this] { return Count("wxsj where KID='2'") != before_ && Goods()->DocumentId().empty(); }});
  // The habit saves (the right to change is held) and then starts the new document it may not add:
  // the saved one stays shown.
  doors.push_back(
      {"进货单 习惯:保存后新建", KindRight("2", KindAction::kNew), no_right,
       [this] {
         // The section name begins with a space and contains a full-width colon. It has to be
         // written exactly so, here and in the line that clears it, or the window will not find
         // the habit.
         ASSERT_TRUE(
             IniFile(Session().sys_ini_path().string()).Write(" 单据：2", "习惯保存后", "习惯:保存后新建"));
         before_ = Count("wxsj where KID='2'");
         window_ = NewPurchase();
       },
       [this](bool) {
         Goods()->OnToolbarCommand(QStringLiteral("save"));
         // The setting is cleared as soon as the save is done, because the ini file is shared with
         // the doors that follow.
         ASSERT_TRUE(IniFile(Session().sys_ini_path().string()).Write(" 单据：2", "习惯保存后", ""));
         // Checked in the act and not as the door's result, because it holds in both rounds. The
         // missing right stops the new document, not the save before it.
         EXPECT_NE(Count("wxsj where KID='2'"), before_) << "saved either way";
       },
       [this] { return Goods()->DocumentId().empty(); }});

  // ---- Vouchers: 新建, its menu's new voucher, 直接保存并新建 and the habit.
  const auto typed_receipt = [this] {
    // A receipt filled in completely but not saved. The amount of 40 also serves as a marker:
    // while it is still shown, the window has not moved on to a new voucher.
    SetWindowParam(kReceiptPaymentKindParam, "4");
    SetWindowParam(kReceiptPaymentIdParam, "");
    const std::string partner = "新建户" + std::to_string(doors_made_++);
    MakePartner(partner);
    auto* window = Keep(new ReceiptPaymentVoucherWindow());
    EXPECT_TRUE(ui::Choose(window, QStringLiteral("组合框_往来单位_收付"), Q(partner)));
    EXPECT_TRUE(ui::Choose(window, QStringLiteral("经手人组合框"), QStringLiteral("周会计")));
    EXPECT_TRUE(ui::Choose(window, QStringLiteral("帐户组合框"), QStringLiteral("维修现金")));
    EXPECT_TRUE(ui::Type(window, QStringLiteral("收款金额编辑框"), QStringLiteral("40")));
    return window;
  };
  // A new voucher shows its own amount, not the typed one.
  const auto emptied = [this] { return Text(*window_, "收款金额编辑框") != QStringLiteral("40"); };
  doors.push_back({"收款单 新建", KindRight("4", KindAction::kNew), no_right,
                   [this, typed_receipt] { window_ = typed_receipt(); },
                   [this](bool) { PressNav(*window_, "工具条_收付", 1); }, emptied});
  doors.push_back(
      {"收款单 单据 新建 直接输入新单据", KindRight("4", KindAction::kNew), no_right,
       [this, typed_receipt] { window_ = typed_receipt(); },
       [this](bool) {
         ASSERT_TRUE(ui::TriggerMenuItem(window_, QStringLiteral("单据"), QStringLiteral("直接输入新单据")));
       },
       emptied});
  doors.push_back(
      {"收款单 直接保存并新建", KindRight("4", KindAction::kNew), no_right,
       [this, typed_receipt] {
         before_ = Count("wxsj where KID='4'");
         window_ = typed_receipt();
       },
       [this](bool) {
         ASSERT_TRUE(ui::TriggerMenuItem(window_, QStringLiteral("保存"), QStringLiteral("直接保存并新建")));
       },
       [this, emptied] { return Count("wxsj where KID='4'") != before_ && emptied(); }});
  doors.push_back(
      {"收款单 习惯:保存后新建", KindRight("4", KindAction::kNew), no_right,
       [this, typed_receipt] {
         before_ = Count("wxsj where KID='4'");
         window_ = typed_receipt();
         // The menu item works as a switch: chosen here it turns the habit on, and chosen again
         // after the save it turns it off for the doors that follow.
         ASSERT_TRUE(ui::TriggerMenuItem(window_, QStringLiteral("保存"), QStringLiteral("习惯:保存后新建")));
       },
       [this](bool) {
         PressNav(*window_, "工具条_收付1", 2);
         // The save may close the window, and then there is no menu left to use. The check repeats
         // the test before it reads the amount, so a closed window counts as no new voucher.
         if (window_ && !window_->IsFinished())
           ASSERT_TRUE(
               ui::TriggerMenuItem(window_, QStringLiteral("保存"), QStringLiteral("习惯:保存后新建")));
         EXPECT_NE(Count("wxsj where KID='4'"), before_) << "saved either way";
       },
       [this, emptied] { return window_ && !window_->IsFinished() && emptied(); }});

  // ---- The manufacturer settlement: 新建, 保存并新建, the habit, its print and its export.
  doors.push_back({"厂家结算 新建", KindRight("8", KindAction::kNew), no_right,
                   [this] {
                     SetWindowParam(kSettlementKindParam, "8");
                     SetWindowParam(kSettlementIdParam, "");
                     window_ = Keep(new ManufacturerSettlementWindow());
                     // The remark is the marker here. A refused 新建 leaves 新建前 in the field, and a
                     // new settlement shows it empty.
                     ASSERT_TRUE(ui::Type(window_, QStringLiteral("备注编辑框"), QStringLiteral("新建前")));
                   },
                   [this](bool) { Settlement()->OnToolbarCommand(QStringLiteral("xz")); },
                   [this] { return Text(*window_, "备注编辑框").isEmpty(); }});
  doors.push_back(
      {"厂家结算 保存并新建", KindRight("8", KindAction::kNew), no_right,
       [this] {
         before_ = Count("wxsj where KID='8'");
         window_ = NewSettlement();
       },
       [this](bool) {
         ASSERT_TRUE(ui::TriggerMenuItem(window_, QStringLiteral("保存"), QStringLiteral("保存并新建")));
       },
       [this] { return Count("wxsj where KID='8'") != before_ && Settlement()->SettlementId().empty(); }});
  doors.push_back(
      {"厂家结算 习惯:保存后新建", KindRight("8", KindAction::kNew), no_right,
       [this] {
         // The same habit as for purchases, under the section of kind 8. It is cleared again right
         // after the save in the act.
         ASSERT_TRUE(
             IniFile(Session().sys_ini_path().string()).Write(" 单据：8", "习惯保存后", "习惯:保存后新建"));
         before_ = Count("wxsj where KID='8'");
         window_ = NewSettlement();
       },
       [this](bool) {
         Settlement()->OnToolbarCommand(QStringLiteral("save"));
         ASSERT_TRUE(IniFile(Session().sys_ini_path().string()).Write(" 单据：8", "习惯保存后", ""));
         // The settlement is stored in both rounds. Only the empty id afterwards tells whether the
         // new one was started.
         EXPECT_NE(Count("wxsj where KID='8'"), before_) << "saved either way";
       },
       [this] { return Settlement()->SettlementId().empty(); }});
  doors.push_back({"厂家结算 打印", KindRight("8", KindAction::kPrint), no_right,
                   [this] {
                     SetWindowParam(kSettlementKindParam, "8");
                     SetWindowParam(kSettlementIdParam, "");
                     window_ = Keep(new ManufacturerSettlementWindow());
                     before_ = std::to_string(dialogs.ShownBoxes().size());
                   },
                   [this](bool granted) {
                     // The settlement need not be filled for this door: the print right is asked
                     // for an empty one too, and the preview's appearance is the sign that it was
                     // granted.
                     if (granted) dialogs.Preview(false);
                     Settlement()->OnToolbarCommand(QStringLiteral("print"));
                   },
                   [this] { return PreviewShownSince(std::stoul(before_)); }});
  doors.push_back({"厂家结算 右键 导出", KindRight("8", KindAction::kExport), no_right,
                   [this] {
                     SetWindowParam(kSettlementKindParam, "8");
                     SetWindowParam(kSettlementIdParam, "");
                     window_ = Keep(new ManufacturerSettlementWindow());
                     before_ = std::to_string(dialogs.ShownBoxes().size());
                   },
                   [this](bool granted) {
                     // The file question is answered without a name, so the export ends there and
                     // writes nothing. The check only needs the dialog to have come up.
                     if (granted) dialogs.SaveFile(std::nullopt);
                     ASSERT_TRUE(
                         ui::TriggerMenuItem(window_, QStringLiteral("右键"), QStringLiteral("导出")));
                   },
                   [this] { return ShownSince(std::stoul(before_), ui::DialogKind::SaveFile); }});

  // ---- The stock-take's adjustment: a new 库存调整单.
  for (const std::string& right : {KindRight("6"), KindRight("6", KindAction::kNew)}) {
    // Two doors for one button: making the adjustment needs the right to the kind itself and the
    // right to add one. Each is withheld alone, so neither can stand in for the other.
    doors.push_back(
        {"库存盘点 生成盘点调整单", right, no_right,
         [this] {
           auto* take = Keep(new StockTakeWindow());
           window_ = take;
           // The question comes up during the click below and must be scripted before it. Yes
           // takes up the seeded count of 盘点仓R, so that there is something to adjust.
           dialogs.Message(kAnswerYes, QStringLiteral("您是要继续上次盘点吗？"));
           ASSERT_TRUE(ui::Click(take, QStringLiteral("选项按钮4")));
           ASSERT_TRUE(ui::Choose(take, QStringLiteral("库房组合框"), QStringLiteral("盘点仓R")));
           ASSERT_TRUE(ui::Click(take, QStringLiteral("确定按钮2")));
         },
         [this](bool) {
           ASSERT_TRUE(ui::Click(window_, QStringLiteral("生成单据按钮2")));
           // The adjustment's editor is opened by the stock-take window and not through Keep, so
           // it is handed to windows_ here. In the refused round there is none.
           if (ui::Window* editor = static_cast<StockTakeWindow*>(window_.data())->AdjustmentEditor())
             windows_.emplace_back(editor);
         },
         [this] { return static_cast<StockTakeWindow*>(window_.data())->AdjustmentEditor() != nullptr; }});
  }

  // ---- The batch window prints orders under the orders' print right, as the editor does.
  doors.push_back({"批量操作 打印", KindRight("1", KindAction::kPrint), no_right,
                   [this] {
                     window_ = Keep(new BatchOperationsWindow(Session().data_service()));
                     // With no template chosen the granted print stops at its prompt. Nothing is
                     // printed, so the check can only ask whether the refusal stayed away.
                     window_->Find<QComboBox>(QStringLiteral("打印组合框"))->setCurrentIndex(-1);
                     before_ = std::to_string(dialogs.ShownBoxes().size());
                   },
                   [this](bool granted) {
                     // With the right, the print goes as far as asking for its template.
                     if (granted) dialogs.Message(kAnswerOk, QStringLiteral("选择报表名称！"));
                     static_cast<BatchOperationsWindow*>(window_.data())->PrintPreview();
                   },
                   [this] { return !RefusedSince(std::stoul(before_)); }});

  // ---- An order's part lines outside the editor take the right of its 备件材料 tab too.
  doors.push_back({"配件状态 删除 a part line without the parts tab", "21012", no_right, [] {},
                   [this](bool granted) {
                     if (granted) {
                       dialogs.Message(kAnswerYes, QStringLiteral("您确定要删除选择的信息吗？"))
                           .Message(kAnswerOk, QStringLiteral("删除成功！"));
                     }
                     (void)RunPartLineStep("删除", 7110, "7213", nullptr);
                   },
                   [this] { return Count("wxmx where ID=7213") == "0"; }});
  for (const auto& [right, order] : {std::pair<std::string, QString>{"913102", QStringLiteral("7102")},
                                     {"21012", QStringLiteral("7103")}}) {
    // Saving a part line asks for two rights, so there is a door for each. Each has its own order,
    // 7102 or 7103, to keep the lines of one out of the other's count.
    doors.push_back({"维修列表 配件 保存 a new part line", right, no_right,
                     [this, order = order] {
                       auto* list = dynamic_cast<RepairListWindow*>(OpenEntry(*FindModule("2111")));
                       ASSERT_NE(list, nullptr);
                       windows_.emplace_back(list);
                       window_ = list;
                       stored_before_ = order.toStdString();
                       before_ = Count("wxmx where DJID=" + stored_before_);
                       ui::Grid& orders = *list->Find<ui::Grid>(QStringLiteral("高级表格1"));
                       // The order is chosen by its id in the last column, so that the parts grid
                       // belongs to it before anything is typed there.
                       orders.SetCurrentCell(RowWith(orders, orders.ColumnCount() - 1, order), 1);
                       ui::Grid& parts = *list->Find<ui::Grid>(QStringLiteral("高级表格配件"));
                       // The last row of the parts grid is the one for new entries. RPA-1 typed
                       // into it is the PJCB of seeded part 7601, followed by the quantity and the
                       // price.
                       const int entry = parts.RowCount() - 1;
                       ASSERT_TRUE(ui::EditCell(parts, entry, 3, QStringLiteral("RPA-1")));
                       ASSERT_TRUE(ui::EditCell(parts, entry, 5, QStringLiteral("1")));
                       ASSERT_TRUE(ui::EditCell(parts, entry, 6, QStringLiteral("30")));
                       parts.SetCurrentCell(entry, kPartsGridActionColumn);
                     },
                     [this](bool) {
                       ui::Grid& parts = *window_->Find<ui::Grid>(QStringLiteral("高级表格配件"));
                       // The click on the action column brings up the balloon whose link does the
                       // save. The link cannot be followed before the balloon is there, so the two
                       // steps must stay in this order.
                       ASSERT_TRUE(ui::ClickCell(parts, parts.RowCount() - 1, kPartsGridActionColumn));
                       auto& balloon = *window_->Find<ui::BalloonTip>(QStringLiteral("气球提示框1"));
                       ASSERT_TRUE(ui::ClickLink(*balloon.Box(), QStringLiteral("wxmx_保存")));
                     },
                     [this] { return Count("wxmx where DJID=" + stored_before_) != before_; }});
  }

  // ---- The steps of a part line that stop at the goods process's question (cancelled there): 出库
  // changes the order's part lines (the 备件材料 tab's right too), 核销 asks through the one table,
  // and the goods steps make a new document of their kind (its rights for a new one).
  const struct {
    const char* action;
    const char* line;
    std::string right;
    const char* what;
  } question_steps[] = {
      {"出库", "7214", "21012", "without the parts tab"},
      {"核销", "7215", KindRight("1", KindAction::kNew), "of a lent part"},
      {"入库", "7214", KindRight("2"), "to a purchase"},
      {"入库", "7214", KindRight("2", KindAction::kNew), "to a purchase"},
      {"退新", "7215", KindRight("5"), "back as new"},
      {"退新", "7215", KindRight("5", KindAction::kNew), "back as new"},
      {"退旧", "7215", KindRight("37"), "back as old"},
      {"退旧", "7215", KindRight("37", KindAction::kNew), "back as old"},
  };
  for (const auto& step : question_steps) {
    doors.push_back({std::string("配件状态 ") + step.action + " a part line " + step.what, step.right,
                     no_right, [this] { before_.clear(); },
                     [this, action = step.action, line = step.line](bool granted) {
                       // The script is queued before the step, as the step waits in the modal
                       // question. Being asked is the proof that the right sufficed, and
                       // cancelling keeps the line for the rows that follow.
                       if (granted) {
                         dialogs.ModalWindow(QStringLiteral("货品物料过程确义"), [this](ui::Window& window) {
                           before_ = "asked";
                           ASSERT_TRUE(ui::Click(&window, QStringLiteral("按钮取消")));
                         });
                       }
                       (void)RunPartLineStep(action, 7110, line, nullptr);
                     },
                     [this] { return before_ == "asked"; }});
  }

  // ---- The order list's own print of its grid: refused, it says so.
  doors.push_back({"工单列表 打印 the list", KindRight("1", KindAction::kPrint), no_right,
                   [this, open_list] {
                     open_list();
                     before_ = std::to_string(dialogs.ShownBoxes().size());
                   },
                   [this](bool granted) {
                     if (granted) dialogs.Preview(false);
                     auto* list = static_cast<ServiceOrderListWindow*>(window_.data());
                     // The button is looked up by its tag and clicked, so the toolbar's own wiring
                     // is tested and not just a handler. Buttons already deleted are null in the
                     // list and are skipped.
                     for (const QPointer<ui::Button>& button : list->Controller().GetToolbarButtons())
                       if (button && ui::Tag(button) == QStringLiteral("print")) button->click();
                   },
                   [this] { return PreviewShownSince(std::stoul(before_)); }});

  // ---- The list editors a picker's 新增 opens take the rights of their lists.
  const struct {
    const char* tag;
    const char* editor;
    const char* right;
  } pickers[] = {{"pjsj", "配件信息编辑", "5171"}, {"khsj", "单位信息编辑", "5181"}, {"fwxm", "服务项目编辑", "5153"}};
  // A category's 新增 (6051, 6402) takes the chart's right or 收支类别's: the test after this table.
  for (const auto& picker : pickers) {
    doors.push_back({std::string("请选择 ") + picker.tag + " 新增", picker.right, no_right,
                     [this, tag = std::string(picker.tag)] {
                       before_.clear();
                       // The picker's shared values are replaced by fresh ones, so a choice from
                       // an earlier picker does not carry over. The list to pick from is then
                       // named twice, in these values and in the window's tag, and both must
                       // agree.
                       Picker() = PickerValues();
                       Picker().mode_tag = tag;
                       auto* picker = new PickerWindow(Session().data_service(), GetTableGateway());
                       ui::SetTag(picker, Q(tag));
                       window_ = Keep(picker);
                     },
                     [this, editor = QString::fromUtf8(picker.editor)](bool granted) {
                       if (granted) {
                         // The editor is destroyed as soon as it opens. The door ends at its
                         // opening, and no part, partner or service is added.
                         dialogs.ModalWindow(editor, [this](ui::Window& opened) {
                           before_ = "opened";
                           opened.Destroy();
                         });
                       }
                       window_->Find<ui::ToolBar>(QStringLiteral("工具条选择"))->Press(2);
                     },
                     [this] { return before_ == "opened"; }});
  }
  // The incoming-call window edits the caller's customer in the partner editor.
  for (const char* button : {"按钮_新增客户", "按钮_修改客户"}) {
    doors.push_back({std::string("来电 ") + button, "5181", no_right,
                     [this] {
                       before_.clear();
                       // Logs a call from 13911117701, the number of customer 7701, before the
                       // window is opened. The date and time are taken from the database's clock,
                       // so the call is a current one.
                       ASSERT_TRUE(
                           RunSql("insert into ldrz (LDHM, RQ, SJ, FX, XL) values ('13911117701', "
                                  "date_format(now(), '%Y-%m-%d %H:%i'), date_format(now(), '%H:%i'), "
                                  "'1', '1')"));
                       auto* window = qobject_cast<IncomingCallWindow*>(OpenEntry(*FindModule("tel")));
                       ASSERT_NE(window, nullptr);
                       windows_.emplace_back(window);
                       window_ = window;
                     },
                     [this, button = QString::fromUtf8(button)](bool granted) {
                       if (granted) {
                         dialogs.ModalWindow(QStringLiteral("单位信息编辑"), [this](ui::Window& opened) {
                           before_ = "opened";
                           opened.Destroy();
                         });
                       }
                       // Both buttons lead to the same partner editor and ask the same right. The
                       // click's result is asserted, so a missing or disabled button is not
                       // mistaken for a refusal.
                       ASSERT_TRUE(ui::Click(window_, button));
                     },
                     [this] { return before_ == "opened"; }});
  }

  // ---- Lists whose export and print hand over what they list: the staff list its own sub-rights, the
  // missing-part requests their kind's 05 and 06, the follow-up and part-status lists the orders'.
  const auto list_door = [this, no_right](const std::string& path, const std::string& right,
                                          std::function<ui::Window*()> make, bool print,
                                          std::function<void(ui::Window&)> act) {
    // Builds an export or print door from a maker and an act. The maker is called in prepare, so
    // each round gets a new window with nothing left from the refused one. Whether the door is for
    // print or export decides both the dialog that is scripted and the dialog the check looks for.
    return Door{path, right, no_right,
                [this, make] {
                  window_ = Keep(make());
                  // Counted after the window is shown, so boxes that come up while it opens do not
                  // count as the act's dialog.
                  before_ = std::to_string(dialogs.ShownBoxes().size());
                },
                [this, print, act](bool granted) {
                  if (granted && print) dialogs.Preview(false);
                  // No file name is given, so a granted export stops at the dialog without writing
                  // a file.
                  if (granted && !print) dialogs.SaveFile(std::nullopt);
                  act(*window_);
                },
                [this, print] {
                  return ShownSince(std::stoul(before_),
                                    print ? ui::DialogKind::PrintPreview : ui::DialogKind::SaveFile);
                }};
  };
  // Each pass adds the export door or the print door of the four lists. Both the withheld right
  // and the button change with the flag, so an export that asked for the print right would fail
  // its own door.
  for (const bool print : {false, true}) {
    doors.push_back(list_door(
        print ? "员工信息 打印" : "员工信息 导出", print ? "5107" : "5106", [] { return new StaffListWindow(); },
        print, [print](ui::Window& list) { static_cast<StaffListWindow&>(list).OnToolbarClicked(print ? 6 : 5); }));
    doors.push_back(list_door(
        print ? "缺件申请管理 右键 打印" : "缺件申请管理 右键 导出",
        KindRight("31", print ? KindAction::kPrint : KindAction::kExport), [] { return new MissingPartListWindow(); },
        print, [print](ui::Window& list) {
          ASSERT_TRUE(ui::TriggerMenuItem(&list, QStringLiteral("右键"),
                                          print ? QStringLiteral("打印") : QStringLiteral("导出")));
        }));
    doors.push_back(list_door(
        print ? "回访管理 打印" : "回访管理 导出", KindRight("1", print ? KindAction::kPrint : KindAction::kExport),
        [] { return new FollowUpListWindow(); }, print, [print](ui::Window& list) {
          static_cast<FollowUpListWindow&>(list).OnToolbar(print ? FollowUpListWindow::kPrint
                                                                 : FollowUpListWindow::kExport);
        }));
    doors.push_back(list_door(
        print ? "配件状态管理 打印" : "配件状态管理 导出", KindRight("1", print ? KindAction::kPrint : KindAction::kExport),
        [] { return new PartStatusWindow(); }, print, [print](ui::Window& list) {
          static_cast<PartStatusWindow&>(list).OnToolbar(print ? PartStatusWindow::kPrint : PartStatusWindow::kExport);
        }));
  }

  // 往来对帐表 lists documents of several kinds: the export and print take each listed kind's right.
  for (const bool print : {false, true}) {
    doors.push_back(list_door(
        print ? "往来对帐表 打印 a listed purchase" : "往来对帐表 导出 a listed purchase",
        KindRight("2", print ? KindAction::kPrint : KindAction::kExport),
        [] { return new PartnerStatementWindow(); }, print,
        [print](ui::Window& statement) {
          // The statement's row is written by hand instead of being searched for. Column 13 takes
          // the document's id, which needs at least 14 columns. Since 7301 is a purchase, kind 2's
          // right must be asked although the window itself belongs to no single kind.
          ui::Grid& grid = *statement.Find<ui::Grid>(QStringLiteral("高级表格1"));
          if (grid.ColumnCount() < 14) grid.SetColumnCount(14);
          grid.SetRowCount(2);
          grid.SetText(1, 13, QStringLiteral("7301"));
          ASSERT_TRUE(ui::Click(&statement, print ? QStringLiteral("打印") : QStringLiteral("导出")));
        }));
  }

  // 返修投诉处理 lists complaints (35) and rework records (36), 应收应付's statement and 维修收款对帐 list
  // documents: their exports and prints take the listed kinds' rights.
  for (const bool print : {false, true}) {
    doors.push_back(list_door(
        print ? "返修投诉处理 打印 a listed complaint" : "返修投诉处理 导出 a listed complaint",
        KindRight("35", print ? KindAction::kPrint : KindAction::kExport),
        [] { return new ComplaintListWindow(); }, print,
        [print](ui::Window& list) {
          // Row 7801 is a complaint of kind 35, placed by its id in the last column. The right
          // withheld is that of kind 35, which the list has to find out from the row.
          ui::Grid& grid = *list.Find<ui::Grid>(QStringLiteral("高级表格1"));
          grid.SetRowCount(2);
          grid.SetText(1, grid.ColumnCount() - 1, QStringLiteral("7801"));
          static_cast<ComplaintListWindow&>(list).OnToolbar(print ? ComplaintListWindow::kPrint
                                                                  : ComplaintListWindow::kExport);
        }));
    doors.push_back(list_door(
        print ? "维修收款对帐 打印 a listed order" : "维修收款对帐 导出 a listed order",
        KindRight("1", print ? KindAction::kPrint : KindAction::kExport),
        [] { return new RepairReceiptStatementWindow(); }, print,
        [print](ui::Window& statement) {
          ui::Grid& grid = *statement.Find<ui::Grid>(QStringLiteral("高级表格1"));
          // The row's key goes into column 11, so the grid is widened to 12 columns if it has
          // fewer. A grid that is already wider is not cut down.
          if (grid.ColumnCount() < 12) grid.SetColumnCount(12);
          grid.SetRowCount(2);
          grid.SetText(1, 11, QStringLiteral("7101|1"));
          ASSERT_TRUE(ui::Click(&statement, print ? QStringLiteral("打印") : QStringLiteral("导出")));
        }));
  }
  doors.push_back(list_door(
      "应收应付 导出明细 a listed purchase", KindRight("2", KindAction::kExport),
      [] { return new ReceivablesPayablesWindow(); }, false,
      [](ui::Window& payables) {
        // The detail list is the window's second grid, and its column 7 holds the document's id.
        // With purchase 7301 in it, the export must ask for kind 2's export right.
        ui::Grid& grid = *payables.Find<ui::Grid>(QStringLiteral("高级表格2"));
        if (grid.ColumnCount() < 8) grid.SetColumnCount(8);
        grid.SetRowCount(2);
        grid.SetText(1, 7, QStringLiteral("7301"));
        ASSERT_TRUE(ui::TriggerMenuItem(&payables, QStringLiteral("右键明细"), QStringLiteral("导出明细")));
      }));

  // ---- 批量操作's 派工 assigns technicians: the dispatch right, as the editor and the repair list ask.
  doors.push_back({"批量操作 派工", "21010", no_right,
                   [this] {
                     window_ = Keep(new BatchOperationsWindow(Session().data_service()));
                     // No technician is chosen, so a granted dispatch ends at its prompt and no
                     // order is changed. The check can then only look for the absence of the
                     // refusal.
                     window_->Find<QComboBox>(QStringLiteral("组合框_维修员"))->setCurrentIndex(-1);
                     before_ = std::to_string(dialogs.ShownBoxes().size());
                   },
                   [this](bool granted) {
                     // With the right, the dispatch goes as far as asking for its technician.
                     if (granted) dialogs.Message(kAnswerOk, QStringLiteral("请选择维修员工！"));
                     static_cast<BatchOperationsWindow*>(window_.data())->Dispatch();
                   },
                   [this] { return !RefusedSince(std::stoul(before_)); }});

  // ---- 厂家结算's fee ticks are a setting every desk shares: the system settings' right.
  doors.push_back({"厂家结算 设置 计算<检查费>", "1121", no_right,
                   [this] {
                     SetWindowParam(kSettlementKindParam, "8");
                     SetWindowParam(kSettlementIdParam, "");
                     window_ = Keep(new ManufacturerSettlementWindow());
                     // The bar in front makes a setting that is stored but empty read as "|" and
                     // not as empty text. The menu item switches the tick, so a granted round must
                     // change this value and a refused one must leave it.
                     before_ = Value("select concat('|', SZ) as v from sysinfo where BH='9995_01'");
                   },
                   [this](bool) {
                     ASSERT_TRUE(ui::TriggerMenuItem(window_, QStringLiteral("设置"), QStringLiteral("计算<检查费>")));
                   },
                   [this] { return Value("select concat('|', SZ) as v from sysinfo where BH='9995_01'") != before_; }});

  // ---- The layout editor's 清除 stores: it asks 列调整 when it happens, not only when the editor opened.
  // The refusal comes inside the editor's modal run, so the script answers it there.
  doors.push_back({"调整 清除 a stored column layout", "5223", "",
                   [this] { SeedCompanyDatabase({"update sysinfo set SZ='{H:{MC:{c:\"名称\",w:100}}}' where BH='khsj'"}); },
                   [this](bool granted) {
                     // Kept before AsAdministrator raises the session's rights, because the script
                     // inside the editor has to bring the operator's own row back while the editor
                     // is still open.
                     const Row operator_row = session_->current_staff;
                     SetWindowParam(kLayoutKeyParam, "khsj");
                     SetWindowParam(kLayoutModeParam, "basis");
                     // The script is queued first and runs when the editor is shown. Changing the
                     // rights at that point separates the two questions: the editor is already
                     // open, and what is tested is whether 清除 asks again.
                     dialogs.ModalWindow(QStringLiteral("调整"), [this, operator_row, granted](ui::Window& editor) {
                       // Opened with the right; the operator's own rights at the click.
                       session_->current_staff = operator_row;
                       if (granted) {
                         // The confirmation is accepted whatever its wording, since no text is
                         // given. In the refused round the rights message must come in its place,
                         // and the stored layout must stay.
                         dialogs.Message(kAnswerYes);
                       } else {
                         dialogs.Message(kAnswerOk, Q(kRightsRefusal));
                       }
                       ASSERT_TRUE(ui::Click(&editor, QStringLiteral("超级按钮清除")));
                       editor.Close();
                     });
                     // Opened with the administrator's rights, because without 5223 the operator
                     // could not get as far as the button under test.
                     AsAdministrator([] { EXPECT_TRUE(OpenMenuWindow(kLayoutEditorItem)); });
                     session_->current_staff = operator_row;
                   },
                   [this] { return Value("select SZ as v from sysinfo where BH='khsj'").empty(); }});

  // ---- A complaint opened from 返修投诉处理 takes the complaint right, a rework record the rework right.
  doors.push_back({"返修投诉处理 opens a complaint", "2141", no_right,
                   [this] {
                     window_ = Keep(new ComplaintListWindow());
                     ui::Grid& grid = *window_->Find<ui::Grid>(QStringLiteral("高级表格1"));
                     grid.SetRowCount(2);
                     grid.SetText(1, grid.ColumnCount() - 1, QStringLiteral("7801"));
                     grid.SetCurrentCell(1, 1);
                     before_.clear();
                   },
                   [this](bool granted) {
                     if (granted) {
                       dialogs.ModalWindow(QStringLiteral("返修投诉"), [this](ui::Window& opened) {
                         // Kind and id are read while the window is open, from the parameters it
                         // was opened with. The check for "35/7801" thus shows that the right
                         // record of the right kind was opened.
                         before_ = WindowParam(kComplaintKindParam) + "/" + WindowParam(kComplaintIdParam);
                         opened.Close();
                       });
                     }
                     static_cast<ComplaintListWindow*>(window_.data())->OpenRecord();
                   },
                   [this] { return before_ == "35/7801"; }});

  // ---- 单据查询's 冲红 of a purchase: a reversal is a new document of its kind.
  doors.push_back({"单据查询 冲红 a purchase", KindRight("2", KindAction::kNew), no_right,
                   [this] {
                     auto* query = Keep(new DocumentQueryWindow());
                     window_ = query;
                     ui::Grid& grid = *query->Find<ui::Grid>(QStringLiteral("高级表格1"));
                     grid.SetCurrentCell(RowWith(grid, 2, QStringLiteral("JH-R1")), 1);
                     // Counted after the row is chosen. The door is judged by whether the rights
                     // message has come since then, and does not look at the reversal itself.
                     before_ = std::to_string(dialogs.ShownBoxes().size());
                   },
                   [this](bool) {
                     ASSERT_TRUE(
                         ui::TriggerMenuItem(window_, QStringLiteral("右键"), QStringLiteral("冲红")));
                   },
                   [this] { return !RefusedSince(std::stoul(before_)); }});

  // ---- The menu's 缺件申请单 opens a new request: the request kind's right to add one.
  doors.push_back({"菜单 缺件申请单", KindRight("31", KindAction::kNew), no_right, [] {},
                   [](bool) { (void)OpenModule("-120"); },
                   [] { return WindowParam("opened document") == "31/"; }});

  // ---- 保存并复制并增 copies the saved order only into the fields the operator may type.
  doors.push_back(
      {"工单 保存并复制并增 copies the customer", "2109", "", [this] { OpenOrder("7101"); },
       [this](bool) {
         // The right to add orders is held in both rounds, so a new order opens either way. Only
         // the customer shows the difference: 甲客户 is copied when the head may be written, and the
         // field stays without him when it may not.
         ASSERT_TRUE(ui::TriggerMenuItem(Editor(), QStringLiteral("保存"), QStringLiteral("保存并复制并增")));
       },
       [this] { return EditorOrder().empty() && HeadValue("DWID") == "甲客户"; }});
  return doors;
}

TEST_F(RightsPathsTest, EveryDoorToAnActionAsksForItsRight) {
  // Runs each door twice on the same database. What a round needs is taken from its prepare, so a
  // failed expectation in one row leaves the rows after it usable.
  for (const Door& door : Doors()) {
    // The refused round must come first. A granted one deletes, stores or fills, and a row such as
    // purchase 7303 would no longer be there to show that a refusal left it alone.
    for (const bool granted : {false, true}) {
      SCOPED_TRACE(door.path + (granted ? " with " : " without ") + door.right);
      // Rights are set before prepare, so windows come up as this operator would see them. A
      // prepare that needs more than he has must use AsAdministrator.
      GiveRights(EveryRightBut(granted ? "" : door.right));
      door.prepare();
      // An ASSERT in a prepare leaves only that closure. Without this check the act would go on
      // with a window that does not exist. It ends the whole test, as a broken prepare means the
      // seed or a window has changed.
      if (HasFatalFailure()) return;
      // Queued before the act, because the message box is modal and has to find its answer when it
      // appears.
      if (!granted && !door.refusal.empty()) dialogs.Message(kAnswerOk, Q(door.refusal));
      door.act(granted);
      // Both directions are tested with one line: a refused action that took place anyway fails,
      // and so does an allowed one that did not.
      EXPECT_EQ(door.happened(), granted);
      // A refusal or question that never came fails this row, not the rows after it.
      dialogs.ExpectAllAsked();
      CloseAll();
    }
  }
}

// Doors whose action takes no right of the one the code asked before, or either of two rights.
TEST_F(RightsPathsTest, ReadingAnSmsAComplaintOpenedFromItsListAndACategorysNewAskOnlyTheirOwnRights) {
  // A stored SMS read from its notice link: no send right.
  GiveRights(EveryRightBut("7002"));
  QString mode;
  // The window's tag is read while it is open, as the script then closes it. The tag 查看 shows that
  // the message was opened for reading and not as a new one to send.
  dialogs.ModalWindow(QStringLiteral("短信收发"), [&mode](ui::Window& opened) {
    mode = ui::Tag(&opened);
    opened.Close();
  });
  FollowNoticeLink("短信查看:7811");
  EXPECT_EQ(mode, QStringLiteral("查看"));
  dialogs.ExpectAllAsked();
  CloseAll();

  // A complaint opened from 返修投诉处理 without the rework right.
  GiveRights(EveryRightBut("2151"));
  // The counterpart to the door that withholds 2141: here the complaint right is held and the
  // rework right 2151 is not. Row 7801 is of kind 35, so it must still open.
  auto* list = Keep(new ComplaintListWindow());
  ui::Grid& grid = *list->Find<ui::Grid>(QStringLiteral("高级表格1"));
  grid.SetRowCount(2);
  grid.SetText(1, grid.ColumnCount() - 1, QStringLiteral("7801"));
  grid.SetCurrentCell(1, 1);
  std::string opened_kind;
  dialogs.ModalWindow(QStringLiteral("返修投诉"), [&opened_kind](ui::Window& opened) {
    opened_kind = WindowParam(kComplaintKindParam);
    opened.Close();
  });
  list->OpenRecord();
  EXPECT_EQ(opened_kind, "35");
  dialogs.ExpectAllAsked();
  CloseAll();

  // An income category's 新增 in the picker: with 收支类别's right alone, or the chart's alone; refused
  // without both.
  for (const auto& [rights, opens] : {std::pair<std::string, bool>{EveryRightBut("5211"), true},
                                      {EveryRightBut("5221"), true},
                                      {EveryRightBut("5211") + "#5221=0#", false}}) {
    // Three rounds: 5211 withheld, then 5221, then both. In the last, an entry that sets 5221 to 0
    // is added behind a list that already lacks 5211. The first two must open the editor and the
    // third must be refused, which shows that either right is enough.
    SCOPED_TRACE(rights);
    GiveRights(rights);
    Picker() = PickerValues();
    Picker().mode_tag = "6051";
    auto* picker = new PickerWindow(Session().data_service(), GetTableGateway());
    ui::SetTag(picker, QStringLiteral("6051"));
    window_ = Keep(picker);
    bool opened = false;
    // One answer is queued for the box that is due, the editor or the refusal. If the other one
    // came, the queued answer would stay unused and ExpectAllAsked would fail the round.
    if (opens) {
      dialogs.ModalWindow(QStringLiteral("科目编辑"), [&opened](ui::Window& editor) {
        opened = true;
        editor.Destroy();
      });
    } else {
      dialogs.Message(kAnswerOk, Q(kRightsRefusal));
    }
    window_->Find<ui::ToolBar>(QStringLiteral("工具条选择"))->Press(2);
    EXPECT_EQ(opened, opens);
    dialogs.ExpectAllAsked();
    CloseAll();
  }
}

// An operator who may add orders but not edit them prints, with the print-with-save habit, the order he
// has just saved: nothing changed, so there is nothing to save and no edit right to ask.
TEST_F(RightsPathsTest, PrintWithSaveOfAnOrderJustSavedAndUnchangedNeedsNoEditRight) {
  // Without the right to edit orders, but with the rights to add and to print them. The same order
  // goes through two prints: one with nothing to save, one with a changed remark.
  GiveRights(EveryRightBut("913102"));
  OpenDocumentByKind("1", "", 0);
  ASSERT_NE(Editor(), nullptr);
  TypeRequiredHead(*Editor());
  ASSERT_TRUE(Editor()->SaveWorkOrder());
  const std::string order = WorkOrderGlobals().id;
  // A positive id shows that the order really was stored. The queries below need it to find the
  // row.
  ASSERT_GT(LeadingInteger(order), 0);
  // A picture of the stored order in one text, taken after the save. It is compared after both
  // prints, so a save that went through without the edit right shows up in number, state,
  // warehouse, customer or remark.
  const std::string stored = Value("select concat_ws('|', BH, HHZT, KFID, DWID, BZ) as v from wxsj where ID=" + order);
  SetPrintSave(true);
  // Taken after the save, so that boxes shown by saving are not counted as the print's.
  const std::size_t before = dialogs.ShownBoxes().size();
  dialogs.Preview(false);
  Editor()->OnToolbarClicked("print");
  // Switched off before the checks, so the habit does not remain in the ini file whatever they
  // find.
  SetPrintSave(false);
  EXPECT_FALSE(RefusedSince(before)) << "the unchanged order's save was refused";
  EXPECT_TRUE(PreviewShownSince(before)) << "the order was not printed";
  dialogs.ExpectAllAsked();
  EXPECT_EQ(Value("select concat_ws('|', BH, HHZT, KFID, DWID, BZ) as v from wxsj where ID=" + order), stored);

  // A change typed after the save still needs the edit right, and refuses the print.
  Editor()->Find<QPlainTextEdit>(QStringLiteral("编辑框备注"))->setPlainText(QStringLiteral("改了"));
  SetPrintSave(true);
  // Now a save is needed before the print, and the edit right is missing for it. The refusal must
  // stop the print as well, since a preview would show a remark that is not stored.
  dialogs.Message(kAnswerOk, Q(kRightsRefusal));
  const std::size_t again = dialogs.ShownBoxes().size();
  Editor()->OnToolbarClicked("print");
  SetPrintSave(false);
  EXPECT_FALSE(PreviewShownSince(again));
  dialogs.ExpectAllAsked();
  // Compared with the picture taken before the first print: the typed remark 改了 must not have
  // reached the table.
  EXPECT_EQ(Value("select concat_ws('|', BH, HHZT, KFID, DWID, BZ) as v from wxsj where ID=" + order), stored);
  CloseAll();
}

}  // namespace
}  // namespace vz
