// Which field of a window holds a stored column: panels and grids say so for the columns they write,
// so that a message naming a column as "【table.column】" (the host's refusal of a value it would not
// store as sent) is shown with the caption the operator sees instead.
#pragma once

#include <QString>

#include <functional>
#include <string>
#include <string_view>

class QWidget;

namespace vz::ui {

// The caption of the field that holds table.column, or an empty text when the owner holds no such field.
using ColumnCaptionOf = std::function<QString(std::string_view table, std::string_view column)>;

// Records that `widget` (a panel's canvas, a grid) holds fields whose captions `caption_of` gives; one
// entry per `owner` and `key`, replaced when set again and gone with the widget.
void SetColumnCaptions(QWidget* widget, const void* owner, std::string_view key, ColumnCaptionOf caption_of);
// The same for an owner whose widget may change or come later (a panel and the canvas it is attached
// to): `widget` is asked at each look-up, and the entry stays until RemoveColumnCaptions.
void SetColumnCaptions(std::function<const QWidget*()> widget, const void* owner, std::string_view key,
                       ColumnCaptionOf caption_of);
// Forgets every entry of `owner` (a panel that goes before its canvas).
void RemoveColumnCaptions(const void* owner);

// The caption of the field nearest to `near` within its window that holds table.column; empty when none
// does (a field of another window is never named). Without `near`, the caption every open field of the
// column shares, if they share one. Table and column are matched in any case.
QString ColumnCaption(const QWidget* near, std::string_view table, std::string_view column);

// `message` with a leading "【table.column】" replaced by "【caption】" of the field near `near` (the
// widget with the focus, or the active window, when none is given), or by "该项内容" (after the row the
// message names, if any) when no field holds it; the message as it is when it names no column.
QString NameRefusedField(const QString& message, const QWidget* near);

}  // namespace vz::ui
