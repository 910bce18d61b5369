/*
 * Builds three record editors on one shared frame. The base constructor places code and name, the
 * derived constructor adds its own fields, and OnCreate adds the note and buttons before
 * Initialise loads the record. Saving runs back the other way: the boxes go into record_,
 * TakeRecord adds the derived fields, and the gateway stores the result against shown_. Opener and
 * editor share one hand-over per kind, whose id must be set before the window is created.
 */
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
#include "client/shell/data_service_widgets.h"
#include "client/shell/desk_session.h"
#include "client/shell/grid_utilities.h"
#include "client/shell/lookup_combos.h"
#include "client/shell/permission.h"
#include "client/shell/picker_window.h"
#include "client/stock/catalog_combos.h"
#include "client/stock/catalog_form.h"
#include "common/pinyin_initials.h"
#include "common/text.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/grid.h"

namespace vz {

namespace {

constexpr int kFieldLeft = CatalogForm::kFieldLeft;
constexpr int kFieldWidth = CatalogForm::kFieldWidth;

// The key code 46 (Delete) of the model editor, any key in the brand and category editors.
bool ClearsChoice(QEvent* event, bool delete_key_only) {
  if (event->type() != QEvent::KeyPress) return false;
  const int key = static_cast<QKeyEvent*>(event)->key();
  // Tab and Backtab must pass through, or the keyboard could not leave the combo without clearing
  // it.
  if (key == Qt::Key_Tab || key == Qt::Key_Backtab) return false;
  return !delete_key_only || key == Qt::Key_Delete;
}

}  // namespace

// One hand-over per kind, living as long as the program, so the reference stays valid. Kinds count
// from 1: kind 1 uses states[0] and kind 3 uses states[2]. Any other value would index outside the
// array.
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
    : mode_(*FindApplianceMode(static_cast<int>(kind))), form_(*this) {
  setWindowTitle(names.caption);
  code_ = form_.Add<QLineEdit>(names.box_prefix + QStringLiteral("编号"), names.code_label);
  name_ = form_.Add<QLineEdit>(names.box_prefix + QStringLiteral("名称"), names.name_label);
  code_label_ = names.code_label;
  name_label_ = names.name_label;
  note_label_ = names.note_label;
  note_name_ = names.box_prefix + QStringLiteral("备注");
}

// Runs once the derived constructor is done, so the note lands below the derived fields and
// Initialise reaches the derived overrides.
void ApplianceEditWindow::OnCreate() {
  note_ = form_.Add<QLineEdit>(note_name_, note_label_);
  LimitToColumns(mode_.table,
                 {{code_, "BH", code_label_}, {name_, "MC", name_label_}, {note_, "BZ", note_label_}});
  const auto buttons = AddButtonRow(*this,
                                    {{QStringLiteral("保存新增"), QStringLiteral("保存新增")},
                                     {QStringLiteral("保存"), QStringLiteral("保存")},
                                     {QStringLiteral("取消"), QStringLiteral("取消")}},
                                    kFieldLeft + kFieldWidth, form_.top() + 8);
  // Both heights follow the fields: with form_.top() at 200 the buttons sit at 208 and the window
  // is 252 high.
  resize(kFieldLeft + kFieldWidth + 24, form_.top() + 52);
  connect(buttons[0], &QPushButton::clicked, this, &ApplianceEditWindow::SaveAndStartNew);
  connect(buttons[1], &QPushButton::clicked, this, &ApplianceEditWindow::SaveAndClose);
  // Cancel skips Save, so neither the stored record nor the saved flag changes.
  connect(buttons[2], &QPushButton::clicked, this, [this] { Close(); });
  Initialise();
}

// Runs on opening and again after each save-and-new, so FillLists and ShowRecord must cope with
// repeated calls. The lists come first because ShowRecord selects in them.
void ApplianceEditWindow::Initialise() {
  FillLists();
  name_->setFocus();
  record_ = StartApplianceRecord(GetTableGateway(), mode_, ApplianceEditorState(mode_.kind).id);
  // Taken before the operator can edit, as the baseline Save passes along with the edited record.
  shown_ = record_;
  code_->setText(CatalogText(record_.Get("BH")));
  name_->setText(CatalogText(record_.Get("MC")));
  note_->setText(CatalogText(record_.Get("BZ")));
  // Must follow the name: setting it fires textChanged, which recomputes the initials in the brand
  // and category editors, and ShowRecord then puts the stored SPYM back.
  ShowRecord();
}

bool ApplianceEditWindow::Save() {
  if (!MayDo(mode_.action)) return false;
  // The resulting code goes through the box and is read back from there, so what is stored is what
  // the operator sees, within the box's length limit.
  code_->setText(CatalogText(CodeOrInitials(BoxText(code_->text()), BoxText(name_->text()))));
  record_.Set("BH", BoxText(code_->text()));
  record_.Set("MC", BoxText(name_->text()));
  record_.Set("BZ", BoxText(note_->text()));
  TakeRecord();
  const std::string answer = SaveApplianceRecord(GetTableGateway(), mode_, record_, shown_);
  // An empty answer means stored. Otherwise the window stays open with its entries, and shown_ is
  // untouched, so a second try compares with the same baseline.
  if (!answer.empty()) {
    ui::MessageBox(CatalogText(answer), ui::kButtonsOk, QString(), this);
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
  // With the id left in place, Initialise would load the record just saved instead of starting a
  // new one.
  ApplianceEditorState(mode_.kind).id.clear();
  Initialise();
}

// ---- 品牌编辑

BrandEditWindow::BrandEditWindow()
    : ApplianceEditWindow(ApplianceKind::kBrand, {QStringLiteral("品牌编辑"), QStringLiteral("品牌编辑框_"),
                                                  QStringLiteral("品牌编号："), QStringLiteral("品牌名称："),
                                                  QStringLiteral("备    注：")}) {
  initials_ = form_.Add<QLineEdit>(QStringLiteral("品牌编辑框_首代码"), QStringLiteral("首拼代码："));
  // Filled from the name as well: the initials of a long name are cut to what the column holds.
  LimitToColumn(*initials_, "dqpp", "SPYM", QStringLiteral("首拼代码"));
  partner_ = form_.Add<QComboBox>(QStringLiteral("往来单位组合框"), QStringLiteral("结算单位："));
  // Leaves room for the button: the combo ends 34 short of the field's right edge, the button
  // takes the last 30, and 4 stay as a gap.
  partner_->resize(kFieldWidth - 34, 24);
  partner_->installEventFilter(this);
  auto* pick = Add<QPushButton>(QStringLiteral("选择单位超级按钮2"),
                                QRect(kFieldLeft + kFieldWidth - 30, partner_->y(), 30, 24));
  pick->setText(QStringLiteral("…"));
  after_sales_ = form_.Add<QCheckBox>(QStringLiteral("选择框_售后"), QStringLiteral("售后品牌："));
  // Each change of the name replaces the initials, including any typed by hand, so a differing
  // abbreviation has to be entered after the name.
  connect(name_, &QLineEdit::textChanged, this,
          [this](const QString& name) { initials_->setText(CatalogText(GetPinyinInitials(BoxText(name)))); });
  connect(pick, &QPushButton::clicked, this, &BrandEditWindow::PickSettlementUnit);
}

void BrandEditWindow::FillLists() {
  // The blank entry carries -1. The search keeps a repeated Initialise from inserting it twice.
  if (partner_->findData(QVariant::fromValue<qlonglong>(-1)) < 0)
    partner_->insertItem(0, QString(), QVariant::fromValue<qlonglong>(-1));
}

void BrandEditWindow::ShowRecord() {
  initials_->setText(CatalogText(record_.Get("SPYM")));
  // Only "1" ticks the box; an empty SH shows unticked and is taken back as "0".
  after_sales_->setChecked(record_.Get("SH") == "1");
  SelectOrLoadComboItem(*partner_, LeadingInteger(record_.Get("DWID")), "khsj", GetTableGateway());
}

void BrandEditWindow::TakeRecord() {
  record_.Set("SPYM", BoxText(initials_->text()));
  record_.Set("SH", after_sales_->isChecked() ? "1" : "0");
  record_.Set("DWID", SelectedValueText(*partner_));
}

void BrandEditWindow::PickSettlementUnit() {
  const std::string id = PickRecordForField("khsj", "");
  // An empty id means nothing was picked, and the present choice stays.
  if (!id.empty()) SelectComboItemById(Session().data_service(), "khsj", *partner_, id);
}

bool BrandEditWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == partner_ && ClearsChoice(event, false)) {
    // Index -1 makes TakeRecord store "" for DWID, unlike the blank entry's "-1". Returning true
    // keeps the key from the combo, which could otherwise select an item with it.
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
  initials_ = form_.Add<QLineEdit>(QStringLiteral("类别编辑框_首代码"), QStringLiteral("首拼代码"));
  // Filled from the name as well: the initials of a long name are cut to what the column holds.
  LimitToColumn(*initials_, "dqlb", "SPYM", QStringLiteral("首拼代码"));
  auto* frame =
      Add<QGroupBox>(QStringLiteral("参数"), QRect(12, form_.top(), kFieldLeft + kFieldWidth - 12, 170));
  frame->setTitle(QStringLiteral("参数"));
  parameters_ = Add<ui::Grid>(QStringLiteral("高级表格2"), QRect(8, 20, 260, 140), frame);
  // Row 0 is the heading, so parameter names start at row 1 throughout this class.
  SetUpGrid(*parameters_, 22, 1, {230}, {QStringLiteral("参数名称")});
  const QString buttons[] = {QStringLiteral("新增行"), QStringLiteral("插入行"), QStringLiteral("删除行")};
  // Same order as the captions above, since one index picks both.
  void (CategoryEditWindow::*actions[])() = {&CategoryEditWindow::AddParameterRow,
                                             &CategoryEditWindow::InsertParameterRow,
                                             &CategoryEditWindow::DeleteParameterRow};
  for (int i = 0; i < 3; ++i) {
    auto* button = Add<QPushButton>(buttons[i], QRect(280, 24 + i * 34, 80, 28), frame);
    button->setText(buttons[i]);
    connect(button, &QPushButton::clicked, this, actions[i]);
  }
  // The group box was placed without moving the form on; 170 for its height plus 8 keeps the note
  // clear of it.
  form_.Skip(178);
  connect(name_, &QLineEdit::textChanged, this,
          [this](const QString& name) { initials_->setText(CatalogText(GetPinyinInitials(BoxText(name)))); });
}

void CategoryEditWindow::AddParameterRow() {
  parameters_->InsertRow(parameters_->RowCount());
}

void CategoryEditWindow::InsertParameterRow() {
  const int row = parameters_->CurrentRow();
  // Inserts at the current row, or at the end when that is the heading or out of range. With 3
  // rows, current row 2 gives 2 and current row 0 gives 3.
  parameters_->InsertRow(row > 0 && row < parameters_->RowCount() ? row : parameters_->RowCount());
}

void CategoryEditWindow::DeleteParameterRow() {
  const int row = parameters_->CurrentRow();
  // The heading row can't be removed.
  if (row > 0 && row < parameters_->RowCount()) parameters_->RemoveRow(row);
}

void CategoryEditWindow::ShowRecord() {
  // Drops the previous record's parameters but keeps the heading; otherwise save-and-new would
  // carry them over.
  parameters_->SetRowCount(1);
  for (const std::string& name : SplitParameterNames(record_.Get("DQCS"))) {
    parameters_->InsertRow(parameters_->RowCount());
    parameters_->SetText(parameters_->RowCount() - 1, 0, CatalogText(name));
  }
  initials_->setText(CatalogText(record_.Get("SPYM")));
}

void CategoryEditWindow::TakeRecord() {
  std::vector<std::string> cells;
  // Blank rows are handed to JoinParameterNames too.
  for (int row = 1; row < parameters_->RowCount(); ++row) cells.push_back(BoxText(parameters_->Text(row, 0)));
  record_.Set("DQCS", JoinParameterNames(cells));
  record_.Set("SPYM", BoxText(initials_->text()));
}

// ---- 型号编辑

ModelEditWindow::ModelEditWindow()
    : ApplianceEditWindow(ApplianceKind::kModel, {QStringLiteral("型号编辑"), QStringLiteral("型号编辑框_"),
                                                  QStringLiteral("编    号"), QStringLiteral("型    号"),
                                                  QStringLiteral("备    注：")}) {
  brand_ = form_.Add<QComboBox>(QStringLiteral("型号组合框_品牌名"), QStringLiteral("厂家名称"));
  category_ = form_.Add<QComboBox>(QStringLiteral("型号组合框_类别名"), QStringLiteral("类别名称"));
  brand_->installEventFilter(this);
  category_->installEventFilter(this);
}

void ModelEditWindow::FillLists() {
  // The lists are read once per window; a later Initialise only changes the selection.
  if (lists_filled_) return;
  lists_filled_ = true;
  // The pattern matches any name, and the descending SH puts after-sales brands first.
  FillBrandAndCategoryLists(GetTableGateway(), *brand_, " where MC like '%%' ORDER BY SH DESC ", *category_);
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
  // Only Delete clears here, so other keys still reach the combo for choosing an item.
  if ((watched == brand_ || watched == category_) && ClearsChoice(event, true)) {
    static_cast<QComboBox*>(watched)->setCurrentIndex(-1);
    return true;
  }
  return ApplianceEditWindow::eventFilter(watched, event);
}

}  // namespace vz
