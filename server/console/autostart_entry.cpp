#include "server/console/autostart_entry.h"

#include <cstdlib>
#include <fstream>

namespace vz {
namespace fs = std::filesystem;

namespace {

// One argument of an Exec line: quoted when it holds a reserved character, with `"`, `` ` ``, `$` and
// `\` escaped inside the quotes; "%" is doubled, since field codes start with it.
std::string ExecArgument(const std::string& argument) {
  bool quote = argument.empty();
  for (char c : argument) {
    if (std::string_view(" \t\n\"'\\><~|&;$*?#()`").find(c) != std::string_view::npos) quote = true;
  }
  std::string text;
  if (quote) text += '"';
  for (char c : argument) {
    if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) text += '\\';
    text += c;
    if (c == '%') text += '%';
  }
  if (quote) text += '"';
  return text;
}

// A value of a desktop entry: its own escapes apply before the Exec quoting is read.
std::string EntryValue(const std::string& value) {
  std::string text;
  for (char c : value) {
    if (c == '\\') text += '\\';
    text += c;
  }
  return text;
}

}  // namespace

fs::path AutostartEntryPath() {
  fs::path config;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/') {
    config = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    config = fs::path(home) / ".config";
  }
  return config / "autostart" / "repairFw.desktop";
}

bool AutostartEntryExists() {
  std::error_code ignored;
  return fs::is_regular_file(AutostartEntryPath(), ignored);
}

std::string AutostartEntryText(const fs::path& program, const fs::path& program_folder) {
  const std::string exec =
      ExecArgument(program.string()) + " --home " + ExecArgument(program_folder.string()) + " -autorun";
  return "[Desktop Entry]\nType=Application\nName=vidazuro-host\nComment=服务器管理配置\nExec=" +
         EntryValue(exec) + "\nTerminal=false\nX-GNOME-Autostart-enabled=true\n";
}

bool WriteAutostartEntry(const fs::path& program, const fs::path& program_folder) {
  const fs::path path = AutostartEntryPath();
  std::error_code failed;
  fs::create_directories(path.parent_path(), failed);
  if (failed) return false;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << AutostartEntryText(program, program_folder);
  return static_cast<bool>(out);
}

bool RemoveAutostartEntry() {
  std::error_code failed;
  fs::remove(AutostartEntryPath(), failed);
  return !failed;
}

}  // namespace vz
