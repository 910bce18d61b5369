// Which document kinds keep a moving average cost of the parts their lines move, and which move stock at
// all. The desk reads both from the kind's layout options as it saves; a delete on the host, and the
// host's upgrade of lines stored before they said what they moved, have only the stored documents, so
// they read the same layout the same way: the kind's stored layout, else its own layout in the kind
// table, else the built-in one. Taking a line's pieces back then takes back what the save moved
// wherever it happens.
#pragma once

#include <string_view>

namespace vz {

// The cost mode of a layout's options (B.S1.a) that keeps a moving average cost.
inline constexpr std::string_view kAveragingCostMode = "3";

// Where a kind's layout comes from, as stored: `stored_layout` the layout row's text (empty when there
// is none), `kind_layout` the kind's own layout text (klb.SHWL), `kind_code` its code (klb.KMC) and
// `document_kind` whether the kind is a document kind (klb.XT "1").
struct KindLayoutSources {
  std::string_view stored_layout;
  std::string_view kind_layout;
  std::string_view kind_code;
  bool document_kind = false;
};

// The first layout that applies: the stored one when it reads as an object, else the kind's own when it
// has head fields, else the built-in one, in which purchases ("jh", "dgjh") average.
bool KindAveragesCost(const KindLayoutSources& sources);

// Whether the kind's saves move stock (the layout's option B.iq "1"), from the same first layout that
// applies; every built-in document kind does but the parts request ("qjsq").
bool KindCountsStock(const KindLayoutSources& sources);

}  // namespace vz
