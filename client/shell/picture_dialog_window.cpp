/*
 * Lets the operator browse, view and edit the picture set of one record through a controller that
 * does the reading and storing. Two fields carry the view: current_ holds the pixels and display_
 * the size they are shown at, and Draw renders the canvas from both. Choosing or pasting replaces
 * current_ and fits it to the frame, zooming changes display_, and rotating replaces both. List
 * rows carry their picture's value as item data, which is how the handlers tell stored pictures
 * from the row that adds one. The request has to be set before the window is constructed.
 */
#include "client/shell/picture_dialog_window.h"

#include <QAction>
#include <QClipboard>
#include <QCursor>
#include <QDate>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QTransform>

#include <algorithm>

#include "client/documents/table_gateway.h"
#include "client/shell/desk_session.h"
#include "client/shell/message_window.h"
#include "client/shell/permission.h"
#include "platform/ui/canvas.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/hypertext.h"

namespace vz {

namespace {

constexpr int kListWidth = 200;
constexpr int kThumbnail = 64;

QString Text(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// No format is named, so Qt finds it from the bytes themselves; bytes it cannot read give a null
// image, which the callers test for or ShownPicture leaves out.
QImage Decode(const std::string& bytes) {
  QImage image;
  image.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()));
  return image;
}

// A stored picture in its own size, inside the program: nothing outside it is started on a stored name.
class PictureViewWindow : public ui::Window {
 public:
  PictureViewWindow(const QString& caption, const QImage& picture) {
    setWindowTitle(caption);
    scroll_ = Add<QScrollArea>(QStringLiteral("滚动框1"));
    auto* label = new QLabel;
    label->setObjectName(QStringLiteral("图片框1"));
    label->setPixmap(QPixmap::fromImage(picture));
    label->resize(picture.size());
    scroll_->setWidget(label);
    scroll_->setAlignment(Qt::AlignCenter);
    // The extra 24 pixels leave room round the picture, and the limits keep the window usable: a
    // 100 x 50 picture opens at 320 x 240, a 3000 x 700 one at 1200 x 724.
    resize(std::clamp(picture.width() + 24, 320, 1200), std::clamp(picture.height() + 24, 240, 800));
  }

 protected:
  void OnResize() override { scroll_->setGeometry(0, 0, width(), height()); }

 private:
  QScrollArea* scroll_;
};

}  // namespace

PictureWindow::PictureWindow(DeskSession& session) {
  controller_ = std::make_unique<PictureDialogController>(
      session.data_client(), GetTableGateway(), session.program_folder(), PictureWindowRequest(),
      [](const std::string& text) { ShowMessageBox(Text(text)); });
  setWindowTitle(QStringLiteral("图片"));
  resize(900, 600);

  frame_ = Add<QFrame>(QStringLiteral("外形框1"));
  frame_->setFrameShape(QFrame::Box);
  frame_->setAutoFillBackground(true);
  QPalette shade = frame_->palette();
  shade.setColor(QPalette::Window, QColor(96, 96, 96));
  frame_->setPalette(shade);
  // As a child of the frame the canvas is clipped to it and positioned in its coordinates, so a
  // dragged picture does not paint over the list.
  canvas_ = Add<ui::Canvas>(QStringLiteral("画板1"), QRect(0, 0, 1, 1), frame_);
  canvas_->setCursor(Qt::SizeAllCursor);

  list_ = Add<QListWidget>(QStringLiteral("超级列表框1"));
  list_->setIconSize(QSize(kThumbnail, kThumbnail));
  list_->setSpacing(2);
  list_->setContextMenuPolicy(Qt::CustomContextMenu);
  list_->resize(kListWidth, 400);
  rotate_ = Add<QPushButton>(QStringLiteral("超级按钮1"));
  rotate_->setText(QStringLiteral("旋转"));

  paste_bar_ = Add<QFrame>(QStringLiteral("外形框2"));
  paste_bar_->setFrameShape(QFrame::Box);
  paste_bar_->setAutoFillBackground(true);
  auto* hint = Add<QLabel>(QStringLiteral("标签粘贴"), QRect(10, 10, kListWidth - 20, 60), paste_bar_);
  hint->setWordWrap(true);
  hint->setText(QStringLiteral("粘贴的图片显示在左侧，上传保存后加入列表。"));
  auto* cancel = Add<QPushButton>(QStringLiteral("超级按钮取消粘贴"), QRect(10, 80, 80, 30), paste_bar_);
  cancel->setText(QStringLiteral("取消"));
  auto* upload = Add<QPushButton>(QStringLiteral("超级按钮上传"), QRect(100, 80, 90, 30), paste_bar_);
  upload->setText(QStringLiteral("上传保存"));
  paste_bar_->hide();

  balloon_ = Add<ui::BalloonTip>(QStringLiteral("气球提示框1"));
  menu_ = Add<QMenu>(QStringLiteral("右键"));
  export_ = menu_->addAction(QStringLiteral("导出"));
  open_ = menu_->addAction(QStringLiteral("打开"));
  menu_->addSeparator();
  paste_ = menu_->addAction(QStringLiteral("粘贴"));
  menu_->addSeparator();
  delete_ = menu_->addAction(QStringLiteral("删除"));

  connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem*) { OnItemChosen(); });
  connect(list_, &QWidget::customContextMenuRequested, this, &PictureWindow::OnListRightClick);
  connect(rotate_, &QPushButton::clicked, this, &PictureWindow::OnRotate);
  connect(cancel, &QPushButton::clicked, this, &PictureWindow::OnCancelPaste);
  connect(upload, &QPushButton::clicked, this, &PictureWindow::OnUpload);
  connect(export_, &QAction::triggered, this, &PictureWindow::OnExport);
  connect(open_, &QAction::triggered, this, &PictureWindow::OnOpen);
  connect(paste_, &QAction::triggered, this, &PictureWindow::OnPaste);
  connect(delete_, &QAction::triggered, this, &PictureWindow::OnDelete);
  connect(canvas_, &ui::Canvas::WheelTurned, this, &PictureWindow::OnWheel);
  // The picture is dragged about inside its frame with the left button.
  connect(canvas_, &ui::Canvas::MousePressed, this, [this](const QPoint& point, Qt::MouseButton button) {
    dragging_ = button == Qt::LeftButton;
    drag_from_ = point;
  });
  connect(canvas_, &ui::Canvas::MouseMoved, this, [this](const QPoint& point) {
    // Both points are in canvas coordinates, so the grabbed spot stays under the cursor and
    // drag_from_ needs no update: pressed at (10, 10) and moved to (40, 25), a canvas at (0, 0)
    // goes to (30, 15).
    if (dragging_) canvas_->move(canvas_->pos() + point - drag_from_);
  });
  connect(canvas_, &ui::Canvas::MouseReleased, this,
          [this](const QPoint&, Qt::MouseButton) { dragging_ = false; });
}

PictureWindow::~PictureWindow() = default;

void PictureWindow::OnCreate() {
  // The layout comes first because fitting a picture reads the frame's size.
  OnResize();
  current_ = QImage();
  display_ = QSize(0, 0);
  FillList();
  const long long to_show = controller_->request().to_show;
  if (to_show > 0) {
    for (int row = 0; row < list_->count(); ++row) {
      if (list_->item(row)->data(Qt::UserRole).toLongLong() != to_show) continue;
      list_->setCurrentRow(row);
      OnItemChosen();
      break;
    }
  }
  PictureWindowRequest().to_show = 0;
}

// Rebuilds all rows, so the current item is lost and CurrentValue() returns 0 until a row becomes
// current again.
void PictureWindow::FillList() {
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  list_->clear();
  for (const PictureListItem& item : controller_->ListPictures()) {
    const QImage picture = Decode(item.bytes);
    QPixmap thumbnail(kThumbnail, kThumbnail);
    thumbnail.fill(Qt::white);
    if (!picture.isNull())
      thumbnail = QPixmap::fromImage(
          picture.scaled(kThumbnail, kThumbnail, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    auto* entry = new QListWidgetItem(QIcon(thumbnail), Text(item.caption), list_);
    entry->setData(Qt::UserRole, QVariant::fromValue(item.value));
  }
  QGuiApplication::restoreOverrideCursor();
}

long long PictureWindow::CurrentValue() const {
  QListWidgetItem* item = list_->currentItem();
  return item ? item->data(Qt::UserRole).toLongLong() : 0;
}

bool PictureWindow::PasteBarShown() const {
  return !paste_bar_->isHidden();
}

// Runs for a click, for the picture asked for at opening and after a cancelled paste. An unsaved
// owner stops it before either branch; the adding row then asks for a file, while a positive value
// loads that picture.
void PictureWindow::OnItemChosen() {
  if (!controller_->OwnerSaved()) {
    ShowMessageBox(Text(kSaveFirstText));
    return;
  }
  const long long value = CurrentValue();
  if (value == kAddPictureValue) {
    const std::optional<QString> file = ui::OpenFileDialog(
        QStringLiteral("打开"), QStringLiteral("(*.jpg)|*.jpg|(*.gif)|*.gif"), QString(), this);
    if (!file || file->isEmpty()) return;
    const std::string answer = controller_->UploadFile(file->toStdString());
    if (answer.empty()) {
      FillList();
    } else {
      ShowMessageBox(Text(answer));
    }
    return;
  }
  if (value <= 0) return;
  if (const std::optional<std::string> bytes = controller_->PictureBytes(value)) current_ = Decode(*bytes);
  FitAndDraw();
}

// Undoes an earlier drag before fitting, so a newly chosen picture starts at the frame's top left
// corner.
void PictureWindow::FitAndDraw() {
  canvas_->move(0, 0);
  display_ = FitPictureSize(current_.size(), frame_->size());
  Draw();
}

// Scales from current_ each time, so repeated zooming does not add up losses. The aspect ratio is
// ignored because display_ already decides both sides.
QImage PictureWindow::ShownPicture() const {
  if (current_.isNull() || display_.isEmpty()) return QImage();
  if (current_.size() == display_) return current_;
  return current_.scaled(display_, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void PictureWindow::Draw() {
  // The picture is drawn whole before the canvas shows it: the canvas paints its items at once.
  const QImage shown = ShownPicture();
  canvas_->Clear();
  canvas_->resize(display_.isEmpty() ? QSize(1, 1) : display_);
  if (!shown.isNull()) canvas_->DrawPicture(0, 0, shown);
}

// Only display_ changes, and the canvas keeps its dragged position. Each step adds the same amount
// to both sides: three steps take 400 x 300 to 490 x 390.
void PictureWindow::OnWheel(int steps) {
  if (current_.isNull()) return;
  display_ = ZoomPictureSize(display_, steps);
  Draw();
}

// Turns the picture as shown, so the zoomed size becomes the size of current_: 800 x 600 shown at
// 400 x 300 becomes 300 x 400 in both fields. Choosing the item again loads the stored pixels.
void PictureWindow::OnRotate() {
  const QImage shown = ShownPicture();
  if (shown.isNull()) return;
  current_ = shown.transformed(QTransform().rotate(90));
  display_ = current_.size();
  Draw();
}

void PictureWindow::OnListRightClick(const QPoint& position) {
  // A click beside the rows finds no item and leaves the current one, which the menu then applies
  // to.
  if (QListWidgetItem* item = list_->itemAt(position)) list_->setCurrentItem(item);
  const bool stored = CurrentValue() > 0;
  export_->setEnabled(stored);
  open_->setEnabled(stored);
  delete_->setEnabled(stored);
  paste_->setEnabled(true);
  menu_->popup(list_->viewport()->mapToGlobal(position));
}

void PictureWindow::OnExport() {
  QListWidgetItem* item = list_->currentItem();
  if (!item || CurrentValue() <= 0) return;
  const QString caption = item->text();
  const QString extension = Text(CaptionExtension(caption.toStdString()));
  const QString filter =
      extension.isEmpty() ? QStringLiteral("(*.*)|*.*") : QStringLiteral("(*.%1)|*.%1").arg(extension);
  std::optional<QString> path = ui::SaveFileDialog(QStringLiteral("导出"), filter, caption, this);
  if (!path || path->isEmpty()) return;
  // The default extension: a name typed without one takes the caption's.
  std::filesystem::path file(path->toStdString());
  // The extension comes without its dot: "typed" becomes "typed.png" for a caption ending in .png,
  // while a typed "out.doc" is kept as it is.
  if (file.extension().empty() && !extension.isEmpty()) file += "." + extension.toStdString();
  ShowMessageBox(WritePictureFile(ShownPicture(), file) ? QStringLiteral("数据导出成功")
                                                        : QStringLiteral("数据导出失败"));
}

void PictureWindow::OnOpen() {
  QListWidgetItem* item = list_->currentItem();
  const long long value = CurrentValue();
  if (!item || value <= 0) return;
  QImage picture;
  // Name and content both have to pass: the bytes are read only for a picture extension, and
  // either failure leaves picture null for the one message below.
  if (IsPictureExtension(CaptionExtension(item->text().toStdString()))) {
    if (const std::optional<std::string> bytes = controller_->PictureBytes(value)) picture = Decode(*bytes);
  }
  if (picture.isNull()) {
    ShowMessageBox(Text(kNotAPictureText));
    return;
  }
  (new PictureViewWindow(item->text(), picture))->Show(this);
}

// Leaves the list's current item alone, so OnCancelPaste can go back to it.
void PictureWindow::OnPaste() {
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  const QImage pasted = QGuiApplication::clipboard()->image();
  if (!pasted.isNull()) {
    current_ = pasted;
    FitAndDraw();
    // OnResize skips the bar while it is hidden, so it is placed over the list here before it
    // appears.
    paste_bar_->setGeometry(list_->geometry());
    paste_bar_->show();
    paste_bar_->raise();
  } else {
    balloon_->ShowAtCursor(Text(kNoClipboardPictureText));
  }
  QGuiApplication::restoreOverrideCursor();
}

void PictureWindow::OnCancelPaste() {
  paste_bar_->hide();
  OnItemChosen();
}

// The early returns keep the paste bar up, so the operator can try again with the same picture; it
// goes only after a successful upload.
void PictureWindow::OnUpload() {
  const std::optional<QString> name = ui::InputBox(
      QStringLiteral("确定要上传保存此图片吗？\n\n请输入文件名称..."), QStringLiteral("上传图片"),
      QStringLiteral("粘上传") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")), this);
  if (!name) return;
  if (name->trimmed().isEmpty()) {
    ShowMessageBox(Text(kNoUploadNameText), 0, QStringLiteral("错误"));
    return;
  }
  const std::string answer = controller_->UploadPasted(name->toStdString(), current_);
  if (answer.empty()) {
    FillList();
    paste_bar_->hide();
    return;
  }
  const bool own = answer == kNoUploadNameText || answer == kTempWriteFailedText;
  ShowMessageBox(Text(answer), 0, own ? QStringLiteral("错误") : QString());
}

void PictureWindow::OnDelete() {
  const long long value = CurrentValue();
  if (value <= 0) return;
  // The right is checked before the question, so an operator without it is not asked to confirm.
  if (!CheckPermission(kPictureDeleteRight, true)) return;
  if (ShowMessageBox(QStringLiteral("确定要删除当前图片吗？"), ui::kButtonsYesNo + ui::kIconQuestion) !=
      ui::kAnswerYes)
    return;
  const std::string answer = controller_->DeletePicture(value);
  if (!answer.empty()) {
    ShowMessageBox(Text(answer));
    return;
  }
  // takeItem() hands the item over to the caller, so it is deleted here; the row goes only once
  // the controller reports success.
  delete list_->takeItem(list_->currentRow());
}

void PictureWindow::OnResize() {
  // The list keeps its width and the frame takes the rest: at 900 x 600 the frame is 700 x 600 and
  // the list 200 x 540 at (700, 56), with the rotate button above it.
  const int list_width = list_->width() > 1 ? list_->width() : kListWidth;
  frame_->setGeometry(0, 0, width() - list_width, height());
  list_->setGeometry(frame_->width(), 56, list_width, height() - 60);
  rotate_->setGeometry(list_->x() + 10, 14, 80, 30);
  if (!paste_bar_->isHidden()) paste_bar_->setGeometry(list_->geometry());
}

void OpenPictureWindow(const PictureRequest& request, QWidget* owner, bool modal) {
  PictureWindowRequest() = request;
  auto* window = new PictureWindow(Session());
  if (modal) {
    window->ShowModal(owner);
  } else {
    window->Show(owner);
  }
}

}  // namespace vz
