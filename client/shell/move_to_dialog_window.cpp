/*
 * Shows the category tree and turns the operator's ticks, or the selected item, into one call on
 * MoveToController. The constructor copies the shared request into the controller, OnCreate loads
 * the tree, and OnOk passes on the choice. A tick is stored only as the item's image index, so the
 * picture order in TreeImages must match the image constants of the controller header. An answer
 * text keeps the window open for another try; an empty answer closes it. OnDestroy then resets the
 * shared request.
 */
#include "client/shell/move_to_dialog_window.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>

#include "client/documents/table_gateway.h"
#include "client/shell/desk_session.h"
#include "client/shell/message_window.h"
#include "platform/ui/image_list.h"
#include "platform/ui/tree_view.h"

namespace vz {

namespace {

QString Text(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A tree whose items cannot be collapsed: every category stays in sight while the operator ticks.
class ExpandedTree : public ui::TreeView {
 public:
  using TreeView::TreeView;

 protected:
  // The base class handles the click first, so selection still works. Whatever it collapsed is
  // then expanded again.
  void mousePressEvent(QMouseEvent* event) override {
    TreeView::mousePressEvent(event);
    for (int position = 0; position < ItemCount(); ++position)
      if (!IsExpanded(position)) SetExpanded(position, true);
  }
};

QPixmap TickBox(bool ticked) {
  QPixmap picture(16, 16);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(90, 90, 90), 1));
  painter.setBrush(Qt::white);
  painter.drawRect(2, 2, 11, 11);
  if (ticked) {
    painter.setPen(QPen(QColor(20, 120, 40), 2));
    painter.drawPolyline(QPolygon({QPoint(4, 8), QPoint(7, 11), QPoint(12, 4)}));
  }
  return picture;
}

QPixmap Folder() {
  QPixmap picture(16, 16);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setPen(QColor(160, 120, 30));
  painter.setBrush(QColor(240, 200, 90));
  painter.drawRect(1, 4, 13, 9);
  painter.drawRect(1, 2, 6, 2);
  return picture;
}

// 0 unticked, 1 ticked (2 and 3 their selected forms), 4 a category of node mode.
ui::ImageList TreeImages() {
  // The order of the calls fixes the indexes: the first picture is kUntickedImage (0), the second
  // kTickedImage (1) and the fifth kNodeImage (4).
  ui::ImageList images;
  images.Add(TickBox(false));
  images.Add(TickBox(true));
  images.Add(TickBox(false));
  images.Add(TickBox(true));
  images.Add(Folder());
  return images;
}

// Qt stacks override cursors, so each set needs exactly one restore. A copy would restore twice,
// hence no copying.
class WaitCursor {
 public:
  WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace

MoveToWindow::MoveToWindow(DeskSession& session) {
  controller_ =
      std::make_unique<MoveToController>(session.data_service(), GetTableGateway(), MoveToWindowRequest());
  setWindowTitle(QStringLiteral("移动到..."));
  resize(380, 520);
  tabs_ = Add<QTabWidget>(QStringLiteral("选择夹1"));
  auto* page = new QWidget;
  tabs_->addTab(page, QStringLiteral("分类信息"));
  tree_ = Add<ExpandedTree>(QStringLiteral("树型框1"), QRect(), page);
  tree_->SetImageList(TreeImages());
  ok_ = Add<QPushButton>(QStringLiteral("按钮1"));
  ok_->setText(QStringLiteral("确定"));
  cancel_ = Add<QPushButton>(QStringLiteral("按钮2"));
  cancel_->setText(QStringLiteral("取消"));
  connect(tree_, &ui::TreeView::ItemDoubleClicked, this,
          [this](int position, int) { OnItemDoubleClicked(position); });
  connect(ok_, &QPushButton::clicked, this, &MoveToWindow::OnOk);
  connect(cancel_, &QPushButton::clicked, this, &MoveToWindow::OnCancel);
}

MoveToWindow::~MoveToWindow() = default;

void MoveToWindow::OnCreate() {
  tree_->ClearItems();
  // Node depths count from 1 and tree levels from 0. The value kept with the item is what OnOk
  // reads back as the category code.
  for (const CategoryNode& node : controller_->LoadTree())
    tree_->AddItem(Text(node.caption), node.depth - 1, node.icon, QVariant::fromValue(node.value));
  // In node mode this is already a choice: OK without another selection moves the category to the
  // first fixed item, whose value is -1.
  if (tree_->ItemCount() > 0) tree_->SetCurrent(0);
}

void MoveToWindow::OnItemDoubleClicked(int position) {
  // Without this return, a double click in node mode would turn image 4 into 0, an empty tick box.
  if (controller_->NodeMode() || position < 0) return;
  tree_->SetImage(position, tree_->Image(position) == kUntickedImage ? kTickedImage : kUntickedImage);
}

void MoveToWindow::OnOk() {
  std::string answer;
  {
    // The inner block ends before the message box opens, so the operator does not get the wait
    // cursor there.
    WaitCursor wait;
    if (controller_->NodeMode()) {
      const int current = tree_->Current();
      answer = current < 0 ? std::string(kChooseCategoryText)
                           : controller_->MoveCategory(tree_->Value(current).toLongLong());
    } else {
      std::vector<long long> ticked;
      // Collected from top to bottom, the tree order that FileRecords expects, whatever order the
      // operator ticked in.
      for (int position = 0; position < tree_->ItemCount(); ++position)
        if (tree_->Image(position) == kTickedImage) ticked.push_back(tree_->Value(position).toLongLong());
      answer = controller_->FileRecords(ticked);
    }
  }
  if (!answer.empty()) {
    ShowMessageBox(Text(answer));
    return;
  }
  Close();
}

void MoveToWindow::OnCancel() {
  Close();
}

void MoveToWindow::OnDestroy() {
  MoveToWindowRequest() = MoveToRequest();
}

void MoveToWindow::OnResize() {
  // The tabs end 52 pixels above the bottom edge; the 30-pixel buttons start 42 above it, which
  // leaves 10 between them.
  tabs_->setGeometry(8, 8, width() - 16, height() - 60);
  tree_->setGeometry(4, 4, tabs_->width() - 12, tabs_->height() - 36);
  ok_->setGeometry(width() - 196, height() - 42, 86, 30);
  cancel_->setGeometry(width() - 100, height() - 42, 86, 30);
}

void OpenMoveToWindow(const MoveToRequest& request, QWidget* owner) {
  // Must come before the window is created, because its constructor reads the request.
  MoveToWindowRequest() = request;
  (new MoveToWindow(Session()))->ShowModal(owner);
}

}  // namespace vz
