/*
 * Empties tables inside an existing database without dropping any, and separately runs the current
 * engine's script folder. RebuildStatements only composes the SQL and touches no connection;
 * RebuildDatabase runs that list in order inside one Transaction and stops at the first failure.
 */
#include "core/db/Rebuild.h"

#include "core/db/AppPath.h"
#include "core/db/Database.h"
#include "core/db/Sql.h"

using namespace Qt::StringLiterals;

namespace kalmor {

QStringList RebuildStatements(bool clearMasterData, bool clearDocuments)
{
    QStringList out;
    if (clearMasterData) {
        out << u"DELETE FROM KJKM WHERE ID NOT IN (1,2,3,4,5,6,7,8)"_s << u"DELETE FROM SHFS"_s
            << u"DELETE FROM BM"_s << u"DELETE FROM ZY"_s << u"DELETE FROM CK WHERE ID NOT IN (1)"_s
            << u"DELETE FROM DW"_s << u"DELETE FROM HPFL WHERE ID NOT IN (1)"_s << u"DELETE FROM HP"_s
            << u"DELETE FROM DDW"_s << u"DELETE FROM PP"_s << u"DELETE FROM DQ WHERE ID NOT IN (1)"_s
            << u"DELETE FROM WLDWFL WHERE ID NOT IN (1,2)"_s << u"DELETE FROM WLDW"_s;
    }
    if (clearDocuments) {
        // WLDW rows survive when only documents are cleared, so two of their columns are set to
        // NULL instead. With both flags set, the table is already empty by then and the UPDATE
        // matches nothing.
        out << u"DELETE FROM LPZ"_s << u"UPDATE WLDW SET QCYSYF=NULL,QCYUSYF=NULL"_s << u"DELETE FROM WLDWZ"_s
            << u"DELETE FROM DJ"_s << u"DELETE FROM DJL"_s << u"DELETE FROM KCBJ"_s
            << u"DELETE FROM BHJS"_s  // numbering starts again at 0001
            << u"DELETE FROM KC"_s;
    }
    return out;
}

bool RebuildDatabase(bool clearMasterData, bool clearDocuments)
{
    const QStringList statements = RebuildStatements(clearMasterData, clearDocuments);
    // Neither flag set counts as success, with no transaction opened.
    if (statements.isEmpty())
        return true;
    Transaction t;
    if (!t.ok())
        return false;
    for (const QString &s : statements)
        if (!ExecSQLText(s))
            return false;
    return t.commit();
}

ScriptResult RunInitializationScripts()
{
    return RunScriptFolder(Db(), ScriptFolderFor(GetAppPath(), CurrentEngine() == Engine::Postgres));
}

}  // namespace kalmor
