/*
 * Turns a PrintSheet into template XML and back. The writer puts out a "firstrow" of column
 * widths, then one tr for each sheet row with a td for each cell that is not covered by a merge.
 * The loader sizes the sheet from the firstrow and reads the other rows top to bottom, asking the
 * sheet's own merges which columns have a td. Pictures are matched by their order alone, so writer
 * and loader must walk the cells the same way. Page setup travels as plain text in an attribute,
 * and ApplyPrintPageSetup puts it on the sheet as a separate step.
 */
#include "client/reports/print_template.h"

#include <pugixml.hpp>

#include <array>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "common/text.h"

namespace vz {

namespace {

// The search goes on behind each replacement, so inserted text is not searched again. `from` must
// not be empty: it would match at every position and the loop would not end.
std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

std::string TrimXmlText(std::string_view text) {
  const std::string_view blanks = " \t\r\n";
  const std::size_t first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(blanks) - first + 1));
}

// Cuts the fraction off, so 12.7 gives 12. Infinities, NaN and values of 2e9 or more in size give
// 0, because converting a double that does not fit an int is undefined.
int IntegerOf(double value) {
  return std::isfinite(value) && std::fabs(value) < 2e9 ? int(value) : 0;
}

// Values equal to the cell defaults are left out, since the loader starts from the same defaults.
// A black background (0) is still written, because the optional tells it from no background. The
// "mm" after the font size is only part of the text form: the number stays in the sheet's own font
// unit, and the loader drops the letters.
std::string CellStyle(const SheetCell& cell) {
  std::string style;
  if (cell.text_colour != 0) style += "COLOR: " + FormatColourText(cell.text_colour) + ";";
  if (cell.background_colour) style += "BACKGROUND-COLOR: " + FormatColourText(*cell.background_colour) + ";";
  if (cell.font_size != kDefaultSheetFontSize) style += "FONT-SIZE: " + std::to_string(cell.font_size) + "mm";
  return style;
}

// A centred bold cell with all four edges gives "s15 a2 fb ". The blank after the last token
// matters: ReadCell looks for "fb ", "fi " and "fu " with their blank, so trimming the result
// would lose a font attribute.
std::string CellClass(const SheetCell& cell, int borders) {
  std::string tokens;
  if (borders > 0) tokens += "s" + std::to_string(borders) + " ";
  switch (cell.alignment) {
    case SheetAlignment::kLeft:
      tokens += "a3 ";
      break;
    case SheetAlignment::kCentre:
      tokens += "a2 ";
      break;
    case SheetAlignment::kRight:
      tokens += "a1 ";
      break;
    case SheetAlignment::kGeneral:
      break;
  }
  if (cell.font_attributes & kSheetBold) tokens += "fb ";
  if (cell.font_attributes & kSheetItalic) tokens += "fi ";
  if (cell.font_attributes & kSheetUnderline) tokens += "fu ";
  return tokens;
}

// The blank keeps the element from being written as an empty one. The loader trims it off again,
// and with it any blanks at the ends of the cell's own text.
void AddBlank(pugi::xml_node node, std::string_view text = {}) {
  node.append_child(pugi::node_pcdata).set_value((" " + std::string(text)).c_str());
}

// Reads one td onto the cell at (row, column): its spans merge, its class and style format, its
// picture comes from the template's pictures.
void ReadCell(PrintSheet& sheet, int row, int column, const pugi::xml_node& td,
              const std::vector<std::string>& pictures, int& picture_count) {
  SheetCell* cell = &sheet.Cell(row, column);
  cell->font_size = kDefaultSheetFontSize;
  // A row with fewer tds than open columns passes an empty node here, and the cell keeps its
  // defaults.
  if (!td) return;
  // Both spans are remembered for the class attribute, whose borders run round the whole merged
  // area. That works only if colSpan and rowSpan come before class in the element, the order in
  // which WritePrintTemplate adds them.
  int column_span = 0;
  int row_span = 0;
  for (const pugi::xml_attribute& attribute : td.attributes()) {
    const std::string_view name = attribute.name();
    const std::string value = attribute.value();
    cell = &sheet.Cell(row, column);
    if (name == "colSpan") {
      column_span = IntegerOf(LeadingNumber(value));
      // A span counts the extra cells, not the total as in HTML: colSpan 1 joins two columns. If a
      // rowSpan follows, its merge shares this cell, so PrintSheet::Merge widens both to the full
      // rectangle.
      if (column_span > 0) sheet.Merge({row, column, row, column + column_span});
    } else if (name == "rowSpan") {
      row_span = IntegerOf(LeadingNumber(value));
      if (row_span > 0) sheet.Merge({row, column, row + row_span, column});
    } else if (name == "class") {
      if (value.find("a1") != std::string::npos) {
        cell->alignment = SheetAlignment::kRight;
      } else if (value.find("a3") != std::string::npos) {
        cell->alignment = SheetAlignment::kLeft;
      } else if (value.find("a2") != std::string::npos || value.find("a5") != std::string::npos ||
                 value.find("a8") != std::string::npos) {
        cell->alignment = SheetAlignment::kCentre;
      }
      const int attributes = (value.find("fb ") != std::string::npos ? kSheetBold : 0) +
                             (value.find("fi ") != std::string::npos ? kSheetItalic : 0) +
                             (value.find("fu ") != std::string::npos ? kSheetUnderline : 0);
      if (attributes > 0) cell->font_attributes = attributes;
      // For "s15 a2 fb " the s is at 0 and the next blank at 3, so "15" is read. Without a blank
      // the rest of the value is taken.
      if (const std::size_t s = value.find('s'); s != std::string::npos) {
        const std::size_t end = value.find(' ', s);
        const int edges =
            IntegerOf(LeadingNumber(value.substr(s + 1, end == std::string::npos ? end : end - s - 1)));
        if (edges > 0)
          sheet.AddBorders({row, column, row + std::max(row_span, 0), column + std::max(column_span, 0)},
                           edges);
      }
    } else if (name == "style") {
      if (value.find("FONT-SIZE") != std::string::npos)
        cell->font_size = IntegerOf(ParseLengthValue(ReadCellStyleValue(value, "FONT-SIZE")));
      if (value.find("BACKGROUND-COLOR") != std::string::npos)
        cell->background_colour = ParseColourText(ReadCellStyleValue(value, "BACKGROUND-COLOR"));
      // "BACKGROUND-COLOR" passes this test as well. When the style has no text colour of its own,
      // ReadCellStyleValue returns an empty string, which ParseColourText turns into 0, the
      // default black.
      if (value.find("COLOR") != std::string::npos)
        cell->text_colour = ParseColourText(ReadCellStyleValue(value, "COLOR"));
    } else if (name == "images") {
      cell->picture = true;
      cell->picture_bytes = picture_count < int(pictures.size()) ? pictures[picture_count] : std::string();
      // Counted even when the list has run out, so that the number stays the position among the
      // picture cells. The file name in the attribute is not used.
      ++picture_count;
    }
  }
  sheet.Cell(row, column).text = TrimXmlText(td.child_value());
}

}  // namespace

// The declaration says GBK, but the returned text is UTF-8; a caller that writes it to a file has
// to convert it. Columns, rows and cells go out in exactly the order in which LoadPrintTemplate
// takes them in.
std::string WritePrintTemplate(const PrintSheet& sheet, std::string_view page_setup, std::string_view f4,
                               std::string_view prop) {
  pugi::xml_document document;
  pugi::xml_node declaration = document.append_child(pugi::node_declaration);
  declaration.append_attribute("version") = "1.0";
  declaration.append_attribute("encoding") = "GBK";
  pugi::xml_node table = document.append_child("root").append_child("table");
  table.append_attribute("style") = ("WIDTH : " + std::to_string(sheet.TotalWidth()) + "mm").c_str();
  table.append_attribute("FONT-SIZE") = "9mm";
  table.append_attribute("class") = "tblGenFixed";
  table.append_attribute("pagesetup") = std::string(page_setup).c_str();
  table.append_attribute("f4") = std::string(f4).c_str();
  table.append_attribute("prop") = std::string(prop).c_str();
  AddBlank(table);
  pugi::xml_node body = table.append_child("body");
  AddBlank(body);
  pugi::xml_node first = body.append_child("tr");
  first.append_attribute("style") = "HEIGHT : 1mm";
  first.append_attribute("class") = "firstrow";
  AddBlank(first);
  for (int column = 1; column <= sheet.Columns(); ++column) {
    pugi::xml_node td = first.append_child("td");
    td.append_attribute("style") = ("WIDTH : " + std::to_string(sheet.ColumnWidth(column)) + "mm").c_str();
    AddBlank(td);
  }
  int pictures = 0;
  for (int row = 1; row <= sheet.Rows(); ++row) {
    pugi::xml_node tr = body.append_child("tr");
    tr.append_attribute("style") = ("HEIGHT : " + std::to_string(sheet.RowHeight(row)) + "mm").c_str();
    AddBlank(tr);
    for (int column = 1; column <= sheet.Columns(); ++column) {
      // A covered cell gets no td, and the loader skips the same positions. Writing one would
      // shift all later cells of the row.
      if (sheet.IsCovered(row, column)) continue;
      const SheetCell& cell = sheet.Cell(row, column);
      pugi::xml_node td = tr.append_child("td");
      // Quotes are kept as apostrophes, in cell texts as in attribute values.
      AddBlank(td, ReplaceAll(cell.text, "\"", "'"));
      if (const std::string style = CellStyle(cell); !style.empty())
        td.append_attribute("style") = style.c_str();
      if (cell.picture) td.append_attribute("images") = (std::to_string(++pictures) + ".jpg").c_str();
      // Starts at the top-left cell and grows while the next cell belongs to the same merge. Three
      // merged columns end with right at column + 2, so colSpan is written as 2.
      SheetArea area{row, column, row, column};
      while (sheet.IsMergedRight(row, area.right)) ++area.right;
      while (sheet.IsMergedDown(area.bottom, column)) ++area.bottom;
      if (area.right > column) td.append_attribute("colSpan") = std::to_string(area.right - column).c_str();
      if (area.bottom > row) td.append_attribute("rowSpan") = std::to_string(area.bottom - row).c_str();
      if (const std::string tokens = CellClass(cell, sheet.AreaEdges(area)); !tokens.empty())
        td.append_attribute("class") = tokens.c_str();
    }
  }
  std::ostringstream out;
  document.save(out, "", pugi::format_raw, pugi::encoding_utf8);
  // Double quotes inside attribute values leave pugixml as &quot; and become apostrophes here,
  // which ApplyPrintPageSetup turns back when it reads the page setup. A cell text that literally
  // contains &quot; is not touched, because its ampersand was written as &amp;.
  return ReplaceAll(ReplaceAll(out.str(), "&quot;", "'"), "&apos;", "'");
}

LoadedTemplate LoadPrintTemplate(PrintSheet& sheet, std::string_view text,
                                 const std::vector<std::string>& pictures) {
  LoadedTemplate loaded;
  pugi::xml_document document;
  // The encoding is named outright because the declaration inside the text says GBK while the
  // buffer holds UTF-8. Both early returns come before sheet.Reset(), so a text that cannot be
  // parsed does not cost the caller the present sheet.
  if (text.empty() ||
      !document.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8))
    return loaded;
  const pugi::xml_node root = document.document_element();
  if (!root) return loaded;
  loaded.loaded = true;
  // The table and its body are taken by position. This works because parse_default drops text made
  // of blanks alone, such as the blank the writer puts in front of the body.
  const pugi::xml_node table = root.first_child();
  loaded.page_setup = table.attribute("pagesetup").value();
  loaded.f4 = table.attribute("f4").value();
  loaded.prop = table.attribute("prop").value();
  sheet.Reset();
  std::vector<pugi::xml_node> rows;
  for (pugi::xml_node child : table.first_child().children()) {
    if (child.type() == pugi::node_element) rows.push_back(child);
  }
  int picture_count = 0;
  for (int i = 1; i <= int(rows.size()); ++i) {
    const pugi::xml_node tr = rows[i - 1];
    std::vector<pugi::xml_node> tds;
    for (pugi::xml_node td : tr.children()) {
      if (td.type() == pugi::node_element) tds.push_back(td);
    }
    if (TrimXmlText(tr.attribute("class").value()) == "firstrow") {
      // The firstrow is not a sheet row: 10 trs with 4 tds in the first give 9 rows and 4 columns.
      // It has to come before the others, since their cells need the full size to land in.
      sheet.Resize(int(rows.size()) - 1, int(tds.size()));
      for (int j = 1; j <= int(tds.size()); ++j) {
        sheet.SetColumnWidth(
            j,
            IntegerOf(ParseLengthValue(ReadCellStyleValue(tds[j - 1].attribute("style").value(), "WIDTH"))));
      }
      continue;
    }
    const int row = i - 1;
    sheet.SetRowHeight(
        row, IntegerOf(ParseLengthValue(ReadCellStyleValue(tr.attribute("style").value(), "HEIGHT"))));
    // `w` counts tds and `column` counts sheet columns; they part at merges. If the first td has
    // colSpan 1, column 2 is covered and the second td goes to column 3. A rowSpan covers cells of
    // later rows in the same way, so rows must be read from the top.
    int w = 1;
    for (int column = 1; column <= sheet.Columns(); ++column) {
      if (sheet.IsCovered(row, column)) continue;
      ReadCell(sheet, row, column, w <= int(tds.size()) ? tds[w - 1] : pugi::xml_node(), pictures,
               picture_count);
      ++w;
    }
  }
  return loaded;
}

void ApplyPrintPageSetup(std::string_view page_setup, PrintSheet& sheet) {
  // ReadStyleValue knows only double quotes as quotes, while a page setup that went through the
  // template carries apostrophes.
  const std::string text = ReplaceAll(std::string(page_setup), "'", "\"");
  SheetPrintSettings& settings = sheet.settings();
  const double paper = LeadingNumber(ReadStyleValue(text, "paper"));
  if (paper > 0 || paper == -1) settings.paper = IntegerOf(paper);
  // A custom paper's width and height are centimetres, as the designer's page panel labels them.
  const double width = LeadingNumber(ReadStyleValue(text, "width"));
  const double height = LeadingNumber(ReadStyleValue(text, "height"));
  // A custom size needs both sides; with one missing, both are set to 0. A centimetre is 100
  // tenths of a millimetre, so a width of 21 becomes 2100.
  const bool sized = width > 0 && height > 0;
  settings.custom_width = sized ? IntegerOf(width * 100) : 0;
  settings.custom_height = sized ? IntegerOf(height * 100) : 0;
  settings.orientation = LeadingNumber(ReadStyleValue(text, "orientation")) == 1 ? 1 : 0;
  const std::pair<const char*, int*> margins[] = {{"marginTop", &settings.margin_top},
                                                  {"marginLeft", &settings.margin_left},
                                                  {"marginBottom", &settings.margin_bottom},
                                                  {"marginRight", &settings.margin_right}};
  // The last two characters are taken as the unit: "15mm" gives 15 and then 150 tenths. A negative
  // number or NaN fails the test below and keeps the margin already set.
  for (const auto& [key, margin] : margins) {
    const std::string value = ReadStyleValue(text, key);
    const double millimetres =
        LeadingNumber(value.size() > 2 ? value.substr(0, value.size() - 2) : std::string());
    if (millimetres >= 0) *margin = IntegerOf(millimetres * 10);
  }
}

// Takes the text between two delimiters after the key, where an opening quote moves the start
// forward. For paper:"9" the colon sets the start, the first quote replaces it, and the second
// quote ends the value, giving 9. For marginTop:15mm, the colon and the comma enclose 15mm. A
// value with no closing delimiter gives "".
std::string ReadStyleValue(std::string_view text, std::string_view key) {
  const std::size_t at = text.find(key);
  if (key.empty() || at == std::string_view::npos) return {};
  constexpr std::string_view kDelimiters = ":=;}\",";
  std::size_t start = std::string_view::npos;
  char last = 0;
  for (std::size_t i = at + key.size(); i < text.size(); ++i) {
    const char c = text[i];
    if (kDelimiters.find(c) == std::string_view::npos) continue;
    if (start == std::string_view::npos || (c == '"' && last != '"')) {
      start = i;
      last = c;
      continue;
    }
    return std::string(text.substr(start + 1, i - start - 1));
  }
  return {};
}

// Blanks go first, so "WIDTH : 200mm" matches "WIDTH:". A key found further in must follow a
// semicolon: in "BACKGROUND-COLOR:#ffffff;COLOR:#0000ff" the first "COLOR:" is part of the longer
// key, and the second search for ";COLOR:" gives #0000ff.
std::string ReadCellStyleValue(std::string_view style, std::string_view key) {
  std::string text;
  for (const char c : style) {
    if (c != ' ' && c != '"') text.push_back(c);
  }
  std::string pattern = std::string(key) + ":";
  std::size_t at = text.find(pattern);
  if (at != std::string::npos && at > 0) {
    pattern = ";" + pattern;
    at = text.find(pattern);
  }
  if (at == std::string::npos) return {};
  const std::size_t start = at + pattern.size();
  const std::size_t end = text.find(';', start);
  return text.substr(start, end == std::string::npos ? end : end - start);
}

// Stops at the first character that is neither a digit nor a point, so a leading minus sign gives
// 0. The cast is needed because isdigit is undefined for negative char values.
double ParseLengthValue(std::string_view text) {
  std::size_t length = 0;
  while (length < text.size() &&
         (std::isdigit(static_cast<unsigned char>(text[length])) || text[length] == '.'))
    ++length;
  return std::strtod(std::string(text.substr(0, length)).c_str(), nullptr);
}

// Each character is weighted by its distance from the end, and one that is no hex digit counts as
// -1. So "#0000ff" gives 255 - 16^6 = -16776961; ParseColourText relies on its mask to remove that
// part.
double ParseHexNumber(std::string_view text) {
  double value = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    value += digit * std::pow(16.0, double(text.size() - i - 1));
  }
  return value;
}

int ParseColourText(std::string_view text) {
  const double number = ParseHexNumber(text);
  if (!std::isfinite(number) || std::fabs(number) > 9e18) return 0;
  // The value may be negative because of the '#', and a negative double cannot be converted
  // straight to an unsigned type, so it goes through a signed one. The mask then keeps the low 24
  // bits: -16776961 becomes 255, which is pure red.
  const auto bits = static_cast<unsigned long long>(static_cast<long long>(number));
  return int(bits & 0xffffff);
}

std::string FormatColourText(int colour) {
  // Exactly room for '#', six digits and the closing zero; masking each part to a byte keeps it at
  // two digits, even for a negative colour.
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", (colour >> 16) & 0xff, (colour >> 8) & 0xff,
                colour & 0xff);
  return text;
}

std::string_view StandardPaperName(int paper) {
  static constexpr std::array<std::string_view, 16> kNames = {
      "A3",   "A4",         "A5",       "B4",   "B5 (JIS)", "四开", "十六开", "三十二开",
      "信纸", "法律专用纸", "行政用纸", "声明", "小报",     "笔记", "帐本",   "对开纸"};
  return paper >= 1 && paper <= 16 ? kNames[paper - 1] : std::string_view();
}

}  // namespace vz
