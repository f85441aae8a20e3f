#include "masterdata/RegisterMasterData.h"

#include "masterdata/uBM.h"
#include "masterdata/uCK.h"
#include "masterdata/uDQ.h"
#include "masterdata/uDW.h"
#include "masterdata/uGYSFL.h"
#include "masterdata/uHPFL.h"
#include "masterdata/uKHFL.h"
#include "masterdata/uKJKM.h"
#include "masterdata/uPP.h"
#include "masterdata/uZY.h"
#include "ui/WindowRegistry.h"

using namespace Qt::StringLiterals;

namespace kalmor {

namespace {
// List and tree windows open as single instances under their class names; the dialogs and
// pickers are created by whoever needs them.
template <class T>
void registerList(const QString &className)
{
    ui::RegisterWindow(className, [](QWidget *owner) { return new T(owner); });
}
}  // namespace

void RegisterMasterDataWindows()
{
    registerList<TfrmCK>(u"TfrmCK"_s);
    registerList<TfrmBM>(u"TfrmBM"_s);
    registerList<TfrmZY>(u"TfrmZY"_s);
    registerList<TfrmDW>(u"TfrmDW"_s);
    registerList<TfrmPP>(u"TfrmPP"_s);
    registerList<TfrmDQ>(u"TfrmDQ"_s);
    registerList<TfrmGYSFL>(u"TfrmGYSFL"_s);
    registerList<TfrmKHFL>(u"TfrmKHFL"_s);
    registerList<TfrmHPFL>(u"TfrmHPFL"_s);
    registerList<TfrmKJKM>(u"TfrmKJKM"_s);
}

}  // namespace kalmor
