// Without a display the desk says so and ends with a failure status, before it makes any window; its
// start makes Qt's own texts Chinese.
#include "client/shell/desk_start.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <memory>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/ui/testing/ui_testing.h"

namespace vz {
namespace {

// Takes a variable out of the environment for its own lifetime and puts the old value back at the
// end. A variable that was not set before is not touched by the destructor.
class SavedVariable {
 public:
  explicit SavedVariable(const char* name) : name_(name) {
    // The value is copied before unsetenv, which may invalidate the pointer getenv gave.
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
  // argv needs writable characters, so the name is an array and not a literal.
  char name[] = "vidazuro-desk";
  char* argv[] = {name, nullptr};
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(RunDesk(1, argv), 1);
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("no display"), std::string::npos);
}

TEST(DeskStart, QtsOwnCalendarButtonsAndEditMenusSpeakChinese) {
  ui::EnsureApplication();
  // LoadQtChinese changes the default locale of the whole process; it is kept here and put back at
  // the end for the tests that follow.
  const QLocale before;
  {
    // The translator is a child of this object and is deleted with it at the end of the block,
    // which also removes it from the application.
    QObject owner;
    ASSERT_TRUE(LoadQtChinese(&owner)) << "Qt's translations (qt6-translations-l10n) are missing";
    QCalendarWidget calendar;
    EXPECT_EQ(calendar.locale().monthName(12).toStdString(), "十二月");
    EXPECT_EQ(calendar.locale().dayName(1, QLocale::ShortFormat).toStdString(), "周一");
    QDialogButtonBox buttons(QDialogButtonBox::Open | QDialogButtonBox::Cancel);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text().toStdString(), "取消");
    EXPECT_EQ(buttons.button(QDialogButtonBox::Open)->text().toStdString(), "打开");
    QLineEdit edit;
    const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    ASSERT_FALSE(menu->actions().isEmpty());
    // The text may carry an accelerator mark and a shortcut, so it is searched for the English
    // word and not compared whole.
    EXPECT_FALSE(menu->actions().front()->text().contains(QLatin1String("Undo")))
        << menu->actions().front()->text().toStdString();
  }
  QLocale::setDefault(before);
}

TEST(DeskStart, ADisplayOrAnExplicitPlatformIsEnough) {
  SavedVariable platform("QT_QPA_PLATFORM"), display("DISPLAY"), wayland("WAYLAND_DISPLAY");
  // Only the environment is looked at, so no display needs to exist under this name.
  setenv("DISPLAY", ":7", 1);
  EXPECT_TRUE(DeskHasDisplay());
  unsetenv("DISPLAY");
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  EXPECT_TRUE(DeskHasDisplay());
  // Removed by hand, because SavedVariable restores only a value that was there before.
  unsetenv("QT_QPA_PLATFORM");
}

}  // namespace
}  // namespace vz
