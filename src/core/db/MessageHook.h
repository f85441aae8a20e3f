#pragma once
#include <QString>
#include <functional>

namespace kalmor {

// core shows nothing itself: the few messages it owns ("OpenTable出错" + statement and the like)
// go to whatever the user interface installed here. Without one they go to the log.
using MessageHandler = std::function<void(const QString &text)>;

void SetCoreMessageHandler(MessageHandler handler);
void ShowCoreMessage(const QString &text);

}  // namespace kalmor
