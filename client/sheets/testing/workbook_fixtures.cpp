/*
 * Turns in-memory sheets into real workbook files for tests, by two routes. The .xlsx route calls
 * libxlsxwriter in this process; the .xls route passes the sheets as JSON inside a Python program
 * that a child process runs. Both skip empty texts and write the blank rows as bold empty cells in
 * column A, so either format holds the same cells. Failure comes back as a non-empty text, which
 * callers compare with "".
 */
#include "client/sheets/testing/workbook_fixtures.h"

#include <xlsxwriter.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include "common/json_object.h"

namespace vz::testing {

namespace {

// The items must already be JSON and not empty: the comma depends on the text having grown past
// "[", so {"1", "2"} gives [1,2].
std::string JsonArray(const std::vector<std::string>& items) {
  std::string json = "[";
  for (const std::string& item : items) json += (json.size() > 1 ? "," : "") + item;
  return json + "]";
}

std::string SheetsJson(const std::vector<FixtureSheet>& sheets) {
  std::vector<std::string> list;
  for (const FixtureSheet& sheet : sheets) {
    std::vector<std::string> rows;
    for (const std::vector<std::string>& row : sheet.rows) {
      std::vector<std::string> cells;
      for (const std::string& cell : row) cells.push_back(JsonQuote(cell));
      rows.push_back(JsonArray(cells));
    }
    std::vector<std::string> blanks;
    for (const int row : sheet.blank_rows) blanks.push_back(std::to_string(row));
    list.push_back("{\"name\":" + JsonQuote(sheet.name) + ",\"rows\":" + JsonArray(rows) +
                   ",\"blank\":" + JsonArray(blanks) + "}");
  }
  return JsonArray(list);
}

}  // namespace

std::string WriteXlsxFixture(const std::string& path, const std::vector<FixtureSheet>& sheets, int active,
                             bool inline_strings) {
  lxw_workbook_options options = {};
  // In constant-memory mode libxlsxwriter keeps no shared string table and writes each text into
  // its cell.
  options.constant_memory = inline_strings ? LXW_TRUE : LXW_FALSE;
  lxw_workbook* book = workbook_new_opt(path.c_str(), &options);
  if (!book) return "cannot create " + path;
  // The blank cells need a format, since libxlsxwriter ignores a blank written without one.
  lxw_format* marked = workbook_add_format(book);
  format_set_bold(marked);
  for (std::size_t s = 0; s < sheets.size(); ++s) {
    lxw_worksheet* sheet = workbook_add_worksheet(book, sheets[s].name.c_str());
    const std::vector<std::vector<std::string>>& rows = sheets[s].rows;
    // Starts at -1 for a sheet without rows, so the loop below does not run; a blank row may lie
    // below the texts and extends it. Five rows and a blank at 7 give 7.
    int last = static_cast<int>(rows.size()) - 1;
    for (const int blank : sheets[s].blank_rows) last = std::max(last, blank);
    // Row by row, as the constant-memory mode requires.
    for (int r = 0; r <= last; ++r) {
      for (std::size_t c = 0; r < static_cast<int>(rows.size()) && c < rows[r].size(); ++c) {
        if (rows[r][c].empty()) continue;
        worksheet_write_string(sheet, static_cast<lxw_row_t>(r), static_cast<lxw_col_t>(c),
                               rows[r][c].c_str(), nullptr);
      }
      for (const int blank : sheets[s].blank_rows) {
        if (blank == r) worksheet_write_blank(sheet, static_cast<lxw_row_t>(r), 0, marked);
      }
    }
    if (static_cast<int>(s) == active) worksheet_activate(sheet);
  }
  // Closing writes the file and frees the book with its sheets and formats, so none of them may be
  // used after it.
  const lxw_error error = workbook_close(book);
  return error == LXW_NO_ERROR ? "" : lxw_strerror(error);
}

std::string RunXlwtScript(const std::string& path, const std::string& body) {
  const std::string program = "import json, sys, xlwt\npath = " + JsonQuote(path) + "\n" + body;
  int out[2];
  if (::pipe(out) != 0) return "no pipe";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Both output streams go into the pipe, so a Python traceback ends up in the returned text.
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, out[1], 2);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  std::string interpreter = "/usr/bin/python3";
  std::string flag = "-c";
  char* argv[] = {interpreter.data(), flag.data(), const_cast<char*>(program.c_str()), nullptr};
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  std::string output;
  char buffer[4096];
  // Reading to the end before waitpid keeps a child with much output from blocking on a full pipe.
  // The end is seen only because the parent has closed its own write end.
  for (ssize_t got; spawned == 0 && (got = ::read(out[0], buffer, sizeof buffer)) > 0;) {
    output.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(out[0]);
  if (spawned != 0) return "/usr/bin/python3 does not start";
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return "python3 with xlwt failed (tools/install-deps.sh installs python3-xlwt): " + output;
  }
  return "";
}

std::string WriteXlsFixture(const std::string& path, const std::vector<FixtureSheet>& sheets, int active) {
  // The JSON is quoted a second time to become a Python string literal, which json.loads then
  // parses.
  return RunXlwtScript(path, "sheets = json.loads(" + JsonQuote(SheetsJson(sheets)) + ")\n" + R"(
book = xlwt.Workbook(encoding='utf-8')
marked = xlwt.easyxf('font: bold on')
for s in sheets:
    sheet = book.add_sheet(s['name'])
    for r, row in enumerate(s['rows']):
        for c, text in enumerate(row):
            if text:
                sheet.write(r, c, text)
    for r in s['blank']:
        sheet.write(r, 0, '', marked)
book.active_sheet = )" + std::to_string(active) +
                                 R"(
book.save(path)
)");
}

}  // namespace vz::testing
