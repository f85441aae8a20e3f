#pragma once
// What an action of one workstation must have to itself while it runs, so that it behaves as if
// it ran alone when several workstations share one PostgreSQL database.
//
// Before an action reads anything it judges by (stock enough, open amounts, returnable
// quantities, a source still audited, a code still free, a master record still there), it takes
// the locks of everything it reads or changes: the stored documents it changes or builds on,
// every stock row it moves, the master tables it names, the codes it writes. (A new document
// that only brings goods in reads its stock rows first when it posts them, and takes their locks
// only then: workstations receiving the same goods wait on each other for the posting alone.)
// The locks are the server's transaction-scoped advisory locks, taken in one statement in
// ascending key order (so two actions never wait on each other in a circle) and held until the
// action commits or rolls back. After them, every statement at READ COMMITTED sees what the
// previous holder committed, so every check, including one written later, judges the state it
// then changes.
//
// Two actions that change the same thing take the same key exclusively and follow each other.
// Actions that only need a thing to stay as it is take it shared: every document takes its
// master tables shared, so documents of many workstations run side by side, while deleting a
// warehouse (exclusive) waits for the documents in flight and makes the next ones wait.
//
// SQLite lets one writer in at a time (BEGIN IMMEDIATE): nothing to take there.
#include "core/db/Sql.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QSqlRecord>
#include <QVariant>

#include <optional>

namespace kalmor {

// Whether the engine needs the locks (PostgreSQL).
bool ActionLocksNeeded();

class LockSet {
public:
    LockSet() = default;
    // `wholeGoods`: goods an earlier attempt of the action found it must hold whole (HeldLocks):
    // goods() takes them exclusively whatever the caller asks.
    explicit LockSet(const QSet<qint64> &wholeGoods) : m_wholeGoods(wholeGoods) {}

    // A stored document (DJ header ID): exclusive.
    void document(qint64 id);
    // The stock row of a goods item in a warehouse: exclusive for whoever reads it or takes out
    // of it, shared for whoever only adds to it (additions in place commute).
    void stock(qint64 ckid, qint64 hpid, bool exclusive = true);
    // Every stock row of a goods item: shared by whoever posts any of them, exclusive by whoever
    // may cost its lines again in any warehouse (a correction in the middle of the order). A
    // goods item of `wholeGoods` is taken exclusively whatever the caller asks.
    void goods(qint64 hpid, bool exclusive);
    // Whether holding the set, the stock row may be changed: its own key or its goods' whole.
    bool holdsStockRow(qint64 ckid, qint64 hpid) const;
    // A master table as a whole ("HP", "CK" ...): shared by whoever relies on its rows staying,
    // exclusive by whoever deletes rows or changes what documents rely on.
    void table(const QString &table, bool exclusive);
    // One code of a master table, within a scope value (the partner kind) or 0: exclusive, and
    // the table's codes as a whole shared.
    void code(const QString &table, const QString &code, qint64 scope = 0);
    // Every code of the table (an import): exclusive.
    void allCodes(const QString &table);
    // One partner's opening balance: exclusive.
    void opening(qint64 partnerId);
    // One stock alarm limit (category, goods, warehouse): exclusive.
    void alarmLimit(int djlb, qint64 hpid, qint64 ckid);

    // Whether holding this set holds every lock of `other` in at least its mode.
    bool covers(const LockSet &other) const;
    bool isEmpty() const { return m_keys.isEmpty(); }
    qsizetype size() const { return m_keys.size(); }

    // Takes the locks (PostgreSQL; nothing on SQLite). False when the statement failed: its
    // message was shown, or the action runs again (a clash).
    bool take() const;
    // The same in two steps, for an action whose stock rows nothing reads before it posts them:
    // everything else first, the stock rows just before the posting reads them. Their keys sort
    // above every other kind, so the two steps still take the keys in ascending order. A set with
    // too many stock rows for their own keys takes all stock in the first step.
    bool takeAllButStockRows() const;
    bool takeStockRows() const;

private:
    friend class HeldLocks;
    enum { kAll, kAllButStockRows, kStockRows };
    bool takeKeys(int which) const;
    void add(qint64 key, bool exclusive);
    QMap<qint64, bool> m_keys;  // key -> exclusive; in ascending order
    QSet<qint64> m_wholeGoods;
};

// What the running action holds, for its postings (nothing to hold on SQLite, where the action
// has the file to itself): a re-costing that must change a stock row the action does not hold
// tries to take every row of those goods at once (tryHoldGoodsNow) and posts again; when another
// action holds one, it notes the goods (holdNextTime) and a clash, and the action runs again
// holding them from its start.
class HeldLocks {
public:
    // `taken`: what the action takes (filled in afterwards, kept by reference). `nextTime`: the
    // goods the action's next attempt holds whole, kept by its runner across attempts.
    HeldLocks(const LockSet &taken, QSet<qint64> &nextTime) : m_taken(taken), m_nextTime(nextTime) {}
    HeldLocks(const HeldLocks &) = delete;
    HeldLocks &operator=(const HeldLocks &) = delete;

    // Whether the action may change the stock row.
    bool holdsStockRow(qint64 ckid, qint64 hpid) const;
    // Takes every stock row of the goods exclusively, without waiting: a lock taken out of the
    // ascending order must never wait, or two actions could wait on each other. True when the
    // action now holds them; false when another action holds one of them, or the statement failed.
    bool tryHoldGoodsNow(const QList<qint64> &hpids);
    void holdNextTime(qint64 hpid) { m_nextTime.insert(hpid); }

private:
    const LockSet &m_taken;
    LockSet m_since;  // what the action took since (tryHoldGoodsNow)
    QSet<qint64> &m_nextTime;
};

}  // namespace kalmor
