// A window's button whose handler saves through DataClient, double-clicked: the second click arrives
// while the first save waits for its reply and must not start a second save inside it. Keys typed
// while a key's own lookup waits are not lost, and never land in another window.
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "client/data/data_client.h"
#include "client/data/testing/stand_in_host.h"
#include "common/testing/temp_folder.h"
#include "platform/ui/testing/window_test_fixture.h"
#include "platform/ui/window.h"

namespace vz {
namespace {

using namespace std::chrono_literals;

class SaveWindow : public ui::Window {
 public:
  explicit SaveWindow(DataClient& client) {
    save_ = Add<QPushButton>(QStringLiteral("超级按钮_保存"), QRect(10, 10, 80, 24));
    connect(save_, &QPushButton::clicked, this, [this, &client] {
      ++saves_;
      std::string request = "sign=save";
      replies_.push_back(client.Request(request));
    });
  }

  QPushButton* save_;
  int saves_ = 0;
  std::vector<std::string> replies_;
};

// The mouse event of the second click, queued as the window system queues it.
void PostMouse(QWidget* widget, QEvent::Type type, Qt::MouseButtons buttons) {
  const QPointF middle = QRectF(widget->rect()).center();
  QCoreApplication::postEvent(widget, new QMouseEvent(type, middle, widget->mapToGlobal(middle),
                                                      Qt::LeftButton, buttons, Qt::NoModifier));
}

class InputDuringWaitTest : public ui::WindowTest {};

TEST_F(InputDuringWaitTest, ADoubleClickOnASaveButtonRunsOneSave) {
  testing_support::StandInHost host(
      [](const std::string&) { return std::vector<std::string>{R"({"code":200,"message":"","data":[]})"}; });
  ASSERT_NE(host.port(), 0);
  host.SetDelay(200ms);
  testing_support::TempFolder folder("shell_wait");
  std::ofstream(folder.File("sys_gsgl.ini")) << "[odbc]\nserver=127.0.0.1\n";
  DataClient client(folder.File("sys_gsgl.ini"), host.port());
  ASSERT_TRUE(client.Connect(""));
  auto* window = new SaveWindow(client);
  window->Show();

  PostMouse(window->save_, QEvent::MouseButtonPress, Qt::LeftButton);
  PostMouse(window->save_, QEvent::MouseButtonDblClick, Qt::LeftButton);
  PostMouse(window->save_, QEvent::MouseButtonRelease, Qt::NoButton);
  ui::ClickAt(window->save_, window->save_->rect().center());  // the first click: its save waits
  QCoreApplication::processEvents();

  EXPECT_EQ(window->saves_, 1);
  EXPECT_EQ(host.requests(), std::vector<std::string>{"sign=save&0xfe=1"});
  EXPECT_EQ(host.overlaps(), 0);
  // After the wait the button takes clicks again.
  ui::ClickAt(window->save_, window->save_->rect().center());
  EXPECT_EQ(window->saves_, 2);
  EXPECT_TRUE(window->Close());
}

// Two boxes whose keys each ask the host first, as a date box asks for its lock at every key.
class LookupWindow : public ui::Window {
 public:
  explicit LookupWindow(DataClient& client) {
    first_ = Add<QLineEdit>(QStringLiteral("first"), QRect(10, 10, 120, 24));
    second_ = Add<QLineEdit>(QStringLiteral("second"), QRect(10, 40, 120, 24));
    for (QLineEdit* box : {first_, second_}) {
      ui::OnEvent(box, QEvent::KeyPress, [&client](QEvent*) {
        std::string request = "sign=lock";
        client.Request(request);
        return false;
      });
    }
  }

  QLineEdit* first_;
  QLineEdit* second_;
};

// Keys sent to the widget with the focus, as the window system sends typed keys.
void TypeToFocus(const QString& keys) {
  for (const QChar c : keys) {
    const int key = c == '\t' ? int(Qt::Key_Tab) : c == '\n' ? int(Qt::Key_Return) : c.unicode();
    ui::PressKey(QApplication::focusWidget(), key, c == '\t' || c == '\n' ? QString() : QString(c));
  }
}

// A window of two such boxes on a stand-in host that answers each lookup after 100 ms, the first box
// with the keyboard.
class KeysDuringWaitTest : public ui::WindowTest {
 protected:
  void SetUp() override {
    ui::WindowTest::SetUp();
    host_ = std::make_unique<testing_support::StandInHost>([](const std::string&) {
      return std::vector<std::string>{R"({"code":200,"message":"","data":[]})"};
    });
    ASSERT_NE(host_->port(), 0);
    host_->SetDelay(100ms);
    std::ofstream(folder_.File("sys_gsgl.ini")) << "[odbc]\nserver=127.0.0.1\n";
    client_ = std::make_unique<DataClient>(folder_.File("sys_gsgl.ini"), host_->port());
    ASSERT_TRUE(client_->Connect(""));
    window_ = new LookupWindow(*client_);
    window_->Show();
    window_->activateWindow();
    for (int i = 0; i < 100 && QApplication::activeWindow() != window_; ++i) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    window_->first_->setFocus();
    ASSERT_TRUE(window_->first_->hasFocus());
  }
  void TearDown() override {
    if (window_) EXPECT_TRUE(window_->Close());
    ui::WindowTest::TearDown();
  }
  // Runs events until the second box shows `count` characters, or two seconds have passed.
  void RunUntilSecondBoxHolds(int count) {
    for (int i = 0; i < 100 && window_->second_->text().size() < count; ++i) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
  }

  testing_support::TempFolder folder_{"shell_wait_keys"};
  std::unique_ptr<testing_support::StandInHost> host_;
  std::unique_ptr<DataClient> client_;
  QPointer<LookupWindow> window_;
};

TEST_F(KeysDuringWaitTest, KeysTypedWhileAKeysLookupWaitsFollowItInOrderAndTabMovesTheRestOn) {
  // "1" waits for its lookup; the rest is typed meanwhile.
  QTimer::singleShot(20ms, [] { TypeToFocus(QStringLiteral("23\t45")); });
  TypeToFocus(QStringLiteral("1"));
  RunUntilSecondBoxHolds(2);

  EXPECT_EQ(window_->first_->text(), QStringLiteral("123"));
  EXPECT_EQ(window_->second_->text(), QStringLiteral("45"));
  EXPECT_EQ(host_->overlaps(), 0);
}

TEST_F(KeysDuringWaitTest, AKeyHeldDownDuringAWaitRepeatsIntoOnePress) {
  // While "1" waits: "2" pressed and held down (three repeats), released, then Tab and "3".
  QTimer::singleShot(20ms, [] {
    QWidget* box = QApplication::focusWidget();
    const auto send = [box](QEvent::Type type, bool repeat) {
      QKeyEvent key(type, Qt::Key_2, Qt::NoModifier, QStringLiteral("2"), repeat);
      QCoreApplication::sendEvent(box, &key);
    };
    send(QEvent::KeyPress, false);
    for (int i = 0; i < 3; ++i) {
      send(QEvent::KeyRelease, true);
      send(QEvent::KeyPress, true);
    }
    send(QEvent::KeyRelease, false);
    TypeToFocus(QStringLiteral("\t3"));
  });
  TypeToFocus(QStringLiteral("1"));
  RunUntilSecondBoxHolds(1);

  EXPECT_EQ(window_->first_->text(), QStringLiteral("12"));
  EXPECT_EQ(window_->second_->text(), QStringLiteral("3"));
}

TEST_F(KeysDuringWaitTest, KeysTypedForTheWindowAreNotReplayedIntoABoxThatOneOfThemOpens) {
  // Enter in the first box opens a box of its own that takes a text; Return there would accept it.
  QString typed_into_box;
  bool box_opened = false;
  ui::OnEvent(window_->first_, QEvent::KeyPress, [&](QEvent* event) {
    if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_Return) return false;
    box_opened = true;
    QDialog box(window_);
    auto* edit = new QLineEdit(&box);
    edit->setFocus();
    QTimer::singleShot(800ms, &box, &QDialog::reject);
    box.exec();
    typed_into_box = edit->text();
    return true;
  });
  // While "1" waits: Enter, then "ab" and "c" typed on in the window where Enter was pressed.
  QTimer::singleShot(20ms, [] { TypeToFocus(QStringLiteral("\nab\tc")); });
  TypeToFocus(QStringLiteral("1"));
  for (int i = 0; i < 200 && !(box_opened && window_->isActiveWindow()); ++i) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }

  ASSERT_TRUE(box_opened);
  EXPECT_EQ(typed_into_box, QString()) << "keys meant for the window were typed into the box";
  EXPECT_EQ(window_->first_->text(), QStringLiteral("1"));
}

}  // namespace
}  // namespace vz
