#include "app/uDataM.h"

#include "core/books/BooksAfresh.h"
#include "core/db/Database.h"
#include "ui/Messages.h"

#include <QCoreApplication>
#include <QProgressDialog>

using namespace Qt::StringLiterals;

namespace kalmor {

TfrmDataM *frmDataM = nullptr;

TfrmDataM::TfrmDataM(QObject *parent) : QObject(parent) { frmDataM = this; }

TfrmDataM::~TfrmDataM()
{
    // However the program ends (the frame closed, a restore or a compaction, books that could
    // not be brought up to date): every connection closes, so that SQLite folds its log into
    // Data/DB.db and a copy of that file alone holds the day's work.
    CloseDatabase();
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
    else
        m_connected = BooksUpToDate();
    return m_connected;
}

bool TfrmDataM::BooksUpToDate()
{
    bool ok = false;
    if (BooksFollowThisRule(&ok))
        return true;
    // A database whose books an earlier version costed: costed afresh once, before anyone works
    // on it. A short one goes by without a dialog.
    QProgressDialog progress(u"正在按本版本的成本规则重新计算库存成本，请稍候…"_s, QString(), 0, 0);
    progress.setWindowTitle(ui::AppTitle());
    progress.setMinimumDuration(1000);
    progress.setWindowModality(Qt::ApplicationModal);
    QString why;
    {
        ui::HourGlass wait;
        why = ok ? CostBooksAfresh([&progress](int done, int total) {
            progress.setMaximum(total);
            progress.setValue(done);
            QCoreApplication::processEvents();
        })
                 : u"读写数据库失败。"_s;
    }
    progress.close();
    if (why.isEmpty())
        return true;
    ui::ShowInfo(u"库存成本未能按本版本的成本规则重新计算，数据库未作任何修改，程序不能启动：\n"_s + why);
    return false;
}

}  // namespace kalmor
