#include "app/uMain.h"

#include "app/uGY.h"
#include "core/db/Backup.h"
#include "core/db/Database.h"
#include "core/access/Rights.h"
#include "core/access/Settings.h"
#include "ui/CloseGuard.h"
#include "ui/MdiHost.h"
#include "ui/Messages.h"
#include "ui/SettingsNotice.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStatusBar>
#include <QTabBar>

using namespace Qt::StringLiterals;

namespace kalmor {

TfrmMain *frmMain = nullptr;

TfrmMain::TfrmMain(QWidget *parent)
    : QMainWindow(parent), cxBarEditItem1(new QLabel(this)), cxBarEditItem2(new QLabel(this)),
      m_mdi(new QMdiArea(this))
{
    setObjectName(u"frmMain"_s);
    frmMain = this;
    m_mdi->setViewMode(QMdiArea::TabbedView);
    m_mdi->setTabsClosable(true);
    m_mdi->setTabsMovable(true);
    m_mdi->setDocumentMode(true);
    setCentralWidget(m_mdi);
    statusBar()->addWidget(cxBarEditItem1);
    statusBar()->addWidget(cxBarEditItem2);
    ui::SetMdiArea(m_mdi);
    FormCreate();
}

TfrmMain::~TfrmMain()
{
    ui::SetMdiArea(nullptr);
    if (frmMain == this)
        frmMain = nullptr;
}

void TfrmMain::FormCreate()
{
    setWindowTitle(ui::AppTitle());
    cxBarEditItem1->setText(u"用户名称:"_s + CurCZYXM);
    ShowContactLine();
    ui::WhenSettingsSaved(this, [this] { ShowContactLine(); });
}

void TfrmMain::ShowContactLine()
{
    // The contacts are the ones set in 系统设置 (none as shipped): a line without any is not
    // shown, even with LXFS on. Saved there, they show at once.
    const QString line = VendorContactLine();
    cxBarEditItem2->setText(line);
    cxBarEditItem2->setVisible(LoadBoolSetting(u"LXFS"_s) && !line.isEmpty());
}

bool TfrmMain::FormCloseQuery()
{
    return ui::AskYesNo(u"你真的想退出Kalmor进销存管理软件吗？请确认"_s, u"退出系统"_s, this);
}

void TfrmMain::FormClose()
{
    if (!RunExitBackup(DatabaseIsOpen() && LoadBoolSetting(u"TCSBF"_s)))
        ui::ShowMessage(kExitBackupFailed, this);
}

void TfrmMain::ShowOnWholeScreen()
{
    // Without a window manager a maximized window keeps the size it was given: it is given the
    // available area itself, which a window manager then maximizes with its decorations.
    if (const QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen())
        setGeometry(s->availableGeometry());
    showMaximized();
}

void TfrmMain::Terminate()
{
    m_terminating = true;
    close();
}

void TfrmMain::closeEvent(QCloseEvent *event)
{
    QList<QWidget *> windows;
    for (QMdiSubWindow *sub : m_mdi->subWindowList())
        if (sub->widget())
            windows << sub->widget();
    if (!m_terminating) {
        // A document not yet saved asks first; 取消 there keeps the program running. The exit
        // backup then holds what was saved on the way out.
        if (!FormCloseQuery() || !ui::MayCloseAll(windows)) {
            event->ignore();
            return;
        }
        FormClose();
    } else {
        ui::CloseUnasked(windows);  // the database was replaced or compacted under them
    }
    // Children go first so each can save its grid layouts while the database is still open.
    m_mdi->closeAllSubWindows();
    event->accept();
}

}  // namespace kalmor
