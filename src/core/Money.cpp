/*
 * Rounds amounts half away from zero and reads database values as plain numbers, turning NULL,
 * unparsable text and non-finite values into 0.
 */
#include "core/Money.h"

#include <cfloat>
#include <cmath>

namespace kalmor {

double RoundTo(double v, int dec)
{
    if (!std::isfinite(v))
        return 0;
    const double p = std::pow(10.0, dec);
    const double s = v * p;
    // The nudge lets 1.005, held in binary just below its decimal value, round to 1.01 at two
    // decimals.
    const double eps = std::max(std::abs(s) * 8 * DBL_EPSILON, 1e-12);
    const double r = std::round(s + std::copysign(eps, s));
    const double out = r / p;
    return out == 0 ? 0.0 : out;  // no negative zero in stored values
}

double Num(const QVariant &v)
{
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

}  // namespace kalmor
