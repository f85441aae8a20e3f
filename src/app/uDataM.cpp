#include "app/uDataM.h"

#include "core/db/Database.h"
#include "ui/Messages.h"

using namespace Qt::StringLiterals;

namespace kalmor {

TfrmDataM *frmDataM = nullptr;

TfrmDataM::TfrmDataM(QObject *parent) : QObject(parent) { frmDataM = this; }

TfrmDataM::~TfrmDataM()
{
    if (frmDataM == this)
        frmDataM = nullptr;
}

bool TfrmDataM::DataModuleCreate()
{
    ui::InstallCoreMessages();
    {
        ui::HourGlass wait;  // a restore running on the server is waited for a few seconds
        m_connected = OpenDatabase();
    }
    if (!m_connected)
        ui::ShowInfo(DatabaseOpenRefusal().isEmpty() ? u"不能连接到数据库!"_s : DatabaseOpenRefusal());
    return m_connected;
}

}  // namespace kalmor
