#pragma once

class QLineEdit;

namespace kalmor::ui {

// A line box that takes at most `count` characters as the stores count them (a pair of UTF-16
// surrogates, an emoji or a rare CJK character, is one): a key, a paste or an input method's text
// that would pass the limit is refused whole, never cut, and a text the program sets (a stored
// value shown for editing) is kept as it is. QLineEdit::setMaxLength would count UTF-16 units and
// cut what is set: a name of emoji opened to change its remark was saved shorter, ended by half a
// character.
//
//   LimitCharacters(dbdtBZ, 255);
void LimitCharacters(QLineEdit *box, int count);

}  // namespace kalmor::ui
