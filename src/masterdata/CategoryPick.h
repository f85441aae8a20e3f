#pragma once
#include <QtGlobal>

namespace kalmor {

namespace ui {
class TfrmTreeXZ;
}

// The opener's steps of a category tree picker in one call: b_Ret false, "新增同级" and "新增下级"
// shown (the add/edit dialogs) or hidden (the search strips' category boxes), the search run,
// `current` located, the picker run modally. Returns the chosen node's ID, 0 when cancelled.
qint64 RunTreePicker(ui::TfrmTreeXZ &picker, qint64 current, bool showAdd);

}  // namespace kalmor
