#pragma once
// Window tests: answering the modal dialogs a window opens, and reading a grid's column.
#include "ui/DataGrid.h"
#include "ui/GridModel.h"
#include "ui/Modal.h"

#include <QDialog>
#include <QList>
#include <QStringList>
#include <functional>

namespace kalmor::test {

// What each dialog shown does, in order (fill it, press its buttons, return its result); a
// dialog with no step left is cancelled. Installed while the object lives.
class DialogSteps {
public:
    DialogSteps()
    {
        ui::SetModalRunner([this](QDialog *d) {
            if (m_steps.isEmpty())
                return int(QDialog::Rejected);
            return m_steps.takeFirst()(d);
        });
    }
    ~DialogSteps() { ui::SetModalRunner({}); }
    DialogSteps(const DialogSteps &) = delete;
    DialogSteps &operator=(const DialogSteps &) = delete;

    DialogSteps &operator<<(std::function<int(QDialog *)> step)
    {
        m_steps << std::move(step);
        return *this;
    }
    void clear() { m_steps.clear(); }

private:
    QList<std::function<int(QDialog *)>> m_steps;
};

// The values of one field over a grid's rows, as text.
inline QStringList ColumnTexts(const ui::DataGrid *grid, const QString &field)
{
    QStringList out;
    for (int r = 0; r < grid->model()->rows(); ++r)
        out << grid->model()->value(r, field).toString();
    return out;
}

}  // namespace kalmor::test
