/*
 * Runs the technician assessment: statistics per technician, narrowed by entry state, ticked
 * brands and a name. The constructor creates and wires the controls, OnCreate fills them from the
 * table gateway, and BuildStatement later gathers their values into a filter that becomes the SQL
 * text. The technician picker is an edit box laid over a combo; picker_open_ follows the combo's
 * popup through the PickerCombo signals and decides what a key does. Page state and sort direction
 * live outside the window and are shared by its instances.
 */
#include "client/staff/technician_assessment_window.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

#include "client/documents/table_gateway.h"
#include "client/shell/balloon_tips.h"
#include "client/shell/date_texts.h"
#include "client/shell/desk_session.h"
#include "client/shell/grid_utilities.h"
#include "client/shell/message_window.h"
#include "client/shell/module_registry.h"
#include "client/stock/catalog_combos.h"
#include "common/text.h"
#include "platform/ui/controls.h"
#include "platform/ui/grid.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/qt_strings.h"

namespace vz {

namespace {

// A function-local static: built on the first call and kept until the program ends, so the
// reference handed to the base class outlives the window, and a window opened later gets the same
// object.
PageState& TechnicianPages() {
  static PageState pages;
  return pages;
}

int& TechnicianSortDirection() {
  static int direction = 0;
  return direction;
}

ui::Window* MakeTechnicianAssessment(const ModuleEntry&) {
  return new TechnicianAssessmentWindow();
}

// Keys that leave the technician list as it is.
bool KeepsListState(int key) {
  // Enter has to be listed: OnTechnicianKey closes the list for other keys before it tests
  // picker_open_, so without it Enter would close the list and open it again instead of taking the
  // chosen row.
  return key == Qt::Key_Tab || key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_CapsLock ||
         key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left || key == Qt::Key_Right;
}

}  // namespace

// The signal goes out before the base call, so the slot that refills the items has finished by the
// time the popup is laid out and shown.
void PickerCombo::showPopup() {
  emit AboutToShowList();
  QComboBox::showPopup();
}

// Tells of the closing only after the base class has hidden the list. Closings through this
// virtual, by a choice or by code, therefore reset picker_open_.
void PickerCombo::hidePopup() {
  QComboBox::hidePopup();
  emit ListClosed();
}

TechnicianAssessmentWindow::TechnicianAssessmentWindow()
    : AssessmentWindow({.title = QStringLiteral("维修员考核"),
                        .statistics_button = QStringLiteral("超级按钮统计_维修员考核"),
                        .export_button = QStringLiteral("超级按钮导出_维修员考核"),
                        .print_button = QStringLiteral("超级按钮打印_维修员考核"),
                        .first_edit = QStringLiteral("编辑框3"),
                        .second_edit = QStringLiteral("编辑框4"),
                        .first_label = QStringLiteral("超时时间(小时)"),
                        .second_label = QStringLiteral("超期时间(小时)"),
                        .date_caption = QStringLiteral("派工日期"),
                        .strip_height = 96,
                        .pair = ThresholdPair::kTechnician},
                       TechnicianPages(), TechnicianSortDirection()) {
  BuildPickerAndFilters();
  // The chooser only names the field: the statistics always run on the dispatch date.
  connect(date_button_, &QPushButton::clicked, this, [this] { ShowDateFieldChooser(*balloon_, date_button_, true); });
  connect(balloon_, &ui::BalloonTip::LinkClicked, this, [this](const QString& link) {
    balloon_->Hide();
    date_label_->setText(Q(GetDateFieldCaption(link.toStdString())));
  });
}

void TechnicianAssessmentWindow::BuildPickerAndFilters() {
  constexpr int kRow = 36;
  Add<QLabel>(QStringLiteral("标签_录单状态"), QRect(8, kRow, 60, 24), page_)->setText(QStringLiteral("录单状态"));
  states_ = Add<QComboBox>(QStringLiteral("录单状态组合框1"), QRect(70, kRow, 150, 24), page_);
  brand_button_ = Add<ui::Button>(QStringLiteral("超级按钮_品牌选择"), QRect(228, kRow, 100, 24), page_);
  brand_button_->setText(QStringLiteral("   品牌选择"));
  Add<QLabel>(QStringLiteral("标签_维修员"), QRect(340, kRow, 50, 24), page_)->setText(QStringLiteral("维修员"));
  technicians_ = Add<PickerCombo>(QStringLiteral("维修员组合框"), QRect(392, kRow, 170, 24), page_);
  technician_edit_ = Add<QLineEdit>(QStringLiteral("维修员编辑框"), QRect(), page_);

  // The frame is placed in the window, not in page_: at 240 high it would be clipped by the 96
  // high strip.
  brand_frame_ = Add<QFrame>(QStringLiteral("外形框品牌"), QRect(0, 0, 180, 240));
  brand_frame_->setFrameShape(QFrame::Box);
  brand_frame_->setAutoFillBackground(true);
  brands_ = Add<QListWidget>(QStringLiteral("选择列表框1"), QRect(4, 4, 172, 196), brand_frame_);
  auto* confirm = Add<ui::Button>(QStringLiteral("按钮确定_品牌"), QRect(50, 206, 80, 26), brand_frame_);
  confirm->setText(QStringLiteral("确定"));
  brand_frame_->hide();

  connect(brand_button_, &QPushButton::clicked, this, [this] { OnBrandButtonClicked(); });
  // Confirming just hides the frame. The ticks stay in the list items and are read when the
  // statement is built.
  connect(confirm, &QPushButton::clicked, brand_frame_, &QWidget::hide);
  connect(technicians_, &PickerCombo::AboutToShowList, this, [this] {
    picker_open_ = true;
    RefillTechnicians();
  });
  connect(technicians_, &PickerCombo::ListClosed, this, [this] { picker_open_ = false; });
  // Qt emits activated for a user's choice only, so the setCurrentIndex calls in OnTechnicianKey
  // move the row without taking the technician.
  connect(technicians_, qOverload<int>(&QComboBox::activated), this, [this] { TakeTechnician(); });
  ui::OnEvent(technician_edit_, QEvent::KeyPress,
              [this](QEvent* event) { return OnTechnicianKey(static_cast<QKeyEvent*>(event)->key()); });
  // The dropped-down list holds the keyboard on a display; the keys belong to the edit box, as with the
  // list closed (a letter closes the list and is typed). The list would take Enter before its key press.
  ui::OnEvent(technicians_->view(), QEvent::ShortcutOverride, [this](QEvent* event) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (!picker_open_ || (key != Qt::Key_Return && key != Qt::Key_Enter)) return false;
    event->accept();
    return true;
  });
  // While the list is open its key presses are sent on to the edit box, whose own handler then
  // runs OnTechnicianKey, so both states of the list share one set of key rules.
  ui::OnEvent(technicians_->view(), QEvent::KeyPress, [this](QEvent* event) {
    if (!picker_open_) return false;
    QCoreApplication::sendEvent(technician_edit_, event);
    return true;
  });
}

void TechnicianAssessmentWindow::OnCreate() {
  AssessmentWindow::OnCreate();
  // The edit box lies over the combo and leaves its drop button free.
  const QRect combo = technicians_->geometry();
  // A combo at 392, 36 sized 170 by 24 gives an edit box at 393, 37 sized 150 by 22, with 20
  // pixels left for the drop button. The box was created with an empty rectangle, so this is where
  // it gets its place.
  technician_edit_->setGeometry(combo.x() + 1, combo.y() + 1, combo.width() - 20, combo.height() - 2);
  technician_edit_->raise();
  TableGateway& gateway = GetTableGateway();
  ShowComboItems(*states_, gateway.FillDictionaryEntryCombo(" where LBBM ='2010'", -1));
  states_->setCurrentIndex(-1);
  brands_->clear();
  const RowSet brands = gateway.ListBrands("");
  // On an error the message is shown and the brand list stays empty, as it was cleared above; the
  // rest of the window remains usable without a brand filter.
  if (const std::string error = Session().data_service().GetLastError(); !error.empty()) {
    ShowMessageBox(Q(error));
    return;
  }
  // The row set counts from 1, unlike the list widget, which TickedBrands walks from 0.
  for (int i = 1; i <= brands.GetCount(); ++i) {
    auto* item = new QListWidgetItem(Q(brands.GetItem(i).Get("MC")), brands_);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    // Qt draws no check box until an item has a check state, so it is set even though unticked is
    // the start.
    item->setCheckState(Qt::Unchecked);
    item->setData(Qt::UserRole, QVariant::fromValue<qlonglong>(brands.GetItem(i).GetID()));
  }
}

void TechnicianAssessmentWindow::OnBrandButtonClicked() {
  // The button's position is relative to page_, the frame's to the window, so the strip's offset
  // is added. With the strip at 0, 50 and the button at 228, 36 and 24 high, the frame lands at
  // 228, 111, one pixel below the button.
  const QPoint strip = page_->mapTo(this, QPoint(0, 0));
  brand_frame_->move(strip.x() + brand_button_->x(), strip.y() + brand_button_->y() + brand_button_->height() + 1);
  brand_frame_->show();
  brand_frame_->raise();
}

// Runs each time the list is about to drop down, so the choices follow the text typed so far. An
// empty box gives the pattern '%%', which matches any name that isn't null.
void TechnicianAssessmentWindow::RefillTechnicians() {
  const std::string typed = technician_edit_->text().toStdString();
  ShowComboItems(*technicians_,
                 GetTableGateway().FillEmployeeCombo(" where MC like '%" + EscapeSqlLike(typed) + "%' and QXZID ='真'", -1));
}

void TechnicianAssessmentWindow::TakeTechnician() {
  // With no current row, as in an empty list, the text, the tag and the popup are left as they
  // are.
  if (technicians_->currentIndex() < 0) return;
  technician_edit_->setText(technicians_->currentText());
  ui::SetTag(technician_edit_, QString::number(technicians_->currentData().toLongLong()));
  technicians_->hidePopup();
}

// Returns true when the key is used up here and false when the edit box should handle it, as with
// a letter, which first closes an open list.
bool TechnicianAssessmentWindow::OnTechnicianKey(int key) {
  if (!KeepsListState(key) && picker_open_) technicians_->hidePopup();
  const int current = technicians_->currentIndex();
  int moved = -1;
  if (key == Qt::Key_Up && current > 0) moved = current - 1;
  // With three rows, Down goes from -1 to 0 and from 1 to 2, but at 2 the test 3 < 3 fails, moved
  // stays -1 and the key isn't used up. An empty list fails in the same way.
  if (key == Qt::Key_Down && current + 1 < technicians_->count()) moved = current + 1;
  if (moved >= 0) {
    technicians_->setCurrentIndex(moved);
    // The dropped-down list shows the chosen row.
    technicians_->view()->setCurrentIndex(technicians_->model()->index(moved, technicians_->modelColumn()));
    return true;
  }
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    if (picker_open_) {
      TakeTechnician();
    } else {
      // Opening refills the list through AboutToShowList; the focus is then put back on the edit
      // box so that typing can go on.
      technicians_->showPopup();
      technician_edit_->setFocus();
    }
    return true;
  }
  return false;
}

std::vector<std::string> TechnicianAssessmentWindow::TickedBrands() const {
  std::vector<std::string> ticked;
  for (int i = 0; i < brands_->count(); ++i) {
    if (brands_->item(i)->checkState() == Qt::Checked) ticked.push_back(brands_->item(i)->text().toStdString());
  }
  return ticked;
}

// Besides building the SQL, this writes to the grid. The name is taken from the box's text, so a
// typed part of a name works without a pick from the list.
std::string TechnicianAssessmentWindow::BuildStatement(long long first_limit, long long second_limit) {
  TechnicianAssessmentFilter filter;
  filter.scope = Scope();
  filter.first_hours = first_limit;
  filter.second_hours = second_limit;
  filter.name = technician_edit_->text().toStdString();
  // Index -1, the start value, and index 0 both leave the state out of the filter.
  if (states_->currentIndex() > 0) filter.state = states_->currentText().toStdString();
  filter.brands = TickedBrands();
  // Columns 3 and 6 are the ones SetUpColumns titles 录单状态 and 品牌; moving a column there means
  // changing these numbers too.
  grid_->SetText(0, 3, Q(TechnicianStateCaption(filter)));
  grid_->SetText(0, 6, Q(TechnicianBrandCaption(filter)));
  return TechnicianAssessmentSql(filter);
}

std::vector<std::string> TechnicianAssessmentWindow::Cells(const Row& row) const {
  return TechnicianAssessmentCells(row);
}

void TechnicianAssessmentWindow::SetUpColumns(const std::string& first_limit, const std::string& second_limit) {
  // Widths and captions pair up by position, eight of each. The ID column has width 0, so it takes
  // no room. A first limit of "24" gives the caption 超期率(24).
  SetUpGrid(*grid_, 22, 1, {50, 120, 100, 100, 100, 100, 100, 0},
            {QString(), QStringLiteral("维修员姓名"), QStringLiteral("有效工单"), QStringLiteral("录单状态"),
             Q("超期率(" + first_limit + ")"), Q("超期率(" + second_limit + ")"), QStringLiteral("品牌"),
             QStringLiteral("ID")});
}

void RegisterTechnicianAssessmentWindow() {
  RegisterModuleFactory(kTechnicianAssessmentCode, &MakeTechnicianAssessment);
}

}  // namespace vz
