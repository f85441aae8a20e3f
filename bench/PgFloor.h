#pragma once
// The floor on PostgreSQL: a C client (libpq, no Qt driver between) writing the rows of a
// document with the fewest statements, each prepared once per connection and sent with its
// values as one round trip (PQexecPrepared): header, lines, money row, one stock upsert per line
// in key order, the tracking row, the balance upsert, in one transaction; for goods going out the
// stock rows their cost comes from are read first, in one statement. What the store is measured
// against, alone and with several workstations at once.
#include "core/books/DocNumbers.h"
#include "core/db/DocTypes.h"
#include "core/lines/LineRules.h"
#include "core/db/Money.h"

#include <QDateTime>
#include <QHash>
#include <QStringList>

#include <libpq-fe.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kalmor::bench {

class PgFloor {
public:
    static constexpr int kLines = 20;

    // host:port:user and the database, as the benchmark opens it.
    bool open(const QString &server, const QString &database)
    {
        const QStringList p = server.split(QLatin1Char(':'));
        const QByteArray info = QStringLiteral("host=%1 port=%2 user=%3 dbname=%4 connect_timeout=5")
                                    .arg(p.value(0), p.value(1), p.value(2), database)
                                    .toUtf8();
        m_conn = PQconnectdb(info.constData());
        if (PQstatus(m_conn) != CONNECTION_OK) {
            std::fprintf(stderr, "floor connection refused: %s", PQerrorMessage(m_conn));
            return false;
        }
        QStringList marks;
        for (int i = 0; i < kLines; ++i)
            marks << QStringLiteral("$%1").arg(i + 2);
        // The document takes its place in the order of posting as it is written.
        return prepare("header", "INSERT INTO DJ (GUID,DJBH,ZDBH,DJRQ,DJLB,DWID,JE,YJSJE,WJSJE,BCJSJE,ZDRID,ZDSJ,YY,SH,SHXH) "
                                 "VALUES ($1,$2,$3,$4,$5,$6,$7,$8,$9,$10,$11,$12,$13,1,nextval('SHXH_SEQ')) RETURNING ID, SHXH")
            && prepare("line", "INSERT INTO DJL (GUID,ZDBH,DJLB,HPID,CKID,CKID2,DWID,SL,DJ,JE,ZK,ZHDJ,ZHJE,SHL,HSDJ,SHE,"
                               "JSHJ,CBJE,FSL,ZMSL,FZMSL,SHSL,THSL,YDID,KMID,YJSJE,WJSJE,BCJSJE,YE,SKLB,JHRQ,JZRQ,BZ,SHXH) VALUES "
                               "($1,$2,$3,$4,$5,$6,$7,$8,$9,$10,$11,$12,$13,$14,$15,$16,$17,$18,$19,$20,$21,$22,$23,$24,"
                               "$25,$26,$27,$28,$29,$30,$31,$32,$33,$34)")
            && prepare("money", "INSERT INTO DJ (ZDBH,DJLB,GUID,KMID,JE) VALUES ($1,$2,$3,1,$4)")
            && prepare("stock", "INSERT INTO KC (CKID,HPID,SL,JE,FSL) VALUES ($1,$2,$3,$4,0) ON CONFLICT (CKID,HPID) DO UPDATE "
                                "SET SL=ROUND(COALESCE(KC.SL,0)+excluded.SL,4), JE=ROUND(COALESCE(KC.JE,0)+excluded.JE,4)")
            && prepare("track", "INSERT INTO DJL (JE,YJSJE,WJSJE,BCJSJE,YE,YDID) VALUES ($1,0,$2,$3,$4,$5)")
            && prepare("balance", "INSERT INTO WLDWZ (DWID,YSYF,YUSYF) VALUES ($1,$2,0) ON CONFLICT (DWID) DO UPDATE SET "
                                  "YSYF=ROUND(COALESCE(WLDWZ.YSYF,0)+excluded.YSYF,4)")
            && prepare("stockRead", "SELECT HPID, SL, JE FROM KC WHERE CKID=$1 AND HPID IN (" + marks.join(QLatin1Char(',')).toStdString() + ")")
            // Pipelined, nothing waits for the header's answer: the lines take the place the
            // header drew, the tracking row finds the header by its number.
            && prepare("lineP", "INSERT INTO DJL (GUID,ZDBH,DJLB,HPID,CKID,CKID2,DWID,SL,DJ,JE,ZK,ZHDJ,ZHJE,SHL,HSDJ,SHE,"
                                "JSHJ,CBJE,FSL,ZMSL,FZMSL,SHSL,THSL,YDID,KMID,YJSJE,WJSJE,BCJSJE,YE,SKLB,JHRQ,JZRQ,BZ,SHXH) VALUES "
                                "($1,$2,$3,$4,$5,$6,$7,$8,$9,$10,$11,$12,$13,$14,$15,$16,$17,$18,$19,$20,$21,$22,$23,$24,"
                                "$25,$26,$27,$28,$29,$30,$31,$32,$33,currval('SHXH_SEQ'))")
            && prepare("trackP", "INSERT INTO DJL (JE,YJSJE,WJSJE,BCJSJE,YE,YDID) VALUES ($1,0,$2,$3,$4,"
                                 "(SELECT ID FROM DJ WHERE ZDBH=$5 AND DJLB=$6))");
    }

    // The same rows with the same statements, pipelined (libpq's pipeline mode): sent without
    // waiting for their answers, a receipt in one round trip, goods going out in two (the stock
    // rows their costs come from are read first).
    bool savePipelined(Document d, const QString &number, const std::function<double(const DocLine &)> &ratio)
    {
        const int djlb = d.header.DJLB;
        const double s = djlb == 2 ? 1 : -1;
        double T = 0;
        for (const DocLine &l : d.lines)
            T += l.JSHJ;
        const double P = d.moneyRows.isEmpty() ? 0 : d.moneyRows.first().JE;
        if (PQenterPipelineMode(m_conn) != 1)
            return false;
        bool ok = sendCommand("BEGIN");
        if (ok && StockSign(djlb) < 0) {
            std::vector<Value> read{num(d.lines.first().CKID)};
            for (const DocLine &l : d.lines)
                read.push_back(num(l.HPID));
            ok = send("stockRead", read) && PQpipelineSync(m_conn) == 1;
            QHash<qint64, std::pair<double, double>> kc;
            ok = ok && collect(2, [&](PGresult *r) {
                for (int i = 0; i < PQntuples(r); ++i)
                    kc.insert(QByteArray(PQgetvalue(r, i, 0)).toLongLong(),
                              {QByteArray(PQgetvalue(r, i, 1)).toDouble(), QByteArray(PQgetvalue(r, i, 2)).toDouble()});
            });
            for (DocLine &l : d.lines) {
                const auto [sl, je] = kc.value(l.HPID);
                l.CBJE = sl > 0 ? Round2(je * l.sl() * ratio(l) / sl) : 0;
            }
        }
        int sent = ok && StockSign(djlb) >= 0 ? 1 : 0;  // the BEGIN, when nothing was read first
        const auto out = [&](bool queued) { sent += queued ? 1 : 0; ok = ok && queued; };
        out(ok && send("header", {guid(), text(number), text(number), date(d.header.DJRQ), num(djlb), num(d.header.DWID),
                                  num(Round4(T)), num(P), num(Round4(T - P)), num(P), "1",
                                  d.header.ZDSJ.toString(Qt::ISODateWithMs).toStdString(), text(d.header.YY)}));
        for (const DocLine &l : d.lines)
            out(ok && send("lineP", {guid(), text(number), num(djlb), num(l.HPID), num(l.CKID), "0", num(l.DWID), num(*l.SL),
                                     num(l.DJ), num(*l.JE), num(l.zk()), num(l.ZHDJ), num(l.ZHJE), num(l.SHL), num(l.HSDJ),
                                     num(l.SHE), num(l.JSHJ), num(l.CBJE), "0", "0", "0", "0", "0", "0", "0", "0", "0",
                                     "0", "0", "0", std::nullopt, std::nullopt, std::nullopt}));
        out(ok && send("money", {text(number), num(MoneyCategory(djlb)), guid(), num(P)}));
        std::vector<const DocLine *> byKey;
        for (const DocLine &l : d.lines)
            byKey.push_back(&l);
        std::sort(byKey.begin(), byKey.end(), [](const DocLine *a, const DocLine *b) {
            return std::pair(a->CKID, a->HPID) < std::pair(b->CKID, b->HPID);
        });
        for (const DocLine *l : byKey)
            out(ok && send("stock", {num(l->CKID), num(l->HPID), num(Round4(s * l->sl() * ratio(*l))), num(Round4(s * l->CBJE))}));
        out(ok && send("trackP", {num(Round4(T)), num(Round4(T)), num(P), num(Round4(T - P)), text(number), num(djlb)}));
        out(ok && send("balance", {num(d.header.DWID), num(Round4(T - P))}));
        out(ok && sendCommand("COMMIT"));
        ok = ok && PQpipelineSync(m_conn) == 1 && collect(sent, {});
        // After a failure the benchmark stops: the connection is not used again.
        if (ok)
            PQexitPipelineMode(m_conn);
        return ok;
    }

    ~PgFloor()
    {
        if (m_conn)
            PQfinish(m_conn);
    }

    // Writes the document (20 lines of one category, one money row) under the given number;
    // ratio gives the base units of a line's unit. False after a failure (the transaction rolled
    // back); *clash when the server broke a deadlock or a serialization clash (worth a new try).
    bool save(Document d, const QString &number, const std::function<double(const DocLine &)> &ratio, bool *clash = nullptr)
    {
        if (clash)
            *clash = false;
        const int djlb = d.header.DJLB;
        const double s = djlb == 2 ? 1 : -1;
        double T = 0;
        for (const DocLine &l : d.lines)
            T += l.JSHJ;
        const double P = d.moneyRows.isEmpty() ? 0 : d.moneyRows.first().JE;
        bool ok = command("BEGIN");
        if (ok && StockSign(djlb) < 0) {
            std::vector<Value> read{num(d.lines.first().CKID)};
            for (const DocLine &l : d.lines)
                read.push_back(num(l.HPID));
            PGresult *r = exec("stockRead", read);
            ok = r != nullptr;
            QHash<qint64, std::pair<double, double>> kc;
            for (int i = 0; ok && i < PQntuples(r); ++i)
                kc.insert(QByteArray(PQgetvalue(r, i, 0)).toLongLong(),
                          {QByteArray(PQgetvalue(r, i, 1)).toDouble(), QByteArray(PQgetvalue(r, i, 2)).toDouble()});
            PQclear(r);
            for (DocLine &l : d.lines) {
                const auto [sl, je] = kc.value(l.HPID);
                l.CBJE = sl > 0 ? Round2(je * l.sl() * ratio(l) / sl) : 0;
            }
        }
        qint64 id = 0;
        std::string place;
        if (ok) {
            PGresult *r = exec("header", {guid(), text(number), text(number), date(d.header.DJRQ), num(djlb), num(d.header.DWID),
                                          num(Round4(T)), num(P), num(Round4(T - P)), num(P), "1",
                                          d.header.ZDSJ.toString(Qt::ISODateWithMs).toStdString(), text(d.header.YY)});
            ok = r && PQntuples(r) == 1;
            id = ok ? QByteArray(PQgetvalue(r, 0, 0)).toLongLong() : 0;
            place = ok ? std::string(PQgetvalue(r, 0, 1)) : std::string();
            PQclear(r);
        }
        for (const DocLine &l : d.lines)
            ok = ok && run("line", {guid(), text(number), num(djlb), num(l.HPID), num(l.CKID), "0", num(l.DWID), num(*l.SL),
                                    num(l.DJ), num(*l.JE), num(l.zk()), num(l.ZHDJ), num(l.ZHJE), num(l.SHL), num(l.HSDJ),
                                    num(l.SHE), num(l.JSHJ), num(l.CBJE), "0", "0", "0", "0", "0", "0", "0", "0", "0",
                                    "0", "0", "0", std::nullopt, std::nullopt, std::nullopt, place});
        ok = ok && run("money", {text(number), num(MoneyCategory(djlb)), guid(), num(P)});
        // Stock rows in key order, as every program writing several of them at once must.
        std::vector<const DocLine *> byKey;
        for (const DocLine &l : d.lines)
            byKey.push_back(&l);
        std::sort(byKey.begin(), byKey.end(), [](const DocLine *a, const DocLine *b) {
            return std::pair(a->CKID, a->HPID) < std::pair(b->CKID, b->HPID);
        });
        for (const DocLine *l : byKey)
            ok = ok && run("stock", {num(l->CKID), num(l->HPID), num(Round4(s * l->sl() * ratio(*l))), num(Round4(s * l->CBJE))});
        ok = ok && run("track", {num(Round4(T)), num(Round4(T)), num(P), num(Round4(T - P)), num(id)})
            && run("balance", {num(d.header.DWID), num(Round4(T - P))}) && command("COMMIT");
        if (!ok) {
            if (clash)
                *clash = m_lastState == "40P01" || m_lastState == "40001";
            PQclear(PQexec(m_conn, "ROLLBACK"));
        }
        return ok;
    }

private:
    using Value = std::optional<std::string>;

    static std::string num(double v) { return QByteArray::number(v, 'g', 17).toStdString(); }
    static std::string num(qint64 v) { return std::to_string(v); }
    static std::string num(int v) { return std::to_string(v); }
    static std::string text(const QString &s) { return s.toStdString(); }
    static std::string date(const QDate &d) { return d.toString(Qt::ISODate).toStdString(); }
    static std::string guid() { return NewGUIDString().toStdString(); }

    bool prepare(const char *name, const std::string &sql)
    {
        PGresult *r = PQprepare(m_conn, name, sql.c_str(), 0, nullptr);
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        if (!ok)
            std::fprintf(stderr, "floor statement refused: %s", PQresultErrorMessage(r));
        PQclear(r);
        return ok;
    }

    // Runs a prepared statement; the result (the caller clears it), nullptr after a failure.
    PGresult *exec(const char *name, const std::vector<Value> &values)
    {
        std::vector<const char *> p;
        p.reserve(values.size());
        for (const Value &v : values)
            p.push_back(v ? v->c_str() : nullptr);
        PGresult *r = PQexecPrepared(m_conn, name, int(p.size()), p.data(), nullptr, nullptr, 0);
        const ExecStatusType st = PQresultStatus(r);
        if (st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK)
            return r;
        note(r);
        PQclear(r);
        return nullptr;
    }

    bool send(const char *name, const std::vector<Value> &values)
    {
        std::vector<const char *> p;
        p.reserve(values.size());
        for (const Value &v : values)
            p.push_back(v ? v->c_str() : nullptr);
        return PQsendQueryPrepared(m_conn, name, int(p.size()), p.data(), nullptr, nullptr, 0) == 1;
    }

    bool sendCommand(const char *sql) { return PQsendQueryParams(m_conn, sql, 0, nullptr, nullptr, nullptr, nullptr, 0) == 1; }

    // Reads the answers of `n` statements sent and of the sync after them; rows go to `rows`.
    bool collect(int n, const std::function<void(PGresult *)> &rows)
    {
        bool ok = true;
        for (int i = 0; i < n; ++i) {
            PGresult *r = PQgetResult(m_conn);
            const ExecStatusType st = PQresultStatus(r);
            if (st == PGRES_TUPLES_OK && rows)
                rows(r);
            else if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK && ok) {
                note(r);
                ok = false;
            }
            PQclear(r);
            PQclear(PQgetResult(m_conn));  // the null that ends each statement's answers
        }
        PGresult *sync = PQgetResult(m_conn);
        ok = ok && PQresultStatus(sync) == PGRES_PIPELINE_SYNC;
        PQclear(sync);
        return ok;
    }

    bool run(const char *name, const std::vector<Value> &values)
    {
        PGresult *r = exec(name, values);
        PQclear(r);
        return r != nullptr;
    }

    bool command(const char *sql)
    {
        PGresult *r = PQexec(m_conn, sql);
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        if (!ok)
            note(r);
        PQclear(r);
        return ok;
    }

    void note(PGresult *r)
    {
        const char *state = PQresultErrorField(r, PG_DIAG_SQLSTATE);
        m_lastState = state ? state : "";
        if (m_lastState != "40P01" && m_lastState != "40001")
            std::fprintf(stderr, "floor statement failed: %s", PQresultErrorMessage(r));
    }

    PGconn *m_conn = nullptr;
    std::string m_lastState;
};

}  // namespace kalmor::bench
