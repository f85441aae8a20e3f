#include "core/books/DocNumbers.h"

#include "core/db/Database.h"
#include "core/db/DocKinds.h"
#include "core/db/MessageHook.h"
#include "core/db/NumbersTrip.h"
#include "core/db/Sql.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace kalmor {

namespace {

// Field and table names are our own constants; anything else is a programming error.
bool knownColumn(const QString &field, const QString &table)
{
    return table == "DJ"_L1 && (field == "DJBH"_L1 || field == "ZDBH"_L1);
}

// Whether any row already carries the link key or the shown number.
int numberTaken(const QString &field, const QString &value)
{
    bool ok = false;
    // Document numbers live on headers (the numbered categories), where the unique indexes are.
    QVariant v = SqlScalar(u"SELECT COUNT(*) FROM DJ WHERE %1=? AND %2"_s.arg(field, NumberedHeadersSql(u"DJLB"_s)), {value}, &ok);
    if (!ok)
        return -1;
    if (v.toLongLong() > 0)
        return 1;
    if (field == "ZDBH"_L1) {
        // Lines left behind under a key would be adopted by the new document.
        v = SqlScalar(u"SELECT COUNT(*) FROM DJL WHERE ZDBH=?"_s, {value}, &ok);
        if (!ok)
            return -1;
        return v.toLongLong() > 0 ? 1 : 0;
    }
    return 0;
}

// Whether the link key (on a header, or on lines left behind under it) and the shown number are
// taken: numberTaken for both fields at once.
const QString kBothTaken = u"SELECT CASE WHEN EXISTS (SELECT 1 FROM DJ WHERE ZDBH=? AND %1) "
                           "OR EXISTS (SELECT 1 FROM DJL WHERE ZDBH=?) THEN 1 ELSE 0 END, "
                           "CASE WHEN EXISTS (SELECT 1 FROM DJ WHERE DJBH=? AND %1) THEN 1 ELSE 0 END"_s.arg(
                               NumberedHeadersSql(u"DJLB"_s));

// Draws numbers until one is free; a handful of rounds is plenty since each draw follows the
// highest stored number.
bool renew(QString &number, const QString &field, const QString &prefix, const QDate &day, bool *changed,
           bool *exhausted)
{
    *changed = false;
    for (int round = 0; round < 20; ++round) {
        const int taken = number.isEmpty() ? 1 : numberTaken(field, number);
        if (taken < 0)
            return false;
        if (taken == 0)
            return true;
        QString next = CreateOrderNum(field, "DJ"_L1, "DJRQ"_L1, prefix, day);
        if (next.isEmpty())
            return false;
        if (next == number) {
            // Taken by a row the numbering does not see (lines left under the key): step past it.
            next = OffsetDocNumber(number, 1);
            if (next == number)
                return false;
        }
        if (!next.startsWith(prefix + u'_' + day.toString(u"yyyyMMdd"_s))) {
            // Past serial 9999 the count runs into the next day's numbers: refuse instead.
            *exhausted = true;
            return false;
        }
        number = next;
        *changed = true;
    }
    return false;
}

// The counter's next serial of both fields, in one statement, as a day goes on: one past the
// counter, or the shown serial when that is higher. Workstations stepping (or starting) the same
// day's counter at once take its two rows in one order, DJBH before ZDBH, or they could each hold
// one and wait for the other: the rows are locked in that order before they are changed.
const QString kCounterStep = u"WITH K AS (SELECT ZD FROM BHJS WHERE QZ=? AND ZD IN ('DJBH','ZDBH') ORDER BY ZD FOR UPDATE) "
                             "UPDATE BHJS SET XH=GREATEST(BHJS.XH+1, CASE BHJS.ZD WHEN 'ZDBH' THEN CAST(? AS INTEGER) "
                             "ELSE CAST(? AS INTEGER) END) FROM K WHERE BHJS.QZ=? AND BHJS.ZD=K.ZD RETURNING BHJS.ZD, BHJS.XH"_s;

// The same where the day's counter starts, or after a number was found taken (the rows in the
// same order, DJBH first): the highest stored number counts too, so that rows numbered without the counter (by an older version of the
// program) are passed. The highest is the first the header index meets walking down from the top
// of the day's range (not a MAX, which reads the whole day); a typed number whose serial is not
// four digits is passed over.
QString counterStartSql()
{
    const QString highest = u"1 + COALESCE((SELECT CAST(SUBSTR(%1,12,4) AS INTEGER) FROM DJ WHERE %1>=? AND %1<=? "
                            "AND SUBSTR(%1,1,11)=? AND LENGTH(%1)=15 AND SUBSTR(%1,12,4) ~ '^[0-9]{4}$' "
                            "AND %2 ORDER BY %1 DESC LIMIT 1), 0)"_s;
    return u"INSERT INTO BHJS (ZD,QZ,XH) VALUES ('DJBH', ?, GREATEST(?, %1)), ('ZDBH', ?, GREATEST(?, %2)) "
           "ON CONFLICT (ZD,QZ) DO UPDATE SET XH=GREATEST(BHJS.XH+1, excluded.XH) RETURNING ZD, XH"_s
        .arg(highest.arg(u"DJBH"_s, NumberedHeadersSql(u"DJLB"_s)), highest.arg(u"ZDBH"_s, NumberedHeadersSql(u"DJLB"_s)));
}

// Runs a counter statement on the numbering connection; the serials it handed out (0: none).
// False after the failure's message.
bool runCounter(const QString &sql, const Params &params, int &serialZ, int &serialD)
{
    serialZ = serialD = 0;
    QSqlQuery *q = NumbersQuery(sql);
    if (!q) {
        ShowCoreMessage(u"ExecSQL出错"_s + sql);
        return false;
    }
    for (qsizetype i = 0; i < params.size(); ++i)
        q->bindValue(int(i), params.at(i));
    const bool ran = !InjectedFailure(sql) && q->exec();
    while (ran && q->next())
        (q->value(0).toString() == "ZDBH"_L1 ? serialZ : serialD) = q->value(1).toInt();
    const QSqlError error = ran ? QSqlError() : q->lastError();
    q->finish();
    if (!ran) {
        qWarning().noquote() << "numbering:" << error.text();
        // A clash with another workstation runs the action again, as any clash does.
        ReportFailedStatement(error, u"ExecSQL出错"_s + sql);
    }
    return ran;
}

// prefix + "_" + eight digits + four digits: the stem (first 11 characters) and the serial.
bool splitNumber(const QString &number, const QString &prefix, QString *stem, int *serial)
{
    static const QRegularExpression re(u"^[A-Z]{2}_\\d{8}\\d{4}$"_s);
    if (number.size() != 15 || !number.startsWith(prefix + u'_') || !re.match(number).hasMatch())
        return false;
    *stem = number.left(11);
    *serial = number.right(4).toInt();
    return true;
}

}  // namespace

// What a new document asks of the day's counter: its stem (the day of the number its window
// showed, else the day's), the serials shown under that stem, and whether a number of another
// form was typed (it stands while it is free, as any shown number did).
struct CounterAsk {
    QString stem;
    int shownZ = 0, shownD = 0;
    bool typedZ = false, typedD = false;

    CounterAsk(const DocHeader &h, const QDate &day, bool keepTyped)
    {
        const QString prefix = DocPrefix(h.DJLB);
        stem = prefix + u'_' + day.toString(u"yyyyMMdd"_s);
        QString shown;
        int serial = 0;
        typedZ = keepTyped && !h.ZDBH.isEmpty() && !splitNumber(h.ZDBH, prefix, &shown, &serial);
        typedD = keepTyped && !h.DJBH.isEmpty() && !splitNumber(h.DJBH, prefix, &shown, &serial);
        if (splitNumber(h.DJBH, prefix, &shown, &serial))
            stem = shown;
        shownD = splitNumber(h.DJBH, prefix, &shown, &serial) && shown == stem ? serial : 0;
        shownZ = splitNumber(h.ZDBH, prefix, &shown, &serial) && shown == stem ? serial : 0;
    }
    Params stepParams() const { return {stem, shownZ, shownD, stem}; }
    bool operator==(const CounterAsk &o) const
    {
        return stem == o.stem && shownZ == o.shownZ && shownD == o.shownD && typedZ == o.typedZ && typedD == o.typedD;
    }
};

NumbersAhead::NumbersAhead(const Document &doc, const QDate &day)
{
    if (doc.header.ID != 0 || CurrentEngine() != Engine::Postgres || DocPrefix(doc.header.DJLB).size() != 2)
        return;
    auto ask = std::make_unique<CounterAsk>(doc.header, day, true);
    if (ask->typedZ && ask->typedD)
        return;
    auto trip = std::make_unique<NumbersTrip>();
    if (!trip->send(kCounterStep, ask->stepParams()))
        return;
    m_ask = std::move(ask);
    m_trip = std::move(trip);
}

NumbersAhead::~NumbersAhead() { giveBack(); }

bool NumbersAhead::answers(const CounterAsk &ask) const { return m_trip && *m_ask == ask; }

// The serials a counter step's answer gives (0 for a row it did not step); false when the step
// failed (*error) or was never sent.
static bool answeredSerials(std::unique_ptr<NumbersTrip> trip, int &serialZ, int &serialD, QSqlError *error)
{
    serialZ = serialD = 0;
    QList<QVariantList> rows;
    if (!trip || !trip->take(rows, error))
        return false;
    for (const QVariantList &r : std::as_const(rows))
        (r.value(0).toString() == "ZDBH"_L1 ? serialZ : serialD) = r.value(1).toInt();
    return true;
}

bool NumbersAhead::take(int &serialZ, int &serialD)
{
    QSqlError error;
    if (answeredSerials(std::move(m_trip), serialZ, serialD, &error))
        return true;
    qWarning().noquote() << "numbering:" << error.text();
    ReportFailedStatement(error, u"ExecSQL出错"_s + kCounterStep);
    return false;
}

void NumbersAhead::giveBack()
{
    int serialZ = 0, serialD = 0;
    QSqlError error;
    if (!answeredSerials(std::move(m_trip), serialZ, serialD, &error) || (serialZ <= 0 && serialD <= 0))
        return;
    // The day's rows locked in the order every step takes them; each goes back only while it still
    // stands at the serial drawn here (no other workstation drew after it). A failure leaves a gap.
    static const QString giveBackSql =
        u"WITH K AS (SELECT ZD FROM BHJS WHERE QZ=? AND ZD IN ('DJBH','ZDBH') ORDER BY ZD FOR UPDATE) "
        "UPDATE BHJS SET XH=BHJS.XH-1 FROM K WHERE BHJS.QZ=? AND BHJS.ZD=K.ZD "
        "AND BHJS.XH=CASE BHJS.ZD WHEN 'ZDBH' THEN CAST(? AS INTEGER) ELSE CAST(? AS INTEGER) END"_s;
    QSqlQuery *q = NumbersQuery(giveBackSql);
    if (!q)
        return;
    const Params values{m_ask->stem, m_ask->stem, serialZ, serialD};
    for (qsizetype i = 0; i < values.size(); ++i)
        q->bindValue(int(i), values.at(i));
    if (!q->exec())
        qWarning().noquote() << "numbering: not given back:" << q->lastError().text();
    q->finish();
}

namespace {

bool drawFromCounter(Document &doc, QStringList *notices, const QDate &day, bool *exhausted, bool keepTyped,
                     NumbersAhead *ahead)
{
    DocHeader &h = doc.header;
    const CounterAsk ask(h, day, keepTyped);
    const bool typedZ = ask.typedZ, typedD = ask.typedD;
    if (typedZ && typedD)
        return true;
    const QString &stem = ask.stem;
    const int shownZ = ask.shownZ, shownD = ask.shownD;
    int serialZ = 0, serialD = 0;
    if (keepTyped && ahead && ahead->answers(ask)) {
        if (!ahead->take(serialZ, serialD))
            return false;
    } else {
        if (ahead)
            ahead->giveBack();  // asked for other numbers than these
        if (keepTyped && !runCounter(kCounterStep, ask.stepParams(), serialZ, serialD))
            return false;
    }
    if (serialZ <= 0 || serialD <= 0) {
        const Params lookup{stem + u"0000"_s, stem + u"9999"_s, stem};
        if (!runCounter(counterStartSql(), Params{stem, shownD} + lookup + Params{stem, shownZ} + lookup, serialZ, serialD))
            return false;
        if (serialZ <= 0 || serialD <= 0) {
            ShowCoreMessage(NumberingFailedMessage());
            return false;
        }
    }
    if ((!typedZ && serialZ > 9999) || (!typedD && serialD > 9999)) {
        *exhausted = true;
        return false;
    }
    const auto number = [&stem](int serial) { return stem + u"%1"_s.arg(serial, 4, 10, QLatin1Char('0')); };
    if (!typedZ) {
        h.ZDBH = number(serialZ);
        for (DocLine &l : doc.lines)
            l.ZDBH = h.ZDBH;
    }
    const QString oldNumber = h.DJBH;
    if (!typedD)
        h.DJBH = number(serialD);
    if (notices && !oldNumber.isEmpty() && oldNumber != h.DJBH)
        *notices << RenumberedNotice(oldNumber, h.DJBH);
    return true;
}

}  // namespace

QString CreateOrderNum(const QString &field, const QString &table, const QString &dateField,
                       const QString &prefix, const QDate &day)
{
    Q_UNUSED(dateField);
    Q_ASSERT(knownColumn(field, table));
    if (!knownColumn(field, table))
        return QString();
    const QString stem = prefix + u'_' + day.toString(u"yyyyMMdd"_s);
    const QString first = stem + "0001"_L1;
    if (stem.size() != 11)
        return first;
    // The range lets the (header) index on the column answer, walking down from the top of the
    // day: a MAX with these conditions reads every number of the day on both engines, which a busy
    // day makes slow for every window opened. The exact stem and length keep out anything that only
    // sorts between the bounds.
    bool ok = false;
    const QVariant top = SqlScalar(u"SELECT %1 FROM %2 WHERE %1>=? AND %1<=? AND SUBSTR(%1,1,11)=? AND LENGTH(%1)=15 "
                                     "AND %3 ORDER BY %1 DESC LIMIT 1"_s
                                       .arg(field, table, NumberedHeadersSql(u"DJLB"_s)),
                                   {stem + "0000"_L1, stem + "9999"_L1, stem}, &ok);
    if (!ok)
        return QString();
    if (top.isNull())
        return first;
    bool numeric = false;
    const qint64 serial = top.toString().right(12).toLongLong(&numeric);
    if (!numeric)
        return first;
    return prefix + u'_' + QString::number(serial + 1);
}

QString OffsetDocNumber(const QString &number, int k)
{
    bool numeric = false;
    const qint64 serial = number.right(12).toLongLong(&numeric);
    if (k == 0 || !numeric || number.size() != 15)
        return number;
    return number.left(3) + QString::number(serial + k);
}

QString NewGUIDString()
{
    // Upper case made here: its text is ASCII, which QString::toUpper would look up character by
    // character in the Unicode tables, for every line of every document saved.
    QByteArray text = QUuid::createUuid().toByteArray(QUuid::WithBraces);
    for (char &c : text)
        if (c >= 'a' && c <= 'f')
            c = char(c - 'a' + 'A');
    return QString::fromLatin1(text);
}

QString RenumberedNotice(const QString &oldNumber, const QString &newNumber)
{
    return u"已存在单据编号"_s + oldNumber + u",系统已为你重新生成单据编号："_s + newNumber;
}

QString NumbersExhaustedMessage()
{
    return u"今天该类单据的编号已用完（每类单据每天最多9999张），不能保存。"_s;
}

QString NumberingFailedMessage() { return u"不能为单据生成新的编号，单据没有保存，请稍后再试。"_s; }

bool DrawDocNumbers(Document &doc, QStringList *notices, const QDate &day, bool *exhausted, bool keepTyped,
                    NumbersAhead *ahead)
{
    bool used = false;
    if (!exhausted)
        exhausted = &used;
    *exhausted = false;
    if (doc.header.ID != 0)
        return true;  // a stored document keeps its numbers
    if (CurrentEngine() != Engine::Postgres || DocPrefix(doc.header.DJLB).size() != 2)
        return EnsureUniqueDocNumbers(doc, notices, day, exhausted);
    return drawFromCounter(doc, notices, day, exhausted, keepTyped, ahead);
}

bool EnsureUniqueDocNumbers(Document &doc, QStringList *notices, const QDate &day, bool *exhausted)
{
    bool used = false;
    if (!exhausted)
        exhausted = &used;
    *exhausted = false;
    DocHeader &h = doc.header;
    if (h.ID != 0)
        return true;  // a stored document keeps its numbers
    if (!h.ZDBH.isEmpty() && !h.DJBH.isEmpty()) {
        // Both numbers free, as they nearly always are: one statement says so.
        bool ok = false;
        const QSqlRecord taken = SqlRecord(kBothTaken, {h.ZDBH, h.ZDBH, h.DJBH}, &ok);
        if (!ok)
            return false;
        if (taken.value(0).toInt() == 0 && taken.value(1).toInt() == 0)
            return true;
    }
    const QString prefix = DocPrefix(h.DJLB);
    bool changed = false;
    if (!renew(h.ZDBH, "ZDBH"_L1, prefix, day, &changed, exhausted))
        return false;
    if (changed) {
        for (DocLine &l : doc.lines)
            l.ZDBH = h.ZDBH;
    }
    const QString oldNumber = h.DJBH;
    if (!renew(h.DJBH, "DJBH"_L1, prefix, day, &changed, exhausted))
        return false;
    if (changed && notices && !oldNumber.isEmpty())
        *notices << RenumberedNotice(oldNumber, h.DJBH);
    return true;
}

}  // namespace kalmor
