#pragma once
// Texts at a column's limit are counted in characters, as the stores count them: the rows of a
// table over one character of each width, a CJK character of the basic plane (one UTF-16 unit),
// an emoji and a character of CJK Extension B, found in people's names (two units each, one
// character to the stores).
#include <QString>
#include <QtTest>

namespace kalmor::test {

// Adds the column "ch" (QString) and a row of each kind; `cjk` is the basic-plane character.
inline void AddCharacterKindRows(const QString &cjk)
{
    QTest::addColumn<QString>("ch");
    QTest::newRow("CJK") << cjk;
    QTest::newRow("emoji") << QStringLiteral("\U0001F600");
    QTest::newRow("CJK Extension B") << QStringLiteral("\U00020000");
}

}  // namespace kalmor::test
