// Every modal box and dialog of both programs goes through one interface, DialogHost: message boxes,
// input boxes, file, folder, colour and font dialogs, modal windows, print preview and page set-up, and
// the hand-over of a file or web address to the desktop. The widgets answer by default; tests install a
// scripted host (testing.h) so that no test ever waits for a person.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QPrinter;
class QWidget;

namespace vz::ui {

class Window;

// Answers of a message box: the number of the button pressed.
inline constexpr int kAnswerOk = 0;
inline constexpr int kAnswerCancel = 1;
inline constexpr int kAnswerAbort = 2;
inline constexpr int kAnswerRetry = 3;
inline constexpr int kAnswerIgnore = 4;
inline constexpr int kAnswerYes = 5;
inline constexpr int kAnswerNo = 6;

// Message box type: type % 16 chooses the buttons, the rest the icon (kIcon... values).
inline constexpr int kButtonsOk = 0;
inline constexpr int kButtonsOkCancel = 1;
inline constexpr int kButtonsAbortRetryIgnore = 2;
inline constexpr int kButtonsYesNoCancel = 3;
inline constexpr int kButtonsYesNo = 4;
inline constexpr int kButtonsRetryCancel = 5;
inline constexpr int kIconError = 16;
inline constexpr int kIconQuestion = 32;
inline constexpr int kIconWarning = 48;
inline constexpr int kIconInformation = 64;

// The answers of a type's buttons from left to right (type % 16 above 5 shows the OK button alone).
std::vector<int> MessageButtons(int type);
// What a box of that type answers when it is closed without a button: Cancel, else No, else the only
// button. A question is never answered Yes by closing it.
int MessageEscapeAnswer(int type);
// The caption of an answer's button ("确定", "取消", "是", "否", ...).
QString MessageButtonCaption(int answer);

enum class DialogKind {
  Message,
  Input,
  OpenFile,
  SaveFile,
  Folder,
  Color,
  Font,
  Window,
  PrintPreview,
  PageSetup,
  OpenExternal,
};

struct DialogRequest {
  DialogKind kind = DialogKind::Message;
  QString text;    // message text, input prompt, or the target of OpenExternal
  QString title;   // caption; empty gives the program's name
  QString value;   // initial text of an input box, start path of a file or folder dialog
  QString filter;  // file dialogs: "描述|*.ext|描述|*.a;*.b"
  int type = 0;    // message box type; 1 asks an input box for a whole number
  QWidget* owner = nullptr;
  Window* window = nullptr;              // Window: the window to run modally
  QPrinter* printer = nullptr;           // PrintPreview, PageSetup
  std::function<void(QPrinter*)> paint;  // PrintPreview: paints every page
  QColor color;                          // Color: the initial colour
  QFont font;                            // Font: the initial font
};

struct DialogAnswer {
  int button = kAnswerOk;       // Message
  std::optional<QString> text;  // Input, OpenFile, SaveFile, Folder; empty when cancelled
  bool accepted = false;        // Color, Font, PrintPreview, PageSetup
  QColor color;
  QFont font;
};

class DialogHost {
 public:
  virtual ~DialogHost() = default;
  virtual DialogAnswer Ask(const DialogRequest& request) = 0;
};

// The host in use: the one installed last, else the widgets.
DialogHost& Dialogs();
// Installs host (nullptr goes back to the widgets) and returns the one it replaces.
DialogHost* SetDialogHost(DialogHost* host);

// A modal message box; returns the answer of the button pressed (kAnswer...).
int MessageBox(const QString& text, int type = kButtonsOk, const QString& title = QString(),
               QWidget* owner = nullptr);
// One line of text; nothing when cancelled.
std::optional<QString> InputBox(const QString& prompt, const QString& title = QString(),
                                const QString& initial = QString(), QWidget* owner = nullptr);
std::optional<int> InputInteger(const QString& prompt, const QString& title = QString(), int initial = 0,
                                QWidget* owner = nullptr);
// File and folder dialogs; the filter is written "描述|*.ext|..." and nothing comes back when cancelled.
std::optional<QString> OpenFileDialog(const QString& title, const QString& filter,
                                      const QString& start = QString(), QWidget* owner = nullptr);
std::optional<QString> SaveFileDialog(const QString& title, const QString& filter,
                                      const QString& start = QString(), QWidget* owner = nullptr);
std::optional<QString> FolderDialog(const QString& title, const QString& start = QString(),
                                    QWidget* owner = nullptr);
std::optional<QColor> ColorDialog(const QColor& initial, QWidget* owner = nullptr);
std::optional<QFont> FontDialog(const QFont& initial, QWidget* owner = nullptr);
// Shows paint's pages in a preview from which the operator may print; true when printed.
bool PrintPreview(QPrinter& printer, std::function<void(QPrinter*)> paint, QWidget* owner = nullptr);
// Lets the operator set paper, orientation and margins of printer; true when confirmed.
bool PageSetup(QPrinter& printer, QWidget* owner = nullptr);
// Opens a web address or a file with the program the desktop associates with it.
void OpenExternal(const QString& target);

// "描述|*.a;*.b|..." as a Qt file dialog filter "描述 (*.a *.b);;...".
QString QtFileFilter(const QString& filter);

}  // namespace vz::ui
