// The rebuild: what each box empties, one transaction, and the initialization scripts.
#include "DbSnapshot.h"
#include "TestDb.h"

#include "core/db/Database.h"
#include "core/db/Rebuild.h"
#include "core/db/ShippedScripts.h"
#include "core/db/Sql.h"
#include "core/db/SqlScript.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using namespace kalmor;
using namespace Qt::StringLiterals;

// Fills a small shop, rebuilds it and counts what is left. The first argument of RebuildDatabase
// empties the master data and the second the documents with their balances, and the tests try them
// together and one at a time. Where counting would not be enough, a snapshot of the database taken
// before is compared with one taken after. The initialization scripts are tested on the same
// database, both present and absent.
class TestRebuild : public QObject {
    Q_OBJECT
    test::TestDatabase db;

    static QStringList snapshot() { return test::DatabaseSnapshot(); }
    static int count(const QString &table) { return GetSQLRecordCount(u"SELECT * FROM "_s + table); }

    // A shop in use: master data of every kind, a posted document, balances, alarm limits, layouts.
    static void fillShop()
    {
        // The rows refer to each other by fixed IDs, so they rely on a new database and on this
        // order. For example HP has FLID 2, because HPFL already holds the seed row 1 and the row
        // added just before gets 2.
        const QStringList rows{
            u"INSERT INTO KJKM (PID,KMBH,KMMC,LB,XTKM) VALUES (0,'00003','工行',1,0)"_s,
            u"INSERT INTO SHFS (SHBH,SHMC) VALUES ('01','快递')"_s,
            u"INSERT INTO BM (BMBH,BMMC) VALUES ('00001','销售部')"_s,
            u"INSERT INTO ZY (ZYBH,ZYXM,BMID) VALUES ('00001','小王',1)"_s,
            u"INSERT INTO CK (CKBH,CKMC) VALUES ('00002','东仓')"_s,
            u"INSERT INTO DW (DWBH,DWMC) VALUES ('00001','个')"_s,
            u"INSERT INTO HPFL (PID,FLBH,FLMC) VALUES (1,'00001','饮料')"_s,
            u"INSERT INTO HP (HPBH,HPMC,FLID) VALUES ('00001','可乐',2)"_s,
            u"INSERT INTO DDW (HPID,XM,DWID,DWGX) VALUES (1,0,1,1)"_s,
            u"INSERT INTO PP (PPBH,PPMC) VALUES ('00001','牌子')"_s,
            u"INSERT INTO DQ (PID,FLBH,FLMC) VALUES (1,'00001','华东')"_s,
            u"INSERT INTO WLDWFL (PID,DWLB,FLBH,FLMC) VALUES (1,1,'00001','零售')"_s,
            u"INSERT INTO WLDW (DWBH,DWMC,DWLB,FLID,DQID,QCYSYF,QCYUSYF) VALUES ('00001','甲公司',1,1,1,10,2)"_s,
            u"INSERT INTO WLDWZ (DWID,YSYF,YUSYF) VALUES (1,10,2)"_s,
            u"INSERT INTO DJ (DJBH,ZDBH,DJLB,SH) VALUES ('JH_202401010001','JH_202401010001',2,1)"_s,
            u"INSERT INTO DJL (ZDBH,HPID,CKID,SL) VALUES ('JH_202401010001',1,1,5)"_s,
            u"INSERT INTO KC (CKID,HPID,SL,JE) VALUES (1,1,5,50)"_s,
            u"INSERT INTO KCBJ (HPID,CKID,DJLB,XX,SX) VALUES (1,1,1,1,9)"_s,
            u"INSERT INTO LPZ (CTMC,WGMC,LMC,KD,WZ,XS) VALUES ('frmJHD','v','c',80,0,1)"_s,
            u"INSERT INTO STSZ (SNAME,SVALUE) VALUES ('FKC','0')"_s,
            u"INSERT INTO CZY (CZYBH,CZYXM,TY) VALUES ('00001','甲',0)"_s,
        };
        // A failing QVERIFY2 returns only from fillShop(). The calling test is marked as failed
        // but still runs on.
        for (const QString &s : rows)
            QVERIFY2(ExecSQLText(s), qPrintable(s));
    }

private slots:
    void initTestCase() { KALMOR_REQUIRE_ENGINE(); }
    void init() { QVERIFY(db.create()); }
    void cleanup() { db.drop(); }

    void clearingMasterDataLeavesExactlyTheSeedRows()
    {
        fillShop();
        QVERIFY(RebuildDatabase(true, true));
        // Each pair of counts belongs together: the first finds the seed rows by ID, the second
        // shows there is nothing else. Either alone would miss a lost seed row or a leftover one.
        QCOMPARE(GetSQLRecordCount(u"SELECT * FROM KJKM WHERE ID BETWEEN 1 AND 8"_s), 8);
        QCOMPARE(count(u"KJKM"_s), 8);
        QCOMPARE(GetSQLRecordCount(u"SELECT * FROM CK WHERE ID=1"_s), 1);
        QCOMPARE(count(u"CK"_s), 1);
        QCOMPARE(GetSQLRecordCount(u"SELECT * FROM HPFL WHERE ID=1"_s), 1);
        QCOMPARE(count(u"HPFL"_s), 1);
        QCOMPARE(GetSQLRecordCount(u"SELECT * FROM WLDWFL WHERE ID IN (1,2)"_s), 2);
        QCOMPARE(count(u"WLDWFL"_s), 2);
        QCOMPARE(GetSQLRecordCount(u"SELECT * FROM DQ WHERE ID=1"_s), 1);
        QCOMPARE(count(u"DQ"_s), 1);
        for (const QString &t : {u"SHFS"_s, u"BM"_s, u"ZY"_s, u"DW"_s, u"HP"_s, u"DDW"_s, u"PP"_s, u"WLDW"_s,
                                 u"WLDWZ"_s, u"DJ"_s, u"DJL"_s, u"KC"_s, u"KCBJ"_s, u"LPZ"_s})
            QVERIFY2(count(t) == 0, qPrintable(t));
        // Operators, rights, the catalogue and the settings stay.
        QCOMPARE(count(u"CZY"_s), 2);
        QCOMPARE(count(u"QX"_s), 107);
        QCOMPARE(count(u"STSZ"_s), 1);
    }

    void clearingDocumentsKeepsMasterData()
    {
        fillShop();
        QVERIFY(RebuildDatabase(false, true));
        QCOMPARE(count(u"WLDW"_s), 1);
        QCOMPARE(count(u"HP"_s), 1);
        // The seed row and the one from fillShop(), so master data added by the user survives as
        // well.
        QCOMPARE(count(u"CK"_s), 2);
        // The customer stays, but its opening amounts 10 and 2 are cleared to NULL rather than 0,
        // in step with the emptied WLDWZ.
        QCOMPARE(GetSQLRecordCount(u"SELECT * FROM WLDW WHERE QCYSYF IS NULL AND QCYUSYF IS NULL"_s), 1);
        for (const QString &t : {u"WLDWZ"_s, u"DJ"_s, u"DJL"_s, u"KC"_s, u"KCBJ"_s, u"LPZ"_s})
            QVERIFY2(count(t) == 0, qPrintable(t));
    }

    // The document and the KC row stay although the goods they refer to are gone, so emptying the
    // master data must not cascade.
    void clearingMasterDataAloneKeepsDocuments()
    {
        fillShop();
        QVERIFY(RebuildDatabase(true, false));
        QCOMPARE(count(u"HP"_s), 0);
        QCOMPARE(count(u"DJ"_s), 1);
        QCOMPARE(count(u"KC"_s), 1);
    }

    void aFailingStatementUndoesTheWholeRebuild()
    {
        fillShop();
        const QStringList before = snapshot();
        // Fails one delete in the midst of the rebuild. Equal snapshots then mean that the
        // statements which did succeed were undone too.
        SetFailureInjector([](const QString &sql) { return sql == u"DELETE FROM KC"_s; });
        QVERIFY(!RebuildDatabase(true, true));
        SetFailureInjector({});
        QCOMPARE(snapshot(), before);
    }

    void scriptsRunAgainChangeNothing()
    {
        const QString dir = db.home() + u"Sql/"_s + EngineFolder(CurrentEngine());
        QVERIFY(QDir().mkpath(dir));
        for (const auto &[name, text] : ShippedScripts(CurrentEngine())) {
            // The file object ends with each pass of the loop, which closes it and writes its
            // contents out before the scripts are read.
            QFile f(dir + u"/"_s + name);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(text.toUtf8());
        }
        // The operator and the setting added here outlive the rebuild, so the snapshot also shows
        // that the scripts leave such rows alone.
        fillShop();
        QVERIFY(RebuildDatabase(true, true));
        const QStringList before = snapshot();
        const ScriptResult r = RunInitializationScripts();
        // Guards the next check: a folder that is not found also gives 0 failures, as
        // missingScriptFolderRunsNothing shows, and the test would pass without running anything.
        QVERIFY(r.batches > 0);
        QCOMPARE(r.failed, 0);
        QCOMPARE(snapshot(), before);
    }

    // The new home has no Sql folder. That counts as nothing to do, not as a failure.
    void missingScriptFolderRunsNothing()
    {
        const ScriptResult r = RunInitializationScripts();
        QCOMPARE(r.batches, 0);
        QCOMPARE(r.failed, 0);
    }
};

QTEST_GUILESS_MAIN(TestRebuild)
#include "tst_rebuild.moc"
