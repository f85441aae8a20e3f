/*
 * Reduces a database to its tables, each with an ordered list of "name type" strings, taken from a
 * live SQLite file, a live PostgreSQL schema or the SQL text of a PostgreSQL dump. Two further
 * checks look for objects the program does not create, in an SQLite file or in a dump's listing,
 * and answer with an empty string when there are none or with a message in Chinese. The dump
 * functions work on text alone and take the schema name from their caller; ReadPgStructure can
 * report the one a connection uses.
 */
#include "core/db/DbStructure.h"

#include "core/db/Sql.h"

#include <QRegularExpression>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace kalmor {

namespace {

// An identifier as a dump prints it: bare, or in double quotes with "" for a quote.
QString unquote(const QString &id)
{
    // The size test keeps a lone quote from counting as both the opening and the closing one.
    if (id.size() >= 2 && id.startsWith(u'"') && id.endsWith(u'"'))
        return id.mid(1, id.size() - 2).replace(u"\"\""_s, u"\""_s);
    return id;
}

// Splits off the first identifier of text (quoted or bare); rest gets what follows it.
QString takeIdentifier(const QString &text, QString *rest)
{
    // For "a""b".c the doubled quote is stepped over as a pair, end stops at 6 just after the
    // closing quote, the result is a"b and rest is .c. rest is written before the name is cut from
    // text, so it must not point at text itself.
    int end = 0;
    if (text.startsWith(u'"')) {
        end = 1;
        while (end < text.size()) {
            if (text[end] == u'"') {
                if (end + 1 < text.size() && text[end + 1] == u'"') {
                    end += 2;
                    continue;
                }
                ++end;
                break;
            }
            ++end;
        }
    } else {
        while (end < text.size() && !text[end].isSpace() && text[end] != u'.')
            ++end;
    }
    *rest = text.mid(end);
    return unquote(text.left(end));
}

// "name type [DEFAULT ...] [NOT NULL]," gives "name type".
QString columnOf(const QString &line)
{
    QString rest;
    const QString name = takeIdentifier(line, &rest);
    QString type = rest.trimmed();
    if (type.endsWith(u','))
        type.chop(1);
    static const QStringList stops{u" DEFAULT "_s, u" NOT NULL"_s, u" COLLATE "_s, u" GENERATED "_s,
                                   u" CONSTRAINT "_s, u" NULL"_s};
    // The search runs on the type with a space in front, so a stop word is found even where the
    // type itself is missing. That shifts each position by one: "integer DEFAULT 0" gives 8, and
    // the 8 characters kept include a trailing space, which the final trim removes.
    for (const QString &s : stops) {
        const int at = (u" "_s + type).indexOf(s);
        if (at >= 0)
            type = type.left(at);
    }
    return name + u' ' + type.trimmed();
}

}  // namespace

bool ReadSqliteStructure(QSqlDatabase db, DbStructure &out)
{
    out.clear();
    QSqlQuery t(db);
    // An underscore is a wildcard in LIKE, so it is escaped to leave out only SQLite's own tables,
    // such as sqlite_sequence.
    if (!ExecQuiet(t, u"SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'"_s))
        return false;
    QStringList tables;
    while (t.next())
        tables << t.value(0).toString();
    for (const QString &table : tables) {
        QSqlQuery c(db);
        // A failure here leaves the tables read so far in out, so out is usable only after true.
        if (!ExecQuiet(c, u"SELECT name, type FROM pragma_table_info(?) ORDER BY cid"_s, {table}))
            return false;
        QStringList cols;
        while (c.next())
            cols << c.value(0).toString() + u' ' + c.value(1).toString().toUpper();
        out.insert(table, cols);
    }
    return true;
}

bool ReadPgStructure(QSqlDatabase db, DbStructure &out, QString *schema)
{
    out.clear();
    QSqlQuery q(db);
    if (!ExecQuiet(q, u"SELECT current_schema()"_s) || !q.next())
        return false;
    if (schema)
        *schema = q.value(0).toString();
    QSqlQuery c(db);
    // Ordinary and partitioned tables count. System columns have attnum below 1, and dropped
    // columns stay in the catalogue, so both are filtered out. pg_dump prints types in
    // format_type's wording too, which keeps these strings comparable with ParsePgDumpStructure's.
    if (!ExecQuiet(c, u"SELECT cl.relname, a.attname, format_type(a.atttypid, a.atttypmod) "
                      "FROM pg_attribute a JOIN pg_class cl ON cl.oid=a.attrelid "
                      "JOIN pg_namespace n ON n.oid=cl.relnamespace "
                      "WHERE n.nspname=current_schema() AND cl.relkind IN ('r','p') "
                      "AND a.attnum>0 AND NOT a.attisdropped ORDER BY cl.relname, a.attnum"_s))
        return false;
    while (c.next())
        out[c.value(0).toString()] << c.value(1).toString() + u' ' + c.value(2).toString();
    return true;
}

namespace {

QString foreignObject(const QString &kind, const QString &name)
{
    static const QMap<QString, QString> kinds{{u"TRIGGER"_s, u"触发器"_s}, {u"VIEW"_s, u"视图"_s},
                                              {u"FUNCTION"_s, u"函数"_s},  {u"PROCEDURE"_s, u"过程"_s},
                                              {u"RULE"_s, u"规则"_s},      {u"MATERIALIZED VIEW"_s, u"物化视图"_s}};
    const QString shown = kind.isEmpty() ? QString() : kinds.value(kind.toUpper(), kind + u' ');
    // Both values go into one arg call, so a % sequence inside an object's name is not taken for a
    // placeholder.
    return u"备份中有本程序不建立的对象：%1%2"_s.arg(shown, name);
}

}  // namespace

QString SqliteForeignObject(QSqlDatabase db)
{
    QSqlQuery q(db);
    // A failed query gives a message as well, so an unreadable file is never reported as free of
    // foreign objects.
    if (!ExecQuiet(q, u"SELECT type, name FROM sqlite_master WHERE type NOT IN ('table','index') ORDER BY type, name"_s))
        return u"不能读取备份中的对象"_s;
    return q.next() ? foreignObject(q.value(0).toString(), q.value(1).toString()) : QString();
}

QString PgDumpForeignObject(const QString &listing, const QString &schema)
{
    // "<id>; <table oid> <oid> <kind> <schema> <name> <owner>"; the kinds a table of ours brings.
    // Entries about the schema itself (its comment, its grants) carry "-" for their schema.
    static const QStringList kinds{u"TABLE DATA"_s, u"TABLE"_s,      u"SEQUENCE SET"_s, u"SEQUENCE OWNED BY"_s,
                                   u"SEQUENCE"_s,   u"CONSTRAINT"_s, u"INDEX"_s,        u"DEFAULT"_s,
                                   u"COMMENT"_s,    u"ACL"_s,        u"SCHEMA"_s};
    static const QStringList named{u"MATERIALIZED VIEW"_s, u"TRIGGER"_s, u"FUNCTION"_s, u"PROCEDURE"_s, u"VIEW"_s, u"RULE"_s};
    static const QRegularExpression entry(u"^\\d+;\\s+\\d+\\s+\\d+\\s+(.*)$"_s);
    bool any = false;
    for (const QString &raw : listing.split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        const QRegularExpressionMatch m = entry.match(line);
        // An entry that cannot be parsed counts as foreign and is shown whole.
        if (!m.hasMatch())
            return foreignObject(QString(), line);
        const QString rest = m.captured(1);
        QString kind;
        // The first match wins, so longer kinds must stand before their prefixes in the list: with
        // TABLE ahead of TABLE DATA, "TABLE DATA public dj postgres" would yield DATA as its
        // schema and be refused.
        for (const QString &k : kinds)
            if (rest.startsWith(k + u' ')) {
                kind = k;
                break;
            }
        // DEFAULT ACL would otherwise pass as the kind DEFAULT, whose prefix it shares.
        if (kind.isEmpty() || (kind == u"DEFAULT"_s && rest.startsWith(u"DEFAULT ACL "_s))) {
            // "TRIGGER public dj t_empty_kc postgres": the kind, then the rest without its owner.
            for (const QString &k : named)
                if (rest.startsWith(k + u' '))
                    return foreignObject(k, rest.mid(k.size() + 1).section(u' ', 0, -2));
            return foreignObject(QString(), rest);
        }
        // The word after the kind is the entry's schema, not the role that owns it.
        const QString owner = rest.mid(kind.size() + 1).section(u' ', 0, 0);
        if (owner != schema && owner != u"-"_s)
            return foreignObject(QString(), rest);
        any = true;
    }
    return any ? QString() : u"备份中没有任何表"_s;
}

DbStructure ParsePgDumpStructure(const QString &ddl, const QString &schema)
{
    DbStructure out;
    static const QRegularExpression createTable(u"^CREATE (?:UNLOGGED )?TABLE (.+) \\($"_s);
    const QStringList lines = ddl.split(u'\n');
    for (int i = 0; i < lines.size(); ++i) {
        const QRegularExpressionMatch m = createTable.match(lines[i].trimmed());
        if (!m.hasMatch())
            continue;
        QString rest;
        QString first = takeIdentifier(m.captured(1), &rest);
        QString table = first;
        QString owner;
        // A dot means the first identifier was the schema. The second call reads from a copy made
        // by mid, since it overwrites rest.
        if (rest.startsWith(u'.')) {
            owner = first;
            table = takeIdentifier(rest.mid(1), &rest);
        }
        QStringList cols;
        // Advances the outer loop's index too, so the search for the next table resumes after this
        // one's closing line.
        for (++i; i < lines.size(); ++i) {
            const QString line = lines[i].trimmed();
            if (line.startsWith(u')'))
                break;
            // Table constraints stand among the columns. A column with such a name is printed in
            // quotes and so is not skipped.
            if (line.isEmpty() || line.startsWith(u"CONSTRAINT "_s) || line.startsWith(u"CHECK "_s))
                continue;
            cols << columnOf(line);
        }
        // A table of another schema is still read to its end but not recorded; one without a
        // schema is taken as belonging to the requested one.
        if (owner.isEmpty() || owner == schema)
            out.insert(table, cols);
    }
    return out;
}

}  // namespace kalmor
