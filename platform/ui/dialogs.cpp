#include "platform/ui/dialogs.h"

#include <QApplication>
#include <QColorDialog>
#include <QDesktopServices>
#include <QEventLoop>
#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <climits>

#include "platform/ui/box_opening.h"
#include "platform/ui/column_captions.h"
#include "platform/ui/window.h"

namespace vz::ui {

namespace {

QString Caption(const QString& title) {
  return title.isEmpty() ? QApplication::applicationDisplayName() : title;
}

// Boxes show the text with plain line breaks whatever the caller wrote.
QString Lines(QString text) {
  return text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
}

QMessageBox::Icon IconOf(int type) {
  switch (type - type % 16) {
    case kIconError:
      return QMessageBox::Critical;
    case kIconQuestion:
      return QMessageBox::Question;
    case kIconWarning:
      return QMessageBox::Warning;
    case kIconInformation:
      return QMessageBox::Information;
    default:
      return QMessageBox::NoIcon;
  }
}

QMessageBox::ButtonRole RoleOf(int answer) {
  switch (answer) {
    case kAnswerOk:
    case kAnswerRetry:
      return QMessageBox::AcceptRole;
    case kAnswerYes:
      return QMessageBox::YesRole;
    case kAnswerNo:
      return QMessageBox::NoRole;
    case kAnswerIgnore:
      return QMessageBox::ActionRole;
    default:
      return QMessageBox::RejectRole;
  }
}

// The widgets: the host in use whenever no other is installed.
class WidgetDialogHost : public DialogHost {
 public:
  DialogAnswer Ask(const DialogRequest& request) override {
    DialogAnswer answer;
    switch (request.kind) {
      case DialogKind::Message:
        answer.button = Message(request);
        break;
      case DialogKind::Input:
        answer.text = Input(request);
        break;
      case DialogKind::OpenFile: {
        QString path = QFileDialog::getOpenFileName(request.owner, request.title, request.value,
                                                    QtFileFilter(request.filter));
        if (!path.isEmpty()) answer.text = path;
        break;
      }
      case DialogKind::SaveFile: {
        QString path = QFileDialog::getSaveFileName(request.owner, request.title, request.value,
                                                    QtFileFilter(request.filter));
        if (!path.isEmpty()) answer.text = path;
        break;
      }
      case DialogKind::Folder: {
        QString path = QFileDialog::getExistingDirectory(request.owner, request.title, request.value);
        if (!path.isEmpty()) answer.text = path;
        break;
      }
      case DialogKind::Color: {
        QColor color = QColorDialog::getColor(request.color, request.owner, request.title);
        answer.accepted = color.isValid();
        answer.color = color;
        break;
      }
      case DialogKind::Font: {
        bool ok = false;
        answer.font = QFontDialog::getFont(&ok, request.font, request.owner, request.title);
        answer.accepted = ok;
        break;
      }
      case DialogKind::Window:
        RunModal(request);
        break;
      case DialogKind::PrintPreview: {
        QPrintPreviewDialog dialog(request.printer, request.owner);
        auto paint = request.paint;
        QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, [paint](QPrinter* p) { paint(p); });
        answer.accepted = dialog.exec() == QDialog::Accepted;
        break;
      }
      case DialogKind::PageSetup: {
        QPageSetupDialog dialog(request.printer, request.owner);
        answer.accepted = dialog.exec() == QDialog::Accepted;
        break;
      }
      case DialogKind::OpenExternal:
        answer.accepted = QDesktopServices::openUrl(QUrl::fromUserInput(request.text));
        break;
    }
    return answer;
  }

 private:
  static int Message(const DialogRequest& request) {
    QMessageBox box(IconOf(request.type), Caption(request.title), Lines(request.text), QMessageBox::NoButton,
                    request.owner);
    std::vector<std::pair<QAbstractButton*, int>> buttons;
    for (int answer : MessageButtons(request.type)) {
      buttons.emplace_back(box.addButton(MessageButtonCaption(answer), RoleOf(answer)), answer);
    }
    int escape = MessageEscapeAnswer(request.type);
    for (auto& [button, answer] : buttons) {
      if (answer == escape) box.setEscapeButton(button);
    }
    box.exec();
    for (auto& [button, answer] : buttons) {
      if (box.clickedButton() == button) return answer;
    }
    return escape;
  }

  static std::optional<QString> Input(const DialogRequest& request) {
    QInputDialog dialog(request.owner);
    dialog.setWindowTitle(Caption(request.title));
    dialog.setLabelText(Lines(request.text));
    dialog.setOkButtonText(MessageButtonCaption(kAnswerOk));
    dialog.setCancelButtonText(MessageButtonCaption(kAnswerCancel));
    if (request.type == 1) {
      dialog.setInputMode(QInputDialog::IntInput);
      dialog.setIntRange(INT_MIN, INT_MAX);
      dialog.setIntValue(request.value.toInt());
    } else {
      // Type 2: a password, its characters hidden as typed.
      if (request.type == 2) dialog.setTextEchoMode(QLineEdit::Password);
      dialog.setTextValue(request.value);
    }
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return request.type == 1 ? QString::number(dialog.intValue()) : dialog.textValue();
  }

  static void RunModal(const DialogRequest& request) {
    QPointer<Window> window(request.window);
    if (request.owner && window->parentWidget() != request.owner) {
      window->setParent(request.owner, window->windowFlags() | Qt::Window);
    }
    window->setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    QObject::connect(window, &Window::Closed, &loop, &QEventLoop::quit);
    QObject::connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
    window->Show();
    if (window && !window->IsFinished()) loop.exec(QEventLoop::DialogExec);
  }
};

DialogHost* g_installed = nullptr;

}  // namespace

std::vector<int> MessageButtons(int type) {
  switch (type % 16) {
    case kButtonsOkCancel:
      return {kAnswerOk, kAnswerCancel};
    case kButtonsAbortRetryIgnore:
      return {kAnswerAbort, kAnswerRetry, kAnswerIgnore};
    case kButtonsYesNoCancel:
      return {kAnswerYes, kAnswerNo, kAnswerCancel};
    case kButtonsYesNo:
      return {kAnswerYes, kAnswerNo};
    case kButtonsRetryCancel:
      return {kAnswerRetry, kAnswerCancel};
    default:
      return {kAnswerOk};
  }
}

int MessageEscapeAnswer(int type) {
  std::vector<int> buttons = MessageButtons(type);
  for (int preferred : {kAnswerCancel, kAnswerNo, kAnswerAbort}) {
    if (std::find(buttons.begin(), buttons.end(), preferred) != buttons.end()) return preferred;
  }
  return buttons.front();
}

QString MessageButtonCaption(int answer) {
  switch (answer) {
    case kAnswerOk:
      return QStringLiteral("确定");
    case kAnswerCancel:
      return QStringLiteral("取消");
    case kAnswerAbort:
      return QStringLiteral("中止");
    case kAnswerRetry:
      return QStringLiteral("重试");
    case kAnswerIgnore:
      return QStringLiteral("忽略");
    case kAnswerYes:
      return QStringLiteral("是");
    case kAnswerNo:
      return QStringLiteral("否");
    default:
      return QString();
  }
}

DialogHost& Dialogs() {
  static WidgetDialogHost widgets;
  return g_installed ? *g_installed : widgets;
}

std::function<void()>& BoxOpeningHook() {
  static std::function<void()> hook;
  return hook;
}

void SetBoxOpeningHook(std::function<void()> hook) {
  BoxOpeningHook() = std::move(hook);
}

DialogAnswer AskBox(const DialogRequest& request) {
  if (BoxOpeningHook() && request.kind != DialogKind::OpenExternal) BoxOpeningHook()();
  // A box owned by a window that takes no input (held) would take none either: it opens on its own.
  if (request.owner && !request.owner->isEnabled()) {
    DialogRequest unowned = request;
    unowned.owner = nullptr;
    return Dialogs().Ask(unowned);
  }
  return Dialogs().Ask(request);
}

DialogHost* SetDialogHost(DialogHost* host) {
  DialogHost* previous = g_installed;
  g_installed = host;
  return previous;
}

namespace {

DialogAnswer AskFor(DialogKind kind, const QString& text, const QString& title, const QString& value,
                    QWidget* owner, int type = 0, const QString& filter = QString()) {
  DialogRequest request;
  request.kind = kind;
  request.text = text;
  request.title = title;
  request.value = value;
  request.owner = owner;
  request.type = type;
  request.filter = filter;
  return AskBox(request);
}

}  // namespace

int MessageBox(const QString& text, int type, const QString& title, QWidget* owner) {
  // A refusal that names a stored column is shown with the caption of the field that holds it.
  return AskFor(DialogKind::Message, NameRefusedField(text, owner), title, QString(), owner, type).button;
}

std::optional<QString> InputBox(const QString& prompt, const QString& title, const QString& initial,
                                QWidget* owner) {
  return AskFor(DialogKind::Input, prompt, title, initial, owner).text;
}

std::optional<int> InputInteger(const QString& prompt, const QString& title, int initial, QWidget* owner) {
  std::optional<QString> text =
      AskFor(DialogKind::Input, prompt, title, QString::number(initial), owner, 1).text;
  if (!text) return std::nullopt;
  bool ok = false;
  int value = text->trimmed().toInt(&ok);
  return ok ? std::optional<int>(value) : std::nullopt;
}

std::optional<QString> OpenFileDialog(const QString& title, const QString& filter, const QString& start,
                                      QWidget* owner) {
  return AskFor(DialogKind::OpenFile, QString(), title, start, owner, 0, filter).text;
}

std::optional<QString> SaveFileDialog(const QString& title, const QString& filter, const QString& start,
                                      QWidget* owner) {
  return AskFor(DialogKind::SaveFile, QString(), title, start, owner, 0, filter).text;
}

std::optional<QString> FolderDialog(const QString& title, const QString& start, QWidget* owner) {
  return AskFor(DialogKind::Folder, QString(), title, start, owner).text;
}

std::optional<QColor> ColorDialog(const QColor& initial, QWidget* owner) {
  DialogRequest request;
  request.kind = DialogKind::Color;
  request.color = initial;
  request.owner = owner;
  DialogAnswer answer = AskBox(request);
  return answer.accepted ? std::optional<QColor>(answer.color) : std::nullopt;
}

std::optional<QFont> FontDialog(const QFont& initial, QWidget* owner) {
  DialogRequest request;
  request.kind = DialogKind::Font;
  request.font = initial;
  request.owner = owner;
  DialogAnswer answer = AskBox(request);
  return answer.accepted ? std::optional<QFont>(answer.font) : std::nullopt;
}

bool PrintPreview(QPrinter& printer, std::function<void(QPrinter*)> paint, QWidget* owner) {
  DialogRequest request;
  request.kind = DialogKind::PrintPreview;
  request.printer = &printer;
  request.paint = std::move(paint);
  request.owner = owner;
  return AskBox(request).accepted;
}

bool PageSetup(QPrinter& printer, QWidget* owner) {
  DialogRequest request;
  request.kind = DialogKind::PageSetup;
  request.printer = &printer;
  request.owner = owner;
  return AskBox(request).accepted;
}

void OpenExternal(const QString& target) {
  AskFor(DialogKind::OpenExternal, target, QString(), QString(), nullptr);
}

QString QtFileFilter(const QString& filter) {
  if (filter.isEmpty()) return QString();
  static const QRegularExpression trailing_patterns(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
  QStringList parts = filter.split(QLatin1Char('|'));
  QStringList entries;
  for (int i = 0; i < parts.size(); i += 2) {
    QString description = parts[i];
    description.remove(trailing_patterns);
    QString patterns = i + 1 < parts.size() ? parts[i + 1].trimmed() : QStringLiteral("*");
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    entries << QStringLiteral("%1 (%2)").arg(description.trimmed(), patterns.simplified());
  }
  return entries.join(QStringLiteral(";;"));
}

}  // namespace vz::ui
