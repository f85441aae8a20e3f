#pragma once
#include <QPointer>

class QProgressDialog;

namespace kalmor {

// While one lives, a wait for another workstation's restore, compaction or costing afresh shows
// what it waits for (after a moment: a short wait goes by unseen), with "退出" to give it up; it
// goes once the wait is over. Without one the waits give up silently after a few seconds.
class WaitNotice {
public:
    WaitNotice();
    ~WaitNotice();
    WaitNotice(const WaitNotice &) = delete;
    WaitNotice &operator=(const WaitNotice &) = delete;

private:
    QPointer<QProgressDialog> m_dialog;
};

}  // namespace kalmor
