/*
 * Builds a settings window with two tabs and ties the seven tick boxes of the second tab to keys
 * in one section of sys.ini. The table kSwitches drives this: a box's place in it is also its
 * index in boxes_ and the argument of OnSwitchClicked, which writes that one key. The start page
 * comes from two window parameters, one emptied on reading and the other set back to "0" on
 * closing. The OK button just closes, since each click has already been written.
 */
#include "client/admin/reminder_settings_window.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QTabWidget>

#include "client/shell/desk_session.h"
#include "client/shell/module_registry.h"
#include "common/ini_file.h"
#include "common/text.h"

namespace vz {
namespace {

constexpr std::string_view kSection = "提醒设置";

struct ReminderSwitch {
  const char* name;
  const char* caption;
  std::string_view key;
};
constexpr ReminderSwitch kSwitches[] = {
    {"选择框门店接单关闭", "关闭门店接单提醒", "门店接单提醒关闭"},
    {"选择框微信关闭", "关闭微信提醒", "微信提醒关闭"},
    {"选择框来电关闭2", "关闭来电提醒", "来电提醒关闭"},
    {"选择框短信关闭1", "关闭短信提醒", "短信提醒关闭"},
    {"选择框预约关闭3", "关闭预约提醒", "预约提醒关闭"},
    {"选择框维修确认转换", "维修检测里工单状态显示红点", "维修确认提醒转换"},
    {"选择框维修确认关闭", "关闭维修确认提醒", "维修确认提醒关闭"},
};

// The page to show: the kind a work-order list handed over, else the opener's page. The kind is
// taken once, so that a later opener's page is not overridden by a stale kind.
int StartPage() {
  const std::string kind = WindowParam(kReminderSettingsKindParam);
  SetWindowParam(kReminderSettingsKindParam, "");
  return static_cast<int>(LeadingInteger(kind.empty() ? WindowParam(kReminderSettingsPageParam) : kind));
}

}  // namespace

ReminderSettingsWindow::ReminderSettingsWindow(DeskSession& session) : session_(session) {
  setWindowTitle(QStringLiteral("设置"));
  resize(420, 330);
  pages_ = Add<QTabWidget>(QStringLiteral("高级选择夹1"), QRect(8, 8, 404, 314));
  auto* checks = new QWidget;
  pages_->addTab(checks, QStringLiteral("维修检测设置"));
  auto* reminders = new QWidget;
  pages_->addTab(reminders, QStringLiteral("弹出提醒设置"));
  auto* group = Add<QGroupBox>(QStringLiteral("分组框提醒设置"), QRect(12, 10, 376, 220), reminders);
  group->setTitle(QStringLiteral("提醒设置"));
  // Seven rows, 27 apart from 24 on, put the last box at 186 to 208, inside the group's height of
  // 220; an eighth would end at 235.
  int top = 24;
  for (const ReminderSwitch& entry : kSwitches) {
    auto* box = Add<QCheckBox>(QString::fromUtf8(entry.name), QRect(16, top, 340, 22), group);
    box->setText(QString::fromUtf8(entry.caption));
    // Taken before push_back, so it is the new box's place in both boxes_ and kSwitches: the third
    // box gets 2 and writes 来电提醒关闭.
    const int index = static_cast<int>(boxes_.size());
    connect(box, &QCheckBox::clicked, this, [this, index] { OnSwitchClicked(index); });
    boxes_.push_back(box);
    top += 27;
  }
  auto* ok = Add<QPushButton>(QStringLiteral("按钮确定"), QRect(290, 238, 90, 28), reminders);
  ok->setText(QStringLiteral("确 定"));
  connect(ok, &QPushButton::clicked, this, &ReminderSettingsWindow::Close);

  const int page = StartPage();
  pages_->setCurrentIndex(page);
  if (page != 1) return;
  const IniFile ini(session_.sys_ini_path().string());
  // setChecked does not emit clicked, so filling the boxes writes nothing back to the file. A
  // value other than 真 leaves the box unticked.
  for (std::size_t i = 0; i < boxes_.size(); ++i)
    boxes_[i]->setChecked(ini.Read(kSection, kSwitches[i].key) == "真");
}

void ReminderSettingsWindow::OnSwitchClicked(int index) {
  (void)IniFile(session_.sys_ini_path().string())
      .Write(kSection, kSwitches[index].key,
             boxes_[static_cast<std::size_t>(index)]->isChecked() ? "真" : "假");
}

void ReminderSettingsWindow::OnDestroy() {
  SetWindowParam(kReminderSettingsPageParam, "0");
}

}  // namespace vz
