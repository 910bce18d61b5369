// What window tests need: an application on Qt's offscreen platform, a dialog host that answers every
// modal box and dialog from a script, and helpers that find controls by name and drive them as the
// operator would (click, type, choose, fire a timer, edit a grid cell, click a hypertext link, grab a
// window into a PNG). The helpers return false when the control is not there, so tests can
// ASSERT_TRUE(Click(window, "超级按钮_搜索")).
#pragma once

#include <QPoint>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/dialogs.h"

class QApplication;
class QObject;
class QWidget;

namespace vz::ui {

class Grid;
class HypertextBox;
class Window;

// The application of a test program; the offscreen platform unless QT_QPA_PLATFORM says otherwise.
QApplication& EnsureApplication();

// Answers modal boxes and dialogs from a queue, in the order they come, while it is installed (from its
// construction to its destruction). A box that has no answer waiting, or one of another kind than the
// next answer, is reported through the failure callback and dismissed (Cancel, No or OK; nothing for
// input and file dialogs; a modal window is destroyed) so that the test goes on and fails.
class ScriptedDialogs : public DialogHost {
 public:
  using Failure = std::function<void(const QString& message)>;
  using WindowScript = std::function<void(Window& window)>;

  // What was asked, for assertions.
  struct Shown {
    DialogKind kind;
    QString text;
    QString title;
    int type;
  };

  explicit ScriptedDialogs(Failure failure);
  ~ScriptedDialogs() override;

  // The next message box is answered with button (kAnswer...); with expected_text, its text must
  // contain it.
  ScriptedDialogs& Message(int button, const QString& expected_text = QString());
  // The same, and `meanwhile` runs while the box is open, before it is answered: what another desk
  // does while the operator reads a question.
  ScriptedDialogs& Message(int button, const QString& expected_text, std::function<void()> meanwhile);
  // The next input box is answered with text; std::nullopt cancels it.
  ScriptedDialogs& Input(std::optional<QString> text, const QString& expected_prompt = QString());
  ScriptedDialogs& OpenFile(std::optional<QString> path);
  ScriptedDialogs& SaveFile(std::optional<QString> path);
  ScriptedDialogs& Folder(std::optional<QString> path);
  ScriptedDialogs& Color(std::optional<QColor> color);
  ScriptedDialogs& Font(std::optional<QFont> font);
  // The next modal window, whose caption must be caption, is shown (not modally) and handed to script,
  // which must close it (for instance by clicking its OK button).
  ScriptedDialogs& ModalWindow(const QString& caption, WindowScript script);
  // The next print preview paints its pages into a PDF file at pdf_path (a temporary file when empty)
  // and answers as the operator who printed (true) or closed the preview.
  ScriptedDialogs& Preview(bool printed, const QString& pdf_path = QString());
  ScriptedDialogs& PageSetup(bool accepted);

  DialogAnswer Ask(const DialogRequest& request) override;

  const std::vector<Shown>& ShownBoxes() const { return shown_; }
  // Targets handed to OpenExternal; none is opened.
  const QStringList& Opened() const { return opened_; }
  int Pending() const { return int(steps_.size()); }
  // Reports each scripted answer still waiting through the failure callback, naming the box it was for,
  // and drops it: a row of a table of cases whose box never came fails itself, and the next row starts
  // with no answer of the last one waiting.
  void ExpectAllAsked();

 private:
  struct Step {
    DialogKind kind;
    QString expected;
    std::function<DialogAnswer(const DialogRequest&)> answer;
  };

  ScriptedDialogs& Push(DialogKind kind, const QString& expected,
                        std::function<DialogAnswer(const DialogRequest&)> answer);
  DialogAnswer Dismiss(const DialogRequest& request);

  Failure failure_;
  DialogHost* previous_;
  std::deque<Step> steps_;
  std::vector<Shown> shown_;
  QStringList opened_;
};

// Mouse and keys as the operator's: sent to the widget at a point in its own coordinates.
void ClickAt(QWidget* widget, const QPoint& point, Qt::MouseButton button = Qt::LeftButton);
void DoubleClickAt(QWidget* widget, const QPoint& point);
void PressKey(QWidget* widget, int key, const QString& text = QString());

// Buttons are clicked; any other widget gets a left click in its middle.
[[nodiscard]] bool Click(QObject* root, const QString& name);
// Replaces the text of an edit box, multi-line edit, editable combo box or date box, key by key.
[[nodiscard]] bool Type(QObject* root, const QString& name, const QString& text);
// Chooses the item with that text in a combo box or drop-down list.
[[nodiscard]] bool Choose(QObject* root, const QString& name, const QString& item_text);
[[nodiscard]] bool FireTimer(QObject* root, const QString& name);
// Triggers the item of that caption (accelerator marks ignored) in a named menu or its submenus.
[[nodiscard]] bool TriggerMenuItem(QObject* root, const QString& menu, const QString& caption);
// The text a control shows: edit boxes, labels, buttons, combo boxes, date boxes.
std::optional<QString> TextOf(QObject* root, const QString& name);

[[nodiscard]] bool ClickCell(Grid& grid, int row, int column);
[[nodiscard]] bool DoubleClickCell(Grid& grid, int row, int column);
// Edits a cell as the operator does: opens its editor, enters text (for a drop-down the item, for a
// date "YYYY-MM-DD") and confirms. False for a cell that cannot be edited.
[[nodiscard]] bool EditCell(Grid& grid, int row, int column, const QString& text);
[[nodiscard]] bool ClickLink(HypertextBox& box, const QString& command);

// Saves what the widget shows into a PNG file.
[[nodiscard]] bool GrabPng(QWidget& widget, const QString& path);

// The text of a PDF file, as a text extractor (pdftotext) reads it; empty when it cannot.
std::string PdfText(const std::string& path);

// A UTF-8 text as a QString: the tests name captions and typed texts in UTF-8.
inline QString Q(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace vz::ui
