// The incoming-call window "来电显示": today's calls, and for the chosen call who is calling (the
// customer, the customer's or the number's work orders) and every call from that number with its note.
// From here the operator writes call notes, registers a work order or a complaint for the caller, adds
// or edits the customer and opens a past work order. It is created once and then only hidden and
// shown; each new incoming call (its timer picks the number up) reloads it and shows it again.
#pragma once

#include "client/messaging/incoming_call_controller.h"
#include "platform/ui/window.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;

namespace vz {

namespace ui {
class Grid;
class Timer;
class ToolBar;
}  // namespace ui

class IncomingCallWindow : public ui::Window {
  Q_OBJECT

 public:
  // The note toolbar's buttons by position.
  enum NoteButton { kThisCall = 1, kDeleteNote = 3, kSaveNote = 5 };

  IncomingCallWindow();
  ~IncomingCallWindow() override;

  // Whether the window exists (shown or hidden).
  static bool Exists();

  // Reloads today's calls, shows the newest and makes the window visible.
  void ShowTodayCallList();
  void ShowCallerDetails(const std::string& number);
  void ListCallsOfNumber();
  void ShowCallNote();
  void RegisterWorkOrder();
  void RegisterComplaint();
  void EditCustomer(bool new_customer);
  // "时钟1": a waiting caller's number reloads the window.
  void OnClock();

 protected:
  void OnCreate() override;
  bool OnCanClose() override;
  void OnDestroy() override;
  void OnResize() override;

 private:
  void LoadTodayCalls();
  void OnCallChosen(int row);
  void OnNoteToolbar(int button);
  void SelectListedCall(const QString& id);
  void OpenHistoryOrder(int row);

  IncomingCallController controller_;
  std::string customer_id_;
  bool loading_ = false;
  QTabWidget* tabs_;
  QWidget* page_;
  QLabel* calls_label_;
  QLabel* details_label_;
  QLabel* history_label_;
  ui::Grid* calls_;
  QPlainTextEdit* details_;
  ui::Grid* orders_;
  QTreeWidget* number_calls_;
  QLineEdit* note_;
  ui::ToolBar* note_bar_;
  QCheckBox* by_phone_;
  QPushButton* new_customer_;
  QPushButton* edit_customer_;
  QPushButton* register_order_;
  QPushButton* register_complaint_;
  QPushButton* cancel_;
  ui::Timer* clock_;
};

}  // namespace vz
