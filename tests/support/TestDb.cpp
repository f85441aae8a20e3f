/*
 * Gives each test a fresh database, on SQLite or PostgreSQL as KALMOR_TEST_ENGINE chooses, by
 * copying a template built from the engine's scripts on first use. create() drops the former
 * database, makes sure of the template, copies it, points KALMOR_HOME at a new temporary folder
 * and opens the program's connection; drop() undoes this and also runs from the destructor. The
 * static helpers work beside that connection, through short-lived named ones that are removed
 * after each call.
 */
#include "TestDb.h"

#include "core/db/Database.h"
#include "core/db/Sql.h"
#include "core/db/SqlScript.h"
#include "ui/Messages.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlRecord>
#include <QSqlQuery>
#include <QTextStream>

namespace kalmor::test {

namespace {

// Port 0 means that no server is named; engineAvailable() goes by it.
struct PgServer {
    QString host, user;
    int port = 0;
};

// Reads KALMOR_TEST_PG as host:port:user: "localhost:5432:tester" gives port 5432 and user tester.
// With fewer than three fields, or a port that is no number, the port stays 0.
PgServer pgServer()
{
    const QStringList p = qEnvironmentVariable("KALMOR_TEST_PG").split(QLatin1Char(':'));
    PgServer s;
    if (p.size() >= 3) {
        s.host = p[0];
        s.port = p[1].toInt();
        s.user = p[2];
    }
    return s;
}

QString scriptsDir(bool pg) { return QStringLiteral(KALMOR_SQL_DIR) + (pg ? QStringLiteral("/postgresql") : QStringLiteral("/sqlite")); }

// Runs admin statements (CREATE/DROP DATABASE) on the server's maintenance database.
bool pgAdmin(const QString &sql) { return TestDatabase::execOn(TestDatabase::pgSettings(QStringLiteral("postgres")), {sql}); }

// An empty file, which SQLite opens as a new database (the program's connections open no file
// that is not there).
bool newSqliteFile(const QString &path)
{
    QFile::remove(path);
    return QFile(path).open(QIODevice::WriteOnly);
}

// The shipped scripts of the engine run on the database (or existing file) the settings name.
bool runScriptsOn(const ConnectionSettings &cs)
{
    const QString name = QStringLiteral("kalmor_test_tpl");
    ScriptResult r;
    {
        // The handle lives in its own block because Qt wants no QSqlDatabase or query of a
        // connection left when removeDatabase() is called. scalarOn() and execOn() keep to the
        // same pattern.
        QSqlDatabase db = OpenExtraConnection(name, cs);
        if (db.isOpen())
            r = RunScriptFolder(db, scriptsDir(cs.engine == Engine::Postgres));
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    if (r.failed || r.batches == 0)
        qWarning() << "scripts failed:" << r.failed << "of" << r.batches;
    // Running no batch at all counts as a failure, so a database without a schema never becomes
    // the template.
    return r.failed == 0 && r.batches > 0;
}

// The template database (or file) is made once per process; each test copies it.
struct Template {
    // Both names stay empty until their template is complete. The file lies in dir, which deletes
    // it when the process ends.
    QString sqliteFile;
    QString pgName;
    std::unique_ptr<QTemporaryDir> dir;
};

Template &tpl()
{
    static Template t;
    return t;
}

// Runs while the application object still exists (the SQL drivers are plugins it loads).
void dropPgTemplate()
{
    if (!tpl().pgName.isEmpty())
        pgAdmin(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(tpl().pgName));
    tpl().pgName.clear();
}

// A failed build leaves the name empty, so the next create() tries again instead of copying a
// half-built template.
bool ensureTemplate(bool pg)
{
    Template &t = tpl();
    if (pg) {
        if (!t.pgName.isEmpty())
            return true;
        // The process id keeps test programs running side by side apart. An ended process may have
        // left a database under the same id, and makeDatabase() would fail on the existing name,
        // hence the drop first.
        const QString name = QStringLiteral("kalmor_tpl_%1").arg(QCoreApplication::applicationPid());
        pgAdmin(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(name));
        if (!TestDatabase::makeDatabase(TestDatabase::pgSettings(name)))
            return false;
        t.pgName = name;
        // Reached only after a successful build, so the routine is registered once.
        qAddPostRoutine(dropPgTemplate);
        return true;
    }
    if (!t.sqliteFile.isEmpty())
        return true;
    t.dir = std::make_unique<QTemporaryDir>();
    ConnectionSettings cs;
    cs.sqlitePath = t.dir->filePath(QStringLiteral("template.db"));
    const bool ok = TestDatabase::makeDatabase(cs);
    if (ok)
        t.sqliteFile = cs.sqlitePath;
    return ok;
}

// Number of the last PostgreSQL test database of this process: the second one of process 4711 is
// kalmor_t4711_2.
int g_counter = 0;

}  // namespace

namespace {

// Offscreen, a message box nobody answers waits for ever. Outside a recorder's scope (a window
// closed in a cleanup) a message is logged instead, and a question answered the way that
// changes nothing: No, or Cancel.
class UnansweredMessages : public ui::MessageService {
public:
    ui::MsgResult show(QWidget *, const QString &text, const QString &, ui::MsgIcon, ui::MsgButtons buttons,
                       ui::MsgDefault) override
    {
        qWarning().noquote() << "message outside a recorder:" << text;
        switch (buttons) {
        case ui::MsgButtons::Ok: return ui::MsgResult::Ok;
        case ui::MsgButtons::OkCancel: return ui::MsgResult::Cancel;
        default: return ui::MsgResult::No;
        }
    }
    void showErrorList(QWidget *, const QStringList &lines) override
    {
        qWarning().noquote() << "error list outside a recorder:" << lines;
    }
};

}  // namespace

TestDatabase::TestDatabase()
{
    // Static, because the message service is handed over as a pointer and has to outlive each
    // TestDatabase.
    static UnansweredMessages unanswered;
    // The initializer runs once per process, so a later TestDatabase does not push out a service
    // that a test has installed meanwhile.
    static const bool installed = [] {
        ui::SetMessageService(&unanswered);
        return true;
    }();
    Q_UNUSED(installed);
}
TestDatabase::~TestDatabase() { drop(); }

// Any other value, or none, means SQLite; create() turns "none" away itself.
bool TestDatabase::isPostgres() { return qEnvironmentVariable("KALMOR_TEST_ENGINE") == QLatin1String("pg"); }

// Names come back in lower case on both engines, in no set order. PostgreSQL stores unquoted names
// in lower case, so the table is lowered there; SQLite compares it exactly, so it must be spelled
// as in the schema.
QStringList TestDatabase::indexNames(const QString &table)
{
    const QString sql = kalmor::CurrentEngine() == kalmor::Engine::Postgres
        ? QStringLiteral("SELECT LOWER(indexname) FROM pg_indexes WHERE schemaname=current_schema() AND tablename=LOWER(?)")
        : QStringLiteral("SELECT LOWER(name) FROM sqlite_master WHERE type='index' AND tbl_name=?");
    QStringList names;
    for (const QSqlRecord &r : kalmor::SqlRecords(sql, {table}))
        names << r.value(0).toString();
    return names;
}

// Tells only whether a server is named; no connection is tried.
bool TestDatabase::engineAvailable() { return !isPostgres() || pgServer().port > 0; }

bool TestDatabase::create()
{
    drop();
    if (qEnvironmentVariable("KALMOR_TEST_ENGINE") == QLatin1String("none")) {
        qWarning("this suite is registered to run without a database: "
                 "call KALMOR_REQUIRE_ENGINE() in its initTestCase and re-run cmake");
        return false;
    }
    const bool pg = isPostgres();
    if (!ensureTemplate(pg))
        return false;
    m_dir = std::make_unique<QTemporaryDir>();
    // QFile::copy() makes no folders, so Data must exist before the SQLite template is copied into
    // it.
    QDir(m_dir->path()).mkpath(QStringLiteral("Data"));
    // Must be set before OpenDatabase(), which is given no path.
    qputenv("KALMOR_HOME", m_dir->path().toUtf8());
    if (pg) {
        m_pgName = QStringLiteral("kalmor_t%1_%2").arg(QCoreApplication::applicationPid()).arg(++g_counter);
        // PostgreSQL refuses to copy a template while another session is connected to it, which is
        // why the script run closes its connection first. Names go into the SQL unquoted, so they
        // must be plain lower-case identifiers.
        if (!pgAdmin(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(m_pgName, tpl().pgName)))
            return false;
        const PgServer s = pgServer();
        QFile ini(m_dir->filePath(ConnectionFileName()));
        if (!ini.open(QIODevice::WriteOnly))
            return false;
        // The temporary stream flushes at the end of this statement and the file closes with the
        // block, so the settings are on disk before OpenDatabase().
        QTextStream(&ini) << "[database]\nengine=postgresql\nhost=" << s.host << "\nport=" << s.port
                          << "\ndatabase=" << m_pgName << "\nuser=" << s.user << "\npassword=\n";
    } else if (!QFile::copy(tpl().sqliteFile, m_dir->filePath(QStringLiteral("Data/DB.db")))) {
        return false;
    }
    return OpenDatabase();
}

void TestDatabase::drop()
{
    // The program's own connection goes first: an open file cannot be deleted on every platform,
    // and the server should find no session of ours.
    CloseDatabase();
    // Keeps a failure planted by one test from striking the next.
    SetFailureInjector({});
    if (!m_pgName.isEmpty()) {
        // FORCE ends sessions that others still hold, such as worker processes; without it the
        // server would refuse the drop.
        pgAdmin(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_pgName));
        m_pgName.clear();
    }
    m_dir.reset();
}

// Unlike create(), this runs no scripts: the database is empty. An owner, when given, must already
// exist as a role.
bool TestDatabase::createPgDatabase(const QString &name, const QString &owner)
{
    dropPgDatabase(name);
    return pgAdmin(QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0").arg(name)
                   + (owner.isEmpty() ? QString() : QStringLiteral(" OWNER %1").arg(owner)));
}

bool TestDatabase::dropPgDatabase(const QString &name)
{
    return pgAdmin(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
}

// The qualified name is needed: a plain pgAdmin would find this member and call itself without
// end.
bool TestDatabase::pgAdmin(const QString &sql) { return kalmor::test::pgAdmin(sql); }

// The result is an invalid QVariant when the connection or the statement fails or no row comes
// back.
QVariant TestDatabase::scalarOn(const ConnectionSettings &settings, const QString &sql)
{
    const QString name = QStringLiteral("kalmor_test_scalar");
    QVariant v;
    {
        QSqlDatabase c = OpenExtraConnection(name, settings);
        QSqlQuery q(c);
        if (c.isOpen() && q.exec(sql) && q.next())
            v = q.value(0);
        c.close();
    }
    QSqlDatabase::removeDatabase(name);
    return v;
}

bool TestDatabase::makeDatabase(const ConnectionSettings &cs)
{
    if (cs.engine == Engine::Postgres) {
        // The new database cannot be connected to before it exists, so it is created from the
        // maintenance database. An existing name makes this fail, while an existing SQLite file is
        // replaced.
        ConnectionSettings server = cs;
        server.database = QStringLiteral("postgres");
        if (!execOn(server, {QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0").arg(cs.database)}))
            return false;
    } else if (!newSqliteFile(cs.sqlitePath)) {
        return false;
    }
    return runScriptsOn(cs);
}

// Runs the statements in order and stops at the first failure. It opens no transaction, since
// CREATE DATABASE cannot run inside one, so what ran before a failure stays done. An empty list
// only tests whether the connection opens.
bool TestDatabase::execOn(const ConnectionSettings &settings, const QStringList &statements)
{
    const QString name = QStringLiteral("kalmor_test_side");
    bool ok = false;
    {
        QSqlDatabase c = OpenExtraConnection(name, settings);
        ok = c.isOpen();
        if (!ok)
            qWarning().noquote() << "side connection refused:" << c.lastError().text();
        QSqlQuery q(c);
        for (const QString &sql : statements) {
            if (!ok)
                break;
            ok = q.exec(sql);
            if (!ok)
                qWarning().noquote() << sql << "failed:" << q.lastError().text();
        }
        q.finish();
        c.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

bool TestDatabase::makeSqliteFile(const QString &path, SqliteFile kind, const QStringList &statements)
{
    // QFile::copy() does not overwrite, so an existing file has to go first.
    QFile::remove(path);
    const bool made = kind == SqliteFile::Empty ? newSqliteFile(path) : ensureTemplate(false) && QFile::copy(tpl().sqliteFile, path);
    if (!made)
        return false;
    ConnectionSettings cs;
    cs.sqlitePath = path;
    // The journal mode is set before the caller's statements, so they already run under it. WAL is
    // recorded in the file itself, so later connections find it too.
    const QStringList journal{kind == SqliteFile::SchemaInWal ? QStringLiteral("PRAGMA journal_mode=WAL")
                                                              : QStringLiteral("PRAGMA journal_mode=DELETE")};
    return execOn(cs, journal + statements);
}

// The password is left empty, so the server has to let the test user in without one.
ConnectionSettings TestDatabase::pgSettings(const QString &database)
{
    const PgServer s = pgServer();
    ConnectionSettings cs;
    cs.engine = Engine::Postgres;
    cs.host = s.host;
    cs.port = s.port;
    cs.user = s.user;
    cs.password.clear();
    cs.database = database;
    return cs;
}

QString TestDatabase::home() const { return m_dir ? m_dir->path() + QLatin1Char('/') : QString(); }

// Makes the folder but not the file. Call it after create(): before that home() is empty and
// BackUp would land in the working directory.
QString TestDatabase::backupFile(const QString &name) const
{
    QDir().mkpath(home() + QStringLiteral("BackUp"));
    return home() + QStringLiteral("BackUp/") + name;
}

}  // namespace kalmor::test
