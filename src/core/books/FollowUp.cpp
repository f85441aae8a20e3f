#include "core/books/FollowUp.h"

#include "core/books/DocumentStore.h"
#include "core/lines/LineCalc.h"
#include "core/db/Money.h"
#include "core/db/Sql.h"

#include <QSqlQuery>
#include <QSqlRecord>

using namespace Qt::StringLiterals;

namespace kalmor {

LineValues LineFromSource(const LineValues &stored, qint64 sourceLineId, double qty, const FollowUpRule &rule,
                          const QString &sourceNumber)
{
    LineValues l;
    l.DJLB = rule.targetDjlb;
    l.YDID = sourceLineId;
    l.HPID = stored.HPID;
    l.CKID = stored.CKID;
    l.DWID = stored.DWID;
    l.SL = Round2(qty);
    // Prices, discount and tax rate as stored (an empty one counts as 0, as in any formula).
    for (LineField fld : {LineField::DJ, LineField::ZK, LineField::ZHDJ, LineField::SHL, LineField::HSDJ})
        l[fld] = Val(stored[fld]);
    // The secondary quantity is kept beside the quantity, never converted from it: the part taken
    // carries its share of it.
    if (rule.copySecondaryQty && stored.FSL) {
        const double whole = Val(stored.SL);
        l.FSL = whole == 0 || Round2(qty) == Round2(whole) ? *stored.FSL : Round2(*stored.FSL * qty / whole);
    }
    LineCalc::RecalcBySL(l);
    l.BZ = rule.note + sourceNumber;
    return l;
}

FollowUp BuildFollowUp(qint64 sourceId, const FollowUpRule &rule)
{
    FollowUp f;
    bool ok = false;
    const std::optional<DocHeader> source = LoadHeader(sourceId, &ok);
    if (!ok) {
        f.refusal = Refusal::failure();
        return f;
    }
    if (!source) {
        f.refusal = Refusal::message(DocChangedMessage());
        return f;
    }
    // The stored flag decides: another window may have un-audited the document meanwhile.
    if (!source->SH) {
        f.refusal = Refusal::message(u"当前单据没有审核，不能生单。"_s);
        return f;
    }
    // Only what is still open: a line executed or returned beyond its quantity (over-receipt
    // allowed by the settings) has nothing left, not a negative quantity.
    const QString counter = rule.counter == u"THSL"_s ? u"THSL"_s : u"SHSL"_s;
    QSqlQuery q;
    if (!OpenSQL(q, u"SELECT *, ROUND(COALESCE(SL,0)-COALESCE(%1,0),4) AS WZXSL FROM DJL WHERE ZDBH=? "
                    "AND ROUND(COALESCE(SL,0)-COALESCE(%1,0),4)>0 ORDER BY ID"_s.arg(counter),
                 {source->ZDBH})) {
        f.refusal = Refusal::failure();
        return f;
    }
    while (q.next()) {
        const QSqlRecord rec = q.record();
        f.lines << LineFromSource(ReadLineValues(rec), rec.value(u"ID"_s).toLongLong(), rec.value(u"WZXSL"_s).toDouble(),
                                  rule, source->DJBH);
    }
    if (f.lines.isEmpty()) {
        f.refusal = Refusal::message(rule.finished);
        return f;
    }
    f.header.DJLB = rule.targetDjlb;
    f.header.DWID = source->DWID;
    f.header.JBRID = source->JBRID;
    f.header.BMID = source->BMID;
    if (rule.copyWarehouse)
        f.header.CKID = source->CKID;
    return f;
}

}  // namespace kalmor
