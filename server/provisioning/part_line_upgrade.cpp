#include "server/provisioning/part_line_upgrade.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <vector>

#include "common/document_dependents.h"
#include "common/part_line_rule.h"
#include "server/request/document_numbering.h"

namespace vz {
namespace {

// What the order's save writes on the intake lines it makes from the lines ticked 旧件入库; a line of
// the order's intake without it was put there by a 退旧.
constexpr std::string_view kOrderIntakeLineState = "旧件";
constexpr std::string_view kAutoNumber = "[自动]";

std::string Quoted(MysqlConnection& connection, std::string_view value) {
  return "'" + connection.Escape(value) + "'";
}

struct IntakeLine {
  std::string id, warehouse, amount;
};

// The orders' own 退旧 intakes (the first each order has), read at once: order ID -> intake ID.
bool OwnReturnIntakes(MysqlConnection& connection, std::map<std::string, std::string>& own, std::string& error) {
  const auto found = connection.Query("select GDID, min(ID) from wxsj where KID = '" +
                                      std::string(kOldPartIntakeKind) +
                                      "' and ifnull(ZDYGID,'') in ('','0') and ifnull(GDID,'') <> '' group by GDID");
  if (!found) {
    error = "wxsj: " + connection.error();
    return false;
  }
  for (const auto& row : found->rows) own[row[0].value_or("")] = row[1].value_or("");
  return true;
}

// Runs statements a few hundred to an exchange: one exchange per statement would cost more than the
// statements themselves.
bool RunTogether(MysqlConnection& connection, const std::vector<std::string>& statements) {
  constexpr std::size_t kPerExchange = 500;
  for (std::size_t from = 0; from < statements.size(); from += kPerExchange) {
    const std::size_t count = std::min(kPerExchange, statements.size() - from);
    if (connection.QueryTogether(std::span(statements).subspan(from, count)).size() != count) return false;
  }
  return true;
}

// Fills a table of this session's own (which commits nothing) a thousand rows at a time.
bool FillRows(MysqlConnection& connection, const std::string& table, const std::vector<std::string>& rows) {
  std::string values;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    values += (values.empty() ? "" : ",") + rows[i];
    if ((i + 1) % 1000 == 0 || i + 1 == rows.size()) {
      if (!connection.Execute("insert into " + table + " values " + values)) return false;
      values.clear();
    }
  }
  return true;
}

struct NewIntake {
  std::string order, intake, warehouse;
};

// The orders' new 退旧 intakes, each made from the order's intake, audited as the step makes it, all in
// one statement; then numbered as the kind numbers, with one read of the kind. Adds each to `own`.
bool MakeReturnIntakes(MysqlConnection& connection, const std::vector<NewIntake>& orders,
                       std::map<std::string, std::string>& own, std::string& error) {
  if (orders.empty()) return true;
  std::vector<std::string> rows;
  for (std::size_t i = 0; i < orders.size(); ++i)
    rows.push_back("(" + std::to_string(i) + "," + Quoted(connection, orders[i].order) + "," +
                   Quoted(connection, orders[i].intake) + "," + Quoted(connection, orders[i].warehouse) + ")");
  const auto before = connection.Query("select ifnull(max(ID),0) from wxsj");
  std::optional<MysqlResult> made;
  const bool inserted =
      before && !before->rows.empty() &&
      connection.Execute("drop temporary table if exists vz_new_intakes") &&
      connection.Execute("create temporary table vz_new_intakes (N int primary key, ORDERID varchar(64) not "
                         "null, INTAKE bigint not null, KFID varchar(64)) engine=InnoDB") &&
      FillRows(connection, "vz_new_intakes", rows) &&
      connection.Execute(
          "insert into wxsj (KID,NO,BH,GDID,GDBH,KFID,DWID,ZHID,YGID,RQ,ZDYG,ZDRQ,SHYG,SHRQ,SH,MDID,HHZT,HJJE,BCJS) "
          "select h.KID,0,'" + std::string(kAutoNumber) + "',n.ORDERID,h.GDBH,n.KFID,h.DWID,h.ZHID,h.YGID,h.RQ,"
          "h.ZDYG,h.ZDRQ,h.SHYG,h.SHRQ,'3',h.MDID,'',0,0 from vz_new_intakes n join wxsj h on h.ID = n.INTAKE "
          "order by n.N") &&
      (made = connection.Query("select ID, GDID from wxsj where ID > " +
                               std::string(before->rows[0][0].value_or("0")) + " and KID = '" +
                               std::string(kOldPartIntakeKind) + "' and BH = '" + std::string(kAutoNumber) +
                               "' order by ID"));
  if (!inserted || made->rows.size() != orders.size()) {
    error = "wxsj: " + (connection.error().empty() ? std::string("新的旧件入库单数目不符") : connection.error());
    return false;
  }
  (void)connection.Execute("drop temporary table if exists vz_new_intakes");
  std::vector<std::string> intakes;
  for (const auto& row : made->rows) {
    intakes.emplace_back(row[0].value_or(""));
    own[std::string(row[1].value_or(""))] = intakes.back();
  }
  const std::vector<std::string> numbering = AllocateDocumentNumbers(connection, kOldPartIntakeKind, intakes);
  if (numbering.size() == 1 && numbering[0].find("error") != std::string::npos) {
    error = "wxsj: " + numbering[0];
    return false;
  }
  if (!RunTogether(connection, numbering)) {
    error = "wxsj: " + connection.error();
    return false;
  }
  return true;
}

// A 退旧 filed in the order's own old-part intake moves, with its amount, to the order's 退旧 intake.
// Every read is one statement for all orders and every write goes by ID, so the time grows with the
// lines moved, not with the orders times the lines.
bool PartReturnIntakes(MysqlConnection& connection, PartLineUpgrade& done, std::string& error) {
  const auto lines = connection.Query(
      "select l.ID, l.DJID, h.ZDYGID, l.KFID, ifnull(l.JE,0) from wxmx l join wxsj h on h.ID = l.DJID "
      "where h.KID = '" +
      std::string(kOldPartIntakeKind) + "' and ifnull(h.ZDYGID,'') not in ('','0') and ifnull(l.ZT,'') <> '" +
      std::string(kOrderIntakeLineState) + "' order by l.DJID, l.ID");
  if (!lines) {
    error = "wxmx: " + connection.error();
    return false;
  }
  if (lines->rows.empty()) return true;
  std::map<std::pair<std::string, std::string>, std::vector<IntakeLine>> by_intake;
  for (const auto& row : lines->rows)
    by_intake[{row[1].value_or(""), row[2].value_or("")}].push_back(
        {row[0].value_or(""), row[3].value_or(""), row[4].value_or("0")});
  std::map<std::string, std::string> own_intakes;
  if (!OwnReturnIntakes(connection, own_intakes, error)) return false;
  // The orders without one get theirs, numbered before any line takes its number.
  std::vector<NewIntake> missing;
  std::set<std::string> listed;
  for (const auto& [key, moving] : by_intake) {
    const auto& [intake, order] = key;
    if (own_intakes[order].empty() && listed.insert(order).second)
      missing.push_back({order, intake, moving.front().warehouse});
  }
  if (!MakeReturnIntakes(connection, missing, own_intakes, error)) return false;
  // Which line goes to which intake, in a table of this session's own (which commits nothing), so
  // that the lines and the heads' amounts move in a few statements whatever their number.
  if (!connection.Execute("drop temporary table if exists vz_return_moves") ||
      !connection.Execute("create temporary table vz_return_moves (LINE_ID bigint primary key, FROM_INTAKE "
                          "bigint not null, OWN bigint not null) engine=InnoDB")) {
    error = "vz_return_moves: " + connection.error();
    return false;
  }
  std::string values;
  std::size_t rows = 0;
  bool filled = true;
  const auto flush = [&] {
    if (rows == 0) return true;
    const bool added = connection.Execute("insert into vz_return_moves values " + values);
    values.clear();
    rows = 0;
    return added;
  };
  for (const auto& [key, moving] : by_intake) {
    const auto& [intake, order] = key;
    for (const IntakeLine& line : moving) {
      values += std::string(rows == 0 ? "" : ",") + "(" + Quoted(connection, line.id) + "," +
                Quoted(connection, intake) + "," + Quoted(connection, own_intakes[order]) + ")";
      if (++rows == 1000) filled = flush() && filled;
    }
    ++done.intakes_made;
  }
  // Each intake's amount moves as the rounded sum of the lines it gave to one intake of its own.
  const std::string moved_sums =
      "(select m.FROM_INTAKE, m.OWN, round(sum(ifnull(l.JE,0)),2) S from vz_return_moves m join wxmx l on "
      "l.ID = m.LINE_ID group by m.FROM_INTAKE, m.OWN)";
  const bool moved =
      flush() && filled &&
      connection.Execute("update wxsj h join (select OWN, sum(S) S from " + moved_sums +
                         " g group by OWN) t on t.OWN = h.ID set h.HJJE = round(ifnull(h.HJJE,0) + t.S,2), "
                         "h.BCJS = round(ifnull(h.BCJS,0) + t.S,2)") &&
      connection.Execute("update wxsj h join (select FROM_INTAKE, sum(S) S from " + moved_sums +
                         " g group by FROM_INTAKE) t on t.FROM_INTAKE = h.ID set h.HJJE = round(ifnull(h.HJJE,0) - "
                         "t.S,2), h.BCJS = round(ifnull(h.BCJS,0) - t.S,2)") &&
      connection.Execute("update wxmx l join vz_return_moves m on m.LINE_ID = l.ID join wxsj h on h.ID = m.OWN "
                         "set l.DJID = h.ID, l.BH = h.BH");
  if (!moved) error = "wxmx: " + connection.error();
  (void)connection.Execute("drop temporary table if exists vz_return_moves");
  return moved;
}

// A 退旧 line moved -SL in the technician's warehouse; a fill by its kind's rule said SL or nothing.
// Today's step writes -SL with SL above 0, which this never matches.
bool MarkPartReturns(MysqlConnection& connection, PartLineUpgrade& done, std::string& error) {
  if (!connection.Execute("update wxmx set KCSL = -SL where TDWID = '" +
                          std::string(PartLineStateMark(PartLineState::kReturnedOld)) +
                          "' and SL > 0 and "
                          "(KCSL is null or KCSL = SL or KCSL = 0)")) {
    error = "wxmx.KCSL: " + connection.error();
    return false;
  }
  done.returns_marked = connection.affected_rows();
  return true;
}

// A 核销 moved the dialog's warehouse, which only offers technicians' warehouses; a line naming another
// kept the warehouse it had before, and takes the one the dialog offered first: the order's first
// technician's (by the order of its technicians, then of their warehouses). One statement for all.
bool PlaceWriteOffs(MysqlConnection& connection, const IndexLog& log, PartLineUpgrade& done,
                    std::string& error) {
  const std::string misplaced =
      " from wxmx l left join kfsj k on k.ID = l.KFID where l.TDWID = '" + std::string(PartLineStateMark(PartLineState::kWrittenOff)) + "' and "
      "ifnull(k.SXYGID,'') in ('','0')";
  const auto counted = connection.Query("select count(*)" + misplaced);
  if (!counted || counted->rows.empty()) {
    error = "wxmx: " + connection.error();
    return false;
  }
  const std::uint64_t lines = std::stoull(counted->rows[0][0].value_or("0"));
  if (lines == 0) return true;
  if (!connection.Execute(
          "update wxmx l left join kfsj k on k.ID = l.KFID join (select DJID, W from (select y.DJID, k2.ID W, "
          "row_number() over (partition by y.DJID order by y.ID, k2.ID) N from wxyg y join kfsj k2 on y.YGID = "
          "k2.SXYGID) o where N = 1) f on f.DJID = l.DJID set l.KFID = f.W where l.TDWID = '" +
          std::string(PartLineStateMark(PartLineState::kWrittenOff)) + "' and ifnull(k.SXYGID,'') in ('','0')")) {
    error = "wxmx.KFID: " + connection.error();
    return false;
  }
  done.write_offs_placed = connection.affected_rows();
  if (log && done.write_offs_placed > 0)
    log("核销明细的仓库改记为核销窗口首选的技师仓库：" + std::to_string(done.write_offs_placed) + " 行");
  // Said per step, not per line: an older database may hold thousands.
  if (log && lines > done.write_offs_placed) {
    const auto first = connection.Query("select l.ID, l.DJID" + misplaced + " order by l.ID limit 1");
    const std::string named = first && !first->rows.empty() ? "，如 配件明细 " + first->rows[0][0].value_or("") +
                                                                  "（维修单 " + first->rows[0][1].value_or("") + "）"
                                                            : std::string();
    log("核销明细的仓库无从得知（维修单无技师仓库），仍记原仓库：" +
        std::to_string(lines - done.write_offs_placed) + " 行" + named);
  }
  return true;
}

}  // namespace

PartLineUpgrade BringPartLinesUpToDate(MysqlConnection& connection, const IndexLog& log, std::string& error) {
  PartLineUpgrade done;
  if (!PartReturnIntakes(connection, done, error) || !MarkPartReturns(connection, done, error) ||
      !PlaceWriteOffs(connection, log, done, error)) {
    if (error.empty()) error = connection.error();
    return {};
  }
  return done;
}

}  // namespace vz
