// The print template text: a printed form kept as XML (declared "GBK", held as UTF-8 inside the
// program) with its page setup text, read onto and written from a PrintSheet, and the small readers
// of its style values, colours and page setup keys.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "client/reports/print_sheet.h"

namespace vz {

// The template text of a sheet. `page_setup`, `f4` and `prop` become the attributes of its table.
std::string WritePrintTemplate(const PrintSheet& sheet, std::string_view page_setup, std::string_view f4 = {},
                               std::string_view prop = {});

// What LoadPrintTemplate found besides the cells.
struct LoadedTemplate {
  bool loaded = false;  // false: the text has no root element, and the sheet was left as it was
  std::string page_setup;
  std::string f4;
  std::string prop;
};
// Puts a template text onto the sheet. The picture cells take their bytes from `pictures` in reading
// order (the template's own stored pictures); a picture cell without one stays empty.
LoadedTemplate LoadPrintTemplate(PrintSheet& sheet, std::string_view text,
                                 const std::vector<std::string>& pictures = {});

// Paper, orientation and margins of a page setup text on the sheet's print settings.
void ApplyPrintPageSetup(std::string_view page_setup, PrintSheet& sheet);

// The value of a key in a page setup text whose quotes are double quotes; "" when absent.
std::string ReadStyleValue(std::string_view text, std::string_view key);
// The value of a key in a style attribute ("COLOR" is not found inside "BACKGROUND-COLOR").
std::string ReadCellStyleValue(std::string_view style, std::string_view key);
// The leading number of a length such as "12.7mm" (0 for none).
double ParseLengthValue(std::string_view text);
double ParseHexNumber(std::string_view text);
// "#bbggrr" as a colour number with red in the lowest byte, and back.
int ParseColourText(std::string_view text);
std::string FormatColourText(int colour);

// The paper's name by its number in the paper list (1 "A3", 2 "A4", ... 16 "对开纸"); "" for others.
std::string_view StandardPaperName(int paper);

}  // namespace vz
