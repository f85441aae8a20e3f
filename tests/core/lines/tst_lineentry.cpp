// Line entry: new-line defaults, typed values with their checks, the handler guard, goods and
// unit changes, the cost amount, and copying a line in and out of a stored row.
#include "LineFixture.h"
#include "TestDb.h"

#include "core/lines/LineEntry.h"
#include "core/db/MessageHook.h"
#include "core/access/Settings.h"

#include <QSqlRecord>

using namespace kalmor;
using namespace Qt::StringLiterals;

namespace {

// Puts all ten fields into one string in the order AllLineFields() gives, so one comparison also
// catches a field that changed when it should not have. The expected strings below depend on that
// order.
QString show(const LineValues &l)
{
    QStringList parts;
    for (LineField f : AllLineFields())
        parts << LineFieldName(f) + u'=' + (l[f] ? QString::number(*l[f], 'g', 15) : u"-"_s);
    return parts.join(u' ');
}

}  // namespace

// Each test builds a LineEntry from the rules of one document type, fills a line through newLine()
// and then drives it by Type(), GoodsChanged(), UnitChanged() or BeforeStore(). Settings and price
// history are read from the database, so init() and cleanup() give each test, and each data row, a
// database of its own.
class TestLineEntry : public QObject {
    Q_OBJECT
    test::TestDatabase db;
    test::LineFixture fx;
    // Collects what the core reports through its message handler. cleanup() requires it to be
    // empty, so an unexpected message fails a test whose own checks all passed.
    QStringList messages;

    // Tests that need a certain default for SHL save the setting before calling this, since the
    // new line takes the rate from it.
    LineValues newLine(LineEntry &entry)
    {
        LineValues line;
        entry.NewLine(line, u"JH_202401150001"_s, 3, u"{G}"_s);
        return line;
    }

private slots:
    void initTestCase()
    {
        KALMOR_REQUIRE_ENGINE();
        // Installed once for the whole run. The lambda captures this, and init() clears the list
        // so that messages do not carry over between tests.
        SetCoreMessageHandler([this](const QString &t) { messages << t; });
    }
    // The order is fixed: make() needs the database that create() sets up, and resetting fx first
    // drops the ids that belonged to the previous database.
    void init()
    {
        QVERIFY(db.create());
        messages.clear();
        fx = {};
        fx.make();
    }
    // Runs after each data row, not just once per test function, and prints the collected messages
    // when it fails.
    void cleanup()
    {
        QVERIFY2(messages.isEmpty(), qPrintable(messages.join(u'\n')));
        db.drop();
    }

    void newLineDefaults_data()
    {
        // "none" and an empty setting are separate rows because a missing STSZ row and a stored
        // empty text are different inputs. Both must end in a rate of 0.
        QTest::addColumn<int>("djlb");
        QTest::addColumn<QString>("setting");  // "none": no STSZ row
        QTest::addColumn<double>("shl");
        QTest::newRow("receipt, 13") << 2 << u"13"_s << 13.0;
        // A setting that is not a whole number is not cut to 13 or kept as 13.5; the rate falls
        // back to 0.
        QTest::newRow("receipt, 13.5") << 2 << u"13.5"_s << 0.0;
        QTest::newRow("receipt, empty") << 2 << u""_s << 0.0;
        QTest::newRow("receipt, missing") << 2 << u"none"_s << 0.0;
        QTest::newRow("sales order, 17") << 4 << u"17"_s << 17.0;
        QTest::newRow("stock count, 13") << 12 << u"13"_s << 13.0;
        // Document type 7 ignores the setting: 13 is stored, yet the line starts at 0.
        QTest::newRow("other stock-in, 13") << 7 << u"13"_s << 0.0;
    }
    void newLineDefaults()
    {
        QFETCH(int, djlb);
        QFETCH(QString, setting);
        QFETCH(double, shl);
        if (setting != u"none"_s)
            QVERIFY(SaveSetting(u"SHL"_s, setting));
        LineEntry entry(LineRulesFor(djlb));
        const LineValues line = newLine(entry);
        QCOMPARE(line.ZDBH, u"JH_202401150001"_s);
        QCOMPARE(line.CKID, 3);
        QCOMPARE(line.DJLB, djlb);
        QCOMPARE(line.YDID, 0);
        QCOMPARE(line.GUID, u"{G}"_s);
        // Only ZK and SHL get a value. The other fields must be empty and not 0, because an empty
        // field is what marks a value not yet entered.
        QCOMPARE(show(line), u"SL=- DJ=- JE=- ZK=1 ZHDJ=- ZHJE=- SHL=%1 HSDJ=- SHE=- JSHJ=-"_s.arg(shl));
        // Filling in the defaults must leave the handlers attached, or the first typed value would
        // start no recalculation.
        QVERIFY(entry.handlersAttached());
    }

    // Price 10, then discount 0.9, then quantity 3 at 13 % tax.
    void goldenLine()
    {
        QVERIFY(SaveSetting(u"SHL"_s, u"13"_s));
        LineEntry entry(LineRulesFor(2));
        LineValues line = newLine(entry);
        // Type() puts the typed field at the head of its list, unlike LineCalc::Recalc(), which
        // leaves the changed field out. SL is still empty here, so JE comes out as 0 until the
        // last step.
        QCOMPARE(entry.Type(line, LineField::DJ, 10.0).assigned.join(u' '), u"DJ JE ZHDJ ZHJE HSDJ SHE JSHJ"_s);
        QCOMPARE(entry.Type(line, LineField::ZK, 0.9).assigned.join(u' '), u"ZK ZHDJ ZHJE HSDJ SHE JSHJ"_s);
        QCOMPARE(entry.Type(line, LineField::SL, 3.0).assigned.join(u' '), u"SL JE ZHJE SHE JSHJ"_s);
        // The amounts appear only with the last step: JE = 3 x 10 = 30, ZHJE = 3 x 9 = 27, SHE =
        // 27 x 13 % = 3.51.
        QCOMPARE(show(line), u"SL=3 DJ=10 JE=30 ZK=0.9 ZHDJ=9 ZHJE=27 SHL=13 HSDJ=10.17 SHE=3.51 JSHJ=30.51"_s);
    }

    void typedChecks_data()
    {
        // THSL, SHSL and YDID describe the state of the line before the value is typed. They
        // decide which limit applies for the document type.
        QTest::addColumn<int>("djlb");
        QTest::addColumn<QString>("field");
        QTest::addColumn<double>("typed");
        QTest::addColumn<double>("THSL");
        QTest::addColumn<double>("SHSL");
        QTest::addColumn<int>("YDID");
        QTest::addColumn<QString>("message");  // empty: taken

        const QString zero = u"货品数量为0,不能继续。"_s;
        const QString zk = u"范围:0<折扣<=10,不能继续。"_s;
        const QString shl = u"范围:0<=税率<=100,不能继续。"_s;
        QTest::newRow("receipt, quantity 0") << 2 << u"SL"_s << 0.0 << 0.0 << 0.0 << 0 << zero;
        // The goods name holds an apostrophe, which this message shows doubled and inside quotes.
        // The message for returnable quantities further down shows it single, so the two texts
        // must not be unified by accident.
        QTest::newRow("receipt, below returned")
            << 2 << u"SL"_s << 1.5 << 2.0 << 0.0 << 0 << u"该操作将造成货品['O''型圈']原单数量[1.5]小于退货数量[2],不能继续。"_s;
        // The limit is inclusive: 2 against a returned quantity of 2 is taken, while 1.5 in the
        // row above is refused.
        QTest::newRow("receipt, equal to returned") << 2 << u"SL"_s << 2.0 << 2.0 << 0.0 << 0 << u""_s;
        QTest::newRow("sale, below returned")
            << 5 << u"SL"_s << 0.25 << 1.25 << 0.0 << 0 << u"该操作将造成货品['O''型圈']原单数量[0.25]小于退货数量[1.25],不能继续。"_s;
        // A quantity is held with 2 decimals: what would be stored as 0 is refused as 0.
        QTest::newRow("receipt, quantity 0.004") << 2 << u"SL"_s << 0.004 << 0.0 << 0.0 << 0 << zero;
        QTest::newRow("purchase order, quantity 0") << 1 << u"SL"_s << 0.0 << 0.0 << 0.0 << 0 << zero;
        // Types 1 and 4 compare with SHSL, where types 2 and 5 compare with THSL. Here 3 is below
        // the 4 already received.
        QTest::newRow("purchase order, below received")
            << 1 << u"SL"_s << 3.0 << 0.0 << 4.0 << 0 << u"该操作将造成货品['O''型圈']原单数量[3]小于收货数量[4],不能继续。"_s;
        QTest::newRow("purchase return, quantity 0") << 3 << u"SL"_s << 0.0 << 0.0 << 0.0 << 0 << zero;
        // Type 3 refuses 0 but does not look at THSL, so 1 is taken although THSL is 2.
        QTest::newRow("purchase return, below returned") << 3 << u"SL"_s << 1.0 << 2.0 << 0.0 << 0 << u""_s;
        QTest::newRow("sales order, below delivered")
            << 4 << u"SL"_s << 2.2 << 0.0 << 2.5 << 0 << u"该操作将造成货品['O''型圈']原单数量[2.2]小于收货数量[2.5],不能继续。"_s;
        QTest::newRow("sales order, nothing delivered") << 4 << u"SL"_s << 0.5 << 0.0 << 0.0 << 0 << u""_s;
        // The limit of 7 is not on the line: it is the last argument of the Type() call in
        // typedChecks(). A YDID other than 0 brings it into play.
        QTest::newRow("sales return, above returnable")
            << 6 << u"SL"_s << 8.0 << 0.0 << 0.0 << 5 << u"货品[O'型圈]数量[8]大于可退数量[7],不能继续。"_s;
        QTest::newRow("sales return, all returnable") << 6 << u"SL"_s << 7.0 << 0.0 << 0.0 << 5 << u""_s;
        // The same 8 is taken when YDID is 0, because no source line limits it.
        QTest::newRow("sales return, typed by hand") << 6 << u"SL"_s << 8.0 << 0.0 << 0.0 << 0 << u""_s;
        QTest::newRow("stock-in, quantity 0") << 7 << u"SL"_s << 0.0 << 0.0 << 0.0 << 0 << zero;
        QTest::newRow("discount 11") << 2 << u"ZK"_s << 11.0 << 0.0 << 0.0 << 0 << zk;
        QTest::newRow("discount 0") << 5 << u"ZK"_s << 0.0 << 0.0 << 0.0 << 0 << zk;
        // The upper bound of the discount is inclusive and the lower one is not: 10 is taken here,
        // 0 is refused in the row above.
        QTest::newRow("discount 10") << 2 << u"ZK"_s << 10.0 << 0.0 << 0.0 << 0 << u""_s;
        QTest::newRow("purchase return, discount 11") << 3 << u"ZK"_s << 11.0 << 0.0 << 0.0 << 0 << zk;
        QTest::newRow("tax 101") << 2 << u"SHL"_s << 101.0 << 0.0 << 0.0 << 0 << shl;
        QTest::newRow("tax -1") << 4 << u"SHL"_s << -1.0 << 0.0 << 0.0 << 0 << shl;
        // Unlike the discount, a rate of 0 is allowed.
        QTest::newRow("tax 0") << 2 << u"SHL"_s << 0.0 << 0.0 << 0.0 << 0 << u""_s;
        QTest::newRow("purchase return, tax 150") << 3 << u"SHL"_s << 150.0 << 0.0 << 0.0 << 0 << shl;
    }
    void typedChecks()
    {
        QFETCH(int, djlb);
        QFETCH(QString, field);
        QFETCH(double, typed);
        QFETCH(double, THSL);
        QFETCH(double, SHSL);
        QFETCH(int, YDID);
        QFETCH(QString, message);
        LineEntry entry(LineRulesFor(djlb));
        LineValues line = newLine(entry);
        line.HPID = fx.goods;
        line.THSL = THSL;
        line.SHSL = SHSL;
        line.YDID = YDID;
        // Assigned directly, so nothing is recalculated. It gives the line an earlier quantity
        // that a refused value must not replace.
        line.SL = 4.0;
        const QString before = show(line);
        const LineField f = *LineFieldByName(field);
        // The returnable quantity 7 is passed for every row, which also shows that document types
        // without that limit ignore it.
        const LineEntry::Typed r = entry.Type(line, f, typed, 7.0);
        QCOMPARE(r.message, message);
        QCOMPARE(r.accepted, message.isEmpty());
        if (message.isEmpty())
            QCOMPARE(line[f], Amount(typed));
        else
            QCOMPARE(show(line), before);  // a refused value leaves the line as it was
    }

    // Typed values are held at their field's scale, and the arithmetic goes on from there.
    void typedValuesKeepTheirScale()
    {
        // SL is held as 2.35 and DJ as 1.2346, so JE = 2.35 x 1.2346 = 2.9013; the unrounded
        // inputs would give about 2.8950. Typing ZK then stores 0.88, and ZHJE = 2.9013 x 0.88 =
        // 2.5531 is taken from JE, since 2.35 x 1.0864 would give 2.5530.
        LineEntry entry(LineRulesFor(2));
        LineValues line = newLine(entry);
        entry.Type(line, LineField::SHL, 0.0);
        entry.Type(line, LineField::DJ, 1.23456);
        entry.Type(line, LineField::SL, 2.345);
        QCOMPARE(show(line), u"SL=2.35 DJ=1.2346 JE=2.9013 ZK=1 ZHDJ=1.2346 ZHJE=2.9013 SHL=0 HSDJ=1.2346 SHE=0 JSHJ=2.9013"_s);
        entry.Type(line, LineField::ZK, 0.875);
        QCOMPARE(show(line), u"SL=2.35 DJ=1.2346 JE=2.9013 ZK=0.88 ZHDJ=1.0864 ZHJE=2.5531 SHL=0 HSDJ=1.0864 SHE=0 JSHJ=2.5531"_s);
    }

    void emptiedCells_data()
    {
        // Clearing a cell is always accepted here, but what it leaves behind depends on the field:
        // ZK goes back to 1, SHL to the setting, and SL stays empty.
        QTest::addColumn<int>("djlb");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("after");
        // With ZK back at 1 the line is recalculated at the full price: ZHDJ = 10 and ZHJE = 30.
        QTest::newRow("discount") << 2 << u"ZK"_s << u"13"_s
                                  << u"SL=3 DJ=10 JE=30 ZK=1 ZHDJ=10 ZHJE=30 SHL=13 HSDJ=11.3 SHE=3.9 JSHJ=33.9"_s;
        QTest::newRow("tax, setting 17") << 2 << u"SHL"_s << u"17"_s
                                         << u"SL=3 DJ=10 JE=30 ZK=0.9 ZHDJ=9 ZHJE=27 SHL=17 HSDJ=10.53 SHE=4.59 JSHJ=31.59"_s;
        QTest::newRow("tax, setting missing") << 5 << u"SHL"_s << u""_s
                                              << u"SL=3 DJ=10 JE=30 ZK=0.9 ZHDJ=9 ZHJE=27 SHL=0 HSDJ=9 SHE=0 JSHJ=27"_s;
        // SL itself stays empty, but it counts as 0 in the arithmetic, so the amounts become 0
        // while the unit prices remain.
        QTest::newRow("quantity") << 2 << u"SL"_s << u"13"_s
                                  << u"SL=- DJ=10 JE=0 ZK=0.9 ZHDJ=9 ZHJE=0 SHL=13 HSDJ=10.17 SHE=0 JSHJ=0"_s;
    }
    void emptiedCells()
    {
        QFETCH(int, djlb);
        QFETCH(QString, field);
        QFETCH(QString, setting);
        QFETCH(QString, after);
        QVERIFY(SaveSetting(u"SHL"_s, u"13"_s));
        LineEntry entry(LineRulesFor(djlb));
        LineValues line = newLine(entry);
        entry.Type(line, LineField::DJ, 10.0);
        entry.Type(line, LineField::ZK, 0.9);
        entry.Type(line, LineField::SL, 3.0);
        // Typed explicitly so that each row starts from the same line, whatever default its
        // document type would give.
        entry.Type(line, LineField::SHL, 13.0);
        // Changed only after the line is filled. The expected 17 therefore shows that the setting
        // is read when the cell is cleared and not remembered from when the line was created.
        QVERIFY(SaveSetting(u"SHL"_s, setting));
        const LineEntry::Typed r = entry.Type(line, *LineFieldByName(field), std::nullopt);
        QVERIFY(r.accepted);
        QCOMPARE(show(line), after);
    }

    // While code fills lines the handlers are detached: its assignments start no recalculation,
    // and the guard always re-attaches them, also when guards nest.
    void detachedHandlers()
    {
        LineEntry entry(LineRulesFor(2));
        LineValues line = newLine(entry);
        line.DJ = 10.0;
        {
            // The handlers come back when this guard goes out of scope, so an early return inside
            // the block cannot leave them detached.
            const auto outer = entry.detach();
            {
                const auto inner = entry.detach();
                QVERIFY(!entry.handlersAttached());
            }
            // The inner guard is gone, but the outer one still holds: releasing a nested guard
            // must not attach the handlers early.
            QVERIFY(!entry.handlersAttached());
            line.SL = 3.0;
            QVERIFY(entry.AmountChanged(line, LineField::SL).isEmpty());
            // Type() still stores the typed value while detached and reports just that field; only
            // the calculation that would follow is left out.
            QCOMPARE(entry.Type(line, LineField::ZK, 0.5).assigned, QStringList{u"ZK"_s});
            QVERIFY(entry.UnitChanged(line, fx.supplier).isEmpty());
            QVERIFY(entry.GoodsChanged(line, fx.piece, fx.supplier).isEmpty());
            // DJ and SL both have values by now, so an empty JE proves that none of the calls
            // above calculated anything.
            QVERIFY(!line.JE && !line.ZHDJ);
        }
        QVERIFY(entry.handlersAttached());
        // Assignments made while detached are not caught up on release. The caller has to trigger
        // the recalculation, which then uses the values as they stand: JE = 3 x 10 = 30.
        QCOMPARE(entry.AmountChanged(line, LineField::SL), (QStringList{u"JE"_s, u"ZHJE"_s, u"SHE"_s, u"JSHJ"_s}));
        QCOMPARE(line.JE, Amount(30.0));
    }

    // A goods change puts the base unit on the line; a receipt line no longer points at its order
    // line and loses its note, an order line keeps both; the last price in the base unit is
    // filled in and the line recalculated from it.
    void goodsChanged_data()
    {
        QTest::addColumn<int>("djlb");
        QTest::addColumn<bool>("history");
        QTest::addColumn<qint64>("YDID");
        QTest::addColumn<QString>("BZ");
        QTest::addColumn<QString>("after");
        // The earlier price of 1.2 replaces the typed 5, and the amounts follow: 2 x 1.2 = 2.4.
        QTest::newRow("receipt") << 2 << true << qint64(0) << u""_s
                                 << u"SL=2 DJ=1.2 JE=2.4 ZK=1 ZHDJ=1.2 ZHJE=2.4 SHL=0 HSDJ=1.2 SHE=0 JSHJ=2.4"_s;
        // Type 1 finds the same price, although the document that supplies it is of type 2.
        QTest::newRow("purchase order") << 1 << true << qint64(9) << u"进货订单：JD_202401150001"_s
                                        << u"SL=2 DJ=1.2 JE=2.4 ZK=1 ZHDJ=1.2 ZHJE=2.4 SHL=0 HSDJ=1.2 SHE=0 JSHJ=2.4"_s;
        // Without an earlier price the typed 5 is kept and not cleared.
        QTest::newRow("receipt, no earlier price") << 2 << false << qint64(0) << u""_s
                                                   << u"SL=2 DJ=5 JE=10 ZK=1 ZHDJ=5 ZHJE=10 SHL=0 HSDJ=5 SHE=0 JSHJ=10"_s;
    }
    void goodsChanged()
    {
        QFETCH(int, djlb);
        QFETCH(bool, history);
        QFETCH(qint64, YDID);
        QFETCH(QString, BZ);
        QFETCH(QString, after);
        // The priced document has to be in the database before GoodsChanged() looks for it.
        if (history)
            fx.document(2, fx.supplier, true, fx.piece, 1.2);
        LineEntry entry(LineRulesFor(djlb));
        LineValues line = newLine(entry);
        // Starts with the other unit, so that the switch to the base unit is visible.
        line.DWID = fx.box;
        entry.Type(line, LineField::SL, 2.0);
        entry.Type(line, LineField::DJ, 5.0);
        line.YDID = 9;
        line.BZ = u"进货订单：JD_202401150001"_s;
        // The new goods id must be on the line before the call, because GoodsChanged() receives
        // only the unit and the partner.
        line.HPID = fx.goods;
        entry.GoodsChanged(line, fx.piece, fx.supplier);
        QCOMPARE(line.DWID, fx.piece);
        QCOMPARE(line.YDID, YDID);
        QCOMPARE(line.BZ, BZ);
        QCOMPARE(show(line), after);
    }

    // A unit chosen by the operator brings the last price of the partner and recalculates from it.
    void unitChanged()
    {
        fx.document(2, fx.supplier, true, fx.box, 12.5);
        QVERIFY(SaveSetting(u"SHL"_s, u"13"_s));
        LineEntry entry(LineRulesFor(2));
        LineValues line = newLine(entry);
        line.HPID = fx.goods;
        entry.Type(line, LineField::SL, 3.0);
        entry.Type(line, LineField::ZK, 0.9);
        line.DWID = fx.box;
        // With partner 0 no price is looked up and nothing is assigned, even though goods and unit
        // are set and a price exists.
        QVERIFY(entry.UnitChanged(line, 0).isEmpty());  // no supplier chosen yet
        QVERIFY(!line.DJ);
        // DJ is at the head of the list because the price found is itself an assignment. ZK keeps
        // its 0.9, so ZHDJ = 12.5 x 0.9 = 11.25.
        QCOMPARE(entry.UnitChanged(line, fx.supplier).join(u' '), u"DJ JE ZHDJ ZHJE HSDJ SHE JSHJ"_s);
        QCOMPARE(show(line), u"SL=3 DJ=12.5 JE=37.5 ZK=0.9 ZHDJ=11.25 ZHJE=33.75 SHL=13 HSDJ=12.7125 SHE=4.3875 JSHJ=38.1375"_s);
    }

    // Goods coming in at their price are valued at what they cost after the discount.
    void costAmount_data()
    {
        QTest::addColumn<int>("djlb");
        QTest::addColumn<double>("ZK");
        QTest::addColumn<bool>("set");
        QTest::addColumn<double>("CBJE");
        // The cost is the discounted amount without tax: 3 x 10 x 0.9 = 27, not the 30.51 that
        // includes 13 %.
        QTest::newRow("receipt, discounted") << 2 << 0.9 << true << 27.0;
        QTest::newRow("receipt, no discount") << 2 << 1.0 << true << 30.0;
        QTest::newRow("purchase return: from stock") << 3 << 0.9 << false << -1.0;
        QTest::newRow("other stock-in") << 7 << 1.0 << true << 30.0;
        QTest::newRow("sale: from stock") << 5 << 0.9 << false << -1.0;
        QTest::newRow("purchase order: none") << 1 << 0.9 << false << -1.0;
    }
    void costAmount()
    {
        QFETCH(int, djlb);
        QFETCH(double, ZK);
        QFETCH(bool, set);
        QFETCH(double, CBJE);
        QVERIFY(SaveSetting(u"SHL"_s, u"13"_s));
        LineEntry entry(LineRulesFor(djlb));
        LineValues line = newLine(entry);
        // No calculation here gives -1, so finding it again afterwards shows that BeforeStore()
        // left the field alone.
        line.CBJE = -1.0;
        entry.Type(line, LineField::DJ, 10.0);
        entry.Type(line, LineField::ZK, ZK);
        entry.Type(line, LineField::SL, 3.0);
        // The return value tells whether the cost was set, and it must agree with what happened to
        // CBJE.
        QCOMPARE(entry.BeforeStore(line), set);
        QCOMPARE(line.CBJE, Amount(CBJE));
    }

    // A line filled without arithmetic (no discounted amount) is valued at its amount.
    void costWithoutDiscountedAmount()
    {
        // The fallback depends on ZHJE being empty, not on its being 0. Testing for 0 instead
        // would value goods with a full discount at 30.
        LineValues line;
        line.JE = 30.0;
        QCOMPARE(DiscountedLineCost(line), Amount(30.0));
        line.ZHJE = 0.0;  // a discounted amount of 0 is a real one
        QCOMPARE(DiscountedLineCost(line), Amount(0.0));
    }

    // A line goes into a stored row and back unchanged; empty amounts stay empty.
    void storedRowRoundTrip()
    {
        LineEntry entry(LineRulesFor(2));
        LineValues line = newLine(entry);
        line.HPID = fx.goods;
        line.DWID = fx.box;
        line.BZ = u"备注"_s;
        entry.Type(line, LineField::DJ, 10.0);
        const QVariantMap m = LineToMap(line);
        QString cols, marks;
        Params values;
        // Column names, placeholders and values are built in the same pass, so each "?" lines up
        // with its column whatever order the map uses.
        for (auto it = m.cbegin(); it != m.cend(); ++it) {
            cols += (cols.isEmpty() ? u""_s : u","_s) + it.key();
            marks += (marks.isEmpty() ? u"?"_s : u",?"_s);
            values << it.value();
        }
        const int id = test::LineFixture::insert(u"INSERT INTO DJL (%1) VALUES (%2)"_s.arg(cols, marks), values);
        QSqlQuery q;
        QVERIFY(OpenSQL(q, u"SELECT * FROM DJL WHERE ID=?"_s, {id}));
        QVERIFY(q.next());
        const LineValues back = ReadLineValues(q.record());
        QCOMPARE(show(back), show(line));
        // SL was never typed and comes back empty, while JE was calculated from it and comes back
        // as a real 0. Both have to survive the trip through the database.
        QCOMPARE(show(back), u"SL=- DJ=10 JE=0 ZK=1 ZHDJ=10 ZHJE=0 SHL=0 HSDJ=10 SHE=0 JSHJ=0"_s);
        QCOMPARE(back.HPID, fx.goods);
        QCOMPARE(back.DWID, fx.box);
        QCOMPARE(back.CKID, 3);
        QCOMPARE(back.YDID, 0);
        QCOMPARE(back.BZ, u"备注"_s);
        QCOMPARE(back.ZDBH, u"JH_202401150001"_s);
        // Columns without a value must read as empty and not as 0, since the cost fallback and the
        // recalculation treat the two differently.
        QVERIFY(!back.CBJE && !back.THSL);

        // A copy of the record, so writing to it changes no stored row.
        QSqlRecord rec = q.record();
        line.SL = 2.0;
        // The list names the column to write, which lets a caller put a single changed field into
        // a record.
        WriteLineValues(line, rec, {u"SL"_s});
        QCOMPARE(rec.value(u"SL"_s).toDouble(), 2.0);
        // The conversion to a map and back must also hold without a database in between.
        QCOMPARE(LineFromMap(LineToMap(line)).SL, Amount(2.0));
    }
};

// A QCoreApplication is enough for the Qt SQL drivers, so these database tests also run without a
// display.
QTEST_GUILESS_MAIN(TestLineEntry)
#include "tst_lineentry.moc"
