// The work-order lists' texts without a window: the conditions each input adds (or must not add), the
// escaping of typed values, the elapsed-time column, the totals cells and the footer's row marker.
#include "client/workorders/order_list_query.h"

#include <gtest/gtest.h>

#include <functional>

#include "client/shell/date_texts.h"

namespace vz {
namespace {

// Four search fields: from, to, store, settlement unit.
OrderQueryInput FullPanel() {
  // The common starting point: a ten-day range, no store or unit, and empty advanced fields. Each
  // case changes only what it tests.
  OrderQueryInput input;
  // The query reads these by position, not by key, so their order must stay as it is.
  input.search_fields = {
      {"RQ", "2024-03-01", ""}, {"RQ2", "2024-03-10", ""}, {"MDID", "", ""}, {"JSDWID", "", ""}};
  input.keyword_mode = true;
  // A box still showing its prompt counts as having no keyword.
  input.keyword = std::string(kKeywordPrompt);
  input.advanced_fields = {{"BH", "", ""}, {"DWID", "", ""}, {"GDDH", "", ""}, {"YGID", "", ""}};
  // DWID checks the mapping to KHXM, and naming ID keeps the extra wxid column out.
  input.column_keys = {"BH", "DWID", "ID"};
  return input;
}

// Cuts off the select list and tables, so that the condition cases don't depend on columns or
// index hints.
std::string Where(const std::string& sql) {
  return ConditionTail(sql);
}

// Each case alters a fresh FullPanel and compares the whole where clause, so an unwanted extra
// condition fails as surely as a missing one.
TEST(OrderListQueryTest, ConditionsFollowTheInputs) {
  struct Case {
    const char* what;
    void (*change)(OrderQueryInput&);
    std::string expected_where;
  };
  const std::string repair = " where KID ='1' and (ZH is null or ZH<>'1')";
  // The upper bound gets " 23:59" so that orders taken in during the last day still fall inside
  // the range.
  const std::string range = " and wxsj.RQ>= '2024-03-01' and wxsj.RQ<= '2024-03-10 23:59'";
  const Case cases[] = {
      {"defaults: date range only, the prompt adds nothing", [](OrderQueryInput&) {}, repair + range},
      {"an empty keyword adds nothing", [](OrderQueryInput& in) { in.keyword.clear(); }, repair + range},
      {"installation orders only", [](OrderQueryInput& in) { in.kind = "1"; },
       " where KID ='1' and ZH ='1'" + range},
      {"commission entry lists repair orders", [](OrderQueryInput& in) { in.kind = "3"; }, repair + range},
      {"date box unticked", [](OrderQueryInput& in) { in.date_range_on = false; }, repair},
      {"WGRQ keeps the last day to 23:59", [](OrderQueryInput& in) { in.date_key = "WGRQ"; },
       repair + " and wxsj.WGRQ>= '2024-03-01' and wxsj.WGRQ<= '2024-03-10 23:59'"},
      {"a stored lower-case key is used as stored", [](OrderQueryInput& in) { in.date_key = "pgrq"; },
       repair + " and wxsj.pgrq>= '2024-03-01' and wxsj.pgrq<= '2024-03-10 23:59'"},
      {"an unknown key gives RQ", [](OrderQueryInput& in) { in.date_key = "ZDRQ"; }, repair + range},
      {"fewer than four fields add no panel condition",
       [](OrderQueryInput& in) {
         // Three fields remain. The store and the own-orders flag set below would each add a
         // condition if the count were not checked first.
         in.search_fields.pop_back();
         in.search_fields[2].data = "301";
         in.own_orders_only = true;
       },
       repair},
      {"a store and a settlement unit as numbers",
       [](OrderQueryInput& in) {
         // A chosen store takes precedence over the own-orders flag, so no condition on WXYXM is
         // expected.
         in.search_fields[2].data = "301";
         // Only the leading number is used: the quote and everything after it drop out, leaving
         // 701.
         in.search_fields[3].data = "701' or '1'='1";
         in.own_orders_only = true;
       },
       repair + range + " and wxsj.MDID = '301' and wxsj.JSDWID = '701'"},
      {"own orders: a whole name of the list, typed wildcards literal",
       [](OrderQueryInput& in) {
         in.own_orders_only = true;
         // The underscore is a wildcard in LIKE. The expected SQL holds two backslashes before it:
         // the string literal reduces them to one, and LIKE then takes the underscore literally.
         in.operator_name = "李_四";
       },
       repair + range + " and concat(' ', WXYXM, ' ') like '% 李\\\\_四 %'"},
      {"ticked states, quotes escaped",
       [](OrderQueryInput& in) {
         // Two states check the joining by "or" inside one pair of brackets; the quote in the
         // second checks the escaping.
         in.checked_states = {"待修", "O'K"};
       },
       repair + range + " and (HHZT = '待修' or HHZT = 'O\\'K')"},
      {"a keyword in every advanced column, DWID as KHXM", [](OrderQueryInput& in) { in.keyword = "5%'"; },
       repair + range +
           " and (wxsj.BH like '%5\\\\%\\'%' or wxsj.KHXM like '%5\\\\%\\'%' or wxsj.GDDH like '%5\\\\%\\'%' "
           "or "
           "wxsj.YGID like '%5\\\\%\\'%')"},
      {"advanced fields: both phones, the exact staff ID, the rest by LIKE",
       [](OrderQueryInput& in) {
         // Leaving keyword mode makes the query read the advanced fields and pass over the keyword
         // set below.
         in.keyword_mode = false;
         in.keyword = "ignored";
         // A value of blanks only is trimmed to nothing and adds no condition.
         in.advanced_fields[0].value = " ";
         in.advanced_fields[1].value = "张_";
         // One typed number is looked for in both GDDH and YDDH.
         in.advanced_fields[2].value = "139";
         // The staff condition takes the hidden data, not the typed name, and "901x" is cut to
         // 901.
         in.advanced_fields[3] = {"YGID", "李四", "901x"};
       },
       repair + range +
           " and wxsj.KHXM like '%张\\\\_%' and (GDDH like '%139%' or YDDH like '%139%') and wxsj.YGID = "
           "'901'"},
      {"advanced keys from a stored layout must be plain column names",
       [](OrderQueryInput& in) {
         in.keyword_mode = false;
         // The backtick makes the first key no plain identifier, so that field is dropped while
         // its neighbour still counts.
         in.advanced_fields = {{"BH`1", "x", ""}, {"BH", "x", ""}};
       },
       repair + range + " and wxsj.BH like '%x%'"},
  };
  for (const Case& c : cases) {
    // Built anew for each case, so that no change carries over into the next.
    OrderQueryInput input = FullPanel();
    c.change(input);
    EXPECT_EQ(Where(BuildOrderListQuery(input)), c.expected_where) << c.what;
  }
}

TEST(OrderListQueryTest, ColumnsComeFromTheTemplateAndAlwaysCarryDatesIdAndState) {
  OrderQueryInput input = FullPanel();
  // RQ, WGRQ, QJRQ and HHZT were not asked for and are appended, since the elapsed time and the
  // row colour need them. ID was asked for, so wxid is absent.
  EXPECT_EQ(BuildOrderListQuery(input).substr(0, BuildOrderListQuery(input).find(" where ")),
            "select ygsj.MC as ygmc,wxsj.BH,wxsj.KHXM,wxsj.ID,RQ,WGRQ,QJRQ,HHZT from wxsj left join ygsj on "
            "wxsj.YGID = ygsj.ID ");
  // "rq" counts as RQ whatever its case and is not added twice, "bad key" is dropped for its
  // blank, and the absent ID brings in wxid.
  input.column_keys = {"HHZT", "rq", "bad key"};
  const std::string sql = BuildOrderListQuery(input);
  EXPECT_EQ(sql.substr(0, sql.find(" from ")),
            "select ygsj.MC as ygmc,wxsj.HHZT,wxsj.rq,WGRQ,QJRQ,wxsj.ID as wxid");
}

TEST(OrderListQueryTest, OrderingPrefersAscendingThenTechnician) {
  // With both flags set, the ascending order wins.
  EXPECT_EQ(OrderListOrdering(true, true), " order by wxsj.id");
  EXPECT_EQ(OrderListOrdering(false, true), " order by wxsj.WXYXM, wxsj.id desc");
  EXPECT_EQ(OrderListOrdering(false, false), " order by wxsj.id desc");
  // Any kind other than "1" gets the repair word, the empty one included.
  EXPECT_EQ(OrderListWord(""), "维修");
  EXPECT_EQ(OrderListWord("3"), "维修");
  EXPECT_EQ(OrderListWord("1"), "安装");
}

// The path to the rows follows what the condition reads: a phone or a technician through the list's
// index, a column the index lacks over a long range (or none) by the walk through the table.
TEST(OrderListQueryTest, TheHintFollowsWhatTheConditionReadsAndHowLongItsRangeIs) {
  const std::string by_index = " from wxsj ignore index (PRIMARY) ";
  const std::string by_walk = " from wxsj use index (PRIMARY) ";
  // The join belongs to the fragment: it follows the table name directly only when there is no
  // hint, so a hinted query can't match it.
  const std::string plain = " from wxsj left join";
  // From 2023-03-11 to 2024-03-10 is 365 days, well past the 150-day limit.
  const auto year = [](OrderQueryInput& in) { in.search_fields[0].value = "2023-03-11"; };
  // Sets one advanced field by its place in FullPanel: 1 is DWID, 2 is GDDH, 3 is YGID.
  const auto advanced = [](OrderQueryInput& in, std::size_t field, const char* value) {
    in.keyword_mode = false;
    in.advanced_fields[field].value = value;
  };
  // Moves the start of the range to probe the limit: 2023-10-13 lies 149 days before 2024-03-10,
  // and 2023-10-12 exactly 150, which already counts as long.
  const auto since = [](const char* day) {
    return [day](OrderQueryInput& in) { in.search_fields[0].value = day; };
  };
  const auto none = [](OrderQueryInput&) {};
  const struct {
    const char* what;
    // The prompt can be passed through data() because its view covers a whole string literal,
    // which ends in a null character.
    const char* keyword;  // typed in the keyword box
    // A std::function rather than a plain pointer, because several of these lambdas capture the
    // helpers above.
    std::function<void(OrderQueryInput&)> change;
    std::string from;
  } cases[] = {
      {"the plain list, a year", "", year, plain},
      {"a keyword over ten days", "张", none, plain},
      {"a keyword over a year", "张", year, by_walk},
      {"a keyword over 149 days", "张", since("2023-10-13"), plain},
      {"a keyword over 150 days", "张", since("2023-10-12"), by_walk},
      {"a keyword over a date that is no date", "张", since("x"), by_walk},
      {"a keyword without the date range", "张", [](OrderQueryInput& in) { in.date_range_on = false; },
       by_walk},
      {"a keyword over ten days of another date column", "张",
       [](OrderQueryInput& in) { in.date_key = "WGRQ"; }, by_walk},
      {"the prompt is no keyword, a year", kKeywordPrompt.data(), year, plain},
      {"a name alone, a year", "",
       [&](OrderQueryInput& in) {
         year(in);
         advanced(in, 1, "张");
       },
       by_walk},
      {"a name and a phone, a year", "",
       [&](OrderQueryInput& in) {
         year(in);
         // The name alone would call for the walk, but the phone is tested first and decides.
         advanced(in, 1, "张");
         advanced(in, 2, "139");
       },
       by_index},
      {"advanced fields are not read in keyword mode", "",
       [&](OrderQueryInput& in) {
         // The technician is set while keyword mode stays on, so neither the condition nor the
         // hint may take notice of it.
         in.advanced_fields[3] = {"YGID", "李", "901"};
       },
       plain},
      {"a technician in the advanced search", "",
       [&](OrderQueryInput& in) {
         advanced(in, 3, "李");
         // The hint depends on the typed value; the ID here only completes the condition.
         in.advanced_fields[3].data = "901";
       },
       by_index},
      {"own orders over a year", "",
       [&](OrderQueryInput& in) {
         year(in);
         in.own_orders_only = true;
         in.operator_name = "李四";
       },
       by_walk},
      {"own orders do not count once a store is chosen", "",
       [&](OrderQueryInput& in) {
         year(in);
         in.own_orders_only = true;
         // With a store the query leaves out the WXYXM condition, and so the reason for the walk
         // disappears.
         in.search_fields[2].data = "301";
       },
       plain},
  };
  for (const auto& c : cases) {
    OrderQueryInput input = FullPanel();
    input.search_fields[1].value = "2024-03-10";
    // Set before the change and replacing the prompt, so that an empty entry means an empty
    // keyword box.
    input.keyword = c.keyword;
    c.change(input);
    const std::string sql = BuildOrderListQuery(input);
    EXPECT_NE(sql.find(c.from), std::string::npos) << c.what << ": " << sql;
  }
}

TEST(OrderListQueryTest, ElapsedTimeCountsWholeHoursAndRoundsDays) {
  // A fixed present moment keeps the results for open orders the same on each run.
  const DateTime now{2024, 3, 10, 12, 0, 0};
  struct Case {
    const char* intake;
    const char* completed;
    const char* cancelled;
    const char* expected;
  };
  // Minutes are cut to whole hours before the days are rounded from those hours. In the case
  // starting at 11:59, one minute gives 0 hours and so 0 days.
  const Case cases[] = {
      {"2024-03-08 10:10", "", "", "2/49小时"},                  // 49 h 50 min: cut to 49, 2.04 days
      {"2024-03-07 14:00", "0000-00-00 00:00", "", "3/70小时"},  // 2.92 days round to 3
      {"2024-03-01 08:00", "2024-03-03 10:30", "", "2/50小时"},  // completed: to completion, not now
      {"2024-03-01 08:00", "", "2024-03-02 09:00", ""},          // cancelled: nothing
      {"2024-03-10 11:59", "", "100-01-01", "0/0小时"},          // the empty date is no cancellation
      {"", "", "", ""},                                          // no intake date
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ElapsedTimeText(c.intake, c.completed, c.cancelled, now), c.expected) << c.intake;
  }
}

TEST(OrderListQueryTest, TotalsCountOrdersWithoutTechniciansAndStandAfterTheLinks) {
  // The tail runs from the where to the end, ordering included.
  const std::string tail = ConditionTail("select a from wxsj where KID ='1' order by wxsj.id desc");
  EXPECT_EQ(tail, " where KID ='1' order by wxsj.id desc");
  const std::string query = OrderTotalsQuery(tail);
  // Commissions are summed per order in a derived table before the join; joining the technician
  // rows directly would count an order's money once for each of them.
  EXPECT_NE(query.find("LEFT JOIN (SELECT djid"), std::string::npos);
  // An order without technician rows joins to null, which ifnull turns into 0.
  EXPECT_NE(query.find("SUM(ifnull(b1.tc,0)) AS wxtc"), std::string::npos);

  Row totals;
  // Chosen to show rounding to two places: 10.006 becomes 10.01. The empty sum below becomes 0.00.
  totals.Set("jcf", "10.006");
  totals.Set("clf", "");
  totals.Set("qtf", "3");
  totals.Set("hjf", "100.25");
  totals.Set("wxtc", "20.5");
  totals.Set("wxqttc", "0");
  // The last figure is the total less both commissions: 100.25 - 20.5 - 0 = 79.75. The cells bring
  // their own closing tags, which replace those of the footer.
  EXPECT_EQ(
      FooterWithTotals("<table><tr><td>links</td></tr></table>", totals),
      "<table><tr><td>links</td><td>                    </td><td> 检查费：10.01</td><td> 材料费：0.00</td>"
      "<td> 其它费：3.00</td><td> 合计费：100.25</td><td> 去提成费：79.75</td></tr></table>");
}

TEST(OrderListQueryTest, TheRowMarkerFollowsThePageIndicator) {
  // The marker goes directly behind the indicator, and the text after it is kept.
  EXPECT_EQ(MarkFooterRow("共[3]页，当前第[2]页   <a>", 2), "共[3]页，当前第[2]页 #   <a>");
  // A page number that the footer doesn't show leaves the text unchanged.
  EXPECT_EQ(MarkFooterRow("当前第[1]页", 2), "当前第[1]页");
}

}  // namespace
}  // namespace vz
