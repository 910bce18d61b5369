// Date texts in every mode, the kept current date-time, the date-field captions and chooser, and the
// current date-time taken from the host's clock.
#include "client/shell/date_texts.h"

#include <gtest/gtest.h>

#include <tuple>

#include "client/data/data_service.h"
#include "client/data/testing/stand_in_host.h"
#include "client/shell/testing/desk_host.h"

namespace vz {
namespace {

// Mode 2 is the one mode that reads a clock, so it is checked apart from the fixed texts of the
// other modes.
TEST(DateTexts, EveryModeOfFormatDateText) {
  const DateTime value{2024, 3, 5, 9, 7, 30};
  EXPECT_EQ(FormatDateText(value, 0), "2024-03-05");
  EXPECT_EQ(FormatDateText(value, 1), "2024-03-05 23:59");
  EXPECT_EQ(FormatDateText(value, 3), "2024-03-05 09:07");
  // Mode 7 is not a defined mode and gives the bare date, just as mode 0 does.
  EXPECT_EQ(FormatDateText(value, 7), "2024-03-05");
  // The year is not padded to four digits, so the empty value's text is one character shorter than
  // that of a present-day date.
  EXPECT_EQ(FormatDateText(DateTime{}, 0), "100-01-01");
  EXPECT_TRUE(DateTime{}.IsEmpty());

  // Mode 2: the value's date with the clock's hours and minutes.
  for (int attempt = 0; attempt < 3; ++attempt) {
    // FormatDateText reads the clock itself, between these two readings. When both show the same
    // minute, the reading between them had that minute too; otherwise the attempt is dropped and
    // made again.
    const DateTime before = LocalNow();
    const std::string text = FormatDateText(value, 2);
    const DateTime after = LocalNow();
    if (before.minute != after.minute) continue;  // the minute turned meanwhile
    // Mode 3 gives "YYYY-MM-DD HH:MM"; position 11 is just past the ten characters of the date and
    // the space, which leaves "HH:MM".
    EXPECT_EQ(text, "2024-03-05 " + FormatDateText(before, 3).substr(11));
    return;
  }
  FAIL() << "the clock kept turning its minute";
}

// A part of the time that the text leaves out becomes 0: "09:07" has second 0, and a bare date is
// midnight.
TEST(DateTexts, ParsingAcceptsStoredFormsOnly) {
  EXPECT_EQ(ParseDateTime("2024-03-05 09:07:30"), (DateTime{2024, 3, 5, 9, 7, 30}));
  EXPECT_EQ(ParseDateTime("2024-03-05 09:07"), (DateTime{2024, 3, 5, 9, 7, 0}));
  EXPECT_EQ(ParseDateTime("2024-03-05"), (DateTime{2024, 3, 5, 0, 0, 0}));
  // One text per reason for refusal: nothing to read, a day that February lacks, a character left
  // over at the end, slashes (which only ParseLooseDateTime takes), hour 24, and a month and day
  // of 0.
  for (const char* bad :
       {"", "2024-02-30", "2024-03-05x", "2024/03/05", "2024-03-05 24:00", "0000-00-00 00:00:00"})
    EXPECT_EQ(ParseDateTime(bad), std::nullopt) << bad;
}

// DateTime defines equality but no ordering. A tuple compares from its first element on, so year
// comes before month and so on down to the second.
std::tuple<int, int, int, int, int, int> Order(const DateTime& d) {
  return {d.year, d.month, d.day, d.hour, d.minute, d.second};
}

TEST(DateTexts, CurrentDateTimeIsTheClockKeptAsTheLastOne) {
  const DateTime before = LocalNow();
  const DateTime now = GetCurrentDateTime();
  const DateTime after = LocalNow();
  EXPECT_EQ(LastDateTime(), now);
  // The bounds are inclusive because the clock counts whole seconds: all three readings often fall
  // within the same one.
  EXPECT_LE(Order(before), Order(now));
  EXPECT_LE(Order(now), Order(after));
}

TEST(DateTexts, DateFieldCaptionsIgnoreCase) {
  // The codes come in both cases. The last row holds the default caption: RQ itself, then the
  // empty and an unknown code, which fall back to it.
  const std::pair<const char*, const char*> cases[] = {
      {"pgrq", "派工日期"}, {"WGRQ", "完工日期"}, {"FJRQ", "发件日期"},  {"GJRQ", "购买日期"},
      {"YYRQ", "预约日期"}, {"QJRQ", "取消日期"}, {"WXYGH", "确认日期"}, {"shrq", "审核日期"},
      {"RQ", "接机日期"},   {"", "接机日期"},     {"XYZ", "接机日期"},
  };
  for (const auto& [code, caption] : cases) EXPECT_EQ(GetDateFieldCaption(code), caption) << code;
}

TEST(DateTexts, TheChooserOffersTheExtendedColumnsOnlyWhenAsked) {
  const std::string plain = DateFieldChooserText(false);
  // The whole text is compared, so an extended column that slipped into the plain chooser would
  // fail here.
  EXPECT_EQ(plain,
            "日期选择：<br><br><hr color=red><br><a event=RQ>→  接机日期</a><br><br>"
            "<a event=PGRQ>→  派工日期</a><br><br><a event=WGRQ>→  完工日期</a><br><br>"
            "<a event=SHRQ>→  审核日期</a><br><br>");
  const std::string extended = DateFieldChooserText(true);
  // The extended columns stand between WGRQ and SHRQ, not at the end. Two captions differ from
  // those of GetDateFieldCaption: GJRQ is "购机日期" here and "购买日期" there, WXYGH "APP确认日期" here and
  // "确认日期" there.
  EXPECT_NE(extended.find("<a event=WGRQ>→  完工日期</a><br><br><a event=FJRQ>→  发件日期</a><br><br>"
                          "<a event=GJRQ>→  购机日期</a><br><br><a event=YYRQ>→  预约日期</a><br><br>"
                          "<a event=QJRQ>→  取消日期</a><br><br><a event=WXYGH>→  APP确认日期</a><br><br>"
                          "<a event=SHRQ>→  审核日期</a><br><br>"),
            std::string::npos);
}

// A host whose clock says a fixed time shows that the time comes from the host, not the workstation.
TEST(DateTexts, ServerTimeIsTheHostsClockWithTheWorkstationAsFallback) {
  // The host's handler captures this string by reference, so assigning to it later changes what
  // the next query is answered.
  std::string answer = R"({"code":"200","message":"","data":[{"s1":"2001-02-03 04:05:06"}]})";
  testing_support::StandInHost stand_in([&answer](const std::string& request) {
    EXPECT_NE(request.find("sign=select&sql=select now() as s1 &0xfe=1"), std::string::npos) << request;
    return std::vector<std::string>{answer};
  });
  testing_support::DeskFolder folder("server_time");
  folder.WriteConnectionSettings("[odbc]\nserver=127.0.0.1\n");
  DataClient client(folder.File("sys_gsgl.ini"), stand_in.port());
  ASSERT_TRUE(client.Connect(""));
  DataService service(client);
  EXPECT_EQ(GetCurrentDateTime(&service), (DateTime{2001, 2, 3, 4, 5, 6}));
  EXPECT_EQ(LastDateTime(), (DateTime{2001, 2, 3, 4, 5, 6}));

  // The host can give no date in two ways: a row holding the empty date-time, or no row at all.
  for (const char* empty : {R"({"code":"200","message":"","data":[{"s1":"100-01-01 00:00:00"}]})",
                            R"({"code":"200","message":"","data":[]})"}) {
    answer = empty;
    // Only the dates are compared, since the seconds may move on between the two readings.
    EXPECT_EQ(FormatDateText(GetCurrentDateTime(&service), 0), FormatDateText(LocalNow(), 0)) << empty;
  }
}

// With "启用服务器时间" a stamp takes date and time of day from the one reading of the host's clock: at
// host 23:55 a workstation whose clock runs ahead into the next day neither moves the date nor the time.
TEST(DateTexts, AStampWithServerTimeIsTheHostsDateAndTimeOfDay) {
  testing_support::StandInHost stand_in([](const std::string&) {
    return std::vector<std::string>{R"({"code":"200","message":"","data":[{"s1":"2001-02-03 23:55:06"}]})"};
  });
  testing_support::DeskFolder folder("stamp");
  folder.WriteConnectionSettings("[odbc]\nserver=127.0.0.1\n");
  DeskSession session(folder.path(), stand_in.port());
  // SessionStampText takes no argument and finds its clock through the running session, so the
  // session must be set first.
  SetSession(&session);
  ASSERT_TRUE(session.data_client().Connect(""));
  session.settings().SetUseServerTime("真");
  EXPECT_EQ(SessionStampText(), "2001-02-03 23:55");
  // The host still answers with its fixed time; only the setting decides that it is no longer
  // asked.
  session.settings().SetUseServerTime("假");
  EXPECT_EQ(SessionStampText().substr(0, 10), FormatDateText(LocalNow(), 0)) << "the workstation's clock";
  // SetSession keeps a bare pointer to this local object, so it is cleared before the object goes
  // out of scope.
  SetSession(nullptr);
}

TEST(DateTexts, TheSessionAsksTheRealHostWhenTheCompanyUsesServerTime) {
  testing_support::DeskHost host("server_clock");
  ASSERT_EQ(host.problem(), "");
  testing_support::DeskFolder folder("server_clock");
  folder.NameHost(host.port());
  auto session = testing_support::MakeSession(folder, host);
  SetSession(session.get());
  ASSERT_TRUE(session->data_client().Connect(""));
  ASSERT_NE(session->data_service()
                .LogIn("", testing_support::kAdminCode, testing_support::kAdminPassword, host.database())
                .GetID(),
            0);
  // The host's answer must be one the desk reads, or the desk would fall back without a word.
  EXPECT_TRUE(ParseDateTime(session->data_service().SelectRow("select now() as s1 ").Get("s1")).has_value());
  session->settings().SetUseServerTime("真");
  // The bracket holds only while the host's clock and this process's clock agree to the second.
  const DateTime before = LocalNow();
  const DateTime now = GetSessionDateTime();
  const DateTime after = LocalNow();
  EXPECT_LE(Order(before), Order(now));
  EXPECT_LE(Order(now), Order(after));
  // A silent fall back to the workstation clock would satisfy the bracket as well, so the link
  // must also report no error.
  EXPECT_EQ(session->data_client().GetLastError(), "");
  SetSession(nullptr);
}

}  // namespace
}  // namespace vz
