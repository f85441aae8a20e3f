#pragma once
#include <QVariant>

namespace kalmor {

// Stored amounts, quantities, prices and rates keep four decimals, except the quantities, the
// discount factor and the cost amount of a document line (SL, THSL, ZK, CBJE), which keep two.
constexpr int kStoredScale = 4;
constexpr int kQtyScale = 2;

// Rounds half away from zero. The product v * 10^dec carries a few ulps of binary error
// (1.00005 * 10000 is 10000.4999...), which is absorbed before rounding so the half case
// goes the way a person computing by hand expects.
double RoundTo(double v, int dec);

inline double Round4(double v) { return RoundTo(v, kStoredScale); }
inline double Round2(double v) { return RoundTo(v, kQtyScale); }

// The value as a double, empty and unreadable as 0: how every amount of a row is read.
double Num(const QVariant &v);

// The value rounded to the stored scale for binding, or a null when the value is null.
QVariant Dec(const QVariant &v);

// A quantity as the messages show it: its decimals as far as it has any ("3", "2.5", "0.125").
QString QtyText(double v);

}  // namespace kalmor
