// Line price choice: the last price on a unit change and the price picker's rows.
#include "LineFixture.h"
#include "TestDb.h"

#include "core/lines/LinePrice.h"
#include "core/db/MessageHook.h"
#include "core/access/Settings.h"

using namespace kalmor;
using namespace Qt::StringLiterals;

// Exercises the last price lookup and the price picker against a test database. Before each row
// init rebuilds the database, the fixture's records and four documents, so a case can add
// documents of its own without touching the next one. Messages from the core gather in one list
// shared by the class, and applyLastPrice demands that it stay empty. The picker cases read the
// fixture's goods and add no documents.
class TestLinePrice : public QObject {
    Q_OBJECT
    test::TestDatabase db;
    test::LineFixture fx;
    QStringList messages;

private slots:
    void initTestCase()
    {
        KALMOR_REQUIRE_ENGINE();
        SetCoreMessageHandler([this](const QString &t) { messages << t; });
    }
    void init()
    {
        QVERIFY(db.create());
        messages.clear();
        // Clearing the fixture first keeps ids of the previous row's dropped database from
        // carrying over into the new one.
        fx = {};
        fx.make();
        // The supplier's history in boxes: an audited receipt at 12, a newer one not yet audited
        // at 12.5, and a still newer order, which is no purchase. The customer's: a sale at 30.
        fx.document(2, fx.supplier, true, fx.box, 12.0);
        fx.document(2, fx.supplier, false, fx.box, 12.5);
        // No expected value is 99, so a lookup that took the order would fail the rows that expect
        // 12.5.
        fx.document(1, fx.supplier, true, fx.box, 99.0);
        fx.document(5, fx.customer, true, fx.box, 30.0);
    }
    void cleanup() { db.drop(); }

    void applyLastPrice_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("JHP");  // "" : not stored
        QTest::addColumn<QString>("XSP");
        QTest::addColumn<QString>("partner");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<double>("price");  // 7 : the line keeps its price

        QTest::newRow("purchase, settings missing") << 1 << u""_s << u""_s << u"supplier"_s << u"box"_s << 12.5;
        // XSP is on while JHP is off, so a purchase that read the wrong setting would give 12.5
        // and fail.
        QTest::newRow("purchase, JHP off") << 1 << u"0"_s << u"-1"_s << u"supplier"_s << u"box"_s << 7.0;
        QTest::newRow("purchase, JHP on, XSP off") << 1 << u"-1"_s << u"0"_s << u"supplier"_s << u"box"_s << 12.5;
        QTest::newRow("purchase, JHP True") << 1 << u"True"_s << u""_s << u"supplier"_s << u"box"_s << 12.5;
        QTest::newRow("sale, XSP off, JHP on") << 2 << u"-1"_s << u"0"_s << u"customer"_s << u"box"_s << 7.0;
        QTest::newRow("sale, XSP on, JHP off") << 2 << u"0"_s << u"-1"_s << u"customer"_s << u"box"_s << 30.0;
        QTest::newRow("sale, settings missing") << 2 << u""_s << u""_s << u"customer"_s << u"box"_s << 30.0;
        QTest::newRow("no partner yet") << 1 << u""_s << u""_s << u"none"_s << u"box"_s << 7.0;
        // The supplier's history is in boxes only; a price for another unit is neither used nor
        // converted.
        QTest::newRow("no earlier line in pieces") << 1 << u""_s << u""_s << u"supplier"_s << u"piece"_s << 7.0;
        // The customer's only document is the sale at 30, so a lookup that went by partner alone
        // would return 30 here.
        QTest::newRow("purchase from a customer") << 1 << u""_s << u""_s << u"customer"_s << u"box"_s << 7.0;
        QTest::newRow("sale to a supplier") << 2 << u""_s << u""_s << u"supplier"_s << u"box"_s << 7.0;
    }
    void applyLastPrice()
    {
        QFETCH(int, kind);
        QFETCH(QString, JHP);
        QFETCH(QString, XSP);
        QFETCH(QString, partner);
        QFETCH(QString, unit);
        QFETCH(double, price);
        // An empty column saves nothing, so the row tests a missing setting and not a stored empty
        // text.
        if (!JHP.isEmpty())
            QVERIFY(SaveSetting(u"JHP"_s, JHP));
        if (!XSP.isEmpty())
            QVERIFY(SaveSetting(u"XSP"_s, XSP));
        const int partnerId = partner == u"supplier"_s ? fx.supplier : partner == u"customer"_s ? fx.customer : 0;

        LineValues line;
        line.HPID = fx.goods;
        line.DWID = unit == u"box"_s ? fx.box : fx.piece;
        line.DJ = 7.0;
        // The column holds plain numbers, so the rows' 1 and 2 depend on the numeric values of
        // LastPriceKind.
        const bool applied = ApplyLastPrice(line, partnerId, static_cast<LastPriceKind>(kind));
        // The expected result is derived from the price: 7 means nothing was applied, so no
        // history price may be 7.
        QCOMPARE(applied, price != 7.0);
        QCOMPARE(line.DJ, Amount(price));
        QVERIFY2(messages.isEmpty(), qPrintable(messages.join(u'\n')));
    }

    // The newest line counts whether or not its document is audited: the receipt at 12.5 above
    // is not audited yet. Auditing it or not does not change what the operator agreed last.
    void newestLineWinsAuditedOrNot()
    {
        QCOMPARE(LastPrice(LastPriceKind::Purchase, fx.supplier, fx.goods, fx.box), Amount(12.5));
        // The new receipt is cheaper than 12.5, so picking the highest price would not pass for
        // picking the newest.
        fx.document(2, fx.supplier, true, fx.box, 11.0);
        QCOMPARE(LastPrice(LastPriceKind::Purchase, fx.supplier, fx.goods, fx.box), Amount(11.0));
    }

    // A newest price of 0 fills nothing in; the line keeps what it had.
    void zeroPriceIsNotApplied()
    {
        fx.document(2, fx.supplier, true, fx.box, 0.0);
        LineValues line;
        line.HPID = fx.goods;
        line.DWID = fx.box;
        QVERIFY(!ApplyLastPrice(line, fx.supplier, LastPriceKind::Purchase));
        QVERIFY(!line.DJ);
    }

    void priceChoices_data()
    {
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("rows");  // label=price, '-' for an empty price
        QTest::addColumn<QString>("choosable");
        // All four prices are listed, but the empty one and the 0 cannot be taken: 1.5, -, 0, 2
        // gives 1001.
        QTest::newRow("pieces") << u"piece"_s << u"预设售价1=1.5 预设售价2=- 预设售价3=0 零售价=2"_s << u"1001"_s;
        QTest::newRow("boxes") << u"box"_s << u"预设售价1=- 预设售价2=- 预设售价3=- 零售价=20"_s << u"0001"_s;
        // A unit that the goods do not have gives no rows, yet the call still reports success
        // through ok.
        QTest::newRow("no slot") << u"other"_s << u""_s << u""_s;
    }
    void priceChoices()
    {
        QFETCH(QString, unit);
        QFETCH(QString, rows);
        QFETCH(QString, choosable);
        const int dwid = unit == u"piece"_s ? fx.piece : unit == u"box"_s ? fx.box : fx.box + 100;
        bool ok = false;
        const QList<PriceChoice> got = PriceChoices(fx.goods, dwid, &ok);
        QVERIFY(ok);
        QStringList shown;
        QString canTake;
        for (const PriceChoice &c : got) {
            // DJ is tested before it is read, so an empty price shows as "-" and a stored 0 as
            // "0".
            shown << c.DJN + u'=' + (c.DJ ? QString::number(*c.DJ) : u"-"_s);
            canTake += IsChoosablePrice(c) ? u'1' : u'0';
        }
        QCOMPARE(shown.join(u' '), rows);
        QCOMPARE(canTake, choosable);
    }

    void pickerNeedsGoodsAndUnit()
    {
        LineValues line;
        QVERIFY(!CanPickLinePrice(line));
        line.HPID = fx.goods;
        QVERIFY(!CanPickLinePrice(line));
        line.DWID = fx.piece;
        QVERIFY(CanPickLinePrice(line));
    }
};

QTEST_GUILESS_MAIN(TestLinePrice)
#include "tst_lineprice.moc"
