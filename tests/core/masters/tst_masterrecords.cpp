// Flat master records: required fields, codes per kind, duplicates, in-use refusals and
// deletes with their companion rows in one transaction.
#include "RecordFixture.h"

#include "core/db/Database.h"
#include "core/masters/MasterRecords.h"
#include "core/masters/CategoryTree.h"
#include "core/masters/GoodsRecord.h"
#include "core/access/Operators.h"
#include "core/access/Settings.h"
#include "core/db/MessageHook.h"
#include "core/db/Sql.h"

#include <QtTest>

using namespace kalmor;
using namespace Qt::StringLiterals;

// The data tables store their cells by metatype, so the kind has to be known there before
// addColumn and QFETCH can carry it.
Q_DECLARE_METATYPE(kalmor::MasterKind)

class TestMasterRecords : public QObject, test::RecordBooks {
    Q_OBJECT

    static QVariantMap record(MasterKind k, const QString &code, const QString &name)
    {
        // The defaults fill what a kind needs beyond code and name, such as a partner's category
        // and region. A test can then spoil one field and know that the refusal is about that
        // field.
        QVariantMap v = NewMasterDefaults(k);
        const MasterKindInfo &i = MasterInfo(k);
        // Each kind keeps code and name in columns of its own, CKBH and CKMC for a warehouse for
        // example, so the names come from MasterInfo().
        v[i.codeField] = code;
        v[i.nameField] = name;
        return v;
    }
    // Adds a record that is expected to be accepted. A refusal is only logged here; the caller
    // sees it by the returned id, which it should check to be above 0.
    static qint64 add(MasterKind k, const QString &code, const QString &name)
    {
        const RecordResult r = SaveMasterRecord(k, 0, record(k, code, name));
        if (!r.ok)
            qWarning().noquote() << r.message;
        return r.id;
    }

private slots:
    void initTestCase()
    {
        KALMOR_REQUIRE_ENGINE();
        logCoreMessages();
    }
    void init() { QVERIFY(db.create()); }
    void cleanup() { endCase(); }

    void requiredFields_data()
    {
        QTest::addColumn<MasterKind>("kind");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        // A code of blanks alone counts as empty, and so does the brand name below.
        QTest::newRow("warehouse code") << MasterKind::CK << u" "_s << u"仓"_s << u"仓库编号不能为空值"_s;
        QTest::newRow("warehouse name") << MasterKind::CK << u"00009"_s << QString() << u"仓库名称不能为空值"_s;
        QTest::newRow("unit code") << MasterKind::DW << QString() << u"个"_s << u"单位编号不能为空值"_s;
        QTest::newRow("brand name") << MasterKind::PP << u"00001"_s << u"  "_s << u"品牌名称不能为空值"_s;
        QTest::newRow("department code") << MasterKind::BM << QString() << u"财务"_s << u"部门编号不能为空值"_s;
        QTest::newRow("employee name") << MasterKind::ZY << u"00001"_s << QString() << u"职员姓名不能为空值"_s;
        QTest::newRow("subject name") << MasterKind::SRLX << u"00001"_s << QString() << u"科目名称不能为空值"_s;
        // An empty message stands for a save that must succeed: a subject needs a name but no
        // code.
        QTest::newRow("subject without code is fine") << MasterKind::FYLX << QString() << u"房租"_s << QString();
        QTest::newRow("supplier code") << MasterKind::GYS << QString() << u"甲"_s << u"单位编号不能为空值"_s;
        QTest::newRow("customer name") << MasterKind::KH << u"00001"_s << QString() << u"单位名称不能为空值"_s;
    }
    void requiredFields()
    {
        QFETCH(MasterKind, kind);
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, message);
        const RecordResult r = SaveMasterRecord(kind, 0, record(kind, code, name));
        QCOMPARE(r.message, message);
        // The flag and the text must agree: a save that succeeds carries no message.
        QCOMPARE(r.ok, message.isEmpty());
    }

    void partnerCategoryAndRegionRequired()
    {
        QVariantMap v = record(MasterKind::GYS, u"00001"_s, u"甲"_s);
        // A null value and, for the region below, an empty string both count as not filled in.
        v[u"FLID"_s] = QVariant();
        QCOMPARE(SaveMasterRecord(MasterKind::GYS, 0, v).message, u"单位分类不能为空值"_s);
        v = record(MasterKind::GYS, u"00001"_s, u"甲"_s);
        v[u"DQID"_s] = u""_s;
        const RecordResult r = SaveMasterRecord(MasterKind::GYS, 0, v);
        QCOMPARE(r.message, u"地区不能为空值"_s);
        // The refusal also names the column, which lets a dialog put the focus on the right field.
        QCOMPARE(r.field, u"DQID"_s);
    }

    void mnemonicAndShortName()
    {
        QVariantMap v = record(MasterKind::KH, u"00001"_s, u"上海华联超市有限公司"_s);
        ApplyNameDefaults(MasterKind::KH, v);
        // The mnemonic takes the first pinyin letter of each of the ten characters, and the short
        // name takes the first eight characters.
        QCOMPARE(v.value(u"ZJM"_s).toString(), u"SHHLCSYXGS"_s);
        QCOMPARE(v.value(u"JC"_s).toString(), u"上海华联超市有限"_s);
        // A short name that is already filled in is kept; the default only goes into an empty one.
        v[u"JC"_s] = u"华联"_s;
        ApplyNameDefaults(MasterKind::KH, v);
        QCOMPARE(v.value(u"JC"_s).toString(), u"华联"_s);
        // Eight characters, not UTF-16 units: an emoji at the eighth is kept whole.
        v = record(MasterKind::KH, u"00002"_s, u"上海华联超市有\U0001F600限公司"_s);
        // Seven characters stand before the emoji, which takes the eighth and ninth UTF-16 units.
        // A cut after eight units would keep half of a surrogate pair.
        ApplyNameDefaults(MasterKind::KH, v);
        QCOMPARE(v.value(u"JC"_s).toString(), u"上海华联超市有\U0001F600"_s);
        // Without a mnemonic the save makes one from the name.
        const qint64 id = add(MasterKind::CK, u"00002"_s, u"北京仓"_s);
        QCOMPARE(SqlScalar(u"SELECT ZJM FROM CK WHERE ID=?"_s, {id}).toString(), u"BJC"_s);
    }

    void duplicateCodes()
    {
        // Seeded warehouse 1 holds 00001.
        QCOMPARE(SaveMasterRecord(MasterKind::CK, 0, record(MasterKind::CK, u"00001"_s, u"二仓"_s)).message,
                 kDuplicateOrInvalid);
        // The same name with a free code is accepted, so the refusal above was about the code and
        // not the name.
        const qint64 id = add(MasterKind::CK, u"00002"_s, u"二仓"_s);
        QVERIFY(id > 0);
        // Keeping its own code on edit is fine; taking another's is not.
        QVERIFY(SaveMasterRecord(MasterKind::CK, id, {{u"CKBH"_s, u"00002"_s}, {u"CKMC"_s, u"二号仓"_s}}).ok);
        QCOMPARE(SaveMasterRecord(MasterKind::CK, id, {{u"CKBH"_s, u"00001"_s}, {u"CKMC"_s, u"二号仓"_s}}).message,
                 kDuplicateOrInvalid);
        // The refused edit has changed nothing: the row still shows the name from the edit before
        // it.
        QCOMPARE(SqlScalar(u"SELECT CKMC FROM CK WHERE ID=?"_s, {id}).toString(), u"二号仓"_s);
        // A row that is gone is not silently reported as saved.
        QCOMPARE(SaveMasterRecord(MasterKind::CK, 999, record(MasterKind::CK, u"00009"_s, u"无"_s)).message,
                 kDuplicateOrInvalid);
    }

    void partnerCodesPerKind()
    {
        // There is no customer yet, so the codes start at 00001.
        QCOMPARE(NewMasterCode(MasterKind::KH), u"00001"_s);
        const qint64 kh = add(MasterKind::KH, u"00001"_s, u"客户甲"_s);
        // A supplier may share the customer's code; the next codes run per kind.
        const qint64 gys = add(MasterKind::GYS, u"00001"_s, u"供应商甲"_s);
        QVERIFY(kh > 0 && gys > 0);
        QCOMPARE(NewMasterCode(MasterKind::KH), u"00002"_s);
        QCOMPARE(NewMasterCode(MasterKind::GYS), u"00002"_s);
        // The same code within one kind is refused, with a message of the partners' own that names
        // the column DWBH.
        const RecordResult r = SaveMasterRecord(MasterKind::KH, 0, record(MasterKind::KH, u"00001"_s, u"客户乙"_s));
        QCOMPARE(r.message, u"单位编号不能重复"_s);
        QCOMPARE(r.field, u"DWBH"_s);
        // The kind sets DWLB to 2 for a supplier. The category 2 and region 1 come from the
        // defaults, as record() fills in only code and name.
        QCOMPARE(SqlScalar(u"SELECT DWLB FROM WLDW WHERE ID=?"_s, {gys}).toInt(), 2);
        QCOMPARE(SqlScalar(u"SELECT FLID FROM WLDW WHERE ID=?"_s, {gys}).toInt(), 2);
        QCOMPARE(SqlScalar(u"SELECT DQID FROM WLDW WHERE ID=?"_s, {gys}).toInt(), 1);
        // An edit cannot move a partner to the other kind.
        QVERIFY(SaveMasterRecord(MasterKind::GYS, gys, {{u"DWBH"_s, u"00001"_s}, {u"DWMC"_s, u"供应商甲"_s},
                                                        {u"FLID"_s, 2}, {u"DQID"_s, 1}, {u"DWLB"_s, 1}}).ok);
        // The DWLB of 1 passed in is ignored without an error: the save reports success and the
        // row keeps its 2.
        QCOMPARE(SqlScalar(u"SELECT DWLB FROM WLDW WHERE ID=?"_s, {gys}).toInt(), 2);
        // Nor can one kind's list delete the other kind's partner.
        QVERIFY(!DeleteMasterRecord(MasterKind::KH, gys).ok);
        // The customer and the supplier are both still there after the refused delete.
        QCOMPARE(count(u"SELECT COUNT(*) FROM WLDW"_s), 2);
    }

    void subjectsPerKind()
    {
        // A new database already holds income subjects, so the next code is 00003 and not 00001.
        QCOMPARE(NewMasterCode(MasterKind::SRLX), u"00003"_s);
        QVariantMap v = record(MasterKind::SRLX, u"00003"_s, u"租金收入"_s);
        // The caller claims a system subject of another class. The store must overrule both
        // values: LB becomes 2, the class of income, and XTKM becomes 0. Otherwise a record could
        // be made that nobody can change or delete again.
        v[u"XTKM"_s] = 1;
        v[u"LB"_s] = 1;
        const RecordResult r = SaveMasterRecord(MasterKind::SRLX, 0, v);
        QVERIFY(r.ok);
        QCOMPARE(SqlScalar(u"SELECT LB FROM KJKM WHERE ID=?"_s, {r.id}).toInt(), 2);
        QCOMPARE(SqlScalar(u"SELECT XTKM FROM KJKM WHERE ID=?"_s, {r.id}).toInt(), 0);
        // System subjects are never written or deleted.
        QCOMPARE(SaveMasterRecord(MasterKind::YHZH, 1, {{u"KMMC"_s, u"现金2"_s}}).message, u"系统科目不能修改！"_s);
        QCOMPARE(DeleteMasterRecord(MasterKind::YHZH, 1).message, u"系统科目不能删除！"_s);
        // The refused edit and the refused delete have both left the seeded cash account as it
        // was.
        QCOMPARE(SqlScalar(u"SELECT KMMC FROM KJKM WHERE ID=1"_s).toString(), u"现金"_s);
    }

    // Each row gives one way of using a record, as a statement that writes just that reference.
    // The other columns may point at nothing, since only the one with the placeholder matters to
    // the check.
    void inUse_data()
    {
        QTest::addColumn<MasterKind>("kind");
        QTest::addColumn<QString>("use");  // statement putting record ? in use
        QTest::addColumn<QString>("message");
        QTest::newRow("warehouse on a line") << MasterKind::CK << u"INSERT INTO DJL (ZDBH, CKID) VALUES ('X', ?)"_s << u"此仓库已在单据中使用，不能删除！"_s;
        QTest::newRow("warehouse receiving a transfer") << MasterKind::CK << u"INSERT INTO DJL (ZDBH, CKID2) VALUES ('X', ?)"_s << u"此仓库已在单据中使用，不能删除！"_s;
        QTest::newRow("warehouse on a header") << MasterKind::CK << u"INSERT INTO DJ (ZDBH, DJLB, CKID2) VALUES ('X', 9, ?)"_s << u"此仓库已在单据中使用，不能删除！"_s;
        // The quantity is 0 but an amount of 3 is left, and that alone keeps the warehouse in use.
        // A row of zeros does not, as warehouseDeleteTakesCompanions() shows.
        QTest::newRow("warehouse holding stock") << MasterKind::CK << u"INSERT INTO KC (CKID, HPID, SL, JE) VALUES (?, 5, 0, 3)"_s << u"此仓库已在单据中使用，不能删除！"_s;
        QTest::newRow("unit as secondary unit") << MasterKind::DW << u"INSERT INTO HP (HPBH, FDWID) VALUES ('1', ?)"_s << u"此单位已使用，不能删除！"_s;
        QTest::newRow("unit in a slot") << MasterKind::DW << u"INSERT INTO DDW (HPID, XM, DWID) VALUES (1, 0, ?)"_s << u"此单位已使用，不能删除！"_s;
        QTest::newRow("brand") << MasterKind::PP << u"INSERT INTO HP (HPBH, PPID) VALUES ('1', ?)"_s << u"此品牌已使用，不能删除！"_s;
        QTest::newRow("department") << MasterKind::BM << u"INSERT INTO DJ (ZDBH, DJLB, BMID) VALUES ('X', 2, ?)"_s << u"此部门已使用，不能删除！"_s;
        QTest::newRow("employee") << MasterKind::ZY << u"INSERT INTO DJ (ZDBH, DJLB, JBRID) VALUES ('X', 2, ?)"_s << u"此职员已使用，不能删除！"_s;
        QTest::newRow("money account on a money row") << MasterKind::YHZH << u"INSERT INTO DJ (ZDBH, DJLB, KMID) VALUES ('X', 1501, ?)"_s << u"此银行账号已使用，不能删除！"_s;
        QTest::newRow("income type on a line") << MasterKind::SRLX << u"INSERT INTO DJL (ZDBH, KMID) VALUES ('X', ?)"_s << u"此收入类型已使用，不能删除！"_s;
        QTest::newRow("expense type") << MasterKind::FYLX << u"INSERT INTO DJL (ZDBH, KMID) VALUES ('X', ?)"_s << u"此费用类型已使用，不能删除！"_s;
        QTest::newRow("supplier on a document") << MasterKind::GYS << u"INSERT INTO DJ (ZDBH, DJLB, DWID) VALUES ('X', 2, ?)"_s << u"此单位已使用，不能删除！"_s;
        QTest::newRow("customer on a receipt") << MasterKind::KH << u"INSERT INTO DJ (ZDBH, DJLB, DWID) VALUES ('X', 16, ?)"_s << u"此单位已使用，不能删除！"_s;
    }
    void inUse()
    {
        QFETCH(MasterKind, kind);
        QFETCH(QString, use);
        QFETCH(QString, message);
        const MasterKindInfo &i = MasterInfo(kind);
        // The record is new, so the statement below is the only thing that refers to it and the
        // only possible reason for the refusal.
        const qint64 id = add(kind, u"00077"_s, u"测试"_s);
        QVERIFY(id > 0);
        QVERIFY(ExecSQLText(use, {id}));
        // The check made beforehand and the delete itself must refuse with the same text. The
        // delete has to look again, because a record can come into use between the two calls.
        QCOMPARE(CheckMasterDelete(kind, id).message, message);
        QCOMPARE(DeleteMasterRecord(kind, id).message, message);
        // The table comes from MasterInfo(), since kinds can share one: customers and suppliers
        // are both in WLDW.
        QCOMPARE(count(u"SELECT COUNT(*) FROM %1 WHERE ID=?"_s.arg(i.table), {id}), 1);
    }

    void warehouseDeleteTakesCompanions()
    {
        const qint64 id = add(MasterKind::CK, u"00002"_s, u"二仓"_s);
        QVERIFY(ExecSQLText(u"INSERT INTO KCBJ (HPID, CKID, XX, SX) VALUES (1, ?, 1, 9)"_s, {id}));
        // A stock row with quantity and amount at 0 is no stock, so it must not block the delete
        // but go with the warehouse.
        QVERIFY(ExecSQLText(u"INSERT INTO KC (CKID, HPID, SL, JE, FSL) VALUES (?, 1, 0, 0, 0)"_s, {id}));
        QVERIFY(CheckMasterDelete(MasterKind::CK, id).ok);

        // A failure on the warehouse row undoes the companion deletes.
        SetFailureInjector([](const QString &sql) { return sql.startsWith(u"DELETE FROM CK"_s); });
        QVERIFY(!DeleteMasterRecord(MasterKind::CK, id).ok);
        // The injector stays in force until it is taken out, so it has to go before the delete
        // below, which is meant to succeed.
        SetFailureInjector(nullptr);
        // Both companion rows are back, which shows that their deletes share one transaction with
        // that of the warehouse.
        QCOMPARE(count(u"SELECT COUNT(*) FROM KCBJ WHERE CKID=?"_s, {id}), 1);
        QCOMPARE(count(u"SELECT COUNT(*) FROM KC WHERE CKID=?"_s, {id}), 1);

        QVERIFY(DeleteMasterRecord(MasterKind::CK, id).ok);
        QCOMPARE(count(u"SELECT COUNT(*) FROM CK WHERE ID=?"_s, {id}), 0);
        QCOMPARE(count(u"SELECT COUNT(*) FROM KCBJ WHERE CKID=?"_s, {id}), 0);
        QCOMPARE(count(u"SELECT COUNT(*) FROM KC WHERE CKID=?"_s, {id}), 0);
    }

    void partnerDeleteTakesBalanceAndOpeningRows()
    {
        const qint64 id = add(MasterKind::KH, u"00001"_s, u"客户甲"_s);
        const qint64 other = add(MasterKind::KH, u"00002"_s, u"客户乙"_s);
        // Both partners get the same rows, so a delete that forgot to limit itself to one partner
        // would show in the counts at the end.
        for (const qint64 p : {id, other}) {
            QVERIFY(ExecSQLText(u"INSERT INTO WLDWZ (DWID, YSYF, YUSYF) VALUES (?, 100, 0)"_s, {p}));
            // Categories 20 and 21 hold the two opening amounts. They belong to the partner's own
            // record and are not business done with it, unlike the documents in inUse_data().
            QVERIFY(ExecSQLText(u"INSERT INTO DJ (ZDBH, DJLB, DWID, JE) VALUES ('QCYS', 20, ?, 100)"_s, {p}));
            QVERIFY(ExecSQLText(u"INSERT INTO DJ (ZDBH, DJLB, DWID, JE) VALUES ('QCYUS', 21, ?, 5)"_s, {p}));
        }
        // Opening rows alone do not put a partner in use.
        QVERIFY(CheckMasterDelete(MasterKind::KH, id).ok);

        // The match runs on to "WHERE ID" because "DELETE FROM WLDW" is also the beginning of a
        // delete from WLDWZ. A failure there could come before any row was gone and would prove
        // nothing about the rollback.
        SetFailureInjector([](const QString &sql) { return sql.startsWith(u"DELETE FROM WLDW WHERE ID"_s); });
        QVERIFY(!DeleteMasterRecord(MasterKind::KH, id).ok);
        SetFailureInjector(nullptr);
        QCOMPARE(count(u"SELECT COUNT(*) FROM WLDWZ WHERE DWID=?"_s, {id}), 1);
        // The two rows are the openings of categories 20 and 21.
        QCOMPARE(count(u"SELECT COUNT(*) FROM DJ WHERE DWID=?"_s, {id}), 2);

        QVERIFY(DeleteMasterRecord(MasterKind::KH, id).ok);
        QCOMPARE(count(u"SELECT COUNT(*) FROM WLDW WHERE ID=?"_s, {id}), 0);
        QCOMPARE(count(u"SELECT COUNT(*) FROM WLDWZ WHERE DWID=?"_s, {id}), 0);
        QCOMPARE(count(u"SELECT COUNT(*) FROM DJ WHERE DWID=?"_s, {id}), 0);
        // The other partner keeps everything.
        QCOMPARE(count(u"SELECT COUNT(*) FROM WLDWZ WHERE DWID=?"_s, {other}), 1);
        QCOMPARE(count(u"SELECT COUNT(*) FROM DJ WHERE DWID=?"_s, {other}), 2);
    }

    // Every value a master record's store writes fits its column, or the store refuses it naming
    // the field ("<label>['value']<fault>") and the column to focus, whoever saves, alike on both
    // engines; the longest text that fits goes in whole.
    void valuesFitTheirColumns_data()
    {
        QTest::addColumn<MasterKind>("kind");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        // These are 255 characters but 256 UTF-16 units, as the emoji takes two. The row passes
        // only if the limit counts characters.
        const QString longest = u"仓"_s.repeated(254) + u"😀"_s;
        // A refusal shows the first 30 characters of a long value and an ellipsis, so the message
        // stays readable.
        const QString shown = u"['"_s + u"仓"_s.repeated(30) + u"…']"_s;
        QTest::newRow("the longest name") << MasterKind::CK << u"CKMC"_s << longest << QString();
        QTest::newRow("a name too long") << MasterKind::CK << u"CKMC"_s << longest + u"仓"_s
                                         << u"仓库名称"_s + shown + u"超过255个字符"_s;
        QTest::newRow("a remark too long") << MasterKind::BM << u"BZ"_s << longest + u"仓"_s
                                           << u"备注"_s + shown + u"超过255个字符"_s;
        // The _s literal knows its length, so the NUL stays inside the text instead of ending it.
        // The message shows it as the visible sign ␀.
        QTest::newRow("a NUL in an address") << MasterKind::KH << u"DZ"_s << u"甲\0乙"_s << u"地址['甲␀乙']含有控制字符"_s;
        QTest::newRow("an employee's account number") << MasterKind::ZY << u"YHZH"_s << longest + u"仓"_s
                                                      << u"银行帐号"_s + shown + u"超过255个字符"_s;
    }
    void valuesFitTheirColumns()
    {
        QFETCH(MasterKind, kind);
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, message);
        QVariantMap v = record(kind, u"00009"_s, u"甲"_s);
        v[field] = text;
        // The table may hold seeded rows, so the test compares with the count from before the save
        // and not with 0.
        const int before = count(u"SELECT COUNT(*) FROM %1"_s.arg(MasterInfo(kind).table));
        const RecordResult r = SaveMasterRecord(kind, 0, v);
        if (message.isEmpty()) {
            QVERIFY2(r.ok, qPrintable(r.message));
            // The text is read back in full, since a value cut short by the database would
            // otherwise pass for a good save.
            QCOMPARE(SqlScalar(u"SELECT %1 FROM %2 WHERE ID=?"_s.arg(field, MasterInfo(kind).table), {r.id}).toString(), text);
            return;
        }
        QVERIFY(!r.ok);
        QCOMPARE(r.message, message);
        QCOMPARE(r.field, field);
        // The refusal comes without a new row, not even one with the text cut to fit.
        QCOMPARE(count(u"SELECT COUNT(*) FROM %1"_s.arg(MasterInfo(kind).table)), before);
    }

    // The other stores of master data and settings refuse alike: goods (their unit slots' cells
    // named by row), category trees, operators, settings.
    void otherStoresRefuseWhatDoesNotFit()
    {
        const QString tooLong = u"码"_s.repeated(256);
        const QString shown = u"['"_s + u"码"_s.repeated(30) + u"…']"_s;
        UnitSlotInputs units;
        // The barcode stands in the slot with index 1, which the message calls row 2, as a user
        // counts the grid.
        units[1].TM = tooLong;
        RecordResult r = SaveGoods(0, {{u"HPBH"_s, u"00001"_s}, {u"HPMC"_s, u"货"_s}, {u"FLID"_s, 1}}, units);
        QCOMPARE(r.message, u"第2行，条码"_s + shown + u"超过255个字符"_s);
        // The field is the plain column name; the row is found only in the message.
        QCOMPARE(r.field, u"TM"_s);
        // A control character is refused however short the text is, and the message shows it by
        // its visible sign.
        r = SaveGoods(0, {{u"HPBH"_s, u"00001"_s}, {u"HPMC"_s, u"货"_s}, {u"FLID"_s, 1}, {u"GG"_s, u"1\x01"_s}}, {});
        QCOMPARE(r.message, u"规格['1␁']含有控制字符"_s);
        r = SaveTreeNode(TreeKind::HPFL, 0, 1, {{u"FLBH"_s, u"01"_s}, {u"FLMC"_s, u"甲"_s}, {u"BZ"_s, tooLong}});
        QCOMPARE(r.message, u"备注"_s + shown + u"超过255个字符"_s);
        // The sum is 0 only if neither the goods nor the category was written.
        QCOMPARE(count(u"SELECT COUNT(*) FROM HP"_s) + count(u"SELECT COUNT(*) FROM HPFL WHERE FLBH='01'"_s), 0);

        OperatorData op;
        op.czyxm = u"张三"_s;
        op.bz = tooLong;
        // SaveOperator answers with a code only. The message and the column come from
        // CheckOperatorTexts() on the same data, so the two have to agree about what does not fit.
        QCOMPARE(SaveOperator(op, QString(), QString()), OperatorSave::BadText);
        QCOMPARE(CheckOperatorTexts(op).message, u"备注"_s + shown + u"超过255个字符"_s);
        QCOMPARE(CheckOperatorTexts(op).field, u"BZ"_s);
        QCOMPARE(count(u"SELECT COUNT(*) FROM CZY WHERE CZYXM='张三'"_s), 0);

        // A setting is refused with a plain false. The same key then takes a value that fits,
        // which shows that the refusal was about the text and not the key.
        QVERIFY(!SaveSetting(u"SHL"_s, tooLong));
        QVERIFY(SaveSetting(u"SHL"_s, u"17"_s));
        QCOMPARE(LoadSetting(u"SHL"_s), u"17"_s);
    }

    void defaults()
    {
        // The seeded warehouse holds 00001, so the next free code is offered.
        QCOMPARE(NewMasterDefaults(MasterKind::CK).value(u"CKBH"_s).toString(), u"00002"_s);
        QCOMPARE(NewMasterDefaults(MasterKind::ZY).value(u"ZT"_s).toInt(), 0);
        const QVariantMap s = NewMasterDefaults(MasterKind::FYLX);
        // The kind fixes the class: 3 for an expense type, where subjectsPerKind() finds 2 for an
        // income type. The code 00003 follows the seeded subjects of this class.
        QCOMPARE(s.value(u"LB"_s).toInt(), 3);
        QCOMPARE(s.value(u"KMBH"_s).toString(), u"00003"_s);
    }
};

QTEST_GUILESS_MAIN(TestMasterRecords)
#include "tst_masterrecords.moc"
