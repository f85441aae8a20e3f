// Two workstations editing one stored record: each loads it, each changes a field of its own,
// both save. The first save goes through; the second finds the record changed since it loaded it
// and is refused with the changed-record message, nothing written, so the record holds exactly
// one of the two edits, never a mix that dropped the other's field in silence. Reloaded, the
// second edit goes through over the first. One after the other here, at the same instant with
// processes below; over every kind edited through a dialog: the flat master records, goods with
// their unit slots, category nodes, a partner's opening, an alarm limit.
#include "AcctFixture.h"
#include "RaceHarness.h"
#include "TestDb.h"

#include "core/masters/CategoryTree.h"
#include "core/db/Database.h"
#include "core/masters/GoodsRecord.h"
#include "core/masters/MasterRecords.h"
#include "core/books/OpeningBalances.h"
#include "core/db/RecordStamp.h"
#include "core/access/Rights.h"
#include "core/books/StockAlarms.h"

#include <QCoreApplication>
#include <QtTest>

using namespace kalmor;
using namespace kalmor::test;
using namespace Qt::StringLiterals;

namespace {

// The kinds by name, as the rows of the tables and the workers' arguments give them.
const QMap<QString, MasterKind> &masterKinds()
{
    static const QMap<QString, MasterKind> m{{u"warehouse"_s, MasterKind::CK}, {u"unit"_s, MasterKind::DW},
                                             {u"brand"_s, MasterKind::PP},     {u"department"_s, MasterKind::BM},
                                             {u"employee"_s, MasterKind::ZY},  {u"account"_s, MasterKind::YHZH},
                                             {u"income"_s, MasterKind::SRLX},  {u"expense"_s, MasterKind::FYLX},
                                             {u"customer"_s, MasterKind::KH},  {u"supplier"_s, MasterKind::GYS}};
    return m;
}

const QStringList kGoodsColumns{u"HPBH"_s, u"HPMC"_s, u"JC"_s, u"ZJM"_s, u"FLID"_s, u"GG"_s,
                                u"XH"_s,   u"CD"_s,   u"FDWID"_s, u"BZ"_s, u"PPID"_s};

// The columns a kind's dialog shows and writes.
QStringList dialogColumns(MasterKind k)
{
    const MasterKindInfo &i = MasterInfo(k);
    QStringList c{i.codeField, i.nameField, u"ZJM"_s, u"BZ"_s};
    if (k == MasterKind::ZY)
        c << u"XB"_s << u"SJ"_s << u"ZT"_s;
    if (k == MasterKind::KH || k == MasterKind::GYS)
        c << u"JC"_s << u"FLID"_s << u"DQID"_s << u"DH"_s << u"LXR"_s;
    return c;
}

// A stored record of the kind, made the way its dialog makes it (codes and names from `tag`, so
// a test makes as many as it needs); 0 when it could not be.
qint64 makeRecord(const QString &kind, const Basics &b, const QString &tag)
{
    if (masterKinds().contains(kind)) {
        const MasterKind k = masterKinds().value(kind);
        QVariantMap v = NewMasterDefaults(k);
        v[MasterInfo(k).nameField] = u"原名"_s + tag;
        v[u"BZ"_s] = u"原备注"_s;
        const RecordResult r = SaveMasterRecord(k, 0, v);
        return r.ok ? r.id : 0;
    }
    if (kind == u"goods"_s || kind == u"goods units"_s) {
        UnitSlotInputs grid = LoadUnitSlots(0);
        grid[0].DWID = b.unit;
        grid[0].DWGX = 1;
        grid[0].LSJ = 10.0;
        grid[0].TM = u"690"_s + tag;
        const RecordResult r = SaveGoods(0, {{u"HPBH"_s, u"E"_s + tag}, {u"HPMC"_s, u"原名"_s}, {u"FLID"_s, 1}}, grid);
        return r.ok ? r.id : 0;
    }
    if (kind == u"category"_s) {
        const RecordResult r = SaveTreeNode(TreeKind::HPFL, 0, 1, {{u"FLBH"_s, u"E"_s + tag}, {u"FLMC"_s, u"原名"_s}});
        return r.ok ? r.id : 0;
    }
    if (kind == u"opening"_s)  // a customer of its own, so its opening starts empty
        return addPartner(u"C"_s + tag, 1);
    if (kind == u"alarm"_s)  // goods of their own, so their limits start unset
        return addGoods(u"G"_s + tag, b.unit);
    return 0;
}

// What the kind's dialog loads of the record.
RecordStamp load(const QString &kind, qint64 id, const Basics &b)
{
    if (masterKinds().contains(kind))
        return TakeRowStamp(MasterInfo(masterKinds().value(kind)).table, id, dialogColumns(masterKinds().value(kind)));
    if (kind == u"goods"_s || kind == u"goods units"_s)
        return GoodsStamp(id, kGoodsColumns);
    if (kind == u"category"_s)
        return TakeRowStamp(u"HPFL"_s, id, {u"FLBH"_s, u"FLMC"_s, u"ZJM"_s, u"BZ"_s});
    if (kind == u"opening"_s)
        return OpeningStamp(id);
    if (kind == u"alarm"_s)
        return AlarmLimitStamp(AlarmLimit::PerWarehouse, id, b.wh);
    return RecordStamp();
}

// A save prepared from what was loaded: edit 0 and edit 1 change different fields.
std::function<QString()> prepareEdit(const QString &kind, qint64 id, int edit, const Basics &b)
{
    const RecordStamp loaded = load(kind, id, b);
    QVariantMap v = loaded.row();
    const auto answer = [](const RecordResult &r) { return r.ok ? u"done"_s : u"refused:"_s + r.message; };
    if (masterKinds().contains(kind)) {
        const MasterKind k = masterKinds().value(kind);
        v[edit == 0 ? MasterInfo(k).nameField : u"BZ"_s] = edit == 0 ? u"甲改名"_s : u"乙改备注"_s;
        return [=] { return answer(SaveMasterRecord(k, id, v, loaded)); };
    }
    if (kind == u"goods"_s || kind == u"goods units"_s) {
        UnitSlotInputs grid = LoadUnitSlots(id);
        if (edit == 0)
            v[u"HPMC"_s] = u"甲改名"_s;
        else if (kind == u"goods"_s)
            v[u"GG"_s] = u"乙规格"_s;
        else
            grid[0].LSJ = 12.5;  // a unit slot's price
        return [=] { return answer(SaveGoods(id, v, grid, loaded)); };
    }
    if (kind == u"category"_s) {
        v[edit == 0 ? u"FLMC"_s : u"BZ"_s] = edit == 0 ? u"甲改名"_s : u"乙改备注"_s;
        return [=] { return answer(SaveTreeNode(TreeKind::HPFL, id, 0, v, loaded)); };
    }
    if (kind == u"opening"_s) {
        const OpeningValues o = edit == 0 ? OpeningValues{100.0, std::nullopt} : OpeningValues{std::nullopt, 50.0};
        return [=] {
            const OpeningSave r = SaveOpeningBalance(id, o, loaded);
            return r == OpeningSave::Saved || r == OpeningSave::Unchanged ? u"done"_s
                   : r == OpeningSave::Changed ? u"refused:"_s + RecordChangedMessage()
                                               : u"failed"_s;
        };
    }
    if (kind == u"alarm"_s) {
        const double xx = edit == 0 ? 5 : 1, sx = edit == 0 ? 10 : 20;
        const qint64 wh = b.wh;
        return [=] {
            CurCZYID = 1;
            const QString r = SaveAlarmLimit(3110, AlarmLimit::PerWarehouse, id, wh, xx, sx, loaded);
            return r.isEmpty() ? u"done"_s : u"refused:"_s + r;
        };
    }
    return [] { return u"no such kind"_s; };
}

// The record as stored, over everything either edit may change (and the partner's balance, which
// must follow its opening).
QString stored(const QString &kind, qint64 id, const Basics &b)
{
    QStringList parts;
    const RecordStamp now = load(kind, id, b);
    for (int part = 0; part < 2; ++part)
        for (int r = 0; r < 3; ++r) {
            const QVariantMap row = now.row(part, r);
            for (auto it = row.begin(); it != row.end(); ++it)
                parts << it.key() + u"="_s + it.value().toString();
        }
    if (kind == u"opening"_s)
        parts << u"balance=%1/%2"_s.arg(balance(id).ysyf).arg(balance(id).yusyf);
    return parts.join(u";"_s);
}

void registerActions()
{
    // edit: kind, record, which edit (0 or 1), goods, warehouse, customer
    RegisterRaceAction(u"edit"_s, [](const QStringList &a) {
        Basics b;
        b.goods = a.value(3).toLongLong();
        b.wh = a.value(4).toLongLong();
        b.customer = a.value(5).toLongLong();
        return RaceRun(prepareEdit(a.value(0), a.value(1).toLongLong(), a.value(2).toInt(), b));
    });
}

void addKinds()
{
    QTest::addColumn<QString>("kind");
    for (const QString &k : masterKinds().keys())
        QTest::newRow(qPrintable(k)) << k;
    for (const QString &k : {u"goods"_s, u"goods units"_s, u"category"_s, u"opening"_s, u"alarm"_s})
        QTest::newRow(qPrintable(k)) << k;
}

}  // namespace

class TestRecordEdits : public QObject {
    Q_OBJECT
    TestDatabase db;
    RaceWorkers workers;
    Basics b;

    // What the edit leaves when it saves alone over the record as it is now: tried inside a
    // transaction that is then rolled back.
    QString alone(const QString &kind, qint64 id, int edit)
    {
        Transaction t;
        const QString out = prepareEdit(kind, id, edit, b)();
        const QString s = out == u"done"_s ? stored(kind, id, b) : u"not saved: "_s + out;
        t.rollback();
        return s;
    }

private slots:
    void initTestCase()
    {
        KALMOR_REQUIRE_ENGINE();
        QVERIFY(workers.start(2));
    }
    void init()
    {
        QVERIFY(db.create());
        CurCZYID = 1;
        b = addBasics();
    }
    void cleanup()
    {
        workers.close();
        db.drop();
    }

    // One after the other, in either order: the second save over the same load is refused and
    // writes nothing, the record keeps the first edit whole; loaded again, the second edit saves
    // over it, and a load nothing changed since saves at once.
    void laterSaveOverAnOldLoadIsRefused_data() { addKinds(); }
    void laterSaveOverAnOldLoadIsRefused()
    {
        QFETCH(QString, kind);
        for (const int first : {0, 1}) {
            const qint64 id = makeRecord(kind, b, u"S%1"_s.arg(first));
            QVERIFY(id > 0);
            const QString original = stored(kind, id, b), expected = alone(kind, id, first);
            QCOMPARE(stored(kind, id, b), original);
            QVERIFY(expected != original);
            auto earlier = prepareEdit(kind, id, first, b);
            auto later = prepareEdit(kind, id, 1 - first, b);
            QCOMPARE(earlier(), u"done"_s);
            QCOMPARE(stored(kind, id, b), expected);
            QCOMPARE(later(), u"refused:"_s + RecordChangedMessage());
            QCOMPARE(stored(kind, id, b), expected);
            QCOMPARE(prepareEdit(kind, id, 1 - first, b)(), u"done"_s);
            const QString both = stored(kind, id, b);
            QVERIFY(both != expected);
            QCOMPARE(prepareEdit(kind, id, 1 - first, b)(), u"done"_s);
            QCOMPARE(stored(kind, id, b), both);
        }
    }

    // A record deleted since the dialog loaded it is refused with the same message, and nothing
    // comes back.
    void deletedSinceLoadIsRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("table");
        for (auto it = masterKinds().begin(); it != masterKinds().end(); ++it)
            QTest::newRow(qPrintable(it.key())) << it.key() << MasterInfo(it.value()).table;
        QTest::newRow("goods") << u"goods"_s << u"HP"_s;
        QTest::newRow("category") << u"category"_s << u"HPFL"_s;
        QTest::newRow("opening") << u"opening"_s << u"WLDW"_s;
    }
    void deletedSinceLoadIsRefused()
    {
        QFETCH(QString, kind);
        QFETCH(QString, table);
        const qint64 id = makeRecord(kind, b, u"D"_s);
        QVERIFY(id > 0);
        auto edit = prepareEdit(kind, id, 0, b);
        if (table == u"HP"_s)
            QVERIFY(ExecSQLText(u"DELETE FROM DDW WHERE HPID=?"_s, {id}));
        QVERIFY(ExecSQLText(u"DELETE FROM %1 WHERE ID=?"_s.arg(table), {id}));
        QCOMPARE(edit(), u"refused:"_s + RecordChangedMessage());
        QCOMPARE(SqlScalar(u"SELECT COUNT(*) FROM %1 WHERE ID=?"_s.arg(table), {id}).toInt(), 0);
    }

    // Two workstations at the same instant, each over its own load: exactly one saves, the other
    // is refused, and the record is exactly one of the two edits, whichever won.
    void sameInstantKeepsOneWholeEdit_data() { addKinds(); }
    void sameInstantKeepsOneWholeEdit()
    {
        QFETCH(QString, kind);
        QVERIFY(workers.open(db.home()));
        for (int round = 0; round < 3; ++round) {
            const qint64 id = makeRecord(kind, b, u"R%1"_s.arg(round));
            QVERIFY(id > 0);
            const QString only[2] = {alone(kind, id, 0), alone(kind, id, 1)};
            const QStringList at{QString::number(id), QString::number(b.goods), QString::number(b.wh),
                                 QString::number(b.customer)};
            const QList<RaceResult> results =
                workers.race({QStringList{u"edit"_s, kind, at[0], u"0"_s, at[1], at[2], at[3]},
                              QStringList{u"edit"_s, kind, at[0], u"1"_s, at[1], at[2], at[3]}});
            QVERIFY2(FailureShown(results).isEmpty(), qPrintable(FailureShown(results)));
            QCOMPARE(DoneCount(results), 1);
            const int winner = results[0].ok() ? 0 : 1;
            QCOMPARE(results[1 - winner].outcome, u"refused:"_s + RecordChangedMessage());
            QCOMPARE(stored(kind, id, b), only[winner]);
        }
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    registerActions();
    if (const int rc = RaceWorkerMain(); rc >= 0)
        return rc;
    TestRecordEdits tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_recordedits.moc"
