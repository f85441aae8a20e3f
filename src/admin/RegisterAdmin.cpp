#include "admin/RegisterAdmin.h"

#include "admin/uXGKL.h"
#include "admin/uXTSZ.h"
#include "ui/WindowRegistry.h"

namespace kalmor {

void RegisterAdminWindows()
{
    ui::RegisterWindow(QStringLiteral("TfrmXTSZ"), [](QWidget *owner) { return new TfrmXTSZ(owner); });
    ui::RegisterWindow(QStringLiteral("TfrmXGKL"), [](QWidget *owner) { return new TfrmXGKL(owner); });
}

}  // namespace kalmor
