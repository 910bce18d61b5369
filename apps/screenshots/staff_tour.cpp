// The clock-in window on a working morning with the day's clock records, the attendance settings with
// their shifts and deduction rules, and the attendance sheet listing the morning.
#include <QTabBar>

#include "platform/ui/controls.h"
#include "platform/ui/tree_view.h"

#include "apps/screenshots/tour.h"
#include "client/staff/attendance_settings_window.h"
#include "client/staff/attendance_sheet_window.h"
#include "client/staff/clock_in_window.h"
#include "client/shell/date_texts.h"

namespace vz {

namespace {

// Four staff members, two shifts, the lateness and early-leave rules and the morning's records.
bool StoreTourAttendance(const std::string& today) {
  return RunTourSql({
      "insert into ygsj (ID, BH, MC, XS) values (8601, 'A01', '陈师傅', '假'), (8602, 'A02', '刘晓燕', '假'), "
      "(8603, 'A03', '赵客服', '假'), (8604, 'A04', '孙仓管', '假')",
      "insert into kqsz (ID, LX, MC, RQ, RQ1, YCSJ) values (8611, '0', '白班', '08:30', '17:30', '5'), "
      "(8612, '0', '晚班', '13:00', '21:00', '10'), (8613, '1', '迟到', '0', '10', '10'), "
      "(8614, '1', '迟到', '11', '30', '20'), (8615, '1', '早退', '0', '30', '20'), "
      "(8616, '1', '旷工', '0', '0', '100'), (8617, '1', '事假', '0', '0', '50')",
      "insert into kqdk (YGID, RQ, LX, SJ, BC, JE) values ('8601', '" + today + "', '上班', '08:26', '白班', ''), "
      "('8602', '" + today + "', '上班', '08:29', '白班', ''), ('8603', '" + today + "', '上班', '08:47', '白班', '-20')",
  });
}

}  // namespace

void RunStaffTour(const QString& dir) {
  const DateTime now{2024, 5, 20, 8, 33, 17};
  if (!StoreTourAttendance(FormatDateText(now, 0))) return;
  auto* clock_in = new ClockInWindow([now] { return now; });
  clock_in->Show();
  Settle(100);
  Shoot(*clock_in, dir, QStringLiteral("clock-in.png"));

  auto* settings = new AttendanceSettingsWindow([clock_in] { clock_in->LoadShifts(); });
  settings->Show();
  settings->findChild<QTabBar*>(QStringLiteral("高级选择夹1"))->setCurrentIndex(1);
  Settle(100);
  Shoot(*settings, dir, QStringLiteral("attendance-settings.png"));
  settings->Destroy();
  clock_in->Destroy();

  auto* sheet = new AttendanceSheetWindow([now] { return now; });
  sheet->Show();
  const QDate day(now.year, now.month, now.day);
  sheet->findChild<ui::DateBox*>(QStringLiteral("日期框1"))->setDate(day);
  sheet->findChild<ui::DateBox*>(QStringLiteral("日期框2"))->setDate(day);
  auto* types = sheet->findChild<ui::ListView*>(QStringLiteral("超级列表框1"));
  for (int i = 0; i < types->ItemCount(); ++i) types->SetChecked(i, i < 2 || i == types->ItemCount() - 1);
  sheet->OnQueryClicked();
  Settle(100);
  Shoot(*sheet, dir, QStringLiteral("attendance-sheet.png"));
  sheet->Destroy();
}

}  // namespace vz
