// The income and expense voucher offscreen against the built host and a fresh company database: a new
// voucher, the category picker of each kind, the final save with its postings and the draft save, the
// checks in their order, the remark of an audited voucher, the un-audit, stepping through a kind and
// printing.
#include "client/finance/income_expense_voucher_window.h"

#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QTimer>
#include <QToolBar>
#include <algorithm>

#include <functional>
#include <optional>

#include "client/data/testing/cutting_proxy.h"
#include "client/documents/document_service.h"
#include "client/documents/unaudit_delete.h"
#include "client/finance/testing/voucher_window_test.h"
#include "client/shell/module_registry.h"
#include "client/shell/save_doubt_overlay.h"
#include "client/shell/testing/stop_waiting.h"
#include "platform/net/testing/silent_listener.h"
#include "common/testing/wait_for.h"
#include "platform/ui/controls.h"

namespace vz {
namespace {

using ui::kAnswerCancel;
using ui::kAnswerNo;
using ui::kAnswerOk;
using ui::kAnswerYes;

// On this bar the tests press button 3 to step back and button 4 to step forward.
constexpr const char* kNav = "工具条_收支";
constexpr const char* kActions = "工具条_收支1";
// Positions on the action bar, where the printing test also uses button 0. They must follow the
// window's own numbering.
constexpr int kDraftButton = 2;
constexpr int kFinalButton = 3;

// The database is seeded once for the suite, so vouchers saved by one test are still there in the
// next. Tests that save therefore create a partner of their own and find their vouchers through
// it.
class IncomeExpenseVoucherTest : public testing_support::VoucherWindowTest {
 protected:
  static void SetUpTestSuite() {
    FinanceWindowTest::SetUpTestSuite();
    // The shared voucher seed is extended here and then written in one go.
    std::vector<std::string> seed = VoucherSeed();
    // Three income vouchers of two stores to step through, and a template of the expense kind.
    seed.push_back(
        "insert into wxsj (ID, KID, BH, NO, RQ, MDID, SH, BZ) values (9501, '7', 'SR-1', 1, '2024-05-01', "
        "'1', "
        "'1', '一'), (9502, '7', 'SR-2', 2, '2024-05-02', '2', '1', '二'), (9503, '7', 'SR-3', 3, "
        "'2024-05-03', "
        "'1', '1', '三'), (9601, '21', 'ZC-P', 1, '2024-05-04', '1', '1', '')");
    // The printing test picks this template by its number, 8801.
    seed.push_back(TemplateRow(8801, "21"));
    SeedCompanyDatabase(seed);
  }

  // Both parameters have to be set before the window opens, because it takes its kind and voucher
  // from them. An empty id opens a new voucher.
  IncomeExpenseVoucherWindow* OpenVoucher(const char* kind, const std::string& id = "") {
    SetWindowParam(kVoucherKindParam, kind);
    SetWindowParam(kVoucherIdParam, id);
    return Open<IncomeExpenseVoucherWindow>();
  }

  // An expense to X on account 284: one line of 120 on the rent category, 本次结算 as given.
  IncomeExpenseVoucherWindow* FillExpense(const std::string& partner, const char* settled,
                                          const char* line = "120") {
    // Staff and account are the same for all callers, so a test varies just the partner, the
    // settled amount and the amount of the line. The window is returned filled in but not saved.
    IncomeExpenseVoucherWindow* window = OpenVoucher("21");
    EXPECT_TRUE(ui::Choose(window, QStringLiteral("往来单位组合框"), QString::fromStdString(partner)));
    EXPECT_TRUE(ui::Choose(window, QStringLiteral("经手人组合框"), QStringLiteral("周会计")));
    EXPECT_TRUE(ui::Choose(window, QStringLiteral("帐户组合框"), QStringLiteral("维修现金")));
    PutLine(*window, 1, "8301", line);
    EXPECT_TRUE(ui::Type(window, QStringLiteral("本次结算编辑框"), QString::fromUtf8(settled)));
    return window;
  }

  std::string VoucherOf(const std::string& partner) {
    // Takes the highest ID, so after a second save for the same partner this gives the newer
    // voucher. The ID is returned as text, ready to be put into the next query.
    return Value("select max(ID) as v from wxsj where KID='21' and DWID='" + partner + "'");
  }
};

TEST_F(IncomeExpenseVoucherTest, ANewVoucherStartsEmptyAndThePickerOffersTheKindsCategories) {
  IncomeExpenseVoucherWindow* window = OpenVoucher("21");
  ASSERT_FALSE(window->IsFinished());
  // A placeholder stands in the number box until a save has given the voucher its real number.
  EXPECT_EQ(Text(*window, "单号编辑框"), QStringLiteral("[自动]"));
  EXPECT_EQ(window->Find<ui::DateBox>(QStringLiteral("日期框"))->date(), QDate::currentDate());
  // A combo box with nothing selected has no data, which converts to 0, so a value of 0 or below
  // means that no choice was made.
  for (const char* combo : {"往来单位组合框", "经手人组合框", "帐户组合框"})
    EXPECT_LE(window->Find<QComboBox>(QString::fromUtf8(combo))->currentData().toLongLong(), 0) << combo;
  EXPECT_EQ(Text(*window, "本次结算编辑框"), QStringLiteral("0"));
  EXPECT_EQ(Text(*window, "应付金额编辑框"), QStringLiteral("0.00"));
  // The row count includes the heading, so 2 means one line.
  ASSERT_EQ(Grid(*window).RowCount(), 2) << "one empty line";
  // Column 5 is the zero-width ID column; it is empty while no category has been picked.
  EXPECT_EQ(Grid(*window).Text(1, 5), QString());

  // The two kinds are mirror images: what kind 21 offers, kind 7 must not, and the other way
  // round. This shows that the picker's tag follows the kind.
  struct Case {
    const char* kind;
    const char* offered;
    const char* not_offered;
  } cases[] = {{"21", "8301", "8302"}, {"7", "8302", "8301"}};
  for (const Case& c : cases) {
    IncomeExpenseVoucherWindow* voucher = OpenVoucher(c.kind);
    QStringList listed;
    // Collects what the picker listed as well as picking, so one pass checks both the offer and
    // the result.
    PickOnRow(*voucher, 1, c.offered, &listed);
    EXPECT_TRUE(listed.contains(QString::fromUtf8(c.offered))) << c.kind;
    EXPECT_FALSE(listed.contains(QString::fromUtf8(c.not_offered))) << c.kind;
    EXPECT_EQ(Grid(*voucher).Text(1, 5), QString::fromUtf8(c.offered)) << c.kind;
    // Heading, picked line and a fresh empty line make 3.
    EXPECT_EQ(Grid(*voucher).RowCount(), 3) << "a picked line adds an empty one";
  }
  EXPECT_EQ(dialogs.Pending(), 0);
}

// Follows one expense of 120 with 50 settled through posting, un-auditing and posting again. The
// remaining 70 is what the partner's balance must move by, once and no more.
TEST_F(IncomeExpenseVoucherTest, AFinalExpensePostsAccountPartnerAndBalanceAndUnauditingTakesItBack) {
  const std::string partner = MakePartner("X单位");
  IncomeExpenseVoucherWindow* window = FillExpense("X单位", "50");
  PressNav(*window, kActions, kFinalButton);
  ASSERT_TRUE(window->IsFinished()) << "without the habit a toolbar save closes";
  const std::string id = VoucherOf(partner);
  const Row head = session_->data_service().SelectRow("select * from wxsj where ID='" + id + "'");
  // State 3 is what a final save leaves; the draft test finds 1 in the same column.
  EXPECT_EQ(head.Get("SH"), "3");
  // The head of an expense is stored negated although the operator typed positive figures.
  EXPECT_DOUBLE_EQ(LeadingNumber(head.Get("HJJE")), -120);
  EXPECT_DOUBLE_EQ(LeadingNumber(head.Get("BCJS")), -50);
  EXPECT_TRUE(head.Get("BH").starts_with("ZC")) << head.Get("BH");
  // The category takes the full 120, account 284 gives 50, and the partner's row on 101 holds the
  // difference, 120 - 50 = 70.
  EXPECT_EQ(Rows("djfygl", "ZHID,DWID,round(JE,2)", "DJID='" + id + "'"),
            "8301/" + partner + "/120.00 284/" + partner + "/-50.00 101/" + partner + "/70.00");
  // Only the settled 50 appears here, because this table holds the movement on the money account
  // and not the part still owed.
  EXPECT_EQ(Rows("sfkmx", "ZHID,round(JE,2),TYPE,JSLB", "DJID='" + id + "'"), "284/-50.00/出/1");
  // The balance goes down by the 70 still owed to the partner.
  EXPECT_DOUBLE_EQ(LeadingNumber(Value("select YE as v from khsj where ID=" + partner)), -70);

  window = OpenVoucher("21", id);
  // Reopened, the stored -50 and -120 are shown positive again, as they were typed.
  EXPECT_EQ(Text(*window, "本次结算编辑框"), QStringLiteral("50"));
  EXPECT_EQ(Text(*window, "应付金额编辑框"), QStringLiteral("120.00"));
  EXPECT_TRUE(window->Find<QWidget>(QStringLiteral("图片框1"))->isVisible());
  // A finally saved voucher comes back with its head locked.
  EXPECT_FALSE(window->Find<QWidget>(QStringLiteral("往来单位组合框"))->isEnabled());

  // With these rights the un-audit must be refused, and the three postings must still be there
  // afterwards.
  GiveRights("#0000=1#899104=0");
  dialogs.Message(kAnswerOk, QStringLiteral("对不起，你无权审核/取消单据！"));
  ASSERT_TRUE(ui::TriggerMenuItem(window, QStringLiteral("审核"), QStringLiteral("取消审核")));
  EXPECT_EQ(Count("djfygl", "DJID='" + id + "'"), "3");

  LogInAsAdministrator();
  dialogs.Message(kAnswerYes, QStringLiteral("确定取消审核吗"));
  ASSERT_TRUE(ui::TriggerMenuItem(window, QStringLiteral("审核"), QStringLiteral("取消审核")));
  // Un-auditing puts the rows aside in the cg_ tables: three postings and one money movement.
  EXPECT_EQ(Count("cg_djfygl", "DJID='" + id + "'"), "3");
  EXPECT_EQ(Count("cg_sfkmx", "DJID='" + id + "'"), "1");
  // Count returns text, so the two results are joined and not added: "00" means that both tables
  // are empty for this voucher.
  EXPECT_EQ(Count("djfygl", "DJID='" + id + "'") + Count("sfkmx", "DJID='" + id + "'"), "00");
  // The voucher is back in the state that a draft has.
  EXPECT_EQ(Value("select SH as v from wxsj where ID=" + id), "1");
  EXPECT_DOUBLE_EQ(LeadingNumber(Value("select YE as v from khsj where ID=" + partner)), 0);
  EXPECT_EQ(window->AuditState(), "1");
  // Three rows were put aside, but the grid shows just the category line: heading, that line and
  // an empty one make 3. The money and partner postings must not turn up as categories.
  ASSERT_EQ(Grid(*window).RowCount(), 3) << "the category line and an empty one";
  EXPECT_EQ(Grid(*window).Text(1, 5), QStringLiteral("8301"));

  PressNav(*window, kActions, kFinalButton);
  EXPECT_TRUE(window->IsFinished());
  // Had the first posting been left in place, the balance would now be -140.
  EXPECT_DOUBLE_EQ(LeadingNumber(Value("select YE as v from khsj where ID=" + partner)), -70)
      << "posted once";
  // The final save also has to clear the rows that the un-audit put aside.
  EXPECT_EQ(Count("cg_djfygl", "DJID='" + id + "'") + Count("cg_sfkmx", "DJID='" + id + "'"), "00");
  EXPECT_EQ(Count("djfygl", "DJID='" + id + "'"), "3");
  EXPECT_EQ(dialogs.Pending(), 0);
}

// Amounts typed with three decimals are read in cents where they are read: each line stores its cents,
// the head's total is the sum of the lines (10.01 + 0.13, not 10.005 + 0.125 rounded), and the partner
// and every account move by exactly the lines stored. Un-audited, saved again and deleted, every balance
// is back where it was.
TEST_F(IncomeExpenseVoucherTest, AmountsWithThreeDecimalsAreStoredInCentsAndEveryBalanceComesBack) {
  const std::string partner = MakePartner("三位小数");
  // Both figures end in half a cent: 5.005 is to be read as 5.01 and 10.005 as 10.01.
  IncomeExpenseVoucherWindow* window = FillExpense("三位小数", "5.005", "10.005");
  PutLine(*window, 2, "8301", "0.125");
  // 10.01 + 0.13 = 10.14. Adding first and rounding afterwards would give 10.13.
  EXPECT_EQ(Text(*window, "应付金额编辑框"), QStringLiteral("10.14"));
  PressNav(*window, kActions, kFinalButton);
  ASSERT_TRUE(window->IsFinished());
  const std::string id = VoucherOf(partner);
  const std::string where = "DJID='" + id + "'";
  // Puts head, postings, money movement and partner balance into one string, so the state after
  // the second save can be compared with the first in a single step. The amounts are not rounded
  // in the query, so a stray fraction would show.
  const auto posted = [&] {
    return Rows("wxsj", "HJJE,BCJS", "ID=" + id) + " | " + Rows("djfygl", "ZHID,JE", where) + " | " +
           Rows("sfkmx", "ZHID,JE", where) + " | " + Rows("khsj", "YE", "ID=" + partner);
  };
  // The partner's share is 10.14 - 5.01 = 5.13, and the balance moves by the same amount.
  const std::string stored = "-10.14/-5.01 | 8301/10.01 8301/0.13 284/-5.01 101/5.13 | 284/-5.01 | -5.13";
  EXPECT_EQ(posted(), stored);
  // The head's total and the category lines are the same figure; the partner's balance is its lines'.
  EXPECT_EQ(Value("select round(sum(JE),2) as v from djfygl where " + where + " and ZHID='8301'"), "10.14");
  EXPECT_EQ(Value("select round(-sum(JE),2) as v from djfygl where DWID='" + partner + "' and ZHID='101'"),
            "-5.13");

  window = OpenVoucher("21", id);
  dialogs.Message(kAnswerYes, QStringLiteral("确定取消审核吗"));
  ASSERT_TRUE(ui::TriggerMenuItem(window, QStringLiteral("审核"), QStringLiteral("取消审核")));
  EXPECT_EQ(Rows("khsj", "YE", "ID=" + partner), "0");
  // Two counts joined as text: neither table has a row left.
  EXPECT_EQ(Count("djfygl", where) + Count("sfkmx", where), "00");
  PressNav(*window, kActions, kFinalButton);
  ASSERT_TRUE(window->IsFinished());
  EXPECT_EQ(posted(), stored) << "saved again, posted once";

  DocumentService documents(session_->data_client());
  std::vector<std::string> statements;
  // The voucher is deleted while it is audited, so the deletion itself has to take the postings
  // back. An empty result means success.
  ASSERT_EQ(DeleteDocument(documents, id, statements), "");
  EXPECT_EQ(Count("wxsj", "ID=" + id) + Count("djfygl", where) + Count("sfkmx", where), "000");
  EXPECT_EQ(Rows("khsj", "YE", "ID=" + partner), "0");
  EXPECT_EQ(dialogs.Pending(), 0);
}

// Here the final save is started by stepping away from a changed voucher and not by the save
// button. The window stays open, so it must take over the ID, number and audited state that the
// save produced.
TEST_F(IncomeExpenseVoucherTest, AVoucherSavedThroughTheChangeGuardShowsAndKeepsItsStoredNumber) {
  // A store of its own, so that stepping back from the saved voucher finds nothing before it.
  GiveRights("#0000=1#90011=1");
  session_->store_id = "77";
  const std::string partner = MakePartner("守卫单位");
  IncomeExpenseVoucherWindow* window = FillExpense("守卫单位", "50");
  // Answers are queued before the press, because the boxes open while the press is still being
  // handled.
  dialogs.Message(kAnswerYes, QStringLiteral("内容已改变，是否保存？"));
  dialogs.Message(kAnswerOk, QStringLiteral("已是第一条了！"));
  // The press first saves, then looks for an earlier voucher and finds none, so the window stays
  // on the one just saved.
  PressNav(*window, kNav, 3);
  const std::string id = VoucherOf(partner);
  const std::string number = Value("select BH as v from wxsj where ID=" + id);
  ASSERT_TRUE(number.starts_with("ZC")) << number;
  EXPECT_EQ(window->VoucherId(), id);
  EXPECT_EQ(Text(*window, "单号编辑框"), QString::fromStdString(number));
  EXPECT_TRUE(window->Audited());
  EXPECT_TRUE(window->Find<QWidget>(QStringLiteral("图片框1"))->isVisible());

  // 审核 again saves only the remark: the number and the posting stay.
  dialogs.Message(kAnswerYes, QStringLiteral("此单已审核，只能修改[备注]栏，是否继续保存？"));
  dialogs.Message(kAnswerOk, QStringLiteral("保存成功！"));
  PressNav(*window, kActions, kFinalButton);
  // Joins number and state, so one comparison shows that saving the remark changed neither.
  EXPECT_EQ(Value("select concat(BH,'/',SH) as v from wxsj where ID=" + id), number + "/3");
  EXPECT_NE(Value("select NO as v from wxsj where ID=" + id), "0");
  EXPECT_EQ(Count("djfygl", "DJID='" + id + "'"), "3");
  EXPECT_DOUBLE_EQ(LeadingNumber(Value("select YE as v from khsj where ID=" + partner)), -70);

  // The next voucher of the kind is numbered as usual.
  PressNav(*FillExpense("守卫单位", "50"), kActions, kFinalButton);
  // VoucherOf gives the partner's newest voucher, so a different ID proves that the second save
  // made a voucher of its own.
  EXPECT_NE(VoucherOf(partner), id);
  // The placeholder from the number box must not end up in the database as a number.
  EXPECT_EQ(Count("wxsj", "KID='21' and BH='[自动]'"), "0");
  EXPECT_EQ(dialogs.Pending(), 0);
}

// The link goes after the host stored and posted the voucher and before its reply (a relay cuts the
// reply, or the host is frozen as the save reaches it and woken 4 s later): one press, the desk's sender
// links again, logs in and sends the same save with its key; the voucher is stored and posted once and
// the window goes on as after any save.
TEST_F(IncomeExpenseVoucherTest, AVoucherWhoseReplyWasLostIsPostedOnceByOnePress) {
  struct Woken {
    // Runs however the test ends, also when an ASSERT returns early. Without it a frozen host
    // could stay frozen for the tests that follow.
    ~Woken() { (void)host_->Resume(); }
  } woken;
  // Both ways of losing the reply have to end alike, so the same checks run for each.
  for (const bool freeze : {false, true}) {
    SCOPED_TRACE(freeze ? "frozen host" : "cut reply");
    // Each round gets its own relay, and the login goes through it, so that the save travels over
    // a connection the test can cut.
    testing_support::CuttingProxy proxy(host_->port());
    ASSERT_NE(proxy.port(), 0);
    LogInThrough(proxy.port());
    GiveRights("#0000=1#90011=1");
    session_->store_id = "78";
    // A failed ASSERT inside a helper returns only from that helper, so the test has to stop here
    // by itself.
    if (HasFatalFailure()) return;
    // Each round has its own partner, so the counts and the balance below start from nothing.
    const std::string name = freeze ? "冻结单位" : "断线单位";
    const std::string partner = MakePartner(name);
    IncomeExpenseVoucherWindow* window = FillExpense(name, "50");
    // Set up last, when login and input are done, so that it is the save whose reply gets lost.
    testing_support::LoseReplyTo(proxy, *host_, "sign=begin", freeze);
    PressNav(*window, kActions, kFinalButton);
    // Cuts are counted just for the round that uses them; the other one freezes the host.
    if (!freeze) EXPECT_EQ(proxy.cuts(), 1);
    EXPECT_TRUE(window->IsFinished()) << "the voucher window goes on as after a save whose reply came";
    // A repeated save that was taken for a new one would make this 2, and the balance below -140.
    EXPECT_EQ(Count("wxsj", "KID='21' and DWID='" + partner + "'"), "1");
    const std::string id = VoucherOf(partner);
    const std::string number = Value("select BH as v from wxsj where ID=" + id);
    ASSERT_TRUE(number.starts_with("ZC")) << number;
    EXPECT_EQ(Count("djfygl", "DJID='" + id + "'"), "3");
    EXPECT_EQ(Count("sfkmx", "DJID='" + id + "'"), "1");
    EXPECT_DOUBLE_EQ(LeadingNumber(Value("select YE as v from khsj where ID=" + partner)), -70) << "posted once";
    EXPECT_EQ(dialogs.Pending(), 0);
    // Once the reply to the repeated save has arrived, no save may still be listed as open.
    EXPECT_TRUE(session_->data_client().SavesInDoubt().empty());
  }
}

// The operator stops waiting for a voucher whose reply was lost: the window takes no save, with the bar
// saying why; at the next login the sender sends the save again, and the window shows the stored voucher
// with its number, posted once.
TEST_F(IncomeExpenseVoucherTest, AVoucherLeftInDoubtShowsTheStoredVoucherOnceItSettles) {
  testing_support::CuttingProxy proxy(host_->port());
  ASSERT_NE(proxy.port(), 0);
  LogInThrough(proxy.port());
  GiveRights("#0000=1#90011=1");
  session_->store_id = "78";
  if (HasFatalFailure()) return;
  // Has to exist before the save, since the stopper below works on this overlay.
  SaveDoubtOverlay overlay(session_->data_client());
  const std::string partner = MakePartner("等待单位");
  IncomeExpenseVoucherWindow* window = FillExpense("等待单位", "50");
  window->activateWindow();
  window->Find<QLineEdit>(QStringLiteral("备注编辑框"))->setFocus();

  // The sender's relinks reach nothing until the operator has stopped waiting.
  const testing_support::SilentListener unreachable;
  folder_.NameHost(unreachable.port());
  proxy.CutReplyTo("sign=begin");
  // Held in an optional so that it can be ended right after the press, before the checks, and not
  // at the end of the test.
  std::optional<testing_support::StopWaitingWhenShown> stopper(std::in_place, overlay, session_->data_client());
  dialogs.Message(ui::kAnswerOk, QStringLiteral("连接中断，保存结果未知"));
  PressNav(*window, kActions, kFinalButton);
  stopper.reset();
  ASSERT_FALSE(window->IsFinished());
  // The host may have stored the voucher, but the window does not know it yet and must not claim
  // an ID.
  EXPECT_TRUE(window->VoucherId().empty());
  auto* bar = window->findChild<QWidget*>(QString::fromUtf8(kSaveInDoubtBarName.data()));
  ASSERT_NE(bar, nullptr) << "the window was not held";
  // The bar leaves the window's tool bars in sight.
  for (QToolBar* tools : window->findChildren<QToolBar*>()) {
    if (!tools->isVisible()) continue;
    // The tool bar's corner is mapped into the window's coordinates, so that it can be compared
    // with the place of the bar.
    const QRect area(tools->mapTo(window, QPoint(0, 0)), tools->size());
    EXPECT_FALSE(bar->geometry().intersects(area)) << tools->objectName().toStdString();
  }

  dialogs.Message(ui::kAnswerOk, QStringLiteral("在连接中断时的保存已完成"));
  // The desk is pointed back at the relay before the login, because the login is what gets the
  // waiting save sent again.
  folder_.NameHost(proxy.port());
  LogInAsAdministrator();
  GiveRights("#0000=1#90011=1");
  if (HasFatalFailure()) return;
  // The stored voucher arrives through the event loop, so events are processed while waiting. Both
  // the ID and the expected notice must have come within 10 seconds.
  ASSERT_TRUE(testing_support::WaitFor([&] { return !window->VoucherId().empty() && dialogs.Pending() == 0; },
                                       std::chrono::seconds(10), [] { QCoreApplication::processEvents(); }))
      << "the stored voucher was never shown";
  const std::string id = VoucherOf(partner);
  EXPECT_EQ(window->VoucherId(), id);
  EXPECT_EQ(window->Find<QLineEdit>(QStringLiteral("单号编辑框"))->text().toStdString(),
            Value("select BH as v from wxsj where ID=" + id));
  // The notice names the document by the number it was stored under.
  const auto notice = std::find_if(dialogs.ShownBoxes().rbegin(), dialogs.ShownBoxes().rend(),
                                   [](const auto& box) { return box.text.contains(QStringLiteral("保存已完成")); });
  ASSERT_NE(notice, dialogs.ShownBoxes().rend());
  EXPECT_TRUE(notice->text.contains(QString::fromStdString("（单号 " + Value("select BH as v from wxsj where ID=" + id) + "）"))) << notice->text.toStdString();
  // And by its maker, the operator, whom the new voucher's caption did not name yet.
  EXPECT_TRUE(notice->text.contains(QStringLiteral("制单：") +
                                    QString::fromStdString(session_->current_staff.Get("MC"))))
      << notice->text.toStdString();
  // The save went out twice but must have been stored once.
  EXPECT_EQ(Count("wxsj", "KID='21' and DWID='" + partner + "'"), "1");
  EXPECT_DOUBLE_EQ(LeadingNumber(Value("select YE as v from khsj where ID=" + partner)), -70) << "posted once";
  // With the outcome known, the bar that held the window is gone.
  EXPECT_EQ(window->findChild<QWidget*>(QString::fromUtf8(kSaveInDoubtBarName.data())), nullptr);
  EXPECT_TRUE(session_->data_client().SavesInDoubt().empty());
}

// A draft with 50 settled must store its category line and nothing else: no money movement, no
// posting and no change of the partner's balance.
TEST_F(IncomeExpenseVoucherTest, ADraftKeepsItsLineAsideAndPostsNothing) {
  const std::string partner = MakePartner("草稿单位");
  IncomeExpenseVoucherWindow* window = FillExpense("草稿单位", "50");
  PressNav(*window, kActions, kDraftButton);
  ASSERT_TRUE(window->IsFinished());
  const std::string id = VoucherOf(partner);
  EXPECT_EQ(Value("select SH as v from wxsj where ID=" + id), "1");
  // One row, although 50 was settled: the account and partner rows come into being with a final
  // save.
  EXPECT_EQ(Rows("cg_djfygl", "ZHID,round(JE,2)", "DJID='" + id + "'"), "8301/120.00");
  EXPECT_EQ(Count("djfygl", "DJID='" + id + "'") + Count("sfkmx", "DJID='" + id + "'"), "00");
  EXPECT_DOUBLE_EQ(LeadingNumber(Value("select YE as v from khsj where ID=" + partner)), 0);
}

// A line's remark is kept in its posting row (djfygl.BZ, 250 characters): its cell takes no more, so a
// long text pasted into it is stored as the cell shows it.
TEST_F(IncomeExpenseVoucherTest, ALineRemarkLongerThanItsColumnIsStoredAsShown) {
  const std::string partner = MakePartner("长备注单位");
  IncomeExpenseVoucherWindow* window = FillExpense("长备注单位", "50");
  ui::Grid& grid = Grid(*window);
  // The text goes in through the cell's real editor, because the limit on its length applies
  // there.
  auto* editor = qobject_cast<QLineEdit*>(grid.StartEdit(1, kRemarkColumn));
  ASSERT_NE(editor, nullptr);
  // 300 characters are more than the 250 of the column, so the cell has to cut the text off.
  editor->insert(QString(300, QChar(0x6CE8)));  // as a paste does
  grid.CommitEdit();
  // Read back after the commit, so the stored text is compared with what the operator sees and not
  // with what was pasted.
  const std::string shown = grid.Text(1, kRemarkColumn).toStdString();
  PressNav(*window, kActions, kDraftButton);
  ASSERT_TRUE(window->IsFinished());
  EXPECT_EQ(Value("select BZ as v from cg_djfygl where ZHID = '8301' and DJID='" + VoucherOf(partner) + "'"),
            shown);
  // Guards the comparison above, which two empty texts would pass as well.
  EXPECT_FALSE(shown.empty());
}

// An amount that is no number counts nothing in the running total and is marked until it is one again.
TEST_F(IncomeExpenseVoucherTest, AnAmountThatIsNoNumberCountsNothingInTheTotalAndIsMarked) {
  MakePartner("标记单位");
  IncomeExpenseVoucherWindow* window = FillExpense("标记单位", "0");
  ui::Grid& grid = Grid(*window);
  EXPECT_EQ(Text(*window, "应付金额编辑框"), QStringLiteral("120.00"));
  // One text has a thousands separator and one a unit. Neither may be read in part, as 1 or 12, so
  // the total has to drop to 0.00.
  for (const char* typed : {"1,000.50", "12元"}) {
    ASSERT_TRUE(ui::EditCell(grid, 1, kAmountColumn, QString::fromUtf8(typed)));
    EXPECT_EQ(Text(*window, "应付金额编辑框"), QStringLiteral("0.00")) << typed;
    EXPECT_TRUE(grid.Cell(1, kAmountColumn).back_color.isValid()) << typed;
    // Digits typed in full width count as a number: the total returns to 120.00 and the mark goes
    // away.
    ASSERT_TRUE(ui::EditCell(grid, 1, kAmountColumn, QStringLiteral("１２０")));
    EXPECT_EQ(Text(*window, "应付金额编辑框"), QStringLiteral("120.00")) << typed;
    EXPECT_FALSE(grid.Cell(1, kAmountColumn).back_color.isValid()) << typed;
  }
  EXPECT_EQ(dialogs.Pending(), 0);
}

// Every case starts from the same valid expense of 120 with 50 settled and spoils it in one
// respect, so the message shows which check answered. The voucher count taken at the start must
// not change in any of them.
TEST_F(IncomeExpenseVoucherTest, TheChecksRefuseInTheirOrderAndWriteNothing) {
  const std::string partner = MakePartner("检查单位");
  const std::string before = Count("wxsj", "KID='21'");
  struct Case {
    const char* what;
    std::function<void(IncomeExpenseVoucherWindow&)> change;
    // Exactly one of the two texts is set in each case: missing head fields answer with a balloon,
    // the other refusals with a message box.
    const char* balloon;  // or the message box
    const char* message;
  } cases[] = {
      {"no partner",
       [](IncomeExpenseVoucherWindow& w) {
         w.Find<QComboBox>(QStringLiteral("往来单位组合框"))->setCurrentIndex(-1);
       },
       "此信息不能为空,请输入或选择！", nullptr},
      {"no staff",
       [](IncomeExpenseVoucherWindow& w) {
         w.Find<QComboBox>(QStringLiteral("经手人组合框"))->setCurrentIndex(-1);
       },
       "此信息不能为空,请输入或选择！", nullptr},
      {"no account with an amount settled",
       [](IncomeExpenseVoucherWindow& w) {
         // The account is missed because 50 is settled; with 0 the voucher could do without one.
         w.Find<QComboBox>(QStringLiteral("帐户组合框"))->setCurrentIndex(-1);
       },
       "此信息不能为空,请输入或选择！", nullptr},
      {"settled above the total",
       [](IncomeExpenseVoucherWindow& w) {
         // One cent above the total of 120 is already too much.
         ASSERT_TRUE(ui::Type(&w, QStringLiteral("本次结算编辑框"), QStringLiteral("120.01")));
       },
       nullptr, "结算金额不能大于合计金额！"},
      {"an amount without a category",
       [](IncomeExpenseVoucherWindow& w) {
         ASSERT_TRUE(ui::EditCell(Grid(w), 2, kAmountColumn, QStringLiteral("30")));
         ASSERT_TRUE(ui::Type(&w, QStringLiteral("本次结算编辑框"), QStringLiteral("0")));
       },
       nullptr, "第2行：收支名称不能为空，收支失败"},
      {"a category without an amount",
       [](IncomeExpenseVoucherWindow& w) {
         ASSERT_TRUE(ui::EditCell(Grid(w), 1, kAmountColumn, QString()));
         // Emptying the amount brings the shown total to 0.00. With 50 still settled, the check of
         // the settled amount would answer first, so it is set to 0.
         ASSERT_TRUE(ui::Type(&w, QStringLiteral("本次结算编辑框"), QStringLiteral("0")));
       },
       nullptr, "第1行：金额不能为空，收支失败"},
      {"a zero total",
       [](IncomeExpenseVoucherWindow& w) {
         // Delete on this cell takes the category off the line, which leaves the voucher with
         // nothing to store.
         Grid(w).SetCurrentCell(1, 1);
         ui::PressKey(&Grid(w), Qt::Key_Delete);
         ASSERT_TRUE(ui::Type(&w, QStringLiteral("本次结算编辑框"), QStringLiteral("0")));
       },
       nullptr, "无保存明细资料"},
      {"a settled amount that is no number",
       [](IncomeExpenseVoucherWindow& w) {
         ASSERT_TRUE(ui::Type(&w, QStringLiteral("本次结算编辑框"), QStringLiteral("abc")));
       },
       nullptr, "本次结算要为数字！"},
      {"a line amount with a thousands separator",
       [](IncomeExpenseVoucherWindow& w) {
         // This amount counts nothing in the shown total, so 50 would also be too much. The
         // message about the line proves that amounts are checked as numbers first.
         ASSERT_TRUE(ui::EditCell(Grid(w), 1, kAmountColumn, QStringLiteral("1,000")));
       },
       nullptr, "第1行：金额要为数字！"},
      {"a second line whose amount is no number",
       [this](IncomeExpenseVoucherWindow& w) { PutLine(w, 2, "8301", "abc"); }, nullptr,
       "第2行：金额要为数字！"},
      {"a negative settled amount on a positive total",
       [](IncomeExpenseVoucherWindow& w) {
         // A settled amount must have the sign of the total; -50 against 120 is refused with the
         // same text as one that is too high.
         ASSERT_TRUE(ui::Type(&w, QStringLiteral("本次结算编辑框"), QStringLiteral("-50")));
       },
       nullptr, "结算金额不能大于合计金额！"},
      {"a number another voucher holds",
       [](IncomeExpenseVoucherWindow& w) {
         // The seeded voucher 9601 of the same kind holds this number.
         ASSERT_TRUE(ui::Type(&w, QStringLiteral("单号编辑框"), QStringLiteral("ZC-P")));
       },
       nullptr, "编号不能重复，请重新输入唯一的编号！"},
  };
  for (const Case& c : cases) {
    IncomeExpenseVoucherWindow* window = FillExpense("检查单位", "50");
    c.change(*window);
    if (c.message) dialogs.Message(kAnswerOk, QString::fromUtf8(c.message));
    PressNav(*window, kActions, kFinalButton);
    EXPECT_FALSE(window->IsFinished()) << c.what;
    if (c.balloon) EXPECT_TRUE(BalloonText(*window).contains(QString::fromUtf8(c.balloon))) << c.what;
    EXPECT_FALSE(window->Find<QWidget>(QStringLiteral("透明标签_关闭"))->isVisible()) << c.what;
    EXPECT_EQ(Count("wxsj", "KID='21'"), before) << c.what;
    // A refused window stays open, so it is closed here before the next case opens its own.
    window->Destroy();
  }
  EXPECT_EQ(dialogs.Pending(), 0);

  // Settled equal to the total passes.
  IncomeExpenseVoucherWindow* window = FillExpense("检查单位", "120");
  PressNav(*window, kActions, kFinalButton);
  EXPECT_TRUE(window->IsFinished());
  // 120 owed and 120 settled leave the balance where it was.
  EXPECT_DOUBLE_EQ(LeadingNumber(Value("select YE as v from khsj where ID=" + partner)), 0);

  // A negative total settled in full is valid too: a refund of rent comes into the cash account.
  window = FillExpense("检查单位", "-120", "-120");
  PressNav(*window, kActions, kFinalButton);
  EXPECT_TRUE(window->IsFinished());
  EXPECT_DOUBLE_EQ(LeadingNumber(Value("select YE as v from khsj where ID=" + partner)), 0);
  const std::string refund = VoucherOf(partner);
  // There is no row for the partner's account 101, since -120 settled on -120 leaves no difference
  // to post.
  EXPECT_EQ(Rows("djfygl", "ZHID,DWID,round(JE,2)", "DJID='" + refund + "'"),
            "8301/" + partner + "/-120.00 284/" + partner + "/120.00");
  // The amount is positive but the type stays the one of an expense: it follows the kind of
  // voucher and not the sign.
  EXPECT_EQ(Rows("sfkmx", "ZHID,round(JE,2),TYPE,JSLB", "DJID='" + refund + "'"), "284/120.00/出/1");
}

// After a final save the remark may still be changed, once the operator has agreed; amounts and
// postings must stay as they are.
TEST_F(IncomeExpenseVoucherTest, AnAuditedVoucherTakesOnlyItsRemarkAsTyped) {
  const std::string partner = MakePartner("备注单位");
  PressNav(*FillExpense("备注单位", "50"), kActions, kFinalButton);
  const std::string id = VoucherOf(partner);
  IncomeExpenseVoucherWindow* window = OpenVoucher("21", id);
  ASSERT_TRUE(ui::Type(window, QStringLiteral("备注编辑框"), QStringLiteral("O'Neil 的 & 房租")));
  // Answering No keeps the window open with the typed remark in it, while the stored remark stays
  // empty.
  dialogs.Message(kAnswerNo, QStringLiteral("此单已审核，只能修改[备注]栏，是否继续保存？"));
  PressNav(*window, kActions, kFinalButton);
  EXPECT_FALSE(window->IsFinished());
  EXPECT_EQ(Value("select BZ as v from wxsj where ID=" + id), "");

  dialogs.Message(kAnswerYes, QStringLiteral("此单已审核，只能修改[备注]栏，是否继续保存？"));
  dialogs.Message(kAnswerOk, QStringLiteral("保存成功！"));
  // Saves from the same window, so the remark does not have to be typed again.
  PressNav(*window, kActions, kFinalButton);
  EXPECT_TRUE(window->IsFinished());
  // The apostrophe is stored as typed, while the & is stored in its full-width form.
  EXPECT_EQ(Value("select BZ as v from wxsj where ID=" + id), "O'Neil 的 ＆ 房租");
  EXPECT_DOUBLE_EQ(LeadingNumber(Value("select HJJE as v from wxsj where ID=" + id)), -120);
  EXPECT_EQ(Count("djfygl", "DJID='" + id + "'"), "3");
  EXPECT_EQ(dialogs.Pending(), 0);
}

// Walks through the three seeded income vouchers in their order, past both ends, and then again
// with a right that limits the walk to one store.
TEST_F(IncomeExpenseVoucherTest, PreviousAndNextStepThroughTheKindWithinTheOwnStore) {
  IncomeExpenseVoucherWindow* window = OpenVoucher("7");
  // A new voucher has no place in the row, so stepping back from it reports the beginning.
  dialogs.Message(kAnswerOk, QStringLiteral("已是第一条了！"));
  PressNav(*window, kNav, 3);
  PressNav(*window, kNav, 4);
  EXPECT_EQ(window->VoucherId(), "9501") << "next from a new voucher shows the first";
  EXPECT_EQ(Text(*window, "单号编辑框"), QStringLiteral("SR-1"));
  PressNav(*window, kNav, 4);
  EXPECT_EQ(window->VoucherId(), "9502");
  PressNav(*window, kNav, 4);
  // Queued for the next press: 9503 is the last voucher of this kind, so the window stays on it.
  dialogs.Message(kAnswerOk, QStringLiteral("已是最后一条了！"));
  PressNav(*window, kNav, 4);
  EXPECT_EQ(window->VoucherId(), "9503");

  // A changed voucher asks first: Cancel stays, No steps on.
  ASSERT_TRUE(ui::Type(window, QStringLiteral("备注编辑框"), QStringLiteral("改过")));
  dialogs.Message(kAnswerCancel, QStringLiteral("内容已改变，是否保存？"));
  PressNav(*window, kNav, 3);
  EXPECT_EQ(window->VoucherId(), "9503");
  // No drops the typed remark and steps on; the stored one must still be the seeded text.
  dialogs.Message(kAnswerNo, QStringLiteral("内容已改变，是否保存？"));
  PressNav(*window, kNav, 3);
  EXPECT_EQ(window->VoucherId(), "9502");
  EXPECT_EQ(Value("select BZ as v from wxsj where ID=9503"), "三");

  // With the own-store right, store 1 skips store 2's voucher.
  GiveRights("#0000=1#90011=1");
  session_->store_id = "1";
  window = OpenVoucher("7", "9501");
  PressNav(*window, kNav, 4);
  // 9502 belongs to store 2 and is passed over, so one step leads from 9501 to 9503.
  EXPECT_EQ(window->VoucherId(), "9503");
  EXPECT_EQ(dialogs.Pending(), 0);
}

// Tries printing three times: without the right, without a template, and with both. The last one
// must raise the voucher's print count by one.
TEST_F(IncomeExpenseVoucherTest, PrintingNeedsTheRightAndATemplateAndCountsThePrint) {
  GiveRights("#0000=1#9132106=0");
  IncomeExpenseVoucherWindow* window = OpenVoucher("21", "9601");
  dialogs.Message(kAnswerOk, QStringLiteral("您无权操作此模块！"));
  PressNav(*window, kActions, 0);

  LogInAsAdministrator();
  auto* templates = window->Find<QComboBox>(QStringLiteral("打印组合框"));
  // Clears the template so that the preview has nothing to print with and must ask for one.
  templates->setCurrentIndex(-1);
  dialogs.Message(kAnswerOk, QStringLiteral("选择报表名称！"));
  ASSERT_TRUE(ui::TriggerMenuItem(window, QStringLiteral("打印"), QStringLiteral("打印预览")));
  ASSERT_TRUE(ui::Choose(window, QStringLiteral("打印组合框"), QStringLiteral("凭证8801")));
  // Read after the two refused tries, so the difference below comes from the last print alone.
  const double before = LeadingNumber(Value("select DYCS as v from wxsj where ID=9601"));
  dialogs.Preview(false);
  PressNav(*window, kActions, 0);
  EXPECT_DOUBLE_EQ(LeadingNumber(Value("select DYCS as v from wxsj where ID=9601")), before + 1);
  EXPECT_EQ(dialogs.Pending(), 0);
}

}  // namespace
}  // namespace vz
