#include "common/kind_cost_rule.h"

#include <utility>

#include "common/json_object.h"
#include "common/layout_json.h"

namespace vz {
namespace {

std::string StepOneNature(const JsonObject& layout) {
  return layout.GetValue("['B']['S1']['a']");
}

// The layout that applies of the stored and the kind's own, or none (the built-in one applies).
bool ReadAppliedLayout(const KindLayoutSources& sources, JsonObject& layout) {
  if (!sources.stored_layout.empty() && ParseLayoutText(sources.stored_layout, layout)) return true;
  // A kind's option string ("{保存表方向:出}...") is no layout: only one with head fields counts.
  JsonObject own;
  if (!ParseLayoutText(sources.kind_layout, own) || own.GetMemberNames("H").empty()) return false;
  layout = std::move(own);
  return true;
}

}  // namespace

bool KindAveragesCost(const KindLayoutSources& sources) {
  if (JsonObject layout; ReadAppliedLayout(sources, layout)) return StepOneNature(layout) == kAveragingCostMode;
  return sources.document_kind && (sources.kind_code == "jh" || sources.kind_code == "dgjh");
}

bool KindCountsStock(const KindLayoutSources& sources) {
  if (JsonObject layout; ReadAppliedLayout(sources, layout)) return layout.GetValue("['B']['iq']") == "1";
  return sources.document_kind && sources.kind_code != "qjsq";
}

}  // namespace vz
