/*
 * Carries data-service results into combo boxes, category trees and number boxes, and ties input
 * controls to the columns they are saved into. The tree functions treat the tree as a flat list in
 * which an item's parent follows from its level and position, so a new category needs a computed
 * insert position. The LimitToColumn overloads take the length from the schema, then register a
 * lookup that turns a lower-case table.column name into the caption the operator knows. Boxes fix
 * that caption at registration, while a grid column reads its title when asked.
 */
#include "client/shell/data_service_widgets.h"

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>

#include <algorithm>

#include "client/data/data_service.h"
#include "common/company_schema.h"
#include "common/sql_value_builder.h"
#include "platform/ui/column_captions.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/grid.h"
#include "platform/ui/tree_view.h"

namespace vz {

namespace {

// The size goes along because a string_view need not end in a zero byte.
QString Text(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Tree items take the node's depth from 1 as their indent level from 0.
int LevelOf(int depth) {
  return depth - 1;
}

// The item whose items the new category joins: the current item (mode 2) or its parent (mode 1),
// which is the nearest item above it with a lower level; -1 when there is none.
int ParentPosition(const ui::TreeView& tree, int mode) {
  const int current = tree.Current();
  // Without a current item the negative position itself is the answer, and the caller takes it as
  // having no parent.
  if (current < 0 || mode == 2) return current;
  // With levels 0, 1, 2, 1 and the last item current, positions 2 and 1 are passed because their
  // levels are not below 1, and position 0 is the parent.
  for (int position = current - 1; position >= 0; --position) {
    if (tree.Level(position) < tree.Level(current)) return position;
  }
  return -1;
}

// The position right after the parent's last descendant.
int AfterDescendants(const ui::TreeView& tree, int parent) {
  // With levels 0, 1, 2, 1 and parent 1, position 2 is passed as a descendant and position 3 stops
  // the walk, so the answer is 3. A parent without children gives parent + 1.
  int position = parent + 1;
  while (position < tree.ItemCount() && tree.Level(position) > tree.Level(parent)) ++position;
  return position;
}

}  // namespace

void ShowDataMessage(const std::string& text) {
  ui::MessageBox(Text(text));
}

void FillComboFromTable(DataService& service, std::string_view table, QComboBox& combo,
                        std::string_view column, std::string& condition, std::optional<long long> select_id,
                        int add_extra) {
  combo.clear();
  const ComboFill fill = service.FillComboFromTable(table, column, condition, select_id, add_extra);
  for (const ComboItem& item : fill.items) combo.addItem(Text(item.caption), QVariant::fromValue(item.data));
  // QComboBox may make the first item added to an empty list current by itself, so the selection
  // is cleared before the service's choice is applied. A negative fill.current thus leaves nothing
  // selected.
  combo.setCurrentIndex(-1);
  if (fill.current >= 0) combo.setCurrentIndex(fill.current);
}

void LoadCategoryTree(DataService& service, std::string_view table, ui::TreeView& tree,
                      const std::vector<std::string>& root_captions, const std::vector<long long>& root_ids,
                      const std::vector<int>& icons, std::string_view condition, int caption_mode) {
  // Override cursors stack in Qt, so this one must be matched by exactly one restore below, or the
  // wait cursor stays.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const std::vector<CategoryNode> nodes =
      service.LoadCategoryTree(table, root_captions, root_ids, icons, condition, caption_mode);
  // Cleared only after the nodes have been read, so the old items stay in place while the service
  // works.
  tree.ClearItems();
  for (const CategoryNode& node : nodes)
    tree.AddItem(Text(node.caption), LevelOf(node.depth), node.icon, QVariant::fromValue(node.value));
  // Starts at 1 because the first item is expanded at the end; further roots are collapsed like
  // other items.
  for (int position = 1; position < tree.ItemCount(); ++position) tree.SetExpanded(position, false);
  // Lets the tree lay its items out before the cursor comes back.
  QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
  QApplication::restoreOverrideCursor();
  if (tree.ItemCount() > 0) tree.SetExpanded(0, true);
}

long long AddCategoryNode(DataService& service, std::string_view table, ui::TreeView& tree, int mode) {
  const int parent = ParentPosition(tree, mode);
  // Leaves before the service is called, so nothing is stored when there is no place to show it.
  if (parent < 0) return 0;
  // The row is stored before the item is made, because the item carries the new id as its value; a
  // failed insert leaves the tree unchanged.
  const long long id = service.AddCategoryNode(table, tree.Value(parent).toLongLong());
  if (id == 0) return 0;
  // The new item becomes the parent's last child, one level deeper and with the parent's image.
  const int position = tree.InsertItem(AfterDescendants(tree, parent), QStringLiteral("分类"),
                                       tree.Level(parent) + 1, tree.Image(parent), QVariant::fromValue(id));
  // The parent is opened first, so that the new item is visible when it becomes current and its
  // editor opens.
  tree.SetExpanded(parent, true);
  tree.SetCurrent(position);
  tree.setFocus();
  // Items of all levels are top-level items for Qt, so the position in the flat list is also the
  // Qt index.
  QTreeWidgetItem* item = tree.topLevelItem(position);
  // QTreeWidget opens an editor only on an item that carries the editable flag.
  item->setFlags(item->flags() | Qt::ItemIsEditable);
  tree.editItem(item, 0);
  return id;
}

bool CheckDocumentNumberTaken(DataService& service, std::string_view kind, std::string_view column,
                              QLineEdit& number_box, std::string_view current_id) {
  const bool taken =
      service.CheckDocumentNumberTaken(kind, column, number_box.text().toStdString(), current_id);
  if (taken) number_box.setFocus();
  return taken;
}

namespace {

// A refusal of the host naming table.column is shown with the box's caption.
void OfferBoxCaption(QWidget& box, std::string_view table, std::string_view column, const QString& caption) {
  QString shown = caption;
  shown.remove(QRegularExpression(QStringLiteral("[\\s\\x{3000}]")));
  while (shown.endsWith(QChar(0xFF1A)) || shown.endsWith(QChar(':'))) shown.chop(1);
  if (shown.isEmpty()) return;
  // The lookup compares exactly, so it answers only to the lower-case form, such as "wxmx.mc" for
  // table wxmx and column MC.
  const std::string name =
      QString::fromStdString(std::string(table) + "." + std::string(column)).toLower().toStdString();
  // The lambda holds copies because it is called after this function has returned, when the views
  // may no longer be valid. An empty string means the asked column is not this box's.
  ui::SetColumnCaptions(&box, &box, name, [name, shown](std::string_view t, std::string_view c) {
    return std::string(t) + "." + std::string(c) == name ? shown : QString();
  });
}

}  // namespace

void LimitToColumn(QLineEdit& box, std::string_view table, std::string_view column, const QString& caption) {
  if (const int size = TextColumnSize(table, column); size > 0) box.setMaxLength(size);
  OfferBoxCaption(box, table, column, caption);
}

void LimitToColumn(QPlainTextEdit& box, std::string_view table, std::string_view column,
                   const QString& caption) {
  // QPlainTextEdit has no maximum length property, so the limit is set through a helper, which is
  // also given the figure when it is not positive.
  ui::LimitCharacters(box, TextColumnSize(table, column));
  OfferBoxCaption(box, table, column, caption);
}

void LimitToColumn(QComboBox& box, std::string_view table, std::string_view column, const QString& caption) {
  // lineEdit() is null for a combo box that is not editable; the caption is registered in either
  // case.
  if (QLineEdit* line = box.lineEdit()) {
    if (const int size = TextColumnSize(table, column); size > 0) line->setMaxLength(size);
  }
  OfferBoxCaption(box, table, column, caption);
}

void LimitToColumns(std::string_view table, std::initializer_list<ColumnBox> boxes) {
  for (const ColumnBox& entry : boxes) {
    // qobject_cast gives null for another type, so each entry reaches the overload for its real
    // class, and a control of none of these types is skipped.
    if (auto* line = qobject_cast<QLineEdit*>(entry.box))
      LimitToColumn(*line, table, entry.column, entry.caption);
    else if (auto* text = qobject_cast<QPlainTextEdit*>(entry.box))
      LimitToColumn(*text, table, entry.column, entry.caption);
    else if (auto* combo = qobject_cast<QComboBox*>(entry.box))
      LimitToColumn(*combo, table, entry.column, entry.caption);
  }
}

void LimitToColumn(ui::Grid& grid, int grid_column, std::string_view table, std::string_view column) {
  if (const int size = TextColumnSize(table, column); size > 0) grid.SetColumnMaxLength(grid_column, size);
  // A refusal of the host naming the column is shown with the column's title.
  const std::string name =
      QString::fromStdString(std::string(table) + "." + std::string(column)).toLower().toStdString();
  // The grid is held by a QPointer, which turns null when the grid is destroyed, so a late call
  // answers an empty caption instead of touching a dead object.
  ui::SetColumnCaptions(
      &grid, &grid, name,
      [grid = QPointer<ui::Grid>(&grid), grid_column, name](std::string_view t, std::string_view c) {
        if (!grid || std::string(t) + "." + std::string(c) != name) return QString();
        // Row 0 holds the titles; reading it at call time picks up a title changed after
        // registration.
        return grid->Text(0, grid_column).trimmed();
      });
}

void LimitLinesToColumns(ui::Grid& grid, const RowSet& line_columns) {
  // The stored columns are asked from the clause builder rather than listed here, so this limit
  // follows what the clause names.
  const std::vector<std::string> stored = SqlValueBuilder().ClauseColumns(&SqlValueBuilder::BuildWxmxClause);
  // Both the row set and the grid's data columns count from 1, so j serves as the index of each.
  for (int j = 1; j <= line_columns.GetCount(); ++j) {
    const std::string key = line_columns.GetItem(j).Get("LM");
    if (key != "BH" && std::find(stored.begin(), stored.end(), key) != stored.end())
      LimitToColumn(grid, j, "wxmx", key);
  }
}

}  // namespace vz
