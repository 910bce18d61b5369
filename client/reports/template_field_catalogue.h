// The fields a print template's cells can hold, per document kind: the head and foot fields, the line
// fields and the system items the designer offers in its three lists. Mostly read from the kind's
// layout, so the catalogue follows the fields each kind shows.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vz {

class LayoutTexts;
class TableGateway;

struct TemplateCatalogueField {
  std::string caption;
  std::string reference;  // table "." column; empty for a system item
  bool operator==(const TemplateCatalogueField&) const = default;
};

struct TemplateCatalogue {
  std::vector<TemplateCatalogueField> head;
  std::vector<TemplateCatalogueField> lines;
  std::vector<TemplateCatalogueField> system;
};

inline constexpr std::string_view kTemplateNoSuchKindText = "无此类单据";

// Refills the three lists for the kind; "" or the message for the operator ("无此类单据": a kind without
// KMC, when no list is filled). A kind that is no number above 0, or a layout that does not parse,
// gives the system items alone.
std::string FillTemplateFieldLists(std::string_view kind_id, TableGateway& gateway,
                                   const LayoutTexts& layouts, TemplateCatalogue& catalogue);

}  // namespace vz
