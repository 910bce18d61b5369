#include "platform/ui/testing/ui_testing.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPrinter>
#include <QTemporaryFile>
#include <QTextEdit>

#include "common/testing/command_output.h"
#include "platform/ui/controls.h"
#include "platform/ui/grid.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/window.h"

namespace vz::ui {

namespace {

QString KindName(DialogKind kind) {
  switch (kind) {
    case DialogKind::Message:
      return QStringLiteral("message box");
    case DialogKind::Input:
      return QStringLiteral("input box");
    case DialogKind::OpenFile:
      return QStringLiteral("open-file dialog");
    case DialogKind::SaveFile:
      return QStringLiteral("save-file dialog");
    case DialogKind::Folder:
      return QStringLiteral("folder dialog");
    case DialogKind::Color:
      return QStringLiteral("colour dialog");
    case DialogKind::Font:
      return QStringLiteral("font dialog");
    case DialogKind::Window:
      return QStringLiteral("modal window");
    case DialogKind::PrintPreview:
      return QStringLiteral("print preview");
    case DialogKind::PageSetup:
      return QStringLiteral("page set-up");
    case DialogKind::OpenExternal:
      return QStringLiteral("external open");
  }
  return QString();
}

QString Describe(const DialogRequest& request) {
  return QStringLiteral("%1 \"%2\" (%3)").arg(KindName(request.kind), request.title, request.text);
}

void SendKeys(QWidget* widget, const QString& text) {
  for (QChar c : text) {
    int key = c == '\n' ? int(Qt::Key_Return) : int(c.toUpper().unicode());
    PressKey(widget, key, c == '\n' ? QStringLiteral("\r") : QString(c));
  }
}

QAction* FindAction(const QList<QAction*>& actions, const QString& caption) {
  for (QAction* action : actions) {
    if (QString(action->text()).remove(QLatin1Char('&')) == caption) return action;
    if (QMenu* submenu = action->menu()) {
      if (QAction* found = FindAction(submenu->actions(), caption)) return found;
    }
  }
  return nullptr;
}

void SendMouse(QWidget* widget, QEvent::Type type, const QPoint& point, Qt::MouseButton button,
               Qt::MouseButtons buttons) {
  QMouseEvent event(type, QPointF(point), QPointF(widget->mapToGlobal(point)), button, buttons,
                    Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &event);
}

}  // namespace

QApplication& EnsureApplication() {
  if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) return *existing;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // The offscreen platform says so for every raise() and size hint; the lines would bury test output.
  static QtMessageHandler next =
      qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& message) {
        if (!message.startsWith(QLatin1String("This plugin does not support"))) next(type, context, message);
      });
  static int argc = 1;
  static char name[] = "vidazuro-test";
  static char* argv[] = {name, nullptr};
  // Lives until the test program ends.
  static QApplication* application = new QApplication(argc, argv);
  return *application;
}

// --- scripted dialogs

ScriptedDialogs::ScriptedDialogs(Failure failure)
    : failure_(std::move(failure)), previous_(SetDialogHost(this)) {}

ScriptedDialogs::~ScriptedDialogs() {
  SetDialogHost(previous_);
  ExpectAllAsked();
}

void ScriptedDialogs::ExpectAllAsked() {
  std::deque<Step> unasked;
  unasked.swap(steps_);
  for (const Step& step : unasked) {
    failure_(step.expected.isEmpty()
                 ? QStringLiteral("a scripted answer for a %1 was never asked for").arg(KindName(step.kind))
                 : QStringLiteral("a scripted answer for a %1 saying \"%2\" was never asked for")
                       .arg(KindName(step.kind), step.expected));
  }
}

ScriptedDialogs& ScriptedDialogs::Push(DialogKind kind, const QString& expected,
                                       std::function<DialogAnswer(const DialogRequest&)> answer) {
  steps_.push_back({kind, expected, std::move(answer)});
  return *this;
}

ScriptedDialogs& ScriptedDialogs::Message(int button, const QString& expected_text) {
  return Push(DialogKind::Message, expected_text, [button](const DialogRequest&) {
    DialogAnswer answer;
    answer.button = button;
    return answer;
  });
}

ScriptedDialogs& ScriptedDialogs::Message(int button, const QString& expected_text,
                                          std::function<void()> meanwhile) {
  return Push(DialogKind::Message, expected_text, [button, meanwhile](const DialogRequest&) {
    if (meanwhile) meanwhile();
    DialogAnswer answer;
    answer.button = button;
    return answer;
  });
}

ScriptedDialogs& ScriptedDialogs::Input(std::optional<QString> text, const QString& expected_prompt) {
  return Push(DialogKind::Input, expected_prompt, [text](const DialogRequest&) {
    DialogAnswer answer;
    answer.text = text;
    return answer;
  });
}

ScriptedDialogs& ScriptedDialogs::OpenFile(std::optional<QString> path) {
  return Push(DialogKind::OpenFile, QString(), [path](const DialogRequest&) {
    DialogAnswer answer;
    answer.text = path;
    return answer;
  });
}

ScriptedDialogs& ScriptedDialogs::SaveFile(std::optional<QString> path) {
  return Push(DialogKind::SaveFile, QString(), [path](const DialogRequest&) {
    DialogAnswer answer;
    answer.text = path;
    return answer;
  });
}

ScriptedDialogs& ScriptedDialogs::Folder(std::optional<QString> path) {
  return Push(DialogKind::Folder, QString(), [path](const DialogRequest&) {
    DialogAnswer answer;
    answer.text = path;
    return answer;
  });
}

ScriptedDialogs& ScriptedDialogs::Color(std::optional<QColor> color) {
  return Push(DialogKind::Color, QString(), [color](const DialogRequest&) {
    DialogAnswer answer;
    answer.accepted = color.has_value();
    if (color) answer.color = *color;
    return answer;
  });
}

ScriptedDialogs& ScriptedDialogs::Font(std::optional<QFont> font) {
  return Push(DialogKind::Font, QString(), [font](const DialogRequest&) {
    DialogAnswer answer;
    answer.accepted = font.has_value();
    if (font) answer.font = *font;
    return answer;
  });
}

ScriptedDialogs& ScriptedDialogs::ModalWindow(const QString& caption, WindowScript script) {
  return Push(DialogKind::Window, QString(), [this, caption, script](const DialogRequest& request) {
    QPointer<Window> window(request.window);
    if (window->windowTitle() != caption) {
      failure_(QStringLiteral("modal window \"%1\" opened where \"%2\" was scripted")
                   .arg(window->windowTitle(), caption));
    }
    window->Show(request.owner);
    QCoreApplication::processEvents();
    if (window && !window->IsFinished()) script(*window);
    QCoreApplication::processEvents();
    if (window && !window->IsFinished()) {
      failure_(QStringLiteral("modal window \"%1\" was left open by its script").arg(caption));
      window->Destroy();
    }
    return DialogAnswer();
  });
}

ScriptedDialogs& ScriptedDialogs::Preview(bool printed, const QString& pdf_path) {
  return Push(DialogKind::PrintPreview, QString(), [printed, pdf_path](const DialogRequest& request) {
    QTemporaryFile scratch(QDir::tempPath() + QStringLiteral("/vz-preview-XXXXXX.pdf"));
    QString target = pdf_path;
    if (target.isEmpty() && scratch.open()) target = scratch.fileName();
    request.printer->setOutputFormat(QPrinter::PdfFormat);
    request.printer->setOutputFileName(target);
    request.paint(request.printer);
    DialogAnswer answer;
    answer.accepted = printed;
    return answer;
  });
}

ScriptedDialogs& ScriptedDialogs::PageSetup(bool accepted) {
  return Push(DialogKind::PageSetup, QString(), [accepted](const DialogRequest&) {
    DialogAnswer answer;
    answer.accepted = accepted;
    return answer;
  });
}

DialogAnswer ScriptedDialogs::Ask(const DialogRequest& request) {
  shown_.push_back({request.kind, request.text, request.title, request.type});
  if (request.kind == DialogKind::OpenExternal) {
    opened_ << request.text;
    DialogAnswer answer;
    answer.accepted = true;
    return answer;
  }
  if (steps_.empty() || steps_.front().kind != request.kind) {
    failure_(QStringLiteral("%1 had no scripted answer").arg(Describe(request)));
    return Dismiss(request);
  }
  Step step = std::move(steps_.front());
  steps_.pop_front();
  if (!step.expected.isEmpty() && !request.text.contains(step.expected)) {
    failure_(QStringLiteral("%1 does not say \"%2\"").arg(Describe(request), step.expected));
  }
  return step.answer(request);
}

DialogAnswer ScriptedDialogs::Dismiss(const DialogRequest& request) {
  DialogAnswer answer;
  if (request.kind == DialogKind::Message) answer.button = MessageEscapeAnswer(request.type);
  if (request.kind == DialogKind::Window && request.window) request.window->Destroy();
  return answer;
}

// --- mouse and keys

void ClickAt(QWidget* widget, const QPoint& point, Qt::MouseButton button) {
  SendMouse(widget, QEvent::MouseButtonPress, point, button, button);
  SendMouse(widget, QEvent::MouseButtonRelease, point, button, Qt::NoButton);
}

void DoubleClickAt(QWidget* widget, const QPoint& point) {
  ClickAt(widget, point);
  SendMouse(widget, QEvent::MouseButtonDblClick, point, Qt::LeftButton, Qt::LeftButton);
  SendMouse(widget, QEvent::MouseButtonRelease, point, Qt::LeftButton, Qt::NoButton);
}

void PressKey(QWidget* widget, int key, const QString& text) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QCoreApplication::sendEvent(widget, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QCoreApplication::sendEvent(widget, &release);
}

// --- controls by name

bool Click(QObject* root, const QString& name) {
  auto* widget = Find<QWidget>(root, name);
  if (!widget || !widget->isEnabled()) return false;
  if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
    button->click();
  } else {
    ClickAt(widget, widget->rect().center());
  }
  return true;
}

bool Type(QObject* root, const QString& name, const QString& text) {
  auto* widget = Find<QWidget>(root, name);
  if (auto* box = qobject_cast<QComboBox*>(widget)) widget = box->isEditable() ? box->lineEdit() : nullptr;
  if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
    edit->clear();
    SendKeys(edit, text);
    return true;
  }
  if (auto* edit = qobject_cast<QPlainTextEdit*>(widget)) {
    edit->clear();
    SendKeys(edit, text);
    return true;
  }
  if (auto* edit = qobject_cast<QTextEdit*>(widget)) {
    edit->clear();
    SendKeys(edit, text);
    return true;
  }
  if (auto* date = qobject_cast<QDateTimeEdit*>(widget)) {
    QDateTime value = QDateTime::fromString(text, date->displayFormat());
    if (!value.isValid()) return false;
    date->setDateTime(value);
    return true;
  }
  return false;
}

bool Choose(QObject* root, const QString& name, const QString& item_text) {
  if (auto* box = Find<QComboBox>(root, name)) {
    int index = box->findText(item_text);
    if (index < 0) return false;
    box->setCurrentIndex(index);
    emit box->activated(index);
    emit box->textActivated(item_text);
    return true;
  }
  if (auto* list = Find<QListWidget>(root, name)) {
    QList<QListWidgetItem*> items = list->findItems(item_text, Qt::MatchExactly);
    if (items.isEmpty()) return false;
    list->setCurrentItem(items.front());
    emit list->itemClicked(items.front());
    return true;
  }
  return false;
}

bool FireTimer(QObject* root, const QString& name) {
  auto* timer = Find<Timer>(root, name);
  if (!timer) return false;
  timer->Fire();
  return true;
}

bool TriggerMenuItem(QObject* root, const QString& menu, const QString& caption) {
  auto* widget = Find<QWidget>(root, menu);
  if (!widget) return false;
  QAction* action = FindAction(widget->actions(), caption);
  if (!action || !action->isEnabled()) return false;
  action->trigger();
  return true;
}

std::optional<QString> TextOf(QObject* root, const QString& name) {
  QObject* object = FindObject(root, name);
  if (auto* edit = qobject_cast<QLineEdit*>(object)) return edit->text();
  if (auto* edit = qobject_cast<QPlainTextEdit*>(object)) return edit->toPlainText();
  if (auto* edit = qobject_cast<QTextEdit*>(object)) return edit->toPlainText();
  if (auto* label = qobject_cast<QLabel*>(object)) return label->text();
  if (auto* button = qobject_cast<QAbstractButton*>(object)) return button->text();
  if (auto* box = qobject_cast<QComboBox*>(object)) return box->currentText();
  if (auto* spin = qobject_cast<QAbstractSpinBox*>(object)) return spin->text();
  return std::nullopt;
}

// --- grid and hypertext

namespace {

bool ClickGridCell(Grid& grid, int row, int column, bool twice) {
  if (row < 0 || row >= grid.RowCount() || column < 0 || column >= grid.ColumnCount()) return false;
  int titles = std::min(grid.TitleRows(), grid.RowCount());
  QWidget* target;
  QPoint point;
  if (row < titles) {
    QHeaderView* header = grid.horizontalHeader();
    int top = 0;
    for (int r = 0; r < row; ++r) top += grid.RowHeight(r);
    target = header->viewport();
    point = QPoint(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                   top + grid.RowHeight(row) / 2);
  } else {
    QModelIndex index = grid.model()->index(row - titles, column);
    grid.scrollTo(index);
    target = grid.viewport();
    point = grid.visualRect(index).center();
  }
  if (twice) {
    DoubleClickAt(target, point);
  } else {
    ClickAt(target, point);
  }
  return true;
}

}  // namespace

bool ClickCell(Grid& grid, int row, int column) {
  return ClickGridCell(grid, row, column, false);
}

bool DoubleClickCell(Grid& grid, int row, int column) {
  return ClickGridCell(grid, row, column, true);
}

bool EditCell(Grid& grid, int row, int column, const QString& text) {
  CellType type = grid.TypeAt(row, column);
  QDate date_value = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
  if (type == CellType::DropDown && !grid.ColumnItems(column).contains(text)) return false;
  if (type == CellType::Date && !date_value.isValid()) return false;
  QWidget* editor = grid.StartEdit(row, column);
  if (!editor) return false;
  if (auto* box = qobject_cast<QComboBox*>(editor)) {
    box->setCurrentIndex(box->findText(text));
  } else if (auto* date = qobject_cast<QDateEdit*>(editor)) {
    date->setDate(date_value);
  } else if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
    edit->selectAll();
    edit->del();
    SendKeys(edit, text);
  }
  grid.CommitEdit();
  return true;
}

bool ClickLink(HypertextBox& box, const QString& command) {
  QRect rect = box.LinkRect(command);
  if (rect.isEmpty()) return false;
  ClickAt(box.viewport(), rect.center());
  return true;
}

bool GrabPng(QWidget& widget, const QString& path) {
  return widget.grab().save(path, "PNG");
}

std::string PdfText(const std::string& path) {
  return testing_support::CommandOutput("pdftotext '" + path + "' -");
}

}  // namespace vz::ui
