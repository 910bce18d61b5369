// What the acceptance window "接单窗口" does without its controls: the orders dispatched to the
// operator's store and not yet accepted, and the batch that accepts ticked orders and stops their
// hourly dispatch reminders in the same transaction.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "client/documents/listed_rows.h"
#include "common/row.h"

namespace vz {

inline constexpr std::string_view kAcceptNothingTickedText = "您还没有选择要接收的工单！";
inline constexpr std::string_view kAcceptedText = "此单已成功接收！";
inline constexpr std::string_view kNotAcceptedPrefix = "以下工单已被改派或已被接收，未接单：";
inline constexpr std::string_view kOthersAcceptedText = "其余工单已成功接收！";
inline constexpr int kAcceptListLimit = 300;

// The store of an operator as a number; 0 when his staff row names none.
long long OperatorStore(std::string_view store_id);
// At most 300 orders awaiting acceptance at the store; "" for no store (an operator without a store is
// offered nothing, rather than every order never dispatched).
std::string AcceptListQuery(long long store_id);
// Whether one order still awaits acceptance at the store ("" for no store).
std::string RemainingOrderQuery(long long store_id);
// Per order as listed (its ID, PDBMID, JDYID, MDID and JDRQ): its "派单" reminders go and it moves to the
// store with its acceptor and time, each row held as listed, so an order re-dispatched, accepted or moved
// from another desk since the list was read is left out as it is (SendListedTogether).
std::vector<ListedRow> AcceptRows(const std::vector<Row>& orders, long long store_id, std::string_view staff_id,
                                  std::string_view now);
// The numbers (BH) of the orders of a sent acceptance that it did not accept.
std::string NotAcceptedQuery(const std::vector<long long>& order_ids, long long store_id,
                             std::string_view staff_id, std::string_view now);
// The one message after an acceptance that left some orders: their numbers, and whether others went.
std::string NotAcceptedText(const std::vector<std::string>& numbers, bool others_accepted);

}  // namespace vz
