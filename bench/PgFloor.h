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
#include "core/db/StockKinds.h"

#include <QDateTime>
#include <QHash>
#include <QStringList>

#include <libpq-fe.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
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

    // The un-audit of a receipt of one line before later lines of its goods (BookCorrections.h), as
    // a careful C client does it in two round trips: the header locked, its line, the stock row
    // and the later lines read, the header claimed and taken out of the order and the payable
    // taken back, all sent at once; then every cost to write in one statement (arrays of ids and
    // costs) with the stock row and the COMMIT. `forward` costs the later lines from what was
    // read: the ids and costs to write, and the stock row after them.
    struct UnauditRead {
        double stockQ = 0, stockV = 0, ownQ = 0, ownV = 0;
        std::vector<std::tuple<qint64, int, double, double>> later;  // id, category, quantity, cost
    };
    struct UnauditWrite {
        std::vector<std::pair<qint64, double>> costs;
        double q = 0, v = 0;
    };
    bool prepareUnaudit()
    {
        const std::string doc = "(SELECT ZDBH FROM DJ WHERE ID=$1)";
        const std::string goods = "(SELECT HPID FROM DJL WHERE ZDBH=" + doc + " LIMIT 1)";
        return prepare("uHeader", "SELECT ZDBH, DWID, WJSJE, SHXH FROM DJ WHERE ID=$1 AND SH<>0 FOR UPDATE")
            && prepare("uOwn", "SELECT HPID, CKID, SL, CBJE FROM DJL WHERE ZDBH=" + doc)
            && prepare("uStock", "SELECT K.SL, K.JE, K.CKID, K.HPID FROM KC K JOIN DJL L ON K.CKID=L.CKID AND K.HPID=L.HPID "
                                 "WHERE L.ZDBH=" + doc)
            && prepare("uLater", "SELECT ID, DJLB, SL, CBJE FROM DJL WHERE HPID=" + goods
                                     + " AND SHXH>(SELECT SHXH FROM DJ WHERE ID=$1) ORDER BY SHXH, ID")
            && prepare("uClaim", "UPDATE DJ SET SH=0, SHXH=NULL WHERE ID=$1 AND SH<>0")
            && prepare("uUnplace", "UPDATE DJL SET SHXH=NULL WHERE ZDBH=" + doc)
            && prepare("uPayable", "UPDATE WLDWZ W SET YSYF=ROUND(COALESCE(W.YSYF,0)-D.WJSJE,4) FROM DJ D "
                                   "WHERE D.ID=$1 AND W.DWID=D.DWID")
            && prepareCostsAndRow();
    }
    bool unauditPipelined(qint64 id, const std::function<UnauditWrite(const UnauditRead &)> &forward, int &written)
    {
        if (PQenterPipelineMode(m_conn) != 1)
            return false;
        const std::vector<Value> byId{num(id)};
        UnauditRead read;
        qint64 ckid = 0, hpid = 0;
        int headers = 0;
        bool ok = sendCommand("BEGIN");
        for (const char *name : {"uHeader", "uOwn", "uStock", "uLater", "uClaim", "uUnplace", "uPayable"})
            ok = ok && send(name, byId);
        ok = ok && PQpipelineSync(m_conn) == 1 && collectEach(8, [&](int i, PGresult *r) {
            const auto cell = [r](int row, int col) { return QByteArray(PQgetvalue(r, row, col)); };
            if (i == 1)
                headers = PQntuples(r);
            else if (i == 2 && PQntuples(r) == 1)
                read.ownQ = cell(0, 2).toDouble(), read.ownV = cell(0, 3).toDouble();
            else if (i == 3 && PQntuples(r) == 1)
                read.stockQ = cell(0, 0).toDouble(), read.stockV = cell(0, 1).toDouble(), ckid = cell(0, 2).toLongLong(),
                hpid = cell(0, 3).toLongLong();
            else if (i == 4)
                for (int k = 0; k < PQntuples(r); ++k)
                    read.later.emplace_back(cell(k, 0).toLongLong(), cell(k, 1).toInt(), cell(k, 2).toDouble(),
                                            cell(k, 3).toDouble());
        });
        ok = ok && headers == 1 && ckid > 0;
        const UnauditWrite w = ok ? forward(read) : UnauditWrite{};
        written = int(w.costs.size());
        ok = ok && writeCostsAndRow(w.costs, {w.q, w.v, ckid, hpid});
        return finishPipeline(ok);
    }

    // A receipt that fills the shortages it meets, pipelined: the stock rows of its goods and the
    // latest lines that took each short goods item out of the warehouse (a page of them per item)
    // read in one round trip; then, costed at the receipt's unit cost for the units each fills,
    // the receipt's rows (as savePipelined writes them, the stock rows less what the fills
    // added), the filled lines' costs in one statement, and the COMMIT, in a second. An item whose
    // page does not cover its shortage reads its next page in a trip of its own (rare: a page
    // holds eight lines).
    bool saveFillingPipelined(Document d, const QString &number, const std::function<double(const DocLine &)> &ratio)
    {
        const int djlb = d.header.DJLB;
        double T = 0;
        for (const DocLine &l : d.lines)
            T += l.JSHJ;
        const double P = d.moneyRows.isEmpty() ? 0 : d.moneyRows.first().JE;
        const qint64 wh = d.lines.first().CKID;
        if (PQenterPipelineMode(m_conn) != 1)
            return false;
        std::vector<Value> read{num(wh)};
        std::string goods = "{";
        for (const DocLine &l : d.lines) {
            read.push_back(num(l.HPID));
            goods += (goods.size() > 1 ? "," : "") + num(l.HPID);
        }
        goods += "}";
        QHash<qint64, double> held;  // goods -> the warehouse's quantity
        struct Out {
            qint64 id, place;
            double base, cost;
        };
        QHash<qint64, std::vector<Out>> outs;  // goods -> its latest lines out, latest first
        bool ok = sendCommand("BEGIN") && send("stockRead", read) && send("fShort", {num(wh), goods})
            && PQpipelineSync(m_conn) == 1 && collectEach(3, [&](int i, PGresult *r) {
                   for (int k = 0; k < PQntuples(r); ++k) {
                       const auto cell = [&](int col) { return QByteArray(PQgetvalue(r, k, col)); };
                       if (i == 1)
                           held.insert(cell(0).toLongLong(), cell(1).toDouble());
                       else if (i == 2)
                           outs[cell(0).toLongLong()].push_back(
                               {cell(1).toLongLong(), cell(5).toLongLong(), cell(2).toDouble() * cell(4).toDouble(),
                                cell(3).toDouble()});
                   }
               });
        // Each short goods item filled from its latest lines out: their new costs, and what the
        // fills added to them (which the receipt's stock row does not take).
        std::vector<std::pair<qint64, double>> costs;
        QHash<qint64, double> filled;
        for (const DocLine &l : d.lines) {
            const double shortQty = -held.value(l.HPID);
            if (!ok || shortQty <= 0 || filled.contains(l.HPID))
                continue;
            const double n = l.sl() * ratio(l);
            const double unit = n > 0 ? *l.JE / n : 0;
            double open = std::min(shortQty, n), added = 0;
            std::vector<Out> page = outs.value(l.HPID);
            for (size_t k = 0; open > 0;) {
                if (k == page.size()) {
                    if (page.size() % 8 != 0 || page.empty())
                        break;  // no more lines out
                    ok = morePage(l.HPID, wh, page.back().place, page.back().id, page);
                    if (!ok || k == page.size())
                        break;
                }
                const Out &o = page[k++];
                if (o.base <= 0)
                    continue;
                const double part = std::min(open, o.base);
                const double again = Round2(o.cost + (unit - o.cost / o.base) * part);
                costs.emplace_back(o.id, again);
                added += again - o.cost;
                open -= part;
            }
            filled.insert(l.HPID, Round2(added));
        }
        int sent = 0;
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
            out(ok && send("stock", {num(l->CKID), num(l->HPID), num(Round4(l->sl() * ratio(*l))),
                                     num(Round4(l->CBJE - std::exchange(filled[l->HPID], 0.0)))}));
        if (!costs.empty())
            out(ok && sendCosts(costs));
        out(ok && send("trackP", {num(Round4(T)), num(Round4(T)), num(P), num(Round4(T - P)), text(number), num(djlb)}));
        out(ok && send("balance", {num(d.header.DWID), num(Round4(T - P))}));
        out(ok && sendCommand("COMMIT"));
        ok = ok && PQpipelineSync(m_conn) == 1 && collect(sent, {});
        return finishPipeline(ok);
    }
    bool prepareFilling()
    {
        // The lines that took goods out of a warehouse, latest first, in base units; a page per
        // goods item.
        const std::string outKinds = PgFloor::outKinds().toStdString();
        const std::string columns = "L.ID, L.SL, L.CBJE, COALESCE((SELECT R.DWGX FROM DDW R WHERE R.HPID=L.HPID AND "
                                    "R.DWID=L.DWID LIMIT 1),1), L.SHXH";
        return prepare("fShort", "SELECT K.HPID, P.* FROM KC K CROSS JOIN LATERAL (SELECT " + columns + " FROM DJL L "
                                 "WHERE L.HPID=K.HPID AND L.CKID=K.CKID AND L.DJLB IN (" + outKinds + ") AND L.SHXH IS NOT NULL "
                                 "ORDER BY L.SHXH DESC, L.ID DESC LIMIT 8) P WHERE K.CKID=$1 AND K.HPID=ANY($2::bigint[]) "
                                 "AND K.SL<0 ORDER BY K.HPID, P.SHXH DESC, P.ID DESC")
            && prepare("fMore", "SELECT $1::bigint, " + columns + " FROM DJL L WHERE L.HPID=$1 AND L.CKID=$2 AND L.DJLB IN ("
                                    + outKinds + ") AND L.SHXH IS NOT NULL AND (L.SHXH<$3 OR (L.SHXH=$3 AND L.ID<$4)) "
                                    "ORDER BY L.SHXH DESC, L.ID DESC LIMIT 8")
            && prepareCostsAndRow();
    }

    // The line categories that take goods out of a warehouse (a transfer out of its first), for
    // IN (...).
    static QString outKinds()
    {
        return StockCategoriesSql([](const StockKind &k) { return k.move == StockMove::Out || k.move == StockMove::Across; });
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

    // Every cost written in one statement: the ids and costs as two arrays.
    bool prepareCostsAndRow()
    {
        return prepare("costs", "UPDATE DJL SET CBJE=v.c FROM unnest($1::bigint[], $2::numeric[]) AS v(id, c) WHERE DJL.ID=v.id")
            && prepare("row", "UPDATE KC SET SL=$1, JE=$2 WHERE CKID=$3 AND HPID=$4");
    }
    bool sendCosts(const std::vector<std::pair<qint64, double>> &costs)
    {
        std::string ids = "{", values = "{";
        ids.reserve(costs.size() * 10);
        values.reserve(costs.size() * 12);
        for (const auto &[id, cost] : costs) {
            if (ids.size() > 1)
                ids += ',', values += ',';
            ids += num(id);
            values += QByteArray::number(cost, 'f', 4).toStdString();
        }
        return send("costs", {ids + "}", values + "}"});
    }
    // The costs, the stock row (quantity, value, warehouse, goods) and the COMMIT, in one trip.
    bool writeCostsAndRow(const std::vector<std::pair<qint64, double>> &costs, std::tuple<double, double, qint64, qint64> row)
    {
        const auto [q, v, ckid, hpid] = row;
        int sent = 0;
        bool ok = true;
        const auto out = [&](bool queued) { sent += queued ? 1 : 0; ok = ok && queued; };
        if (!costs.empty())
            out(sendCosts(costs));
        out(ok && send("row", {num(q), num(v), num(ckid), num(hpid)}));
        out(ok && sendCommand("COMMIT"));
        return ok && PQpipelineSync(m_conn) == 1 && collect(sent, {});
    }
    // The next page of a goods item's lines out, after the last one read (one round trip).
    bool morePage(qint64 hpid, qint64 wh, qint64 place, qint64 id, auto &page)
    {
        bool ok = send("fMore", {num(hpid), num(wh), num(place), num(id)}) && PQpipelineSync(m_conn) == 1;
        return ok && collectEach(1, [&](int, PGresult *r) {
                   for (int k = 0; k < PQntuples(r); ++k) {
                       const auto cell = [&](int col) { return QByteArray(PQgetvalue(r, k, col)); };
                       page.push_back({cell(1).toLongLong(), cell(5).toLongLong(), cell(2).toDouble() * cell(4).toDouble(),
                                       cell(3).toDouble()});
                   }
               });
    }
    // Leaves pipeline mode after a success; after a failure the transaction is rolled back so
    // the connection can go on (the benchmark stops anyway).
    bool finishPipeline(bool ok)
    {
        if (!ok) {
            while (PGresult *r = PQgetResult(m_conn))
                PQclear(r);
        }
        PQexitPipelineMode(m_conn);
        if (!ok)
            PQclear(PQexec(m_conn, "ROLLBACK"));
        return ok;
    }
    // As collect, each statement's answer handed to `each` with its position.
    bool collectEach(int n, const std::function<void(int, PGresult *)> &each)
    {
        bool ok = true;
        for (int i = 0; i < n; ++i) {
            PGresult *r = PQgetResult(m_conn);
            const ExecStatusType st = PQresultStatus(r);
            if (st == PGRES_TUPLES_OK || st == PGRES_COMMAND_OK)
                each(i, r);
            else if (ok) {
                note(r);
                ok = false;
            }
            PQclear(r);
            PQclear(PQgetResult(m_conn));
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
