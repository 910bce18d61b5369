// The busy overlay over a window, opened once however often it is asked for, and the durations that
// closing it writes into the main window's status bar, newest first.
#include "client/shell/busy_indicator.h"

#include <QApplication>
#include <QLabel>

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "client/shell/main_window_slot.h"
#include "platform/ui/bars.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/testing/window_test_fixture.h"

namespace vz {
namespace {

using BusyIndicatorTest = ui::WindowTest;

TEST_F(BusyIndicatorTest, ShowsOverTheMainWindowOnceAndWritesEachDurationFirst) {
  auto* main = new ui::Window;
  main->setGeometry(100, 100, 600, 400);
  auto* status = main->Add<ui::StatusBar>(QStringLiteral("状态条1"));
  status->SetPanels({100, 100, 100, -1});
  // Stands for an entry already in the panel, so one closing must leave two comma-separated parts,
  // such as "0.03,旧".
  status->SetPanelText(3, QStringLiteral("旧"));
  main->Show();
  // Set before the overlay opens: ShowBusyIndicator() without an owner takes its window from this
  // slot, and the duration goes to this window's status bar.
  SetCurrentMainWindow(main);

  ShowBusyIndicator();
  QWidget* busy = BusyIndicatorWindow();
  ASSERT_NE(busy, nullptr);
  EXPECT_TRUE(busy->isVisible());
  EXPECT_EQ(ui::TextOf(busy, QStringLiteral("标签1")), QStringLiteral("正努力加载中..."));
  EXPECT_EQ(busy->width(), main->frameGeometry().width() - 10);
  EXPECT_EQ(busy->height(), main->frameGeometry().height() - 10);
  // overrideCursor() is null while no override is set; the fallback turns a missing wait cursor
  // into a failed check, not a crash.
  EXPECT_EQ(QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : Qt::ArrowCursor,
            Qt::WaitCursor);

  ShowBusyIndicator(main);  // already open: nothing changes
  EXPECT_EQ(BusyIndicatorWindow(), busy);

  // sleep_for blocks for at least the time given, hence the lower bound of 0.03 seconds below.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  HideBusyIndicator();
  EXPECT_EQ(BusyIndicatorWindow(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  const QStringList first = status->PanelText(3).split(QLatin1Char(','));
  ASSERT_EQ(first.size(), 2);
  EXPECT_GE(first[0].toDouble(), 0.03);
  EXPECT_EQ(first[1], QStringLiteral("旧"));

  HideBusyIndicator();  // without an open overlay it still writes the time since the last opening
  const QStringList second = status->PanelText(3).split(QLatin1Char(','));
  ASSERT_EQ(second.size(), 3);
  // Closing keeps the opening time, so the second duration runs from the same start and cannot be
  // smaller than the first.
  EXPECT_GE(second[0].toDouble(), first[0].toDouble());
  EXPECT_EQ(second[1], first[0]);

  main->Destroy();
  EXPECT_EQ(CurrentMainWindow(), nullptr);
}

TEST_F(BusyIndicatorTest, WithoutAMainWindowItShowsOverItsOwnerAndWritesNothing) {
  SetCurrentMainWindow(nullptr);
  auto* owner = new ui::Window;
  owner->setGeometry(50, 50, 300, 200);
  owner->Show();
  ShowBusyIndicator(owner);
  ASSERT_NE(BusyIndicatorWindow(), nullptr);
  EXPECT_EQ(BusyIndicatorWindow()->x(), owner->frameGeometry().left() + 6);
  EXPECT_EQ(BusyIndicatorWindow()->y(), owner->frameGeometry().top() + 3);
  HideBusyIndicator();
  EXPECT_EQ(BusyIndicatorWindow(), nullptr);
  owner->Destroy();
}

// Answers every box and notes whether the overlay was still open when the box came.
class OverlayAtBox : public ui::DialogHost {
 public:
  // SetDialogHost returns the host it replaces; the destructor puts that one back, so nested hosts
  // must end in reverse order.
  OverlayAtBox() : previous_(ui::SetDialogHost(this)) {}
  ~OverlayAtBox() override { ui::SetDialogHost(previous_); }
  ui::DialogAnswer Ask(const ui::DialogRequest& request) override {
    // Noted while the box is being asked: a look after the box returns could not tell whether the
    // overlay closed before it or only afterwards.
    overlay_open.push_back(BusyIndicatorWindow() != nullptr);
    // Ends the window of the ShowModal case, which nothing else in the test closes.
    if (request.window) request.window->Destroy();
    return {};
  }
  std::vector<bool> overlay_open;

 private:
  ui::DialogHost* previous_;
};

TEST_F(BusyIndicatorTest, EveryBoxAndModalWindowShowsWithTheOverlayGone) {
  SetCurrentMainWindow(nullptr);
  auto* owner = new ui::Window;
  owner->Show();
  const std::function<void()> boxes[] = {
      [] { ui::MessageBox(QStringLiteral("【单位名称】不能为空")); },
      [] { (void)ui::InputBox(QStringLiteral("数量")); },
      [] { (new ui::Window)->ShowModal(); },
  };
  OverlayAtBox host;
  for (const auto& box : boxes) {
    ShowBusyIndicator(owner);
    ASSERT_NE(BusyIndicatorWindow(), nullptr);
    box();
    EXPECT_EQ(BusyIndicatorWindow(), nullptr);
  }
  // Comparing the whole vector also proves that each of the three cases reached the host exactly
  // once.
  EXPECT_EQ(host.overlay_open, std::vector<bool>(3, false));
  owner->Destroy();
}

}  // namespace
}  // namespace vz
