/*
 * Builds the set of controls an order list hands over and passes their events on to an
 * OrderListController. The constructor creates and connects the controls; OnCreate then gives them
 * to the controller together with the kind, and each resize asks it for a new layout. The
 * controller is held by reference, so it must outlive the window.
 */
#include "client/workorders/testing/order_list_harness_window.h"

#include <QCheckBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "platform/ui/grid.h"
#include "platform/ui/hypertext.h"

namespace vz::testing_support {
namespace {

// Enter as the list windows hand it on: the key code 13.
int KeyCode(const QKeyEvent& event) {
  // Qt has separate codes for the main Return key and the keypad's Enter, and neither is 13. Both
  // are mapped to it; other keys keep their Qt code.
  return event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter ? 13 : event.key();
}

}  // namespace

OrderListHarnessWindow::OrderListHarnessWindow(OrderListController& controller, std::string_view kind)
    : controller_(controller), kind_(kind) {
  setWindowTitle(kind_ == "1"   ? QStringLiteral("安装管理")
                 : kind_ == "3" ? QStringLiteral("提成输入")
                                : QStringLiteral("维修检测"));
  resize(1200, 700);
  OrderListControls& c = controls_;
  c.list_window = this;
  c.search_head = Add<ui::Canvas>(QStringLiteral("画板头1"), QRect(0, 60, 900, 34));
  c.search_editor = Add<QLineEdit>(QStringLiteral("编辑框1"), QRect(), c.search_head);
  c.button1 = Add<ui::Button>(QStringLiteral("超级按钮1"), QRect(0, 0, 1, 1), c.search_head);
  c.advanced_search_head = Add<ui::Canvas>(QStringLiteral("画板头2"), QRect(0, 94, 1200, 70));
  c.advanced_search_editor = Add<QLineEdit>(QStringLiteral("编辑框2"), QRect(), c.advanced_search_head);
  c.button2 = Add<ui::Button>(QStringLiteral("超级按钮2"), QRect(0, 0, 1, 1), c.advanced_search_head);
  c.keyword_area = Add<QFrame>(QStringLiteral("外形框简搜索底"), QRect(910, 64, 200, 28));
  c.keyword_area->setFrameShape(QFrame::Box);
  c.keyword_box = Add<QLineEdit>(QStringLiteral("编辑框100"), QRect(1, 1, 198, 26), c.keyword_area);
  // The prompt is ordinary text in the box, not a placeholder, which is why gaining focus has to
  // remove it.
  c.keyword_box->setText(QString::fromUtf8(kKeywordPrompt.data(), kKeywordPrompt.size()));
  c.search_button = Add<QPushButton>(QStringLiteral("超级按钮_搜索"), QRect(1120, 64, 60, 26));
  c.search_button->setText(QStringLiteral("搜索"));
  c.button_template = Add<ui::Button>(QStringLiteral("超级按钮复制用"), QRect(0, 0, 60, 30));
  c.button_template->setText(QStringLiteral("保存"));
  c.button_template->hide();
  c.canvas_template = Add<ui::Canvas>(QStringLiteral("画板复制用"), QRect(0, 0, 10, 10));
  c.canvas_template->hide();
  c.status_box_template = Add<QCheckBox>(QStringLiteral("选择框_状态"), QRect(1100, 38, 60, 18));
  c.status_box_template->setText(QStringLiteral("全选"));
  c.footer_box = Add<ui::HypertextBox>(QStringLiteral("简单超文本框1"), QRect(0, 600, 1200, 22));
  c.balloon = Add<ui::BalloonTip>(QStringLiteral("气球提示框1"));
  c.list_grid = Add<ui::Grid>(QStringLiteral("高级表格1"), QRect(0, 170, 1200, 400));
  // Kind "3" gets no parts grid, so `parts_grid` keeps its default there.
  if (kind_ != "3") c.parts_grid = Add<ui::Grid>(QStringLiteral("高级表格配件"), QRect(0, 0, 10, 10));
  c.list_menu = Add<QMenu>(QStringLiteral("右键"));

  connect(c.search_button, &QPushButton::clicked, this, [this] { controller_.Search(); });
  // clicked fires for the user's clicks only; a tick set by code does not come back to the
  // controller as a filter change.
  connect(c.status_box_template, &QCheckBox::clicked, this,
          [this] { controller_.HandleFilterClick(controls_.status_box_template); });
  connect(c.footer_box, &ui::HypertextBox::LinkClicked, this,
          [this](const QString& link) { controller_.HandlePageLink(link.toStdString()); });
  ui::OnEvent(c.keyword_box, QEvent::FocusIn, [this](QEvent*) {
    // Only the untouched prompt is cleared; a keyword typed earlier stays when the box is entered
    // again.
    if (controls_.keyword_box->text() == QString::fromUtf8(kKeywordPrompt.data(), kKeywordPrompt.size()))
      controls_.keyword_box->clear();
    return false;
  });
  ui::OnEvent(c.keyword_box, QEvent::KeyPress, [this](QEvent* event) {
    controller_.HandleSearchKey(KeyCode(*static_cast<QKeyEvent*>(event)));
    // The answer is false whatever the controller did with the key, unlike the handler below,
    // whose answer follows the controller's result.
    return false;
  });
  ui::OnEvent(c.advanced_search_editor, QEvent::KeyPress, [this](QEvent* event) {
    // Answers false only when the controller returns 1, and true for any other result.
    return controller_.HandlePanelKey(KeyCode(*static_cast<QKeyEvent*>(event)), 0) != 1;
  });
}

void OrderListHarnessWindow::OnCreate() {
  // Runs after the constructor, so the controller receives a complete set of controls.
  controller_.Init(controls_, kind_);
}

void OrderListHarnessWindow::OnResize() {
  controller_.Layout();
}

}  // namespace vz::testing_support
