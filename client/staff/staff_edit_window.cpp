/*
 * Edits one staff record in a window. Open reads the record id from a window param, has
 * controller_ open the record and spreads StaffEditRecord over the field panel, the remark box and
 * the four flag boxes. Save gathers them again for controller_ and, on success, updates the staff
 * list row and leaves the saved id in a param. edit_id_ links these steps; a LeadingInteger above
 * 0 marks a stored record. Both save buttons share Save, then either close the window or reopen it
 * for a new record. Double-clicking the password label starts a separate password change.
 */
#include "client/staff/staff_edit_window.h"

#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "client/data/data_client.h"
#include "client/documents/layout_text.h"
#include "client/documents/table_gateway.h"
#include "client/forms/date_typing.h"
#include "client/forms/field_captions.h"
#include "client/forms/field_panel.h"
#include "client/forms/key_steps.h"
#include "client/shell/data_service_widgets.h"
#include "client/shell/desk_session.h"
#include "client/shell/lookup_combos.h"
#include "client/shell/module_registry.h"
#include "client/shell/permission.h"
#include "client/shell/saved_record_param.h"
#include "client/staff/staff_list_window.h"
#include "common/text.h"
#include "platform/ui/canvas.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/qt_strings.h"

namespace vz {

namespace {

constexpr int kFlagsHeight = 30;
constexpr int kButtonRow = 40;

bool IsDateField(const FieldPanel& panel, int index) {
  const std::string type = panel.GetFieldInputType(index);
  return type == "6" || type == "7";
}

}  // namespace

// documents_ is handed to controller_, and C++ initialises members in declaration order, so
// documents_ has to be declared first.
StaffEditWindow::StaffEditWindow()
    : documents_(Session().data_client()),
      controller_(Session().data_service(), GetTableGateway(), documents_),
      panel_(std::make_unique<FieldPanel>()) {
  setWindowTitle(Q(kStaffEditCaption));
  resize(640, 520);
  BindStoredColumns(*panel_, "ygsj");
  canvas_ = Add<ui::Canvas>(QStringLiteral("画板1"));
  edit_box_ = Add<QLineEdit>(QStringLiteral("编辑框1"), QRect(), canvas_);
  operator_box_ = Add<QCheckBox>(QStringLiteral("操作员选择框1"));
  operator_box_->setText(QStringLiteral("系统操作员标志"));
  salesman_box_ = Add<QCheckBox>(QStringLiteral("业务员选择框"));
  salesman_box_->setText(QStringLiteral("业务员标志"));
  technician_box_ = Add<QCheckBox>(QStringLiteral("维修员选择框3"));
  technician_box_->setText(QStringLiteral("维修员标志"));
  left_box_ = Add<QCheckBox>(QStringLiteral("离职选择框5"));
  left_box_->setText(QStringLiteral("离职标志"));
  remark_label_ = Add<QLabel>(QStringLiteral("标签备注"));
  remark_label_->setText(QStringLiteral("备注"));
  remark_ = Add<QPlainTextEdit>(QStringLiteral("编辑框备注"));
  LimitToColumn(*remark_, "ygsj", "BZ", QStringLiteral("备注"));
  password_label_ = Add<QLabel>(QStringLiteral("透明标签1"));
  password_label_->setText(QStringLiteral("初始登录密码：946"));
  save_new_ = Add<QPushButton>(QStringLiteral("员工保存新增按钮"));
  save_new_->setText(QStringLiteral("保存新增"));
  save_ = Add<QPushButton>(QStringLiteral("员工保存按钮"));
  save_->setText(QStringLiteral("保存"));
  cancel_ = Add<QPushButton>(QStringLiteral("取消按钮"));
  cancel_->setText(QStringLiteral("取消"));

  connect(save_, &QPushButton::clicked, this, &StaffEditWindow::OnSaveClicked);
  connect(save_new_, &QPushButton::clicked, this, &StaffEditWindow::OnSaveAndNewClicked);
  connect(cancel_, &QPushButton::clicked, this, [this] { Close(); });
  connect(operator_box_, &QCheckBox::clicked, this, &StaffEditWindow::OnOperatorClicked);
  connect(edit_box_, &QLineEdit::returnPressed, this, [this] { panel_->MoveToNextField(); });
  // Enter and Tab step through the panel's fields, then to the remark.
  new KeySteps(*this, {remark_}, {panel_.get()});
  ui::OnEvent(password_label_, QEvent::MouseButtonDblClick, [this](QEvent*) {
    OnPasswordLabelDoubleClicked();
    return true;
  });
}

// Defined here, where field_panel.h is included, because destroying the unique_ptr in panel_ needs
// the complete FieldPanel type.
StaffEditWindow::~StaffEditWindow() = default;

void StaffEditWindow::OnCreate() {
  Open();
}

// The canvas takes what the fixed rows leave: at a height of 520 it gets 520 - 40 - 30 - 80 - 10 =
// 360, the flags start at 365, the remark at 395 and the buttons at 486.
void StaffEditWindow::OnResize() {
  const int button_y = height() - kButtonRow + 6;
  const int remark_height = 80;
  canvas_->setGeometry(1, 1, width() - 2,
                       std::max(0, height() - kButtonRow - kFlagsHeight - remark_height - 10));
  // A resize may come before Open has attached any fields.
  if (panel_->GetFieldCount() > 0) panel_->Layout();
  const int flags_y = canvas_->y() + canvas_->height() + 4;
  operator_box_->setGeometry(50, flags_y, 130, 24);
  salesman_box_->setGeometry(185, flags_y, 110, 24);
  technician_box_->setGeometry(300, flags_y, 110, 24);
  left_box_->setGeometry(415, flags_y, 100, 24);
  const int remark_y = flags_y + kFlagsHeight;
  remark_label_->setGeometry(canvas_->x() + 2, remark_y, 44, 22);
  remark_->setGeometry(canvas_->x() + 50, remark_y, std::max(0, canvas_->width() - 70), remark_height);
  password_label_->setGeometry(12, button_y + 4, 200, 22);
  cancel_->setGeometry(width() - 96, button_y, 84, 28);
  save_->setGeometry(width() - 186, button_y, 84, 28);
  save_new_->setGeometry(width() - 276, button_y, 84, 28);
}

void StaffEditWindow::Open() {
  edit_id_ = WindowParam(kStaffEditIdParam);
  // OnSaveAndNewClicked writes "-1" before it calls Open again: the fields attached by the earlier
  // Open stay in place and only their values are refilled.
  if (edit_id_ != "-1") {
    panel_->Attach(canvas_, edit_box_, Session().layouts().GetLayoutText(kStaffLayoutKey), "H", 1);
    // The remark has its own box, so BZ leaves the panel and Save sends it only as input.remark.
    // Panel fields count from 1, hence the test for above 0.
    if (const int remark = panel_->FindField("BZ"); remark > 0) panel_->RemoveField(remark);
    panel_->Layout(4, 10, 28, 2);
    panel_->AddEventHandler(kOpenValueListEvent, [this] { OpenLookup(); });
  }
  edit_box_->clear();
  controller_.OpenRecord(edit_id_);
  SetWindowParam(kStaffEditIdParam, edit_id_);
  const Row& record = StaffEditRecord();
  for (int i = 1; i <= panel_->GetFieldCount(); ++i) {
    const std::string key = panel_->GetFieldKey(i);
    const std::string value = record.Get(key);
    // These two fields keep the stored value as field data beside the text shown to the user. Save
    // reads that data back for the same two keys, so both places must name the same fields.
    if (key == "TCID" || key == "MDID") panel_->SetFieldData(i, value);
    panel_->SetFieldValue(i, controller_.ShownText(key, value, IsDateField(*panel_, i)));
  }
  remark_->setPlainText(Q(record.Get("BZ")));
  left_box_->setChecked(record.Get("XS") == "真");
  operator_box_->setChecked(record.Get("CZY") == "真");
  salesman_box_->setChecked(record.Get("YWY") == "真");
  technician_box_->setChecked(record.Get("QXZID") == "真");
  // XT "1" locks the operator and left flags. The window is reused for further records, so
  // setEnabled must also unlock them when the next one is not such a record.
  const bool system_record = record.Get("XT") == "1";
  operator_box_->setEnabled(!system_record);
  left_box_->setEnabled(!system_record);
}

void StaffEditWindow::OpenLookup() {
  (void)OpenFieldLookup(*panel_, "", 0, edit_box_, "", Session().data_service());
}

// Returns an empty string on success and otherwise the text to show. Each refusal returns before
// the list row and the saved id are touched, so a failed save leaves both as they were.
std::string StaffEditWindow::Save() {
  const bool stored = LeadingInteger(edit_id_) > 0;
  if (!MayDo(stored ? Action::kChangeStaff : Action::kNewStaff, {}, false))
    return std::string(kNoPermissionText);
  // Must run before the date check and the loop below, which would otherwise miss text still being
  // edited.
  panel_->CommitEdit();
  if (std::string refused = UnreadableDateMessage({panel_.get()}); !refused.empty()) return refused;
  StaffEditInput input;
  for (int i = 1; i <= panel_->GetFieldCount(); ++i) {
    const std::string key = panel_->GetFieldKey(i);
    input.fields.emplace_back(
        key, key == "TCID" || key == "MDID" ? panel_->GetFieldData(i) : panel_->GetFieldValue(i));
  }
  input.remark = remark_->toPlainText().toStdString();
  input.operator_flag = operator_box_->isChecked();
  input.salesman = salesman_box_->isChecked();
  input.technician = technician_box_->isChecked();
  input.left = left_box_->isChecked();
  const StaffSaveResult result = controller_.Save(edit_id_, input);
  if (!result.error.empty()) return result.error;
  UpdateStaffListRow(edit_id_, StaffEditRecord());
  SetWindowParam(kSavedRecordIdParam, std::to_string(StaffEditRecord().GetID()));
  // A notice does not undo the save; it is shown here, before the caller closes or reopens the
  // window.
  TellNotice(result.notice);
  return {};
}

void StaffEditWindow::TellNotice(const std::string& notice) {
  if (!notice.empty()) ui::MessageBox(Q(notice), ui::kButtonsOk, QString(), this);
}

void StaffEditWindow::OnSaveClicked() {
  if (const std::string result = Save(); !result.empty()) {
    ui::MessageBox(Q(result), ui::kButtonsOk, QString(), this);
    return;
  }
  Close();
}

void StaffEditWindow::OnSaveAndNewClicked() {
  if (const std::string result = Save(); !result.empty()) {
    ui::MessageBox(Q(result), ui::kButtonsOk, QString(), this);
    return;
  }
  // Open takes the id from this param, not from edit_id_, so it must be set first.
  SetWindowParam(kStaffEditIdParam, "-1");
  Open();
}

void StaffEditWindow::OnOperatorClicked() {
  password_label_->setVisible(operator_box_->isChecked());
}

void StaffEditWindow::OnPasswordLabelDoubleClicked() {
  // Goes on only when the session's staff_id is "1" and the record is already stored.
  if (Session().staff_id != "1" || LeadingInteger(edit_id_) <= 0) return;
  // The current password is never shown: the box starts empty.
  const std::optional<QString> typed = ui::InputBox(QStringLiteral("修改密码！"), QString(), QString(), this);
  if (!typed) return;
  const std::string password = typed->toStdString();
  const auto change =
      controller_.ChangePassword(Session().staff_id, Session().current_staff.Get("BH"), edit_id_, password);
  if (!change.error.empty()) ui::MessageBox(Q(change.error), ui::kButtonsOk, QString(), this);
  // The error and changed are tested separately, so a change reported along with an error still
  // reaches the session. staff_id is "1" at this point, so only the record with id 1 goes further.
  if (!change.changed || LeadingInteger(edit_id_) != LeadingInteger(Session().staff_id)) return;
  // The administrator's own password: the idle lock takes the new one, in the form the row stores it
  // (the sender's logins took it with the change).
  Session().login_password = password;
  Session().current_staff.Set("MM", WithFullWidthAmpersands(password));
}

}  // namespace vz
