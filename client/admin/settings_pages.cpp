/*
 * Runs two pages of a settings window, one for work order statuses and one for document kinds,
 * each a grid with buttons to move rows. Load fills the grid from the controller and keeps a
 * snapshot of it in shown_. The operator's changes then live in the grid until BuildStatements
 * reads the rows again and has the controller turn them, with the snapshot, into statements for
 * the caller's batch. Load therefore has to come before BuildStatements. Renaming a status is the
 * exception, as it is stored at once and then carried into the snapshot.
 */
#include "client/admin/settings_pages.h"

#include <QComboBox>
#include <QPushButton>

#include <algorithm>
#include <functional>
#include <optional>

#include "client/admin/document_type_window.h"
#include "client/documents/record_numbering.h"
#include "client/shell/grid_utilities.h"
#include "client/shell/message_window.h"
#include "client/shell/permission.h"
#include "common/text.h"
#include "platform/ui/color.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/grid.h"
#include "platform/ui/qt_strings.h"
#include "platform/ui/window.h"

namespace vz {
namespace {

// The grid ends at x 556, which leaves a gap of 6 before the buttons at 562.
constexpr QRect kGridArea(4, 4, 552, 330);
const QColor kSystemShade(236, 236, 236);

// Status grid columns.
enum StatusColumn {
  // The order has to match the widths and headings passed to SetUpGrid in Load; a column added
  // here needs an entry in both.
  kStatusNo,
  kStatusName,
  kStatusColour,
  kStatusNote,
  kStatusAlarm,
  kStatusDate,
  kStatusApp,
  // Shown with zero width. It identifies the status when the rows are read back, whatever order
  // they have been moved into.
  kStatusId
};
// Document kind grid columns.
enum KindColumn { kKindBlank, kKindPrefix, kKindName, kKindDirection, kKindExample, kKindEnabled, kKindId };

// Both pages share these buttons, and the prefix keeps their widget names apart. The page is
// passed as the context object of the connections, so Qt drops them when it is destroyed and the
// callbacks do not run on a dead page.
void AddMoveButtons(ui::Window& window, QWidget* page, const QString& prefix, QObject* target,
                    const std::function<void()>& up, const std::function<void()>& down) {
  auto* up_button =
      window.Add<QPushButton>(prefix + QStringLiteral("上移按钮"), QRect(562, 40, 66, 28), page);
  up_button->setText(QStringLiteral("上移"));
  auto* down_button =
      window.Add<QPushButton>(prefix + QStringLiteral("下移按钮"), QRect(562, 76, 66, 28), page);
  down_button->setText(QStringLiteral("下移"));
  QObject::connect(up_button, &QPushButton::clicked, target, up);
  QObject::connect(down_button, &QPushButton::clicked, target, down);
}

}  // namespace

// ---- 工单状态 ---------------------------------------------------------------------------------------

StatusPage::StatusPage(ui::Window& window, QWidget* page, SettingsPagesController& controller)
    : window_(window), controller_(controller) {
  grid_ = window.Add<ui::Grid>(QStringLiteral("状态表格"), kGridArea, page);
  AddMoveButtons(
      window, page, QStringLiteral("状态"), this, [this] { MoveUp(); }, [this] { MoveDown(); });
  connect(grid_, &ui::Grid::CellClicked, this, &StatusPage::OnClick);
  connect(grid_, &ui::Grid::CellDoubleClicked, this, &StatusPage::OnDoubleClick);
}

void StatusPage::Load(QComboBox& settlement_states) {
  SetUpGrid(
      *grid_, 22, 1, {42, 100, 50, 90, 50, 75, 40, 0},
      {QStringLiteral("编号"), QStringLiteral("状态名称"), QStringLiteral("颜色"), QStringLiteral("状态说明"),
       QStringLiteral("报警"), QStringLiteral("转换时间"), QStringLiteral("APP"), QStringLiteral("ID")});
  QStringList dates;
  for (std::string_view date : kStatusDateChoices) dates << Q(date);
  grid_->SetColumnType(kStatusDate, ui::CellType::DropDown);
  grid_->SetColumnItems(kStatusDate, dates);
  const std::vector<OrderStatusLine> lines = controller_.LoadStatuses();
  // One row more than there are lines, for the headings in row 0.
  grid_->SetRowCount(1 + int(lines.size()));
  int row = 0;
  for (const OrderStatusLine& line : lines) {
    ++row;
    grid_->SetText(row, kStatusNo, Q(line.id));
    grid_->SetText(row, kStatusName, Q(line.name));
    if (line.system) {
      // A system status is locked from its number to its note, while alarm and change date stay
      // open to editing.
      grid_->SetReadOnly(ui::CellRange(row, kStatusNo, row, kStatusNote), true);
      // The shade also covers the colour cell, so the status colour has to be set after it, as the
      // end of this loop does. In the other order Lines() would read the shade back as the colour
      // of a system status.
      grid_->SetBackColor(ui::CellRange(row, kStatusNo, row, kStatusNote), kSystemShade);
    } else {
      // The name is locked for other statuses too, because it is changed through the rename on
      // double click and not by typing.
      grid_->SetReadOnly(ui::CellRange(row, kStatusNo, row, kStatusName), true);
    }
    grid_->SetText(row, kStatusNote, Q(line.description));
    grid_->SetText(row, kStatusAlarm, Q(line.alarm));
    grid_->SetText(row, kStatusDate, Q(line.change_date));
    grid_->SetText(row, kStatusApp, line.app ? QStringLiteral("√") : QString());
    grid_->SetText(row, kStatusId, Q(line.id));
    // A status without a colour keeps the grid's own background, and 0 when stored again.
    grid_->SetBackColor(ui::CellRange(row, kStatusColour, row, kStatusColour),
                        line.colour != 0 ? ui::ColorFromNumber(quint32(line.colour)) : QColor());
  }
  // The APP mark and the colour are changed by mouse handlers, so typing into these two columns is
  // blocked for the whole grid.
  grid_->SetReadOnly(ui::CellRange(0, kStatusApp, grid_->RowCount() - 1, kStatusApp), true);
  grid_->SetReadOnly(ui::CellRange(0, kStatusColour, grid_->RowCount() - 1, kStatusColour), true);
  // The page keeps a pointer to the caller's box and refills it after a rename, so the box has to
  // live as long as the page is in use.
  settlement_states_ = &settlement_states;
  FillSettlementStates(lines);
  // Read back from the grid, so that only what the operator changes in it differs.
  shown_ = Lines();
  // Lines() does not fill order and stored, so they are taken from the loaded lines. Index i fits
  // on both sides because grid row i + 1 was filled from lines[i] and nothing has moved yet.
  for (std::size_t i = 0; i < shown_.size(); ++i) {
    shown_[i].order = lines[i].order;
    shown_[i].stored = lines[i].stored;
  }
}

void StatusPage::FillSettlementStates(const std::vector<OrderStatusLine>& lines) {
  // The choice is remembered by its ID and not by its position or name, so it survives a rename.
  // On an empty box the value is invalid and no choice is restored.
  const QVariant chosen = settlement_states_->currentData();
  settlement_states_->clear();
  settlement_states_->addItem(QString(), -1);
  for (const auto& [name, id] : SettingsPagesController::SettlementStates(lines))
    settlement_states_->addItem(Q(name), int(LeadingInteger(id)));
  if (chosen.isValid())
    settlement_states_->setCurrentIndex(std::max(0, settlement_states_->findData(chosen)));
}

void StatusPage::OnClick(int row, int column) {
  if (column != kStatusColour || row < 1) return;
  // A cancelled dialog gives no value and leaves the cell as it was. A chosen colour is held as
  // the cell's background until the page is saved.
  const std::optional<QColor> colour = ui::ColorDialog(grid_->Cell(row, column).back_color, &window_);
  if (colour) grid_->SetBackColor(ui::CellRange(row, column, row, column), *colour);
}

// The two columns behave differently: the APP mark just flips in the grid and waits for the save,
// while a new name goes to the database straight away.
void StatusPage::OnDoubleClick(int row, int column) {
  if (row < 1) return;
  if (column == kStatusApp) {
    grid_->SetText(row, column, grid_->Text(row, column).isEmpty() ? QStringLiteral("√") : QString());
    return;
  }
  const std::string id = S(grid_->Text(row, kStatusId));
  // A status without a positive ID cannot be renamed, since the ID is what names the record to the
  // controller.
  if (column != kStatusName || !(LeadingInteger(id) > 0)) return;
  // Refused before the input box opens, so no name is typed in vain.
  if (controller_.IsSystemStatus(id)) {
    ShowMessageBox(Q(kSystemStatusText));
    return;
  }
  const QString old_name = grid_->Text(row, kStatusName);
  const std::optional<QString> name =
      ui::InputBox(Q(kStatusNamePrompt), QStringLiteral("输入"), old_name, &window_);
  if (!name || !MayDo(Action::kEditSettings)) return;
  if (ui::MessageBox(Q(kStatusRenameQuestion), ui::kButtonsYesNo | ui::kIconQuestion, QString(), &window_) !=
      ui::kAnswerYes)
    return;
  // The database comes first and the grid follows after success, so a failed rename leaves the old
  // name on show.
  const std::string error = controller_.RenameStatus(id, S(old_name), S(*name));
  if (!error.empty()) {
    ShowMessageBox(Q(error));
    return;
  }
  grid_->SetText(row, kStatusName, *name);
  // The follower is optional and lets the owner of the page carry the new name further. If it
  // reports a problem, the message is shown, but the rename itself stands.
  if (rename_follower_) {
    if (const std::string followed = rename_follower_(S(old_name), S(*name)); !followed.empty())
      ShowMessageBox(Q(followed));
  }
  // The name is stored already: the save has nothing to write for it.
  for (OrderStatusLine& line : shown_)
    if (line.id == id) line.name = S(*name);
  // The box is unknown until Load has run. It is refilled from the grid, so it offers the new name
  // and keeps the chosen status.
  if (settlement_states_) FillSettlementStates(Lines());
}

void StatusPage::MoveUp() {
  Move(true);
}

void StatusPage::MoveDown() {
  Move(false);
}

void StatusPage::Move(bool up) {
  // The refusal depends on the cursor row and the direction, and an empty text means that the move
  // is allowed.
  const std::string_view refusal = SettingsPagesController::StatusMoveRefusal(grid_->CurrentRow(), up);
  if (!refusal.empty()) {
    ShowMessageBox(Q(refusal));
    return;
  }
  // 1 moves the row up and -1 moves it down.
  MoveGridRow(*grid_, up ? 1 : -1, &window_);
}

// Reads the rows in their present order, so a moved row is seen at its new place. The order and
// stored fields are left at their defaults.
std::vector<OrderStatusLine> StatusPage::Lines() const {
  std::vector<OrderStatusLine> lines;
  for (int row = 1; row < grid_->RowCount(); ++row) {
    OrderStatusLine line;
    line.id = S(grid_->Text(row, kStatusId));
    line.name = S(grid_->Text(row, kStatusName));
    const QColor colour = grid_->Cell(row, kStatusColour).back_color;
    // A cell without its own background has no valid colour and is read as 0, the value that Load
    // shows as no colour.
    line.colour = colour.isValid() ? ui::NumberFromColor(colour) : 0;
    line.description = S(grid_->Text(row, kStatusNote));
    line.alarm = S(grid_->Text(row, kStatusAlarm));
    line.change_date = S(grid_->Text(row, kStatusDate));
    line.app = grid_->Text(row, kStatusApp) == QStringLiteral("√");
    lines.push_back(std::move(line));
  }
  return lines;
}

// Adds to the batch and runs nothing itself, so the caller decides when the statements are
// executed, together with whatever else the batch holds.
void StatusPage::BuildStatements(std::vector<std::string>& batch) const {
  for (std::string& statement : SettingsPagesController::StatusStatements(Lines(), shown_))
    batch.push_back(std::move(statement));
}

// ---- 单据设置 ---------------------------------------------------------------------------------------

DocumentKindPage::DocumentKindPage(ui::Window& window, QWidget* page, SettingsPagesController& controller)
    : window_(window), controller_(controller) {
  grid_ = window.Add<ui::Grid>(QStringLiteral("单据表格"), kGridArea, page);
  AddMoveButtons(
      window, page, QStringLiteral("单据"), this, [this] { MoveUp(); }, [this] { MoveDown(); });
  // Left without an action: new kinds are not made here.
  auto* add = window.Add<QPushButton>(QStringLiteral("单据新增按钮4"), QRect(562, 112, 66, 28), page);
  add->setText(QStringLiteral("新增"));
  connect(grid_, &ui::Grid::CellDoubleClicked, this, &DocumentKindPage::OnDoubleClick);
}

void DocumentKindPage::Load() {
  SetUpGrid(*grid_, 22, 1, {20, 45, 135, 30, 150, 50, 0},
            {QString(), QStringLiteral("前缀"), QStringLiteral("单据名称"), QStringLiteral("方向"),
             QStringLiteral("编号例子"), QStringLiteral("启用"), QStringLiteral("ID")});
  const std::vector<DocumentKindLine> lines = controller_.LoadKinds(LocalToday());
  grid_->SetRowCount(1 + int(lines.size()));
  int row = 0;
  for (const DocumentKindLine& line : lines) {
    ++row;
    grid_->SetText(row, kKindPrefix, Q(line.prefix));
    grid_->SetText(row, kKindName, Q(line.name));
    grid_->SetText(row, kKindDirection, Q(line.direction));
    grid_->SetText(row, kKindExample, Q(line.example));
    grid_->SetText(row, kKindEnabled, line.enabled ? QStringLiteral("√") : QString());
    grid_->SetText(row, kKindId, Q(line.id));
  }
  // No cell is typed into. The enabled mark flips on double click, and other columns open the
  // kind's own window instead.
  grid_->SetReadOnly(grid_->All(), true);
  // The snapshot is taken from the grid as on the status page, with order and stored added from
  // the loaded lines while both still run in the same order.
  shown_ = Lines();
  for (std::size_t i = 0; i < shown_.size(); ++i) {
    shown_[i].order = lines[i].order;
    shown_[i].stored = lines[i].stored;
  }
}

void DocumentKindPage::OnDoubleClick(int row, int column) {
  if (row < 1) return;
  if (column == kKindEnabled) {
    // The mark changes in the grid and reaches the database with the page's save.
    grid_->SetText(row, column, grid_->Text(row, column).isEmpty() ? QStringLiteral("√") : QString());
    return;
  }
  (new DocumentTypeWindow(S(grid_->Text(row, kKindId))))->ShowModal(&window_);
}

void DocumentKindPage::MoveUp() {
  // Unlike a status, a document kind is moved without asking the controller for a refusal first.
  MoveGridRow(*grid_, 1, &window_);
}

void DocumentKindPage::MoveDown() {
  MoveGridRow(*grid_, -1, &window_);
}

// The ID and the enabled mark are enough here, as the page itself changes nothing else about a
// kind except its place in the order.
std::vector<DocumentKindLine> DocumentKindPage::Lines() const {
  std::vector<DocumentKindLine> lines;
  for (int row = 1; row < grid_->RowCount(); ++row) {
    DocumentKindLine line;
    line.id = S(grid_->Text(row, kKindId));
    line.enabled = grid_->Text(row, kKindEnabled) == QStringLiteral("√");
    lines.push_back(std::move(line));
  }
  return lines;
}

void DocumentKindPage::BuildStatements(std::vector<std::string>& batch) const {
  // The snapshot goes in beside the present rows, so that the controller can tell a changed mark
  // or place from what was loaded.
  for (std::string& statement : SettingsPagesController::KindStatements(Lines(), shown_))
    batch.push_back(std::move(statement));
}

}  // namespace vz
