// What a work order's part line adds to the order's money, as the editor works it out from the line,
// and the one update that moves the order's totals when a line is deleted or a step changes what it
// adds: the order's stored totals stay the sum of its stored lines, whoever writes them.
#pragma once

#include <string>
#include <vector>

#include "common/part_line_rule.h"
#include "common/row.h"

namespace vz {

// What a line adds and for whom is the part line's rule (ChargeOfPartLine), which the host's billsave
// forms the order's parts total by as well.
// The update of order `order_id`'s totals from what line `before` added to what `after` adds (an empty
// Row adds nothing: a line deleted or new): the parts' cost (CLF) and each share follow the lines; the
// charged total (HJJE) does too, unless the charge is typed on the feedback panel
// (`charge_in_feedback`): the editor then keeps HJJE as typed and the check fee (JCF) takes the change
// up, on the share of whoever pays the check fee (JCFJSLX). "" when nothing moves. The columns written
// go to `written` for the caller's hold.
std::string OrderTotalsUpdate(long long order_id, const Row& before, const Row& after,
                              bool charge_in_feedback, std::vector<std::string>* written = nullptr);

}  // namespace vz
