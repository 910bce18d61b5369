#include "server/provisioning/part_line_upgrade.h"

#include <map>
#include <vector>

#include "common/document_dependents.h"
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

// A new 退旧 intake of the order, made from the order's intake, audited as the step makes it and
// numbered as the kind numbers. Its ID, or "" with `error` set.
std::string NewReturnIntake(MysqlConnection& connection, const std::string& order, const std::string& intake,
                            const std::string& warehouse, std::string& error) {
  if (!connection.Execute(
          "insert into wxsj (KID,NO,BH,GDID,GDBH,KFID,DWID,ZHID,YGID,RQ,ZDYG,ZDRQ,SHYG,SHRQ,SH,MDID,HHZT,"
          "HJJE,BCJS) select KID,0,'" +
          std::string(kAutoNumber) + "'," + Quoted(connection, order) + ",GDBH," +
          Quoted(connection, warehouse) +
          ",DWID,ZHID,YGID,RQ,ZDYG,ZDRQ,SHYG,SHRQ,'3',MDID,'',0,0 from wxsj where ID = " +
          Quoted(connection, intake))) {
    error = "wxsj: " + connection.error();
    return {};
  }
  const std::string id = std::to_string(connection.last_insert_id());
  const std::string numbering =
      AllocateDocumentNumber(connection, "clBH," + id + "," + std::string(kAutoNumber) + "," +
                                             std::string(kOldPartIntakeKind) + ",");
  if (numbering.find("error") != std::string::npos || !connection.Execute(numbering)) {
    error = "wxsj: " + (numbering.find("error") != std::string::npos ? numbering : connection.error());
    return {};
  }
  return id;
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
  for (const auto& [key, moving] : by_intake) {
    const auto& [intake, order] = key;
    std::string own = own_intakes[order];
    if (own.empty()) {
      own = NewReturnIntake(connection, order, intake, moving.front().warehouse, error);
      if (own.empty()) return false;
      own_intakes[order] = own;
    }
    std::string ids;
    std::string sum = "0";
    for (const IntakeLine& line : moving) {
      ids += (ids.empty() ? "" : ",") + Quoted(connection, line.id);
      sum += "+(" + Quoted(connection, line.amount) + ")";
    }
    sum = "round(" + sum + ",2)";
    if (!connection.Execute("update wxmx l join wxsj h on h.ID = " + Quoted(connection, own) +
                            " set l.DJID = h.ID, l.BH = h.BH where l.ID in (" + ids + ")") ||
        !connection.Execute("update wxsj set HJJE = round(ifnull(HJJE,0) + " + sum +
                            ",2), BCJS = round(ifnull(BCJS,0) + " + sum +
                            ",2) where ID = " + Quoted(connection, own)) ||
        !connection.Execute("update wxsj set HJJE = round(ifnull(HJJE,0) - " + sum +
                            ",2), BCJS = round(ifnull(BCJS,0) - " + sum +
                            ",2) where ID = " + Quoted(connection, intake))) {
      error = "wxmx: " + connection.error();
      return false;
    }
    ++done.intakes_made;
  }
  return true;
}

// A 退旧 line moved -SL in the technician's warehouse; a fill by its kind's rule said SL or nothing.
// Today's step writes -SL with SL above 0, which this never matches.
bool MarkPartReturns(MysqlConnection& connection, PartLineUpgrade& done, std::string& error) {
  if (!connection.Execute("update wxmx set KCSL = -SL where TDWID = '6' and ZT = '退旧' and SL > 0 and "
                          "(KCSL is null or KCSL = SL or KCSL = 0)")) {
    error = "wxmx.KCSL: " + connection.error();
    return false;
  }
  done.returns_marked = connection.affected_rows();
  return true;
}

// A 核销 moved the dialog's warehouse, which only offers technicians' warehouses; a line naming another
// kept the warehouse it had before, and takes the one the dialog offered first. The orders' first
// technician's warehouse is read for all of them in one statement.
bool PlaceWriteOffs(MysqlConnection& connection, const IndexLog& log, PartLineUpgrade& done,
                    std::string& error) {
  const auto lines = connection.Query(
      "select l.ID, l.DJID, l.KFID from wxmx l left join kfsj k on k.ID = l.KFID where "
      "l.TDWID = '7' and l.ZT = '核销' and ifnull(k.SXYGID,'') in ('','0') order by l.ID");
  if (!lines) {
    error = "wxmx: " + connection.error();
    return false;
  }
  if (lines->rows.empty()) return true;
  const auto warehouses = connection.Query(
      "select y.DJID, k2.ID from wxyg y join kfsj k2 on y.YGID = k2.SXYGID join (select distinct l.DJID from "
      "wxmx l left join kfsj k on k.ID = l.KFID where l.TDWID = '7' and l.ZT = '核销' and "
      "ifnull(k.SXYGID,'') in ('','0')) o on o.DJID = y.DJID order by y.DJID, y.ID, k2.ID");
  if (!warehouses) {
    error = "wxyg: " + connection.error();
    return false;
  }
  std::map<std::string, std::string> offered_first;
  for (const auto& row : warehouses->rows) offered_first.try_emplace(row[0].value_or(""), row[1].value_or(""));
  // Said per step, not per line: an older database may hold thousands.
  std::uint64_t unknown = 0;
  std::string first_unknown;
  for (const auto& row : lines->rows) {
    const std::string line = row[0].value_or(""), order = row[1].value_or("");
    const auto found = offered_first.find(order);
    if (found == offered_first.end() || found->second.empty()) {
      if (unknown++ == 0) first_unknown = "配件明细 " + line + "（维修单 " + order + "）";
      continue;
    }
    if (!connection.Execute("update wxmx set KFID = " + Quoted(connection, found->second) +
                            " where ID = " + Quoted(connection, line))) {
      error = "wxmx.KFID: " + connection.error();
      return false;
    }
    ++done.write_offs_placed;
  }
  if (log && done.write_offs_placed > 0)
    log("核销明细的仓库改记为核销窗口首选的技师仓库：" + std::to_string(done.write_offs_placed) + " 行");
  if (log && unknown > 0)
    log("核销明细的仓库无从得知（维修单无技师仓库），仍记原仓库：" + std::to_string(unknown) + " 行，如 " +
        first_unknown);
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
