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
#include "client/shell/busy_indicator.h"
#include "client/shell/desk_session.h"
#include "client/shell/grid_utilities.h"
#include "client/shell/lookup_combos.h"
#include "client/shell/module_registry.h"
#include "client/stock/catalog_combos.h"
#include "common/text.h"
#include "platform/ui/bars.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/grid.h"
#include "platform/ui/hypertext.h"

namespace vz {

namespace {

constexpr int kSearchHeight = 40;
constexpr int kFooterHeight = 26;

QString Q(std::string_view text) {
  return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// What the operator typed into a box.
std::string S(const QString& text) {
  return TypedText(text.toStdString());
}

QPointer<ServiceItemListWindow>& OpenList() {
  static QPointer<ServiceItemListWindow> list;
  return list;
}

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
  Add<QLabel>(QStringLiteral("标签_编号"), QRect(8, 8, 44, 24), search_frame_)
      ->setText(QStringLiteral("编号："));
  code_box_ = Add<QLineEdit>(QStringLiteral("编号编辑框"), QRect(52, 8, 120, 24), search_frame_);
  Add<QLabel>(QStringLiteral("标签_名称"), QRect(184, 8, 44, 24), search_frame_)
      ->setText(QStringLiteral("名称："));
  name_box_ = Add<QLineEdit>(QStringLiteral("名称编辑框"), QRect(228, 8, 180, 24), search_frame_);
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
  return list && !list->IsFinished() ? list : nullptr;
}

void ServiceItemListWindow::OnCreate() {
  ShowColumns(ServiceItemColumns(), 0, true);
  Search();
}

void ServiceItemListWindow::Search() {
  controller_.Search(S(code_box_->text()), S(name_box_->text()), with_out_of_use_->isChecked());
  CutBackToTitles();
  LoadPage(0);
}

void ServiceItemListWindow::LoadPage(int page) {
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
  SetWindowParam(kServiceItemEditIdParam, id);
  (new ServiceItemEditWindow())->ShowModal(this);
}

void ServiceItemListWindow::DeleteSelected() {
  const std::string id = SelectedId();
  if (id.empty()) return;
  if (ui::MessageBox(Q(kDeleteDataQuestion), ui::kButtonsYesNo, QString(), this) != ui::kAnswerYes) return;
  if (const std::string error = controller_.SoftDelete(id); !error.empty()) {
    ui::MessageBox(Q(error), ui::kButtonsOk, QString(), this);
    return;
  }
  RemoveCurrentRow();
}

void ServiceItemListWindow::UpdateRowAfterSave(const std::string& opening_id, const Row& record) {
  int target = 0;
  if (IsRecordId(opening_id)) {
    target = grid_->CurrentRow();
    if (target < 1 || target >= grid_->RowCount()) return;
  } else {
    InsertGridRowAt(*grid_, 1);
    target = 1;
  }
  const Row stored = ReadServiceItemForList(Session().data_service(), record.GetID());
  if (stored.GetID() > 0) WriteRow(target, stored, ServiceItemColumns());
}

void ServiceItemListWindow::OnResize() {
  toolbar_->setGeometry(4, 4, width() - 8, ToolbarHeight());
  const int search_top = 4 + ToolbarHeight();
  search_frame_->setGeometry(0, search_top, width(), kSearchHeight);
  const int grid_top = search_top + kSearchHeight;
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
  int top = 14;
  auto field = [&](const char* name, const char* caption) {
    Add<QLabel>(QStringLiteral("标签_") + QString::fromUtf8(name), QRect(12, top, 80, 24), page)
        ->setText(QString::fromUtf8(caption));
    QRect place(96, top, 300, 24);
    top += 32;
    return place;
  };
  code_ = Add<QLineEdit>(QStringLiteral("编辑框编号"), field("编辑框编号", "项目编号："), page);
  name_ = Add<QLineEdit>(QStringLiteral("编辑框名称"), field("编辑框名称", "项目名称："), page);
  charge_ = Add<QLineEdit>(QStringLiteral("编辑框服务费"), field("编辑框服务费", "服务费用："), page);
  commission_ = Add<QLineEdit>(QStringLiteral("编辑框提成"), field("编辑框提成", "员工提成："), page);
  brand_ = Add<QComboBox>(QStringLiteral("组合框1"), field("组合框1", "关联品牌："), page);
  category_ = Add<QComboBox>(QStringLiteral("组合框2"), field("组合框2", "关联类别："), page);
  note_ = Add<QLineEdit>(QStringLiteral("编辑框备注"), field("编辑框备注", "备注："), page);
  out_of_use_ = Add<QCheckBox>(QStringLiteral("选择框1"), QRect(96, top, 100, 24), page);
  out_of_use_->setText(QStringLiteral("停用"));

  auto* save_new = Add<QPushButton>(QStringLiteral("保存新增"), QRect(150, 336, 86, 30));
  save_new->setText(QStringLiteral("保存新增"));
  auto* save = Add<QPushButton>(QStringLiteral("保存"), QRect(246, 336, 86, 30));
  save->setText(QStringLiteral("保存"));
  auto* cancel = Add<QPushButton>(QStringLiteral("取消"), QRect(342, 336, 86, 30));
  cancel->setText(QStringLiteral("取消"));
  connect(save, &QPushButton::clicked, this, [this] {
    if (Save().empty()) Close();
  });
  connect(save_new, &QPushButton::clicked, this, [this] {
    if (!Save().empty()) return;
    SetWindowParam(kServiceItemEditIdParam, "");
    Initialise();
  });
  connect(cancel, &QPushButton::clicked, this, [this] { Close(); });
}

void ServiceItemEditWindow::OnCreate() {
  Initialise();
}

void ServiceItemEditWindow::Initialise() {
  for (QLineEdit* box : {code_, name_, charge_, commission_, note_}) box->clear();
  TableGateway& gateway = GetTableGateway();
  if (!lists_filled_) {
    lists_filled_ = true;
    ComboFill brands;
    gateway.FillBrandCombo(brands, "");
    ShowComboItems(*brand_, brands);
    ComboFill categories;
    gateway.FillApplianceCategoryCombo(categories);
    ShowComboItems(*category_, categories);
  }
  record_ = StartServiceItem(gateway, WindowParam(kServiceItemEditIdParam));
  code_->setText(Q(record_.Get("BH")));
  name_->setText(Q(record_.Get("MC")));
  charge_->setText(Q(record_.Get("JE")));
  commission_->setText(Q(record_.Get("FWTC")));
  note_->setText(Q(record_.Get("BZ")));
  out_of_use_->setChecked(record_.Get("XS") == kOutOfUse);
  SelectOrLoadComboItem(*brand_, LeadingInteger(record_.Get("PPID")), "dqpp", gateway);
  SelectOrLoadComboItem(*category_, LeadingInteger(record_.Get("LBID")), "dqlb", gateway);
  name_->setFocus();
}

std::string ServiceItemEditWindow::Save() {
  record_.Set("BH", S(code_->text()));
  record_.Set("MC", S(name_->text()));
  record_.Set("JE", S(charge_->text()));
  record_.Set("FWTC", S(commission_->text()));
  record_.Set("BZ", S(note_->text()));
  record_.Set("XS", out_of_use_->isChecked() ? kOutOfUse : kInUse);
  record_.Set("PPID", SelectedValueText(*brand_));
  record_.Set("LBID", SelectedValueText(*category_));
  const std::string answer = SaveServiceItem(GetTableGateway(), record_);
  if (!answer.empty()) {
    ui::MessageBox(Q(answer), ui::kButtonsOk, QString(), this);
    return answer;
  }
  if (ServiceItemListWindow* list = ServiceItemListWindow::Open())
    list->UpdateRowAfterSave(WindowParam(kServiceItemEditIdParam), record_);
  return {};
}

}  // namespace vz
