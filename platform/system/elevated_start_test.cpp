// Starting a program with administrator rights, against a stand-in pkexec.
#include "platform/system/elevated_start.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace vz {
namespace {

namespace fs = std::filesystem;

// Gives a test a scratch folder that is made before it runs and deleted with its contents
// afterwards; the process id in the name keeps test processes running side by side apart.
class ElevatedStartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("vz_elevated_" + std::to_string(::getpid()));
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }
  fs::path folder_;
};

// RunElevated with a stand-in pkexec on PATH that runs the program it is given, as pkexec does once
// the operator has authenticated.
TEST_F(ElevatedStartTest, AnswersAbove32OnlyForAStartedProgram) {
  const fs::path bin = folder_ / "bin";
  fs::create_directories(bin);
  // The temporary stream closes at the end of the statement, so the script is complete on disk
  // before it is executed.
  std::ofstream(bin / "pkexec") << "#!/bin/sh\nexec \"$@\"\n";
  const fs::path marker = folder_ / "started.txt";
  std::ofstream(folder_ / "setup.sh") << "#!/bin/sh\necho started > '" << marker.string() << "'\n";
  fs::permissions(bin / "pkexec", fs::perms::owner_all);
  fs::permissions(folder_ / "setup.sh", fs::perms::owner_all);
  std::ofstream(folder_ / "plain.txt") << "not a program";
  // Copied into a string because a later setenv may invalidate the pointer that getenv returned.
  const std::string saved_path = std::getenv("PATH") ? std::getenv("PATH") : "";

  ::setenv("PATH", "/nonexistent", 1);
  std::string why;
  EXPECT_LE(RunElevated(folder_ / "setup.sh", &why), 32) << "no pkexec";
  EXPECT_NE(why.find("pkexec"), std::string::npos);
  ::setenv("PATH", bin.c_str(), 1);
  EXPECT_LE(RunElevated(folder_ / "none.sh", &why), 32);
  EXPECT_LE(RunElevated("setup.sh", &why), 32) << "a relative path is refused";
  // The file has no execute permission, so it is refused before pkexec is looked for.
  EXPECT_LE(RunElevated(folder_ / "plain.txt", &why), 32);
  EXPECT_GT(RunElevated(folder_ / "setup.sh", &why), 32);
  // The refusals above filled this string; a successful start clears it.
  EXPECT_EQ(why, "");
  ::setenv("PATH", saved_path.c_str(), 1);
  // RunElevated does not wait for the program, so the marker is polled for up to 500 times 10 ms,
  // about 5 seconds.
  for (int i = 0; i < 500 && !fs::exists(marker); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(fs::exists(marker)) << "the program ran";
}

}  // namespace
}  // namespace vz
