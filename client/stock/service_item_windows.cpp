/*
 * Lists the priced service items page by page and edits one of them in a modal form. The list
 * passes its search boxes to the controller, which keeps the statement that later page loads use.
 * The item to edit travels in a window parameter instead of an argument, so it has to be set
 * before the editor is shown and reads it. After a save the editor looks up the open list through
 * a shared weak pointer and has a single row rewritten or inserted, with no new search. Without an
 * open list, only the table and the saved-ID parameter change.
 */
#include "client/stock/service_item_windows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include "client/data/data_service_controls.h"
#include "client/documents/table_gateway.h"
#include "client/forms/key_steps.h"
#include "client/shell/busy_indicator.h"
#include "client/shell/data_service_widgets.h"
#include "client/shell/desk_session.h"
#include "client/shell/grid_utilities.h"
#include "client/shell/lookup_combos.h"
#include "client/shell/module_registry.h"
#include "client/shell/permission.h"
#include "client/shell/saved_record_param.h"
#include "client/stock/catalog_combos.h"
#include "client/stock/catalog_form.h"
#include "common/text.h"
#include "platform/ui/bars.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/grid.h"
#include "platform/ui/hypertext.h"

namespace vz {

namespace {

constexpr int kSearchHeight = 40;
constexpr int kFooterHeight = 26;

// The QPointer turns null by itself when the window is destroyed, so the destructor has nothing to
// reset. It holds the list constructed last.
QPointer<ServiceItemListWindow>& OpenList() {
  static QPointer<ServiceItemListWindow> list;
  return list;
}

// A free function, because the base class needs the frame before the window's own members exist.
// The names are the keys by which Find reaches the toolbar and the grid, so they must stay as they
// are.
CatalogListWindow::Frame ListFrame() {
  CatalogListWindow::Frame frame;
  frame.toolbar_name = QStringLiteral("工具条_员工");
  frame.grid_name = QStringLiteral("高级表格1");
  return frame;
}

}  // namespace

// ---- 服务项目

ServiceItemListWindow::ServiceItemListWindow()
    : CatalogListWindow(ListFrame()),
      controller_(Session().data_service(), GetTableGateway(),
                  std::max(1, Session().main_values.list_page_size)) {
  setWindowTitle(QStringLiteral("服务项目"));
  resize(1000, 560);
  search_frame_ = Add<QFrame>(QStringLiteral("外形框1"));
  search_frame_->setFrameShape(QFrame::StyledPanel);
  // Positions are relative to the search frame, so OnResize only has to move the frame.
  Add<QLabel>(QStringLiteral("标签_编号"), QRect(8, 8, 44, 24), search_frame_)
      ->setText(QStringLiteral("编号："));
  code_box_ = Add<QLineEdit>(QStringLiteral("编号编辑框"), QRect(52, 8, 120, 24), search_frame_);
  Add<QLabel>(QStringLiteral("标签_名称"), QRect(184, 8, 44, 24), search_frame_)
      ->setText(QStringLiteral("名称："));
  name_box_ = Add<QLineEdit>(QStringLiteral("名称编辑框"), QRect(228, 8, 180, 24), search_frame_);
  // Ticking the box does not search; its state is read at the next search.
  with_out_of_use_ = Add<QCheckBox>(QStringLiteral("含停用"), QRect(420, 8, 80, 24), search_frame_);
  with_out_of_use_->setText(QStringLiteral("含停用"));
  auto* search = Add<QPushButton>(QStringLiteral("搜索"), QRect(506, 7, 64, 26), search_frame_);
  search->setText(QStringLiteral("搜索"));
  connect(search, &QPushButton::clicked, this, &ServiceItemListWindow::Search);
  OpenList() = this;
}

ServiceItemListWindow::~ServiceItemListWindow() = default;

ServiceItemListWindow* ServiceItemListWindow::Open() {
  ServiceItemListWindow* list = OpenList().data();
  // A list that has finished may still exist as an object, so a non-null pointer is not enough.
  return list && !list->IsFinished() ? list : nullptr;
}

// The columns come first, because the first page is written into them. The list fills on opening,
// without a click.
void ServiceItemListWindow::OnCreate() {
  ShowColumns(ServiceItemColumns(), 0, true);
  Search();
}

// The boxes are read only here. Text typed later does not affect turning pages until the next
// search, which starts again at page 0.
void ServiceItemListWindow::Search() {
  controller_.Search(BoxText(code_box_->text()), BoxText(name_box_->text()), with_out_of_use_->isChecked());
  CutBackToTitles();
  LoadPage(0);
}

void ServiceItemListWindow::LoadPage(int page) {
  // Inside the main window the indicator belongs to the module owner; without a module host it
  // belongs to this list.
  ShowBusyIndicator(CurrentModuleHost() ? CurrentModuleHost()->ModuleOwner() : this);
  CutBackToTitles();
  const Pager pager = controller_.LoadPage(page);
  ShowRows(pager.GetRows(), ServiceItemColumns());
  ShowPager(pager);
  HideBusyIndicator();
}

void ServiceItemListWindow::NewRecord() {
  OpenEditor("");
}

void ServiceItemListWindow::EditRecord(const std::string& id) {
  OpenEditor(id);
}

void ServiceItemListWindow::OpenEditor(const std::string& id) {
  // Initialise reads the parameter when the editor is shown, so it is set first; an empty ID
  // starts a new item.
  SetWindowParam(kServiceItemEditIdParam, id);
  (new ServiceItemEditWindow())->ShowModal(this);
}

void ServiceItemListWindow::DeleteSelected() {
  const std::string id = SelectedId();
  if (id.empty()) return;
  if (!MayDo(Action::kEditServiceItems)) return;
  if (ui::MessageBox(CatalogText(kDeleteDataQuestion), ui::kButtonsYesNo, QString(), this) != ui::kAnswerYes)
    return;
  // An item already out of use also returns "", so its row goes as well. On an error, such as an
  // item deleted meanwhile, the row stays.
  if (const std::string error = controller_.SoftDelete(id); !error.empty()) {
    ui::MessageBox(CatalogText(error), ui::kButtonsOk, QString(), this);
    return;
  }
  // Only the row on screen goes; the item remains in the table and comes back in a search with
  // "含停用" ticked.
  RemoveCurrentRow();
}

void ServiceItemListWindow::UpdateRowAfterSave(const std::string& opening_id, const Row& record) {
  int target = 0;
  if (IsRecordId(opening_id)) {
    // The row is taken by position, not looked up by ID. With no current item row (the titles, or
    // past the end) the list is left alone.
    target = grid_->CurrentRow();
    if (target < 1 || target >= grid_->RowCount()) return;
  } else {
    // Row 0 holds the titles, so 1 is the top. Saving 一号, 二号 and 三号 in turn lists 三号 first.
    InsertGridRowAt(*grid_, 1);
    target = 1;
  }
  // The saved record holds only the brand and category IDs; reading it back through the list's own
  // statement brings their names.
  const Row stored = ReadServiceItemForList(Session().data_service(), record.GetID());
  if (stored.GetID() > 0) WriteRow(target, stored, ServiceItemColumns());
}

void ServiceItemListWindow::OnResize() {
  toolbar_->setGeometry(4, 4, width() - 8, ToolbarHeight());
  const int search_top = 4 + ToolbarHeight();
  search_frame_->setGeometry(0, search_top, width(), kSearchHeight);
  const int grid_top = search_top + kSearchHeight;
  // The grid takes what is left. At a height of 560 and a toolbar of 30, it starts at 74 and is
  // 560 - 74 - 26 = 460 high.
  grid_->setGeometry(0, grid_top, width(), height() - grid_top - kFooterHeight);
  footer_->setGeometry(0, height() - kFooterHeight, width(), kFooterHeight);
}

// ---- 服务项目编辑

ServiceItemEditWindow::ServiceItemEditWindow() {
  setWindowTitle(QStringLiteral("服务项目编辑"));
  resize(440, 380);
  auto* tabs = Add<QTabWidget>(QStringLiteral("选择夹1"), QRect(8, 8, 424, 316));
  auto* page = new QWidget();
  tabs->addTab(page, QStringLiteral(" 基本信息 "));
  CatalogForm form(*this, page, 14);
  code_ = form.Add<QLineEdit>(QStringLiteral("编辑框编号"), QStringLiteral("项目编号："));
  name_ = form.Add<QLineEdit>(QStringLiteral("编辑框名称"), QStringLiteral("项目名称："));
  charge_ = form.Add<QLineEdit>(QStringLiteral("编辑框服务费"), QStringLiteral("服务费用："));
  commission_ = form.Add<QLineEdit>(QStringLiteral("编辑框提成"), QStringLiteral("员工提成："));
  brand_ = form.Add<QComboBox>(QStringLiteral("组合框1"), QStringLiteral("关联品牌："));
  category_ = form.Add<QComboBox>(QStringLiteral("组合框2"), QStringLiteral("关联类别："));
  note_ = form.Add<QLineEdit>(QStringLiteral("编辑框备注"), QStringLiteral("备注："));
  LimitToColumns("fwxm", {{code_, "BH", QStringLiteral("项目编号")},
                          {name_, "MC", QStringLiteral("项目名称")},
                          {charge_, "JE", QStringLiteral("服务费用")},
                          {commission_, "FWTC", QStringLiteral("员工提成")},
                          {note_, "BZ", QStringLiteral("备注")}});
  // The check box carries its own text, so it takes the next form line without a caption.
  out_of_use_ = Add<QCheckBox>(QStringLiteral("选择框1"), form.TakeLine(), page);
  out_of_use_->setText(QStringLiteral("停用"));
  const auto buttons = AddButtonRow(*this,
                                    {{QStringLiteral("保存新增"), QStringLiteral("保存新增")},
                                     {QStringLiteral("保存"), QStringLiteral("保存")},
                                     {QStringLiteral("取消"), QStringLiteral("取消")}},
                                    428, 336);
  // The buttons come back in the order given above; changing that order without these indexes
  // would swap their actions.
  QPushButton* save_new = buttons[0];
  QPushButton* save = buttons[1];
  QPushButton* cancel = buttons[2];
  // Closes only when Save returns "". After a refusal the form stays open with the typed text.
  connect(save, &QPushButton::clicked, this, [this] {
    if (Save().empty()) Close();
  });
  connect(save_new, &QPushButton::clicked, this, [this] {
    if (!Save().empty()) return;
    // Cleared only after Save, which needs the opening ID to pick the list row, and before
    // Initialise, which would otherwise load the same item again.
    SetWindowParam(kServiceItemEditIdParam, "");
    Initialise();
  });
  connect(cancel, &QPushButton::clicked, this, [this] { Close(); });
  // Enter and Tab step through the item's fields top to bottom; the keys start at the name.
  auto* steps = new KeySteps(*this, {this}, {});
  steps->FirstStop([this] {
    name_->setFocus(Qt::OtherFocusReason);
    return true;
  });
}

void ServiceItemEditWindow::OnCreate() {
  Initialise();
}

void ServiceItemEditWindow::Initialise() {
  for (QLineEdit* box : {code_, name_, charge_, commission_, note_}) box->clear();
  TableGateway& gateway = GetTableGateway();
  // "保存新增" runs Initialise again on the same combos, so the flag keeps them from being filled a
  // second time.
  if (!lists_filled_) {
    lists_filled_ = true;
    FillBrandAndCategoryLists(gateway, *brand_, "", *category_);
  }
  record_ = StartServiceItem(gateway, WindowParam(kServiceItemEditIdParam));
  // The copy is taken before the boxes can change anything. Save compares against it, so a stored
  // amount such as "50元" passes while it is left untouched.
  shown_ = record_;
  code_->setText(CatalogText(record_.Get("BH")));
  name_->setText(CatalogText(record_.Get("MC")));
  charge_->setText(CatalogText(record_.Get("JE")));
  commission_->setText(CatalogText(record_.Get("FWTC")));
  note_->setText(CatalogText(record_.Get("BZ")));
  out_of_use_->setChecked(record_.Get("XS") == kOutOfUse);
  SelectOrLoadComboItem(*brand_, LeadingInteger(record_.Get("PPID")), "dqpp", gateway);
  SelectOrLoadComboItem(*category_, LeadingInteger(record_.Get("LBID")), "dqlb", gateway);
  name_->setFocus();
}

std::string ServiceItemEditWindow::Save() {
  // Checked before record_ is touched, so a refusal here changes nothing.
  if (!MayDo(Action::kEditServiceItems)) return std::string(kNoPermissionText);
  record_.Set("BH", BoxText(code_->text()));
  record_.Set("MC", BoxText(name_->text()));
  record_.Set("JE", BoxText(charge_->text()));
  record_.Set("FWTC", BoxText(commission_->text()));
  record_.Set("BZ", BoxText(note_->text()));
  record_.Set("XS", out_of_use_->isChecked() ? kOutOfUse : kInUse);
  record_.Set("PPID", SelectedValueText(*brand_));
  record_.Set("LBID", SelectedValueText(*category_));
  // Both rows go in by reference. Amounts are normalised in record_, not in the boxes: "１２"
  // becomes "12". A new item has its ID only after this call, and the steps below need it.
  const std::string answer = SaveServiceItem(GetTableGateway(), record_, shown_);
  if (!answer.empty()) {
    ui::MessageBox(CatalogText(answer), ui::kButtonsOk, QString(), this);
    return answer;
  }
  // The parameter still holds the ID the form was opened with: "" puts a row on top, "8501"
  // rewrites the current one.
  if (ServiceItemListWindow* list = ServiceItemListWindow::Open())
    list->UpdateRowAfterSave(WindowParam(kServiceItemEditIdParam), record_);
  SetWindowParam(kSavedRecordIdParam, std::to_string(record_.GetID()));
  return {};
}

}  // namespace vz
