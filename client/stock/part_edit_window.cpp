/*
 * Shows one part in a window and hands the operator's input to a PartEditController, which does
 * the saving. Opening runs from the ID parameter through the panel and category tree to the
 * controller, which fills the shared PartEditRecord(); the widgets are then filled from that
 * record. Saving runs the other way: widgets are gathered into a PartEditInput, and a non-empty
 * result is a refusal shown with the window left open. Window parameters carry the part's ID and
 * starting category in, and the saved ID out. Pictures bypass the record and go straight to the
 * host under the part's ID, so they need a part that is already stored.
 */
#include "client/stock/part_edit_window.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>

#include "client/data/data_client.h"
#include "client/documents/document_pictures.h"
#include "client/documents/document_service.h"
#include "client/documents/layout_text.h"
#include "client/documents/table_gateway.h"
#include "client/forms/date_typing.h"
#include "client/forms/field_captions.h"
#include "client/forms/field_panel.h"
#include "client/forms/key_steps.h"
#include "client/shell/data_service_widgets.h"
#include "client/shell/desk_session.h"
#include "client/shell/lookup_combos.h"
#include "client/shell/module_registry.h"
#include "client/shell/move_to_dialog_controller.h"
#include "client/shell/permission.h"
#include "client/shell/picture_dialog_window.h"
#include "client/shell/picture_thumbnails.h"
#include "client/shell/saved_record_param.h"
#include "client/stock/goods_list_controller.h"
#include "client/stock/goods_list_window.h"
#include "common/text.h"
#include "platform/ui/canvas.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/qt_strings.h"
#include "platform/ui/tree_view.h"

namespace vz {

namespace {

// Height kept free below the splitter. At a window height of 520 the splitter ends at 2 + 470 =
// 472 and the buttons start at 484.
constexpr int kButtonRow = 40;

// The fields saved from their hidden value.
bool KeepsHiddenValue(std::string_view key) {
  // The panel shows a name for these keys, such as 格力 for brand 61. Saving the shown text would
  // store the name where the ID belongs.
  return key == "PJFL" || key == "PPID" || key == "LBID";
}

}  // namespace

// Builds the widgets and their connections but loads no part; that waits for OnCreate, when Open
// reads the ID parameter.
PartEditWindow::PartEditWindow()
    : controller_(Session().data_service(), GetTableGateway()), panel_(std::make_unique<FieldPanel>()) {
  setWindowTitle(Q(kPartEditCaption));
  resize(760, 520);
  splitter_ = Add<QSplitter>(QStringLiteral("分隔条1"));
  splitter_->setChildrenCollapsible(false);
  left_tabs_ = Add<QTabWidget>(QStringLiteral("高级选择夹1"), QRect(), splitter_);
  auto* categories = new QWidget();
  left_tabs_->addTab(categories, QStringLiteral(" 配件分类 "));
  tree_label_ = Add<QLabel>(QStringLiteral("标签1"), QRect(), categories);
  tree_label_->setText(QStringLiteral("  分类设置"));
  tree_ = Add<ui::TreeView>(QStringLiteral("树型框1"), QRect(), categories);
  tree_->SetCheckBoxes(true);

  right_tabs_ = Add<QTabWidget>(QStringLiteral("高级选择夹2"), QRect(), splitter_);
  auto* basic = new QWidget();
  auto* picture_page = new QWidget();
  right_tabs_->addTab(basic, QStringLiteral("基本信息"));
  right_tabs_->addTab(picture_page, QStringLiteral("图片"));
  canvas_ = Add<ui::Canvas>(QStringLiteral("画板1"), QRect(), basic);
  edit_box_ = Add<QLineEdit>(QStringLiteral("编辑框1"), QRect(), canvas_);
  BindStoredColumns(*panel_, "pjsj");
  remark_label_ = Add<QLabel>(QStringLiteral("标签备注"), QRect(), basic);
  remark_label_->setText(QStringLiteral("备注："));
  remark_ = Add<QPlainTextEdit>(QStringLiteral("编辑框备注"), QRect(), basic);
  LimitToColumn(*remark_, "pjsj", "BZ", QStringLiteral("备注"));
  auto* picture_canvas = Add<ui::Canvas>(QStringLiteral("画板2"), QRect(), picture_page);
  pictures_ = Add<QListWidget>(QStringLiteral("超级列表框图"), QRect(), picture_canvas);
  splitter_->addWidget(left_tabs_);
  splitter_->addWidget(right_tabs_);
  splitter_->setStretchFactor(1, 1);
  // The tree side starts at 200 of the 760 pixels and the pages get 560. The stretch factor above
  // gives later growth to the pages.
  splitter_->setSizes({200, width() - 200});

  out_of_use_ = Add<QCheckBox>(QStringLiteral("选择框_停用"));
  out_of_use_->setText(QStringLiteral("停用"));
  save_new_ = Add<QPushButton>(QStringLiteral("配件保存新增按钮"));
  save_new_->setText(QStringLiteral("保存新增"));
  save_ = Add<QPushButton>(QStringLiteral("配件保存按钮"));
  save_->setText(QStringLiteral("保存"));
  cancel_ = Add<QPushButton>(QStringLiteral("取消按钮"));
  cancel_->setText(QStringLiteral("取消"));

  connect(save_, &QPushButton::clicked, this, &PartEditWindow::OnSave);
  connect(save_new_, &QPushButton::clicked, this, &PartEditWindow::OnSaveAndNew);
  connect(cancel_, &QPushButton::clicked, this, [this] { Close(); });
  // Page 1 holds the pictures. They are fetched when that page is first shown, and the tag "1"
  // stops later page changes from fetching again. An upload calls FillPictures directly, past the
  // tag.
  connect(right_tabs_, &QTabWidget::currentChanged, this, [this](int page) {
    if (page == 1 && ui::Tag(pictures_) != QStringLiteral("1")) {
      FillPictures();
      ui::SetTag(pictures_, QStringLiteral("1"));
    }
  });
  // A double-click also delivers a click first, so both handlers run for it. They don't collide
  // because the click handler acts on the add entry and the double-click handler on real pictures.
  connect(pictures_, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* item) { OnPictureClicked(pictures_->row(item)); });
  connect(pictures_, &QListWidget::itemDoubleClicked, this,
          [this](QListWidgetItem* item) { OnPictureDoubleClicked(pictures_->row(item)); });
  // The clamp matters while the page is still tiny: at a height of 20 the tree would get 20 - 25 =
  // -5.
  ui::OnEvent(categories, QEvent::Resize, [this, categories](QEvent*) {
    tree_label_->setGeometry(1, 1, categories->width() - 2, 22);
    tree_->setGeometry(1, 24, categories->width() - 2, std::max(0, categories->height() - 25));
    return false;
  });
  ui::OnEvent(basic, QEvent::Resize, [this](QEvent*) {
    LayOutBasicPage();
    return false;
  });
  ui::OnEvent(picture_page, QEvent::Resize, [picture_page, picture_canvas, this](QEvent*) {
    picture_canvas->setGeometry(0, 0, picture_page->width(), picture_page->height());
    pictures_->setGeometry(0, 0, picture_page->width(), picture_page->height());
    return false;
  });
  pictures_->setViewMode(QListView::IconMode);
  pictures_->setIconSize(QSize(64, 64));
  // Enter and Tab step through the panel's fields, then to the remark; Enter on a typed text of a list
  // field looks it up as in the documents.
  connect(edit_box_, &QLineEdit::returnPressed, this, [this] {
    (void)OpenFieldLookup(*panel_, S(edit_box_->text()), 13, edit_box_, "", Session().data_service());
  });
  new KeySteps(*this, {remark_}, {panel_.get()});
}

PartEditWindow::~PartEditWindow() = default;

void PartEditWindow::OnCreate() {
  Open();
}

// The save button is disabled just while a save runs, so its state doubles as the "busy" flag: the
// window can't be closed in the middle of a save. SavePartRecord enables it again before OnSave
// calls Close.
bool PartEditWindow::OnCanClose() {
  return save_->isEnabled();
}

void PartEditWindow::OnResize() {
  splitter_->setGeometry(2, 2, width() - 9, height() - kButtonRow - 10);
  const int y = height() - kButtonRow + 4;
  out_of_use_->setGeometry(12, y, 80, 26);
  cancel_->setGeometry(width() - 96, y, 84, 28);
  save_->setGeometry(width() - 186, y, 84, 28);
  save_new_->setGeometry(width() - 276, y, 84, 28);
}

// The canvas takes what the remark strip leaves. For a page 400 high the canvas gets 400 - 70 - 36
// = 294, and the remark starts at 298 with a height of 400 - 294 - 34 = 72.
void PartEditWindow::LayOutBasicPage() {
  QWidget* page = canvas_->parentWidget();
  const int remark_height = 70;
  canvas_->setGeometry(0, 0, std::max(0, page->width() - 6),
                       std::max(0, page->height() - remark_height - 36));
  remark_label_->setGeometry(6, canvas_->height() + 4, 44, 22);
  remark_->setGeometry(50, canvas_->height() + 4, std::max(0, canvas_->width() - 70),
                       std::max(0, page->height() - canvas_->height() - 34));
  // A resize can arrive before BuildPanelAndTree has given the panel its fields.
  if (panel_->GetFieldCount() > 0) panel_->Layout();
}

// ---- opening

void PartEditWindow::Open() {
  // "-1" comes from OnSaveAndNew and means the panel and tree already exist and are kept.
  // OpenRecord may rewrite part_id_, emptying it for a new part, so the parameter is written back
  // after it, and ShowRecord comes last because it reads the record OpenRecord filled.
  part_id_ = WindowParam(kPartEditIdParam);
  if (part_id_ != "-1") BuildPanelAndTree();
  edit_box_->clear();
  controller_.OpenRecord(part_id_);
  SetWindowParam(kPartEditIdParam, part_id_);
  ShowRecord();
}

void PartEditWindow::BuildPanelAndTree() {
  panel_->Attach(canvas_, edit_box_, Session().layouts().GetLayoutText(kPartsLayoutKey), "H", 1);
  // The remark has its own box below the canvas, so its field leaves the panel; otherwise two
  // inputs would stand for one column. Field indexes start at 1, and 0 means not found.
  if (const int remark = panel_->FindField("BZ"); remark > 0) panel_->RemoveField(remark);
  panel_->Layout(4, 10, 28, 2);
  panel_->AddEventHandler(kOpenValueListEvent, [this] { OpenPartFieldLookup(); });
  LoadCategoryTree(Session().data_service(), "pjlbsj", *tree_, {std::string(kPartsRootCaption)},
                   {kPartsRootValue}, {0, 1, 2}, "", 0);
  for (int i = 0; i < tree_->ItemCount(); ++i) tree_->SetExpanded(i, true);
}

void PartEditWindow::ShowRecord() {
  const Row& record = PartEditRecord();
  for (int i = 1; i <= panel_->GetFieldCount(); ++i) {
    const std::string key = panel_->GetFieldKey(i);
    const std::string value = record.Get(key);
    // Both halves are set for these fields: the stored value, which the save reads back, and the
    // name the operator sees.
    if (KeepsHiddenValue(key)) panel_->SetFieldData(i, value);
    panel_->SetFieldValue(i, controller_.ShownText(key, value));
  }
  remark_->setPlainText(Q(record.Get("BZ")));
  // An item is ticked when its code text occurs in the joined codes, so "00000302#00000301#" ticks
  // both 301 and 302.
  const std::string codes = InitialCategoryCodes(record, LeadingInteger(WindowParam(kNewPartCategoryParam)));
  for (int i = 0; i < tree_->ItemCount(); ++i) {
    const long long value = tree_->Value(i).toLongLong();
    if (codes.find(CategoryCodeText(value)) == std::string::npos) continue;
    // Ticks are added here and not removed, so those left in the tree stay after "保存新增". The
    // parameter ends up with the last match in tree order, which becomes the starting category of
    // the next new part.
    tree_->SetChecked(i, true);
    SetWindowParam(kNewPartCategoryParam, std::to_string(value));
  }
  out_of_use_->setChecked(record.Get("XS") == "真");
}

// Opened without typed text and with key 0, unlike Enter in the edit box, which passes the text
// and 13.
void PartEditWindow::OpenPartFieldLookup() {
  (void)OpenFieldLookup(*panel_, "", 0, edit_box_, "", Session().data_service());
}

// ---- saving

std::string PartEditWindow::SavePartRecord() {
  // No message is shown from here: every refusal is returned as text for the caller to show, and
  // an empty result means the part is stored.
  if (!MayDo(Action::kEditParts, {}, false)) return std::string(kNoPermissionText);
  // Text still being typed must reach the panel before the date check and the loop below read it.
  panel_->CommitEdit();
  if (std::string refused = UnreadableDateMessage({panel_.get()}); !refused.empty()) return refused;
  PartEditInput input;
  for (int i = 1; i <= panel_->GetFieldCount(); ++i) {
    const std::string key = panel_->GetFieldKey(i);
    input.fields.push_back({key, panel_->GetFieldCaption(i),
                            KeepsHiddenValue(key) ? panel_->GetFieldData(i) : panel_->GetFieldValue(i)});
  }
  for (int i = 0; i < tree_->ItemCount(); ++i) {
    if (tree_->IsChecked(i)) input.ticked_in_tree_order.push_back(tree_->Value(i).toLongLong());
  }
  input.out_of_use = out_of_use_->isChecked();
  input.remark = remark_->toPlainText().toStdString();
  // From here until the buttons are enabled again OnCanClose refuses, which matters because
  // SetButtonsDisabled processes events.
  SetButtonsDisabled(true);
  std::string result = controller_.Save(part_id_, input);
  SetButtonsDisabled(false);
  if (result.empty()) {
    // part_id_ is still empty after a new part is saved, as the controller can't change it through
    // a string_view. The new ID is therefore taken from the record.
    UpdateGoodsListRow(part_id_, PartEditRecord());
    SetWindowParam(kSavedRecordIdParam, std::to_string(PartEditRecord().GetID()));
  }
  return result;
}

void PartEditWindow::SetButtonsDisabled(bool disabled) {
  for (QPushButton* button : {save_new_, save_, cancel_}) button->setEnabled(!disabled);
  // Lets the changed buttons be painted before the save holds up the event loop.
  QCoreApplication::processEvents();
}

void PartEditWindow::OnSave() {
  const std::string result = SavePartRecord();
  if (!result.empty()) {
    ui::MessageBox(Q(result), ui::kButtonsOk, QString(), this);
    return;
  }
  Close();
}

// After a save the same window goes on with the next new part: "-1" makes Open keep the panel and
// tree, and OpenRecord supplies the next code and carries the kind over.
void PartEditWindow::OnSaveAndNew() {
  const std::string result = SavePartRecord();
  if (!result.empty()) {
    ui::MessageBox(Q(result), ui::kButtonsOk, QString(), this);
    return;
  }
  SetWindowParam(kPartEditIdParam, "-1");
  Open();
}

// ---- pictures

void PartEditWindow::FillPictures() {
  DocumentPictures pictures(Session().data_client(), GetTableGateway(), Session().program_folder(),
                            [](const std::string& text) { ui::MessageBox(Q(text)); });
  // For a part without an ID the list holds just the add entry.
  ShowPictureThumbnails(*pictures_, pictures.ListPictures(part_id_, std::to_string(kPartPictureKind)));
}

void PartEditWindow::OnPictureClicked(int row) {
  // A picture is filed under the part's ID, so a part not yet stored is turned away before a file
  // is chosen. The message appears for a click on any row.
  if (LeadingNumber(part_id_) <= kNumberTolerance) {
    ui::MessageBox(Q(kSaveFirstText));
    return;
  }
  QListWidgetItem* item = pictures_->item(row);
  if (!item || item->data(Qt::UserRole).toLongLong() != kAddPictureValue) return;
  if (!MayDo(Action::kEditParts)) return;
  const std::optional<QString> file = ui::OpenFileDialog(
      QStringLiteral("打开"), QStringLiteral("(*.jpg)|*.jpg|(*.gif)|*.gif"), QString(), this);
  if (!file) return;
  DocumentService documents(Session().data_client());
  // A file without picture data is told as plainly as a refusal by the host.
  std::string refused = documents.UploadPicture(S(*file), kPartPictureKind, part_id_);
  // The upload can return no text although the data client recorded an error, so both are looked
  // at before the list is refilled.
  if (refused.empty()) refused = Session().data_client().GetLastError();
  if (!refused.empty()) {
    ui::MessageBox(Q(refused));
    return;
  }
  FillPictures();
}

void PartEditWindow::OnPictureDoubleClicked(int row) {
  QListWidgetItem* item = pictures_->item(row);
  if (!item) return;
  const long long value = item->data(Qt::UserRole).toLongLong();
  // The add entry has no picture behind it to open.
  if (value == kAddPictureValue) return;
  OpenPictureWindow(PictureRequest{part_id_, kPartPictureKind, value}, this, false);
}

}  // namespace vz
