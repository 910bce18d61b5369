// What a stored part line moved in stock, read from the line itself, and the one routine that gives it
// back when the line is deleted, by whichever path deletes it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "client/documents/document_service.h"
#include "client/documents/document_type_options.h"
#include "common/part_line_rule.h"
#include "common/row.h"

namespace vz {

// What a line moved (MovedStock) and whether the steps moved it (MovedByPartsStep) are the part
// line's rules, shared with the host.
// The KCSL value a write stores for a line that moved `quantity` ("0" for none).
std::string MovedStockText(double quantity);

// The options of document kind `kind` (a klb ID), from its layout, into `options`; "" or the failed
// read's error. A kind that is not stored has no options (it counts no stock).
std::string ReadKindOptions(DocumentService& service, std::string_view kind, DocumentTypeOptions& options);

// Appends what deleting one stored part line of a document takes back, in front of the line's own
// delete (which the caller adds): the stock the line moved (MovedStock, with the kind's cost mode for a
// line that averaged its cost), and, for a work-order line that took its old part in (旧件入库), the
// intake line it made (found by its link to the line, or, for one written before intake lines carried
// it, by the order, part, old-parts warehouse and quantity): held as read, its old part out of the
// old-parts warehouse again and the intake line deleted. The quantity the line took over from a source
// line is not among them (TakeBackTakenOver). `options` are the options of the line's kind. A save that
// writes the intake again from the lines that stay passes `with_intake_line` false. Answers a failed
// read's error.
std::string ReverseStoredLine(DocumentService& service, const Row& line, const DocumentTypeOptions& options,
                              std::vector<std::string>& statements, bool with_intake_line = true);

}  // namespace vz
