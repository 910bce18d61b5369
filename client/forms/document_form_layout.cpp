#include "client/forms/document_form_layout.h"

#include <QColor>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "client/documents/layout_text.h"
#include "client/forms/field_panel.h"
#include "common/json_object.h"
#include "platform/ui/grid.h"

namespace vz {
namespace {

QString Q(const std::string& text) {
  return QString::fromStdString(text);
}

// The line columns that are tick boxes: old part, needs shipping, needs installation.
bool IsTickColumn(std::string_view key) {
  return key == "JJRK" || key == "XHY" || key == "XAZ";
}

// The decimal places of a number format such as "0.00"; -1 when it is no format with one point.
int DecimalPlaces(std::string_view format) {
  const std::size_t point = format.find('.');
  if (point == std::string_view::npos || format.find('.', point + 1) != std::string_view::npos) return -1;
  return static_cast<int>(format.size() - point - 1);
}

void SetUpColumn(ui::Grid& grid, int column, const JsonObject& layout, std::string_view section,
                 std::string_view key) {
  const auto field = [&](std::string_view name) { return LayoutPath({section, key, name}); };
  const QRect title = ui::CellRange(0, column, 0, column);
  grid.SetText(0, column, Q(layout.GetValue(field("c"))));
  grid.SetColumnWidth(column, static_cast<int>(std::trunc(layout.GetNumber(field("w")))));
  const std::string alignment = layout.GetValue(field("a"));
  if (alignment == "right") {
    grid.SetAlignment(title, Qt::AlignRight | Qt::AlignVCenter);
  } else if (alignment == "left") {
    grid.SetAlignment(title, Qt::AlignLeft | Qt::AlignVCenter);
  }
  grid.SetReadOnly(title, layout.GetValue(field("e")) != "1");
  if (const int decimals = DecimalPlaces(layout.GetValue(field("f"))); decimals >= 0) {
    grid.SetColumnType(column, ui::CellType::Number);
    grid.SetColumnDecimals(column, decimals);
  }
  if (IsTickColumn(key)) grid.SetColumnType(column, ui::CellType::Check);
}

}  // namespace

void LoadHeaderFields(std::string_view layout_text, FieldPanel& panel, int load, int all_keys,
                      std::string_view section) {
  if (load == 0) return;
  // The panel reads compact texts; the relaxed forms of the built-in texts are read here first.
  JsonObject layout;
  if (!ParseLayoutText(layout_text, layout)) return;
  panel.LoadFields(layout.ToJson(), section.empty() ? std::string_view("H") : section, all_keys, 0);
}

RowSet SetUpLinesGrid(ui::Grid& grid, std::string_view layout_text) {
  RowSet columns;
  JsonObject layout;
  if (!ParseLayoutText(layout_text, layout)) return columns;
  std::vector<std::pair<std::string, std::string>> entries;  // section, key
  for (const char* section : {"L", "R"}) {
    for (std::string& key : layout.GetMemberNames(section)) entries.emplace_back(section, std::move(key));
  }
  // The captions go into the title row, which a fresh grid does not have yet.
  if (grid.RowCount() < 1) grid.SetRowCount(1);
  grid.SetColumnCount(1);
  int column = 0;
  for (const auto& [section, key] : entries) {
    ++column;
    grid.InsertColumn(column);
    Row line;
    line.Set("LM", key);
    line.Set("LK", layout.GetValue(LayoutPath({section, key, "w"})));
    line.Set("SZMC", layout.GetValue(LayoutPath({section, key, "c"})));
    columns.Append(line);
    SetUpColumn(grid, column, layout, section, key);
  }
  grid.InsertColumn(column + 1, "id");
  grid.SetText(0, column + 1, "id");
  grid.SetColumnWidth(column + 1, 0);
  grid.SetRowCount(1);
  grid.SetAlternateColors(QColor(0xFF, 0xFF, 0xFF), QColor(245, 245, 245));
  return columns;
}

}  // namespace vz
