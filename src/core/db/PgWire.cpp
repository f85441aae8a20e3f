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

// The value's text appended to `out`; false for a kind of value Qt's driver would send some
// other way. Numbers are written as the shortest text that reads back as the same value.
bool appendParam(const QVariant &v, std::string &out)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short: appendNumber(out, v.toLongLong()); return true;
    case QMetaType::Double: {
        const double d = v.toDouble();
        if (!std::isfinite(d))
            return false;
        appendNumber(out, d);
        return true;
    }
    case QMetaType::Bool: out += v.toBool() ? "true" : "false"; return true;
    case QMetaType::QString: {
        const QByteArray utf8 = v.toString().toUtf8();
        out.append(utf8.constData(), size_t(utf8.size()));
        return true;
    }
    case QMetaType::QDateTime: {
        // As Qt's driver writes a moment: the instant in UTC, sent as a TIMESTAMP WITH TIME ZONE
        // (the statement is prepared so, MomentParams), which the server turns into the session's
        // time where a TIMESTAMP is wanted.
        const QString text = QLocale::c().toString(v.toDateTime().toUTC(), u"yyyy-MM-ddThh:mm:ss.zzz") + u'Z';
        out += text.toStdString();
        return true;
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
        return true;
    }
    default: return false;
    }
}

}  // namespace

QList<int> MomentParams(const QList<QVariant> &params)
{
    QList<int> at;
    for (qsizetype i = 0; i < params.size(); ++i)
        if (params.at(i).typeId() == QMetaType::QDateTime)
            at << int(i);
    return at;
}

bool ParamTexts::set(const QList<QVariant> &params)
{
    m_text.clear();
    m_values.assign(size_t(params.size()), nullptr);
    // Where each value starts: the buffer may move while it grows, so the pointers come last.
    std::vector<size_t> at(size_t(params.size()), std::string::npos);
    for (qsizetype i = 0; i < params.size(); ++i) {
        const QVariant &v = params.at(i);
        if (BindsAsNull(v))
            continue;
        at[size_t(i)] = m_text.size();
        if (!appendParam(v, m_text))
            return false;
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
