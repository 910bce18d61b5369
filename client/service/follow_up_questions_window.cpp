/*
 * Shows the question tree with its toolbar and runs the modal editor for one node. Selecting a row
 * opens its group, and the toolbar acts on the selected row, so the tree's current position is the
 * state the handlers share. OpenEditor hands the editor plain IDs; the editor loads its own row,
 * saves it through SaveQuestion and gives nothing back. The tree therefore learns of a change when
 * RefreshAfterEdit closes and reopens the group.
 */
#include "client/service/follow_up_questions_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "client/documents/table_gateway.h"
#include "client/documents/typed_numbers.h"
#include "client/service/follow_up_questions_controller.h"
#include "client/shell/data_service_widgets.h"
#include "client/shell/permission.h"
#include "client/shell/question_tree_view.h"
#include "platform/ui/bars.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/qt_strings.h"

namespace vz {

namespace {

constexpr int kToolbarHeight = 32;

}  // namespace

FollowUpQuestionsWindow::FollowUpQuestionsWindow() {
  setWindowTitle(QStringLiteral("回访要点"));
  resize(520, 480);
  toolbar_ = Add<ui::ToolBar>(QStringLiteral("工具条1"), QRect(0, 0, 520, kToolbarHeight));
  // Separators count as positions, starting from 0: this one is 0, so the first button is 1 and
  // the button after the next separator is 5. Button in the header relies on this order, so an
  // item added or moved here must be matched there.
  toolbar_->AddSeparator();
  toolbar_->AddButton(QStringLiteral(" 新增 "));
  toolbar_->AddButton(QStringLiteral(" 修改 "));
  toolbar_->AddButton(QStringLiteral(" 删除"));
  toolbar_->AddSeparator();
  toolbar_->AddButton(QStringLiteral("增组"));
  toolbar_->AddButton(QStringLiteral("导出"));
  toolbar_->AddSeparator();
  toolbar_->AddButton(QStringLiteral("设置"));
  show_all_ = Add<QCheckBox>(QStringLiteral("选择框1"), QRect(420, 6, 90, 20), toolbar_);
  show_all_->setText(QStringLiteral("显示全部"));
  tree_ = Add<QuestionTreeView>(QStringLiteral("超级列表框1"));
  tree_->Configure({.amount_column = true});
  connect(toolbar_, &ui::ToolBar::ButtonClicked, this, &FollowUpQuestionsWindow::OnToolbar);
  connect(tree_, &ui::TreeView::CurrentChanged, this, [this](int position) { tree_->ExpandGroup(position); });
  // Opening is left to the selection handler above, so a double click has only the closing to do.
  connect(tree_, &ui::TreeView::ItemDoubleClicked, this, [this](int position, int) {
    if (tree_->IsOpen(position)) tree_->CollapseGroup(position);
  });
  connect(show_all_, &QCheckBox::toggled, this, [this](bool on) {
    // The flag is set before the tree is rebuilt from its root, so that the new rows follow it.
    // Positions held from before the toggle no longer count.
    tree_->SetShowOutOfUse(on);
    if (tree_->ShowRoot()) tree_->ExpandGroup(0);
  });
}

void FollowUpQuestionsWindow::OnCreate() {
  if (tree_->ShowRoot()) tree_->ExpandGroup(0);
}

void FollowUpQuestionsWindow::OnResize() {
  toolbar_->setGeometry(0, 0, width(), kToolbarHeight);
  // Follows the right edge but stops at 300: a width of 520 gives 420, a width of 380 gives 300
  // rather than 280.
  show_all_->move(std::max(300, width() - 100), 6);
  tree_->setGeometry(10, kToolbarHeight, width() - 20, height() - kToolbarHeight - 10);
}

void FollowUpQuestionsWindow::OnToolbar(int position) {
  const int current = tree_->Current();
  // With no row selected no button does anything, so the cases below can count on a valid
  // position.
  if (current < 0) return;
  switch (position) {
    case kAdd:
      // A new point goes into the group GroupFor finds for the selection, so with a point selected
      // it becomes that point's sibling.
      OpenEditor(0, tree_->NodeId(tree_->GroupFor(current)), false);
      break;
    case kEdit:
      // Position 0 is the root, which can be neither edited nor deleted.
      if (current == 0) return;
      OpenEditor(tree_->NodeId(current), tree_->NodeId(tree_->GroupFor(current)), tree_->IsGroup(current));
      break;
    case kDelete:
      if (current != 0) DeleteSelected();
      break;
    case kAddGroup:
      // Unlike a new point, a new group goes directly under the selected row, so that row has to
      // be a group itself.
      if (!tree_->IsGroup(current)) {
        ui::MessageBox(Q(kNothingUnderPointText));
        return;
      }
      OpenEditor(0, tree_->NodeId(current), true);
      break;
    default:
      break;
  }
}

void FollowUpQuestionsWindow::OpenEditor(long long node_id, long long group_id, bool group) {
  (new FollowUpQuestionEditWindow(node_id, group_id, group))->ShowModal(this);
  // Runs after a cancelled edit as well, since the editor does not report whether it saved.
  RefreshAfterEdit();
}

// Expects a selected row other than the root, which OnToolbar has made sure of. The refusals come
// before the question, so the operator is asked to confirm only a deletion that passed the checks.
void FollowUpQuestionsWindow::DeleteSelected() {
  const int current = tree_->Current();
  const long long id = tree_->NodeId(current);
  if (!MayDo(Action::kEditFollowUpQuestions)) return;
  if (const std::string refusal = CheckQuestionDeletable(id); !refusal.empty()) {
    ui::MessageBox(Q(refusal));
    return;
  }
  if (ui::MessageBox(Q(kConfirmQuestionDeleteText), ui::kButtonsYesNo) != ui::kAnswerYes) return;
  if (const std::string error = GetTableGateway().DeleteFollowUpQuestionById(std::to_string(id));
      !error.empty()) {
    ui::MessageBox(Q(error));
    return;
  }
  // Reached only when the delete gave no error, so a row that could not be deleted stays in the
  // tree.
  tree_->RemoveItem(current);
}

void FollowUpQuestionsWindow::RefreshAfterEdit() {
  const int remembered = tree_->Current();
  if (remembered < 0) return;
  const int parent = tree_->ParentOf(remembered);
  if (parent < 0) return;
  // Selecting the parent also expands it through the CurrentChanged handler, so this has to come
  // before the collapse. In the other order the group would be open again before its rows are
  // renewed.
  tree_->SetCurrent(parent);
  tree_->CollapseGroup(parent);
  QCoreApplication::processEvents();
  // Expanding a group that is already open inserts nothing; only after the collapse does this
  // bring in the new or changed rows.
  tree_->ExpandGroup(parent);
  QCoreApplication::processEvents();
  // What is remembered is a position, not a node, so it may now belong to another row, or to none
  // if the tree has become shorter.
  if (remembered < tree_->ItemCount()) tree_->SetCurrent(remembered);
}

FollowUpQuestionEditWindow::FollowUpQuestionEditWindow(long long node_id, long long group_id, bool group)
    : node_id_(node_id), group_id_(group_id), group_(group) {
  setWindowTitle(QStringLiteral("回访要点编辑"));
  resize(400, 250);
  auto label = [this](const char* name, const char* text, int top) {
    auto* shown = Add<QLabel>(QString::fromUtf8(name), QRect(16, top, 70, 24));
    shown->setText(QString::fromUtf8(text));
    return shown;
  };
  label("标签1", "所属分组", 14);
  path_ = Add<QComboBox>(QStringLiteral("组合框1"), QRect(90, 14, 290, 24));
  label("标签2", "编号", 46);
  code_ = Add<QLineEdit>(QStringLiteral("编辑框1"), QRect(90, 46, 290, 24));
  label("标签3", "名称", 78);
  name_ = Add<QLineEdit>(QStringLiteral("编辑框2"), QRect(90, 78, 290, 24));
  amount_label_ = label("标签4", "奖惩金额", 110);
  amount_ = Add<QLineEdit>(QStringLiteral("编辑框3"), QRect(90, 110, 160, 24));
  out_of_use_ = Add<QCheckBox>(QStringLiteral("选择框1"), QRect(270, 110, 100, 24));
  out_of_use_->setText(QStringLiteral("停用"));
  remark_label_ = label("标签5", "备注", 142);
  remark_ = Add<QLineEdit>(QStringLiteral("编辑框4"), QRect(90, 142, 290, 24));
  // Limits what the two boxes accept to what their columns hold, so an overlong code or name is
  // cut while it is entered and not refused at the save.
  LimitToColumns("hfxx", {{code_, "BH", QStringLiteral("编号")}, {name_, "MC", QStringLiteral("名称")}});
  auto* save = Add<QPushButton>(QStringLiteral("按钮保存"), QRect(200, 196, 80, 28));
  save->setText(QStringLiteral("保存"));
  auto* close = Add<QPushButton>(QStringLiteral("按钮关闭"), QRect(290, 196, 80, 28));
  close->setText(QStringLiteral("关闭"));
  connect(save, &QPushButton::clicked, this, &FollowUpQuestionEditWindow::Save);
  connect(close, &QPushButton::clicked, this, [this] { Close(); });
}

void FollowUpQuestionEditWindow::OnCreate() {
  const std::string group_path = QuestionGroupPath(group_id_);
  // The only entry in the box: the path is shown, and Save does not read it back.
  path_->addItem(Q(QuestionPathText(group_path)));
  path_->setCurrentIndex(0);
  // A group shows neither amount nor remark. The hidden boxes are still filled below and read by
  // Save, so an edited group hands back the values it was loaded with.
  for (QWidget* field : {static_cast<QWidget*>(amount_label_), static_cast<QWidget*>(amount_),
                         static_cast<QWidget*>(remark_label_), static_cast<QWidget*>(remark_)})
    field->setVisible(!group_);
  // The row kept here is also what SaveQuestion compares with, so it has to stay as loaded until
  // then. Changes belong in the boxes.
  node_ = node_id_ > 0 ? GetTableGateway().GetFollowUpQuestionById(std::to_string(node_id_))
                       : NewQuestion(group_path);
  code_->setText(Q(node_.Get("BH")));
  name_->setText(Q(node_.Get("MC")));
  amount_->setText(Q(node_.Get("JE")));
  remark_->setText(Q(node_.Get("BZ")));
  out_of_use_->setChecked(node_.Get("XS") == "真");
  name_->setFocus();
}

void FollowUpQuestionEditWindow::Save() {
  if (!MayDo(Action::kEditFollowUpQuestions)) return;
  QuestionInput input{S(code_->text()),   S(name_->text()),         S(amount_->text()),
                      S(remark_->text()), out_of_use_->isChecked(), group_};
  // The answer is told apart by its text. A new check in SaveQuestion whose message should leave
  // the editor open must be added to the condition below, or the window closes and the input is
  // lost.
  const std::string result = SaveQuestion(node_, input);
  // The editor's own checks keep it open for a correction; a save, or a failed one, ends it.
  if (result == kEnterCodeText || result == kEnterQuestionNameText || result == kCodeRepeatedText ||
      result == NotANumberText(kQuestionAmountField)) {
    ui::MessageBox(Q(result), ui::kButtonsOk, QString(), this);
    return;
  }
  ui::MessageBox(Q(result.empty() ? std::string(kQuestionSavedText) : result), ui::kButtonsOk, QString(),
                 this);
  Close();
}

}  // namespace vz
