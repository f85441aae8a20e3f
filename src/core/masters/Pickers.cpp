/*
 * Builds the statements behind the lists, searches and pickers, as SQL text with its values bound
 * beside it. A typical builder starts from a SELECT that already has a WHERE, passes it through
 * the append helpers, which add " AND ..." conditions, and closes it with ORDER BY, so nothing may
 * be appended after that. Text and parameters grow together: the values must be pushed in the
 * order in which their marks stand in the statement. Table and column names are spliced in as text
 * and come from the code or the kind tables, while what the user types is only bound.
 */
#include "core/masters/Pickers.h"

#include "core/db/Dialect.h"

#include <algorithm>
#include <array>
#include <bit>

using namespace Qt::StringLiterals;

namespace kalmor {

namespace {

// The mnemonic column is named without an alias here, so a caller that needs it qualified passes a
// blank `zjm` and adds that condition itself, as AnyPartnerPickerSQL does.
void appendTexts(BoundSql &s, const QString &code, const QString &name, const SearchTexts &t)
{
    AppendLikeCondition(s, code, t.code);
    AppendLikeCondition(s, name, t.name);
    AppendLikeCondition(s, u"ZJM"_s, t.zjm);
}

// The category and its descendants, or nothing when no category is chosen.
void appendCategory(BoundSql &s, const QString &column, const QString &treeTable, qint64 categoryId)
{
    // 0 means no filter at all, whereas an empty ID list further down means no rows; without this
    // return the two cases would merge.
    if (categoryId == 0)
        return;
    AppendInCondition(s, column, CollectChildIDList(treeTable, categoryId));
}

}  // namespace

void AppendLikeCondition(BoundSql &s, const QString &column, const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return;
    s.sql += u" AND COALESCE(%1,'') %2 ?"_s.arg(column, Dialect::ilike()) + LikeEscapeClause();
    s.params << LikeContains(t);
}

void AppendInCondition(BoundSql &s, const QString &column, const QList<qint64> &ids)
{
    // The empty list has to leave here: the padding below repeats the last ID, and there is none
    // to repeat.
    if (ids.isEmpty()) {
        s.sql += u" AND 1=0"_s;
        return;
    }
    // Up to a power of two, the last ID named again (IN takes it once however often it is named):
    // a handful of statement texts then serve every count, each kept prepared and soon planned
    // once. A long list goes as it is.
    constexpr qsizetype kPadded = 1024;
    // Five IDs give n = 8: `min(i, 4)` then binds the fifth ID four times, in positions 4 to 7.
    // 1024 IDs still fit the padded form, 1025 are bound exactly.
    const qsizetype n = ids.size() <= kPadded ? qsizetype(std::bit_ceil(size_t(ids.size()))) : ids.size();
    s.params.reserve(s.params.size() + n);
    for (qsizetype i = 0; i < n; ++i)
        s.params << ids.at(std::min(i, ids.size() - 1));
    // The marks of each padded count, made once: a save names a few such lists.
    thread_local std::array<QString, std::bit_width(size_t(kPadded))> padded;
    QString made;
    const QString *marks = &made;
    if (n <= kPadded) {
        // A power of two has its exponent as the slot: n = 1 uses slot 0, n = 8 slot 3, n = 1024
        // slot 10, the last of the eleven. Each thread fills its own slots on first use, so no
        // lock is needed.
        QString &kept = padded[size_t(std::countr_zero(size_t(n)))];
        if (kept.isEmpty())
            kept = QStringList(n, u"?"_s).join(u',');
        marks = &kept;
    } else {
        made = QStringList(n, u"?"_s).join(u',');
    }
    s.sql += u" AND "_s + column + u" IN ("_s + *marks + u')';
}

// DDW is joined once per unit role, XM 0, 1 and 2, and the left joins keep goods that lack a unit
// or category. This counts on at most one DDW row per goods and XM; a second one would list the
// goods twice.
QString GetGoodsListSQL()
{
    // Joins rather than one sub-select per unit column: the list is read whenever a document
    // or report window is activated, and grows with the shop's goods.
    return u"SELECT H.ID AS ID, H.HPBH AS HPBH, H.HPMC AS HPMC, H.JC AS JC, H.ZJM AS ZJM, "
           "F.FLMC AS FLMC, H.GG AS GG, H.XH AS XH, H.CD AS CD, "
           "W0.DWMC AS DWMC_JB, W1.DWMC AS DWMC_FZ1, D1.DWGX AS DWGX_FZ1, "
           "W2.DWMC AS DWMC_FZ2, D2.DWGX AS DWGX_FZ2, "
           "H.FDWID AS FDWID, FW.DWMC AS FDWMC, H.BZ AS BZ "
           "FROM HP H "
           "LEFT JOIN HPFL F ON F.ID=H.FLID "
           "LEFT JOIN DDW D0 ON D0.HPID=H.ID AND D0.XM=0 LEFT JOIN DW W0 ON W0.ID=D0.DWID "
           "LEFT JOIN DDW D1 ON D1.HPID=H.ID AND D1.XM=1 LEFT JOIN DW W1 ON W1.ID=D1.DWID "
           "LEFT JOIN DDW D2 ON D2.HPID=H.ID AND D2.XM=2 LEFT JOIN DW W2 ON W2.ID=D2.DWID "
           "LEFT JOIN DW FW ON FW.ID=H.FDWID "
           "ORDER BY H.ID"_s;
}

// Compares the pieces as text, so " 12" or "012" does not match "12", whereas ParseIDList trims
// and converts them.
bool IsInIDList(const QString &list, const QString &item)
{
    // Every piece between the separators counts, the empty one too.
    return list.split(u'|').contains(item);
}

// Duplicates stay in the result: "5|x||7|5" gives 5, 7, 5.
QList<qint64> ParseIDList(const QString &list)
{
    QList<qint64> ids;
    for (const QString &piece : list.split(u'|', Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint64 id = piece.trimmed().toLongLong(&ok);
        if (ok)
            ids << id;
    }
    return ids;
}

BoundSql PartnerListSQL(int dwlb) { return {u"SELECT * FROM WLDW WHERE DWLB=? ORDER BY ID"_s, {dwlb}}; }

BoundSql MasterSearchSQL(MasterKind kind, const SearchTexts &texts)
{
    const MasterKindInfo &i = MasterInfo(kind);
    BoundSql s{u"SELECT * FROM %1 WHERE 1=1"_s.arg(i.table), {}};
    // Kinds with a key share their table with others, so without this condition a search would
    // also return rows of the sibling kinds.
    if (!i.keyField.isEmpty()) {
        s.sql += u" AND %1=?"_s.arg(i.keyField);
        s.params << i.keyValue;
    }
    appendTexts(s, i.codeField, i.nameField, texts);
    s.sql += u" ORDER BY ID"_s;
    return s;
}

BoundSql PartnerPickerSQL(int dwlb, qint64 categoryId, const SearchTexts &texts)
{
    BoundSql s{u"SELECT * FROM WLDW WHERE DWLB=?"_s, {dwlb}};
    appendCategory(s, u"FLID"_s, u"WLDWFL"_s, categoryId);
    appendTexts(s, u"DWBH"_s, u"DWMC"_s, texts);
    s.sql += u" ORDER BY ID"_s;
    return s;
}

BoundSql AnyPartnerPickerSQL(bool byKind, int dwlb, qint64 categoryId, const SearchTexts &texts)
{
    // The category name is looked up by DWLB and ID together, and a partner without a matching
    // category stays in the list with FLMC null.
    BoundSql s{u"SELECT W.*, (SELECT FLMC FROM WLDWFL WHERE DWLB=W.DWLB AND ID=W.FLID) AS FLMC FROM WLDW W WHERE 1=1"_s, {}};
    // Without `byKind` both `dwlb` and `categoryId` are ignored, even when they carry a value.
    if (byKind) {
        s.sql += u" AND W.DWLB=?"_s;
        s.params << dwlb;
        appendCategory(s, u"W.FLID"_s, u"WLDWFL"_s, categoryId);
    }
    appendTexts(s, u"W.DWBH"_s, u"W.DWMC"_s, SearchTexts{texts.code, texts.name, QString()});
    AppendLikeCondition(s, u"W.ZJM"_s, texts.zjm);
    s.sql += u" ORDER BY W.DWLB, W.ID"_s;
    return s;
}

BoundSql GoodsSearchSQL(qint64 categoryId, const SearchTexts &texts)
{
    BoundSql s{u"SELECT * FROM HP WHERE 1=1"_s, {}};
    appendCategory(s, u"FLID"_s, u"HPFL"_s, categoryId);
    appendTexts(s, u"HPBH"_s, u"HPMC"_s, texts);
    s.sql += u" ORDER BY ID"_s;
    return s;
}

// Unlike GoodsSearchSQL, 0 is no shortcut for all goods here: the IDs CollectChildIDList returns
// are always applied, and an empty result shows no rows.
BoundSql GoodsOfCategorySQL(qint64 categoryId)
{
    BoundSql s{u"SELECT * FROM HP WHERE 1=1"_s, {}};
    AppendInCondition(s, u"FLID"_s, CollectChildIDList(u"HPFL"_s, categoryId));
    s.sql += u" ORDER BY ID"_s;
    return s;
}

// There is no DWLB condition, so the kind of the partners follows solely from the categories
// collected.
BoundSql PartnersOfCategorySQL(qint64 categoryId)
{
    BoundSql s{u"SELECT * FROM WLDW WHERE 1=1"_s, {}};
    AppendInCondition(s, u"FLID"_s, CollectChildIDList(u"WLDWFL"_s, categoryId));
    s.sql += u" ORDER BY ID"_s;
    return s;
}

BoundSql SettlementPickerSQL(int djlb, const SettlementFilter &f)
{
    const bool purchase = djlb == 15;
    const int source = purchase ? 2 : 5, back = purchase ? 3 : 6;
    // The column keeps its own name as alias, so readers see JE, YJSJE and WJSJE with the sign
    // applied: a return with JE 100 is listed as -100. The open-amount test in the WHERE reads the
    // stored value, where the sign makes no difference.
    auto sign = [&](const QString &c) {
        return u"CASE WHEN D.DJLB=%1 THEN -D.%2 ELSE D.%2 END AS %2"_s.arg(back).arg(c);
    };
    BoundSql s;
    s.sql = u"SELECT D.ID, D.DJRQ, D.DJBH, CASE WHEN D.DJLB=%1 THEN '%2' ELSE '%3' END AS DJLB_C, D.DWID, "
            "W.DWBH, W.DWMC, D.BZ, "_s.arg(QString::number(back), purchase ? u"进货退货单"_s : u"销售退货单"_s,
                                          purchase ? u"进货单"_s : u"销售单"_s)
        + sign(u"JE"_s) + u", "_s + sign(u"YJSJE"_s) + u", "_s + sign(u"WJSJE"_s)
        + u" FROM DJ D LEFT JOIN WLDW W ON W.ID=D.DWID WHERE D.DJLB IN (?,?) AND D.SH<>0 AND COALESCE(D.WJSJE,0)<>0"_s;
    s.params << source << back;
    // Any other category has fallen to the sales side above; this empties the result while its
    // columns stay the same.
    if (djlb != 15 && djlb != 16)
        s.sql += u" AND 1=0"_s;
    if (f.byDate) {
        s.sql += u" AND D.DJRQ>=? AND D.DJRQ<=?"_s;
        s.params << f.begin << f.end;
    }
    if (f.partner != 0) {
        s.sql += u" AND D.DWID=?"_s;
        s.params << f.partner;
    }
    AppendLikeCondition(s, u"D.DJBH"_s, f.number);
    s.sql += u" ORDER BY D.ID"_s;
    return s;
}

BoundSql SubjectPickerSQL(int djlb, const SearchTexts &texts)
{
    BoundSql s;
    // The union is wrapped as Y so that the text conditions appended later narrow both halves;
    // added to the bare union they would reach only the second.
    auto combined = [&](int extraId) {
        // The advance subject follows the money accounts.
        s.sql = u"SELECT Y.* FROM (SELECT K.*, 0 AS PX FROM KJKM K WHERE K.LB=1 "
                "UNION ALL SELECT K.*, 1 AS PX FROM KJKM K WHERE K.ID=?) Y WHERE 1=1"_s;
        s.params << extraId;
    };
    switch (djlb) {
    case 1: case 4: case 17: case 18:
        s.sql = u"SELECT * FROM KJKM WHERE LB=1"_s;
        break;
    case 2: case 3: case 15:
        combined(2);
        break;
    case 5: case 6: case 16:
        combined(3);
        break;
    case 1701:
        s.sql = u"SELECT * FROM KJKM WHERE LB=2"_s;
        break;
    case 1801:
        s.sql = u"SELECT * FROM KJKM WHERE LB=3"_s;
        break;
    default:
        s.sql = u"SELECT * FROM KJKM WHERE 1=0"_s;
        break;
    }
    appendTexts(s, u"KMBH"_s, u"KMMC"_s, texts);
    // PX exists only in the combined form, which is recognised by its opening text, so the "SELECT
    // Y.*" in `combined` and this test must change together.
    s.sql += s.sql.startsWith(u"SELECT Y.*"_s) ? u" ORDER BY PX, ID"_s : u" ORDER BY ID"_s;
    return s;
}

BoundSql TreeSearchSQL(TreeKind kind, const SearchTexts &texts)
{
    const TreeKindInfo &i = TreeInfo(kind);
    BoundSql s{u"SELECT * FROM %1 WHERE 1=1"_s.arg(i.table), {}};
    // A `dwlb` of 0 marks a tree that is not split by partner kind.
    if (i.dwlb != 0) {
        s.sql += u" AND DWLB=?"_s;
        s.params << i.dwlb;
    }
    appendTexts(s, i.codeField, i.nameField, texts);
    s.sql += u" ORDER BY ID"_s;
    return s;
}

BoundSql TreePickerSQL(TreeKind kind, const QString &name)
{
    return TreeSearchSQL(kind, SearchTexts{QString(), name, QString()});
}

}  // namespace kalmor
