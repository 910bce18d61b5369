#include "client/reports/print_fields.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <set>
#include <vector>

#include "client/data/data_service.h"
#include "client/data/system_settings.h"
#include "client/reports/print_template.h"
#include "client/reports/print_template_store.h"
#include "common/part_line_rule.h"
#include "common/text.h"

namespace vz {

namespace {

constexpr std::string_view kHeaderFrom =
    " FROM (((((wxsj  left JOIN ygsj ON ygsj.ID=wxsj.YGID)  left JOIN khsj ON khsj.ID=wxsj.DWID) left JOIN "
    "kfsj "
    "ON kfsj.ID=wxsj.KFID ) left JOIN klb ON wxsj.KID=klb.ID) left JOIN kjkm ON wxsj.ZHID=kjkm.ID)  WHERE  "
    "wxsj.id=";
constexpr std::string_view kMoneyLinesFrom =
    " FROM ((wxsj left JOIN djfygl ON djfygl.DJID=wxsj.ID) left JOIN kjkm ON djfygl.ZHID=kjkm.ID)  WHERE  "
    "wxsj.id ='";
constexpr std::string_view kGoodsLinesFrom =
    " FROM ((wxsj  JOIN wxmx ON wxsj.ID=wxmx.DJID)  left JOIN pjsj ON pjsj.ID=wxmx.PJID)  WHERE  wxsj.id ='";

const std::set<std::string, std::less<>> kHeaderTables = {"wxsj", "ygsj", "khsj", "kfsj", "klb", "kjkm"};
const std::set<std::string, std::less<>> kMoneyLineTables = {"wxsj", "djfygl", "kjkm"};
const std::set<std::string, std::less<>> kGoodsLineTables = {"wxsj", "wxmx", "pjsj"};

std::string WithoutBlanks(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c != ' ') out.push_back(c);
  }
  return out;
}

bool IsPlaceholder(const std::string& t) {
  return std::count(t.begin(), t.end(), '%') == 2;
}

std::string ReplaceFirst(std::string text, std::string_view token, std::string_view value) {
  const std::size_t at = text.find(token);
  if (at != std::string::npos) text.replace(at, token.size(), value);
  return text;
}

// The text between the first "_" and the next "%".
std::string ReferenceOf(const std::string& t) {
  const std::size_t underscore = t.find('_');
  if (underscore == std::string::npos) return {};
  const std::size_t end = t.find('%', underscore + 1);
  return t.substr(underscore + 1, end == std::string::npos ? std::string::npos : end - underscore - 1);
}

std::string WithoutDots(std::string text) {
  std::erase(text, '.');
  return text;
}

// The value in place of the token: from the first "%" to the second.
std::string ReplaceToken(const std::string& t, std::string_view value) {
  const std::size_t first = t.find('%');
  const std::size_t second = t.find('%', first + 1);
  return t.substr(0, first) + std::string(value) + t.substr(second + 1);
}

bool IsPlainIdentifier(std::string_view text) {
  if (text.empty() || std::isdigit(static_cast<unsigned char>(text.front()))) return false;
  for (const char c : text) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  }
  return true;
}

// What a goods line's field reads. A work order's part line prints what it adds to the order and the
// pieces behind it, as the order's totals count it: a request still waiting for its part and a new
// part given back print neither. Other documents print their lines as stored.
std::string GoodsLineColumn(const std::string& reference) {
  if (reference == "wxmx.SL")
    return "IF(wxsj.KID = '1', " + PartLineChargedQuantitySql("wxmx") + ", wxmx.SL)";
  if (reference == "wxmx.JE") return "IF(wxsj.KID = '1', " + PartLineChargeSql("wxmx") + ", wxmx.JE)";
  return reference;
}

// The select's column list: only `table.column` of plain identifiers of a table the query joins, each
// under its name without the dot (read as `column_of` says, when given).
std::string ColumnList(const std::vector<std::string>& references,
                       const std::set<std::string, std::less<>>& tables,
                       std::string (*column_of)(const std::string&) = nullptr) {
  std::string list;
  for (const std::string& reference : references) {
    const std::size_t dot = reference.find('.');
    if (dot == std::string::npos || !tables.contains(reference.substr(0, dot)) ||
        !IsPlainIdentifier(reference.substr(dot + 1)))
      continue;
    list += " , " + (column_of ? column_of(reference) : reference) + " as " + WithoutDots(reference);
  }
  if (!list.empty()) list.erase(list.find(','), 1);
  return list;
}

std::string IdText(std::string_view id) {
  return std::to_string(std::max(0LL, LeadingInteger(id)));
}

// A whole number text, for a quantity or amount that prints without its sign.
bool ReadNumber(const std::string& text, double& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  return end == text.c_str() + text.size() && std::isfinite(value);
}

}  // namespace

std::string CapitalNumerals(double value) {
  static constexpr std::array<std::string_view, 10> kDigits = {"零", "壹", "贰", "叁", "肆",
                                                               "伍", "陆", "柒", "捌", "玖"};
  // The unit after a digit at positions 1..13 counted from the units.
  static constexpr std::array<std::string_view, 13> kUnits = {"",   "拾", "佰", "仟", "万", "拾", "佰",
                                                              "仟", "亿", "拾", "佰", "仟", "万"};
  if (value == 0) return "零";
  if (!std::isfinite(value) || std::fabs(value) > 9999999999999.0) return "溢出";
  if (value < 0) return "负" + CapitalNumerals(-value);
  double whole = std::floor(value);
  const double hundredths = (value - whole) * 100;
  long long fraction = static_cast<long long>(std::floor(hundredths));
  if (hundredths - double(fraction) >= 0.5 - 1e-12) ++fraction;
  if (fraction >= 100) {
    whole += 1;
    fraction = 0;
  }
  std::array<int, 14> digits{};  // digits[1] the units
  long long rest = static_cast<long long>(whole);
  int highest = 0;
  for (int position = 1; rest > 0 && position <= 13; ++position, rest /= 10) {
    digits[position] = int(rest % 10);
    if (digits[position]) highest = position;
  }
  // The lowest non-zero digit of the groups of 万 (5..8) and 亿 (9..13), 0 when the group has none.
  const auto lowest = [&](int from, int to) {
    for (int position = from; position <= to; ++position)
      if (digits[position]) return position;
    return 0;
  };
  const int lowest_wan = lowest(5, 8);
  const int lowest_yi = lowest(9, 13);
  std::string text;
  bool zeros = false;
  for (int position = highest; position >= 1; --position) {
    if (!digits[position]) {
      zeros = true;
      continue;
    }
    if (zeros) text += "零";
    zeros = false;
    text += std::string(kDigits[digits[position]]) + std::string(kUnits[position - 1]);
    if (position == lowest_wan && position > 5) text += "万";
    if (position == lowest_yi && position > 9) text += "亿";
  }
  if (text.empty()) text = "零";
  if (fraction > 0) {
    text += "点" + std::string(kDigits[fraction / 10]);
    if (fraction % 10) text += kDigits[fraction % 10];
  }
  return text;
}

void InsertDetailRowCopy(PrintSheet& sheet, int row) {
  sheet.InsertRow(row);
  sheet.SetRowHeight(row, sheet.RowHeight(row + 1));
  int run = 1;
  for (int column = 1; column <= sheet.Columns(); ++column) {
    const SheetCell& source = sheet.Cell(row + 1, column);
    SheetCell& copy = sheet.Cell(row, column);
    copy.text = source.text;
    copy.alignment = source.alignment;
    copy.font_size = source.font_size;
    copy.borders = source.borders;
    copy.font_attributes = source.font_attributes;
    copy.text_colour = source.text_colour;
    copy.background_colour = source.background_colour;
    if (sheet.IsMergedRight(row + 1, column)) {
      ++run;
    } else if (run > 1) {
      sheet.Merge({row, column - run + 1, row, column});
      run = 1;
    }
  }
}

namespace {

// The head amounts a document's window shows by their size, whatever sign they are stored with (a
// payment or a purchase stores them below 0). The work order's window shows them as stored.
constexpr std::string_view kMagnitudeAmounts[] = {"wxsjHJJE", "wxsjBCJS"};

// The head fields that name another record by its ID and print that record's name, as the document's
// window shows it: the field's reference, the head column holding the ID, and the record's table. The
// user's settlement partner is the order's customer.
struct NamedRecord {
  std::string_view reference;
  std::string_view id_column;
  std::string_view table;
};
constexpr NamedRecord kNamedRecords[] = {
    {"wxsj.wlygname", "wxsj.DWID", "ygsj"},   {"wxsj.TOKFID", "wxsj.TOKFID", "kfsj"},
    {"wxsj.YGID", "wxsj.YGID", "ygsj"},       {"wxsj.YJYGID", "wxsj.YJYGID", "ygsj"},
    {"wxsj.ZHID", "wxsj.ZHID", "kjkm"},       {"wxsj.JSDWID", "wxsj.JSDWID", "khsj"},
    {"wxsj.YHJSDWID", "wxsj.DWID", "khsj"},
};

const NamedRecord* NamedRecordOf(std::string_view reference) {
  for (const NamedRecord& named : kNamedRecords)
    if (named.reference == reference) return &named;
  return nullptr;
}

bool ShowsMagnitudes(std::string_view kind_id) {
  return LeadingInteger(kind_id) != 1;
}

std::string Magnitude(std::string value) {
  const std::size_t sign = value.find_first_not_of(' ');
  if (sign != std::string::npos && value[sign] == '-') value.erase(0, sign + 1);
  return value;
}

}  // namespace

std::string PrintFields::SystemValue(const std::string& token, const std::string& document_id,
                                     bool magnitudes) {
  if (token == "%单位名称%") return settings_.GetCompanyName();
  if (token == "%单位电话%") {
    const std::string phone = settings_.GetPhone();
    return phone == kDefaultCompanyPhone ? std::string() : phone;
  }
  if (token == "%单位传真%") return settings_.GetFax();
  if (token == "%单位地址%") return settings_.GetAddress();
  if (token == "%服务条款%") return settings_.GetServiceTerms();
  const std::pair<std::string_view, const char*> amounts[] = {
      {"%合计金额大写%", "HJJE"}, {"%本次结算大写%", "BCJS"}, {"%材料费大写%", "CLF"}};
  for (const auto& [capital, column] : amounts) {
    if (token != capital) continue;
    std::string condition = "ID ='" + document_id + "'";
    const double amount = FiniteLeadingNumber(data_.LookupValue("wxsj", column, condition));
    return CapitalNumerals(magnitudes ? std::fabs(amount) : amount);
  }
  return {};
}

std::string PrintFields::Fill(PrintSheet& sheet, const PrintFieldsInput& input) {
  const std::string document_id = IdText(input.document_id);
  const bool magnitudes = ShowsMagnitudes(input.kind_id);
  int detail = input.detail_row;
  static constexpr std::array<std::string_view, 9> kSystemTokens = {
      "%单位名称%", "%单位电话%",     "%单位传真%",     "%单位地址%",  "%系统时间%",
      "%服务条款%", "%合计金额大写%", "%本次结算大写%", "%材料费大写%"};
  std::vector<std::string> header_references;
  std::vector<std::string> detail_references;
  // The head fields a detail row holds: they print only when the row turns out to hold no line field.
  std::vector<std::string> detail_row_head_references;
  for (int row = 1; row <= sheet.Rows(); ++row) {
    for (int column = 1; column <= sheet.Columns(); ++column) {
      const std::string t = WithoutBlanks(sheet.Cell(row, column).text);
      if (!IsPlaceholder(t)) continue;
      bool system = false;
      for (std::string_view token : kSystemTokens) {
        if (t.find(token) == std::string::npos) continue;
        const std::string value =
            token == "%系统时间%" ? input.today : SystemValue(std::string(token), document_id, magnitudes);
        sheet.Cell(row, column).text = ReplaceFirst(t, token, value);
        system = true;
        break;
      }
      if (system || t.find('_') == std::string::npos) continue;
      std::string reference = ReferenceOf(t);
      if (const NamedRecord* named = NamedRecordOf(reference)) reference = std::string(named->id_column);
      const bool line_table = t.find("pjsj.") != std::string::npos || t.find("wxmx.") != std::string::npos;
      if (row == detail) {
        if (line_table || t.find("kjkm.") != std::string::npos || t.find("djfygl.") != std::string::npos)
          detail_references.push_back(reference);
        else
          detail_row_head_references.push_back(reference);
      } else if (!line_table) {
        header_references.push_back(reference);
      }
    }
  }

  // A detail row without a line field has nothing to repeat: it is a row of the head (a stored detail
  // row number may point at such a row, as the pick-up receipt's does at its fault row).
  if (detail_references.empty()) {
    header_references.insert(header_references.end(), detail_row_head_references.begin(),
                             detail_row_head_references.end());
    detail = 0;
  }

  // The head. Without a head reference there is nothing to ask: the remaining tokens print empty.
  Row head;
  bool head_found = true;
  if (const std::string columns = ColumnList(header_references, kHeaderTables); !columns.empty()) {
    const RowSet rows = data_.SelectRows("SELECT " + columns + std::string(kHeaderFrom) + document_id);
    if (std::string error = data_.GetLastError(); !error.empty()) return error;
    head_found = rows.GetCount() > 0;
    if (head_found) head = rows.GetItem(1);
  }
  if (head_found) {
    for (int row = 1; row <= sheet.Rows(); ++row) {
      if (row == detail) continue;
      for (int column = 1; column <= sheet.Columns(); ++column) {
        const std::string t = WithoutBlanks(sheet.Cell(row, column).text);
        if (!IsPlaceholder(t)) continue;
        const std::string reference = WithoutDots(ReferenceOf(t));
        std::string value;
        if (const NamedRecord* named = NamedRecordOf(ReferenceOf(t))) {
          std::string condition = "ID ='" + IdText(head.Get(WithoutDots(std::string(named->id_column)))) + "'";
          value = data_.LookupValue(std::string(named->table), "MC", condition);
        } else {
          value = head.Get(reference);
          if (magnitudes && std::find(std::begin(kMagnitudeAmounts), std::end(kMagnitudeAmounts),
                                      reference) != std::end(kMagnitudeAmounts))
            value = Magnitude(value);
        }
        sheet.Cell(row, column).text = ReplaceToken(t, value);
      }
    }
  }

  // The lines, one copy of the detail row each, in the place of the detail row.
  if (detail <= 0 || detail > sheet.Rows() || detail_references.empty()) return {};
  std::string kind_condition = "ID ='" + IdText(input.kind_id) + "'";
  const std::string options = data_.LookupValue("klb", "SHWL", kind_condition);
  const bool income = options.find("{往来业务类别:3") != std::string::npos;
  const bool transfer = !income && options.find("{往来业务类别:5") != std::string::npos;
  const std::string columns = income || transfer ? ColumnList(detail_references, kMoneyLineTables)
                                                 : ColumnList(detail_references, kGoodsLineTables, GoodsLineColumn);
  if (columns.empty()) return {};
  std::string sql = "SELECT " + columns;
  if (income) {
    sql +=
        std::string(kMoneyLinesFrom) + document_id + "' and (kjkm.BH like '6051%' or kjkm.BH like '6402%')";
  } else if (transfer) {
    sql += std::string(kMoneyLinesFrom) + document_id + "' and djfygl.JE >'0'";
  } else {
    sql += std::string(kGoodsLinesFrom) + document_id + "' and ZT <>'DB' order by wxmx.ID";
  }
  const RowSet lines = data_.SelectRows(sql);
  if (std::string error = data_.GetLastError(); !error.empty()) return error;
  const bool stock_adjustment = LeadingInteger(input.kind_id) == 6;
  for (int n = 1; n <= lines.GetCount(); ++n) {
    const Row line = lines.GetItem(n);
    InsertDetailRowCopy(sheet, detail + n - 1);
    for (int column = 1; column <= sheet.Columns(); ++column) {
      const std::string t = WithoutBlanks(sheet.Cell(detail, column).text);
      if (!IsPlaceholder(t)) continue;
      const std::string reference = WithoutDots(ReferenceOf(t));
      std::string value = line.Get(reference);
      double number = 0;
      if ((reference.find("SL") != std::string::npos || reference.find("JE") != std::string::npos) &&
          ReadNumber(value, number) && number < -1e-7) {
        value = FormatNumber(stock_adjustment ? number : std::fabs(number));
      }
      sheet.Cell(detail + n, column).text = ReplaceToken(t, value);
    }
  }
  sheet.DeleteRow(detail);
  return {};
}

std::string PrintFields::Render(PrintSheet& sheet, std::string_view template_id, std::string_view document_id,
                                std::string_view today) {
  const std::string where = " from dylb where ID='" + IdText(template_id) + "'";
  const Row row = data_.SelectRow("select ID,WJM,KID,HLX,LBBM,FKID,BBWB" + where);
  if (std::string error = data_.GetLastError(); !error.empty()) return error;
  const std::string text = row.Get("BBWB");
  if (Trim(text).empty()) return std::string(kTemplateUnreadableText);
  sheet = PrintSheet();
  const LoadedTemplate loaded = LoadTemplateWithPictures(sheet, text, data_.ReadBlob("select BZ" + where));
  if (!loaded.loaded) return std::string(kTemplateUnreadableText);
  ApplyPrintPageSetup(loaded.page_setup, sheet);
  PrintFieldsInput input;
  input.document_id = std::string(document_id);
  input.detail_row = int(LeadingInteger(row.Get("HLX")));
  input.kind_id = row.Get("KID");
  input.today = std::string(today);
  return Fill(sheet, input);
}

}  // namespace vz
