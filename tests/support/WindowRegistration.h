#pragma once
// The document windows a module registers for the navigation, checked the one way for every
// module: made by name, captioned, and held by their own window reference only while they live.
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace kalmor::test {

// Makes the window registered as `name` and checks it: a document window, its caption
// `caption`, held while it lives by the reference at the place `name` has in `names`, and by no
// other; once deleted, its reference is empty again. `refs` reads the module's window references
// afresh at each call, in the order of `names`.
void verifyRegisteredDocument(const QString &name, const QString &caption, const QStringList &names,
                              const std::function<QList<QWidget *>()> &refs);

}  // namespace kalmor::test
