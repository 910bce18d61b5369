// The balloons pop up where their callers point: a tip beside a control, the date-field chooser at
// its anchor's lower-left corner with its links.
#include "client/shell/balloon_tips.h"

#include "platform/ui/hypertext.h"
#include "platform/ui/testing/window_test_fixture.h"
#include "platform/ui/window.h"

namespace vz {
namespace {

using BalloonTipsTest = ui::WindowTest;

TEST_F(BalloonTipsTest, TipsAndTheDateFieldChooserStandBesideTheirAnchor) {
  auto* window = new ui::Window;
  window->setGeometry(100, 100, 400, 300);
  auto* anchor = window->Add<QWidget>(QStringLiteral("标签日期"), QRect(20, 40, 80, 24));
  auto* balloon = window->Add<ui::BalloonTip>(QStringLiteral("气球提示框1"));
  window->Show();

  ShowBalloonTipAt(anchor, *balloon, QStringLiteral("请输入单号"), 0);
  EXPECT_TRUE(balloon->isVisible());
  EXPECT_EQ(balloon->pos(), anchor->mapToGlobal(QPoint(10, 0)));
  EXPECT_EQ(balloon->Box()->Hypertext(), QStringLiteral("请输入单号"));

  ShowDateFieldChooser(*balloon, anchor, true);
  EXPECT_EQ(balloon->pos(), anchor->mapToGlobal(QPoint(0, anchor->height())));
  EXPECT_EQ(balloon->Box()->LinkCommands(),
            (QStringList{"RQ", "PGRQ", "WGRQ", "FJRQ", "GJRQ", "YYRQ", "QJRQ", "WXYGH", "SHRQ"}));
  ShowDateFieldChooser(*balloon, anchor, false);
  EXPECT_EQ(balloon->Box()->LinkCommands(), (QStringList{"RQ", "PGRQ", "WGRQ", "SHRQ"}));
  window->Destroy();
}

}  // namespace
}  // namespace vz
