#include "core/db/ActionLocks.h"

#include "core/db/Database.h"
#include "core/db/Sql.h"
#include "core/db/StatementBatch.h"

#include <QHash>
#include <QSet>
#include <QSqlRecord>
#include <bit>

using namespace Qt::StringLiterals;

namespace kalmor {

namespace {

// A key is the kind of thing in its top byte and the thing in the 56 bits below, so the keys of
// one kind sort together and every workstation takes them in the same order. The stock rows sort
// last: an action that takes them after the rest (takeStockRows) still takes every key in
// ascending order.
enum Kind : qint64 { Document = 1, Table = 3, Code = 4, Codes = 5, Opening = 6, Alarm = 7, Goods = 8, Stock = 9 };

constexpr qint64 kPayload = (qint64(1) << 56) - 1;

qint64 key(Kind kind, quint64 payload) { return (qint64(kind) << 56) | qint64(payload & quint64(kPayload)); }

// FNV-1a over the text's UTF-8 bytes: the same key in every process (unlike qHash, which is
// seeded per process).
quint64 fnv(const QString &text)
{
    quint64 h = 14695981039346656037ull;
    for (const char c : text.toUtf8()) {
        h ^= quint8(c);
        h *= 1099511628211ull;
    }
    return h ^ (h >> 56);
}

// Beyond this many documents or stock rows an action takes the whole set exclusively instead
// (one key, not thousands: the server's lock table is shared by every workstation).
constexpr int kFineKeys = 256;

// The keys standing for "every document" and "every stock row": taken shared beside each fine
// key of the kind, exclusively by an action too big for fine keys.
qint64 allOf(Kind kind)
{
    // Made once: one is added beside every fine key, and asked for whenever a posting checks it
    // holds a row.
    static const qint64 documents = key(Table, fnv(u"DJ"_s)), goods = key(Table, fnv(u"HP/KC"_s)),
                        rows = key(Table, fnv(u"KC"_s));
    return kind == Document ? documents : kind == Goods ? goods : rows;
}

// The key of one stock row (LockSet::stock).
qint64 stockKey(qint64 ckid, qint64 hpid)
{
    const quint64 payload = ckid < (qint64(1) << 24) && hpid < (qint64(1) << 32)
        ? (quint64(ckid) << 32) | quint64(hpid)
        : fnv(QString::number(ckid) + u'/' + QString::number(hpid));
    return key(Stock, payload);
}

bool folds(qint64 kind) { return kind == Document || kind == Stock || kind == Goods; }

// The statement that takes n locks, n a power of two (few texts, each kept prepared): the target
// list runs left to right, so the locks are taken in the order of the parameters. Made once per n.
const QString &lockSql(int n)
{
    thread_local QHash<int, QString> made;
    auto it = made.find(n);
    if (it == made.end()) {
        QStringList calls;
        for (int i = 0; i < n; ++i)
            calls << u"CASE WHEN ?<>0 THEN pg_advisory_xact_lock(?) ELSE pg_advisory_xact_lock_shared(?) END"_s;
        it = made.insert(n, u"SELECT "_s + calls.join(u", "_s));
    }
    return *it;
}

// The keys as they are taken: fine document and stock keys folded into their whole set when
// there are too many of them.
QMap<qint64, bool> finalKeys(const QMap<qint64, bool> &keys)
{
    if (keys.size() <= kFineKeys)
        return keys;  // no kind can have more than its own keys
    QHash<qint64, int> count;
    for (auto it = keys.cbegin(); it != keys.cend(); ++it)
        ++count[it.key() >> 56];
    if (count.value(Document) <= kFineKeys && count.value(Stock) <= kFineKeys && count.value(Goods) <= kFineKeys)
        return keys;
    QMap<qint64, bool> out;
    for (auto it = keys.cbegin(); it != keys.cend(); ++it) {
        const qint64 kind = it.key() >> 56;
        if (!folds(kind) || count.value(kind) <= kFineKeys)
            out.insert(it.key(), it.value());
    }
    for (Kind kind : {Document, Goods, Stock})
        if (count.value(kind) > kFineKeys)
            out.insert(allOf(kind), true);
    return out;
}

// Whether the final keys `mine` hold every lock of `keys` in at least its mode.
bool coveredBy(const QMap<qint64, bool> &mine, const QMap<qint64, bool> &keys)
{
    const QMap<qint64, bool> theirs = finalKeys(keys);
    for (auto it = theirs.cbegin(); it != theirs.cend(); ++it) {
        const auto held = mine.constFind(it.key());
        if (held == mine.cend() || (it.value() && !held.value()))
            return false;
    }
    return true;
}

}  // namespace

bool ActionLocksNeeded() { return CurrentEngine() == Engine::Postgres; }

void LockSet::add(qint64 k, bool exclusive)
{
    auto it = m_keys.find(k);
    if (it == m_keys.end())
        m_keys.insert(k, exclusive);
    else if (exclusive)
        it.value() = true;
}

void LockSet::document(qint64 id)
{
    if (id <= 0)
        return;
    add(key(Document, quint64(id)), true);
    add(allOf(Document), false);
}

void LockSet::stock(qint64 ckid, qint64 hpid, bool exclusive)
{
    if (ckid <= 0 || hpid <= 0)
        return;
    add(stockKey(ckid, hpid), exclusive);
    add(allOf(Stock), false);
}

void LockSet::goods(qint64 hpid, bool exclusive)
{
    if (hpid <= 0)
        return;
    add(key(Goods, quint64(hpid)), exclusive || m_wholeGoods.contains(hpid));
    add(allOf(Goods), false);
}

bool LockSet::holdsStockRow(qint64 ckid, qint64 hpid) const
{
    if (!ActionLocksNeeded())
        return true;
    // The row's keys (stock) or its goods' (goods), exclusively, each beside its whole set's,
    // looked up as they are: a posting asks this for every row it changes.
    if (ckid <= 0 || hpid <= 0)
        return true;  // no such row has a key
    const QMap<qint64, bool> mine = finalKeys(m_keys);
    const auto holds = [&mine](qint64 k, bool exclusive) {
        const auto held = mine.constFind(k);
        return held != mine.cend() && (held.value() || !exclusive);
    };
    return (holds(stockKey(ckid, hpid), true) && holds(allOf(Stock), false))
        || (holds(key(Goods, quint64(hpid)), true) && holds(allOf(Goods), false));
}

void LockSet::table(const QString &table, bool exclusive) { add(key(Table, fnv(table.toUpper())), exclusive); }

void LockSet::code(const QString &table, const QString &code, qint64 scope)
{
    add(key(Code, fnv(table.toUpper() + u'\x1f' + QString::number(scope) + u'\x1f' + code)), true);
    add(key(Codes, fnv(table.toUpper())), false);
}

void LockSet::allCodes(const QString &table) { add(key(Codes, fnv(table.toUpper())), true); }

void LockSet::opening(qint64 partnerId)
{
    if (partnerId > 0)
        add(key(Opening, quint64(partnerId)), true);
}

void LockSet::alarmLimit(int djlb, qint64 hpid, qint64 ckid)
{
    add(key(Alarm, fnv(u"%1/%2/%3"_s.arg(djlb).arg(hpid).arg(ckid))), true);
}

bool LockSet::covers(const LockSet &other) const { return coveredBy(finalKeys(m_keys), other.m_keys); }

bool LockSet::takeKeys(int which) const
{
    if (!ActionLocksNeeded() || m_keys.isEmpty())
        return true;
    QMap<qint64, bool> keys = finalKeys(m_keys);
    if (which != kAll)
        keys.removeIf([which](const auto &it) { return ((it.key() >> 56) == Stock) != (which == kStockRows); });
    if (keys.isEmpty())
        return true;
    const qsizetype n = qsizetype(std::bit_ceil(size_t(keys.size())));
    Params p;
    p.reserve(3 * n);
    for (auto it = keys.cbegin(); it != keys.cend(); ++it)
        p << (it.value() ? 1 : 0) << it.key() << it.key();
    // The slots beyond the keys take the last lock again, which its holder gets at once.
    const Params last = p.mid(p.size() - 3);
    while (p.size() < 3 * n)
        p += last;
    // Nothing is read from it: it may wait with the writes of a batch and go with the statement
    // that reads what it locks.
    return ExecSQLText(lockSql(int(n)), p);
}

bool LockSet::take() const { return takeKeys(kAll); }

bool HeldLocks::holdsStockRow(qint64 ckid, qint64 hpid) const
{
    return m_taken.holdsStockRow(ckid, hpid) || m_since.holdsStockRow(ckid, hpid);
}

bool HeldLocks::tryHoldGoodsNow(const QList<qint64> &hpids)
{
    if (!ActionLocksNeeded())
        return false;
    // Every key (and mode) of the goods' whole rows the action does not hold yet, each a column
    // of one statement; every one is tried, whatever the answers before it: a lock got stays
    // until the action ends, which is harmless. A key held shared is asked for again
    // exclusively, which the server grants unless another action holds it too.
    const QMap<qint64, bool> taken = finalKeys(m_taken.m_keys), since = m_since.m_keys;
    LockSet wanted;
    for (const qint64 hpid : hpids)
        wanted.goods(hpid, true);
    QStringList calls;
    Params p;
    for (auto it = wanted.m_keys.cbegin(); it != wanted.m_keys.cend(); ++it) {
        const auto heldIn = [&](const QMap<qint64, bool> &held) {
            const auto h = held.constFind(it.key());
            return h != held.cend() && (h.value() || !it.value());
        };
        if (heldIn(taken) || heldIn(since))
            continue;
        calls << (it.value() ? u"pg_try_advisory_xact_lock(?)"_s : u"pg_try_advisory_xact_lock_shared(?)"_s);
        p << it.key();
    }
    if (!calls.isEmpty()) {
        bool ok = false;
        const QList<QSqlRecord> rows = SqlRecords(u"SELECT "_s + calls.join(u", "_s), p, &ok);
        if (!ok || rows.size() != 1)
            return false;
        for (int i = 0; i < rows.first().count(); ++i)
            if (!rows.first().value(i).toBool())
                return false;
    }
    for (auto it = wanted.m_keys.cbegin(); it != wanted.m_keys.cend(); ++it)
        m_since.add(it.key(), it.value());
    return true;
}

bool LockSet::takeAllButStockRows() const { return takeKeys(kAllButStockRows); }

bool LockSet::takeStockRows() const { return takeKeys(kStockRows); }

}  // namespace kalmor
