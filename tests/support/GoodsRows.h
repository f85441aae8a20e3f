#pragma once
// Units, goods and unit slots written straight into the tables, for tests of the unit behaviour.
#include "core/db/Sql.h"

#include <QtTest>

namespace kalmor::test {

inline qint64 InsertUnit(const QString &name)
{
    return InsertReturningId(QStringLiteral("INSERT INTO DW (DWBH, DWMC) VALUES (?, ?) RETURNING ID"), {name, name});
}
inline qint64 InsertGoods(const QString &code)
{
    return InsertReturningId(QStringLiteral("INSERT INTO HP (HPBH, HPMC, FLID) VALUES (?, ?, 1) RETURNING ID"),
                             {code, code});
}
// One slot; a unit or relation of 0 and an empty barcode are stored as nulls.
inline bool InsertSlot(qint64 hpid, int xm, qint64 dwid, double dwgx, const QString &tm = QString())
{
    return ExecSQLText(QStringLiteral("INSERT INTO DDW (HPID, XM, DWID, DWGX, TM) VALUES (?,?,?,?,?)"),
                       {hpid, xm, dwid ? QVariant(dwid) : QVariant(), dwgx ? QVariant(dwgx) : QVariant(),
                        tm.isEmpty() ? QVariant() : QVariant(tm)});
}

}  // namespace kalmor::test
