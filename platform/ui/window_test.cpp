#include "platform/ui/window.h"

#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QWindow>

#include "platform/ui/controls.h"
#include "platform/ui/testing/window_test_fixture.h"

namespace vz::ui {
namespace {

// Records its events into a shared log, each prefixed with the window's caption.
class ProbeWindow : public Window {
 public:
  ProbeWindow(const QString& caption, QStringList* log) : log_(log) {
    setWindowTitle(caption);
    resize(300, 200);
    Add<QLineEdit>(QStringLiteral("编辑框_单号"), QRect(10, 10, 120, 24));
    auto* frame = Add<QFrame>(QStringLiteral("外形框1"), QRect(10, 40, 200, 100));
    auto* save = Add<QPushButton>(QStringLiteral("按钮保存"), QRect(5, 5, 60, 24), frame);
    connect(save, &QPushButton::clicked, this, [this] {
      answer = MessageBox(QStringLiteral("确定保存吗？"), kButtonsYesNo | kIconQuestion);
      Close();
    });
  }

  bool allow_close = true;
  bool destroy_on_create = false;
  int answer = -1;

 protected:
  void OnCreate() override {
    Log(QStringLiteral("created"));
    if (destroy_on_create) Destroy();
  }
  bool OnCanClose() override {
    Log(QStringLiteral("can-close"));
    return allow_close;
  }
  void OnDestroy() override { Log(QStringLiteral("destroyed")); }
  void OnResize() override { Log(QStringLiteral("resized %1x%2").arg(width()).arg(height())); }

 private:
  void Log(const QString& event) { log_->append(windowTitle() + QLatin1Char(' ') + event); }
  QStringList* log_;
};

class WindowBaseTest : public WindowTest {
 protected:
  QStringList log;
};

TEST_F(WindowBaseTest, EventsComeInOrderAndCanCloseMayRefuse) {
  QPointer<ProbeWindow> window = new ProbeWindow(QStringLiteral("工单"), &log);
  window->Show();
  EXPECT_EQ(log, QStringList({"工单 created", "工单 resized 300x200"}));

  window->allow_close = false;
  EXPECT_FALSE(window->Close());
  EXPECT_TRUE(window->isVisible());
  EXPECT_FALSE(window->IsFinished());

  window->allow_close = true;
  EXPECT_TRUE(window->Close());
  EXPECT_EQ(log.mid(2), QStringList({"工单 can-close", "工单 can-close", "工单 destroyed"}));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(window.isNull()) << "a closed window is deleted";
}

TEST_F(WindowBaseTest, DestroyClosesWithoutAskingAndAWindowDestroyedAtCreationNeverShows) {
  auto* stubborn = new ProbeWindow(QStringLiteral("甲"), &log);
  stubborn->allow_close = false;
  stubborn->Show();
  stubborn->Destroy();
  EXPECT_TRUE(stubborn->IsFinished());

  auto* refused = new ProbeWindow(QStringLiteral("乙"), &log);
  refused->destroy_on_create = true;
  refused->Show();
  EXPECT_FALSE(refused->isVisible());
  EXPECT_EQ(log,
            QStringList({"甲 created", "甲 resized 300x200", "甲 destroyed", "乙 created", "乙 destroyed"}));
}

TEST_F(WindowBaseTest, FindsControlsByNameButNotInsideNestedWindows) {
  auto* outer = new ProbeWindow(QStringLiteral("主窗口"), &log);
  auto* tabs = outer->Add<QTabWidget>(QStringLiteral("高级选择夹导航"), QRect(0, 150, 300, 50));
  auto* page = new QWidget;
  tabs->addTab(page, QStringLiteral("单据"));
  auto* inner = new ProbeWindow(QStringLiteral("模块"), &log);
  inner->Add<QPushButton>(QStringLiteral("按钮内"));
  inner->EmbedInto(page);

  QLineEdit* own = outer->Find<QLineEdit>(QStringLiteral("编辑框_单号"));
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own->window(), outer);
  EXPECT_NE(outer->Find(QStringLiteral("按钮保存")), nullptr) << "controls inside frames are found";
  EXPECT_EQ(outer->Find(QStringLiteral("按钮内")), nullptr) << "the embedded window keeps its controls";
  EXPECT_NE(inner->Find(QStringLiteral("按钮内")), nullptr);
  EXPECT_EQ(outer->Find<QPushButton>(QStringLiteral("编辑框_单号")), nullptr) << "a control of another type";
  outer->Destroy();
}

TEST_F(WindowBaseTest, EmbeddedWindowFillsItsPageFollowsItsSizeAndEndsWithItsOwner) {
  auto* outer = new ProbeWindow(QStringLiteral("主窗口"), &log);
  auto* host = outer->Add<QFrame>(QStringLiteral("内容区"), QRect(0, 0, 300, 200));
  outer->Show();
  auto* inner = new ProbeWindow(QStringLiteral("模块"), &log);
  inner->EmbedInto(host);

  EXPECT_FALSE(inner->isWindow());
  EXPECT_TRUE(inner->isVisible());
  EXPECT_EQ(inner->geometry(), host->rect());
  host->resize(250, 120);
  EXPECT_EQ(inner->size(), QSize(250, 120));

  outer->Close();
  EXPECT_TRUE(inner->IsFinished());
  int inner_destroyed = int(log.indexOf("模块 destroyed"));
  ASSERT_GE(inner_destroyed, 0);
  EXPECT_LT(inner_destroyed, log.indexOf("主窗口 destroyed")) << "embedded windows end first";
}

TEST_F(WindowBaseTest, OwnedAndBorderlessWindowsStayTopLevel) {
  auto* owner = new ProbeWindow(QStringLiteral("主窗口"), &log);
  owner->Show();
  auto* owned = new ProbeWindow(QStringLiteral("通知"), &log);
  owned->SetBorderless(true);
  owned->Show(owner);
  EXPECT_EQ(owned->parentWidget(), owner);
  EXPECT_TRUE(owned->isWindow());
  EXPECT_TRUE(owned->windowFlags() & Qt::FramelessWindowHint);
  owner->Close();
  EXPECT_TRUE(owned->IsFinished()) << "an owned window ends with its owner";
}

TEST_F(WindowBaseTest, ModalWindowAndTheBoxesItOpensAreAnsweredByScriptInOrder) {
  dialogs
      .ModalWindow(QStringLiteral("保存确认"),
                   [](Window& window) { ASSERT_TRUE(Click(&window, QStringLiteral("按钮保存"))); })
      .Message(kAnswerYes, QStringLiteral("保存"));
  QPointer<ProbeWindow> window = new ProbeWindow(QStringLiteral("保存确认"), &log);
  int answer = -1;
  QObject::connect(window, &Window::Closed, [&] { answer = window->answer; });
  window->ShowModal();

  EXPECT_EQ(answer, kAnswerYes);
  EXPECT_EQ(dialogs.Pending(), 0);
  ASSERT_EQ(dialogs.ShownBoxes().size(), 2u);
  EXPECT_EQ(dialogs.ShownBoxes()[1].type, kButtonsYesNo | kIconQuestion);
}

// A window held while its save's outcome is unknown: neither its own code nor the operator gets it to
// save again or to ask about saving on its way out; a box it opens meanwhile can still be answered.
TEST_F(WindowBaseTest, AHeldWindowStaysDisabledWhateverItsCodeEnablesAndNeverAsksOnItsWayOut) {
  QPointer<ProbeWindow> window = new ProbeWindow(QStringLiteral("收支单"), &log);
  window->Show();
  auto* number = window->Find<QLineEdit>(QStringLiteral("编辑框_单号"));
  auto* save = window->Find<QPushButton>(QStringLiteral("按钮保存"));
  number->setEnabled(false);  // the window's own state before the hold
  window->SetHeld(true);
  EXPECT_TRUE(window->IsHeld());
  // What a window does after a save it takes for over: its buttons, and itself, enabled again.
  save->setEnabled(true);
  save->parentWidget()->setEnabled(true);
  window->setEnabled(true);
  EXPECT_FALSE(window->isEnabled());
  EXPECT_FALSE(save->isEnabled()) << "a control enabled by the window's code takes clicks";

  // A box it opens has no owner that takes no input.
  struct OwnerSeen : DialogHost {
    DialogAnswer Ask(const DialogRequest& request) override {
      owners.push_back(request.owner);
      return {};
    }
    std::vector<QWidget*> owners;
  } seen;
  DialogHost* scripted = SetDialogHost(&seen);
  MessageBox(QStringLiteral("连接中断，保存结果未知"), kButtonsOk, QString(), save);
  SetDialogHost(scripted);
  ASSERT_EQ(seen.owners.size(), 1u);
  EXPECT_EQ(seen.owners[0], nullptr);

  // Released, it takes input as before: what was disabled before the hold stays so.
  window->SetHeld(false);
  EXPECT_TRUE(save->isEnabled());
  EXPECT_FALSE(number->isEnabled());

  // Held again: it closes without its can-close event (a question about saving), even where that event
  // would refuse.
  window->SetHeld(true);
  window->allow_close = false;
  log.clear();
  EXPECT_TRUE(window->Close());
  EXPECT_TRUE(window->IsFinished());
  EXPECT_EQ(log, QStringList({"收支单 destroyed"}));
}

// A held window is put away however the operator closes it: by Escape too, which its disabled controls
// never see; a modal one stops being modal, so that the windows behind it take input meanwhile. Once
// nothing more can come of its save, it reads only, but its own cancel button closes it, and Escape
// still does.
TEST_F(WindowBaseTest, AHeldWindowIsPutAwayByEscapeAndLeavesTheDeskBehindItFree) {
  for (const bool settled : {false, true}) {
    SCOPED_TRACE(settled ? "settled" : "held");
    QPointer<ProbeWindow> window = new ProbeWindow(QStringLiteral("进货单"), &log);
    auto* cancel = window->Add<QPushButton>(QStringLiteral("按钮取消"), QRect(80, 5, 60, 24),
                                            window->Find<QFrame>(QStringLiteral("外形框1")));
    cancel->setText(QStringLiteral("取消"));
    QObject::connect(cancel, &QPushButton::clicked, window, [w = window.data()] { w->Close(); });
    window->setWindowModality(Qt::ApplicationModal);
    window->Show();
    EXPECT_EQ(QGuiApplication::modalWindow(), window->windowHandle());
    window->allow_close = false;
    window->SetHeld(true, settled);
    EXPECT_EQ(QGuiApplication::modalWindow(), nullptr) << "the held window blocks the desk";
    EXPECT_TRUE(window->isVisible());
    auto* number = window->Find<QLineEdit>(QStringLiteral("编辑框_单号"));
    EXPECT_FALSE(number->isEnabled());
    EXPECT_FALSE(window->Find<QPushButton>(QStringLiteral("按钮保存"))->isEnabled());
    EXPECT_EQ(cancel->isEnabled(), settled);
    if (settled) {
      cancel->click();
      EXPECT_TRUE(window.isNull() || window->IsFinished()) << "its cancel button did not close it";
      if (window) window->Destroy();
      continue;
    }
    log.clear();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(window->windowHandle(), &escape);
    ASSERT_FALSE(window.isNull());
    EXPECT_TRUE(window->IsFinished()) << "Escape did not close the held window";
    EXPECT_EQ(log, QStringList({"进货单 destroyed"}));
  }
}

TEST_F(WindowBaseTest, CopiedButtonsReportTheirClicksThroughTheTemplate) {
  auto* window = new ProbeWindow(QStringLiteral("工具条"), &log);
  auto* strip = window->Add<QFrame>(QStringLiteral("画板菜单"), QRect(0, 0, 300, 40));
  auto* templ = window->Add<Button>(QStringLiteral("按钮工具条"), QRect(20, 2, 80, 32), strip);
  templ->setText(QStringLiteral("保存"));
  SetTag(templ, QStringLiteral("save"));
  QList<Button*> clicked;
  QObject::connect(templ, &Button::Clicked, [&](Button* button) { clicked << button; });
  window->Show();

  Button* copy = templ->Copy(strip);
  SetTag(copy, QStringLiteral("1121"));
  copy->move(110, 2);
  copy->click();
  templ->click();

  EXPECT_EQ(copy->text(), QStringLiteral("保存"));
  EXPECT_EQ(copy->size(), templ->size());
  EXPECT_TRUE(copy->isVisible());
  ASSERT_EQ(clicked.size(), 2);
  EXPECT_EQ(clicked[0], copy);
  EXPECT_EQ(Tag(clicked[0]), QStringLiteral("1121"));
  EXPECT_EQ(clicked[1], templ);
  window->Destroy();
}

}  // namespace
}  // namespace vz::ui
