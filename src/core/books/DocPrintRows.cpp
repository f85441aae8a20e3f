/*
 * Reads a document for printing in up to three queries that share one QSqlQuery: the header, the
 * lines, then the partner whose id the header row carried. Each record becomes a map through
 * readRow, which settles the value types, and each line then gains unit names, ratios and a
 * quantity text worked out from its goods item's unit slots. A failed query gives nullopt, while a
 * missing header gives empty rows before the lines are read.
 */
#include "core/books/DocPrintRows.h"

#include "core/masters/GoodsUnits.h"
#include "core/db/Money.h"
#include "core/db/Sql.h"

#include <QDate>
#include <QHash>
#include <QSqlQuery>
#include <QSqlRecord>

using namespace Qt::StringLiterals;

namespace kalmor {

namespace {

// Names, ids and numbers are joined by primary key only, so a line is never repeated.
const QString kHeaderSql =
    u"SELECT D.DJBH AS DJBH, D.DJRQ AS DJRQ, D.ZDBH AS ZDBH, WD.DWBH AS DWBH, WD.DWMC AS DWMC, "
    "Z.ZYXM AS JBR, B.BMMC AS BM, C.CKMC AS CKMC, D.BZ AS BZ, D.JE AS JE, D.YJSJE AS YJSJE, "
    "D.WJSJE AS WJSJE, CZ.CZYXM AS ZDRXM, SR.CZYXM AS SHRXM, D.JHRQ AS JHRQ, D.JZRQ AS JZRQ, D.DWID AS DWID "
    "FROM DJ D LEFT JOIN WLDW WD ON WD.ID=D.DWID LEFT JOIN ZY Z ON Z.ID=D.JBRID "
    "LEFT JOIN BM B ON B.ID=D.BMID LEFT JOIN CK C ON C.ID=D.CKID LEFT JOIN CZY CZ ON CZ.ID=D.ZDRID "
    "LEFT JOIN CZY SR ON SR.ID=D.SHID AND D.SH<>0 "
    "WHERE D.ZDBH=? AND D.DJLB=? ORDER BY D.ID"_s;

// Lines are picked by ZDBH alone, since the header query has already tested the category. U is the
// unit the line was entered in, F the one the goods item names in FDWID.
const QString kLinesSql =
    u"SELECT DL.ZDBH AS ZDBH, C.CKBH AS CKBH, C.CKMC AS CKMC, DL.HPID AS HPID, H.HPBH AS HPBH, "
    "H.HPMC AS HPMC, H.GG AS GG, H.XH AS XH, DL.DWID AS DWID, U.DWMC AS DWMC, DL.SL AS SL, DL.DJ AS DJ, "
    "DL.JE AS JE, DL.ZK AS ZK, DL.ZHDJ AS ZHDJ, DL.ZHJE AS ZHJE, DL.SHL AS SHL, DL.HSDJ AS HSDJ, "
    "DL.SHE AS SHE, DL.JSHJ AS JSHJ, DL.BZ AS BZ, DL.FSL AS FSL, F.DWMC AS FDWMC "
    "FROM DJL DL LEFT JOIN HP H ON H.ID=DL.HPID LEFT JOIN CK C ON C.ID=DL.CKID "
    "LEFT JOIN DW U ON U.ID=DL.DWID LEFT JOIN DW F ON F.ID=H.FDWID "
    "WHERE DL.ZDBH=? ORDER BY DL.ID"_s;

const QString kPartnerSql =
    u"SELECT DWBH, DWMC, LXR, DH, DZ, SH, KHYH, YHZH, BZ FROM WLDW WHERE ID=?"_s;

// The engines answer NUMERIC as text or double and dates as text or QDate; a row holds one form.
const QStringList kNumbers = {u"JE"_s,  u"YJSJE"_s, u"WJSJE"_s, u"SL"_s,  u"DJ"_s,  u"ZK"_s,   u"ZHDJ"_s,
                              u"ZHJE"_s, u"SHL"_s,   u"HSDJ"_s,  u"SHE"_s, u"JSHJ"_s, u"FSL"_s};
// A value in these columns that does not convert to a valid date is stored as null.
const QStringList kDates = {u"DJRQ"_s, u"JHRQ"_s, u"JZRQ"_s};
// DWID means the partner in a header row but the unit in a line.
const QStringList kIds = {u"HPID"_s, u"DWID"_s};

PrintRow readRow(const QSqlQuery &q)
{
    PrintRow row;
    const QSqlRecord rec = q.record();
    for (int i = 0; i < rec.count(); ++i) {
        // PostgreSQL folds unquoted aliases to lower case, so DJBH arrives as djbh; the lists
        // above and the callers look up upper case.
        const QString name = rec.fieldName(i).toUpper();
        const QVariant v = q.value(i);
        // Tested first, because the conversions below would turn a missing id into 0 and a missing
        // text into an empty one.
        if (v.isNull())
            row.insert(name, QVariant());
        else if (kNumbers.contains(name))
            row.insert(name, Num(v));
        else if (kDates.contains(name))
            row.insert(name, v.toDate().isValid() ? QVariant(v.toDate()) : QVariant());
        else if (kIds.contains(name))
            row.insert(name, v.toLongLong());
        else
            row.insert(name, v.toString());
    }
    return row;
}

QVariant slotName(const GoodsSlot &s) { return s.DWID ? QVariant(s.DWMC) : QVariant(); }
QVariant slotRatio(const GoodsSlot &s) { return s.DWID ? QVariant(s.DWGX) : QVariant(); }

}  // namespace

std::optional<DocPrintRows> LoadDocPrintRows(int djlb, const QString &zdbh)
{
    DocPrintRows rows;
    QSqlQuery q;
    if (!OpenSQL(q, kHeaderSql, {zdbh, djlb}))
        return std::nullopt;
    if (!q.next())
        return rows;  // no such document: nothing to print
    rows.header = readRow(q);
    // Taken out of the row, so the header handed back has no DWID; a null one becomes 0 and skips
    // the partner query.
    const qint64 dwid = rows.header->take(u"DWID"_s).toLongLong();

    if (!OpenSQL(q, kLinesSql, {zdbh}))
        return std::nullopt;
    QHash<qint64, GoodsSlots> unitSlots;  // one read per goods item, however many lines carry it
    while (q.next()) {
        PrintRow line = readRow(q);
        const qint64 hpid = line.value(u"HPID"_s).toLongLong();
        auto it = unitSlots.find(hpid);
        // Lines with HPID 5, 5 and 7 call LoadGoodsSlots twice; lines without a goods item share
        // the entry under 0.
        if (it == unitSlots.end())
            it = unitSlots.insert(hpid, LoadGoodsSlots(hpid));
        // Valid only until the next insert into the hash, so it must not be kept beyond this pass.
        const GoodsSlots &gs = *it;
        line.insert(u"DWMC_JB"_s, slotName(gs[0]));
        line.insert(u"DWMC_FZ1"_s, slotName(gs[1]));
        line.insert(u"DWGX_FZ1"_s, slotRatio(gs[1]));
        line.insert(u"DWMC_FZ2"_s, slotName(gs[2]));
        line.insert(u"DWGX_FZ2"_s, slotRatio(gs[2]));
        line.insert(u"FZSL"_s, GetFZSLText(gs, line.value(u"DWID"_s).toLongLong(), line.value(u"SL"_s).toDouble()));
        rows.lines.append(line);
    }

    if (dwid) {
        if (!OpenSQL(q, kPartnerSql, {dwid}))
            return std::nullopt;
        if (q.next())
            rows.partner = readRow(q);
    }
    return rows;
}

}  // namespace kalmor
