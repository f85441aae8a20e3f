/*
 * Gives the code columns of the master tables unique indexes, and makes the counter table with its
 * own key. The list in CodeKeys drives both ways in: SchemaKeyStatements turns it into SQL text,
 * while EnsureSchemaKeys works on the open connection. The latter reads the names of the existing
 * tables and indexes once, makes what is not among them, and looks for duplicates before it tries
 * a code's index. Failed statements are logged and the work goes on; duplicate codes come back as
 * text for the user.
 */
#include "core/db/SchemaKeys.h"

#include "core/db/Database.h"
#include "core/db/Schema.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QDebug>

using namespace Qt::StringLiterals;

namespace kalmor {

namespace {

// For a scoped code the scope column leads the index: the WLDW entry gives UX_WLDW_DWLB_DWBH ON
// WLDW (DWLB,DWBH). A NULL code stays outside the index too, because a comparison with NULL is not
// true.
QString keySql(const CodeKey &k)
{
    const QString columns = k.scope ? u"%1,%2"_s.arg(QLatin1String(k.scope), QLatin1String(k.code)) : QLatin1String(k.code);
    return u"CREATE UNIQUE INDEX IF NOT EXISTS %1 ON %2 (%3) WHERE %4 <> ''"_s.arg(
        QLatin1String(k.index), QLatin1String(k.table), columns, QLatin1String(k.code));
}

// The counter of the document numbering (BHJS, a table of the schema) and its key.
const QString kCounterKey = u"CREATE UNIQUE INDEX IF NOT EXISTS UX_BHJS_ZD_QZ ON BHJS (ZD,QZ)"_s;

// The table comes before its key, which could not be made without it. BHJS has to be in the schema
// description, since what FindTable returns is dereferenced at once.
QStringList counterSql(Engine e) { return {TableStatement(*FindTable(u"BHJS"_s), e), kCounterKey}; }

bool runQuiet(const QString &sql)
{
    QSqlQuery q(Db());
    if (q.exec(sql))
        return true;
    qWarning().noquote() << sql << "failed:" << q.lastError().text();
    return false;
}

// Names of the tables and indexes the database holds, in lower case: one statement.
bool existingObjects(Engine e, QSet<QString> &names)
{
    QSqlQuery q(Db());
    const QString sql = e == Engine::Postgres
        ? u"SELECT LOWER(indexname) FROM pg_indexes WHERE schemaname=current_schema() "
          "UNION ALL SELECT LOWER(tablename) FROM pg_tables WHERE schemaname=current_schema()"_s
        : u"SELECT LOWER(name) FROM sqlite_master WHERE type IN ('index','table')"_s;
    if (!q.exec(sql)) {
        qWarning().noquote() << "reading the schema failed:" << q.lastError().text();
        return false;
    }
    while (q.next())
        names.insert(q.value(0).toString());
    return true;
}

// The codes held more than once, as the message shows them ("00001、00002"; the scope's value
// in front where codes are unique per kind).
QString duplicates(const CodeKey &k)
{
    // The code comes first here, unlike in keySql, so value(0) is the code and value(1) the scope.
    // Grouping by both means that code 00001 under kinds 1 and 2 is no duplicate, while 00001
    // twice under kind 1 shows as "1:00001".
    const QString columns = k.scope ? u"%1,%2"_s.arg(QLatin1String(k.code), QLatin1String(k.scope)) : QLatin1String(k.code);
    QSqlQuery q(Db());
    if (!q.exec(u"SELECT %1 FROM %2 WHERE %3 <> '' GROUP BY %1 HAVING COUNT(*) > 1 ORDER BY %1"_s.arg(
            columns, QLatin1String(k.table), QLatin1String(k.code)))) {
        qWarning().noquote() << "looking for duplicate codes failed:" << q.lastError().text();
        return QString();
    }
    QStringList codes;
    while (q.next() && codes.size() < 20) {
        const QString code = q.value(0).toString();
        codes << (k.scope ? q.value(1).toString() + u':' + code : code);
    }
    if (q.next())
        codes << u"…"_s;
    return codes.join(u"、"_s);
}

}  // namespace

const QList<CodeKey> &CodeKeys()
{
    static const QList<CodeKey> keys{
        {"UX_HP_HPBH", "HP", nullptr, "HPBH", "货品编号"},
        {"UX_DDW_TM", "DDW", nullptr, "TM", "条码"},
        {"UX_CK_CKBH", "CK", nullptr, "CKBH", "仓库编号"},
        {"UX_DW_DWBH", "DW", nullptr, "DWBH", "单位编号"},
        {"UX_PP_PPBH", "PP", nullptr, "PPBH", "品牌编号"},
        {"UX_BM_BMBH", "BM", nullptr, "BMBH", "部门编号"},
        {"UX_ZY_ZYBH", "ZY", nullptr, "ZYBH", "职员编号"},
        {"UX_WLDW_DWLB_DWBH", "WLDW", "DWLB", "DWBH", "往来单位编号"},
        {"UX_WLDWFL_DWLB_FLBH", "WLDWFL", "DWLB", "FLBH", "单位分类编号"},
        {"UX_DQ_FLBH", "DQ", nullptr, "FLBH", "地区编号"},
    };
    return keys;
}

QStringList SchemaKeyStatements(Engine)
{
    QStringList out;
    for (const CodeKey &k : CodeKeys())
        out << keySql(k);
    return out << kCounterKey;
}

QString EnsureSchemaKeys(Engine e)
{
    QSet<QString> names;
    if (!existingObjects(e, names))
        return QString();
    if (!names.contains(u"bhjs"_s) || !names.contains(u"ux_bhjs_zd_qz"_s)) {
        for (const QString &sql : counterSql(e))
            runQuiet(sql);
    }
    for (const QString &sql : IndexCatchUpStatements(e, names))
        runQuiet(sql);  // another workstation starting at once may have done it: no harm
    QStringList found;
    for (const CodeKey &k : CodeKeys()) {
        // An index that is already there spares its table the grouping scan. Names are compared in
        // lower case because PostgreSQL folds unquoted names and SQLite keeps them as written.
        if (names.contains(QString::fromLatin1(k.index).toLower()))
            continue;
        const QString codes = duplicates(k);
        if (codes.isEmpty()) {
            runQuiet(keySql(k));  // another workstation starting at once may have made it: no harm
            continue;
        }
        // One line per table, such as 货品编号（HP）：00001、00002.
        found << QString::fromUtf8(k.label) + u"（"_s + QLatin1String(k.table) + u"）："_s + codes;
    }
    if (found.isEmpty())
        return QString();
    return u"以下编号在数据库中重复，在修改之前不能保证这些编号不再重复：\n"_s + found.join(u'\n');
}

}  // namespace kalmor
