/*
 * Fills and arranges the button strip under the navigation bar and acts on its clicks. Build
 * replaces the buttons with new ones made from a hidden template and then calls the relayout
 * callback, through which the owner is to call Layout, as new buttons have no place until then.
 * Clicks are received through the template's signal, and the button's tag decides between
 * quick-entry menu, layout editor and module. The balloon and the company link are taken over from
 * the window if it already has them.
 */
#include "client/shell/main_toolbar.h"

#include <QFontMetrics>
#include <QPalette>

#include <algorithm>

#include "client/documents/table_gateway.h"
#include "client/shell/desk_session.h"
#include "client/shell/module_registry.h"
#include "client/shell/quick_entry_menu.h"
#include "common/text.h"
#include "platform/ui/controls.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/window.h"

namespace vz {

namespace {

const QColor kStripColour(226, 234, 243);
constexpr int kButtonHeight = 30;
// The buttons begin 7 pixels below the navigation bar's tabs.
constexpr int kButtonTop = 7;

}  // namespace

// The window is the QObject parent, so this object ends with it. The strip has to be made first,
// because the template button and the company link become its children.
MainToolbar::MainToolbar(ui::Window& window, std::function<void()> relayout)
    : QObject(&window), window_(window), relayout_(std::move(relayout)) {
  strip_ = window.Add<QWidget>(QStringLiteral("标签条1"));
  strip_->setAutoFillBackground(true);
  QPalette strip_colours = strip_->palette();
  strip_colours.setColor(QPalette::Window, kStripColour);
  strip_->setPalette(strip_colours);

  template_ = window.Add<ui::Button>(QStringLiteral("按钮工具条"), QRect(0, 0, 80, kButtonHeight), strip_);
  template_->hide();
  // The faces are drawn in the plain style: white with a grey frame, the highlight under the pointer.
  QPalette colours = template_->palette();
  colours.setColor(QPalette::Button, QColor(255, 255, 255));
  colours.setColor(QPalette::Mid, QColor(192, 192, 192));
  colours.setColor(QPalette::ButtonText, QColor(0, 0, 0));
  colours.setColor(QPalette::Highlight, QColor(9, 187, 235));
  template_->setPalette(colours);
  // Without this a click would take the keyboard focus away from the field being edited.
  template_->setFocusPolicy(Qt::NoFocus);
  connect(template_, &ui::Button::Clicked, this, &MainToolbar::OnToolbarButtonClicked);

  // The balloon is shared with other notices of the main window.
  balloon_ = window.Find<ui::BalloonTip>(QStringLiteral("气球提示框1"));
  if (!balloon_) balloon_ = window.Add<ui::BalloonTip>(QStringLiteral("气球提示框1"));
  connect(balloon_, &ui::BalloonTip::LinkClicked, this, &MainToolbar::OnQuickEntryPicked);

  // The company name stands at the strip's left.
  company_ = window.Find<ui::HyperlinkBox>(QStringLiteral("超级链接框1"));
  if (company_) {
    company_->setParent(strip_);
  } else {
    company_ = window.Add<ui::HyperlinkBox>(QStringLiteral("超级链接框1"), QRect(), strip_);
  }
  QFont font = company_->font();
  font.setPointSize(11);
  font.setBold(true);
  company_->setFont(font);
  company_->setStyleSheet(QStringLiteral("color:#2d5382;"));
}

void MainToolbar::Build() {
  // The old buttons go first, since Build also runs again after the layout editor and would
  // otherwise add to them.
  ClearButtonStrip(buttons_);
  BuildToolbarFromLayout(*strip_, buttons_, *template_, "toolbar", Session().layouts(), &ToolbarIcons());
  if (buttons_.empty()) {
    // Keeps the settings reachable when the layout is empty: the tag "xl1" leads to
    // OpenToolbarSettings.
    buttons_.emplace_back(CreateToolbarButton(*template_, *strip_, QString(), QStringLiteral("xl1"),
                                              QPixmap(), true, kButtonHeight));
  }
  company_->setText(QString::fromStdString(Session().settings().GetCompanyName()));
  // Needed because Qt hides a widget when it gets a new parent, as happens to a link taken over in
  // the constructor.
  company_->show();
  if (relayout_) relayout_();
}

int MainToolbar::Layout(int top, int width) {
  const QFontMetrics metrics(company_->font());
  const int company_width = metrics.horizontalAdvance(company_->text()) + 50;
  company_->setGeometry(1, kButtonTop, company_width, kButtonHeight);
  int x = company_width + 4;
  int y = kButtonTop;
  int row = 1;
  rows_ = 0;
  for (const QPointer<ui::Button>& button : buttons_) {
    if (!button) continue;
    // An earlier, narrower layout may have hidden this button.
    button->show();
    // With width 1000, a company width of 200 and buttons 80 wide, x starts at 204 and grows by
    // 85. Nine buttons fit; the tenth would end at 1049 and moves to x 1 in the next row, at y 7 +
    // 30 + 6 = 43.
    if (x + button->width() - width > kNumberTolerance) {
      y += button->height() + 6;
      x = 1;
      ++row;
    }
    // Buttons from the third row on are hidden and do not count, so rows_ stays at 2 and the strip
    // grows no further.
    if (row >= 3) {
      button->hide();
    } else {
      rows_ = row;
    }
    button->move(x, y);
    x += button->width() + 5;
  }
  // The strip is as high as its rows of buttons (the first button's height) and 15 pixels more.
  const auto first =
      std::find_if(buttons_.begin(), buttons_.end(), [](const auto& b) { return !b.isNull(); });
  // For buttons 30 high, one row gives 45 and two rows give 75. Without buttons the height is 0
  // and the strip is hidden.
  const int height = first == buttons_.end() ? 0 : rows_ * (*first)->height() + 15;
  strip_->setGeometry(0, top, width, height);
  strip_->setVisible(height > 0);
  return top + height;
}

void MainToolbar::OnToolbarButtonClicked(ui::Button* button) {
  const QString tag = ui::Tag(button);
  if (tag == QLatin1String("ld")) {
    ShowQuickEntryMenu();
  } else if (tag == QLatin1String("xl1")) {
    OpenToolbarSettings();
  } else {
    // If the button is deleted while its module opens, the guard becomes null and it is not
    // touched again.
    QPointer<ui::Button> guard(button);
    button->setEnabled(false);
    OpenModule(tag.toStdString());
    if (guard) guard->setEnabled(true);
  }
}

void MainToolbar::ShowQuickEntryMenu() {
  // Read anew at each click, so changed document kinds show up without rebuilding the strip.
  const RowSet kinds = GetTableGateway().ListDocumentKinds(" where XT='1' and XS = '真' order by PX");
  BuildHtmlIconMenu(*balloon_, QuickEntryItems(kinds), 0, 0, 0, template_->font(), true);
}

void MainToolbar::OnQuickEntryPicked(const QString& value) {
  balloon_->Hide();
  // Kind 1 arrives as "101" and becomes "913101", the same code as the menu item "维修录单".
  OpenModule("913" + value.toStdString());
}

void MainToolbar::OpenToolbarSettings() {
  // Both parameters must be set before the window is opened, as they tell it what to edit. Build
  // follows so that the strip takes over the changed layout.
  SetWindowParam("g_layoutEditorKey", "toolbar");
  SetWindowParam("g_layoutEditorMode", "");
  (void)OpenMenuWindow("调整");
  Build();
}

}  // namespace vz
