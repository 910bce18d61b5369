// The clock-in window on a working morning with the day's clock records, the attendance settings with
// their shifts and deduction rules, the attendance sheet listing the morning, the month's wage
// calculation, the commission schemes, the staff records, one staff member's record,
// the month's rewards and penalties, the month's saved wages with one line's orders and entries, the
// month's informant and technician assessments and the commission entry on today's repair orders.
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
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
#include "client/staff/informant_assessment_window.h"
#include "client/staff/technician_assessment_window.h"
#include "client/workorders/commission_entry_window.h"
#include "common/ini_file.h"

namespace vz {

namespace {

// Four staff members, two shifts, the lateness and early-leave rules and the morning's records.
bool StoreTourAttendance(const std::string& today) {
  // Staff IDs 8601 to 8604 are the keys that the later wage, assessment and commission rows refer
  // to. In kqsz, LX '0' rows are shifts with start and end times, and LX '1' rows are rules whose
  // RQ and RQ1 bound a range. The records agree with them: 8603 arrives at 08:47 for the 08:30
  // shift, 17 minutes late, which falls in the 11 to 30 rule with the value 20 and matches the
  // stored -20. The two arrivals before 08:30 carry no deduction, and 8604 has no record.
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
  // The ygsj updates need the staff rows from StoreTourAttendance; without them they would change
  // nothing. Only 8601 and 8603 get a scheme. The figures agree with the saved wages stored later:
  // the three orders taken by 8603 add up to 680 + 1250 + 390 = 2320, and 2% of that is 46.4,
  // while 8601 earns 120 + 260 = 380 in commission plus 15 extra.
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

// May's orders with their informants, dispatch, app confirmation and completion times, intake states and
// brands; the technicians on them.
bool StoreTourAssessments() {
  // The statement starts as a bare column list and the loop below appends one value group per row.
  // The column order here has to match the order of the pieces joined there.
  std::string orders =
      "insert into wxsj (ID, KID, BH, YGID, HHZT, WXYGH, PGRQ, WGRQ, YZBM, KHLX, DQPP) values ";
  // The confirmed time is written twice, to WXYGH and to PGRQ, while done goes to WGRQ, points to
  // YZBM and intake to KHLX. An empty done stands for an order still in repair.
  const struct {
    const char* informant;
    const char* state;
    const char* confirmed;
    const char* done;
    const char* points;
    const char* intake;
    const char* brand;
  } rows[] = {
      {"8603", "已完工", "2024-05-06 09:00", "2024-05-06 09:04", "2", "电话", "格力"},
      {"8603", "已完工", "2024-05-06 10:00", "2024-05-06 10:20", "2", "电话", "美的"},
      {"8603", "已完工", "2024-05-07 09:00", "2024-05-07 18:30", "3", "上门", "格力"},
      {"8603", "取消", "2024-05-08 09:00", "2024-05-09 09:00", "0", "电话", "海尔"},
      {"8603", "在修", "2024-05-09 14:00", "", "1", "微信", "海尔"},
      {"8602", "已完工", "2024-05-06 08:30", "2024-05-06 08:33", "1", "电话", "格力"},
      {"8602", "已完工", "2024-05-10 15:00", "2024-05-12 11:00", "2", "上门", "美的"},
      {"8602", "已完工", "2024-05-13 09:00", "2024-05-13 09:05", "1", "微信", "格力"},
  };
  // IDs are handed out by position, 18651 to 18658 for the eight rows, and the wxyg insert below
  // names them literally. Adding or moving a row in the middle therefore shifts which technicians
  // belong to which order.
  int id = 18651;
  for (const auto& row : rows) {
    // The comma goes before each group except the first, recognised by its ID. The ID also
    // completes the order number, so the first row becomes WX240518651.
    orders += std::string(id > 18651 ? ", " : "") + "(" + std::to_string(id) + ", '1', 'WX2405" +
              std::to_string(id) + "', '" + row.informant + "', '" + row.state + "', '" + row.confirmed + "', '" +
              row.confirmed + "', '" + row.done + "', '" + row.points + "', '" + row.intake + "', '" + row.brand +
              "')";
    ++id;
  }
  // Order 18653 gets two technicians, the others one each. The brand inserts select from dual only
  // when dqpp lacks that name, so a brand that is already there is not stored twice.
  return RunTourSql({
      orders,
      "insert into wxyg (DJID, YGID) values ('18651', '8601'), ('18652', '8601'), ('18653', '8601'), "
      "('18653', '8602'), ('18654', '8601'), ('18655', '8602'), ('18656', '8602'), ('18657', '8601'), "
      "('18658', '8602')",
      "insert into jcxx (LBBM, MC) values ('2010', '电话'), ('2010', '上门'), ('2010', '微信')",
      "insert into dqpp (MC) select '格力' from dual where not exists (select 1 from dqpp where MC = '格力')",
      "insert into dqpp (MC) select '美的' from dual where not exists (select 1 from dqpp where MC = '美的')",
      "insert into dqpp (MC) select '海尔' from dual where not exists (select 1 from dqpp where MC = '海尔')",
  });
}

// Today's repair orders with their technicians and a template that shows the entry columns.
bool StoreTourCommissionOrders() {
  // Holds an SQL expression, not a time. It is joined into the insert without quotes, so the
  // database evaluates it and the orders are dated by the server's clock.
  const std::string now = "date_format(now(), '%Y-%m-%d %H:%i')";
  // The template's name, 提成录入, is what ShootCommissionEntry writes to the ini file, so the two
  // must stay the same. The orders cover different cases: 18671 has one technician with an amount,
  // 18672 two with none yet, and 18673 no technician at all.
  return RunTourSql({
      "insert into sysinfo (BH, MC, SZ) values ('rp_templet_setting', '提成录入', '{n:\"提成录入\",H:{BH:{c:"
      "\"单号\",w:110},KHXM:{c:\"客户\",w:90},HHZT:{c:\"工单状态\",w:80},WXYXM:{c:\"维修员\",w:130},"
      "WXYTC:{c:\"维修员提成\",w:90},WXYQTTC:{c:\"其它提成\",w:80},HJJE:{c:\"合计金额\",w:90},"
      "KF:{c:\"服务进度\",w:200}}}')",
      "insert into wxsj (ID, KID, BH, ZH, SH, HHZT, RQ, KHXM, WXYXM, WXYTC, WXYQTTC, HJJE, KF) values "
      "(18671, '1', 'WX2405001', '0', '1', '已完工', " + now + ", '周女士', '陈师傅', '60', '10', 380, '已回访'), "
      "(18672, '1', 'WX2405002', '0', '1', '在修', " + now + ", '吴先生', '陈师傅 刘晓燕', '', '', 260, '等配件'), "
      "(18673, '1', 'WX2405003', '0', '1', '待修', " + now + ", '郑女士', '', '', '', 0, ''), "
      "(18674, '1', 'WX2405004', '0', '3', '已完工', " + now + ", '王先生', '刘晓燕', '45', '', 150, '已完成')",
      "insert into wxyg (DJID, YGID, WXYTC) values ('18671', '8601', '60'), ('18672', '8601', ''), "
      "('18672', '8602', ''), ('18674', '8602', '45')",
  });
}

// Relies on staff 8601 to 8603 being stored already. A failed insert returns from here only, so
// the caller still goes on to the commission entry.
void ShootAssessments(const QString& dir) {
  if (!StoreTourAssessments()) return;
  auto* informants = new InformantAssessmentWindow();
  informants->Show();
  // The range is set to the whole of May before the statistics run, because the seeded orders are
  // dated in May 2024 and not around the real date.
  informants->findChild<ui::DateBox*>(QStringLiteral("日期框1"))->setDate(QDate(2024, 5, 1));
  informants->findChild<ui::DateBox*>(QStringLiteral("日期框2"))->setDate(QDate(2024, 5, 31));
  informants->OnStatisticsClicked();
  Settle(100);
  Shoot(*informants, dir, QStringLiteral("informant-assessment.png"));
  informants->Destroy();

  auto* technicians = new TechnicianAssessmentWindow();
  technicians->Show();
  technicians->findChild<ui::DateBox*>(QStringLiteral("日期框1"))->setDate(QDate(2024, 5, 1));
  technicians->findChild<ui::DateBox*>(QStringLiteral("日期框2"))->setDate(QDate(2024, 5, 31));
  auto* states = technicians->findChild<QComboBox*>(QStringLiteral("录单状态组合框1"));
  // findText gives -1 when the entry is missing, which leaves the box without a selection. The
  // entry 电话 is among the jcxx rows stored above.
  states->setCurrentIndex(states->findText(QStringLiteral("电话")));
  auto* brands = technicians->findChild<QListWidget*>(QStringLiteral("选择列表框1"));
  // Ticks the two brands by exact name and passes over one that is not listed. Of the eight seeded
  // orders, 18651, 18652 and 18656 have both the intake 电话 and one of these brands.
  for (const QString& brand : {QStringLiteral("格力"), QStringLiteral("美的")}) {
    const QList<QListWidgetItem*> found = brands->findItems(brand, Qt::MatchExactly);
    if (!found.isEmpty()) found.front()->setCheckState(Qt::Checked);
  }
  technicians->OnStatisticsClicked();
  Settle(100);
  Shoot(*technicians, dir, QStringLiteral("technician-assessment.png"));
  technicians->Destroy();
}

void ShootCommissionEntry(const QString& dir) {
  if (!StoreTourCommissionOrders()) return;
  (void)IniFile(Session().sys_ini_path().string()).Write("列调整模板", "维修模板3", "提成录入");
  auto* entry = new CommissionEntryWindow();
  entry->Show();
  auto* grid = entry->findChild<ui::Grid*>(QStringLiteral("高级表格1"));
  // Starts at 1 to pass over the header row. The order ID is read from the last column, so the
  // tick in column 0 goes to the right orders however the grid sorts them.
  for (int row = 1; row < grid->RowCount(); ++row) {
    const QString id = grid->Text(row, grid->ColumnCount() - 1);
    if (id == QStringLiteral("18671") || id == QStringLiteral("18672")) grid->SetChecked(row, 0, true);
  }
  Settle(100);
  Shoot(*entry, dir, QStringLiteral("commission-entry.png"));
  entry->Destroy();
}

}  // namespace

// The steps build on each other: attendance rows first, then wages on the same staff, then staff
// details and saved wages. A failed insert in this function ends the tour there and keeps the
// pictures already taken.
void RunStaffTour(const QString& dir) {
  // A fixed moment, three minutes past the start of the 08:30 shift, is handed to the windows as a
  // clock function. The pictures then do not depend on when the tour runs, and the same date is
  // stored with the clock records.
  const DateTime now{2024, 5, 20, 8, 33, 17};
  if (!StoreTourAttendance(FormatDateText(now, 0))) return;
  auto* clock_in = new ClockInWindow([now] { return now; });
  clock_in->Show();
  Settle(100);
  Shoot(*clock_in, dir, QStringLiteral("clock-in.png"));

  // The callback holds a raw pointer to the clock-in window, so that window has to outlive this
  // one; it is destroyed second for that reason.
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
  // Both ends of the range are the same day, the one the clock records were stored under.
  sheet->findChild<ui::DateBox*>(QStringLiteral("日期框1"))->setDate(day);
  sheet->findChild<ui::DateBox*>(QStringLiteral("日期框2"))->setDate(day);
  auto* types = sheet->findChild<ui::ListView*>(QStringLiteral("超级列表框1"));
  // Sets each item explicitly, so ticks from the window's opening state are cleared too. The first
  // two and the last stay ticked: with six items that is 0, 1 and 5.
  for (int i = 0; i < types->ItemCount(); ++i) types->SetChecked(i, i < 2 || i == types->ItemCount() - 1);
  sheet->OnQueryClicked();
  Settle(100);
  Shoot(*sheet, dir, QStringLiteral("attendance-sheet.png"));
  sheet->Destroy();

  if (!StoreTourWages()) return;
  // Set before the wage window is created, so the day is in place when it opens.
  Session().settings().SetWageSettlementDay("25");
  auto* wages = new WageCalculationWindow([now] { return now; });
  wages->Show();
  auto* account = wages->findChild<QComboBox*>(QStringLiteral("帐户组合框"));
  // The account is chosen by its stored ID rather than by position. If no entry carries 284,
  // findData returns -1 and the box has no selection.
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

  // Completes the staff rows for the list and the editor. 8601 receives the fullest record, and
  // 8604 is left without a store, phone or department.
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
  // The editor learns which person to open from this parameter, so it is set before construction.
  // 8601 is the record filled in most completely above.
  SetWindowParam(kStaffEditIdParam, "8601");
  auto* editor = new StaffEditWindow();
  editor->Show();
  Settle(100);
  Shoot(*editor, dir, QStringLiteral("staff-edit.png"));
  editor->Destroy();
  staff->Destroy();

  auto* rewards = new RewardPenaltyListWindow();
  rewards->Show();
  // The seeded reward, penalty and late arrival lie on 10, 11 and 20 May, all inside this range.
  rewards->findChild<ui::DateBox*>(QStringLiteral("日期框1"))->setDate(QDate(2024, 5, 1));
  rewards->findChild<ui::DateBox*>(QStringLiteral("日期框2"))->setDate(QDate(2024, 5, 31));
  rewards->Search();
  Settle(100);
  Shoot(*rewards, dir, QStringLiteral("rewards-penalties.png"));
  rewards->Destroy();

  // In each gzmx row HJ is the sum of base, commissions, rewards and deductions, and WTCHJ is the
  // same without the commissions. For 8601 that is 4200 + 380 + 15 + 200 = 4795, and 4795 - 380 -
  // 15 = 4400. The updates fill in customer and appliance for 8631 and 8632, the two orders 8601
  // worked on.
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
  // Year and month are typed separately and together correspond to the stored YF '202405'.
  query->findChild<QLineEdit*>(QStringLiteral("编辑框1"))->setText(QStringLiteral("2024"));
  query->findChild<QLineEdit*>(QStringLiteral("编辑框2"))->setText(QStringLiteral("05"));
  query->Search();
  // Comes after the search, since the row has to exist before it can be made current; the picture
  // then includes that line's orders and entries.
  query->wages().SetCurrentCell(1, 1);
  Settle(100);
  Shoot(*query, dir, QStringLiteral("wage-query.png"));
  query->Destroy();

  // Runs after the wage windows because its rows add eight more May orders for the same staff,
  // which would otherwise already be in the tables when those windows read them.
  ShootAssessments(dir);
  ShootCommissionEntry(dir);
}

}  // namespace vz
