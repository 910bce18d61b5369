/*
 * Builds the window's controls by hand and carries four text values between them and the
 * controller. OnCreate fills the boxes from the stored settings and keeps the same values in
 * shown_; a save hands both the typed and the shown values over, so that the controller can tell
 * what the operator changed. Save goes from the permission through the checks to the controller
 * and closes the window only when no error comes back. ConfirmPassword merely compares two texts
 * and stores nothing.
 */
#include "client/messaging/cloud_sms_settings_window.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "client/shell/desk_session.h"
#include "client/shell/message_window.h"
#include "client/shell/permission.h"
#include "common/text.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/qt_strings.h"

namespace vz {

namespace {

// One element is one paragraph of the rules label. Neighbouring literals without a comma between
// them form a single element, as in the rule on messages above 70 characters, so a dropped comma
// silently joins two rules.
constexpr const char* kRules[] = {
    " 内容规范",
    "    * 必须带有【签名】，签名内容为：公司或品牌名称，字数要求2-10个字符，运营商规定必填。",
    "    * 签名只能选择审核过的签名。发短信内容首尾不能添加【】",
    "    * 内容合法，不能发送房产、发票、移民等国家法律法规严格禁止的内容。",
    "    * 发送不合法信息，如果帐号被封，充值费用不退还。",
    "计费规则",
    "    * 短信字数<=70个字，按照70个字一条短信计算。中文英文符号统一计算为一个字符。",
    "    * "
    "短信字数>"
    "70个字，占用3个字符作为分条字符，按照67个字记为一条短信计算，多条短信可能在部分手机系统上呈现为一条短信"
    "的"
    "形态，测试时请注意。",
    "    * 发送的短信每条0.10元。",
    "审核规则",
    "    * 签名跟模板报备的情况下，短信发送将直接提交给网关。",
    "    * 如果出现批量短信发送驳回的情况，可能为“敏感词拦截”进入人工审核，请联系客服。",
};

}  // namespace

CloudSmsSettingsWindow::CloudSmsSettingsWindow() : controller_(Session()) {
  setWindowTitle(Q(kCloudSmsSettingsCaption));
  resize(860, 400);
  auto* frame = Add<QFrame>(QStringLiteral("外形框1"), QRect(10, 10, 300, 380));
  frame->setFrameShape(QFrame::StyledPanel);
  const struct {
    const char* label_name;
    const char* caption;
    const char* box_name;
  } entries[] = {{"标签5", "ID号：", "编辑框ID"},
                 {"标签1", "帐号：", "编辑框帐号"},
                 {"标签2", "密码：", "编辑框密码"},
                 {"标签3", "签名：", "编辑框签名"}};
  QLineEdit* boxes[4] = {};
  for (int i = 0; i < 4; ++i) {
    // Rows stand 50 apart: tops 30, 80, 130 and 180. The last box ends at 206, above the button at
    // 240; a fifth row at 230 would run into it.
    const int top = 30 + i * 50;
    Add<QLabel>(QString::fromUtf8(entries[i].label_name), QRect(16, top, 56, 26), frame)
        ->setText(QString::fromUtf8(entries[i].caption));
    boxes[i] = Add<QLineEdit>(QString::fromUtf8(entries[i].box_name), QRect(76, top, 200, 26), frame);
  }
  // The indexes follow the order of entries: reordering the rows there without these lines would
  // save values under the wrong setting and hide the wrong box.
  company_id_ = boxes[0];
  account_ = boxes[1];
  password_ = boxes[2];
  signature_ = boxes[3];
  password_->setEchoMode(QLineEdit::Password);
  auto* confirm = Add<QPushButton>(QStringLiteral("超级按钮云确定"), QRect(76, 240, 100, 32), frame);
  confirm->setText(QStringLiteral("确定"));
  auto* link = Add<ui::HypertextBox>(QStringLiteral("简单超文本框1"), QRect(76, 290, 200, 30), frame);
  link->setFrameShape(QFrame::NoFrame);
  // The event name is the command that LinkClicked delivers; it must stay equal to the word
  // compared in the handler below.
  link->SetHypertext(QStringLiteral("<a event=editpass>修改云端密码</a>"));
  QStringList rules;
  for (const char* line : kRules) rules << QString::fromUtf8(line);
  auto* rules_label = Add<QLabel>(QStringLiteral("标签4"), QRect(320, 10, 530, 380));
  rules_label->setWordWrap(true);
  rules_label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  rules_label->setText(rules.join(QStringLiteral("\n\n")));

  connect(confirm, &QPushButton::clicked, this, &CloudSmsSettingsWindow::Save);
  connect(link, &ui::HypertextBox::LinkClicked, this, [this](const QString& command) {
    if (command == QLatin1String("editpass")) ConfirmPassword();
  });
}

void CloudSmsSettingsWindow::OnCreate() {
  const CloudSmsValues values = controller_.Current();
  // Kept unchanged while the window is open, even after a failed save, so a retry is still
  // measured against what the operator first saw.
  shown_ = values;
  company_id_->setText(Q(values.company_id));
  account_->setText(Q(values.account));
  password_->setText(Q(values.password));
  signature_->setText(Q(values.signature));
}

// Nothing is trimmed here: " acc " keeps its blanks, and only the checks look at trimmed copies.
CloudSmsValues CloudSmsSettingsWindow::Typed() const {
  return {company_id_->text().toStdString(), account_->text().toStdString(), password_->text().toStdString(),
          signature_->text().toStdString()};
}

void CloudSmsSettingsWindow::ConfirmPassword() {
  if (Trim(account_->text().toStdString()).empty()) {
    ShowMessageBox(Q(kCloudAccountRequiredText));
    return;
  }
  // An input box whose characters are hidden (type 2), as the password box's are.
  ui::DialogRequest request;
  request.kind = ui::DialogKind::Input;
  request.text = Q(kConfirmCloudPasswordPrompt);
  request.title = Q(kConfirmCloudPasswordTitle);
  request.owner = this;
  request.type = 2;
  // The comparison is with the password box as it stands, saved or not. An answer without text
  // ends silently, and so does a match.
  const std::optional<QString> typed = ui::Dialogs().Ask(request).text;
  if (typed && *typed != password_->text()) ShowMessageBox(Q(kCloudPasswordMismatchText));
}

void CloudSmsSettingsWindow::Save() {
  if (!MayDo(Action::kEditCloudSmsAccount)) return;
  const CloudSmsValues values = Typed();
  // Refused before the question about blanks, so the operator is not asked to confirm values that
  // cannot be saved anyway.
  if (const std::string refusal = CloudValuesRefusal(values); !refusal.empty()) {
    ShowMessageBox(Q(refusal));
    return;
  }
  // Blanks are allowed after a Yes; with another answer the window stays open with the typed text.
  if (IsCloudAccountIncomplete(values) &&
      ShowMessageBox(Q(kIncompleteCloudAccountText), ui::kButtonsYesNo) != ui::kAnswerYes)
    return;
  const std::string error = controller_.Save(values, shown_);
  if (!error.empty()) {
    ShowMessageBox(Q(error));
    return;
  }
  Close();
}

}  // namespace vz
