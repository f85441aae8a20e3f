/*
 * Ties class name strings to factories, so that a window can be created from its name by code that
 * does not include its header. RegisterMasterDataWindows makes one registration per class through
 * the registerList template, whose lambda constructs the window with the owner it is handed.
 * Lists, trees and pickers are covered; add/edit dialogs such as TfrmBMZJ are built by their
 * table's createDialog instead.
 */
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
#include "masterdata/uFYLX.h"
#include "masterdata/uGYS.h"
#include "masterdata/uHP.h"
#include "masterdata/uKH.h"
#include "masterdata/uKJKMXZ.h"
#include "masterdata/uSRLX.h"
#include "masterdata/uWLDWXZ.h"
#include "masterdata/uYHZH.h"
#include "ui/WindowRegistry.h"

using namespace Qt::StringLiterals;

namespace kalmor {

namespace {
// List and tree windows open as single instances under their class names; the dialogs and
// pickers are created by whoever needs them.
template <class T>
void registerList(const QString &className)
{
    // The template argument alone decides which class is built; className is just the key. The
    // compiler cannot check that the two agree, so a mismatched pair would open the wrong window
    // under that name.
    ui::RegisterWindow(className, [](QWidget *owner) { return new T(owner); });
}
}  // namespace

// Has to run before the first window is opened by name, since a name has no factory until it is
// registered.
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

    // Goods, partners and subjects, then every picker the picker routines open by class name.
    registerList<TfrmGYS>(u"TfrmGYS"_s);
    registerList<TfrmKH>(u"TfrmKH"_s);
    // HPFLTree passes this same string to ExpandListTree, so the two must stay equal.
    registerList<TfrmHP>(u"TfrmHP"_s);
    registerList<TfrmYHZH>(u"TfrmYHZH"_s);
    registerList<TfrmSRLX>(u"TfrmSRLX"_s);
    registerList<TfrmFYLX>(u"TfrmFYLX"_s);
    registerList<TfrmHPXZ>(u"TfrmHPXZ"_s);
    registerList<TfrmGYSXZ>(u"TfrmGYSXZ"_s);
    registerList<TfrmKHXZ>(u"TfrmKHXZ"_s);
    registerList<TfrmWLDWXZ>(u"TfrmWLDWXZ"_s);
    registerList<TfrmKJKMXZ>(u"TfrmKJKMXZ"_s);
    registerList<TfrmCKXZ>(u"TfrmCKXZ"_s);
    registerList<TfrmBMXZ>(u"TfrmBMXZ"_s);
    registerList<TfrmZYXZ>(u"TfrmZYXZ"_s);
    registerList<TfrmDWXZ>(u"TfrmDWXZ"_s);
    registerList<TfrmPPXZ>(u"TfrmPPXZ"_s);
    registerList<TfrmHPFLXZ>(u"TfrmHPFLXZ"_s);
    registerList<TfrmGYSFLXZ>(u"TfrmGYSFLXZ"_s);
    registerList<TfrmKHFLXZ>(u"TfrmKHFLXZ"_s);
    registerList<TfrmDQXZ>(u"TfrmDQXZ"_s);
}

}  // namespace kalmor
