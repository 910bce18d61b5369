// One contact card, "客户联系卡 - 编辑": opened for an order (a new card or one of its cards) by the
// card list and the work-order editor, or for a card alone by a reminder's link. It edits the notice,
// the reply, the handler and the category, and a reminder that recurs by a rule; 上一张/下一张 browse
// the order's cards.
#pragma once

#include <QVector>

#include <string>

#include "common/row.h"
#include "platform/ui/window.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace vz {

namespace ui {
class DateBox;
class ToolBar;
}  // namespace ui

class ContactCardWindow : public ui::Window {
  Q_OBJECT

 public:
  ContactCardWindow();

  // Shows the card of card_id(), or a new card of the order when there is none.
  void LoadCard();
  void OnReminderSwitch();
  void OnReminderKindChosen();
  // Replaces the day boxes by n (0, 7 weekdays or 31 days), ticked as the loaded rule names them.
  void BuildDayBoxes(int n);
  // 1 a new card (right 2201), 3 上一张, 4 下一张.
  void OnToolbar(int button);
  // "保存": refusals stop it; saved, the window closes.
  void Save();
  void OnCategoryChosen();

  long long order_id() const { return order_id_; }
  long long card_id() const { return card_id_; }

 protected:
  void OnCreate() override;
  void OnResize() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Browse(bool next);
  void PlaceReminderFrame();
  // The reminder's boxes below the switch: shown by the rule's kind while 提醒 is on, else hidden.
  void ShowReminderRows();

  long long order_id_ = 0;
  long long card_id_ = 0;
  // The card as read: a save of a stored card writes only what differs from it.
  Row card_;
  std::string loaded_rule_;
  ui::ToolBar* toolbar_;
  QLineEdit* notice_time_;
  QPlainTextEdit* notice_;
  QLineEdit* reply_time_;
  QPlainTextEdit* reply_;
  QComboBox* category_;
  QComboBox* handler_;
  QFrame* frame_;
  QFrame* line_;
  QCheckBox* switch_;
  QComboBox* kind_;
  QComboBox* time_;
  QLabel* date_label_;
  ui::DateBox* date_;
  QLabel* count_label_;
  QLineEdit* count_;
  QCheckBox* template_box_;
  QVector<QCheckBox*> day_boxes_;
};

}  // namespace vz
