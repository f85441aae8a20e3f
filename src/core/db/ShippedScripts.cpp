/*
 * Turns the schema and seed statements into two script texts; the numbers in the file names put
 * the tables before the rows that need them.
 */
#include "core/db/ShippedScripts.h"

#include "core/db/Schema.h"
#include "core/db/Seeds.h"

namespace kalmor {

namespace {
QString asScript(const QString &title, const QStringList &statements)
{
    // Only the heading goes through arg, before the statements are appended, so a percent sign in
    // their SQL stays as it is.
    QString s = QStringLiteral("-- %1\n-- Made by kalmor-dbinit --write-sql; every statement is safe to run again.\n\n").arg(title);
    for (const QString &st : statements)
        s += st + QStringLiteral("\nGO\n\n");
    return s;
}
}  // namespace

QString EngineFolder(Engine e) { return e == Engine::Postgres ? QStringLiteral("postgresql") : QStringLiteral("sqlite"); }

QList<QPair<QString, QString>> ShippedScripts(Engine e)
{
    return {{QStringLiteral("01_schema.sql"), asScript(QStringLiteral("Tables and indexes"), SchemaStatements(e))},
            {QStringLiteral("02_seed.sql"), asScript(QStringLiteral("Rows every database starts with"), SeedStatements(e))}};
}

}  // namespace kalmor
