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
#include <QString>
#include <QSqlRecord>
#include <QVariant>

#include <optional>

namespace kalmor {

// Whether the engine needs the locks (PostgreSQL).
bool ActionLocksNeeded();

class LockSet {
public:
    // A stored document (DJ header ID): exclusive.
    void document(qint64 id);
    // The stock row of a goods item in a warehouse: exclusive for whoever reads it or takes out
    // of it, shared for whoever only adds to it (additions in place commute).
    void stock(qint64 ckid, qint64 hpid, bool exclusive = true);
    // Every stock row of a goods item: shared by whoever posts any of them, exclusive by whoever
    // may cost its lines again in any warehouse (a correction in the middle of the order). A
    // goods item a re-costing of this action found it must hold whole (HoldGoodsNextTime) is
    // taken exclusively whatever the caller asks.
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
    friend bool HoldsStockRow(qint64 ckid, qint64 hpid);
    friend bool TryHoldGoodsNow(const QList<qint64> &hpids);
    friend class GoodsHoldAhead;
    enum { kAll, kAllButStockRows, kStockRows };
    bool takeKeys(int which) const;
    void add(qint64 key, bool exclusive);
    QMap<qint64, bool> m_keys;  // key -> exclusive; in ascending order
};

// While it stands, the posting knows what the running action holds (nothing on SQLite, where
// the action has the file to itself): a re-costing that must change a stock row the action does
// not hold tries to take every row of those goods at once (TryHoldGoodsNow) and posts again;
// when another action holds one, it notes the goods (HoldGoodsNextTime) and a clash, and the
// action runs again holding them from the start.
class HeldLocksScope {
public:
    // `locks` is what the action takes (filled in after the scope begins, kept by reference).
    explicit HeldLocksScope(const LockSet &locks);
    ~HeldLocksScope();
    HeldLocksScope(const HeldLocksScope &) = delete;
    HeldLocksScope &operator=(const HeldLocksScope &) = delete;

private:
    friend bool HoldsStockRow(qint64 ckid, qint64 hpid);
    friend bool TryHoldGoodsNow(const QList<qint64> &hpids);
    friend class GoodsHoldAhead;
    const LockSet &m_locks;
    LockSet m_since;  // what the action took since (TryHoldGoodsNow)
    HeldLocksScope *m_previous;
};
// Whether the running action may change the stock row: always outside a HeldLocksScope.
bool HoldsStockRow(qint64 ckid, qint64 hpid);
// Takes every stock row of the goods exclusively for the running action, without waiting: a
// lock taken out of the ascending order must never wait, or two actions could wait on each other.
// True when the action now holds them; false when another action holds one of them, or the
// statement failed.
bool TryHoldGoodsNow(const QList<qint64> &hpids);
// The same asked for each goods item on its own, and sent with the next statement that reads
// (ReadAhead) instead of in a trip of its own: what that trip reads after it sees the rows held.
// A posting that reads every stock row of some goods asks so before it reads them, and needs no
// second posting when its corrections reach rows of those goods it did not hold. Nothing is
// asked outside a HeldLocksScope, or on SQLite.
class GoodsHoldAhead {
public:
    explicit GoodsHoldAhead(const QList<qint64> &hpids);
    // Takes the answer: the goods whose rows were all granted are held from now on. False when
    // the statement failed.
    bool take();

    struct Asked {
        qint64 hpid, key;
        bool exclusive, ask;
    };
    // Within a HeldLocksScope only.
    static QList<Asked> keysOf(const QList<qint64> &hpids);

private:
    QList<Asked> m_keys;
    QString m_sql;
    QVariantList m_params;
    int m_ticket = 0;
    std::optional<SqlRows> m_answer;  // read at once: no action's writes were waiting
};
void HoldGoodsNextTime(qint64 hpid);
// Called when an action is over, however it ended.
void ForgetGoodsToHold();

}  // namespace kalmor
