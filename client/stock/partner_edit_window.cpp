/*
 * Builds the partner editor's widgets and carries one record from the controller to the screen and
 * back. OnCreate reads the window parameters, Initialise loads the record into the panel, tree and
 * boxes, and Save gathers them into a copy that the controller checks and stores. Until a save
 * succeeds, record_ stays the record as it was loaded, because the controller compares against it
 * to find the changed columns. The result goes back to the opener through window parameters and to
 * the open lists directly.
 */
#include "client/stock/partner_edit_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

#include "client/documents/layout_text.h"
#include "client/documents/table_gateway.h"
#include "client/documents/typed_numbers.h"
#include "client/forms/date_typing.h"
#include "client/forms/field_captions.h"
#include "client/forms/key_steps.h"
#include "client/shell/data_service_widgets.h"
#include "client/shell/desk_session.h"
#include "client/shell/lookup_combos.h"
#include "client/shell/module_registry.h"
#include "client/shell/move_to_dialog_controller.h"
#include "client/shell/partner_edit_params.h"
#include "client/shell/permission.h"
#include "client/shell/saved_record_param.h"
#include "client/stock/manufacturer_list_window.h"
#include "client/stock/partner_category_tree.h"
#include "client/stock/partner_list_window.h"
#include "common/text.h"
#include "platform/ui/canvas.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/qt_strings.h"
#include "platform/ui/tree_view.h"

namespace vz {

namespace {

constexpr int kCategoryWidth = 200;
constexpr int kSplitterWidth = 4;
constexpr int kButtonHeight = 30;
constexpr int kMemoHeight = 64;

}  // namespace

// Only creates and connects the widgets. The outer positions come from OnResize, and the field
// panel is attached to the canvas in Initialise, once the parameters are known.
PartnerEditWindow::PartnerEditWindow() {
  setWindowTitle(Q(kPartnerEditCaption));
  resize(820, 580);

  category_tab_ = Add<QTabWidget>(QStringLiteral("选择夹1"));
  auto* category_page = new QWidget(category_tab_);
  category_tab_->addTab(category_page, QStringLiteral("单位分类  "));
  category_label_ = Add<QLabel>(QStringLiteral("标签_分类设置"), QRect(0, 0, 180, 22), category_page);
  category_label_->setText(QStringLiteral("  分类设置"));
  tree_ = Add<ui::TreeView>(QStringLiteral("树型框1"), QRect(), category_page);
  tree_->SetCheckBoxes(true);
  auto* category_layout = new QVBoxLayout(category_page);
  category_layout->setContentsMargins(0, 0, 0, 0);
  category_layout->addWidget(category_label_);
  category_layout->addWidget(tree_, 1);
  splitter_ = Add<QFrame>(QStringLiteral("分隔条1"));
  splitter_->setFrameShape(QFrame::VLine);

  general_tab_ = Add<QTabWidget>(QStringLiteral("选择夹2"));
  auto* general_page = new QWidget(general_tab_);
  general_tab_->addTab(general_page, QStringLiteral("常规"));
  panel_frame_ = Add<QFrame>(QStringLiteral("画板2"), QRect(), general_page);
  panel_frame_->setFrameShape(QFrame::StyledPanel);
  canvas_ = Add<ui::Canvas>(QStringLiteral("画板1"), QRect(0, 0, 400, 300), panel_frame_);
  edit_box_ = Add<QLineEdit>(QStringLiteral("编辑框1"), QRect(), canvas_);
  // A child of the frame and not of the canvas, so it keeps its place while the canvas slides
  // beneath the frame's edge.
  scroll_bar_ = Add<QScrollBar>(QStringLiteral("多功能条1"), QRect(), panel_frame_);
  scroll_bar_->setOrientation(Qt::Vertical);
  memo_ = Add<QPlainTextEdit>(QStringLiteral("备注编辑框"), QRect(), general_page);
  LimitToColumn(*memo_, "khsj", "BZ", QStringLiteral("备注"));
  memo_->setPlaceholderText(QStringLiteral("备注"));
  flag_box_ = Add<QCheckBox>(QStringLiteral("选择框厂家"), QRect(), general_page);
  flag_box_->setText(QStringLiteral("厂家标志"));
  logistics_box_ = Add<QCheckBox>(QStringLiteral("选择框物流"), QRect(), general_page);
  logistics_box_->setText(QStringLiteral("物流标志"));
  out_of_use_box_ = Add<QCheckBox>(QStringLiteral("选择框_停用"), QRect(), general_page);
  out_of_use_box_->setText(QStringLiteral("停用"));
  auto* general_layout = new QVBoxLayout(general_page);
  general_layout->setContentsMargins(4, 4, 4, 4);
  general_layout->addWidget(panel_frame_, 1);
  memo_->setFixedHeight(kMemoHeight);
  general_layout->addWidget(memo_);
  auto* flags = new QHBoxLayout();
  for (QCheckBox* box : {flag_box_, logistics_box_, out_of_use_box_}) flags->addWidget(box);
  flags->addStretch(1);
  general_layout->addLayout(flags);
  // The frame is watched for resizing, the three controls below for the mouse wheel; eventFilter
  // handles both.
  panel_frame_->installEventFilter(this);
  for (QWidget* control : std::initializer_list<QWidget*>{canvas_, edit_box_, scroll_bar_})
    control->installEventFilter(this);

  save_and_new_ = Add<QPushButton>(QStringLiteral("单位保存新增按钮"));
  save_and_new_->setText(QStringLiteral("保存新增"));
  save_ = Add<QPushButton>(QStringLiteral("单位保存按钮"));
  save_->setText(QStringLiteral("保存"));
  cancel_ = Add<QPushButton>(QStringLiteral("取消按钮"));
  cancel_->setText(QStringLiteral("取消"));

  connect(save_, &QPushButton::clicked, this, &PartnerEditWindow::OnSave);
  connect(save_and_new_, &QPushButton::clicked, this, &PartnerEditWindow::OnSaveAndNew);
  connect(cancel_, &QPushButton::clicked, this, &PartnerEditWindow::OnCancel);
  connect(edit_box_, &QLineEdit::returnPressed, this, [this] { panel_.MoveToNextField(); });
  // Enter and Tab step through the panel's fields, then to the remark.
  new KeySteps(*this, {memo_}, {&panel_});
  // Scrolling shifts the whole canvas: position 30 puts its top at -30, which hides the first 30
  // pixels of fields.
  connect(scroll_bar_, &QScrollBar::valueChanged, this,
          [this](int position) { canvas_->move(0, -position); });
}

PartnerEditWindow::~PartnerEditWindow() = default;

// The mode must be read before Initialise and OnResize, since both depend on it: one for the flag
// to show, the other for leaving out the category side.
void PartnerEditWindow::OnCreate() {
  controller_ = std::make_unique<PartnerEditController>(Session().data_service(), GetTableGateway(),
                                                        Session().store_id);
  partner_id_ = WindowParam(kPartnerEditIdParam);
  manufacturer_mode_ = WindowParam(kPartnerEditManufacturerParam) == "1";
  const long long category = LeadingInteger(WindowParam(kPartnerEditCategoryParam));
  default_category_ = category == 0 ? kAllCategoriesValue : category;
  if (manufacturer_mode_) flag_box_->setText(QStringLiteral("客户标志"));
  Initialise();
  OnResize();
}

// Puts mode and category back to neutral for the next opening. The saved flag, row and record ID
// are left alone, as the opener reads them after the window has closed.
void PartnerEditWindow::OnDestroy() {
  SetWindowParam(kPartnerEditManufacturerParam, "0");
  SetWindowParam(kPartnerEditCategoryParam, "");
}

// Runs at opening and again after each 保存新增. The saved flag is cleared first, so closing without a
// save reports none.
void PartnerEditWindow::Initialise() {
  SetWindowParam(kPartnerEditSavedParam, "");
  // The setup is done once per window. Skipping it on later runs also keeps the tree as it is,
  // with its ticks.
  if (partner_id_ != "-1" && !panel_ready_) {
    const LayoutText layout = Session().layouts().GetLayoutText(kPartnerLayoutKey);
    panel_.Attach(canvas_, edit_box_, layout, "H", 1);
    BindStoredColumns(panel_, "khsj");
    panel_.Layout(4, 10, 28, 1);
    panel_.AddEventHandler(kOpenValueListEvent, [this] { OpenLookup(); });
    LoadCategoryTree(Session().data_service(), kPartnerCategoryTable, *tree_,
                     {std::string(kAllCategoriesCaption), std::string(kRepairCategoriesCaption)},
                     {kAllCategoriesValue, kRepairCategoriesValue}, {}, "", 0);
    for (int i = 0; i < tree_->ItemCount(); ++i) tree_->SetExpanded(i, true);
    panel_ready_ = true;
  }
  edit_box_->clear();
  // An ID of "-2" starts from the row the opener passed as text; otherwise the start is empty, and
  // OpeningRecord ignores it for a stored partner.
  const Row start = partner_id_ == "-2" ? PartnerRowFromText(WindowParam(kPartnerEditRowParam)) : Row();
  record_ = controller_->OpeningRecord(partner_id_, start);
  // Must follow the lines above, which still need the "-2". From here an empty ID means a new
  // partner, both to the controller's Save and to the lists.
  if (LeadingInteger(partner_id_) <= 0) partner_id_.clear();

  for (int i = 1; i <= panel_.GetFieldCount(); ++i)
    panel_.SetFieldValue(i, record_.Get(panel_.GetFieldKey(i)));
  memo_->setPlainText(Q(record_.Get("BZ")));

  // Categories are only ticked here: after 保存新增 the previous partner's stay ticked.
  const std::string list = OpeningCategoryList(record_, default_category_);
  // Matches padded codes as text: the list "00000012#000000-6#" ticks the items 12 and -6.
  for (int i = 0; i < tree_->ItemCount(); ++i) {
    const long long value = tree_->Value(i).toLongLong();
    if (list.find(CategoryCodeText(value)) == std::string::npos) continue;
    tree_->SetChecked(i, true);
    // The last match in tree order becomes the default. If it is above 0, a blank partner after
    // 保存新增 gets it ticked, in addition to the ticks still standing.
    default_category_ = value;
  }

  // The box shows the flag of the other mode, because ApplyPartnerChoices sets the mode's own flag
  // whatever the box says.
  flag_box_->setChecked(record_.Get(manufacturer_mode_ ? "KFBZ" : "CJBZ") == "真");
  logistics_box_->setChecked(record_.Get("WLBZ") == "真");
  out_of_use_box_->setChecked(record_.Get("XS") == "真");
}

// Runs from the cheap checks to the write: permission, dates, amounts, categories, then the
// controller. Each refusal returns before record_ is replaced, so the operator can correct the
// fields and save again.
std::string PartnerEditWindow::Save() {
  // Every door to this editor (the lists, the picker, the order editor's 客户编辑) ends here.
  if (!MayDo(manufacturer_mode_ ? Action::kEditManufacturers : Action::kEditPartners, {}, false))
    return std::string(kNoPermissionText);
  // The checks and reads below take their values from the panel, so an edit still open has to be
  // committed first.
  panel_.CommitEdit();
  if (std::string refused = UnreadableDateMessage({&panel_}); !refused.empty()) return refused;
  // Collected in tree order, which ApplyPartnerChoices reverses: 3 and 5 ticked are stored as
  // "00000005#00000003#".
  std::vector<PartnerCategoryItem> items;
  for (int i = 0; i < tree_->ItemCount(); ++i)
    items.push_back({tree_->Value(i).toLongLong(), tree_->Text(i).toStdString(), tree_->IsChecked(i)});
  PartnerEditChoices choices;
  choices.manufacturer_mode = manufacturer_mode_;
  choices.flag_box = flag_box_->isChecked();
  choices.logistics = logistics_box_->isChecked();
  choices.out_of_use = out_of_use_box_->isChecked();
  choices.memo = memo_->toPlainText().toStdString();
  // OnResize gives the tab a width of 198, or 0 in manufacturer mode, so a category is demanded
  // only where the tree can be seen.
  choices.category_tab_shown = category_tab_->width() > 10;
  Row record = record_;
  for (int i = 1; i <= panel_.GetFieldCount(); ++i) {
    // The check and the conversion below must name the same amount columns, or a value could be
    // written that was not checked. Text that is no number is refused with the field's caption.
    if (std::string refusal = ChangedAmountRefusal(panel_.GetFieldKey(i), panel_.GetFieldCaption(i),
                                                   panel_.GetFieldValue(i), record_, {"YSJE", "CSJE", "SC"});
        !refusal.empty())
      return refusal;
    record.Set(panel_.GetFieldKey(i), ChangedAmountText(panel_.GetFieldKey(i), panel_.GetFieldValue(i),
                                                        record_, {"YSJE", "CSJE", "SC"}));
  }
  // Comes after the panel's fields, so the boxes, memo and ticks win over a panel field of the
  // same column.
  if (std::string refusal = ApplyPartnerChoices(record, items, choices); !refusal.empty()) return refusal;
  // The controller changes the copy: an update leaves the stored partner in it, an insert its new
  // ID. The untouched record_ serves as the record shown.
  if (std::string result = controller_->Save(record, partner_id_, record_); !result.empty()) return result;
  record_ = record;
  // partner_id_ is still empty for a new partner, which lets the lists tell it from an edited one.
  // A list that is not open has no instance and is passed over.
  if (PartnerListWindow* list = PartnerListWindow::Instance()) list->UpdateRowAfterSave(partner_id_, record_);
  if (ManufacturerListWindow* list = ManufacturerListWindow::Instance())
    list->UpdateRowAfterSave(partner_id_, record_);
  SetWindowParam(kPartnerEditSavedParam, "1");
  SetWindowParam(kPartnerEditRowParam, PartnerRowText(record_));
  // Falls back to the ID being edited in case the record read back carries none.
  SetWindowParam(kSavedRecordIdParam,
                 std::to_string(record_.GetID() > 0 ? record_.GetID() : LeadingInteger(partner_id_)));
  return {};
}

// Pending events are processed at once so that the buttons change on screen before a save occupies
// the thread.
void PartnerEditWindow::SetButtonsDisabled(bool disabled) {
  for (QPushButton* button : {save_and_new_, save_, cancel_}) button->setEnabled(!disabled);
  QApplication::processEvents();
}

void PartnerEditWindow::OpenLookup() {
  (void)OpenFieldLookup(panel_, "", 0, edit_box_, "", Session().data_service());
}

// The buttons come back before the message is shown, so a refusal leaves the window usable.
bool PartnerEditWindow::SaveShowingRefusal() {
  SetButtonsDisabled(true);
  const std::string result = Save();
  SetButtonsDisabled(false);
  if (result.empty()) return true;
  ui::MessageBox(Q(result), ui::kButtonsOk, {}, this);
  return false;
}

void PartnerEditWindow::OnSave() {
  if (SaveShowingRefusal()) Close();
}

void PartnerEditWindow::OnSaveAndNew() {
  if (!SaveShowingRefusal()) return;
  // The saved flag and record stay for the opener; the window goes on with a blank partner.
  const std::string saved_row = WindowParam(kPartnerEditRowParam);
  // With "-1" and the panel ready, Initialise skips the setup and loads an empty record with the
  // next code.
  partner_id_ = "-1";
  Initialise();
  // Initialise has just cleared this flag. Without setting it again, closing the blank editor
  // would tell the opener that nothing was saved.
  SetWindowParam(kPartnerEditSavedParam, "1");
  SetWindowParam(kPartnerEditRowParam, saved_row);
}

void PartnerEditWindow::OnCancel() {
  Close();
}

// At 820 by 580 the category tab is 198 wide, the splitter stands at 200 and the general tab runs
// from 206 with a width of 608. In manufacturer mode the left part shrinks to 0 and the general
// tab starts at 6.
void PartnerEditWindow::OnResize() {
  const int w = width();
  const int h = height();
  const int left = manufacturer_mode_ ? 0 : kCategoryWidth;
  category_tab_->setGeometry(4, 4, manufacturer_mode_ ? 0 : left - 2, h - kButtonHeight - 16);
  category_tab_->setVisible(!manufacturer_mode_);
  splitter_->setGeometry(left, 4, kSplitterWidth, h - kButtonHeight - 16);
  const int right = left + kSplitterWidth + 2;
  // The lower bound of 200 keeps the width from turning negative in a very narrow window.
  general_tab_->setGeometry(right, 4, std::max(200, w - right - 6), h - kButtonHeight - 16);
  const int buttons_top = h - kButtonHeight - 8;
  cancel_->setGeometry(w - 90, buttons_top, 80, kButtonHeight);
  save_->setGeometry(w - 180, buttons_top, 80, kButtonHeight);
  save_and_new_->setGeometry(w - 280, buttons_top, 90, kButtonHeight);
}

bool PartnerEditWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == panel_frame_ && event->type() == QEvent::Resize) PlacePanelCanvas();
  if (event->type() == QEvent::Wheel &&
      (watched == canvas_ || watched == edit_box_ || watched == scroll_bar_)) {
    // Ten pixels a notch; turning the wheel up shows the fields above.
    const int notches = static_cast<QWheelEvent*>(event)->angleDelta().y() / 120;
    // From 50, one notch up gives 40. The clamp holds the position within the range, and a delta
    // below 120 divides to 0 and moves nothing.
    scroll_bar_->setValue(std::clamp(scroll_bar_->value() - 10 * notches, 0, scroll_bar_->maximum()));
    // Ends the event here, so the scroll bar does not also apply its own wheel step.
    return true;
  }
  return ui::Window::eventFilter(watched, event);
}

// The order matters: the canvas gets its width, the panel is laid out in it, and only then is the
// height compared with the frame.
void PartnerEditWindow::PlacePanelCanvas() {
  const int bar_width = 16;
  const int inner_width = panel_frame_->width() - 2;
  canvas_->resize(std::max(100, inner_width - bar_width), canvas_->height());
  // The frame can be resized before Initialise has attached the panel, when there is nothing to
  // lay out.
  if (panel_ready_) panel_.Layout();
  const int overflow = canvas_->height() - panel_frame_->height();
  scroll_bar_->setGeometry(inner_width - bar_width, 1, bar_width, panel_frame_->height() - 2);
  scroll_bar_->setVisible(overflow > 0);
  // Narrowing the range can pull the position back. At 120 with a new maximum of 40 the bar drops
  // to 40, and the move below puts the canvas at -40 to match.
  scroll_bar_->setRange(0, std::max(0, overflow));
  canvas_->move(0, -scroll_bar_->value());
}

}  // namespace vz
