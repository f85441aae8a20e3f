/*
 * Fills a database with random trading documents by queuing their rows in memory and inserting
 * them in batches. run() creates staff, reads the next free keys, then calls document() until
 * enough lines exist; that method and its helpers append values to two flat lists, one for DJ and
 * one for DJL, which flush() empties into the tables. Audited receipts and sales are also kept in
 * memory as sources, from which later returns and settlements draw. finish() comes last, since it
 * derives returned quantities and stock by SQL from the rows written. Goods, partners and
 * warehouses come from the BookGenerator, which needs them loaded before run().
 */
#pragma once
// A large book written in bulk: the document rows the store would write for years of trading
// (headers, lines with the windows' line arithmetic, money rows, settlement-tracking rows,
// returned quantities, stock per warehouse), inserted many rows to a statement with the keys
// drawn here, so a million lines take seconds instead of the hours of saving each document
// through the store. The same seed gives the same book (dates count back from today).
//
// What it leaves out of the store's work: payments and receipts do not move the settled and
// open amounts of the documents they settle, and partner balances (WLDWZ) are not written.
// The report benchmarks read documents and lines only.
#include "BookGenerator.h"

#include "core/db/Dialect.h"

#include <QElapsedTimer>
#include <QSqlError>
#include <QUuid>

namespace kalmor::bench {

class BulkBooks {
public:
    // Stores its arguments and nothing more, so the object may be built before the generator's
    // masterData() has run, as OpenBulkBook does. The generator is held by reference and must
    // outlive it.
    BulkBooks(BookGenerator &g, qint64 lines, int years) : m_g(g), m_target(lines), m_years(years) {}

    bool run(bool verbose)
    {
        // Must come before the first document, because header() picks a department and an employee
        // from the lists filled here.
        if (!staff())
            return false;
        // Keys continue after the highest one present, or start at 1 in an empty table. Knowing
        // them before the insert lets tracking rows and returns refer to rows that are still
        // queued.
        m_nextDJ = SqlScalar(QStringLiteral("SELECT COALESCE(MAX(ID),0)+1 FROM DJ")).toLongLong();
        m_nextDJL = SqlScalar(QStringLiteral("SELECT COALESCE(MAX(ID),0)+1 FROM DJL")).toLongLong();
        const QDate last = QDate::currentDate(), first = last.addYears(-m_years);
        // Both end days count, so 365 days between them give a span of 366.
        const qint64 span = first.daysTo(last) + 1;
        // About eight lines a document: the documents are spread evenly over the days.
        const qint64 documents = m_target / 8;
        QElapsedTimer t;
        t.start();
        // Opened after staff() has committed its own transaction. It covers all document rows and
        // the work of finish(); an error return leaves before the commit.
        Transaction tr;
        // The line count ends the loop, not the document count, as document sizes are random. The
        // last document may overshoot the target, and a pass that finds nothing to return or
        // settle writes nothing but still advances n.
        for (qint64 n = 0; m_lines < m_target; ++n) {
            // With 1,000,000 lines there are 125,000 planned documents; over 366 days, n = 62,500
            // falls on day 183. Documents beyond the plan are clamped to the last day, and the max
            // avoids dividing by zero for targets under 8. Days never go backwards, so a return or
            // settlement is not dated before its source.
            const QDate day = first.addDays(std::min(span - 1, span * n / std::max<qint64>(1, documents)));
            document(day);
            // The lists hold single values, so this means 50 queued rows. On PostgreSQL
            // flush(false) then writes nothing until a full batch of 200 has gathered.
            if (m_dj.size() >= 50 * kDJ || m_djl.size() >= 50 * kDJL)
                if (!flush(false))
                    return false;
            if (verbose && n % 20000 == 0)
                std::fprintf(stderr, "  %lld lines, %.1f s\n", m_lines, t.elapsed() / 1000.0);
        }
        // The remainders must be in the tables before finish() reads them back.
        if (!flush(true) || !finish())
            return false;
        return tr.commit();
    }

    // Counts rows that carry a document number; tracking rows are left out.
    qint64 lines() const { return m_lines; }

private:
    // Rows to a statement. Qt's SQLite driver looks every parameter up by name, which grows with
    // the square of a statement's parameters, so SQLite gets one row to a statement.
    static int batch() { return CurrentEngine() == Engine::Postgres ? 200 : 1; }
    // Values per row. They must equal the column counts in flush() and the number of values
    // header(), moneyRow() and lineRow() append, or every later row shifts into the wrong columns.
    static constexpr int kDJ = 21, kDJL = 29;

    bool staff()
    {
        Transaction tr;
        // Codes of their own: the small history written before these lines already has employee 001,
        // and a code taken twice would abort the whole set on PostgreSQL.
        for (int i = 1; i <= 5; ++i) {
            const QString code = QStringLiteral("B%1").arg(i, 3, 10, QLatin1Char('0'));
            m_employees << InsertReturningId(QStringLiteral("INSERT INTO ZY (ZYBH,ZYXM) VALUES (?,?) RETURNING ID"),
                                             {code, QStringLiteral("职员%1").arg(code)});
            m_departments << InsertReturningId(QStringLiteral("INSERT INTO BM (BMBH,BMMC) VALUES (?,?) RETURNING ID"),
                                               {code, QStringLiteral("部门%1").arg(code)});
        }
        return tr.commit();
    }

    // Built from two draws of the seeded m_rng, not from QUuid's own random source, so that the
    // keys repeat from run to run.
    QString guid()
    {
        const quint64 a = m_rng(), b = m_rng();
        return QUuid(uint(a >> 32), ushort(a >> 16), ushort(a), uchar(b >> 56), uchar(b >> 48), uchar(b >> 40),
                     uchar(b >> 32), uchar(b >> 24), uchar(b >> 16), uchar(b >> 8), uchar(b))
            .toString(QUuid::WithBraces)
            .toUpper();
    }

    // Numbers run per prefix and day, starting at 0001 because a new hash entry is 0 before the
    // increment. Four digits is a minimum width: number 10000 simply takes five.
    QString number(int djlb, const QDate &day)
    {
        const QString stem = DocPrefix(djlb) + QLatin1Char('_') + day.toString(QStringLiteral("yyyyMMdd"));
        return stem + QStringLiteral("%1").arg(++m_serials[stem], 4, 10, QLatin1Char('0'));
    }

    qint64 header(int djlb, const QDate &day, qint64 partner, qint64 wh, qint64 wh2, double je, double paid, bool audited,
                  const QString &no, const QString &yy = QString(), int sklb = 0)
    {
        const qint64 id = m_nextDJ++;
        const bool trade = IsTradeDoc(djlb);
        // The values follow the column order in flush(). A trade document of 100 with 60 paid
        // stores 60, 40 and 60 in YJSJE, WJSJE and BCJSJE; other kinds store zeros. The time lies
        // between 9:00 and 17:20, so it stays on the document's day, and an empty yy becomes NULL.
        m_dj << id << guid() << no << no << day << djlb << partner << wh << wh2 << m_g.pickOf(m_departments)
             << m_g.pickOf(m_employees) << 1 << Round4(je) << Round4(trade ? paid : 0) << Round4(trade ? je - paid : 0)
             << Round4(trade ? paid : 0) << 1 << QDateTime(day, QTime(9, 0).addSecs(m_g.rnd(0, 30000))) << sklb
             << (audited ? 1 : 0) << (yy.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(yy));
        return id;
    }

    // Adds a DJ row that shares the document's ZDBH but has no DJBH. Its SH of 0 keeps it out of
    // the joins in finish(), which match on ZDBH and could otherwise count the document's lines
    // twice.
    void moneyRow(int category, const QString &zdbh, double je)
    {
        m_dj << m_nextDJ++ << guid() << QVariant(QMetaType(QMetaType::QString)) << zdbh << QVariant(QMetaType(QMetaType::QDate))
             << category << 0 << 0 << 0 << 0 << 0 << 1 << Round4(je) << 0 << 0 << 0 << 0
             << QVariant(QMetaType(QMetaType::QDateTime)) << 0 << 0 << QVariant(QMetaType(QMetaType::QString));
    }

    // A null zdbh marks a tracking row: it gets a key but no GUID, and does not count towards the
    // target.
    qint64 lineRow(const DocLine &l, const QVariant &zdbh)
    {
        const qint64 id = m_nextDJL++;
        m_djl << id << (zdbh.isNull() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(guid())) << zdbh << l.DJLB
              << l.HPID << l.CKID << l.CKID2 << l.DWID << Round2(l.sl()) << Round4(l.DJ) << Round4(l.je()) << Round2(l.zk())
              << Round4(l.ZHDJ) << Round4(l.ZHJE) << Round4(l.SHL) << Round4(l.HSDJ) << Round4(l.SHE) << Round4(l.JSHJ)
              << Round2(l.CBJE) << Round4(l.FSL) << 0 << 0 << l.YDID << l.KMID << Round4(l.YJSJE) << Round4(l.WJSJE)
              << Round4(l.BCJSJE) << Round4(l.YE) << l.SKLB;
        if (!zdbh.isNull())
            ++m_lines;
        return id;
    }

    // One document of the mix the store-made history has.
    void document(const QDate &day)
    {
        const bool audited = m_g.chance(0.92);
        // The limits are cumulative: 6% type 1, 4% type 4, 24% type 2, 32% type 5, 4% returns,
        // then 10% each for the mixed types, settlements and expenses. Type 9 stands twice among
        // the seven mixed entries, so it comes up twice as often as the others.
        const int roll = m_g.rnd(0, 99);
        int djlb = 0, count = 0;
        qint64 partner = 0;
        if (roll < 6)
            djlb = 1, count = m_g.rnd(3, 12), partner = m_g.pickOf(m_g.suppliers);
        else if (roll < 10)
            djlb = 4, count = m_g.rnd(3, 12), partner = m_g.pickOf(m_g.customers);
        else if (roll < 34)
            djlb = 2, count = m_g.rnd(3, 20), partner = m_g.pickOf(m_g.suppliers);
        else if (roll < 66)
            djlb = 5, count = m_g.rnd(1, 15), partner = m_g.pickOf(m_g.customers);
        else if (roll < 70)
            return returned(day, audited);
        else if (roll < 80)
            djlb = m_g.pickOf(QList<int>{7, 8, 13, 14, 19, 9, 9}), count = m_g.rnd(1, 8);
        else if (roll < 90)
            return settlement(day, audited);
        else
            return expense(day, audited);

        const QString no = number(djlb, day);
        const qint64 wh = m_g.pickOf(m_g.warehouses);
        QList<DocLine> lines;
        double total = 0;
        for (int i = 0; i < count; ++i) {
            DocLine l = m_g.line(djlb, m_g.pickOf(m_g.goods), wh, m_g.rnd(1, 40));
            // The second warehouse is where finish() books the goods that leave CKID.
            if (djlb == 9)
                l.CKID2 = m_g.pickOf(m_g.warehouses);
            if (m_g.chance(0.1))
                l.FSL = m_g.rnd(1, 5);
            total += l.JSHJ;
            lines << l;
            if (audited && StockSign(djlb) > 0 && djlb != 6)
                m_g.noteIncoming(l);
        }
        // 40% of type 2 and half of type 5 documents are paid at once, at 50 to 100 percent. A
        // total of 1000 at 75 percent gives 750, which goes into the header, a money row and the
        // tracking row alike.
        const bool paysNow = (djlb == 2 && m_g.chance(0.4)) || (djlb == 5 && m_g.chance(0.5));
        const double paid = paysNow ? Round4(total * m_g.rnd(50, 100) / 100.0) : 0;
        const QString yy = djlb == 2 ? QStringLiteral("应付") : djlb == 5 ? QStringLiteral("应收") : QString();
        const qint64 id = header(djlb, day, partner, wh, 0, total, paid, audited, no, yy);
        qint64 firstLine = 0;
        for (const DocLine &l : lines) {
            const qint64 lid = lineRow(l, no);
            firstLine = firstLine ? firstLine : lid;
        }
        if (paid != 0)
            moneyRow(MoneyCategory(djlb), no, paid);
        if (IsTradeDoc(djlb) && audited)
            tracking(id, total, paid);
        // Unaudited documents never become sources. The first line is copied along with its key,
        // because returns refer to a line and settlements to the document.
        if (audited && (djlb == 2 || djlb == 5) && firstLine)
            (djlb == 2 ? m_receipts : m_sales) << Source{id, partner, firstLine, lines.first()};
    }

    // Writes the settlement state as a DJL row tied to the header by YDID. A total of 1000 with
    // 750 paid gives 750 in YJSJE and BCJSJE, and 250 in WJSJE and YE. Having no ZDBH, the row
    // matches no join in finish() and moves no stock.
    void tracking(qint64 id, double total, double paid)
    {
        DocLine t;
        t.JE = Round4(total);
        t.YJSJE = Round4(paid);
        t.WJSJE = Round4(total - paid);
        t.BCJSJE = Round4(paid);
        t.YE = Round4(total - paid);
        t.YDID = id;
        lineRow(t, QVariant(QMetaType(QMetaType::QString)));
    }

    // A return of a third of the first line of an earlier receipt or sale.
    void returned(const QDate &day, bool audited)
    {
        // Purchase returns are taken when there are no sales yet, otherwise in 40% of cases if
        // receipts exist. With neither, the method leaves before drawing a number, so no gap
        // arises.
        const bool purchase = m_sales.isEmpty() || (!m_receipts.isEmpty() && m_g.chance(0.4));
        const QList<Source> &from = purchase ? m_receipts : m_sales;
        if (from.isEmpty())
            return;
        const Source &src = from[m_g.rnd(0, int(from.size()) - 1)];
        const int djlb = purchase ? 3 : 6;
        DocLine l = src.line;
        l.DJLB = djlb;
        l.YDID = src.lineId;
        // Taken before SL is overwritten, since it needs the original quantity. For 10 units, 3 go
        // back and the ratio is 0.3; for 2 units the minimum of 1 applies and it is 0.5.
        const double ratio = std::max(1.0, std::floor(l.sl() / 3)) / l.sl();
        l.SL = std::max(1.0, std::floor(l.sl() / 3));
        // Each amount builds on the one before, so the order matters. With 3 units at 20, a zk of
        // 0.9 and an SHL of 13: JE 60, ZHJE 54, SHE 7.02, JSHJ 61.02.
        l.JE = Round4(l.sl() * l.DJ);
        l.ZHJE = Round4(*l.JE * l.zk());
        l.SHE = Round4(l.ZHJE * l.SHL / 100);
        l.JSHJ = Round4(l.ZHJE * (1 + l.SHL / 100));
        l.CBJE = Round2(l.CBJE * ratio);
        // Not carried over from the source line, or finish() would move its whole FSL again with
        // the return.
        l.FSL = 0;
        const QString no = number(djlb, day);
        const qint64 id = header(djlb, day, src.partner, l.CKID, 0, l.JSHJ, 0, audited, no,
                                 purchase ? QStringLiteral("应付") : QStringLiteral("应收"));
        lineRow(l, no);
        if (audited)
            tracking(id, l.JSHJ, 0);
    }

    // A payment or receipt settling part of an earlier receipt or sale.
    void settlement(const QDate &day, bool audited)
    {
        // Unlike returned(), this does not fall back to the other list when the chosen one is
        // empty; it writes nothing.
        const bool payment = m_g.chance(0.4);
        const QList<Source> &from = payment ? m_receipts : m_sales;
        if (from.isEmpty())
            return;
        const Source &src = from[m_g.rnd(0, int(from.size()) - 1)];
        const int djlb = payment ? 15 : 16;
        // The share is taken of the source's first line, not of its document total: 200 at 45
        // percent settles 90.
        const double amount = Round4(src.line.JSHJ * m_g.rnd(30, 100) / 100.0);
        const QString no = number(djlb, day);
        header(djlb, day, src.partner, 0, 0, amount, 0, audited, no, payment ? QStringLiteral("应付") : QStringLiteral("应收"), 2);
        DocLine l;
        l.DJLB = djlb;
        // Here YDID holds the key of the source document, whereas in returned() it holds the key
        // of a line.
        l.YDID = src.id;
        l.JE = src.line.JSHJ;
        l.BCJSJE = amount;
        l.SKLB = 2;
        lineRow(l, no);
        moneyRow(MoneyCategory(djlb), no, amount);
    }

    void expense(const QDate &day, bool audited)
    {
        const bool income = m_g.chance(0.3);
        const int djlb = income ? 17 : 18;
        DocLine l;
        l.DJLB = djlb;
        l.KMID = income ? 5 : 7;
        // Drawn in hundredths, giving 10.00 to 2000.00.
        l.JE = m_g.rnd(1000, 200000) / 100.0;
        const QString no = number(djlb, day);
        header(djlb, day, m_g.pickOf(income ? m_g.customers : m_g.suppliers), 0, 0, l.je(), 0, audited, no);
        lineRow(l, no);
    }

    // Writes full batches and, with all set, the shorter rest too; unwritten rows stay at the
    // front of values. With a batch of 200 and 450 rows, a plain call writes 400 and keeps 50,
    // while all writes 200, 200 and 50.
    bool insert(const QString &table, const QStringList &cols, QVariantList &values, int perRow, bool all)
    {
        const int rows = int(values.size()) / perRow;
        int done = 0;
        while (rows - done >= batch() || (all && done < rows)) {
            const int n = std::min(batch(), rows - done);
            // One prepared statement per table and row count, bound again for every batch.
            QSqlQuery &q = m_inserts[table + QString::number(n)];
            // An empty query text means the hash has just created the entry, so it is prepared
            // once here.
            if (q.lastQuery().isEmpty()) {
                q = QSqlQuery(Db());
                const QString row = QLatin1Char('(') + QStringList(perRow, QStringLiteral("?")).join(QLatin1Char(','))
                    + QLatin1Char(')');
                if (!q.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
                                   .arg(table, cols.join(QLatin1Char(',')), QStringList(n, row).join(QLatin1Char(',')))))
                    return fail(q);
            }
            for (int i = 0; i < n * perRow; ++i)
                q.bindValue(i, values.at(done * perRow + i));
            if (!q.exec())
                return fail(q);
            done += n;
        }
        // Removed once after the loop, so the remaining values are not shifted for every batch.
        values.remove(0, qsizetype(done) * perRow);
        return true;
    }

    static bool fail(const QSqlQuery &q)
    {
        std::fprintf(stderr, "bulk insert failed: %s\n", qPrintable(q.lastError().text()));
        return false;
    }

    // The column lists must keep the order in which the row methods append. The two queues fill at
    // different rates, so on PostgreSQL lines can reach the table before their header.
    bool flush(bool all)
    {
        static const QStringList dj{QStringLiteral("ID"), "GUID", "DJBH", "ZDBH", "DJRQ", "DJLB", "DWID", "CKID", "CKID2", "BMID",
                                    "JBRID", "KMID", "JE", "YJSJE", "WJSJE", "BCJSJE", "ZDRID", "ZDSJ", "SKLB", "SH", "YY"};
        static const QStringList djl{QStringLiteral("ID"), "GUID", "ZDBH", "DJLB", "HPID", "CKID", "CKID2", "DWID", "SL", "DJ",
                                     "JE", "ZK", "ZHDJ", "ZHJE", "SHL", "HSDJ", "SHE", "JSHJ", "CBJE", "FSL", "SHSL", "THSL",
                                     "YDID", "KMID", "YJSJE", "WJSJE", "BCJSJE", "YE", "SKLB"};
        return insert(QStringLiteral("DJ"), dj, m_dj, kDJ, all) && insert(QStringLiteral("DJL"), djl, m_djl, kDJL, all);
    }

    // What the postings leave: the returned quantities of the returned lines, the stock of every
    // warehouse and goods item (base units, cost), and the key sequences past the rows written.
    bool finish()
    {
        // Direction of the stock movement by line type: 1 into the warehouse, -1 out of it, 0 for
        // none.
        const QString sign = QStringLiteral("CASE WHEN DL.DJLB IN (2,6,7,14,19,1102) THEN 1 "
                                            "WHEN DL.DJLB IN (3,5,8,9,13,1101) THEN -1 ELSE 0 END");
        // Quantities are converted to base units: a type 5 line of 3 with DWGX 12 counts as -36,
        // and a missing DDW row means a factor of 1. The second SELECT adds to CKID2 what the
        // first takes from CKID for type 9. Both read all audited documents in the tables, not
        // just those of this run.
        const QString moves = QStringLiteral(
            "SELECT DL.CKID AS CKID, DL.HPID AS HPID, %1*DL.SL*COALESCE(R.DWGX,1) AS Q, %1*DL.CBJE AS V, %1*DL.FSL AS F "
            "FROM DJ D JOIN DJL DL ON DL.ZDBH=D.ZDBH LEFT JOIN DDW R ON R.HPID=DL.HPID AND R.DWID=DL.DWID "
            "WHERE D.SH<>0 AND D.DJLB BETWEEN 2 AND 19 "
            "UNION ALL SELECT DL.CKID2, DL.HPID, DL.SL*COALESCE(R.DWGX,1), DL.CBJE, DL.FSL "
            "FROM DJ D JOIN DJL DL ON DL.ZDBH=D.ZDBH LEFT JOIN DDW R ON R.HPID=DL.HPID AND R.DWID=DL.DWID "
            "WHERE D.SH<>0 AND D.DJLB=9").arg(sign);
        return ExecSQLText(QStringLiteral("UPDATE DJL SET THSL=(SELECT SUM(R.SL) FROM DJL R JOIN DJ D ON D.ZDBH=R.ZDBH "
                                          "WHERE R.YDID=DJL.ID AND R.DJLB IN (3,6) AND D.DJLB IN (3,6) AND D.SH<>0) "
                                          "WHERE ID IN (SELECT YDID FROM DJL WHERE DJLB IN (3,6))"))
            && ExecSQLText(QStringLiteral("INSERT INTO KC (CKID,HPID,SL,JE,FSL) SELECT M.CKID, M.HPID, ROUND(SUM(M.Q),4), "
                                          "ROUND(SUM(M.V),4), ROUND(SUM(M.F),4) FROM (%1) M GROUP BY M.CKID, M.HPID")
                               .arg(moves))
            && resync(QStringLiteral("DJ")) && resync(QStringLiteral("DJL")) && resync(QStringLiteral("KC"));
    }

    // Explicit keys do not advance a PostgreSQL sequence, so the next insert that relies on it
    // would collide without this. An empty statement means the engine needs none and counts as
    // success.
    static bool resync(const QString &table)
    {
        const QString s = Dialect::resyncIdentity(CurrentEngine(), table);
        return s.isEmpty() || SqlScalar(s).isValid();
    }

    // What returns and settlements need of an earlier document: its key, its partner, and the key
    // and a copy of its first line.
    struct Source {
        qint64 id, partner, lineId;
        DocLine line;
    };

    BookGenerator &m_g;
    qint64 m_target;
    int m_years;
    qint64 m_lines = 0, m_nextDJ = 0, m_nextDJL = 0;
    std::mt19937_64 m_rng{11};
    QList<qint64> m_employees, m_departments;
    QHash<QString, int> m_serials;
    QList<Source> m_receipts, m_sales;
    // Rows queued for DJ and DJL, value after value, so the sizes are multiples of kDJ and kDJL.
    QVariantList m_dj, m_djl;
    // Prepared queries depend on the connection, so this object should be gone before the database
    // is closed.
    QHash<QString, QSqlQuery> m_inserts;
};

}  // namespace kalmor::bench
