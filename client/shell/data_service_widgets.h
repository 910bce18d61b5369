// The DataService operations as the windows call them with their controls: they run the service
// operation and show its result in the combo box, the category tree or the number edit box. The
// service itself stays free of widget types.
#pragma once

#include <QString>

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

namespace vz {

namespace ui {
class Grid;
class TreeView;
}  // namespace ui

class DataService;
class RowSet;

// Shows a data-service message in the program's message box; windows give it to DataService.
void ShowDataMessage(const std::string& text);

// Empties the combo box and lists the table's rows that the operator may see (caption the column,
// item data the row's ID), then the two extra items when add_extra is 1. The current item is the one
// whose ID is select_id, or the only item when no id is given, else none.
void FillComboFromTable(DataService& service, std::string_view table, QComboBox& combo,
                        std::string_view column, std::string& condition,
                        std::optional<long long> select_id = std::nullopt, int add_extra = 0);

// Replaces the tree's items by the roots and the table's categories placed under their parents; each
// item's value is its ID, its image the first icon (0 without icons). Only the first item is left
// expanded.
void LoadCategoryTree(DataService& service, std::string_view table, ui::TreeView& tree,
                      const std::vector<std::string>& root_captions, const std::vector<long long>& root_ids,
                      const std::vector<int>& icons, std::string_view condition, int caption_mode);

// Stores a new category "分类" and adds its item: mode 1 beside the current item (under the current
// item's parent), mode 2 under the current item. The new item becomes current and its caption opens
// for editing. Answers the new id; 0 when nothing was added (no parent item, or the insert failed,
// whose error is then shown).
long long AddCategoryNode(DataService& service, std::string_view table, ui::TreeView& tree, int mode);

// True when the number typed in the box must not be used; the box then gets the input focus.
bool CheckDocumentNumberTaken(DataService& service, std::string_view kind, std::string_view column,
                              QLineEdit& number_box, std::string_view current_id);

// The box takes no more characters than the text column it is saved into holds (the company schema's
// figure), so nothing typed or pasted is refused by the host when stored (no limit for a column that is
// no varchar), and a refusal of the host naming the column names the box by `caption` (its label's text;
// blanks and a closing colon are dropped).
void LimitToColumn(QLineEdit& box, std::string_view table, std::string_view column, const QString& caption);
void LimitToColumn(QPlainTextEdit& box, std::string_view table, std::string_view column,
                   const QString& caption);
// An editable combo box's typing line; a drop-down list has none.
void LimitToColumn(QComboBox& box, std::string_view table, std::string_view column, const QString& caption);
// The boxes (QLineEdit, QPlainTextEdit or an editable QComboBox) of a window that saves each into the
// column of `table` named beside it, with the caption the operator sees for it.
struct ColumnBox {
  QWidget* box;
  std::string_view column;
  QString caption;
};
void LimitToColumns(std::string_view table, std::initializer_list<ColumnBox> boxes);
// The same for a grid column whose cells are saved into a text column.
void LimitToColumn(ui::Grid& grid, int grid_column, std::string_view table, std::string_view column);
// The columns of a document's lines grid (the line fields SetUpLinesGrid answers, LM, in grid order
// from column 1) whose typed text a line stores under the same name in wxmx. 编号 (BH) is the part's
// code, looked up; the line stores its document's number there.
void LimitLinesToColumns(ui::Grid& grid, const RowSet& line_columns);

}  // namespace vz
