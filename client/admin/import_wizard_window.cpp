/*
 * Guides the operator through a spreadsheet import on two pages: first the file and the kind, then
 * the pairing of sheet columns with fields, the category choices and the run itself. Next reads
 * the sheet names or titles and prepares the fields of the kind; pairing_ then holds the truth
 * about the pairs, and the visible list is redrawn from it after each change. filling_ marks such
 * redraws so that tick signals they cause are not taken for the operator's. importing_ blocks
 * closing and a second start while the run lets pending events through.
 */
#include "client/admin/import_wizard_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>

#include <filesystem>

#include "client/admin/import_template_window.h"
#include "client/admin/import_templates.h"
#include "client/documents/table_gateway.h"
#include "client/documents/typed_numbers.h"
#include "client/sheets/spreadsheet_transfer.h"
#include "client/sheets/workbook_reader.h"
#include "client/shell/busy_indicator.h"
#include "client/shell/data_service_widgets.h"
#include "client/shell/desk_session.h"
#include "client/shell/lookup_lists.h"
#include "client/shell/message_window.h"
#include "client/shell/permission.h"
#include "common/ini_file.h"
#include "common/text.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/qt_strings.h"
#include "platform/ui/tree_view.h"

namespace vz {

namespace {

constexpr std::string_view kIniSection = "导入导出";
constexpr std::string_view kIniKey = "wps";

// Takes a UTF-8 path. The error-code overload makes a failed lookup count as "no file" instead of
// throwing, and a directory is refused as well.
bool FileExists(const std::string& path) {
  std::error_code error;
  return !path.empty() && std::filesystem::is_regular_file(std::filesystem::u8path(path), error);
}

QPushButton* Caption(QPushButton* button, const char* text) {
  button->setText(QString::fromUtf8(text));
  return button;
}

QLabel* Caption(QLabel* label, std::string_view text) {
  label->setText(Q(text));
  return label;
}

// The number is stored as the item's data, from where Choices() reads it back as category_value.
void AddComboItems(QComboBox& combo, const std::vector<std::pair<std::string_view, int>>& items) {
  for (const auto& [text, value] : items) combo.addItem(Q(text), value);
}

}  // namespace

ImportWizardWindow::ImportWizardWindow(DeskSession& session, TableGateway& gateway)
    : session_(session), data_(session.data_service()), gateway_(gateway) {
  setWindowTitle(QStringLiteral("导入操作向导"));
  resize(650, 470);
  pages_ = Add<QStackedWidget>(QStringLiteral("高级选择夹1"), QRect(0, 0, 650, 420));
  auto* first = new QWidget(pages_);
  auto* second = new QWidget(pages_);
  pages_->addWidget(first);
  pages_->addWidget(second);
  BuildFirstPage(first);
  BuildSecondPage(second);
  back_ = Caption(Add<QPushButton>(QStringLiteral("按钮上一步"), QRect(380, 428, 80, 30)), "上一步");
  next_ = Caption(Add<QPushButton>(QStringLiteral("按钮下一步"), QRect(470, 428, 80, 30)), "下一步");
  import_ = Caption(Add<QPushButton>(QStringLiteral("按钮导入"), QRect(560, 428, 80, 30)), "导入");
  import_->hide();
  balloon_ = Add<ui::BalloonTip>(QStringLiteral("气球提示框1"));
  balloon_->hide();
  field_list_ = Add<ui::ListView>(QStringLiteral("超级列表框1"));
  field_list_->SetColumns({QStringLiteral("字段")});
  field_list_->setHeaderHidden(true);
  field_list_->hide();
  // The field list is a child of the window, not of a page, so it can float over the second page.
  // eventFilter hides it when it loses focus or when one of the two pages is pressed.
  field_list_->installEventFilter(this);
  first->installEventFilter(this);
  second->installEventFilter(this);

  connect(back_, &QPushButton::clicked, this, &ImportWizardWindow::OnBackClicked);
  connect(next_, &QPushButton::clicked, this, &ImportWizardWindow::OnNextClicked);
  connect(import_, &QPushButton::clicked, this, &ImportWizardWindow::OnImportClicked);
  connect(field_list_, &ui::ListView::ItemClicked, this,
          [this](int position, int) { OnFieldChosen(position); });
}

void ImportWizardWindow::BuildFirstPage(QWidget* page) {
  wps_ = Add<QCheckBox>(QStringLiteral("选择框_wps"), QRect(20, 14, 160, 24), page);
  wps_->setText(QStringLiteral("WPS 表格"));
  Caption(Add<QLabel>(QStringLiteral("标签2"), QRect(20, 44, 120, 22), page), "导入类别");
  kinds_ = Add<ui::ListView>(QStringLiteral("超级列表框类别"), QRect(20, 68, 610, 190), page);
  kinds_->SetCheckBoxes(true);
  kinds_->SetColumns({QStringLiteral("需导入类别"), QStringLiteral("说明")}, {150, 420});
  // Items are added in the order of ImportKinds(), and OnNextClicked uses an item's position as
  // the index into it; sorting or filtering this list would pick the wrong table.
  for (const ImportKind& kind : ImportKinds()) {
    const int position = kinds_->AddItem(Q(kind.caption));
    kinds_->SetText(position, Q(kind.description), 1);
  }
  Caption(Add<QLabel>(QStringLiteral("标签1"), QRect(20, 274, 60, 24), page), "文件名");
  file_ = Add<QLineEdit>(QStringLiteral("编辑框文件名"), QRect(80, 274, 450, 24), page);
  auto* browse = Caption(Add<QPushButton>(QStringLiteral("按钮浏览"), QRect(540, 272, 90, 28), page), "浏览");
  auto* warning =
      Caption(Add<QLabel>(QStringLiteral("标签3"), QRect(20, 316, 610, 40), page), kImportWarningText);
  warning->setStyleSheet(QStringLiteral("color: #c00000;"));
  warning->setWordWrap(true);

  // The choice is stored at each toggle, not when the wizard ends, so it is kept even if no import
  // follows.
  connect(wps_, &QCheckBox::toggled, this, [this](bool on) {
    (void)IniFile(session_.sys_ini_path().string()).Write(kIniSection, kIniKey, on ? "真" : "假");
  });
  connect(browse, &QPushButton::clicked, this, &ImportWizardWindow::OnBrowseClicked);
  connect(kinds_, &ui::ListView::ItemChecked, this, &ImportWizardWindow::OnKindTicked);
}

void ImportWizardWindow::BuildSecondPage(QWidget* page) {
  Caption(Add<QLabel>(QStringLiteral("标签4"), QRect(10, 10, 50, 24), page), "工作表");
  sheets_ = Add<QComboBox>(QStringLiteral("组合框表名"), QRect(60, 10, 170, 24), page);
  Caption(Add<QLabel>(QStringLiteral("标签5"), QRect(244, 10, 36, 24), page), "字段");
  title_row_ = Add<QLineEdit>(QStringLiteral("编辑框开始行"), QRect(280, 10, 50, 24), page);
  title_row_->setText(QStringLiteral("1"));
  fetch_ = Caption(Add<QPushButton>(QStringLiteral("按钮1取列"), QRect(336, 8, 64, 28), page), "取列");
  pairing_list_ = Add<ui::ListView>(QStringLiteral("超级列表框配对"), QRect(10, 42, 390, 330), page);
  pairing_list_->SetCheckBoxes(true);
  pairing_list_->SetColumns(
      {QStringLiteral("原条目名称Excel"), QStringLiteral("对应到"), QStringLiteral("新条目名称")},
      {160, 50, 160});
  pairing_list_->setContextMenuPolicy(Qt::CustomContextMenu);
  auto* same_name = Caption(Add<QPushButton>(QStringLiteral("超级按钮同名"), QRect(10, 380, 120, 28), page),
                            "同名自动对应");
  auto* load_template = Caption(
      Add<QPushButton>(QStringLiteral("超级按钮引入模板1"), QRect(140, 380, 90, 28), page), "引入模板");
  save_template_ =
      Caption(Add<QPushButton>(QStringLiteral("超级按钮模板"), QRect(240, 380, 90, 28), page), "存为模板");
  category_label_ = Add<QLabel>(QStringLiteral("标签6"), QRect(410, 10, 70, 24), page);
  category_ = Add<QComboBox>(QStringLiteral("组合框类别"), QRect(480, 10, 160, 24), page);
  document_class_label_ =
      Caption(Add<QLabel>(QStringLiteral("标签单据分类"), QRect(410, 40, 70, 24), page), "单据分类");
  document_class_ = Add<QComboBox>(QStringLiteral("组合框单据分类"), QRect(480, 40, 160, 24), page);
  document_class_->addItems({QStringLiteral("维修检测界面"), QStringLiteral("安装管理界面")});
  // Adding items to an empty combo box selects the first one. Back at -1, the class has to be
  // chosen, which OnImportClicked checks.
  document_class_->setCurrentIndex(-1);
  tree_ = Add<ui::TreeView>(QStringLiteral("树型框1"), QRect(410, 72, 230, 336), page);
  tree_->SetCheckBoxes(true);
  // Created without a geometry; OnResize places it.
  progress_ = Add<QProgressBar>(QStringLiteral("进度条1"), QRect(), page);
  progress_->hide();

  connect(fetch_, &QPushButton::clicked, this, &ImportWizardWindow::OnFetchColumnsClicked);
  // A right click first selects the row under the pointer, because OpenFieldList works on the
  // current row. Below the last row there is no item, and the row selected before is used.
  connect(pairing_list_, &QWidget::customContextMenuRequested, this, [this](const QPoint& point) {
    if (QTreeWidgetItem* item = pairing_list_->itemAt(point)) {
      pairing_list_->SetCurrent(pairing_list_->indexOfTopLevelItem(item));
    }
    OpenFieldList();
  });
  connect(pairing_list_, &ui::ListView::ItemChecked, this, &ImportWizardWindow::OnPairingTicked);
  connect(same_name, &QPushButton::clicked, this, &ImportWizardWindow::OnSameNameClicked);
  connect(load_template, &QPushButton::clicked, this, &ImportWizardWindow::OnLoadTemplateClicked);
  connect(save_template_, &QPushButton::clicked, this, &ImportWizardWindow::OnSaveTemplateClicked);
}

void ImportWizardWindow::OnCreate() {
  resize(width(), 470);
  pages_->setCurrentIndex(0);
  import_->hide();
  // Without the blocker, showing the stored setting would fire toggled and write the same setting
  // back to the ini file.
  const QSignalBlocker quiet(wps_);
  wps_->setChecked(IniFile(session_.sys_ini_path().string()).Read(kIniSection, kIniKey) == "真");
}

void ImportWizardWindow::OnResize() {
  // The progress bar covers the row of the template buttons while an import runs.
  const QRect list = pairing_list_->geometry();
  // List, button and bar share one parent page, so their coordinates can be mixed without mapping.
  // The bar reaches one pixel past the button above and below: a button at top 380 with height 28
  // gives a bar at 379 with height 30.
  const QRect button = save_template_->geometry();
  progress_->setGeometry(list.left(), button.top() - 1, list.width(), button.height() + 2);
}

// A close request can arrive through processEvents in the middle of a run, while RunImport still
// uses this window's widgets and pairing_. It is refused until SetTakingInput(true) clears the
// flag.
bool ImportWizardWindow::OnCanClose() {
  return !importing_;
}

bool ImportWizardWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == field_list_ && event->type() == QEvent::FocusOut) field_list_->hide();
  if (watched != field_list_ && event->type() == QEvent::MouseButtonPress) field_list_->hide();
  return ui::Window::eventFilter(watched, event);
}

// Makes the check boxes act as a single choice: all are cleared, then the clicked one gets its new
// state. SetChecked can raise ItemChecked again, and filling_ stops that recursion. Removing the
// only tick leaves no kind, which OnNextClicked reports.
void ImportWizardWindow::OnKindTicked(int position, bool ticked) {
  if (filling_) return;
  filling_ = true;
  for (int i = 0; i < kinds_->ItemCount(); ++i) kinds_->SetChecked(i, false);
  kinds_->SetChecked(position, ticked);
  filling_ = false;
}

void ImportWizardWindow::OnBrowseClicked() {
  if (const auto path = ui::OpenFileDialog(QString(), Q(kImportFileFilter), QString(), this))
    file_->setText(*path);
}

void ImportWizardWindow::OnBackClicked() {
  import_->hide();
  pages_->setCurrentIndex(0);
}

void ImportWizardWindow::OnNextClicked() {
  // Next stays in place under the import button on the second page, so a click that still reaches
  // it there must do nothing.
  if (pages_->currentIndex() != 0) return;
  ShowBusyIndicator(this);
  import_->hide();
  const std::string file = S(file_->text());
  // Failures are collected here and shown only after the busy indicator is gone. Any text in it
  // also keeps the wizard on the first page.
  std::string error;
  kind_table_.clear();
  for (int i = 0; i < kinds_->ItemCount(); ++i) {
    if (kinds_->IsChecked(i)) {
      kind_table_ = std::string(ImportKinds()[i].table);
      break;
    }
  }
  if (!FileExists(file)) {
    error = kImportFileNotFoundText;
  } else if (kind_table_.empty()) {
    error = kImportChooseKindText;
  } else if (wps_->isChecked()) {
    // This path reads the workbook's active sheet with the titles in its first line, so there is
    // no sheet or title row to choose and nothing to fetch again.
    sheets_->setEnabled(false);
    title_row_->setEnabled(false);
    fetch_->setEnabled(false);
    WorkbookReader reader;
    if (!reader.Load(file)) {
      error = kImportOpenExcelFailedText;
    } else {
      // The fields and category controls are rebuilt only once the file has been read; if loading
      // fails, they keep their earlier contents.
      PrepareFieldSet();
      pairing_.SetColumns(reader.GetColumnNames());
      ShowPairingRows();
      reader.Clear();
    }
  } else {
    const std::vector<std::string> names = SpreadsheetTransfer().GetSheetNames(file);
    if (names.empty()) {
      error = kImportNoSheetsText;
    } else {
      sheets_->setEnabled(true);
      title_row_->setEnabled(true);
      fetch_->setEnabled(true);
      sheets_->clear();
      for (const std::string& name : names) sheets_->addItem(Q(name));
      // OnFetchColumnsClicked takes the sheet from this combo box, so the names must be filled in
      // and the first one selected before it is called below.
      sheets_->setCurrentIndex(0);
      PrepareFieldSet();
      OnFetchColumnsClicked();
    }
  }
  HideBusyIndicator();
  if (!error.empty()) {
    ShowMessageBox(Q(error));
    return;
  }
  pages_->setCurrentIndex(1);
  // The import button is laid exactly over Next rather than replacing it, so OnBackClicked only
  // has to hide it to bring Next back.
  import_->setGeometry(next_->geometry());
  import_->show();
  import_->raise();
}

// Sets up the second page for kind_table_, which must be set before the call. The table decides
// what the combo box offers and whether the tree is shown; whatever is hidden here is also skipped
// by the required-choice check in OnImportClicked.
void ImportWizardWindow::PrepareFieldSet() {
  document_class_->hide();
  document_class_label_->hide();
  document_class_->setCurrentIndex(-1);
  pairing_.fields().Prepare(kind_table_);
  category_->clear();
  tree_->ClearItems();
  const std::string& table = kind_table_;
  bool combo_shown = true;
  bool tree_shown = true;
  if (table == "wxsj") {
    Caption(category_label_, "工单状态");
    std::string condition = " where MC <>''";
    FillComboFromTable(data_, "ztk", *category_, "MC", condition);
    tree_shown = false;
    document_class_->show();
    document_class_label_->show();
  } else if (table == "pjsj") {
    Caption(category_label_, "配件类别");
    // The blank first item carries 0 and the four kinds carry 1 to 4, so item position and value
    // agree. Blank counts as a choice: its index is 0, not -1, and passes the check before the
    // import.
    category_->addItem(QString(), 0);
    for (int kind = 1; kind <= 4; ++kind) {
      category_->addItem(Q(GetGoodsKindName(std::to_string(kind))), kind);
    }
    LoadCategoryTree(data_, "pjlbsj", *tree_, {"所有配件"}, {-1}, {}, "", 0);
  } else if (table == "wxxm") {
    Caption(category_label_, "项目类别");
    AddComboItems(*category_,
                  {{" 报修故障", 1010}, {" 故障原因", 1015}, {" 维修措施", 1020}, {" 超期原因", 1035}});
    FillBrandTree();
  } else if (table == "khsj") {
    Caption(category_label_, "单位类别");
    AddComboItems(*category_, {{" 往来单位", 1}, {" 厂家品牌", 2}});
    LoadCategoryTree(data_, "khlbsj", *tree_, {"所有分类", "维修自分类"}, {-1, -6}, {}, "", 0);
  } else {
    // The remaining kinds have no category combo box, and only dqxh gets the brand tree.
    combo_shown = false;
    tree_shown = table == "dqxh";
    if (tree_shown) FillBrandTree();
  }
  // Filling the combo box has selected its first item by itself. Clearing that makes the operator
  // choose, rather than import under a category nobody picked.
  category_->setCurrentIndex(-1);
  category_label_->setVisible(combo_shown);
  category_->setVisible(combo_shown);
  tree_->setVisible(tree_shown);
}

// Builds two roots, each with its rows one level below carrying their ID as value. Choices()
// passes the root's text along as each child's parent_text, which tells a brand from an appliance
// category even where their IDs are equal.
void ImportWizardWindow::FillBrandTree() {
  const struct {
    const char* root;
    RowSet rows;
  } roots[] = {{"厂家品牌", gateway_.ListBrands("")}, {"电器类别", gateway_.ListApplianceCategories("")}};
  for (const auto& root : roots) {
    tree_->AddItem(QString::fromUtf8(root.root), 0);
    for (int i = 1; i <= root.rows.GetCount(); ++i) {
      const Row row = root.rows.GetItem(i);
      tree_->AddItem(Q(row.Get("MC")), 1, -1, LeadingInteger(row.Get("ID")));
    }
  }
}

// Returns "" when the title row box holds a whole number, else the message to show. Callers test
// this first, so the value_or(0) used when the box is read afterwards is only a fallback.
std::string ImportWizardWindow::TitleRowRefusal() const {
  return WholeTypedInteger(S(title_row_->text())) ? std::string() : NotANumberText(kImportTitleRowField);
}

void ImportWizardWindow::OnFetchColumnsClicked() {
  if (const std::string refused = TitleRowRefusal(); !refused.empty()) {
    ShowMessageBox(Q(refused));
    return;
  }
  // The pairing list serves as a scratch area here: the sheet's titles are loaded into its first
  // column, copied out and given to pairing_, and ShowPairingRows then clears the list and builds
  // it anew.
  SpreadsheetTransfer().LoadSheetIntoListView(
      S(file_->text()), S(sheets_->currentText()), *pairing_list_,
      static_cast<int>(WholeTypedInteger(S(title_row_->text())).value_or(0)));
  std::vector<std::string> titles;
  for (int i = 0; i < pairing_list_->ItemCount(); ++i) titles.push_back(S(pairing_list_->Text(i, 0)));
  pairing_.SetColumns(titles);
  ShowPairingRows();
}

// Copies one row of pairing_ into the list. The row must exist in both, and the caller must have
// set filling_, because SetChecked can raise ItemChecked and lead back into OnPairingTicked.
void ImportWizardWindow::ShowPairingRow(int row) {
  const PairingRow& pairing = pairing_.rows()[row];
  pairing_list_->SetText(row, Q(pairing.caption), 2);
  pairing_list_->SetChecked(row, pairing.ticked);
  pairing_list_->SetValue(row, pairing.number);
}

// Rebuilds the list so that list position and index in pairing_.rows() are the same number; the
// other handlers rely on that when they pass a position straight to pairing_.
void ImportWizardWindow::ShowPairingRows() {
  filling_ = true;
  pairing_list_->ClearItems();
  for (int row = 0; row < static_cast<int>(pairing_.rows().size()); ++row) {
    pairing_list_->AddItem(Q(pairing_.rows()[row].title));
    pairing_list_->SetText(row, Q(kPairingArrow), 1);
    ShowPairingRow(row);
  }
  filling_ = false;
}

void ImportWizardWindow::OnPairingTicked(int position, bool ticked) {
  if (filling_ || position < 0 || position >= static_cast<int>(pairing_.rows().size())) return;
  // A tick comes only from pairing; the operator may remove one, which unpairs the row.
  if (!ticked) (void)pairing_.Unpair(position);
  // The row is redrawn even when nothing was unpaired. A tick the operator set on an unpaired row
  // is thereby taken back, since pairing_ still says it is not ticked.
  filling_ = true;
  ShowPairingRow(position);
  filling_ = false;
}

void ImportWizardWindow::OpenFieldList() {
  const int row = pairing_list_->Current();
  if (row < 0 || row >= static_cast<int>(pairing_.rows().size())) return;
  // A paired row has to give up its field before a new one is offered. The unpairing takes effect
  // at once, so the row stays unpaired if the operator then leaves the list without choosing.
  if (pairing_.rows()[row].ticked) {
    if (ShowMessageBox(Q(kImportRepairQuestion), ui::kButtonsYesNo) != ui::kAnswerYes) return;
    if (!pairing_.Unpair(row)) {
      ShowMessageBox(Q(kImportUnpairFailedText));
      return;
    }
    filling_ = true;
    ShowPairingRow(row);
    filling_ = false;
  }
  field_list_->ClearItems();
  // The list is filled after any unpairing, from the fields free at that moment. Each item carries
  // its field number, which OnFieldChosen reads back.
  for (int number : pairing_.fields().FreeFields()) {
    field_list_->AddItem(Q(pairing_.fields().Caption(number)), 0, -1, number);
  }
  // The two lists have different parents, so the position is mapped to the window first. With
  // columns 160 and 50 wide, the field list starts 260 pixels right of the pairing list's left
  // edge, over its third column.
  const QPoint list = pairing_list_->mapTo(this, QPoint(0, 0));
  field_list_->setGeometry(list.x() + pairing_list_->columnWidth(0) + pairing_list_->columnWidth(1) + 50,
                           list.y() + 10, 170, pairing_list_->height());
  field_list_->show();
  field_list_->raise();
  // The list needs the focus to be able to lose it: the FocusOut event is what makes eventFilter
  // hide it when the operator turns elsewhere.
  field_list_->setFocus();
}

void ImportWizardWindow::OnFieldChosen(int position) {
  const int number = field_list_->Value(position).toInt();
  const int row = pairing_list_->Current();
  // The field goes to the current row of the pairing list, the one OpenFieldList was opened for.
  // If the number is unknown or the pairing is refused, the row stays as it is; the list closes in
  // either case.
  if (pairing_.fields().IsNumber(number) && pairing_.Pair(row, number)) {
    filling_ = true;
    ShowPairingRow(row);
    filling_ = false;
  }
  field_list_->hide();
}

void ImportWizardWindow::OnSameNameClicked() {
  if (ShowMessageBox(Q(kImportSameNameQuestion), ui::kButtonsYesNo) != ui::kAnswerYes) return;
  pairing_.PairSameNames();
  filling_ = true;
  // Matching can touch any number of rows, so all are redrawn, not just the current one.
  for (int row = 0; row < static_cast<int>(pairing_.rows().size()); ++row) ShowPairingRow(row);
  filling_ = false;
}

// dx and dy count from the top left corner of the widget the balloon belongs to, not from the
// window's corner.
void ImportWizardWindow::ShowBalloon(QWidget* beside, int dx, int dy, std::string_view text) {
  const QPoint place = beside->mapTo(this, QPoint(0, 0));
  balloon_->ShowAt(mapToGlobal(QPoint(place.x() + dx, place.y() + dy)), Q(text));
}

ImportChoices ImportWizardWindow::Choices() const {
  ImportChoices choices;
  choices.table = kind_table_;
  choices.status = S(category_->currentText());
  choices.category_index = category_->currentIndex();
  choices.category_value = category_->currentData().toLongLong();
  choices.document_class = document_class_->currentIndex();
  // Asks whether the tree itself is shown within this window, so the answer does not depend on the
  // window being visible on screen.
  choices.tree_shown = tree_->isVisibleTo(this);
  // The walk needs each parent to come before its children. For a root A with a child B, then a
  // root C: A gives {A}; B grows it to {A, B} and gets A as parent; C cuts it back to {C} and gets
  // "", so B cannot become the parent of anything below C.
  std::vector<std::string> parents;  // the text of the nearest item at each level above
  for (int i = 0; i < tree_->ItemCount(); ++i) {
    const int level = tree_->Level(i);
    parents.resize(level + 1);
    parents[level] = S(tree_->Text(i));
    choices.tree.push_back(ImportTreeItem{parents[level], tree_->Value(i).toLongLong(),
                                          level > 0 ? parents[level - 1] : std::string(),
                                          tree_->IsChecked(i)});
  }
  return choices;
}

// Everything that can be refused is checked before input is locked, so the early returns leave the
// wizard usable with nothing to undo. The importing_ test stops a second run from starting inside
// the first one's event processing.
void ImportWizardWindow::OnImportClicked() {
  if (importing_ || !MayDo(Action::kImportData)) return;
  if (!pairing_.HasPairing()) {
    ShowBalloon(pairing_list_, 220, 80, kImportNoFieldText);
    return;
  }
  const struct {
    QComboBox* combo;
    QString caption;
  } required[] = {{category_, category_label_->text()}, {document_class_, QStringLiteral("单据分类")}};
  for (const auto& choice : required) {
    // A combo box hidden for this kind is skipped; PrepareFieldSet leaves it at -1, and testing
    // the index alone would block such kinds from importing.
    if (choice.combo->isVisibleTo(this) && choice.combo->currentIndex() < 0) {
      ShowBalloon(choice.combo, 50, 50, "请选择" + S(choice.caption) + "！");
      return;
    }
  }
  // Checked again because the file may have been moved or deleted since the first page was left.
  if (!FileExists(S(file_->text()))) {
    ShowMessageBox(Q(kImportFileMissingText));
    return;
  }
  if (const std::string refused = TitleRowRefusal(); !refused.empty()) {
    ShowMessageBox(Q(refused));
    return;
  }
  // Pending events run between rows (and while the busy overlay opens): the wizard takes no input
  // until the run has ended.
  SetTakingInput(false);
  ShowBusyIndicator(this);
  progress_->setValue(0);
  progress_->show();
  progress_->raise();
  const ImportResult result = RunImport();
  // Must come before Close() below, which OnCanClose would refuse while importing_ is still set.
  SetTakingInput(true);
  HideBusyIndicator();
  progress_->hide();
  // A plain failure gets no message here, since the run reports through the message callback given
  // to it in RunImport. The wizard stays open with its pairing intact, so the operator can correct
  // something and start again.
  if (result == ImportResult::kNeedCategory) {
    ShowBalloon(tree_, 50, 100, kImportChooseCategoryText);
  } else if (result == ImportResult::kImported) {
    ShowMessageBox(Q(kImportDoneText));
    Close();
  }
}

// Flag and enabled state change together: the flag holds back closing and a second start, the
// disabled widgets hold back clicks and typing. Each call with false needs a later call with true,
// or the window can no longer be closed.
void ImportWizardWindow::SetTakingInput(bool on) {
  importing_ = !on;
  for (QWidget* part : {static_cast<QWidget*>(pages_), static_cast<QWidget*>(next_),
                        static_cast<QWidget*>(back_), static_cast<QWidget*>(import_)}) {
    part->setEnabled(on);
  }
}

// Runs to its end before returning, so the run may refer to pairing_ and the callbacks may capture
// this. The choices are a snapshot taken at the start.
ImportResult ImportWizardWindow::RunImport() {
  ImportRun run(data_, pairing_, Choices(), [](const std::string& text, int type, const std::string& title) {
    ShowMessageBox(Q(text), type, Q(title));
  });
  ImportProgress progress;
  progress.title_row = [this] {
    return static_cast<int>(WholeTypedInteger(S(title_row_->text())).value_or(0));
  };
  progress.set_maximum = [this](int maximum) { progress_->setMaximum(maximum); };
  // Handling pending events after each record keeps the bar moving and the window painted, but it
  // also means other handlers can run in the middle of the import; SetTakingInput(false) must be
  // in force by then.
  progress.step = [this] {
    progress_->setValue(progress_->value() + 1);
    QApplication::processEvents();
  };
  const std::string file = S(file_->text());
  if (wps_->isChecked()) return run.FromWorkbook(file, progress);
  if (sheets_->currentIndex() < 0) {
    ShowMessageBox(Q(kImportNoSheetChosenText));
    return ImportResult::kFailed;
  }
  progress_->setValue(0);
  return run.FromSheet(SpreadsheetTransfer().GetConnectionPrefix() + file,
                       "Select * From [" + S(sheets_->currentText()) + "]", progress);
}

void ImportWizardWindow::OnSaveTemplateClicked() {
  if (!MayDo(Action::kImportData)) return;
  const std::string pairs = pairing_.TemplateText();
  if (pairs.empty()) {
    ShowMessageBox(Q(kTemplateNotSetText));
    return;
  }
  const auto name = ui::InputBox(Q(kTemplateNamePrompt), Q(kTemplateNameTitle), QString(), this);
  // Cancelling the prompt and confirming an empty name both end here without storing anything.
  if (!name || name->isEmpty()) return;
  if (const std::string error = SaveImportTemplate(gateway_, kind_table_, S(*name), pairs); !error.empty()) {
    ShowMessageBox(Q(error));
  }
}

void ImportWizardWindow::OnLoadTemplateClicked() {
  long long chosen = 0;
  auto* window = new ImportTemplateWindow(data_, gateway_, kind_table_, chosen);
  window->ShowModal(this);
  // ShowModal returns only once the window has closed, so the local variable outlives the
  // reference the window holds to it. Anything not above 0 means no template was chosen, and the
  // current pairing is left alone.
  if (chosen <= 0) return;
  pairing_.ApplyTemplate(ReadImportTemplate(data_, chosen));
  // A template can change any row, so the whole list is brought back in line with pairing_, with
  // tick signals ignored meanwhile.
  filling_ = true;
  for (int row = 0; row < static_cast<int>(pairing_.rows().size()); ++row) ShowPairingRow(row);
  filling_ = false;
}

ui::Window* MakeImportWizardWindow(const ModuleEntry&) {
  return new ImportWizardWindow(Session(), GetTableGateway());
}

}  // namespace vz
