// The order of posting: every audited document that posts stock has a place in it, taken when it
// is audited, kept when it is saved again audited, given up when it is un-audited or saved
// unaudited; its lines carry it. An older database gets the places at start-up from the making
// times of its audited documents and keeps its costs; one whose tables the login may not change
// is not opened at all, with a message saying what to do.
#include "AcctFixture.h"
#include "BookCheck.h"
#include "TestDb.h"

#include "core/db/Database.h"
#include "core/db/DocTypes.h"
#include "core/db/SchemaUpgrade.h"

#include <QCoreApplication>
#include <QtTest>

using namespace kalmor;
using namespace kalmor::test;
using namespace Qt::StringLiterals;

class TestPostingOrder : public QObject {
    Q_OBJECT
    TestDatabase db;
    Basics b;

    static qint64 placeOf(qint64 id) { return SqlScalar(u"SELECT SHXH FROM DJ WHERE ID=?"_s, {id}).toLongLong(); }
    static qint64 versionOf(qint64 id) { return SqlScalar(u"SELECT BBH FROM DJ WHERE ID=?"_s, {id}).toLongLong(); }
    // The places the document's lines carry ("" when none).
    static QString linePlaces(qint64 id)
    {
        QStringList out;
        for (const QSqlRecord &r : SqlRecords(u"SELECT L.SHXH FROM DJL L JOIN DJ H ON H.ZDBH=L.ZDBH WHERE H.ID=? ORDER BY L.ID"_s, {id}))
            out << (r.value(0).isNull() ? u"-"_s : r.value(0).toString());
        return out.join(u' ');
    }
    qint64 receipt(double qty, double price, bool audited = true)
    {
        Document d = makeDoc(2, b.supplier, {goodsLine(2, b.goods, b.wh, qty, price, b.unit), goodsLine(2, b.goods, b.wh, 1, price, b.unit)});
        return saveNew(d, audited);
    }

    // The tables as a database of the previous version holds them.
    static bool makeOlder()
    {
        QStringList sql{u"DROP INDEX IF EXISTS UX_DJ_SHXH"_s, u"DROP INDEX IF EXISTS IX_DJL_HPID_SHXH"_s,
                        u"ALTER TABLE DJ DROP COLUMN SHXH"_s, u"ALTER TABLE DJ DROP COLUMN BBH"_s,
                        u"ALTER TABLE DJL DROP COLUMN SHXH"_s, u"ALTER TABLE KC DROP COLUMN ZHXH"_s,
                        u"ALTER TABLE KC ADD COLUMN ZJRQ DATE"_s};
        if (TestDatabase::isPostgres())
            sql << u"DROP SEQUENCE SHXH_SEQ"_s;
        for (const QString &s : sql)
            if (!ExecSQLText(s))
                return false;
        return true;
    }

private slots:
    void initTestCase() { KALMOR_REQUIRE_ENGINE(); }
    void init()
    {
        QVERIFY(db.create());
        b = addBasics();
    }
    void cleanup() { db.drop(); }

    // Places follow the audits: at the end each time, kept over a save as audited, given up by an
    // un-audit or a save unaudited; orders, counts and money documents have none. Every action
    // moves the version on.
    void placesFollowAudits()
    {
        const qint64 first = receipt(5, 10), second = receipt(3, 10), later = receipt(2, 10, false);
        QVERIFY(first > 0 && second > 0 && later > 0);
        QVERIFY(placeOf(first) > 0 && placeOf(second) > placeOf(first));
        QCOMPARE(placeOf(later), 0);
        QCOMPARE(linePlaces(first), u"%1 %1"_s.arg(placeOf(first)));
        QCOMPARE(linePlaces(later), u"- -"_s);
        QVERIFY(DocumentStore::audit(later).ok());
        QVERIFY(placeOf(later) > placeOf(second));
        QCOMPARE(linePlaces(later), u"%1 %1"_s.arg(placeOf(later)));

        // Saved again as audited, with a line added: the same place, the new line carries it.
        const qint64 kept = placeOf(first), version = versionOf(first);
        std::optional<Document> d = DocumentStore::load(first);
        QVERIFY(d);
        d->lines << goodsLine(2, b.goods, b.wh, 1, 12, b.unit);
        QVERIFY(DocumentStore::save(*d, true).ok());
        QCOMPARE(placeOf(first), kept);
        QCOMPARE(linePlaces(first), u"%1 %1 %1"_s.arg(kept));
        QCOMPARE(versionOf(first), version + 1);

        // Un-audited: no place; audited again: the end of the order.
        QVERIFY(DocumentStore::unaudit(first).ok());
        QCOMPARE(placeOf(first), 0);
        QCOMPARE(linePlaces(first), u"- - -"_s);
        QCOMPARE(versionOf(first), version + 2);
        QVERIFY(DocumentStore::audit(first).ok());
        QVERIFY(placeOf(first) > placeOf(later));

        // Saved by someone without the audit right: unaudited, out of the order.
        d = DocumentStore::load(second);
        QVERIFY(DocumentStore::save(*d, false).ok());
        QCOMPARE(placeOf(second), 0);
        QCOMPARE(linePlaces(second), u"- -"_s);

        // Documents that post no stock take no place.
        Document order = makeDoc(1, b.supplier, {goodsLine(1, b.goods, b.wh, 5, 10, b.unit)});
        const qint64 o = saveNew(order);
        QVERIFY(o > 0);
        QCOMPARE(placeOf(o), 0);
        QCOMPARE(linePlaces(o), u"-"_s);
        QCOMPARE(num(u"SELECT COUNT(*) FROM (SELECT SHXH FROM DJ WHERE SHXH IS NOT NULL GROUP BY SHXH HAVING COUNT(*)>1) X"_s), 0.0);
    }

    // A database of the previous version: its audited documents get their places in the order
    // they were made (a document without a making time first), their lines carry them, each stock
    // row's latest incoming line is the latest in that order, and the costs and stock stay as they
    // were. The next audit takes the place after them.
    void olderDatabaseNumberedAtStart()
    {
        const qint64 a = receipt(5, 10), c = receipt(1, 30), unaudited = receipt(2, 20, false), d = receipt(1, 40);
        QVERIFY(a > 0 && c > 0 && unaudited > 0 && d > 0);
        // Made in another order than their IDs: d first (no time), then c, then a.
        QVERIFY(ExecSQLText(u"UPDATE DJ SET ZDSJ=NULL WHERE ID=?"_s, {d}));
        QVERIFY(ExecSQLText(u"UPDATE DJ SET ZDSJ=? WHERE ID=?"_s, {QDateTime(QDate(2023, 1, 2), QTime(9, 0)), c}));
        QVERIFY(ExecSQLText(u"UPDATE DJ SET ZDSJ=? WHERE ID=?"_s, {QDateTime(QDate(2023, 1, 3), QTime(9, 0)), a}));
        const QString costs = snapshot(false, {u"DJ.SHXH"_s, u"DJ.BBH"_s, u"DJL.SHXH"_s, u"KC.ZHXH"_s, u"KC.ZJLID"_s, u"DJ.ZDSJ"_s});
        QVERIFY(makeOlder());
        QVERIFY(OpenDatabase(CurrentConnection()));
        QVERIFY(DatabaseOpenRefusal().isEmpty());
        QVERIFY(placeOf(d) > 0 && placeOf(c) > placeOf(d) && placeOf(a) > placeOf(c));
        QCOMPARE(placeOf(unaudited), 0);
        QCOMPARE(linePlaces(a), u"%1 %1"_s.arg(placeOf(a)));
        QCOMPARE(linePlaces(unaudited), u"- -"_s);
        // The latest incoming line is a's, the last in the order though not the last made.
        QCOMPARE(num(u"SELECT ZJLID FROM KC WHERE CKID=? AND HPID=?"_s, {b.wh, b.goods}),
                 num(u"SELECT MAX(L.ID) FROM DJL L JOIN DJ H ON H.ZDBH=L.ZDBH WHERE H.ID=?"_s, {a}));
        QCOMPARE(snapshot(false, {u"DJ.SHXH"_s, u"DJ.BBH"_s, u"DJL.SHXH"_s, u"KC.ZHXH"_s, u"KC.ZJLID"_s, u"DJ.ZDSJ"_s, u"KC.ZJRQ"_s}),
                 costs);
        QVERIFY(DocumentStore::audit(unaudited).ok());
        QVERIFY(placeOf(unaudited) > placeOf(a));
        const QStringList fresh = StoreDiffersFromReference();
        QVERIFY2(fresh.isEmpty(), qPrintable(fresh.join(u"; "_s)));
        // Opened again, nothing more happens.
        const QString now = snapshot();
        QVERIFY(OpenDatabase(CurrentConnection()));
        QCOMPARE(snapshot(), now);
    }

    // PostgreSQL: a sequence standing behind the places stored (a database restored from a dump
    // made without it) is moved on at start-up, so no place is handed out twice.
    void sequenceBehindMovedOn()
    {
        if (!TestDatabase::isPostgres())
            QSKIP("SQLite takes the place after the last one stored");
        QVERIFY(receipt(1, 10) > 0 && receipt(1, 10) > 0);
        QVERIFY(ExecSQLText(u"SELECT setval('SHXH_SEQ', 1)"_s));
        QVERIFY(OpenDatabase(CurrentConnection()));
        const qint64 next = receipt(1, 10);
        QVERIFY(next > 0);
        QCOMPARE(num(u"SELECT COUNT(*) FROM DJ WHERE SHXH=?"_s, {placeOf(next)}), 1.0);
    }

    // PostgreSQL: a login that does not own the tables cannot upgrade them. The program opens
    // nothing and says what must be done; the owner's start upgrades it.
    void upgradeWithoutOwnershipRefused()
    {
        if (!TestDatabase::isPostgres())
            QSKIP("a SQLite file belongs to whoever may write it");
        QVERIFY(receipt(1, 10) > 0);
        QVERIFY(makeOlder());
        const ConnectionSettings owner = CurrentConnection();
        const QString role = u"kalmor_guest_%1"_s.arg(QCoreApplication::applicationPid());
        QSqlQuery q(Db());
        QVERIFY(q.exec(u"DROP ROLE IF EXISTS %1"_s.arg(role)));
        QVERIFY(q.exec(u"CREATE ROLE %1 LOGIN"_s.arg(role)));
        QVERIFY(q.exec(u"GRANT USAGE ON SCHEMA public TO %1"_s.arg(role)));
        QVERIFY(q.exec(u"GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA public TO %1"_s.arg(role)));
        QVERIFY(q.exec(u"GRANT USAGE, SELECT ON ALL SEQUENCES IN SCHEMA public TO %1"_s.arg(role)));
        ConnectionSettings guest = owner;
        guest.user = role;
        const bool opened = OpenDatabase(guest);
        const QString refusal = DatabaseOpenRefusal();
        QVERIFY(!DatabaseIsOpen());
        bool untouched = false;
        {
            // Nothing was changed by the refused start.
            QSqlDatabase look = OpenExtraConnection(u"look"_s, owner);
            untouched = look.isOpen() && !QSqlQuery(look).exec(u"SELECT SHXH FROM DJ WHERE 1=0"_s);
            look.close();
        }
        QSqlDatabase::removeDatabase(u"look"_s);
        QVERIFY(untouched);
        QVERIFY(OpenDatabase(owner));
        QSqlQuery cleanup(Db());
        QVERIFY(cleanup.exec(u"REVOKE ALL ON ALL TABLES IN SCHEMA public FROM %1"_s.arg(role)));
        QVERIFY(cleanup.exec(u"REVOKE ALL ON ALL SEQUENCES IN SCHEMA public FROM %1"_s.arg(role)));
        QVERIFY(cleanup.exec(u"REVOKE ALL ON SCHEMA public FROM %1"_s.arg(role)));
        QVERIFY(cleanup.exec(u"DROP ROLE %1"_s.arg(role)));
        QVERIFY(!opened);
        QVERIFY2(refusal.contains(u"所有者"_s) && refusal.contains(u"owner"_s), qPrintable(refusal));
        // The owner's start upgraded it.
        QVERIFY(DatabaseOpenRefusal().isEmpty());
        QVERIFY(QSqlQuery(Db()).exec(u"SELECT SHXH FROM DJ WHERE 1=0"_s));
    }

    // The books tell the latest incoming line from lines they read as the statements would: the
    // two tests agree for every kind of line, into its own warehouse, the other one, or neither.
    void incomingTestsAgreeWithStatements()
    {
        const QString sql = u"SELECT CASE WHEN %1 THEN 1 ELSE 0 END, CASE WHEN %2 THEN 1 ELSE 0 END FROM "
                            "(SELECT CAST(? AS INTEGER) AS DJLB, CAST(? AS BIGINT) AS CKID, CAST(? AS BIGINT) AS CKID2) L"_s
                                .arg(IncomingIntoSql(u"L"_s, u"CAST(? AS BIGINT)"_s), IncomingAnySql(u"L"_s));
        QList<int> kinds{1102, 1105, 2101};
        for (int djlb = 0; djlb <= 25; ++djlb)
            kinds << djlb;
        for (const int djlb : std::as_const(kinds)) {
            for (const auto &[ckid, ckid2] : {std::pair<qint64, qint64>{7, 0}, {7, 8}, {8, 7}, {0, 7}, {8, 9}}) {
                const QSqlRecord r = SqlRecord(sql, {7, 7, djlb, ckid, ckid2});  // in the order the text names them
                QVERIFY2(!r.isEmpty(), qPrintable(QString::number(djlb)));
                QCOMPARE(IncomingInto(djlb, ckid, ckid2, 7), r.value(0).toInt() == 1);
                QCOMPARE(IncomingAny(djlb), r.value(1).toInt() == 1);
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestPostingOrder)
#include "tst_postingorder.moc"
