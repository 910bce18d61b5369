// PictureWindow "图片": the pictures stored for one record (a work order, a goods document, a part) as
// 64 x 64 thumbnails beside a large view in which the operator zooms with the wheel, drags and rotates
// the picture; a chosen file or a pasted picture is uploaded, a stored one exported, opened in a
// viewer of the program, or deleted. The opener sets PictureWindowRequest() just before opening it.
#pragma once

#include <QImage>
#include <QPoint>
#include <QSize>

#include <memory>

#include "client/shell/picture_dialog_controller.h"
#include "platform/ui/window.h"

class QAction;
class QFrame;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPushButton;

namespace vz {

class DeskSession;

namespace ui {
class BalloonTip;
class Canvas;
}  // namespace ui

inline constexpr std::string_view kNoClipboardPictureText = "没有找到剪贴板中的图片数据！";

class PictureWindow : public ui::Window {
  Q_OBJECT

 public:
  // Takes the request of PictureWindowRequest(), whose picture to show is then set back to 0.
  explicit PictureWindow(DeskSession& session);
  ~PictureWindow() override;

  // What the operator does.
  void OnItemChosen();
  void OnListRightClick(const QPoint& position);
  void OnExport();
  void OnOpen();
  void OnPaste();
  void OnDelete();
  void OnCancelPaste();
  void OnUpload();
  void OnRotate();
  void OnWheel(int steps);

  // The size the current picture is shown at, and the picture itself (null before one is chosen).
  QSize DisplaySize() const { return display_; }
  const QImage& CurrentPicture() const { return current_; }
  bool PasteBarShown() const;

 protected:
  void OnCreate() override;
  void OnResize() override;

 private:
  void FillList();
  void FitAndDraw();
  void Draw();
  // The value of the current list item; 0 when there is none.
  long long CurrentValue() const;
  QImage ShownPicture() const;

  std::unique_ptr<PictureDialogController> controller_;
  QFrame* frame_;
  ui::Canvas* canvas_;
  QListWidget* list_;
  QPushButton* rotate_;
  QFrame* paste_bar_;
  ui::BalloonTip* balloon_;
  QMenu* menu_;
  QAction* export_;
  QAction* open_;
  QAction* paste_;
  QAction* delete_;

  QImage current_;
  QSize display_{0, 0};
  bool dragging_ = false;
  QPoint drag_from_;
};

// Opens the picture window for the request, owned by owner; modally when modal (the service-order
// lists), otherwise returning at once.
void OpenPictureWindow(const PictureRequest& request, QWidget* owner, bool modal = false);

}  // namespace vz
