/*
 * Ties the class names of the administration windows to functions that create them, so that a
 * window can be opened by its name alone. It has to run before the first such name is asked for.
 */
#include "admin/RegisterAdmin.h"

#include "admin/uBackUp.h"
#include "admin/uCZY.h"
#include "admin/uQXSZ.h"
#include "admin/uXGKL.h"
#include "admin/uXTCJ.h"
#include "admin/uXTSZ.h"
#include "ui/WindowRegistry.h"

namespace kalmor {

void RegisterAdminWindows()
{
    // The text must equal the one callers use: btnQXClick in the operators window, for instance,
    // opens "TfrmQXSZ" by it.
    ui::RegisterWindow(QStringLiteral("TfrmXTSZ"), [](QWidget *owner) { return new TfrmXTSZ(owner); });
    ui::RegisterWindow(QStringLiteral("TfrmXGKL"), [](QWidget *owner) { return new TfrmXGKL(owner); });
    ui::RegisterWindow(QStringLiteral("TfrmCZY"), [](QWidget *owner) { return new TfrmCZY(owner); });
    ui::RegisterWindow(QStringLiteral("TfrmQXSZ"), [](QWidget *owner) { return new TfrmQXSZ(owner); });
    ui::RegisterWindow(QStringLiteral("TfrmXTCJ"), [](QWidget *owner) { return new TfrmXTCJ(owner); });
    ui::RegisterWindow(QStringLiteral("TfrmBackUp"), [](QWidget *owner) { return new TfrmBackUp(owner); });
}

}  // namespace kalmor
