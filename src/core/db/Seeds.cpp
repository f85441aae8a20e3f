/*
 * Builds the SQL text that gives a database its first rows; nothing here runs it. The rows go
 * through insertIfMissing with fixed IDs, so they can refer to one another by number.
 * SeedStatements lists them table by table and ends with the statements that bring the identity
 * counters up to date. A single catalogue row comes from CatalogueRowStatement, which must count
 * the buttons just as SeedStatements does, so that both give a button the same ID.
 */
#include "core/db/Seeds.h"

#include "core/db/Catalogue.h"

using namespace Qt::StringLiterals;

namespace kalmor {

namespace {

// Doubling the quote keeps it inside the literal: a'b becomes 'a''b'.
QString q(const QString &s)
{
    QString t = s;
    t.replace(u"'"_s, u"''"_s);
    return u"'"_s + t + u"'"_s;
}

// INSERT ... SELECT ... WHERE NOT EXISTS: the one idempotent insert both engines accept.
QString insertIfMissing(const QString &table, const QString &cols, const QString &values, int id)
{
    // The first arg call fills %1 to %3 together and the second puts the ID into %4, so the values
    // must not hold a marker such as %1 themselves. A row is found by its ID alone, and one that
    // exists keeps its content.
    return u"INSERT INTO %1 (%2) SELECT %3 WHERE NOT EXISTS (SELECT 1 FROM %1 WHERE ID=%4)"_s.arg(table, cols, values)
        .arg(id);
}

// The catalogue row of a navigation button, the qxId-th button with a permission number.
QString catalogueRow(const NavButton &b, int qxId)
{
    const RightFlags f = DefaultRights(b.tag);
    QString ctmc = b.window;
    if (ctmc.startsWith(u'T'))
        ctmc.remove(0, 1);
    // MKID is the tab plus one, in step with the QXMK rows, whose IDs start at 1: tab 0 gives 1.
    return insertIfMissing(u"QX"_s, u"ID,MKID,TAG,CTMC,GN,SY,XZ,XG,SC,DY,SH"_s,
                           u"%1,%2,%3,%4,%5,%6,%7,%8,%9,%10,%11"_s.arg(qxId)
                               .arg(b.tab + 1)
                               .arg(b.tag)
                               .arg(q(ctmc), q(b.caption))
                               .arg(f.sy)
                               .arg(f.xz)
                               .arg(f.xg)
                               .arg(f.sc)
                               .arg(f.dy)
                               .arg(f.sh),
                           qxId);
}

}  // namespace

QString CatalogueRowStatement(int tag)
{
    // The ID is the button's place among those with a nonzero tag: for tags 0, 11, 0, 12 the
    // button with 12 gets ID 2. Putting a numbered button in the middle of the list shifts the IDs
    // behind it.
    int qxId = 0;
    for (const NavButton &b : NavButtons()) {
        if (b.tag == 0)
            continue;
        ++qxId;
        if (b.tag == tag)
            return catalogueRow(b, qxId);
    }
    return QString();
}

QStringList SeedStatements(Engine e)
{
    QStringList out;
    // The 1 in the values and kAdministratorId must agree, or the check would look for another row
    // than the one inserted.
    out << insertIfMissing(u"CZY"_s, u"ID,CZYBH,CZYXM,MM,BZ,TY"_s,
                           u"1,'001',%1,NULL,NULL,0"_s.arg(q(u"系统管理员"_s)), kAdministratorId);

    const QStringList &groups = PermissionGroups();
    for (int i = 0; i < groups.size(); ++i)
        out << insertIfMissing(u"QXLB"_s, u"ID,MKMC"_s, u"%1,%2"_s.arg(i + 1).arg(q(groups[i])), i + 1);
    const QStringList &modules = PermissionModules();
    for (int i = 0; i < modules.size(); ++i)
        out << insertIfMissing(u"QXMK"_s, u"ID,LBID,MKMC"_s, u"%1,2,%2"_s.arg(i + 1).arg(q(modules[i])), i + 1);
    int qxId = 0;
    for (const NavButton &b : NavButtons())
        if (b.tag != 0)
            out << catalogueRow(b, ++qxId);

    struct Subject {
        int id, lb;
        const char16_t *code, *name, *zjm;
    };
    // Subjects 2 and 3 are the advance subjects; they belong to no list (kind 0), so the
    // pickers that add them to the money accounts never show them twice.
    const Subject subjects[] = {
        {1, 1, u"00001", u"现金", u"XJ"},       {2, 0, u"00001", u"预付账款", u"YFZK"},
        {3, 0, u"00002", u"预收账款", u"YSZK"}, {4, 1, u"00002", u"银行存款", u"YHCK"},
        {5, 2, u"00001", u"其他收入", u"QTSR"}, {6, 2, u"00002", u"利息收入", u"LXSR"},
        {7, 3, u"00001", u"办公费用", u"BGFY"}, {8, 3, u"00002", u"差旅费用", u"CLFY"},
    };
    for (const Subject &s : subjects)
        out << insertIfMissing(u"KJKM"_s, u"ID,PID,KMBH,KMMC,ZJM,BZ,LB,XTKM"_s,
                               u"%1,0,%2,%3,%4,NULL,%5,1"_s.arg(s.id)
                                   .arg(q(QString::fromUtf16(s.code)), q(QString::fromUtf16(s.name)),
                                        q(QString::fromUtf16(s.zjm)))
                                   .arg(s.lb),
                               s.id);

    out << insertIfMissing(u"CK"_s, u"ID,CKBH,CKMC,ZJM,BZ"_s, u"1,'00001',%1,'ZC',NULL"_s.arg(q(u"总仓"_s)), 1);
    out << insertIfMissing(u"HPFL"_s, u"ID,PID,FLBH,FLMC,ZJM,BZ"_s, u"1,0,'00000',%1,'QBHP',NULL"_s.arg(q(u"全部货品"_s)), 1);
    // Both roots have the code 00000 and differ in DWLB, which the unique key over DWLB and FLBH
    // allows.
    out << insertIfMissing(u"WLDWFL"_s, u"ID,PID,DWLB,FLBH,FLMC,ZJM,BZ"_s,
                           u"1,0,1,'00000',%1,'QBKH',NULL"_s.arg(q(u"全部客户"_s)), 1);
    out << insertIfMissing(u"WLDWFL"_s, u"ID,PID,DWLB,FLBH,FLMC,ZJM,BZ"_s,
                           u"2,0,2,'00000',%1,'QBGYS',NULL"_s.arg(q(u"全部供应商"_s)), 2);
    out << insertIfMissing(u"DQ"_s, u"ID,PID,FLBH,FLMC,ZJM,BZ"_s, u"1,0,'00000',%1,'QBDQ',NULL"_s.arg(q(u"全部地区"_s)), 1);

    // Keys inserted explicitly must not be handed out again by PostgreSQL's identity.
    for (const char16_t *t : {u"CZY", u"QXLB", u"QXMK", u"QX", u"KJKM", u"CK", u"HPFL", u"WLDWFL", u"DQ"}) {
        // This has to follow the inserts, whose IDs it accounts for. A table seeded with fixed IDs
        // above belongs in this list; an empty text means the engine needs no such step.
        const QString s = Dialect::resyncIdentity(e, QString::fromUtf16(t));
        if (!s.isEmpty())
            out << s;
    }
    return out;
}

}  // namespace kalmor
