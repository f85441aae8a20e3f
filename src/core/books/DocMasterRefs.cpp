/*
 * Gathers the master IDs a document names into a list, asks the database in one UNION ALL which of
 * them exist, then walks the list in the same order and refuses at the first one not found. The
 * order of the add calls is therefore the order in which missing records are reported.
 */
#include "core/books/DocMasterRefs.h"

#include "core/masters/Pickers.h"
#include "core/db/Sql.h"

#include <QHash>
#include <QSet>

using namespace Qt::StringLiterals;

namespace kalmor {

namespace {

// The values index kTableNames and the ID lists and come back as the first result column, so both
// lists must keep one order, with kTables last as the count.
enum Table { HP, CK, DW, WLDW, ZY, BM, KJKM, kTables };
const char *const kTableNames[kTables] = {"HP", "CK", "DW", "WLDW", "ZY", "BM", "KJKM"};

enum Where { Header, Line, Money };

struct Ref {
    Table table;
    qint64 id;
    Where where;
    int index;          // line or money row (0-based)
    const char *field;  // the column the window opens
    const char *label;  // how the message names the record
};

QString missingText(const QString &what) { return what + u"不存在，可能已被其他用户删除，不能继续。"_s; }

}  // namespace

Refusal CheckMasterReferences(const Document &doc)
{
    const DocHeader &h = doc.header;
    QList<Ref> refs;
    const auto add = [&refs](Table t, qint64 id, Where w, int i, const char *field, const char *label) {
        // An ID of 0 or below names no record and is passed over here.
        if (id > 0)
            refs << Ref{t, id, w, i, field, label};
    };
    add(WLDW, h.DWID, Header, 0, "DWID", "往来单位");
    add(CK, h.CKID, Header, 0, "CKID", "仓库");
    add(CK, h.CKID2, Header, 0, "CKID2", "调入仓库");
    add(BM, h.BMID, Header, 0, "BMID", "部门");
    add(ZY, h.JBRID, Header, 0, "JBRID", "经办人");
    add(KJKM, h.KMID, Header, 0, "KMID", "会计科目");
    for (int i = 0; i < doc.lines.size(); ++i) {
        const DocLine &l = doc.lines[i];
        add(HP, l.HPID, Line, i, "HPID", "货品");
        add(CK, l.CKID, Line, i, "CKID", "仓库");
        add(CK, l.CKID2, Line, i, "CKID2", "调入仓库");
        add(DW, l.DWID, Line, i, "DWID", "单位");
        add(KJKM, l.KMID, Line, i, "KMID", "会计科目");
    }
    for (int i = 0; i < doc.moneyRows.size(); ++i)
        add(KJKM, doc.moneyRows[i].KMID, Money, i, "KMID", "会计科目");
    if (refs.isEmpty())
        return Refusal();

    // Which of the named records exist, all tables in one statement.
    QList<qint64> ids[kTables];
    // Each ID is asked for once per table, while refs keeps the repeats, so the first line naming
    // a missing record is the one reported.
    for (const Ref &r : std::as_const(refs))
        if (!ids[r.table].contains(r.id))
            ids[r.table] << r.id;
    QStringList parts;
    Params params;
    for (int t = 0; t < kTables; ++t) {
        if (ids[t].isEmpty())
            continue;
        // Lists padded to a power of two (the last ID again): few statement texts, each kept
        // prepared, rather than one per count of goods.
        qsizetype n = 1;
        // With five IDs n goes 1, 2, 4, 8 and the last ID fills three more places; a repeat in the
        // list changes nothing in which rows match.
        while (n < ids[t].size())
            n *= 2;
        while (ids[t].size() < n)
            ids[t] << ids[t].last();
        BoundSql s{u"SELECT %1, ID FROM %2 WHERE 1=1"_s.arg(t).arg(QLatin1String(kTableNames[t])), {}};
        AppendInCondition(s, u"ID"_s, ids[t]);
        parts << s.sql;
        params += s.params;
    }
    bool ok = false;
    QSet<std::pair<int, qint64>> found;
    for (const SqlRows::Row r : SqlRowsOf(parts.join(u" UNION ALL "_s), params, &ok))
        found.insert({r.value(0).toInt(), WholeNumber(r.value(1))});
    // Without this stop a failed query would leave IDs out of found and report existing records as
    // deleted.
    if (!ok)
        return Refusal::failure();

    // Rows count per line category, as the grids show them.
    QHash<int, int> seen;
    QList<int> rows;
    // Lines of categories A, A, B get the rows 1, 2, 1.
    for (const DocLine &l : doc.lines)
        rows << ++seen[l.DJLB];
    for (const Ref &r : std::as_const(refs)) {
        if (found.contains({int(r.table), r.id}))
            continue;
        const QString label = QString::fromUtf8(r.label);
        if (r.where == Header)
            return Refusal::message(missingText(label), -1, QLatin1String(r.field));
        const int n = r.where == Line ? rows[r.index] : r.index + 1;
        // The text shows the row within the category, but the refusal carries the 0-based position
        // among all lines: the third line above reads as row 1 and passes index 2.
        Refusal refusal = Refusal::message(missingText(u"第%1行的"_s.arg(n) + label), r.index, QLatin1String(r.field));
        refusal.moneyRow = r.where == Money;
        if (r.where == Line) {
            const int set = doc.lines[r.index].DJLB;
            // Both assembly sets count from 1, so the row number alone would not tell which set is
            // meant.
            if (set == DJLB::AssemblyOut || set == DJLB::AssemblyIn)
                refusal.lineSet = set;
        }
        return refusal;
    }
    return Refusal();
}

}  // namespace kalmor
