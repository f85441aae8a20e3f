#include "core/db/Money.h"

#include <cfloat>
#include <cmath>
#include <iterator>

namespace kalmor {

double RoundTo(double v, int dec)
{
    if (!std::isfinite(v))
        return 0;
    // The powers the trade rounds to, as exact as pow gives them, without its cost per call.
    static constexpr double kPowers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
    const double p = dec >= 0 && dec < int(std::size(kPowers)) ? kPowers[dec] : std::pow(10.0, dec);
    const double s = v * p;
    // A nudge past the binary noise that puts a half just below it (2.675 is 2.67499...), never
    // one that moves a value: eight units of the last place grow with the value, and from some
    // hundred million on they would reach the kept decimals (999999999999999 came out as
    // 1000000000000000.78, past what the column holds), so they stop at a thousandth of the
    // last kept decimal.
    const double eps = std::min(std::max(std::abs(s) * 8 * DBL_EPSILON, 1e-12), 1e-3);
    const double r = std::round(s + std::copysign(eps, s));
    const double out = r / p;
    return out == 0 ? 0.0 : out;  // no negative zero in stored values
}

double Num(const QVariant &v)
{
    // The kinds rows hold numbers in, read straight off the value: toDouble converts a whole
    // number through the meta-type system, which cost more than the rest of reading a line.
    const QVariant::Private &held = v.data_ptr();
    switch (held.typeId()) {
    case QMetaType::Double: {
        const double d = held.get<double>();
        return std::isfinite(d) ? d : 0;
    }
    case QMetaType::LongLong: return double(held.get<qlonglong>());
    case QMetaType::Int: return held.get<int>();
    default: break;
    }
    if (v.isNull() || !v.isValid())
        return 0;
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok && std::isfinite(d) ? d : 0;
}

QVariant Dec(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return QVariant();
    return Round4(Num(v));
}

QString QtyText(double v)
{
    QString s = QString::number(Round4(v), 'f', kStoredScale);
    while (s.endsWith(u'0'))
        s.chop(1);
    if (s.endsWith(u'.'))
        s.chop(1);
    return s == QLatin1String("-0") ? QStringLiteral("0") : s;
}

}  // namespace kalmor
