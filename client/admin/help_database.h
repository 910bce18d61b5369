// The help database of the help viewer (a SQLite file whose table `nodes` holds one row per topic or
// folder, each page a ZIP archive of "article.htm" and its files), without any window: the search, the
// topic tree, a page's archive, unpacking a page, the date of the last download and its address.
#pragma once

#include <sqlite3.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/shell/date_texts.h"

namespace vz {

inline constexpr std::string_view kHelpFileName = "voreva.hdb";
inline constexpr int kHelpDownloadDays = 30;

// One item of the topic tree or of a search's answer, in display order.
struct HelpTopic {
  long long node_id = 0;
  std::string title;
  int level = 0;        // 0: top level
  bool is_page = false;  // `type` "1"
};

class HelpDatabase {
 public:
  HelpDatabase() = default;
  ~HelpDatabase() { Close(); }
  HelpDatabase(const HelpDatabase&) = delete;
  HelpDatabase& operator=(const HelpDatabase&) = delete;

  // Opens an existing file read-only; false when it is missing, not SQLite, or has no table `nodes`.
  [[nodiscard]] bool Open(const std::filesystem::path& file);
  void Close();
  bool IsOpen() const { return db_ != nullptr; }

  // The pages (`type` "1") whose title or text contains the words, taken literally (quotes, "%" and
  // "_" included).
  std::vector<HelpTopic> Search(std::string_view words) const;
  // Every shown row (`nodeid` > 0, `parentid` not -1) ordered by parent and position; a row under
  // `parentid` 0 is at the top, any other becomes the last child of the row it names, and a row whose
  // parent has not been placed (a hidden or missing parent) is left out with everything below it.
  std::vector<HelpTopic> Tree() const;
  // The page archive of a row; nullopt when there is no such row.
  std::optional<std::string> Article(long long node_id) const;

 private:
  sqlite3* db_ = nullptr;
};

// True when the file opens as a help database (SQLite with a table `nodes`).
bool IsHelpDatabase(const std::filesystem::path& file);

// Writes the page archive to "<help>/article.zip" and unpacks it into "<help>/article"; true when at
// least one entry was unpacked. Entries stay inside that folder: an entry with "..", an absolute path
// or a broken body fails the unpacking, as does an empty or unreadable archive.
bool UnpackHelpPage(const std::string& archive, const std::filesystem::path& help_folder);

// The sys.ini text of a download's date: "2026年3月5日9时7分2秒" (no leading zeros).
std::string HelpDateText(const DateTime& when);
// True when the recorded date is empty, unreadable, more than 30 days before now, or later than now: a
// date ahead of the clock was written by a clock that ran ahead, or this one was set back, and would
// otherwise keep the download from being due until the clock reached it.
bool HelpDownloadDue(std::string_view recorded, const DateTime& now);
// The address of the help file on the maker's site ("" without a site): the site, "/download/", the
// file name up to its first "." and ".rar".
std::string HelpDownloadUrl(std::string_view site, std::string_view help_file);
// The download's work file name: the help file's name up to its first "." and ".~sk".
std::string HelpWorkFileName(std::string_view help_file);

}  // namespace vz
