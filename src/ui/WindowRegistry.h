#pragma once
#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace kalmor::ui {

// Windows are made by class name ("TfrmJHD"), so the navigation window and any window that opens
// another need no link to the folder that holds it. Each folder registers its windows at start-up
// (Register<Folder>.cpp), with the factory that matches how the window is created:
//
//   RegisterWindow("TfrmCK", [](QWidget *owner) { return new TfrmCK(owner); });
//   RegisterDocumentWindow("TfrmJHD", [](QWidget *owner, const QString &sDJBH) {
//       return new TfrmJHD(owner, sDJBH); });
//   RegisterReportWindow("TfrmJHDMX", [](QWidget *owner, const ReportArgs &a) {
//       return new TfrmJHDMX(owner, a.bCh, a.tBegin, a.tEnd, a.iDWID, a.iJBRID, a.iBMID, a.iHPID, a.iCKID, a.sDJBH); });
//
// and opens them with the Open… functions below, which show the window as a tab of the frame,
// tie it to its owner (it closes when the owner goes) and keep single instances single.

// The filter arguments of a line-detail report window; 0 or empty means "no filter", an id of
// -1 the rows without one (the documents of no employee).
struct ReportArgs {
    int iDJLB = 0;     // document category (windows bound to one)
    int iDJLBL = 0;    // line category (assembly and disassembly)
    bool bCh = true;   // date range on
    QDate tBegin;
    QDate tEnd;
    int iDWID = 0;
    int iJBRID = 0;
    int iBMID = 0;
    int iHPID = 0;
    int iDWIDL = 0;    // the lines' unit, with iHPID (a goods summary's row); no box of its own
    int iCKID = 0;
    int iCKID2 = 0;    // receiving warehouse (transfers)
    int iKMID = 0;     // account (income and expenses)
    QString sDJBH;
    int iSH = -1;      // audit state box: -1 no item, 0 "已审", 1 "未审"

    // The range on, from the first to the last day of today's month, nothing else.
    static ReportArgs CurrentMonth();
};

using WindowFactory = std::function<QWidget *(QWidget *owner)>;
using DocumentWindowFactory = std::function<QWidget *(QWidget *owner, const QString &sDJBH)>;
using ReportWindowFactory = std::function<QWidget *(QWidget *owner, const ReportArgs &args)>;

enum class WindowKind { None, Plain, Document, Report };

void RegisterWindow(const QString &className, WindowFactory factory);
void RegisterDocumentWindow(const QString &className, DocumentWindowFactory factory);
void RegisterReportWindow(const QString &className, ReportWindowFactory factory);
bool IsWindowRegistered(const QString &className);
WindowKind RegisteredKind(const QString &className);
// The class names registered as that kind, sorted (the tests walk every window by them).
QStringList RegisteredWindows(WindowKind kind);

// New instances, not shown; nullptr when nothing of that kind is registered under the name.
QWidget *CreateRegisteredWindow(const QString &className, QWidget *owner);
QWidget *CreateDocumentWindow(const QString &className, QWidget *owner, const QString &sDJBH);
QWidget *CreateReportWindow(const QString &className, QWidget *owner, const ReportArgs &args);

// Rights. Every way into a window (the navigation window, 查看单据, 明细, drill-downs, 生单,
// 选单, the import launcher) asks the use right (SY) of the window it opens before it opens it:
// the opening functions below ask it themselves, and routes that make a window of their own ask
// MayOpenWindow or MayUse first. A window's permission number is its navigation button's; a
// window without one (a picker) needs no right of its own.
int WindowRight(const QString &className);
// False after "没有打开该单据的权限！" when the operator lacks the use right.
bool MayOpenWindow(const QString &className, QWidget *parent);
bool MayUse(int tag, QWidget *parent);
inline const QString kNoOpenRight = QStringLiteral("没有打开该单据的权限！");

// Opening. Each returns the window shown (nullptr when the name is not registered, or when the
// operator may not open it).
// Single instance: the open window of that class is brought to the front, or a new one is made.
QWidget *OpenSingleInstance(const QString &className, QWidget *owner);
// A new document window on every call; an empty number gives an empty window ready for "新增".
QWidget *OpenDocumentWindow(const QString &className, QWidget *owner, const QString &sDJBH = QString());
// A new report window on every call, with its filter arguments.
QWidget *OpenReportWindow(const QString &className, QWidget *owner, const ReportArgs &args);
// A new plain window on every call.
QWidget *OpenPlainWindow(const QString &className, QWidget *owner);
// A modal dialog owned by the application: created, run (ExecModal), freed. Returns the
// dialog's result, or -1 when the name is not registered or the operator may not open it.
int RunModalWindow(const QString &className, QWidget *parent = nullptr);

// The open single instance of a class, nullptr when none.
QWidget *FindOpenWindow(const QString &className);

// Ties a window to the window that opened it: when the owner goes, the window closes too.
void SetWindowOwner(QWidget *window, QWidget *owner);
// Shows a window as a tab of the frame, owned by `owner`; closed, it gives the keyboard back to
// `opener` (default: the control that has it now).
void ShowOwnedWindow(QWidget *window, QWidget *owner, QWidget *opener = nullptr);

// Keeps a process-wide reference (frmXXX) pointing at a window while it lives:
//   TrackReference(this, frmCK);   // in the window's constructor
template <class T>
void TrackReference(T *window, T *&reference)
{
    reference = window;
    QObject::connect(window, &QObject::destroyed, [&reference, window] {
        if (reference == window)
            reference = nullptr;
    });
}

}  // namespace kalmor::ui
