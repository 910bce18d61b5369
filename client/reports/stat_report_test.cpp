// The statistics report engine without a display or a host: the twelve definitions, the SQL a search
// composes (the "where" of templates without one, escaped values, IDs as numbers, detail pages in line
// order), the first field values, the date column of the service-item report and where a row leads.
#include "client/reports/stat_report.h"

#include <gtest/gtest.h>

#include "client/data/data_client.h"
#include "client/data/data_service.h"
#include "client/documents/document_service.h"
#include "client/documents/layout_text.h"
#include "client/reports/stat_report_definitions.h"
#include "client/shell/date_texts.h"
#include "common/json_object.h"

namespace vz {
namespace {

// The fixture needs no database: the client is given a settings path that does not exist, and the
// tests look only at composed SQL, layouts and drill-down targets. The member order matters,
// because `data_` and `documents_` are constructed from `client_`, which must therefore be
// declared first.
class StatReportEngineTest : public ::testing::Test {
 protected:
  // The returned report keeps a reference to the fixture's `data_`, so it must not outlive the
  // running test.
  StatReport Report(std::string_view key, const ReportPreset& preset = {}) {
    StatReport report(data_);
    report.Init(key, preset);
    return report;
  }
  // The arguments are the hidden IDs, not the shown texts. KFID always shows a warehouse name, so
  // a call without `kfid` also checks that a shown text alone adds no condition.
  static std::vector<StatSearchField> Goods(std::string kfid = "", std::string pjid = "") {
    return {{"RQ", "2024-06-01", ""}, {"RQ1", "2024-06-30", ""}, {"KFID", "总仓", std::move(kfid)},
            {"PJID", "", std::move(pjid)}, {"PJFL", "", ""}, {"DWID", "", ""}};
  }

  DataClient client_{"/nonexistent/sys_gsgl.ini"};
  DataService data_{client_};
  DocumentService documents_{client_};
};

TEST_F(StatReportEngineTest, TheGoodsFlowTemplateGetsWhereInPlaceOfTheFirstAnd) {
  // The whole statement is compared, spaces included. The template leaves three spaces before the
  // marker when the kind filter is empty, and the space that led the first " and" makes the fourth
  // before "where". The quantity is the stock movement expression, while the amount stays the
  // stored wxmx.JE.
  EXPECT_EQ(
      Report("hpwlhz").SearchSql(Goods("8101")),
      "select sum(ifnull(wxmx.KCSL, wxmx.SL)) as SL ,sum(wxmx.JE) as JE ,pjsj.MC as PJMC ,pjsj.XH ,pjsj.PJCB "
      ",pjsj.BH as PJBH "
      ",wxmx.DJ ,wxmx.TDWID ,wxmx.KID,pjsj.ID as PJID from wxmx INNER JOIN pjsj on wxmx.PJID =pjsj.ID    "
      "where wxmx.RQ>= '2024-06-01' and wxmx.RQ<= '2024-06-30 23:59' and wxmx.KFID = '8101' group by "
      "wxmx.PJID");
  // The goods-flow detail has no kind filter either, and lists its lines in line order.
  const std::string detail = Report("hpwlmx").SearchSql(Goods());
  EXPECT_NE(detail.find("wxsj.dwid)   where wxmx.RQ>= '2024-06-01' and wxmx.RQ<= '2024-06-30 23:59' order by "
                        "wxmx.ID"),
            std::string::npos)
      << detail;
}

TEST_F(StatReportEngineTest, AKindFilteredTemplateKeepsEveryConditionWithItsAnd) {
  // The OR of two kinds must keep its parentheses: AND binds tighter, so without them the dates
  // and the part would limit only the second kind, and the first kind's lines of every date would
  // be counted. Only the tails are compared, since the select lists differ by report. A summary
  // has three spaces before the first "and", a detail two.
  const struct {
    const char* key;
    const char* expected_tail;
  } cases[] = {
      {"jhdhz", "pjsj.ID  where (wxmx.KID = '2' OR wxmx.KID = '14')   and wxmx.RQ>= '2024-06-01' and "
                "wxmx.RQ<= '2024-06-30 23:59' and wxmx.PJID = '8401' group by wxmx.PJID"},
      {"xsdmx", "wxsj.dwid)  where wxmx.KID = '3'  and wxmx.RQ>= '2024-06-01' and wxmx.RQ<= '2024-06-30 23:59' "
                "and wxmx.PJID = '8401' order by wxmx.ID"},
      {"jjwlmx", "wxsj.dwid)  where (wxmx.KID = '27' OR wxmx.KID = '37')  and wxmx.RQ>= '2024-06-01' and "
                 "wxmx.RQ<= '2024-06-30 23:59' and wxmx.PJID = '8401' order by wxmx.ID"},
      {"wxdhz", "pjsj.ID  where wxmx.KID = '1'   and wxmx.RQ>= '2024-06-01' and wxmx.RQ<= '2024-06-30 23:59' "
                "and wxmx.PJID = '8401' group by wxmx.PJID"},
  };
  for (const auto& c : cases) {
    const std::string sql = Report(c.key).SearchSql(Goods("", "8401"));
    const std::string tail(c.expected_tail);
    // Stops the test here if the SQL is shorter than the tail; the subtraction below would
    // otherwise wrap around and substr would throw.
    ASSERT_GE(sql.size(), tail.size()) << c.key;
    EXPECT_EQ(sql.substr(sql.size() - tail.size()), tail) << c.key;
  }
}

TEST_F(StatReportEngineTest, TypedValuesAreEscapedAndIdsSplicedAsNumbers) {
  std::vector<StatSearchField> fields = {{"RQ", "2024-06-01' or '1'='1", ""},
                                         {"RQ1", "", ""},
                                         {"KFID", "", "12abc"},
                                         {"PJID", "", "0"},
                                         {"DWID", "x' or 1", "x' or 1"},
                                         {"PJFL", "", "-3"},
                                         {"YYWH", "free", "7"}};
  // IDs come from the hidden value and are cut to their leading number: "12abc" becomes 12, while
  // "0", "-3" and a text without leading digits add no condition. YYWH adds none even with the ID
  // 7. Quotes in a typed date are escaped with a backslash, and the end date always gets " 23:59"
  // appended, so that the last day's lines are included.
  EXPECT_EQ(Report("jhdmx").SearchConditions(fields),
            " and wxmx.RQ>= '2024-06-01\\' or \\'1\\'=\\'1' and wxmx.RQ<= ' 23:59' and wxmx.KFID = '12'");
  fields = {{"RQ", "2024-06-01", ""}, {"RQ1", "2024-06-30", ""}, {"JSLX", "保'内&", ""}, {"FWID", "上门费", "8701"}};
  // JSLX is filtered by its shown text, with the quote escaped and "&" turned into its full-width
  // form; FWID goes by its hidden number and ignores the name. Both take the service line prefix.
  EXPECT_EQ(Report("wxfwtj").SearchConditions(fields),
            " and wxfwxm.RQ>= '2024-06-01' and wxfwxm.RQ<= '2024-06-30 23:59' and wxfwxm.JSLX = '保\\'内＆' and "
            "wxfwxm.FWID = '8701'");
  const std::string detail = Report("wxfwmx").SearchSql(fields);
  EXPECT_NE(detail.find("wxfwxm.DJID = wxsj.ID   where wxfwxm.RQ>= '2024-06-01'"), std::string::npos) << detail;
  // 19 is the length of " order by wxfwxm.ID"; adjust it together with that text.
  EXPECT_EQ(detail.substr(detail.size() - 19), " order by wxfwxm.ID");
}

TEST_F(StatReportEngineTest, TheTwelveDefinitionsHaveTheirColumnsLayoutsAndRowActions) {
  const struct {
    const char* key;
    std::size_t columns;
    const char* id_key;
    const char* warehouse_x;  // "-": unset
    const char* warehouse_g;
    StatRowAction action;
    const char* detail;
  } cases[] = {
      {"jhdhz", 9, "PJID", "0", "0", StatRowAction::kOpenDetailReport, "jhdmx"},
      {"xsdhz", 9, "PJID", "0", "0", StatRowAction::kOpenDetailReport, "xsdmx"},
      {"jjwlhz", 9, "PJID", "-", "1", StatRowAction::kOpenDetailReport, "jjwlmx"},
      {"hpwlhz", 9, "PJID", "-", "-", StatRowAction::kOpenDetailReport, "hpwlmx"},
      {"wxdhz", 9, "PJID", "-", "-", StatRowAction::kOpenDetailReport, "wxdmx"},
      {"jhdmx", 13, "WXID", "0", "0", StatRowAction::kOpenDocument, ""},
      {"xsdmx", 13, "WXID", "0", "0", StatRowAction::kOpenDocument, ""},
      {"jjwlmx", 13, "WXID", "-", "1", StatRowAction::kOpenDocument, ""},
      {"hpwlmx", 13, "WXID", "-", "-", StatRowAction::kOpenDocument, ""},
      {"wxdmx", 13, "WXID", "0", "0", StatRowAction::kOpenDocument, ""},
      {"wxfwtj", 5, "FWXMID", "", "", StatRowAction::kOpenDetailReport, "wxfwmx"},
      {"wxfwmx", 8, "DJID", "", "", StatRowAction::kNothing, ""},
  };
  // A report added to the definitions fails here until it gets a row in the table above.
  ASSERT_EQ(StatReportKeys().size(), std::size(cases));
  for (const auto& c : cases) {
    const ReportDefinition definition = GetReportDefinition(c.key);
    ASSERT_EQ(definition.column_keys.size(), c.columns) << c.key;
    EXPECT_EQ(definition.column_captions.size(), c.columns) << c.key;
    EXPECT_EQ(definition.column_widths.size(), c.columns) << c.key;
    // The first column has no key, as no query field fills it. The last one carries the ID a
    // double-click needs and is hidden by its zero width.
    EXPECT_EQ(definition.column_keys.front(), "") << c.key;
    EXPECT_EQ(definition.column_keys.back(), c.id_key) << c.key;
    EXPECT_EQ(definition.column_widths.back(), 0) << c.key;
    EXPECT_EQ(definition.row_action, c.action) << c.key;
    EXPECT_EQ(definition.detail_key, c.detail) << c.key;
    JsonObject layout;
    layout.Init();
    ASSERT_TRUE(ParseLayoutText(definition.search_layout, layout)) << c.key;
    const bool goods = definition.condition_prefix == "wxmx.";
    EXPECT_EQ(layout.HasMember(LayoutPath({"H", "KFID"})), goods) << c.key;
    // The service layout has no KFID field, so the warehouse columns of those two rows are never
    // read.
    if (!goods) continue;
    // Tells an absent attribute ("-") from one set to an empty text, which a plain read might not.
    const auto attribute = [&layout](const char* name) {
      const std::string path = LayoutPath({"H", "KFID", name});
      return layout.HasMember(path) ? layout.GetValue(path) : std::string("-");
    };
    EXPECT_EQ(attribute("x"), c.warehouse_x) << c.key;
    EXPECT_EQ(attribute("g"), c.warehouse_g) << c.key;
  }
  // 规格 reads a field the summary never selects; 单据类型 is hidden and never selected either.
  const ReportDefinition summary = GetReportDefinition("jhdhz");
  EXPECT_EQ(summary.column_keys[5], "PJGG");
  EXPECT_EQ(summary.sql_template.find("PJGG"), std::string::npos);
  const ReportDefinition detail = GetReportDefinition("jhdmx");
  EXPECT_EQ(detail.column_captions[2], "单据类型");
  EXPECT_EQ(detail.column_widths[2], 0);
  EXPECT_EQ(detail.sql_template.find("DJLX"), std::string::npos);
}

TEST_F(StatReportEngineTest, FieldsStartFromThePresetDatesOrTheLastThirtyDays) {
  // 2024 is a leap year: 15 days back from 15 March is 29 February, and 15 more give 14 February.
  // The third case has a well-formed start that is no calendar day, so it falls back like free
  // text. Each end falls back on its own, and a valid date keeps its time, as the last case shows.
  const DateTime today{2024, 3, 15, 10, 30, 0};
  const struct {
    const char* start;
    const char* end;
    const char* shown_start;
    const char* shown_end;
  } cases[] = {
      {"", "", "2024-02-14", "2024-03-15"},
      {"2024-01-05", "2024-01-31", "2024-01-05", "2024-01-31"},
      {"2024-02-30", "next week", "2024-02-14", "2024-03-15"},
      {"2023-12-01 08:00:00", "", "2023-12-01 08:00:00", "2024-03-15"},
  };
  for (const auto& c : cases) {
    StatReport report = Report("hpwlmx", {c.start, c.end, "", ""});
    EXPECT_EQ(report.InitialField("RQ", today).value, c.shown_start) << c.start;
    EXPECT_EQ(report.InitialField("RQ1", today).value, c.shown_end) << c.end;
  }
  // No part: the field stays empty without asking the host.
  EXPECT_EQ(Report("hpwlmx").InitialField("PJID", today).data, "");
  // A part ID that is not a number leaves the field empty too.
  EXPECT_EQ(Report("hpwlmx", {"", "", "x", ""}).InitialField("PJID", today).value, "");
  EXPECT_EQ(Report("hpwlmx").InitialField("KFID", today).value, "");
}

TEST_F(StatReportEngineTest, TheDateColumnRetitlesTheFirstDateFieldAndFiltersTheWorkOrder) {
  StatReport report = Report("wxfwtj");
  // The name is accepted in lower case and kept in upper case. The answer is a retitled copy of
  // the layout.
  const std::string layout = report.SetDateField("wgrq");
  EXPECT_EQ(report.date_field(), "WGRQ");
  JsonObject parsed;
  parsed.Init();
  ASSERT_TRUE(ParseLayoutText(layout, parsed));
  EXPECT_EQ(parsed.GetValue(LayoutPath({"H", "RQ", "c"})), "完工日期");
  // The definition's own caption stays for the next choice.
  EXPECT_EQ(report.definition().search_layout.find("完工日期"), std::string::npos);
  const std::vector<StatSearchField> fields = {{"RQ", "2024-06-01", ""}, {"RQ1", "2024-06-30", ""}};
  // The summary's template does not include wxsj, so the join must be added, and ahead of the
  // "where". The date conditions change their prefix from wxfwxm to wxsj along with it.
  EXPECT_NE(report.SearchSql(fields).find("JOIN fwxm on wxfwxm.FWID = fwxm.ID   JOIN wxsj on wxfwxm.DJID = "
                                          "wxsj.ID  where wxsj.WGRQ>= '2024-06-01' and wxsj.WGRQ<= '2024-06-30 "
                                          "23:59' GROUP BY"),
            std::string::npos)
      << report.SearchSql(fields);
  // A name that is no plain column is refused and the column stays.
  EXPECT_EQ(report.SetDateField("RQ) or (1"), "");
  EXPECT_EQ(report.date_field(), "WGRQ");
  // RQ again: the service line's own date, without the join.
  (void)report.SetDateField("rq");
  // The three spaces directly after fwxm.ID show that the join is gone again: two are the
  // template's, one the condition's.
  EXPECT_NE(report.SearchSql(fields).find("fwxm.ID   where wxfwxm.RQ>= '2024-06-01'"), std::string::npos);
}

TEST_F(StatReportEngineTest, ARowLeadsToItsDetailWithThePanelDatesOrNowhere) {
  const std::vector<StatSearchField> fields = {
      {"RQ", "2024-05-02", ""}, {"RQ1", "2024-05-09", ""}, {"PJID", "电容", "8402"}};
  // Row 0 means no row is chosen, and that decides before the row ID is looked at.
  const StatDrillDown none = Report("hpwlhz").DrillDown(0, "8401", fields, documents_);
  EXPECT_EQ(none.kind, StatDrillDown::Kind::kChooseRow);

  const StatDrillDown part = Report("hpwlhz").DrillDown(2, "8401", fields, documents_);
  EXPECT_EQ(part.kind, StatDrillDown::Kind::kDetailReport);
  EXPECT_EQ(part.detail_key, "hpwlmx");
  // The part is the clicked row's 8401, not the 8402 picked in the panel; only the dates come from
  // the panel.
  EXPECT_EQ(part.preset, (ReportPreset{"2024-05-02", "2024-05-09", "8401", ""}));

  const StatDrillDown service = Report("wxfwtj").DrillDown(1, "8701", fields, documents_);
  EXPECT_EQ(service.detail_key, "wxfwmx");
  // For a service summary the same row ID goes into the service slot, and the panel's part is not
  // carried over.
  EXPECT_EQ(service.preset, (ReportPreset{"2024-05-02", "2024-05-09", "", "8701"}));

  // This detail report has neither a further detail key nor the document action, so a chosen row
  // still leads nowhere.
  EXPECT_EQ(Report("wxfwmx").DrillDown(1, "9602", fields, documents_).kind, StatDrillDown::Kind::kNothing);
}

}  // namespace
}  // namespace vz
