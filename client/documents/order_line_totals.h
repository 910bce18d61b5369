// What a work order's part line adds to the order's money, as the editor works it out from the line,
// and the one update that moves the order's totals when a line is deleted or a step changes what it
// adds: the order's stored totals stay the sum of its stored lines, whoever writes them.
#pragma once

#include <string>
#include <vector>

#include "common/row.h"

namespace vz {

// The settlement of a part line whose amount the manufacturer pays (its ZT), as the editor's totals read it.
inline constexpr std::string_view kManufacturerSettlesText = "厂家结算";

struct OrderLineCharge {
  double amount = 0;          // in cents; a line priced below zero takes off
  bool manufacturer = false;  // whoever settles it: the manufacturer's share (CJHJ), else the customer's
};

// The amount the editor shows for a stored line: its JE, signed as its quantity (an outgoing order stores
// both negative). A line without a quantity (a request still waiting for its part) adds nothing.
OrderLineCharge ChargeOfOrderLine(const Row& line);

// The update of order `order_id`'s totals from what line `before` added to what `after` adds (an empty
// Row adds nothing: a line deleted or new): the parts' cost (CLF) and each share follow the lines; the
// charged total (HJJE) does too, unless the charge is typed on the feedback panel
// (`charge_in_feedback`): the editor then keeps HJJE as typed and the check fee (JCF) takes the change
// up, on the share of whoever pays the check fee (JCFJSLX). "" when nothing moves. The columns written
// go to `written` for the caller's hold.
std::string OrderTotalsUpdate(long long order_id, const Row& before, const Row& after,
                              bool charge_in_feedback, std::vector<std::string>* written = nullptr);

}  // namespace vz
