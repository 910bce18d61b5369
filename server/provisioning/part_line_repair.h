// Work-order part lines stored at odds with the part line's rules (common/part_line_rule.h), brought
// under them: for a migration to call once on a company database.
#pragma once

#include <cstdint>
#include <string>

#include "server/mysql/mysql_connection.h"
#include "server/provisioning/company_indexes.h"

namespace vz {

struct PartLineRepair {
  std::uint64_t payers_set = 0;          // step lines whose payer a step word had overwritten
  std::uint64_t amounts_signed = 0;      // step lines whose amount had the other sign than their quantity
  std::uint64_t heads_formed = 0;        // orders whose parts total (CLF) was apart from their lines
  std::uint64_t audited_left = 0;        // payers, amounts and totals of audited orders found so and left
  std::uint64_t loans_given_back = 0;    // lent lines whose save's movement went back to their warehouse
  std::uint64_t audited_given_back = 0;  // of those, lines of audited orders (their postings as they stand)
  std::uint64_t unplaced_left = 0;       // lent lines with a movement and no warehouse or part to undo it in
  std::uint64_t write_offs_mended = 0;   // written-off lines whose stock went back to what the rule says
  std::uint64_t shipped_formed = 0;      // lines shipped the old way given the form a shipment stores now
};

// In one transaction (the caller's when one is open, which it then neither commits nor takes back;
// else its own), on the connection's current database, for the lines of work orders (kind 1):
// - a line a step moved (TDWID 4 to 7) whose settlement (ZT) is no payer (a step word written over it)
//   takes the payer a new line of its order takes: 厂家结算 for an order 保内, else 用户结算;
// - such a line whose amount (JE) has the other sign than its quantity times its price takes that sign;
// - an order not audited whose CLF is not what its stored lines add takes that sum (an audited order's
//   postings stand for the money it had: it is logged and left).
// Each row changed or left is logged. Rows already under the rules match none of these, so a second run
// changes nothing. On a failure `error` says why and its own transaction is taken back; an open one is
// the caller's to take back, the connection's failure left for it to read.
PartLineRepair BringPartLinesUnderTheRules(MysqlConnection& connection, const IndexLog& log,
                                           std::string& error);

// In one transaction as above, for work orders whose parts total was formed without their lines waiting
// for their shipment (typed lines with their quantity pending, which the rule now charges as typed): an
// order not audited whose CLF is what its other lines add takes what all its lines add, and its shares
// and charged total move by what those lines add for each payer (the check fee against them where the
// charge is typed on the feedback panel, sysinfo 9997_09), as billsave moves a head. An audited order, or
// one apart from its lines otherwise, is logged and left (counted in audited_left). A second run changes
// nothing.
PartLineRepair FormHeadsWithLinesWaitingForShipment(MysqlConnection& connection, const IndexLog& log,
                                                    std::string& error);

// In one transaction as above, for the heads BringPartLinesUnderTheRules gave the parts total its lines
// add while it left their charged total and check fee as they stood (and their shares, but for the
// charge it moved between them where it set a line's payer). Such a head is told by what the repair
// changed and what it left: a work order whose CLF is what its lines add, with a line a parts step
// moved (TDWID 4 to 7) that adds to it, whose two shares (YHHJ + CJHJ) still add up to its charged total
// (HJJE) as the desk forms every head, and whose charged total is not its services, its CLF, its other
// fees and its check fee. Not audited, it takes the charged total, or where the charge is typed on the
// feedback panel (sysinfo 9997_09) the check fee, and the shares that FormWorkOrderMoney forms from them,
// as billsave forms a head; audited, it is logged and left (counted in audited_left). A head whose shares
// do not add up to its total was set apart otherwise (by an operator or a peer) and is left, as is one
// with no such line. A formed head agrees with its services, lines, fees and check fee, so a second run
// changes nothing.
PartLineRepair FormHeadsMoneyWithTheirPartsTotal(MysqlConnection& connection, const IndexLog& log,
                                                 std::string& error);

// In one transaction as above, for the work orders' lines the rule reads as lent (TDWID 4, the loan a
// stock document of its own) whose KCSL is not what StockMovedInState says of them (nothing): a typed line
// lent before the loan gave its save's movement back, so that its piece left the company's warehouse by
// the save and again by the loan. What the line moved goes back to its warehouse by StockMovesOfPartLine
// (the stored line to itself with the KCSL the rule gives it), and the line stores that KCSL: its 核销,
// 退旧 or 退新 at the technician's warehouse then moves each piece once. Stock is a count of what stands in
// the warehouse, so a line of an audited order is mended too (counted in audited_given_back); its postings,
// its amounts and the cost it recorded are not touched. A line whose warehouse or part names nothing is
// logged and left (unplaced_left). A line lent by the panel's own request moved nothing itself and is
// not touched; a mended line matches none, so a second run changes nothing.
PartLineRepair GiveBackSaveMovementOfLentLines(MysqlConnection& connection, const IndexLog& log,
                                               std::string& error);

// In one transaction as above, for the work orders' lines the rule reads as written off (TDWID 7) whose
// KCSL is not what StockMovedInState says of them (their quantity, taken from the technician's warehouse):
// a typed line lent before the loan gave its save's movement back and then written off in the company's
// warehouse, which added the write-off to the save's movement there (KCSL −2 for SL −1: the save's piece,
// the loan's piece to the technician and the write-off's piece all left that warehouse, and the
// technician's kept the lent one). The technician's warehouse is the one the order's loan (a stock
// document of kind 15 naming the order in GDID, with a line of the part) took the pieces to (its TOKFID).
// What the line moved goes back to its warehouse and the rule's movement leaves the technician's, by
// StockMovesOfPartLine (the stored line to itself standing in the technician's warehouse with the KCSL the
// rule gives it), and the line stores that warehouse and KCSL, so that a later delete gives back exactly
// what it took. Stock is a count, so a line of an audited order is mended too (counted in
// audited_given_back); its postings, amounts and recorded cost are not touched. A line whose loan names no
// one technician's warehouse, or whose warehouse or part names nothing, is logged and left
// (unplaced_left). A mended line matches none, so a second run changes nothing.
PartLineRepair MendWrittenOffLinesLentTheOldWay(MysqlConnection& connection, const IndexLog& log,
                                                std::string& error);

// In one transaction as above, for the work orders' lines a shipment sent before the shipment kept what
// it shipped (XSL) beside the line's quantity: such a shipment stored the pending quantity as SL, XSL 0
// and KCSL = SL, the form of a line that took its stock at its save, so that PartLineShipped did not
// know it left and a later save or delete moved its pieces again. A line takes the shipped form
// (ShippedPartLine: XSL = SL) when it is typed (no step mark), has a quantity, XSL 0 and KCSL equal to
// SL, was one that waited for its shipment (ticked 需货运 (XHY 真), or its order's kind moves no stock at
// its save, option iq "0"), and its order shipped (a waybill FJPH, or HFJG 2 or 3). A line that took its
// stock at its save in a kind that moves stock at once, unticked, is left as it is. Money, cost and stock
// read the line alike in both forms (its KCSL is its shipped quantity), so audited orders are given the
// form too. The lines are read in one query and written by ID in a few statements; a line in the
// shipped form matches none again, so a second run changes nothing.
PartLineRepair GiveShippedFormToLinesShippedTheOldWay(MysqlConnection& connection, const IndexLog& log,
                                                      std::string& error);

// The same for goods documents' lines (a sale's) that a peer's billsendgoods shipped before it kept what
// it shipped: on a document whose head says shipped or signed (HFJG 2 or 3), a typed line (no state)
// that waited for its shipment (ticked 需货运, or its kind moves no stock at its save) with XSL 0 and
// KCSL = SL takes the shipped form, so that the document's window neither changes nor drops it.
PartLineRepair GiveShippedFormToGoodsLinesShippedTheOldWay(MysqlConnection& connection, const IndexLog& log,
                                                           std::string& error);

}  // namespace vz
