#include "core/db/PgWire.h"

#include <QLocale>

#include "core/db/Sql.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>

#include <charconv>
#include <cstdio>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace kalmor::pgwire {

PgKind pgKind(Oid type)
{
    switch (type) {
    case Int2Oid:
    case Int4Oid:
    case Int8Oid: return PgKind::Integer;
    case Float4Oid:
    case Float8Oid:
    case NumericOid: return PgKind::Real;
    case TextOid:
    case NameOid:
    case UnknownOid:
    case VoidOid:
    case BpcharOid:
    case VarcharOid: return PgKind::Text;
    case BoolOid: return PgKind::Bool;
    case DateOid: return PgKind::Date;
    default: return PgKind::Unsupported;
    }
}

QByteArray numberedPlaceholders(const QString &sql)
{
    QString out;
    out.reserve(sql.size() + 16);
    QChar quote;
    int n = 0;
    for (const QChar ch : sql) {
        if (!quote.isNull()) {
            if (ch == quote)
                quote = QChar();
            out += ch;
        } else if (ch == u'?') {
            out += u'$' + QString::number(++n);
        } else {
            if (ch == u'\'' || ch == u'"' || ch == u'`')
                quote = ch;
            out += ch;
        }
    }
    return out.toUtf8();
}

namespace {

template <typename T>
void appendNumber(std::string &out, T value)
{
    char buf[32];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, size_t(end - buf));
}

// The shortest text of a value held at four decimals or fewer, as every amount, quantity and
// price the program writes is: the text std::to_chars gives, from the value's whole count of
// ten-thousandths instead of its general search (which was most of the time spent turning a
// document's values into texts). False for any other value, and for one whose shortest text has
// an exponent: to_chars writes those.
bool appendFourDecimals(std::string &out, double d)
{
    // Below a billion a double is finer than a millionth, so the count's decimal text is the
    // one text of at most four decimals that reads back as the value: the shortest one.
    if (!(std::fabs(d) < 1e9) || d == 0)
        return false;
    const double count = std::nearbyint(d * 10000.0);
    if (count / 10000.0 != d)
        return false;
    qint64 n = qint64(count);
    const bool negative = n < 0;
    if (negative)
        n = -n;
    // Digits of the count, last first, the trailing zeros of its fraction dropped.
    char digits[24];
    int len = 0, point = 4;
    while (point > 0 && n % 10 == 0)
        n /= 10, --point;
    for (qint64 m = n; m > 0; m /= 10)
        digits[len++] = char('0' + m % 10);
    // The significant digits, and the text with an exponent they would make: to_chars takes
    // that one when it is shorter.
    int significant = len, zeros = 0;
    while (zeros < len && digits[zeros] == '0')
        ++zeros;
    significant -= zeros;
    const int whole = std::max(len - point, 1);
    const int fixedLength = whole + (point > 0 ? 1 + point : 0);
    const int exponentLength = significant + (significant > 1 ? 1 : 0) + 4;
    if (exponentLength < fixedLength)
        return false;
    char text[32];
    int at = 0;
    if (negative)
        text[at++] = '-';
    if (len <= point) {
        text[at++] = '0';
    } else {
        for (int i = len - 1; i >= point; --i)
            text[at++] = digits[i];
    }
    if (point > 0) {
        text[at++] = '.';
        for (int i = point - 1; i >= 0; --i)
            text[at++] = i < len ? digits[i] : '0';
    }
    out.append(text, size_t(at));
    return true;
}

enum class Written { Text, Null, Refused };

// The value's text appended to `out`, or Null when it binds as NULL (BindsAsNull); Refused for a
// kind of value Qt's driver would send some other way. Numbers are written as the shortest text
// that reads back as the same value.
Written appendParam(const QVariant &v, std::string &out)
{
    // Each value read off its own storage as the kind it holds: QVariant's accessors and
    // conversions are calls each, which for a document's hundreds of values cost more than
    // writing their texts. A variant made of a kind alone, without a value, is null.
    const QVariant::Private &held = v.data_ptr();
    if (held.is_null || !held.typeInterface())
        return Written::Null;
    const void *data = held.storage();
    switch (held.typeId()) {
    case QMetaType::Int: appendNumber(out, *static_cast<const int *>(data)); return Written::Text;
    case QMetaType::UInt: appendNumber(out, *static_cast<const uint *>(data)); return Written::Text;
    case QMetaType::LongLong: appendNumber(out, *static_cast<const qlonglong *>(data)); return Written::Text;
    case QMetaType::Short: appendNumber(out, *static_cast<const short *>(data)); return Written::Text;
    case QMetaType::Double: {
        const double d = *static_cast<const double *>(data);
        if (!std::isfinite(d))
            return Written::Refused;
        if (!appendFourDecimals(out, d))
            appendNumber(out, d);
        return Written::Text;
    }
    case QMetaType::Bool: out += *static_cast<const bool *>(data) ? "true" : "false"; return Written::Text;
    case QMetaType::QString: {
        const QString &text = *static_cast<const QString *>(data);
        if (text.isNull())
            return Written::Null;
        const QByteArray utf8 = text.toUtf8();
        out.append(utf8.constData(), size_t(utf8.size()));
        return Written::Text;
    }
    default: break;
    }
    if (BindsAsNull(v))
        return Written::Null;
    switch (v.typeId()) {
    case QMetaType::QDateTime: {
        // As Qt's driver writes a moment: the instant in UTC, sent as a TIMESTAMP WITH TIME ZONE
        // (the statement is prepared so, MomentParams), which the server turns into the session's
        // time where a TIMESTAMP is wanted.
        const QString text = QLocale::c().toString(v.toDateTime().toUTC(), u"yyyy-MM-ddThh:mm:ss.zzz") + u'Z';
        out += text.toStdString();
        return Written::Text;
    }
    case QMetaType::QDate: {
        const QDate d = v.toDate();
        if (d.isValid() && d.year() >= 1 && d.year() <= 9999) {
            char buf[11];
            std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year(), d.month(), d.day());
            out.append(buf, 10);
        } else {
            out += d.toString(Qt::ISODate).toStdString();
        }
        return Written::Text;
    }
    default: return Written::Refused;
    }
}

}  // namespace

QList<int> MomentParams(const QList<QVariant> &params)
{
    QList<int> at;
    for (qsizetype i = 0; i < params.size(); ++i)
        if (params.at(i).data_ptr().typeId() == QMetaType::QDateTime)
            at << int(i);
    return at;
}

bool ParamTexts::set(const QList<QVariant> &params)
{
    m_text.clear();
    // Most values are a few characters: the buffer seldom grows while it is filled.
    m_text.reserve(size_t(params.size()) * 12);
    m_values.assign(size_t(params.size()), nullptr);
    // Where each value starts: the buffer may move while it grows, so the pointers come last.
    std::vector<size_t> at(size_t(params.size()), std::string::npos);
    for (qsizetype i = 0; i < params.size(); ++i) {
        const size_t start = m_text.size();
        switch (appendParam(params.at(i), m_text)) {
        case Written::Text: break;
        case Written::Null: continue;
        case Written::Refused: return false;
        }
        at[size_t(i)] = start;
        m_text += '\0';
    }
    for (size_t i = 0; i < at.size(); ++i)
        if (at[i] != std::string::npos)
            m_values[i] = m_text.data() + at[i];
    return true;
}

double pgReal(const char *s, int len, bool *ok)
{
    double d = 0;
    const auto [end, ec] = std::from_chars(s, s + len, d);
    *ok = ec == std::errc() && end == s + len;
    if (*ok)
        return d;
    *ok = true;
    if (qstricmp(s, "NaN") == 0)
        return std::numeric_limits<double>::quiet_NaN();
    if (qstricmp(s, "Infinity") == 0)
        return std::numeric_limits<double>::infinity();
    if (qstricmp(s, "-Infinity") == 0)
        return -std::numeric_limits<double>::infinity();
    *ok = false;
    return 0;
}

bool pgDay(const char *s, int len, qint64 *jd)
{
    if (len != 10 || s[4] != '-' || s[7] != '-')
        return false;
    int y = 0, m = 0, d = 0;
    if (std::from_chars(s, s + 4, y).ptr != s + 4 || std::from_chars(s + 5, s + 7, m).ptr != s + 7
        || std::from_chars(s + 8, s + 10, d).ptr != s + 10)
        return false;
    const QDate date(y, m, d);
    if (!date.isValid())
        return false;
    *jd = date.toJulianDay();
    return true;
}

QMetaType qtType(Oid type)
{
    switch (type) {
    case Int2Oid:
    case Int4Oid: return QMetaType::fromType<int>();
    case Int8Oid: return QMetaType::fromType<qlonglong>();
    case Float4Oid:
    case Float8Oid:
    case NumericOid: return QMetaType::fromType<double>();
    case TextOid:
    case NameOid:
    case UnknownOid:
    case VoidOid:
    case BpcharOid:
    case VarcharOid: return QMetaType::fromType<QString>();
    case BoolOid: return QMetaType::fromType<bool>();
    case DateOid: return QMetaType::fromType<QDate>();
    case TimestampOid: return QMetaType::fromType<QDateTime>();
    default: return QMetaType();
    }
}

QVariant qtValue(Oid type, const char *s, int len)
{
    if (type == TimestampOid) {
        // As Qt's driver reads a TIMESTAMP: ISO text, an offset given as hours made whole, in the
        // machine's time.
        QString text = QString::fromLatin1(s, len);
        if (text.size() < 10)
            return QDateTime();
        const QChar sign = text.at(text.size() - 3);
        if (sign == u'-' || sign == u'+')
            text += QStringLiteral(":00");
        return QDateTime::fromString(text, Qt::ISODate).toLocalTime();
    }
    bool ok = true;
    switch (pgKind(type)) {
    case PgKind::Integer: {
        qint64 v = 0;
        const auto [end, ec] = std::from_chars(s, s + len, v);
        if (ec != std::errc() || end != s + len)
            break;
        if (type != Int8Oid)
            return QVariant(int(v));
        // Qt's driver gives a BIGINT that is not negative as an unsigned number.
        return v < 0 ? QVariant(qlonglong(v)) : QVariant(qulonglong(v));
    }
    case PgKind::Real: {
        const double d = pgReal(s, len, &ok);
        if (ok)
            return d;
        break;
    }
    case PgKind::Text: return QString::fromUtf8(s, len);
    case PgKind::Bool: return len > 0 && s[0] == 't';
    case PgKind::Date: {
        qint64 jd = 0;
        if (pgDay(s, len, &jd))
            return QDate::fromJulianDay(jd);
        return QDate::fromString(QString::fromLatin1(s, len), Qt::ISODate);
    }
    case PgKind::Unsupported: break;
    }
    return QVariant(qtType(type));
}

QSqlError ServerError(PGconn *conn, const PGresult *res)
{
    const char *code = res ? PQresultErrorField(res, PG_DIAG_SQLSTATE) : nullptr;
    const QString text = QString::fromUtf8(res ? PQresultErrorMessage(res) : PQerrorMessage(conn)).trimmed();
    return QSqlError(QStringLiteral("Unable to create query"), text, QSqlError::StatementError,
                     code ? QString::fromLatin1(code) : QString());
}

}  // namespace kalmor::pgwire
