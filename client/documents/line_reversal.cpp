#include "client/documents/line_reversal.h"

#include <cmath>

#include "client/data/data_client.h"
#include "client/documents/layout_text.h"
#include "client/documents/save_batch.h"
#include "client/documents/table_gateway.h"
#include "common/document_dependents.h"
#include "common/text.h"

namespace vz {
namespace {

constexpr std::string_view kTransferMirrorState = "DB";
constexpr std::string_view kReturnedOldPartText = "真";

std::string IdOf(std::string_view text) {
  return std::to_string(LeadingInteger(text));
}

// The intake line that took in the old part of order line `line`: by its link, else (an intake line
// written before the link) the first unlinked line of the order's intake with the line's part, the
// intake's warehouse and the line's quantity unsigned.
Row FindIntakeLine(DocumentService& service, const Row& line, double moved) {
  const std::string order = IdOf(line.Get("DJID"));
  const std::string intakes = " from wxmx join wxsj on wxsj.ID = wxmx.DJID where wxsj.ZDYGID = '" + order +
                              "' and wxsj.KID = '" + std::string(kOldPartIntakeKind) + "'";
  const Row linked = service
                         .QueryLines("select wxmx.*" + intakes + " and wxmx.GDMXID = '" +
                                     std::to_string(line.GetID()) + "' order by wxmx.ID limit 1")
                         .GetItem(1);
  if (linked.GetID() > 0 || !service.client().GetLastError().empty()) return linked;
  return service
      .QueryLines("select wxmx.*" + intakes + " and ifnull(wxmx.GDMXID,'') = '' and wxmx.PJID = '" +
                  IdOf(line.Get("PJID")) + "' and wxmx.KFID = wxsj.KFID and abs(wxmx.SL - (" +
                  PlainDecimal(std::fabs(moved)) + ")) < 0.000001 order by wxmx.ID limit 1")
      .GetItem(1);
}

}  // namespace

std::string MovedStockText(double quantity) {
  return IsZeroNumber(quantity) ? std::string("0") : PlainDecimal(quantity);
}

std::string ReadKindOptions(DocumentService& service, std::string_view kind, DocumentTypeOptions& options) {
  options = DocumentTypeOptions();
  if (LeadingInteger(kind) <= 0) return {};
  TableGateway gateway(service.client());
  const std::string kind_name = gateway.GetDocumentKindById(IdOf(kind)).Get("KMC");
  if (std::string error = service.client().GetLastError(); !error.empty()) return error;
  if (kind_name.empty()) return {};
  (void)LayoutTexts(gateway, {}).GetLayoutText(kind_name, &options);
  return service.client().GetLastError();
}

std::string ReverseStoredLine(DocumentService& service, const Row& line, const DocumentTypeOptions& options,
                              std::vector<std::string>& statements, bool with_intake_line) {
  const double moved = MovedStock(line);
  const bool mirror = line.Get("ZT") == kTransferMirrorState;
  if (!IsZeroNumber(moved))
    statements.push_back(DocumentService::TakeBackStockLine(line, mirror ? DocumentTypeOptions() : options));
  // Only a line whose stock moved made an intake line.
  if (!with_intake_line || mirror || line.Get("JJRK") != kReturnedOldPartText || IsZeroNumber(moved))
    return {};
  const Row intake_line = FindIntakeLine(service, line, moved);
  if (std::string error = service.client().GetLastError(); !error.empty()) return error;
  if (intake_line.GetID() <= 0) return {};
  HeldRow held{.table = "wxmx",
               .id = intake_line.GetID(),
               .moved_message = std::string(kPartLinesMovedText),
               .gone_message = std::string(kPartLinesMovedText)};
  for (const char* column : {"PJID", "KFID", "SL", "KCSL"})
    held.shown.push_back({column, intake_line.Get(column)});
  statements.push_back(HoldStatement(held));
  // The intake whose only line this is goes with it, held to have no other line meanwhile: no intake
  // stays behind as an empty head.
  const std::string intake = IdOf(intake_line.Get("DJID"));
  const RowSet intake_lines = service.QueryLines("select ID from wxmx where DJID = '" + intake + "'");
  if (std::string error = service.client().GetLastError(); !error.empty()) return error;
  const bool last_line = intake_lines.GetCount() == 1;
  if (last_line) {
    for (std::string& hold :
         HoldRowsAsRead("wxmx", intake_lines, {}, "DJID = '" + intake + "'", kPartLinesMovedText))
      statements.push_back(std::move(hold));
    statements.push_back(HoldStatement({.table = "wxsj",
                                        .id = LeadingInteger(intake),
                                        .moved_message = std::string(kPartLinesMovedText),
                                        .gone_message = std::string(kPartLinesMovedText)}));
  }
  // The intake's old parts came in without a cost.
  if (!IsZeroNumber(MovedStock(intake_line)))
    statements.push_back(DocumentService::TakeBackStockLine(intake_line, DocumentTypeOptions()));
  statements.push_back("delete from wxmx where ID = '" + std::to_string(intake_line.GetID()) + "'");
  if (last_line) statements.push_back("delete from wxsj where ID = '" + intake + "'");
  return {};
}

}  // namespace vz
