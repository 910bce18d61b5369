#include "common/ini_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <sstream>
#include <vector>

#include "common/text.h"

namespace vz {
namespace {

// Read-modify-write of a file must not interleave between the threads of the process.
std::mutex& WriteMutex() {
  static std::mutex mutex;
  return mutex;
}

std::string TrimBlanks(std::string_view text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && (text[begin] == ' ' || text[begin] == '\t')) ++begin;
  while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t')) --end;
  return std::string(text.substr(begin, end - begin));
}

// Names match without regard to ASCII case, as the profile functions match them.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// The file as UTF-8 text: UTF-8 when its bytes are valid UTF-8 (a byte order mark dropped), GBK
// otherwise. False when the file cannot be read.
bool ReadText(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  text = bytes.str();
  if (!in.good() && !in.eof()) return false;
  if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
  if (!IsValidUtf8(text)) text = GbkToUtf8(text);
  return true;
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

// "[name]" gives name; anything else is no section header.
bool SectionName(std::string_view line, std::string& name) {
  const std::string trimmed = TrimBlanks(line);
  if (trimmed.size() < 2 || trimmed.front() != '[') return false;
  const std::size_t close = trimmed.find(']');
  if (close == std::string::npos) return false;
  name = TrimBlanks(std::string_view(trimmed).substr(1, close - 1));
  return true;
}

// "key=value" gives key and value, both trimmed; comment lines are no keys.
bool KeyValue(std::string_view line, std::string& key, std::string& value) {
  const std::string trimmed = TrimBlanks(line);
  if (trimmed.empty() || trimmed.front() == ';') return false;
  const std::size_t equals = trimmed.find('=');
  if (equals == std::string::npos) return false;
  key = TrimBlanks(std::string_view(trimmed).substr(0, equals));
  value = TrimBlanks(std::string_view(trimmed).substr(equals + 1));
  return true;
}

// The first section of the name: its header line and the line where the next section begins;
// header == npos when the section is absent.
struct SectionSpan {
  std::size_t header = std::string::npos;
  std::size_t end = 0;
};

SectionSpan FindSection(const std::vector<std::string>& lines, std::string_view section) {
  SectionSpan span;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string name;
    if (!SectionName(lines[i], name)) continue;
    if (span.header != std::string::npos) {
      span.end = i;
      return span;
    }
    if (SameName(name, TrimBlanks(section))) span.header = i;
  }
  span.end = lines.size();
  return span;
}

bool HasLineBreak(std::string_view text) {
  return text.find_first_of("\r\n") != std::string_view::npos;
}

bool WriteAtomically(const std::string& path, const std::string& content, unsigned create_mode) {
  struct stat existing {};
  const bool exists = ::stat(path.c_str(), &existing) == 0;
  const mode_t mode = exists ? (existing.st_mode & 07777) : static_cast<mode_t>(create_mode);

  std::string temp = path + ".XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return false;
  bool ok = ::fchmod(fd, mode) == 0;
  std::size_t written = 0;
  while (ok && written < content.size()) {
    const ssize_t n = ::write(fd, content.data() + written, content.size() - written);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) written += static_cast<std::size_t>(n);
  }
  ok = ok && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  ok = ok && ::rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

}  // namespace

IniFile::IniFile(std::string path) : path_(std::move(path)) {}

std::string IniFile::Read(std::string_view section, std::string_view key, std::string_view fallback) const {
  std::string text;
  if (!ReadText(path_, text)) return std::string(fallback);
  const std::vector<std::string> lines = SplitLines(text);
  const SectionSpan span = FindSection(lines, section);
  if (span.header == std::string::npos) return std::string(fallback);
  for (std::size_t i = span.header + 1; i < span.end; ++i) {
    std::string name, value;
    if (!KeyValue(lines[i], name, value) || !SameName(name, key)) continue;
    // A value in matching quotes loses them, as the profile functions do.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
      value = value.substr(1, value.size() - 2);
    }
    return value;
  }
  return std::string(fallback);
}

std::vector<std::string> IniFile::Sections() const {
  std::vector<std::string> names;
  std::string text;
  if (!ReadText(path_, text)) return names;
  for (const std::string& line : SplitLines(text)) {
    std::string name;
    if (!SectionName(line, name)) continue;
    const auto same = [&](const std::string& seen) { return SameName(seen, name); };
    if (std::none_of(names.begin(), names.end(), same)) names.push_back(name);
  }
  return names;
}

// A section, key or value that the line format cannot hold (a line break, a "]" in a section, an
// "=" in a key) is refused rather than written: it would otherwise add lines or keys of its own.
bool IniFile::Write(std::string_view section, std::string_view key, std::string_view value) const {
  if (key.empty() || HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value) ||
      section.find(']') != std::string_view::npos || key.find('=') != std::string_view::npos ||
      TrimBlanks(key).empty() || TrimBlanks(key).front() == ';' || TrimBlanks(key).front() == '[') {
    return false;
  }
  std::lock_guard lock(WriteMutex());
  std::string text;
  const bool exists = ReadText(path_, text);
  if (!exists && ::access(path_.c_str(), F_OK) == 0) return false;  // present but unreadable
  const std::string newline = text.find("\r\n") != std::string::npos ? "\r\n" : "\n";
  std::vector<std::string> lines = SplitLines(text);
  const std::string entry = std::string(key) + "=" + std::string(value);

  const SectionSpan span = FindSection(lines, section);
  if (span.header == std::string::npos) {
    if (!lines.empty() && !TrimBlanks(lines.back()).empty()) lines.emplace_back();
    lines.push_back("[" + std::string(section) + "]");
    lines.push_back(entry);
  } else {
    bool replaced = false;
    std::size_t last_content = span.header;
    for (std::size_t i = span.header + 1; i < span.end && !replaced; ++i) {
      std::string name, old_value;
      if (!TrimBlanks(lines[i]).empty()) last_content = i;
      if (KeyValue(lines[i], name, old_value) && SameName(name, key)) {
        lines[i] = entry;
        replaced = true;
      }
    }
    if (!replaced) lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(last_content + 1), entry);
  }

  std::string content;
  for (const std::string& line : lines) content += line + newline;
  return WriteAtomically(path_, content, create_mode_);
}

}  // namespace vz
