// Two windows on one document. Each loads the sale, and each acts on its own copy: the first
// action goes through, the second finds the stored document changed since its window loaded it
// and is refused with the program's conflict message, nothing written. One after the other on
// both engines, and at the same instant from worker processes on PostgreSQL.
#include "AcctFixture.h"
#include "RaceHarness.h"
#include "TestDb.h"

#include "core/books/DocumentStore.h"
#include "core/access/Settings.h"

#include <QCoreApplication>
#include <QtTest>

using namespace kalmor;
using namespace kalmor::test;
using namespace Qt::StringLiterals;

namespace {

qint64 arg(const QStringList &a, int i) { return a.value(i).toLongLong(); }

// What a window does with the copy it loaded: "add" a line, "qty" line 1 to 7, "audit",
// "unaudit", "remove". The copy is loaded when the action is prepared.
QString actOnCopy(Document &d, const QString &what, bool auditor)
{
    if (what == u"add"_s) {
        DocLine l = d.lines.first();
        l.ID = 0;
        l.GUID.clear();
        l.SL = 2;
        l.JE = l.ZHJE = l.JSHJ = Round4(2 * l.DJ);
        d.lines << l;
    } else if (what == u"qty"_s) {
        DocLine &l = d.lines.first();
        l.SL = 7;
        l.JE = l.ZHJE = l.JSHJ = Round4(7 * l.DJ);
    }
    if (what == u"audit"_s)
        return StoreOutcome(DocumentStore::audit(d.header.ID, d.header.BBH));
    if (what == u"unaudit"_s)
        return StoreOutcome(DocumentStore::unaudit(d.header.ID, d.header.BBH));
    if (what == u"remove"_s)
        return StoreOutcome(DocumentStore::remove(d.header.ID, d.header.BBH));
    return StoreOutcome(DocumentStore::save(d, auditor, true));
}

void registerActions()
{
    // edit: document ID, what, saved as auditor
    RegisterRaceAction(u"edit"_s, [](const QStringList &a) {
        Document d = DocumentStore::load(arg(a, 0)).value_or(Document());
        return [d, what = a.value(1), auditor = arg(a, 2) != 0]() mutable { return actOnCopy(d, what, auditor); };
    });
}

}  // namespace

class TestDocEdits : public QObject {
    Q_OBJECT

    TestDatabase db;
    RaceWorkers workers;
    Basics b;

    qint64 sale(bool audited)
    {
        Document d = saleOf(b, 3, 30);
        return saveNew(d, audited);
    }
    // The stored document with the costs and places the posting keeps out of the comparison.
    static QString stored(qint64 id)
    {
        const std::optional<Document> d = DocumentStore::load(id);
        if (!d)
            return u"gone"_s;
        QStringList out{u"SH=%1"_s.arg(d->header.SH)};
        for (const DocLine &l : d->lines)
            out << u"%1x%2"_s.arg(l.sl()).arg(l.DJ);
        return out.join(u' ');
    }
    // What a window's copy leaves when it acts alone on the document.
    QString aloneGives(qint64 id, const QString &what, bool auditor)
    {
        std::optional<Document> d = DocumentStore::load(id);
        return d && actOnCopy(*d, what, auditor) == u"done"_s ? stored(id) : QString();
    }

private slots:
    void initTestCase()
    {
        KALMOR_REQUIRE_ENGINE();
        if (TestDatabase::isPostgres())
            QVERIFY(workers.start(2));
    }
    void init()
    {
        QVERIFY(db.create());
        b = addBasics();
        Document receipt = makeDoc(2, b.supplier, {goodsLine(2, b.goods, b.wh, 100, 10, b.unit)});
        QVERIFY(saveNew(receipt) > 0);
        if (TestDatabase::isPostgres())
            QVERIFY(workers.open(db.home()));
    }
    void cleanup()
    {
        if (TestDatabase::isPostgres())
            workers.close();
        db.drop();
    }

    // Window A and window B on the same sale; A acts first, then B with its older copy.
    void secondCopyRefused_data()
    {
        QTest::addColumn<bool>("audited");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("add, then quantity") << false << u"add"_s << u"qty"_s;
        QTest::newRow("add, then quantity, audited") << true << u"add"_s << u"qty"_s;
        QTest::newRow("quantity, then add, audited") << true << u"qty"_s << u"add"_s;
        QTest::newRow("save, then audit") << false << u"add"_s << u"audit"_s;
        QTest::newRow("save, then un-audit") << true << u"add"_s << u"unaudit"_s;
        QTest::newRow("save, then delete") << true << u"qty"_s << u"remove"_s;
        QTest::newRow("audit, then save") << false << u"audit"_s << u"qty"_s;
        QTest::newRow("un-audit, then delete") << true << u"unaudit"_s << u"remove"_s;
        QTest::newRow("delete, then save") << false << u"remove"_s << u"add"_s;
    }
    void secondCopyRefused()
    {
        QFETCH(bool, audited);
        QFETCH(QString, first);
        QFETCH(QString, second);
        const qint64 id = sale(audited);
        QVERIFY(id > 0);
        std::optional<Document> a = DocumentStore::load(id), c = DocumentStore::load(id);
        QVERIFY(a && c);
        QCOMPARE(actOnCopy(*a, first, audited), u"done"_s);
        const QString afterFirst = stored(id);
        const Stock stock = kc(b.wh, b.goods);
        QCOMPARE(actOnCopy(*c, second, audited), u"conflict"_s);
        QCOMPARE(stored(id), afterFirst);
        QCOMPARE(kc(b.wh, b.goods).sl, stock.sl);
        QCOMPARE(kc(b.wh, b.goods).je, stock.je);
        // Loaded again, the second window's action goes through.
        if (afterFirst != u"gone"_s) {
            std::optional<Document> again = DocumentStore::load(id);
            QVERIFY(again);
            QCOMPARE(actOnCopy(*again, second, again->header.SH), u"done"_s);
        }
    }

    // Without a loaded version (imports, tools) an action takes the document as stored now.
    void unversionedActionTakesWhatIsStored()
    {
        const qint64 id = sale(false);
        std::optional<Document> a = DocumentStore::load(id);
        QVERIFY(a);
        QCOMPARE(actOnCopy(*a, u"qty"_s, false), u"done"_s);
        QVERIFY(DocumentStore::audit(id).ok());
        QVERIFY(DocumentStore::unaudit(id).ok());
    }

    // Both windows act at the same instant, a few rounds: exactly one goes through, the other is
    // told the document changed, and what is stored is what the one that went through left.
    void twoCopiesAtOnce_data()
    {
        QTest::addColumn<bool>("audited");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("add and quantity") << false << u"add"_s << u"qty"_s;
        QTest::newRow("add and quantity, audited") << true << u"add"_s << u"qty"_s;
        QTest::newRow("quantity and un-audit") << true << u"qty"_s << u"unaudit"_s;
        QTest::newRow("add and delete") << false << u"add"_s << u"remove"_s;
    }
    void twoCopiesAtOnce()
    {
        if (!TestDatabase::isPostgres())
            QSKIP("SQLite lets one writer in at a time: secondCopyRefused runs the same one after the other");
        QFETCH(bool, audited);
        QFETCH(QString, first);
        QFETCH(QString, second);
        for (int round = 0; round < 4; ++round) {
            const qint64 id = sale(audited);
            QVERIFY(id > 0);
            const QString flag = audited ? u"1"_s : u"0"_s;
            const QList<RaceResult> results = workers.race(
                {{u"edit"_s, QString::number(id), first, flag}, {u"edit"_s, QString::number(id), second, flag}});
            QVERIFY2(FailureShown(results).isEmpty(), qPrintable(FailureShown(results)));
            QCOMPARE(DoneCount(results), 1);
            const int winner = results[0].ok() ? 0 : 1;
            QCOMPARE(results[1 - winner].outcome, u"conflict"_s);
            const QString left = stored(id);
            // The same action alone on a fresh twin leaves the same document.
            const qint64 twin = sale(audited);
            QCOMPARE(aloneGives(twin, winner == 0 ? first : second, audited), left);
        }
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    registerActions();
    if (const int rc = RaceWorkerMain(); rc >= 0)
        return rc;
    TestDocEdits tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_docedits.moc"
