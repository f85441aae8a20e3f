#pragma once
// Master rows and documents for the accounting tests: goods with unit slots, warehouses,
// partners, and documents built line by line with the system's line arithmetic.
#include "core/books/DocNumbers.h"
#include "core/db/DocTypes.h"
#include "core/books/DocumentStore.h"
#include "core/db/Money.h"
#include "core/db/Sql.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

namespace kalmor::test {

inline qint64 addRow(const QString &sql, const Params &p) { return InsertReturningId(sql, p); }

inline qint64 addWarehouse(const QString &name)
{
    return addRow(QStringLiteral("INSERT INTO CK (CKBH,CKMC) VALUES (?,?) RETURNING ID"), {name, name});
}

inline qint64 addUnit(const QString &name)
{
    return addRow(QStringLiteral("INSERT INTO DW (DWBH,DWMC) VALUES (?,?) RETURNING ID"), {name, name});
}

// A goods item with its base unit and up to two auxiliary units (unit, ratio in base units); -1
// when it could not be made.
inline qint64 addGoods(const QString &name, qint64 baseUnit, qint64 aux1 = 0, double ratio1 = 0, qint64 aux2 = 0,
                       double ratio2 = 0)
{
    const qint64 id = addRow(QStringLiteral("INSERT INTO HP (HPBH,HPMC) VALUES (?,?) RETURNING ID"), {name, name});
    const bool ok =
        id > 0 && ExecSQLText(QStringLiteral("INSERT INTO DDW (HPID,XM,DWID,DWGX) VALUES (?,0,?,1)"), {id, baseUnit})
        && ExecSQLText(QStringLiteral("INSERT INTO DDW (HPID,XM,DWID,DWGX) VALUES (?,1,?,?)"), {id, aux1 ? QVariant(aux1) : QVariant(), ratio1})
        && ExecSQLText(QStringLiteral("INSERT INTO DDW (HPID,XM,DWID,DWGX) VALUES (?,2,?,?)"), {id, aux2 ? QVariant(aux2) : QVariant(), ratio2});
    return ok ? id : -1;
}

// dwlb 1 customer, 2 supplier.
inline qint64 addPartner(const QString &name, int dwlb)
{
    return addRow(QStringLiteral("INSERT INTO WLDW (DWBH,DWMC,DWLB) VALUES (?,?,?) RETURNING ID"), {name, name, dwlb});
}

// The master rows most tests need: a unit, one goods item in it, a warehouse, a supplier and a
// customer.
struct Basics {
    qint64 unit = 0, goods = 0, wh = 0, supplier = 0, customer = 0;
};

inline Basics addBasics()
{
    Basics b;
    b.unit = addUnit(QStringLiteral("个"));
    b.goods = addGoods(QStringLiteral("G"), b.unit);
    b.wh = addWarehouse(QStringLiteral("W"));
    b.supplier = addPartner(QStringLiteral("S"), 2);
    b.customer = addPartner(QStringLiteral("C"), 1);
    if (b.unit <= 0 || b.goods <= 0 || b.wh <= 0 || b.supplier <= 0 || b.customer <= 0)
        QTest::qFail("the basic master rows could not be made", __FILE__, __LINE__);
    return b;
}

// Two warehouses A and B, a supplier and a customer: where the posting tests move their goods
// and whom they trade with.
struct TwoWarehouses {
    qint64 whA = 0, whB = 0, supplier = 0, customer = 0;

    void makeParties()
    {
        whA = addWarehouse(QStringLiteral("A"));
        whB = addWarehouse(QStringLiteral("B"));
        supplier = addPartner(QStringLiteral("供应商"), 2);
        customer = addPartner(QStringLiteral("客户"), 1);
        if (whA <= 0 || whB <= 0 || supplier <= 0 || customer <= 0)
            QTest::qFail("the warehouses and partners could not be made", __FILE__, __LINE__);
    }

    qint64 wh(const QString &name) const { return name == QStringLiteral("B") ? whB : whA; }
    // The partner a document of the category needs (the store refuses trade documents without).
    qint64 partner(int djlb) const { return djlb <= 3 ? supplier : djlb <= 6 ? customer : 0; }
};

// A goods line with the line arithmetic of the document windows; incoming lines cost JE.
inline DocLine goodsLine(int djlb, qint64 hpid, qint64 ckid, double sl, double dj, qint64 dwid, double shl = 0,
                         double zk = 1)
{
    DocLine l;
    l.DJLB = djlb;
    l.HPID = hpid;
    l.CKID = ckid;
    l.DWID = dwid;
    l.SL = sl;
    l.DJ = dj;
    l.JE = Round4(sl * dj);
    l.ZK = zk;
    l.ZHDJ = Round4(dj * zk);
    l.ZHJE = Round4(sl * dj * zk);
    l.SHL = shl;
    l.HSDJ = Round4(dj * zk * (1 + shl / 100));
    l.SHE = Round4(sl * dj * zk * shl / 100);
    l.JSHJ = Round4(sl * dj * zk * (1 + shl / 100));
    l.CBJE = *l.JE;
    return l;
}

inline MoneyRow money(double je, qint64 kmid = 1)
{
    MoneyRow m;
    m.KMID = kmid;
    m.JE = je;
    return m;
}

inline Document makeDoc(int djlb, qint64 dwid, const QList<DocLine> &lines, const QList<MoneyRow> &moneyRows = {},
                        const QString &yy = QString())
{
    Document d;
    d.header.DJLB = djlb;
    d.header.DWID = dwid;
    d.header.YY = yy;
    d.header.DJRQ = QDate::currentDate();
    d.header.SKLB = (djlb == 15 || djlb == 16) ? 2 : 0;
    d.lines = lines;
    d.moneyRows = moneyRows;
    return d;
}

// Saves a new document (numbers drawn as a window's 新增 does) and returns its ID, -1 on failure.
inline qint64 saveNew(Document &d, bool asAuditor = true)
{
    if (d.header.DJBH.isEmpty()) {
        const QString prefix = DocPrefix(d.header.DJLB);
        d.header.DJBH = CreateOrderNum(QStringLiteral("DJBH"), QStringLiteral("DJ"), QStringLiteral("DJRQ"), prefix);
        d.header.ZDBH = CreateOrderNum(QStringLiteral("ZDBH"), QStringLiteral("DJ"), QStringLiteral("DJRQ"), prefix);
    }
    const StoreResult r = DocumentStore::save(d, asAuditor);
    return r.ok() ? r.id : -1;
}

// The basic goods bought from the supplier (应付) or sold to the customer (应收), one line in
// the warehouse; saved by addReceipt and addSale audited and numbered as a window numbers them,
// which return its ID, -1 when refused.
inline Document receiptOf(const Basics &b, double qty, double price = 10)
{
    return makeDoc(2, b.supplier, {goodsLine(2, b.goods, b.wh, qty, price, b.unit)}, {}, QStringLiteral("应付"));
}
inline Document saleOf(const Basics &b, double qty, double price = 20)
{
    return makeDoc(5, b.customer, {goodsLine(5, b.goods, b.wh, qty, price, b.unit)}, {}, QStringLiteral("应收"));
}
inline qint64 addReceipt(const Basics &b, double qty, double price = 10)
{
    Document d = receiptOf(b, qty, price);
    return saveNew(d);
}
inline qint64 addSale(const Basics &b, double qty, double price = 20)
{
    Document d = saleOf(b, qty, price);
    return saveNew(d);
}

// The basics a worker process receives on: goods, warehouse, unit and supplier as the
// arguments of a race action, and read back from them (from the position `from`).
inline QStringList receiptArgs(const Basics &b)
{
    return {QString::number(b.goods), QString::number(b.wh), QString::number(b.unit), QString::number(b.supplier)};
}
inline Basics receiptBasics(const QStringList &args, int from)
{
    Basics b;
    b.goods = args.value(from).toLongLong();
    b.wh = args.value(from + 1).toLongLong();
    b.unit = args.value(from + 2).toLongLong();
    b.supplier = args.value(from + 3).toLongLong();
    return b;
}

struct Stock {
    double sl = 0, je = 0, fsl = 0;
    bool exists = false;
};

inline Stock kc(qint64 ckid, qint64 hpid)
{
    QSqlQuery q;
    Stock s;
    if (OpenSQL(q, QStringLiteral("SELECT SL, JE, FSL FROM KC WHERE CKID=? AND HPID=?"), {ckid, hpid}) && q.next()) {
        s.exists = true;
        s.sl = Num(q.value(0));
        s.je = Num(q.value(1));
        s.fsl = Num(q.value(2));
    }
    return s;
}

struct Balance {
    double ysyf = 0, yusyf = 0;
    bool exists = false;
};

inline Balance balance(qint64 dwid)
{
    QSqlQuery q;
    Balance b;
    if (OpenSQL(q, QStringLiteral("SELECT YSYF, YUSYF FROM WLDWZ WHERE DWID=?"), {dwid}) && q.next()) {
        b.exists = true;
        b.ysyf = Num(q.value(0));
        b.yusyf = Num(q.value(1));
    }
    return b;
}

inline double num(const QString &sql, const Params &p = {}) { return Num(SqlScalar(sql, p)); }

}  // namespace kalmor::test

namespace kalmor::test {

// Every stored value of the posted tables as text, rows in ID order. With ignoreEmpty, stock
// and balance rows and tracking rows whose amounts are all 0 are left out: a reversal leaves
// them behind at 0 where the posting created them. Columns named in skip ("DJL.CBJE") are left
// out.
inline QString snapshot(bool ignoreEmpty = false, const QStringList &skip = {})
{
    QString out;
    const QStringList tables{QStringLiteral("DJ"), QStringLiteral("DJL"), QStringLiteral("KC"), QStringLiteral("WLDWZ")};
    for (const QString &t : tables) {
        QSqlQuery q;
        if (!OpenSQL(q, QStringLiteral("SELECT * FROM %1 ORDER BY ID").arg(t)))
            return QStringLiteral("failed");
        // The columns are looked at once, at the first row: the random histories take a snapshot
        // of every posted row several times a step, and a record per row cost most of their time.
        struct Column {
            int at = 0;
            QString label;  // "NAME="
        };
        QList<Column> shown;
        QHash<QString, int> at;  // upper-case name -> position
        const auto value = [&](const char *name) { return q.value(at.value(QLatin1String(name), -1)); };
        bool first = true;
        while (q.next()) {
            if (first) {
                first = false;
                const QSqlRecord rec = q.record();
                for (int i = 0; i < rec.count(); ++i) {
                    const QString name = rec.fieldName(i).toUpper();
                    at.insert(name, i);
                    if (ignoreEmpty && name == QLatin1String("ID") && t != QLatin1String("DJ"))
                        continue;  // rows made again at 0 carry new keys
                    if (skip.contains(t + QLatin1Char('.') + name))
                        continue;
                    shown << Column{i, name + QLatin1Char('=')};
                }
            }
            if (ignoreEmpty) {
                bool empty = false;
                if (t == QLatin1String("KC"))
                    empty = Num(value("SL")) == 0 && Num(value("JE")) == 0 && Num(value("FSL")) == 0;
                else if (t == QLatin1String("WLDWZ"))
                    empty = Num(value("YSYF")) == 0 && Num(value("YUSYF")) == 0;
                else if (t == QLatin1String("DJL") && value("ZDBH").toString().isEmpty()) {
                    empty = true;
                    for (const char *c : {"JE", "YJSJE", "WJSJE", "BCJSJE", "YE"})
                        empty = empty && Num(value(c)) == 0;
                }
                if (empty)
                    continue;
            }
            out += t + QLatin1Char(':');
            for (const Column &c : std::as_const(shown)) {
                const QVariant v = q.value(c.at);
                out += c.label + (v.isNull() ? QStringLiteral("~") : v.toString()) + QLatin1Char(' ');
            }
            out += QLatin1Char('\n');
        }
    }
    return out;
}

}  // namespace kalmor::test
