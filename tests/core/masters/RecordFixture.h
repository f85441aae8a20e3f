#pragma once
// Shared by the master record suites: the core's messages written to the test log as warnings,
// a fresh database per test case, and no failure left injected once a case ends.
#include "TestDb.h"

#include "core/db/Database.h"
#include "core/db/MessageHook.h"
#include "core/db/Sql.h"

#include <QDebug>

namespace kalmor::test {

struct RecordBooks {
    TestDatabase db;

    // For initTestCase: what the core would show the operator is kept in the log.
    static void logCoreMessages()
    {
        SetCoreMessageHandler([](const QString &t) { qWarning().noquote() << t; });
    }

    void endCase()
    {
        SetFailureInjector(nullptr);
        db.drop();
    }

    static int count(const QString &sql, const Params &p = {}) { return SqlScalar(sql, p).toInt(); }
};

}  // namespace kalmor::test
