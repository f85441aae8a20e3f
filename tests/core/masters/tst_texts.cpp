// Text and number routines without a database: mnemonic codes, amounts in Chinese capitals,
// rounding through decimal text.
#include "core/books/CurrencyText.h"
#include "core/masters/PinYin.h"

#include <QtTest>

using namespace kalmor;
using namespace Qt::StringLiterals;

// Feeds fixed inputs to the mnemonic, currency and rounding functions and compares the results
// with tables. Each _data slot fills the rows for the slot of the same name, which QtTest runs
// once per row. The functions are called directly and the tests share no state, so rows can be
// added or reordered freely. The codec check is declared first and so runs first, which names the
// cause when mnemonic rows fail for lack of GBK.
class TestTexts : public QObject {
    Q_OBJECT

private slots:
    void pinYinCodec() { QVERIFY2(PinYinAvailable(), "this Qt has no GBK codec"); }

    void pinYin_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("code");
        QTest::newRow("first level with ASCII") << u"北京市A店"_s << u"BJSAD"_s;
        // Typed letters keep their case; only letters derived from Chinese characters are
        // capitals.
        QTest::newRow("ASCII stays as typed") << u"abc"_s << u"abc"_s;
        QTest::newRow("digits and punctuation") << u"3号-仓(1)"_s << u"3H-C(1)"_s;
        QTest::newRow("range edges") << u"啊座"_s << u"AZ"_s;  // B0A1 and D7F9
        QTest::newRow("second level copied") << u"亍丁"_s << u"亍D"_s;  // 亍 is D8A1
        QTest::newRow("outside GB2312 copied") << u"丂家"_s << u"丂J"_s;
        QTest::newRow("full-width letters not first level") << u"Ａ货"_s << u"ＡH"_s;
        // The emoji takes two UTF-16 units in a QString, and both must come through together.
        QTest::newRow("outside GBK copied") << u"😀好"_s << u"😀H"_s;
        QTest::newRow("empty") << QString() << QString();
    }
    void pinYin()
    {
        QFETCH(QString, text);
        QFETCH(QString, code);
        QCOMPARE(GetPYCode(text), code);
    }

    void currency_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("text");
        // 整 closes an amount that ends at 元 or 角; one that reaches 分 or below goes without it.
        QTest::newRow("1234.56") << 1234.56 << 4 << u"壹仟贰佰叁拾肆元伍角陆分"_s;
        QTest::newRow("100") << 100.0 << 4 << u"壹佰元整"_s;
        QTest::newRow("1005") << 1005.0 << 4 << u"壹仟零伍元整"_s;
        QTest::newRow("10.5") << 10.5 << 4 << u"壹拾元伍角整"_s;
        QTest::newRow("100000000") << 100000000.0 << 4 << u"壹亿元整"_s;
        QTest::newRow("100000001") << 100000001.0 << 4 << u"壹亿零壹元整"_s;
        QTest::newRow("-3.2") << -3.2 << 4 << u"负叁元贰角整"_s;
        QTest::newRow("0") << 0.0 << 4 << u"零元整"_s;
        // A tie goes to the even digit: 123.5 fen becomes 124, and in the next row 124.5 becomes
        // 124 as well. RoundToDecimals below rounds ties away from zero instead.
        QTest::newRow("half to even up") << 1.235 << 2 << u"壹元贰角肆分"_s;
        QTest::newRow("half to even stays") << 1.245 << 2 << u"壹元贰角肆分"_s;
        QTest::newRow("rounds to nothing") << 0.004 << 2 << u"零元整"_s;
        // The sign is dropped once the rounded amount is zero, so no 负 appears.
        QTest::newRow("negative rounds to nothing") << -0.004 << 2 << u"零元整"_s;
        QTest::newRow("decimals above 4 act as 4") << 0.0001 << 9 << u"壹毫"_s;
        QTest::newRow("fen and below") << 0.0123 << 4 << u"壹分贰厘叁毫"_s;
        // The empty jiao place between yuan and fen is read as 零.
        QTest::newRow("no jiao between") << 1.05 << 4 << u"壹元零伍分"_s;
        QTest::newRow("whole yuan, 0 decimals") << 12.6 << 0 << u"壹拾叁元整"_s;
        QTest::newRow("zero in wan group") << 10010.0 << 4 << u"壹万零壹拾元整"_s;
        QTest::newRow("wan group ends in zeros") << 120000.0 << 4 << u"壹拾贰万元整"_s;
        QTest::newRow("empty yuan group leaves no 零") << 10000.5 << 4 << u"壹万元伍角整"_s;
        // The whole wan group is empty, yet its zeros and the leading one of 0100 give a single 零.
        QTest::newRow("empty wan group before yi") << 100000100.0 << 4 << u"壹亿零壹佰元整"_s;
        // The wan group is 0500, and its leading zero is read as 零 after 亿.
        QTest::newRow("yi and wan") << 305000000.0 << 4 << u"叁亿零伍佰万元整"_s;
        QTest::newRow("wan only inside group") << 1230000.0 << 4 << u"壹佰贰拾叁万元整"_s;
    }
    void currency()
    {
        QFETCH(double, amount);
        QFETCH(int, decimals);
        QFETCH(QString, text);
        QCOMPARE(CurrencyToChinese(amount, decimals), text);
    }

    void currencyLargest()
    {
        // The position table reaches 拾兆; the largest four-decimal amount still reads.
        const QString s = CurrencyToChineseUnits(std::numeric_limits<qint64>::max(), 4);
        // At four decimals the largest qint64 is 922337203685477.5807, hence the leading 玖.
        QVERIFY(s.startsWith(u"玖"_s));
        QVERIFY(s.contains(u"兆"_s));
        // The smallest qint64 has no positive counterpart in the type, so simply negating it would
        // overflow.
        QVERIFY(CurrencyToChineseUnits(std::numeric_limits<qint64>::min(), 4).startsWith(u"负"_s));
    }

    void roundToDecimals_data()
    {
        QTest::addColumn<int>("decimals");
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("result");
        // Scaled by four places this is 20000.49999, which rounds down to 20000.
        QTest::newRow("just below half") << 4 << 2.000049999 << 2.0;
        // The double nearest 1.005 lies slightly below it, so binary arithmetic could give 1.00;
        // going by the decimal text gives 1.01.
        QTest::newRow("half away from zero") << 2 << 1.005 << 1.01;
        QTest::newRow("negative half") << 2 << -1.005 << -1.01;
        QTest::newRow("carry") << 2 << 9.999 << 10.0;
        QTest::newRow("no decimals") << 0 << 2.5 << 3.0;
        QTest::newRow("rounds to nothing gives 0") << 0 << 0.3 << 0.0;
        QTest::newRow("zero") << 4 << 0.0 << 0.0;
        QTest::newRow("short enough") << 4 << 12.5 << 12.5;
    }
    void roundToDecimals()
    {
        QFETCH(int, decimals);
        QFETCH(double, value);
        QFETCH(double, result);
        // QCOMPARE allows doubles a tiny relative difference, but against an expected 0.0 only
        // zero passes.
        QCOMPARE(RoundToDecimals(decimals, value), result);
    }
};

QTEST_GUILESS_MAIN(TestTexts)
#include "tst_texts.moc"
