/*
 * Builds the shared controls of a work-order list window and returns them as one set of pointers
 * for the controller. Each search head is made before the editor and button that take it as their
 * parent, and the keyword frame before its box. The one piece of behaviour attached here is the
 * clearing of the keyword hint.
 */
#include "client/workorders/order_list_window_controls.h"

#include <QCheckBox>
#include <QFrame>
#include <QLineEdit>
#include <QMenu>

#include "client/workorders/order_list_query.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "platform/ui/grid.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/window.h"

namespace vz {

namespace {

constexpr int kWidth = 1280;
constexpr int kBandTop = 35;
constexpr int kSearchTop = 60;
constexpr int kFooterHeight = 24;

}  // namespace

OrderListControls AddOrderListControls(ui::Window& window) {
  using ui::Button;
  using ui::Canvas;
  OrderListControls c;
  c.list_window = &window;
  c.canvas_template = window.Add<Canvas>(QStringLiteral("画板复制用"), QRect(0, 0, 10, 10));
  c.canvas_template->hide();
  c.button_template = window.Add<Button>(QStringLiteral("超级按钮复制用"), QRect(0, 0, 60, 26));
  c.button_template->setText(QStringLiteral("保存"));
  c.button_template->hide();
  c.status_box_template = window.Add<QCheckBox>(QStringLiteral("选择框_状态"), QRect(4, kBandTop + 2, 60, 20));
  c.status_box_template->setText(QStringLiteral("全选"));

  c.search_head = window.Add<Canvas>(QStringLiteral("画板头1"), QRect(0, kSearchTop, 900, 34));
  // The empty rectangle gives the editor no place or size of its own at this point; the same holds
  // for the second head's editor.
  c.search_editor = window.Add<QLineEdit>(QStringLiteral("编辑框1"), QRect(), c.search_head);
  c.button1 = window.Add<Button>(QStringLiteral("超级按钮1"), QRect(0, 0, 10, 10), c.search_head);
  c.button1->hide();
  c.advanced_search_head = window.Add<Canvas>(QStringLiteral("画板头2"), QRect(0, kSearchTop + 34, 900, 62));
  c.advanced_search_editor = window.Add<QLineEdit>(QStringLiteral("编辑框2"), QRect(), c.advanced_search_head);
  c.button2 = window.Add<Button>(QStringLiteral("超级按钮2"), QRect(0, 0, 10, 10), c.advanced_search_head);
  c.button2->hide();
  c.keyword_area = window.Add<QFrame>(QStringLiteral("外形框简搜索底"), QRect(904, kSearchTop, 190, 30));
  c.keyword_area->setFrameShape(QFrame::StyledPanel);
  c.keyword_box = window.Add<QLineEdit>(QStringLiteral("编辑框100"), QRect(3, 3, 184, 24), c.keyword_area);
  // The length is passed along because a string_view need not end in a zero byte.
  const QString hint = QString::fromUtf8(kKeywordPrompt.data(), qsizetype(kKeywordPrompt.size()));
  // The hint is real text in the box, not a Qt placeholder, so text() returns it until the box is
  // entered.
  c.keyword_box->setText(hint);
  c.search_button = window.Add<Button>(QStringLiteral("超级按钮_搜索"), QRect(904, kSearchTop + 34, 80, 28));
  c.search_button->setText(QStringLiteral("搜索"));

  c.list_grid = window.Add<ui::Grid>(QStringLiteral("高级表格1"));
  // With this policy Qt shows no menu itself but emits customContextMenuRequested, which has to be
  // connected for a menu to open.
  c.list_grid->setContextMenuPolicy(Qt::CustomContextMenu);
  c.footer_box = window.Add<ui::HypertextBox>(QStringLiteral("简单超文本框1"), QRect(0, 0, kWidth, kFooterHeight));
  c.balloon = window.Add<ui::BalloonTip>(QStringLiteral("气球提示框1"));
  c.list_menu = window.Add<QMenu>(QStringLiteral("右键"));

  // The keyword box shows its hint until the operator enters it.
  QLineEdit* keyword = c.keyword_box;
  // Only text still equal to the hint is cleared, so a typed keyword survives a return to the box.
  // The captures are copies, as the handler outlives this function.
  ui::OnEvent(keyword, QEvent::FocusIn, [keyword, hint](QEvent*) {
    if (keyword->text() == hint) keyword->clear();
    return false;
  });
  return c;
}

}  // namespace vz
