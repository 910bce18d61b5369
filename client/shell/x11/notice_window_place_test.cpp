// The notice window on a real X server (Xvfb), owned by a main window as the desk opens it: out of sight
// while it has nothing to show, and on the screen, at its bottom right, once notices arrive.
#include <QGuiApplication>
#include <QScreen>

#include "client/data/push_notice.h"
#include "client/shell/notice_window.h"
#include "platform/ui/testing/window_test_fixture.h"
#include "platform/ui/testing/x11/x_display.h"
#include "platform/ui/window.h"

namespace vz {
namespace {

using testing_support::XDisplay;

class NoticeWindowPlaceTest : public ui::WindowTest {
 protected:
  static void SetUpTestSuite() { display_ = new XDisplay(); }
  static inline XDisplay* display_ = nullptr;
};

TEST_F(NoticeWindowPlaceTest, ItShowsOnlyWithNoticesAndThenInsideTheScreen) {
  ASSERT_EQ(display_->problem(), "");
  auto* main = new ui::Window;
  main->resize(600, 400);
  main->Show();
  NoticeTexts texts;
  auto* notices = new NoticeWindow(texts);
  notices->Show(main);
  ASSERT_TRUE(XDisplay::Present(*main));
  EXPECT_FALSE(notices->isVisible()) << "nothing to show";

  texts.AddPending("【提醒】明天上门");
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  ASSERT_TRUE(XDisplay::WaitUntil([&] {
    notices->OnSlideTimer();
    return notices->isVisible() && notices->y() == notices->RestTop();
  })) << "it never came to rest";
  // What the X server placed, not only what the widget asked for.
  ASSERT_TRUE(XDisplay::WaitUntil([&] { return screen.contains(notices->frameGeometry()); }))
      << "outside the screen: top " << notices->frameGeometry().top() << ", bottom "
      << notices->frameGeometry().bottom() << " of " << screen.height();
  EXPECT_EQ(notices->frameGeometry().right(), screen.right());

  notices->Dismiss();
  EXPECT_FALSE(notices->isVisible());
  main->Destroy();
}

}  // namespace
}  // namespace vz
