#include "ui/Modal.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>

namespace kalmor::ui {

namespace {
ModalRunner &runner()
{
    static ModalRunner r;
    return r;
}
}  // namespace

int ExecModal(QDialog *dialog)
{
    // The keyboard goes back where it was once the dialog is gone (the list's grid, the box a
    // picker filled), not to whatever the window system hands it: keys like F5 must find the
    // window again.
    const QPointer<QWidget> before = QApplication::focusWidget();
    const int result = runner() ? runner()(dialog) : dialog->exec();
    const QWidget *now = QApplication::focusWidget();
    if (before && before->isVisible() && before->isEnabled() && before->window() != dialog &&
        (!now || now->window() == dialog || !now->isVisible()))
        before->setFocus(Qt::OtherFocusReason);
    return result;
}

ModalRunner SetModalRunner(ModalRunner r)
{
    ModalRunner prev = std::move(runner());
    runner() = std::move(r);
    return prev;
}

}  // namespace kalmor::ui
