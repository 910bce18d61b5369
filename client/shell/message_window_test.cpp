// The message window: every type number's buttons, icon and answers, the title, a long text, and the
// desk's dialog host showing every message box through it.
#include "client/shell/message_window.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "platform/ui/testing/window_test_fixture.h"

namespace vz {
namespace {

using MessageWindowTest = ui::WindowTest;

// What a user would see of one window at one moment, so a table row can be compared with it field
// by field.
struct Shown {
  QString first, second, cancel;  // captions of the visible buttons, empty when hidden
  bool picture;
};

// Needs a window already shown: isVisible() is false for a child of a hidden window, and each
// caption would then come back empty. An empty caption therefore means a hidden button.
Shown Look(MessageWindow& window) {
  auto caption = [&window](const char* name) {
    auto* button = window.Find<QPushButton>(QString::fromUtf8(name));
    return button->isVisible() ? button->text() : QString();
  };
  // The picture is judged by its width, so a label squeezed to zero width counts as no picture
  // whatever its visible flag says.
  return {caption("按钮1"), caption("按钮2"), caption("按钮3取消"),
          window.Find<QLabel>(QStringLiteral("图片框1"))->width() > 0};
}

// Runs each type once per button name, on a new window each time because a press closes the
// window. Types 6 and 15 show no button, so their passes check only the captions and the missing
// picture, and their first_answer is never compared.
TEST_F(MessageWindowTest, EveryTypeShowsItsButtonsAndAnswersWithThem) {
  struct Case {
    int type;
    const char* first;
    const char* second;
    const char* cancel;
    // Only the first button's answer varies with the type; the second is expected to give
    // kAnswerNo and the third kAnswerCancel.
    int first_answer;
  } cases[] = {
      {0, "确认", "", "", ui::kAnswerOk},
      {1, "确认", "", "取消", ui::kAnswerOk},
      {2, "重试", "", "", ui::kAnswerRetry},
      {3, "是", "否", "取消", ui::kAnswerYes},
      {4, "是", "否", "", ui::kAnswerYes},
      {5, "重试", "", "取消", ui::kAnswerRetry},
      {6, "", "", "", 0},
      {15, "", "", "", 0},
  };
  for (const Case& c : cases) {
    for (const char* button : {"按钮1", "按钮2", "按钮3取消"}) {
      auto* window = new MessageWindow(QStringLiteral("内容"), c.type, QString());
      window->Show();
      const Shown shown = Look(*window);
      EXPECT_EQ(shown.first, QString::fromUtf8(c.first)) << c.type;
      EXPECT_EQ(shown.second, QString::fromUtf8(c.second)) << c.type;
      EXPECT_EQ(shown.cancel, QString::fromUtf8(c.cancel)) << c.type;
      EXPECT_FALSE(shown.picture) << c.type;
      auto* pressed = window->Find<QPushButton>(QString::fromUtf8(button));
      // A hidden button is found too, but there is nothing to press, so the window has to be
      // destroyed here.
      if (!pressed->isVisible()) {
        window->Destroy();
        continue;
      }
      // -1 is no button's answer, so the check below fails if the click does not emit Closed
      // before it returns. The answer is read inside the signal, and the window is not touched
      // after the click.
      int answer = -1;
      QObject::connect(window, &ui::Window::Closed, [&answer, window] { answer = window->Answer(); });
      pressed->click();
      // For type 3 the three passes expect kAnswerYes, kAnswerNo and kAnswerCancel in turn.
      const int expected = QString::fromUtf8(button) == QStringLiteral("按钮1")   ? c.first_answer
                           : QString::fromUtf8(button) == QStringLiteral("按钮2") ? ui::kAnswerNo
                                                                                  : ui::kAnswerCancel;
      EXPECT_EQ(answer, expected) << c.type << " " << button;
    }
  }
}

TEST_F(MessageWindowTest, VisibleButtonsStandFromTheRightTenPixelsApart) {
  auto* window = new MessageWindow(QStringLiteral("内容"), 3, QString());
  window->Show();
  auto* first = window->Find<QPushButton>(QStringLiteral("按钮1"));
  auto* second = window->Find<QPushButton>(QStringLiteral("按钮2"));
  auto* cancel = window->Find<QPushButton>(QStringLiteral("按钮3取消"));
  // The rightmost button ends 20 pixels inside the window's right edge.
  EXPECT_EQ(cancel->x(), window->width() - 10 - cancel->width() - 10);
  // QRect::right() is x + width - 1, so 1 is added to get the edge: a button at 100, 80 wide, has
  // right() 179 and ends at 180, and its neighbour starts at 190.
  EXPECT_EQ(second->geometry().right() + 1, cancel->x() - 10);
  EXPECT_EQ(first->geometry().right() + 1, second->x() - 10);
  window->Destroy();

  // With a single button the first one takes the rightmost place; hidden buttons leave no gap.
  window = new MessageWindow(QStringLiteral("内容"), 0, QString());
  window->Show();
  first = window->Find<QPushButton>(QStringLiteral("按钮1"));
  EXPECT_EQ(first->x(), window->width() - 10 - first->width() - 10);
  window->Destroy();
}

TEST_F(MessageWindowTest, IconsTitleAndClosingAnswers) {
  for (int icon : {ui::kIconError, ui::kIconQuestion, ui::kIconWarning, ui::kIconInformation}) {
    // Adding 4 keeps the icon part and picks the 是/否 pair, since type % 16 chooses the buttons.
    auto* window = new MessageWindow(QStringLiteral("内容"), icon + 4, QStringLiteral("错误2"));
    window->Show();
    EXPECT_TRUE(Look(*window).picture) << icon;
    EXPECT_FALSE(window->Find<QLabel>(QStringLiteral("图片框1"))->pixmap().isNull()) << icon;
    EXPECT_EQ(window->windowTitle(), QStringLiteral("错误2"));
    // Closed by its frame, a question is answered "否", never "是".
    EXPECT_EQ(window->Answer(), ui::kAnswerNo);
    window->Destroy();
  }
  // 80 is 5 * 16: the remainder 0 gives the single 确认, and the rest matches no icon. The empty
  // title falls back to 信息.
  auto* plain = new MessageWindow(QStringLiteral("内容"), 80, QString());
  plain->Show();
  EXPECT_FALSE(Look(*plain).picture);
  EXPECT_EQ(plain->windowTitle(), QStringLiteral("信息"));
  EXPECT_EQ(plain->Answer(), ui::kAnswerOk);
  plain->Destroy();
  // These windows are never shown, so the closing answer must be set by the constructor. Type 3
  // has both 否 and 取消, and 取消 wins.
  for (auto [type, closing] :
       {std::pair{1, ui::kAnswerCancel}, {3, ui::kAnswerCancel}, {2, ui::kAnswerRetry}}) {
    auto* window = new MessageWindow(QStringLiteral("内容"), type, QString());
    EXPECT_EQ(window->Answer(), closing) << type;
    window->Destroy();
  }
}

TEST_F(MessageWindowTest, ALongTextEnlargesTheWindowAndMovesTheButtonsBelowIt) {
  auto* short_window = new MessageWindow(QStringLiteral("一行"), 0, QString());
  short_window->Show();
  const int normal_height = short_window->height();
  short_window->Destroy();

  QStringList lines;
  // Twelve lines joined by "\r\n" have 11 separators, and the edit must count each pair as one
  // line break.
  for (int i = 1; i <= 12; ++i) lines << QStringLiteral("第%1行").arg(i);
  auto* window = new MessageWindow(lines.join(QStringLiteral("\r\n")), 1, QString());
  window->Show();
  auto* frame = window->Find<QWidget>(QStringLiteral("外形框1"));
  auto* button = window->Find<QPushButton>(QStringLiteral("按钮1"));
  auto* edit = window->Find<QPlainTextEdit>(QStringLiteral("编辑框1"));
  EXPECT_GT(window->height(), normal_height);
  EXPECT_EQ(window->height(), frame->height() + button->height() + 40);
  // bottom() is the frame's last pixel row, so a greater y means the two do not overlap.
  EXPECT_GT(button->y(), frame->geometry().bottom());
  EXPECT_EQ(edit->toPlainText().count(QLatin1Char('\n')), 11);
  window->Destroy();
}

TEST_F(MessageWindowTest, TheDesksDialogHostShowsMessageBoxesInTheMessageWindow) {
  DeskDialogHost host;
  // The handler is set up before the call because ShowMessageBox returns only once the window has
  // closed.
  dialogs.ModalWindow(QStringLiteral("警告"), [](ui::Window& window) {
    EXPECT_EQ(window.Find<QPlainTextEdit>(QStringLiteral("编辑框1"))->toPlainText(),
              QStringLiteral("继续吗？"));
    ASSERT_TRUE(ui::Click(&window, QStringLiteral("按钮2")));
  });
  EXPECT_EQ(ShowMessageBox(QStringLiteral("继续吗？"), ui::kButtonsYesNo | ui::kIconQuestion,
                           QStringLiteral("警告")),
            ui::kAnswerNo);
  dialogs.ModalWindow(QStringLiteral("信息"),
                      [](ui::Window& window) { ASSERT_TRUE(ui::Click(&window, QStringLiteral("按钮1"))); });
  EXPECT_EQ(ShowMessageBox(QStringLiteral("好")), ui::kAnswerOk);
  // Nothing is left waiting, so both expected windows really came up.
  EXPECT_EQ(dialogs.Pending(), 0);
}

}  // namespace
}  // namespace vz
