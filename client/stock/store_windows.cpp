/*
 * Shows the stores in a grid and edits one store in a modal form. The list clears or sets the
 * shared StoreEditId before it opens the editor, and the editor reads that ID when it is created,
 * to load a stored row or start a new one. Saving goes the other way: the editor writes through
 * SaveStore, then finds the list through StoreListWindow::Open and has it reload. Deletion stays
 * in the list, which reloads itself.
 */
#include "client/stock/store_windows.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include "client/documents/table_gateway.h"
#include "client/shell/data_service_widgets.h"
#include "client/shell/permission.h"
#include "client/stock/catalog_form.h"
#include "client/stock/store_controller.h"
#include "platform/ui/bars.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/grid.h"

namespace vz {

namespace {

// The QPointer turns null when the list is destroyed, so no destructor has to clear it.
QPointer<StoreListWindow>& OpenList() {
  static QPointer<StoreListWindow> list;
  return list;
}

CatalogListWindow::Frame ListFrame() {
  CatalogListWindow::Frame frame;
  frame.grid_name = QStringLiteral("高级表格1");
  frame.close_caption = QStringLiteral("关闭");
  frame.paged = false;
  frame.edit_on_double_click = false;
  return frame;
}

}  // namespace

// ---- 门店

StoreListWindow::StoreListWindow() : CatalogListWindow(ListFrame()) {
  setWindowTitle(QStringLiteral("门店"));
  resize(420, 400);
  with_out_of_use_ = Add<QCheckBox>(QStringLiteral("选择框_显示停用"));
  with_out_of_use_->setText(QStringLiteral("显示已停用数据"));
  connect(with_out_of_use_, &QCheckBox::clicked, this, &StoreListWindow::LoadRows);
  OpenList() = this;
}

StoreListWindow::~StoreListWindow() = default;

// A list that is finished but not yet destroyed counts as not open, so a save does not reload a
// closing window.
StoreListWindow* StoreListWindow::Open() {
  StoreListWindow* list = OpenList().data();
  return list && !list->IsFinished() ? list : nullptr;
}

void StoreListWindow::OnCreate() {
  ShowColumns(StoreColumns(), 22, true);
  LoadRows();
}

void StoreListWindow::LoadRows() {
  CutBackToTitles();
  ShowRows(ListStores(GetTableGateway(), with_out_of_use_->isChecked()), StoreColumns());
}

void StoreListWindow::NewRecord() {
  StoreEditId().clear();
  (new StoreEditWindow())->ShowModal(this);
}

void StoreListWindow::EditRecord(const std::string& id) {
  // An ID that is not a record's opens nothing; StartStore would otherwise take it for a new
  // store.
  if (!IsRecordId(id)) return;
  StoreEditId() = id;
  (new StoreEditWindow())->ShowModal(this);
}

// Checks the right before asking the question, and asks before DeleteStore runs its in-use check.
// An empty error after a refusal means the guard has already shown its message, so no second box
// appears.
void StoreListWindow::DeleteSelected() {
  const std::string id = SelectedId();
  if (id.empty()) return;
  if (!MayDo(Action::kEditStores)) return;
  if (ui::MessageBox(CatalogText(kDeleteDataQuestion), ui::kButtonsYesNo, QString(), this) != ui::kAnswerYes)
    return;
  std::string error;
  if (DeleteStore(GetTableGateway(), id, error)) {
    LoadRows();
  } else if (!error.empty()) {
    ui::MessageBox(CatalogText(error), ui::kButtonsOk, QString(), this);
  }
}

void StoreListWindow::OnResize() {
  toolbar_->setGeometry(4, 4, width() - 8, ToolbarHeight());
  const int top = 4 + ToolbarHeight();
  with_out_of_use_->setGeometry(8, top + 2, 160, 24);
  grid_->setGeometry(0, top + 30, width(), height() - top - 30);
}

// ---- 门店编辑

std::string& StoreEditId() {
  static std::string id;
  return id;
}

StoreEditWindow::StoreEditWindow() {
  setWindowTitle(QStringLiteral("门店编辑"));
  CatalogForm form(*this);
  code_ = form.Add<QLineEdit>(QStringLiteral("编号编辑框"), QStringLiteral("编    号："));
  name_ = form.Add<QLineEdit>(QStringLiteral("门店名称编辑框"), QStringLiteral("门店名称："));
  note_ = form.Add<QLineEdit>(QStringLiteral("备注编辑框"), QStringLiteral("备    注："));
  LimitToColumns("mdxx", {{code_, "BH", QStringLiteral("编号")},
                          {name_, "MC", QStringLiteral("门店名称")},
                          {note_, "BZ", QStringLiteral("备注")}});
  out_of_use_ = Add<QCheckBox>(QStringLiteral("选择框_停用"), form.TakeLine());
  out_of_use_->setText(QStringLiteral("停用"));
  const auto buttons = AddButtonRow(*this,
                                    {{QStringLiteral("项目保存按钮"), QStringLiteral("保存")},
                                     {QStringLiteral("取消按钮"), QStringLiteral("取消")}},
                                    CatalogForm::kFieldLeft + CatalogForm::kFieldWidth, form.top() + 8);
  resize(CatalogForm::kFieldLeft + CatalogForm::kFieldWidth + 24, form.top() + 52);
  QPushButton* save = buttons[0];
  QPushButton* cancel = buttons[1];
  connect(save, &QPushButton::clicked, this, [this] {
    if (Save()) Close();
  });
  connect(cancel, &QPushButton::clicked, this, [this] { Close(); });
}

void StoreEditWindow::OnCreate() {
  Initialise();
}

void StoreEditWindow::Initialise() {
  record_ = StartStore(GetTableGateway(), StoreEditId());
  // Taken before Save can change record_, so SaveStore can later tell which fields differ.
  shown_ = record_;
  code_->setText(CatalogText(record_.Get("BH")));
  name_->setText(CatalogText(record_.Get("MC")));
  note_->setText(CatalogText(record_.Get("BZ")));
  out_of_use_->setChecked(record_.Get("XS") == kOutOfUse);
}

bool StoreEditWindow::Save() {
  if (!MayDo(Action::kEditStores)) return false;
  // Save sets four fields. Columns the form does not show keep the value read, equal in record_
  // and shown_, so an update leaves them alone: a CSJE of 500 is still 500 after the store is put
  // out of use.
  record_.Set("BH", BoxText(code_->text()));
  record_.Set("MC", BoxText(name_->text()));
  record_.Set("BZ", BoxText(note_->text()));
  record_.Set("XS", out_of_use_->isChecked() ? kOutOfUse : kInUse);
  // After a failure the editor stays open, and the next attempt sets the four fields from the
  // boxes again.
  if (const std::string answer = SaveStore(GetTableGateway(), record_, shown_); !answer.empty()) {
    ui::MessageBox(CatalogText(answer), ui::kButtonsOk, QStringLiteral("错误"), this);
    return false;
  }
  if (StoreListWindow* list = StoreListWindow::Open()) list->LoadRows();
  return true;
}

}  // namespace vz
