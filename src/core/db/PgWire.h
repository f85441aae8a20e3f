#pragma once
// Values as they travel to and from PostgreSQL over libpq in text form, for the places that talk
// to the server on the connection's own handle (EngineRows: large results; PgKept: the kept
// statements). Each conversion gives what Qt's PostgreSQL driver gives for the same value, so a
// statement reads the same whichever way it ran.
#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QSqlError>
#include <QString>
#include <QVariant>

#include <string>
#include <vector>

#include <libpq-fe.h>

namespace kalmor::pgwire {

// Type OIDs of the columns read here.
enum PgType : Oid {
    BoolOid = 16, Int8Oid = 20, Int2Oid = 21, Int4Oid = 23, TextOid = 25, NameOid = 19, UnknownOid = 705,
    Float4Oid = 700, Float8Oid = 701, BpcharOid = 1042, VarcharOid = 1043, DateOid = 1082, TimestampOid = 1114, NumericOid = 1700,
    VoidOid = 2278,  // what a function called for its effect returns (pg_advisory_xact_lock): empty text
};

enum class PgKind { Integer, Real, Text, Bool, Date, Unsupported };

PgKind pgKind(Oid type);
// The type Qt's driver gives a column of that type: int, qlonglong, double, QString, bool, QDate;
// an unknown QMetaType for the types not read here.
QMetaType qtType(Oid type);

// "?" placeholders become $1, $2, ... outside quoted text, as Qt's PostgreSQL driver numbers
// them when it prepares a statement.
QByteArray numberedPlaceholders(const QString &sql);

// The bound values of one statement as the texts the server reads into the parameters' types,
// which it infers from the statement as it does for Qt's prepared statements: NULL as a null
// pointer. One buffer holds them all (a document's lines bind hundreds of values).
// The positions of the values that are moments (QDateTime, null or not): the statement is
// prepared with those parameters typed TIMESTAMP WITH TIME ZONE, the others left to the server.
QList<int> MomentParams(const QList<QVariant> &params);

class ParamTexts {
public:
    // False for a kind of value Qt's driver would send some other way.
    bool set(const QList<QVariant> &params);
    const char *const *values() const { return m_values.data(); }
    int count() const { return int(m_values.size()); }

private:
    std::string m_text;
    std::vector<const char *> m_values;
};

// A failed statement's error as Qt's driver reports it (the server's message and SQLSTATE), or the
// connection's when there is no result.
QSqlError ServerError(PGconn *conn, const PGresult *res);

// A NUMERIC or floating value's text as a double ("NaN" and the infinities too).
double pgReal(const char *s, int len, bool *ok);
// "YYYY-MM-DD" as a Julian day; false for anything else (years before 1 or after 9999, infinity).
bool pgDay(const char *s, int len, qint64 *jd);

// A cell's text as the value Qt's driver makes of it, for a column of the given type (qtType(type)
// known); a BIGINT that is not negative comes unsigned, as there.
QVariant qtValue(Oid type, const char *s, int len);

}  // namespace kalmor::pgwire
