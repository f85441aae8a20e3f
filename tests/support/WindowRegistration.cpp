/*
 * Follows one registered document window through its life: the position of its name picks the
 * entry of refs() that must point to it, then be null after deletion.
 */
#include "WindowRegistration.h"

#include "ui/WindowRegistry.h"

#include <QWidget>
#include <QtTest>

#include <memory>

namespace kalmor::test {

void verifyRegisteredDocument(const QString &name, const QString &caption, const QStringList &names,
                              const std::function<QList<QWidget *>()> &refs)
{
    const qsizetype own = names.indexOf(name);
    QVERIFY2(own >= 0, qPrintable(name));
    QCOMPARE(ui::RegisteredKind(name), ui::WindowKind::Document);
    std::unique_ptr<QWidget> w(ui::CreateDocumentWindow(name, nullptr, QString()));
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), caption);
    const QList<QWidget *> held = refs();
    // Equal sizes make `own` a valid index into `held` too.
    QCOMPARE(held.size(), names.size());
    QCOMPARE(held.at(own), w.get());
    QCOMPARE(held.count(w.get()), 1);
    w.reset();
    QCOMPARE(refs().at(own), nullptr);
}

}  // namespace kalmor::test
