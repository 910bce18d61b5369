/*
 * Runs one grid in two modes, chosen in OnCreate from a window parameter. Choosing a name loads
 * its mapping into the grid; setup mode then lets rows be added and removed and stores them as a
 * mapping, while paste mode fills the clipboard's pieces in beside the captions and sends them to
 * the order import. Row 0 is the heading and each later row is one field, with its key in a last
 * column of zero width. Both save paths read the grid, so what it shows is what is saved.
 */
#include "client/workorders/row_copy_window.h"

#include <QClipboard>
#include <QComboBox>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>

#include "client/documents/layout_text.h"
#include "client/service/work_order_import.h"
#include "client/shell/message_window.h"
#include "client/shell/module_registry.h"
#include "common/text.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/grid.h"
#include "platform/ui/qt_strings.h"

namespace vz {
namespace {

constexpr int kSetupFrameHeight = 60;
constexpr int kTop = 40;
// Marks the "add new" entry in the name list; it cannot clash with a mapping added here, since
// InsertMapping accepts positive IDs alone.
constexpr long long kNewMappingValue = -1;

}  // namespace

RowCopyWindow::RowCopyWindow(TableGateway& gateway, LayoutTexts& layouts)
    : controller_(gateway), layouts_(layouts) {
  setWindowTitle(QStringLiteral("整条复制"));
  resize(560, 520);
  name_label_ = Add<QLabel>(QStringLiteral("标签名称"), QRect(8, 8, 90, 24));
  name_label_->setText(QStringLiteral("粘贴来源名称"));
  names_ = Add<QComboBox>(QStringLiteral("组合框名称"), QRect(100, 8, 250, 24));
  save_button_ = Add<QPushButton>(QStringLiteral("超级按钮1保存"), QRect(362, 7, 90, 26));
  save_button_->setText(QStringLiteral("保 存"));
  setup_frame_ = Add<QFrame>(QStringLiteral("外形框显示"));
  setup_frame_->setFrameShape(QFrame::StyledPanel);
  Add<QLabel>(QStringLiteral("标签选择字段"), QRect(8, 16, 70, 24), setup_frame_)
      ->setText(QStringLiteral("选择字段："));
  fields_ = Add<QComboBox>(QStringLiteral("组合框字段"), QRect(80, 16, 170, 24), setup_frame_);
  separator_label_ = Add<QLabel>(QStringLiteral("标签字段"), QRect(266, 16, 60, 24), setup_frame_);
  separator_label_->setText(QStringLiteral("分割符："));
  separators_ = Add<QComboBox>(QStringLiteral("组合框分割符"), QRect(328, 16, 120, 24), setup_frame_);
  for (std::string_view name : kSeparatorNames) separators_->addItem(Q(name));
  grid_ = Add<ui::Grid>(QStringLiteral("高级表格1"));

  // activated fires on the operator's choice and not on setCurrentIndex, so code that selects an
  // entry itself has to call LoadMapping, and clearing the field list adds no row.
  connect(names_, &QComboBox::activated, this, [this](int) { LoadMapping(); });
  connect(fields_, &QComboBox::activated, this, [this](int) { OnFieldChosen(); });
  connect(grid_, &ui::Grid::CellDoubleClicked, this, [this](int, int) { RemoveMappingRow(); });
  connect(save_button_, &QPushButton::clicked, this, &RowCopyWindow::Save);
}

// The key column is last in both modes but its number differs: 2 in paste mode (caption, piece,
// key) and 1 in setup mode, where the piece column is removed.
int RowCopyWindow::KeyColumn() const {
  return grid_->ColumnCount() - 1;
}

void RowCopyWindow::OnCreate() {
  setup_mode_ = WindowParam("g_pasteSetupMode") == "1";
  chosen_key_.clear();
  grid_->SetColumnCount(3);
  // One row, the heading; fields start at row 1.
  grid_->SetRowCount(1);
  grid_->SetDefaultRowHeight(22);

  std::string error;
  const RowSet mappings = controller_.ListMappings(error);
  names_->clear();
  if (!error.empty()) {
    ui::MessageBox(Q(error));
  } else {
    // RowSet counts its items from 1.
    for (int i = 1; i <= mappings.GetCount(); ++i) {
      const Row row = mappings.GetItem(i);
      names_->addItem(Q(row.Get("MC")), QVariant::fromValue<qlonglong>(row.GetID()));
    }
  }
  if (setup_mode_) {
    names_->addItem(Q(kNewMappingItemText), QVariant::fromValue<qlonglong>(kNewMappingValue));
    // Setup has no pieces to show. The column goes before any width is set through KeyColumn,
    // which depends on the column count.
    grid_->RemoveColumn(1);
    grid_->SetColumnWidth(0, 400);
    offered_ = OfferedMappingFields(layouts_.GetLayoutText("wxsj"));
    for (std::size_t i = 0; i < offered_.size(); ++i) {
      // Each entry carries its position in offered_, from which OnFieldChosen takes the key.
      fields_->addItem(Q(offered_[i].caption), QVariant::fromValue<qlonglong>(qlonglong(i)));
    }
    // A combo box selects its first entry when filled; no field has been chosen yet.
    fields_->setCurrentIndex(-1);
  } else {
    fields_->hide();
    separator_label_->hide();
    setup_frame_->hide();
    grid_->SetColumnWidth(0, 180);
    grid_->SetColumnWidth(1, 270);
  }
  // Zero width hides the keys from the operator while the cells stay readable for the save.
  grid_->SetColumnWidth(KeyColumn(), 0);
  grid_->SetText(0, 0, QStringLiteral("名称"));
  grid_->SetReadOnly(grid_->All(), true);
  // Called again by hand because the layout depends on setup_mode_, which is known only from here
  // on.
  OnResize();
  // With no stored mapping, setup starts on the "add new" entry, while paste mode has nothing to
  // select and LoadMapping returns at once.
  names_->setCurrentIndex(names_->count() > 0 ? 0 : -1);
  LoadMapping();
}

// At a height of 520 the grid starts at 40 + 60 + 4 = 104 and is 520 - 104 - 4 = 412 high in setup
// mode; without the frame it starts at 44 and is 472 high.
void RowCopyWindow::OnResize() {
  const int frame_height = setup_mode_ ? kSetupFrameHeight : 0;
  setup_frame_->setGeometry(4, kTop, width() - 8, frame_height);
  const int grid_top = kTop + frame_height + 4;
  grid_->setGeometry(4, grid_top, width() - 8, height() - grid_top - 4);
}

void RowCopyWindow::LoadMapping() {
  if (names_->currentIndex() < 0) return;
  const long long id = names_->currentData().toLongLong();
  if (id == kNewMappingValue) {
    // A new mapping starts without fields, and the separator chosen last stays selected.
    grid_->SetRowCount(1);
    return;
  }
  std::string error;
  const std::string text = controller_.FindMapping(id, error);
  if (!error.empty()) {
    ui::MessageBox(Q(error));
    return;
  }
  // Drops the previous mapping's rows, since the loop below appends. A text that does not parse
  // then leaves the heading alone.
  grid_->SetRowCount(1);
  const std::optional<PasteMapping> mapping = ParsePasteMapping(text);
  if (!mapping) return;
  separators_->setCurrentIndex(separators_->findText(Q(mapping->separator)));
  for (const MappingField& field : mapping->fields) {
    // The old row count is the index of the row about to be added.
    const int row = grid_->RowCount();
    grid_->SetRowCount(row + 1);
    grid_->SetText(row, 0, Q(field.caption));
    grid_->SetText(row, KeyColumn(), Q(field.key));
  }
  grid_->SetReadOnly(grid_->All(), true);
  if (!setup_mode_) FillFromClipboard(*mapping);
}

void RowCopyWindow::FillFromClipboard(const PasteMapping& mapping) {
  const std::optional<std::vector<std::string>> pieces =
      SplitPastedRow(S(QGuiApplication::clipboard()->text()), mapping.separator);
  if (!pieces) return;
  // Piece i belongs to row i + 1. With three fields the grid has 4 rows, so a fourth piece (i = 3)
  // fails 4 < 4 and is dropped; with too few pieces the last rows stay empty.
  for (std::size_t i = 0; i < pieces->size() && int(i) + 1 < grid_->RowCount(); ++i) {
    grid_->SetText(int(i) + 1, 1, Q((*pieces)[i]));
  }
}

void RowCopyWindow::OnFieldChosen() {
  const long long position = fields_->currentIndex() < 0 ? -1 : fields_->currentData().toLongLong();
  if (position >= 0 && position < qlonglong(offered_.size()))
    chosen_key_ = offered_[std::size_t(position)].key;
  AddMappingRow();
}

void RowCopyWindow::AddMappingRow() {
  if (chosen_key_.empty()) {
    ui::MessageBox(Q(kNoFieldChosenText));
    return;
  }
  for (int row = 1; row < grid_->RowCount(); ++row) {
    // Compared by key, not caption: the key becomes a JSON member name, and two fields may well
    // share a caption.
    if (S(grid_->Text(row, KeyColumn())) == chosen_key_) {
      ui::MessageBox(Q(kFieldTakenText));
      // Clears the refused choice, so that the list does not show a field that was not added.
      fields_->setCurrentIndex(-1);
      return;
    }
  }
  const int row = grid_->RowCount();
  grid_->SetRowCount(row + 1);
  grid_->SetText(row, 0, fields_->currentText());
  grid_->SetText(row, KeyColumn(), Q(chosen_key_));
  grid_->SetReadOnly(grid_->All(), true);
}

void RowCopyWindow::RemoveMappingRow() {
  const int row = grid_->CurrentRow();
  // The heading cannot be removed, and in paste mode the rows are fixed by the mapping. A removal
  // changes the grid alone until the mapping is saved.
  if (!setup_mode_ || row < 1) return;
  const QString question = QStringLiteral("您确定要删除当前  %1  信息吗？").arg(grid_->Text(row, 0));
  if (ui::MessageBox(question, ui::kButtonsYesNo | ui::kIconQuestion) == ui::kAnswerYes)
    grid_->RemoveRow(row);
}

void RowCopyWindow::Save() {
  // Disabled for the length of the save, so that a second click cannot start another one; each
  // path below enables it again when it ends.
  save_button_->setEnabled(false);
  if (setup_mode_) {
    SaveMapping();
  } else {
    SavePastedOrder();
  }
}

void RowCopyWindow::SaveMapping() {
  std::vector<MappingField> fields;
  // Grid order becomes the order of the pieces, so the sequence in which fields were added
  // matters.
  for (int row = 1; row < grid_->RowCount(); ++row) {
    const std::string key = S(grid_->Text(row, KeyColumn()));
    if (!key.empty()) fields.push_back({key, S(grid_->Text(row, 0))});
  }
  const std::string text = BuildPasteMappingText(S(separators_->currentText()), fields);
  std::string error;
  if (names_->currentIndex() >= 0 && names_->currentData().toLongLong() == kNewMappingValue) {
    const std::optional<QString> name = ui::InputBox(QStringLiteral("请输入粘贴来源名称："), windowTitle());
    // A cancelled input is treated like a blank name.
    const std::string typed = name ? S(*name) : std::string();
    if (Trim(typed).empty()) {
      // Nothing to store under: the operator is told so and the grid stays for another try.
      ui::MessageBox(QStringLiteral("没有输入名称，未保存。"));
      save_button_->setEnabled(true);
      return;
    }
    const long long id = controller_.InsertMapping(typed, text, error);
    if (id > 0) {
      names_->insertItem(0, Q(typed), QVariant::fromValue<qlonglong>(id));
      names_->setCurrentIndex(0);
      // Reads the new row back through FindMapping, so that the controller holds it. Without this
      // the next save of the mapping would be refused as one never read.
      LoadMapping();
    }
  } else if (names_->currentIndex() >= 0) {
    error = controller_.UpdateMapping(names_->currentData().toLongLong(), text);
  }
  ui::MessageBox(error.empty() ? Q(kMappingSavedText) : Q(error));
  save_button_->setEnabled(true);
}

void RowCopyWindow::SavePastedOrder() {
  std::vector<std::pair<std::string, std::string>> pieces;
  for (int row = 1; row < grid_->RowCount(); ++row) {
    // Uses the key stored with each row, so a piece reaches its field whatever its caption says.
    const std::string key = S(grid_->Text(row, KeyColumn()));
    if (!key.empty()) pieces.emplace_back(key, S(grid_->Text(row, 1)));
  }
  const std::string message = ImportWorkOrderFromMessage(BuildPastedOrderText(pieces), "");
  // Enabled before the answer is looked at, so that the operator can try again after a failure;
  // the grid still holds the pieces.
  save_button_->setEnabled(true);
  // An empty message is success and closes the window; any other text is shown and the window
  // stays.
  if (!message.empty()) {
    ShowMessageBox(Q(message));
    return;
  }
  Close();
}

}  // namespace vz
