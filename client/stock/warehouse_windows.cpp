/*
 * Runs the warehouse list with its search bar and the editor for one warehouse. The list turns its
 * search fields into a filter, selects the rows and fills the grid; edit and delete act on the
 * cursor row, whose ID sits in the last column. Before opening the editor the list stores the ID,
 * and for a new warehouse also the kind, in two shared statics, which Initialise reads. The editor
 * saves through its controller and then has the open list, found through g_open_warehouses, search
 * again.
 */
#include "client/stock/warehouse_windows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>

#include "client/data/data_service.h"
#include "client/documents/record_guard.h"
#include "client/documents/table_gateway.h"
#include "client/shell/data_service_widgets.h"
#include "client/shell/desk_session.h"
#include "client/shell/grid_utilities.h"
#include "client/shell/list_toolbar.h"
#include "client/shell/lookup_combos.h"
#include "client/shell/permission.h"
#include "client/stock/goods_list_controller.h"
#include "common/pinyin_initials.h"
#include "common/text.h"
#include "platform/ui/bars.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/grid.h"
#include "platform/ui/qt_strings.h"

namespace vz {

namespace {

constexpr int kToolbarHeight = 30;
constexpr int kSearchHeight = 36;

QPointer<WarehouseListWindow> g_open_warehouses;

QLabel* AddLabel(ui::Window& window, const char* name, const char* text, const QRect& at, QWidget* parent) {
  auto* label = window.Add<QLabel>(QString::fromUtf8(name), at, parent);
  label->setText(QString::fromUtf8(text));
  return label;
}

// The item order matters: the combo's index goes straight into the filter or into SX1 and SX2, so
// a reordered or inserted item would change what is searched or stored.
QComboBox* AddChoices(ui::Window& window, const char* name, const QRect& at, QWidget* parent,
                      std::initializer_list<const char*> items) {
  auto* combo = window.Add<QComboBox>(QString::fromUtf8(name), at, parent);
  for (const char* item : items) combo->addItem(QString::fromUtf8(item));
  return combo;
}

}  // namespace

// ---- the list

WarehouseListWindow::WarehouseListWindow() {
  setWindowTitle(Q(kWarehouseListCaption));
  resize(760, 460);
  toolbar_ = Add<ui::ToolBar>(QStringLiteral("工具条1"));
  toolbar_->setToolButtonStyle(Qt::ToolButtonTextOnly);
  AddListEditButtons(*toolbar_);
  toolbar_->AddSeparator();
  toolbar_->AddButton(QStringLiteral("关闭"));

  search_frame_ = Add<QFrame>(QStringLiteral("外形框1"));
  AddLabel(*this, "标签名称", "名称", QRect(8, 7, 30, 22), search_frame_);
  name_ = Add<QLineEdit>(QStringLiteral("名称编辑框"), QRect(40, 6, 130, 24), search_frame_);
  AddLabel(*this, "标签属性1", "属性1", QRect(182, 7, 36, 22), search_frame_);
  owner_ = AddChoices(*this, "组合框属性1", QRect(220, 6, 80, 24), search_frame_, {"", "公司库", "员工库"});
  // With both combos on item 1, the first search asks for SX1 = '0' and SX2 = '0', so staff
  // warehouses appear only after the user picks 员工库 or the empty item.
  owner_->setCurrentIndex(1);
  AddLabel(*this, "标签属性2", "属性2", QRect(312, 7, 36, 22), search_frame_);
  condition_ = AddChoices(*this, "组合框属性2", QRect(350, 6, 70, 24), search_frame_, {"", "新件", "旧件"});
  condition_->setCurrentIndex(1);
  include_hidden_ = Add<QCheckBox>(QStringLiteral("含停用"), QRect(434, 7, 70, 22), search_frame_);
  include_hidden_->setText(QStringLiteral("含停用"));
  search_button_ = Add<QPushButton>(QStringLiteral("查询"), QRect(512, 5, 70, 26), search_frame_);
  search_button_->setText(QStringLiteral("查询"));
  search_button_->setToolTip(QStringLiteral("刷新仓库列表"));
  grid_ = Add<ui::Grid>(QStringLiteral("高级表格1"));

  new_menu_ = Add<QMenu>(QStringLiteral("新增"));
  const char* kinds[] = {"公司新件库", "员工新件库", "公司旧件库"};
  for (int kind = 1; kind <= 3; ++kind) {
    QAction* action = new_menu_->addAction(QString::fromUtf8(kinds[kind - 1]));
    // The kind is captured by value, as the loop variable is gone when the action fires. The
    // numbers 1 to 3 are the cases of NewWarehouseKind, so the menu order must follow them.
    connect(action, &QAction::triggered, this, [this, kind] { NewWarehouse(kind); });
  }
  connect(toolbar_, &ui::ToolBar::ButtonClicked, this, &WarehouseListWindow::HandleToolbar);
  connect(search_button_, &QPushButton::clicked, this, &WarehouseListWindow::Search);
  // Ignores the coordinates of the clicked cell: item 2 edits the grid's current row.
  connect(grid_, &ui::Grid::CellDoubleClicked, this, [this](int, int) { HandleToolbar(2); });
  g_open_warehouses = this;
}

void WarehouseListWindow::OnCreate() {
  // Eight columns in the order of WarehouseCells. The ID column has width 0, so it stays out of
  // sight while CursorWarehouseId reads it.
  SetUpGrid(
      *grid_, 22, 1, {80, 130, 60, 60, 80, 90, 180, 0},
      {QStringLiteral("编号"), QStringLiteral("仓库名称"), QStringLiteral("属性1"), QStringLiteral("属性2"),
       QStringLiteral("关联员工"), QStringLiteral("电话"), QStringLiteral("地址"), QStringLiteral("ID")});
  Search();
}

void WarehouseListWindow::OnResize() {
  toolbar_->setGeometry(0, 0, width(), kToolbarHeight);
  search_frame_->setGeometry(0, kToolbarHeight, width(), kSearchHeight);
  // In a window 460 high the grid starts at 30 + 36 = 66 and gets the remaining 394.
  grid_->setGeometry(0, kToolbarHeight + kSearchHeight, width(), height() - kToolbarHeight - kSearchHeight);
}

void WarehouseListWindow::Search() {
  WarehouseFilter filter;
  filter.name = S(name_->text());
  filter.include_hidden = include_hidden_->isChecked();
  filter.owner_item = owner_->currentIndex();
  filter.condition_item = condition_->currentIndex();
  // Kept in filter_, so LoadRows by itself repeats the last search and not what has been typed
  // since.
  filter_ = WarehouseFilterSql(filter);
  LoadRows();
}

void WarehouseListWindow::LoadRows() {
  // Dropping to the title row first clears the old rows. Records count from 1 like the data rows,
  // so three records give four grid rows and record 1 lands in row 1.
  grid_->SetRowCount(1);
  const RowSet rows = Session().data_service().SelectRows(WarehouseListSql(filter_), 1);
  grid_->SetRowCount(1 + rows.GetCount());
  for (int i = 1; i <= rows.GetCount(); ++i) {
    const std::vector<std::string> cells = WarehouseCells(rows.GetItem(i));
    for (int c = 0; c < static_cast<int>(cells.size()); ++c) grid_->SetText(i, c, Q(cells[c]));
  }
  grid_->SetReadOnly(grid_->All(), true);
}

// Returns 0 for the title row or no row; the callers take anything not above 0 as no warehouse
// chosen.
long long WarehouseListWindow::CursorWarehouseId() const {
  const int row = grid_->CurrentRow();
  if (row < 1 || row >= grid_->RowCount()) return 0;
  return LeadingInteger(S(grid_->Text(row, 7)));
}

void WarehouseListWindow::OpenEditor(const std::string& id) {
  WarehouseEditWindow::WarehouseId() = id;
  (new WarehouseEditWindow())->ShowModal(this);
}

void WarehouseListWindow::HandleToolbar(int item) {
  switch (item) {
    case 1:
      new_menu_->popup(QCursor::pos());
      break;
    case 2: {
      const long long id = CursorWarehouseId();
      if (id <= 0) {
        ui::MessageBox(Q(kChooseWarehouseEntryText));
        return;
      }
      OpenEditor(std::to_string(id));
      break;
    }
    case 3: {
      const long long id = CursorWarehouseId();
      if (id <= 0) return;
      if (!MayDo(Action::kEditWarehouses)) return;
      // The in-use check comes before the question, so the user is not asked to confirm a deletion
      // that would be refused.
      if (!EnsureRecordUnused(GetTableGateway(), "KFID", std::to_string(id))) return;
      if (ui::MessageBox(Q(kDeleteRecordQuestion), ui::kButtonsYesNo | ui::kIconQuestion) != ui::kAnswerYes)
        return;
      if (const std::string error = DeleteUnusedRecord(GetTableGateway(), GatewayTable::kKfsj, "KFID", id);
          !error.empty()) {
        ui::MessageBox(Q(error));
        return;
      }
      // Reads the search fields again, so a change not yet searched for takes effect here too.
      Search();
      break;
    }
    case 5:
      (void)ExportGridToExcel(*grid_, this, nullptr);
      break;
    case 6:
      (void)grid_->PrintPreview(this);
      break;
    case 8:
      Close();
      break;
    default:
      break;
  }
}

// The empty ID sends Initialise into its new-warehouse branch, where NewKind decides the
// attributes: kind 2 gives owner 1 and condition 0, a staff warehouse.
void WarehouseListWindow::NewWarehouse(int kind) {
  WarehouseEditWindow::NewKind() = kind;
  OpenEditor("");
}

// ---- the editor

std::string& WarehouseEditWindow::WarehouseId() {
  static std::string id;
  return id;
}

// Keeps the last kind picked, so saving and starting another makes the same kind again; it is 1
// before any choice.
int& WarehouseEditWindow::NewKind() {
  static int kind = 1;
  return kind;
}

WarehouseEditWindow::WarehouseEditWindow() : controller_(GetTableGateway()) {
  setWindowTitle(Q(kWarehouseEditCaption));
  resize(470, 370);
  const int left = 14;
  const int box = 96;
  AddLabel(*this, "标签编号", "编    号：", QRect(left, 14, 80, 22), this);
  code_ = Add<QLineEdit>(QStringLiteral("编号编辑框"), QRect(box, 12, 130, 24));
  AddLabel(*this, "标签名称", "仓库名称：", QRect(left, 46, 80, 22), this);
  name_ = Add<QLineEdit>(QStringLiteral("名称编辑框"), QRect(box, 44, 130, 24));
  AddLabel(*this, "标签拼音", "拼音编码：", QRect(240, 46, 80, 22), this);
  pinyin_ = Add<QLineEdit>(QStringLiteral("编辑框拼音首码"), QRect(318, 44, 130, 24));
  AddLabel(*this, "标签管理员", "管 理 员：", QRect(left, 78, 80, 22), this);
  manager_ = Add<QComboBox>(QStringLiteral("员工组合框"), QRect(box, 76, 130, 24));
  AddLabel(*this, "标签电话", "电话：", QRect(240, 78, 80, 22), this);
  phone_ = Add<QLineEdit>(QStringLiteral("电话编辑框"), QRect(318, 76, 130, 24));
  AddLabel(*this, "标签地址", "所在地址：", QRect(left, 110, 80, 22), this);
  address_ = Add<QLineEdit>(QStringLiteral("地址编辑框"), QRect(box, 108, 352, 24));
  AddLabel(*this, "标签备注", "备注：", QRect(left, 142, 80, 22), this);
  memo_ = Add<QLineEdit>(QStringLiteral("备注编辑框"), QRect(box, 140, 352, 24));
  LimitToColumns("kfsj", {{code_, "BH", QStringLiteral("编号")},
                          {name_, "MC", QStringLiteral("仓库名称")},
                          {phone_, "DH", QStringLiteral("电话")},
                          {address_, "KFDZ", QStringLiteral("所在地址")},
                          {memo_, "BZ", QStringLiteral("备注")}});
  auto* kinds = Add<QGroupBox>(QStringLiteral("分组框属性"), QRect(left, 176, 434, 104));
  kinds->setTitle(QStringLiteral("仓库属性"));
  AddLabel(*this, "标签属性1", "属性1：", QRect(12, 24, 60, 22), kinds);
  owner_ = AddChoices(*this, "组合框1", QRect(72, 22, 100, 24), kinds, {"公司库", "员工库"});
  AddLabel(*this, "标签属性2", "属性2：", QRect(190, 24, 60, 22), kinds);
  condition_ = AddChoices(*this, "组合框2", QRect(250, 22, 100, 24), kinds, {"良品", "废品"});
  holder_label_ = AddLabel(*this, "标签员工", "员工：", QRect(12, 58, 60, 22), kinds);
  holder_ = Add<QComboBox>(QStringLiteral("组合框属性员工"), QRect(72, 56, 130, 24), kinds);
  holder_label_->hide();
  holder_->hide();
  auto* note = AddLabel(*this, "标签提示", "属性值保存后不可更改", QRect(220, 58, 200, 22), kinds);
  note->setStyleSheet(QStringLiteral("color: #b00000"));
  out_of_use_ = Add<QCheckBox>(QStringLiteral("选择框_停用"), QRect(left, 296, 70, 24));
  out_of_use_->setText(QStringLiteral("停用"));
  save_new_ = Add<QPushButton>(QStringLiteral("保存新增"), QRect(192, 292, 84, 30));
  save_new_->setText(QStringLiteral("保存新增"));
  save_ = Add<QPushButton>(QStringLiteral("保存"), QRect(280, 292, 80, 30));
  save_->setText(QStringLiteral("保存"));
  cancel_ = Add<QPushButton>(QStringLiteral("取消"), QRect(364, 292, 80, 30));
  cancel_->setText(QStringLiteral("取消"));

  // Fires on setText and clear as well, so loading or emptying the name updates the pinyin box
  // too. Save does not read that box.
  connect(name_, &QLineEdit::textChanged, this,
          [this](const QString& text) { pinyin_->setText(Q(GetPinyinInitials(S(text)))); });
  connect(save_, &QPushButton::clicked, this, &WarehouseEditWindow::OnSave);
  connect(save_new_, &QPushButton::clicked, this, &WarehouseEditWindow::OnSaveAndNew);
  connect(cancel_, &QPushButton::clicked, this, [this] { Close(); });
}

void WarehouseEditWindow::OnCreate() {
  Initialise();
}

// Fills the form for the ID in WarehouseId, or for a new warehouse when that is not above 0. It
// runs again after save-and-new, so the text boxes and staff choices are emptied first.
void WarehouseEditWindow::Initialise() {
  std::string staff = "XS<>'真' and YWY='真'";
  FillComboFromTable(Session().data_service(), "ygsj", *manager_, "MC", staff, -1);
  for (QLineEdit* box : {code_, name_, phone_, memo_, address_}) box->clear();
  manager_->setCurrentIndex(-1);
  // The attributes cannot be changed by hand: a new warehouse takes them from its menu kind, a
  // stored one from its row. The holder alone is enabled again, and just for a new warehouse.
  for (QComboBox* combo : {owner_, condition_, holder_}) combo->setEnabled(false);
  holder_->clear();
  // The holder of a stored warehouse is taken and so not among these; SelectOrLoadComboItem below
  // therefore also gets the table to find that employee in.
  const RowSet free = controller_.FreeEmployees();
  for (int i = 1; i <= free.GetCount(); ++i)
    holder_->addItem(Q(free.GetItem(i).Get("MC")), QVariant::fromValue(free.GetItem(i).GetID()));
  holder_->setCurrentIndex(-1);
  const long long id = LeadingInteger(WarehouseId());
  if (id > 0) {
    record_ = GetTableGateway().GetWarehouseById(std::to_string(id));
    // This copy is what the update compares with, so it must be taken before the record is filled
    // from the boxes.
    shown_ = record_;
    code_->setText(Q(record_.Get("BH")));
    name_->setText(Q(record_.Get("MC")));
    phone_->setText(Q(record_.Get("DH")));
    address_->setText(Q(record_.Get("KFDZ")));
    memo_->setText(Q(record_.Get("BZ")));
    (void)SelectOrLoadComboItem(*manager_, LeadingInteger(record_.Get("YGID")), "ygsj", GetTableGateway());
    (void)SelectOrLoadComboItem(*holder_, LeadingInteger(record_.Get("SXYGID")), "ygsj", GetTableGateway());
    out_of_use_->setChecked(record_.Get("XS") == "真");
    owner_->setCurrentIndex(static_cast<int>(LeadingInteger(record_.Get("SX1"))));
    condition_->setCurrentIndex(static_cast<int>(LeadingInteger(record_.Get("SX2"))));
  } else {
    // Rows without an ID make the controller insert. After save-and-new, keeping the old row would
    // overwrite the warehouse just saved.
    record_ = Row();
    shown_ = Row();
    code_->setText(Q(controller_.NextCode()));
    WarehouseKind kind;
    if (NewWarehouseKind(NewKind(), kind)) {
      owner_->setCurrentIndex(kind.owner);
      condition_->setCurrentIndex(kind.condition);
    }
    holder_->setEnabled(true);
  }
  if (owner_->currentIndex() == 1) {
    holder_->show();
    holder_label_->show();
  }
}

// -1 stands for no choice; the controller refuses it for the holder of a staff warehouse and
// otherwise stores it.
long long WarehouseEditWindow::ChosenId(const QComboBox& combo) const {
  return combo.currentIndex() >= 0 ? combo.currentData().toLongLong() : -1;
}

// Returns the text to show, empty on success. A missing permission comes back the same way, so
// both save buttons handle refusals alike.
std::string WarehouseEditWindow::Save() {
  if (!MayDo(Action::kEditWarehouses, {}, false)) return std::string(kNoPermissionText);
  WarehouseEditInput input;
  input.code = S(code_->text());
  input.name = S(name_->text());
  input.manager_id = ChosenId(*manager_);
  input.phone = S(phone_->text());
  input.address = S(address_->text());
  input.memo = S(memo_->text());
  input.out_of_use = out_of_use_->isChecked();
  input.owner_item = owner_->currentIndex();
  input.condition_item = condition_->currentIndex();
  input.holder_id = ChosenId(*holder_);
  std::string result = controller_.Save(record_, shown_, input);
  // The list may be destroyed or finished by now, so both are checked before it is told to search.
  // A failed save does not refresh it.
  if (result.empty() && g_open_warehouses && !g_open_warehouses->IsFinished()) g_open_warehouses->Search();
  return result;
}

void WarehouseEditWindow::OnSave() {
  if (const std::string result = Save(); !result.empty()) {
    ui::MessageBox(Q(result), ui::kButtonsOk, QString(), this);
    return;
  }
  Close();
}

void WarehouseEditWindow::OnSaveAndNew() {
  if (const std::string result = Save(); !result.empty()) {
    ui::MessageBox(Q(result), ui::kButtonsOk, QString(), this);
    return;
  }
  // Without this, an editor opened on a stored warehouse would load it again. Running Initialise
  // anew also proposes the next code and drops a holder just assigned from the free employees.
  WarehouseId().clear();
  Initialise();
}

}  // namespace vz
