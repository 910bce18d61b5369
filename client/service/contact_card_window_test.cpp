// Contact cards: browsing conditions, the delete and the rows a save writes without a window, then the
// list and the editor offscreen against the built host: the rights of each command, 上一张/下一张 at both
// ends (also from a new card), the three save refusals, a cleared switch that removes the reminder, a
// past one-time date stored as a rule without a row, day boxes ticked from a stored rule, and a card
// opened from a link that keeps its own order.
#include "client/service/contact_card_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "client/documents/save_batch.h"
#include "client/documents/table_gateway.h"
#include "client/documents/unaudit_delete.h"
#include "client/service/contact_card_controller.h"
#include "client/service/contact_card_list_window.h"
#include "client/service/testing/service_window_test.h"
#include "client/shell/date_texts.h"
#include "client/shell/service_order_params.h"
#include "client/shell/testing/desk_host.h"
#include "platform/ui/bars.h"
#include "platform/ui/controls.h"
#include "platform/ui/grid.h"
#include "platform/ui/testing/ui_testing.h"

namespace vz {
namespace {

// Checks the SQL texts themselves, so no window or database is needed.
TEST(ContactCardRulesTest, BrowsingStaysWithinTheOrderAndADeleteTakesTheReminderAlong) {
  // Descending order with limit 1 yields the nearest smaller ID; ascending order would jump to the
  // order's first card.
  EXPECT_EQ(NeighbourCardCondition(5, 9, false), " where DJID='5' and ID < '9' order by ID desc limit 1");
  EXPECT_EQ(NeighbourCardCondition(5, 0, true), " where DJID='5' and ID > '0' order by ID asc limit 1");
  // The whole list is compared, so the order counts as well: the card's row is held first, then
  // the card is deleted, then its reminder, which is found by the card's ID together with KID
  // 'khlx'.
  EXPECT_EQ(CardDeleteStatements(9),
            (std::vector<std::string>{
                HoldStatement({.table = "khlx", .id = 9, .gone_message = std::string(kRecordDeletedText)}),
                "delete from khlx where ID='9'", "delete from tctx where DJID='9' and KID='khlx'"}));
  // Spaces around a number are accepted, while a negative number or letters give 0, which the
  // window takes as no card.
  EXPECT_EQ(RecordId(" 12 "), 12);
  EXPECT_EQ(RecordId("-1"), 0);
  EXPECT_EQ(RecordId("x"), 0);
}

// Starts from an input that can be saved and spoils one thing per case, so each refusal can come
// only from that one change.
TEST(ContactCardRulesTest, ASaveIsRefusedUntilNoticeHandlerCategoryAndTimeAreThere) {
  CardInput ready;
  ready.notice = "请回电";
  ready.handler_id = 3;
  ready.category_chosen = true;
  ready.reminder_on = true;
  ready.reminder = {1, {"星期一"}, "", "9:00", ""};
  struct {
    const char* name;
    void (*change)(CardInput&);
    std::string_view refusal;
  } cases[] = {
      {"no notice", [](CardInput& c) { c.notice.clear(); }, kNoNoticeText},
      {"no handler", [](CardInput& c) { c.handler_id = -1; }, kNoHandlerText},
      {"no category", [](CardInput& c) { c.category_chosen = false; }, kNoCategoryText},
      {"a time of letters", [](CardInput& c) { c.reminder.time = "ab"; }, kBadReminderTimeText},
      {"letters with the switch off", [](CardInput& c) { c.reminder.time = "ab", c.reminder_on = false; },
       ""},
  };
  // 2026-12-14 is a Monday, and at 10:00 the reminder's 9:00 has already passed. The next 星期一 is
  // therefore a week later, which gives the expected "2026-12-21 09:00" below.
  const DateTime now{2026, 12, 14, 10, 0, 0};
  for (const auto& c : cases) {
    CardInput input = ready;
    c.change(input);
    EXPECT_EQ(BuildCardSave(input, 0, 5, "王", now).refusal, c.refusal) << c.name;
  }
  const CardSave save = BuildCardSave(ready, 7, 5, "王", now);
  EXPECT_EQ(save.card.GetID(), 7);
  // The typed "9:00" is padded to "09:00" in the rule, and in the reminder's SJ too.
  EXPECT_EQ(save.card.Get("TXSZ"), "按周{星期一}时间{09:00}");
  EXPECT_EQ(save.card.Get("DJID"), "5");
  EXPECT_EQ(save.card.Get("ZDRQ"), "2026-12-14 10:00");
  // DJID means different things in the two rows: in the card it is the order (5), in the reminder
  // it is the card (7), and the reminder keeps the order in BH.
  EXPECT_EQ(save.reminder.Get("BH"), "5");
  EXPECT_EQ(save.reminder.Get("DJID"), "7");
  EXPECT_EQ(save.reminder.Get("TXRQ"), "2026-12-21 09:00");
  EXPECT_EQ(save.reminder.Get("SJ"), "09:00");
  EXPECT_EQ(save.reminder.Get("LB"), "按周");
  CardInput off = ready;
  off.reminder_on = false;
  const CardSave cleared = BuildCardSave(off, 7, 5, "王", now);
  EXPECT_EQ(cleared.card.Get("TXSZ"), "");
  EXPECT_EQ(cleared.reminder.Get("TXSZ"), "") << "no rule, so the save writes no reminder row";
}

// Runs the windows against the host's database. The helpers below write orders and cards directly
// by SQL, so a test can set up a state without going through the editor.
class ContactCardWindowTest : public testing_support::ServiceWindowTest {
 protected:
  void SetUp() override {
    ServiceWindowTest::SetUp();
    // A failed ASSERT in the base SetUp only returns from that function; without this check the
    // queries below would run on a fixture that is not ready.
    if (HasFatalFailure()) return;
    // Inserted only when absent, so that repeated set-ups do not list the handler twice. YWY '真'
    // and an empty XS satisfy the editor's employee condition, and the second row puts 电话 among
    // the categories.
    if (Value("select count(*) as v from ygsj where MC='联系员'") == "0")
      Sql({"insert into ygsj (MC, YWY, XS) values ('联系员', '真', '')",
           "insert into jcxx (MC, LBBM) values ('电话', '3070')"});
    handler_ = Value("select ID as v from ygsj where MC='联系员'");
  }

  // Returns the highest ID as that of the order just inserted, which holds as long as nothing else
  // adds orders in between. The name goes straight into the SQL, so it must not contain a single
  // quote.
  std::string MakeOrder(const std::string& customer) {
    Sql({"insert into wxsj (KID, BH, KHXM, GDDH, DQPP) values ('1', 'LX-" + customer + "', '" + customer +
         "', '1360000', '美的')"});
    return Value("select max(ID) as v from wxsj");
  }
  // Writes the card's row only, even when a rule is given; a test that needs the reminder row in
  // tctx inserts it itself.
  std::string MakeCard(const std::string& order, const std::string& notice, const std::string& rule = "") {
    Sql({"insert into khlx (DJID, TZRQ, TZNR, HFRQ, YGID, LB, ZDYG, TXSZ) values ('" + order +
         "', '2026-12-01 09:00', '" + notice + "', '0000-00-00 00:00', '" + handler_ + "', '电话', '王', '" +
         rule + "')"});
    return Value("select max(ID) as v from khlx");
  }
  // The column may be any SQL expression: the tests pass count(*) to see whether a row exists and
  // concat(...) to compare several values at once.
  std::string Reminder(const std::string& card, const std::string& column) {
    return Value("select " + column + " as v from tctx where KID='khlx' and DJID='" + card + "'");
  }
  // The parameters have to be set before the window opens, since OnCreate reads and empties them.
  // An empty card ID opens a new card of the order.
  ContactCardWindow* OpenCard(const std::string& order, const std::string& card) {
    SetWindowParam(kContactCardOrderParam, order);
    SetWindowParam(kContactCardIdParam, card);
    return Open<ContactCardWindow>();
  }
  static std::string Notice(ContactCardWindow& window) {
    return window.Find<QPlainTextEdit>(QStringLiteral("编辑框2"))->toPlainText().toStdString();
  }
  // The hidden template box must be left out, because for weekdays it too carries the caption 星期一
  // and could be returned in place of the real one. Gives null when there is no such box.
  static QCheckBox* DayBox(ContactCardWindow& window, const char* caption) {
    for (QCheckBox* box : window.findChildren<QCheckBox*>())
      if (box->text() == QString::fromUtf8(caption) && box->objectName() != QStringLiteral("选择框_复制"))
        return box;
    return nullptr;
  }
  // Changes the staff row in the session only, not the stored one. A test that goes on with full
  // rights has to keep the earlier row and put it back.
  void ActAs(const std::string& rights) {
    Row staff = session_->current_staff;
    staff.SetID(2);
    staff.Set("QX", rights);
    session_->current_staff = staff;
  }

  std::string handler_;
};

TEST_F(ContactCardWindowTest, BrowsingSaysWhereTheOrdersCardsEndAlsoFromANewCard) {
  const std::string order = MakeOrder("浏览客户");
  const std::string first = MakeCard(order, "第一张");
  // Inserted between the two cards so that its ID lies between theirs: 下一张 would land on it if the
  // condition left out the order.
  MakeCard(MakeOrder("别的客户"), "别的单");
  const std::string second = MakeCard(order, "第二张");
  ContactCardWindow* window = OpenCard(order, first);
  EXPECT_EQ(window->windowTitle(), QStringLiteral("客户联系卡 - 王"));
  auto* toolbar = window->Find<ui::ToolBar>(QStringLiteral("工具条_进销"));
  // The expected box is announced before the press that raises it. Pending() at the end shows
  // whether each announced box really appeared.
  dialogs.Message(ui::kAnswerOk, QStringLiteral("已是第一条记录了。"));
  toolbar->Press(3);
  EXPECT_EQ(Notice(*window), "第一张");
  toolbar->Press(4);
  EXPECT_EQ(Notice(*window), "第二张") << "the other order's card is skipped";
  dialogs.Message(ui::kAnswerOk, QStringLiteral("已是最后条记录了。"));
  toolbar->Press(4);
  // At the last card the message is shown and the window stays on that card.
  EXPECT_EQ(std::to_string(window->card_id()), second);

  toolbar->Press(1);
  EXPECT_EQ(window->windowTitle(), QStringLiteral("客户联系卡 - 新增"));
  EXPECT_EQ(Notice(*window), "");
  dialogs.Message(ui::kAnswerOk, QStringLiteral("已是第一条记录了。"));
  // The new card has ID 0 and no stored ID is smaller, so 上一张 reports the first card; the next
  // press asks for IDs above 0.
  toolbar->Press(3);
  toolbar->Press(4);
  EXPECT_EQ(Notice(*window), "第一张") << "from a new card 下一张 loads the first card";
  EXPECT_EQ(dialogs.Pending(), 0);
}

// The checks run in the order notice, handler, category, so each step mends what was refused
// before and runs into the next one.
TEST_F(ContactCardWindowTest, TheThreeRefusalsStopASaveOfANewCard) {
  const std::string order = MakeOrder("拒存客户");
  ContactCardWindow* window = OpenCard(order, "");
  auto* handler = window->Find<QComboBox>(QStringLiteral("经手人组合框"));
  auto* category = window->Find<QComboBox>(QStringLiteral("类别组合框"));
  dialogs.Message(ui::kAnswerOk, QStringLiteral("请输入通知内容!"));
  ASSERT_TRUE(ui::Click(window, QStringLiteral("按钮保存")));
  window->Find<QPlainTextEdit>(QStringLiteral("编辑框2"))->setPlainText(QStringLiteral("通知甲"));
  // Index -1 is a combo without a choice, which Save passes on as handler -1.
  handler->setCurrentIndex(-1);
  dialogs.Message(ui::kAnswerOk, QStringLiteral("请选择 经手人 ！"));
  ASSERT_TRUE(ui::Click(window, QStringLiteral("按钮保存")));
  ASSERT_TRUE(ui::Choose(window, QStringLiteral("经手人组合框"), QStringLiteral("联系员")));
  ASSERT_TRUE(ui::Choose(window, QStringLiteral("类别组合框"), QStringLiteral("--------")));
  EXPECT_EQ(category->currentIndex(), -1) << "the separator clears the choice";
  dialogs.Message(ui::kAnswerOk, QStringLiteral("请选择 类别 ！"));
  ASSERT_TRUE(ui::Click(window, QStringLiteral("按钮保存")));
  // After the three refusals no row has been written and the window is still open, so the same
  // window can complete the save below.
  EXPECT_EQ(Value("select count(*) as v from khlx where DJID='" + order + "'"), "0");
  EXPECT_FALSE(window->IsFinished());

  ASSERT_TRUE(ui::Choose(window, QStringLiteral("类别组合框"), QStringLiteral("电话")));
  ASSERT_TRUE(ui::Click(window, QStringLiteral("按钮保存")));
  EXPECT_TRUE(window->IsFinished());
  // The expected text ends in "|" because the switch was off and the rule is therefore empty.
  EXPECT_EQ(Value("select concat(TZNR,'|',LB,'|',YGID,'|',TXSZ) as v from khlx where DJID='" + order + "'"),
            "通知甲|电话|" + handler_ + "|");
}

// Takes one card through three saves: a weekly rule, the switch cleared, and a one-time date in
// the past. The window is opened anew each time, so the settings come from the stored rule and not
// from what was clicked before.
TEST_F(ContactCardWindowTest, ReminderRulesComeBackAsSettingsAndAClearedSwitchRemovesTheRow) {
  const std::string order = MakeOrder("提醒客户");
  const std::string card = MakeCard(order, "提醒卡");
  ContactCardWindow* window = OpenCard(order, card);
  ASSERT_TRUE(ui::Click(window, QStringLiteral("选择框提醒")));
  ASSERT_TRUE(ui::Choose(window, QStringLiteral("组合框提醒项目"), QStringLiteral("每周提醒")));
  ASSERT_NE(DayBox(*window, "星期三"), nullptr);
  DayBox(*window, "星期三")->setChecked(true);
  // Typed without leading zeros to show that the stored rule and the reminder both get "09:05".
  ASSERT_TRUE(ui::Type(window, QStringLiteral("组合框提醒时间"), QStringLiteral("9:5")));
  ASSERT_TRUE(ui::Click(window, QStringLiteral("按钮保存")));
  ASSERT_TRUE(window->IsFinished());
  EXPECT_EQ(Value("select TXSZ as v from khlx where ID=" + card), "按周{星期三}时间{09:05}");
  // Only the last five characters of TXRQ are compared, since its date depends on the day the test
  // runs.
  EXPECT_EQ(Reminder(card, "concat(LB,'|',SJ,'|',BH,'|',NR,'|',right(TXRQ,5))"),
            "按周|09:05|" + order + "|提醒卡|09:05");

  window = OpenCard(order, card);
  EXPECT_TRUE(window->Find<QCheckBox>(QStringLiteral("选择框提醒"))->isChecked());
  EXPECT_EQ(window->Find<QComboBox>(QStringLiteral("组合框提醒项目"))->currentIndex(), 1);
  EXPECT_TRUE(DayBox(*window, "星期三")->isChecked()) << "day boxes are ticked from the stored rule";
  EXPECT_FALSE(DayBox(*window, "星期一")->isChecked());
  EXPECT_EQ(window->Find<QComboBox>(QStringLiteral("组合框提醒时间"))->currentText(),
            QStringLiteral("09:05"));
  // The switch is on after loading, so this click turns it off.
  ASSERT_TRUE(ui::Click(window, QStringLiteral("选择框提醒")));
  ASSERT_TRUE(ui::Click(window, QStringLiteral("按钮保存")));
  EXPECT_EQ(Value("select TXSZ as v from khlx where ID=" + card), "");
  EXPECT_EQ(Reminder(card, "count(*)"), "0") << "a cleared switch removes the earlier reminder";

  window = OpenCard(order, card);
  ASSERT_TRUE(ui::Click(window, QStringLiteral("选择框提醒")));
  ASSERT_TRUE(ui::Choose(window, QStringLiteral("组合框提醒项目"), QStringLiteral("指定时刻")));
  window->Find<ui::DateBox>(QStringLiteral("日期框1"))->setDate(QDate(2020, 5, 19));
  ASSERT_TRUE(ui::Type(window, QStringLiteral("组合框提醒时间"), QStringLiteral("08:30")));
  ASSERT_TRUE(ui::Click(window, QStringLiteral("按钮保存")));
  // The rule remains with the card although its time has passed; only the reminder row is left
  // out.
  EXPECT_EQ(Value("select TXSZ as v from khlx where ID=" + card), "指定{2020-05-19}时间{08:30}");
  EXPECT_EQ(Reminder(card, "count(*)"), "0") << "a past date keeps the rule but makes no row";
  window = OpenCard(order, card);
  EXPECT_EQ(window->Find<ui::DateBox>(QStringLiteral("日期框1"))->date(), QDate(2020, 5, 19));
  EXPECT_EQ(window->Find<QComboBox>(QStringLiteral("组合框提醒项目"))->currentIndex(), 0);
  window->Close();
}

// The count is judged as a whole, not by the digits it begins with.
TEST_F(ContactCardWindowTest, AYearlyCountThatIsNoWholeNumberIsRefusedAndNothingIsStored) {
  const std::string order = MakeOrder("年提醒客户");
  const std::string card = MakeCard(order, "年提醒卡");
  ContactCardWindow* window = OpenCard(order, card);
  ASSERT_TRUE(ui::Click(window, QStringLiteral("选择框提醒")));
  ASSERT_TRUE(ui::Choose(window, QStringLiteral("组合框提醒项目"), QStringLiteral("每年提醒")));
  ASSERT_TRUE(ui::Type(window, QStringLiteral("组合框提醒时间"), QStringLiteral("08:30")));
  // "1O" ends in the letter O and "3次" in a character that is no digit; reading just the leading
  // number would have accepted them as 1 and 3.
  for (const char* typed : {"1O", "3次"}) {
    ASSERT_TRUE(ui::Type(window, QStringLiteral("编辑框循环次数"), QString::fromUtf8(typed)));
    dialogs.Message(ui::kAnswerOk, QStringLiteral("循环次数要为数字！"));
    ASSERT_TRUE(ui::Click(window, QStringLiteral("按钮保存")));
    EXPECT_EQ(dialogs.Pending(), 0) << typed;
    EXPECT_FALSE(window->IsFinished()) << typed;
    // Save writes the count back into the box before it shows the refusal, so this also shows that
    // a refused text comes back unchanged.
    EXPECT_EQ(ui::TextOf(window, QStringLiteral("编辑框循环次数")), QString::fromUtf8(typed));
    EXPECT_EQ(Value("select TXSZ as v from khlx where ID=" + card), "") << typed;
    EXPECT_EQ(Reminder(card, "count(*)"), "0") << typed;
  }
  // A full-width digit is accepted and stored as the plain 2.
  ASSERT_TRUE(ui::Type(window, QStringLiteral("编辑框循环次数"), QStringLiteral("２")));
  ASSERT_TRUE(ui::Click(window, QStringLiteral("按钮保存")));
  ASSERT_TRUE(window->IsFinished());
  EXPECT_NE(Value("select TXSZ as v from khlx where ID=" + card).find("次数{2}"), std::string::npos);
}

// The typing rule lets only digits into the time boxes, but a paste goes in whole: a text one longer
// than the column leaves what the column holds, and the save stores it as the box shows it.
TEST_F(ContactCardWindowTest, TimesPastedLongerThanTheirColumnKeepWhatTheColumnHoldsAndAreStored) {
  const std::string order = MakeOrder("长时间客户");
  const std::string card = MakeCard(order, "通知");
  ContactCardWindow* window = OpenCard(order, card);
  const QString pasted = QStringLiteral("2026-12-03 08:00:00 12345");
  // 19 characters of date and time, a space and five digits make 25; the 6 added below is the 26th
  // and must be cut.
  ASSERT_EQ(pasted.size(), 25);
  for (const char* name : {"通知时间编辑框1", "回复时间编辑框"}) {
    auto* box = window->Find<QLineEdit>(QString::fromUtf8(name));
    ASSERT_NE(box, nullptr) << name;
    box->selectAll();
    // insert() sends no key press, so the event filter is not asked and only the column's limit
    // applies.
    box->insert(pasted + QStringLiteral("6"));  // as a paste does
    EXPECT_EQ(box->text(), pasted) << name;
  }
  ASSERT_TRUE(ui::Click(window, QStringLiteral("按钮保存")));
  ASSERT_TRUE(window->IsFinished());
  EXPECT_EQ(Value("select concat_ws('|', TZRQ, HFRQ) as v from khlx where ID=" + card),
            pasted.toStdString() + "|" + pasted.toStdString());
}

TEST_F(ContactCardWindowTest, ASavedCardKeepsTheReplyAnotherDeskEnteredMeanwhile) {
  const std::string order = MakeOrder("两处客户");
  // The card starts with an empty reply, and the window loads it that way before the other desk
  // writes.
  const std::string card = MakeCard(order, "原通知");
  ContactCardWindow* window = OpenCard(order, card);
  ASSERT_EQ(Notice(*window), "原通知");

  // Another desk enters the customer's reply; the operator here rewrites the notice and saves.
  Sql({"update khlx set HFRQ='2026-12-02 10:00', HFNR='客户已回复' where ID=" + card});
  // Only the notice now differs from the loaded row. The reply boxes still hold the loaded values,
  // so the save leaves HFRQ and HFNR out, and the other desk's values survive.
  ASSERT_TRUE(ui::Type(window, QStringLiteral("编辑框2"), QStringLiteral("新通知")));
  ASSERT_TRUE(ui::Click(window, QStringLiteral("按钮保存")));
  ASSERT_TRUE(window->IsFinished());
  EXPECT_EQ(Value("select concat_ws('|', TZNR, HFRQ, HFNR, LB) as v from khlx where ID=" + card),
            "新通知|2026-12-02 10:00|客户已回复|电话")
      << "the other desk's reply was written over";
}

// Both desks rewrite the notice of one card: the later save is refused with its message, stores
// nothing and leaves the other desk's notice; what was typed stays in the window.
TEST_F(ContactCardWindowTest, ANoticeAnotherDeskRewroteMeanwhileRefusesTheSaveAndKeepsTheirs) {
  const std::string order = MakeOrder("两处改写");
  const std::string card = MakeCard(order, "原通知");
  ContactCardWindow* window = OpenCard(order, card);
  ASSERT_EQ(Notice(*window), "原通知");
  // This time the other desk changes the very field that is rewritten here, so leaving out
  // unchanged fields cannot settle it.
  Sql({"update khlx set TZNR='他处通知' where ID=" + card});
  ASSERT_TRUE(ui::Type(window, QStringLiteral("编辑框2"), QStringLiteral("此处通知")));
  // The constant is passed with its length, because a string view need not end in a null
  // character.
  dialogs.Message(ui::kAnswerOk, QString::fromUtf8(kRecordChangedText.data(), kRecordChangedText.size()));
  ASSERT_TRUE(ui::Click(window, QStringLiteral("按钮保存")));
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_FALSE(window->IsFinished());
  EXPECT_EQ(Notice(*window), "此处通知");
  // MakeCard leaves ZDRQ unset and a save stamps it, so the empty part after "|" shows that no
  // other field of the refused save was written either.
  EXPECT_EQ(Value("select concat_ws('|', TZNR, ifnull(ZDRQ, '')) as v from khlx where ID=" + card),
            "他处通知|");
  window->Close();

  // Reopened, the card shows the stored notice, and this desk's own save goes through.
  window = OpenCard(order, card);
  // The new window compares against the notice as it is now stored, so the same text that was
  // refused before can be saved.
  ASSERT_EQ(Notice(*window), "他处通知");
  ASSERT_TRUE(ui::Type(window, QStringLiteral("编辑框2"), QStringLiteral("此处通知")));
  ASSERT_TRUE(ui::Click(window, QStringLiteral("按钮保存")));
  ASSERT_TRUE(window->IsFinished());
  EXPECT_EQ(Value("select TZNR as v from khlx where ID=" + card), "此处通知");
}

// Another desk deletes the order (from the document query, which takes its cards along) while a new
// card and a stored card of it are being written here: each save is refused and stores no card or
// reminder under the missing numbers; the window stays open with what was typed.
TEST_F(ContactCardWindowTest, AnOrderDeletedAtAnotherDeskMeanwhileRefusesTheCardsSaveAndStoresNothing) {
  const std::string order = MakeOrder("被删客户");
  const std::string card = MakeCard(order, "原通知");
  // Both windows are opened before the delete and so still hold the order's ID: one would update a
  // card that is gone, the other would insert a card for an order that is gone.
  ContactCardWindow* stored = OpenCard(order, card);
  ContactCardWindow* fresh = OpenCard(order, "");
  for (ContactCardWindow* window : {stored, fresh}) {
    ASSERT_TRUE(ui::Type(window, QStringLiteral("编辑框2"), QStringLiteral("删除后通知")));
    ASSERT_TRUE(ui::Choose(window, QStringLiteral("经手人组合框"), QStringLiteral("联系员")));
    ASSERT_TRUE(ui::Choose(window, QStringLiteral("类别组合框"), QStringLiteral("电话")));
    ASSERT_TRUE(ui::Click(window, QStringLiteral("选择框提醒")));
    ASSERT_TRUE(ui::Choose(window, QStringLiteral("组合框提醒项目"), QStringLiteral("每月提醒")));
    // With all days of the month ticked there is a next date whatever day the test runs, so a save
    // that went through would also have left a reminder row to be found below.
    for (QCheckBox* box : window->findChildren<QCheckBox*>())
      if (box->objectName().startsWith(QStringLiteral("选择框_日"))) box->setChecked(true);
  }
  // The second desk logs in with a folder and session of its own, so the delete arrives over
  // another connection than the one the windows use.
  testing_support::DeskFolder other_folder("other");
  const std::unique_ptr<DeskSession> other = testing_support::LogInSecondDesk(other_folder, *host_);
  ASSERT_NE(other, nullptr);
  DocumentService their_documents(other->data_client());
  std::vector<std::string> statements;
  ASSERT_EQ(DeleteDocument(their_documents, order, statements), "");
  // Confirms that the delete took the stored card along; otherwise the refusals below would prove
  // nothing about a missing card.
  ASSERT_EQ(Value("select count(*) as v from khlx where DJID='" + order + "'"), "0");

  for (ContactCardWindow* window : {stored, fresh}) {
    dialogs.Message(ui::kAnswerOk, QString::fromUtf8(kRecordGoneText.data(), kRecordGoneText.size()));
    ASSERT_TRUE(ui::Click(window, QStringLiteral("按钮保存")));
    EXPECT_EQ(dialogs.Pending(), 0);
    EXPECT_FALSE(window->IsFinished());
    EXPECT_EQ(Notice(*window), "删除后通知");
  }
  // Searched by the order and by the card's old ID, so neither an inserted new card nor a card
  // written again under its old number would be missed.
  EXPECT_EQ(Value("select count(*) as v from khlx where DJID='" + order + "' or ID=" + card), "0");
  // BH finds reminders made for the order and DJID those made for the stored card; the new card
  // never had an ID to search for.
  EXPECT_EQ(Value("select count(*) as v from tctx where KID='khlx' and (BH='" + order + "' or DJID='" + card +
                  "')"),
            "0");
  other->data_client().Disconnect();
}

TEST_F(ContactCardWindowTest, ACardFromALinkKeepsItsOwnOrder) {
  // Two orders are needed: the one left in the parameter and the one the card belongs to. With a
  // single order the test could not tell which of them the window took.
  const std::string editor_order = MakeOrder("编辑器客户");
  const std::string card_order = MakeOrder("链接客户");
  const std::string card = MakeCard(card_order, "链接卡");
  ContactCardWindow* window = OpenCard(editor_order, "");
  EXPECT_EQ(WindowParam(kContactCardOrderParam), "") << "emptied once read";
  window->Close();
  // The link sets only the card; an order left over from elsewhere must not carry over.
  SetWindowParam(kContactCardOrderParam, editor_order);
  SetWindowParam(kContactCardIdParam, card);
  window = Open<ContactCardWindow>();
  // LoadCard replaced the order from the parameter by the card's own DJID.
  EXPECT_EQ(std::to_string(window->order_id()), card_order);
  ASSERT_TRUE(ui::Click(window, QStringLiteral("选择框提醒")));
  ASSERT_TRUE(ui::Choose(window, QStringLiteral("组合框提醒项目"), QStringLiteral("每月提醒")));
  // Ticks the whole month so that a next date exists and the save writes a reminder row, whose BH
  // is checked below.
  for (QCheckBox* box : window->findChildren<QCheckBox*>())
    if (box->objectName().startsWith(QStringLiteral("选择框_日"))) box->setChecked(true);
  ASSERT_TRUE(ui::Click(window, QStringLiteral("按钮保存")));
  EXPECT_EQ(Value("select DJID as v from khlx where ID=" + card), card_order);
  EXPECT_EQ(Reminder(card, "BH"), card_order);
}

TEST_F(ContactCardWindowTest, TheListsCommandsFollowTheirRightsAndADeleteTakesExactlyItsRow) {
  const std::string order = MakeOrder("列表客户");
  const std::string kept = MakeCard(order, "留下");
  const std::string gone = MakeCard(order, "删去", "按周{星期一}时间{09:00}");
  // The reminder is added by hand because MakeCard writes only the card; without it the later
  // count of 0 would prove nothing.
  Sql({"insert into tctx (DJID, KID, TXSZ) values ('" + gone + "', 'khlx', '按周{星期一}时间{09:00}')"});
  SetWindowParam(kContactCardOrderParam, order);
  auto* list = Open<ContactCardListWindow>();
  EXPECT_EQ(WindowParam(kContactCardOrderParam), "");
  EXPECT_EQ(ui::TextOf(list, QStringLiteral("维修单号编辑框")), QStringLiteral("LX-列表客户"));
  auto* grid = list->Find<ui::Grid>(QStringLiteral("高级表格1"));
  // The header counts as a row: 3 is the header and the two cards, and the first card stands in
  // row 1.
  ASSERT_EQ(grid->RowCount(), 3);
  EXPECT_EQ(grid->Text(1, 2), QStringLiteral("联系员"));
  auto* toolbar = list->Find<ui::ToolBar>(QStringLiteral("工具条1"));

  const Row administrator = session_->current_staff;
  // A code that is not listed is allowed by #0000=1: further down only 2203 is refused, and the
  // new card's editor opens.
  ActAs("#0000=1#2202=0#2203=0#2204=0");
  // Editing and deleting work on the current row, so one must be selected; otherwise the buttons
  // could do nothing for lack of a card and not for lack of a right.
  grid->SetCurrentCell(2, 1);
  for (int button : {1, 2}) toolbar->Press(button);  // refused silently: nothing asked or opened
  dialogs.Message(ui::kAnswerOk, QStringLiteral("您无权操作此模块！"));
  toolbar->Press(3);  // the delete says why nothing was deleted
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(grid->RowCount(), 3);
  // Without the contact cards' own right the editor does not open at all: refused as it opens.
  ActAs("#0000=1#2201=0#2203=0");
  dialogs.Message(ui::kAnswerOk, QStringLiteral("您无权操作此模块！"));
  toolbar->Press(1);
  EXPECT_EQ(dialogs.Pending(), 0);
  ActAs("#0000=1#2203=0");
  // The handler runs while the modal editor is open and has to close it, so that the press of the
  // button can return.
  dialogs.ModalWindow(QStringLiteral("客户联系卡 - 编辑"), [](ui::Window& editor) {
    EXPECT_FALSE(static_cast<ContactCardWindow&>(editor)
                     .Find<ui::ToolBar>(QStringLiteral("工具条_进销"))
                     ->Button(3)
                     ->isEnabled())
        << "上一张 needs 2203";
    editor.Close();
  });
  toolbar->Press(1);
  EXPECT_EQ(dialogs.Pending(), 0);
  // The remaining steps need the rights back.
  session_->current_staff = administrator;

  dialogs.ModalWindow(QStringLiteral("客户联系卡 - 编辑"), [&](ui::Window& editor) {
    // The second row is the card created last, and the editor must have received its ID.
    EXPECT_EQ(std::to_string(static_cast<ContactCardWindow&>(editor).card_id()), gone);
    editor.Close();
  });
  grid->SetCurrentCell(2, 1);
  toolbar->Press(2);
  EXPECT_EQ(dialogs.Pending(), 0);
  grid->SetCurrentCell(2, 1);  // the list was filled again after the editor
  // Cancelling the question leaves both cards listed.
  dialogs.Message(ui::kAnswerCancel, QStringLiteral("此操作将在信息库中删除一条记录，您确认吗？"));
  toolbar->Press(3);
  EXPECT_EQ(grid->RowCount(), 3);
  dialogs.Message(ui::kAnswerOk, QStringLiteral("此操作将在信息库中删除一条记录，您确认吗？"));
  grid->SetCurrentCell(2, 1);
  toolbar->Press(3);
  EXPECT_EQ(dialogs.Pending(), 0);
  ASSERT_EQ(grid->RowCount(), 2);
  // Column 5 holds the card's ID, so this shows that the right one of the two cards remains.
  EXPECT_EQ(grid->Text(1, 5).toStdString(), kept);
  EXPECT_EQ(Value("select count(*) as v from khlx where ID in (" + kept + "," + gone + ")"), "1");
  EXPECT_EQ(Reminder(gone, "count(*)"), "0") << "the card's reminder goes with it";

  // A card another desk deleted while the list showed it is told, and the row stays listed.
  Sql({"delete from khlx where ID=" + kept});
  dialogs.Message(ui::kAnswerOk, QStringLiteral("此操作将在信息库中删除一条记录，您确认吗？"));
  // The operator's OK comes first; only then does the held row turn out to be missing, and the
  // second box says so.
  dialogs.Message(ui::kAnswerOk, QString::fromUtf8(kRecordDeletedText.data(), kRecordDeletedText.size()));
  grid->SetCurrentCell(1, 1);
  toolbar->Press(3);
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(grid->RowCount(), 2);
}

// An empty list must not be mistaken for an order without cards when in truth the read failed.
TEST_F(ContactCardWindowTest, AListWhoseCardsCannotBeReadShowsTheError) {
  const std::string order = MakeOrder("读错客户");
  MakeCard(order, "读不到");
  // Renaming the table makes the query for the cards fail while the order itself can still be
  // read.
  Sql({"rename table khlx to khlx_away"});
  SetWindowParam(kContactCardOrderParam, order);
  dialogs.Message(ui::kAnswerOk, QStringLiteral("khlx"));
  auto* list = Open<ContactCardListWindow>();
  // Put back before the checks, as the other tests need the table too.
  Sql({"rename table khlx_away to khlx"});
  EXPECT_EQ(dialogs.Pending(), 0);
  // Only the header row is there, so the list opened without cards after showing the error.
  EXPECT_EQ(list->Find<ui::Grid>(QStringLiteral("高级表格1"))->RowCount(), 1);
}

}  // namespace
}  // namespace vz
