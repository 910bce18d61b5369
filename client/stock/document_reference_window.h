// "引用单据": the still-open lines of earlier documents, ticked and handed back to the goods document
// being edited, which copies them with their source lines. Input g_referenceCondition, output
// g_referenceResult (the ticked wxmx IDs joined by "|", empty when nothing was chosen).
#pragma once

#include "platform/ui/window.h"

class QCheckBox;
class QFrame;
class QLineEdit;
class QPushButton;

namespace vz {

namespace ui {
class DateBox;
class Grid;
}  // namespace ui

class DocumentReferenceWindow : public ui::Window {
  Q_OBJECT

 public:
  DocumentReferenceWindow();

  void Search();
  void ToggleSelectAll();
  // Hands the ticked lines back and closes; with nothing ticked the window stays open.
  void Choose();
  void RemoveRow();

 protected:
  void OnCreate() override;
  void OnResize() override;

 private:
  QFrame* search_area_;
  ui::DateBox* start_;
  ui::DateBox* end_;
  QLineEdit* number_;
  QLineEdit* customer_;
  QPushButton* search_;
  ui::Grid* grid_;
  QCheckBox* select_all_;
  QPushButton* choose_;
  QPushButton* remove_;
  QLineEdit* summary_;
};

}  // namespace vz
