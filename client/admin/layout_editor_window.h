// The layout editor "调整": a modal window in which an operator renames, shows or hides, resizes and
// reorders the entries of one layout (section H) and stores the result. The caller sets
// g_layoutEditorKey and g_layoutEditorMode first; after a save g_layoutEditorKey holds the stored row's
// ID. Closing empties g_layoutEditorName.
#pragma once

#include <memory>
#include <vector>

#include "client/admin/layout_editor_controller.h"
#include "platform/ui/window.h"

class QPushButton;

namespace vz {

namespace ui {
class Grid;
}

class LayoutTexts;
struct ModuleEntry;

// The editor's entry in the module table.
inline constexpr std::string_view kLayoutEditorItem = "调整";

class LayoutEditorWindow : public ui::Window {
  Q_OBJECT

 public:
  LayoutEditorWindow(DataService& data, TableGateway& gateway);
  ~LayoutEditorWindow() override;

  void OnConfirm();
  void OnRename();
  void OnChangeWidth();
  void OnSwitchShown();
  void OnMove(int step);
  void OnClearStoredText();

 protected:
  void OnCreate() override;
  void OnResize() override;
  void OnDestroy() override;

 private:
  std::vector<LayoutEditorRow> GridRows() const;
  // The cell's text replaced by what the operator types into an input box.
  void EditCell(int column);

  std::unique_ptr<LayoutTexts> layouts_;
  LayoutEditorController controller_;

  ui::Grid* grid_;
  QPushButton* confirm_;
  QPushButton* cancel_;
  QPushButton* rename_;
  QPushButton* width_;
  QPushButton* switch_;
  QPushButton* up_;
  QPushButton* down_;
  QPushButton* clear_;
  QPushButton* template_label_;
  QPushButton* template_name_label_;
};

// The module table's factory: the editor on the session's data service.
ui::Window* MakeLayoutEditorWindow(const ModuleEntry& entry);

}  // namespace vz
