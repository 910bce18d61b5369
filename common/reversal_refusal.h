// Why an audited document may not be taken back: a manufacturer settlement audited it, a later money
// document of another kind settled against it, or a wage sheet counted it by its audit date; and why
// no document that shipped (OrderShipped) may be deleted. Cancelling
// its audit, deleting it and saving it again with other money all take back what its audit posted, so
// the host's verbs and the desk's un-audit and delete ask this one check, with the same reads and texts.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "common/row.h"

namespace vz {

// What is asked of the document: its settlement's refusal names the action.
enum class ReversalAsked { kCancelAudit, kDelete };

// The first row a select answers (an empty Row when none); no value when the read failed, whose
// error the reader's owner keeps.
using FirstRowReader = std::function<std::optional<Row>(const std::string& sql)>;

// "" when `head` (a wxsj row with at least ID, KID, SH, JSBH and JSID) may be taken back as `asked`,
// else the refusal; no value when a read failed. The wage sheet holds only an audited document.
std::optional<std::string> ReversalRefusal(const Row& head, ReversalAsked asked, const FirstRowReader& read);

}  // namespace vz
