// Statements sent together (StatementBatch): in order, the first failure stopping the rest and
// said once as the statement's own, a statement changing other rows than it must failing quietly;
// and the writes of an action waiting for the next read or the COMMIT (Action::deferWrites):
// a read sees them, a commit writes them, a rollback or a failed write leaves nothing, and the
// action names the write that failed with the step that queued it; a read
// sent ahead with them (ReadAhead) answers as it stood in that order, once; writes sent on their
// way before the read or the COMMIT (ShipDeferredWrites) answer as if they had waited. On
// PostgreSQL the batch is pipelined over libpq, on SQLite it runs one statement after the other:
// the outcome is the same.
#include "TestDb.h"

#include "core/db/Action.h"
#include "core/db/Database.h"
#include "core/db/MessageHook.h"
#include "core/db/PgKept.h"
#include "core/db/StatementBatch.h"

#include <QtTest>

using namespace kalmor;
using namespace Qt::StringLiterals;

class TestStatementBatch : public QObject {
    Q_OBJECT
    test::TestDatabase db;
    QStringList messages;

    static int rows() { return SqlScalar(u"SELECT COUNT(*) FROM BT WHERE ID>?"_s, {0}).toInt(); }
    static QString insert() { return u"INSERT INTO BT (ID, V) VALUES (?, ?)"_s; }

private slots:
    void initTestCase()
    {
        KALMOR_REQUIRE_ENGINE();
        SetCoreMessageHandler([this](const QString &t) { messages << t; });
    }
    void init()
    {
        QVERIFY(db.create());
        QVERIFY(ExecSQLText(u"CREATE TABLE BT (ID INTEGER PRIMARY KEY, V INTEGER NOT NULL)"_s));
        messages.clear();
    }
    void cleanup() { db.drop(); }

    void runsInOrder()
    {
        Transaction tr;
        StatementBatch b;
        b.add(insert(), {1, 10});
        b.add(u"UPDATE BT SET V=V+? WHERE ID=?"_s, {5, 1}, 1);
        b.add(u"SELECT V FROM BT WHERE ID=?"_s, {1});
        QVERIFY(b.run());
        QCOMPARE(b.results().size(), 3);
        QCOMPARE(b.results().at(0).affected, 1);
        QCOMPARE(b.results().at(2).rows.value(0).value(0).toInt(), 15);
        QVERIFY(tr.commit());
        QCOMPARE(rows(), 1);
        QVERIFY(messages.isEmpty());
    }

    // A row with no value where one is required, at each place of the batch.
    void firstFailureStopsTheRest_data()
    {
        QTest::addColumn<int>("failing");
        for (int i : {0, 1, 2})
            QTest::newRow(qPrintable(u"statement %1"_s.arg(i))) << i;
    }
    void firstFailureStopsTheRest()
    {
        QFETCH(int, failing);
        {
            Transaction tr;
            StatementBatch b;
            for (int i = 0; i < 3; ++i)
                b.add(insert(), {i + 1, i == failing ? QVariant() : QVariant(i)});
            QVERIFY(!b.run());
            for (qsizetype i = 0; i < b.results().size(); ++i)
                QCOMPARE(b.results().at(i).ran, i < failing);
            QCOMPARE(messages.size(), 1);
            QVERIFY2(messages.first().startsWith(u"ExecSQL出错INSERT INTO BT"_s), qPrintable(messages.first()));
            tr.rollback();
        }
        QCOMPARE(rows(), 0);
    }

    // A statement the server refuses to prepare, in the middle of a batch inside a transaction:
    // the one message names it, and nothing of the batch stays.
    void refusedStatementIsTheOneNamed()
    {
        {
            Transaction tr;
            StatementBatch b;
            b.add(insert(), {1, 1});
            b.add(u"UPDATE NO_SUCH_TABLE SET V=? WHERE ID=?"_s, {2, 1});
            b.add(insert(), {2, 2});
            QVERIFY(!b.run());
            QCOMPARE(messages.size(), 1);
            QVERIFY2(messages.first().startsWith(u"ExecSQL出错UPDATE NO_SUCH_TABLE"_s), qPrintable(messages.first()));
            tr.rollback();
        }
        QCOMPARE(rows(), 0);
    }

    void otherRowsChangedFailsQuietly()
    {
        Transaction tr;
        StatementBatch b;
        b.add(insert(), {1, 1});
        b.add(u"UPDATE BT SET V=? WHERE ID=?"_s, {2, 99}, 1);
        b.add(insert(), {2, 2});
        QVERIFY(!b.run());
        QVERIFY(messages.isEmpty());
        tr.rollback();
        QCOMPARE(rows(), 0);
    }

    void deferredWritesGoWithTheReadOrTheCommit()
    {
        {
            Action a;
            QVERIFY(a.begin());
            a.deferWrites();
            QVERIFY(ExecSQLText(insert(), {1, 1}));
            QVERIFY(ExecSQLText(insert(), {2, 2}));
            QVERIFY(HasDeferredWrites());
            QCOMPARE(rows(), 2);  // the read goes after them
            QVERIFY(!HasDeferredWrites());
            QVERIFY(ExecSQLText(insert(), {3, 3}));
            QVERIFY(ExecSQLExpecting(u"UPDATE BT SET V=? WHERE ID=?"_s, {30, 3}, 1));
            QVERIFY(a.commit());
        }
        QVERIFY(!HasDeferredWrites());
        QCOMPARE(rows(), 3);
        QCOMPARE(SqlScalar(u"SELECT V FROM BT WHERE ID=?"_s, {3}).toInt(), 30);
        // Once the transaction is over, writes run at once again.
        QVERIFY(ExecSQLText(insert(), {4, 4}));
        QVERIFY(!HasDeferredWrites());
        QVERIFY(messages.isEmpty());
    }

    void rollbackDropsWaitingWrites()
    {
        {
            Action a;
            QVERIFY(a.begin());
            a.deferWrites();
            QVERIFY(ExecSQLText(insert(), {1, 1}));
            a.rollback();
        }
        QVERIFY(!HasDeferredWrites());
        QCOMPARE(rows(), 0);
    }

    // A waiting write that fails makes the commit fail, said once as that write, whatever read
    // came after it; nothing stays, and the next transaction starts clean.
    void failedWaitingWriteFailsTheCommit_data()
    {
        QTest::addColumn<bool>("readBetween");
        QTest::addColumn<bool>("wrongRows");
        QTest::newRow("at the commit") << false << false;
        QTest::newRow("at a read") << true << false;
        QTest::newRow("other rows changed") << false << true;
    }
    void failedWaitingWriteFailsTheCommit()
    {
        QFETCH(bool, readBetween);
        QFETCH(bool, wrongRows);
        {
            Action a;
            QVERIFY(a.begin());
            a.deferWrites();
            QVERIFY(ExecSQLText(insert(), {1, 1}));
            if (wrongRows)
                QVERIFY(ExecSQLExpecting(u"UPDATE BT SET V=? WHERE ID=?"_s, {2, 99}, 1));
            else
                QVERIFY(ExecSQLText(insert(), {2, QVariant()}));
            QVERIFY(ExecSQLText(insert(), {3, 3}));
            if (readBetween) {
                bool ok = true;
                SqlScalar(u"SELECT COUNT(*) FROM BT WHERE ID>?"_s, {0}, &ok);
                QVERIFY(!ok);
            }
            QVERIFY(!a.commit());
        }
        QCOMPARE(messages.size(), wrongRows ? 0 : 1);
        if (!wrongRows)
            QVERIFY2(messages.first().startsWith(u"ExecSQL出错INSERT INTO BT"_s), qPrintable(messages.first()));
        QCOMPARE(rows(), 0);
        {
            Action a;
            QVERIFY(a.begin());
            QVERIFY(ExecSQLText(insert(), {5, 5}));
            QVERIFY(a.commit());
        }
        QCOMPARE(rows(), 1);
    }

    // A read sent ahead goes after the writes queued before it and before those queued after it,
    // whenever its answer is taken; it is taken once, and only in its own action.
    void readAheadAnswersInItsPlace_data()
    {
        QTest::addColumn<bool>("takenBeforeAnyRead");
        QTest::newRow("taken after another read sent it") << false;
        QTest::newRow("taking it sends it") << true;
    }
    void readAheadAnswersInItsPlace()
    {
        QFETCH(bool, takenBeforeAnyRead);
        QCOMPARE(ReadAhead(u"SELECT V FROM BT WHERE ID=?"_s, {1}), 0);  // no action: read it when needed
        int ticket = 0;
        {
            Action a;
            QVERIFY(a.begin());
            a.deferWrites();
            QVERIFY(a.trip().deferring() && RunningTrip() == &a.trip());
            QVERIFY(ExecSQLText(insert(), {1, 10}));
            ticket = ReadAhead(u"SELECT V FROM BT WHERE ID=?"_s, {1});
            QVERIFY(ticket != 0);
            QVERIFY(ExecSQLExpecting(u"UPDATE BT SET V=? WHERE ID=?"_s, {20, 1}, 1));
            if (!takenBeforeAnyRead)
                QCOMPARE(SqlScalar(u"SELECT V FROM BT WHERE ID=?"_s, {1}).toInt(), 20);
            KeptResult k;
            QVERIFY(TakeReadAhead(ticket, k));
            QCOMPARE(k.rows.size(), 1);
            QCOMPARE(k.rows.first().value(0).toInt(), 10);
            QVERIFY(!TakeReadAhead(ticket, k));
            QVERIFY(a.commit());
        }
        KeptResult k;
        QVERIFY(!TakeReadAhead(ticket, k));
        QVERIFY(RunningTrip() == nullptr);
        QCOMPARE(SqlScalar(u"SELECT V FROM BT WHERE ID=?"_s, {1}).toInt(), 20);
        QVERIFY(messages.isEmpty());
    }

    // A transaction whose BEGIN goes with its first statements holds them as any other: what it
    // wrote goes on a rollback, stays on a commit; one that sent nothing commits nothing.
    void beginGoesWithTheFirstStatement_data()
    {
        QTest::addColumn<bool>("commit");
        QTest::newRow("rolled back") << false;
        QTest::newRow("committed") << true;
    }
    void beginGoesWithTheFirstStatement()
    {
        QFETCH(bool, commit);
        {
            Action a;
            QVERIFY(a.begin(Action::Begin::WithFirstStatement));
            QCOMPARE(BeginStillWaits(), test::TestDatabase::isPostgres());
            QVERIFY(ExecSQLText(insert(), {1, 1}));
            QCOMPARE(rows(), 1);
            QVERIFY(!BeginStillWaits());
            QVERIFY(ExecSQLText(insert(), {2, 2}));
            if (commit)
                QVERIFY(a.commit());
            else
                a.rollback();
        }
        QCOMPARE(rows(), commit ? 2 : 0);
        {
            Action a;
            QVERIFY(a.begin(Action::Begin::WithFirstStatement));
            QVERIFY(a.commit());
        }
        {
            Action a;
            QVERIFY(a.begin(Action::Begin::WithFirstStatement));
            a.rollback();
        }
        {
            Action a;
            QVERIFY(a.begin());
            QVERIFY(ExecSQLText(insert(), {3, 3}));
            a.rollback();
        }
        QCOMPARE(rows(), commit ? 2 : 0);
        QVERIFY(messages.isEmpty());
    }

    // Writes sent on their way ahead (ShipDeferredWrites) answer as if they had waited, whatever
    // comes next on the connection: a read of either kind, a statement not prepared yet, the
    // COMMIT or a rollback finds them done, in order, or undone; one that failed fails the
    // action, said once (not on a rollback, which drops waiting writes unsaid). On PostgreSQL
    // they do go ahead, their statements prepared by an earlier run, the BEGIN with them when it
    // waits; on SQLite they wait.
    void shippedWritesAnswerAsIfTheyWaited_data()
    {
        QTest::addColumn<QString>("then");
        QTest::addColumn<bool>("failing");
        QTest::addColumn<bool>("beginWaits");
        for (const char *then : {"kept read", "driver read", "new statement", "commit", "rollback"})
            for (const bool failing : {false, true})
                for (const bool beginWaits : {false, true})
                    QTest::newRow(qPrintable(u"%1%2%3"_s.arg(QLatin1String(then), failing ? u", a write failed"_s : QString(),
                                                             beginWaits ? u", BEGIN with them"_s : QString())))
                        << QString::fromLatin1(then) << failing << beginWaits;
    }
    void shippedWritesAnswerAsIfTheyWaited()
    {
        QFETCH(QString, then);
        QFETCH(bool, failing);
        QFETCH(bool, beginWaits);
        const QString read = u"SELECT V FROM BT WHERE ID=?"_s;
        {
            Action a;
            QVERIFY(a.begin());
            QVERIFY(ExecSQLText(insert(), {100, 1}));
            SqlScalar(read, {100});
            a.rollback();
        }
        const bool committing = then != u"rollback";
        {
            Action a;
            QVERIFY(a.begin(beginWaits ? Action::Begin::WithFirstStatement : Action::Begin::Now));
            a.deferWrites();
            QVERIFY(ExecSQLText(insert(), {1, 1}));
            QVERIFY(ExecSQLText(insert(), {2, failing ? QVariant() : QVariant(2)}));
            const int ticket = ReadAhead(read, {1});
            QVERIFY(ticket != 0);
            ShipDeferredWrites();
            QCOMPARE(DeferredWritesOnTheirWay(), test::TestDatabase::isPostgres() ? 3 + (beginWaits ? 1 : 0) : 0);
            QVERIFY(HasDeferredWrites());
            QVERIFY(ExecSQLText(insert(), {3, 3}));
            bool ok = true;
            if (then == u"kept read") {
                const int n = SqlScalar(u"SELECT COUNT(*) FROM BT WHERE ID>?"_s, {0}, &ok).toInt();
                QCOMPARE(ok, !failing);
                if (ok)
                    QCOMPARE(n, 3);
                KeptResult k;
                QCOMPARE(TakeReadAhead(ticket, k), !failing);
                if (!failing)
                    QCOMPARE(k.rows.value(0).value(0).toInt(), 1);
            } else if (then == u"driver read") {
                // No values: Qt's driver runs it, once what went ahead is answered.
                QSqlQuery q;
                ok = OpenSQL(q, u"SELECT COUNT(*) FROM BT"_s) && q.next();
                QCOMPARE(ok, !failing);
                if (ok)
                    QCOMPARE(q.value(0).toInt(), 3);
            } else if (then == u"new statement") {
                QVERIFY(ExecSQLExpecting(u"UPDATE BT SET V=V+? WHERE ID>=? AND ID<=?"_s, {10, 1, 3}, 3));
            }
            QCOMPARE(DeferredWriteFailed(), failing && (then == u"kept read" || then == u"driver read"));
            if (committing)
                QCOMPARE(a.commit(), !failing);
            else
                a.rollback();
        }
        QVERIFY(!HasDeferredWrites());
        QCOMPARE(DeferredWritesOnTheirWay(), 0);
        QCOMPARE(messages.size(), failing && committing ? 1 : 0);
        if (!messages.isEmpty())
            QVERIFY2(messages.first().startsWith(u"ExecSQL出错INSERT INTO BT"_s), qPrintable(messages.first()));
        QCOMPARE(rows(), committing && !failing ? 3 : 0);
        if (committing && !failing && then == u"new statement")
            QCOMPARE(SqlScalar(u"SELECT SUM(V) FROM BT WHERE ID>?"_s, {0}).toInt(), 36);
        // The connection serves the next action as ever.
        {
            Action a;
            QVERIFY(a.begin());
            QVERIFY(ExecSQLText(insert(), {5, 5}));
            QVERIFY(a.commit());
        }
        QCOMPARE(rows(), committing && !failing ? 4 : 1);
    }

    // A read sent ahead that fails is said once, as its statement, and the action fails with it.
    // (The lowest integer has no absolute value on either engine: it fails as it runs.)
    void failedReadAheadFailsTheAction()
    {
        {
            Action a;
            QVERIFY(a.begin());
            a.deferWrites();
            QVERIFY(ExecSQLText(insert(), {1, 10}));
            const int ticket = ReadAhead(u"SELECT ABS(V*0-9223372036854775807-1) FROM BT WHERE ID=?"_s, {1});
            QVERIFY(ticket != 0);
            bool ok = true;
            SqlScalar(u"SELECT V FROM BT WHERE ID=?"_s, {1}, &ok);
            QVERIFY(!ok);
            KeptResult k;
            QVERIFY(!TakeReadAhead(ticket, k));
            QVERIFY(!a.commit());
        }
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages.first().startsWith(u"ExecSQL出错SELECT ABS"_s), qPrintable(messages.first()));
        QCOMPARE(rows(), 0);
    }
    // A write queued in an action that fails only at the COMMIT (its key taken by a row the action
    // queued before it) fails the action, which names that statement and the step that queued it,
    // said once as the statement's own; nothing of the action stays. A write run at once (its
    // writes not waiting) fails the action so too.
    void queuedWriteFailingAtCommitNamesItsStep_data()
    {
        QTest::addColumn<bool>("waits");
        QTest::addColumn<bool>("beginWaits");
        QTest::newRow("queued") << true << false;
        QTest::newRow("queued, BEGIN with them") << true << true;
        QTest::newRow("run at once") << false << false;
    }
    void queuedWriteFailingAtCommitNamesItsStep()
    {
        QFETCH(bool, waits);
        QFETCH(bool, beginWaits);
        int line = 0;
        {
            Action a;
            QVERIFY(a.begin(beginWaits ? Action::Begin::WithFirstStatement : Action::Begin::Now));
            if (waits)
                a.deferWrites();
            a.write(insert(), {1, 1});
            line = __LINE__; a.write(insert(), {1, 2});
            a.write(insert(), {3, 3});
            QCOMPARE(a.failedWrite().has_value(), !waits);
            QVERIFY(!a.commit());
            const std::optional<FailedWrite> failed = a.failedWrite();
            QVERIFY(failed);
            QCOMPARE(failed->sql, insert());
            QVERIFY2(failed->step.startsWith(u"tst_statementbatch.cpp:%1 in "_s.arg(line)), qPrintable(failed->step));
            QVERIFY2(failed->step.contains(u"queuedWriteFailingAtCommitNamesItsStep"_s), qPrintable(failed->step));
        }
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages.first().startsWith(u"ExecSQL出错INSERT INTO BT"_s), qPrintable(messages.first()));
        QCOMPARE(rows(), 0);
        // The next action starts clean.
        {
            Action a;
            QVERIFY(a.begin());
            a.deferWrites();
            a.write(insert(), {5, 5});
            QVERIFY(a.commit());
            QVERIFY(!a.failedWrite());
        }
        QCOMPARE(rows(), 1);
    }
};

QTEST_GUILESS_MAIN(TestStatementBatch)
#include "tst_statementbatch.moc"
