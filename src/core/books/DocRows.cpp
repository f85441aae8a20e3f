#include "core/books/DocRows.h"

#include "core/db/Database.h"
#include "core/books/DocNumbers.h"
#include "core/db/MessageHook.h"
#include "core/db/Money.h"
#include "core/db/Sql.h"
#include "core/db/StatementBatch.h"

#include <QSet>
#include <algorithm>
#include <map>
#include <tuple>
#include <vector>
#include <QSqlError>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace kalmor {

namespace {

QVariant text(const QString &s) { return s.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(s); }
QVariant date(const QDate &d) { return d.isValid() ? QVariant(d) : QVariant(QMetaType(QMetaType::QDate)); }
QVariant stamp(const QDateTime &d) { return d.isValid() ? QVariant(d) : QVariant(QMetaType(QMetaType::QDateTime)); }
QVariant amount(double v) { return Round4(v); }
QVariant amount(const std::optional<double> &v) { return v ? QVariant(Round4(*v)) : QVariant(QMetaType(QMetaType::Double)); }
// A line's quantity, discount factor or cost amount: two decimals.
QVariant qty(double v) { return Round2(v); }
QVariant qty(const std::optional<double> &v) { return v ? QVariant(Round2(*v)) : QVariant(QMetaType(QMetaType::Double)); }

const QStringList kHeaderCols{"GUID", "DJBH", "DJRQ", "DJLB", "DWID", "CKID", "CKID2", "BMID", "JBRID", "SHID", "KMID",
                              "BZ", "JE", "YJSJE", "WJSJE", "BCJSJE", "ZDRID", "ZDSJ", "JHRQ", "JZRQ", "YDID", "SKLB",
                              "DJLX", "YY", "YYJE"};

Params headerValues(const DocHeader &h)
{
    return {text(h.GUID), text(h.DJBH), date(h.DJRQ), h.DJLB, h.DWID, h.CKID, h.CKID2, h.BMID, h.JBRID, h.SHID, h.KMID,
            text(h.BZ), amount(h.JE), amount(h.YJSJE), amount(h.WJSJE), amount(h.BCJSJE), h.ZDRID, stamp(h.ZDSJ),
            date(h.JHRQ), date(h.JZRQ), h.YDID, h.SKLB, text(h.DJLX), text(h.YY), amount(h.YYJE)};
}

const QStringList kLineCols{"GUID", "ZDBH", "DJLB", "HPID", "CKID", "CKID2", "DWID", "SL", "DJ", "JE", "ZK", "ZHDJ",
                            "ZHJE", "SHL", "HSDJ", "SHE", "JSHJ", "CBJE", "FSL", "ZMSL", "FZMSL", "SHSL", "THSL",
                            "YDID", "KMID", "YJSJE", "WJSJE", "BCJSJE", "YE", "SKLB", "JHRQ", "JZRQ", "BZ"};

Params lineValues(const DocLine &l)
{
    return {text(l.GUID), text(l.ZDBH), l.DJLB, l.HPID, l.CKID, l.CKID2, l.DWID, qty(l.SL), amount(l.DJ),
            amount(l.JE), qty(l.ZK), amount(l.ZHDJ), amount(l.ZHJE), amount(l.SHL), amount(l.HSDJ), amount(l.SHE),
            amount(l.JSHJ), qty(l.CBJE), amount(l.FSL), amount(l.ZMSL), amount(l.FZMSL), amount(l.SHSL),
            qty(l.THSL), l.YDID, l.KMID, amount(l.YJSJE), amount(l.WJSJE), amount(l.BCJSJE), amount(l.YE), l.SKLB,
            date(l.JHRQ), date(l.JZRQ), text(l.BZ)};
}

// A line carries its document's place in the order of posting: written with every line.
const QStringList kWrittenLineCols = kLineCols + QStringList{u"SHXH"_s};

QVariant place(qint64 shxh) { return shxh > 0 ? QVariant(shxh) : QVariant(QMetaType(QMetaType::LongLong)); }

// The counters of a line (SHSL, THSL) belong to the postings of the documents built on it:
// a save of the line itself never writes them.
const QSet<QString> kPostedLineCols{"SHSL", "THSL"};

QString updateSql(const QString &table, const QStringList &cols, const QSet<QString> &skip = {})
{
    QStringList sets;
    for (const QString &c : cols)
        sets << (skip.contains(c) ? c + u"="_s + c : c + u"=?"_s);
    return u"UPDATE %1 SET %2 WHERE ID=?"_s.arg(table, sets.join(u','));
}

Params without(const Params &values, const QStringList &cols, const QSet<QString> &skip)
{
    Params out;
    for (qsizetype i = 0; i < cols.size(); ++i) {
        if (!skip.contains(cols[i]))
            out << values[i];
    }
    return out;
}

// Deletes the stored rows (selected by sql; none without it) the document no longer has. A row
// ID given that is not among them belongs to another document or is gone: *stale, nothing
// deleted.
bool dropMissing(const QString &sql, const Params &params, const QList<qint64> &given, const QString &table, bool *stale)
{
    if (sql.isEmpty()) {
        // Nothing stored under a header this transaction inserted: a row that names an ID is
        // another document's.
        *stale = std::any_of(given.cbegin(), given.cend(), [](qint64 id) { return id != 0; });
        return !*stale;
    }
    QSet<qint64> stored;
    bool ok = false;
    for (const QSqlRecord &r : SqlRecords(sql, params, &ok))
        stored.insert(r.value(0).toLongLong());
    if (!ok)
        return false;
    for (qint64 id : given) {
        if (id != 0 && !stored.remove(id)) {
            *stale = true;
            return false;
        }
    }
    for (qint64 id : std::as_const(stored)) {
        if (!ExecSQLText(u"DELETE FROM %1 WHERE ID=?"_s.arg(table), {id}))
            return false;
    }
    return true;
}

// New lines go in by up to this many to a statement: one round trip for the lines of most
// documents, and few statement texts to keep prepared.
constexpr qsizetype kLinesPerInsert = 32;

// Runs an INSERT ... RETURNING through its kept prepared statement. False after the message
// when it fails (quietly when a write sent before it failed and was said).
bool runReturning(const QString &sql, const Params &values, KeptResult &k)
{
    k = KeptResult();
    if (!RunKeptStatement(sql, values, 0, k)) {
        QSqlQuery plain(Db());
        k.ran = ExecQuiet(plain, sql, values);
        if (k.ran)
            TakeRows(plain, k.rows);
        else
            k.error = plain.lastError();
    }
    if (!k.ran && !k.said)
        ReportFailedStatement(k.error, u"ExecSQL出错"_s + sql);
    return k.ran;
}

// The IDs an INSERT of several rows ... RETURNING ID gave, in ascending order, which is the order
// of the rows in the statement (both engines number the rows of one statement as they insert
// them). With `rows`, the whole rows returned (the ID first) are added to it, in the same order.
QList<qint64> returnedIds(const KeptResult &k, QList<SqlRows> *rows)
{
    // Sorted by the ID read once per row.
    std::vector<std::pair<qint64, qsizetype>> order;
    order.reserve(size_t(k.rows.size()));
    for (qsizetype i = 0; i < k.rows.size(); ++i)
        order.emplace_back(k.rows.at(i).value(0).toLongLong(), i);
    std::sort(order.begin(), order.end());
    QList<qint64> ids;
    std::vector<qsizetype> byId;
    byId.reserve(order.size());
    for (const auto &[id, i] : order) {
        ids << id;
        byId.push_back(i);
    }
    if (rows)
        rows->append(k.rows.pick(std::move(byId)));
    return ids;
}

// The insert of a chunk of new lines, returning their IDs (or the `returning` columns); with
// `drawnIds`, under the IDs the lines hold already, returning nothing.
QString linesInsert(const QList<DocLine *> &chunk, qint64 shxh, const QString &returning, Params &values,
                    bool drawnIds = false)
{
    const QStringList cols = drawnIds ? QStringList{u"ID"_s} + kWrittenLineCols : kWrittenLineCols;
    values.clear();
    values.reserve(chunk.size() * cols.size());
    for (const DocLine *l : chunk) {
        if (drawnIds)
            values << l->ID;
        values += lineValues(*l);
        values << place(shxh);
    }
    // The text of each count of lines is made once: it runs to thousands of characters, and
    // every document saved writes its lines with one of a few counts.
    thread_local std::map<std::tuple<qsizetype, bool, QString>, QString> made;
    QString &sql = made[std::tuple(chunk.size(), drawnIds, returning)];
    if (sql.isEmpty()) {
        const QString row = u"("_s + QStringList(cols.size(), u"?"_s).join(u',') + u")"_s;
        const QString insert = u"INSERT INTO DJL (%1) VALUES %2"_s.arg(cols.join(u','), QStringList(chunk.size(), row).join(u','));
        sql = drawnIds ? insert : insert + u" RETURNING "_s + (returning.isEmpty() ? u"ID"_s : returning);
    }
    return sql;
}

// Sets the chunk's IDs from its insert's answer. False after the message when the count is wrong.
bool setLineIds(const QList<DocLine *> &chunk, const KeptResult &k, const QString &sql, QList<SqlRows> *stored)
{
    const QList<qint64> ids = returnedIds(k, stored);
    if (ids.size() != chunk.size()) {
        ShowCoreMessage(u"ExecSQL出错"_s + sql);
        return false;
    }
    for (qsizetype i = 0; i < chunk.size(); ++i)
        chunk[i]->ID = ids[i];
    return true;
}

// Inserts the lines, in their order, and sets their IDs (ascending in that order, as the lines of
// a document are read back). With `returning` (columns over the table DJL, the ID first), the
// lines come back as stored in `stored`, in ID order.
bool insertLines(const QList<DocLine *> &lines, qint64 shxh, const QString &returning, QList<SqlRows> *stored)
{
    for (qsizetype from = 0; from < lines.size(); from += kLinesPerInsert) {
        const QList<DocLine *> chunk = lines.mid(from, kLinesPerInsert);
        Params values;
        const QString sql = linesInsert(chunk, shxh, returning, values);
        KeptResult k;
        if (!runReturning(sql, values, k) || !setLineIds(chunk, k, sql, returning.isEmpty() ? nullptr : stored))
            return false;
    }
    return true;
}

// What a new line carries before it is written: its document's link key and kind, a GUID.
void completeLine(DocLine &l, const DocHeader &h)
{
    l.ZDBH = h.ZDBH;
    if (l.DJLB == 0)
        l.DJLB = h.DJLB;
    if (l.GUID.isEmpty())
        l.GUID = NewGUIDString();
}

}  // namespace

std::optional<Document> ReadDocument(qint64 id, bool *ok)
{
    bool opened = false;
    std::optional<DocHeader> h = LoadHeader(id, &opened);
    if (ok)
        *ok = opened;
    if (!h)
        return std::nullopt;
    Document doc;
    doc.header = *h;
    QSqlQuery q;
    if (!OpenSQL(q, u"SELECT * FROM DJL WHERE ZDBH=? ORDER BY ID"_s, {h->ZDBH})) {
        if (ok)
            *ok = false;
        return std::nullopt;
    }
    while (q.next())
        doc.lines << ReadLineRow(q);
    const int money = MoneyCategory(h->DJLB);
    if (money != 0) {
        if (!OpenSQL(q, u"SELECT * FROM DJ WHERE ZDBH=? AND +DJLB=? ORDER BY ID"_s, {h->ZDBH, money})) {
            if (ok)
                *ok = false;
            return std::nullopt;
        }
        while (q.next())
            doc.moneyRows << ReadMoneyRow(q);
    }
    return doc;
}

namespace {

// The insert of a new header: a number another header holds inserts nothing (and no error:
// PostgreSQL would abort the transaction, a savepoint around the insert cost two more round trips
// per save). The place in the order of posting is drawn by the insert itself unless it was drawn
// before (h.SHXH).
// With `answered` false the insert takes its number as it is and returns nothing: a number another
// header holds fails it.
QString headerInsert(const DocHeader &h, bool takesPlace, qint64 id, Params &values, bool answered = true)
{
    QStringList cols = kHeaderCols;
    cols << u"ZDBH"_s << u"SH"_s << u"BBH"_s;
    values = headerValues(h);
    values << text(h.ZDBH) << 0 << 1;  // stored unaudited; auditing flips it once the postings ran
    if (id > 0) {
        cols << u"ID"_s;
        values << id;
    }
    QStringList marks(cols.size(), u"?"_s);
    if (takesPlace) {
        cols << u"SHXH"_s;
        if (h.SHXH > 0) {
            marks << u"?"_s;
            values << h.SHXH;
        } else {
            marks << Dialect::nextPostingPlace(CurrentEngine());
        }
    }
    const QString insert = u"INSERT INTO DJ (%1) VALUES (%2)"_s.arg(cols.join(u','), marks.join(u','));
    return answered ? insert + u" ON CONFLICT DO NOTHING RETURNING ID, SHXH"_s : insert;
}

bool takeHeader(const KeptResult &k, DocHeader &h, bool *numberTaken)
{
    if (k.rows.isEmpty()) {
        *numberTaken = true;
        return false;
    }
    h.ID = k.rows.first().value(0).toLongLong();
    h.SHXH = k.rows.first().value(1).toLongLong();
    h.BBH = 1;
    return true;
}

}  // namespace

bool InsertHeader(DocHeader &h, bool *numberTaken, bool takesPlace, qint64 id)
{
    *numberTaken = false;
    Params values;
    const QString sql = headerInsert(h, takesPlace, id, values);
    KeptResult k;
    if (!runReturning(sql, values, k))
        return false;
    return takeHeader(k, h, numberTaken);
}

int InsertHeaderAhead(const DocHeader &h, bool takesPlace, qint64 id)
{
    if (takesPlace && h.SHXH <= 0)
        return 0;  // the lines carry the place the insert draws: it must be known first
    Params values;
    const QString sql = headerInsert(h, takesPlace, id, values);
    return ReadAhead(sql, values);
}

bool TakeInsertedHeader(int ticket, DocHeader &h, bool *numberTaken)
{
    *numberTaken = false;
    KeptResult k;
    return TakeReadAhead(ticket, k) && takeHeader(k, h, numberTaken);
}

int DrawNewRowsAhead(const Document &doc, bool takesPlace, qsizetype lines)
{
    if (CurrentEngine() != Engine::Postgres)
        return 0;
    const qsizetype money = std::count_if(doc.moneyRows.cbegin(), doc.moneyRows.cend(),
                                          [](const MoneyRow &m) { return m.ID == 0; });
    if (!takesPlace && money == 0 && lines == 0)
        return 0;
    // The header's ID with them, the first drawn: a document's money rows follow its header, as
    // the statements list them. Each table's sequence is looked up once, not once per row.
    return ReadAhead(u"SELECT 0, nextval('SHXH_SEQ') WHERE ?<>0 UNION ALL "
                     "SELECT 1, nextval((SELECT pg_get_serial_sequence('dj','id')::regclass)) FROM generate_series(1,?) UNION ALL "
                     "SELECT 2, nextval((SELECT pg_get_serial_sequence('djl','id')::regclass)) FROM generate_series(1,?)"_s,
                     {takesPlace ? 1 : 0, int(money) + 1, int(lines)});
}

bool TakeNewRows(int ticket, Document &doc, bool takesPlace, qint64 &headerId, QList<qint64> &moneyIds,
                 QList<qint64> &lineIds)
{
    headerId = 0;
    moneyIds.clear();
    lineIds.clear();
    KeptResult k;
    if (!TakeReadAhead(ticket, k))
        return false;
    qint64 place = 0;
    QList<qint64> ids, lines;
    for (const SqlRows::Row r : std::as_const(k.rows)) {
        const qint64 value = WholeNumber(r.value(1));
        if (value <= 0)
            return false;  // no sequence to draw from (a table made otherwise): the rows draw their own
        const int kind = r.value(0).toInt();
        if (kind == 0)
            place = value;
        else if (kind == 1)
            ids << value;
        else
            lines << value;
    }
    if ((takesPlace && place <= 0) || ids.isEmpty())
        return false;
    std::sort(ids.begin(), ids.end());
    std::sort(lines.begin(), lines.end());
    headerId = ids.takeFirst();
    moneyIds = ids;
    lineIds = lines;
    if (takesPlace)
        doc.header.SHXH = place;
    return true;
}

bool InsertDrawnRows(Document &doc, const QList<qint64> &moneyIds)
{
    DocHeader &h = doc.header;
    if (h.ID <= 0 || h.SHXH <= 0
        || std::any_of(doc.lines.cbegin(), doc.lines.cend(), [](const DocLine &l) { return l.ID <= 0; }))
        return false;
    Params values;
    if (!ExecSQLText(headerInsert(h, true, h.ID, values, false), values))
        return false;
    h.BBH = 1;
    for (qsizetype from = 0; from < doc.lines.size(); from += kLinesPerInsert) {
        QList<DocLine *> chunk;
        for (qsizetype i = from; i < std::min(doc.lines.size(), from + kLinesPerInsert); ++i) {
            completeLine(doc.lines[i], h);
            chunk << &doc.lines[i];
        }
        if (!ExecSQLText(linesInsert(chunk, h.SHXH, QString(), values, true), values))
            return false;
    }
    bool stale = false;
    return WriteMoneyRows(doc, &stale, true, moneyIds);
}

bool UpdateHeader(const DocHeader &h)
{
    Params values = headerValues(h);
    values << h.ID;
    return ExecSQLText(updateSql(u"DJ"_s, kHeaderCols), values);
}

bool WriteLines(Document &doc, bool *stale, bool headerIsNew, const QString &returning, QList<SqlRows> *stored)
{
    *stale = false;
    QList<qint64> given;
    for (const DocLine &l : std::as_const(doc.lines))
        given << l.ID;
    if (!dropMissing(headerIsNew ? QString() : u"SELECT ID FROM DJL WHERE ZDBH=?"_s, {doc.header.ZDBH}, given, u"DJL"_s, stale))
        return false;
    const QString upd = updateSql(u"DJL"_s, kWrittenLineCols, kPostedLineCols);
    QList<DocLine *> added;
    for (DocLine &l : doc.lines) {
        completeLine(l, doc.header);
        if (l.ID == 0) {
            added << &l;
        } else {
            Params values = without(lineValues(l), kLineCols, kPostedLineCols);
            values << place(doc.header.SHXH) << l.ID;
            if (!ExecSQLText(upd, values))
                return false;
        }
    }
    return insertLines(added, doc.header.SHXH, headerIsNew ? returning : QString(), stored);
}

LinesAhead InsertLinesAhead(Document &doc, const QString &returning)
{
    LinesAhead ahead;
    if (std::any_of(doc.lines.cbegin(), doc.lines.cend(), [](const DocLine &l) { return l.ID != 0; }))
        return ahead;
    for (DocLine &l : doc.lines)
        completeLine(l, doc.header);
    ahead.returning = returning;
    for (qsizetype from = 0; from < doc.lines.size(); from += kLinesPerInsert) {
        QList<DocLine *> chunk;
        for (qsizetype i = from; i < std::min(doc.lines.size(), from + kLinesPerInsert); ++i)
            chunk << &doc.lines[i];
        Params values;
        const QString sql = linesInsert(chunk, doc.header.SHXH, returning, values);
        const int ticket = ReadAhead(sql, values);
        if (ticket == 0)
            return LinesAhead();  // nothing waits (the first one decides)
        ahead.chunks.append({ticket, from, chunk.size(), sql});
    }
    ahead.sent = true;
    return ahead;
}

bool TakeInsertedLines(Document &doc, const LinesAhead &ahead, QList<SqlRows> *stored)
{
    for (const LinesAhead::Chunk &c : ahead.chunks) {
        KeptResult k;
        if (!TakeReadAhead(c.ticket, k))
            return false;  // said as the trip ran
        QList<DocLine *> chunk;
        for (qsizetype i = c.from; i < c.from + c.count; ++i)
            chunk << &doc.lines[i];
        if (!setLineIds(chunk, k, c.sql, ahead.returning.isEmpty() ? nullptr : stored))
            return false;
    }
    return true;
}

bool WriteMoneyRows(Document &doc, bool *stale, bool headerIsNew, const QList<qint64> &drawnIds)
{
    *stale = false;
    const int money = MoneyCategory(doc.header.DJLB);
    if (money == 0)
        return true;
    QList<qint64> given;
    for (const MoneyRow &m : std::as_const(doc.moneyRows))
        given << m.ID;
    if (!dropMissing(headerIsNew ? QString() : u"SELECT ID FROM DJ WHERE ZDBH=? AND +DJLB=?"_s, {doc.header.ZDBH, money},
                     given, u"DJ"_s, stale))
        return false;
    qsizetype drawn = 0;
    for (MoneyRow &m : doc.moneyRows) {
        if (m.GUID.isEmpty())
            m.GUID = NewGUIDString();
        if (m.ID == 0 && drawn < drawnIds.size()) {
            // Its ID known, nothing is read back: the insert may wait with the writes, and go with
            // the COMMIT (one row inserted or an error: nothing to judge before committing).
            m.ID = drawnIds.at(drawn++);
            if (!ExecSQLText(u"INSERT INTO DJ (ID,ZDBH,DJLB,GUID,KMID,JE,BZ) VALUES (?,?,?,?,?,?,?)"_s,
                             {m.ID, doc.header.ZDBH, money, m.GUID, m.KMID, Round4(m.JE), text(m.BZ)})) {
                m.ID = 0;
                return false;
            }
        } else if (m.ID == 0) {
            m.ID = InsertReturningId(u"INSERT INTO DJ (ZDBH,DJLB,GUID,KMID,JE,BZ) VALUES (?,?,?,?,?,?) RETURNING ID"_s,
                                     {doc.header.ZDBH, money, m.GUID, m.KMID, Round4(m.JE), text(m.BZ)});
            if (m.ID < 0) {
                m.ID = 0;
                return false;
            }
        } else if (!ExecSQLText(u"UPDATE DJ SET GUID=?, KMID=?, JE=?, BZ=? WHERE ID=?"_s,
                                {m.GUID, m.KMID, Round4(m.JE), text(m.BZ), m.ID})) {
            return false;
        }
    }
    return true;
}

}  // namespace kalmor
