#include "core/books/CurrencyText.h"

#include "core/db/Money.h"

#include <QLocale>
#include <cmath>

namespace kalmor {

namespace {

const QString kDigits = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
// Position units counted from the fourth decimal place.
const QString kUnits = QStringLiteral("毫厘分角元拾佰仟万拾佰仟亿拾佰仟万兆拾");

bool isSection(int p) { return p == 4 || p == 8 || p == 12 || p == 17; }

QChar unitAt(int p) { return p >= 0 && p < kUnits.size() ? kUnits.at(p) : QChar(); }

// The section unit that a position inside a group belongs to (none for the section
// positions themselves and below 万).
QString groupUnit(int p)
{
    if (p >= 9 && p <= 11)
        return QStringLiteral("万");
    if (p >= 13 && p <= 16)
        return QStringLiteral("亿");
    if (p == 18)
        return QStringLiteral("兆");
    return QString();
}

}  // namespace

QString CurrencyToChineseUnits(qint64 tenThousandths, int decimals)
{
    const QString zero = QStringLiteral("零元整");
    const bool negative = tenThousandths < 0;
    // The magnitude of the most negative value still fits unsigned.
    quint64 v = negative ? quint64(0) - quint64(tenThousandths) : quint64(tenThousandths);
    if (v == 0)
        return zero;

    const int e = std::clamp(4 - decimals, 0, 4);
    if (e > 0) {
        quint64 div = 1;
        for (int i = 0; i < e; ++i)
            div *= 10;
        const quint64 q = v / div, r = v % div;
        const quint64 half = div / 2;
        v = q + ((r > half || (r == half && (q & 1))) ? 1 : 0);  // half to even
        if (v == 0)
            return zero;
    }

    int p = e;
    quint64 d = v % 10;
    v /= 10;
    while (d == 0) {
        ++p;
        d = v % 10;
        v /= 10;
    }

    // Built right to left: each step puts text in front.
    QString s;
    if (p >= 3)
        s.prepend(QStringLiteral("整"));
    if (p >= 5) {
        s.prepend(QStringLiteral("元"));
        s.prepend(groupUnit(p));
    }
    s.prepend(unitAt(p));
    s.prepend(kDigits.at(int(d)));

    int z = 0;          // 1: a zero waits to be written; -1: the group written last was all zeros
    int lastSection = -1;  // index in s of the section unit written last, while it stands in front
    while (v != 0) {
        ++p;
        d = v % 10;
        v /= 10;
        if (isSection(p)) {
            if (z > 0) {
                s.prepend(QStringLiteral("零"));
            } else if (z < 0 && p > 8 && lastSection == 0) {
                s.remove(0, 1);
            }
            s.prepend(unitAt(p));
            lastSection = 0;
            if (d == 0) {
                z = -1;
            } else {
                s.prepend(kDigits.at(int(d)));
                ++lastSection;
                z = 0;
            }
        } else if (d == 0) {
            if (z == 0)
                z = 1;
        } else {
            if (z > 0)
                s.prepend(QStringLiteral("零"));
            s.prepend(unitAt(p));
            s.prepend(kDigits.at(int(d)));
            lastSection = -1;
            z = 0;
        }
    }
    if (negative)
        s.prepend(QStringLiteral("负"));
    return s;
}

QString CurrencyToChinese(double amount, int decimals)
{
    if (!std::isfinite(amount))
        return QStringLiteral("零元整");
    const double units = Round4(amount) * 10000.0;
    return CurrencyToChineseUnits(qint64(std::llround(units)), decimals);
}

double RoundToDecimals(int decimals, double value)
{
    if (value == 0 || !std::isfinite(value))
        return 0;
    const int dec = std::max(decimals, 0);
    // Shortest decimal text first, so 2.675 is rounded as the 2.675 a person sees.
    QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    const bool negative = text.startsWith(QLatin1Char('-'));
    if (negative)
        text.remove(0, 1);
    qsizetype dot = text.indexOf(QLatin1Char('.'));
    QString intPart = dot < 0 ? text : text.left(dot);
    QString frac = dot < 0 ? QString() : text.mid(dot + 1);
    if (frac.size() <= dec)
        return value;
    const bool up = frac.at(dec) >= QLatin1Char('5');
    QString digits = intPart + frac.left(dec);
    if (up) {
        int i = int(digits.size()) - 1;
        while (i >= 0 && digits.at(i) == QLatin1Char('9')) {
            digits[i] = QLatin1Char('0');
            --i;
        }
        if (i < 0)
            digits.prepend(QLatin1Char('1'));
        else
            digits[i] = QChar(digits.at(i).unicode() + 1);
    }
    const qsizetype intLen = digits.size() - dec;
    QString out = digits.left(intLen);
    if (dec > 0)
        out += QLatin1Char('.') + digits.mid(intLen);
    const double r = out.toDouble();
    return negative && r != 0 ? -r : r;
}

}  // namespace kalmor
