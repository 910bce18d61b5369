// The window "单据类型设置": an administrator edits one document kind's name, code and numbering and
// its form layout, shown as a tree of the layout's members with an in-place value editor.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "client/admin/document_type_controller.h"
#include "platform/ui/window.h"

class QComboBox;
class QGroupBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QTreeWidget;

namespace vz {

class DocumentTypeWindow : public ui::Window {
  Q_OBJECT

 public:
  // The kind's klb ID; the example number is made for `today` (the clock's date when not given).
  explicit DocumentTypeWindow(std::string kind_id,
                              std::optional<std::chrono::year_month_day> today = std::nullopt);

  // A double click on tree item `index`: column 0 expands or collapses, column 1 edits the value.
  void OnTreeDoubleClick(int index, int column);
  // The value editor lost the focus: its text goes into the layout.
  void OnEditorLostFocus();
  void OnMoveUp();
  void OnMoveDown();
  void OnPatternChanged();
  void OnRestoreDefaults();
  void OnSave();

  // The tree's items and the layout as edited.
  const DocumentTypeController& controller() const { return controller_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ShowTree(int selected);
  void MoveSelected(int step);
  KindNumbering NumberingShown() const;

  DocumentTypeController controller_;
  std::chrono::year_month_day today_;
  QLineEdit* name_;
  QLineEdit* prefix_;
  QRadioButton* day_;
  QRadioButton* month_;
  QRadioButton* year_;
  QRadioButton* unified_;
  QComboBox* date_part_;
  QComboBox* separator_;
  QComboBox* counter_;
  QLineEdit* example_;
  QGroupBox* numbering_frame_;
  QGroupBox* details_frame_;
  QTreeWidget* tree_;
  QComboBox* editor_;
  QMenu* move_menu_;
  QPushButton* save_;
  QPushButton* restore_;
  ValueEditor editing_;
  int edited_item_ = -1;
  bool saving_ = false;  // a save runs (it waits for the host, taking events meanwhile)
};

}  // namespace vz
