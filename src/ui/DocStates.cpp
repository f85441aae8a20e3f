/*
 * Works out which buttons and editors are enabled, with nothing remembered between calls: editing
 * and browsing exclude each other, and in the Empty state neither holds.
 */
#include "ui/DocStates.h"

using namespace Qt::StringLiterals;

namespace kalmor::ui {

DocButtons DocButtonStates(DocState state, bool audited, const std::function<bool(const QString &)> &hasRight,
                           DocActions actions)
{
    DocButtons b;
    const bool editing = state == DocState::Edit || state == DocState::Insert;
    const bool browsing = state == DocState::Browse;
    // Changing or deleting an audited document takes the audit right as well.
    const bool auditedOk = !audited || hasRight(u"SH"_s);
    // Not tied to browsing, so a document can be added in the Empty state too, given the right.
    b.add = !editing && hasRight(u"XZ"_s);
    b.edit = browsing && hasRight(u"XG"_s) && auditedOk;
    b.del = browsing && hasRight(u"SC"_s) && auditedOk;
    b.save = b.cancel = editing;
    b.source = editing && actions.source;
    b.audit = browsing && hasRight(u"SH"_s);
    b.followUp = browsing && actions.followUp;
    b.print = browsing && actions.print && hasRight(u"DY"_s);
    b.config = b.exit = !editing;
    b.editors = editing;
    return b;
}

}  // namespace kalmor::ui
