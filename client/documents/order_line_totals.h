// What a work order's head holds of its money after a step changes one of its part lines (退新, 退旧,
// 核销, the delete of a line): formed from the head, lines and services as stored with the step's line
// as the step leaves it, by the one function the editor's save and the host's billsave use
// (FormOrderHeadMoney, by the part line's rule). No figure moves by a difference, so a head that was
// stale before the step is right after it.
#pragma once

#include <string>
#include <vector>

#include "common/row.h"

namespace vz {

class DocumentService;

struct OrderMoneyOfStep {
  // Run before the step's writes: the order's lines and services as read, and the head's members the
  // money is formed from (its kind, fees, check-fee payer and typed figure), so the batch forms from what
  // is stored once it ran.
  std::vector<std::string> holds;
  // The update of the formed members that differ from what is stored; "" when none does.
  std::string update;
  // The columns the update writes, for a caller's hold of what it showed of them.
  std::vector<std::string> written;
};

// Reads order `order_id` as stored and forms its money with line `line_id` standing as `after` (an empty
// Row: the line deleted). `charge_in_feedback`: the charge is typed on the feedback panel and the check
// fee formed. `moved_message` ends the batch when what was read moved meanwhile. Answers a failed read's
// error, else "".
std::string FormOrderMoneyOfStep(DocumentService& service, long long order_id, long long line_id,
                                 const Row& after, bool charge_in_feedback, std::string_view moved_message,
                                 OrderMoneyOfStep& out);

}  // namespace vz
