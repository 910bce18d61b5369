// "信息回访": the follow-up visit of one completed work order (its ID in g_followUpOrderParam): when and
// how the customer was reached, the result, and the answer points ticked in the question tree. A
// recorded visit can only be deleted, after which a new one can be saved.
#pragma once

#include "client/service/follow_up_visit_controller.h"
#include "platform/ui/window.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace vz {

class QuestionTreeView;

class FollowUpWindow : public ui::Window {
  Q_OBJECT

 public:
  FollowUpWindow();

  void SaveOrDelete();
  // Keeps at most one ticked point in a run of neighbouring items of one level.
  void OnAnswerTicked(int position, bool ticked);

 protected:
  void OnCreate() override;

 private:
  void LoadVisit();
  void Save();
  void Delete();

  long long order_id_ = 0;
  ShownVisit shown_;  // the visit as loaded: what its save or removal holds
  QLineEdit* time_;
  QComboBox* visitor_;
  QComboBox* form_;
  QLineEdit* reached_;
  QLineEdit* notes_;
  QComboBox* result_;
  QuestionTreeView* tree_;
  QPushButton* save_;
  QPushButton* sms_;
};

}  // namespace vz
