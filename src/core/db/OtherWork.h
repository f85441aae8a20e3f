#pragma once
// A workstation that starts while another replaces or rewrites the whole database (a restore, a
// compaction, the books costed afresh at the first start of a new version) waits for it, and
// says so while it waits: every such wait asks the hook below at each step whether to go on.
// The program installs a hook that shows what it waits for and lets the user give up; without
// one (the tools, the tests) a wait gives up after JoinWait().
#include <QString>

#include <functional>

namespace kalmor {

enum class OtherWork { Restore, Compaction, Recosting, Unknown };

// While waiting: "另一个工作站正在恢复数据，请稍候…".
QString WaitingText(OtherWork w);
// After giving up: "另一个工作站正在恢复数据，请在恢复完成后再启动本程序。" (kRestoreRunning).
QString GaveUpText(OtherWork w);

// waitedMs: since the wait began; true while the wait is to go on. Told once more with waitedMs
// -1 when the wait is over, however it ended (its answer is not asked then).
using WaitHook = std::function<bool(OtherWork w, qint64 waitedMs)>;
void SetWaitHook(WaitHook hook);

// One wait for another workstation's work: asked at every step of the wait, it tells the hook.
class OtherWorkWait {
public:
    OtherWorkWait();
    ~OtherWorkWait();
    OtherWorkWait(const OtherWorkWait &) = delete;
    OtherWorkWait &operator=(const OtherWorkWait &) = delete;
    // True while the wait for `w` is to go on.
    bool goOn(OtherWork w);

private:
    qint64 m_started = 0;
    bool m_asked = false;
    OtherWork m_last = OtherWork::Unknown;
};

// How long a wait without a hook lasts (5 s); tests set it.
void SetJoinWait(int milliseconds);
int JoinWait();

// What a workstation that gave up waiting for a restore says.
inline const QString kRestoreRunning = QStringLiteral("另一个工作站正在恢复数据，请在恢复完成后再启动本程序。");

}  // namespace kalmor
