// Without a display the desk says so and ends with a failure status, before it makes any window.
#include "client/shell/desk_start.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace vz {
namespace {

class SavedVariable {
 public:
  explicit SavedVariable(const char* name) : name_(name) {
    if (const char* value = std::getenv(name)) value_ = value;
    unsetenv(name);
  }
  ~SavedVariable() {
    if (value_) setenv(name_, value_->c_str(), 1);
  }

 private:
  const char* name_;
  std::optional<std::string> value_;
};

TEST(DeskStart, WithoutADisplayTheDeskEndsWithAFailureStatus) {
  SavedVariable platform("QT_QPA_PLATFORM"), display("DISPLAY"), wayland("WAYLAND_DISPLAY");
  EXPECT_FALSE(DeskHasDisplay());
  char name[] = "vidazuro-desk";
  char* argv[] = {name, nullptr};
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(RunDesk(1, argv), 1);
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("no display"), std::string::npos);
}

TEST(DeskStart, ADisplayOrAnExplicitPlatformIsEnough) {
  SavedVariable platform("QT_QPA_PLATFORM"), display("DISPLAY"), wayland("WAYLAND_DISPLAY");
  setenv("DISPLAY", ":7", 1);
  EXPECT_TRUE(DeskHasDisplay());
  unsetenv("DISPLAY");
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  EXPECT_TRUE(DeskHasDisplay());
  unsetenv("QT_QPA_PLATFORM");
}

}  // namespace
}  // namespace vz
