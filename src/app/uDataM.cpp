#include "app/uDataM.h"

#include "app/WaitNotice.h"
#include "core/books/BooksAfresh.h"
#include "core/db/Database.h"
#include "ui/Messages.h"

#include <QCoreApplication>
#include <QProgressDialog>

#include <memory>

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
    // Another workstation's restore, compaction or costing afresh is waited for, and said.
    WaitNotice notice;
    {
        ui::HourGlass wait;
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
    // on it. The dialog is made and shown when the costing begins (not while another's is waited
    // for): on a large book counting its lines is a moment of its own, told by a busy bar.
    std::unique_ptr<QProgressDialog> progress;
    const auto tell = [&progress](int done, int total) {
        if (!progress) {
            progress = std::make_unique<QProgressDialog>(u"正在按本版本的成本规则重新计算库存成本，请稍候…"_s, QString(), 0, total);
            progress->setObjectName(u"dlgBooksAfresh"_s);
            progress->setWindowTitle(ui::AppTitle());
            progress->setMinimumDuration(0);
            progress->setWindowModality(Qt::ApplicationModal);
        }
        progress->setMaximum(total);
        progress->setValue(done);
        QCoreApplication::processEvents();
    };
    QString why;
    bool gaveUp = false;
    {
        ui::HourGlass wait;
        why = BringBooksUpToDate(tell, &gaveUp);
    }
    progress.reset();
    if (why.isEmpty())
        return true;
    ui::ShowInfo(gaveUp ? why : u"库存成本未能按本版本的成本规则重新计算，数据库未作任何修改，程序不能启动："_s + why);
    return false;
}

}  // namespace kalmor
