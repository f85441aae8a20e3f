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

// The units 个, 盒, 箱 and 瓶, and the goods 00001 in 个 (barcode 690001), in 盒 of 12 (690012) and
// in 箱 of 48: the goods the unit tests convert, break down and look up.
struct BoxedGoods {
    qint64 ge = 0, he = 0, xiang = 0, ping = 0;  // units 个, 盒, 箱, 瓶
    qint64 hp = 0;                              // 个 / 盒 (12) / 箱 (48)

    static qint64 unit(const QString &name) { return InsertUnit(name); }
    static qint64 goods(const QString &code) { return InsertGoods(code); }
    static void slot(qint64 hpid, int xm, qint64 dwid, double dwgx, const QString &tm = QString())
    {
        QVERIFY(InsertSlot(hpid, xm, dwid, dwgx, tm));
    }

    void makeBoxedGoods()
    {
        ge = unit(QStringLiteral("个"));
        he = unit(QStringLiteral("盒"));
        xiang = unit(QStringLiteral("箱"));
        ping = unit(QStringLiteral("瓶"));
        hp = goods(QStringLiteral("00001"));
        slot(hp, 0, ge, 1, QStringLiteral("690001"));
        slot(hp, 1, he, 12, QStringLiteral("690012"));
        slot(hp, 2, xiang, 48);
    }
};

}  // namespace kalmor::test
