#pragma once
#include <QString>
#include <QStringList>
#include <functional>

namespace kalmor {

// core shows nothing itself: the few messages it owns ("OpenTable出错" + statement and the like)
// go to whatever the user interface installed here. Without one they go to the log.
using MessageHandler = std::function<void(const QString &text)>;

void SetCoreMessageHandler(MessageHandler handler);
void ShowCoreMessage(const QString &text);

// While one lives, what core would show is kept here instead: a step that says what went wrong
// in one message of its own (the start-up) gathers them and shows none of them.
class HeldCoreMessages {
public:
    HeldCoreMessages();
    ~HeldCoreMessages();
    HeldCoreMessages(const HeldCoreMessages &) = delete;
    HeldCoreMessages &operator=(const HeldCoreMessages &) = delete;
    const QStringList &texts() const { return m_texts; }

private:
    MessageHandler m_before;
    QStringList m_texts;
};

}  // namespace kalmor
