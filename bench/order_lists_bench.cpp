// The repair desk at a real company's size: a company of 100,000 work orders (bench/company_seed; the
// orders then carry their customer's phone numbers, as the editor copies them from the customer), and
// what the operators do most, each asked the way the desk asks it through a running vidazuro-host
// beside the same statements run straight on MariaDB through the C API:
//   - the repair list ("维修检测") over the last seeded year, its first page and a middle page, with no
//     state ticked and with each state ticked alone, and the list as it opens (the last 10 days);
//     each a page of 100 rows in the list's order, then its row count (DataService::QueryPage);
//   - the list's keyword search, its phone search and an advanced search (brand and technician);
//   - the totals line of the year's list;
//   - a customer's repair history and a caller's phone search as the incoming-call window asks them,
//     and the editor's history by phone;
//   - the goods document query over a month;
//   - a stored order opened in the editor (the window made offscreen and filled; beside it the
//     statements it sent, taken from MariaDB's general log and run again) and a new order with a part
//     line and a technician saved (numbering and stock included; beside it every statement the host
//     ran for one such save, from the save's first read to the reload after it, taken the same way,
//     run again in one transaction and rolled back).
// Rounds alternate the two paths (two warm-up rounds, then the counted ones); the report gives the
// median and the 90th percentile per path. The database has every secondary index (those the host's
// start-up routine adds). Each workload is timed twice in a row: as the desk asked it before (a list
// page as the plain select with " limit offset,100", whatever the condition reads, and its count; the
// editor's history by phone through both phone indexes) and as it asks it now (the path chosen by what
// the condition reads, the page reached through its IDs first and counted in the same pass).
// After both tables, the candidates for the year's totals line and keyword search are timed side by side
// on MariaDB alone, each compared row by row with the desk's statement, beside the parts that bound them.
// With --before-host the "before" of every workload goes through a second host started from that
// program (another build) over the same company database, so that one run sets the earlier statements
// on the earlier host beside the current ones on this build's host; without it both go through this
// build's host.
//
//   build/bench/order_lists_bench [--orders N] [--rounds R] [--before-host PATH]
// Needs the private MariaDB (tools/mariadb-local.sh start; the variables of its `env`). The company
// database, its account and the host's program folder are made for the run and removed after it.
#include <QApplication>
#include <QComboBox>
#include <QDate>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "bench/seeded_company.h"
#include "client/data/count_query.h"
#include "client/data/data_service.h"
#include "client/documents/document_service.h"
#include "client/documents/table_gateway.h"
#include "client/forms/field_panel.h"
#include "client/messaging/incoming_call_controller.h"
#include "client/shell/date_texts.h"
#include "client/shell/document_router.h"
#include "client/shell/module_registry.h"
#include "client/stock/document_query_controller.h"
#include "client/workorders/order_list_query.h"
#include "client/workorders/work_order_controller.h"
#include "client/workorders/work_order_tools.h"
#include "client/workorders/work_order_window.h"
#include "common/text.h"
#include "platform/ui/grid.h"
#include "platform/ui/testing/ui_testing.h"
#include "server/provisioning/company_indexes.h"

namespace {

using vz::bench::FirstValue;
using vz::bench::Percentile;

struct Result {
  std::string what;
  vz::bench::PathTimings timings;
  std::string found;
};

void PrintResults(const std::vector<Result>& results) {
  std::printf(
      "\n| workload | desk → host median ms | p90 | MariaDB C API median ms | p90 | found |\n"
      "|---|---:|---:|---:|---:|---|\n");
  for (const Result& r : results) {
    std::printf("| %s | %.1f | %.1f | %.1f | %.1f | %s |\n", r.what.c_str(),
                Percentile(r.timings.through_host, 0.5), Percentile(r.timings.through_host, 0.9),
                Percentile(r.timings.direct, 0.5), Percentile(r.timings.direct, 0.9), r.found.c_str());
    std::fflush(stdout);
  }
}

// The statements of one logged text: the host sends a save's statements together, joined by ';'
// outside quotes, and the general log keeps them as one entry. A compound statement (a save's hold,
// "BEGIN NOT ATOMIC ...; END") is always sent alone, and its own ';' end nothing.
std::vector<std::string> SentTogether(const std::string& text) {
  if (vz::Trim(text).starts_with("BEGIN NOT ATOMIC")) return {text};
  std::vector<std::string> statements(1);
  char quote = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const char c = text[at];
    if (quote == 0 && c == ';') {
      statements.emplace_back();
      continue;
    }
    statements.back() += c;
    if (quote != 0 && c == '\\' && quote != '`' && at + 1 < text.size()) {
      statements.back() += text[++at];
    } else if (quote != 0 && c == quote) {
      quote = 0;  // a doubled quote closes and opens again
    } else if (quote == 0 && (c == '\'' || c == '"' || c == '`')) {
      quote = c;
    }
  }
  return statements;
}

// The statements a piece of desk work sent to MariaDB, in order, from the server's general log: every
// query of the company account's connections while the work ran.
std::vector<std::string> CapturedStatements(vz::MysqlConnection& db, const std::function<void()>& work) {
  (void)db.Execute("set global log_output = 'TABLE'");
  (void)db.Execute("truncate table mysql.general_log");
  (void)db.Execute("set global general_log = 1");
  work();
  (void)db.Execute("set global general_log = 0");
  std::vector<std::string> statements;
  const auto logged = db.Query(
      "select convert(argument using utf8mb4) from mysql.general_log where command_type = 'Query' and "
      "user_host like 'vz\\_%' order by event_time");
  if (!logged) return statements;
  for (const auto& row : logged->rows) {
    // Statements the host sent together stay together, but for the transaction's bounds among them.
    std::string kept;
    for (const std::string& sql : SentTogether(row[0].value_or(""))) {
      const std::string lower = vz::Trim(sql).substr(0, 20);
      // Session set-up and the transaction's own bounds are the replay's to give.
      if (lower.starts_with("SET ") || lower.starts_with("set ") || lower.starts_with("start transaction") ||
          lower.starts_with("START TRANSACTION") || lower.starts_with("commit") ||
          lower.starts_with("COMMIT") || lower.starts_with("rollback") || lower.starts_with("ROLLBACK") ||
          lower.starts_with("begin")) {
        continue;
      }
      kept += (kept.empty() ? "" : ";") + sql;
    }
    if (!kept.empty()) statements.push_back(kept);
  }
  return statements;
}

// Runs statements straight on MariaDB as the host sent them, reading every result to its end; false
// at the first failure, after which a transaction they opened is rolled back, so that it holds no
// row the next work needs.
bool RunStatements(vz::MysqlConnection& db, const std::vector<std::string>& statements) {
  for (const std::string& sql : statements) {
    const std::vector<std::string> together = SentTogether(sql);
    const bool ran = together.size() > 1 ? db.QueryTogether(together).size() == together.size()
                                         : db.Query(sql).has_value();
    if (!ran) {
      std::fprintf(stderr, "replay: %s: %s\n", sql.substr(0, 120).c_str(), db.error().c_str());
      if (db.in_transaction()) (void)db.Rollback();
      return false;
    }
  }
  return true;
}

void SetCell(vz::WorkOrderWindow& window, const char* grid_name, int row, int column,
             const std::string& text) {
  vz::ui::Grid& grid = *window.Find<vz::ui::Grid>(QString::fromUtf8(grid_name));
  if (grid.RowCount() <= row) grid.SetRowCount(row + 1);
  grid.SetText(row, column, QString::fromStdString(text));
}

int GridColumn(vz::WorkOrderWindow& window, const char* grid_name, const QString& title) {
  vz::ui::Grid& grid = *window.Find<vz::ui::Grid>(QString::fromUtf8(grid_name));
  for (int column = 0; column < grid.ColumnCount(); ++column) {
    if (grid.Text(0, column) == title) return column;
  }
  return 1;
}

// The statement the desk sent before the current one, kept to time beside it.
// The editor's history by phone: the IDs from both phone indexes through a union.
std::string HistoryByPhoneBefore(const std::string& typed) {
  const std::string pattern = "'%" + vz::EscapeSqlLike(typed) + "%'";
  return "select straight_join wxsj.* from (select ID from wxsj where GDDH like " + pattern +
         " union select ID from wxsj where YDDH like " + pattern +
         ") as m join wxsj on wxsj.ID = m.ID order by wxsj.ID limit 0,20";
}

// One way of asking a piece of work on MariaDB alone: its statements, run in turn; the rows of the last
// one are its answer.
struct Candidate {
  std::string what;
  std::vector<std::string> statements;
  // Whether its rows must equal the first candidate's (the desk's statement); a part of a statement
  // (a floor) or a form with other figures is timed beside it without that check.
  bool same_rows = true;
};

// Times candidates side by side on MariaDB alone, rounds turning the order they run in, and prints
// their medians with whether each answered the rows of the first, compared row by row.
void CompareCandidates(vz::MysqlConnection& db, const std::string& title,
                       const std::vector<Candidate>& candidates, int rounds) {
  std::vector<std::vector<double>> ms(candidates.size());
  std::vector<std::string> answers(candidates.size());
  std::vector<bool> failed(candidates.size(), false);
  const auto run = [&](std::size_t at) {
    std::string answer;
    for (const std::string& sql : candidates[at].statements) {
      const auto found = db.Query(sql);
      if (!found && !db.error().empty()) {
        std::fprintf(stderr, "%s: %s: %s\n", candidates[at].what.c_str(), sql.substr(0, 160).c_str(),
                     db.error().c_str());
        failed[at] = true;
        return;
      }
      answer.clear();
      for (const auto& row : found ? found->rows : decltype(found->rows){}) {
        for (const auto& value : row) answer += value.value_or("NULL") + "\t";
        answer += "\n";
      }
    }
    answers[at] = answer;
  };
  for (int round = 0; round < rounds + 2; ++round) {
    for (std::size_t step = 0; step < candidates.size(); ++step) {
      const std::size_t at = (step + static_cast<std::size_t>(round)) % candidates.size();
      const double took = vz::bench::Measure([&] { run(at); });
      if (round >= 2) ms[at].push_back(took);
    }
  }
  std::printf(
      "\n%s (MariaDB alone)\n\n| candidate | median ms | p90 | rows as the desk's statement |\n"
      "|---|---:|---:|---|\n",
      title.c_str());
  for (std::size_t at = 0; at < candidates.size(); ++at) {
    const std::string same = failed[at]                  ? "failed"
                             : at == 0                   ? "(the desk's statement)"
                             : !candidates[at].same_rows ? "not compared"
                             : answers[at] == answers[0] ? "same"
                                                         : "DIFFERENT";
    std::printf("| %s | %.1f | %.1f | %s |\n", candidates[at].what.c_str(), Percentile(ms[at], 0.5),
                Percentile(ms[at], 0.9), same.c_str());
  }
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  const vz::bench::BenchOptions options = vz::bench::ReadBenchOptions(argc, argv);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  vz::ui::ScriptedDialogs dialogs(
      [](const QString& message) { std::fprintf(stderr, "dialog: %s\n", message.toStdString().c_str()); });

  // A timed save that was refused: its figure would be the time of a refusal, so the run fails.
  bool save_refused = false;
  vz::bench::SeededCompany company("orderlistsbench");
  if (!company.Start(options.plan)) return 1;
  vz::MysqlConnection& db = company.db();
  vz::DeskSession& session = company.session();
  if (!options.before_host.empty() && !company.StartBeforeHost(options.before_host)) return 1;
  // "Before" asks through the host of --before-host where there is one, else through this build's.
  vz::DeskSession& before_session = company.before_session();
  const auto session_of = [&](bool earlier) -> vz::DeskSession& {
    vz::DeskSession& side = earlier ? before_session : session;
    vz::SetSession(&side);
    return side;
  };
  // The editor copies the customer's numbers into the order.
  (void)db.Execute(
      "update wxsj join khsj on wxsj.DWID = khsj.ID set wxsj.GDDH = khsj.GDDH, wxsj.YDDH = khsj.YDDH "
      "where wxsj.KID = '1'");
  const auto secondary_indexes = [&] {
    return FirstValue(
        db,
        "select group_concat(distinct concat(TABLE_NAME, '.', INDEX_NAME)) from "
        "information_schema.STATISTICS where TABLE_SCHEMA = database() and INDEX_NAME <> 'PRIMARY'");
  };
  const char* const kAnalyze = "analyze table wxsj, khsj, wxmx, wxyg, wxfwxm, sfkmx, djfygl, pjkc, ldrz";
  (void)db.Execute(kAnalyze);
  std::printf("seeded in %.1f s; %s work orders; secondary indexes: %s\n", company.seeded().seconds,
              FirstValue(db, "select count(*) from wxsj where KID='1'").c_str(), secondary_indexes().c_str());

  const std::string last_day = FirstValue(db, "select left(max(RQ), 10) from wxsj where KID='1'");
  const QDate last = QDate::fromString(QString::fromStdString(last_day), QStringLiteral("yyyy-MM-dd"));
  const auto day_text = [](const QDate& day) {
    return day.toString(QStringLiteral("yyyy-MM-dd")).toStdString();
  };
  const std::vector<std::string> columns = {"BH",   "KHXM", "GDDH",  "LXDZ", "DQLB", "DQPP", "DQXH",
                                            "BXGZ", "HHZT", "WXYXM", "RQ",   "WGRQ", "HJJE", "MDID"};
  const auto list_input = [&](int days) {
    vz::OrderQueryInput input;
    input.search_fields = {{"RQ", day_text(last.addDays(-days)), ""},
                           {"RQ", last_day, ""},
                           {"MDID", "", ""},
                           {"JSDWID", "", ""}};
    input.column_keys = columns;
    input.advanced_fields = {{"BH", "", ""},   {"DWID", "", ""}, {"GDDH", "", ""},
                             {"LXDZ", "", ""}, {"DQPP", "", ""}, {"YGID", "", ""}};
    return input;
  };
  const std::string ordering = vz::OrderListOrdering(false, false);

  // One of the seeded stores (the orders saved by the benchmark carry none).
  const std::string store = FirstValue(db, "select min(MDID) from wxsj where KID = '1'");
  vz::RegisterWorkOrderWindows();
  // Each workload as the desk asked it before and as it asks it now, timed right after each other.
  std::vector<Result> before;
  const auto run_all = [&]() -> std::vector<Result> {
    std::vector<Result> results;
    // A list page as the list asks it: its page of 100 rows, then its count.
    const auto list_page_in = [&](const std::string& what, const std::string& select, int page_number,
                                  const std::string& order) {
      std::string earlier_select = select;
      constexpr std::string_view kWalk = " use index (PRIMARY)";
      if (const std::size_t at = earlier_select.find(kWalk); at != std::string::npos)
        earlier_select.erase(at, kWalk.size());
      // The technicians' order had no last key before.
      const std::string earlier_order =
          order == vz::OrderListOrdering(false, true) ? std::string(" order by wxsj.WXYXM") : order;
      const std::string total = FirstValue(db, vz::CountQueryFor(select + order));
      const long long rows = vz::LeadingInteger(total);
      const int page_index = page_number < 0 ? static_cast<int>(rows / 100 / 2) : page_number;
      const std::string label =
          what + (page_number < 0 ? ", page " + std::to_string(page_index + 1) : ", page 1");
      for (const bool earlier : {true, false}) {
        const std::string sql = earlier ? earlier_select + earlier_order : select + order;
        const auto page_sql = [&](int offset, int count) {
          return earlier ? sql + " limit " + std::to_string(offset) + "," + std::to_string(count)
                         : vz::OrderListPageQuery(select, order, offset, count);
        };
        vz::PageState page;
        page.SetPageSize(100);
        page.SetSql(sql);
        if (!earlier) page.SetPageQuery(page_sql);
        long long host_rows = 0, host_total = 0, direct_rows = 0, direct_total = 0;
        Result result{label, {}, {}};
        result.timings = vz::bench::AlternateRounds(
            options.rounds,
            [&] {
              page.SetPage(page_index + 1);
              const vz::Pager pager = session_of(earlier).data_service().QueryPage(page);
              host_rows = pager.GetRows().GetCount();
              host_total = pager.GetTotal();
            },
            [&] {
              // As the desk: the count from the page's rows where they carry it, else its own statement.
              const auto found = db.Query(page_sql(page_index * 100, 100));
              direct_rows = found ? static_cast<long long>(found->rows.size()) : -1;
              const int counted = found ? found->FieldIndex(vz::kPageTotalColumn) : -1;
              direct_total = counted >= 0 && !found->rows.empty()
                                 ? vz::LeadingInteger(found->rows.front()[counted].value_or(""))
                                 : vz::LeadingInteger(FirstValue(db, vz::CountQueryFor(sql)));
            });
        result.found = std::to_string(host_rows) + " / " + std::to_string(host_total) +
                       (host_rows == direct_rows && host_total == direct_total ? "" : " (direct differs!)");
        std::printf("%s", earlier ? "before:" : "now:");
        PrintResults({result});
        (earlier ? before : results).push_back(result);
      }
    };
    const auto list_page = [&](const std::string& what, const std::string& select, int page_number) {
      list_page_in(what, select, page_number, ordering);
    };

    std::printf("\nthe last seeded day: %s\n", last_day.c_str());
    list_page("list as it opens (last 10 days, every state)", vz::BuildOrderListQuery(list_input(10)), 0);
    for (const std::string state : {"", "待修", "在修", "已完工", "待结算", "已交付"}) {
      vz::OrderQueryInput input = list_input(365);
      if (!state.empty()) input.checked_states = {state};
      const std::string what = "a year, " + (state.empty() ? std::string("every state") : state);
      list_page(what, vz::BuildOrderListQuery(input), 0);
      list_page(what, vz::BuildOrderListQuery(input), -1);
    }

    // A customer with several orders, and the landmarks of the searches.
    const std::string customer = FirstValue(
        db, "select DWID from wxsj where KID='1' group by DWID order by count(*) desc, DWID limit 1");
    const std::string phone = FirstValue(db, "select GDDH from khsj where ID = '" + customer + "'");
    // Two characters of a name on one of the year's orders: a surname and a given name, as typed.
    const std::string customer_name =
        FirstValue(db, "select left(KHXM, 2) from wxsj where KID = '1' and RQ >= '" +
                           day_text(last.addDays(-365)) + "' order by ID desc limit 1");
    {
      vz::OrderQueryInput input = list_input(365);
      input.search_fields[2].data = store;
      list_page("a year, one store of four, every state", vz::BuildOrderListQuery(input), 0);
    }
    list_page_in("a year, every state, technicians' order", vz::BuildOrderListQuery(list_input(365)), -1,
                 vz::OrderListOrdering(false, true));
    {
      vz::OrderQueryInput input = list_input(365);
      input.keyword = customer_name;
      list_page("keyword search (a name in 6 fields), a year", vz::BuildOrderListQuery(input), 0);
      input = list_input(30);
      input.keyword = customer_name;
      list_page("keyword search (a name in 6 fields), 30 days", vz::BuildOrderListQuery(input), 0);
    }
    {
      vz::OrderQueryInput input = list_input(365);
      input.keyword_mode = false;
      input.advanced_fields[2].value = phone;
      list_page("phone search (advanced GDDH), a year", vz::BuildOrderListQuery(input), 0);
    }
    {
      vz::OrderQueryInput input = list_input(365);
      input.keyword_mode = false;
      input.advanced_fields[4].value = "品牌7";
      input.advanced_fields[5].data = FirstValue(db, "select min(ID) from ygsj where LB = '维修员'");
      input.advanced_fields[5].value = "x";
      list_page("advanced search (brand and technician), a year", vz::BuildOrderListQuery(input), 0);
    }

    // Single statements and groups of them, timed as the desk asked them before (`earlier`) and as it
    // asks them now.
    const auto compared = [&](const std::string& what, const std::function<std::string(bool)>& through_host,
                              const std::function<std::vector<std::string>(bool)>& statements) {
      for (const bool earlier : {true, false}) {
        const std::vector<std::string> sql = statements(earlier);
        std::string host_found;
        Result result{what, {}, {}};
        result.timings = vz::bench::AlternateRounds(
            options.rounds,
            [&] {
              (void)session_of(earlier);
              host_found = through_host(earlier);
            },
            [&] { (void)RunStatements(db, sql); });
        result.found = host_found;
        std::printf("%s", earlier ? "before:" : "now:");
        PrintResults({result});
        (earlier ? before : results).push_back(result);
      }
    };
    const auto same = [](const std::vector<std::string>& statements) {
      return [statements](bool) { return statements; };
    };

    {
      const std::string tail = vz::ConditionTail(vz::BuildOrderListQuery(list_input(365)) + ordering);
      // The same statement before and now: it reads the orders' sums in wxsj_list and the technicians'
      // in wxyg_sums already.
      const std::string sql = vz::OrderTotalsQuery(tail);
      compared(
          "totals line, a year",
          [&](bool earlier) { return session_of(earlier).data_service().SelectRow(sql).Get("hjf"); },
          same({sql}));
    }

    vz::IncomingCallController calls;
    {
      const std::string like = vz::EscapeSqlLike(phone);
      const std::vector<std::string> statements = {
          "select ID,MC,GDDH,YDDH,LXDZ,CZ,DZYJ,JDRQ from khsj where GDDH like'" + like + "%' or YDDH like '" +
              like + "%' limit 0,1",
          " select wxsj.BH,wxsj.WGRQ,wxsj.DQPP,wxsj.DQXH,wxsj.JH1,wxsj.WXCS,wxsj.WXYXM,wxsj.ID as wxid from "
          "wxsj "
          "where DWID='" +
              customer + "' limit 0,20"};
      compared(
          "a customer's repair history (incoming call)",
          [&](bool) { return std::to_string(calls.LookUp(phone, false).orders.GetCount()) + " orders"; },
          same(statements));
      const std::vector<std::string> by_phone = {
          statements[0],
          " select wxsj.BH,wxsj.WGRQ,wxsj.DQPP,wxsj.DQXH,wxsj.JH1,wxsj.WXCS,wxsj.WXYXM,wxsj.ID as wxid from "
          "wxsj "
          "where GDDH = '" +
              phone + "' or YDDH = '" + phone + "' limit 0,20"};
      compared(
          "a caller's phone search (incoming call)",
          [&](bool) { return std::to_string(calls.LookUp(phone, true).orders.GetCount()) + " orders"; },
          same(by_phone));
    }

    vz::DocumentService before_documents(before_session.data_client());
    vz::DocumentService documents(session.data_client());
    {
      vz::WorkOrderToolsController before_tools(before_session.data_service(), before_documents);
      vz::WorkOrderToolsController tools(session.data_service(), documents);
      const auto sql = [&](bool earlier) {
        return earlier ? HistoryByPhoneBefore(phone)
                       : vz::OrderHistoryQuery("GDDH", phone, 0, vz::DateTime{});
      };
      compared(
          "the editor's history by phone",
          [&](bool earlier) {
            return std::to_string((earlier ? before_tools : tools).OrderHistory(sql(earlier)).GetCount()) +
                   " orders";
          },
          [&](bool earlier) { return std::vector<std::string>{sql(earlier)}; });
    }

    {
      vz::DocumentQueryController before_query(before_session.data_service(), before_documents);
      vz::DocumentQueryController query(session.data_service(), documents);
      vz::DocumentQuerySearch search;
      search.start = day_text(last.addDays(-30));
      search.end = last_day;
      vz::PageState before_page, page;
      before_page.SetPageSize(100);
      page.SetPageSize(100);
      (void)before_query.Search(search, before_page);
      (void)query.Search(search, page);
      const std::string sql = page.GetSql();
      compared(
          "goods document query, a month, page 1",
          [&](bool earlier) {
            vz::Pager pager;
            vz::PageState& side = earlier ? before_page : page;
            side.SetPage(0);
            (void)(earlier ? before_query : query).LoadPage(side, pager);
            return std::to_string(pager.GetRows().GetCount()) + " / " + std::to_string(pager.GetTotal());
          },
          same({sql + " limit 0,100", vz::CountQueryFor(sql)}));
    }

    // The editor.
    const std::string stored = FirstValue(
        db, "select DJID from wxmx where KID = '1' group by DJID order by count(*) desc, DJID limit 1");
    vz::WorkOrderController before_orders(before_session.data_service(), before_documents,
                                          vz::GetTableGateway());
    vz::WorkOrderController orders(session.data_service(), documents, vz::GetTableGateway());
    compared(
        "a stored order's head and lines (the editor's reads)",
        [&](bool earlier) {
          const vz::StoredWorkOrder order = (earlier ? before_orders : orders).LoadStoredOrder(stored);
          return std::to_string(order.lines.GetCount()) + " part lines";
        },
        same({"select * from wxsj where ID = '" + stored + "'",
              "select wxyg.*,ygsj.* from wxyg join ygsj ON wxyg.ygid=ygsj.id  where DJID ='" + stored + "'",
              "select pjsj.BH as BH,wxmx.*,pjsj.* from wxmx join pjsj ON wxmx.pjid=pjsj.id  where DJID ='" +
                  stored + "'",
              "select wxfwxm.*,fwxm.* from wxfwxm join fwxm ON wxfwxm.FWID=fwxm.id  where DJID ='" + stored +
                  "'"}));

    const auto open_editor = [&](const std::string& id) {
      vz::WorkOrderGlobals() = vz::WorkOrderState();
      vz::SetWindowParam("g_workOrderIntakeParam", "");
      vz::OpenDocumentByKind("1", id, 0);
      return dynamic_cast<vz::WorkOrderWindow*>(vz::OpenWorkOrderEditor());
    };
    const auto close_editor = [] {
      if (vz::ui::Window* editor = vz::OpenWorkOrderEditor()) editor->Destroy();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    {
      // The statements the window sent through each host.
      std::vector<std::string> sent[2];
      for (const bool earlier : {true, false}) {
        (void)session_of(earlier);
        sent[earlier ? 0 : 1] = CapturedStatements(db, [&] {
          open_editor(stored);
          close_editor();
        });
      }
      compared(
          "a stored order opened in the editor (window)",
          [&](bool) {
            vz::WorkOrderWindow* window = open_editor(stored);
            const std::string shown =
                window
                    ? std::to_string(window->Find<vz::ui::Grid>(QStringLiteral("高级表格配件"))->RowCount()) +
                          " parts rows"
                    : "no window";
            close_editor();
            return shown;
          },
          [&](bool earlier) { return sent[earlier ? 0 : 1]; });
      std::printf("(the window sent %zu statements)\n", sent[1].size());
    }

    // A new order with one part line out of a stocked warehouse, a technician and a service line.
    const std::string technician = FirstValue(db, "select min(ID) from ygsj where LB = '维修员'");
    const std::string technician_name = FirstValue(db, "select MC from ygsj where ID = '" + technician + "'");
    const std::string warehouse =
        FirstValue(db, "select KFID from pjkc where Qty > 50 order by Qty desc limit 1");
    const std::string part =
        FirstValue(db, "select PJID from pjkc where KFID = '" + warehouse + "' order by Qty desc limit 1");
    const std::string warehouse_name = FirstValue(db, "select MC from kfsj where ID = '" + warehouse + "'");
    const std::string service = FirstValue(db, "select min(ID) from fwxm");
    const std::string customer_mc = FirstValue(db, "select MC from khsj where ID = '" + customer + "'");
    const std::string part_code = FirstValue(db, "select BH from pjsj where ID = '" + part + "'");
    const auto fill_new_order = [&](vz::WorkOrderWindow& window) {
      auto* combo = window.Find<QComboBox>(QStringLiteral("库房组合框"));
      combo->clear();
      combo->addItem(QString::fromStdString(warehouse_name), QString::fromStdString(warehouse));
      combo->setCurrentIndex(0);
      vz::FieldPanel& head = window.HeadPanel();
      // Picked as the operator picks them: the fields keep the record their text names.
      head.SetFieldRecord(head.FindField("KFID"), warehouse_name, warehouse);
      head.SetFieldRecord(head.FindField("DWID"), customer_mc, customer);
      if (head.FindField("BX") > 0) head.SetFieldValue(head.FindField("BX"), "保外");
      const char* parts = "高级表格配件";
      SetCell(window, parts, 1, GridColumn(window, parts, QStringLiteral("数量")), "1");
      SetCell(window, parts, 1, GridColumn(window, parts, QStringLiteral("单价")), "80");
      SetCell(window, parts, 1, window.Find<vz::ui::Grid>(QString::fromUtf8(parts))->ColumnCount() - 1, part);
      // The line shows its part's code, as a line picked from the list does.
      SetCell(window, parts, 1, GridColumn(window, parts, QStringLiteral("编号")), part_code);
      SetCell(window, "高级表格维修员", 1, 1, technician_name);
      SetCell(window, "高级表格维修员", 1, 2, "5");
      SetCell(window, "高级表格维修员", 1, 3, "0");
      SetCell(window, "高级表格维修员", 1, 4, technician);
      SetCell(window, "高级表格服务", 1, 3, "用户结算");
      SetCell(window, "高级表格服务", 1, 4, "60");
      SetCell(window, "高级表格服务", 1, 6, service);
    };
    {
      // The statements of one such save through each host, replayed in one transaction and rolled back:
      // everything the save sent, from its first read (the window is opened and filled before the
      // capture, so that the statements of its opening are left out) to the reload after it.
      std::vector<std::string> replay[2];
      for (const bool earlier : {true, false}) {
        (void)session_of(earlier);
        bool saved = false;
        // One save first, so that what the host reads once per connection (the column types its check of
        // warnings names) is not taken for a part of every save.
        if (vz::WorkOrderWindow* first = open_editor("")) {
          fill_new_order(*first);
          saved = first->SaveWorkOrder();
        }
        close_editor();
        if (!saved) std::fprintf(stderr, "the warm-up save failed\n");
        vz::WorkOrderWindow* window = open_editor("");
        if (window) fill_new_order(*window);
        const std::vector<std::string> statements = CapturedStatements(db, [&] {
          if (window) saved = window->SaveWorkOrder();
        });
        close_editor();
        if (!saved) std::fprintf(stderr, "the first save failed\n");
        std::vector<std::string>& side = replay[earlier ? 0 : 1];
        side = {"start transaction"};
        side.insert(side.end(), statements.begin(), statements.end());
        side.push_back("rollback");
      }
      // The captured saves stored their save keys: the replays claim the same keys, as new saves do.
      (void)db.Execute("delete from `savekey`");
      Result result[2] = {{"a new order saved (numbering, stock, technician, service)", {}, {}},
                          {"a new order saved (numbering, stock, technician, service)", {}, {}}};
      long long saves[2] = {0, 0};
      long long tried[2] = {0, 0};
      for (int round = 0; round < options.rounds + 2; ++round) {
        for (const bool earlier : {round % 2 == 0, round % 2 != 0}) {
          const int at = earlier ? 0 : 1;
          (void)session_of(earlier);
          vz::WorkOrderWindow* window = open_editor("");
          if (!window) break;
          fill_new_order(*window);
          // The operator clicks 保存 on a window that shows what was typed: the repaints the filling
          // queued are done before the save, not timed as a part of it.
          QCoreApplication::processEvents();
          bool saved = false;
          const double host = vz::bench::Measure([&] { saved = window->SaveWorkOrder(); });
          close_editor();
          bool replayed = false;
          const double direct = vz::bench::Measure([&] { replayed = RunStatements(db, replay[at]); });
          ++tried[at];
          saves[at] += saved ? 1 : 0;
          if (!saved || !replayed) {
            std::fprintf(stderr, "FAILED: a timed save (%s, round %d) %s\n", earlier ? "before" : "now", round,
                         saved ? "replayed with a failure" : "was refused");
            save_refused = true;
            continue;
          }
          if (round < 2) continue;
          result[at].timings.through_host.push_back(host);
          result[at].timings.direct.push_back(direct);
        }
      }
      for (const bool earlier : {true, false}) {
        const int at = earlier ? 0 : 1;
        std::size_t statements = 0;
        for (std::size_t i = 1; i + 1 < replay[at].size(); ++i)
          statements += SentTogether(replay[at][i]).size();
        result[at].found = std::to_string(saves[at]) + " saved of " + std::to_string(tried[at]) + "; " +
                           std::to_string(statements) +
                           " statements in " + std::to_string(replay[at].size() - 2) + " exchanges";
        std::printf("%s", earlier ? "before:" : "now:");
        PrintResults({result[at]});
        (earlier ? before : results).push_back(result[at]);
      }
    }

    return results;
  };

  // Every index, as the host's start-up routine adds them.
  std::string error;
  const std::vector<std::string> added = vz::AddMissingCompanyIndexes(db, {}, error);
  (void)db.Execute(kAnalyze);
  std::printf("\nthe host's start-up routine added %zu indexes%s%s; secondary indexes now: %s\n",
              added.size(), error.empty() ? "" : "; error: ", error.c_str(), secondary_indexes().c_str());
  const std::vector<Result> now = run_all();

  // The candidates for the two lists that missed their goals, side by side on MariaDB alone.
  {
    const std::string tail = vz::ConditionTail(vz::BuildOrderListQuery(list_input(365)) + ordering);
    const std::string where = tail.substr(0, tail.size() - ordering.size());
    const std::string totals = vz::OrderTotalsQuery(tail);
    const std::string groups =
        "(SELECT djid+0 AS djid,SUM(wxytc) AS tc,SUM(wxyqttc) AS qttc FROM wxyg GROUP BY wxyg.djid)";
    const std::string orders_sums =
        "SELECT SUM(wxsj.JCF) AS jcf ,SUM(wxsj.CLF) AS clf  ,SUM(wxsj.QTF) AS qtf ,SUM(wxsj.HJJE) AS hjf "
        "FROM wxsj";
    const std::string technicians_sums =
        "SELECT SUM(ifnull(b1.tc,0)) AS wxtc ,SUM(ifnull(b1.qttc,0)) AS wxqttc FROM wxsj LEFT JOIN " +
        groups + " AS b1 ON wxsj.id=b1.djid" + where;
    const std::string narrow_index = "bench_totals_sums";
    std::string narrow = totals;
    narrow.replace(narrow.find("FROM wxsj "), 10, "FROM wxsj force index (" + narrow_index + ") ");
    CompareCandidates(
        db, "totals line, a year: candidates",
        {{"the desk's statement: the technicians' groups looked up per order", {totals}},
         {"the same, the groups joined by hash (join_cache_level 4, 8 MiB buffer, groups without a key)",
          {"SET STATEMENT join_cache_level=4, join_buffer_size=8388608, "
           "optimizer_switch='derived_with_keys=off' FOR " +
           totals}},
         {"the orders' sums and the technicians' apart, as two statements the desk would add",
          {"select o.*, t.* from (" + orders_sums + where + ") as o, (" + technicians_sums + ") as t"}},
         {"part: the year's orders' own sums alone (wxsj_list)", {orders_sums + tail}, false},
         {"part: every technician row's sums read (wxyg_sums, whole)",
          {"select sum(wxytc), sum(wxyqttc) from wxyg force index (wxyg_sums)"},
          false},
         {"part: the technicians' groups made (the derived table alone)",
          {"select count(*) from " + groups + " as b"},
          false}},
        options.rounds);
    // The narrower index only for its own comparison, so that it takes no room from the others.
    (void)db.Execute("alter table wxsj add index " + narrow_index + " (KID, RQ, ZH, JCF, CLF, QTF, HJJE)");
    (void)db.Execute("analyze table wxsj");
    CompareCandidates(
        db, "totals line, a year: a narrower index for the orders' sums",
        {{"the desk's statement (wxsj_list)", {totals}},
         {"the same statement, the orders read through (KID, RQ, ZH, JCF, CLF, QTF, HJJE)", {narrow}},
         {"part: the year's orders' own sums alone (wxsj_list)",
          {orders_sums + " force index (wxsj_list)" + tail},
          false},
         {"part: the same through the narrower index",
          {orders_sums + " force index (" + narrow_index + ")" + tail},
          false}},
        options.rounds);
    (void)db.Execute("alter table wxsj drop index " + narrow_index);
    (void)db.Execute("analyze table wxsj");

    vz::OrderQueryInput input = list_input(365);
    input.keyword = FirstValue(db, "select left(KHXM, 2) from wxsj where KID = '1' and RQ >= '" +
                                       day_text(last.addDays(-365)) + "' order by ID desc limit 1");
    const std::string list = vz::BuildOrderListQuery(input);
    const std::string page = vz::OrderListPageQuery(list, ordering, 0, 100);
    const std::string pattern = "'%" + vz::EscapeSqlLike(input.keyword) + "%'";
    std::string each, joined;
    for (const vz::SearchFieldValue& field : input.advanced_fields) {
      const std::string column = "wxsj." + vz::SearchColumnOf(field.key);
      each += (each.empty() ? "" : " or ") + column + " like " + pattern;
      joined += "," + column;
    }
    std::string one_like = page;
    if (const std::size_t at = one_like.find(" and (" + each + ")"); at != std::string::npos)
      one_like.replace(at, each.size() + 7, " and concat_ws(char(1)" + joined + ") like " + pattern);
    std::string by_index = page;
    if (const std::size_t at = by_index.find(" use index (PRIMARY)"); at != std::string::npos)
      by_index.replace(at, 20, " force index (wxsj_list)");
    CompareCandidates(db, "keyword search (a name in 6 fields), a year, page 1 with its count: candidates",
                      {{"the desk's statement: the walk through the table", {page}},
                       {"one like over the six fields joined by char(1)", {one_like}},
                       {"the year's range of wxsj_list, the orders read in ID order (rowid-ordered reads)",
                        {"SET STATEMENT optimizer_switch='mrr=on,mrr_sort_keys=on,mrr_cost_based=off', "
                         "mrr_buffer_size=4194304 FOR " +
                         by_index}},
                       {"part: the walk with the kind and dates alone, counted",
                        {"select count(*) from wxsj use index (PRIMARY)" +
                         vz::ConditionTail(vz::BuildOrderListQuery(list_input(365)))},
                        false},
                       {"part: the walk with the keyword too, counted",
                        {"select count(*) from wxsj use index (PRIMARY)" + vz::ConditionTail(list)},
                        false}},
                      options.rounds);
  }

  std::printf("\nbefore%s:\n",
              options.before_host.empty() ? "" : (" (through " + options.before_host + ")").c_str());
  PrintResults(before);
  std::printf("\nnow:\n");
  PrintResults(now);
  std::printf(
      "\n| workload | before: desk → host | before: MariaDB | now: desk → host | now: MariaDB | found |\n"
      "|---|---:|---:|---:|---:|---|\n");
  for (std::size_t i = 0; i < now.size() && i < before.size(); ++i) {
    std::printf("| %s | %.1f | %.1f | %.1f | %.1f | %s |\n", now[i].what.c_str(),
                Percentile(before[i].timings.through_host, 0.5), Percentile(before[i].timings.direct, 0.5),
                Percentile(now[i].timings.through_host, 0.5), Percentile(now[i].timings.direct, 0.5),
                now[i].found.c_str());
  }
  if (save_refused) std::fprintf(stderr, "FAILED: a timed save was refused or its replay failed\n");
  return save_refused ? 1 : 0;
}
