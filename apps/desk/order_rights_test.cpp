// Every save and delete of the work-order, service, messaging and report windows asks its action's
// right where it stores, whichever door opened the window: each window is made directly (no menu, no
// router), an operator holding every right but the one under test saves or deletes, is refused with the
// rights message, and the stored rows stay as they were; the same act with the right stores. Offscreen
// against the built host and a fresh company database.
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QToolBox>
#include <QTreeWidget>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "apps/desk/desk_windows.h"
#include "apps/desk/operator_rights_testing.h"
#include "client/service/wechat_intake_controller.h"
#include "client/service/wechat_intake_window.h"
#include "client/data/system_settings.h"
#include "client/forms/field_panel.h"
#include "client/messaging/cloud_sms_settings_window.h"
#include "client/messaging/sms_send_controller.h"
#include "client/messaging/sms_send_window.h"
#include "client/messaging/staff_message_controller.h"
#include "client/messaging/staff_message_edit_window.h"
#include "client/messaging/staff_message_window.h"
#include "client/reports/document_printing.h"
#include "client/reports/print_template.h"
#include "client/reports/template_designer_window.h"
#include "client/service/accept_orders_window.h"
#include "client/service/complaint_params.h"
#include "client/service/complaint_window.h"
#include "client/service/contact_card_list_window.h"
#include "client/service/contact_card_window.h"
#include "client/service/dispatch_window.h"
#include "client/service/follow_up_questions_window.h"
#include "client/service/follow_up_visit_window.h"
#include "client/service/repair_assistant_controller.h"
#include "client/service/repair_assistant_window.h"
#include "client/service/sales_install_controller.h"
#include "client/service/sales_install_window.h"
#include "client/shell/desk_session.h"
#include "client/shell/document_router.h"
#include "client/shell/module_registry.h"
#include "client/shell/permission.h"
#include "client/shell/question_tree_view.h"
#include "client/shell/service_order_params.h"
#include "client/shell/testing/desk_window_test.h"
#include "client/workorders/batch_audit_window.h"
#include "client/workorders/commission_entry_window.h"
#include "client/workorders/progress_window.h"
#include "client/workorders/work_order_controller.h"
#include "client/workorders/work_order_window.h"
#include "common/hex_literal.h"
#include "common/ini_file.h"
#include "platform/ui/bars.h"
#include "platform/ui/controls.h"
#include "platform/ui/grid.h"
#include "platform/ui/testing/ui_testing.h"
#include "platform/ui/tree_view.h"

namespace vz {
namespace {

using ui::kAnswerNo;
using ui::kAnswerOk;
using ui::kAnswerYes;

using desk_testing::EveryRightBut;
using desk_testing::kEveryRight;
using desk_testing::Q;

// One save or delete of one window.
struct StoringAct {
  // Goes into the failure trace together with the right, as in "派单 确定 without 21016", so a failed
  // row can be told from its neighbours.
  std::string what;   // the window and what the operator does there
  // For the refused pass EveryRightBut appends it to the full set as switched off: "2202" leaves
  // the string ending in "#21024=0##2202=0#".
  std::string right;  // the right the act takes
  // Makes the records and the window the act works on, typed as the operator leaves it.
  std::function<void()> prepare;
  // The operator's act; `granted`: the right is held, so the act's own questions come and are answered.
  std::function<void(bool granted)> act;
  // The stored rows the act writes or deletes.
  std::function<std::string()> stored;
};

// The three functions of a row share no arguments. They meet in the fixture's fields: prepare
// leaves the window in window_ and the key of the record in id_, act works on window_, and stored
// queries by id_. CloseAll clears the windows between two passes, while the database rows stay.
class OrderRightsTest : public testing_support::DeskWindowTest {
 protected:
  static void SetUpTestSuite() {
    DeskWindowTest::SetUpTestSuite();
    // Rows that several acts lean on are stored once for the suite. The staff IDs are fixed
    // because NewCard, the stored rework record and the staff messages name handler 41 by number,
    // and the windows are typed with the names 受理甲 and 受理乙.
    SeedCompanyDatabase({
        // A handler of contact cards and complaints (two, so none is chosen for the operator), and the
        // categories of cards and complaints.
        "insert into ygsj (ID, BH, MC, YWY, XS) values (41, 'S41', '受理甲', '真', '假'), "
        "(42, 'S42', '受理乙', '真', '假')",
        "insert into jcxx (LBBM, MC) values ('3070', '电话'), ('3030', '服务态度'), ('3020', '重复故障')",
        // The commission list's columns.
        "insert into sysinfo (BH, MC, SZ) values ('rp_templet_setting', '提成表', "
        "'{n:\"提成表\",H:{BH:{c:\"单号\",w:90},WXYXM:{c:\"维修员\",w:100},WXYTC:{c:\"维修员提成\",w:80},KF:{"
        "c:\"服务进度\",w:120}}}')",
    });
  }

  void SetUp() override {
    if (!SetUpAsAdministrator(true)) return;
    RegisterDeskWindows();
    // Read after the sign-in that fills the session, and before any act can change it; CloseAll
    // puts it back.
    store_ = session_->store_id;
  }

  // Rights of an operator who is not the administrator.
  void GiveRights(const std::string& rights) {
    // Takes the place of the administrator that SetUp signed in. The staff messages inserted by
    // the rows below carry the same YGID 9, so they are this operator's own.
    session_->current_staff.SetID(9);
    session_->current_staff.Set("QX", rights);
  }

  // Takes the desk back to where a pass starts: the operator's store, no editor, blank work-order
  // state and no windows. It must come after the last look at window_ or the editor, because both
  // are destroyed here. Stored rows are left alone, which is why prepare makes new ones for each
  // pass.
  void CloseAll() {
    // The 接单窗口 row signs the operator into a store of its own; without this line the rows after it
    // would run in that store.
    session_->store_id = store_;
    // The work-order editor is opened through OpenDocumentByKind and not through Kept, so it is
    // fetched and destroyed on its own.
    if (ui::Window* editor = OpenWorkOrderEditor()) editor->Destroy();
    WorkOrderGlobals() = WorkOrderState();
    // An act may already have closed its window. The QPointer is null once the object is deleted,
    // and IsFinished covers a window that has closed but still exists.
    for (const QPointer<ui::Window>& window : windows_)
      if (window && !window->IsFinished()) window->Destroy();
    windows_.clear();
    // Objects given to deleteLater are freed from an event loop, and the test does not return to
    // one between passes. Sending the deferred deletes by hand, with nullptr standing for all
    // receivers, frees them before the next window is made.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // The counter is never reset, so a name is used once in the whole run, across rows and across
  // the two passes of a row. Searches by such a name find the record just made and not one left by
  // an earlier pass.
  std::string Made(const char* prefix) { return prefix + std::to_string(++made_); }
  // A record's ID: the last one inserted into the table.
  std::string Insert(const std::string& table, const std::string& sql) {
    // EXPECT and not ASSERT, because a fatal assertion needs a function that returns void.
    EXPECT_TRUE(RunSql(sql));
    // Relies on IDs that grow with each insert and on no other insert into the table between the
    // two statements.
    const std::string id = Value("select max(ID) as v from " + table);
    // Numbered, as the host's numbering of a new order expects every stored order of its period to be.
    if (table == "wxsj") EXPECT_TRUE(RunSql("update wxsj set NO=ID where ID=" + id));
    return id;
  }
  // A completed repair order of its own.
  std::string NewOrder(const std::string& visit_result = "") {
    // The number also names the customer, so made_ at 7 gives order RO7 of 客户RO7. The visit
    // columns stay blank except HFJG, which takes visit_result: a blank one leaves an order
    // without a visit, "满意" one whose visit can be deleted.
    const std::string number = "RO" + std::to_string(++made_);
    return Insert(
        "wxsj",
        "insert into wxsj (KID, BH, KHXM, GDDH, HHZT, BX, RQ, WGRQ, HFSJ, HFRY, HFXS, BFHR, HFSM, HFJG) "
        "values ('1', '" +
            number + "', '客户" + number + "', '1380000', '已完工', '保内', '2026-01-02 09:00', '2026-01-02 10:00', "
            "'', '', '', '', '', '" + visit_result + "')");
  }
  // The text 原通知 has to differ from the 请回电 that open_card types, because the row for a changed
  // card compares TZNR before and after the save. The handler is 受理甲, stored as 41.
  std::string NewCard(const std::string& order) {
    return Insert("khlx", "insert into khlx (DJID, TZRQ, TZNR, HFRQ, YGID, LB, ZDYG, TXSZ) values ('" +
                              order +
                              "', '2026-12-01 09:00', '原通知', '0000-00-00 00:00', '41', '电话', '王', '')");
  }

  template <typename W>
  W* Kept(W* window) {
    // Records the window for act and gives back the pointer with its own type, so prepare can go
    // on with Find without a cast. A row that makes a second window would lose the first one here.
    window_ = ShowKept(window);
    return window;
  }
  template <typename W>
  W* Window() {
    // The cast is not checked at run time: the type asked for must be the one that the same row's
    // prepare passed to Kept.
    return static_cast<W*>(window_.data());
  }

  std::vector<StoringAct> Acts();

  // Turns null by itself when the window is deleted, so a closed window does not leave a dangling
  // pointer for the next row.
  QPointer<ui::Window> window_;
  // Not always an ID: it holds whatever stored() searches by. The new message, the new article and
  // the SMS templates keep a name here, a new card keeps its order, and a new work order keeps its
  // customer.
  std::string id_;  // the record the act works on
  int made_ = 0;
  std::string store_;  // the operator's store, as logged in
};

// Only builds the table; no window or record is made until the test calls prepare. The helper
// lambdas are locals of this function, so the rows capture them by value, and they reach the
// fixture through this. A row captured by reference to a helper would be left dangling once the
// table is returned.
std::vector<StoringAct> OrderRightsTest::Acts() {
  std::vector<StoringAct> acts;

  // ---- 客户联系卡: a new card as the work-order editor opens it (its order, no card), a stored card
  // changed, and the card list's 删除.
  const auto open_card = [this](const std::string& order, const std::string& card) {
    // Both parameters are written each time, a blank one too, since CloseAll does not clear them
    // and a card left from the row before could otherwise be opened. They are set before the
    // window is made.
    SetWindowParam(kContactCardOrderParam, order);
    SetWindowParam(kContactCardIdParam, card);
    auto* window = Kept(new ContactCardWindow());
    window->Find<QPlainTextEdit>(QStringLiteral("编辑框2"))->setPlainText(QStringLiteral("请回电"));
    EXPECT_TRUE(ui::Choose(window, QStringLiteral("经手人组合框"), QStringLiteral("受理甲")));
    EXPECT_TRUE(ui::Choose(window, QStringLiteral("类别组合框"), QStringLiteral("电话")));
  };
  // The order is new in each pass, so the count starts at 0. A refused save leaves 0 and a granted
  // one makes it 1.
  acts.push_back({"客户联系卡 - 编辑 保存 a new card of the order", "2202",
                  [this, open_card] { open_card(id_ = NewOrder(), ""); },
                  [this](bool) { ASSERT_TRUE(ui::Click(window_, QStringLiteral("按钮保存"))); },
                  [this] { return Value("select count(*) as v from khlx where DJID='" + id_ + "'"); }});
  acts.push_back({"客户联系卡 - 编辑 保存 a stored card", "2203",
                  [this, open_card] {
                    // Kept apart from id_ because the card and the window both need the order,
                    // while stored() looks for the card. With the right, TZNR goes from 原通知 to
                    // 请回电.
                    const std::string order = NewOrder();
                    open_card(order, id_ = NewCard(order));
                  },
                  [this](bool) { ASSERT_TRUE(ui::Click(window_, QStringLiteral("按钮保存"))); },
                  [this] { return Value("select TZNR as v from khlx where ID='" + id_ + "'"); }});
  acts.push_back(
      {"客户联系卡 删除 a card of the list", "2204",
       [this] {
         const std::string order = NewOrder();
         id_ = NewCard(order);
         SetWindowParam(kContactCardOrderParam, order);
         // The order was made a moment ago and has this one card, so the card is expected in row
         // 1, below the heading row. The deletion works on the current row, hence the cell is
         // chosen before the act.
         Kept(new ContactCardListWindow())->Find<ui::Grid>(QStringLiteral("高级表格1"))->SetCurrentCell(1, 1);
       },
       [this](bool granted) {
         // The answer is queued before the act because the dialog comes up while the act is still
         // running. It is queued only with the right: the refusal must come before the question,
         // and a question left unasked would fail ExpectAllAsked.
         if (granted) dialogs.Message(kAnswerOk, QStringLiteral("此操作将在信息库中删除一条记录"));
         Window<ContactCardListWindow>()->OnToolbar(3);
       },
       [this] { return Value("select count(*) as v from khlx where ID='" + id_ + "'"); }});

  // ---- 信息回访: a visit saved, and a stored visit deleted (the window's one button does either).
  const auto open_visit = [this](const std::string& order) {
    SetWindowParam(kFollowUpOrderParam, order);
    Kept(new FollowUpWindow());
  };
  // Serves both visit rows. Saving takes HFJG from blank to 满意; deleting starts from 满意 and must
  // leave something else.
  const auto visit_result = [this] { return Value("select HFJG as v from wxsj where ID='" + id_ + "'"); };
  acts.push_back(
      {"信息回访 保存 a visit", "2131",
       [this, open_visit] {
         open_visit(id_ = NewOrder());
         window_->Find<QComboBox>(QStringLiteral("回访结果组合框1"))->setCurrentText(QStringLiteral("满意"));
       },
       [this](bool granted) {
         if (granted) dialogs.Message(kAnswerOk, QStringLiteral("数据已保存"));
         ASSERT_TRUE(ui::Click(window_, QStringLiteral("保存按钮1")));
       },
       visit_result});
  // The order already carries the result 满意, and that alone makes the same 保存按钮1 delete instead of
  // save; the question queued below differs accordingly.
  acts.push_back({"信息回访 删除 a stored visit", "2131",
                  [this, open_visit] { open_visit(id_ = NewOrder("满意")); },
                  [this](bool granted) {
                    if (granted) dialogs.Message(kAnswerYes, QStringLiteral("确认要删除回访信息吗？"));
                    ASSERT_TRUE(ui::Click(window_, QStringLiteral("保存按钮1")));
                  },
                  visit_result});

  // ---- 返修投诉: a new complaint (kind 35) and a stored rework record (kind 36) saved.
  const auto open_complaint = [this](const char* kind, const std::string& record, const std::string& order) {
    // A new complaint is given by its order with a blank record, a stored one by its record with a
    // blank order. All three are written so that nothing of the previous complaint row carries
    // over.
    SetWindowParam(kComplaintKindParam, kind);
    SetWindowParam(kComplaintIdParam, record);
    SetWindowParam(kComplaintOrderParam, order);
    auto* window = Kept(new ComplaintWindow());
    EXPECT_TRUE(ui::Choose(window, QStringLiteral("经手人组合框"), QStringLiteral("受理乙")));
    // Must differ from the 原因 stored by the rework row, which compares CSYY before and after the
    // save.
    EXPECT_TRUE(ui::Type(window, QStringLiteral("产生原因编辑框"), QStringLiteral("态度差")));
  };
  const auto save_complaint = [this](bool granted) {
    if (granted) dialogs.Message(kAnswerOk, QStringLiteral("保存完毕！"));
    ASSERT_TRUE(ui::Click(window_, QStringLiteral("保存")));
  };
  acts.push_back(
      {"客户投诉 保存 a new complaint", "2141",
       [this, open_complaint] {
         // id_ is the order and not the complaint, which has no ID until it is saved. stored()
         // therefore counts records of kind 35 by WXID, from 0 to 1.
         open_complaint("35", "", id_ = NewOrder());
         EXPECT_TRUE(ui::Choose(window_, QStringLiteral("返修类别组合框"), QStringLiteral("服务态度")));
       },
       save_complaint,
       [this] { return Value("select count(*) as v from ts where KID='35' and WXID='" + id_ + "'"); }});
  acts.push_back(
      {"多次维修 保存 a stored rework record", "2151",
       [this, open_complaint] {
         // The rework record points at this order through WXID, LSID and XID, and its number is
         // built from the order's ID, so order 12 gives FX12. The window is then opened by the
         // record alone.
         const std::string order = NewOrder();
         id_ = Insert("ts",
                      "insert into ts (KID, BH, RQ, YGID, LB, CSYY, ZDYG, WXID, LSID, XID) values ('36', "
                      "'FX" +
                          order + "', '2026-01-02 09:00', '41', '重复故障', '原因', '别人', '" + order +
                          "', '" + order + "', '" + order + "')");
         open_complaint("36", id_, "");
       },
       save_complaint, [this] { return Value("select CSYY as v from ts where ID='" + id_ + "'"); }});

  // ---- 消息管理: a new staff message saved, and one deleted from the list.
  acts.push_back({"微信接单 删除 a report", "913101",
                  [this] {
                    id_ = "微信删" + std::to_string(++made_);
                    // Other reports are cleared so that the new one stands alone in the list: the
                    // act calls OnDeleteClicked without choosing a row first. It also keeps the
                    // LIKE search in stored() from meeting a longer name with the same beginning,
                    // such as 微信删70 for 微信删7.
                    EXPECT_TRUE(RunSql("delete from tctx where KID='微信报单'"));
                    EXPECT_TRUE(RunSql("insert into tctx (KID, NR, RQ) values ('微信报单', '\"KHXM\":\"" + id_ +
                                       "\",\"GDDH\":\"139\"', now())"));
                    Kept(new WeChatIntakeWindow());
                  },
                  [this](bool granted) {
                    if (granted) dialogs.Message(kAnswerYes, Q(kDeleteReportQuestion));
                    Window<WeChatIntakeWindow>()->OnDeleteClicked();
                  },
                  [this] { return Value("select count(*) as v from tctx where NR like '%" + id_ + "%'"); }});
  acts.push_back({"消息管理 保存 a new message", "6102",
                  [this] {
                    SetWindowParam(kStaffMessageIdParam, "");
                    auto* window = new StaffMessageEditWindow();
                    // The tag says whether the editor adds (新增) or changes (修改) a message, and it
                    // is set before Kept shows the window. The attachment row below does the same
                    // with 修改.
                    ui::SetTag(window, QStringLiteral("新增"));
                    Kept(window);
                    id_ = "MSG" + std::to_string(++made_);
                    EXPECT_TRUE(ui::Type(window, QStringLiteral("编辑框1"), Q(id_)));
                  },
                  [this](bool) { ASSERT_TRUE(ui::Click(window_, QStringLiteral("按钮保存"))); },
                  [this] { return Value("select count(*) as v from xx where MC='" + id_ + "'"); }});
  acts.push_back({"消息管理 删除 a message", "6102",
                  [this] {
                    id_ = "DEL" + std::to_string(++made_);
                    EXPECT_TRUE(RunSql("insert into xx (MC, YGID, SYGID, RQ, XS, YDBZ, BZ) values ('" + id_ +
                                       "', '9', '|41|', now(), '假', '', '正文')"));
                    auto* window = Kept(new StaffMessageWindow());
                    EXPECT_TRUE(ui::Type(window, QStringLiteral("编辑框1"), Q(id_)));
                    // The title is used by no other message, so the search leaves one row and row
                    // 1 is the message to delete.
                    EXPECT_TRUE(ui::Click(window, QStringLiteral("消息搜索按钮")));
                    window->Find<ui::Grid>(QStringLiteral("高级表格1"))->SetCurrentCell(1, 1);
                  },
                  [this](bool granted) {
                    if (granted) dialogs.Message(kAnswerOk, QStringLiteral("确定删除吗?"));
                    Window<StaffMessageWindow>()->DeleteCurrent();
                  },
                  [this] { return Value("select count(*) as v from xx where MC='" + id_ + "'"); }});
  acts.push_back(
      {"消息管理 上传 an attachment", "6102",
       [this] {
         // An attachment hangs on a stored message, so the message is inserted first and opened
         // for change. Its ID is what the picture rows of type 5 are counted by.
         id_ = Insert("xx", "insert into xx (MC, YGID, SYGID, RQ, XS, YDBZ, BZ) values ('" + Made("附件") +
                                "', '9', '|41|', now(), '假', '', '正文')");
         SetWindowParam(kStaffMessageIdParam, id_);
         auto* window = new StaffMessageEditWindow();
         ui::SetTag(window, QStringLiteral("修改"));
         Kept(window);
       },
       [this](bool granted) {
         // Without the right the refusal has to come before the file dialog, so neither a file nor
         // an answer for that dialog is prepared.
         if (granted) {
           const std::filesystem::path file = folder_.File("report.txt");
           // The stream is a temporary that closes at the end of this statement, so the text is on
           // disk before the window reads the file.
           std::ofstream(file) << "维修报告";
           dialogs.OpenFile(QString::fromStdString(file.string()))
               .Message(kAnswerOk, QStringLiteral("数据已上传成功！"));
         }
         ASSERT_TRUE(ui::Click(window_, QStringLiteral("超级按钮1")));
       },
       [this] { return Value("select count(*) as v from pic where TYPE='5' and DJID='" + id_ + "'"); }});

  // ---- 销售需安装: an audited sale's line that needs installing made into an installation order.
  acts.push_back(
      {"销售需安装 生成 an installation order", "2182",
       [this] {
         // The inserts follow the references: the sale needs the customer's ID in DWID, and the
         // line needs the sale in DJID and the goods in PJID. The line comes last, and its ID is
         // kept because the generated order is found by it in S1.
         const std::string customer = Insert("khsj", "insert into khsj (BH, MC, GDDH, YDDH, LXDZ) values ('" +
                                                         Made("AZ") + "', '安装客户', '', '', '')");
         const std::string goods =
             Insert("pjsj", "insert into pjsj (BH, MC, XH) values ('" + Made("G") + "', '海尔', 'KFR')");
         const std::string sale =
             Insert("wxsj", "insert into wxsj (KID, BH, DWID, SHYG, KHXM) values ('4', '" + Made("XS") +
                                "', '" + customer + "', '管理员', '安装客户')");
         id_ = Insert("wxmx", "insert into wxmx (DJID, KID, PJID, SL, XSL, XAZ) values (" + sale + ", '4', " +
                                  goods + ", '1', '', '真')");
         auto* window = Kept(new SalesInstallWindow());
         ui::Grid& pending = *window->Find<ui::Grid>(QStringLiteral("高级表格1"));
         // The refused pass generates nothing and so leaves its line pending; the granted pass
         // cannot count on row 1. The line is looked up by its ID in column 12, from row 1 on to
         // skip the heading, and -1 stands for not found.
         int row = -1;
         for (int r = 1; r < pending.RowCount(); ++r)
           if (pending.Text(r, 12) == Q(id_)) row = r;
         ASSERT_GT(row, 0) << "line " << id_ << " pending";
         // Picks the line for generating. It belongs to prepare, so that the act is the generate
         // button alone.
         ASSERT_TRUE(ui::DoubleClickCell(pending, row, 2));
       },
       [this](bool granted) {
         if (granted) dialogs.Message(kAnswerYes, Q(kGenerateQuestion));
         window_->Find<ui::ToolBar>(QStringLiteral("工具条1"))->ButtonClicked(SalesInstallWindow::kGenerate);
       },
       [this] { return Value("select count(*) as v from wxsj where S1='" + id_ + "'"); }});

  // ---- 维修助手: an article added, one changed, one deleted.
  const auto open_assistant = [this](const std::string& article) {
    auto* window = Kept(new RepairAssistantWindow());
    // Brings up the page with the article list before anything is chosen or a toolbar button is
    // used.
    window->Find<QToolBox>(QStringLiteral("卷帘式菜单1"))->setCurrentIndex(0);
    // A new article needs no choice in the list. The other rows go on and find theirs by the ID
    // kept in the item's user data, because articles of earlier passes are listed too.
    if (article.empty()) return;
    QTreeWidget& list = *window->Find<QTreeWidget>(QStringLiteral("超级列表框资料"));
    for (int i = 0; i < list.topLevelItemCount(); ++i)
      if (list.topLevelItem(i)->data(0, Qt::UserRole).toString() == Q(article))
        list.setCurrentItem(list.topLevelItem(i));
    ASSERT_NE(list.currentItem(), nullptr) << "article " << article;
  };
  const auto new_article = [this] {
    return Insert("wxzl", "insert into wxzl (MC, XH, LBBM, BZ, I1, FJ) values ('" + Made("资料") +
                              "', 'KFR', '1', '', 0, '')");
  };
  // Looks up window_ when it is called and not when the table is built, since at that time no
  // window exists.
  const auto assistant = [this] { return Window<RepairAssistantWindow>(); };
  // Buttons 1 and 2 start adding or changing, 3 deletes and 5 saves. Button 1 is pressed in
  // prepare, under the full rights, so that the refusal tested is the one at saving. The same
  // button 5 takes 610301 here and 610302 in the next row, depending on how the edit began.
  acts.push_back({"维修助手 保存 a new article", "610301",
                  [this, open_assistant, assistant] {
                    open_assistant("");
                    assistant()->OnArticleToolbar(1);
                    EXPECT_TRUE(ui::Type(window_, QStringLiteral("编辑框名称"), Q(id_ = Made("新资料"))));
                  },
                  [assistant](bool) { assistant()->OnArticleToolbar(5); },
                  [this] { return Value("select count(*) as v from wxzl where MC='" + id_ + "'"); }});
  acts.push_back({"维修助手 保存 a changed article", "610302",
                  [this, open_assistant, assistant, new_article] {
                    open_assistant(id_ = new_article());
                    assistant()->OnArticleToolbar(2);
                    EXPECT_TRUE(
                        ui::Type(window_, QStringLiteral("编辑框名称"), QStringLiteral("改过的资料")));
                  },
                  [assistant](bool) { assistant()->OnArticleToolbar(5); },
                  [this] { return Value("select MC as v from wxzl where ID='" + id_ + "'"); }});
  acts.push_back({"维修助手 删除 an article", "610303",
                  [this, open_assistant, new_article] { open_assistant(id_ = new_article()); },
                  [this, assistant](bool granted) {
                    if (granted) dialogs.Message(kAnswerYes, Q(kRepairDeleteQuestionText));
                    assistant()->OnArticleToolbar(3);
                  },
                  [this] { return Value("select count(*) as v from wxzl where ID='" + id_ + "'"); }});
  // Attaching a file counts as changing the article and takes the same right as the row for a
  // changed one. No closing message is queued, unlike for a staff message's attachment.
  acts.push_back(
      {"维修助手 上传 an attachment", "610302",
       [this, open_assistant, new_article] { open_assistant(id_ = new_article()); },
       [this](bool granted) {
         if (granted) {
           const std::filesystem::path file = folder_.File("manual.txt");
           std::ofstream(file) << "说明";
           dialogs.OpenFile(QString::fromStdString(file.string()));
         }
         ASSERT_TRUE(ui::Click(window_, QStringLiteral("超级按钮1")));
       },
       [this] { return Value("select count(*) as v from pic where TYPE='4' and DJID='" + id_ + "'"); }});

  // ---- 回访要点: a point changed in its editor, and one deleted from the tree.
  const auto new_point = [this] {
    // Made raises the counter first, and the node number below reads it afterwards, so both carry
    // the same number: at 31 the point is P31, named 要点P31, under node 7.931.
    const std::string code = Made("P");
    return Insert("hfxx", "insert into hfxx (isgroup, nodeid, BH, MC, JE, XS) values (0, '7.9" +
                              std::to_string(made_) + "', '" + code + "', '要点" + code + "', 1, '假')");
  };
  acts.push_back({"回访要点编辑 保存 a point", "5152",
                  [this, new_point] {
                    id_ = new_point();
                    Kept(new FollowUpQuestionEditWindow(std::stoll(id_), 0, false));
                    EXPECT_TRUE(ui::Type(window_, QStringLiteral("编辑框2"), QStringLiteral("改过的要点")));
                  },
                  [this](bool granted) {
                    if (granted) dialogs.Message(kAnswerOk, QStringLiteral("保存成功"));
                    ASSERT_TRUE(ui::Click(window_, QStringLiteral("按钮保存")));
                  },
                  [this] { return Value("select MC as v from hfxx where ID='" + id_ + "'"); }});
  acts.push_back({"回访要点 删除 a point", "5152",
                  [this, new_point] {
                    id_ = new_point();
                    auto* window = Kept(new FollowUpQuestionsWindow());
                    QuestionTreeView& tree = *window->Find<QuestionTreeView>(QStringLiteral("超级列表框1"));
                    // Points left by earlier passes are still in the tree, so the new one is found
                    // by its ID as a number and not by its position.
                    for (int i = 0; i < tree.ItemCount(); ++i)
                      if (tree.NodeId(i) == std::stoll(id_)) tree.SetCurrent(i);
                  },
                  [this](bool granted) {
                    if (granted) dialogs.Message(kAnswerYes, QStringLiteral("确定要删除选中的条目吗？"));
                    Window<FollowUpQuestionsWindow>()->OnToolbar(FollowUpQuestionsWindow::kDelete);
                  },
                  [this] { return Value("select count(*) as v from hfxx where ID='" + id_ + "'"); }});

  // ---- 打印模板设置: the work orders' print template saved and deleted.
  const auto open_designer = [this] {
    // Stores a small real template, two rows by three columns with one text, so that the designer
    // has something to load. The same start serves saving, deleting and renaming.
    PrintSheet sheet;
    sheet.Resize(2, 3);
    sheet.Cell(1, 1).text = "抬头";
    const std::string name = Made("模板");
    // The template goes in as a hex literal because its text contains single quotes, as in
    // {paper:'2'}, which would end a quoted SQL string.
    id_ = Insert("dylb", "insert into dylb (MC, KID, LBBM, WJM, HLX, XT, BBWB) values ('" + name +
                             "', '1', '', 'f" + name + ".frf', '2', '0', " +
                             Utf8HexLiteral(WritePrintTemplate(sheet, "{paper:'2'};")) + ")");
    SetWindowParam(kPrintTemplateIdParam, id_);
    SetWindowParam(kPrintTemplateKindParam, "");
    auto* window = Kept(new PrintTemplateDesignerWindow());
    // Leaves an unsaved change in the designer. The saving row looks for this very text: instr
    // gives 0 while it is missing from the stored template and its position once it is there.
    EXPECT_TRUE(ui::EditCell(*window->Find<ui::Grid>(QStringLiteral("表格1")), 0, 1, QStringLiteral("新字")));
  };
  acts.push_back(
      {"打印模板设置 保存 a work-order template", "913107", open_designer,
       [this](bool granted) {
         if (granted)
           dialogs.Message(kAnswerYes, QStringLiteral("你要复盖"))
               .Message(kAnswerOk, QStringLiteral("数据保存成功"));
         Window<PrintTemplateDesignerWindow>()->OnSave();
       },
       [this] { return Value("select instr(BBWB, '新字') as v from dylb where ID='" + id_ + "'"); }});
  acts.push_back({"打印模板设置 删除 a work-order template", "913107", open_designer,
                  [this](bool granted) {
                    // Two questions come one after the other and are answered in the order queued.
                    // The second, about the related report files, is answered no, so the row tests
                    // the deletion of the template record alone.
                    if (granted)
                      dialogs.Message(kAnswerYes, QStringLiteral("此操作将删除一条记录"))
                          .Message(kAnswerNo, QStringLiteral("是否删除相关文件报表"));
                    Window<PrintTemplateDesignerWindow>()->DeleteTemplate();
                  },
                  [this] { return Value("select count(*) as v from dylb where ID='" + id_ + "'"); }});
  acts.push_back({"打印模板设置 修改名称 a work-order template", "913107", open_designer,
                  [this](bool granted) {
                    // Must differ from the name prepare gave, which is 模板 with a number, or the
                    // comparison of MC would see no change.
                    if (granted) dialogs.Input(QStringLiteral("改过的模板"));
                    ASSERT_TRUE(
                        ui::TriggerMenuItem(window_, QStringLiteral("编辑报表"), QStringLiteral("修改名称")));
                  },
                  [this] { return Value("select MC as v from dylb where ID='" + id_ + "'"); }});

  // ---- 工单: a stored order's remark saved in the editor.
  acts.push_back({"工单 保存 a stored order", "913102",
                  [this] {
                    // The router makes this window, so there is no pointer to pass to Kept. The
                    // row reaches it through OpenWorkOrderEditor in both prepare and act, and
                    // window_ plays no part.
                    OpenDocumentByKind("1", id_ = NewOrder(), 0);
                    ui::Window* editor = OpenWorkOrderEditor();
                    ASSERT_NE(editor, nullptr);
                    editor->Find<QPlainTextEdit>(QStringLiteral("编辑框备注"))
                        ->setPlainText(QStringLiteral("改过的备注"));
                  },
                  [](bool) { dynamic_cast<WorkOrderWindow&>(*OpenWorkOrderEditor()).SaveWorkOrder(); },
                  [this] { return Value("select BZ as v from wxsj where ID='" + id_ + "'"); }});

  // ---- 提成输入: a technician's commission typed into the list, and one amount for the ticked orders.
  const auto open_commission = [this] {
    // The commission is kept in two places: WXYTC of the order and WXYTC of the technician's own
    // row in wxyg. Both start blank; the row for typed input checks the order, the row for the
    // batch amount checks the technician's.
    id_ = Insert(
        "wxsj",
        "insert into wxsj (KID, BH, ZH, SH, JSID, HHZT, RQ, WXYXM, WXYTC, WXYQTTC, HJJE) values ('1', '" +
            Made("TC") + "', '0', '1', '', '在修', now(), '张工', '', '', 100)");
    EXPECT_TRUE(RunSql("insert into wxyg (DJID, YGID, WXYTC, WXYQTTC) values ('" + id_ + "', '1', '', '')"));
    // Selects the column layout 提成表 that the suite's set-up stored, so that the list has a WXYTC
    // column to type into. Written before the window is made, which would otherwise open with
    // whatever layout was set.
    EXPECT_TRUE(IniFile(session_->sys_ini_path().string()).Write("列调整模板", "维修模板3", "提成表"));
    auto* window = Kept(new CommissionEntryWindow());
    ui::Grid& grid = *window->Find<ui::Grid>(QStringLiteral("高级表格1"));
    // The last column holds the order's ID. Orders of other rows can be listed as well, so the
    // right row is searched for instead of assumed.
    for (int row = 1; row < grid.RowCount(); ++row)
      if (grid.Text(row, grid.ColumnCount() - 1) == Q(id_)) grid.SetCurrentCell(row, 1);
    ASSERT_GT(grid.CurrentRow(), 0) << "order " << id_ << " listed";
  };
  const auto commission_grid = [this] { return window_->Find<ui::Grid>(QStringLiteral("高级表格1")); };
  acts.push_back({"提成输入 维修员提成", "913102", open_commission,
                  [this, commission_grid](bool) {
                    ui::Grid& grid = *commission_grid();
                    // The column is asked for by its key because its position comes from the
                    // stored layout. EditCell must succeed in both passes; whether the 15 is kept
                    // shows only in the stored value.
                    ASSERT_TRUE(ui::EditCell(grid, grid.CurrentRow(),
                                             Window<CommissionEntryWindow>()->ColumnOf("WXYTC"),
                                             QStringLiteral("15")));
                  },
                  [this] { return Value("select WXYTC as v from wxsj where ID='" + id_ + "'"); }});
  acts.push_back(
      {"提成输入 批量输入提成金额", "913102",
       [open_commission, commission_grid] {
         open_commission();
         ui::Grid& grid = *commission_grid();
         // Column 0 is the tick box, and the batch amount applies to ticked orders, so being the
         // current row is not enough.
         ASSERT_TRUE(ui::ClickCell(grid, grid.CurrentRow(), 0));
       },
       [this](bool granted) {
         // The amount is asked for first and the closing message follows, so the answers are
         // queued in that order. Without the right not even the amount may be asked.
         if (granted)
           dialogs.Input(QStringLiteral("20")).Message(kAnswerOk, QStringLiteral("数据处理完成！"));
         Window<CommissionEntryWindow>()->OnBatchAmount();
       },
       [this] { return Value("select WXYTC as v from wxyg where DJID='" + id_ + "'"); }});

  // ---- 批量审核: a completed order audited with its settlement.
  acts.push_back(
      {"批量审核 确定", "913104",
       [this] {
         const std::string maker = Insert("khsj", "insert into khsj (BH, MC, CJBZ, XS) values ('" +
                                                      Made("SC") + "', '审核厂家', '真', '假')");
         // Reads the counter just raised by the maker's name, so SC50 goes with account number
         // 100150. Both records are made before the order, which names them in JSDWID and ZHID as
         // what its settlement needs.
         const std::string account = Insert("kjkm", "insert into kjkm (BH, MC, XS) values ('1001" +
                                                        std::to_string(made_) + "', '审核柜', '假')");
         const std::string customer = Made("审核客户");
         id_ = Insert("wxsj", "insert into wxsj (KID, BH, KHXM, WGRQ, SHYG, JSDWID, ZHID) values ('1', '" +
                                  Made("SH") + "', '" + customer + "', '2024-06-02', '', '" + maker + "', '" +
                                  account + "')");
         auto* window = Kept(new BatchAuditWindow(*session_));
         // The customer's name occurs on one order only, so the search narrows the list to it and
         // ticking row 1 cannot pick an order of another row.
         EXPECT_TRUE(ui::Type(window, QStringLiteral("编辑框1"), Q(customer)));
         EXPECT_TRUE(ui::Click(window, QStringLiteral("超级按钮1搜索")));
         window->Find<ui::Grid>(QStringLiteral("高级表格1"))->SetChecked(1, 0, true);
       },
       [this](bool granted) {
         if (granted) dialogs.Message(kAnswerNo, QStringLiteral("是否继续审核工作"));
         ASSERT_TRUE(ui::Click(window_, QStringLiteral("超级按钮1确定")));
       },
       [this] { return Value("select SH as v from wxsj where ID='" + id_ + "'"); }});

  acts.push_back(
      {"工单 保存 a new order", "913101",
       [this] {
         const std::string customer = Made("新单客户");
         // The order does not exist yet, so the customer made for it serves as the key: counting
         // orders with this DWID gives 0 before and 1 after a granted save.
         id_ = Insert("khsj", "insert into khsj (BH, MC, LBBM, GDDH, LXDZ, XS, YE) values ('" + customer +
                                  "', '" + customer + "', '1', '', '', '假', 0)");
         OpenDocumentByKind("1", "", 0);
         auto* editor = dynamic_cast<WorkOrderWindow*>(OpenWorkOrderEditor());
         ASSERT_NE(editor, nullptr);
         FieldPanel& head = editor->HeadPanel();
         const std::string warehouse = Value("select ID as v from kfsj order by ID limit 0,1");
         const std::string warehouse_name = Value("select MC as v from kfsj where ID='" + warehouse + "'");
         auto* combo = editor->Find<QComboBox>(QStringLiteral("库房组合框"));
         // The list is replaced by a single entry, with the name as text and the ID as data, so
         // that index 0 is certain to be the warehouse read from the database.
         combo->clear();
         combo->addItem(Q(warehouse_name), Q(warehouse));
         combo->setCurrentIndex(0);
         // Pairs a field key with an ID and a text. A blank ID marks a plain value: BX is simply
         // set to 保外, while KFID and DWID refer to a record.
         const std::pair<const char*, std::pair<std::string, std::string>> typed[] = {
             {"KFID", {warehouse, warehouse_name}}, {"DWID", {id_, customer}}, {"BX", {"", "保外"}}};
         for (const auto& [key, value] : typed) {
           const int field = head.FindField(key);
           // FindField gives nothing above 0 for a field the head panel does not have, and a
           // locked field cannot be typed by an operator either. Both are passed over instead of
           // failing the row.
           if (field <= 0 || head.GetFieldReadOnly(field) != 0) continue;
           if (value.first.empty()) {
             head.SetFieldValue(field, value.second);
           } else {
             // Takes the text before the ID, the reverse of the pairs above; swapped, the
             // customer's name would land where the ID belongs.
             head.SetFieldRecord(field, value.second, value.first);
           }
         }
       },
       [](bool) { dynamic_cast<WorkOrderWindow&>(*OpenWorkOrderEditor()).SaveWorkOrder(); },
       [this] { return Value("select count(*) as v from wxsj where DWID='" + id_ + "'"); }});

  // ---- 服务进度 of an order.
  acts.push_back(
      {"服务进度 确定", "913102",
       [this] {
         id_ = NewOrder();
         // The progress window works on the order named here, so it is set before the window is
         // made. NewOrder leaves KF unset, which makes the typed 已上门 show as a change.
         SetWindowParam(kProgressOrderParam, id_);
         auto* window = Kept(new ProgressWindow(*session_));
         window->Find<QPlainTextEdit>(QStringLiteral("编辑框1"))->setPlainText(QStringLiteral("已上门"));
       },
       [this](bool) { ASSERT_TRUE(ui::Click(window_, QStringLiteral("按钮确定"))); },
       [this] { return Value("select KF as v from wxsj where ID='" + id_ + "'"); }});

  // ---- 接单窗口: an order dispatched to the operator's store accepted.
  acts.push_back(
      {"接单窗口 接收 an order", "2109",
       [this] {
         // Each pass gets a store of its own with one order dispatched to it. The order refused in
         // the first pass belongs to another store, so row 1 is the new order in the second pass
         // as well.
         const std::string store = Insert("mdxx", "insert into mdxx (MC) values ('" + Made("接单店") + "')");
         id_ = Insert("wxsj", "insert into wxsj (KID, BH, KHXM, HHZT, PDBMID, JDYID, MDID) values ('1', '" +
                                  Made("JD") + "', '接单客户', '待修', '" + store + "', '', '')");
         // Switched before the window is made, because it lists by the operator's store. CloseAll
         // switches back.
         session_->store_id = store;
         auto* window = Kept(new AcceptOrdersWindow());
         window->Find<ui::Grid>(QStringLiteral("高级表格1"))->SetChecked(1, 0, true);
       },
       [this](bool granted) {
         if (granted) dialogs.Message(kAnswerOk, QStringLiteral("此单已成功接收！"));
         window_->Find<ui::ToolBar>(QStringLiteral("工具条1"))->Press(1);
       },
       [this] { return Value("select JDYID as v from wxsj where ID='" + id_ + "'"); }});

  // ---- 派单: an order dispatched to a store.
  acts.push_back({"派单 确定", "21016",
                  [this] {
                    const std::string store = Made("派单店");
                    // The new ID is not needed: the store is picked in the tree by its name, which
                    // no other store has. After a granted act PDBMID changes from blank to that
                    // store.
                    Insert("mdxx", "insert into mdxx (MC, XS) values ('" + store + "', '')");
                    const std::string customer = Made("派单客户");
                    id_ = Insert("wxsj",
                                 "insert into wxsj (KID, BH, KHXM, GDDH, HHZT, SH, PDBMID, JDYID) values "
                                 "('1', 'PD-" +
                                     customer + "', '" + customer + "', '1380000', '待修', '0', '', '')");
                    auto* window = Kept(new DispatchWindow());
                    // Two choices are needed before the act: the order, found by its customer and
                    // ticked, and the target store, made current in the tree.
                    EXPECT_TRUE(ui::Type(window, QStringLiteral("编辑框1"), Q(customer)));
                    EXPECT_TRUE(ui::Click(window, QStringLiteral("超级按钮1搜索")));
                    ui::TreeView& stores = *window->Find<ui::TreeView>(QStringLiteral("树型框1"));
                    for (int i = 0; i < stores.ItemCount(); ++i)
                      if (stores.Text(i) == Q(store)) stores.SetCurrent(i);
                    window->Find<ui::Grid>(QStringLiteral("高级表格1"))->SetChecked(1, 0, true);
                  },
                  [this](bool granted) {
                    if (granted) dialogs.Message(kAnswerYes, QStringLiteral("确定要派单到门店"));
                    ASSERT_TRUE(ui::Click(window_, QStringLiteral("超级按钮1确定")));
                  },
                  [this] { return Value("select PDBMID as v from wxsj where ID='" + id_ + "'"); }});

  // ---- 短信收发's templates: one saved, one deleted; 云短信设置: the account stored.
  const auto open_sms = [this] {
    // Blank parameters open the window for a new message tied to no order or record. The window is
    // returned because the two template rows still have to type or choose in it.
    SetWindowParam(kSmsOrderParam, "");
    SetWindowParam(kSmsRecordParam, "");
    auto* window = new SmsSendWindow();
    ui::SetTag(window, QStringLiteral("新增"));
    return Kept(window);
  };
  acts.push_back(
      {"短信收发 模板保存", "7002",
       [this, open_sms] {
         SmsSendWindow* window = open_sms();
         // Opens the template entry before its name and text are typed. The name is the key, as
         // the template has no ID until it is saved.
         window->Find<ui::ToolBar>(QStringLiteral("工具条_短信快输"))->Press(0);
         EXPECT_TRUE(ui::Type(window, QStringLiteral("编辑框模板名称"), Q(id_ = Made("模板"))));
         window->Find<QPlainTextEdit>(QStringLiteral("编辑框模板"))->setPlainText(QStringLiteral("您好"));
       },
       [this](bool granted) {
         if (granted) dialogs.Message(kAnswerOk, QStringLiteral("保存成功"));
         ASSERT_TRUE(ui::Click(window_, QStringLiteral("超级按钮模板保存")));
       },
       [this] { return Value("select count(*) as v from jcxx where LBBM='3060' and MC='" + id_ + "'"); }});
  acts.push_back(
      {"短信收发 模板删除", "7002",
       [this, open_sms] {
         id_ = Made("旧模板");
         EXPECT_TRUE(RunSql("insert into jcxx (MC, BZ, LBBM) values ('" + id_ + "', '您好', '3060')"));
         SmsSendWindow* window = open_sms();
         ui::ListView& list = *window->Find<ui::ListView>(QStringLiteral("超级列表框2"));
         // List items count from 0 here, unlike the rows of a grid, where 0 is the heading. Other
         // templates can be present, so the one to delete is matched by its name in column 0.
         for (int i = 0; i < list.ItemCount(); ++i)
           if (list.Text(i, 0) == Q(id_)) list.SetCurrent(i);
       },
       [this](bool granted) {
         if (granted) dialogs.Message(kAnswerYes, QStringLiteral("确定要删除选择的模板吗？"));
         ASSERT_TRUE(ui::TriggerMenuItem(window_, QStringLiteral("右键2"), QStringLiteral("删除")));
       },
       [this] { return Value("select count(*) as v from jcxx where LBBM='3060' and MC='" + id_ + "'"); }});
  acts.push_back(
      {"云短信设置 确定", "1121",
       [this] {
         auto* window = Kept(new CloudSmsSettingsWindow());
         window->Find<QLineEdit>(QStringLiteral("编辑框ID"))->setText(QStringLiteral("6543"));
         // The account name carries a new number in each pass, so a granted save differs from
         // whatever account was stored before, and no record key is needed.
         window->Find<QLineEdit>(QStringLiteral("编辑框帐号"))->setText(Q(Made("帐号")));
         window->Find<QLineEdit>(QStringLiteral("编辑框密码"))->setText(QStringLiteral("pw"));
         window->Find<QLineEdit>(QStringLiteral("编辑框签名"))->setText(QStringLiteral("【维修部】"));
       },
       [this](bool) { ASSERT_TRUE(ui::Click(window_, QStringLiteral("超级按钮云确定"))); },
       [this] { return SettingsLoader::LoadSettings(session_->data_service())->GetCloudAccount(); }});
  return acts;
}

TEST_F(OrderRightsTest, EverySaveAndDeleteAsksForItsActionsRight) {
  for (const StoringAct& act : Acts()) {
    // The refused pass runs first, then the same act with the right. The second proves that the
    // first was stopped by the right and not by a badly prepared window.
    for (const bool granted : {false, true}) {
      SCOPED_TRACE(act.what + (granted ? " with " : " without ") + act.right);
      // The window is made and typed as one with the right would leave it (some modes open only with
      // it); the act is the operator's who lacks it.
      GiveRights(kEveryRight);
      act.prepare();
      // A failed ASSERT inside prepare ends that lambda and not the test. Acting on a half-made
      // window could crash, so the test ends here.
      if (HasFatalFailure()) return;
      // Rights are narrowed only now, with the window already open, so the check must happen at
      // the moment of storing. A blank name takes nothing away and leaves the full set.
      GiveRights(EveryRightBut(granted ? "" : act.right));
      // Read after prepare, so the records it inserted do not count as the act's change.
      const std::string before = act.stored();
      // The one dialog the refused pass expects. The act queues nothing of its own in that case,
      // so a question asked before the refusal finds no answer waiting.
      if (!granted) dialogs.Message(kAnswerOk, Q(kNoPermissionText));
      act.act(granted);
      // A refusal or question that never came fails this row, not the rows after it.
      dialogs.ExpectAllAsked();
      if (granted)
        EXPECT_NE(act.stored(), before) << "stored with the right";
      else
        EXPECT_EQ(act.stored(), before) << "nothing stored without the right";
      // Comes after the second reading of the stored rows, and runs even when an expectation
      // failed, so the next pass starts without this one's windows.
      CloseAll();
    }
  }
}

}  // namespace
}  // namespace vz
