#include "core/masters/PinYin.h"

#include <QStringEncoder>

namespace kalmor {

namespace {

struct Range {
    quint16 from, to;
    char letter;
};

// First-level GB2312 characters by the initial of their reading; there are none for I, U, V.
constexpr Range kRanges[] = {
    {0xB0A1, 0xB0C4, 'A'}, {0xB0C5, 0xB2C0, 'B'}, {0xB2C1, 0xB4ED, 'C'}, {0xB4EE, 0xB6E9, 'D'},
    {0xB6EA, 0xB7A1, 'E'}, {0xB7A2, 0xB8C0, 'F'}, {0xB8C1, 0xB9FD, 'G'}, {0xB9FE, 0xBBF6, 'H'},
    {0xBBF7, 0xBFA5, 'J'}, {0xBFA6, 0xC0AB, 'K'}, {0xC0AC, 0xC2E7, 'L'}, {0xC2E8, 0xC4C2, 'M'},
    {0xC4C3, 0xC5B5, 'N'}, {0xC5B6, 0xC5BD, 'O'}, {0xC5BE, 0xC6D9, 'P'}, {0xC6DA, 0xC8BA, 'Q'},
    {0xC8BB, 0xC8F5, 'R'}, {0xC8F6, 0xCBF9, 'S'}, {0xCBFA, 0xCDD9, 'T'}, {0xCDDA, 0xCEF3, 'W'},
    {0xCEF4, 0xD1B8, 'X'}, {0xD1B9, 0xD4D0, 'Y'}, {0xD4D1, 0xD7F9, 'Z'},
};

char initialOf(quint16 w)
{
    for (const Range &r : kRanges)
        if (w >= r.from && w <= r.to)
            return r.letter;
    return 0;
}

}  // namespace

bool PinYinAvailable()
{
    static const bool ok = QStringEncoder("GBK").isValid();
    return ok;
}

QString GetPYCode(const QString &text)
{
    if (!PinYinAvailable())
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // One character is one code point: a surrogate pair travels together.
        const qsizetype len = (text.at(i).isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        const QString ch = text.mid(i, len);
        i += len - 1;
        QStringEncoder enc("GBK");
        const QByteArray b = enc.encode(ch);
        if (enc.hasError() || b.size() != 2) {
            out += ch;  // one byte, or nothing GBK knows: the character itself
            continue;
        }
        const quint16 w = quint16((quint8(b[0]) << 8) | quint8(b[1]));
        const char c = initialOf(w);
        out += c ? QString(QLatin1Char(c)) : ch;
    }
    return out;
}

}  // namespace kalmor
