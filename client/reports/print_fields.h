// The renderer's filling of a loaded template with one document: company settings, head values from
// the document's head and its joined rows, one copy of the detail row per document line, and amounts
// in capital numerals. Plain C++ over the data service; the sheet is the caller's.
#pragma once

#include <string>
#include <string_view>

#include "client/reports/print_sheet.h"

namespace vz {

class DataService;
class SystemSettings;

// An amount in capital numerals: 1234.5 壹仟贰佰叁拾肆点伍, 10001 壹万零壹, 0 零, -12 负壹拾贰;
// "溢出" above 9,999,999,999,999.
std::string CapitalNumerals(double value);

// Inserts an empty row at `row` and copies the format and texts of the row below into it (height,
// text, alignment, font, borders, colours and horizontal merges; no pictures, no vertical merges).
void InsertDetailRowCopy(PrintSheet& sheet, int row);

struct PrintFieldsInput {
  std::string document_id;
  int detail_row = 0;  // HLX; 0 for none
  std::string kind_id;
  std::string today;  // "%系统时间%": year-month-day without leading zeros
};

inline constexpr std::string_view kTemplateUnreadableText = "读取文件出错,可能外部数据被改名或删除！";

class PrintFields {
 public:
  PrintFields(DataService& data, const SystemSettings& settings) : data_(data), settings_(settings) {}

  // Fills the sheet; "" when every query ran, else the failed query's error text (the sheet keeps
  // what was done so far).
  std::string Fill(PrintSheet& sheet, const PrintFieldsInput& input);
  // A print up to its preview on a fresh sheet: the template row, its text with its own pictures and
  // its page setup, then the document's values (the kind and detail row come from the row). "" or the
  // message for the operator; a template without text cannot be read.
  std::string Render(PrintSheet& sheet, std::string_view template_id, std::string_view document_id,
                     std::string_view today);

 private:
  std::string SystemValue(const std::string& token, const std::string& document_id, bool magnitudes);

  DataService& data_;
  const SystemSettings& settings_;
};

}  // namespace vz
