// The reference list's reads without widgets: the still-open lines of earlier documents in a date
// range (optionally limited by the opener's condition, such as the request kind for a purchase), the
// name each line's partner goes by, and the select that copies chosen lines into a document.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/row.h"

namespace vz {

class DataService;

// What the opener hands over and what the window hands back.
inline constexpr std::string_view kReferenceConditionParam = "g_referenceCondition";
inline constexpr std::string_view kReferenceResultParam = "g_referenceResult";

// The opener's condition for a goods kind: purchases and storage requests take over only the lines of
// missing-part requests (kind 31); other kinds take any open line.
std::string ReferenceConditionForKind(std::string_view kind_id);

// The select AddPartLinesToGrid runs over the chosen wxmx IDs.
inline constexpr std::string_view kReferenceLinesSelect =
    " select  wxsj.BH as wxsjbh,wxmx.PJID,wxmx.XSL,wxmx.TYSL,wxmx.ID as wxmxid,pjsj.* from ((wxsj join wxmx "
    "on wxsj.id = wxmx.DJID) join pjsj on pjsj.id=wxmx.pjid)  ";

// The open lines dated from `from` to the end of `to` (both "YYYY-MM-DD") whose number holds the typed
// text literally, with the opener's condition appended.
std::string ReferenceSearchSql(std::string_view from, std::string_view to, std::string_view number,
                               std::string_view condition);

// A list row as shown: number, partner name, part name, model, ordered and still-open quantities, wxmx ID.
struct ReferenceLine {
  std::string number;
  std::string partner;
  std::string part;
  std::string model;
  std::string ordered;
  std::string open;
  std::string line_id;
};

class DocumentReferenceController {
 public:
  explicit DocumentReferenceController(DataService& data) : data_(data) {}
  std::vector<ReferenceLine> Search(std::string_view from, std::string_view to, std::string_view number,
                                    std::string_view condition);

 private:
  // The partner by the kind's option text: a warehouse for "{往来单位:5", an employee for "{往来单位:3",
  // else the partner card's name.
  std::string PartnerName(const Row& row);
  DataService& data_;
};

// The chosen wxmx IDs joined by "|", in list order.
std::string JoinReferenceResult(const std::vector<std::string>& ids);

}  // namespace vz
