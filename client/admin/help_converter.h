// Fills the help database from the help's source: every row of the source's table `nodes` is copied,
// page archive included, into the table `nodes` of a SQLite file in one transaction, replacing all
// rows there. The source is read through HelpSource; the Access (.xbook) source goes through libmdb.
#pragma once

#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vz {

inline constexpr std::size_t kHelpColumnCount = 30;

// The target's column names in copy order; the source names are the same but the first ("ID").
extern const std::array<std::string_view, kHelpColumnCount> kHelpTargetColumns;
extern const std::array<std::string_view, kHelpColumnCount> kHelpSourceColumns;

// One source row: the values of the first 29 columns as text, and the page archive's bytes.
struct HelpSourceRow {
  std::array<std::string, kHelpColumnCount - 1> texts;
  std::string article;
};

class HelpSource {
 public:
  virtual ~HelpSource() = default;
  // The rows of the table `nodes`; nullopt when it cannot be read.
  virtual std::optional<std::vector<HelpSourceRow>> Rows() = 0;
};

// The Access file's reader; nullptr when the file cannot be opened as an Access database.
std::unique_ptr<HelpSource> OpenAccessHelpSource(const std::filesystem::path& file);

enum class HelpConvertOutcome {
  kDone,             // "完"
  kTargetNotOpened,  // "sqlite数据库连接失败"
  kSourceUnread,     // the source's table could not be read: nothing changed
  kTargetUnusable,   // no table `nodes` in the target: nothing changed, nothing said
  kInsertFailed,     // the SQLite error text in `error`; rolled back
};

struct HelpConvertResult {
  HelpConvertOutcome outcome = HelpConvertOutcome::kDone;
  std::string error;
};

// Copies the source's rows over the target's (an existing SQLite file that holds a table `nodes`).
// Values are bound as parameters, so a quote arrives as typed; any failure rolls everything back.
HelpConvertResult ConvertHelp(HelpSource& source, const std::filesystem::path& target);

}  // namespace vz
