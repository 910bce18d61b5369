// The clock-in window on a working morning with the day's clock records, the attendance settings with
// their shifts and deduction rules, the attendance sheet listing the morning, the month's wage
// calculation, the commission schemes, the staff records, one staff member's record,
// the month's rewards and penalties and the month's saved wages with one line's orders and entries.
#include <QComboBox>
#include <QLineEdit>
#include <QTabBar>

#include "platform/ui/controls.h"
#include "platform/ui/grid.h"
#include "platform/ui/tree_view.h"

#include "apps/screenshots/tour.h"
#include "client/shell/date_texts.h"
#include "client/shell/desk_session.h"
#include "client/staff/attendance_settings_window.h"
#include "client/staff/attendance_sheet_window.h"
#include "client/staff/clock_in_window.h"
#include "client/staff/commission_scheme_window.h"
#include "client/shell/module_registry.h"
#include "client/staff/reward_penalty_windows.h"
#include "client/staff/staff_edit_window.h"
#include "client/staff/staff_list_window.h"
#include "client/staff/staff_records_controller.h"
#include "client/staff/wage_calculation_window.h"
#include "client/staff/wage_query_window.h"

namespace vz {

namespace {

// Four staff members, two shifts, the lateness and early-leave rules and the morning's records.
bool StoreTourAttendance(const std::string& today) {
  return RunTourSql({
      "insert into ygsj (ID, BH, MC, XS) values (8601, 'A01', '陈师傅', '假'), (8602, 'A02', '刘晓燕', "
      "'假'), "
      "(8603, 'A03', '赵客服', '假'), (8604, 'A04', '孙仓管', '假')",
      "insert into kqsz (ID, LX, MC, RQ, RQ1, YCSJ) values (8611, '0', '白班', '08:30', '17:30', '5'), "
      "(8612, '0', '晚班', '13:00', '21:00', '10'), (8613, '1', '迟到', '0', '10', '10'), "
      "(8614, '1', '迟到', '11', '30', '20'), (8615, '1', '早退', '0', '30', '20'), "
      "(8616, '1', '旷工', '0', '0', '100'), (8617, '1', '事假', '0', '0', '50')",
      "insert into kqdk (YGID, RQ, LX, SJ, BC, JE) values ('8601', '" + today +
          "', '上班', '08:26', '白班', ''), "
          "('8602', '" +
          today + "', '上班', '08:29', '白班', ''), ('8603', '" + today +
          "', '上班', '08:47', '白班', '-20')",
  });
}

// Base wages, two schemes, May's repair orders with the technicians' commissions, rewards, penalties
// and a late arrival.
bool StoreTourWages() {
  return RunTourSql({
      "insert into tcgs (ID, BH, MC, GSMX) values (8621, 'commission_formula', '接机提成2%', "
      "'<人员类别:受理员_维修>*<收费金额>*0.02'), (8622, 'commission_formula', '保内安装30%', "
      "'<保内>*<安装>*<人员类别:维修员>*<协作人员:1>*<收费金额>*0.3')",
      "update ygsj set JBGZ = 4200, TCID = '8622' where ID = 8601",
      "update ygsj set JBGZ = 3800 where ID = 8602",
      "update ygsj set JBGZ = 3500, TCID = '8621' where ID = 8603",
      "update ygsj set JBGZ = 3300 where ID = 8604",
      "insert into wxsj (ID, KID, YGID, RQ, WGRQ, HJJE, JSID) values "
      "(8631, '1', '8603', '2024-05-02', '2024-05-03 15:20', 680, ''), "
      "(8632, '1', '8603', '2024-05-06', '2024-05-08 11:05', 1250, ''), "
      "(8633, '1', '8603', '2024-05-12', '2024-05-14 16:40', 390, '')",
      "insert into wxyg (DJID, YGID, WXYTC, WXYQTTC) values ('8631', '8601', '120', '15'), "
      "('8632', '8601', '260', '0'), ('8633', '8602', '80', '20')",
      "insert into ygjlcf (YGID, RQ, TYPE, JE, BZ) values ('8601', '2024-05-10 09:00', '1', 200, '好评'), "
      "('8602', '2024-05-11 09:00', '2', -50, '投诉'), ('8603', '2024-05-20 08:47', '5', -20, '迟到')",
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

  if (!StoreTourWages()) return;
  Session().settings().SetWageSettlementDay("25");
  auto* wages = new WageCalculationWindow([now] { return now; });
  wages->Show();
  auto* account = wages->findChild<QComboBox*>(QStringLiteral("帐户组合框"));
  account->setCurrentIndex(account->findData(QVariant::fromValue<qlonglong>(284)));
  wages->findChild<QLineEdit*>(QStringLiteral("备注编辑框"))->setText(QStringLiteral("五月工资"));
  Settle(100);
  Shoot(*wages, dir, QStringLiteral("wage-calculation.png"));
  wages->Destroy();

  auto* schemes = new CommissionSchemeWindow();
  schemes->Show();
  Settle(100);
  Shoot(*schemes, dir, QStringLiteral("commission-schemes.png"));
  schemes->Destroy();

  if (!RunTourSql({"insert into mdxx (ID, BH, MC, XS) values (8641, 'MD1', '城东店', '假')",
              "update ygsj set MDID = '8641', DH = '13800138001', BMMC = '维修部', ZW = '维修主管', "
              "LB = '全职', QXZID = '真', CSRQ = '1988-03-12', DZRQ = '2019-07-01' where ID = 8601",
              "update ygsj set MDID = '8641', DH = '13800138002', BMMC = '维修部', ZW = '技师', LB = '全职' "
              "where ID = 8602",
              "update ygsj set MDID = '8641', DH = '13800138003', BMMC = '客服部', ZW = '客服', LB = '兼职' "
              "where ID = 8603"}))
    return;
  auto* staff = new StaffListWindow();
  staff->Show();
  Settle(100);
  Shoot(*staff, dir, QStringLiteral("staff-list.png"));
  SetWindowParam(kStaffEditIdParam, "8601");
  auto* editor = new StaffEditWindow();
  editor->Show();
  Settle(100);
  Shoot(*editor, dir, QStringLiteral("staff-edit.png"));
  editor->Destroy();
  staff->Destroy();

  auto* rewards = new RewardPenaltyListWindow();
  rewards->Show();
  rewards->findChild<ui::DateBox*>(QStringLiteral("日期框1"))->setDate(QDate(2024, 5, 1));
  rewards->findChild<ui::DateBox*>(QStringLiteral("日期框2"))->setDate(QDate(2024, 5, 31));
  rewards->Search();
  Settle(100);
  Shoot(*rewards, dir, QStringLiteral("rewards-penalties.png"));
  rewards->Destroy();

  if (!RunTourSql({"insert into wxsj (ID, KID, BH, HJJE, ZDRQ, BZ) values (8695, '39', '202405', 15555, "
                   "'2024-05-31', '五月工资')",
                   "insert into gzmx (YF, YGID, JBGZ, TC, QTTC, JL, KC, HJ, WTCHJ, JSLX) values "
                   "('202405', '8601', 4200, 380, 15, 200, 0, 4795, 4400, 'WGRQ'), "
                   "('202405', '8602', 3800, 80, 20, 0, -50, 3850, 3750, 'WGRQ'), "
                   "('202405', '8603', 3500, 46.4, 0, 0, -20, 3526.4, 3480, 'WGRQ'), "
                   "('202405', '8604', 3300, 0, 0, 0, 0, 3300, 3300, 'WGRQ')",
                   "update wxsj set PGRQ = '2024-05-03 09:10', BH = 'WX240502001', KHXM = '周女士', "
                   "GDDH = '0571-8800123', DQXH = '格力 KFR-35GW', DJLX = '维修', LXDZ = '西湖区文三路18号' "
                   "where ID = 8631",
                   "update wxsj set PGRQ = '2024-05-06 14:00', BH = 'WX240506004', KHXM = '吴先生', "
                   "GDDH = '0571-8800456', DQXH = '美的 MB-80', DJLX = '安装', LXDZ = '拱墅区湖州街9号' "
                   "where ID = 8632"}))
    return;
  auto* query = new WageQueryWindow();
  query->Show();
  query->findChild<QLineEdit*>(QStringLiteral("编辑框1"))->setText(QStringLiteral("2024"));
  query->findChild<QLineEdit*>(QStringLiteral("编辑框2"))->setText(QStringLiteral("05"));
  query->Search();
  query->wages().SetCurrentCell(1, 1);
  Settle(100);
  Shoot(*query, dir, QStringLiteral("wage-query.png"));
  query->Destroy();
}

}  // namespace vz
