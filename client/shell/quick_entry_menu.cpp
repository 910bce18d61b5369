/*
 * Shows a list of item strings as a balloon table of clickable caption pictures. BuildHtmlIconMenu
 * draws one picture per item and IconMenuHypertext writes one link per item; the two are tied only
 * by position, so both must walk the same list in the same order. SplitMenuItem gives the first
 * its captions and the second its messages, and QuickEntryItems writes strings in the form it
 * reads.
 */
#include "client/shell/quick_entry_menu.h"

#include <QCursor>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QTextDocument>

#include <algorithm>

#include "common/row.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/image_list.h"
#include "platform/ui/qt_strings.h"

namespace vz {

namespace {

constexpr int kCellHeight = 28;
// The cell pictures' background; the image list makes it transparent, so the balloon's colour shows.
const QColor kMaskColour(128, 128, 128);
const QColor kBalloonColour(192, 192, 192);

}  // namespace

MenuItemParts SplitMenuItem(std::string_view item) {
  // An item that ends in a quote is read from its end: its caption (a template's name) may hold a
  // quote of its own.
  if (item.size() >= 2 && item.back() == '\'') {
    // The search starts before the closing quote, so it finds the opening one: "a'b'7'" gives
    // caption "a'b" and message "7".
    const std::size_t open = item.rfind('\'', item.size() - 2);
    if (open != std::string_view::npos)
      return {std::string(item.substr(0, open)), std::string(item.substr(open + 1, item.size() - open - 2))};
  }
  // An item whose only quote is its last character also lands here and gets an empty message.
  const std::size_t open = item.find('\'');
  if (open == std::string_view::npos) return {std::string(item), std::string(item)};
  const std::size_t close = item.find('\'', open + 1);
  const std::string_view message =
      item.substr(open + 1, close == std::string_view::npos ? std::string_view::npos : close - open - 1);
  return {std::string(item.substr(0, open)), std::string(message)};
}

std::vector<std::string> QuickEntryItems(const RowSet& kinds) {
  std::vector<std::string> items;
  for (int i = 1; i <= kinds.GetCount(); ++i) {
    const Row kind = kinds.GetItem(i);
    // A kind with ID 12 carries the message "1201".
    items.push_back(kind.Get("MC") + " " + kind.Get("DM") + "'" + kind.Get("ID") + "01'");
  }
  return items;
}

int QuickMenuColumns(int item_count, int columns) {
  if (columns > 0) return columns;
  return item_count < 10 ? 1 : item_count / 10;
}

QString IconMenuHypertext(const std::vector<std::string>& items, int columns, bool hot_style) {
  const int count = int(items.size());
  if (count == 0) return QStringLiteral("<table border=1><tr><td>无可显示内容</td></tr></table>");
  // From here the count is at least 1, so the remainders below never divide by zero.
  columns = QuickMenuColumns(count, columns);
  const QString style = hot_style ? QStringLiteral("ls") : QStringLiteral("d");
  QString cells;
  for (int k = 1; k <= count; ++k) {
    cells += QStringLiteral("<td><a msg=%1><image index=%2 hotstyle=%3 alt=vu></a></td>")
                 .arg(Q(SplitMenuItem(items[k - 1]).message))
                 .arg(k - 1)
                 .arg(style);
    // No new row after the last item, or a full table would end in an empty one.
    if (k % columns == 0 && k < count) cells += QStringLiteral("</tr><tr>");
  }
  // 25 items in 2 columns leave one cell in the 13th row, so one empty cell is added.
  for (int filled = count; filled % columns != 0; ++filled) cells += QStringLiteral("<td></td>");
  return QStringLiteral("<table border=0><tr>") + cells + QStringLiteral("</tr></table>");
}

QString BuildHtmlIconMenu(ui::BalloonTip& balloon, const std::vector<std::string>& items, int columns, int x,
                          int y, const QFont& font, bool hot_style) {
  const QFontMetrics metrics(font);
  int widest = 0;
  // The whole item is measured, message and quotes included, so cells come out wider than their
  // captions alone need.
  for (const std::string& item : items) widest = std::max(widest, metrics.horizontalAdvance(Q(item)));
  const int cell_width = widest + 10;
  ui::ImageList pictures;
  for (const std::string& item : items) {
    QImage cell(cell_width, kCellHeight, QImage::Format_RGB32);
    cell.fill(kMaskColour);
    QPainter painter(&cell);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(cell.rect(), Qt::AlignCenter, Q(SplitMenuItem(item).caption));
    // The painter must let go of the picture before it is handed to the list.
    painter.end();
    pictures.Add(cell, kMaskColour);
  }
  const QString text = IconMenuHypertext(items, columns, hot_style);
  balloon.SetImageList(pictures);
  balloon.SetBackground(kBalloonColour);
  const QPoint where = x <= 0 || y <= 0 ? QCursor::pos() : QPoint(x, y);
  // Shown first, because the measuring below reads the document of the balloon's box.
  balloon.ShowAt(where, text);
  // A menu shows every item: the balloon grows to its whole table, as far as the screen allows.
  QSize whole = balloon.Box()->document()->size().toSize() + QSize(4, 4);
  if (const QScreen* screen = QGuiApplication::screenAt(where))
    whole = whole.boundedTo(screen->availableSize());
  // The balloon only grows here: a table smaller than its present size leaves it as it is.
  balloon.resize(whole.expandedTo(balloon.size()));
  return text;
}

}  // namespace vz
