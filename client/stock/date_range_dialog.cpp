/*
 * Asks for a start and an end day and hands them back through two window parameters. The
 * constructor empties both and presets the boxes, from the ini file if a range was kept there;
 * OnConfirm fills them and closes. AskDateRange runs the dialog modally and then looks at the
 * start parameter alone, so that one has to stay empty on every path but OnConfirm.
 */
#include "client/stock/date_range_dialog.h"

#include <QCheckBox>
#include <QDate>
#include <QLabel>
#include <QPushButton>

#include "client/shell/date_texts.h"
#include "client/shell/desk_session.h"
#include "client/shell/module_registry.h"
#include "common/ini_file.h"
#include "platform/ui/controls.h"

namespace vz {
namespace {

constexpr std::string_view kSection = "日期";
constexpr std::string_view kStartKey = "条件日期_小";
constexpr std::string_view kEndKey = "条件日期_大";

IniFile SysIni() {
  return IniFile(Session().sys_ini_path().string());
}

// Cuts to ten characters because the stored end carries a time: "2024-03-31 23:59" gives 31 March.
// Text that is no such date gives an invalid QDate.
QDate DateOf(const std::string& text) {
  return QDate::fromString(QString::fromStdString(text.substr(0, 10)), QStringLiteral("yyyy-MM-dd"));
}

std::string Text(const ui::DateBox& box) {
  return box.date().toString(QStringLiteral("yyyy-MM-dd")).toStdString();
}

}  // namespace

DateRangeDialog::DateRangeDialog() {
  setWindowTitle(QString::fromUtf8(kDateRangeCaption.data(), qsizetype(kDateRangeCaption.size())));
  resize(300, 150);
  Add<QLabel>(QStringLiteral("标签1"), QRect(20, 18, 70, 22))->setText(QStringLiteral("开始日期："));
  start_ = Add<ui::DateBox>(QStringLiteral("日期框1"), QRect(95, 16, 170, 24));
  Add<QLabel>(QStringLiteral("标签2"), QRect(20, 52, 70, 22))->setText(QStringLiteral("结束日期："));
  end_ = Add<ui::DateBox>(QStringLiteral("日期框2"), QRect(95, 50, 170, 24));
  remember_ = Add<QCheckBox>(QStringLiteral("选择框1"), QRect(20, 110, 90, 24));
  remember_->setText(QStringLiteral("保存条件"));
  ok_ = Add<QPushButton>(QStringLiteral("按钮1"), QRect(120, 108, 70, 28));
  ok_->setText(QStringLiteral("确定"));
  cancel_ = Add<QPushButton>(QStringLiteral("按钮2"), QRect(200, 108, 70, 28));
  cancel_->setText(QStringLiteral("取消"));
  start_->setDate(QDate::currentDate());
  end_->setDate(QDate::currentDate());

  SetWindowParam(kDateRangeStartParam, "");
  SetWindowParam(kDateRangeEndParam, "");
  const std::string saved_start = SysIni().Read(kSection, kStartKey);
  if (!saved_start.empty()) {
    start_->setDate(DateOf(saved_start));
    end_->setDate(DateOf(SysIni().Read(kSection, kEndKey)));
    remember_->setChecked(true);
  } else {
    // With no saved range the period runs from the first of the current month to today, the end
    // set above.
    const DateTime now = GetCurrentDateTime();
    start_->setDate(QDate(now.year, now.month, 1));
  }
  connect(ok_, &QPushButton::clicked, this, &DateRangeDialog::OnConfirm);
  connect(cancel_, &QPushButton::clicked, this, [this] { Close(); });
}

void DateRangeDialog::OnConfirm() {
  const std::string start = Text(*start_);
  // Compared as text, a stamp such as "2024-03-31 10:15" still falls within an end of "2024-03-31
  // 23:59".
  const std::string end = Text(*end_) + " 23:59";
  SetWindowParam(kDateRangeStartParam, start);
  SetWindowParam(kDateRangeEndParam, end);
  // Unticked, both keys are written empty, which the next constructor reads as no saved range.
  const bool remember = remember_->isChecked();
  (void)SysIni().Write(kSection, kStartKey, remember ? start : "");
  (void)SysIni().Write(kSection, kEndKey, remember ? end : "");
  Close();
}

bool AskDateRange(QWidget* owner) {
  (new DateRangeDialog())->ShowModal(owner);
  return !WindowParam(kDateRangeStartParam).empty();
}

}  // namespace vz
