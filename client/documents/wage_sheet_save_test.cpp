// The monthly wage sheet against the host: the first save of a month, the question before a second,
// the order marks of the period and the postings of the total.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "client/documents/testing/posting_fixture.h"
#include "client/documents/wage_sheet_save.h"

namespace vz {
namespace {

class WageSheet : public testing_support::PostingFixture {
 protected:
  static Row Head(const char* from, const char* to, const char* total) {
    Row head;
    head.Set("BH", "GZ202611");
    head.Set("KID", "39");
    head.Set("JSFS", "SHRQ");
    head.Set("ZDY1", from);
    head.Set("ZDY2", to);
    head.Set("ZHID", "7");
    head.Set("HJJE", total);
    return head;
  }
  static TextGrid Grid(std::initializer_list<std::vector<std::string>> rows) {
    TextGrid grid{{"员工", "姓名", "基本工资"}};
    grid.insert(grid.end(), rows);
    return grid;
  }
};

TEST_F(WageSheet, AMonthIsSavedOnceThenRecalculatedOnlyAfterTheOperatorAgrees) {
  const std::string before = MakeHead("KID='1',SHRQ='2026-10-31'");
  const std::string first_day = MakeHead("KID='1',SHRQ='2026-11-01'");
  const std::string last_day = MakeHead("KID='1',SHRQ='2026-11-30'");
  const std::string other_kind = MakeHead("KID='3',SHRQ='2026-11-15'");
  std::vector<std::string> asked;
  auto answer = [&asked](bool yes) {
    return [yes, &asked](const std::string& question) {
      asked.push_back(question);
      return yes;
    };
  };

  Row head = Head("2026-11-01", "2026-11-30", "3500");
  const TextGrid grid =
      Grid({{"", "张三", "3000", "400", "0", "50", "100", "200", "0", "好", "3650", "3250", " 5"},
            {"", "李四", "0", "0", "0", "0", "0", "0", "150", "", "-150", "-150", "6"}});
  ASSERT_EQ(SaveWageSheet(*service_, head, grid, answer(false)), "");
  EXPECT_TRUE(asked.empty());
  ASSERT_GT(head.GetID(), 0);
  const std::string sheet = Id(head.GetID());
  EXPECT_EQ(Rows("gzmx", "YGID,XM,YF,JBGZ,TC,QTTC,KQKK,GZBZ,JL,KC,BZ,HJ,WTCHJ,JSLX", "DJID='" + sheet + "'"),
            " 5/张三/GZ202611/3000/400/0/50/100/200/0/好/3650/3250/SHRQ "
            "6/李四/GZ202611/0/0/0/0/0/0/150//-150/-150/SHRQ");
  auto marked = [&] { return Rows("wxsj", "ID", "JSID='" + sheet + "'"); };
  EXPECT_EQ(marked(), first_day + " " + last_day);
  EXPECT_EQ(Postings(sheet), "7//-3500.00 257//3500.00");
  EXPECT_EQ(Rows("sfkmx", "ZHID,JE,TYPE,JSLB,SFKDID,SFKDKID", "DJID='" + sheet + "'"),
            "7/-3500.00/出//" + sheet + "/39");

  // Declined: nothing changes.
  Row again = Head("2026-10-01", "2026-10-31", "100");
  EXPECT_EQ(SaveWageSheet(*service_, again, Grid({}), answer(false)), "取消");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], "本月工资已核算，是否需要重新核算？");
  EXPECT_EQ(marked(), first_day + " " + last_day);
  EXPECT_EQ(Count("gzmx where DJID='" + sheet + "'"), 2);

  // Agreed: lines, marks and postings are replaced, not added.
  ASSERT_EQ(SaveWageSheet(*service_, again, Grid({}), answer(true)), "");
  EXPECT_EQ(Id(again.GetID()), sheet);
  EXPECT_EQ(Count("gzmx where DJID='" + sheet + "'"), 0);
  EXPECT_EQ(marked(), before);
  EXPECT_EQ(Postings(sheet), "7//-100.00 257//100.00");
  EXPECT_EQ(Count("sfkmx where DJID='" + sheet + "'"), 1);
  EXPECT_EQ(Count("wxsj where KID='39' and BH='GZ202611'"), 1);
  EXPECT_EQ(service_->GetHeadById(other_kind).Get("JSID"), "");

  // Saved again with the same figures: nothing of the head differs, the rest is replaced as before.
  ASSERT_EQ(SaveWageSheet(*service_, again, Grid({}), answer(true)), "");
  EXPECT_EQ(marked(), before);
  EXPECT_EQ(Postings(sheet), "7//-100.00 257//100.00");
  EXPECT_EQ(LeadingNumber(service_->GetHeadById(sheet).Get("HJJE")), 100);
}

// While the recalculation's question is open another desk deletes the sheet, recalculates it or marks an
// order of the period for its own sheet: the save is refused and the other desk's rows stay.
// A sheet of 30 staff goes as one insert whose blank amounts make three warnings a line, so the emoji
// in line 25's remark comes after the 64 warnings a session shows by default: it is still refused,
// naming the line and its employee, and nothing of the sheet is stored.
TEST_F(WageSheet, ARemarkTheDatabaseCannotHoldIsRefusedNamingItsLineHoweverManyLinesComeBefore) {
  const int sheets_before = Count("wxsj where KID='39'");
  const int lines_before = Count("gzmx");
  TextGrid grid{{"员工", "姓名", "基本工资"}};
  for (int line = 1; line <= 30; ++line) {
    const std::string remark = line == 25 ? "已发放\U0001F600" : "已发放";
    // 提成, 其他提成 and 工资补助 left blank: '' into three number columns.
    grid.push_back({"", "员工" + std::to_string(line), "3000", "", "", "", "", "0", "0", remark, "3000", "3000",
                    std::to_string(line)});
  }
  Row head = Head("2027-01-01", "2027-01-31", "90000");
  EXPECT_EQ(SaveWageSheet(*service_, head, grid, [](const std::string&) { return true; }),
            "【gzmx.BZ】第 25 行（员工25），有数据库不能保存的字符（如表情符号），不能保存！");
  EXPECT_EQ(Count("wxsj where KID='39'"), sheets_before);
  EXPECT_EQ(Count("gzmx"), lines_before);
}

TEST_F(WageSheet, ARecalculationIsRefusedWhenAnotherDeskMovedTheMonthOnWhileTheQuestionWasOpen) {
  struct Case {
    const char* what;
    std::function<void(const std::string& sheet, const std::string& order)> meanwhile;
    std::string_view refusal;
    const char* lines;     // the sheet's wage lines afterwards (YGID/JBGZ)
    const char* postings;  // its postings afterwards
    bool order_marked;     // the order of the period still carries the sheet
  };
  const Case cases[] = {
      {"deleted",
       [](const std::string& sheet, const std::string&) {
         for (const char* table : {"gzmx", "djfygl", "sfkmx"})
           Exec("delete from " + std::string(table) + " where DJID='" + sheet + "'");
         Exec("update wxsj set JSID='' where JSID='" + sheet + "'");
         Exec("delete from wxsj where ID='" + sheet + "'");
       },
       kRecordGoneText, "", "", false},
      {"recalculated",
       [this](const std::string&, const std::string&) {
         Row theirs = Head("2026-11-01", "2026-11-30", "800");
         ASSERT_EQ(
             SaveWageSheet(*service_, theirs,
                           Grid({{"", "王五", "800", "0", "0", "0", "0", "0", "0", "", "800", "800", "7"}}),
                           [](const std::string&) { return true; }),
             "");
       },
       kWageSheetMovedText, "7/800", "7//-800.00 257//800.00", true},
      {"its order marked by another sheet",
       [](const std::string&, const std::string& order) {
         const std::string other = MakeHead("KID='39',BH='GZ202699'");
         Exec("update wxsj set JSID='" + other + "' where ID='" + order + "'");
       },
       kWageSheetMovedText, "5/3000", "7//-3500.00 257//3500.00", false},
  };
  for (const Case& c : cases) {
    Exec("delete from wxsj where KID='39'");
    const std::string order = MakeHead("KID='1',SHRQ='2026-11-10'");
    Row head = Head("2026-11-01", "2026-11-30", "3500");
    const TextGrid grid = Grid({{"", "张三", "3000", "0", "0", "0", "0", "0", "0", "", "3000", "3000", "5"}});
    ASSERT_EQ(SaveWageSheet(*service_, head, grid, {}), "") << c.what;
    const std::string sheet = Id(head.GetID());

    Row again = Head("2026-11-01", "2026-11-30", "4200");
    const std::string result = SaveWageSheet(
        *service_, again, Grid({{"", "李四", "4200", "0", "0", "0", "0", "0", "0", "", "4200", "4200", "6"}}),
        [&](const std::string&) {
          c.meanwhile(sheet, order);
          return true;
        });
    EXPECT_EQ(result, c.refusal) << c.what;
    EXPECT_EQ(Rows("gzmx", "YGID,JBGZ", "DJID='" + sheet + "'"), c.lines) << c.what;
    EXPECT_EQ(Postings(sheet), c.postings) << c.what;
    EXPECT_EQ(Count("wxsj where KID='39' and HJJE='4200'"), 0) << c.what;
    EXPECT_EQ(Count("wxsj where ID='" + order + "' and JSID='" + sheet + "'"), c.order_marked ? 1 : 0)
        << c.what;
    Exec("update wxsj set JSID='' where ID='" + order + "'");
  }
}

// The account the sheet pays from, deleted at another desk before the save: refused naming it, and no
// sheet, line or money of no account is stored.
TEST_F(WageSheet, ASheetIsRefusedWhenItsAccountWasDeletedMeanwhile) {
  const std::string account =
      Id(Exec("insert into kjkm (BH,MC,XMBH,FXMBH,FX,XS) values ('1001977','工资备用金',"
              "'0','1','借方','假')"));
  Exec("delete from kjkm where ID=" + account);
  Row head = Head("", "", "800");
  head.Set("BH", "GZ-GONE");
  head.Set("ZHID", account);
  EXPECT_EQ(
      SaveWageSheet(*service_, head,
                    Grid({{"", "张三", "800", "0", "0", "0", "0", "0", "0", "", "800", "800", " 5"}}), {}),
      "此单据所选的帐户【" + account + "】已被删除，不能保存！");
  EXPECT_EQ(Count("wxsj where BH='GZ-GONE'"), 0);
  EXPECT_EQ(Count("sfkmx where ZHID='" + account + "'") + Count("djfygl where ZHID='" + account + "'"), 0);
}

TEST_F(WageSheet, APeriodWithoutBothDatesMarksNoOrdersAndTheBasisMustBeAColumnName) {
  MakeHead("KID='1',SHRQ='2026-11-05'");
  Row head = Head("2026-11-01", "", "10");
  head.Set("BH", "GZ202610");
  ASSERT_EQ(SaveWageSheet(*service_, head, Grid({}), {}), "");
  EXPECT_EQ(Count("wxsj where JSID='" + Id(head.GetID()) + "'"), 0);

  Row unsafe = Head("2026-11-01", "2026-11-30", "10");
  unsafe.Set("BH", "GZ202612");
  unsafe.Set("JSFS", "1=1 or SHRQ");
  EXPECT_NE(SaveWageSheet(*service_, unsafe, Grid({}), {}), "");
  EXPECT_EQ(Count("wxsj where BH='GZ202612'"), 0);
}

}  // namespace
}  // namespace vz
