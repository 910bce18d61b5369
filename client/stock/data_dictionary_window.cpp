/*
 * Shows the dictionary's groups in a list on the left and the entries of the chosen group in the
 * grid. Each change of the list's current row runs ShowGroup, which rebuilds the grid from the
 * database; adding and renaming end with the same reload, while a deletion just takes its row out.
 * The group code stored with each list item is what ties an entry to its group. Every change asks
 * for the dictionary permission before it reaches the controller.
 */
#include "client/stock/data_dictionary_window.h"

#include <QFrame>
#include <QLabel>
#include <QListWidget>

#include "client/documents/table_gateway.h"
#include "client/shell/lookup_lists.h"
#include "client/shell/permission.h"
#include "client/stock/catalog_form.h"
#include "client/stock/data_dictionary_controller.h"
#include "platform/ui/bars.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/grid.h"

namespace vz {

namespace {

constexpr int kPanelWidth = 150;
constexpr int kCaptionHeight = 28;

CatalogListWindow::Frame DictionaryFrame() {
  CatalogListWindow::Frame frame;
  frame.toolbar_name = QStringLiteral("工具条枚举");
  frame.close_caption = QStringLiteral("关闭");
  frame.paged = false;
  return frame;
}

}  // namespace

DataDictionaryWindow::DataDictionaryWindow() : CatalogListWindow(DictionaryFrame()) {
  setWindowTitle(QStringLiteral("数据字典"));
  resize(620, 520);
  picture_ = Add<QFrame>(QStringLiteral("图片框1"));
  picture_->setFrameShape(QFrame::StyledPanel);
  caption_ = Add<QLabel>(QStringLiteral("编辑框1"), QRect(), picture_);
  caption_->setText(QStringLiteral("  ★数据字典分类★"));
  groups_ = Add<QListWidget>(QStringLiteral("超级列表框1"), QRect(), picture_);
  // Connected before OnCreate fills the list, so that its first selection already triggers the
  // listing.
  connect(groups_, &QListWidget::currentRowChanged, this, &DataDictionaryWindow::ShowGroup);
}

void DataDictionaryWindow::OnCreate() {
  for (const DictionaryCategory& category : DictionaryCategories()) {
    auto* item = new QListWidgetItem(CatalogText(category.name), groups_);
    // ShowGroup reads the code from the current item, so every item needs it before a row is
    // selected.
    item->setData(Qt::UserRole, CatalogText(category.code));
  }
  // Selecting the first group lists its entries, so the window opens showing them.
  groups_->setCurrentRow(0);
}

// Gives "" when no group is current.
std::string DataDictionaryWindow::GroupCode() const {
  const QListWidgetItem* item = groups_->currentItem();
  return item ? item->data(Qt::UserRole).toString().toStdString() : std::string();
}

void DataDictionaryWindow::ShowGroup() {
  const QListWidgetItem* item = groups_->currentItem();
  if (!item) return;
  grid_->SetColumnCount(2);
  grid_->SetRowCount(1);
  grid_->SetColumnWidth(0, std::max(0, grid_->width() - 24));
  // The second column has no width but holds the entry's ID; being the last one, it is where
  // SelectedId looks.
  grid_->SetColumnWidth(1, 0);
  grid_->SetText(0, 0, item->text());
  const RowSet entries = ListDictionaryEntries(GetTableGateway(), GroupCode());
  // The title row comes on top of the entries: three entries make four rows, with entry 1 in row
  // 1.
  grid_->SetRowCount(1 + entries.GetCount());
  for (int i = 1; i <= entries.GetCount(); ++i) {
    const Row entry = entries.GetItem(i);
    grid_->SetText(i, 1, QString::number(entry.GetID()));
    grid_->SetText(i, 0, CatalogText(entry.Get("MC")));
  }
  grid_->SetReadOnly(grid_->All(), true);
}

void DataDictionaryWindow::NewRecord() {
  const std::optional<QString> text = ui::InputBox(QString(), QString(), QString(), this);
  // A cancelled box gives no value and an emptied one gives "", and both end here without a
  // message. The permission is asked only once there is a text to save.
  if (!text || text->isEmpty() || !MayDo(Action::kEditDictionary)) return;
  if (const std::string answer =
          AddDictionaryEntry(GetTableGateway(), GroupCode(), TypedText(text->toStdString()));
      !answer.empty()) {
    ui::MessageBox(CatalogText(answer), ui::kButtonsOk, QString(), this);
    return;
  }
  ShowGroup();
}

// The box opens with the entry's present text. The ID comes from the same current row, through the
// toolbar's edit command.
void DataDictionaryWindow::EditRecord(const std::string& id) {
  const std::optional<QString> text =
      ui::InputBox(QString(), QString(), grid_->Text(grid_->CurrentRow(), 0), this);
  if (!text || text->isEmpty() || !MayDo(Action::kEditDictionary)) return;
  if (const std::string answer =
          RenameDictionaryEntry(GetTableGateway(), id, GroupCode(), TypedText(text->toStdString()));
      !answer.empty()) {
    ui::MessageBox(CatalogText(answer), ui::kButtonsOk, QString(), this);
    return;
  }
  // The reload shows the text as stored, in which TypedText may have replaced an "&".
  ShowGroup();
}

void DataDictionaryWindow::DeleteSelected() {
  // The ID is taken before the question is put, and the row leaves the grid only after the
  // database has reported no error.
  const std::string id = SelectedId();
  if (id.empty()) return;
  if (!MayDo(Action::kEditDictionary)) return;
  if (ui::MessageBox(CatalogText(kDeleteDataQuestion), ui::kButtonsYesNo, QString(), this) != ui::kAnswerYes)
    return;
  if (const std::string error = DeleteDictionaryEntry(GetTableGateway(), id); !error.empty()) {
    ui::MessageBox(CatalogText(error), ui::kButtonsOk, QString(), this);
    return;
  }
  RemoveCurrentRow();
}

// The list's height is derived from the picture frame's, so the frame must be placed first. At a
// width of 620 the grid starts at 152 and is 468 wide, which leaves 444 for the text column.
void DataDictionaryWindow::OnResize() {
  toolbar_->setGeometry(4, 4, width() - 8, ToolbarHeight());
  const int top = 4 + ToolbarHeight() + 2;
  picture_->setGeometry(0, top, kPanelWidth, height() - top);
  caption_->setGeometry(0, 0, kPanelWidth, kCaptionHeight);
  groups_->setGeometry(0, kCaptionHeight + 1, kPanelWidth, picture_->height() - kCaptionHeight);
  grid_->setGeometry(kPanelWidth + 2, top, width() - kPanelWidth - 2, height() - top);
  // The grid has its two columns only once ShowGroup has run; a resize before that leaves the
  // column widths alone.
  if (grid_->ColumnCount() == 2) grid_->SetColumnWidth(0, std::max(0, grid_->width() - 24));
}

}  // namespace vz
