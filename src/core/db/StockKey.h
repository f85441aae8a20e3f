#pragma once
// The key of a stock row (KC): its warehouse and its goods item, in the order of the table's
// unique key. Ordered by warehouse, then goods: the order in which workstations take shared stock
// rows, so that two of them never wait on each other.
#include <QHashFunctions>
#include <QtGlobal>

#include <compare>

namespace kalmor {

struct StockKey {
    qint64 ckid = 0;  // warehouse
    qint64 hpid = 0;  // goods

    friend auto operator<=>(const StockKey &, const StockKey &) = default;
    friend bool operator==(const StockKey &, const StockKey &) = default;
};

inline size_t qHash(const StockKey &k, size_t seed = 0) noexcept { return qHashMulti(seed, k.ckid, k.hpid); }

}  // namespace kalmor
