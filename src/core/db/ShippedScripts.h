#pragma once
#include "core/db/Dialect.h"

#include <QList>
#include <QPair>
#include <QString>

namespace kalmor {

// The scripts the program ships in Sql/<engine>/ (file name, text), made from the schema
// description and the seed rows. Each statement ends with a "GO" line.
QList<QPair<QString, QString>> ShippedScripts(Engine e);

// Folder name under Sql/ for an engine.
QString EngineFolder(Engine e);

}  // namespace kalmor
