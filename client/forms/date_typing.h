// The one rule of typing into a date box ("2024-03-05" or "2024-03-05 09:07"), for every date and
// date-time box of the desk: a digit overwrites the digit at the caret (stepping over a separator), a
// typed separator ("-", "/", " ", ":") steps over the box's own, and nothing deletes or inserts, so a
// date typed with or without its separators gives that date. A field panel applies it to its edit box
// whenever the active field is a date (input types "6" and "7").
#pragma once

#include <initializer_list>
#include <string>

class QKeyEvent;
class QLineEdit;

namespace vz {

class FieldPanel;

// Overwrite-in-place typing, keys as virtual-key codes: 1 lets the key through, 0 refuses it.
int HandleDateEditKey(QLineEdit& edit_box, int key_code);
// The virtual-key code of a Qt key, as the key handlers of edit boxes read it (13 Enter, 8 Backspace,
// 46 Delete, 37/39 Left/Right, 189 minus...; digits and capitals their character).
int VirtualKeyCode(int qt_key);
// A key pressed in a date box, by the rule above: true when the box's own handling must not see it (it
// was refused, or it was a separator stepped over). Enter, Tab and the like keep their own handling, so
// that the box never holds the keyboard. A box that may be left empty (`may_clear`, the optional dates
// of the field panels) lets Backspace and Delete through when its whole text is selected (Ctrl+A): the
// box is then emptied.
bool RefuseDateBoxKey(QLineEdit& edit_box, const QKeyEvent& key, bool may_clear = false);
// Tab, Shift+Tab and Enter: the keys that move on from a box, which even a lock that refuses all typing
// into a date box lets through.
bool IsMoveOnKey(const QKeyEvent& key);
// The refusal of a save whose panels hold a date that cannot be read: a date the operator typed that the
// panel could not read (the field keeps it as typed), or a text that is no date.
// "【" + the first such field's caption + "】 信息日期格式错误！"; "" when every date field holds a date, the
// empty date or nothing. Every window that saves date fields of its panels asks it before it stores.
std::string UnreadableDateMessage(std::initializer_list<const FieldPanel*> panels);

}  // namespace vz
