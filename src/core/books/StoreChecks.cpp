#include "core/books/StoreChecks.h"

#include "core/books/DocRefusals.h"

#include <QHash>
#include <QPair>

#include <utility>

namespace kalmor {

namespace {

using CheckKey = QPair<int, int>;

QHash<CheckKey, QList<StoreCheck>> &checks()
{
    static QHash<CheckKey, QList<StoreCheck>> c;
    return c;
}

// The checks of every category (core/books/DocRefusals.h), installed before the first action runs and
// kept for the life of the process; clearChecks takes back only what was added besides.
QHash<CheckKey, QList<StoreCheck>> &standardChecks()
{
    static QHash<CheckKey, QList<StoreCheck>> c;
    return c;
}
bool g_installingStandard = false;

void ensureStandardChecks()
{
    static bool installed = false;
    if (std::exchange(installed, true))
        return;
    g_installingStandard = true;
    InstallStoreChecks();
    g_installingStandard = false;
}

Refusal runList(const QHash<CheckKey, QList<StoreCheck>> &list, const StoreContext &ctx)
{
    const auto it = list.constFind(CheckKey(ctx.doc.header.DJLB, int(ctx.action)));
    if (it == list.constEnd())
        return Refusal();
    for (const StoreCheck &check : it.value()) {
        const Refusal r = check(ctx);
        if (r.refused())
            return r;
    }
    return Refusal();
}

}  // namespace

Refusal RunStoreChecks(const StoreContext &ctx)
{
    ensureStandardChecks();
    const Refusal r = runList(standardChecks(), ctx);
    return r.refused() ? r : runList(checks(), ctx);
}

void DocumentStore::addCheck(int djlb, StoreAction action, StoreCheck check)
{
    (g_installingStandard ? standardChecks() : checks())[CheckKey(djlb, int(action))] << std::move(check);
}

void DocumentStore::clearChecks() { checks().clear(); }

}  // namespace kalmor
