#pragma once
// Saving a file a person edits (a report template) so that no failure can leave it broken:
// the new text goes to a temporary file in the same folder, the previous file is kept as
// target + ".bak", and the temporary file is then renamed over the target in one step.
//
//   if (!SaveFileWithBackup(GetAppPath() + "Rep/JHD.html", text.toUtf8())) ... say so
#include <QByteArray>
#include <QString>

#include <functional>

namespace kalmor {

// False when any step failed; the target is then as it was and no temporary file is left.
// The folder is made when missing.
bool SaveFileWithBackup(const QString &target, const QByteArray &data);

// Tests make a save fail at its last step: the injector sees the finished temporary file just
// before it would be renamed over the target and returns true to make the save fail there.
using SaveFailureInjector = std::function<bool(const QString &temporaryFile)>;
void SetSaveFailureInjector(SaveFailureInjector f);

}  // namespace kalmor
