// The upgrade's notice for the published builds, and installing a package: the checksum of a
// downloaded package, a broken or escaping package, a package without an updater, the note file.
#include "client/admin/upgrade_package.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <fstream>
#include <sstream>

#include "common/ini_file.h"
#include "platform/system/file_downloader.h"

namespace vz {
namespace {

namespace fs = std::filesystem;

// The program's own build is 20.0505, so the first case is equal and the second is 0.0001 above
// it. In the raw string, `\\n` is a JSON escape for a backslash and an n; those two characters are
// what the notice turns into a line break tag.
TEST(UpgradeNoticeTest, TheNoticeFollowsThePublishedBuild) {
  const struct {
    std::string config;
    std::string hypertext;
    bool newer;
  } cases[] = {
      {R"({"zido_ve_dovaz":{"Build":"20.0505","ver":"2.30"}})", "</br><h5>当前已是最新版本！</h5>", false},
      {R"({"zido_ve_dovaz":{"Build":"20.0506","ver":"2.31","Explain":"修正打印\\n新增短信"}})",
       "</br><H1>系统有新版本</H1></br></br><H2>2.31(20.0506)</H2></br></br></br><h5>修正打印</br>新增短信</h5>", true},
      {R"({"zido_ve_dovaz":{"ver":"2.31"}})", "</br><h5>未获最新版本号！</h5>", false},
      {"", "</br><h5>未获取到升级文件！</h5>", false},
      {"<html>not json</html>", "</br><h5>未获取到升级文件！</h5>", false},
  };
  for (const auto& c : cases) {
    const UpgradeNotice notice = UpgradeNoticeOf(c.config);
    EXPECT_EQ(notice.hypertext, c.hypertext) << c.config;
    EXPECT_EQ(notice.newer, c.newer) << c.config;
  }
  // The published checksum comes back in lower case, whatever case the configuration uses.
  EXPECT_EQ(PublishedPackageChecksum(R"({"zido_ve_dovaz":{"Build":"20.0506","sha256":"ABC"}})"), "abc");
  EXPECT_EQ(PublishedPackageChecksum(""), "");
}

// Gives each test its own program folder and a launcher that records the path it is given and
// starts nothing.
class UpgradePackageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps parallel test processes apart; tests within one process reuse the name,
    // so leftovers are removed first.
    folder_ = fs::temp_directory_path() / ("vz_upgrade_" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_ / "temp");
  }
  void TearDown() override { fs::remove_all(folder_); }
  // libzip does not copy the bodies and reads them in zip_close, so `entries` must outlive that
  // call. With no entries, closing leaves no file behind.
  fs::path Package(const std::vector<std::pair<std::string, std::string>>& entries) {
    const fs::path file = folder_ / "temp" / "update.nnp";
    int error = 0;
    zip_t* zip = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    for (const auto& [name, body] : entries)
      zip_file_add(zip, name.c_str(), zip_source_buffer(zip, body.data(), body.size(), 0), ZIP_FL_ENC_UTF_8);
    zip_close(zip);
    return file;
  }
  std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
  // The default arguments stand for a package without a checksum and a successful start, since 42
  // is above the limit of 32.
  UpgradeOutcome Install(const fs::path& package, const std::string& sha256 = {}, int answer = 42) {
    // The fixed date makes the name of the unpack folder predictable.
    return InstallUpgradePackage(folder_, package, sha256, DateTime{2026, 3, 5, 9, 0, 0},
                                 [&, answer](const fs::path& program) {
                                   started_.push_back(program);
                                   return answer;
                                 });
  }
  fs::path folder_;
  std::vector<fs::path> started_;
};

TEST_F(UpgradePackageTest, APackageIsUnpackedItsUpdaterPutInPlaceTheNoteWrittenAndTheUpdaterStarted) {
  // The checksum is taken before Install, which deletes the package.
  const fs::path package = Package({{"update.exe", "new updater"}, {"bin/vidazuro-desk", "new desk"}});
  EXPECT_EQ(Install(package, FileSha256(package)), UpgradeOutcome::kStarted);
  EXPECT_EQ(started_, std::vector<fs::path>{folder_ / "update.exe"});
  EXPECT_EQ(Read(folder_ / "update.exe"), "new updater");
  // Month and day carry no leading zero in the folder name.
  EXPECT_EQ(Read(folder_ / "temp" / "#updata2026年3月5日" / "bin" / "vidazuro-desk"), "new desk");
  EXPECT_FALSE(fs::exists(package));
  const IniFile note((folder_ / "updatemsg.ini").string());
  EXPECT_EQ(note.Read("升级", "sybz"), "1");
  EXPECT_EQ(note.Read("升级", "sybb"), "2.30");
  EXPECT_EQ(note.Read("升级", "sybuild"), "20.0505");
  EXPECT_EQ(note.Read("升级", "syupdate"), "2020-05-18");
}

TEST_F(UpgradePackageTest, APackageWithoutAnUpdaterStartsTheOneInPlaceAndAFailedStartIsSaid) {
  std::ofstream(folder_ / "update.exe") << "old updater";
  EXPECT_EQ(Install(Package({{"readme.txt", "notes"}})), UpgradeOutcome::kStarted) << "a chosen package is not checked";
  EXPECT_EQ(Read(folder_ / "update.exe"), "old updater");
  EXPECT_EQ(IniFile((folder_ / "updatemsg.ini").string()).Read("升级", "sybuild"), "20.0505");
  // The package is built again because the first install deleted it; 5 is not above 32, so the
  // start counts as failed.
  EXPECT_EQ(Install(Package({{"readme.txt", "notes"}}), {}, 5), UpgradeOutcome::kStartFailed);
}

// Each case must stop before the updater is copied, so one old updater, placed once, serves for
// the whole loop.
TEST_F(UpgradePackageTest, AWrongChecksumABrokenOrEscapingPackageIsDeletedAndNothingStarts) {
  std::ofstream(folder_ / "update.exe") << "old updater";
  const struct {
    std::vector<std::pair<std::string, std::string>> entries;
    bool broken;
    const char* why;
  } cases[] = {
      {{{"update.exe", "tampered"}}, false, "checksum mismatch"},
      {{}, true, "not a zip"},
      {{{"update.exe", "x"}, {"../escaped", "x"}}, false, "entry outside"},
      {{{"/tmp/escaped", "x"}}, false, "absolute entry"},
  };
  for (const auto& c : cases) {
    fs::path package = Package(c.entries);
    // Creates or overwrites the package with plain text; the temporary stream closes at the end of
    // the statement, before Install reads the file.
    if (c.broken) std::ofstream(package) << "not a zip";
    // Only the mismatch case passes a checksum. The others pass none, so it is the unpacking that
    // has to reject them.
    const std::string sha256 = std::string(c.why) == "checksum mismatch" ? std::string(64, '0') : std::string();
    EXPECT_EQ(Install(package, sha256), UpgradeOutcome::kBadFile) << c.why;
    EXPECT_FALSE(fs::exists(package)) << c.why;
  }
  EXPECT_TRUE(started_.empty());
  // The third case lists a valid updater before the escaping entry, yet the old one must remain.
  EXPECT_EQ(Read(folder_ / "update.exe"), "old updater");
  EXPECT_FALSE(fs::exists(folder_ / "updatemsg.ini"));
  // From the dated folder under temp, "../escaped" would land in temp itself.
  EXPECT_FALSE(fs::exists(folder_ / "temp" / "escaped"));
}

}  // namespace
}  // namespace vz
