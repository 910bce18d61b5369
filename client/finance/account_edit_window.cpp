/*
 * Moves one account between the window's controls and the AccountEditController, which does the
 * reading, checking and storing. An opener passes the account ID and parent indicator as window
 * parameters; OnCreate has Prepare turn them into a filled form, and SaveForm gathers the controls
 * back into a form for the controller. The outcome returns the same way, as a saved flag and the
 * ID of the stored record. The parameters are shared by all openers, so they must be set before
 * the window opens and read after it closes.
 */
#include "client/finance/account_edit_window.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "client/documents/table_gateway.h"
#include "client/forms/key_steps.h"
#include "client/shell/data_service_widgets.h"
#include "client/shell/message_window.h"
#include "client/shell/module_registry.h"
#include "client/shell/permission.h"
#include "client/shell/picker_controller.h"
#include "client/shell/saved_record_param.h"
#include "common/text.h"
#include "platform/ui/qt_strings.h"

namespace vz {

// The account ID and the parent indicator must be in place before OpenEntry, because OnCreate
// reads them. The answer is taken from the saved flag right after OpenEntry returns; if no module
// entry is found, nothing is opened and the parameters stay untouched.
bool OpenAccountEditor(const std::string& account_id, long long parent_indicator) {
  const ModuleEntry* editor = FindModule("科目编辑", true);
  if (!editor) return false;
  SetWindowParam(kAccountEditIdParam, account_id);
  SetWindowParam(kAccountEditParentParam, std::to_string(parent_indicator));
  // Cleared first, so that a "1" left by an earlier editor is not taken for a save of this one.
  SetWindowParam(kAccountEditSavedParam, "");
  OpenEntry(*editor);
  return WindowParam(kAccountEditSavedParam) == "1";
}

AccountEditWindow::AccountEditWindow() : controller_(GetTableGateway()) {
  setWindowTitle(QStringLiteral("科目编辑"));
  resize(400, 250);
  const struct {
    const char* name;
    const char* text;
    int top;
  } labels[] = {
      {"标签_代码", "科目代码：", 20}, {"标签_名称", "科目名称：", 56}, {"标签_备注", "备    注：", 92}};
  for (const auto& label : labels)
    Add<QLabel>(QString::fromUtf8(label.name), QRect(20, label.top, 80, 24))
        ->setText(QString::fromUtf8(label.text));
  code_ = Add<QLineEdit>(QStringLiteral("编号编辑框"), QRect(100, 20, 150, 24));
  dash_ = Add<QLabel>(QStringLiteral("标签1"), QRect(254, 20, 26, 24));
  dash_->setText(QStringLiteral("---"));
  suffix_ = Add<QLineEdit>(QStringLiteral("编辑框1"), QRect(282, 20, 90, 24));
  name_ = Add<QLineEdit>(QStringLiteral("项目名编辑框"), QRect(100, 56, 272, 24));
  remark_ = Add<QLineEdit>(QStringLiteral("备注编辑框"), QRect(100, 92, 272, 24));
  // Each box takes no more than its kjkm column holds, so an overlong name or remark is cut while
  // it is entered and not at the save.
  LimitToColumns("kjkm",
                 {{name_, "MC", QStringLiteral("科目名称")}, {remark_, "BZ", QStringLiteral("备注")}});
  disabled_ = Add<QCheckBox>(QStringLiteral("选择框1"), QRect(100, 128, 80, 24));
  disabled_->setText(QStringLiteral("停用"));
  shared_ = Add<QCheckBox>(QStringLiteral("选择框2"), QRect(190, 128, 180, 24));
  shared_->setText(QStringLiteral("所有厂家共用科目"));
  auto* save_next = Add<QPushButton>(QStringLiteral("保存新增"), QRect(100, 176, 84, 30));
  save_next->setText(QStringLiteral("保存新增"));
  auto* save = Add<QPushButton>(QStringLiteral("保存"), QRect(194, 176, 84, 30));
  save->setText(QStringLiteral("保存"));
  auto* cancel = Add<QPushButton>(QStringLiteral("取消"), QRect(288, 176, 84, 30));
  cancel->setText(QStringLiteral("取消"));
  connect(save_next, &QPushButton::clicked, this, &AccountEditWindow::SaveAndAddNext);
  connect(save, &QPushButton::clicked, this, &AccountEditWindow::Save);
  connect(cancel, &QPushButton::clicked, this, &AccountEditWindow::Close);
  // Enter and Tab step through the code's suffix, the name and the remark; the keys start at the name.
  auto* steps = new KeySteps(*this, {this}, {});
  steps->FirstStop([this] {
    name_->setFocus(Qt::OtherFocusReason);
    return true;
  });
}

AccountEditWindow::~AccountEditWindow() = default;

void AccountEditWindow::OnCreate() {
  // Only the catalog sets the link text; taken once, so that no later opener inherits it.
  controller_.SetLinkText(WindowParam(kAccountEditLinkParam));
  SetWindowParam(kAccountEditLinkParam, "");
  SetWindowParam(kAccountEditSavedParam, "0");
  // Prepare has already shown the message, so the window goes at once without offering an empty
  // form.
  if (!Prepare()) Destroy();
}

bool AccountEditWindow::Prepare() {
  AccountEditForm form;
  const std::string message = controller_.Prepare(WindowParam(kAccountEditIdParam),
                                                  LeadingInteger(WindowParam(kAccountEditParentParam)), form);
  if (!message.empty()) {
    ShowMessageBox(Q(message));
    return false;
  }
  // The indicator the controller settled on is written back, because SaveAndAddNext clears only
  // the account ID and then prepares again from this parameter.
  SetWindowParam(kAccountEditParentParam, std::to_string(controller_.parent_indicator()));
  code_->setText(Q(form.code));
  suffix_->setText(Q(form.suffix));
  suffix_->setVisible(!form.editing);
  dash_->setVisible(!form.editing);
  name_->setText(Q(form.name));
  remark_->setText(Q(form.remark));
  disabled_->setChecked(form.disabled);
  shared_->setVisible(form.shared_shown);
  shared_->setChecked(form.shared);
  name_->setFocus();
  return true;
}

bool AccountEditWindow::SaveForm() {
  // The chart of accounts, the bank accounts, the catalog's 科目设置 and the picker all save here.
  AccountEditForm form;
  // The hidden suffix box is what marks an existing account. isVisibleTo asks only whether the box
  // is hidden relative to this window, so the answer does not depend on the window itself being on
  // screen.
  form.editing = !suffix_->isVisibleTo(this);
  form.code = S(code_->text());
  // Asked before the controller sees the form; a refusal leaves the window open with its input.
  if (!MayEditAccount(form.code)) return false;
  form.suffix = form.editing ? std::string() : S(suffix_->text());
  form.name = S(name_->text());
  form.remark = S(remark_->text());
  form.disabled = disabled_->isChecked();
  form.shared_shown = shared_->isVisibleTo(this);
  form.shared = shared_->isChecked();
  if (const std::string message = controller_.Save(form); !message.empty()) {
    ShowMessageBox(Q(message));
    return false;
  }
  SetWindowParam(kAccountEditSavedParam, "1");
  // Names the very record that was stored, so that an opener can select it without guessing from
  // the newest ID.
  SetWindowParam(kSavedRecordIdParam, std::to_string(controller_.account().GetID()));
  return true;
}

void AccountEditWindow::Save() {
  if (SaveForm()) Close();
}

void AccountEditWindow::SaveAndAddNext() {
  if (!SaveForm()) return;
  SetWindowParam(kAccountEditIdParam, "");
  // The save before this has already set the flag to "1". Neither a failing Prepare nor a later
  // cancel resets it, so the opener still learns that something was stored.
  if (!Prepare()) Destroy();
}

}  // namespace vz
