/*
 * Checks document and base numbering against a live company database: a test inserts a kind into
 * `klb` and documents beside it, asks the allocator for its statement, runs that statement on the
 * same connection and reads the row back. Many answers are compared as whole texts, so wording,
 * column order and escaping are pinned along with the number. Most tests pass a fixed time, which
 * keeps periods and stamps independent of the day they run on. Pattern expansion is checked on its
 * own, without a database. The base-code tests reuse the document fixture and add a small `codes`
 * table that is emptied before each test.
 */
#include "server/request/document_numbering.h"

#include <gtest/gtest.h>

#include <ctime>
#include <latch>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/text.h"
#include "server/mysql/testing/query_rows.h"
#include "server/provisioning/testing/company_database.h"

namespace vz {
namespace {

using std::chrono::system_clock;
using testing_support::CompanyDatabaseSuite;
using testing_support::TestCompanyDatabase;

// Noon of a local date, so that the date reads the same in every time zone the tests run in.
system_clock::time_point LocalNoon(int year, int month, int day) {
  // std::tm counts years from 1900 and months from 0, so 2021-12-20 goes in as 121, 11, 20. The -1
  // leaves it to mktime to find out whether summer time applies, so that hour 12 stays local noon.
  std::tm parts{};
  parts.tm_year = year - 1900;
  parts.tm_mon = month - 1;
  parts.tm_mday = day;
  parts.tm_hour = 12;
  parts.tm_isdst = -1;
  return system_clock::from_time_t(std::mktime(&parts));
}

// With largest 41 on 2021-12-11, "YYMMDD-[000000]" turns into 211211- and 42 padded to six digits,
// after the prefix WX. Upper-casing comes before the dates are put in, which is why "yyyy/m/d"
// works, why the x between two brackets comes out as X, and why "Mode" turns into MODE and then
// 12O11E. The width of the brackets is a minimum: 999999 + 1 takes seven digits in a six-digit
// part.
TEST(ExpandNumberPatternTest, ReplacesDateGroupsAndPadsTheRunningNumber) {
  struct Case {
    std::string pattern;
    const char* prefix;
    long long largest;
    bool with_number;
    int year, month, day;
    std::string expected;
  };
  const Case cases[] = {
      {"YYMMDD-[000000]", "WX", 41, true, 2021, 12, 11, "WX211211-000042"},
      {"YYMM[0000]", "P", 0, true, 2022, 1, 3, "P22010001"},
      {"yyyy/m/d-[00]", "", 4, true, 2022, 1, 5, "2022/1/5-05"},
      {"[000000]", "", 999999, true, 2021, 12, 11, "1000000"},  // the width grows
      {"[0000]-A", "", 0, true, 2021, 12, 11, "0001-A"},
      {"[]", "X", 41, true, 2021, 12, 11, "X42"},
      {"Mode[00]", "", 0, true, 2021, 12, 11, "12O11E01"},  // any M or D is a date
      {"YYMMDD-[000]", "", 7, false, 2021, 12, 11, "211211-[000]"},
      {"YYMMDD", "K", 7, true, 2021, 12, 11, "K211211"},  // no bracketed part: no number
      {"[0]x[0]", "", 8, true, 2021, 12, 11, "9X9"},      // every occurrence of the part
      {"[" + std::string(40, '0') + "]", "", 0, true, 2021, 12, 11,
       std::string(35, '0') + "1"},  // 35 zeros at most
  };
  for (const Case& c : cases) {
    EXPECT_EQ(
        ExpandNumberPattern(c.pattern, c.prefix, c.largest, c.with_number, LocalNoon(c.year, c.month, c.day)),
        c.expected)
        << c.pattern;
  }
}

// The helpers write rows directly, so a test can set up a history the allocator would not have
// produced, such as a lone number 99. Each Add helper answers the ID of its own insert, so
// last_insert_id has to be read before anything else is inserted on db_.
class DocumentNumberingTest : public CompanyDatabaseSuite<DocumentNumberingTest> {
 public:
  static constexpr const char* kDatabase = "numbering";

 protected:
  std::string Value(const std::string& sql) { return testing_support::Value(db_, sql); }

  // A document kind of the test's own, so that tests do not share running numbers.
  std::string AddKind(const std::string& reset, const std::string& prefix, const std::string& pattern,
                      const std::string& kind_class = "1") {
    // CD decides when the running number starts again. As the period cases below show, "1"
    // restarts it each year, "2" each month, "3" each day, and "000000" lets it run on.
    Run("insert into klb set MC='test kind',CD='" + db_.Escape(reset) + "',DM='" + db_.Escape(prefix) +
        "',BMFS='" + db_.Escape(pattern) + "',XT='" + kind_class + "'");
    return std::to_string(db_.last_insert_id());
  }
  std::string AddDocument(const std::string& kind, const std::string& date, int number,
                          const std::string& code = "[自动]", const std::string& table = "wxsj") {
    // NO 0 together with the code "[自动]" stands for a document still waiting for its number. The
    // code is escaped because tests pass texts with a quote in them, such as O'Neil-7.
    Run("insert into " + table + " set KID='" + kind + "',ZDRQ='" + date + "',NO='" + std::to_string(number) +
        "',BH='" + db_.Escape(code) + "'");
    return std::to_string(db_.last_insert_id());
  }
  // Settles the number of a new document as a batch does: the directive, then its statement.
  std::string Settle(const std::string& id, const std::string& kind, system_clock::time_point now,
                     const std::string& code = "[自动]") {
    // The directive ends with a comma after the kind. A refusal is returned without being run, so
    // the caller can compare its text and the document's row stays as it was.
    const std::string statement =
        AllocateDocumentNumber(db_, "clBH," + id + "," + code + "," + kind + ",", now);
    if (statement.find("error:") == std::string::npos) Run(statement);
    return statement;
  }
};

TEST_F(DocumentNumberingTest, MonthlyKindContinuesTheMonthAndRestartsInTheNext) {
  const std::string kind = AddKind("2", "P", "YYMM[0000]");
  // The dates cycle through 1 to 9 December, so number 41 falls on the 6th while the 9th has 35 as
  // its largest. Getting 42 afterwards shows that the largest number of the month counts, not the
  // one of the latest day.
  for (int number = 1; number <= 41; ++number)
    AddDocument(kind, "2021-12-0" + std::to_string(number % 9 + 1), number);

  const std::string december = AddDocument(kind, "2021-12-20 09:15", 0);
  EXPECT_EQ(
      Settle(december, kind, LocalNoon(2021, 12, 20)),
      "update wxsj set NO ='42',BH = 'P21120042',ZDRQ = '2021-12-20 12:00' where ID ='" + december + "'");

  // December now reaches 42, yet the first document settled in January gets 1, because the period
  // is taken from the time passed in.
  const std::string january = AddDocument(kind, "2022-01-03", 0);
  Settle(january, kind, LocalNoon(2022, 1, 3));
  EXPECT_EQ(Value("select concat(NO,' ',BH) from wxsj where ID='" + january + "'"), "1 P22010001");
}

// Many records of one kind numbered at once get what numbering them one after another gives: the
// period's next numbers in the order given; a number another record bears refuses the whole lot.
TEST_F(DocumentNumberingTest, ManyRecordsNumberedAtOnceGetTheNumbersOneAfterAnotherWouldGive) {
  const std::string kind = AddKind("2", "Q", "YYMM[0000]");
  for (int number = 1; number <= 5; ++number) AddDocument(kind, "2021-12-0" + std::to_string(number), number);
  // These rows are dated 2020, far outside the period. The time given to the call puts them in
  // December 2021, and their new ZDRQ says so.
  const std::vector<std::string> records = {AddDocument(kind, "2020-01-01", 0),
                                            AddDocument(kind, "2020-01-01", 0),
                                            AddDocument(kind, "2020-01-01", 0)};
  const std::vector<std::string> statements =
      AllocateDocumentNumbers(db_, kind, records, LocalNoon(2021, 12, 20));
  ASSERT_EQ(statements.size(), 3u);
  // The largest number is 5, so the three records get 6, 7 and 8 in the order of `records`. Gluing
  // the digit onto "Q2112000" gives a four-digit number only while it stays below 10.
  for (std::size_t i = 0; i < 3; ++i)
    EXPECT_EQ(statements[i], "update wxsj set NO ='" + std::to_string(6 + i) + "',BH = 'Q2112000" +
                                 std::to_string(6 + i) + "',ZDRQ = '2021-12-20 12:00' where ID ='" +
                                 records[i] + "'");
  // The statements above were compared but not run, so the next call would hand out 6, 7 and 8
  // again. This row has NO 0 and leaves the largest at 5, but it bears the code meant for the
  // second record. One clash replaces the whole answer with a single error text, so no record of
  // the lot is numbered.
  AddDocument(kind, "2021-12-09", 0, "Q21120007");
  const std::vector<std::string> refused =
      AllocateDocumentNumbers(db_, kind, records, LocalNoon(2021, 12, 20));
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_NE(refused[0].find("编号重复了"), std::string::npos) << refused[0];
}

TEST_F(DocumentNumberingTest, RunningNumberCountsOnlyTheKindsCurrentPeriod) {
  struct Case {
    const char* reset;
    std::vector<std::pair<const char*, int>> earlier;  // date and running number
    const char* new_date;
    const char* expected_number;
  };
  // In the three kinds that restart, the earlier period holds the larger number, so counting it
  // would show: the monthly case would give 8 instead of 3. In the last case the older document
  // has the larger number and must count, giving 3 + 1 = 4.
  const Case cases[] = {
      {"2", {{"2021-11-30", 7}, {"2021-12-01", 1}, {"2021-12-05", 2}}, "2021-12-20", "3"},
      {"1", {{"2020-12-31", 9}, {"2021-03-01", 4}}, "2021-12-20", "5"},
      {"3", {{"2021-12-19 18:00", 8}, {"2021-12-20 08:30", 2}}, "2021-12-20 17:45", "3"},
      {"000000", {{"2019-01-01", 3}, {"2021-12-01", 1}}, "2021-12-20", "4"},  // never resets
  };
  for (const Case& c : cases) {
    const std::string kind = AddKind(c.reset, "", "[0]");
    // Another kind's larger numbers never count.
    AddDocument(AddKind(c.reset, "", "[0]"), c.new_date, 99);
    for (const auto& [date, number] : c.earlier) AddDocument(kind, date, number);
    const std::string id = AddDocument(kind, c.new_date, 0);
    const std::string statement = Settle(id, kind, LocalNoon(2021, 12, 20));
    EXPECT_EQ(Value("select NO from wxsj where ID='" + id + "'"), c.expected_number)
        << c.reset << ": " << statement;
  }
}

// A minute from midnight, or from a month's end, the sender's clock may already or still read the
// other period: the host's clock decides the period and stamps the document with it, so the document
// is counted where its number came from and the next period starts at 1.
TEST_F(DocumentNumberingTest, TheHostsClockDecidesThePeriodAndTheStampAcrossMidnight) {
  const auto at = [](int year, int month, int day, int hour, int minute) {
    std::tm parts{};
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_isdst = -1;
    return system_clock::from_time_t(std::mktime(&parts));
  };
  // In the first case the host reads 00:01 on the 21st while the sender still stamps 23:59 on the
  // 20th. The five numbers of the 20th do not count, so the document becomes 1 with the code
  // D2112210001 and its stamp moves to 00:01. In the last case the host is still on the 20th, so
  // the number is 5 + 1 = 6 and the sender's stamp is pulled back.
  struct Case {
    const char* what;
    const char* reset;
    const char* earlier;  // the numbered documents of the period before, NO 1 to 5
    system_clock::time_point host;
    const char* sender_stamp;
    const char* stored;  // NO/BH/ZDRQ
  } const cases[] = {
      {"daily, a sender a minute behind", "3", "2021-12-20 10:00", at(2021, 12, 21, 0, 1), "2021-12-20 23:59",
       "1/D2112210001/2021-12-21 00:01"},
      {"monthly, a sender a minute behind at the month's end", "2", "2021-12-20 10:00", at(2022, 1, 1, 0, 1),
       "2021-12-31 23:59", "1/D2201010001/2022-01-01 00:01"},
      {"daily, a sender a minute ahead", "3", "2021-12-20 10:00", at(2021, 12, 20, 23, 59),
       "2021-12-21 00:00", "6/D2112200006/2021-12-20 23:59"},
  };
  for (const Case& c : cases) {
    const std::string kind = AddKind(c.reset, "D", "YYMMDD[0000]");
    for (int number = 1; number <= 5; ++number) AddDocument(kind, c.earlier, number);
    const std::string id = AddDocument(kind, c.sender_stamp, 0);
    const std::string statement = Settle(id, kind, c.host);
    EXPECT_EQ(Value("select concat_ws('/', NO, BH, ZDRQ) from wxsj where ID='" + id + "'"), c.stored)
        << c.what << ": " << statement;
    // The next document of the host's day (or month) follows it.
    const std::string next = AddDocument(kind, c.sender_stamp, 0);
    // This depends on Settle having run the first statement, which rewrote ZDRQ to the host's
    // time. Had the first document kept the sender's stamp, it would lie in the other period and
    // this one would receive the same number again.
    Settle(next, kind, c.host);
    // `stored` begins with the first document's NO, so its leading integer is that number:
    // "6/D2112200006/..." gives 6 and the next must be 7.
    EXPECT_EQ(LeadingInteger(Value("select NO from wxsj where ID='" + next + "'")),
              LeadingInteger(c.stored) + 1)
        << c.what;
  }
}

// The host machine's clock a day ahead of MariaDB's: the batch's number and stamp take MariaDB's time,
// read with the kind's row, so the document falls on the day of now() in the batch's statements.
TEST_F(DocumentNumberingTest, WithoutAGivenTimeTheNumberAndStampTakeMariadbsClock) {
  const std::string kind = AddKind("3", "M", "YYMMDD[0000]");
  AddDocument(kind, "2030-01-02 08:00", 4);
  const std::string id = AddDocument(kind, "2030-01-03 09:00", 0);
  // The pinned time lies on 2 January, while the document itself is stamped 3 January. The number
  // must therefore follow the 4 of the 2nd, and date(now()) in the check below shows the same day
  // as the code and the stamp.
  ASSERT_TRUE(db_.PinClock("2030-01-02 23:30:00")) << db_.error();
  // Settle always passes a time, so the allocator is called directly here with `now` left out.
  const std::string statement = AllocateDocumentNumber(db_, "clBH," + id + ",[自动]," + kind + ",");
  ASSERT_EQ(statement.find("error:"), std::string::npos) << statement;
  Run(statement);
  EXPECT_EQ(Value("select concat_ws('/', NO, BH, ZDRQ, date(now())) from wxsj where ID='" + id + "'"),
            "5/M3001020005/2030-01-02 23:30/2030-01-02");
  ASSERT_TRUE(db_.PinClock(""));
}

TEST_F(DocumentNumberingTest, ComplaintKindsAreNumberedInTheirOwnTable) {
  // Kind 35 of the fixed data is a class "3" kind: TS + date + six digits, numbered in ts.
  AddDocument("35", "2021-12-01", 0, "[自动]", "wxsj");  // a wxsj row of that kind counts for nothing
  // The kind comes with the fixed data instead of AddKind, so the expected 1 holds only while no
  // other row of kind 35 in `ts` bears a number in this period.
  const std::string id = AddDocument("35", "2021-12-20", 0, "[自动]", "ts");
  EXPECT_EQ(Settle(id, "35", LocalNoon(2021, 12, 20)),
            "update ts set NO ='1',BH = 'TS211220-000001',ZDRQ = '2021-12-20 12:00' where ID ='" + id + "'");
  EXPECT_EQ(Value("select BH from ts where ID='" + id + "'"), "TS211220-000001");
}

TEST_F(DocumentNumberingTest, TypedNumberIsKeptUnlessAnotherDocumentOfTheKindBearsIt) {
  const std::string kind = AddKind("000000", "T", "[000]");
  const std::string first = AddDocument(kind, "2021-12-01", 1, "O'Neil-7");
  AddDocument(AddKind("000000", "T", "[000]"), "2021-12-01", 1, "FREE-1");  // another kind's number

  // This document asks for the code that `first` bears. The refusal names the ID of `first`, so
  // that the operator can find the record in the way.
  const std::string second = AddDocument(kind, "2021-12-20", 0);
  EXPECT_EQ(Settle(second, kind, LocalNoon(2021, 12, 20), "O'Neil-7"),
            "error: O'Neil-7 编号重复了,请修改，原ID号：" + first + "！");

  // The record's own number, and a number used only by another kind, are accepted; the quote is data.
  EXPECT_EQ(AllocateDocumentNumber(db_, "clBH," + first + ",O'Neil-7," + kind + ",", LocalNoon(2021, 12, 20)),
            "update wxsj set NO ='2',BH = 'O\\'Neil-7',ZDRQ = '2021-12-20 12:00' where ID ='" + first + "'");
  // The statement for `first` was compared but not run, so the largest NO is still 1 and `second`
  // gets 2 as well. A typed code replaces only BH; the running number is still drawn.
  Settle(second, kind, LocalNoon(2021, 12, 20), "FREE-1");
  EXPECT_EQ(Value("select concat(NO,' ',BH) from wxsj where ID='" + second + "'"), "2 FREE-1");
}

TEST_F(DocumentNumberingTest, RefusesDirectivesItCannotSettle) {
  const std::string monthly = AddKind("2", "M", "[00]");
  // This December document has NO 0, so the period holds one document but its largest number is 0,
  // which the allocator reports as NO= 0，wxCount= 1. The record being settled is dated November
  // and so is not the one counted.
  AddDocument(monthly, "2021-12-03", 0);
  const std::string outside = AddDocument(monthly, "2021-11-30", 0);
  // The prefix is the placeholder itself, so the expanded number still reads "[自动]" and must be
  // refused instead of being stored as a code.
  const std::string unsettled_kind = AddKind("000000", "[自动]", "");
  const std::string unsettled = AddDocument(unsettled_kind, "2021-12-20", 0);
  // A directive without the kind field gets the first parameter error. One with all its fields but
  // an ID of zero or below, or a kind that is no number, gets the second.
  const struct {
    std::string directive;
    std::string expected;
  } cases[] = {
      {"clBH,57,[自动]", "error:处理编号参数错误"},
      {"clBH,0,[自动],1,", "error:处理编号参数错误2"},
      {"clBH,-4,[自动],1,", "error:处理编号参数错误2"},
      {"clBH,57,[自动],abc,", "error:处理编号参数错误2"},
      // Another document of the current period without a number.
      {"clBH," + outside + ",[自动]," + monthly + ",", "error:排列号错误： NO= 0，wxCount= 1"},
      {"clBH," + unsettled + ",[自动]," + unsettled_kind + ",",
       "error:【[自动]】【" + unsettled + "】编号或 inid 没有正确处理"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AllocateDocumentNumber(db_, c.directive, LocalNoon(2021, 12, 20)), c.expected) << c.directive;
  }

  // A login without a selected database makes the allocator's read fail, and the server's own
  // message comes back behind "error:", which is what makes the batch roll back.
  MysqlConnection no_database;
  ASSERT_TRUE(TestDatabaseServer().ConnectRoot(no_database));
  EXPECT_EQ(AllocateDocumentNumber(no_database, "clBH,5,[自动],1,"), "error:No database selected");
}

TEST_F(DocumentNumberingTest, IdsReachTheStatementOnlyAsNumbers) {
  const std::string kind = AddKind("000000", "S", "[0]");
  const std::string other = AddDocument(kind, "2021-12-01", 1, "keep");
  const std::string id = AddDocument(kind, "2021-12-20", 0);
  // Both ids carry SQL after their digits, and only the leading integer may reach the statement.
  // If the text went through, the condition would read ID ='<id>' or ID>'0' and the update would
  // also hit `other`, which the last check would show.
  const std::string statement = AllocateDocumentNumber(
      db_, "clBH," + id + "' or ID>'0,[自动]," + kind + "' or '1'='1,", LocalNoon(2021, 12, 20));
  EXPECT_EQ(statement, "update wxsj set NO ='2',BH = 'S2',ZDRQ = '2021-12-20 12:00' where ID ='" + id + "'");
  Run(statement);
  EXPECT_EQ(Value("select BH from wxsj where ID='" + other + "'"), "keep");
}

TEST_F(DocumentNumberingTest, KindStaysLockedUntilTheBatchEnds) {
  const std::string kind = AddKind("000000", "L", "[0]");
  // The lock on the kind's row lasts as long as the transaction, so Begin has to come before
  // Settle. Without it the lock would be gone by the time the second connection asks.
  ASSERT_TRUE(db_.Begin());
  const std::string first = AddDocument(kind, "2021-12-20", 0);
  Settle(first, kind, LocalNoon(2021, 12, 20));

  MysqlConnection other;
  ASSERT_TRUE(database_->Connect(other));
  // One second instead of InnoDB's default of 50 lets the blocked call below fail quickly.
  ASSERT_TRUE(other.Execute("set session innodb_lock_wait_timeout=1"));
  ASSERT_TRUE(other.Begin());
  // Inserting a document of the locked kind goes through, since the lock is on the `klb` row; the
  // second client is held up only when it asks for a number.
  ASSERT_TRUE(other.Execute("insert into wxsj set KID='" + kind + "',ZDRQ='2021-12-20',NO='0'"));
  const std::string second = std::to_string(other.last_insert_id());
  const std::string directive = "clBH," + second + ",[自动]," + kind + ",";
  // By default InnoDB undoes only the statement that timed out, not the transaction, so the row
  // `second` survives and the same directive can be tried again after the commit.
  EXPECT_NE(AllocateDocumentNumber(other, directive, LocalNoon(2021, 12, 20)).find("error:Lock wait timeout"),
            std::string::npos);

  ASSERT_TRUE(db_.Commit());
  // The answer 2 shows that this connection sees the number just committed, although its own
  // transaction began before that commit.
  EXPECT_EQ(AllocateDocumentNumber(other, directive, LocalNoon(2021, 12, 20)),
            "update wxsj set NO ='2',BH = 'L2',ZDRQ = '2021-12-20 12:00' where ID ='" + second + "'");
  ASSERT_TRUE(other.Rollback());
}

// Sixteen clients with four saves each must end with the numbers 1 to 64, without a gap or a
// repeat. That holds only if each client keeps the kind locked from reading the largest number
// until its commit.
TEST_F(DocumentNumberingTest, ConcurrentSavesOfOneKindGetConsecutiveNumbers) {
  const std::string kind = AddKind("000000", "C", "[0000]");
  constexpr int kThreads = 16;
  constexpr int kSavesEach = 4;
  std::mutex failures_lock;
  std::vector<std::string> failures;
  std::latch start(kThreads);
  // One client: each save inserts its document and settles its number in one transaction.
  const auto save_documents = [&] {
    MysqlConnection conn;
    const bool connected = database_->Connect(conn);
    // A client arrives here even when its connection failed. The latch waits for all 16, so one
    // that left earlier would keep the others waiting for good.
    start.arrive_and_wait();
    std::string failure = connected ? "" : database_->problem();
    for (int save = 0; save < kSavesEach && failure.empty(); ++save) {
      if (!conn.Begin() ||
          !conn.Execute("insert into wxsj set KID='" + kind + "',ZDRQ='2021-12-20',NO='0',BH='[自动]'")) {
        failure = conn.error();
        break;
      }
      const std::string id = std::to_string(conn.last_insert_id());
      // No time is passed, so documents are stamped with the server's current time. The kind never
      // restarts, so they count together whatever the date.
      const std::string statement = AllocateDocumentNumber(conn, "clBH," + id + ",[自动]," + kind + ",");
      if (statement.find("error:") != std::string::npos) {
        failure = statement;
      } else if (!conn.Execute(statement) || !conn.Commit()) {
        failure = conn.error();
      }
    }
    // A client that failed still has to end its transaction, or its lock on the kind would hold up
    // the others. Failures are collected under the mutex and asserted after the join, on the main
    // thread.
    if (failure.empty()) return;
    (void)conn.Rollback();
    std::lock_guard guard(failures_lock);
    failures.push_back(failure);
  };
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) threads.emplace_back(save_documents);
  for (std::thread& thread : threads) thread.join();
  ASSERT_TRUE(failures.empty()) << failures.front();

  auto rows = db_.Query("select NO, BH from wxsj where KID='" + kind + "' order by NO");
  ASSERT_TRUE(rows) << db_.error();
  ASSERT_EQ(rows->rows.size(), static_cast<std::size_t>(kThreads * kSavesEach));
  for (std::size_t i = 0; i < rows->rows.size(); ++i) {
    // Codes run from C0001 to C0064. The row at index i must hold both i + 1 and its padded form,
    // which also proves that NO and BH were written as a pair.
    char code[16];
    std::snprintf(code, sizeof code, "C%04zu", i + 1);
    EXPECT_EQ(rows->rows[i][0].value_or(""), std::to_string(i + 1));
    EXPECT_EQ(rows->rows[i][1].value_or(""), code);
  }
}

class BaseNumberingTest : public DocumentNumberingTest {
 protected:
  void SetUp() override {
    DocumentNumberingTest::SetUp();
    // A fatal failure in the base SetUp returns only from that function, so without this check the
    // statements below would run with no usable database.
    if (HasFatalFailure()) return;
    Run("create table if not exists codes (ID int auto_increment primary key, BH varchar(50) default '')");
    // The table can remain from an earlier test. DELETE does not start the ID counter again, so
    // tests use the IDs that AddCode answers and do not expect them to begin at 1.
    Run("delete from codes");
  }
  std::string AddCode(const std::string& code) {
    Run("insert into codes set BH='" + db_.Escape(code) + "'");
    return std::to_string(db_.last_insert_id());
  }
};

// Only the digits at the end are counted up, keeping their width until they overflow: DW-0009
// gives DW-0010, DW-9999 gives DW-10000, and ABC without digits gives ABC1. The row of nines does
// not fit in 64 bits, so the carry must work on the text. The prefix is used only when there is no
// previous code, and then gives DW-0001.
TEST_F(BaseNumberingTest, NextCodeCountsUpThePreviousRecordsTrailingDigits) {
  const struct {
    std::optional<std::string> previous;  // nullopt: no record before the new one
    std::string prefix;
    std::string expected;
  } cases[] = {
      {"DW-0009", "DW", "DW-0010"},
      {"DW-9999", "DW", "DW-10000"},
      {"ABC", "DW", "ABC1"},
      {"0042", "DW", "0043"},
      {"X-99999999999999999999", "DW", "X-100000000000000000000"},
      {"", "DW", "DW-0001"},
      {std::nullopt, "DW", "DW-0001"},
      {std::nullopt, "D'W", "D'W-0001"},
  };
  for (const auto& c : cases) {
    Run("delete from codes");
    // The order of inserts sets the IDs, and with them which record is the previous one. When that
    // record has an empty code the answer is DW-0001, not OLDER-7778: the search does not go
    // further back.
    if (c.previous) {
      AddCode("OLDER-7777");  // only the newest record before the new one counts
      AddCode(*c.previous);
    }
    const std::string id = AddCode("");
    const std::string statement = AllocateBaseNumber(db_, "clbasebh," + id + ",codes," + c.prefix);
    ASSERT_EQ(statement.find("error:"), std::string::npos) << statement;
    Run(statement);
    EXPECT_EQ(Value("select BH from codes where ID='" + id + "'"), c.expected) << c.previous.value_or("none");
  }
}

TEST_F(BaseNumberingTest, RefusesDuplicatesBadParametersAndTablesThatAreNotPlainNames) {
  // The holder is inserted first so that DW-0009 is the previous record and counts up to the code
  // already taken. Inserted the other way round, the next code would be DW-0011 and nothing would
  // clash.
  const std::string holder = AddCode("DW-0010");
  AddCode("DW-0009");
  const std::string id = AddCode("");
  EXPECT_EQ(AllocateBaseNumber(db_, "clbasebh," + id + ",codes,DW"),
            "error: DW-0010 基础编号重复了,请修改，原ID号：" + holder + "！");

  // A blank table name, or one with more than a plain identifier in it, is refused before any SQL
  // is built from it. "nosuchtable" passes that check, so its refusal is the server's own message.
  const struct {
    std::string directive;
    std::string expected;
  } cases[] = {
      {"clbasebh,5,codes", "error:处理编号参数错误"},
      {"clbasebh,0,codes,DW", "error:处理编号参数错误2"},
      {"clbasebh,5, ,DW", "error:处理编号参数错误2"},
      {"clbasebh,5,codes where 1=1 or BH,DW", "error:处理编号参数错误2"},
      {"clbasebh,5,codes;drop table klb,DW", "error:处理编号参数错误2"},
      {"clbasebh,5,nosuchtable,DW", "error:Table '"},
  };
  for (const auto& c : cases) {
    // rfind with position 0 tests whether the answer starts with the expected text. The server's
    // message goes on after "Table '" with the table's full name, so it is not compared whole.
    EXPECT_EQ(AllocateBaseNumber(db_, c.directive).rfind(c.expected, 0), 0u) << c.directive;
  }
}

}  // namespace
}  // namespace vz
