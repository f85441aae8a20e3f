#pragma once
#include <QString>

namespace kalmor {

// The mnemonic code ZJM of a name: each Chinese character of the first level of GB2312 (the
// common characters, ordered by pinyin) becomes the upper-case initial of its reading;
// characters that take one byte in code page 936 (letters, digits, punctuation) stay as they
// are, and so do second-level characters and characters outside GB2312.
//   GetPYCode("北京市A店") == "BJSAD", GetPYCode("abc") == "abc".
// The add/edit dialogs call it when the name field is left and store the result in ZJM.
QString GetPYCode(const QString &text);

// False when this Qt has no GBK codec (a Qt built without ICU). GetPYCode then returns the
// text unchanged rather than inventing initials.
bool PinYinAvailable();

}  // namespace kalmor
