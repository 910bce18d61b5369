#include "server/provisioning/part_line_repair.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "common/part_line_rule.h"
#include "common/text.h"
#include "server/request/stock_delta.h"

namespace vz {
namespace {

std::string Quoted(MysqlConnection& connection, std::string_view value) {
  return "'" + connection.Escape(value) + "'";
}

std::string Figure(double value) {
  return IsZeroNumber(value) ? std::string("0") : FormatNumber(RoundHalfAway(value, 2));
}

// A count of pieces as a line stores it, unrounded.
std::string Pieces(double value) {
  return IsZeroNumber(value) ? std::string("0") : FormatNumber(value);
}

// Runs `repair` in the caller's transaction (a migration runs it in the transaction that records it, and
// reads a lost deadlock off the connection) or in one of its own. The repair writes its log lines to the
// sink it is given; they are said only after the commit, since a rollback changed nothing they could
// name. A failed repair leaves `error` (the connection's where the repair set none) and gives nothing.
PartLineRepair InRepairTransaction(MysqlConnection& connection, const IndexLog& log, std::string& error,
                                   const std::function<bool(const IndexLog&, PartLineRepair&)>& repair) {
  const bool own = !connection.in_transaction();
  if (own && !connection.Begin()) {
    error = connection.error();
    return {};
  }
  std::vector<std::string> said;
  const IndexLog keep = [&said](const std::string& line) { said.push_back(line); };
  PartLineRepair done;
  if (!repair(keep, done) || (own && !connection.Commit())) {
    if (error.empty()) error = connection.error();
    if (own) (void)connection.Rollback();
    return {};
  }
  for (const std::string& line : said)
    if (log) log(line);
  return done;
}

struct StoredLine {
  Row row;
  std::string order, warranty;
  bool audited = false;
};

// The step lines of work orders, with their order's warranty and audit.
bool ReadStepLines(MysqlConnection& connection, std::vector<StoredLine>& lines, std::string& error) {
  const auto rows = connection.Query(
      "select l.ID, l.DJID, l.SL, l.DJ, l.JE, ifnull(l.ZT,''), l.TDWID, ifnull(h.BX,''), ifnull(h.SH,'') "
      "from wxmx l join wxsj h on h.ID = l.DJID where h.KID = '1' and l.TDWID in (" +
      StepMovedMarksSql() + ") order by l.ID");
  if (!rows) {
    error = "wxmx: " + connection.error();
    return false;
  }
  for (const auto& row : rows->rows) {
    StoredLine line;
    const char* names[] = {"ID", "DJID", "SL", "DJ", "JE", "ZT", "TDWID"};
    for (std::size_t i = 0; i < 7; ++i) line.row.Set(names[i], row[i].value_or(""));
    line.order = row[1].value_or("");
    line.warranty = row[7].value_or("");
    line.audited = row[8].value_or("") == "3";
    lines.push_back(std::move(line));
  }
  return true;
}

std::string Named(const StoredLine& line) {
  return "配件明细 " + std::to_string(line.row.GetID()) + "（维修单 " + line.order + "）";
}

// A step word over the payer: the payer a new line of the order takes, the line's charge moving
// between the order's two shares with it.
bool SetPayers(MysqlConnection& connection, const std::vector<StoredLine>& lines, const IndexLog& log,
               PartLineRepair& done, std::string& error) {
  for (const StoredLine& line : lines) {
    const std::string settlement = Trim(line.row.Get("ZT"));
    if (settlement != "退新" && settlement != "退旧" && settlement != "核销") continue;
    const std::string payer(SettlementOfNewLine(line.warranty));
    if (line.audited) {
      ++done.audited_left;
      if (log) log(Named(line) + "结算方式为「" + settlement + "」，工单已审核，未改");
      continue;
    }
    Row after = line.row;
    after.Set("ZT", payer);
    const PartLineCharge charge = ChargeOfPartLine(after);
    std::string shares;
    if (charge.manufacturer && !IsZeroNumber(charge.amount))
      shares = ", h.YHHJ = round(ifnull(h.YHHJ,0) - (" + Figure(charge.amount) +
               "),2), h.CJHJ = round(ifnull(h.CJHJ,0) + (" + Figure(charge.amount) + "),2)";
    if (!connection.Execute(
            "update wxmx l join wxsj h on h.ID = l.DJID set l.ZT = " + Quoted(connection, payer) + shares +
            " where l.ID = " + Quoted(connection, line.row.Get("ID")))) {
      error = "wxmx.ZT: " + connection.error();
      return false;
    }
    ++done.payers_set;
    if (log) log(Named(line) + "结算方式由「" + settlement + "」改记为「" + payer + "」");
  }
  return true;
}

// A step line's amount signed against its quantity times its price takes that sign.
bool SignAmounts(MysqlConnection& connection, std::vector<StoredLine>& lines, const IndexLog& log,
                 PartLineRepair& done, std::string& error) {
  for (StoredLine& line : lines) {
    const double quantity = FiniteLeadingNumber(line.row.Get("SL"));
    const double price = FiniteLeadingNumber(line.row.Get("DJ"));
    const double amount = FiniteLeadingNumber(line.row.Get("JE"));
    if (IsZeroNumber(quantity) || IsZeroNumber(price) || IsZeroNumber(amount) ||
        amount * quantity * price > 0)
      continue;
    if (line.audited) {
      ++done.audited_left;
      if (log)
        log(Named(line) + "金额 " + Figure(amount) + " 与数量 " + Figure(quantity) +
            " 异号，工单已审核，未改");
      continue;
    }
    if (!connection.Execute("update wxmx set JE = " + Quoted(connection, Figure(-amount)) +
                            " where ID = " + Quoted(connection, line.row.Get("ID")))) {
      error = "wxmx.JE: " + connection.error();
      return false;
    }
    ++done.amounts_signed;
    line.row.Set("JE", Figure(-amount));
    if (log) log(Named(line) + "金额由 " + Figure(amount) + " 改记为 " + Figure(-amount) + "，与数量同号");
  }
  return true;
}

// An order's parts total is what its stored lines add.
bool FormHeads(MysqlConnection& connection, const IndexLog& log, PartLineRepair& done, std::string& error) {
  const auto rows = connection.Query(
      "select h.ID, ifnull(h.CLF,''), ifnull(h.SH,''), l.SL, l.JE, ifnull(l.ZT,''), ifnull(l.TDWID,'') from "
      "wxsj h join wxmx l "
      "on l.DJID = h.ID where h.KID = '1' order by h.ID, l.ID");
  if (!rows) {
    error = "wxsj: " + connection.error();
    return false;
  }
  struct Head {
    std::string clf;
    bool audited = false;
    std::vector<Row> lines;
  };
  std::map<long long, Head> heads;
  for (const auto& row : rows->rows) {
    Head& head = heads[LeadingInteger(row[0].value_or(""))];
    head.clf = row[1].value_or("");
    head.audited = row[2].value_or("") == "3";
    Row line;
    line.Set("SL", row[3].value_or(""));
    line.Set("JE", row[4].value_or(""));
    line.Set("ZT", row[5].value_or(""));
    line.Set("TDWID", row[6].value_or(""));  // its state: a new part given back adds nothing
    head.lines.push_back(std::move(line));
  }
  for (const auto& [id, head] : heads) {
    const double total = TotalsOfPartLines(head.lines).parts;
    if (NumbersEqual(FiniteLeadingNumber(head.clf), total)) continue;
    const std::string named = "维修单 " + std::to_string(id);
    if (head.audited) {
      ++done.audited_left;
      if (log) log(named + "材料费 " + head.clf + " 与配件合计 " + Figure(total) + " 不符，工单已审核，未改");
      continue;
    }
    if (!connection.Execute("update wxsj set CLF = " + Quoted(connection, Figure(total)) +
                            " where ID = " + std::to_string(id))) {
      error = "wxsj.CLF: " + connection.error();
      return false;
    }
    ++done.heads_formed;
    if (log) log(named + "材料费由 " + head.clf + " 改记为配件合计 " + Figure(total));
  }
  return true;
}

}  // namespace

PartLineRepair BringPartLinesUnderTheRules(MysqlConnection& connection, const IndexLog& log,
                                           std::string& error) {
  return InRepairTransaction(connection, log, error, [&](const IndexLog& keep, PartLineRepair& done) {
    std::vector<StoredLine> lines;
    return ReadStepLines(connection, lines, error) && SignAmounts(connection, lines, keep, done, error) &&
           SetPayers(connection, lines, keep, done, error) && FormHeads(connection, keep, done, error);
  });
}

namespace {

// An order formed without its lines waiting for their shipment: its parts total and shares as the rule
// reads its lines now, moved by what those lines add (per payer), as billsave moves a head: the charged
// total by the parts, or where the charge is typed on the feedback panel the check fee against them on
// its payer's share.
struct WaitingHead {
  std::string clf, hjje, jcf, yhhj, cjhj, check_fee_payer;
  bool audited = false;
  std::vector<Row> lines;
};

// Whether the company types a work order's charge on the feedback panel (sysinfo 9997_09 "真"), where the
// charge stands and the check fee is what it leaves; nothing when the setting cannot be read.
std::optional<bool> ChargeTypedOnFeedback(MysqlConnection& connection) {
  const auto setting = connection.Query("select SZ from sysinfo where BH = '9997_09' order by ID limit 1");
  if (!setting) return std::nullopt;
  return !setting->rows.empty() && Trim(setting->rows[0][0].value_or("")) == "真";
}

}  // namespace

PartLineRepair FormHeadsWithLinesWaitingForShipment(MysqlConnection& connection, const IndexLog& log,
                                                    std::string& error) {
  return InRepairTransaction(connection, log, error, [&](const IndexLog& keep, PartLineRepair& done) {
    const auto fail = [&](const std::string& what) {
      error = what + ": " + connection.error();
      return false;
    };
    const std::optional<bool> charge_in_feedback = ChargeTypedOnFeedback(connection);
    if (!charge_in_feedback) return fail("sysinfo");
    const auto rows = connection.Query(
        "select h.ID, ifnull(h.CLF,''), ifnull(h.SH,''), ifnull(h.HJJE,''), ifnull(h.JCF,''), "
        "ifnull(h.YHHJ,''), "
        "ifnull(h.CJHJ,''), ifnull(h.JCFJSLX,''), l.SL, l.XSL, l.JE, ifnull(l.ZT,''), ifnull(l.TDWID,'') "
        "from "
        "wxsj "
        "h join wxmx l on l.DJID = h.ID where h.KID = '1' order by h.ID, l.ID");
    if (!rows) return fail("wxsj");
    std::map<long long, WaitingHead> heads;
    for (const auto& row : rows->rows) {
      WaitingHead& head = heads[LeadingInteger(row[0].value_or(""))];
      head.clf = row[1].value_or("");
      head.audited = row[2].value_or("") == "3";
      head.hjje = row[3].value_or("");
      head.jcf = row[4].value_or("");
      head.yhhj = row[5].value_or("");
      head.cjhj = row[6].value_or("");
      head.check_fee_payer = row[7].value_or("");
      Row line;
      const char* names[] = {"SL", "XSL", "JE", "ZT", "TDWID"};
      for (std::size_t i = 0; i < 5; ++i) line.Set(names[i], row[8 + i].value_or(""));
      head.lines.push_back(std::move(line));
    }
    for (const auto& [id, head] : heads) {
      std::vector<Row> without;
      for (const Row& line : head.lines)
        if (!PartLineWaitsForShipment(line)) without.push_back(line);
      if (without.size() == head.lines.size()) continue;
      const PartLinesTotals now = TotalsOfPartLines(head.lines);
      const PartLinesTotals before = TotalsOfPartLines(without);
      const double stored = FiniteLeadingNumber(head.clf);
      if (NumbersEqual(stored, now.parts)) continue;
      const std::string named = "维修单 " + std::to_string(id);
      if (head.audited || !NumbersEqual(stored, before.parts)) {
        ++done.audited_left;
        keep(named + "材料费 " + head.clf + " 与配件合计 " + Figure(now.parts) + " 不符，" +
             (head.audited ? "工单已审核" : "非待发货配件所致") + "，未改");
        continue;
      }
      const double parts = now.parts - before.parts;
      double customer = now.customer - before.customer;
      double manufacturer = now.manufacturer - before.manufacturer;
      std::string sets = "CLF = " + Quoted(connection, Figure(now.parts));
      const auto moved = [&](const char* column, const std::string& value, double change) {
        if (IsZeroNumber(change)) return;
        sets += std::string(", ") + column + " = " +
                Quoted(connection, Figure(FiniteLeadingNumber(value) + change));
      };
      if (*charge_in_feedback) {
        moved("JCF", head.jcf, -parts);
        (Trim(head.check_fee_payer) == "真" ? manufacturer : customer) -= parts;
      } else {
        moved("HJJE", head.hjje, parts);
      }
      moved("YHHJ", head.yhhj, customer);
      moved("CJHJ", head.cjhj, manufacturer);
      if (!connection.Execute("update wxsj set " + sets + " where ID = " + std::to_string(id)))
        return fail("wxsj.CLF");
      ++done.heads_formed;
      keep(named + "材料费由 " + head.clf + " 改记为配件合计 " + Figure(now.parts) + "（含待发货配件）");
    }
    return true;
  });
}

namespace {

// A work order's head as stored, its services per payer and its lines, for forming its money.
struct MoneyHead {
  std::string hjje, jcf, yhhj, cjhj, check_fee_payer, fees;
  double clf = 0;
  bool audited = false;
  double services_customer = 0, services_manufacturer = 0;
  std::vector<Row> lines;
};

// Work orders with lines, read with their heads and their services.
std::optional<std::map<long long, MoneyHead>> ReadMoneyHeads(MysqlConnection& connection,
                                                             std::string& table) {
  const auto rows = connection.Query(
      "select h.ID, ifnull(h.SH,''), ifnull(h.CLF,''), ifnull(h.HJJE,''), ifnull(h.JCF,''), "
      "ifnull(h.YHHJ,''), ifnull(h.CJHJ,''), ifnull(h.JCFJSLX,''), ifnull(h.HJFXX,''), "
      "l.SL, l.XSL, l.JE, ifnull(l.ZT,''), ifnull(l.TDWID,'') "
      "from wxsj h join wxmx l on l.DJID = h.ID where h.KID = '1' order by h.ID, l.ID");
  if (!rows) {
    table = "wxsj";
    return std::nullopt;
  }
  std::map<long long, MoneyHead> heads;
  for (const auto& row : rows->rows) {
    MoneyHead& head = heads[LeadingInteger(row[0].value_or(""))];
    head.audited = row[1].value_or("") == "3";
    head.clf = FiniteLeadingNumber(row[2].value_or(""));
    head.hjje = row[3].value_or("");
    head.jcf = row[4].value_or("");
    head.yhhj = row[5].value_or("");
    head.cjhj = row[6].value_or("");
    head.check_fee_payer = row[7].value_or("");
    head.fees = row[8].value_or("");
    Row line;
    const char* names[] = {"SL", "XSL", "JE", "ZT", "TDWID"};
    for (std::size_t i = 0; i < 5; ++i) line.Set(names[i], row[9 + i].value_or(""));
    head.lines.push_back(std::move(line));
  }
  // Each service in cents by its payer, as billsave reads them.
  const auto services = connection.Query(
      "select s.DJID, s.FWJE, ifnull(s.JSLX,'') from wxfwxm s join wxsj h on h.ID = s.DJID "
      "where h.KID = '1'");
  if (!services) {
    table = "wxfwxm";
    return std::nullopt;
  }
  for (const auto& row : services->rows) {
    const auto head = heads.find(LeadingInteger(row[0].value_or("")));
    if (head == heads.end()) continue;
    const double amount = RoundHalfAway(FiniteLeadingNumber(row[1].value_or("")), 2);
    (Trim(row[2].value_or("")) == kManufacturerSettlesText ? head->second.services_manufacturer
                                                           : head->second.services_customer) += amount;
  }
  return heads;
}

// Whether the head is one the parts total's repair left behind (see FormHeadsMoneyWithTheirPartsTotal):
// its CLF formed from lines a step moved, its shares adding up to its charged total, which is not what
// its services, CLF, fees and check fee add.
bool LeftBehindItsPartsTotal(const MoneyHead& head, const PartLinesTotals& lines,
                             const WorkOrderMoney& formed, bool charge_in_feedback) {
  if (!NumbersEqual(head.clf, lines.parts)) return false;
  const bool step_line = std::any_of(head.lines.begin(), head.lines.end(), [](const Row& line) {
    return MovedByPartsStep(line) && !IsZeroNumber(ChargeOfPartLine(line).amount);
  });
  if (!step_line) return false;
  const double charged = RoundHalfAway(FiniteLeadingNumber(head.hjje), 2);
  const double shares = RoundHalfAway(FiniteLeadingNumber(head.yhhj) + FiniteLeadingNumber(head.cjhj), 2);
  if (!NumbersEqual(shares, charged)) return false;
  return charge_in_feedback ? !NumbersEqual(FiniteLeadingNumber(head.jcf), formed.check_fee)
                            : !NumbersEqual(charged, formed.charged);
}

}  // namespace

PartLineRepair FormHeadsMoneyWithTheirPartsTotal(MysqlConnection& connection, const IndexLog& log,
                                                 std::string& error) {
  return InRepairTransaction(connection, log, error, [&](const IndexLog& keep, PartLineRepair& done) {
    const auto fail = [&](const std::string& what) {
      error = what + ": " + connection.error();
      return false;
    };
    const std::optional<bool> charge_in_feedback = ChargeTypedOnFeedback(connection);
    if (!charge_in_feedback) return fail("sysinfo");
    std::string table;
    const auto heads = ReadMoneyHeads(connection, table);
    if (!heads) return fail(table);
    for (const auto& [id, head] : *heads) {
      WorkOrderMoneyParts parts;
      parts.services_customer = head.services_customer;
      parts.services_manufacturer = head.services_manufacturer;
      parts.parts = TotalsOfPartLines(head.lines);
      parts.fees = head.fees;
      parts.charged = FiniteLeadingNumber(head.hjje);
      parts.check_fee = FiniteLeadingNumber(head.jcf);
      parts.charge_in_feedback = *charge_in_feedback;
      parts.manufacturer_pays_check_fee = Trim(head.check_fee_payer) == "真";
      const WorkOrderMoney formed = FormWorkOrderMoney(parts);
      if (!LeftBehindItsPartsTotal(head, parts.parts, formed, *charge_in_feedback)) continue;
      std::string sets, changes;
      const auto column = [&](const char* name, const std::string& stored, double value) {
        if (NumbersEqual(FiniteLeadingNumber(stored), value)) return;
        sets += std::string(sets.empty() ? "" : ", ") + name + " = " + Quoted(connection, Figure(value));
        changes += std::string(changes.empty() ? "" : "，") + name + " " + (stored.empty() ? "0" : stored) +
                   " → " + Figure(value);
      };
      if (*charge_in_feedback)
        column("JCF", head.jcf, formed.check_fee);
      else
        column("HJJE", head.hjje, formed.charged);
      column("YHHJ", head.yhhj, formed.customer);
      column("CJHJ", head.cjhj, formed.manufacturer);
      const std::string named = "维修单 " + std::to_string(id);
      if (head.audited) {
        ++done.audited_left;
        keep(named + "收费与分摊未随材料费改记（" + changes + "），工单已审核，未改");
        continue;
      }
      if (!connection.Execute("update wxsj set " + sets + " where ID = " + std::to_string(id)))
        return fail("wxsj.HJJE");
      ++done.heads_formed;
      keep(named + "收费与分摊随材料费改记：" + changes);
    }
    return true;
  });
}

namespace {

// The work orders' lines the rule reads in `state`, with what they moved and their order's audit.
bool ReadLinesInState(MysqlConnection& connection, PartLineState state, std::vector<StoredLine>& lines,
                      std::string& error) {
  const auto rows = connection.Query(
      "select l.ID, l.DJID, l.KFID, l.PJID, l.SL, l.XSL, l.KCSL, l.TDWID, ifnull(h.SH,'') from wxmx l join "
      "wxsj h on h.ID = l.DJID where h.KID = '1' and trim(ifnull(l.TDWID,'')) = " +
      Quoted(connection, PartLineStateMark(state)) + " order by l.ID");
  if (!rows) {
    error = "wxmx: " + connection.error();
    return false;
  }
  for (const auto& row : rows->rows) {
    StoredLine line;
    const char* names[] = {"ID", "DJID", "KFID", "PJID", "SL", "XSL", "KCSL", "TDWID"};
    for (std::size_t i = 0; i < 8; ++i) line.row.Set(names[i], row[i].value_or(""));
    line.order = row[1].value_or("");
    line.audited = row[8].value_or("") == "3";
    // The mark is read as the rule reads it; the query's is only the narrowing.
    if (PartLineStateOf(line.row) == state) lines.push_back(std::move(line));
  }
  return true;
}

// Moves one part's stock in one warehouse as a batch's stock line does (a NULL count as nothing, an
// old-part warehouse its old parts' count), its cost left as it stands: the pieces come back at it.
bool MoveStock(MysqlConnection& connection, long long warehouse, long long part, double quantity,
               std::string& error) {
  const std::string statement =
      ApplyStockLine(connection, "_pjkc," + std::to_string(warehouse) + "," + std::to_string(part) + "," +
                                     Pieces(quantity) + ",,,,");
  if (statement == "0") return true;
  if (statement.find("error:") != std::string::npos) {
    error = "pjkc: " + statement;
    return false;
  }
  if (!connection.Execute(statement)) {
    error = "pjkc: " + connection.error();
    return false;
  }
  return true;
}

}  // namespace

PartLineRepair GiveBackSaveMovementOfLentLines(MysqlConnection& connection, const IndexLog& log,
                                               std::string& error) {
  return InRepairTransaction(connection, log, error, [&](const IndexLog& keep, PartLineRepair& done) {
    std::vector<StoredLine> lines;
    if (!ReadLinesInState(connection, PartLineState::kLent, lines, error)) return false;
    for (const StoredLine& line : lines) {
      // The line as it stands, its movement the one the rule gives its state; its warehouse stays.
      Row mended = line.row;
      mended.Set("KCSL", Pieces(StockMovedInState(line.row)));
      const std::vector<PartLineStockMove> moves = StockMovesOfPartLine(line.row, mended);
      if (moves.empty()) continue;
      const long long part = LeadingInteger(Trim(line.row.Get("PJID")));
      const std::string moved = Pieces(MovedStock(line.row));
      bool placed = part > 0;
      for (const PartLineStockMove& move : moves) placed = placed && LeadingInteger(Trim(move.warehouse)) > 0;
      if (!placed) {
        ++done.unplaced_left;
        keep(Named(line) + "已借出，出入库数量 " + moved + " 无仓库或配件可退回，未改");
        continue;
      }
      for (const PartLineStockMove& move : moves)
        if (!MoveStock(connection, LeadingInteger(Trim(move.warehouse)), part, move.quantity, error))
          return false;
      if (!connection.Execute("update wxmx set KCSL = " + Quoted(connection, mended.Get("KCSL")) +
                              " where ID = " + Quoted(connection, line.row.Get("ID")))) {
        error = "wxmx.KCSL: " + connection.error();
        return false;
      }
      ++done.loans_given_back;
      std::string text = Named(line) + "已借出，保存时的出库退回仓库 " + Trim(line.row.Get("KFID")) +
                         "，出入库数量由 " + moved + " 改记为 " + mended.Get("KCSL");
      if (line.audited) {
        ++done.audited_given_back;
        text += "；工单已审核，凭证未改";
      }
      keep(std::move(text));
    }
    return true;
  });
}

namespace {

// The technicians' warehouses that the loans of each order took each part to (their TOKFID), read in
// one pass so that mending n lines costs one read of the loans, not n.
class LoanWarehouses {
 public:
  bool Read(MysqlConnection& connection, std::string& error) {
    const auto rows = connection.Query(
        "select trim(ifnull(d.GDID,'')), trim(ifnull(m.PJID,'')), trim(d.TOKFID) from wxsj d join wxmx m on "
        "m.DJID = d.ID where d.KID = '15' and ifnull(m.ZT,'') <> " +
        Quoted(connection, kTransferMirrorText));
    if (!rows) {
      error = "wxsj: " + connection.error();
      return false;
    }
    for (const auto& row : rows->rows) {
      const long long id = LeadingInteger(Trim(row[2].value_or("")));
      if (id <= 0) continue;
      std::vector<long long>& found = found_[{row[0].value_or(""), row[1].value_or("")}];
      if (std::find(found.begin(), found.end(), id) == found.end()) found.push_back(id);
    }
    return true;
  }
  // The one warehouse the order's loans took the line's part to: "" when none names one, or several do.
  std::string Of(const StoredLine& line) const {
    const auto it = found_.find({Trim(line.order), Trim(line.row.Get("PJID"))});
    if (it == found_.end() || it->second.size() != 1) return "";
    return std::to_string(it->second.front());
  }

 private:
  std::map<std::pair<std::string, std::string>, std::vector<long long>> found_;
};

}  // namespace

PartLineRepair MendWrittenOffLinesLentTheOldWay(MysqlConnection& connection, const IndexLog& log,
                                                std::string& error) {
  return InRepairTransaction(connection, log, error, [&](const IndexLog& keep, PartLineRepair& done) {
    std::vector<StoredLine> lines;
    if (!ReadLinesInState(connection, PartLineState::kWrittenOff, lines, error)) return false;
    std::optional<LoanWarehouses> loans;
    for (const StoredLine& line : lines) {
      const double rule = StockMovedInState(line.row);
      if (NumbersEqual(MovedStock(line.row), rule)) continue;
      const std::string moved = Pieces(MovedStock(line.row));
      const std::string was = Trim(line.row.Get("KFID"));
      if (!loans && !loans.emplace().Read(connection, error)) return false;
      const std::string technician = loans->Of(line);
      // The line as the rule has it: its piece taken from the technician's warehouse, once.
      Row mended = line.row;
      mended.Set("KFID", technician);
      mended.Set("KCSL", Pieces(rule));
      const std::vector<PartLineStockMove> moves = StockMovesOfPartLine(line.row, mended);
      const long long part = LeadingInteger(Trim(line.row.Get("PJID")));
      bool placed = part > 0 && !technician.empty();
      for (const PartLineStockMove& move : moves) placed = placed && LeadingInteger(Trim(move.warehouse)) > 0;
      if (!placed) {
        ++done.unplaced_left;
        keep(Named(line) + "已核销，出入库数量 " + moved + " 与规则的 " + Pieces(rule) +
             " 不符，找不到借出的员工仓库或配件，未改");
        continue;
      }
      std::string movements;
      for (const PartLineStockMove& move : moves) {
        if (!MoveStock(connection, LeadingInteger(Trim(move.warehouse)), part, move.quantity, error))
          return false;
        movements += (movements.empty() ? "" : "，") + std::string("仓库 ") + Trim(move.warehouse) + " " +
                     (move.quantity > 0 ? "+" : "") + Pieces(move.quantity);
      }
      if (!connection.Execute("update wxmx set KFID = " + Quoted(connection, technician) +
                              ", KCSL = " + Quoted(connection, mended.Get("KCSL")) +
                              " where ID = " + Quoted(connection, line.row.Get("ID")))) {
        error = "wxmx.KCSL: " + connection.error();
        return false;
      }
      ++done.write_offs_mended;
      std::string text = Named(line) + "已核销，出入库数量由 " + moved + "（仓库 " + was + "）改记为 " +
                         mended.Get("KCSL") + "（员工仓库 " + technician + "）：" + movements;
      if (line.audited) {
        ++done.audited_given_back;
        text += "；工单已审核，凭证未改";
      }
      keep(std::move(text));
    }
    return true;
  });
}

namespace {

// The lines of the documents `shipped_documents` narrows to that a shipment sent before it kept what it
// shipped, given the shipped form (see GiveShippedFormToLinesShippedTheOldWay); `document` names such a
// document in the log.
PartLineRepair GiveShippedFormToOldShippedLines(MysqlConnection& connection, const IndexLog& log,
                                                std::string& error, const std::string& shipped_documents,
                                                const std::string& document) {
  return InRepairTransaction(connection, log, error, [&](const IndexLog& keep, PartLineRepair& done) {
    const std::optional<std::set<std::string>> counting = KindsCountingStock(connection, error);
    if (!counting) return false;
    // The narrowing of the shipped documents' lines with a quantity and nothing kept as shipped; the rule
    // reads each one below.
    const auto rows = connection.Query(
        "select l.ID, l.DJID, l.SL, l.XSL, l.KCSL, l.TDWID, ifnull(l.XHY,''), ifnull(h.KID,''), "
        "ifnull(h.FJPH,'') from wxmx l join wxsj h on h.ID = l.DJID where " +
        shipped_documents +
        " and round(ifnull(l.XSL,0) + 0, 8) = 0 and round(ifnull(l.SL,0) + 0, 8) <> 0 order by l.ID");
    if (!rows) {
      error = "wxmx: " + connection.error();
      return false;
    }
    std::vector<std::string> ids;
    for (const auto& row : rows->rows) {
      Row line;
      const char* names[] = {"ID", "DJID", "SL", "XSL", "KCSL", "TDWID", "XHY"};
      for (std::size_t i = 0; i < 7; ++i) line.Set(names[i], row[i].value_or(""));
      const bool waited = Trim(line.Get("XHY")) == "真" || !counting->contains(Trim(row[7].value_or("")));
      const double quantity = FiniteLeadingNumber(line.Get("SL"));
      if (!waited || PartLineStateOf(line) != PartLineState::kTyped || !NumbersEqual(MovedStock(line), quantity))
        continue;
      ids.push_back(std::to_string(line.GetID()));
      const std::string waybill = Trim(row[8].value_or(""));
      keep("配件明细 " + ids.back() + "（" + document + " " + line.Get("DJID") + "）已随" +
           (waybill.empty() ? std::string("发货") : "货运单【" + waybill + "】") + "发出，记为已发货数量 " +
           Pieces(quantity));
    }
    // Written by ID, a few hundred lines to a statement.
    constexpr std::size_t kLinesPerStatement = 500;
    for (std::size_t first = 0; first < ids.size(); first += kLinesPerStatement) {
      std::string list;
      for (std::size_t i = first; i < std::min(ids.size(), first + kLinesPerStatement); ++i)
        list += (list.empty() ? "'" : ",'") + ids[i] + "'";
      if (!connection.Execute("update wxmx set XSL = SL where ID in (" + list + ")")) {
        error = "wxmx.XSL: " + connection.error();
        return false;
      }
    }
    done.shipped_formed = ids.size();
    return true;
  });
}

}  // namespace

PartLineRepair GiveShippedFormToLinesShippedTheOldWay(MysqlConnection& connection, const IndexLog& log,
                                                      std::string& error) {
  return GiveShippedFormToOldShippedLines(
      connection, log, error,
      "h.KID = '" + std::string(kWorkOrderKindText) +
          "' and (trim(ifnull(h.FJPH,'')) <> '' or trim(ifnull(h.HFJG,'')) in ('2','3'))",
      "维修单");
}

PartLineRepair GiveShippedFormToGoodsLinesShippedTheOldWay(MysqlConnection& connection, const IndexLog& log,
                                                           std::string& error) {
  // A goods document keeps its shipment's state in its head; a mirror or old-part line is not shipped.
  return GiveShippedFormToOldShippedLines(
      connection, log, error,
      "h.KID <> '" + std::string(kWorkOrderKindText) +
          "' and trim(ifnull(h.HFJG,'')) in ('2','3') and trim(ifnull(l.ZT,'')) = ''",
      "单据");
}

}  // namespace vz
