// The time the migrations take on an older company database of realistic size: the seeded company, each
// of its work orders also holding what the older parts steps wrote (a 退旧 line filed in the order's own
// old-part intake, a 核销 line that kept the company warehouse and the 借件 document that lent its part to
// the technician), its part lines without KCSL and GDMXID
// and no record of migrations, as an older host left it. Prints the time of each step, for each size.
//
// Then the mending of write-offs lent the old way alone, over every order's 核销 line put back as that
// build left it (the loan's piece and the write-off's both counted out of the company warehouse).
//
//   migration_bench [--orders 10000,30000,100000]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "bench/company_seed.h"
#include "server/mysql/mysql_connection.h"
#include "server/provisioning/company_migrations.h"
#include "server/provisioning/part_line_repair.h"
#include "server/provisioning/testing/company_database.h"

namespace {

using Clock = std::chrono::steady_clock;

bool Run(vz::MysqlConnection& db, const std::string& sql) {
  if (db.Execute(sql)) return true;
  std::fprintf(stderr, "%s: %s\n", sql.substr(0, 120).c_str(), db.error().c_str());
  return false;
}

std::string Insert(vz::MysqlConnection& db, const std::string& sql) {
  return Run(db, sql) ? std::to_string(db.last_insert_id()) : std::string();
}

// Every work order gains the rows the older parts steps left, and the database loses what the
// migrations bring.
bool MakeOlder(vz::MysqlConnection& db) {
  const std::string technician = Insert(db, "insert into ygsj (BH,MC) values ('MB-1','迁移技师')");
  const std::string company = Insert(db, "insert into kfsj (BH,MC,SX1,SX2,XS) values ('MB-Z','迁移总仓','0','0','')");
  const std::string staff = Insert(db, "insert into kfsj (BH,MC,SX1,SX2,XS,SXYGID) values ('MB-S','迁移技师库','0','0','','" +
                                           technician + "')");
  const std::string old = Insert(db, "insert into kfsj (BH,MC,SX1,SX2,XS) values ('MB-J','迁移旧件库','0','1','')");
  const std::string part = Insert(db, "insert into pjsj (BH,MC) values ('MB-P','迁移配件')");
  if (technician.empty() || company.empty() || staff.empty() || old.empty() || part.empty()) return false;
  return Run(db, "create temporary table mb_orders (ID bigint primary key, BH varchar(40)) select ID, BH from "
                 "wxsj where KID = '1'") &&
         Run(db, "insert into wxyg (DJID,YGID) select ID, '" + technician + "' from mb_orders") &&
         Run(db, "insert into wxmx (DJID,KID,BH,PJID,KFID,SL,XSL,DJ,JE,TDWID,ZT) select ID,'1',BH,'" + part +
                     "','" + staff + "','1','','20','-20','6','退旧' from mb_orders") &&
         Run(db, "insert into wxmx (DJID,KID,BH,PJID,KFID,SL,XSL,DJ,JE,TDWID,ZT) select ID,'1',BH,'" + part +
                     "','" + company + "','-1','','5','-5','7','核销' from mb_orders") &&
         Run(db, "insert into wxsj (KID,NO,BH,SH,KFID,ZDYGID,GDID,GDBH,HJJE,BCJS) select '37',ID,concat('MB-J',ID),"
                 "'3','" + old + "',ID,ID,BH,'20','20' from mb_orders") &&
         Run(db, "insert into wxmx (DJID,KID,BH,PJID,KFID,SL,DJ,JE,ZT,GDID,SH) select h.ID,'37',h.BH,'" + part +
                     "','" + old + "','1','20','20','',h.GDID,'3' from wxsj h join mb_orders o on o.ID = h.ZDYGID "
                     "where h.KID = '37' and h.BH = concat('MB-J', o.ID)") &&
         // Each order lent its technician the part it wrote off (a 借件 document naming the order).
         Run(db, "insert into wxsj (KID,NO,BH,SH,GDID,GDBH,TOKFID) select '15',ID,concat('MB-L',ID),'3',ID,BH,'" +
                     staff + "' from mb_orders") &&
         Run(db, "insert into wxmx (DJID,KID,BH,PJID,KFID,SL,DJ,JE,ZT,GDID,SH) select h.ID,'15',h.BH,'" + part +
                     "','" + staff + "','1','5','5','',h.GDID,'3' from wxsj h where h.KID = '15' and h.BH like "
                     "'MB-L%'") &&
         Run(db, "drop temporary table mb_orders") && Run(db, "drop table if exists vzmigration") &&
         Run(db, "alter table wxmx drop column KCSL, drop column GDMXID");
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<long long> sizes = {10000, 30000, 100000};
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--orders") != 0) continue;
    sizes.clear();
    std::stringstream list(argv[i + 1]);
    for (std::string size; std::getline(list, size, ',');) sizes.push_back(std::atoll(size.c_str()));
  }
  std::printf("| work orders | part lines | step | seconds |\n|---|---|---|---|\n");
  for (const long long orders : sizes) {
    vz::testing_support::TestCompanyDatabase company("migratebench", true);
    vz::MysqlConnection db;
    if (!company.problem().empty() || !company.Connect(db)) {
      std::fprintf(stderr, "no database: %s\n", company.problem().c_str());
      return 1;
    }
    vz::bench::SeedPlan plan;
    plan.work_orders = orders;
    vz::bench::SeedResult seeded;
    if (const std::string failure = vz::bench::SeedCompany(db, plan, seeded); !failure.empty() || !MakeOlder(db)) {
      std::fprintf(stderr, "seeding failed: %s\n", failure.c_str());
      return 1;
    }
    const std::string lines = [&] {
      const auto counted = db.Query("select count(*) from wxmx");
      return counted && !counted->rows.empty() ? std::string(counted->rows[0][0].value_or("")) : std::string();
    }();
    auto step_start = Clock::now();
    const auto start = step_start;
    std::string step = "(connect, lock, record)";
    const auto seconds = [](Clock::time_point from) {
      return std::chrono::duration<double>(Clock::now() - from).count();
    };
    const std::string failure = vz::MigrateCompanyDatabase(
        vz::TestDatabaseServer().RootSettings(), company.name(), [&](const std::string& line) {
          // "数据库 x：升级 n/N：name" opens a step; the step before it ends there.
          const std::size_t at = line.find("：升级 ");
          const bool next = at != std::string::npos;
          const bool done = line.ends_with("升级完成");
          if (!next && !done) return;
          std::printf("| %lld | %s | %s | %.2f |\n", orders, lines.c_str(), step.c_str(), seconds(step_start));
          step_start = Clock::now();
          if (next) step = line.substr(line.rfind("：") + std::strlen("："));
        });
    if (!failure.empty()) {
      std::fprintf(stderr, "%s\n", failure.c_str());
      return 1;
    }
    std::printf("| %lld | %s | **all** | %.2f |\n", orders, lines.c_str(), seconds(start));
    if (!Run(db, "update wxmx set KCSL = '-2' where KID = '1' and TDWID = '7'")) return 1;
    const auto mending = Clock::now();
    std::string error;
    const vz::PartLineRepair mended = vz::MendWrittenOffLinesLentTheOldWay(db, {}, error);
    if (!error.empty()) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
    std::printf("| %lld | %s | write-offs lent the old way: %llu mended | %.2f |\n", orders, lines.c_str(),
                static_cast<unsigned long long>(mended.write_offs_mended), seconds(mending));
    std::fflush(stdout);
  }
  return 0;
}
