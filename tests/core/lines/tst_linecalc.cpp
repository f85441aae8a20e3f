// Line arithmetic: one edit per amount field, the defined guards, divisions by zero, rounding.
#include "core/lines/LineCalc.h"
#include "core/db/Money.h"

#include <QtTest>

#include <cmath>

using namespace kalmor;
using namespace Qt::StringLiterals;

namespace {

// "SL=3 DJ=10 ZK=-" : '-' is an empty field; fields not named are left as they are.
void apply(LineValues &line, const QString &assignments)
{
    // Skipping empty parts lets extra spaces between assignments pass without producing a part
    // that has no name.
    for (const QString &part : assignments.split(u' ', Qt::SkipEmptyParts)) {
        const QStringList kv = part.split(u'=');
        const auto f = LineFieldByName(kv[0]);
        Q_ASSERT(f && kv.size() == 2);
        // Only a lone "-" clears the field. "ZHJE=-0.0005" still parses as a negative number, and
        // "SL=0" stores a real 0, which the tables below keep apart from an empty field.
        line[*f] = kv[1] == u"-"_s ? Amount() : Amount(kv[1].toDouble());
    }
}

// Writes a value in the notation apply() reads. Fifteen significant digits hide binary noise, so a
// computed 0.1 + 0.2 prints as 0.3, and "-" keeps an empty field distinct from 0.
QString show(const Amount &a)
{
    return a ? QString::number(*a, 'g', 15) : u"-"_s;
}

// The golden line: price 10, discount 0.9, quantity 3, tax 13 %.
const QString kLine = u"SL=3 DJ=10 JE=30 ZK=0.9 ZHDJ=9 ZHJE=27 SHL=13 HSDJ=10.17 SHE=3.51 JSHJ=30.51"_s;

}  // namespace

// Checks Recalc() in two ways: edit() compares all ten values after an edit, assignedFields()
// compares which fields were written and in what order. The last two tests cover RoundTo() and
// Num() on their own. Each test reads its rows from the _data slot of the same name, which Qt Test
// pairs with it by that suffix.
class TestLineCalc : public QObject {
    Q_OBJECT

private slots:
    // Each row gives all ten fields before and after, so a field that should have stayed as it was
    // is checked as strictly as one that should change.
    void edit_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("edit");   // the field and the value the operator put in
        QTest::addColumn<QString>("expect"); // every field after the recalculation

        // The unit prices stay and only the amounts move: JE = 4 x 10 = 40, ZHJE = 4 x 9 = 36, SHE
        // = 36 x 13 % = 4.68, JSHJ = 36 + 4.68 = 40.68.
        QTest::newRow("SL") << kLine << u"SL=4"_s
                            << u"SL=4 DJ=10 JE=40 ZK=0.9 ZHDJ=9 ZHJE=36 SHL=13 HSDJ=10.17 SHE=4.68 JSHJ=40.68"_s;
        QTest::newRow("DJ") << kLine << u"DJ=20"_s
                            << u"SL=3 DJ=20 JE=60 ZK=0.9 ZHDJ=18 ZHJE=54 SHL=13 HSDJ=20.34 SHE=7.02 JSHJ=61.02"_s;
        // DJ is solved backwards, 36 / 3 = 12, and then the chain runs forward with the unchanged
        // ZK: ZHDJ = 12 x 0.9 = 10.8.
        QTest::newRow("JE") << kLine << u"JE=36"_s
                            << u"SL=3 DJ=12 JE=36 ZK=0.9 ZHDJ=10.8 ZHJE=32.4 SHL=13 HSDJ=12.204 SHE=4.212 JSHJ=36.612"_s;
        QTest::newRow("ZK") << kLine << u"ZK=0.8"_s
                            << u"SL=3 DJ=10 JE=30 ZK=0.8 ZHDJ=8 ZHJE=24 SHL=13 HSDJ=9.04 SHE=3.12 JSHJ=27.12"_s;
        // ZK absorbs the edit, 7.5 / 10 = 0.75, while DJ and JE stay. ZHJE is then 30 x 0.75 =
        // 22.5.
        QTest::newRow("ZHDJ") << kLine << u"ZHDJ=7.5"_s
                              << u"SL=3 DJ=10 JE=30 ZK=0.75 ZHDJ=7.5 ZHJE=22.5 SHL=13 HSDJ=8.475 SHE=2.925 JSHJ=25.425"_s;
        QTest::newRow("ZHJE") << kLine << u"ZHJE=24"_s
                              << u"SL=3 DJ=10 JE=30 ZK=0.8 ZHDJ=8 ZHJE=24 SHL=13 HSDJ=9.04 SHE=3.12 JSHJ=27.12"_s;
        QTest::newRow("SHL") << kLine << u"SHL=17"_s
                             << u"SL=3 DJ=10 JE=30 ZK=0.9 ZHDJ=9 ZHJE=27 SHL=17 HSDJ=10.53 SHE=4.59 JSHJ=31.59"_s;
        // Taking the tax off gives ZHDJ = 11.3 / 1.13 = 10. ZK is kept, so DJ has to give way: 10
        // / 0.9 = 11.1111 at 4 decimals.
        QTest::newRow("HSDJ") << kLine << u"HSDJ=11.3"_s
                              << u"SL=3 DJ=11.1111 JE=33.3333 ZK=0.9 ZHDJ=10 ZHJE=30 SHL=13 HSDJ=11.3 SHE=3.9 JSHJ=33.9"_s;
        // The rate is solved from the amount, 2.7 / 27 = 10 %, and HSDJ follows as 9 x 1.1 = 9.9.
        QTest::newRow("SHE") << kLine << u"SHE=2.7"_s
                             << u"SL=3 DJ=10 JE=30 ZK=0.9 ZHDJ=9 ZHJE=27 SHL=10 HSDJ=9.9 SHE=2.7 JSHJ=29.7"_s;
        // Ends on the same line as the HSDJ row but gets there through the amounts: ZHJE = 33.9 /
        // 1.13 = 30, then ZHDJ = 30 / 3 = 10.
        QTest::newRow("JSHJ") << kLine << u"JSHJ=33.9"_s
                              << u"SL=3 DJ=11.1111 JE=33.3333 ZK=0.9 ZHDJ=10 ZHJE=30 SHL=13 HSDJ=11.3 SHE=3.9 JSHJ=33.9"_s;

        // Each result is rounded and read back: ZHJE comes from the rounded ZHDJ, not from JE.
        QTest::newRow("JE read back") << u"SL=3 DJ=- JE=- ZK=1 ZHDJ=- ZHJE=- SHL=13 HSDJ=- SHE=- JSHJ=-"_s << u"JE=10"_s
                                      << u"SL=3 DJ=3.3333 JE=10 ZK=1 ZHDJ=3.3333 ZHJE=9.9999 SHL=13 HSDJ=3.7666 SHE=1.3 JSHJ=11.2999"_s;
        // Half away from zero, on both sides.
        QTest::newRow("half away") << u"SL=- DJ=- JE=- ZK=1 ZHDJ=0 ZHJE=-0.0005 SHL=- HSDJ=- SHE=- JSHJ=-"_s << u"SHL=10"_s
                                   << u"SL=- DJ=- JE=- ZK=1 ZHDJ=0 ZHJE=-0.0005 SHL=10 HSDJ=0 SHE=-0.0001 JSHJ=-0.0006"_s;
        // The discount factor is held with 2 decimals, prices and amounts with 4: what is solved
        // for ZK is rounded to 2 decimals and the amounts follow from that rounded factor.
        const QString price3 = u"SL=100 DJ=3 JE=300 ZK=1 ZHDJ=3 ZHJE=300 SHL=0 HSDJ=3 SHE=0 JSHJ=300"_s;
        // 2 / 3 is held as 0.67, so ZHJE = 300 x 0.67 = 201 and not 100 x 2 = 200. The edited ZHDJ
        // stays 2 even though 3 x 0.67 is 2.01.
        QTest::newRow("ZHDJ, ZK to 2 decimals") << price3 << u"ZHDJ=2"_s
                                                << u"SL=100 DJ=3 JE=300 ZK=0.67 ZHDJ=2 ZHJE=201 SHL=0 HSDJ=2 SHE=0 JSHJ=201"_s;
        // The mirror case: ZHJE keeps the entered 200, while ZHDJ becomes 3 x 0.67 = 2.01.
        QTest::newRow("ZHJE, ZK to 2 decimals") << price3 << u"ZHJE=200"_s
                                                << u"SL=100 DJ=3 JE=300 ZK=0.67 ZHDJ=2.01 ZHJE=200 SHL=0 HSDJ=2.01 SHE=0 JSHJ=200"_s;
        // A discount edit takes the discounted amount from the amount, not from quantity times the
        // rounded discounted price (7 x 1 would give 7).
        QTest::newRow("ZK, amount from JE") << u"SL=7 DJ=1.1111 JE=7.7777 ZK=1 ZHDJ=1.1111 ZHJE=7.7777 SHL=13 HSDJ=1.2555 SHE=1.0111 JSHJ=8.7888"_s
                                            << u"ZK=0.9"_s
                                            << u"SL=7 DJ=1.1111 JE=7.7777 ZK=0.9 ZHDJ=1 ZHJE=6.9999 SHL=13 HSDJ=1.13 SHE=0.91 JSHJ=7.9099"_s;
        // Empty fields count as 0.
        QTest::newRow("DJ, no quantity") << u"SL=- DJ=- JE=- ZK=1 ZHDJ=- ZHJE=- SHL=13 HSDJ=- SHE=- JSHJ=-"_s << u"DJ=10"_s
                                         << u"SL=- DJ=10 JE=0 ZK=1 ZHDJ=10 ZHJE=0 SHL=13 HSDJ=11.3 SHE=0 JSHJ=0"_s;
        // Nothing is divided by SL in this direction, so a 0 gives real zeros in the amounts and
        // no empty fields.
        QTest::newRow("SL 0") << kLine << u"SL=0"_s
                              << u"SL=0 DJ=10 JE=0 ZK=0.9 ZHDJ=9 ZHJE=0 SHL=13 HSDJ=10.17 SHE=0 JSHJ=0"_s;

        // The guards the arithmetic defines.
        QTest::newRow("ZHDJ, DJ 0") << u"SL=3 DJ=0 JE=0 ZK=1 ZHDJ=0 ZHJE=0 SHL=13 HSDJ=0 SHE=0 JSHJ=0"_s << u"ZHDJ=5"_s
                                    << u"SL=3 DJ=0 JE=0 ZK=0 ZHDJ=5 ZHJE=0 SHL=13 HSDJ=5.65 SHE=0 JSHJ=0"_s;
        // An empty JE is not treated like a JE of 0: no quotient is formed, ZK is emptied, and
        // ZHDJ is then 10 times an empty ZK, which counts as 0. The row "ZHJE, JE 0" below expects
        // ZHDJ empty instead.
        QTest::newRow("ZHJE, JE empty") << u"SL=- DJ=10 JE=- ZK=1 ZHDJ=10 ZHJE=- SHL=13 HSDJ=11.3 SHE=- JSHJ=-"_s << u"ZHJE=24"_s
                                        << u"SL=- DJ=10 JE=- ZK=- ZHDJ=0 ZHJE=24 SHL=13 HSDJ=0 SHE=3.12 JSHJ=27.12"_s;
        // With ZHJE at 0 no rate can be solved, so SHL stays 13. The entered SHE stays 5, and JSHJ
        // is still expected to be 0.
        QTest::newRow("SHE, ZHJE 0") << u"SL=0 DJ=10 JE=0 ZK=1 ZHDJ=10 ZHJE=0 SHL=13 HSDJ=11.3 SHE=0 JSHJ=0"_s << u"SHE=5"_s
                                     << u"SL=0 DJ=10 JE=0 ZK=1 ZHDJ=10 ZHJE=0 SHL=13 HSDJ=11.3 SHE=5 JSHJ=0"_s;

        // A division by zero leaves the quotient and what follows from it empty; the rest still runs.
        QTest::newRow("JE, SL 0") << u"SL=0 DJ=10 JE=0 ZK=1 ZHDJ=10 ZHJE=0 SHL=13 HSDJ=11.3 SHE=0 JSHJ=0"_s << u"JE=50"_s
                                  << u"SL=0 DJ=- JE=50 ZK=1 ZHDJ=- ZHJE=- SHL=13 HSDJ=- SHE=- JSHJ=-"_s;
        // An empty divisor acts as 0, with the same outcome as the row above, and SL itself must
        // stay empty and not turn into 0.
        QTest::newRow("JE, SL empty") << u"SL=- DJ=10 JE=0 ZK=1 ZHDJ=10 ZHJE=0 SHL=13 HSDJ=11.3 SHE=0 JSHJ=0"_s << u"JE=50"_s
                                      << u"SL=- DJ=- JE=50 ZK=1 ZHDJ=- ZHJE=- SHL=13 HSDJ=- SHE=- JSHJ=-"_s;
        // 24 / 0 empties ZK, then ZHDJ and HSDJ. SHE and JSHJ depend only on ZHJE and SHL, so they
        // still come out: 24 x 13 % = 3.12.
        QTest::newRow("ZHJE, JE 0") << u"SL=0 DJ=10 JE=0 ZK=1 ZHDJ=10 ZHJE=0 SHL=13 HSDJ=11.3 SHE=0 JSHJ=0"_s << u"ZHJE=24"_s
                                    << u"SL=0 DJ=10 JE=0 ZK=- ZHDJ=- ZHJE=24 SHL=13 HSDJ=- SHE=3.12 JSHJ=27.12"_s;
        // The steps before the division by ZK succeed (ZHDJ = 10, ZHJE = 30). Only DJ and JE,
        // which need that division, end up empty.
        QTest::newRow("HSDJ, ZK 0") << u"SL=3 DJ=10 JE=30 ZK=0 ZHDJ=0 ZHJE=0 SHL=13 HSDJ=0 SHE=0 JSHJ=0"_s << u"HSDJ=11.3"_s
                                    << u"SL=3 DJ=- JE=- ZK=0 ZHDJ=10 ZHJE=30 SHL=13 HSDJ=11.3 SHE=3.9 JSHJ=33.9"_s;
        QTest::newRow("JSHJ, ZK 0") << u"SL=3 DJ=10 JE=30 ZK=0 ZHDJ=0 ZHJE=0 SHL=13 HSDJ=0 SHE=0 JSHJ=0"_s << u"JSHJ=33.9"_s
                                    << u"SL=3 DJ=- JE=- ZK=0 ZHDJ=10 ZHJE=30 SHL=13 HSDJ=11.3 SHE=3.9 JSHJ=33.9"_s;
        // JE survives because it comes from ZHJE / ZK = 30 / 1. The unit prices need a division by
        // SL and are left empty.
        QTest::newRow("JSHJ, SL 0") << u"SL=0 DJ=10 JE=0 ZK=1 ZHDJ=10 ZHJE=0 SHL=13 HSDJ=11.3 SHE=0 JSHJ=0"_s << u"JSHJ=33.9"_s
                                    << u"SL=0 DJ=- JE=30 ZK=1 ZHDJ=- ZHJE=30 SHL=13 HSDJ=- SHE=3.9 JSHJ=33.9"_s;
        // A rate of -100 makes the divisor 1 + SHL / 100 exactly 0, so already the first quotient
        // is empty and so is everything solved from it.
        QTest::newRow("HSDJ, tax -100") << u"SL=3 DJ=10 JE=30 ZK=1 ZHDJ=10 ZHJE=30 SHL=-100 HSDJ=0 SHE=-30 JSHJ=0"_s << u"HSDJ=5"_s
                                        << u"SL=3 DJ=- JE=- ZK=1 ZHDJ=- ZHJE=- SHL=-100 HSDJ=5 SHE=- JSHJ=-"_s;
    }
    // The edit is written into the line before Recalc() runs, because Recalc() is told only which
    // field changed and reads the new value from the line.
    void edit()
    {
        QFETCH(QString, start);
        QFETCH(QString, edit);
        QFETCH(QString, expect);
        LineValues line;
        apply(line, start);
        apply(line, edit);
        const LineField changed = *LineFieldByName(edit.section(u'=', 0, 0));
        const QList<LineField> assigned = LineCalc::Recalc(line, changed);
        // The entered value must never be overwritten by its own recalculation, even where
        // rounding makes the other fields disagree with it.
        QVERIFY(!assigned.contains(changed));

        LineValues want;
        apply(want, expect);
        // Both sides carry the field name, so a failing comparison shows which field differs.
        for (LineField f : AllLineFields())
            QCOMPARE(LineFieldName(f) + u'=' + show(line[f]), LineFieldName(f) + u'=' + show(want[f]));
    }

    // Each recalculation assigns exactly its own fields, in its own order.
    void assignedFields_data()
    {
        // The order matters because later steps read what earlier ones wrote: ZK comes first after
        // a ZHDJ edit, since ZHJE is taken from the rounded ZK.
        QTest::addColumn<QString>("changed");
        QTest::addColumn<QString>("assigned");
        QTest::newRow("SL") << u"SL"_s << u"JE ZHJE SHE JSHJ"_s;
        QTest::newRow("DJ") << u"DJ"_s << u"JE ZHDJ ZHJE HSDJ SHE JSHJ"_s;
        QTest::newRow("JE") << u"JE"_s << u"DJ ZHDJ ZHJE HSDJ SHE JSHJ"_s;
        QTest::newRow("ZK") << u"ZK"_s << u"ZHDJ ZHJE HSDJ SHE JSHJ"_s;
        QTest::newRow("ZHDJ") << u"ZHDJ"_s << u"ZK ZHJE HSDJ SHE JSHJ"_s;
        QTest::newRow("ZHJE") << u"ZHJE"_s << u"ZK ZHDJ HSDJ SHE JSHJ"_s;
        QTest::newRow("SHL") << u"SHL"_s << u"HSDJ SHE JSHJ"_s;
        // The fields after the discount come before DJ and JE here, because the calculation runs
        // from the taxed price back to the undiscounted one.
        QTest::newRow("HSDJ") << u"HSDJ"_s << u"ZHDJ ZHJE DJ JE SHE JSHJ"_s;
        QTest::newRow("SHE") << u"SHE"_s << u"SHL HSDJ JSHJ"_s;
        QTest::newRow("JSHJ") << u"JSHJ"_s << u"ZHJE JE ZHDJ DJ HSDJ SHE"_s;
    }
    // No edit is applied, so the golden line is recalculated to the values it already holds. The
    // returned list must therefore name every field that was assigned, not just those whose value
    // changed.
    void assignedFields()
    {
        QFETCH(QString, changed);
        QFETCH(QString, assigned);
        LineValues line;
        apply(line, kLine);
        QStringList got;
        for (LineField f : LineCalc::Recalc(line, *LineFieldByName(changed)))
            got << LineFieldName(f);
        QCOMPARE(got.join(u' '), assigned);
    }

    // Rounding to the stored decimals: halves up (also those binary noise puts just below), and
    // large values left as they are, up to the largest a column holds.
    void rounding_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<double>("rounded");
        // The double nearest to 2.675 lies slightly below it, so rounding its exact binary value
        // would give 2.67.
        QTest::newRow("a half noise puts below") << 2.675 << 2 << 2.68;
        QTest::newRow("a negative half") << -2.675 << 2 << -2.68;
        QTest::newRow("four decimals") << 1.00005 << 4 << 1.0001;
        QTest::newRow("below a half") << 1.00004 << 4 << 1.0;
        QTest::newRow("a hundred million and a half") << 123456789.00005 << 4 << 123456789.0001;
        // Scaled by 10^4 this is 1e18, past 2^53, where doubles no longer represent every whole
        // number.
        QTest::newRow("ten to the fourteen") << 1e14 << 4 << 1e14;
        // Scaled by 10^4 this is about 1e19, more than a signed 64-bit integer can hold.
        QTest::newRow("the largest a column holds") << 999999999999999.0 << 4 << 999999999999999.0;
        QTest::newRow("the largest negative") << -999999999999999.0 << 4 << -999999999999999.0;
    }
    void rounding()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(double, rounded);
        // QCOMPARE on doubles tolerates a relative difference of about one part in 10^12, so noise
        // in the last bits does not fail a row.
        QCOMPARE(RoundTo(value, decimals), rounded);
    }

    // A stored number read off a row, whichever kind the driver gave it as; empty, unreadable and
    // not finite read as 0.
    void numbers_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<double>("number");
        // The value lies outside the 32-bit range, so reading it through an int would change it.
        QTest::newRow("a whole number") << QVariant(qint64(-12345678901)) << -12345678901.0;
        QTest::newRow("an int") << QVariant(7) << 7.0;
        QTest::newRow("a double") << QVariant(2.675) << 2.675;
        QTest::newRow("an unsigned whole number") << QVariant(quint64(42)) << 42.0;
        QTest::newRow("text") << QVariant(u"12.75"_s) << 12.75;
        QTest::newRow("text that is no number") << QVariant(u"abc"_s) << 0.0;
        // A null QVariant that still has a type is a different case from the invalid QVariant() in
        // the row "no value". Both must read as 0.
        QTest::newRow("a null double") << QVariant(QMetaType(QMetaType::Double)) << 0.0;
        QTest::newRow("a null whole number") << QVariant(QMetaType(QMetaType::LongLong)) << 0.0;
        QTest::newRow("NULL as SQLite gives it") << QVariant(QMetaType(QMetaType::QString)) << 0.0;
        QTest::newRow("no value") << QVariant() << 0.0;
        // A NaN let through would spread into every sum it enters and compare unequal even to
        // itself.
        QTest::newRow("not a number") << QVariant(std::nan("")) << 0.0;
        QTest::newRow("infinite") << QVariant(-HUGE_VAL) << 0.0;
    }
    void numbers()
    {
        QFETCH(QVariant, value);
        QFETCH(double, number);
        QCOMPARE(Num(value), number);
    }
};

// The generated main creates a QCoreApplication and needs no display. The .moc include has to
// follow because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestLineCalc)
#include "tst_linecalc.moc"
