#include "client/stock/appliance_edit_windows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "client/data/data_service_controls.h"
#include "client/documents/table_gateway.h"
#include "client/shell/desk_session.h"
#include "client/shell/grid_utilities.h"
#include "client/shell/lookup_combos.h"
#include "client/shell/picker_window.h"
#include "client/stock/catalog_combos.h"
#include "common/pinyin_initials.h"
#include "common/text.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/grid.h"

namespace vz {

namespace {

constexpr int kLabelWidth = 80;
constexpr int kFieldLeft = 100;
constexpr int kFieldWidth = 280;
constexpr int kLineStep = 32;

QString Q(std::string_view text) {
  return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// What the operator typed into a box.
std::string S(const QString& text) {
  return TypedText(text.toStdString());
}

// The key code 46 (Delete) of the model editor, any key in the brand and category editors.
bool ClearsChoice(QEvent* event, bool delete_key_only) {
  if (event->type() != QEvent::KeyPress) return false;
  const int key = static_cast<QKeyEvent*>(event)->key();
  if (key == Qt::Key_Tab || key == Qt::Key_Backtab) return false;
  return !delete_key_only || key == Qt::Key_Delete;
}

}  // namespace

ApplianceEditorHandOver& ApplianceEditorState(ApplianceKind kind) {
  static ApplianceEditorHandOver states[3];
  return states[static_cast<int>(kind) - 1];
}

ui::Window* MakeApplianceEditor(ApplianceKind kind) {
  switch (kind) {
    case ApplianceKind::kBrand:
      return new BrandEditWindow();
    case ApplianceKind::kCategory:
      return new CategoryEditWindow();
    case ApplianceKind::kModel:
      return new ModelEditWindow();
  }
  return nullptr;
}

// ---- The shared frame

ApplianceEditWindow::ApplianceEditWindow(ApplianceKind kind, const Names& names)
    : mode_(*FindApplianceMode(static_cast<int>(kind))) {
  setWindowTitle(names.caption);
  code_ = AddField<QLineEdit>(names.box_prefix + QStringLiteral("编号"), names.code_label);
  name_ = AddField<QLineEdit>(names.box_prefix + QStringLiteral("名称"), names.name_label);
  note_label_ = names.note_label;
  note_name_ = names.box_prefix + QStringLiteral("备注");
}

template <class T>
T* ApplianceEditWindow::AddField(const QString& name, const QString& caption, int height) {
  Add<QLabel>(QStringLiteral("标签_") + name, QRect(12, next_line_, kLabelWidth, 24))->setText(caption);
  T* control = Add<T>(name, QRect(kFieldLeft, next_line_, kFieldWidth, height));
  next_line_ += height + (kLineStep - 24);
  return control;
}

void ApplianceEditWindow::OnCreate() {
  note_ = AddField<QLineEdit>(note_name_, note_label_);
  auto* save_new = Add<QPushButton>(QStringLiteral("保存新增"), QRect(kFieldLeft, next_line_ + 8, 86, 28));
  save_new->setText(QStringLiteral("保存新增"));
  auto* save = Add<QPushButton>(QStringLiteral("保存"), QRect(kFieldLeft + 96, next_line_ + 8, 86, 28));
  save->setText(QStringLiteral("保存"));
  auto* cancel = Add<QPushButton>(QStringLiteral("取消"), QRect(kFieldLeft + 192, next_line_ + 8, 86, 28));
  cancel->setText(QStringLiteral("取消"));
  resize(kFieldLeft + kFieldWidth + 24, next_line_ + 52);
  connect(save_new, &QPushButton::clicked, this, &ApplianceEditWindow::SaveAndStartNew);
  connect(save, &QPushButton::clicked, this, &ApplianceEditWindow::SaveAndClose);
  connect(cancel, &QPushButton::clicked, this, [this] { Close(); });
  Initialise();
}

void ApplianceEditWindow::Initialise() {
  FillLists();
  name_->setFocus();
  record_ = StartApplianceRecord(GetTableGateway(), mode_, ApplianceEditorState(mode_.kind).id);
  code_->setText(Q(record_.Get("BH")));
  name_->setText(Q(record_.Get("MC")));
  note_->setText(Q(record_.Get("BZ")));
  ShowRecord();
}

bool ApplianceEditWindow::Save() {
  code_->setText(Q(CodeOrInitials(S(code_->text()), S(name_->text()))));
  record_.Set("BH", S(code_->text()));
  record_.Set("MC", S(name_->text()));
  record_.Set("BZ", S(note_->text()));
  TakeRecord();
  const std::string answer = SaveApplianceRecord(GetTableGateway(), mode_, record_);
  if (!answer.empty()) {
    ui::MessageBox(Q(answer), ui::kButtonsOk, QString(), this);
    return false;
  }
  ApplianceEditorState(mode_.kind).saved = 1;
  return true;
}

void ApplianceEditWindow::SaveAndClose() {
  if (Save()) Close();
}

void ApplianceEditWindow::SaveAndStartNew() {
  if (!Save()) return;
  ApplianceEditorState(mode_.kind).id.clear();
  Initialise();
}

// ---- 品牌编辑

BrandEditWindow::BrandEditWindow()
    : ApplianceEditWindow(ApplianceKind::kBrand, {QStringLiteral("品牌编辑"), QStringLiteral("品牌编辑框_"),
                                                  QStringLiteral("品牌编号："), QStringLiteral("品牌名称："),
                                                  QStringLiteral("备    注：")}) {
  initials_ = AddField<QLineEdit>(QStringLiteral("品牌编辑框_首代码"), QStringLiteral("首拼代码："));
  partner_ = AddField<QComboBox>(QStringLiteral("往来单位组合框"), QStringLiteral("结算单位："));
  partner_->resize(kFieldWidth - 34, 24);
  partner_->installEventFilter(this);
  auto* pick = Add<QPushButton>(QStringLiteral("选择单位超级按钮2"),
                                QRect(kFieldLeft + kFieldWidth - 30, partner_->y(), 30, 24));
  pick->setText(QStringLiteral("…"));
  after_sales_ = AddField<QCheckBox>(QStringLiteral("选择框_售后"), QStringLiteral("售后品牌："));
  connect(name_, &QLineEdit::textChanged, this,
          [this](const QString& name) { initials_->setText(Q(GetPinyinInitials(S(name)))); });
  connect(pick, &QPushButton::clicked, this, &BrandEditWindow::PickSettlementUnit);
}

void BrandEditWindow::FillLists() {
  if (partner_->findData(QVariant::fromValue<qlonglong>(-1)) < 0)
    partner_->insertItem(0, QString(), QVariant::fromValue<qlonglong>(-1));
}

void BrandEditWindow::ShowRecord() {
  initials_->setText(Q(record_.Get("SPYM")));
  after_sales_->setChecked(record_.Get("SH") == "1");
  SelectOrLoadComboItem(*partner_, LeadingInteger(record_.Get("DWID")), "khsj", GetTableGateway());
}

void BrandEditWindow::TakeRecord() {
  record_.Set("SPYM", S(initials_->text()));
  record_.Set("SH", after_sales_->isChecked() ? "1" : "0");
  record_.Set("DWID", SelectedValueText(*partner_));
}

void BrandEditWindow::PickSettlementUnit() {
  const std::string id = PickRecordForField("khsj", "");
  if (!id.empty()) SelectComboItemById(Session().data_service(), "khsj", *partner_, id);
}

bool BrandEditWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == partner_ && ClearsChoice(event, false)) {
    partner_->setCurrentIndex(-1);
    return true;
  }
  return ApplianceEditWindow::eventFilter(watched, event);
}

// ---- 类别编辑

CategoryEditWindow::CategoryEditWindow()
    : ApplianceEditWindow(
          ApplianceKind::kCategory,
          {QStringLiteral("类别编辑"), QStringLiteral("类别编辑框_"), QStringLiteral("类别编号"),
           QStringLiteral("类别名称"), QStringLiteral("备    注")}) {
  initials_ = AddField<QLineEdit>(QStringLiteral("类别编辑框_首代码"), QStringLiteral("首拼代码"));
  auto* frame =
      Add<QGroupBox>(QStringLiteral("参数"), QRect(12, next_line_, kFieldLeft + kFieldWidth - 12, 170));
  frame->setTitle(QStringLiteral("参数"));
  parameters_ = Add<ui::Grid>(QStringLiteral("高级表格2"), QRect(8, 20, 260, 140), frame);
  SetUpGrid(*parameters_, 22, 1, {230}, {QStringLiteral("参数名称")});
  const QString buttons[] = {QStringLiteral("新增行"), QStringLiteral("插入行"), QStringLiteral("删除行")};
  void (CategoryEditWindow::*actions[])() = {&CategoryEditWindow::AddParameterRow,
                                             &CategoryEditWindow::InsertParameterRow,
                                             &CategoryEditWindow::DeleteParameterRow};
  for (int i = 0; i < 3; ++i) {
    auto* button = Add<QPushButton>(buttons[i], QRect(280, 24 + i * 34, 80, 28), frame);
    button->setText(buttons[i]);
    connect(button, &QPushButton::clicked, this, actions[i]);
  }
  next_line_ += 178;
  connect(name_, &QLineEdit::textChanged, this,
          [this](const QString& name) { initials_->setText(Q(GetPinyinInitials(S(name)))); });
}

void CategoryEditWindow::AddParameterRow() {
  parameters_->InsertRow(parameters_->RowCount());
}

void CategoryEditWindow::InsertParameterRow() {
  const int row = parameters_->CurrentRow();
  parameters_->InsertRow(row > 0 && row < parameters_->RowCount() ? row : parameters_->RowCount());
}

void CategoryEditWindow::DeleteParameterRow() {
  const int row = parameters_->CurrentRow();
  if (row > 0 && row < parameters_->RowCount()) parameters_->RemoveRow(row);
}

void CategoryEditWindow::ShowRecord() {
  parameters_->SetRowCount(1);
  for (const std::string& name : SplitParameterNames(record_.Get("DQCS"))) {
    parameters_->InsertRow(parameters_->RowCount());
    parameters_->SetText(parameters_->RowCount() - 1, 0, Q(name));
  }
  initials_->setText(Q(record_.Get("SPYM")));
}

void CategoryEditWindow::TakeRecord() {
  std::vector<std::string> cells;
  for (int row = 1; row < parameters_->RowCount(); ++row) cells.push_back(S(parameters_->Text(row, 0)));
  record_.Set("DQCS", JoinParameterNames(cells));
  record_.Set("SPYM", S(initials_->text()));
}

// ---- 型号编辑

ModelEditWindow::ModelEditWindow()
    : ApplianceEditWindow(ApplianceKind::kModel, {QStringLiteral("型号编辑"), QStringLiteral("型号编辑框_"),
                                                  QStringLiteral("编    号"), QStringLiteral("型    号"),
                                                  QStringLiteral("备    注：")}) {
  brand_ = AddField<QComboBox>(QStringLiteral("型号组合框_品牌名"), QStringLiteral("厂家名称"));
  category_ = AddField<QComboBox>(QStringLiteral("型号组合框_类别名"), QStringLiteral("类别名称"));
  brand_->installEventFilter(this);
  category_->installEventFilter(this);
}

void ModelEditWindow::FillLists() {
  if (lists_filled_) return;
  lists_filled_ = true;
  TableGateway& gateway = GetTableGateway();
  ComboFill brands;
  gateway.FillBrandCombo(brands, " where MC like '%%' ORDER BY SH DESC ");
  ShowComboItems(*brand_, brands);
  ComboFill categories;
  gateway.FillApplianceCategoryCombo(categories);
  ShowComboItems(*category_, categories);
}

void ModelEditWindow::ShowRecord() {
  TableGateway& gateway = GetTableGateway();
  SelectOrLoadComboItem(*brand_, LeadingInteger(record_.Get("PPID")), "dqpp", gateway);
  SelectOrLoadComboItem(*category_, LeadingInteger(record_.Get("LBID")), "dqlb", gateway);
}

void ModelEditWindow::TakeRecord() {
  record_.Set("PPID", SelectedValueText(*brand_));
  record_.Set("LBID", SelectedValueText(*category_));
}

bool ModelEditWindow::eventFilter(QObject* watched, QEvent* event) {
  if ((watched == brand_ || watched == category_) && ClearsChoice(event, true)) {
    static_cast<QComboBox*>(watched)->setCurrentIndex(-1);
    return true;
  }
  return ApplianceEditWindow::eventFilter(watched, event);
}

}  // namespace vz
