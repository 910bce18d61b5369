/*
 * Lets the user edit one document kind's numbering pattern and layout tree, while the controller
 * holds the data and carries out the changes. The constructor builds the controls, opens the kind
 * and fills them; later clicks become controller calls whose outcome is redrawn or shown as a
 * message. Tree rows and controller items share the same index, so ShowTree must follow a change
 * to the item list before a row index is used again. Values are edited in a single combo box laid
 * over the cell and committed when it loses focus, which a save forces first.
 */
#include "client/admin/document_type_window.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include <algorithm>

#include "client/documents/record_numbering.h"
#include "client/documents/table_gateway.h"
#include "client/shell/data_service_widgets.h"
#include "client/shell/desk_session.h"
#include "client/shell/message_window.h"
#include "client/shell/permission.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/qt_strings.h"

namespace vz {
namespace {

// Both tree columns take this width, and the value editor uses it as its left offset and its own
// width, so the editor lines up with the second column.
constexpr int kColumnWidth = 200;

// The caption goes 22 pixels above the box: for a box at y 72 the label spans 50 to 70. The box is
// editable, so patterns outside the list can be typed, and readers must take its text rather than
// its index.
QComboBox* AddPatternBox(ui::Window& window, const QString& name, const QString& caption, QRect area,
                         QWidget* frame, const QStringList& items, const QString& initial) {
  auto* label =
      window.Add<QLabel>(QStringLiteral("标签_") + caption, QRect(area.x(), area.y() - 22, 90, 20), frame);
  label->setText(caption);
  auto* box = window.Add<QComboBox>(name, area, frame);
  box->setEditable(true);
  box->addItems(items);
  box->setEditText(initial);
  return box;
}

}  // namespace

// Without a given date the local day is taken once here, so the numbering example keeps that date
// for as long as the window lives.
DocumentTypeWindow::DocumentTypeWindow(std::string kind_id, std::optional<std::chrono::year_month_day> today)
    : controller_(Session().data_service(), GetTableGateway(), Session().layouts()),
      today_(today.value_or(LocalToday())) {
  setWindowTitle(QStringLiteral("单据类型设置"));
  resize(470, 640);
  auto* basics = Add<QGroupBox>(QStringLiteral("分组框基本属性"), QRect(8, 6, 454, 62));
  basics->setTitle(QStringLiteral("基本属性"));
  Add<QLabel>(QStringLiteral("标签_单据名称"), QRect(10, 26, 60, 22), basics)
      ->setText(QStringLiteral("单据名称"));
  name_ = Add<QLineEdit>(QStringLiteral("编辑框_单据名称"), QRect(72, 26, 150, 24), basics);
  Add<QLabel>(QStringLiteral("标签_单据前缀"), QRect(236, 26, 60, 22), basics)
      ->setText(QStringLiteral("单据前缀"));
  prefix_ = Add<QLineEdit>(QStringLiteral("编辑框_前缀"), QRect(298, 26, 140, 24), basics);
  LimitToColumns("klb",
                 {{name_, "MC", QStringLiteral("单据名称")}, {prefix_, "DM", QStringLiteral("单据前缀")}});

  numbering_frame_ = Add<QGroupBox>(QStringLiteral("外形框1"), QRect(8, 74, 454, 150));
  numbering_frame_->setTitle(QStringLiteral("自定义单据编号"));
  // The four period buttons share one parent, which makes Qt keep them mutually exclusive; moving
  // one to another parent would break that.
  day_ = Add<QRadioButton>(QStringLiteral("单选框_日"), QRect(12, 24, 70, 22), numbering_frame_);
  day_->setText(QStringLiteral("按日"));
  month_ = Add<QRadioButton>(QStringLiteral("单选框_月"), QRect(92, 24, 70, 22), numbering_frame_);
  month_->setText(QStringLiteral("按月"));
  year_ = Add<QRadioButton>(QStringLiteral("单选框_年"), QRect(172, 24, 70, 22), numbering_frame_);
  year_->setText(QStringLiteral("按年"));
  unified_ = Add<QRadioButton>(QStringLiteral("单选框_编一编号"), QRect(252, 24, 90, 22), numbering_frame_);
  unified_->setText(QStringLiteral("统一编号"));
  date_part_ = AddPatternBox(
      *this, QStringLiteral("组合框1"), QStringLiteral("编码方式"), QRect(12, 72, 130, 24), numbering_frame_,
      {QStringLiteral("YYYY-MM-DD"), QStringLiteral("YYYYMMDD"), QStringLiteral("YY-MM-DD"),
       QStringLiteral("YYMMDD"), QStringLiteral("YYYYMD"), QString()},
      QStringLiteral("YYYY-MM-DD"));
  separator_ = AddPatternBox(
      *this, QStringLiteral("组合框3"), QStringLiteral("分割符号"), QRect(152, 72, 80, 24), numbering_frame_,
      {QStringLiteral("-"), QStringLiteral("/"), QStringLiteral(":"), QString(), QString()},
      QStringLiteral("-"));
  counter_ = AddPatternBox(
      *this, QStringLiteral("组合框2"), QStringLiteral("显示位数"), QRect(242, 72, 120, 24), numbering_frame_,
      {QStringLiteral("[00]"), QStringLiteral("[OOO]"), QStringLiteral("[0000]"), QStringLiteral("[OOOOO]"),
       QStringLiteral("[000000]"), QStringLiteral("[0000000]"), QString()},
      QStringLiteral("[00]"));
  Add<QLabel>(QStringLiteral("标签_显示例子"), QRect(12, 110, 60, 24), numbering_frame_)
      ->setText(QStringLiteral("显示例子"));
  example_ = Add<QLineEdit>(QStringLiteral("编辑框4"), QRect(76, 110, 286, 24), numbering_frame_);
  example_->setReadOnly(true);
  // Connected only after the boxes have their initial texts, so building them does not run the
  // handler against controls that do not exist yet.
  for (QComboBox* box : {date_part_, separator_, counter_})
    connect(box, &QComboBox::editTextChanged, this, &DocumentTypeWindow::OnPatternChanged);
  connect(prefix_, &QLineEdit::textChanged, this, &DocumentTypeWindow::OnPatternChanged);

  details_frame_ = Add<QGroupBox>(QStringLiteral("外形框3"), QRect(8, 230, 454, 360));
  details_frame_->setTitle(QStringLiteral("详细信息"));
  tree_ = Add<QTreeWidget>(QStringLiteral("超级列表框树型"), QRect(8, 22, 420, 328), details_frame_);
  tree_->setColumnCount(2);
  tree_->setHeaderLabels({QStringLiteral("名称"), QStringLiteral("值")});
  // All rows are top-level items and the depth is drawn as leading spaces, so Qt's own expand
  // arrows would have nothing to act on.
  tree_->setRootIsDecorated(false);
  tree_->setColumnWidth(0, kColumnWidth);
  tree_->setColumnWidth(1, kColumnWidth);
  tree_->setContextMenuPolicy(Qt::CustomContextMenu);
  // Wheel events arrive at the viewport and not at the tree widget itself, so the filter has to
  // sit there.
  tree_->viewport()->installEventFilter(this);
  // Shares its parent with the tree, so that both are placed in the same coordinates when the
  // editor is laid over a cell.
  editor_ = Add<QComboBox>(QStringLiteral("组合框移"), QRect(), details_frame_);
  editor_->hide();
  editor_->installEventFilter(this);
  move_menu_ = new QMenu(this);
  move_menu_->setObjectName(QStringLiteral("右键详细"));
  connect(move_menu_->addAction(QStringLiteral("上移")), &QAction::triggered, this,
          &DocumentTypeWindow::OnMoveUp);
  connect(move_menu_->addAction(QStringLiteral("下移")), &QAction::triggered, this,
          &DocumentTypeWindow::OnMoveDown);
  connect(tree_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item, int column) {
    OnTreeDoubleClick(tree_->indexOfTopLevelItem(item), column);
  });
  connect(tree_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    const int index = tree_->indexOfTopLevelItem(tree_->currentItem());
    if (index < 0) return;
    const std::string path = controller_.items()[std::size_t(index)].Path();
    // Only items two names deep get the move menu: a path like "a.b" has one dot, while "a" has
    // none and "a.b.c" has two.
    if (std::count(path.begin(), path.end(), '.') == 1) move_menu_->popup(tree_->viewport()->mapToGlobal(at));
  });

  save_ = Add<QPushButton>(QStringLiteral("按钮_确定"), QRect(200, 600, 80, 30));
  save_->setText(QStringLiteral("确定"));
  auto* cancel = Add<QPushButton>(QStringLiteral("按钮_取消"), QRect(290, 600, 80, 30));
  cancel->setText(QStringLiteral("取消"));
  restore_ = Add<QPushButton>(QStringLiteral("超级按钮1"), QRect(380, 600, 80, 30));
  restore_->setText(QStringLiteral("恢复"));
  connect(save_, &QPushButton::clicked, this, &DocumentTypeWindow::OnSave);
  connect(cancel, &QPushButton::clicked, this, &DocumentTypeWindow::Close);
  connect(restore_, &QPushButton::clicked, this, &DocumentTypeWindow::OnRestoreDefaults);

  // Gives the period a valid choice even when no kind can be opened; checking another button below
  // clears this one.
  unified_->setChecked(true);
  if (controller_.Open(kind_id)) {
    const Row& kind = controller_.kind();
    prefix_->setText(Q(kind.Get("DM")));
    name_->setText(Q(kind.Get("MC")));
    const KindNumbering numbering = controller_.Numbering();
    // The order must follow the values of NumberingPeriod, as the period is used as the index:
    // kMonth is 2 and picks month_.
    QRadioButton* period[] = {unified_, year_, month_, day_};
    period[static_cast<int>(numbering.period)]->setChecked(true);
    date_part_->setEditText(Q(numbering.date_part));
    separator_->setEditText(Q(numbering.separator));
    counter_->setEditText(Q(numbering.counter));
  } else {
    save_->setEnabled(false);
    restore_->setEnabled(false);
  }
  // Called directly because the change signals fire only when a text really changes; a kind that
  // was not opened, or one matching the initial texts, would otherwise leave the example blank.
  OnPatternChanged();
  numbering_frame_->setVisible(controller_.ShowsNumbering());
  details_frame_->setVisible(controller_.ShowsDetails());
  ShowTree(0);
}

// Rebuilds all rows from the controller's items in their order, which is what keeps row and item
// indexes equal. Earlier row pointers are invalid afterwards, and a selected index out of range is
// ignored.
void DocumentTypeWindow::ShowTree(int selected) {
  tree_->clear();
  for (const LayoutItem& item : controller_.items()) {
    auto* row = new QTreeWidgetItem(tree_);
    // Three spaces per level, so an item at indent 2 starts after six. An item without a caption
    // shows its last member name, or nothing if it has no names either.
    row->setText(
        0,
        QString(item.indent * 3, QLatin1Char(' ')) + (item.branch ? QStringLiteral("▸ ") : QString()) +
            Q(item.caption.empty() ? item.names.empty() ? std::string() : item.names.back() : item.caption));
    row->setText(1, Q(item.value_text));
  }
  if (selected >= 0 && selected < tree_->topLevelItemCount())
    tree_->setCurrentItem(tree_->topLevelItem(selected));
}

// Reads the controls afresh on each call, so the example and the save work from the same source;
// kUnified is the fallback when none of the other three is checked.
KindNumbering DocumentTypeWindow::NumberingShown() const {
  KindNumbering numbering;
  numbering.period = year_->isChecked()    ? NumberingPeriod::kYear
                     : month_->isChecked() ? NumberingPeriod::kMonth
                     : day_->isChecked()   ? NumberingPeriod::kDay
                                           : NumberingPeriod::kUnified;
  numbering.date_part = S(date_part_->currentText());
  numbering.separator = S(separator_->currentText());
  numbering.counter = S(counter_->currentText());
  return numbering;
}

void DocumentTypeWindow::OnPatternChanged() {
  example_->setText(Q(DocumentTypeController::Example(NumberingShown(), S(prefix_->text()), today_)));
}

// The name column expands or collapses, which shifts later indexes and so needs a full redraw. The
// value column opens the editor, except on branches, which have no single value.
void DocumentTypeWindow::OnTreeDoubleClick(int index, int column) {
  if (index < 0 || index >= int(controller_.items().size())) return;
  if (column == 0) {
    controller_.ToggleItem(index);
    ShowTree(index);
    return;
  }
  if (controller_.items()[std::size_t(index)].branch) return;
  // Kept until the commit, which needs to know whether the text came from a list or was typed.
  editing_ = controller_.EditorFor(index);
  tree_->setCurrentItem(tree_->topLevelItem(index));
  if (editing_.read_only) {
    editor_->hide();
    tree_->setFocus();
    return;
  }
  edited_item_ = index;
  editor_->blockSignals(true);
  editor_->clear();
  editor_->setEditable(!editing_.list);
  if (editing_.list) {
    for (const std::string& name : editing_.names) editor_->addItem(Q(name));
    // A text that is not among the names yields -1, which leaves the list without a selection.
    editor_->setCurrentIndex(editor_->findText(Q(editing_.text)));
  } else {
    editor_->setEditText(Q(editing_.text));
  }
  editor_->blockSignals(false);
  const QRect cell = tree_->visualItemRect(tree_->topLevelItem(index));
  // The cell rectangle is relative to the viewport, so the tree's position and the viewport's
  // offset below the header are added. With the tree at x 8 the editor starts at 208; a row 18
  // pixels high still gets an editor of 22.
  editor_->setGeometry(tree_->x() + kColumnWidth, tree_->y() + tree_->viewport()->y() + cell.top() + 1,
                       kColumnWidth, std::max(cell.height(), 22));
  editor_->show();
  editor_->raise();
  // The editor must hold the focus, since losing it is what triggers the commit.
  editor_->setFocus();
}

// Commits the open edit, and does nothing when the editor is already hidden, so it may be called
// again without harm.
void DocumentTypeWindow::OnEditorLostFocus() {
  if (!editor_->isVisible() || edited_item_ < 0) return;
  // Hidden before the commit, so that further focus events, including those caused by a message
  // box, stop at the visibility check instead of committing twice.
  editor_->hide();
  if (const std::string refused =
          controller_.Commit(edited_item_, editing_, S(editor_->currentText()), editor_->currentIndex());
      !refused.empty()) {
    ShowMessageBox(Q(refused));
    return;
  }
  // Updates just this cell; the item list keeps its length and order, so no redraw is needed.
  if (QTreeWidgetItem* row = tree_->topLevelItem(edited_item_)) row->setText(1, editor_->currentText());
}

bool DocumentTypeWindow::eventFilter(QObject* watched, QEvent* event) {
  // Opening the drop-down list also takes the focus from the box; without the check on the list,
  // the editor would vanish before a name could be picked.
  if (watched == editor_ && event->type() == QEvent::FocusOut && !editor_->view()->isVisible())
    OnEditorLostFocus();
  // Scrolling would move the cell away from under the editor. Text not yet committed is dropped,
  // because a hidden editor is no longer committed.
  if (watched == tree_->viewport() && event->type() == QEvent::Wheel) editor_->hide();
  return ui::Window::eventFilter(watched, event);
}

// Moves the current row up for a negative step, otherwise down. The refusal is asked for first, so
// a move that is not allowed changes nothing.
void DocumentTypeWindow::MoveSelected(int step) {
  int index = tree_->indexOfTopLevelItem(tree_->currentItem());
  if (index < 0) return;
  const std::string_view refusal =
      step < 0 ? controller_.MoveUpRefusal(index) : controller_.MoveDownRefusal(index);
  if (!refusal.empty()) {
    ShowMessageBox(Q(refusal));
    return;
  }
  // The index is passed by reference and comes back as the item's new place, so the redraw keeps
  // the moved item selected and it can be moved again at once.
  const std::string message = controller_.MoveEntry(index, step);
  if (!message.empty()) {
    ShowMessageBox(Q(message));
    return;
  }
  ShowTree(index);
}

void DocumentTypeWindow::OnMoveUp() {
  MoveSelected(-1);
}

void DocumentTypeWindow::OnMoveDown() {
  MoveSelected(1);
}

void DocumentTypeWindow::OnRestoreDefaults() {
  if (ui::MessageBox(Q(kRestoreQuestion), ui::kButtonsYesNo | ui::kIconQuestion, QString(), this) !=
      ui::kAnswerYes)
    return;
  const std::optional<std::string> result = controller_.RestoreDefaults();
  // A kind without a key has nothing to restore, so the window stays as it is without a message.
  if (!result) return;
  if (!result->empty()) {
    ShowMessageBox(Q(*result));
    return;
  }
  ShowTree(0);
  ShowMessageBox(Q(kRestoredText));
}

void DocumentTypeWindow::OnSave() {
  // A save closes the window, and a second click on 保存 queued behind the first (or made while it
  // waits for the host) would save from a window being taken down: the first save is the only one.
  if (IsFinished() || saving_) return;
  // Opened from the system settings: the kinds are settings of the company.
  if (!MayDo(Action::kEditSettings)) return;
  // Set only after the early returns, so a refused permission cannot leave the flag on, and
  // cleared before an error is shown, so the user can correct the input and save again.
  saving_ = true;
  // Taking the focus away commits an open edit through the event filter. The direct call after it
  // covers an editor that is still visible, and both must come before Save so that the typed value
  // is in the layout.
  tree_->setFocus();
  OnEditorLostFocus();
  const std::string message = controller_.Save(NumberingShown());
  saving_ = false;
  if (!message.empty()) {
    ShowMessageBox(Q(message));
    return;
  }
  ShowMessageBox(Q(kKindSavedText));
  Close();
}

}  // namespace vz
