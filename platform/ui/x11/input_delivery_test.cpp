// The display helper delivers every input to the window it is meant for, on a real X server (Xvfb),
// in the states a busy machine without a window manager leaves behind: no window holding the keyboard
// (a window that held it closed, and nothing handed it on), and another window of the program lying
// over the point of a click.
#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <cstdlib>

#include "platform/ui/testing/window_test_fixture.h"
#include "platform/ui/testing/x11/x_display.h"

// After Qt: Xlib's macros clash with Qt's headers.
#include <X11/Xlib.h>

namespace vz::ui {
namespace {

using testing_support::XDisplay;

// A box that counts the double-clicks it takes.
class DoubleClickBox : public QWidget {
 public:
  int double_clicks = 0;

 protected:
  void mouseDoubleClickEvent(QMouseEvent* event) override {
    ++double_clicks;
    event->accept();
  }
};

class InputDeliveryTest : public WindowTest {
 protected:
  static void SetUpTestSuite() { display_ = new XDisplay(); }

  void SetUp() override {
    ASSERT_EQ(display_->problem(), "");
    window_ = new QWidget;
    window_->resize(300, 200);
    auto* layout = new QVBoxLayout(window_);
    edit_ = new QLineEdit(window_);
    box_ = new DoubleClickBox;
    box_->setMinimumHeight(100);
    layout->addWidget(edit_);
    layout->addWidget(box_);
    ASSERT_TRUE(XDisplay::Present(*window_)) << "the window never became active on the display";
    edit_->setFocus();
  }

  void TearDown() override { delete window_; }

  // Another client takes the keyboard from every window: the program's windows no longer hold it.
  static void TakeTheKeyboardAway() {
    Display* other = XOpenDisplay(std::getenv("DISPLAY"));
    ASSERT_NE(other, nullptr);
    XSetInputFocus(other, None, RevertToNone, CurrentTime);
    XSync(other, False);
    XCloseDisplay(other);
    ASSERT_TRUE(XDisplay::WaitUntil([] { return QApplication::activeWindow() == nullptr; }))
        << "the program still shows an active window";
  }

  static inline XDisplay* display_ = nullptr;
  QWidget* window_ = nullptr;
  QLineEdit* edit_ = nullptr;
  DoubleClickBox* box_ = nullptr;
};

TEST_F(InputDeliveryTest, KeysReachTheWindowThatLastHeldTheKeyboardAfterNoWindowHoldsIt) {
  TakeTheKeyboardAway();
  display_->Type("ab");
  EXPECT_EQ(edit_->text(), QStringLiteral("ab"));
  EXPECT_EQ(QApplication::activeWindow(), window_);
  EXPECT_EQ(display_->ServerFocus(), window_->winId());
}

TEST_F(InputDeliveryTest, ADoubleClickReachesItsWindowWhenAnotherWindowLiesOverThePoint) {
  // A second window of the program over the first, as an editor opened at the same place.
  QWidget cover;
  cover.resize(300, 200);
  ASSERT_TRUE(XDisplay::Present(cover));
  TakeTheKeyboardAway();
  display_->DoubleClick(box_, box_->rect().center());
  EXPECT_EQ(box_->double_clicks, 1);
  EXPECT_EQ(QApplication::activeWindow(), window_) << "the click gives its window the keyboard";
}

}  // namespace
}  // namespace vz::ui
