#pragma once
// Windows that show what a setting says (the frame's contact line) hear when the settings were
// saved, so the change shows at once rather than at the next start.
//
//   WhenSettingsSaved(this, [this] { refreshContactLine(); });   // in the window
//   SettingsSaved();                                              // after 系统设置 saved them
#include <functional>

class QObject;

namespace kalmor::ui {

// `heard` runs after every later SettingsSaved() while `receiver` lives.
void WhenSettingsSaved(QObject *receiver, std::function<void()> heard);
void SettingsSaved();

}  // namespace kalmor::ui
