#include "core/db/Schema.h"

#include "core/db/DocKinds.h"

#include "core/db/SchemaKeys.h"

#include <QRegularExpression>

namespace kalmor {

namespace {

using K = ColKind;

TableDef table(const QString &name, std::initializer_list<ColumnDef> cols)
{
    TableDef t{name, {ColumnDef{QStringLiteral("ID"), K::AutoNumber}}};
    for (const ColumnDef &c : cols)
        t.columns << c;
    return t;
}


QList<TableDef> buildTables()
{
    QList<TableDef> t;
    t << table("DJ", {{"GUID", K::Text}, {"DJBH", K::Text}, {"ZDBH", K::Text}, {"DJRQ", K::Date},
                      {"DJLB", K::Long}, {"DWID", K::Long}, {"CKID", K::Long}, {"CKID2", K::Long},
                      {"BMID", K::Long}, {"JBRID", K::Long}, {"SHID", K::Long}, {"KMID", K::Long},
                      {"BZ", K::Text}, {"JE", K::Dec}, {"YJSJE", K::Dec}, {"WJSJE", K::Dec},
                      {"BCJSJE", K::Dec}, {"ZDRID", K::Long}, {"ZDSJ", K::Timestamp}, {"JHRQ", K::Date},
                      {"JZRQ", K::Date}, {"YDID", K::Long}, {"SKLB", K::Long}, {"SH", K::YesNo},
                      {"DJLX", K::Text}, {"YY", K::Text}, {"YYJE", K::Dec}, {"SHXH", K::Long}, {"BBH", K::Long}});
    t << table("DJL", {{"GUID", K::Text}, {"ZDBH", K::Text}, {"DJLB", K::Long}, {"HPID", K::Long},
                       {"CKID", K::Long}, {"CKID2", K::Long}, {"DWID", K::Long}, {"SL", K::Dec},
                       {"DJ", K::Dec}, {"JE", K::Dec}, {"ZK", K::Dec}, {"ZHDJ", K::Dec}, {"ZHJE", K::Dec},
                       {"SHL", K::Dec}, {"HSDJ", K::Dec}, {"SHE", K::Dec}, {"JSHJ", K::Dec},
                       {"CBJE", K::Dec}, {"FSL", K::Dec}, {"ZMSL", K::Dec}, {"FZMSL", K::Dec},
                       {"SHSL", K::Dec}, {"THSL", K::Dec}, {"YDID", K::Long}, {"KMID", K::Long},
                       {"YJSJE", K::Dec}, {"WJSJE", K::Dec}, {"BCJSJE", K::Dec}, {"YE", K::Dec},
                       {"SKLB", K::Long}, {"JHRQ", K::Date}, {"JZRQ", K::Date}, {"BZ", K::Text},
                       {"CBCY", K::Dec}, {"SHXH", K::Long}});
    t << table("KC", {{"CKID", K::Long}, {"HPID", K::Long}, {"SL", K::Dec}, {"JE", K::Dec}, {"FSL", K::Dec},
                      {"ZJLID", K::Long}, {"ZHXH", K::Long}});
    t << table("KCBJ", {{"HPID", K::Long}, {"CKID", K::Long}, {"DJLB", K::Long}, {"XX", K::Dec},
                        {"SX", K::Dec}, {"ZDRID", K::Long}, {"ZDSJ", K::Date}, {"ORDER", K::Long}});
    t << table("WLDWZ", {{"DWID", K::Long}, {"YSYF", K::Dec}, {"YUSYF", K::Dec}});
    t << table("WLDW", {{"DWBH", K::Text}, {"DWMC", K::Text}, {"JC", K::Text}, {"ZJM", K::Text},
                        {"DWLB", K::Long}, {"FLID", K::Long}, {"DQID", K::Long}, {"LXR", K::Text},
                        {"DH", K::Text}, {"DZ", K::Text}, {"SH", K::Text}, {"KHYH", K::Text},
                        {"YHZH", K::Text}, {"BZ", K::Text}, {"QCYSYF", K::Dec}, {"QCYUSYF", K::Dec}});
    t << table("WLDWFL", {{"PID", K::Long}, {"DWLB", K::Long}, {"FLBH", K::Text}, {"FLMC", K::Text},
                          {"ZJM", K::Text}, {"BZ", K::Text}});
    t << table("DQ", {{"PID", K::Long}, {"FLBH", K::Text}, {"FLMC", K::Text}, {"ZJM", K::Text}, {"BZ", K::Text}});
    t << table("HP", {{"HPBH", K::Text}, {"HPMC", K::Text}, {"JC", K::Text}, {"ZJM", K::Text},
                      {"FLID", K::Long}, {"GG", K::Text}, {"XH", K::Text}, {"CD", K::Text},
                      {"PPID", K::Long}, {"FDWID", K::Long}, {"CBJJ", K::Text}, {"BZ", K::Text}});
    t << table("HPFL", {{"PID", K::Long}, {"FLBH", K::Text}, {"FLMC", K::Text}, {"ZJM", K::Text}, {"BZ", K::Text}});
    t << table("DDW", {{"HPID", K::Long}, {"XM", K::Long}, {"DWID", K::Long}, {"DWGX", K::Dec},
                       {"LSJ", K::Dec}, {"ZDSJ", K::Dec}, {"YSSJ1", K::Dec}, {"YSSJ2", K::Dec},
                       {"YSSJ3", K::Dec}, {"TM", K::Text}});
    t << table("DW", {{"DWBH", K::Text}, {"DWMC", K::Text}, {"ZJM", K::Text}, {"BZ", K::Text}});
    t << table("PP", {{"PPBH", K::Text}, {"PPMC", K::Text}, {"ZJM", K::Text}, {"BZ", K::Text}});
    t << table("CK", {{"CKBH", K::Text}, {"CKMC", K::Text}, {"ZJM", K::Text}, {"BZ", K::Text}});
    t << table("BM", {{"BMBH", K::Text}, {"BMMC", K::Text}, {"ZJM", K::Text}, {"BZ", K::Text}});
    t << table("ZY", {{"ZYBH", K::Text}, {"ZYXM", K::Text}, {"ZJM", K::Text}, {"XB", K::Text},
                      {"BMID", K::Long}, {"CSRQ", K::Date}, {"SJ", K::Text}, {"RZRQ", K::Date},
                      {"SFZ", K::Text}, {"XL", K::Text}, {"JG", K::Text}, {"ZZ", K::Text},
                      {"YHZH", K::Text}, {"BZ", K::Text}, {"ZT", K::YesNo}});
    t << table("KJKM", {{"PID", K::Long}, {"KMBH", K::Text}, {"KMMC", K::Text}, {"ZJM", K::Text},
                        {"BZ", K::Text}, {"LB", K::Long}, {"XTKM", K::YesNo}});
    t << table("SHFS", {{"SHBH", K::Text}, {"SHMC", K::Text}});
    t << table("CZY", {{"CZYBH", K::Text}, {"CZYXM", K::Text}, {"MM", K::Text}, {"BZ", K::Text}, {"TY", K::YesNo}});
    t << table("QXLB", {{"MKMC", K::Text}});
    t << table("QXMK", {{"LBID", K::Long}, {"MKMC", K::Text}});
    t << table("QX", {{"MKID", K::Long}, {"TAG", K::Long}, {"CTMC", K::Text}, {"GN", K::Text},
                      {"SY", K::Long}, {"XZ", K::Long}, {"XG", K::Long}, {"SC", K::Long},
                      {"DY", K::Long}, {"SH", K::Long}});
    t << table("CZYQX", {{"CZYID", K::Long}, {"QXID", K::Long}, {"SY", K::Long}, {"XZ", K::Long},
                         {"XG", K::Long}, {"SC", K::Long}, {"DY", K::Long}, {"SH", K::Long}});
    t << table("STSZ", {{"SNAME", K::Text}, {"SVALUE", K::Text}});
    t << table("LPZ", {{"CTMC", K::Text}, {"WGMC", K::Text}, {"LMC", K::Text}, {"LBT", K::Text},
                       {"ZBT", K::Text}, {"KD", K::Long}, {"WZ", K::Long}, {"XS", K::YesNo}});
    t << table("XD", {{"YDID", K::Long}, {"DJLB", K::Long}, {"ZDRID", K::Long}, {"XZ", K::YesNo}});
    t << table("XDL", {{"YDID", K::Long}, {"DJLB", K::Long}, {"ZDRID", K::Long}, {"XZ", K::YesNo}});
    // The counter of the document numbering: the last serial handed out per number field
    // ("ZDBH", "DJBH") and stem (prefix, "_" and the day, "JH_20240115"). Only PostgreSQL draws
    // from it.
    t << table("BHJS", {{"ZD", K::Text}, {"QZ", K::Text}, {"XH", K::Long}});
    t.last().addedLater = true;
    return t;
}

QString typeSql(ColKind k, Engine e)
{
    switch (k) {
    case K::AutoNumber: return Dialect::identityColumn(e);
    case K::Long: return QStringLiteral("INTEGER");
    case K::Text: return QStringLiteral("VARCHAR(%1)").arg(kTextColumnSize);
    case K::Date: return QStringLiteral("DATE");
    case K::Timestamp: return QStringLiteral("TIMESTAMP");
    case K::YesNo: return QStringLiteral("SMALLINT NOT NULL DEFAULT 0");
    case K::Dec: return QStringLiteral("NUMERIC(19,4)");
    }
    return QString();
}

struct IndexDef {
    const char *name;
    const char *table;
    const char *columns;
    bool unique;
    QString where;
    // Where SQLite's differ: the key of every SQLite index ends in the row's ID already.
    const char *sqliteColumns = nullptr;
};

// Unique keys the posting and settings code relies on, and the link columns every
// posting, list and report follows.
const IndexDef kIndexes[] = {
    {"UX_KC_CKID_HPID", "KC", "CKID,HPID", true, {}},
    // A goods item's stock rows in every warehouse, among which the latest incoming line (the
    // cost beyond stock) is picked. The goods alone: a key holding the latest incoming date too
    // was rewritten by every posting of every stock row.
    {"IX_KC_HPID", "KC", "HPID", false, {}},
    {"UX_WLDWZ_DWID", "WLDWZ", "DWID", true, {}},
    {"UX_CZYQX_CZYID_QXID", "CZYQX", "CZYID,QXID", true, {}},
    // One alarm limit row per category, goods and warehouse (none on whole-stock rows): the
    // limit editors save by an upsert on it.
    {"UX_KCBJ_DJLB_HPID_CKID", "KCBJ", "DJLB,HPID,COALESCE(CKID,0)", true, {}},
    {"UX_STSZ_SNAME", "STSZ", "SNAME", true, {}},
    // One loss and one surplus report per stock count: the store refuses a second one with its
    // own message, the key stops two workstations that save at the same instant.
    {"UX_DJ_YDID_DJLB_PD", "DJ", "YDID,DJLB", true, CountReportsSql(QStringLiteral("DJLB")) + QStringLiteral(" AND YDID > 0")},
    {"IX_DJ_ZDBH", "DJ", "ZDBH", false, {}},
    // Documents of a category by date, with the audit mark and the number beside them: the stock
    // summaries find their audited headers without visiting the table.
    {"IX_DJ_DJLB_DJRQ_SH_ZDBH", "DJ", "DJLB,DJRQ,SH,ZDBH", false, {}},
    // The sales and returns of each employee with what 职员业绩统计 adds up of their headers, in
    // employee order within a category: the report totals each employee's documents as this
    // index hands them over, without visiting the table and without sorting every line. The date
    // is there for a month or a day: their headers are picked from the index, not the table.
    {"IX_DJ_DJLB_JBRID_DJRQ", "DJ", "DJLB,JBRID,DJRQ,SH,ZDBH,JE,YJSJE", false, {}},
    {"IX_DJ_DWID", "DJ", "DWID", false, {}},
    {"IX_DJ_YDID", "DJ", "YDID", false, {}},
    // The lines of a document, carrying what the goods summaries total and filter on, so that
    // a summary over years of lines reads this index alone. The category comes after the goods,
    // unit and warehouse: a summary's list of line categories is then checked on each entry
    // rather than sought once per category and document.
    {"IX_DJL_ZDBH_GOODS", "DJL", "ZDBH,HPID,DWID,CKID,DJLB,SL,JE,FSL,ZHJE", false, {}},
    // The lines of each document in their order: a line detail over years reads the headers in
    // ID order and the lines of each through this, and needs no sort. On SQLite the ID is the
    // row's own key, which ends every index key already: naming it would store it twice in each
    // entry (a sixth larger index) for the same order and the same plans.
    {"IX_DJL_ZDBH_ID", "DJL", "ZDBH,ID", false, {}, "ZDBH"},
    // The amount with tax of each line of a document: what 职员业绩统计 reads of the lines, so
    // that over years of lines it reads this narrow index instead of every page of the table.
    {"IX_DJL_ZDBH_JSHJ", "DJL", "ZDBH,DJLB,JSHJ", false, {}},
    {"IX_DJL_YDID", "DJL", "YDID", false, {}},
    {"IX_DJL_HPID_CKID", "DJL", "HPID,CKID", false, {}},
    // The posted lines of a goods item in the order they were posted: the lines after a
    // corrected document, read to cost them again, and the lines before it, walked back.
    {"IX_DJL_HPID_SHXH", "DJL", "HPID,SHXH", false, "SHXH IS NOT NULL"},
    {"IX_DDW_HPID", "DDW", "HPID", false, {}},
    {"IX_DDW_TM", "DDW", "TM", false, {}},
    {"IX_LPZ_CTMC_WGMC", "LPZ", "CTMC,WGMC", false, {}},
    {"IX_XDL_ZDRID", "XDL", "ZDRID,DJLB", false, {}},
    {"IX_XD_ZDRID", "XD", "ZDRID,DJLB", false, {}},
};

// Indexes a wider one above took the place of: dropped when the scripts run on an older database.
const char *const kRetiredIndexes[] = {"IX_DJ_DJLB_DJRQ", "IX_DJL_ZDBH", "IX_KC_HPID_ZJRQ", "IX_DJ_DJLB_JBRID"};

}  // namespace

bool TableDef::hasColumn(const QString &col) const
{
    for (const ColumnDef &c : columns)
        if (c.name.compare(col, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

ColKind TableDef::kindOf(const QString &col) const
{
    for (const ColumnDef &c : columns)
        if (c.name.compare(col, Qt::CaseInsensitive) == 0)
            return c.kind;
    return K::Text;
}

const QList<TableDef> &SchemaTables()
{
    static const QList<TableDef> tables = buildTables();
    return tables;
}

const TableDef *FindTable(const QString &name)
{
    for (const TableDef &t : SchemaTables())
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

int TextColumnLength(const QString &table, const QString &column)
{
    const TableDef *t = FindTable(table);
    return t && t->hasColumn(column) && t->kindOf(column) == K::Text ? kTextColumnSize : 0;
}

QString ColumnSql(const QString &column)
{
    return column.compare(QLatin1String("ORDER"), Qt::CaseInsensitive) == 0 ? QStringLiteral("\"ORDER\"") : column;
}

static QString indexSql(const IndexDef &ix, Engine e)
{
    QString s = QStringLiteral("CREATE %1INDEX IF NOT EXISTS %2 ON %3 (%4)")
                    .arg(ix.unique ? QStringLiteral("UNIQUE ") : QString(), QLatin1String(ix.name),
                         QLatin1String(ix.table),
                         QLatin1String(e == Engine::SQLite && ix.sqliteColumns ? ix.sqliteColumns : ix.columns));
    if (!ix.where.isEmpty())
        s += QStringLiteral(" WHERE ") + ix.where;
    return s;
}

QStringList IndexCatchUpStatements(Engine e, const QSet<QString> &existing)
{
    QStringList out;
    for (const char *name : kRetiredIndexes)
        if (existing.contains(QString::fromLatin1(name).toLower()))
            out << QStringLiteral("DROP INDEX IF EXISTS %1").arg(QLatin1String(name));
    for (const IndexDef &ix : kIndexes)
        if (!ix.unique && !existing.contains(QString::fromLatin1(ix.name).toLower()))
            out << indexSql(ix, e);
    return out;
}

QString TableStatement(const TableDef &t, Engine e, const ColumnFilter &present)
{
    QStringList cols;
    for (const ColumnDef &c : t.columns)
        if (!present || present(t.name, c.name))
            cols << QStringLiteral("  %1 %2").arg(ColumnSql(c.name), typeSql(c.kind, e));
    return QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (\n%2\n)").arg(t.name, cols.join(QStringLiteral(",\n")));
}

bool IndexNamesOnly(const QString &statement, const ColumnFilter &present)
{
    static const QRegularExpression on(QStringLiteral("\\bON\\s+(\\w+)\\s*\\((.*)$"),
                                       QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression word(QStringLiteral("[A-Za-z_][A-Za-z0-9_]*"));
    const QRegularExpressionMatch m = on.match(statement);
    if (!m.hasMatch())
        return true;
    const TableDef *t = FindTable(m.captured(1));
    if (!t)
        return true;
    // Words that are no column of the table (COALESCE, AND, IN ...) do not count.
    for (auto it = word.globalMatch(m.captured(2)); it.hasNext();) {
        const QString w = it.next().captured(0);
        if (t->hasColumn(w) && !present(t->name, w))
            return false;
    }
    return true;
}

QString LatestIncomingLineSql()
{
    return QStringLiteral("(SELECT L.ID FROM DJL L JOIN DJ H ON H.ZDBH=L.ZDBH AND %2 "
                          "WHERE L.HPID=KC.HPID AND L.SHXH IS NOT NULL AND H.SH<>0 AND L.SL>0 AND %1 "
                          "ORDER BY L.SHXH DESC, L.ID DESC LIMIT 1)")
        .arg(IncomingIntoSql(QStringLiteral("L"), QStringLiteral("KC.CKID")), NumberedHeadersSql(QStringLiteral("H.DJLB")));
}

QStringList PostingOrderStatements(Engine e)
{
    // Each place in the order once; the last place is found through it as well.
    QStringList out{QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS UX_DJ_SHXH ON DJ (SHXH) WHERE SHXH IS NOT NULL")};
    if (e == Engine::Postgres)
        out << QStringLiteral("CREATE SEQUENCE IF NOT EXISTS SHXH_SEQ");
    return out;
}

QStringList SchemaStatements(Engine e)
{
    QStringList out;
    for (const TableDef &t : SchemaTables())
        out << TableStatement(t, e);
    for (const IndexDef &ix : kIndexes)
        out << indexSql(ix, e);
    for (const char *name : kRetiredIndexes)
        out << QStringLiteral("DROP INDEX IF EXISTS %1").arg(QLatin1String(name));
    // Two documents must never share a number: a concurrent save that drew the same number
    // fails here and draws again instead of merging into the other document.
    for (const char *column : {"ZDBH", "DJBH"})
        out << QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS UX_DJ_%1_HEADER ON DJ (%1) WHERE %2")
                   .arg(QLatin1String(column), NumberedHeadersSql(QStringLiteral("DJLB")));
    out << PostingOrderStatements(e);
    return out + SchemaKeyStatements(e);
}

}  // namespace kalmor
