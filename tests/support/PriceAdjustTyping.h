#pragma once
// A price adjustment line as its window fills it, for the random histories: the stock of the
// moment loaded in the base unit, then a new unit value or a new value typed.
#include "AcctFixture.h"

#include <random>

namespace kalmor::test {

// Types a new unit value (the old one moved by up to 3) or a new value (moved by up to 50), the
// other worked out from it; never below 0.
inline void RetypePriceAdjust(DocLine &l, std::mt19937 &rng)
{
    const auto rnd = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    if (std::uniform_real_distribution<double>(0, 1)(rng) < 0.5) {
        l.ZHDJ = Round4(std::max(0.0, l.DJ + rnd(-300, 300) / 100.0));
        l.ZHJE = Round4(l.sl() * l.ZHDJ);
    } else {
        l.ZHJE = Round4(std::max(0.0, l.je() + rnd(-500, 500) / 10.0));
        l.ZHDJ = l.sl() == 0 ? 0 : Round4(l.ZHJE / l.sl());
    }
}

// The line for the goods in the warehouse, its base unit `dwid`.
inline DocLine TypedPriceAdjustLine(qint64 hpid, qint64 ckid, qint64 dwid, std::mt19937 &rng)
{
    DocLine l;
    l.DJLB = DJLB::PriceAdjust;
    l.HPID = hpid;
    l.CKID = ckid;
    l.DWID = dwid;
    const Stock s = kc(ckid, hpid);
    l.SL = Round2(s.sl);
    l.JE = s.je;
    l.DJ = s.sl == 0 ? 0 : Round4(s.je / s.sl);
    RetypePriceAdjust(l, rng);
    return l;
}

}  // namespace kalmor::test
