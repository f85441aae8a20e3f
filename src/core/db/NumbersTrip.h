#pragma once
// A statement sent on the numbering connection (NumbersConnection, PostgreSQL) without waiting
// for its answer: its round trip goes while the action's own connection makes its first one,
// instead of after it. Read its answer once, or let it go: an answer left is read and dropped
// before the connection takes another statement.
#include "core/db/Sql.h"

#include <QSqlError>
#include <QVariantList>

struct pg_conn;

namespace kalmor {

class NumbersTrip {
public:
    NumbersTrip() = default;
    ~NumbersTrip();
    NumbersTrip(const NumbersTrip &) = delete;
    NumbersTrip &operator=(const NumbersTrip &) = delete;

    // Sends it; false when it could not go (SQLite, no numbering connection, a test steering the
    // statements, a value the text form cannot take): run it the usual way then.
    bool send(const QString &sql, const Params &params);
    // Its answer, each row's values as Qt's driver reads them. False when it failed (*error: why)
    // or nothing was sent.
    bool take(QList<QVariantList> &rows, QSqlError *error);

    // Reads the answer of whichever trip is on its way, to be taken later, so that the numbering
    // connection can take another statement: whoever uses it calls this first.
    static void settleAny();
    // The numbering connection closes or opens anew: the statements prepared there go with it.
    static void forgetPrepared();

private:
    void settle();
    pg_conn *m_conn = nullptr;
    bool m_sent = false, m_ok = false;
    QList<QVariantList> m_rows;
    QSqlError m_error;
};

}  // namespace kalmor
