#pragma once
// The floor a report's reading is measured against: the same statement with the same values,
// run on the engine's own handle of the program's connection by the thinnest client there is.
//   SQLite: prepared, bound and stepped through every row, each cell read in its stored type
//           (a pointer for a text) — the time spent inside the engine.
//   PostgreSQL: psql itself, in a process of its own, the statement prepared and executed with
//           the same values; its \timing (the statement sent and its whole result received,
//           not the printing) is the figure.
#include "core/db/Database.h"
#include "core/db/EngineHandle.h"
#include "core/masters/Pickers.h"

#include <QDate>
#include <QProcess>
#include <QRegularExpression>

#include <sqlite3.h>

#include <cstdio>
#include <vector>

namespace kalmor::bench {

// SQLite: the rows read, or -1 when the statement failed (or the database is not SQLite).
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
    return -1;
}

// A value as a literal for psql's EXECUTE (the server types it as the statement's parameter).
inline QString PsqlLiteral(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return QStringLiteral("NULL");
    QString t = v.typeId() == QMetaType::QDate ? v.toDate().toString(Qt::ISODate) : v.toString();
    return QLatin1Char('\'') + t.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

// psql on the program's PostgreSQL database, one session held open: `settings` run first (the
// program's own session settings, where the floor is to plan as the program does), then the
// statement prepared; each run() executes it with the same values and returns the time psql
// reports (its \timing: the statement sent and its whole result received), in seconds, or a
// negative number when psql did not run it.
class PsqlSession {
public:
    PsqlSession(const BoundSql &s, const QStringList &settings = {})
    {
        const ConnectionSettings &cs = CurrentConnection();
        QString sql;
        int n = 0;
        for (const QChar c : s.sql)
            sql += c == u'?' ? QStringLiteral("$%1").arg(++n) : QString(c);
        QStringList values;
        for (const QVariant &v : s.params)
            values << PsqlLiteral(v);
        m_execute = (values.isEmpty() ? QStringLiteral("EXECUTE floor_q;\n")
                                      : QStringLiteral("EXECUTE floor_q(%1);\n").arg(values.join(QLatin1Char(','))))
                        .toUtf8();
        QString script;
        for (const QString &setting : settings)
            script += setting + QStringLiteral(";\n");
        script += QStringLiteral("PREPARE floor_q AS %1;\n\\o /dev/null\n\\timing on\n").arg(sql);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (!cs.password.isEmpty())
            env.insert(QStringLiteral("PGPASSWORD"), cs.password);
        m_psql.setProcessEnvironment(env);
        m_psql.start(QStringLiteral("psql"), {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"),
                                              QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-h"), cs.host,
                                              QStringLiteral("-p"), QString::number(cs.port), QStringLiteral("-U"),
                                              cs.user, QStringLiteral("-d"), cs.database});
        m_psql.waitForStarted(-1);
        m_psql.write(script.toUtf8());
    }
    ~PsqlSession()
    {
        m_psql.closeWriteChannel();
        m_psql.waitForFinished(-1);
    }

    double run()
    {
        m_psql.write(m_execute);
        // "Time: 123.456 ms" (beyond a second psql adds the time as minutes and seconds after it)
        static const QRegularExpression time(QStringLiteral("^Time: ([0-9.]+) ms"), QRegularExpression::MultilineOption);
        while (m_psql.state() == QProcess::Running || m_psql.bytesAvailable() > 0) {
            m_output += m_psql.readAllStandardOutput();
            const QRegularExpressionMatch m = time.match(QString::fromUtf8(m_output));
            if (m.hasMatch()) {
                m_output = m_output.mid(m.capturedEnd());
                return m.captured(1).toDouble() / 1000.0;
            }
            if (m_psql.state() != QProcess::Running)
                break;
            m_psql.waitForReadyRead(-1);
        }
        std::fprintf(stderr, "psql: %s\n", m_psql.readAllStandardError().constData());
        return -1;
    }

private:
    QProcess m_psql;
    QByteArray m_execute, m_output;
};

// The statement run `times` times in one psql session: each run's time in seconds; empty when
// psql did not run it.
inline std::vector<double> PsqlTimings(const BoundSql &s, int times, const QStringList &settings = {})
{
    PsqlSession psql(s, settings);
    std::vector<double> out;
    for (int i = 0; i < times; ++i) {
        const double t = psql.run();
        if (t < 0)
            return {};
        out.push_back(t);
    }
    return out;
}

}  // namespace kalmor::bench
