// The statistics reports: the purchase summary with a month of purchases, and the service-item
// statistics with the services of the month's work orders.
#include "apps/screenshots/tour.h"
#include "client/shell/module_registry.h"
#include "platform/ui/window.h"

namespace vz {

namespace {

// Parts bought from two suppliers over the last weeks, and repair orders with their services.
bool StoreTourStatistics() {
  // Header and line rows are tied by ID: wxmx.DJID and wxfwxm.DJID name a wxsj row, and the KID of
  // each wxmx line repeats that of its header. Line amounts are quantity times price, such as 4 x
  // 980 = 3920 and 8 x 62.5 = 500, and have to be kept in step by hand. Dates are offsets from the
  // database's current time, with the lines as old as their header, so the rows stay recent on
  // each run.
  const char* const statements[] = {
      "insert into khsj (ID, BH, MC) values (63001, 'GY-01', '杭州东信制冷配件'), (63002, 'GY-02', '宁波海田电器')",
      "insert into pjsj (ID, BH, MC, XH, PJCB) values "
      "(63011, 'P-4001', '变频压缩机', 'ASN98D22UFZ', 'CP-98D22'), "
      "(63012, 'P-4002', '四通阀', 'SHF-7H', 'CP-SHF7'), "
      "(63013, 'P-4003', '启动电容', 'CBB65-35uF', 'CP-C35'), "
      "(63014, 'P-4004', '室外风机电机', 'YDK35-6', 'CP-YDK35'), "
      "(63015, 'P-4005', '电子膨胀阀', 'DPF1.8C', 'CP-DPF18')",
      "insert into wxsj (ID, KID, BH, RQ, DWID) values "
      "(63021, '2', 'JH-0601', now() - interval 20 day, '63001'), "
      "(63022, '2', 'JH-0609', now() - interval 12 day, '63002'), "
      "(63023, '14', 'SQ-0614', now() - interval 6 day, '63001')",
      "insert into wxmx (DJID, KID, PJID, SL, DJ, JE, RQ) values "
      "('63021', '2', '63011', 4, 980, 3920, curdate() - interval 20 day), "
      "('63021', '2', '63012', 10, 45, 450, curdate() - interval 20 day), "
      "('63021', '2', '63013', 30, 8.5, 255, curdate() - interval 20 day), "
      "('63022', '2', '63014', 6, 160, 960, curdate() - interval 12 day), "
      "('63022', '2', '63011', 2, 975, 1950, curdate() - interval 12 day), "
      "('63023', '14', '63015', 8, 62.5, 500, curdate() - interval 6 day), "
      "('63023', '14', '63013', 20, 8.5, 170, curdate() - interval 6 day)",
      "insert into fwxm (ID, BH, MC) values (63031, 'FW-01', '上门检测费'), (63032, 'FW-02', '空调加氟'), "
      "(63033, 'FW-03', '拆装移机'), (63034, 'FW-04', '清洗保养')",
      "insert into wxsj (ID, KID, BH, RQ, KHXM) values "
      "(63041, '1', 'WX-0603', now() - interval 18 day, '陈晓明'), "
      "(63042, '1', 'WX-0611', now() - interval 10 day, '李婷'), "
      "(63043, '1', 'WX-0615', now() - interval 5 day, '赵建国')",
      "insert into wxfwxm (DJID, FWID, FWJE, JSLX, RQ) values "
      "('63041', '63031', '50', '保外', now() - interval 18 day), "
      "('63041', '63032', '180', '保外', now() - interval 18 day), "
      "('63042', '63031', '50', '保内', now() - interval 10 day), "
      "('63042', '63033', '260', '保外', now() - interval 10 day), "
      "('63043', '63034', '120', '保外', now() - interval 5 day), "
      "('63043', '63031', '50', '保外', now() - interval 5 day)",
  };
  // The iterator pair copies the whole array into the argument, so a statement added above is
  // picked up without a count to change.
  return RunTourSql({std::begin(statements), std::end(statements)});
}

// Opens a report the way the registry describes it, through the factory of its module code. An
// unknown code or an entry without a factory returns quietly, so the sign of a wrong code is a
// missing picture and not an error.
void ShootReport(std::string_view code, const QString& dir, const QString& name) {
  const ModuleEntry* entry = FindModule(code);
  const ModuleFactory make = entry ? FactoryOf(*entry) : nullptr;
  if (!make) return;
  ui::Window* window = make(*entry);
  window->resize(1260, 420);
  // No date is set and no button pressed, so the picture shows what the report displays on
  // opening, with its own default range.
  window->Show();
  Settle(100);
  Shoot(*window, dir, name);
  window->Destroy();
}

}  // namespace

// Both reports read the same seed, which is stored once; if that fails neither picture is taken.
void RunStatReportsTour(const QString& dir) {
  if (!StoreTourStatistics()) return;
  ShootReport("4117", dir, QStringLiteral("purchase-summary.png"));
  ShootReport("4126", dir, QStringLiteral("service-item-stats.png"));
}

}  // namespace vz
