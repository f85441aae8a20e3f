/*
 * Connects the class names of nine stock document windows with the factories that build them. Each
 * factory passes the owner and the string sDJBH unchanged to the window's constructor. No window
 * is built while registering, only when a factory is called, and the factories capture nothing, so
 * they depend on no state of this function.
 */
#include "inventory/RegisterInventory.h"

#include "inventory/uBSD.h"
#include "inventory/uBYD.h"
#include "inventory/uDBD.h"
#include "inventory/uKCPD.h"
#include "inventory/uQCKCD.h"
#include "inventory/uQTCKD.h"
#include "inventory/uQTRKD.h"
#include "inventory/uTJD.h"
#include "inventory/uZZCFD.h"
#include "ui/WindowRegistry.h"

using namespace Qt::StringLiterals;

namespace kalmor {

// The compiler does not compare the quoted name with the class built in the lambda, so renaming a
// window means changing both, along with whatever asks for it by name.
void RegisterInventoryWindows()
{
    ui::RegisterDocumentWindow(u"TfrmQTRKD"_s, [](QWidget *owner, const QString &sDJBH) {
        return new TfrmQTRKD(owner, sDJBH);
    });
    ui::RegisterDocumentWindow(u"TfrmQTCKD"_s, [](QWidget *owner, const QString &sDJBH) {
        return new TfrmQTCKD(owner, sDJBH);
    });
    ui::RegisterDocumentWindow(u"TfrmBSD"_s, [](QWidget *owner, const QString &sDJBH) {
        return new TfrmBSD(owner, sDJBH);
    });
    ui::RegisterDocumentWindow(u"TfrmBYD"_s, [](QWidget *owner, const QString &sDJBH) {
        return new TfrmBYD(owner, sDJBH);
    });
    ui::RegisterDocumentWindow(u"TfrmQCKCD"_s, [](QWidget *owner, const QString &sDJBH) {
        return new TfrmQCKCD(owner, sDJBH);
    });
    ui::RegisterDocumentWindow(u"TfrmDBD"_s, [](QWidget *owner, const QString &sDJBH) {
        return new TfrmDBD(owner, sDJBH);
    });
    ui::RegisterDocumentWindow(u"TfrmZZCFD"_s, [](QWidget *owner, const QString &sDJBH) {
        return new TfrmZZCFD(owner, sDJBH);
    });
    ui::RegisterDocumentWindow(u"TfrmKCPD"_s, [](QWidget *owner, const QString &sDJBH) {
        return new TfrmKCPD(owner, sDJBH);
    });
    ui::RegisterDocumentWindow(u"TfrmTJD"_s, [](QWidget *owner, const QString &sDJBH) {
        return new TfrmTJD(owner, sDJBH);
    });
}

}  // namespace kalmor
