/*
 * Keeps one process-wide handler and a request counter: a request is counted first, then passed to
 * the handler, if one is set.
 */
#include "ui/Termination.h"

namespace kalmor::ui {

namespace {
std::function<void()> g_handler;
int g_requests = 0;
}  // namespace

void SetTerminationHandler(std::function<void()> handler) { g_handler = std::move(handler); }

void RequestTermination()
{
    ++g_requests;
    if (g_handler)
        g_handler();
}

int TerminationRequests() { return g_requests; }

}  // namespace kalmor::ui
