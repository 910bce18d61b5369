// The work-order statistics of the last month by brand, the repair details of one brand, the category
// analysis by brand, the orders per status, the technicians' business and the follow-up satisfaction.
#include <QCheckBox>
#include <QDate>

#include "apps/screenshots/tour.h"
#include "client/reports/category_analysis_window.h"
#include "client/reports/satisfaction_stats_window.h"
#include "client/reports/technician_stats_window.h"
#include "client/reports/work_order_stats_window.h"
#include "client/shell/question_tree_view.h"
#include "platform/ui/controls.h"

namespace vz {

namespace {

// Repair orders of the last weeks in three brands, insured and not.
bool StoreTourWorkOrders() {
  // The update derives the remaining columns from the inserted ones, so it has to follow the
  // insert. RQ is text and is parsed with str_to_date before hours are added: PGRQ is one hour
  // later, and WGRQ is (ID - 64000) x 9 hours later, which makes 36 hours for 64004. Only 64001,
  // 64003 and 64004 are finished; the others get an empty WGRQ. The total goes to CJHJ for 保内
  // orders and to YHHJ for 保外 ones. Order 64002 is shared by two technicians.
  const char* const statements[] = {
      "insert into wxsj (ID, KID, BH, RQ, MDID, DQPP, BX, DJLX, HJJE, CLF, QTF, JCF, BCJS, YHJS) values "
      "(64001, '1', 'WX-0701', date_format(now() - interval 25 day, '%Y-%m-%d %H:%i'), '1', '海尔', '保内', "
      "'上门维修', 260, 120, 40, 50, 260, 0), "
      "(64002, '1', 'WX-0702', date_format(now() - interval 21 day, '%Y-%m-%d %H:%i'), '1', '海尔', '保外', "
      "'上门维修', 380, 220, 60, 50, 0, 380), "
      "(64003, '1', 'WX-0703', date_format(now() - interval 16 day, '%Y-%m-%d %H:%i'), '1', '美的', '保外', "
      "'送修', 150, 60, 40, 30, 0, 150), "
      "(64004, '1', 'WX-0704', date_format(now() - interval 9 day, '%Y-%m-%d %H:%i'), '1', '格力', '保内', "
      "'上门维修', 420, 300, 70, 50, 420, 0), "
      "(64005, '1', 'WX-0705', date_format(now() - interval 4 day, '%Y-%m-%d %H:%i'), '1', '格力', '保外', "
      "'送修', 95, 0, 45, 50, 0, 95), "
      "(64006, '1', 'WX-0706', date_format(now() - interval 2 day, '%Y-%m-%d %H:%i'), '1', '海尔', '保外', "
      "'上门维修', 180, 90, 40, 50, 0, 180)",
      "update wxsj set HHZT = case when ID in (64001, 64003, 64004) then '已完工' when ID = 64006 then '待派工' "
      "else '维修中' end, CJHJ = case when BX = '保内' then HJJE else 0 end, "
      "YHHJ = case when BX = '保外' then HJJE else 0 end, "
      "PGRQ = date_format(str_to_date(RQ, '%Y-%m-%d %H:%i') + interval 1 hour, '%Y-%m-%d %H:%i'), "
      "WGRQ = case when ID in (64001, 64003, 64004) then date_format(str_to_date(RQ, '%Y-%m-%d %H:%i') + "
      "interval (ID - 64000) * 9 hour, '%Y-%m-%d %H:%i') else '' end where ID between 64001 and 64006",
      "insert into ygsj (ID, BH, MC) values (64101, 'JS-01', '周建华'), (64102, 'JS-02', '吴立新')",
      "insert into wxyg (DJID, YGID, WXYTC, WXYQTTC) values ('64001', '64101', '30', '5'), ('64002', '64101', '45', '0'), "
      "('64002', '64102', '20', '0'), ('64003', '64101', '15', '0'), ('64004', '64102', '50', '10'), "
      "('64005', '64101', '10', '0'), ('64006', '64102', '20', '0')",
  };
  return RunTourSql({std::begin(statements), std::end(statements)});
}

// Follow-up questions in two groups, one with a sub-group, and the answers of visits to the tour's orders.
bool StoreTourVisitAnswers() {
  // Needs StoreTourWorkOrders to have run, because the answers point to its orders and the update
  // to its technicians. The path in nodeid gives three levels, as in '7.64201.64202.64203'. Five
  // of the six orders are answered: three with 64203, one with 64204 and one with 64205, and each
  // visit is dated later than its order.
  const char* const statements[] = {
      "insert into hfxx (ID, isgroup, nodeid, BH, MC, XS) values (64201, 1, '7.64201', 'HF-01', '服务评价', '假'), "
      "(64202, 1, '7.64201.64202', 'HF-02', '上门服务', '假'), "
      "(64203, 0, '7.64201.64202.64203', 'HF-03', '非常满意', '假'), "
      "(64204, 0, '7.64201.64202.64204', 'HF-04', '满意', '假'), "
      "(64205, 0, '7.64201.64202.64205', 'HF-05', '不满意', '假'), "
      "(64206, 1, '7.64201.64206', 'HF-06', '电话回访', '假'), (64207, 1, '7.64207', 'HF-07', '产品质量', '假')",
      "update ygsj set QXZID = '真' where ID in (64101, 64102)",
      "insert into hfmx (DJID, HFID, RQ) values "
      "('64001', '64203', date_format(now() - interval 20 day, '%Y-%m-%d')), "
      "('64002', '64203', date_format(now() - interval 15 day, '%Y-%m-%d')), "
      "('64003', '64204', date_format(now() - interval 12 day, '%Y-%m-%d')), "
      "('64004', '64203', date_format(now() - interval 6 day, '%Y-%m-%d')), "
      "('64005', '64205', date_format(now() - interval 3 day, '%Y-%m-%d'))",
  };
  return RunTourSql({std::begin(statements), std::end(statements)});
}

}  // namespace

// Five windows work from the first seed, and the sixth needs the answers as well. Each is
// destroyed before the next is built.
void RunStatisticsTour(const QString& dir) {
  if (!StoreTourWorkOrders()) return;
  auto* window = new WorkOrderStatsWindow();
  window->resize(1060, 360);
  window->Show();
  // Thirty days back takes in the oldest seeded order, which is 25 days old. The end date stays as
  // the window set it.
  window->Find<ui::DateBox>(QStringLiteral("日期框1"))->setDate(QDate::currentDate().addDays(-30));
  window->Find<QCheckBox>(QStringLiteral("选择框2"))->setChecked(true);
  window->OnStatisticsClicked();
  Settle(100);
  Shoot(*window, dir, QStringLiteral("work-order-stats.png"));
  window->Destroy();

  const QDate today = QDate::currentDate();
  // The detail window takes its query from this shared handover, so it is filled before
  // construction. The date column comes first, then the two bounds; 09:00 in the format is literal
  // text, not the current time. The last piece begins with " and" so that it can follow other
  // conditions. Orders 64001, 64002 and 64006 are of this brand and, at 25, 21 and 2 days old,
  // inside the range.
  RepairDetailHandover() = {"RQ", today.addDays(-30).toString(QStringLiteral("yyyy-MM-dd 09:00")).toStdString(),
                            today.toString(QStringLiteral("yyyy-MM-dd 09:00")).toStdString(), "-1", " and DQPP ='海尔'"};
  auto* detail = new RepairDetailWindow();
  detail->resize(1060, 300);
  detail->Show();
  Settle(100);
  Shoot(*detail, dir, QStringLiteral("repair-details.png"));
  detail->Destroy();

  auto* categories = new CategoryAnalysisWindow();
  categories->resize(1060, 560);
  categories->Show();
  categories->Find<ui::DateBox>(QStringLiteral("日期框1"))->setDate(QDate::currentDate().addDays(-30));
  categories->OnStatisticsClicked();
  Settle(100);
  Shoot(*categories, dir, QStringLiteral("category-analysis.png"));
  categories->Destroy();

  auto* statuses = new WorkOrderStatusStatsWindow();
  statuses->resize(900, 420);
  statuses->Show();
  // With this start date the six seeded orders count as three finished, two in repair and one
  // waiting for dispatch.
  statuses->Find<ui::DateBox>(QStringLiteral("日期框1"))->setDate(QDate::currentDate().addDays(-30));
  statuses->OnStatisticsClicked();
  Settle(100);
  Shoot(*statuses, dir, QStringLiteral("order-status-stats.png"));
  statuses->Destroy();

  auto* technicians = new TechnicianStatsWindow();
  technicians->resize(1260, 300);
  technicians->Show();
  // Between them the two technicians have seven assignments on six orders, because 64002 is
  // counted for both.
  technicians->Find<ui::DateBox>(QStringLiteral("日期框1"))->setDate(QDate::currentDate().addDays(-30));
  technicians->OnStatisticsClicked();
  Settle(100);
  Shoot(*technicians, dir, QStringLiteral("technician-stats.png"));
  technicians->Destroy();

  // Stored only now, so the earlier windows were photographed before the answers and the change to
  // QXZID existed. A failure here costs only the satisfaction picture.
  if (!StoreTourVisitAnswers()) return;
  auto* satisfaction = new SatisfactionStatsWindow();
  satisfaction->resize(1000, 360);
  satisfaction->Show();
  satisfaction->Find<ui::DateBox>(QStringLiteral("日期框1"))->setDate(QDate::currentDate().addDays(-30));
  auto* groups = satisfaction->Find<QuestionTreeView>(QStringLiteral("超级列表框员工"));
  // The outer group comes first, since its sub-group may not be listed until the outer one has
  // been selected. The item count is read again on each pass, so rows that appear after a
  // selection are searched too.
  for (const QString& name : {QStringLiteral("服务评价"), QStringLiteral("上门服务")})
    for (int i = 0; i < groups->ItemCount(); ++i)
      if (groups->Text(i) == name) groups->SetCurrent(i);
  Settle(100);
  Shoot(*satisfaction, dir, QStringLiteral("satisfaction-stats.png"));
  satisfaction->Destroy();
}

}  // namespace vz
