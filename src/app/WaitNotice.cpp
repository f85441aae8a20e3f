/*
 * Installs a wait hook for its own lifetime that turns reports of waiting into one progress
 * dialog, made when first needed and deleted when the wait ends.
 */
#include "app/WaitNotice.h"

#include "core/db/OtherWork.h"
#include "ui/Messages.h"

#include <QCoreApplication>
#include <QProgressDialog>

using namespace Qt::StringLiterals;

namespace kalmor {

namespace {

constexpr qint64 kUnseenMs = 300;

}  // namespace

WaitNotice::WaitNotice()
{
    // A negative time means the wait is over; returning false gives it up.
    SetWaitHook([this](OtherWork w, qint64 waitedMs) {
        if (waitedMs < 0) {
            delete m_dialog.data();
            return true;
        }
        if (waitedMs < kUnseenMs && !m_dialog)
            return true;
        if (!m_dialog) {
            m_dialog = new QProgressDialog(WaitingText(w), u"退出"_s, 0, 0);
            m_dialog->setObjectName(u"dlgWaitOther"_s);
            m_dialog->setWindowTitle(ui::AppTitle());
            m_dialog->setWindowModality(Qt::ApplicationModal);
            m_dialog->setMinimumDuration(0);
            m_dialog->setMinimumWidth(420);
            m_dialog->show();
        } else {
            m_dialog->setLabelText(WaitingText(w));
        }
        // Lets the button react while the caller is still waiting. The dialog may be deleted
        // meanwhile, so the pointer is tested again.
        QCoreApplication::processEvents();
        return m_dialog && !m_dialog->wasCanceled();
    });
}

WaitNotice::~WaitNotice()
{
    // The hook captured this object and must not outlive it.
    SetWaitHook({});
    delete m_dialog.data();
}

}  // namespace kalmor
