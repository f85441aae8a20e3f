#pragma once
// The floor a report's reading is measured against: the same statement with the same values,
// run on the engine's own handle of the program's connection by the thinnest client there is.
//   SQLite: prepared, bound and stepped through every row, each cell read in its stored type
//           (a pointer for a text) — the time spent inside the engine.
//   PostgreSQL: sent with libpq and its whole result received, what psql's \timing measures
//           (psql then prints it, which is not counted).
#include "core/EngineHandle.h"
#include "core/Pickers.h"

#include <QDate>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <vector>

namespace kalmor::bench {

// Rows read, or -1 when the statement failed.
inline qint64 EngineFloorRows(const BoundSql &s)
{
    if (sqlite3 *db = SqliteHandle()) {
        sqlite3_stmt *stmt = nullptr;
        const QByteArray sql = s.sql.toUtf8();
        if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &stmt, nullptr) != SQLITE_OK)
            return -1;
        for (int i = 0; i < s.params.size(); ++i) {
            const QVariant &v = s.params.at(i);
            if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong)
                sqlite3_bind_int64(stmt, i + 1, v.toLongLong());
            else if (v.typeId() == QMetaType::Double)
                sqlite3_bind_double(stmt, i + 1, v.toDouble());
            else {
                const QByteArray t = v.toString().toUtf8();
                sqlite3_bind_text(stmt, i + 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
            }
        }
        qint64 rows = 0, sink = 0;
        const int n = sqlite3_column_count(stmt);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            for (int i = 0; i < n; ++i) {
                switch (sqlite3_column_type(stmt, i)) {
                case SQLITE_INTEGER: sink += sqlite3_column_int64(stmt, i); break;
                case SQLITE_FLOAT: sink += qint64(sqlite3_column_double(stmt, i)); break;
                case SQLITE_NULL: break;
                default: sink += sqlite3_column_bytes(stmt, i) + (sqlite3_column_text(stmt, i) != nullptr); break;
                }
            }
            ++rows;
        }
        sqlite3_finalize(stmt);
        return sink == -1 ? -1 : rows;
    }
    if (PGconn *conn = PgHandle()) {
        QString sql;
        int n = 0;
        for (const QChar c : s.sql)
            sql += c == u'?' ? QStringLiteral("$%1").arg(++n) : QString(c);
        std::vector<QByteArray> texts;
        for (const QVariant &v : s.params)
            texts.push_back(v.typeId() == QMetaType::QDate ? v.toDate().toString(Qt::ISODate).toLatin1()
                                                          : v.toString().toUtf8());
        std::vector<const char *> values;
        for (const QByteArray &t : texts)
            values.push_back(t.constData());
        const QByteArray text = sql.toUtf8();
        PGresult *r = PQexecParams(conn, text.constData(), int(values.size()), nullptr, values.data(), nullptr, nullptr, 0);
        const qint64 rows = PQresultStatus(r) == PGRES_TUPLES_OK ? PQntuples(r) : -1;
        PQclear(r);
        return rows;
    }
    return -1;
}

}  // namespace kalmor::bench
