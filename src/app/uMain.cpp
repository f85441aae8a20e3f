#include "app/uMain.h"

#include "app/uGY.h"
#include "core/Backup.h"
#include "core/Rights.h"
#include "core/Settings.h"
#include "ui/MdiHost.h"
#include "ui/Messages.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMdiArea>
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
    const bool contact = LoadBoolSetting(u"LXFS"_s);
    cxBarEditItem2->setText(VendorContactLine());
    cxBarEditItem2->setVisible(contact);
}

bool TfrmMain::FormCloseQuery()
{
    return ui::AskYesNo(u"你真的想退出Kalmor进销存管理软件吗？请确认"_s, u"退出系统"_s, this);
}

void TfrmMain::FormClose() { RunExitBackup(); }

void TfrmMain::Terminate()
{
    m_terminating = true;
    close();
}

void TfrmMain::closeEvent(QCloseEvent *event)
{
    if (!m_terminating) {
        if (!FormCloseQuery()) {
            event->ignore();
            return;
        }
        FormClose();
    }
    // Children go first so each can save its grid layouts while the database is still open.
    m_mdi->closeAllSubWindows();
    event->accept();
}

}  // namespace kalmor
