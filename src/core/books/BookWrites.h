#pragma once
// What a posting writes, gathered over its goods and written in few statements: line costs and
// variances (and the price and amounts of lines priced at their cost, their documents' totals),
// revalued price adjustment lines, and what changed on the stock rows.
#include "core/books/SharedRows.h"
#include "core/books/StockBook.h"

#include <QSet>
#include <QString>

#include <map>
#include <optional>
#include <utility>

namespace kalmor::books {

struct BookWrites {
    struct Cost {
        double cost = 0, sl = 0;
        bool amounts = false;  // priced at its cost: price and amounts follow it
    };
    std::map<qint64, Cost> costs;        // line ID -> new cost
    std::map<qint64, double> variances;  // line ID -> new variance (0 stored as none)
    std::map<qint64, std::pair<BookAdjustment, qint64>> adjustments;  // line -> values, base unit
    struct Move {
        double q = 0, v = 0, f = 0;
        std::optional<qint64> latest;  // the latest incoming line, when the row was costed
        qint64 place = 0;
    };
    std::map<std::pair<qint64, qint64>, Move> stock;  // (warehouse, goods), in key order: workstations
                                                      // lock shared rows in one order
    QSet<QString> totals;  // documents whose lines priced at their cost changed

    // Writes it all. With `last`, the totals of documents other than `own` (the posting's) are
    // noted there instead, for the action to write after the rows its locks cover: no lock of the
    // action covers them (SharedRows).
    bool write(const QString &own = QString(), SharedRows *last = nullptr) const;
};

}  // namespace kalmor::books
