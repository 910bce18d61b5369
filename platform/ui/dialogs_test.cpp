#include "platform/ui/dialogs.h"

#include <QAbstractButton>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include "platform/ui/testing/window_test_fixture.h"
#include "platform/ui/window.h"

namespace vz::ui {
namespace {

// Tests of the widgets themselves take the scripted host away while they run.
class RealDialogsTest : public WindowTest {
 protected:
  RealDialogsTest() : scripted_(SetDialogHost(nullptr)) {}
  ~RealDialogsTest() override { SetDialogHost(scripted_); }

  // Runs act on the modal widget as soon as it is up.
  template <class Act>
  static void WhenModal(Act act) {
    QTimer::singleShot(0, [act] {
      QWidget* modal = QApplication::activeModalWidget();
      ASSERT_NE(modal, nullptr) << "no modal widget came up";
      act(modal);
    });
  }

 private:
  DialogHost* scripted_;
};

QStringList Captions(QMessageBox* box) {
  QStringList captions;
  for (QAbstractButton* button : box->buttons()) captions << button->text();
  captions.sort();
  return captions;
}

void ClickCaption(QMessageBox* box, const QString& caption) {
  for (QAbstractButton* button : box->buttons()) {
    if (button->text() == caption) return button->click();
  }
  ADD_FAILURE() << "no button " << caption.toStdString();
}

TEST(MessageTypeTest, TypeChoosesButtonsAndTheAnswerOfClosingTheBox) {
  struct Case {
    int type;
    std::vector<int> buttons;
    int escape;
  };
  const Case cases[] = {
      {0, {kAnswerOk}, kAnswerOk},
      {1, {kAnswerOk, kAnswerCancel}, kAnswerCancel},
      {2, {kAnswerAbort, kAnswerRetry, kAnswerIgnore}, kAnswerAbort},
      {3, {kAnswerYes, kAnswerNo, kAnswerCancel}, kAnswerCancel},
      {4, {kAnswerYes, kAnswerNo}, kAnswerNo},
      {36, {kAnswerYes, kAnswerNo}, kAnswerNo},
      {5, {kAnswerRetry, kAnswerCancel}, kAnswerCancel},
      {64 + 9, {kAnswerOk}, kAnswerOk},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MessageButtons(c.type), c.buttons) << "type " << c.type;
    EXPECT_EQ(MessageEscapeAnswer(c.type), c.escape) << "type " << c.type;
  }
}

TEST_F(RealDialogsTest, MessageBoxAnswersWithTheNumberOfThePressedButton) {
  struct Case {
    int type;
    QString press;  // empty: the box is closed with Escape
    QStringList captions;
    int answer;
  };
  const Case cases[] = {
      {0, "确定", {"确定"}, kAnswerOk},
      {1, "取消", {"取消", "确定"}, kAnswerCancel},
      {36, "是", {"否", "是"}, kAnswerYes},
      {36, "否", {"否", "是"}, kAnswerNo},
      {3, "取消", {"取消", "否", "是"}, kAnswerCancel},
      {4, "", {"否", "是"}, kAnswerNo},
  };
  for (const Case& c : cases) {
    QStringList captions;
    WhenModal([&](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      ASSERT_NE(box, nullptr);
      captions = Captions(box);
      if (c.press.isEmpty()) {
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(box, &escape);
      } else {
        ClickCaption(box, c.press);
      }
    });
    EXPECT_EQ(MessageBox(QStringLiteral("确定吗？"), c.type), c.answer)
        << "type " << c.type << " " << c.press.toStdString();
    EXPECT_EQ(captions, c.captions) << "type " << c.type;
  }
}

TEST_F(RealDialogsTest, MessageBoxShowsTitleIconAndLinesAsAsked) {
  QString title;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  WhenModal([&](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    title = box->windowTitle();
    text = box->text();
    icon = box->icon();
    box->buttons().front()->click();
  });
  MessageBox(QStringLiteral("配置文件丢失！\r\n\r\n请重新安装。"), kButtonsOk | kIconWarning,
             QStringLiteral("警告"));
  EXPECT_EQ(title, QStringLiteral("警告"));
  EXPECT_EQ(text, QStringLiteral("配置文件丢失！\n\n请重新安装。"));
  EXPECT_EQ(icon, QMessageBox::Warning);
}

TEST_F(RealDialogsTest, InputBoxGivesTheTextOrNothingWhenCancelled) {
  WhenModal([](QWidget* modal) {
    auto* input = qobject_cast<QInputDialog*>(modal);
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->textValue(), QStringLiteral("useradmin"));
    input->setTextValue(QStringLiteral("wx"));
    input->accept();
  });
  EXPECT_EQ(InputBox(QStringLiteral("输入需要恢复数据的数据库名称"), QString(), QStringLiteral("useradmin")),
            std::optional<QString>(QStringLiteral("wx")));

  WhenModal([](QWidget* modal) { static_cast<QDialog*>(modal)->reject(); });
  EXPECT_EQ(InputBox(QStringLiteral("请输入...")), std::nullopt);

  WhenModal([](QWidget* modal) {
    auto* input = qobject_cast<QInputDialog*>(modal);
    EXPECT_EQ(input->inputMode(), QInputDialog::IntInput);
    input->setIntValue(-5);
    input->accept();
  });
  EXPECT_EQ(InputInteger(QStringLiteral("请输入要添加的行数"), QStringLiteral("添加行"), 1),
            std::optional<int>(-5));
}

TEST_F(RealDialogsTest, ModalWindowReturnsOnceItHasClosed) {
  QPointer<Window> window = new Window;
  window->setWindowTitle(QStringLiteral("请选择"));
  bool was_modal = false;
  WhenModal([&](QWidget* modal) {
    was_modal = modal == window;
    static_cast<Window*>(modal)->Close();
  });
  window->ShowModal();
  EXPECT_TRUE(was_modal);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(window.isNull());
}

TEST(FileFilterTest, BarSeparatedFiltersBecomeQtFilters) {
  struct Case {
    QString filter;
    QString expected;
  };
  const Case cases[] = {
      {"升级文件(*.nnp)|*.nnp", "升级文件 (*.nnp)"},
      {"JPG文件(*.jpg)|*.jpg|GIF文件(*.gif)|*.gif", "JPG文件 (*.jpg);;GIF文件 (*.gif)"},
      {"EXCEL文件|*.xlsx", "EXCEL文件 (*.xlsx)"},
      {"图片|*.jpg;*.png", "图片 (*.jpg *.png)"},
      {"所有文件", "所有文件 (*)"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(QtFileFilter(c.filter), c.expected) << c.filter.toStdString();
}

TEST_F(WindowTest, ScriptedHostReportsWhatItCannotAnswerAndNeverBlocks) {
  QStringList failures;
  {
    ScriptedDialogs script([&](const QString& message) { failures << message; });
    script.Input(QString())
        .Message(kAnswerOk, QStringLiteral("成功"))
        .ModalWindow(QStringLiteral("信息"), [](Window&) {})
        .Folder(QStringLiteral("/tmp"));

    EXPECT_EQ(InputBox(QStringLiteral("请输入...")), std::optional<QString>(QString()))
        << "empty is not cancelled";
    EXPECT_EQ(MessageBox(QStringLiteral("保存失败！")), kAnswerOk);
    ASSERT_EQ(failures.size(), 1) << "the box did not say what the script expected";

    auto* window = new Window;
    window->setWindowTitle(QStringLiteral("信息"));
    window->ShowModal();
    EXPECT_TRUE(window->IsFinished()) << "a window its script left open is destroyed";
    ASSERT_EQ(failures.size(), 2);
    EXPECT_TRUE(failures[1].contains(QStringLiteral("left open")));

    EXPECT_EQ(MessageBox(QStringLiteral("是否继续？"), kButtonsYesNo), kAnswerNo)
        << "a folder dialog was next";
    EXPECT_EQ(failures.size(), 3);

    OpenExternal(QStringLiteral("https://example.com/"));
    EXPECT_EQ(script.Opened(), QStringList({"https://example.com/"}));
    EXPECT_EQ(failures.size(), 3) << "opening needs no answer";
  }
  EXPECT_EQ(failures.size(), 4) << "the unused folder answer is reported";
}

}  // namespace
}  // namespace vz::ui
