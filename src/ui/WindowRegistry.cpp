/*
 * Maps class names to the factories that make windows, and opens windows by name. An Open function
 * first checks the user's right, then notes the focused control, makes the window, ties it to its
 * owner and shows it as an MDI child; RunModalWindow runs a dialog instead and deletes it
 * afterwards. Factories must be registered before a name is opened, as an unknown name yields no
 * window. Plain, document and report factories are kept apart because they take different
 * arguments.
 */
#include "ui/WindowRegistry.h"

#include "core/db/Catalogue.h"
#include "core/db/Formats.h"
#include "core/access/Rights.h"
#include "ui/CloseGuard.h"
#include "ui/MdiHost.h"
#include "ui/Messages.h"
#include "ui/Modal.h"

#include <QApplication>
#include <QDialog>
#include <QHash>
#include <QMdiSubWindow>
#include <QPointer>
#include <QWidget>

namespace kalmor::ui {

ReportArgs ReportArgs::CurrentMonth()
{
    ReportArgs a;
    const QDate today = QDate::currentDate();
    a.bCh = true;
    a.tBegin = MonthBegin(today);
    a.tEnd = MonthEnd(today);
    return a;
}

namespace {

// The windows in single are held by QPointer, which turns null when a window is destroyed. A
// closed and deleted window thus counts as not open, and the next opening overwrites its entry.
struct Registry {
    QHash<QString, WindowFactory> plain;
    QHash<QString, DocumentWindowFactory> documents;
    QHash<QString, ReportWindowFactory> reports;
    QHash<QString, QPointer<QWidget>> single;
};

Registry &registry()
{
    // Built on first use, so registering works even from the initialisers of static objects in
    // other source files.
    static Registry r;
    return r;
}

}  // namespace

// Registering a name again replaces its earlier factory.
void RegisterWindow(const QString &className, WindowFactory factory) { registry().plain.insert(className, std::move(factory)); }

void RegisterDocumentWindow(const QString &className, DocumentWindowFactory factory)
{
    registry().documents.insert(className, std::move(factory));
}

void RegisterReportWindow(const QString &className, ReportWindowFactory factory)
{
    registry().reports.insert(className, std::move(factory));
}

WindowKind RegisteredKind(const QString &className)
{
    // A name registered in several maps is reported by the first match: document, then report,
    // then plain.
    if (registry().documents.contains(className))
        return WindowKind::Document;
    if (registry().reports.contains(className))
        return WindowKind::Report;
    if (registry().plain.contains(className))
        return WindowKind::Plain;
    return WindowKind::None;
}

bool IsWindowRegistered(const QString &className) { return RegisteredKind(className) != WindowKind::None; }

QStringList RegisteredWindows(WindowKind kind)
{
    QStringList names;
    switch (kind) {
    case WindowKind::Plain: names = registry().plain.keys(); break;
    case WindowKind::Document: names = registry().documents.keys(); break;
    case WindowKind::Report: names = registry().reports.keys(); break;
    case WindowKind::None: break;
    }
    // QHash returns its keys in no fixed order, so they are sorted to give callers a stable list.
    names.sort();
    return names;
}

QWidget *CreateRegisteredWindow(const QString &className, QWidget *owner)
{
    const auto it = registry().plain.constFind(className);
    return it == registry().plain.constEnd() ? nullptr : (*it)(owner);
}

QWidget *CreateDocumentWindow(const QString &className, QWidget *owner, const QString &sDJBH)
{
    const auto it = registry().documents.constFind(className);
    return it == registry().documents.constEnd() ? nullptr : (*it)(owner, sDJBH);
}

QWidget *CreateReportWindow(const QString &className, QWidget *owner, const ReportArgs &args)
{
    const auto it = registry().reports.constFind(className);
    return it == registry().reports.constEnd() ? nullptr : (*it)(owner, args);
}

void SetWindowOwner(QWidget *window, QWidget *owner)
{
    // A window without an owner, or named as its own owner, gets no connection and no owner
    // record.
    if (!window || !owner || window == owner)
        return;
    QPointer<QWidget> w(window);
    // The connection lives with the window: a window gone first leaves nothing behind.
    QObject::connect(owner, &QObject::destroyed, window, [w] {
        if (w)
            CloseWindow(w);
    });
    RecordWindowOwner(window, owner);
}

void ShowOwnedWindow(QWidget *window, QWidget *owner, QWidget *opener)
{
    // The owner is set before the window is shown, so the tie already exists while it appears.
    SetWindowOwner(window, owner);
    ShowAsMdiChild(window, opener);
}

int WindowRight(const QString &className)
{
    if (className.isEmpty())
        return 0;
    // The right is the tag of the first navigation button that opens this class. A class without a
    // button gives 0, which MayUse accepts without asking for a right.
    for (const NavButton &b : NavButtons())
        if (b.window == className)
            return b.tag;
    return 0;
}

bool MayUse(int tag, QWidget *parent)
{
    // Tag 0 is tested first, so no right is looked up for it. A refusal shows its message here, so
    // callers just stop.
    if (tag == 0 || HasRight(QStringLiteral("SY"), tag))
        return true;
    ShowMessage(kNoOpenRight, parent);
    return false;
}

bool MayOpenWindow(const QString &className, QWidget *parent) { return MayUse(WindowRight(className), parent); }

QWidget *FindOpenWindow(const QString &className) { return registry().single.value(className); }

QWidget *OpenSingleInstance(const QString &className, QWidget *owner)
{
    if (!MayOpenWindow(className, owner))
        return nullptr;
    // The right is checked before this search, so even a window already open is brought forward
    // only for a user who may open it.
    if (QWidget *open = FindOpenWindow(className)) {
        BringToFront(open);
        return open;
    }
    // The control that asked for the window, before the window's making moves the keyboard.
    QWidget *opener = QApplication::focusWidget();
    QWidget *w = CreateRegisteredWindow(className, owner);
    if (!w)
        return nullptr;
    // Recorded before it is shown, so a lookup made during showing already finds it.
    registry().single.insert(className, w);
    ShowOwnedWindow(w, owner, opener);
    return w;
}

QWidget *OpenDocumentWindow(const QString &className, QWidget *owner, const QString &sDJBH)
{
    if (!MayOpenWindow(className, owner))
        return nullptr;
    // Taken before the factory runs, as making a window can move the focus. Unlike
    // OpenSingleInstance, each call here makes a new window.
    QWidget *opener = QApplication::focusWidget();
    QWidget *w = CreateDocumentWindow(className, owner, sDJBH);
    if (w)
        ShowOwnedWindow(w, owner, opener);
    return w;
}

QWidget *OpenReportWindow(const QString &className, QWidget *owner, const ReportArgs &args)
{
    if (!MayOpenWindow(className, owner))
        return nullptr;
    QWidget *opener = QApplication::focusWidget();
    QWidget *w = CreateReportWindow(className, owner, args);
    if (w)
        ShowOwnedWindow(w, owner, opener);
    return w;
}

QWidget *OpenPlainWindow(const QString &className, QWidget *owner)
{
    if (!MayOpenWindow(className, owner))
        return nullptr;
    QWidget *opener = QApplication::focusWidget();
    QWidget *w = CreateRegisteredWindow(className, owner);
    if (w)
        ShowOwnedWindow(w, owner, opener);
    return w;
}

int RunModalWindow(const QString &className, QWidget *parent)
{
    // -1 stands for a refused right or an unknown name, which keeps both apart from 0, the result
    // of a rejected QDialog.
    if (!MayOpenWindow(className, parent))
        return -1;
    // A QPointer, since the opener may be destroyed while the dialog runs its event loop.
    const QPointer<QWidget> opener = QApplication::focusWidget();
    QWidget *w = CreateRegisteredWindow(className, parent);
    if (!w)
        return -1;
    QPointer<QWidget> guard(w);  // a dialog that deletes itself on close is not freed twice
    int result = 0;
    // A window that is not a QDialog is not run: it is deleted below and the result stays 0.
    if (auto *dlg = qobject_cast<QDialog *>(w))
        result = ExecModal(dlg);
    delete guard.data();
    // Back on the control that asked for the dialog (the navigation's button).
    if (opener && opener->isVisible() && opener->isEnabled())
        opener->setFocus(Qt::OtherFocusReason);
    return result;
}

}  // namespace kalmor::ui
