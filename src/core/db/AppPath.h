#pragma once
#include <QString>

namespace kalmor {

// The folder the program keeps Data/, BackUp/, Rep/ and Sql/ in: the executable's own folder,
// always ending with "/". KALMOR_HOME points it elsewhere (tests run in a temporary folder).
QString GetAppPath();

}  // namespace kalmor
