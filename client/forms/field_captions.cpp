#include "client/forms/field_captions.h"

#include <QString>

#include <string>

#include "client/forms/field_panel.h"
#include "common/company_schema.h"
#include "platform/ui/canvas.h"
#include "platform/ui/column_captions.h"

namespace vz {

void BindStoredColumns(FieldPanel& panel, std::string_view table) {
  panel.SetTextSizes(
      [stored = std::string(table)](std::string_view key) { return TextColumnSize(stored, key); });
  const QString stored_table = QString::fromUtf8(table.data(), static_cast<qsizetype>(table.size()));
  ui::SetColumnCaptions(
      [&panel]() -> const QWidget* { return panel.Canvas(); }, &panel, "panel",
      [&panel, stored_table](std::string_view refused_table, std::string_view column) {
        const auto same = [](const QString& a, std::string_view b) {
          return a.compare(QString::fromUtf8(b.data(), static_cast<qsizetype>(b.size())),
                           Qt::CaseInsensitive) == 0;
        };
        if (!same(stored_table, refused_table)) return QString();
        for (int i = 1; i <= panel.GetFieldCount(); ++i) {
          if (same(QString::fromStdString(panel.GetFieldKey(i)), column) && !panel.GetFieldCaption(i).empty())
            return QString::fromStdString(panel.GetFieldCaption(i));
        }
        return QString();
      });
}

}  // namespace vz
