/*
 * Runs a category tree dialog in a fixed order of steps and turns its outcome into an ID.
 */
#include "masterdata/CategoryPick.h"

#include "ui/Modal.h"
#include "ui/uTreeXZ.h"

#include <QPushButton>

namespace kalmor {

qint64 RunTreePicker(ui::TfrmTreeXZ &picker, qint64 current, bool showAdd)
{
    // Cleared first, so an earlier result in the same picker cannot pass for a new choice.
    picker.b_Ret = false;
    picker.btnADD->setVisible(showAdd);
    picker.btnSUB->setVisible(showAdd);
    // The search runs before Locate, which needs the nodes in place.
    picker.btnCX->click();
    if (current != 0)
        picker.Locate(current);
    ui::ExecModal(&picker);
    return picker.b_Ret ? picker.i_ID : 0;
}

}  // namespace kalmor
