// The missing-part request list offscreen against the built host and a fresh company database: the
// lines of the last 20 days, arrived lines grey, the filters, paging, opening a request and a company
// without the request kind.
#include "client/service/missing_part_list_window.h"

#include <QComboBox>
#include <QDateTime>

#include "client/service/missing_part_list_controller.h"
#include "client/service/testing/service_window_test.h"
#include "client/stock/goods_document_controller.h"
#include "platform/ui/controls.h"
#include "platform/ui/grid.h"
#include "platform/ui/hypertext.h"

namespace vz {
namespace {

using ui::kAnswerOk;

// Keeps the time of day, so a line dated today also tests that the end day counts up to 23:59.
std::string DaysAgo(int days) {
  return QDateTime::currentDateTime().addDays(-days).toString(QStringLiteral("yyyy-MM-dd HH:mm")).toStdString();
}

// Builds the insert of one line, with requested going to XSL and received to TYSL. The applicant
// is stored on the line, where the filter looks, while the name shown comes from the request's
// YJYGID, so pass the same employee as the request has.
std::string RequestLine(int id, int request, int part, const char* requested, const char* received, int applicant,
                        int days) {
  return "insert into wxmx (ID, DJID, KID, PJID, XSL, TYSL, TYGID, RQ, SM) values (" + std::to_string(id) + ", " +
         std::to_string(request) + ", '31', " + std::to_string(part) + ", '" + requested + "', '" + received +
         "', '" + std::to_string(applicant) + "', '" + DaysAgo(days) + "', '说明" + std::to_string(id) + "')";
}

// The rows are seeded once for the whole suite, so a test that adds lines has to delete them again
// or the lists expected by the others no longer hold.
class MissingPartListTest : public testing_support::ServiceWindowTest {
 protected:
  static void SetUpTestSuite() {
    ServiceWindowTest::SetUpTestSuite();
    if (!host_->problem().empty()) return;
    SeedCompanyDatabase({
        "insert into ygsj (ID, BH, MC, XS) values (8961, 'MQ1', '钱申请', '假'), (8962, 'MQ2', '孙申请', '假')",
        "insert into dqpp (ID, MC, SH) values (8801, '格力', '1')",
        "insert into pjsj (ID, BH, MC, XH, PJCB, PPID) values (8611, 'MP1', '压缩机', 'X1', 'MK-1', '8801'), "
        "(8612, 'MP2', '电容', 'X2', 'MK-2', ''), (8613, 'MP3', '分页件', 'X3', 'MK-3', '')",
        "insert into wxsj (ID, KID, BH, YJYGID) values (9301, '31', 'QJ1', '8961'), (9302, '31', 'QJ2', '8962')",
        RequestLine(9401, 9301, 8611, "3", "3", 8961, 2),
        RequestLine(9402, 9301, 8612, "2", "0", 8961, 3),
        RequestLine(9403, 9302, 8611, "1", "0", 8962, 25),
        RequestLine(9404, 9302, 8612, "4", "1", 8962, 1),
        RequestLine(9405, 9302, 8613, "1", "0", 8962, 5),
        RequestLine(9406, 9302, 8613, "1", "0", 8962, 5),
        RequestLine(9407, 9302, 8613, "1", "0", 8962, 5),
        RequestLine(9408, 9302, 8613, "1", "0", 8962, 5),
    });
  }

  MissingPartListWindow& OpenWindow() {
    window_ = Open<MissingPartListWindow>();
    return *window_;
  }
  ui::Grid& Grid() { return *window_->Find<ui::Grid>(QStringLiteral("高级表格1")); }
  // Reads the IDs from the hidden column in grid order, so it checks both the content and the
  // order of the page shown.
  std::vector<int> Listed() {
    std::vector<int> lines;
    for (int row = 1; row < Grid().RowCount(); ++row) lines.push_back(Grid().Text(row, kMissingPartIdColumn).toInt());
    return lines;
  }
  // Returns the grid row of a line, or -1 when the page does not hold it.
  int RowOf(int line) {
    for (int row = 1; row < Grid().RowCount(); ++row)
      if (Grid().Text(row, kMissingPartIdColumn).toInt() == line) return row;
    return -1;
  }
  // Clicks the button, so the signal connection is tested too. A failed assertion here leaves only
  // this helper, not the calling test.
  void Search() { ASSERT_TRUE(Click(window_, QStringLiteral("超级按钮_搜索"))); }

  MissingPartListWindow* window_ = nullptr;
};

// The seeded lines of the default period in ID order, which is the order of the query.
const std::vector<int> kRecent = {9401, 9402, 9404, 9405, 9406, 9407, 9408};

TEST_F(MissingPartListTest, OpeningListsTwentyDaysWithArrivedLinesGreyAndBlankBrands) {
  OpenWindow();
  const auto* start = window_->Find<ui::DateBox>(QStringLiteral("日期框1"));
  const auto* end = window_->Find<ui::DateBox>(QStringLiteral("日期框2"));
  EXPECT_EQ(start->date().daysTo(end->date()), 20);
  EXPECT_EQ(Listed(), kRecent);
  const int arrived = RowOf(9401);
  EXPECT_EQ(Grid().Text(arrived, 1), QStringLiteral("钱申请"));
  EXPECT_EQ(Grid().Text(arrived, 3), QStringLiteral("MK-1"));
  EXPECT_EQ(Grid().Text(arrived, 6), QStringLiteral("格力"));
  EXPECT_EQ(Grid().Text(arrived, 7), QStringLiteral("3"));
  // Columns 1 and 9 are the first and last visible ones that the grey has to cover.
  EXPECT_EQ(Grid().Cell(arrived, 1).text_color, QColor(128, 128, 128));
  EXPECT_EQ(Grid().Cell(arrived, 9).text_color, QColor(128, 128, 128));
  // The next row's part has no brand: blank, not the brand of the row above.
  ASSERT_EQ(RowOf(9402), arrived + 1);
  EXPECT_EQ(Grid().Text(arrived + 1, 6), QString());
  EXPECT_NE(Grid().Cell(arrived + 1, 1).text_color, QColor(128, 128, 128));
}

TEST_F(MissingPartListTest, ArrivalApplicantAndBrandFilterAndTheirEmptyItemsDoNot) {
  OpenWindow();
  // The cases share one window and run in order: each filter is followed by its empty item, which
  // must bring the full list back before the next filter is tried.
  const struct {
    const char* combo;
    const char* item;
    std::vector<int> lines;
  } cases[] = {
      {"组合框2", "已到货", {9401}},
      {"组合框2", "未到货", {9402, 9404, 9405, 9406, 9407, 9408}},
      {"组合框2", "全部", kRecent},
      {"组合框1", "钱申请", {9401, 9402}},
      {"组合框1", "", kRecent},
      {"组合框_品牌", "格力", {9401}},
      {"组合框_品牌", "全部", kRecent},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(Choose(window_, QString::fromUtf8(c.combo), QString::fromUtf8(c.item))) << c.item;
    Search();
    EXPECT_EQ(Listed(), c.lines) << c.combo << " " << c.item;
  }
  // Typed texts are matched literally.
  ASSERT_TRUE(Type(window_, QStringLiteral("名称编辑框"), QStringLiteral("%' or '1'='1")));
  Search();
  EXPECT_TRUE(Listed().empty());
  ASSERT_TRUE(Type(window_, QStringLiteral("名称编辑框"), QStringLiteral(" 电容 ")));
  // The spaces around the name are trimmed. The combos are back on their empty items, so only the
  // name narrows the list, to the two recent lines of part 8612.
  Search();
  EXPECT_EQ(Listed(), (std::vector<int>{9402, 9404}));
}

TEST_F(MissingPartListTest, PartQuantitiesCountAsArrivedOnlyWhenAllIsReceivedAsTheGreyRowsShow) {
  // 1.5 of 2 received is not arrived; 2.5 of 2.5 is.
  Sql({RequestLine(9411, 9301, 8612, "2", "1.5", 8961, 1), RequestLine(9412, 9301, 8612, "2.5", "2.5", 8961, 1)});
  OpenWindow();
  const struct {
    const char* item;
    std::vector<int> lines;
  } cases[] = {{"已到货", {9401, 9412}}, {"未到货", {9402, 9404, 9405, 9406, 9407, 9408, 9411}}};
  // Failures in this loop do not end the test, so the delete after it still runs and the extra
  // lines do not reach other tests.
  for (const auto& c : cases) {
    EXPECT_TRUE(Choose(window_, QStringLiteral("组合框2"), QString::fromUtf8(c.item)));
    Search();
    EXPECT_EQ(Listed(), c.lines) << c.item;
    // Each listed line is grey exactly when the filter calls it arrived.
    for (const int line : c.lines)
      EXPECT_EQ(Grid().Cell(RowOf(line), 1).text_color == QColor(128, 128, 128),
                std::string_view(c.item) == "已到货")
          << c.item << " " << line;
  }
  Sql({"delete from wxmx where ID in (9411, 9412)"});
}

TEST_F(MissingPartListTest, ARequestSavedWithoutAnApplicantIsListedAndCountedWithTheApplicantBlank) {
  // 申请员工 is optional on a request (a work order without a technician hands none over).
  Sql({"insert into wxsj (ID, KID, BH, YJYGID) values (9303, '31', 'QJ3', '')",
       RequestLine(9413, 9303, 8611, "2", "0", 0, 1)});
  // Large enough for all eight lines to fit on one page.
  session_->main_values.list_page_size = 100;
  OpenWindow();
  const std::string footer =
      window_->Find<ui::HypertextBox>(QStringLiteral("简单超文本框1"))->Hypertext().toStdString();
  // Deleted before the checks, so a failing assertion cannot leave the rows behind. The grid is
  // already loaded and keeps showing them.
  Sql({"delete from wxmx where ID = 9413", "delete from wxsj where ID = 9303"});
  std::vector<int> expected = kRecent;
  // The new line has the highest ID and therefore comes last.
  expected.push_back(9413);
  EXPECT_EQ(Listed(), expected);
  ASSERT_GT(RowOf(9413), 0);
  EXPECT_EQ(Grid().Text(RowOf(9413), 1), QString());
  EXPECT_EQ(Grid().Text(RowOf(9413), 3), QStringLiteral("MK-1"));
  // The seven recent lines and the new one: the record count must include a request whose employee
  // is not found.
  EXPECT_NE(footer.find("共[8]条记录"), std::string::npos) << footer;
}

TEST_F(MissingPartListTest, TheFooterLinkLoadsPageThreeOfTheSameSearch) {
  // Set before the window opens, because opening already runs the first search. Seven lines at two
  // a page make four pages, the third holding 9406 and 9407.
  session_->main_values.list_page_size = 2;
  OpenWindow();
  EXPECT_EQ(Listed(), (std::vector<int>{9401, 9402}));
  ASSERT_TRUE(ClickLink(*window_->Find<ui::HypertextBox>(QStringLiteral("简单超文本框1")), QStringLiteral("page:3")));
  EXPECT_EQ(Listed(), (std::vector<int>{9406, 9407}));
  session_->main_values.list_page_size = 100;
}

// Takes the place of the document window: it records the kind and ID handed over as "kind/ID" and
// returns no window.
ui::Window* RecordOpenedDocument(const ModuleEntry&) {
  SetWindowParam("opened document",
                 WindowParam(kGoodsKindParam) + "/" + WindowParam(kGoodsIdParam));
  return nullptr;
}

TEST_F(MissingPartListTest, ADoubleClickOpensTheRequestUnlessItsLineIsGone) {
  RegisterModuleFactory("单据", &RecordOpenedDocument, true);
  OpenWindow();
  // Cleared first, so that the value checked can only come from the double click that follows.
  SetWindowParam("opened document", "");
  ASSERT_TRUE(DoubleClickCell(Grid(), RowOf(9404), 4));
  EXPECT_EQ(WindowParam("opened document"), "31/9302");

  Sql({"insert into wxmx (ID, DJID, KID, PJID, XSL, TYSL, RQ) values (9409, 9301, '31', 8612, '1', '0', '" +
       DaysAgo(1) + "')"});
  Search();
  ASSERT_GT(RowOf(9409), 0);
  // Deleted only after the search has listed it, so the grid still shows a row whose line no
  // longer exists.
  Sql({"delete from wxmx where ID = 9409"});
  SetWindowParam("opened document", "");
  ASSERT_TRUE(DoubleClickCell(Grid(), RowOf(9409), 4));
  // OpenRequest reads the line again, finds no document ID and never reaches the router.
  EXPECT_EQ(WindowParam("opened document"), "");
}

TEST_F(MissingPartListTest, WithoutTheRequestKindTheSearchSaysSoAndKeepsTheList) {
  OpenWindow();
  ASSERT_EQ(Listed(), kRecent);
  // Changes the option text so that kRequestKindCondition no longer matches this kind.
  Sql({"update klb set SHWL = replace(SHWL, '往来业务类别:2309', '往来业务类别:0000') where ID = 31"});
  // Queued before the search, which opens the box. That nothing is pending afterwards shows the
  // message did appear.
  dialogs.Message(kAnswerOk, QStringLiteral("数据库未找到！"));
  Search();
  // Restored before the checks, since the other tests need the kind to be found.
  Sql({"update klb set SHWL = replace(SHWL, '往来业务类别:0000', '往来业务类别:2309') where ID = 31"});
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(Listed(), kRecent);
}

}  // namespace
}  // namespace vz
