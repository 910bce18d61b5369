// The document tab strip on the offscreen platform: tab widths, the hover and close zones, activation,
// closing (and a window that refuses to close), and a window opened twice.
#include "client/shell/tab_bar.h"

#include "platform/ui/canvas.h"
#include "platform/ui/testing/window_test_fixture.h"

namespace vz {
namespace {

// A tab window whose refuse_close makes it turn down Close, for the tests of a refused close.
class TabWindow : public ui::Window {
 public:
  explicit TabWindow(const QString& title) { setWindowTitle(title); }
  bool refuse_close = false;

 protected:
  bool OnCanClose() override { return !refuse_close; }
};

// Builds a main window with a strip 1000 pixels wide and 28 high, which the pixel values in the
// tests depend on. Each test has its own TabBar rather than the shared one, so no tabs carry over.
class TabBarTest : public ui::WindowTest {
 protected:
  void SetUp() override {
    main_ = new ui::Window();
    main_->resize(1000, 700);
    canvas_ = main_->Add<ui::Canvas>(QStringLiteral("画板选项卡"), QRect(0, 0, 1000, 28));
    content_ = main_->Add<QWidget>(QStringLiteral("高级选择夹导航"), QRect(0, 28, 1000, 600));
    main_->Show();
    bar_.Attach(canvas_, content_);
  }
  void TearDown() override {
    main_->Destroy();  // deletes itself, with its embedded windows
  }
  TabWindow* Open(const char* title) {
    auto* window = new TabWindow(QString::fromUtf8(title));
    bar_.OpenWindow(window);
    return window;
  }
  // Clicks the close zone of tab index as the pointer does: a move there, then the button.
  int ClickClose(int index) {
    // 20 pixels before the right edge lies well inside the close zone. The move must come first,
    // because Click acts only on the tab HitTest found.
    const int x = index * bar_.TabWidth() - 20;
    bar_.HitTest(x, 10);
    return bar_.Click(x, 10);
  }

  ui::Window* main_ = nullptr;
  ui::Canvas* canvas_ = nullptr;
  QWidget* content_ = nullptr;
  TabBar bar_;
};

TEST(TabWidthTest, EqualSharesOfTheStripUpTo188Pixels) {
  // Five tabs would get 200 pixels each and are held to 188; six get 1000 / 6 = 166 and twelve get
  // 83.
  const struct { int tabs, width; } cases[] = {{1, 188}, {5, 188}, {6, 166}, {12, 83}};
  for (const auto& c : cases) EXPECT_EQ(TabWidthFor(1000, c.tabs), c.width) << c.tabs << " tabs";
}

TEST_F(TabBarTest, NewTabsAreActiveAndFillTheContentArea) {
  TabWindow* a = Open("维修检测");
  TabWindow* b = Open("安装管理");
  EXPECT_EQ(bar_.TabCount(), 2);
  EXPECT_EQ(bar_.Active(), 2);
  EXPECT_EQ(bar_.Caption(1), QStringLiteral("维修检测"));
  EXPECT_EQ(b->parentWidget(), content_);
  EXPECT_EQ(b->geometry(), content_->rect());
  EXPECT_TRUE(b->isVisible());
  EXPECT_FALSE(a->isVisible()) << "only the active tab's window shows";
  bar_.OpenWindow(a);
  EXPECT_EQ(bar_.TabCount(), 2) << "a window opened again keeps its one tab";
  EXPECT_EQ(bar_.Active(), 1);
  EXPECT_TRUE(a->isVisible());
}

TEST_F(TabBarTest, HoverAndCloseZonesFollowTheTabEdges) {
  for (int i = 0; i < 6; ++i) Open("tab");
  ASSERT_EQ(bar_.TabWidth(), 166);
  const int h = bar_.TabHeight();
  // With six tabs of 166 pixels, tab 1 responds from x = 5 to 165 and its close zone from 127; x =
  // 166 falls between two tabs. The strip is 28 high, so y = 25 still hits and y = 26 does not. At
  // x = 998 the pointer is on the strip but past the last tab, which ends at 996.
  const struct {
    int x, y, hovered, close_zone;
  } cases[] = {
      {4, 10, -1, -1},           {5, 10, 1, -1},       {100, 2, -1, -1}, {100, 3, 1, -1},
      {100, h - 3, 1, -1},       {100, h - 2, -1, -1}, {126, 10, 1, -1}, {127, 10, 1, 1},
      {165, 10, 1, 1},           {166, 10, -1, -1},    {167, 10, 2, -1}, {2 * 166 - 1, 10, 2, 2},
      {6 * 166 + 2, 10, -1, -1},
  };
  for (const auto& c : cases) {
    bar_.HitTest(c.x, c.y);
    EXPECT_EQ(bar_.Hovered(), c.hovered) << c.x << "," << c.y;
    EXPECT_EQ(bar_.CloseZoneTab(), c.close_zone) << c.x << "," << c.y;
  }
  bar_.Leave();
  EXPECT_EQ(bar_.Hovered(), -1);
}

TEST_F(TabBarTest, AClickActivatesAndTheCloseZoneClosesToTheLeftNeighbour) {
  Open("A");
  Open("B");
  TabWindow* c = Open("C");
  bar_.HitTest(20, 10);
  EXPECT_EQ(bar_.Click(20, 10), 1);
  // Three tabs are 188 wide, so this is x = 504, left of tab 3's close zone, which starts at 525.
  bar_.HitTest(3 * bar_.TabWidth() - 60, 10);
  EXPECT_EQ(bar_.Click(3 * bar_.TabWidth() - 60, 10), 3) << "outside the close zone the tab is activated";
  // Closing may delete the window, so the check below accepts either a null guarded pointer or a
  // finished window.
  QPointer<TabWindow> closed(c);
  EXPECT_EQ(ClickClose(3), 2) << "closing the active last tab activates its neighbour B";
  EXPECT_TRUE(!closed || closed->IsFinished());
  EXPECT_EQ(bar_.TabCount(), 2);
  EXPECT_EQ(ClickClose(2), 1);
  EXPECT_EQ(bar_.Caption(1), QStringLiteral("A"));
  EXPECT_EQ(ClickClose(1), 0);
  EXPECT_EQ(bar_.TabCount(), 0);
  // The last close cleared the hovered tab, so this click has nothing to act on and returns the
  // active index, 0.
  EXPECT_EQ(bar_.Click(20, 10), 0) << "a click where a tab was only repaints";
}

TEST_F(TabBarTest, ClosingAnotherTabKeepsTheActiveOne) {
  TabWindow* a = Open("A");
  Open("B");
  Open("C");
  bar_.SetActiveTab(2);
  // Dropping tab 1 moves B from place 2 to 1, and the active index has to follow it.
  bar_.CloseWindowTab(a);
  EXPECT_EQ(bar_.Active(), 1);
  EXPECT_EQ(bar_.Caption(bar_.Active()), QStringLiteral("B"));
}

TEST_F(TabBarTest, AWindowThatRefusesToCloseKeepsItsTabAndStaysActive) {
  Open("A");
  TabWindow* b = Open("B");
  b->refuse_close = true;
  // The click activates tab 2 before it tries to close it, so the refusal leaves 2 as the active
  // index.
  EXPECT_EQ(ClickClose(2), 2);
  EXPECT_EQ(bar_.TabCount(), 2);
  EXPECT_TRUE(b->isVisible());
  b->refuse_close = false;
  bar_.RemoveTab(2);
  EXPECT_EQ(bar_.TabCount(), 1);
  EXPECT_EQ(bar_.Active(), 1);
}

TEST_F(TabBarTest, ATabWhoseWindowEndedOnItsOwnIsDroppedByItsCloseZone) {
  Open("A");
  TabWindow* b = Open("B");
  b->Destroy();
  // Carries out pending deferred deletions at once, so the tab's guarded pointer is null and the
  // click below takes the path for a tab without a window.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // The strip is not told that a window has ended; its tab stays until it is closed.
  EXPECT_EQ(bar_.TabCount(), 2);
  EXPECT_EQ(ClickClose(2), 1);
  EXPECT_EQ(bar_.TabCount(), 1);
}

}  // namespace
}  // namespace vz
