#pragma once
// The cases of a date-range test around one day: a range of the day alone, one beginning on it
// and one ending on it find what that day holds; one ending the day before or beginning the day
// after finds none of it. Both ends of a range belong to it.
#include <QtTest>

#include <functional>

namespace kalmor::test {

// Columns "from" and "to" (days from that day) and "found".
inline void addDateRangeColumns()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<bool>("found");
}

// One row per case, named after it (after `prefix`: one window's rows among several's); `more`
// appends a row's further columns.
inline void addDateRangeRows(const QString &prefix = QString(), const std::function<void(QTestData &)> &more = {})
{
    struct Case {
        const char *name;
        int from, to;
        bool found;
    };
    static const Case cases[] = {{"its day alone", 0, 0, true},
                                 {"beginning on it", 0, 1, true},
                                 {"ending on it", -1, 0, true},
                                 {"ending the day before", -1, -1, false},
                                 {"beginning the day after", 1, 1, false}};
    for (const Case &c : cases) {
        QTestData &row = prefix.isEmpty() ? QTest::newRow(c.name) : QTest::addRow("%s: %s", qPrintable(prefix), c.name);
        row << c.from << c.to << c.found;
        if (more)
            more(row);
    }
}

}  // namespace kalmor::test
