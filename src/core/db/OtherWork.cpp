/*
 * Words and paces the wait for another workstation: goOn is asked at each step, and the installed
 * hook, or the time limit without one, decides whether to continue.
 */
#include "core/db/OtherWork.h"

#include <QDateTime>

using namespace Qt::StringLiterals;

namespace kalmor {

namespace {

WaitHook g_hook;
int g_joinWaitMs = 5000;

}  // namespace

QString WaitingText(OtherWork w)
{
    switch (w) {
    case OtherWork::Restore: return u"另一个工作站正在恢复数据，请稍候…"_s;
    case OtherWork::Compaction: return u"另一个工作站正在压缩数据库，请稍候…"_s;
    case OtherWork::Recosting: return u"另一个工作站正在按本版本的成本规则重新计算库存成本，请稍候…"_s;
    case OtherWork::Unknown: break;
    }
    return u"另一个工作站正在维护数据库，请稍候…"_s;
}

QString GaveUpText(OtherWork w)
{
    switch (w) {
    case OtherWork::Restore: return kRestoreRunning;
    case OtherWork::Compaction: return u"另一个工作站正在压缩数据库，请在压缩完成后再启动本程序。"_s;
    case OtherWork::Recosting: return u"另一个工作站正在重新计算库存成本，请在计算完成后再启动本程序。"_s;
    case OtherWork::Unknown: break;
    }
    return u"另一个工作站正在维护数据库，请稍后再启动本程序。"_s;
}

void SetWaitHook(WaitHook hook) { g_hook = std::move(hook); }

OtherWorkWait::OtherWorkWait() : m_started(QDateTime::currentMSecsSinceEpoch()) {}

OtherWorkWait::~OtherWorkWait()
{
    // A wait that never asked goOn ends silently; otherwise -1 tells the hook it is over, with the
    // work last asked about.
    if (m_asked && g_hook)
        g_hook(m_last, -1);
}

bool OtherWorkWait::goOn(OtherWork w)
{
    m_asked = true;
    m_last = w;
    const qint64 waited = QDateTime::currentMSecsSinceEpoch() - m_started;
    // Without a hook the limit is exclusive: with 5000 ms, 4999 goes on and 5000 gives up.
    return g_hook ? g_hook(w, waited) : waited < g_joinWaitMs;
}

void SetJoinWait(int milliseconds) { g_joinWaitMs = milliseconds; }

int JoinWait() { return g_joinWaitMs; }

}  // namespace kalmor
