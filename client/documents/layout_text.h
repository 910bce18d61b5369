// Layout texts: most screens of the desk (button strips, search panels, list columns, edit fields and
// the head, footer, line columns and posting options of every document kind) are described by a
// LayoutText, a JavaScript object literal stored per company in sysinfo (BH the layout key, MC a
// template name, SZ the text) or, when none is stored, built in (layout_defaults.h).
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "client/documents/document_type_options.h"
#include "common/layout_json.h"

namespace vz {

class JsonObject;
class TableGateway;

// A layout text: sections of entries keyed by column name, command tag or module code, in order.
using LayoutText = std::string;

// The kinds of layout the keys stand for.
enum class LayoutKind {
  NavigationLayout,    // "toolbar"
  ToolbarLayout,       // "djdh", "wxdjdh", "编辑导航", "库存按钮"
  SearchPanelLayout,   // "维修搜索头1", "rp_search_setting", "库存搜索头"
  ColumnLayout,        // "rp_templet_setting", "rp_fixed", "pjsj", "khsj", "ygsj", "fwxm"
  DocumentTypeLayout,  // any other key: a document kind's KMC
};
LayoutKind LayoutKindOfKey(std::string_view key);

// The posting options of a layout's section B; nothing set when the text has no B or does not parse.
DocumentTypeOptions ReadDocumentTypeOptions(std::string_view text);

// Produces the layout texts for the rest of the desk: stored ones through the table gateway, else the
// built-in defaults. Nothing is cached, so a stored change applies to every window opened afterwards.
class LayoutTexts {
 public:
  using MessageShower = std::function<void(const std::string& text)>;

  // `show_message`: the program's message box (an unknown document kind). `report_unreadable`: told
  // when a stored text cannot be read and which built-in default replaced it.
  LayoutTexts(TableGateway& gateway, MessageShower show_message, MessageShower report_unreadable = {});

  // The text for the key: the SZ of the first stored row with that BH, unless it is empty or cannot
  // be read, else the key's built-in default. A stored text comes back exactly as stored. With
  // `options` the kind's options are read from the result into it; `use_default` skips the stored row.
  LayoutText GetLayoutText(std::string_view key, DocumentTypeOptions* options = nullptr,
                           bool use_default = false) const;
  // The layout of the document kind whose klb KMC is the key: its own SHWL when that is a layout with
  // head fields, else derived from the kind. "" and the message "无此类单据类型——" + key when there is
  // no such kind.
  LayoutText BuildDocumentTypeLayout(std::string_view key) const;

 private:
  LayoutText DefaultFor(std::string_view key, std::string& default_name) const;

  TableGateway& gateway_;
  MessageShower show_message_;
  MessageShower report_unreadable_;
};

inline constexpr std::string_view kNoSuchDocumentKindText = "无此类单据类型——";

}  // namespace vz
