// The manufacturer settlement (kind 8): one manufacturer's work orders settled together. Saving it marks
// the included orders as held by the settlement; auditing it writes its money and posting rows and
// marks the settlement and all its orders audited, in one batch.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "client/documents/document_service.h"
#include "common/row.h"

namespace vz {

inline constexpr std::string_view kNoSettlementLinesText = "没有可保存的明细数据";
inline constexpr std::string_view kSettlementOverAmountText = "本次结算+优惠 金额大于合计金额，不能结算！";
inline constexpr std::string_view kSettlementAuditedText = "当前单据已审核，不能更改！";
// Leads the numbers of picked orders that another settlement claimed (or another desk deleted) after
// they were picked.
inline constexpr std::string_view kSettlementOrdersClaimedText =
    "以下工单已被其他结算单选取或已删除，不能保存：";

// Another desk changed which orders the stored settlement holds since this desk showed them.
inline constexpr std::string_view kSettlementOrdersMovedText = "此结算单的工单已被他人更改，不能保存！";
// Leads the number of a listed order whose settling manufacturer, claim kind or state another desk
// changed since the window listed it.
inline constexpr std::string_view kSettlementOrderChangedText = "以下工单已被他人更改，不能保存：";

// What the window listed of each order (by ID): its number BH and the columns a save writes over,
// JSBH, JSLB, JSDWID and HHZT.
using ShownOrderClaims = std::map<long long, Row>;
// The select list of ShownOrderClaims, for a query of wxsj.
inline constexpr std::string_view kShownClaimColumns = "wxsj.BH,wxsj.JSBH,wxsj.JSLB,wxsj.JSDWID,wxsj.HHZT";

// What the window showed of a stored settlement (ignored for a new one).
struct ShownSettlement {
  // A state alone: the head and the rows as stored when the save starts.
  ShownSettlement(std::string_view shown_state = {}) : state(shown_state) {}  // NOLINT
  ShownSettlement(const char* shown_state) : state(shown_state) {}            // NOLINT
  ShownSettlement(const std::string& shown_state) : state(shown_state) {}     // NOLINT
  std::string state;                                                          // SH as shown
  // The head as loaded or last saved: only the head columns that differ from it are written, each held
  // at its shown value. None: the head as stored when the save starts.
  const Row* head = nullptr;
  // The orders the settlement held as loaded or last saved: the save releases them only while the
  // settlement still holds exactly these (kSettlementOrdersMovedText otherwise). None: as stored when
  // the save starts.
  const std::vector<std::string>* orders = nullptr;
  // Holds of what else the save relies on as shown (RefusalStatement): the orders' fees its total is
  // made of. They run once the orders are locked.
  std::vector<std::string> checks;
  // The orders as the window listed them (picked or loaded): the save holds each order's JSLB, JSDWID
  // and HHZT at these values, so another desk's change of them since refuses the save naming the
  // order (kSettlementOrderChangedText). A save that goes through writes here what it stored. None:
  // as stored when the save starts.
  ShownOrderClaims* claims = nullptr;
};

// Saves the head and attaches the orders (their IDs) to it, releasing the orders an earlier save
// attached. A non-blank order state becomes the attached orders' HHZT. An order that another settlement
// claimed since it was picked refuses the save, inside its batch, naming the orders. "" on success (a
// new settlement's head Row then holds its ID), else the refusal or error text. A stored settlement is
// saved only while it still exists and has the audit state SH the window showed (`shown.state`):
// otherwise kRecordGoneText or kAuditStateMovedText, and nothing is stored. The print count DYCS is never
// written.
std::string SaveManufacturerSettlement(DocumentService& service, Row& head,
                                       const std::vector<std::string>& order_ids,
                                       std::string_view order_state, const ShownSettlement& shown);

// Posts the settlement: `settlement_lines` are the sfkmx rows of the included orders as the window
// prepared them (XJE the amount settled for the order, SFKDID the order). "" or the refusal or error:
// a settlement deleted meanwhile (kRecordGoneText) or audited already (kSettlementAuditedText) posts
// nothing.
std::string AuditManufacturerSettlement(DocumentService& service, const Row& head,
                                        const RowSet& settlement_lines, const DocumentTypeOptions& options);

}  // namespace vz
