/*
 * Routes core's messages through one shared handler, which HeldCoreMessages replaces for its
 * lifetime.
 */
#include "core/db/MessageHook.h"

#include <QDebug>

namespace kalmor {

namespace {
MessageHandler &handler()
{
    static MessageHandler h;
    return h;
}
}  // namespace

void SetCoreMessageHandler(MessageHandler h) { handler() = std::move(h); }

void ShowCoreMessage(const QString &text)
{
    if (handler())
        handler()(text);
    else
        qWarning().noquote() << text;
}

HeldCoreMessages::HeldCoreMessages() : m_before(handler())
{
    handler() = [this](const QString &text) { m_texts << text; };
}

// Restores whatever handler construction found, so nested holders must end in reverse order of
// creation.
HeldCoreMessages::~HeldCoreMessages() { handler() = std::move(m_before); }

}  // namespace kalmor
