// Complaints, follow-ups and contact cards against the host: penalties and rewards replaced on every
// save, and reminders only for times still to come.
#include <gtest/gtest.h>

#include <chrono>

#include "client/documents/aftersales_saves.h"
#include "client/documents/testing/posting_fixture.h"

namespace vz {
namespace {

using namespace std::chrono_literals;

// Runs the saves through the fixture's service and reads the tables back. The helpers cover both
// ends of a save: the visit state a window would hold beforehand, and the reward and penalty rows
// left afterwards.
class AfterSales : public testing_support::PostingFixture {
 protected:
  // Filters by DJID alone, not by TYPE, so rows of a complaint and of an order that share a number
  // both appear. Each row reads YGID/JE/TYPE/WXID, with a space between rows.
  static std::string Rewards(const std::string& document) {
    return Rows("ygjlcf", "YGID,JE,TYPE,WXID", "DJID='" + document + "'");
  }
  // The order's visit as a window shows it now.
  ShownVisit Shown(const std::string& order) {
    // The rewards stay unset, so SaveFollowUp reads the stored ones itself when it starts. Only
    // the visit fields and answers are held as of this call.
    ShownVisit shown{.order = service_->GetHeadById(order)};
    const RowSet answers = service_->Query("select HFID from hfmx where DJID='" + order + "'");
    for (int i = 1; i <= answers.GetCount(); ++i)
      shown.points.push_back(LeadingInteger(answers.GetItem(i).Get("HFID")));
    return shown;
  }
};

TEST_F(AfterSales, AComplaintIsNumberedAndItsPenaltiesAreReplacedOnEverySave) {
  const std::string order = MakeHead("KID='1'");
  Row record;
  record.Set("BH", kAutoNumberText);
  record.Set("KID", "35");
  record.Set("WXID", order);
  record.Set("CSYY", "迟到");
  TextGrid penalties{{"", "", "", "", "金额", "员工"},
                     {"1", "张三", "", "", "50", " 1 2 "},
                     {"2", "李四", "", "", "0", "13"},
                     {"3", "王五", "", "", "-5", "14"}};
  // Row 0 is the heading and is skipped. Of the data rows only the first has an amount above 0, so
  // 0 and -5 post nothing. Its staff cell " 1 2 " loses its blanks and the 50 is posted negative,
  // giving 12/-50.
  ASSERT_EQ(SaveComplaint(*service_, record, Row(), penalties, "2"), "");
  ASSERT_GT(record.GetID(), 0);
  const std::string id = Id(record.GetID());
  const Row stored = service_->GetComplaintWhere(" where ID='" + id + "'");
  EXPECT_EQ(stored.GetBH().substr(0, 2), "TS");
  EXPECT_EQ(stored.Get("CSYY"), "迟到");
  EXPECT_EQ(Rewards(id), "12/-50/2/" + order);

  // The same number may belong to an order with follow-up rewards: those stay.
  Exec("insert into ygjlcf (DJID,YGID,JE,TYPE,WXID) values ('" + id + "','9','8','4','" + id + "')");
  penalties[1][4] = "30";
  // The record received its ID from the first save, so this call takes the update path. Its delete
  // covers only types 2 and 3 under this DJID, which is why the type 4 row inserted above
  // survives.
  ASSERT_EQ(SaveComplaint(*service_, record, stored, penalties, "2"), "");
  EXPECT_EQ(Rewards(id), "9/8/4/" + id + " 12/-30/2/" + order);
  EXPECT_EQ(Count("ts where ID='" + id + "'"), 1);
  EXPECT_EQ(service_->GetComplaintWhere(" where ID='" + id + "'").GetBH(), stored.GetBH());
}

// While this desk shows a stored complaint, another desk saves other penalties for it, or deletes it: this
// desk's save is refused and the other desk's record and penalties stay.
TEST_F(AfterSales, AComplaintIsNotSavedOverAnotherDesksPenaltiesOrAfterItsDeletion) {
  const std::string order = MakeHead("KID='1'");
  auto grid = [](const char* amount, const char* staff) {
    return TextGrid{{"", "", "", "", "金额", "员工"}, {"1", "", "", "", amount, staff}};
  };
  // Each case is one thing the other desk does between this desk's read and its save, with the
  // refusal expected from it.
  const struct {
    const char* what;
    bool deleted;
    std::string_view refusal;
    const char* penalties;  // the record's penalties afterwards
  } cases[] = {
      {"penalties saved meanwhile", false, kComplaintMovedText, "21/-70/2"},
      {"deleted meanwhile", true, kRecordGoneText, ""},
  };
  for (const auto& c : cases) {
    Row record;
    record.Set("BH", kAutoNumberText);
    record.Set("KID", "35");
    record.Set("WXID", order);
    record.Set("CHYGID", "20 ");
    record.Set("CHMX", "50 ");
    ASSERT_EQ(SaveComplaint(*service_, record, Row(), grid("50", "20"), "2"), "") << c.what;
    const std::string id = Id(record.GetID());
    const Row shown = service_->GetComplaintWhere(" where ID='" + id + "'");

    // The other desk, from the same read.
    Row theirs = shown;
    if (c.deleted) {
      Exec("delete from ygjlcf where DJID='" + id + "'");
      Exec("delete from ts where ID='" + id + "'");
    } else {
      // These two columns are what reveals the change. SaveComplaint reads the penalty rows only
      // when it starts, so it would take 21/-70 as its own starting point; the hold of CHYGID and
      // CHMX as shown, "20 " and "50 ", refuses instead.
      theirs.Set("CHYGID", "21 ");
      theirs.Set("CHMX", "70 ");
      ASSERT_EQ(SaveComplaint(*service_, theirs, shown, grid("70", "21"), "2"), "") << c.what;
    }

    Row ours = shown;
    ours.Set("CHMX", "60 ");
    ours.Set("CSYY", "本台");
    EXPECT_EQ(SaveComplaint(*service_, ours, shown, grid("60", "20"), "2"), c.refusal) << c.what;
    EXPECT_EQ(Rows("ygjlcf", "YGID,JE,TYPE", "DJID='" + id + "'"), c.penalties) << c.what;
    // The batch is refused whole, so the column the other desk never touched is not written
    // either.
    EXPECT_EQ(Count("ts where ID='" + id + "' and CSYY='本台'"), 0) << c.what;
    // The record's penalties go, so that no later order sharing its number finds them.
    Exec("delete from ygjlcf where DJID='" + id + "'");
  }
}

TEST_F(AfterSales, AFollowUpRewardsEveryTechnicianWithTheWholeSumAndReplacesAnEarlierOne) {
  const std::string order = MakeHead("KID='1'");
  Exec("insert into wxyg (DJID,YGID) values ('" + order + "','21')");
  Exec("insert into wxyg (DJID,YGID) values ('" + order + "','22')");
  // The points are chosen for their sums: 10 + 2.5 gives 12.5, and adding -12.5 gives exactly 0.
  const std::string good = Id(Exec("insert into hfxx (MC,JE) values ('满意','10')"));
  const std::string quick = Id(Exec("insert into hfxx (MC,JE) values ('及时','2.5')"));
  const std::string late = Id(Exec("insert into hfxx (MC,JE) values ('迟到','-12.5')"));
  auto answers = [&](std::initializer_list<std::string> points) {
    RowSet set;
    for (const std::string& point : points) {
      Row answer;
      answer.Set("DJID", order);
      answer.Set("HFID", point);
      answer.Set("RQ", "2026-12-01");
      set.Append(answer);
    }
    return set;
  };
  // SaveFollowUp puts "update wxsj set " in front of this text, so it must bring its own where
  // clause.
  const std::string visit = "HFNR='',HFJG='满意',HFRY='回访员' where ID='" + order + "'";

  // The second pass finds rewards of 12.5 that equal the sum of the stored answers and have no
  // remark. They count as written by a save and are replaced, not doubled.
  for (int save = 1; save <= 2; ++save) {
    // Shown is read anew for each save, because the save before changed the visit fields and
    // answers that are held.
    ASSERT_EQ(SaveFollowUp(*service_, visit, answers({good, quick}), order, Shown(order)), "") << save;
    EXPECT_EQ(Rows("hfmx", "HFID", "DJID='" + order + "'"), good + " " + quick) << save;
    EXPECT_EQ(Rewards(order), "21/12.5/4/" + order + " 22/12.5/4/" + order) << save;
  }
  EXPECT_EQ(service_->GetHeadById(order).Get("HFJG"), "满意");

  // The sum is now 0, so no reward is inserted, while the earlier 12.5 rows are still deleted.
  ASSERT_EQ(SaveFollowUp(*service_, visit, answers({good, quick, late}), order, Shown(order)), "");
  EXPECT_EQ(Count("hfmx where DJID='" + order + "'"), 3);
  EXPECT_EQ(Rewards(order), "");

  // Without answers no points are looked up, and the stored answers are still cleared.
  ASSERT_EQ(SaveFollowUp(*service_, "HFNR='',HFJG='不满意' where ID='" + order + "'", RowSet(), order,
                         Shown(order)),
            "");
  EXPECT_EQ(service_->GetHeadById(order).Get("HFJG"), "不满意");
  EXPECT_EQ(Count("hfmx where DJID='" + order + "'"), 0);
}

TEST_F(AfterSales, AFollowUpSavedAgainKeepsARewardEditedByHand) {
  const std::string order = MakeHead("KID='1'");
  Exec("insert into wxyg (DJID,YGID) values ('" + order + "','31')");
  Exec("insert into wxyg (DJID,YGID) values ('" + order + "','32')");
  const std::string good = Id(Exec("insert into hfxx (MC,JE) values ('好评','8')"));
  RowSet answers;
  Row answer;
  answer.Set("DJID", order);
  answer.Set("HFID", good);
  answers.Append(answer);
  const std::string visit = "HFJG='满意' where ID='" + order + "'";
  ASSERT_EQ(SaveFollowUp(*service_, visit, answers, order, Shown(order)), "");
  ASSERT_EQ(Rewards(order), "31/8/4/" + order + " 32/8/4/" + order);

  // In the reward and penalty window: 31's amount raised, 32's remark written.
  Exec("update ygjlcf set JE='20' where DJID='" + order + "' and YGID='31'");
  // The amount still equals the answers' 8, so the remark alone marks this reward as edited by
  // hand.
  Exec("update ygjlcf set BZ='当面表扬' where DJID='" + order + "' and YGID='32'");
  // A technician added after the first save has no kept reward, so the next save gives him the
  // full 8.
  Exec("insert into wxyg (DJID,YGID) values ('" + order + "','33')");
  ASSERT_EQ(SaveFollowUp(*service_, visit, answers, order, Shown(order)), "");
  EXPECT_EQ(Rewards(order), "31/20/4/" + order + " 32/8/4/" + order + " 33/8/4/" + order);
  EXPECT_EQ(Rows("ygjlcf", "BZ", "DJID='" + order + "' and YGID='32'"), "当面表扬");
}

TEST_F(AfterSales, AContactCardKeepsOnlyAReminderStillToCome) {
  const auto now = std::chrono::system_clock::now();
  Row card;
  card.Set("DJID", MakeHead("KID='1'"));  // a card is written only for an order that is there
  card.Set("TZNR", "回访空调");
  Row reminder;
  // The save only checks that TXSZ is not empty; whether the reminder is still to come is decided
  // by TXRQ.
  reminder.Set("TXSZ", "指定{2027-01-01}");
  reminder.Set("TXRQ", FormatDateText(now + 48h, 3));
  reminder.Set("NR", "提醒");
  ASSERT_EQ(SaveContactCard(*service_, card, Row(), reminder), "");
  ASSERT_GT(card.GetID(), 0);
  const std::string id = Id(card.GetID());
  EXPECT_EQ(Rows("tctx", "KID,TXRQ,NR", "DJID='" + id + "'"), "khlx/" + reminder.Get("TXRQ") + "/提醒");

  // The cases run in order on one card. Each save deletes the card's earlier reminder first, so a
  // count of 0 also shows that the old one is gone. A date alone counts from midnight, as
  // "2099-01-01 00:00:59".
  struct Case {
    const char* what;
    std::string time;
    const char* rule;
    int kept;
  } cases[] = {
      {"passed", FormatDateText(now - 2h, 3), "指定", 0},
      {"no rule", FormatDateText(now + 2h, 3), "", 0},
      {"no date", "明天", "指定", 0},
      {"a date far ahead, no time", "2099-01-01", "指定", 1},
  };
  for (const Case& c : cases) {
    reminder.Set("TXRQ", c.time);
    reminder.Set("TXSZ", c.rule);
    // Read again in each pass, since the pass before changed TZNR and the save holds that column
    // at its shown value.
    const Row shown = service_->GetContactCardById(id);
    card.Set("TZNR", c.what);
    ASSERT_EQ(SaveContactCard(*service_, card, shown, reminder), "") << c.what;
    EXPECT_EQ(Count("tctx where DJID='" + id + "'"), c.kept) << c.what;
    EXPECT_EQ(service_->GetContactCardById(id).Get("TZNR"), c.what);
  }
  // Counts the whole table: the later saves updated the one card and inserted no other.
  EXPECT_EQ(Count("khlx"), 1);
}

}  // namespace
}  // namespace vz
