#pragma once
// The state table of the document window's buttons: what the header's state, the audited flag
// and the operator's rights for the window's permission number allow.
#include <QString>
#include <functional>

namespace kalmor::ui {

enum class DocState { Empty, Browse, Edit, Insert };

struct DocButtons {
    bool add = false, edit = false, del = false, save = false, cancel = false, audit = false;
    bool source = false, followUp = false, print = false, config = false, exit = false;
    bool editors = false;  // header editors and grids editable
    bool operator==(const DocButtons &) const = default;
};

// hasRight answers a flag ("XZ", "XG", "SC", "DY", "SH") for the window's number. The kind's
// optional actions (选单, 生单, 打印) count only when the kind provides them.
struct DocActions {
    bool source = false, followUp = false, print = false;
};
DocButtons DocButtonStates(DocState state, bool audited, const std::function<bool(const QString &)> &hasRight,
                           DocActions actions);

}  // namespace kalmor::ui
