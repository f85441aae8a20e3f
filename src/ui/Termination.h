#pragma once
#include <functional>

namespace kalmor::ui {

// Compaction and a restore that replaced the database end the program at once, without the
// exit question and without the exit backup. The frame installs how that is done; windows
// only ask for it. Without a handler (tests) the request is only counted.
void SetTerminationHandler(std::function<void()> handler);
void RequestTermination();
int TerminationRequests();

}  // namespace kalmor::ui
