// The attendance sheet at a realistic size: a company whose technicians have 100,000 clock records
// (bench/company_seed), of which 20 staff stay in use (the rest are set out of use here, as a company
// that keeps older records has), then over the last seeded month
//   - the sheet's detail ("打卡流水显示", every type ticked, every shift): which staff member has any
//     record on which day, and the period's records, laid out per day and staff member, and
//   - its summary ("考勤统计"), one query over the period's records joined to the staff,
// each through the attendance sheet's controller on a running vidazuro-host beside the same statements
// sent straight to MariaDB through the C API. Rounds alternate the two paths; the report gives the
// median and the 90th percentile per path.
//
//   build/bench/attendance_sheet_bench [--orders N] [--rounds R]
// Needs the private MariaDB (tools/mariadb-local.sh start; the variables of its `env`). The company
// database, its account and the host's program folder are made for the run and removed after it.
#include <cstdio>
#include <set>
#include <utility>
#include <string>
#include <vector>

#include <QApplication>

#include "bench/seeded_company.h"
#include "client/documents/document_service.h"
#include "client/staff/attendance_sheet_controller.h"
#include "common/text.h"

namespace {

constexpr int kStaffInUse = 20;

vz::DateTime Day(int year, unsigned month, unsigned day) {
  vz::DateTime value;
  value.year = year;
  value.month = static_cast<int>(month);
  value.day = static_cast<int>(day);
  return value;
}

std::string Quoted(const std::string& text) { return "'" + vz::EscapeSqlText(text) + "'"; }

// The detail's statements as the controller sends them: the staff, which staff member has any record
// on which day of the period, and the period's records of the ticked types; the rows are counted as
// the controller lays them out (one "未打卡" row for a day and staff member without any record).
long long DetailDirect(vz::MysqlConnection& db, int year, int days) {
  const auto staff = db.Query("select ID, MC from ygsj where XS <> '真' order by ID");
  if (!staff) return -1;
  std::string types;
  for (const std::string_view type : vz::kAttendanceTypes) {
    types += (types.empty() ? "" : " or ") + std::string("LX = ") + Quoted(std::string(type));
  }
  const std::string month = std::to_string(year) + "-12-";
  std::string in_use;
  for (const auto& member : staff->rows) in_use += (in_use.empty() ? "" : ",") + Quoted(member[0].value_or(""));
  const std::string period = " where RQ >= '" + month + "01' and RQ <= '" + month + std::to_string(days) +
                             "' and YGID in (" + in_use + ")";
  const auto any = db.Query("select distinct RQ, YGID from kqdk" + period);
  const auto records =
      db.Query("select ID, RQ, YGID, LX, SJ, BC from kqdk" + period + " and (" + types + ") order by ID");
  if (!any || !records) return -1;
  std::set<std::pair<std::string, std::string>> clocked;
  for (const auto& row : any->rows) clocked.emplace(row[0].value_or(""), row[1].value_or(""));
  long long rows = static_cast<long long>(records->rows.size());
  for (int d = 1; d <= days; ++d) {
    char day[16];
    std::snprintf(day, sizeof day, "%s%02d", month.c_str(), d);
    for (const auto& member : staff->rows) rows += clocked.count({day, member[0].value_or("")}) == 0 ? 1 : 0;
  }
  return rows;
}

}  // namespace

int main(int argc, char** argv) {
  using vz::bench::FirstValue;
  using vz::bench::Measure;
  using vz::bench::Percentile;
  const vz::bench::BenchOptions options = vz::bench::ReadBenchOptions(argc, argv);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);

  vz::bench::SeededCompany company("attendancebench");
  if (!company.Start(options.plan)) return 1;
  vz::MysqlConnection& db = company.db();
  // The staff that come with every new database stay; technicians fill up the rest.
  const long long others = std::stoll(FirstValue(db, "select count(*) from ygsj where LB <> '维修员' and XS <> '真'"));
  const std::string first = FirstValue(db, "select min(ID) from ygsj where LB = '维修员'");
  (void)db.Execute("update ygsj set XS = '真' where LB = '维修员' and ID >= " +
                   std::to_string(std::stoll(first) + kStaffInUse - others));
  (void)db.Execute("analyze table kqdk, ygsj");
  const std::string staff = FirstValue(db, "select count(*) from ygsj where XS <> '真'");
  const std::string records = FirstValue(db, "select count(*) from kqdk");
  const int year = options.plan.last_year;
  const vz::DateTime from = Day(year, 12, 1);
  const vz::DateTime to = Day(year, 12, 31);
  const std::string month_records = FirstValue(
      db, "select count(*) from kqdk join ygsj on kqdk.YGID = ygsj.ID where XS <> '真' and kqdk.RQ >= '" +
              std::to_string(year) + "-12-01' and kqdk.RQ <= '" + std::to_string(year) + "-12-31 23:59:59'");
  std::printf("%s staff in use, %s clock records, %s of them in December %d by staff in use\n", staff.c_str(),
              records.c_str(), month_records.c_str(), year);

  vz::DocumentService documents(company.session().data_client());
  vz::AttendanceSheetController sheet(documents, company.session().data_service());
  const std::vector<std::string> every_type(std::begin(vz::kAttendanceTypes), std::end(vz::kAttendanceTypes));
  const std::string summary_sql =
      "select kqdk.ID, kqdk.YGID, kqdk.RQ, kqdk.LX, kqdk.SJ, kqdk.BC, ygsj.MC from kqdk join ygsj on kqdk.YGID = "
      "ygsj.ID where XS <> '真' and kqdk.RQ >= '" +
      std::to_string(year) + "-12-01' and kqdk.RQ <= '" + std::to_string(year) + "-12-31 23:59:59' order by kqdk.ID";

  struct Path {
    std::vector<double> ms;
    long long rows = 0;
  };
  Path detail_host, detail_direct, summary_host, summary_direct;
  for (int round = 0; round < options.rounds + 2; ++round) {
    // Two warm-up rounds, not counted; the order of the paths turns round by round.
    const bool counted = round >= 2;
    auto host = [&] {
      std::vector<vz::SheetDetailRow> rows;
      const double detail_ms = Measure([&] { (void)sheet.Detail(from, to, 0, every_type, "", rows); });
      std::vector<vz::SheetSummaryRow> summary;
      const double summary_ms = Measure([&] { summary = sheet.Summary(from, to, 0); });
      detail_host.rows = static_cast<long long>(rows.size());
      summary_host.rows = static_cast<long long>(summary.size());
      if (counted) {
        detail_host.ms.push_back(detail_ms);
        summary_host.ms.push_back(summary_ms);
      }
    };
    auto direct = [&] {
      long long rows = 0;
      const double detail_ms = Measure([&] { rows = DetailDirect(db, year, 31); });
      std::size_t summary_rows = 0;
      const double summary_ms = Measure([&] {
        const auto result = db.Query(summary_sql);
        summary_rows = result ? result->rows.size() : 0;
      });
      detail_direct.rows = rows;
      summary_direct.rows = static_cast<long long>(summary_rows);
      if (counted) {
        detail_direct.ms.push_back(detail_ms);
        summary_direct.ms.push_back(summary_ms);
      }
    };
    if (round % 2 == 0) {
      host();
      direct();
    } else {
      direct();
      host();
    }
  }
  const auto report = [](const char* workload, const char* path, const Path& p, const char* unit) {
    std::printf("| %s | %s | %.1f | %.1f | %lld %s |\n", workload, path, Percentile(p.ms, 0.5),
                Percentile(p.ms, 0.9), p.rows, unit);
  };
  std::printf("\n| workload | path | median ms | p90 ms | result |\n|---|---|---:|---:|---:|\n");
  report("detail, a month, 20 staff", "desk → host", detail_host, "rows");
  report("detail, a month, 20 staff", "MariaDB C API", detail_direct, "rows");
  report("summary, a month", "desk → host", summary_host, "staff rows");
  report("summary, a month", "MariaDB C API", summary_direct, "records read");
  return 0;
}
