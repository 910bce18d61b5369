// MoveToWindow "移动到...": files parts or partners under the categories the operator ticks (double
// click ticks and unticks), or, in node mode, gives one category the parent the operator picks. The
// tree always stays fully expanded. The opener sets MoveToWindowRequest() just before opening it
// modally and refreshes its own list afterwards; the request is cleared when the window closes.
#pragma once

#include <memory>

#include "client/shell/move_to_dialog_controller.h"
#include "platform/ui/window.h"

class QPushButton;
class QTabWidget;

namespace vz {

class DeskSession;

namespace ui {
class TreeView;
}

class MoveToWindow : public ui::Window {
  Q_OBJECT

 public:
  // Takes the request of MoveToWindowRequest().
  explicit MoveToWindow(DeskSession& session);
  ~MoveToWindow() override;

  void OnItemDoubleClicked(int position);
  void OnOk();
  void OnCancel();

  ui::TreeView& Tree() const { return *tree_; }

 protected:
  void OnCreate() override;
  void OnDestroy() override;
  void OnResize() override;

 private:
  std::unique_ptr<MoveToController> controller_;
  QTabWidget* tabs_;
  ui::TreeView* tree_;
  QPushButton* ok_;
  QPushButton* cancel_;
};

// Opens the move-to window modally for the request, owned by owner; returns once it has closed.
void OpenMoveToWindow(const MoveToRequest& request, QWidget* owner);

}  // namespace vz
