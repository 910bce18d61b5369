#include "server/provisioning/part_line_upgrade.h"

#include <map>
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
  std::string id, warehouse;
};

// The order's own 退旧 intake: the first the order has, else a new one made from the order's intake,
// audited as the step makes it and numbered as the kind numbers. Its ID, or "" with `error` set.
std::string OwnReturnIntake(MysqlConnection& connection, const std::string& order, const std::string& intake,
                            const std::string& warehouse, std::string& error) {
  const auto found = connection.Query("select ID from wxsj where KID = '" + std::string(kOldPartIntakeKind) +
                                      "' and GDID = " + Quoted(connection, order) +
                                      " and ifnull(ZDYGID,'') in ('','0') order by ID limit 1");
  if (!found) {
    error = "wxsj: " + connection.error();
    return {};
  }
  if (!found->rows.empty()) return found->rows[0][0].value_or("");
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
bool PartReturnIntakes(MysqlConnection& connection, PartLineUpgrade& done, std::string& error) {
  const auto lines = connection.Query(
      "select l.ID, l.DJID, h.ZDYGID, l.KFID from wxmx l join wxsj h on h.ID = l.DJID "
      "where h.KID = '" +
      std::string(kOldPartIntakeKind) + "' and ifnull(h.ZDYGID,'') not in ('','0') and ifnull(l.ZT,'') <> '" +
      std::string(kOrderIntakeLineState) + "' order by l.DJID, l.ID");
  if (!lines) {
    error = "wxmx: " + connection.error();
    return false;
  }
  std::map<std::pair<std::string, std::string>, std::vector<IntakeLine>> by_intake;
  for (const auto& row : lines->rows)
    by_intake[{row[1].value_or(""), row[2].value_or("")}].push_back(
        {row[0].value_or(""), row[3].value_or("")});
  for (const auto& [key, moving] : by_intake) {
    const auto& [intake, order] = key;
    const std::string own = OwnReturnIntake(connection, order, intake, moving.front().warehouse, error);
    if (own.empty()) return false;
    std::string ids;
    for (const IntakeLine& line : moving) ids += (ids.empty() ? "" : ",") + Quoted(connection, line.id);
    const auto amount =
        connection.Query("select round(ifnull(sum(JE),0),2) from wxmx where ID in (" + ids + ")");
    if (!amount || amount->rows.empty()) {
      error = "wxmx: " + connection.error();
      return false;
    }
    const std::string sum = amount->rows[0][0].value_or("0");
    if (!connection.Execute("update wxmx l join wxsj h on h.ID = " + Quoted(connection, own) +
                            " set l.DJID = h.ID, l.BH = h.BH where l.ID in (" + ids + ")") ||
        !connection.Execute("update wxsj set HJJE = round(ifnull(HJJE,0) + (" + sum +
                            "),2), BCJS = round(ifnull(BCJS,0) + (" + sum +
                            "),2) where ID = " + Quoted(connection, own)) ||
        !connection.Execute("update wxsj set HJJE = round(ifnull(HJJE,0) - (" + sum +
                            "),2), BCJS = round(ifnull(BCJS,0) - (" + sum +
                            "),2) where ID = " + Quoted(connection, intake))) {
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
// kept the warehouse it had before, and takes the one the dialog offered first.
bool PlaceWriteOffs(MysqlConnection& connection, const IndexLog& log, PartLineUpgrade& done,
                    std::string& error) {
  const auto lines = connection.Query(
      "select l.ID, l.DJID, l.KFID, (select k2.ID from wxyg y join kfsj k2 on y.YGID = k2.SXYGID where "
      "y.DJID = l.DJID order by y.ID, k2.ID limit 1) from wxmx l left join kfsj k on k.ID = l.KFID where "
      "l.TDWID = '" +
      std::string(PartLineStateMark(PartLineState::kWrittenOff)) +
      "' and ifnull(k.SXYGID,'') in ('','0') order by l.ID");
  if (!lines) {
    error = "wxmx: " + connection.error();
    return false;
  }
  for (const auto& row : lines->rows) {
    const std::string line = row[0].value_or(""), order = row[1].value_or(""), had = row[2].value_or("");
    const std::string offered = row[3].value_or("");
    const std::string named = "配件明细 " + line + "（维修单 " + order + "）";
    if (offered.empty()) {
      if (log) log(named + "核销仓库无从得知，维修单无技师仓库，仍记仓库 " + had);
      continue;
    }
    if (!connection.Execute("update wxmx set KFID = " + Quoted(connection, offered) +
                            " where ID = " + Quoted(connection, line))) {
      error = "wxmx.KFID: " + connection.error();
      return false;
    }
    ++done.write_offs_placed;
    if (log) log(named + "核销仓库改记为核销窗口首选的技师仓库 " + offered + "（原记仓库 " + had + "）");
  }
  return true;
}

}  // namespace

PartLineUpgrade BringPartLinesUpToDate(MysqlConnection& connection, const IndexLog& log, std::string& error) {
  PartLineUpgrade done;
  if (!connection.Begin()) {
    error = connection.error();
    return done;
  }
  // The log lines wait for the commit: a rollback changed nothing they could name.
  std::vector<std::string> said;
  const IndexLog keep = [&said](const std::string& line) { said.push_back(line); };
  if (!PartReturnIntakes(connection, done, error) || !MarkPartReturns(connection, done, error) ||
      !PlaceWriteOffs(connection, keep, done, error) || !connection.Commit()) {
    if (error.empty()) error = connection.error();
    (void)connection.Rollback();
    return {};
  }
  for (const std::string& line : said)
    if (log) log(line);
  return done;
}

}  // namespace vz
