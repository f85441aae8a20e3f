#include "ui/Modal.h"

#include <QDialog>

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
    if (runner())
        return runner()(dialog);
    return dialog->exec();
}

ModalRunner SetModalRunner(ModalRunner r)
{
    ModalRunner prev = std::move(runner());
    runner() = std::move(r);
    return prev;
}

}  // namespace kalmor::ui
