// Workbooks that tests write and then read back: .xlsx through libxlsxwriter and .xls through
// python3-xlwt (a test-only Debian package; it runs under the system's /usr/bin/python3).
#pragma once

#include <string>
#include <vector>

namespace vz::testing {

struct FixtureSheet {
  std::string name;
  std::vector<std::vector<std::string>> rows;  // texts from A1 on; "" cells are not written
  // 0-based rows that get a formatted empty cell in column A: part of the sheet's used range, but
  // holding no text.
  std::vector<int> blank_rows;
};

// Writes the sheets as an .xlsx file that opens on sheet active; with inline_strings the texts are
// stored in their cells rather than in the workbook's shared string table. "" on success, else why not.
std::string WriteXlsxFixture(const std::string& path, const std::vector<FixtureSheet>& sheets, int active = 0,
                             bool inline_strings = false);
// The same as an .xls file (BIFF8).
std::string WriteXlsFixture(const std::string& path, const std::vector<FixtureSheet>& sheets, int active = 0);
// Runs a python3 program that has xlwt imported and the target file's name in `path`; "" on success,
// else its output.
std::string RunXlwtScript(const std::string& path, const std::string& body);

}  // namespace vz::testing
