// The informant and technician assessments without widgets: the company's four time limits in the
// settings row "chaoqilv" (overtime minutes and overdue hours of the informants, two overdue hour limits
// of the technicians), the two statistics statements, a page of their grid cells, and saving one
// window's pair of limits. Limits reach a statement only as the whole numbers they were checked to be.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/data/page_state.h"
#include "client/shell/date_texts.h"
#include "common/row.h"

namespace vz {

class DataService;
class TableGateway;

inline constexpr std::string_view kAssessmentKey = "chaoqilv";
inline constexpr std::string_view kDefaultThresholds = "5,5,5,5";
inline constexpr std::string_view kThresholdRowMissingText = "数据获取失败";
inline constexpr std::string_view kThresholdInvalidText = "时间限值只能是不小于0的整数！";
// A limit this window changed that another desk changed since the window showed it.
inline constexpr std::string_view kThresholdChangedText = "时间限值已被他人更改，不能保存！";
inline constexpr std::string_view kAssessmentHelp =
    "1.这个日期统计这个时间段的数据，\r\n\r\n2.输入完工日期表示已完工，\r\n\r\n3.及时完成如12小时是从派工日期到完工时间间隔了12小时。";

// The settings row of the key as a Row with ID and SZ, and csl1 .. csl4 when SZ has four parts; the row
// is made with "5,5,5,5" when there is none. `error` gets a data error (the Row is then empty).
Row LoadAssessmentThresholds(DataService& data, TableGateway& gateway, std::string_view key, std::string& error);

// A limit as the whole number 0 or above that it must be; nothing for any other text.
std::optional<long long> ThresholdValue(std::string_view text);

// Which pair of the four limits a window owns.
enum class ThresholdPair { kInformant = 0, kTechnician = 1 };

// Writes the typed pair into the row of `thresholds` (re-read first and held so, so that the other
// window's pair is kept as stored) and updates `thresholds`' own two limits. A limit of the pair that
// another desk changed since `thresholds` showed it refuses the save (kThresholdChangedText), nothing
// stored. "" when saved, else the message.
std::string SaveAssessmentThresholds(DataService& data, TableGateway& gateway, Row& thresholds, ThresholdPair pair,
                                     std::string_view first, std::string_view second);

// "count(share%)": the count with its share of `base`, two decimals; a base of 0 counts as 1.
std::string AssessmentRateCell(std::string_view count, std::string_view base);

struct AssessmentScope {
  DateTime start;
  DateTime end;
  long long store_id = -1;
  // Above 0: only this staff member's row; the store then does not count.
  long long own_staff_id = 0;
};

struct InformantAssessmentFilter {
  AssessmentScope scope;
  std::string date_field = "WXYGH";  // WXYGH or PGRQ
  long long overtime_minutes = 5;
  long long overdue_hours = 5;
};
std::string InformantAssessmentSql(const InformantAssessmentFilter& filter);
std::vector<std::string> InformantAssessmentCells(const Row& row);

struct TechnicianAssessmentFilter {
  AssessmentScope scope;
  long long first_hours = 5;
  long long second_hours = 5;
  std::string name;                 // part of the technician's name, matched literally
  std::string state;                // the intake state counted in column 3; "" for none
  std::vector<std::string> brands;  // the brands counted in column 6
};
std::string TechnicianAssessmentSql(const TechnicianAssessmentFilter& filter);
// Captions of columns 3 and 6: the chosen state or "录单状态", "," + each brand or "品牌".
std::string TechnicianStateCaption(const TechnicianAssessmentFilter& filter);
std::string TechnicianBrandCaption(const TechnicianAssessmentFilter& filter);
std::vector<std::string> TechnicianAssessmentCells(const Row& row);

struct AssessmentPage {
  std::vector<std::vector<std::string>> rows;
  std::string footer_html;
  std::string error;
};
using AssessmentCells = std::function<std::vector<std::string>(const Row& row)>;
AssessmentPage LoadAssessmentPage(DataService& data, PageState& state, int page, const AssessmentCells& cells);

}  // namespace vz
