// Technicians' commissions: each scheme's formula (tcgs GSMX) has its placeholders in angle brackets
// replaced by facts of the open order, and the database server computes the expression that is left.
#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "client/workorders/work_order_controller.h"
#include "common/row.h"

namespace vz {

class DataService;
class TableGateway;

inline constexpr std::string_view kTechnicianMarker = "人员类别:维修员";
inline constexpr std::string_view kNoStaffKindText = "error:还没有选择[人员类别]：";
inline constexpr std::string_view kCommissionErrorSection = "维修安装";
inline constexpr std::string_view kCommissionErrorKey = "提成错误值";

// What an evaluation reads of the open order, taken from the window by the caller.
struct CommissionFacts {
  // Current values of the head fields BX, XXLY, DJLX, DQPP, DQLB and the feedback fields ZDY1, ZDY2.
  std::vector<std::string> order_values;
  int technician_rows = 0;  // rows of the technicians grid below the title row
  // HJJE, JCF and CLF of the panel of the money mode; nothing when the panel lacks the field.
  std::optional<std::string> charged;
  std::optional<std::string> check_fee;
  std::optional<std::string> material_fee;
  GridTexts parts;                     // the parts grid; last column the part ID
  std::vector<std::string> part_keys;  // part_keys[j - 1]: the key of parts column j
  std::set<int> uncharged_part_rows;   // parts rows of stored lines that add nothing as they stand
  std::string warehouse_id;            // the selected warehouse
  GridTexts services;                  // column 4 the amount, last column the service item ID
  int year = 0;                        // the current date's month, for the monthly quota
  int month = 0;
};

// The quota month as a half-open range: its first day and the first day of the next month
// ("YYYY-MM-DD"). Completion dates carry a time, so the month's last day counts whatever the hour.
std::pair<std::string, std::string> QuotaMonthRange(int year, int month);

// The quota Q of the first "<维修定额*Q>" and that placeholder's text; nothing without one or
// without its closing ">".
std::optional<std::pair<double, std::string>> FindQuotaPlaceholder(std::string_view formula);

// Every placeholder left in angle brackets replaced by "0".
std::string ClearPlaceholders(std::string formula);

class CommissionEvaluator {
 public:
  using MessageShower = std::function<void(const std::string&)>;
  CommissionEvaluator(DataService& data, TableGateway& gateway, MessageShower show_message);

  // The schemes (GSMX with the staff ID) of the listed staff; staff without a scheme are missing.
  // A failed read answers nothing and shows nothing.
  RowSet Schemes(const std::vector<std::string>& staff_ids);

  // The commission with 2 decimals; "error:" + the formula when it lacks the technician marker,
  // evaluates to 0 or is not plain arithmetic once substituted; "" after a failed read (shown).
  // The formula holds the substituted expression afterwards.
  std::string Evaluate(std::string& formula, const CommissionFacts& facts, std::string_view staff_id);

 private:
  // False after showing the read's error.
  bool ReadOk();
  std::optional<double> PartsProfit(const CommissionFacts& facts);
  std::optional<double> ServiceCommission(const CommissionFacts& facts);
  std::optional<double> MonthCharged(const CommissionFacts& facts, std::string_view staff_id);

  DataService& data_;
  TableGateway& gateway_;
  MessageShower show_message_;
};

}  // namespace vz
