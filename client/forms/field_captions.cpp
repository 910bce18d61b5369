/*
 * Ties a panel to one table in both directions. Going in, the panel gets a function that looks up
 * how many characters a field's column takes; coming back, a refused column is turned into the
 * caption of the field that writes it. Both use the same mapping from key to stored column, so
 * limit and caption agree.
 */
#include "client/forms/field_captions.h"

#include <QString>

#include <string>

#include "client/forms/field_panel.h"
#include "common/company_schema.h"
#include "platform/ui/canvas.h"
#include "platform/ui/column_captions.h"

namespace vz {
namespace {

// A field whose key is not the column its typed text is stored in: an order's customer field keeps
// the customer's ID under its key and stores the typed name as the order's customer name.
std::string_view StoredColumnOf(std::string_view table, std::string_view key) {
  // Ignores case, so "WXSJ" with "dwid" maps to KHXM as well.
  const auto same = [](std::string_view a, std::string_view b) {
    return QString::fromUtf8(a.data(), static_cast<qsizetype>(a.size()))
               .compare(QString::fromUtf8(b.data(), static_cast<qsizetype>(b.size())), Qt::CaseInsensitive) ==
           0;
  };
  if (same(table, "wxsj") && same(key, "DWID")) return "KHXM";
  return key;
}

}  // namespace

void BindStoredColumns(FieldPanel& panel, std::string_view table) {
  // The closure owns a copy of the table name, because it runs long after the caller's view may
  // have gone.
  panel.SetTextSizes([stored = std::string(table)](std::string_view key) {
    return TextColumnSize(stored, StoredColumnOf(stored, key));
  });
  const QString stored_table = QString::fromUtf8(table.data(), static_cast<qsizetype>(table.size()));
  // The canvas is asked for at each call, so a later Attach is followed. The closures hold the
  // panel by reference; registering them under its address lets ~FieldPanel remove them.
  ui::SetColumnCaptions([&panel]() -> const QWidget* { return panel.Canvas(); }, &panel, "panel",
                        [&panel, stored_table](std::string_view refused_table, std::string_view column) {
                          const auto same = [](const QString& a, std::string_view b) {
                            return a.compare(QString::fromUtf8(b.data(), static_cast<qsizetype>(b.size())),
                                             Qt::CaseInsensitive) == 0;
                          };
                          if (!same(stored_table, refused_table)) return QString();
                          for (int i = 1; i <= panel.GetFieldCount(); ++i) {
                            const std::string key = panel.GetFieldKey(i);
                            // The view points into `key` or at a literal, never into the temporary
                            // table name, so it stays valid for this pass.
                            const std::string_view stored = StoredColumnOf(stored_table.toStdString(), key);
                            // For the customer field of wxsj, a refusal naming either DWID or KHXM
                            // finds the field.
                            const bool holds =
                                same(QString::fromStdString(key), column) ||
                                same(QString::fromUtf8(stored.data(), static_cast<qsizetype>(stored.size())),
                                     column);
                            if (holds && !panel.GetFieldCaption(i).empty())
                              return QString::fromStdString(panel.GetFieldCaption(i));
                          }
                          return QString();
                        });
}

}  // namespace vz
