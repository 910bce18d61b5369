/*
 * Turns a report definition and the operator's search fields into SQL, loads the result page by
 * page and works out what a chosen row leads to. Init must come first, as it sets the definition,
 * the preset and the date field that the other steps read; Search then stores the finished
 * statement in the page state, and LoadPage runs it. Changing the date field therefore affects the
 * rows only after another Search. Detail reports receive their starting values through presets
 * kept per detail key.
 */
#include "client/reports/stat_report.h"

#include <cctype>
#include <chrono>
#include <map>

#include "client/data/data_service.h"
#include "client/documents/document_service.h"
#include "client/documents/layout_text.h"
#include "client/shell/date_texts.h"
#include "client/shell/paging_footer.h"
#include "common/json_object.h"
#include "common/pager.h"
#include "common/text.h"

namespace vz {
namespace {

constexpr int kDefaultPeriodDays = 30;

// A field's ID when it is a number above zero, written as a number; "" otherwise.
std::string IdOf(std::string_view data) {
  // Zero, negative or nearly zero values count as no ID, so such a field adds no condition.
  const double number = LeadingNumber(data);
  return number > kNumberTolerance ? FormatNumber(number) : std::string();
}

// The condition column of an ID field.
std::string_view IdColumnOf(std::string_view key) {
  // An unknown key gives an empty column name, which SearchConditions takes as a field to skip.
  if (key == "PJID") return "wxmx.PJID";
  if (key == "KFID") return "wxmx.KFID";
  if (key == "DWID") return "wxmx.DWID";
  if (key == "FWID") return "wxfwxm.FWID";
  if (key == "PJFL") return "pjsj.PJFL";
  return {};
}


// The search resumes behind the inserted text, so a replacement that contains the searched text is
// not replaced again. The searched text must not be empty, because an empty string is found at
// every position.
std::string ReplaceAll(std::string text, std::string_view what, std::string_view with) {
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
  return text;
}

std::string DaysBefore(const DateTime& today, int days) {
  namespace chrono = std::chrono;
  const chrono::year_month_day date(chrono::year(today.year), chrono::month(unsigned(today.month)),
                                    chrono::day(unsigned(today.day)));
  // Going through a day count handles month and year ends: 30 days before 2024-03-15 is
  // 2024-02-14, as February 2024 has 29 days.
  const chrono::year_month_day earlier(chrono::sys_days(date) - chrono::days(days));
  DateTime value;
  value.year = int(earlier.year());
  value.month = int(unsigned(earlier.month()));
  value.day = int(unsigned(earlier.day()));
  return FormatDateText(value, 0);
}

// A preset date that reads as a date stays as it came; anything else gives the default.
std::string PresetDateOr(const std::string& preset, const std::string& fallback) {
  const std::optional<DateTime> date = ParseDateTime(preset);
  return date && !date->IsEmpty() ? preset : fallback;
}

}  // namespace

ReportPreset& StatDetailPreset(std::string_view detail_key) {
  // The presets live until the program ends, and map nodes do not move, so a returned reference
  // stays valid when other keys are added. An unknown key gets an empty preset.
  static std::map<std::string, ReportPreset, std::less<>> presets;
  auto found = presets.find(detail_key);
  if (found == presets.end()) found = presets.emplace(std::string(detail_key), ReportPreset{}).first;
  return found->second;
}

StatReport::StatReport(DataService& data) : data_(data) {}

void StatReport::Init(std::string_view key, const ReportPreset& preset) {
  definition_ = GetReportDefinition(key);
  preset_ = preset;
  date_field_ = "RQ";
  // A fresh page state drops the statement and page of the report shown before.
  page_ = PageState();
}

StatFieldStart StatReport::InitialField(std::string_view key, const DateTime& today) {
  if (key == "RQ") return {PresetDateOr(preset_.start_date, DaysBefore(today, kDefaultPeriodDays)), {}};
  if (key == "RQ1") return {PresetDateOr(preset_.end_date, FormatDateText(today, 0)), {}};
  // Besides the two dates only the part and the service can be preset; the flag picks both the
  // preset ID and the table that supplies the name.
  const bool part = key == "PJID";
  if (!part && key != "FWID") return {};
  const std::string id = IdOf(part ? preset_.part_id : preset_.service_id);
  // Without a usable ID the field starts empty and no lookup is made.
  if (id.empty()) return {};
  std::string condition = "ID = '" + id + "'";
  return {data_.LookupValue(part ? "pjsj" : "fwxm", "MC", condition), id};
}

std::string StatReport::SearchConditions(const std::vector<StatSearchField>& fields) const {
  // A date column other than RQ is the work order's: the service lines carry no other date.
  const std::string date_column =
      (date_field_ == "RQ" ? definition_.condition_prefix : std::string("wxsj.")) + date_field_;
  // Each condition starts with " and ", which SearchSql needs when it has to turn the first one
  // into a where clause.
  std::string conditions;
  for (const StatSearchField& field : fields) {
    if (field.key == "RQ") {
      conditions += " and " + date_column + ">= '" + EscapeSqlText(field.value) + "'";
    } else if (field.key == "RQ1") {
      // The time is appended so that the last day counts in full: with 2024-03-31 a row at 23:59
      // is in and one at 2024-04-01 00:00 is out. The field must hold a date without a time.
      conditions += " and " + date_column + "<= '" + EscapeSqlText(field.value) + " 23:59'";
    } else if (field.key == "JSLX") {
      if (!field.value.empty()) conditions += " and wxfwxm.JSLX = '" + EscapeSqlText(field.value) + "'";
    } else if (const std::string_view column = IdColumnOf(field.key); !column.empty()) {
      // The ID comes from the field's data, not from its displayed value.
      if (const std::string id = IdOf(field.data); !id.empty())
        conditions += " and " + std::string(column) + " = '" + id + "'";
    }
  }
  return conditions;
}

std::string StatReport::SearchSql(const std::vector<StatSearchField>& fields) const {
  std::string conditions = SearchConditions(fields);
  const std::string& sql = definition_.sql_template;
  // A template without its own where gets one from the first condition: " and wxsj.WGRQ>= ..."
  // becomes " where wxsj.WGRQ>= ...". The test is case-sensitive, so templates must write the word
  // in lower case.
  if (sql.find("where") == std::string::npos) {
    if (const std::size_t first = conditions.find("and"); first != std::string::npos)
      conditions.replace(first, 3, "where");
  }
  // The join goes in front only after the swap above; otherwise an "and" inside the join text
  // could be replaced instead, and the join has to precede the where.
  if (date_field_ != "RQ") conditions = definition_.work_order_join + conditions;
  return ReplaceAll(sql, kStatConditionMarker, conditions);
}

// Nothing is queried yet; LoadPage sends the statement.
void StatReport::Search(const std::vector<StatSearchField>& fields, int page_size) {
  page_.SetPageSize(page_size);
  page_.SetSql(SearchSql(fields));
}

StatReportPage StatReport::LoadPage(int page) {
  StatReportPage shown;
  page_.SetPage(page);
  const Pager pager = data_.QueryPage(page_);
  // The error is read right after the query, before another call on the data service could change
  // it.
  shown.error = data_.GetLastError();
  const RowSet rows = pager.GetRows();
  const std::vector<std::string>& keys = definition_.column_keys;
  for (int i = 1; i <= rows.GetCount(); ++i) {
    const Row row = rows.GetItem(i);
    std::vector<std::string> cells;
    for (const std::string& key : keys) {
      // A column without a key still gets a blank cell, which keeps the later cells under their
      // headings.
      cells.push_back(key.empty() ? std::string() : row.Get(key));
      // Only the rows of this page are added up, not the whole result.
      if (key == "JE") shown.total += FiniteLeadingNumber(cells.back());
    }
    shown.rows.push_back(std::move(cells));
  }
  // The page total stands in one more cell at the end of the footer's row.
  shown.footer_html = ReplaceAll(BuildPagerHtml(pager), "</tr></table>",
                                 "<td>         " + std::string(kStatPageTotalCaption) + FormatFixed(shown.total, 2) +
                                     "  </td></tr></table>");
  return shown;
}

StatDrillDown StatReport::DrillDown(int cursor_row, const std::string& row_id,
                                    const std::vector<StatSearchField>& fields, DocumentService& documents) const {
  StatDrillDown drill;
  // Row 0 and below hold no result, so the operator is asked to choose a row.
  if (cursor_row < 1) {
    drill.kind = StatDrillDown::Kind::kChooseRow;
    return drill;
  }
  // Converting to an integer and back leaves only digits and a sign in the ID, whatever else the
  // cell contained.
  const std::string id = std::to_string(LeadingInteger(row_id));
  switch (definition_.row_action) {
    case StatRowAction::kOpenDetailReport:
      drill.kind = StatDrillDown::Kind::kDetailReport;
      drill.detail_key = definition_.detail_key;
      // The date range as entered travels along, so the detail report can start with the same
      // period.
      for (const StatSearchField& field : fields) {
        if (field.key == "RQ") drill.preset.start_date = field.value;
        if (field.key == "RQ1") drill.preset.end_date = field.value;
      }
      (definition_.service_report ? drill.preset.service_id : drill.preset.part_id) = id;
      break;
    case StatRowAction::kOpenDocument:
      drill.kind = StatDrillDown::Kind::kDocument;
      drill.document_id = id;
      // The document's kind is looked up here, so that the caller gets both the document and its
      // kind.
      drill.kind_id = documents.GetHeadById(id).Get("KID");
      break;
    case StatRowAction::kNothing:
      break;
  }
  return drill;
}

// Checked names go into SQL without quotes, so only letters, digits and underscores pass, with no
// leading digit: "WGRQ" is accepted, "1A" and "a.b" are not. The casts matter because isalnum and
// isdigit are undefined for negative char values.
bool IsPlainColumnName(std::string_view name) {
  if (name.empty() || std::isdigit(static_cast<unsigned char>(name.front()))) return false;
  for (const char c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  }
  return true;
}

std::string StatReport::SetDateField(std::string_view column) {
  std::string name(column);
  // Upper case makes "rq" equal to the "RQ" that the date column choice compares with.
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // A rejected name returns empty text and leaves the current date field in force.
  if (!IsPlainColumnName(name)) return {};
  // The field is set before the layout is parsed, so it applies even when the layout can't be read
  // and is returned unchanged.
  date_field_ = name;
  JsonObject layout;
  layout.Init();
  if (!ParseLayoutText(definition_.search_layout, layout)) return definition_.search_layout;
  // Only the caption of the start date field changes; its key stays RQ, which SearchConditions
  // looks for.
  layout.SetText(LayoutPath({"H", "RQ", "c"}), GetDateFieldCaption(name));
  return layout.ToJson();
}

}  // namespace vz
