#include "common/kind_cost_rule.h"

#include "common/json_object.h"
#include "common/layout_json.h"

namespace vz {
namespace {

std::string StepOneNature(const JsonObject& layout) {
  return layout.GetValue("['B']['S1']['a']");
}

}  // namespace

bool KindAveragesCost(const KindLayoutSources& sources) {
  JsonObject layout;
  if (!sources.stored_layout.empty() && ParseLayoutText(sources.stored_layout, layout))
    return StepOneNature(layout) == kAveragingCostMode;
  // A kind's option string ("{保存表方向:出}...") is no layout: only one with head fields counts.
  if (JsonObject own; ParseLayoutText(sources.kind_layout, own) && !own.GetMemberNames("H").empty())
    return StepOneNature(own) == kAveragingCostMode;
  return sources.document_kind && (sources.kind_code == "jh" || sources.kind_code == "dgjh");
}

}  // namespace vz
