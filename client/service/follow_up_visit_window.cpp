/*
 * Shows one order's visit and either saves a new one or removes the recorded one, through a single
 * button whose caption decides which. The constructor builds the controls and wires their events;
 * OnCreate then takes the order's ID from the window parameter, fills the lists and the question
 * tree, and loads the stored fields. While loading, it gathers the order, answers and rewards into
 * shown_, which is later handed to the save or removal for comparison with the database. A refused
 * or failed action leaves the window open with its input.
 */
#include "client/service/follow_up_visit_window.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "client/documents/document_service.h"
#include "client/forms/date_typing.h"
#include "client/forms/key_steps.h"
#include "client/service/follow_up_visit_controller.h"
#include "client/shell/data_service_widgets.h"
#include "client/shell/date_texts.h"
#include "client/shell/desk_session.h"
#include "client/shell/module_registry.h"
#include "client/shell/permission.h"
#include "client/shell/question_tree_view.h"
#include "common/text.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/qt_strings.h"

namespace vz {

namespace {

constexpr std::string_view kSaveCaption = "保存";
constexpr std::string_view kDeleteCaption = "删除";

std::string NowMinutes() {
  return SessionStampText();
}

// Editable, so a text outside the list can be entered and a stored one shown. Qt selects the first
// item added to an empty combo box; index -1 undoes that, so no form or result is preset.
QComboBox* FillItems(QComboBox* combo, std::span<const std::string_view> items) {
  combo->setEditable(true);
  for (std::string_view item : items) combo->addItem(Q(item));
  combo->setCurrentIndex(-1);
  return combo;
}

}  // namespace

FollowUpWindow::FollowUpWindow() {
  setWindowTitle(QStringLiteral("信息回访"));
  resize(640, 420);
  auto label = [this](const char* name, const char* text, int left, int top) {
    Add<QLabel>(QString::fromUtf8(name), QRect(left, top, 70, 24))->setText(QString::fromUtf8(text));
  };
  label("标签1", "回访日期", 12, 12);
  time_ = Add<QLineEdit>(QStringLiteral("回访时间编辑框"), QRect(84, 12, 150, 24));
  label("标签2", "回访人员", 12, 44);
  visitor_ = Add<QComboBox>(QStringLiteral("回访人员组合框"), QRect(84, 44, 150, 24));
  visitor_->setEditable(true);
  label("标签3", "回访形式", 12, 76);
  form_ = FillItems(Add<QComboBox>(QStringLiteral("回访形式组合框"), QRect(84, 76, 150, 24)), kVisitForms);
  sms_ = Add<QPushButton>(QStringLiteral("超级按钮发短信"), QRect(84, 104, 90, 24));
  sms_->setText(QStringLiteral("发送短信"));
  sms_->setVisible(false);
  label("标签4", "被回访人", 12, 136);
  reached_ = Add<QLineEdit>(QStringLiteral("被回访人编辑框"), QRect(84, 136, 150, 24));
  label("标签5", "回访结果", 12, 168);
  result_ =
      FillItems(Add<QComboBox>(QStringLiteral("回访结果组合框1"), QRect(84, 168, 150, 24)), kVisitResults);
  label("标签6", "回访说明", 12, 200);
  notes_ = Add<QLineEdit>(QStringLiteral("回访说明编辑框"), QRect(84, 200, 150, 24));
  // Ties each box to the wxsj column it is saved in, so that typed or pasted text is cut to what
  // the column holds instead of failing at the save.
  LimitToColumns("wxsj", {{time_, "HFSJ", QStringLiteral("回访日期")},
                          {visitor_, "HFRY", QStringLiteral("回访人员")},
                          {form_, "HFXS", QStringLiteral("回访形式")},
                          {reached_, "BFHR", QStringLiteral("被回访人")},
                          {result_, "HFJG", QStringLiteral("回访结果")},
                          {notes_, "HFSM", QStringLiteral("回访说明")}});
  label("标签7", "用户回访要点", 250, 12);
  tree_ = Add<QuestionTreeView>(QStringLiteral("超级列表框员工"), QRect(250, 36, 376, 330));
  tree_->Configure({.tick_answers = true, .root_always = true});
  save_ = Add<QPushButton>(QStringLiteral("保存按钮1"), QRect(430, 378, 90, 28));
  save_->setText(Q(kSaveCaption));
  auto* cancel = Add<QPushButton>(QStringLiteral("取消按钮2"), QRect(530, 378, 90, 28));
  cancel->setText(QStringLiteral("取消"));

  // The visit time is typed by the desk's one date-typing rule; a double-click writes now.
  ui::OnEvent(time_, QEvent::KeyPress,
              [this](QEvent* event) { return RefuseDateBoxKey(*time_, *static_cast<QKeyEvent*>(event)); });
  ui::OnEvent(time_, QEvent::MouseButtonDblClick, [this](QEvent*) {
    time_->setText(Q(NowMinutes()));
    return true;
  });
  connect(save_, &QPushButton::clicked, this, &FollowUpWindow::SaveOrDelete);
  connect(cancel, &QPushButton::clicked, this, [this] { Close(); });
  // Connected before OnCreate loads the visit, so a stored SMS form brings up the button just as
  // choosing it by hand does.
  connect(form_, &QComboBox::currentTextChanged, this,
          [this](const QString& text) { sms_->setVisible(text == Q(kSmsVisitForm)); });
  connect(tree_, &ui::TreeView::CurrentChanged, this, [this](int position) { tree_->ExpandGroup(position); });
  connect(tree_, &ui::TreeView::ItemChecked, this, &FollowUpWindow::OnAnswerTicked);
  // Enter and Tab step through the visit's fields, top to bottom.
  new KeySteps(*this, {this}, {});
}

void FollowUpWindow::OnCreate() {
  const std::string param = WindowParam(kFollowUpOrderParam);
  // Emptied once read, so that a later opening without an order cannot pick up this one's ID.
  SetWindowParam(kFollowUpOrderParam, "");
  order_id_ = LeadingInteger(Trim(param));
  // An empty parameter, "0" and "abc" all end here. Leaving before the loads keeps order_id_
  // positive for everything that follows.
  if (order_id_ <= 0) {
    ui::MessageBox(Q(kVisitOrderIdWrongText));
    Destroy();
    return;
  }
  time_->setText(Q(kNoVisitTimeText));
  std::string condition = "CZY='真' and XS<>'真'";
  FillComboFromTable(Session().data_service(), "ygsj", *visitor_, "MC", condition, -1);
  visitor_->setCurrentIndex(-1);
  std::string error;
  const std::set<long long> answers = LoadVisitAnswers(order_id_, error);
  // The stored points go into shown_ as well as into the tree: the tree's ticks change with the
  // operator, while shown_ keeps what was read.
  shown_.points.assign(answers.begin(), answers.end());
  tree_->SetAnswers(answers);
  // A failed read is reported but does not close the window; the rest of the visit is still
  // loaded.
  if (!error.empty()) ui::MessageBox(Q(error));
  tree_->ShowRoot();
  tree_->ExpandGroup(0);
  LoadVisit();
}

// Fills the fields from the order's row and completes shown_ with the row and its rewards. The
// rewards are read only if the order was read without error, and the first error is the one
// reported.
void FollowUpWindow::LoadVisit() {
  DocumentService documents(Session().data_client());
  const Row order = documents.GetHeadById(std::to_string(order_id_));
  shown_.order = order;
  std::string error = Session().data_client().GetLastError();
  // The rewards its save replaces or its removal removes, as the visit is shown.
  RowSet rewards;
  if (error.empty()) error = ReadVisitRewards(documents, order_id_, rewards);
  // Set only after a good read. Left unset, it makes DeleteVisit read the rewards itself, whereas
  // an empty set would claim that the order had none.
  if (error.empty()) shown_.rewards = rewards;
  if (!error.empty()) ui::MessageBox(Q(error));
  form_->setCurrentText(Q(order.Get("HFXS")));
  visitor_->setCurrentText(Q(order.Get("HFRY")));
  reached_->setText(Q(order.Get("BFHR")));
  notes_->setText(Q(order.Get("HFSM")));
  result_->setCurrentText(Q(order.Get("HFJG")));
  const std::string time = order.Get("HFSJ");
  // A visit without a stored time starts at the current one, which replaces the placeholder set in
  // OnCreate.
  time_->setText(Q(time.empty() ? NowMinutes() : time));
  // The stored result alone tells a recorded visit from an open one: "满意" gives the delete
  // caption, an empty result the save caption, even if other visit fields are filled.
  save_->setText(Q(order.Get("HFJG").empty() ? kSaveCaption : kDeleteCaption));
}

// Walks up and down from the ticked item until the level changes. With levels 0, 1, 1, 0, ticking
// position 2 clears position 1 and stops at 0 and 3, so ticks under other groups stay. Unticking
// returns at once, which also ends any call that the clearing itself sets off.
void FollowUpWindow::OnAnswerTicked(int position, bool ticked) {
  if (!ticked || tree_->IsGroup(position)) return;
  const int level = tree_->Level(position);
  for (int above = position - 1; above >= 0 && tree_->Level(above) == level; --above)
    tree_->SetChecked(above, false);
  for (int below = position + 1; below < tree_->ItemCount() && tree_->Level(below) == level; ++below)
    tree_->SetChecked(below, false);
}

// The caption set by LoadVisit serves as the mode, so changing the text of either caption must go
// through its constant.
void FollowUpWindow::SaveOrDelete() {
  if (save_->text() == Q(kDeleteCaption))
    Delete();
  else
    Save();
}

void FollowUpWindow::Save() {
  if (!MayDo(Action::kRecordFollowUpVisit)) return;
  const VisitInput input{S(time_->text()),  S(visitor_->currentText()), S(form_->currentText()),
                         S(notes_->text()), S(reached_->text()),        S(result_->currentText())};
  std::vector<long long> ticked;
  // Group items may carry a tick but are no answers, so they are left out. The points are
  // collected in the order the tree shows them.
  for (int i = 0; i < tree_->ItemCount(); ++i)
    if (!tree_->IsGroup(i) && tree_->IsChecked(i)) ticked.push_back(tree_->NodeId(i));
  // shown_ is passed as loaded, not refreshed: reading it again here would hide a change made at
  // another desk since the window opened.
  const std::string result =
      SaveVisit(order_id_, input, ticked, FormatDateText(GetSessionDateTime(), 0), shown_);
  // A refused or failed save keeps the window open with what was entered.
  ui::MessageBox(Q(result.empty() ? kVisitSavedText : std::string_view(result)));
  if (result.empty()) Close();
}

// The right is checked before the question is asked, and any answer but yes leaves the visit
// untouched. After an error the window stays open and shown_ is unchanged, so the visit has to be
// opened again to pick up what is now stored.
void FollowUpWindow::Delete() {
  if (!MayDo(Action::kRecordFollowUpVisit)) return;
  if (ui::MessageBox(Q(kConfirmVisitDeleteText), ui::kButtonsYesNo) != ui::kAnswerYes) return;
  if (const std::string error = DeleteVisit(order_id_, shown_); !error.empty()) {
    ui::MessageBox(Q(error));
    return;
  }
  Close();
}

}  // namespace vz
