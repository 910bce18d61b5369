/*
 * Builds the controls shared by both stock lists and connects their signals to the StockListView
 * given to the constructor. The controls are created before they are connected, because the
 * connections need the pointers. OnCreate then hands the pointers and the mode to Init, which
 * fills the list, and lays the controls out; a resize repeats only the layout. The two subclasses
 * choose caption, mode and controller, and the book stock hangs a pop-up menu on the grid.
 */
#include "client/stock/stock_list_window.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTextDocument>

#include "client/stock/stock_list_view.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "platform/ui/grid.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/tree_view.h"

namespace vz {
namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 640;
constexpr int kFooterHeight = 30;

// Turns the main and the keypad Enter into 13 and passes other keys on as Qt codes. The cast holds
// only for key events, so call it from a key handler.
int KeyCode(QEvent* event) {
  const int key = static_cast<QKeyEvent*>(event)->key();
  return key == Qt::Key_Return || key == Qt::Key_Enter ? 13 : key;
}

}  // namespace

StockListWindow::StockListWindow(const QString& caption, std::string_view mode, StockListView& view)
    : mode_(mode), view_(view) {
  setWindowTitle(caption);
  resize(kWidth, kHeight);
  BuildControls();
  ForwardEvents();
}

// The names given to Add are the keys by which Find returns a control, so a renamed control is
// lost to code that looks it up.
void StockListWindow::BuildControls() {
  search_canvas_ = Add<ui::Canvas>(QStringLiteral("画板1"), QRect(0, 0, 1000, 70));
  edit_box_ = Add<QLineEdit>(QStringLiteral("编辑框1"), QRect(), search_canvas_);
  search_button_ = Add<ui::Button>(QStringLiteral("超级按钮库存"), QRect(1010, 30, 80, 28));
  search_button_->setText(QStringLiteral("搜索"));
  grid_ = Add<ui::Grid>(QStringLiteral("高级表格1"));
  footer_ = Add<ui::HypertextBox>(QStringLiteral("简单超文本框1"), QRect(0, 0, kWidth, kFooterHeight));
  // The totals end the footer's row in cells of their own: spaced, so that their figures do not run together.
  footer_->document()->setDefaultStyleSheet(QStringLiteral("td { padding-left: 6px; padding-right: 6px; }"));
  button_strip_ = Add<ui::Canvas>(QStringLiteral("画板复制用"), QRect(0, 0, 10, kFooterHeight));
  template_button_ = Add<ui::Button>(QStringLiteral("超级按钮复制用"), QRect(0, 0, 80, 26), button_strip_);
  template_button_->setText(QStringLiteral("超级按钮"));
  template_button_->hide();
  balloon_ = Add<ui::BalloonTip>(QStringLiteral("气球提示框1"));
  category_tree_ = Add<ui::TreeView>(QStringLiteral("树型框1"), QRect(0, 0, 220, 300));
  category_tree_->hide();
  distribution_ = Add<ui::ListView>(QStringLiteral("超级列表框1"), QRect(0, 0, 260, 180));
  const bool staff = mode_ == "1";
  distribution_->SetColumns(
      {staff ? QStringLiteral("员工名称") : QStringLiteral("仓库名称"), QStringLiteral("库存数量")},
      {160, 80});
  distribution_->hide();
  // The order counts, since a choice is told by its index: 0 lists all, 1 the sums of zero, 2 the
  // other sums.
  display_choice_ = Add<QComboBox>(QStringLiteral("显示组合框"), QRect(0, 2, 130, 24));
  display_choice_->addItems(
      {QStringLiteral("显示全部"), QStringLiteral("显示库存为零"), QStringLiteral("显示库存不为零")});
  display_choice_->setCurrentIndex(0);
}

void StockListWindow::ForwardEvents() {
  // The lambdas capture the controller itself, not this local name, so they stay valid after the
  // function returns. Connections with the window as context end with it, while the controller
  // lives on.
  StockListView& view = view_;
  connect(search_button_, &QPushButton::clicked, this, [&view] { view.Search(); });
  ui::OnEvent(edit_box_, QEvent::KeyPress, [&view](QEvent* event) {
    view.HandleSearchKey(KeyCode(event));
    return false;
  });
  connect(balloon_, &ui::BalloonTip::LinkClicked, this,
          [&view](const QString& link) { view.HandleLinkClick(link.toStdString()); });
  connect(footer_, &ui::HypertextBox::LinkClicked, this,
          [&view](const QString& link) { view.HandlePageLink(link.toStdString()); });
  connect(grid_, &ui::Grid::CellClicked, this, [&view] { view.HideDropDowns(); });
  connect(grid_, &ui::Grid::CellDoubleClicked, this, [&view] { view.OpenStockLedger(); });
  // Both lists take a pick from the category tree into their panel.
  connect(category_tree_, &ui::TreeView::ItemClicked, this, [&view] { view.PickCategory(); });
}

// Init searches at once, so the struct must be complete before the call; a field left out would
// stay null.
void StockListWindow::OnCreate() {
  StockListControls controls;
  controls.window = this;
  controls.search_canvas = search_canvas_;
  controls.button_strip = button_strip_;
  controls.grid = grid_;
  controls.edit_box = edit_box_;
  controls.search_button = search_button_;
  controls.balloon = balloon_;
  controls.template_button = template_button_;
  controls.footer = footer_;
  controls.category_tree = category_tree_;
  controls.distribution = distribution_;
  controls.display_choice = display_choice_;
  view_.Init(controls, mode_);
  view_.Layout();
}

void StockListWindow::OnResize() {
  view_.Layout();
}

BookStockWindow::BookStockWindow() : StockListWindow(QStringLiteral("帐面库存"), "0", BookStockList()) {
  menu_ = Add<QMenu>(QStringLiteral("右键"));
  QAction* ledger = menu_->addAction(QStringLiteral("库存明细"));
  menu_->addSeparator();
  QAction* old_ledger = menu_->addAction(QStringLiteral("旧件库存明细"));
  StockListView& view = View();
  connect(ledger, &QAction::triggered, this, [&view] { view.OpenStockLedger(); });
  connect(old_ledger, &QAction::triggered, this, [&view] { view.OpenStockLedger(true); });
  // Qt emits customContextMenuRequested only under this policy.
  grid_->setContextMenuPolicy(Qt::CustomContextMenu);
  // A scroll area reports the point in viewport coordinates, so the viewport maps it to the
  // screen.
  connect(grid_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { menu_->popup(grid_->viewport()->mapToGlobal(at)); });
}

StaffStockWindow::StaffStockWindow()
    : StockListWindow(QStringLiteral("员工库存清单"), "1", StaffStockList()) {}

}  // namespace vz
