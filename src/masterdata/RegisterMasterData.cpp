#include "masterdata/RegisterMasterData.h"

#include "masterdata/uCK.h"
#include "ui/WindowRegistry.h"

using namespace Qt::StringLiterals;

namespace kalmor {

namespace {
template <class T>
void registerList(const QString &className)
{
    ui::RegisterWindow(className, [](QWidget *owner) { return new T(owner); });
}
}  // namespace

void RegisterMasterDataWindows()
{
    registerList<TfrmCK>(u"TfrmCK"_s);
}

}  // namespace kalmor
