// The life of a work order's part line, as one set of rules that the desk (the editor's save, the parts
// panel and its steps, the deletes) and the host (billsave, billsendgoods, delbill, the upgrade) both
// call: which step may start from which state and on which order, what the line moves in stock, what it
// adds to its order and for whom, and which of its columns a save may change. Pure rules over the line
// as stored; each program writes its own statements from them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/row.h"

namespace vz {

// A line's state, read from its step mark (TDWID) alone; a settlement (ZT) never says where a line is.
enum class PartLineState {
  kTyped,        // typed in the editor, no step yet (TDWID empty)
  kUnapplied,    // added in the parts panel, not applied for ("1")
  kApplied,      // applied for, its purchase waiting to be stocked in ("2")
  kStockedIn,    // applied for and stocked in ("3")
  kLent,         // lent to a technician ("4")
  kReturnedNew,  // the new part given back ("5")
  kReturnedOld,  // fitted, the old part given back ("6")
  kWrittenOff,   // written off as used ("7")
};

enum class PartStep {
  kApply,      // 申请 (menu word 入库)
  kLend,       // 员工借件 / 员工出库 (出库)
  kReturnNew,  // 退新
  kReturnOld,  // 退旧
  kWriteOff,   // 核销
  kDelete,     // 删除
};

// Every state and every step, in order, for tables over them.
inline constexpr PartLineState kPartLineStates[] = {PartLineState::kTyped,       PartLineState::kUnapplied,
                                                    PartLineState::kApplied,     PartLineState::kStockedIn,
                                                    PartLineState::kLent,        PartLineState::kReturnedNew,
                                                    PartLineState::kReturnedOld, PartLineState::kWrittenOff};
inline constexpr PartStep kPartSteps[] = {PartStep::kApply,     PartStep::kLend,     PartStep::kReturnNew,
                                          PartStep::kReturnOld, PartStep::kWriteOff, PartStep::kDelete};

// The payer of a line whose amount the manufacturer settles (ZT), and of one the customer settles.
inline constexpr std::string_view kManufacturerSettlesText = "厂家结算";
inline constexpr std::string_view kCustomerSettlesText = "用户结算";
// A transfer's mirror line (ZT "DB") stands in the order only to move stock on; it adds nothing.
inline constexpr std::string_view kTransferMirrorText = "DB";

// The state of a stored line by its TDWID (unknown marks read as typed).
PartLineState PartLineStateOf(const Row& line);
// Its TDWID text ("" for a typed line).
std::string_view PartLineStateMark(PartLineState state);
// The caption the panel shows for a state ("" for a typed line).
std::string PartLineStateName(std::string_view mark);

// The menu word of a step ("入库", "出库", "退新", "退旧", "核销", "删除"), and the step of a word.
std::string_view PartStepWord(PartStep step);
std::optional<PartStep> PartStepOfWord(std::string_view word);

// Whether the step may start from the state at all (what the panel's menu offers).
bool PartStepStartsFrom(PartLineState state, PartStep step);
// Whether the step changes what the line adds to its order (its quantity and amount, or the line
// itself): such a step is refused on an audited order, whose postings stand for the money it had.
bool PartStepChangesMoney(PartStep step);

// The refusal of a step on an audited order, naming the audit.
std::string AuditedOrderStepText(PartStep step);
// What refuses the step on this line of this order: "" when it may run; AuditedOrderStepText on an
// audited order for a step that changes money; `moved_text` when the state does not offer the step;
// StepLineDroppedText for the delete of a line that left at a shipment (naming the order's `waybill`).
std::string PartStepRefusal(const Row& line, PartStep step, bool order_audited, std::string_view moved_text,
                            std::string_view waybill = {});

// The step marks (TDWID) of the states the steps moved a line into, quoted and joined for an SQL list:
// '4','5','6','7'.
std::string StepMovedMarksSql();
// Whether the parts steps moved the line's stock (lent, given back new or old, written off): such a
// line keeps its part, warehouse, quantities and moved stock through every save of its order.
bool MovedByPartsStep(const Row& line);
// Whether a save of the order (the editor's or a peer's) may leave the line out and so delete it: only a
// line the panel's 删除 would delete too (typed, or added and not applied for), and not one that left at
// a shipment (its pieces would be counted back). The others belong to the steps.
bool SaveMayDropLine(const Row& line);
// The refusal of a save that leaves out such a line, naming it: its row when the operator sees one
// (`row` > 0), else its ID, and its state (or that it shipped, with the order's waybill when it has one).
std::string StepLineDroppedText(const Row& line, int row, std::string_view waybill = {});
// Whether a save may write this column of the stored line. A line the steps moved keeps its part,
// warehouse, quantities, moved stock and step marks; a line whose old part its 退旧 took in keeps its
// 旧件入库 mark (its old part is in once); a line on any step's mark keeps its 需货运 tick (its stock
// moves through the steps, never at a shipment).
bool SaveMayChangeColumn(const Row& line, std::string_view column);
// The refusal of a save that ticks or unticks 需货运 on such a line, naming it as StepLineDroppedText
// does.
std::string StepLineFreightChangedText(const Row& line, int row);
// What waits for a shipment, once for every path that lists, ships, moves or costs it (the desk's
// freight list and its 收发货 dialog, billsendgoods, the editor's and a peer's save, the audit): a typed
// line (no step mark) whose pending quantity (XSL) holds pieces its stock has not moved yet (KCSL), on an
// order whose one freight state (HFJG) is not shipped or signed. The shipment moves those pieces and
// records them moved, so that a shipped line, which keeps XSL beside its quantity, never waits again. A save
// stores a line so when it is ticked 需货运 or its kind moves no stock at its save (option iq "0"), ticked or
// not: what a line of such a kind waits for never depends on a column the kind's layout may not show. A line
// in the panel's hands waits for its application or its loan, and a lent, returned or written-off line
// already moved its stock.
bool ShipmentSendsLine(const Row& line);
// The same as an SQL condition over the line table named `table`, for a query of the lines to ship.
std::string ShipmentSendsLineSql(std::string_view table);
// The kind (KID) of a work order, whose lines follow this rule.
inline constexpr std::string_view kWorkOrderKindText = "1";
// Where an order's shipment is kept. A goods document keeps its freight state (HFJG), carrier (BFHR),
// way (HFXS), vehicle (HFNR) and remark (HFSM) in its head, as it always did; a work order's head keeps
// its follow-up visit in those columns, so its shipment is a row of its own in kOrderShipmentTable (one
// per order, DJID its ID, with the same five columns), which nothing but a shipment writes. The waybill
// (FJPH), shipping time (FJRQ) and booked date (YYRQ) stay in the head of either.
inline constexpr std::string_view kOrderShipmentTable = "wxhy";
// The five facts as every reader of a shipment names them, each read from its home: the state, the
// carrier, the way, the vehicle and the remark, with the column that holds each.
struct FreightFact {
  std::string_view column;  // in the goods document's head and in kOrderShipmentTable
  std::string_view alias;   // what a reader selects it as
};
inline constexpr std::string_view kFreightStateAlias = "HYZT";
inline constexpr std::string_view kFreightCarrierAlias = "HYDW";
inline constexpr std::string_view kFreightWayAlias = "HYFS";
inline constexpr std::string_view kFreightVehicleAlias = "HYCL";
inline constexpr std::string_view kFreightRemarkAlias = "HYBZ";
inline constexpr FreightFact kFreightFacts[] = {{"HFJG", kFreightStateAlias},
                                                {"BFHR", kFreightCarrierAlias},
                                                {"HFXS", kFreightWayAlias},
                                                {"HFNR", kFreightVehicleAlias},
                                                {"HFSM", kFreightRemarkAlias}};
// The SQL expression of one of the facts (its column) for the head table named `head_table`: the work
// order's shipment row's, the goods document's own head column otherwise ('' when none).
std::string FreightFactSql(std::string_view head_table, std::string_view column);
// Every fact, each as its alias, joined by "," for a select list.
std::string FreightFactsSql(std::string_view head_table);
// Whether the head (by its KID) keeps its shipment in kOrderShipmentTable.
bool ShipmentKeptApart(const Row& head);
// Whether the order left: its freight state (read as kFreightStateAlias, FreightFactsSql) is "2"
// shipped or "3" signed off. An order has one freight state, one waybill (FJPH) and one carrier: no line
// waits on a shipped order, and a shipped order is deleted by no one (its pieces come back only through
// a document that receives them).
bool OrderShipped(const Row& head);
// The same over the head table named `head_table`, as an SQL condition.
std::string OrderShippedSql(std::string_view head_table);
// A locking read of a work order's shipment row that finds it shipped, for a check inside a batch that
// must see a shipment committed meanwhile (`order_id` a plain number).
std::string RecordedShipmentLockSql(std::string_view order_id);
// The refusal of a peer's freight state that would make a shipped order wait again, naming its waybill.
std::string ShippedOrderReopenText(std::string_view waybill);
// The refusal of deleting a shipped order, naming its waybill.
std::string ShippedOrderDeleteText(std::string_view waybill);
// The pieces a stored line of the document `head` still waits for at its shipment, unsigned: on a work
// order (KID 1, the head's or the line's) the pieces of its pending quantity (XSL) it has not moved
// (ShipmentSendsLine); on another document (a sale, whose XSL is what it still sends beside what its save
// moved) a typed line's whole XSL; nothing once the document has shipped.
double PiecesAwaitingShipment(const Row& head, const Row& line);
// The same as an SQL condition over the head table `head_table` joined with its line table
// `line_table`: the line waits for a shipment of that order.
std::string AwaitsShipmentSql(std::string_view head_table, std::string_view line_table);
// The form a shipment stores: the line takes its pending quantity as its own (SL) and keeps it as what
// it shipped (XSL), so that it never reads as waiting again and a later save knows it left. The desk's
// shipment and billsendgoods both write it.
Row ShippedPartLine(const Row& line);
// Whether the stored line left at a shipment: typed, with a quantity of its own beside the one it shipped,
// and nothing left to ship.
bool PartLineShipped(const Row& line);
// The same as an SQL condition over the line table named `table`.
std::string PartLineShippedSql(std::string_view table);
// The refusal of a save that changes a shipped line's quantity, part or warehouse, naming it (its row
// when the operator sees one, else its ID) and the order's waybill: what left with the shipment stays
// as it left, and no save counts a shipped piece back.
std::string ShippedLineChangedText(const Row& line, int row, std::string_view waybill);
// The refusal of a save that makes a line wait on an order already shipped, naming the line and the
// shipment's waybill: the order's one freight state does not open again.
std::string ShippedOrderLineWaitsText(const Row& line, int row, std::string_view waybill);
// Whether the order's own old-part intake takes in this line's old part when the line is ticked 旧件入库:
// not for a line whose 退旧 took its old part in already.
bool OrderIntakeTakesOldPart(const Row& line);

// The quantity a stored line moved in its warehouse's stock (KCSL), signed as the stock moved; a line
// whose KCSL is empty or NULL moved nothing.
double MovedStock(const Row& line);

// The stock a line has moved in its warehouse once it stands as it does (what its KCSL then says, signed
// as the stock moved): a typed line or a request its quantity (none while it waits for its part or its
// shipment), a lent line nothing (the loan is a stock document of its own, which takes the pieces to the
// technician: what a save took out before goes back, so that the line's 核销, 退旧 or 退新 at the
// technician's warehouse moves each piece once), a new part given back nothing, a line fitted through
// 退旧 its piece out of the technician's warehouse (its quantity is stored as its intake's, positive), any
// other its quantity as stored.
double StockMovedInState(const Row& line);
// What a writer moves to bring a line from `before` (what it moved, MovedStock, in its warehouse KFID) to
// `after` (StockMovedInState, in its warehouse): where the warehouse stays, one movement by the
// difference; where it changes, the earlier movement given back where it left and the new one where the
// line now stands. Movements of nothing are left out. Every step, save and shipment moves a line's stock
// by these, and then stores StockMovedInState(after) as its KCSL, so that no sequence moves a piece twice.
struct PartLineStockMove {
  std::string warehouse;  // KFID, as the line stores it
  double quantity = 0;    // signed as the stock moves
};
std::vector<PartLineStockMove> StockMovesOfPartLine(const Row& before, const Row& after);

// The line's one quantity, unsigned, as the editor, the panel and the steps show and use it: its
// quantity (SL) once it has one, else the quantity it waits for (XSL). Never the two added.
double PartLineQuantity(const Row& line);
// The same quantity with the sign it is stored with.
double PartLineSignedQuantity(const Row& line);
// Whether the line is a request still waiting for its part: a line on a step's mark (TDWID) with no
// quantity of its own yet, only the one it waits for (XSL). Such a line shows that quantity and adds
// nothing until a step gives it its part.
bool PartLineWaitsForPart(const Row& line);
// Whether the line waits for its shipment: a typed line (no step mark) with no quantity of its own yet,
// only the one it ships (XSL), as a save stores a line ticked 需货运 or any line of a kind that moves no
// stock at its save (option iq "0"). It is charged as typed, and moves its stock once, at its shipment.
// Which of the two a pending line is comes from its step mark, never from its quantities.
bool PartLineWaitsForShipment(const Row& line);

// What a stored line adds to its order: its amount (JE) signed as its quantity (SL, or XSL for a line
// waiting for its shipment) is (an outgoing order stores both negative; a step line stored with SL 1 and
// JE 5 adds 5); a request still waiting for its part, a line with no quantity at all and a transfer's
// mirror add nothing. The payer is the line's
// settlement: the manufacturer's when ZT says so, else the customer's.
struct PartLineCharge {
  double amount = 0;  // in cents; a line priced below zero takes off
  bool manufacturer = false;
};
PartLineCharge ChargeOfPartLine(const Row& line);
// The same amount as an SQL expression over the line table named `table` (for a sum in a query), in
// the same place as the rule so that the two read a line alike.
std::string PartLineChargeSql(std::string_view table);
// Whether a line adds to its order at all, as an SQL condition over the line table named `table`: not
// a request still waiting for its part (its step mark read), a new part given back or a transfer's
// mirror; a line waiting for its shipment does. For a reader that
// counts something else of the lines an order charges (their cost).
std::string PartLineAddsSql(std::string_view table);
// The pieces behind what a stored line adds, unsigned: its one quantity when the line adds at all, 0
// for a line that adds nothing (a request still waiting for its part was not fitted, a new part given
// back was not used, a transfer's mirror only moves stock). What a reader of the parts an order used
// counts beside the line's charge.
double PartLineChargedQuantity(const Row& line);
// The same quantity as an SQL expression over the line table named `table`.
std::string PartLineChargedQuantitySql(std::string_view table);

// What the pieces that left stock for a stored line cost, unsigned: the cost price its pieces left their
// warehouse at (CBDJ, recorded once, when they left or, for a line waiting for its shipment, when it
// was saved) times PartLineChargedQuantity; nothing for a line still waiting for its shipment
// (ShipmentSendsLine), whose pieces have not left (its shipment posts their cost when its order is audited).
// What the audit's stock account, the business summary's parts cost, the goods reports and the commission's
// profit read of a line's cost.
double PartLineCost(const Row& line);
// What the pieces behind what a stored line adds cost, unsigned, whether they left stock yet or not: the
// cost recorded times PartLineChargedQuantity. The manufacturer's settlement reads it for the repair cost
// it posts for the orders it settles (not a stock account: a shipment after it posts nothing there).
double PartLineChargedCost(const Row& line);
// What an audit posts as leaving stock for a document's stored lines, unsigned: a work order's lines
// each by PartLineCost, another document's lines their own quantity (SL) at the cost they recorded. The
// desk's audit and the host's read it alike.
double AuditedPartsCost(const std::vector<Row>& lines, bool work_order);
// The same as an SQL expression over the line table named `table`.
std::string PartLineCostSql(std::string_view table);

// The parts' total (CLF) and its two shares, over an order's stored lines: the sum of what each adds.
struct PartLinesTotals {
  double parts = 0;
  double customer = 0;
  double manufacturer = 0;
};
PartLinesTotals TotalsOfPartLines(const std::vector<Row>& lines);

// A work order's money as the desk's editor forms it from what the order holds: its services' and its
// other fees' amounts per payer, its parts' shares (TotalsOfPartLines over its stored lines) and its
// check fee. The charged total (HJJE) is the services, the parts, the fees and the check fee; where the
// charge is typed on the feedback panel (sysinfo 9997_09) the charge stands and the check fee is what
// it leaves. Each share is its payer's services, parts and fees, and the check fee on its payer's share.
struct WorkOrderMoneyParts {
  double services_customer = 0, services_manufacturer = 0;
  PartLinesTotals parts;
  std::string fees;  // the order's other fees as stored (HJFXX: "name-amount-payer " per fee)
  double charged = 0, check_fee = 0;
  bool charge_in_feedback = false;
  bool manufacturer_pays_check_fee = false;  // JCFJSLX "真"
};
struct WorkOrderMoney {
  double charged = 0, check_fee = 0, customer = 0, manufacturer = 0;
};
WorkOrderMoney FormWorkOrderMoney(const WorkOrderMoneyParts& parts);

// The amount a line whose quantity is `quantity` stores for what it adds (`charge`): signed as its
// quantity, so that ChargeOfPartLine reads `charge` back.
double StoredAmountOfCharge(double charge, double quantity);
// The amount (JE) a line stores for `quantity` pieces at `price`, whatever its state: the pieces at the
// price in cents, signed as the quantity is stored (SL, or XSL for a request still waiting for its
// part). Every writer of a line's amount (the editor's save, the panel's request, each step and the
// stock document a step writes) takes it from here, so that ChargeOfPartLine reads back the pieces at
// the price once the line adds at all.
double StoredAmountOfPartLine(double quantity, double price);

// The settlement a new line of an order takes: the manufacturer's for an order under warranty (保内),
// else the customer's.
std::string_view SettlementOfNewLine(std::string_view warranty);
// Whether a stored settlement is a payer at all (a step word written over it in the past is not).
bool IsPayerText(std::string_view settlement);

}  // namespace vz
