// The attendance settings on a real X server (Xvfb), typed into through XTEST as an operator's keyboard
// types: the shift times take digits in place and let Tab move on from a fully typed time, and the
// deduction tab's minute boxes take keys as any box does.
#include <QLineEdit>
#include <QPointer>
#include <QTabBar>

#include "client/shell/testing/date_box_typing.h"
#include "client/shell/testing/desk_display.h"
#include "client/staff/attendance_settings_window.h"

namespace vz {
namespace {

using testing_support::TypeDateAndLeave;
using testing_support::XDisplay;

class AttendanceSettingsKeysTest : public testing_support::DeskDisplayTest {
 protected:
  void TearDown() override {
    if (window_ && !window_->IsFinished()) window_->Destroy();
    DeskDisplayTest::TearDown();
  }

  QPointer<AttendanceSettingsWindow> window_;
};

TEST_F(AttendanceSettingsKeysTest, ShiftTimesTakeDigitsInPlaceAndLetTabMoveOn) {
  window_ = new AttendanceSettingsWindow();
  window_->Show();
  ASSERT_TRUE(XDisplay::Present(*window_)) << "the settings never became active on the display";
  auto* from = window_->Find<QLineEdit>(QStringLiteral("时编辑框1"));
  auto* to = window_->Find<QLineEdit>(QStringLiteral("时间编辑框1"));
  TypeDateAndLeave(*display_, *from, "0930", "09:30");
  TypeDateAndLeave(*display_, *to, "1745", "17:45");

  // On the deduction tab the boxes hold minutes: typing at the end adds to them.
  window_->Find<QTabBar>(QStringLiteral("高级选择夹1"))->setCurrentIndex(1);
  ASSERT_EQ(from->text(), QStringLiteral("0"));
  display_->Click(from, QPoint(from->width() - 4, from->height() / 2));
  display_->Type("15");
  EXPECT_EQ(from->text(), QStringLiteral("015"));
  display_->Type("\t");
  EXPECT_FALSE(from->hasFocus());
}

}  // namespace
}  // namespace vz
