// The layout that applies to a document kind, and the options (section B) it gives the kind's saves:
// the kind's stored layout, else its own layout in the kind table, else the built-in one derived from
// the kind. The desk lays out and saves a kind's documents by it, and the host decides what a save
// moves and posts by the same options, whatever a peer sends.
#pragma once

#include <string>
#include <string_view>

#include "common/json_object.h"

namespace vz {

class Row;

// Where a kind's layout comes from, as stored: `stored_layout` the layout row's text (sysinfo SZ where
// BH is the kind's code; empty when there is none), `kind_layout` the kind's own layout text
// (klb.SHWL), `kind_code` its code (klb.KMC), `document_kind` whether the kind is a document kind
// (klb.XT "1"); `kind_mark` and `kind_name` (klb.DM, klb.MC) only name a derived layout.
struct KindLayoutSources {
  std::string_view stored_layout;
  std::string_view kind_layout;
  std::string_view kind_code;
  bool document_kind = false;
  std::string_view kind_mark = {};
  std::string_view kind_name = {};
};

// The text of the first layout that applies: the stored one when it reads as an object, else the
// kind's own when it has head fields (a kind's option string "{保存表方向:出}..." is no layout), else the
// one derived from the kind. A stored or own text comes back as it stands.
std::string AppliedKindLayout(const KindLayoutSources& sources);

// The options (section B) of the first layout that applies, as an object; an empty object when that
// layout has none.
JsonObject KindLayoutOptions(const KindLayoutSources& sources);

// The layout of a document kind derived from its klb row (KMC, DM, MC, XT): the base layout with the
// changes for the kind when XT is "1", else the kind's table column set; serialised.
std::string DeriveDocumentTypeLayout(const Row& kind);

// An object whose only member H is the named section of the table column sets ("pjsj", "khsj"...),
// serialised; "{}" when there is no such section.
std::string TableColumnSetLayout(std::string_view table);

// The built-in data text the derivation reads, by its file name without ".layout"
// ("base_document_type_layout", "table_column_sets"); empty for another name.
std::string_view KindLayoutDataText(std::string_view file);

}  // namespace vz
