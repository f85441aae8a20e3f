/*
 * Refreshes partner categories and the category trees of open list windows after either has
 * changed.
 */
#include "masterdata/SharedLists.h"

#include "ui/LookupSource.h"
#include "ui/WindowRegistry.h"
#include "ui/uMasterList.h"

using namespace Qt::StringLiterals;

namespace kalmor {

bool ReopenPartnerCategories(int dwlb)
{
    return ui::LookupSource::shared(u"WLDWFL"_s)->load(u"SELECT * FROM WLDWFL WHERE DWLB=? ORDER BY ID"_s, {dwlb});
}

void ExpandListTree(const QString &className)
{
    // The cast gives null both for no window and for one that is not a TfrmMasterList.
    if (auto *list = qobject_cast<ui::TfrmMasterList *>(ui::FindOpenWindow(className)))
        list->ReloadCategoryTree();
}

}  // namespace kalmor
