/*
 * Builds the staff message dialog and carries one message between its controls and the controller.
 * OnCreate takes the message's ID from a window parameter and the mode from the window's tag,
 * fills the recipient list and then, unless the message is new, loads the stored one into the
 * controls. Loading also keeps the row as read together with the draft the controls make of it; a
 * save passes that pair and a fresh draft to the controller. A hidden save button also bars
 * uploading, so loading settles the save button before it shows or hides the upload button.
 */
#include "client/messaging/staff_message_edit_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <algorithm>

#include "client/documents/table_gateway.h"
#include "client/messaging/messaging_dates.h"
#include "client/shell/data_service_widgets.h"
#include "client/shell/date_texts.h"
#include "client/shell/desk_session.h"
#include "client/shell/message_window.h"
#include "client/shell/module_registry.h"
#include "client/shell/permission.h"
#include "common/ini_file.h"
#include "common/text.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/qt_strings.h"

namespace vz {

namespace {

void Label(ui::Window& window, const QString& name, const QString& text, const QRect& at) {
  window.Add<QLabel>(name, at)->setText(text);
}

}  // namespace

// Lays out the controls and connects the buttons, nothing more: the tag that carries the mode is
// set on the finished window, so work that depends on the mode waits for OnCreate.
StaffMessageEditWindow::StaffMessageEditWindow() : controller_(Session()) {
  setWindowTitle(Q(kStaffMessageEditItem));
  resize(620, 470);
  Label(*this, QStringLiteral("标签1"), QStringLiteral("主 题："), QRect(12, 14, 60, 22));
  subject_ = Add<QLineEdit>(QStringLiteral("编辑框1"), QRect(72, 12, 360, 24));
  Label(*this, QStringLiteral("标签2"), QStringLiteral("内 容："), QRect(12, 46, 60, 22));
  text_ = Add<QPlainTextEdit>(QStringLiteral("编辑框2"), QRect(72, 44, 360, 250));
  // Ties both boxes to their columns in xx, so that text typed or pasted stops at what the column
  // holds instead of failing at the save.
  LimitToColumns("xx", {{subject_, "MC", QStringLiteral("主题")}, {text_, "BZ", QStringLiteral("内容")}});
  Label(*this, QStringLiteral("标签3"), QStringLiteral("接收员工："), QRect(444, 14, 80, 22));
  recipients_ = Add<QListWidget>(QStringLiteral("选择列表框1"), QRect(444, 38, 164, 256));
  Label(*this, QStringLiteral("标签4"), QStringLiteral("外部文件："), QRect(12, 306, 70, 22));
  attachment_ = Add<QLineEdit>(QStringLiteral("编辑框3"), QRect(84, 304, 300, 24));
  // Filled by LoadMessage and UploadAttachment alone. The text is the attachment's name and goes
  // into the draft; the tag holds the row's LJ, which OpenAttachment needs.
  attachment_->setReadOnly(true);
  upload_ = Add<QPushButton>(QStringLiteral("超级按钮1"), QRect(388, 303, 34, 26));
  upload_->setText(QStringLiteral("..."));
  open_ = Add<QPushButton>(QStringLiteral("超级按钮2"), QRect(428, 303, 80, 26));
  open_->setText(QStringLiteral("打开文件"));
  keep_showing_ = Add<QCheckBox>(QStringLiteral("选择框1"), QRect(516, 305, 96, 22));
  keep_showing_->setText(QStringLiteral("循环显示"));
  Label(*this, QStringLiteral("标签5"), QStringLiteral("发布日期"), QRect(12, 346, 70, 22));
  published_ = Add<ui::DateBox>(QStringLiteral("日期框1"), QRect(84, 344, 170, 24));
  published_->SetWithTime(true);
  Label(*this, QStringLiteral("标签6"), QStringLiteral("发布人员"), QRect(270, 346, 70, 22));
  // For display: Draft() does not read this box, so a choice made here changes nothing that is
  // saved.
  publisher_ = Add<QComboBox>(QStringLiteral("组合框1"), QRect(340, 344, 140, 24));
  save_ = Add<QPushButton>(QStringLiteral("按钮保存"), QRect(400, 420, 96, 32));
  save_->setText(QStringLiteral("保存"));
  close_ = Add<QPushButton>(QStringLiteral("按钮2"), QRect(508, 420, 96, 32));
  close_->setText(QStringLiteral("关闭"));

  connect(save_, &QPushButton::clicked, this, [this] {
    if (SaveStaffMessage()) Destroy();
  });
  connect(close_, &QPushButton::clicked, this, [this] { Destroy(); });
  connect(upload_, &QPushButton::clicked, this, &StaffMessageEditWindow::UploadAttachment);
  connect(open_, &QPushButton::clicked, this, &StaffMessageEditWindow::OpenAttachment);
}

// The order matters: LoadMessage ticks items that FillRecipients must have added, and the date set
// here stays for a new message or a stored one whose date does not parse.
void StaffMessageEditWindow::OnCreate() {
  message_id_ = Trim(WindowParam(kStaffMessageIdParam));
  const DateTime now = GetSessionDateTime();
  published_->setDateTime(QDateTime(QDate(now.year, now.month, now.day), QTime(now.hour, now.minute)));
  FillRecipients();
  const std::string mode = ui::Tag(this).toStdString();
  if (mode != kStaffMessageNewMode) LoadMessage(mode);
}

// Adds one checkable item per staff member with the ID in UserRole, which loading and drafting
// match on, not the name. The logged-in member also goes into the publisher box. On an error the
// list stays empty.
void StaffMessageEditWindow::FillRecipients() {
  std::string error;
  const RowSet staff = controller_.Staff(&error);
  if (!error.empty()) {
    ShowMessageBox(Q(error));
    return;
  }
  const std::string reader = controller_.ReaderId();
  for (int i = 1; i <= staff.GetCount(); ++i) {
    const Row member = staff.GetItem(i);
    auto* item = new QListWidgetItem(Q(member.Get("MC")), recipients_);
    item->setData(Qt::UserRole, Q(member.Get("ID")));
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
    if (member.Get("ID") == reader) publisher_->addItem(Q(member.Get("MC")), Q(member.Get("ID")));
  }
}

// Runs on opening and again after an edit is saved or refused as moved. If the message no longer
// exists, the subject, text, ticks and shown_ stay as they are; the attachment is read anew either
// way.
void StaffMessageEditWindow::LoadMessage(const std::string& mode) {
  const Row message = controller_.Message(message_id_);
  if (message.GetID() > 0) {
    keep_showing_->setChecked(message.Get("XS") == "真");
    if (const std::optional<DateTime> at = ParseDateTime(message.Get("RQ")))
      published_->setDateTime(QDateTime(QDate(at->year, at->month, at->day), QTime(at->hour, at->minute)));
    subject_->setText(Q(message.Get("MC")));
    text_->setPlainText(Q(message.Get("BZ")));
    if (message.Get("YGID") != controller_.ReaderId()) save_->hide();
    // The publisher may be missing from the recipient list, so the name is looked up by ID.
    // LeadingInteger lets only a number into the condition: "3" gives where ID = '3'.
    const ComboFill publisher = GetTableGateway().FillEmployeeCombo(
        " where ID = '" + std::to_string(LeadingInteger(message.Get("YGID"))) + "'", 1);
    publisher_->clear();
    for (const ComboItem& item : publisher.items)
      if (item.data > 0) publisher_->addItem(Q(item.caption), QString::number(item.data));
    // A stored recipient missing from the list gets no tick. The draft kept in shown_ comes from
    // the same ticks, so the absence does not count as the operator's change.
    const std::vector<std::string> chosen = StaffRecipientIds(message.Get("SYGID"));
    for (int i = 0; i < recipients_->count(); ++i) {
      const std::string id = recipients_->item(i)->data(Qt::UserRole).toString().toStdString();
      const bool ticked = std::find(chosen.begin(), chosen.end(), id) != chosen.end();
      recipients_->item(i)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    }
  }
  const Row attachment = controller_.Attachment(message_id_);
  attachment_->setText(Q(attachment.Get("MC")));
  ui::SetTag(attachment_, Q(attachment.Get("LJ")));
  // Taken after the attachment's name is in its box: Draft() reads that box, and an earlier
  // snapshot would make the name look edited at the next save.
  if (message.GetID() > 0) shown_ = {message, Draft()};
  if (mode == kStaffMessageReadMode) {
    save_->hide();
    // The check box shows the stored XS by now. For a missing message it still has its initial
    // state, hence the second condition.
    if (!keep_showing_->isChecked() && message.GetID() > 0) {
      const std::string error = controller_.MarkRead(message_id_);
      if (!error.empty()) ShowMessageBox(Q(error));
    }
  }
  // Attachments are uploaded only where the message may be saved.
  upload_->setVisible(!save_->isHidden());
}

// Serves both as the baseline in shown_ and as the draft to save, so untouched controls compare
// equal. IDs follow the list's order, not the order of ticking: 7 ticked before 3 gives 3, 7.
StaffMessageDraft StaffMessageEditWindow::Draft() const {
  StaffMessageDraft draft;
  draft.subject = subject_->text().toStdString();
  draft.text = text_->toPlainText().toStdString();
  for (int i = 0; i < recipients_->count(); ++i)
    if (recipients_->item(i)->checkState() == Qt::Checked)
      draft.recipient_ids.push_back(recipients_->item(i)->data(Qt::UserRole).toString().toStdString());
  draft.attachment_name = attachment_->text().toStdString();
  draft.published = MessagingDateTimeOf(published_->dateTime());
  draft.keep_showing = keep_showing_->isChecked();
  return draft;
}

bool StaffMessageEditWindow::SaveStaffMessage() {
  if (!MayDo(Action::kManageStaffMessages)) return false;
  const bool editing = ui::Tag(this).toStdString() == kStaffMessageEditMode;
  // An empty ID makes the controller insert. The returned text is the outcome as well as the
  // message to show: the reload below depends on its being exactly kStaffMessageMovedText.
  const std::string message = controller_.Save(editing ? message_id_ : std::string(), Draft(), shown_);
  if (!message.empty()) {
    ShowMessageBox(Q(message));
    // Changed at another desk meanwhile: the dialog shows the message as stored now. One deleted there
    // keeps what was typed, for the operator to copy; it can no longer be saved.
    if (editing && message == kStaffMessageMovedText) LoadMessage(std::string(kStaffMessageEditMode));
    return false;
  }
  // What is stored now is what the next save holds.
  if (editing) LoadMessage(std::string(kStaffMessageEditMode));
  return true;
}

// The checks come before the file dialog, so nobody picks a file that cannot be sent. An empty or
// "0" ID means the message is not stored yet and has no number to attach the file to.
void StaffMessageEditWindow::UploadAttachment() {
  if (save_->isHidden() || !MayDo(Action::kManageStaffMessages)) return;
  if (!Session().server_connected()) {
    ShowMessageBox(Q(kStaffMessageOfflineText));
    return;
  }
  if (LeadingInteger(message_id_) <= 0) {
    ShowMessageBox(Q(kStaffMessageSaveFirstText));
    return;
  }
  const std::string start = IniFile(Session().sys_ini_path().string()).Read("目录", "图片");
  const std::optional<QString> file =
      ui::OpenFileDialog(Q(kStaffMessageFileDialogTitle), QStringLiteral("所有文件|*.*"), Q(start), this);
  if (!file) return;
  const std::string message = controller_.Upload(message_id_, file->toStdString());
  if (!message.empty()) {
    ShowMessageBox(Q(message));
    return;
  }
  QString name = *file;
  // Cuts after the last separator of either kind: in "C:\a\report.txt" it is at 4, so mid(5) gives
  // "report.txt". Without a separator -1 + 1 keeps the whole name.
  name = name.mid(std::max(name.lastIndexOf(QLatin1Char('\\')), name.lastIndexOf(QLatin1Char('/'))) + 1);
  // The file is already sent, but the message's own column gets this name with the next save.
  attachment_->setText(name);
  ShowMessageBox(Q(kStaffMessageUploadedText));
}

void StaffMessageEditWindow::OpenAttachment() {
  const QString stored = ui::Tag(attachment_);
  if (attachment_->text().isEmpty() || stored.isEmpty()) {
    ShowMessageBox(Q(kStaffMessageNoFileText));
    return;
  }
  std::string message;
  const std::optional<std::string> copy = controller_.LocalCopy(stored.toStdString(), message);
  if (!copy) {
    ShowMessageBox(Q(message));
    return;
  }
  ui::OpenExternal(QString::fromStdString(*copy));
}

}  // namespace vz
