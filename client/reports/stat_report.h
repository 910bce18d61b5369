// StatReport: the engine behind one statistics report window, without widgets. It takes its report's
// definition, gives the search fields their first values (the preset, else the last 30 days), turns the
// fields into the report's SQL, loads one page at a time with the page's amount total in the footer,
// and says where a double-click on a row leads (the detail report with a preset, or the document).
// The window keeps the panel and the grid and hands the engine the panel's fields as values.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "client/data/page_state.h"
#include "client/reports/stat_report_definitions.h"

namespace vz {

class DataService;
class DocumentService;
struct DateTime;

inline constexpr std::string_view kStatChooseRowText = "请选择条目信息！";
inline constexpr std::string_view kStatPageTotalCaption = "当前页合计金额：";

// The first values of a report's search fields; an empty text means none.
struct ReportPreset {
  std::string start_date;  // RQ
  std::string end_date;    // RQ1
  std::string part_id;     // PJID
  std::string service_id;  // FWID
  bool operator==(const ReportPreset&) const = default;
};

// The process-wide preset of a detail report (jhdmx, xsdmx, jjwlmx, hpwlmx, wxdmx, wxfwmx): a drill-down
// writes it, the detail window starts from it, and nothing empties it afterwards.
ReportPreset& StatDetailPreset(std::string_view detail_key);

// One search field as the engine reads it.
struct StatSearchField {
  std::string key;
  std::string value;  // the shown text
  std::string data;   // the hidden value (a picked record's ID)
};

// What a search field shows first and the ID behind it.
struct StatFieldStart {
  std::string value;
  std::string data;
};

// One loaded page: the grid's cells (one text per column), the total of its amounts and the footer.
struct StatReportPage {
  std::vector<std::vector<std::string>> rows;
  double total = 0;
  std::string footer_html;
  std::string error;  // the data service's error text when the query failed
};

// Where a double-click on a row leads.
struct StatDrillDown {
  enum class Kind { kChooseRow, kDetailReport, kDocument, kNothing };
  Kind kind = Kind::kNothing;
  std::string detail_key;  // kDetailReport
  ReportPreset preset;     // kDetailReport
  std::string kind_id;     // kDocument: the document's kind and ID
  std::string document_id;
};

// A name of letters, digits and "_" not starting with a digit, safe to place in SQL as a column.
bool IsPlainColumnName(std::string_view name);

class StatReport {
 public:
  explicit StatReport(DataService& data);

  // Takes the key's definition and the preset; the date column is RQ again.
  void Init(std::string_view key, const ReportPreset& preset);
  // The first value of a field by its key: RQ and RQ1 the preset's dates when they are dates, else 30
  // days before `today` and `today`; PJID and FWID the preset's part or service with its name.
  [[nodiscard]] StatFieldStart InitialField(std::string_view key, const DateTime& today);

  // The conditions of the fields, each " and ...", values escaped and IDs spliced as numbers.
  std::string SearchConditions(const std::vector<StatSearchField>& fields) const;
  // The report's SQL for the fields: the conditions in place of the marker, the first " and" as the
  // "where" of a template without one.
  std::string SearchSql(const std::vector<StatSearchField>& fields) const;
  // Keeps the search's SQL and page size; the next LoadPage shows its pages.
  void Search(const std::vector<StatSearchField>& fields, int page_size);
  // Page 0 counts as 1.
  [[nodiscard]] StatReportPage LoadPage(int page);

  // The row's last column holds its ID; `cursor_row` below 1 means no row is chosen.
  [[nodiscard]] StatDrillDown DrillDown(int cursor_row, const std::string& row_id,
                                        const std::vector<StatSearchField>& fields, DocumentService& documents) const;

  // Chooses the date column that the next search filters (a plain column name of the work order) and
  // answers the search layout with the first date field titled after it; "" for a name that is not plain.
  std::string SetDateField(std::string_view column);

  const ReportDefinition& definition() const { return definition_; }
  const std::string& key() const { return definition_.key; }
  const ReportPreset& preset() const { return preset_; }
  const std::string& date_field() const { return date_field_; }
  const PageState& page_state() const { return page_; }

 private:
  DataService& data_;
  ReportDefinition definition_;
  ReportPreset preset_;
  std::string date_field_ = "RQ";
  PageState page_;
};

}  // namespace vz
