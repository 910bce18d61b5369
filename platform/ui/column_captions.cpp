#include "platform/ui/column_captions.h"

#include <QApplication>
#include <QPointer>
#include <QRegularExpression>
#include <QWidget>

#include <algorithm>
#include <vector>

#include "platform/ui/window.h"

namespace vz::ui {
namespace {

struct Entry {
  std::function<const QWidget*()> widget;
  bool goes_with_widget;  // dropped once its widget is gone
  const void* owner;
  std::string key;
  ColumnCaptionOf caption_of;
};

std::vector<Entry>& Entries() {
  static std::vector<Entry> entries;
  return entries;
}

void DropGone() {
  auto& entries = Entries();
  entries.erase(std::remove_if(entries.begin(), entries.end(),
                               [](const Entry& e) { return e.goes_with_widget && e.widget() == nullptr; }),
                entries.end());
}

void Replace(Entry entry) {
  DropGone();
  auto& entries = Entries();
  const auto same = std::find_if(entries.begin(), entries.end(), [&](const Entry& e) {
    return e.owner == entry.owner && e.key == entry.key;
  });
  if (same != entries.end()) entries.erase(same);
  if (entry.caption_of) entries.push_back(std::move(entry));
}

}  // namespace

void SetColumnCaptions(QWidget* widget, const void* owner, std::string_view key, ColumnCaptionOf caption_of) {
  if (widget == nullptr) return;
  Replace({[pointer = QPointer<QWidget>(widget)]() -> const QWidget* { return pointer.data(); }, true, owner,
           std::string(key), std::move(caption_of)});
}

void SetColumnCaptions(std::function<const QWidget*()> widget, const void* owner, std::string_view key,
                       ColumnCaptionOf caption_of) {
  Replace({std::move(widget), false, owner, std::string(key), std::move(caption_of)});
}

void RemoveColumnCaptions(const void* owner) {
  auto& entries = Entries();
  entries.erase(
      std::remove_if(entries.begin(), entries.end(), [owner](const Entry& e) { return e.owner == owner; }),
      entries.end());
}

QString ColumnCaption(const QWidget* near, std::string_view table, std::string_view column) {
  DropGone();
  const QString wanted_table =
      QString::fromUtf8(table.data(), static_cast<qsizetype>(table.size())).toLower();
  const QString wanted_column =
      QString::fromUtf8(column.data(), static_cast<qsizetype>(column.size())).toLower();
  const std::string lower_table = wanted_table.toStdString();
  const std::string lower_column = wanted_column.toStdString();
  const auto caption_in = [&](const QWidget* area) -> QString {
    for (const Entry& e : Entries()) {
      const QWidget* widget = e.widget();
      if (widget == nullptr) continue;
      if (area != nullptr && widget != area && !area->isAncestorOf(widget)) continue;
      const QString caption = e.caption_of(lower_table, lower_column);
      if (!caption.isEmpty()) return caption;
    }
    return {};
  };
  // From the field nearest to the widget outwards, up to its window: the window that saved is the one
  // meant, and a field of another open window that holds the same column is not the one refused.
  for (const QWidget* area = near; area != nullptr; area = area->parentWidget()) {
    if (QString caption = caption_in(area); !caption.isEmpty()) return caption;
    if (qobject_cast<const Window*>(area) != nullptr || area->isWindow()) return {};
  }
  if (near != nullptr) return {};
  // Nothing tells which window saved: a caption only when every open field of the column has it.
  QString only;
  for (const Entry& e : Entries()) {
    if (e.widget() == nullptr) continue;
    const QString caption = e.caption_of(lower_table, lower_column);
    if (caption.isEmpty()) continue;
    if (!only.isEmpty() && caption != only) return {};
    only = caption;
  }
  return only;
}

QString NameRefusedField(const QString& message, const QWidget* near) {
  static const QRegularExpression kNamed(QStringLiteral("^【([A-Za-z0-9_]+)\\.([A-Za-z0-9_]+)】"));
  const QRegularExpressionMatch match = kNamed.match(message);
  if (!match.hasMatch()) return message;
  if (near == nullptr) near = QApplication::focusWidget();
  if (near == nullptr) near = QApplication::activeWindow();
  const QString caption =
      ColumnCaption(near, match.captured(1).toStdString(), match.captured(2).toStdString());
  const QString rest = message.mid(match.capturedLength());
  if (!caption.isEmpty()) return QStringLiteral("【") + caption + QStringLiteral("】") + rest;
  // No field of the window that saved holds the column: a table and column name mean nothing to the
  // operator, so the value is named as the one refused, after the row of many when the host named one.
  static const QRegularExpression kRow(QStringLiteral("^第 \\d+ 行(（[^）]*）)?，"));
  const QRegularExpressionMatch row = kRow.match(rest);
  const qsizetype row_length = row.hasMatch() ? row.capturedLength() : 0;
  return rest.left(row_length) + QStringLiteral("该项内容") + rest.mid(row_length);
}

}  // namespace vz::ui
