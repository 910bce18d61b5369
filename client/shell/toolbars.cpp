/*
 * Turns a layout text into a strip of drawn buttons. BuildToolbarFromLayout reads the shown
 * entries, has CreateToolbarButton copy the template and paint two faces for each, and ends in
 * LayoutButtonStrip, which places what the strip holds. Building happens only while the strip is
 * empty, so a changed layout takes effect after ClearButtonStrip and another build. The strip
 * holds QPointers, so a button deleted elsewhere reads as null and is passed over.
 */
#include "client/shell/toolbars.h"

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QStyle>

#include "client/documents/layout_text.h"
#include "common/json_object.h"
#include "common/text.h"
#include "platform/ui/controls.h"
#include "platform/ui/image_list.h"
#include "platform/ui/qt_strings.h"
#include "platform/ui/window.h"

namespace vz {

namespace {

// The main strip's fixed buttons around the layout's own.
ToolbarEntry QuickEntryButton() {
  return {"ld", "录单", "30", "新单据录入", true};
}
ToolbarEntry SettingsArrow() {
  // With neither caption nor icon the face is 6 + 5 + 6 = 17 pixels wide.
  return {"xl1", "", "", "设置工具条", true};
}

// The toolbar icons are the toolkit's standard pictures, one per index the layouts name: 0 new, 1 and
// 2 previous and next, 3 print, 4 save, 5 audit, 6 settings, 8 customer, 9 contact card, 10 repeat
// repair, 11 pictures, 12 capture, 13 repair notes, 14 logs, 16 edit, 17 delete, 18 export and rights,
// 23 messages, 24 follow-up, 27 reports, 28 base data, 29 other modules, 30 new document, 32 system,
// 33 installation, 34 repair, 43 upload.
constexpr QStyle::StandardPixmap kIconPictures[] = {
    QStyle::SP_FileIcon,                // 0
    QStyle::SP_ArrowLeft,               // 1
    QStyle::SP_ArrowRight,              // 2
    QStyle::SP_FileDialogContentsView,  // 3
    QStyle::SP_DialogSaveButton,        // 4
    QStyle::SP_DialogApplyButton,       // 5
    QStyle::SP_FileDialogDetailedView,  // 6
    QStyle::SP_DialogOpenButton,        // 7
    QStyle::SP_FileDialogInfoView,      // 8
    QStyle::SP_FileLinkIcon,            // 9
    QStyle::SP_BrowserReload,           // 10
    QStyle::SP_DirOpenIcon,             // 11
    QStyle::SP_MediaPlay,               // 12
    QStyle::SP_DirIcon,                 // 13
    QStyle::SP_FileDialogListView,      // 14
    QStyle::SP_DialogHelpButton,        // 15
    QStyle::SP_FileDialogStart,         // 16
    QStyle::SP_TrashIcon,               // 17
    QStyle::SP_DriveHDIcon,             // 18
    QStyle::SP_DialogCancelButton,      // 19
    QStyle::SP_DialogCloseButton,       // 20
    QStyle::SP_DialogNoButton,          // 21
    QStyle::SP_DialogYesButton,         // 22
    QStyle::SP_MessageBoxInformation,   // 23
    QStyle::SP_MessageBoxQuestion,      // 24
    QStyle::SP_MessageBoxWarning,       // 25
    QStyle::SP_MessageBoxCritical,      // 26
    QStyle::SP_FileDialogListView,      // 27
    QStyle::SP_DirHomeIcon,             // 28
    QStyle::SP_FileIcon,                // 29
    QStyle::SP_FileDialogNewFolder,     // 30
    QStyle::SP_ArrowUp,                 // 31
    QStyle::SP_ComputerIcon,            // 32
    QStyle::SP_DesktopIcon,             // 33
    QStyle::SP_DriveNetIcon,            // 34
    QStyle::SP_ArrowDown,               // 35
    QStyle::SP_MediaStop,               // 36
    QStyle::SP_MediaPause,              // 37
    QStyle::SP_MediaSeekForward,        // 38
    QStyle::SP_MediaSeekBackward,       // 39
    QStyle::SP_MediaVolume,             // 40
    QStyle::SP_DirLinkIcon,             // 41
    QStyle::SP_DriveCDIcon,             // 42
    QStyle::SP_ArrowUp,                 // 43
};
constexpr int kIconSize = 16;
// Shared by the arrow picture and the width formula; the picture's two lower rows are written out
// for 5 pixels and must change with it.
constexpr int kArrowWidth = 5;

}  // namespace

std::string ToolbarCommandTag(std::string_view entry_key) {
  // Takes off one "c" at most: "cc1" gives "c1" and "c" gives an empty tag. The empty test comes
  // first because front() needs a character.
  if (!entry_key.empty() && entry_key.front() == 'c') entry_key.remove_prefix(1);
  return std::string(entry_key);
}

std::vector<ToolbarEntry> ReadToolbarEntries(std::string_view key, std::string_view layout_text) {
  // Every entry with whether it is shown; an entry of the same key replaces another in its place.
  std::vector<std::pair<ToolbarEntry, bool>> all;
  // The first entry of a key fixes the position; a later one overwrites both its content and its
  // shown flag there.
  auto put = [&all](ToolbarEntry entry, bool shown) {
    for (auto& [existing, existing_shown] : all) {
      if (existing.key == entry.key) {
        existing = std::move(entry);
        existing_shown = shown;
        return;
      }
    }
    all.emplace_back(std::move(entry), shown);
  };
  const bool main_strip = key == "toolbar";
  // Put before the layout is read, so "ld" stays first even when the layout has its own "ld", and
  // a width of 0 there hides it.
  if (main_strip) put(QuickEntryButton(), true);
  JsonObject layout;
  // An unreadable text adds nothing, which leaves the main strip its two fixed buttons and other
  // strips empty.
  if (ParseLayoutText(layout_text, layout)) {
    for (const std::string& name : layout.GetMemberNames("H")) {
      ToolbarEntry entry;
      entry.key = name;
      entry.caption = layout.GetValue(LayoutPath({"H", name, "c"}));
      entry.icon = layout.GetValue(LayoutPath({"H", name, "i"}));
      entry.tooltip = layout.GetValue(LayoutPath({"H", name, "ts"}));
      entry.drop_down = layout.GetValue(LayoutPath({"H", name, "t"})) == "1";
      // The width only decides whether the entry is shown; the button's size comes from its
      // content. A width of 1e-8 counts as zero.
      put(std::move(entry), LeadingNumber(layout.GetValue(LayoutPath({"H", name, "w"}))) > kNumberTolerance);
    }
  }
  // Put after the layout, so it overrides an "xl1" found there: a layout width of 0 cannot hide
  // the arrow. Such an entry still decides the position.
  if (main_strip) put(SettingsArrow(), true);
  std::vector<ToolbarEntry> shown;
  for (auto& [entry, is_shown] : all)
    if (is_shown) shown.push_back(std::move(entry));
  return shown;
}

QPixmap DropDownArrowPicture() {
  // A new QImage has undefined pixels, hence the transparent fill before the rows of 5, 3 and 1
  // dark pixels.
  QImage arrow(kArrowWidth, 3, QImage::Format_ARGB32);
  arrow.fill(Qt::transparent);
  const QRgb dark = qRgb(64, 64, 64);
  for (int x = 0; x < kArrowWidth; ++x) arrow.setPixel(x, 0, dark);
  for (int x = 1; x < 4; ++x) arrow.setPixel(x, 1, dark);
  arrow.setPixel(2, 2, dark);
  return QPixmap::fromImage(arrow);
}

const ui::ImageList& ToolbarIcons() {
  // Built at the first call, which needs the application to exist because of the style and the
  // pixmaps. Later calls return the same list, so a later change of style does not reach it.
  static const ui::ImageList icons = [] {
    ui::ImageList list;
    QStyle* style = QApplication::style();
    for (QStyle::StandardPixmap picture : kIconPictures)
      list.Add(style ? style->standardIcon(picture).pixmap(kIconSize, kIconSize) : QPixmap());
    return list;
  }();
  return icons;
}

// Caption 40, icon 16 and an arrow give 6 + 52 + 22 + 11 = 91. The positions CreateToolbarButton
// paints at assume these same gaps, so change both together.
int ToolbarButtonWidth(int caption_width, int icon_width, bool drop_down) {
  int width = 6;
  if (caption_width > 0) width += caption_width + 12;
  if (icon_width > 0) width += icon_width + 6;
  if (drop_down) width += kArrowWidth + 6;
  return width;
}

ui::Button* CreateToolbarButton(ui::Button& template_button, QWidget& parent, const QString& caption,
                                const QString& tag, const QPixmap& icon, bool drop_down, int height) {
  ui::Button* button = template_button.Copy(&parent);
  QString command = tag;
  QString tooltip;
  // For "ab'tip'c" the quotes are at 2 and 6: the tooltip is "tip" and the command "abc". With a
  // single quote close is -1 and the tag stays whole.
  if (const int open = int(command.indexOf(QLatin1Char('\''))); open >= 0) {
    if (const int close = int(command.indexOf(QLatin1Char('\''), open + 1)); close > open) {
      tooltip = command.mid(open + 1, close - open - 1);
      command.remove(open, close - open + 1);
    }
  }
  if (height <= 0) height = 32;
  // Measured in the font the caption is later painted with; another font would make the text miss
  // its space.
  const QFontMetrics metrics(template_button.font());
  const int caption_width = caption.isEmpty() ? 0 : metrics.horizontalAdvance(caption);
  const int icon_width = icon.isNull() ? 0 : icon.width();
  const QPixmap arrow = DropDownArrowPicture();
  const int width = ToolbarButtonWidth(caption_width, icon_width, drop_down);
  const QPalette colours = template_button.palette();

  // The face; the second face differs only in its grey caption and highlighted frame.
  auto draw = [&](const QColor& text_colour, const QColor& frame_colour) {
    QPixmap face(width, height);
    face.fill(colours.color(QPalette::Button));
    QPainter painter(&face);
    painter.setPen(frame_colour);
    // The outline covers pixels 1 to width - 2, which leaves a one pixel margin on each side.
    painter.drawRect(1, 1, width - 3, height - 3);
    if (!icon.isNull()) painter.drawPixmap(6, (height - icon.height()) / 2, icon);
    // Left margin 6, then the icon and a gap of 6: a 16 pixel icon puts the caption at 28.
    const int caption_x = icon.isNull() ? 6 : icon_width + 12;
    if (!caption.isEmpty()) {
      painter.setFont(template_button.font());
      painter.setPen(text_colour);
      painter.drawText(QRect(caption_x, 0, caption_width + 1, height), Qt::AlignVCenter | Qt::AlignLeft,
                       caption);
    }
    if (drop_down) {
      const int arrow_x = !caption.isEmpty() ? caption_x + caption_width + 6
                          : icon.isNull()    ? 6
                                             : 12 + icon_width;
      painter.drawPixmap(arrow_x, (height - arrow.height()) / 2, arrow);
    }
    return face;
  };
  const QPixmap face = draw(colours.color(QPalette::ButtonText), colours.color(QPalette::Mid));
  const QPixmap hot = draw(caption.isEmpty() ? colours.color(QPalette::ButtonText) : QColor(128, 128, 128),
                           colours.color(QPalette::Highlight));
  button->SetFaces(face, hot);
  // The caption is already painted in the faces; the text property lets code read it back.
  button->setText(caption);
  button->setIcon(QIcon());
  ui::SetTag(button, command);
  button->setToolTip(tooltip);
  button->setAccessibleName(caption);
  button->setFixedSize(width, height);
  button->show();
  return button;
}

void BuildToolbarFromLayout(QWidget& parent, ButtonStrip& strip, ui::Button& template_button,
                            std::string_view key, const LayoutTexts& layouts, const ui::ImageList* icons) {
  // A strip whose buttons have all been deleted still holds null pointers, so it is not empty and
  // is not built again.
  if (strip.empty()) {
    for (const ToolbarEntry& entry : ReadToolbarEntries(key, layouts.GetLayoutText(key))) {
      const QPixmap icon =
          icons && !entry.icon.empty() ? icons->At(int(LeadingInteger(entry.icon))) : QPixmap();
      ui::Button* button =
          CreateToolbarButton(template_button, parent, Q(entry.caption), Q(ToolbarCommandTag(entry.key)),
                              icon, entry.drop_down, template_button.height());
      // Replaces the tooltip CreateToolbarButton took from the tag, also with an empty one.
      button->setToolTip(Q(entry.tooltip));
      strip.emplace_back(button);
    }
  }
  LayoutButtonStrip(strip);
}

void LayoutButtonStrip(ButtonStrip& strip) {
  int x = 20;
  int y = 2;
  int row = 1;
  for (const QPointer<ui::Button>& button : strip) {
    if (!button) continue;
    // Undoes the hiding of an earlier pass; a button that still falls in the third row is hidden
    // again below.
    button->show();
    // Wraps when the right edge would pass 1000: at x 940 a 60 pixel button stays, at 941 it moves
    // down. With height 28 the second row is at 2 + 28 + 6 = 36.
    if (x + button->width() - 1000 > kNumberTolerance) {
      x = 0;
      y += button->height() + 6;
      ++row;
    }
    if (row >= 3) button->hide();
    // Takes back the gap left after the previous button, so a drop-down arrow touches the button
    // it follows.
    if (ui::Tag(button).startsWith(QLatin1String("xl"))) x -= 5;
    button->move(x, y);
    x += button->width() + 5;
  }
}

void ClearButtonStrip(ButtonStrip& strip) {
  for (QPointer<ui::Button>& button : strip) {
    if (button) {
      // deleteLater waits for the event loop, so the button is hidden at once. The delay matters
      // when the strip is cleared during a click on one of its own buttons.
      button->hide();
      button->deleteLater();
    }
  }
  strip.clear();
}

}  // namespace vz
