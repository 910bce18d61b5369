// Which document kinds keep a moving average cost of the parts their lines move, and which move stock at
// all. The desk reads both from the kind's layout options as it saves; a delete on the host, and the
// host's upgrade of lines stored before they said what they moved, have only the stored documents, so
// they read the same layout the same way: the kind's stored layout, else its own layout in the kind
// table, else the built-in one. Taking a line's pieces back then takes back what the save moved
// wherever it happens.
#pragma once

#include <string_view>

#include "common/kind_layout.h"

namespace vz {

// The cost mode of a layout's options (B.S1.a) that keeps a moving average cost.
inline constexpr std::string_view kAveragingCostMode = "3";

// Whether the first layout that applies (KindLayoutOptions) keeps a moving average cost: in the built-in
// ones purchases ("jh", "dgjh") do.
bool KindAveragesCost(const KindLayoutSources& sources);

// Whether the kind's saves move stock (the layout's option B.iq "1"), from the same first layout that
// applies; every built-in document kind's do but the parts request's ("qjsq").
bool KindCountsStock(const KindLayoutSources& sources);

}  // namespace vz
