// Document numbers, GUIDs and the renewal of numbers taken meanwhile.
#include "AcctFixture.h"
#include "TestDb.h"

#include "core/db/Database.h"
#include "core/books/DocNumbers.h"
#include "core/books/NewDocRows.h"
#include "core/db/StatementBatch.h"

#include <QRegularExpression>
#include <QtTest>

using namespace kalmor;
using namespace kalmor::test;
using namespace Qt::StringLiterals;

class TestDocNumbers : public QObject {
    Q_OBJECT
    TestDatabase db;
    const QDate day{2024, 1, 15};

    void addHeader(const QString &djbh, const QString &zdbh, int djlb = 2, const QDate &djrq = QDate(2024, 1, 15))
    {
        QVERIFY(ExecSQLText(u"INSERT INTO DJ (DJBH,ZDBH,DJLB,DJRQ) VALUES (?,?,?,?)"_s, {djbh, zdbh, djlb, djrq}));
    }
    QString next(const QString &prefix, const QString &field = u"DJBH"_s)
    {
        return CreateOrderNum(field, u"DJ"_s, u"DJRQ"_s, prefix, day);
    }

private slots:
    void initTestCase() { KALMOR_REQUIRE_ENGINE(); }
    void init() { QVERIFY(db.create()); }
    void cleanup() { db.drop(); }

    void firstAndNextNumber()
    {
        QCOMPARE(next(u"JH"_s), u"JH_202401150001"_s);
        addHeader(u"JH_202401150001"_s, u"JH_202401150001"_s);
        QCOMPARE(next(u"JH"_s), u"JH_202401150002"_s);
        QCOMPARE(next(u"XS"_s), u"XS_202401150001"_s);  // other prefixes keep their own count
    }

    void serialCarriesIntoTheDate()
    {
        addHeader(u"JH_202401159999"_s, u"Z1"_s);
        QCOMPARE(next(u"JH"_s), u"JH_202401160000"_s);
    }

    // The highest serial counts, not the most recently inserted row, and not the row's date.
    void highestSerialWins()
    {
        addHeader(u"JH_202401150007"_s, u"Z1"_s);
        addHeader(u"JH_202401150003"_s, u"Z2"_s, 2, QDate(2024, 2, 1));
        QCOMPARE(next(u"JH"_s), u"JH_202401150008"_s);
        addHeader(u"JH_202401150009"_s, u"Z3"_s, 2, QDate(2023, 12, 31));
        QCOMPARE(next(u"JH"_s), u"JH_202401150010"_s);
    }

    // Above the highest number of the day can sort what is no number of it: a longer text, a
    // ledger row sharing the prefix. The walk down from the top passes them.
    void whatIsNoNumberIsPassed()
    {
        addHeader(u"JH_202401150005"_s, u"JH_202401150005"_s);
        addHeader(u"JH_2024011500999"_s, u"JH_2024011500999"_s);
        addHeader(u"JH_202401150090"_s, u"JH_202401150090"_s, 1501);
        QCOMPARE(next(u"JH"_s), u"JH_202401150006"_s);
        QCOMPARE(next(u"JH"_s, u"ZDBH"_s), u"JH_202401150006"_s);
    }

    void fieldsCountSeparately()
    {
        addHeader(u"JH_202401150004"_s, u"JH_202401150001"_s);
        QCOMPARE(next(u"JH"_s, u"ZDBH"_s), u"JH_202401150002"_s);
        QCOMPARE(next(u"JH"_s, u"DJBH"_s), u"JH_202401150005"_s);
    }

    void openingPrefixesAlwaysStartAtOne()
    {
        addHeader(u"QCYS_202401150001"_s, u"QCYS_202401150001"_s, 20);
        QCOMPARE(next(u"QCYS"_s), u"QCYS_202401150001"_s);
        QCOMPARE(next(u"QCYUS"_s), u"QCYUS_202401150001"_s);
    }

    void guidForm()
    {
        const QString g = NewGUIDString();
        QCOMPARE(g.size(), 38);
        QVERIFY(QRegularExpression(u"^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$"_s).match(g).hasMatch());
        QVERIFY(NewGUIDString() != g);
    }

    void takenNumbersAreRenewed_data()
    {
        QTest::addColumn<bool>("zdbhTaken");
        QTest::addColumn<bool>("djbhTaken");
        QTest::newRow("neither") << false << false;
        QTest::newRow("link key only: silent") << true << false;
        QTest::newRow("shown number only: announced") << false << true;
        QTest::newRow("both") << true << true;
    }
    void takenNumbersAreRenewed()
    {
        QFETCH(bool, zdbhTaken);
        QFETCH(bool, djbhTaken);
        addHeader(u"JH_202401150001"_s, u"JH_202401150001"_s);
        Document d = makeDoc(2, 0, {DocLine(), DocLine()}, {money(5)});
        d.header.DJBH = djbhTaken ? u"JH_202401150001"_s : u"JH_202401150005"_s;
        d.header.ZDBH = zdbhTaken ? u"JH_202401150001"_s : u"JH_202401150005"_s;
        QStringList notices;
        QVERIFY(EnsureUniqueDocNumbers(d, &notices, day));
        QCOMPARE(d.header.ZDBH, zdbhTaken ? u"JH_202401150002"_s : u"JH_202401150005"_s);
        for (const DocLine &l : d.lines)
            QCOMPARE(l.ZDBH, zdbhTaken ? d.header.ZDBH : QString());
        if (djbhTaken) {
            QCOMPARE(d.header.DJBH, u"JH_202401150002"_s);
            QCOMPARE(notices, QStringList{u"已存在单据编号JH_202401150001,系统已为你重新生成单据编号：JH_202401150002"_s});
        } else {
            QCOMPARE(d.header.DJBH, u"JH_202401150005"_s);
            QVERIFY(notices.isEmpty());
        }
    }

    // Lines left under a key (no header) would be adopted by a new document carrying it.
    void orphanLinesMakeTheKeyTaken()
    {
        QVERIFY(ExecSQLText(u"INSERT INTO DJL (ZDBH,DJLB) VALUES ('JH_202401150001',2)"_s));
        Document d = makeDoc(2, 0, {});
        d.header.DJBH = d.header.ZDBH = u"JH_202401150001"_s;
        QVERIFY(EnsureUniqueDocNumbers(d, nullptr, day));
        QCOMPARE(d.header.ZDBH, u"JH_202401150002"_s);
        QCOMPARE(d.header.DJBH, u"JH_202401150001"_s);
    }

    void storedDocumentKeepsItsNumbers()
    {
        addHeader(u"JH_202401150001"_s, u"JH_202401150001"_s);
        addHeader(u"JH_202401150001X"_s, u"X"_s);
        Document d = makeDoc(2, 0, {});
        d.header.ID = num(u"SELECT MIN(ID) FROM DJ"_s);
        d.header.DJBH = d.header.ZDBH = u"JH_202401150001"_s;
        QVERIFY(EnsureUniqueDocNumbers(d, nullptr, day));
        QCOMPARE(d.header.DJBH, u"JH_202401150001"_s);
    }

    // The store renews numbers taken meanwhile and says so; the money rows follow the key.
    void storeRenewsAndAnnounces()
    {
        const qint64 sup = addPartner(u"S"_s, 2), unit = addUnit(u"个"_s), g = addGoods(u"G"_s, unit);
        Document first = makeDoc(2, sup, {goodsLine(2, g, 1, 1, 10, unit)}, {money(3)}, u"应付"_s);
        first.header.DJBH = first.header.ZDBH = CreateOrderNum(u"DJBH"_s, u"DJ"_s, u"DJRQ"_s, u"JH"_s);
        Document second = first;
        const StoreResult r0 = DocumentStore::save(first, true);
        QVERIFY2(r0.ok(), qPrintable(QString::number(r0.status) + r0.refusal.messages.join(u"|"_s)));
        const StoreResult r = DocumentStore::save(second, true);
        QVERIFY(r.ok());
        QCOMPARE(r.notices.size(), 1);
        QVERIFY(second.header.ZDBH != first.header.ZDBH);
        QCOMPARE(num(u"SELECT COUNT(*) FROM DJ WHERE ZDBH=? AND DJLB=1501"_s, {second.header.ZDBH}), 1.0);
        QCOMPARE(num(u"SELECT COUNT(*) FROM DJL WHERE ZDBH=?"_s, {second.header.ZDBH}), 1.0);
        QCOMPARE(num(u"SELECT COUNT(*) FROM DJ WHERE DJLB=2"_s), 2.0);
    }

    // What a save of a new receipt ends up numbered, from the number its window showed, after
    // the given headers were stored by other means (an older program, another workstation).
    void storeNumbering_data()
    {
        QTest::addColumn<QStringList>("stored");   // serials of today's receipts stored beforehand
        QTest::addColumn<QString>("shown");        // serial, or a number of another form
        QTest::addColumn<QString>("saved");
        QTest::newRow("shown number free") << QStringList() << u"0001"_s << u"0001"_s;
        QTest::newRow("shown number above the highest") << QStringList{u"0003"_s} << u"0050"_s << u"0050"_s;
        QTest::newRow("rows numbered by other means are passed") << QStringList{u"0001"_s, u"0002"_s, u"0003"_s}
                                                                << u"0001"_s << u"0004"_s;
        QTest::newRow("typed number of another form kept") << QStringList{u"0001"_s} << u"手工-7"_s << u"手工-7"_s;
    }
    void storeNumbering()
    {
        QFETCH(QStringList, stored);
        QFETCH(QString, shown);
        QFETCH(QString, saved);
        const QString stem = u"JH_"_s + QDate::currentDate().toString(u"yyyyMMdd"_s);
        for (const QString &serial : stored)
            addHeader(stem + serial, stem + serial, 2, QDate::currentDate());
        const qint64 sup = addPartner(u"S"_s, 2), unit = addUnit(u"个"_s), g = addGoods(u"G"_s, unit);
        Document d = makeDoc(2, sup, {goodsLine(2, g, 1, 1, 10, unit)}, {}, u"应付"_s);
        d.header.DJBH = d.header.ZDBH = shown.size() == 4 ? stem + shown : shown;
        const StoreResult r = DocumentStore::save(d, true);
        QVERIFY(r.ok());
        const QString expected = saved.size() == 4 ? stem + saved : saved;
        QCOMPARE(d.header.DJBH, expected);
        QCOMPARE(num(u"SELECT COUNT(*) FROM DJ WHERE DJBH=? AND ZDBH=?"_s, {expected, d.header.ZDBH}), 1.0);
        QCOMPARE(r.notices, saved == shown ? QStringList() : QStringList{RenumberedNotice(stem + shown, expected)});
        // The next window showing the same number is renumbered past both.
        Document e = makeDoc(2, sup, {goodsLine(2, g, 1, 1, 10, unit)}, {}, u"应付"_s);
        e.header.DJBH = e.header.ZDBH = d.header.DJBH;
        QVERIFY(DocumentStore::save(e, true).ok());
        QVERIFY(e.header.DJBH != d.header.DJBH && e.header.ZDBH != d.header.ZDBH);
    }

    // A number stored by other means after the day's counter started (an older program on
    // another workstation): the save that draws it renews past it instead of failing, and the
    // rows it wrote under the taken number go with it, none left under the other header.
    void numberStoredPastTheCounter_data()
    {
        QTest::addColumn<bool>("asAuditor");
        QTest::newRow("saved") << false;
        QTest::newRow("saved and audited") << true;
    }
    void numberStoredPastTheCounter()
    {
        QFETCH(bool, asAuditor);
        const QString stem = u"JH_"_s + QDate::currentDate().toString(u"yyyyMMdd"_s);
        const qint64 sup = addPartner(u"S"_s, 2), unit = addUnit(u"个"_s), g = addGoods(u"G"_s, unit),
                     h = addGoods(u"H"_s, unit);
        Document d = makeDoc(2, sup, {goodsLine(2, g, 1, 1, 10, unit), goodsLine(2, h, 1, 2, 5, unit)}, {money(3)},
                             u"应付"_s);
        d.header.DJBH = d.header.ZDBH = stem + u"0001"_s;
        Document e = d;
        QVERIFY(DocumentStore::save(d, asAuditor).ok());
        for (const QString &serial : {u"0002"_s, u"0003"_s})
            addHeader(stem + serial, stem + serial, 2, QDate::currentDate());
        const StoreResult r = DocumentStore::save(e, asAuditor);
        QVERIFY(r.ok());
        QCOMPARE(e.header.DJBH, stem + u"0004"_s);
        QCOMPARE(r.notices, QStringList{RenumberedNotice(stem + u"0001"_s, stem + u"0004"_s)});
        for (const QString &serial : {u"0002"_s, u"0003"_s}) {
            QCOMPARE(num(u"SELECT COUNT(*) FROM DJL WHERE ZDBH=?"_s, {stem + serial}), 0.0);
            QCOMPARE(num(u"SELECT COUNT(*) FROM DJ WHERE ZDBH=?"_s, {stem + serial}), 1.0);
        }
        QCOMPARE(num(u"SELECT COUNT(*) FROM DJL WHERE ZDBH=?"_s, {e.header.ZDBH}), 2.0);
        QCOMPARE(num(u"SELECT COUNT(*) FROM DJ WHERE ZDBH=? AND DJLB=1501"_s, {e.header.ZDBH}), 1.0);
        QCOMPARE(num(u"SELECT COUNT(*) FROM DJL WHERE ZDBH IS NOT NULL"_s), 4.0);
        const std::optional<Document> stored = DocumentStore::load(e.header.ID);
        QVERIFY(stored);
        QCOMPARE(stored->lines.size(), 2);
        QCOMPARE(stored->lines.at(0).ID, e.lines.at(0).ID);
        QCOMPARE(stored->lines.at(1).ID, e.lines.at(1).ID);
        QCOMPARE(stored->moneyRows.size(), 1);
        QCOMPARE(stored->moneyRows.first().ID, e.moneyRows.first().ID);
        QCOMPARE(stored->header.SH, asAuditor);
    }

    // Money rows whose IDs were not drawn beforehand wait for the header's answer: when the
    // number turns out to be another header's, none of them is left under it.
    void undrawnMoneyRowsFollowTheRenewedNumber()
    {
        const QString stem = u"JH_"_s + QDate::currentDate().toString(u"yyyyMMdd"_s);
        addHeader(stem + u"0001"_s, stem + u"0001"_s, 2, QDate::currentDate());
        const qint64 sup = addPartner(u"S"_s, 2), unit = addUnit(u"个"_s), g = addGoods(u"G"_s, unit);
        Document d = makeDoc(2, sup, {goodsLine(2, g, 1, 1, 10, unit)}, {money(3), money(4)}, u"应付"_s);
        d.header.DJBH = d.header.ZDBH = stem + u"0001"_s;  // taken, and the store is not asked to renew it first
        NewRowsAhead drawn(d, false);  // outside an action: nothing drawn
        Transaction tr(Transaction::Begin::WithFirstStatement);
        QVERIFY(tr.ok());
        DeferWritesToCommit();
        bool stale = false, asked = false;
        QVERIFY(WriteNewDocument(d, false, drawn, QString(), nullptr, &stale, [&] { return asked = true; }));
        QVERIFY(tr.commit());
        QVERIFY(asked);
        QVERIFY(d.header.ZDBH != stem + u"0001"_s);
        QCOMPARE(num(u"SELECT COUNT(*) FROM DJ WHERE ZDBH=?"_s, {stem + u"0001"_s}), 1.0);
        QCOMPARE(num(u"SELECT COUNT(*) FROM DJL WHERE ZDBH=?"_s, {stem + u"0001"_s}), 0.0);
        QCOMPARE(num(u"SELECT COUNT(*) FROM DJ WHERE ZDBH=? AND DJLB=1501"_s, {d.header.ZDBH}), 2.0);
        QCOMPARE(num(u"SELECT COUNT(*) FROM DJL WHERE ZDBH=?"_s, {d.header.ZDBH}), 1.0);
    }

    // On PostgreSQL a number goes to one save only, even one that then fails: the next save
    // takes the next number (serials may skip). SQLite's single writer numbers without gaps.
    void failedSaveSkipsItsNumber()
    {
        const QString stem = u"JH_"_s + QDate::currentDate().toString(u"yyyyMMdd"_s);
        const qint64 sup = addPartner(u"S"_s, 2), unit = addUnit(u"个"_s), g = addGoods(u"G"_s, unit);
        Document d = makeDoc(2, sup, {goodsLine(2, g, 1, 1, 10, unit)}, {}, u"应付"_s);
        d.header.DJBH = d.header.ZDBH = stem + u"0001"_s;
        Document e = d;
        SetFailureInjector([](const QString &sql) { return sql.startsWith(u"INSERT INTO DJL"_s); });
        QCOMPARE(DocumentStore::save(d, true).status, StoreResult::Failed);
        SetFailureInjector({});
        QCOMPARE(num(u"SELECT COUNT(*) FROM DJ"_s), 0.0);
        QVERIFY(DocumentStore::save(e, true).ok());
        QCOMPARE(e.header.DJBH, stem + (TestDatabase::isPostgres() ? u"0002"_s : u"0001"_s));
    }

    // A save its checks refuse uses up no number, though on PostgreSQL its numbers were asked of
    // the counter as it began: they go back, and the next save takes them.
    void refusedSaveUsesNoNumber()
    {
        const QString stem = u"JH_"_s + QDate::currentDate().toString(u"yyyyMMdd"_s);
        const qint64 sup = addPartner(u"S"_s, 2), unit = addUnit(u"个"_s), g = addGoods(u"G"_s, unit);
        Document first = makeDoc(2, sup, {goodsLine(2, g, 1, 1, 10, unit)}, {}, u"应付"_s);
        QVERIFY(DocumentStore::save(first, true).ok());
        QCOMPARE(first.header.DJBH, stem + u"0001"_s);
        Document refused = makeDoc(2, sup, {goodsLine(2, g + 1000, 1, 1, 10, unit)}, {}, u"应付"_s);  // no such goods
        QCOMPARE(DocumentStore::save(refused, true).status, StoreResult::Refused);
        Document next = makeDoc(2, sup, {goodsLine(2, g, 1, 1, 10, unit)}, {}, u"应付"_s);
        QVERIFY(DocumentStore::save(next, true).ok());
        QCOMPARE(next.header.DJBH, stem + u"0002"_s);
        QCOMPARE(next.header.ZDBH, stem + u"0002"_s);
    }

    // Numbers asked for ahead and never taken go back only while the counter still stands where
    // they left it: once another save drew after them, they are skipped, and no number is given
    // twice.
    void numbersAskedAheadGoBack_data()
    {
        QTest::addColumn<bool>("otherDrew");
        QTest::addColumn<QString>("nextSerial");
        QTest::newRow("alone") << false << u"0002"_s;
        QTest::newRow("another save drew meanwhile") << true << u"0004"_s;
    }
    void numbersAskedAheadGoBack()
    {
        if (!TestDatabase::isPostgres())
            QSKIP("SQLite numbers inside the single writer's transaction");
        QFETCH(bool, otherDrew);
        QFETCH(QString, nextSerial);
        const QString stem = u"JH_"_s + QDate::currentDate().toString(u"yyyyMMdd"_s);
        const auto drawn = [] {
            Document d = makeDoc(2, 0, {DocLine()});
            return DrawDocNumbers(d, nullptr) ? d.header.DJBH : QString();
        };
        QCOMPARE(drawn(), stem + u"0001"_s);  // the day's counter started
        {
            const NumbersAhead ahead(makeDoc(2, 0, {DocLine()}));
            if (otherDrew)
                QCOMPARE(drawn(), stem + u"0003"_s);  // after the one asked for ahead
        }
        QCOMPARE(drawn(), stem + nextSerial);
        QCOMPARE(num(u"SELECT COUNT(*) FROM BHJS WHERE QZ=? AND XH=?"_s, {stem, nextSerial.toInt()}), 2.0);
    }

    // Serial 9999 is the day's last number and is given; once it is taken the store says so and
    // writes nothing, instead of failing without a word.
    void usedUpDayRefused()
    {
        const QString stem = u"JH_"_s + QDate::currentDate().toString(u"yyyyMMdd"_s);
        addHeader(stem + u"9998"_s, stem + u"9998"_s, 2, QDate::currentDate());
        const qint64 sup = addPartner(u"S"_s, 2), unit = addUnit(u"个"_s), g = addGoods(u"G"_s, unit);
        Document last = makeDoc(2, sup, {goodsLine(2, g, 1, 1, 10, unit)}, {}, u"应付"_s);
        QVERIFY(DocumentStore::save(last, true).ok());
        QCOMPARE(last.header.DJBH, stem + u"9999"_s);
        QCOMPARE(last.header.ZDBH, stem + u"9999"_s);
        const double lines = num(u"SELECT COUNT(*) FROM DJL"_s);
        Document d = makeDoc(2, sup, {goodsLine(2, g, 1, 1, 10, unit)}, {}, u"应付"_s);
        const StoreResult r = DocumentStore::save(d, true);
        QCOMPARE(r.status, StoreResult::Refused);
        QCOMPARE(r.refusal.messages, QStringList{NumbersExhaustedMessage()});
        QCOMPARE(num(u"SELECT COUNT(*) FROM DJ WHERE DJLB=2"_s), 2.0);
        QCOMPARE(num(u"SELECT COUNT(*) FROM DJL"_s), lines);
    }
};

QTEST_GUILESS_MAIN(TestDocNumbers)
#include "tst_docnumbers.moc"
