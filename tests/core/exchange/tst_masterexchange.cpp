// Master data to and from spreadsheets: each entity's records survive export, read and import
// unchanged; every check refuses its row with its line and writes nothing; an import is all or
// nothing and needs the add right; headings are checked; the .xls fixture imports.
#include "SheetFiles.h"
#include "TestDb.h"
#include "XlsFiles.h"

#include "core/db/Database.h"
#include "core/exchange/MasterExchange.h"
#include "core/db/MessageHook.h"
#include "core/access/Rights.h"
#include "core/db/Sql.h"
#include "core/exchange/Workbook.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace kalmor;
using namespace Qt::StringLiterals;

// Makes the enum known to QMetaType so that addColumn and QFETCH can carry an entity in the data
// tables. The macro specialises a template, so it has to stand outside the namespaces and ahead of
// its first use.
Q_DECLARE_METATYPE(kalmor::ExchangeEntity)

namespace {

// The macro is joined to the path as neighbouring string literals, so the build has to define it
// with its quotes. The final slash matters, because a file name is appended directly.
const QString kFixtures = QStringLiteral(KALMOR_SOURCE_DIR "/tests/data/");

int count(const QString &sql, const Params &p = {}) { return SqlScalar(sql, p).toInt(); }

// A grid row of the entity from field -> value; fields not given are empty.
ExchangeRow row(ExchangeEntity e, const QVariantMap &values)
{
    // The grid follows the sheet's own column order, so a test names fields and does not depend on
    // positions. A key that is no column of this entity is passed over without notice.
    const ExchangeSheet &s = ExchangeSheetOf(e);
    ExchangeRow r(s.columns.size());
    for (int c = 0; c < s.columns.size(); ++c) {
        const QVariant v = values.value(s.columns.at(c).field);
        // A number cell keeps its variant as given: a field left out stays an invalid QVariant,
        // and a text such as "abc" still reaches the import's own number check. Other cells become
        // text, empty when the field is left out.
        r[c] = s.columns.at(c).kind == ExchangeCellKind::Number ? v : QVariant(v.toString());
    }
    return r;
}

// A row that passes every check, with some fields replaced.
ExchangeRow goodRow(ExchangeEntity e, const QVariantMap &overrides = {})
{
    QVariantMap v;
    // The codes used here have to exist in seed(): department 01, units 001 to 003, the categories
    // and region 01. A change on one side needs the same change on the other, or rows meant to be
    // good are refused.
    switch (e) {
    case ExchangeEntity::ZY:
        v = {{u"ZYBH"_s, u"Z01"_s}, {u"ZYXM"_s, u"张三"_s}, {u"BMBH"_s, u"01"_s}, {u"CSRQ"_s, u"1990-05-17"_s}};
        break;
    case ExchangeEntity::KH:
    case ExchangeEntity::GYS:
        // Customers and suppliers share one table but not their categories: seed() stores 01 with
        // DWLB 1 and 02 with DWLB 2, so each kind needs its own code.
        v = {{u"DWBH"_s, u"P01"_s},
             {u"DWMC"_s, u"华联超市"_s},
             {u"FLBH"_s, e == ExchangeEntity::KH ? u"01"_s : u"02"_s},
             {u"DQBH"_s, u"01"_s}};
        break;
    case ExchangeEntity::HP:
        // The unit relations have to rise: the base counts as 1, the first auxiliary unit is 12
        // and the second 48. Cases below break this order by replacing a single value.
        v = {{u"HPBH"_s, u"G01"_s},     {u"HPMC"_s, u"矿泉水"_s},   {u"DWBH_JB"_s, u"001"_s}, {u"LSJ_JB"_s, 2.5},
             {u"TM_JB"_s, u"6901"_s},   {u"DWBH_FZ1"_s, u"002"_s}, {u"DWGX_FZ1"_s, 12.0},    {u"DWBH_FZ2"_s, u"003"_s},
             {u"DWGX_FZ2"_s, 48.0},     {u"FLBH"_s, u"01"_s}};
        break;
    }
    // An override with an invalid QVariant clears a number cell, and an empty string clears a text
    // cell. Keys of another entity may be passed too, since row() drops them; allOrNothing()
    // relies on this for the barcode.
    for (auto it = overrides.cbegin(); it != overrides.cend(); ++it)
        v[it.key()] = it.value();
    return row(e, v);
}

// Turns each row into one line of cell texts, so that rows compare by what they show and not by
// the variant types they hold. An empty cell appears as nothing between two bars.
QStringList texts(const ExchangeRows &rows)
{
    QStringList out;
    for (const ExchangeRow &r : rows) {
        QStringList cells;
        for (const QVariant &v : r)
            cells << CellText(v);
        out << cells.join(u'|');
    }
    return out;
}

// Counts the stored records an import of this entity would add to. Customers and suppliers count
// together because both live in WLDW; goods add their DDW rows, so that a half-written item
// changes the number as well.
int records(ExchangeEntity e)
{
    switch (e) {
    case ExchangeEntity::ZY: return count(u"SELECT COUNT(*) FROM ZY"_s);
    case ExchangeEntity::KH:
    case ExchangeEntity::GYS: return count(u"SELECT COUNT(*) FROM WLDW"_s);
    case ExchangeEntity::HP: return count(u"SELECT COUNT(*) FROM HP"_s) + count(u"SELECT COUNT(*) FROM DDW"_s);
    }
    // Reached only by a value outside the four cases.
    return -1;
}

}  // namespace

// Each test function, and each data row of it, normally gets a fresh seeded database from init()
// and loses it in cleanup(). The rows of checkLines are the exception: they keep one database
// between them, tracked by sharedDb, and so have to remove whatever they store. Tests call the
// exchange functions directly and then look at the tables with plain SQL.
class TestMasterExchange : public QObject {
    Q_OBJECT
    test::TestDatabase db;
    // Workbooks written by the tests go here and disappear with the test object. Data rows of one
    // test reuse the same file name and write over the earlier file.
    QTemporaryDir dir;
    // Filled by the handler set in initTestCase() and emptied in init(), so it holds what the core
    // reported during the current test.
    QStringList coreMessages;
    // True while a database made for checkLines is still standing. Whoever sees it true has to
    // either reuse that database or drop it before creating another.
    bool sharedDb = false;

    // Stores the records that goodRow() refers to and those the checks collide with. A failing
    // QVERIFY returns from this helper alone, but it marks the test as failed, and Qt Test then
    // does not run the test function.
    void seed()
    {
        QVERIFY(ExecSQLText(u"INSERT INTO BM (BMBH, BMMC) VALUES ('01', '销售部')"_s));
        // Units 001 to 003 are the three units of a good goods row; 004 stays free for the
        // secondary unit in roundTrip().
        for (const auto &[code, name] : {std::pair{u"001"_s, u"个"_s}, {u"002"_s, u"盒"_s}, {u"003"_s, u"箱"_s}, {u"004"_s, u"千克"_s}})
            QVERIFY(ExecSQLText(u"INSERT INTO DW (DWBH, DWMC) VALUES (?, ?)"_s, {code, name}));
        QVERIFY(ExecSQLText(u"INSERT INTO HPFL (PID, FLBH, FLMC) VALUES (1, '01', '饮料')"_s));
        QVERIFY(ExecSQLText(u"INSERT INTO WLDWFL (PID, DWLB, FLBH, FLMC) VALUES (1, 1, '01', '零售')"_s));
        QVERIFY(ExecSQLText(u"INSERT INTO WLDWFL (PID, DWLB, FLBH, FLMC) VALUES (2, 2, '02', '厂家')"_s));
        QVERIFY(ExecSQLText(u"INSERT INTO DQ (PID, FLBH, FLMC) VALUES (1, '01', '华北')"_s));
        // Records the checks find taken.
        QVERIFY(ExecSQLText(u"INSERT INTO ZY (ZYBH, ZYXM, ZT) VALUES ('Z99', '老员工', 0)"_s));
        // Supplier S99 and customer C99 sit in the same table and differ in DWLB. The cases about
        // taken codes need both, to show that a code is taken only within its own kind.
        QVERIFY(ExecSQLText(u"INSERT INTO WLDW (DWBH, DWMC, DWLB, FLID, DQID) VALUES ('S99', '老供应商', 2, 2, 1)"_s));
        QVERIFY(ExecSQLText(u"INSERT INTO WLDW (DWBH, DWMC, DWLB, FLID, DQID) VALUES ('C99', '老客户', 1, 1, 1)"_s));
        // The slot row below refers to the item by ID, so the insert has to hand the new ID back.
        const qint64 hp = InsertReturningId(u"INSERT INTO HP (HPBH, HPMC, FLID) VALUES ('G99', '老货品', 1) RETURNING ID"_s);
        QVERIFY(ExecSQLText(u"INSERT INTO DDW (HPID, XM, DWID, DWGX, TM) VALUES (?, 0, 1, 1, '6999')"_s, {hp}));
    }

private slots:
    void initTestCase()
    {
        KALMOR_REQUIRE_ENGINE();
        QVERIFY(dir.isValid());
        // Core messages are collected here so that a test can demand that none came, or exactly
        // one.
        SetCoreMessageHandler([this](const QString &t) { coreMessages << t; });
    }
    // The rows of checkLines share one database: a refused import writes nothing.
    void init()
    {
        // Imports run as this user, who passes the rights check. rightsAndSelection() switches to
        // a user with fewer rights.
        CurCZYID = 1;
        coreMessages.clear();
        // init() runs before every data row, and the function name is the same for all rows of
        // checkLines. The first row creates the database, and later rows return early with it
        // still in place.
        const bool checks = QByteArray(QTest::currentTestFunction()) == "checkLines";
        if (checks && sharedDb)
            return;
        // The last row of checkLines cannot know that it is the last, so its database is still
        // there when the next test function starts and is dropped here.
        if (sharedDb)
            db.drop();
        QVERIFY(db.create());
        // Set before seeding, so that the flag already matches the database that now exists if
        // seed() fails.
        sharedDb = checks;
        seed();
    }
    void cleanup()
    {
        // Runs after a test that returned early as well, so neither an injected failure nor a
        // changed user reaches the next test.
        SetFailureInjector(nullptr);
        CurCZYID = 0;
        // A failed row may have left records behind that would upset the rows after it. Its
        // database is dropped, and with sharedDb false the next init() builds a new one.
        if (sharedDb && !QTest::currentTestFailed())
            return;
        db.drop();
        sharedDb = false;
    }
    void cleanupTestCase()
    {
        // Needed when checkLines is the last function to run, for instance when it is picked alone
        // on the command line: no later init() is there to drop the database.
        if (sharedDb)
            db.drop();
    }

    // Every rule refuses its row with its line, and nothing is written.
    void checkLines_data()
    {
        QTest::addColumn<ExchangeEntity>("entity");
        QTest::addColumn<QVariantMap>("bad");
        QTest::addColumn<QVariantMap>("second");  // a second row, when the rule needs one
        // The exact findings in order. An empty list means that the import has to succeed.
        QTest::addColumn<QStringList>("lines");
        using E = ExchangeEntity;
        const QVariantMap none;
        // Takes the lines before the second row so that the second row can be left out. The values
        // are streamed in the order of the columns above, which is a different order.
        auto add = [&](const char *name, E e, const QVariantMap &bad, const QStringList &lines, const QVariantMap &second = {}) {
            QTest::newRow(name) << e << bad << second << lines;
        };
        add("zy empty code", E::ZY, {{u"ZYBH"_s, u""_s}}, {u"第1行，职员编号['']为空"_s});
        add("zy code stored", E::ZY, {{u"ZYBH"_s, u"Z99"_s}}, {u"第1行，职员编号['Z99']重复"_s});
        // The codes compare without their outer blanks, so "Z01 " repeats "Z01", while the message
        // quotes the cell as typed. The finding falls on the later row; the first one is not
        // blamed.
        add("zy code twice", E::ZY, none, {u"第2行，职员编号['Z01 ']重复"_s}, {{u"ZYBH"_s, u"Z01 "_s}});
        add("zy no name", E::ZY, {{u"ZYXM"_s, u" "_s}}, {u"第1行，职员姓名[' ']为空"_s});
        // Besides the unknown department this shows the quoting: an apostrophe in the value
        // appears doubled in the message.
        add("zy unknown department", E::ZY, {{u"BMBH"_s, u"O'N"_s}}, {u"第1行，部门编号['O''N']不存在"_s});
        add("zy bad birth date", E::ZY, {{u"CSRQ"_s, u"2020-13-45"_s}}, {u"第1行，出生日期格式错误['2020-13-45']"_s});
        add("zy bad joined date", E::ZY, {{u"RZRQ"_s, u"去年"_s}}, {u"第1行，入职日期格式错误['去年']"_s});
        add("gys empty code", E::GYS, {{u"DWBH"_s, u""_s}}, {u"第1行，单位编号['']为空"_s});
        add("gys code stored", E::GYS, {{u"DWBH"_s, u"S99"_s}}, {u"第1行，单位编号['S99']重复"_s});
        // C99 belongs to a customer, and codes are unique per kind, so a supplier may use it. The
        // next case is its counterpart, where a customer meets the same code.
        add("gys takes a customer's code", E::GYS, {{u"DWBH"_s, u"C99"_s}}, {});
        add("kh code stored", E::KH, {{u"DWBH"_s, u"C99"_s}}, {u"第1行，单位编号['C99']重复"_s});
        add("gys no name", E::GYS, {{u"DWMC"_s, u""_s}}, {u"第1行，单位名称['']为空"_s});
        // One empty cell gives two findings, first that it is empty and then that no such category
        // exists.
        add("gys empty category", E::GYS, {{u"FLBH"_s, u""_s}}, {u"第1行，分类编号['']为空"_s, u"第1行，分类编号['']不存在"_s});
        // Category 01 does exist, but with DWLB 1, so for a supplier it counts as unknown.
        add("gys customer category", E::GYS, {{u"FLBH"_s, u"01"_s}}, {u"第1行，分类编号['01']不存在"_s});
        add("gys unknown region", E::GYS, {{u"DQBH"_s, u"99"_s}}, {u"第1行，地区编号['99']不存在"_s});
        add("hp empty code", E::HP, {{u"HPBH"_s, u""_s}}, {u"第1行，货品编号['']为空"_s});
        add("hp code stored", E::HP, {{u"HPBH"_s, u"G99"_s}}, {u"第1行，货品编号['G99']重复"_s});
        add("hp no name", E::HP, {{u"HPMC"_s, u""_s}}, {u"第1行，货品名称['']为空"_s});
        // Both auxiliary units are cleared with their relations, so that the missing base unit is
        // the one thing wrong with the row.
        add("hp no base unit", E::HP,
            {{u"DWBH_JB"_s, u" "_s}, {u"DWBH_FZ1"_s, u""_s}, {u"DWGX_FZ1"_s, QVariant()}, {u"DWBH_FZ2"_s, u""_s}, {u"DWGX_FZ2"_s, QVariant()}},
            {u"第1行，基本单位编号为空"_s});
        add("hp unknown base unit", E::HP, {{u"DWBH_JB"_s, u"999"_s}}, {u"第1行，基本单位编号['999']不存在"_s});
        add("hp unknown aux 1", E::HP, {{u"DWBH_FZ1"_s, u"999"_s}}, {u"第1行，辅助单位1编号['999']不存在"_s});
        // The underscore after the column name is part of the expected message, here and in the
        // case of the missing first auxiliary unit.
        add("hp aux 1 is the base unit", E::HP, {{u"DWBH_FZ1"_s, u"001"_s}}, {u"第1行，辅助单位1编号_['001']重复"_s});
        add("hp aux 2 is aux 1", E::HP, {{u"DWBH_FZ2"_s, u"002"_s}}, {u"第1行，辅助单位2编号['002']重复"_s});
        add("hp aux 2 without aux 1", E::HP, {{u"DWBH_FZ1"_s, u""_s}, {u"DWGX_FZ1"_s, QVariant()}},
            {u"第1行，辅助单位1编号_['']为空"_s});
        add("hp aux 1 without relation", E::HP, {{u"DWGX_FZ1"_s, QVariant()}}, {u"第1行，辅助1单位关系不能为0或空,不能继续。"_s});
        // The relation 48 stays in the row while its unit is cleared.
        add("hp relation without unit", E::HP, {{u"DWBH_FZ2"_s, u""_s}}, {u"第1行，辅助2单位不能为空,不能继续。"_s});
        // The base unit counts as 1, and the relation has to be greater than that, so 1 itself is
        // refused.
        add("hp aux 1 relation 1", E::HP, {{u"DWGX_FZ1"_s, 1.0}}, {u"第1行，辅助1单位关系不能小于等于基本单位关系"_s});
        // Both relations are 12 here; equal is not enough, the second has to be greater.
        add("hp aux 2 not above aux 1", E::HP, {{u"DWGX_FZ2"_s, 12.0}}, {u"第1行，辅助2单位关系不能小于等于辅助1单位关系"_s});
        // Barcode 6999 is stored for the base unit of G99 and is given here for an auxiliary unit:
        // barcodes are compared across the unit slots.
        add("hp barcode stored", E::HP, {{u"TM_FZ1"_s, u"6999"_s}}, {u"第1行，辅助单位1条码['6999']重复"_s});
        // 6901 is already the base barcode of this same row.
        add("hp barcode twice in a row", E::HP, {{u"TM_FZ2"_s, u"6901"_s}}, {u"第1行，辅助单位2条码['6901']重复"_s});
        // The second row has its own code G02 but keeps 6901 from goodRow(), so the barcode is its
        // one fault.
        add("hp barcode of an earlier row", E::HP, none, {u"第2行，基本单位条码['6901']重复"_s}, {{u"HPBH"_s, u"G02"_s}});
        add("hp empty category", E::HP, {{u"FLBH"_s, u""_s}}, {u"第1行，分类编号为空"_s, u"第1行，分类编号['']不存在"_s});
        add("hp unknown secondary unit", E::HP, {{u"FDWBH"_s, u"999"_s}}, {u"第1行，副单位编号['999']不存在"_s});
        add("hp price no number", E::HP, {{u"LSJ_FZ2"_s, u"abc"_s}}, {u"第1行，辅助单位2零售价['abc']不是有效的数字"_s});
        // A relation that is no number gives this one finding, without a further one about its
        // size or absence.
        add("hp relation no number", E::HP, {{u"DWGX_FZ1"_s, u"十二"_s}}, {u"第1行，辅助单位1关系['十二']不是有效的数字"_s});
        // What a column cannot hold is refused the same on every engine, before anything is written.
        const QString longName = u"长"_s.repeated(256);
        // A long value is quoted by its first 30 characters and an ellipsis, so a message stays
        // readable.
        const QString shown = u"['"_s + u"长"_s.repeated(30) + u"…']"_s;
        add("zy name too long", E::ZY, {{u"ZYXM"_s, longName}}, {u"第1行，职员姓名"_s + shown + u"超过255个字符"_s});
        // A control character is shown by its visible picture symbol, so that the user can see
        // where it sits in the text.
        add("zy NUL in the name", E::ZY, {{u"ZYXM"_s, u"a"_s + QChar(0) + u"b"_s}}, {u"第1行，职员姓名['a␀b']含有控制字符"_s});
        // This character lies outside the basic plane and takes two QChars, so the text has 510
        // QChars but 255 characters. It has to pass, which fixes the limit as one of characters
        // and not of UTF-16 units.
        add("zy address of 255 characters", E::ZY, {{u"ZZ"_s, u"𠀀"_s.repeated(255)}}, {});
        add("gys address too long", E::GYS, {{u"DZ"_s, u"x"_s.repeated(300)}},
            {u"第1行，地址['"_s + u"x"_s.repeated(30) + u"…']超过255个字符"_s});
        add("gys escape in the remark", E::GYS, {{u"BZ"_s, u"备"_s + QChar(0x1b) + u"注"_s}},
            {u"第1行，备注['备␛注']含有控制字符"_s});
        // Carriage return and line feed are control characters too, but a remark of several lines
        // is allowed.
        add("gys line break in the remark", E::GYS, {{u"BZ"_s, u"第一行\r\n第二行"_s}}, {});
        add("hp code too long", E::HP, {{u"HPBH"_s, u"G"_s.repeated(256)}},
            {u"第1行，货品编号['"_s + u"G"_s.repeated(30) + u"…']超过255个字符"_s});
        // Together with the largest price below this fixes the bound: 1000000000000000 is refused
        // and 999999999999999 is accepted.
        add("hp price of 10^15", E::HP, {{u"LSJ_JB"_s, 1e15}}, {u"第1行，基本单位零售价['1000000000000000']超出范围"_s});
        // The bound holds for the magnitude, so a large negative price is refused too. The message
        // shows the value with fewer digits than it was given.
        add("hp negative price", E::HP, {{u"YSSJ3_FZ2"_s, -1000000000000001.9}},
            {u"第1行，辅助单位2预设售价3['-1000000000000000']超出范围"_s});
        add("hp relation too large", E::HP, {{u"DWGX_FZ2"_s, 1e16}}, {u"第1行，辅助单位2关系['10000000000000000']超出范围"_s});
        add("hp largest price", E::HP, {{u"LSJ_JB"_s, 999999999999999.0}}, {});
        add("hp control character in a barcode", E::HP, {{u"TM_JB"_s, u"69"_s + QChar(1) + u"01"_s}},
            {u"第1行，基本单位条码['69␁01']含有控制字符"_s});
    }
    void checkLines()
    {
        QFETCH(ExchangeEntity, entity);
        QFETCH(QVariantMap, bad);
        QFETCH(QVariantMap, second);
        QFETCH(QStringList, lines);
        ExchangeRows rows{goodRow(entity, bad)};
        if (!second.isEmpty())
            rows << goodRow(entity, second);
        // Taken before the import, since the number depends on the seeded records.
        const int before = records(entity);
        const ExchangeImport r = ImportExchangeRows(entity, rows);
        QCOMPARE(r.lines, lines);
        QCOMPARE(r.ok, lines.isEmpty());
        // For a refused import the reasons are in the lines, and the general message stays empty.
        if (!lines.isEmpty()) {
            QCOMPARE(r.message, QString());
            QCOMPARE(records(entity), before);
        }
        // A refusal has to come from the checks themselves. A statement that ran into an error in
        // the database would have left a message here.
        QCOMPARE(coreMessages, QStringList());
        // A row that went in goes again, for the rows after it.
        QVERIFY(ExecSQLText(u"DELETE FROM WLDW WHERE DWMC='华联超市'"_s));
        // The partner rows above are found by name, because one accepted case stores its row under
        // C99; the seeded C99 has another name and survives. Accepted employee and goods rows keep
        // Z01 and G01 from goodRow().
        QVERIFY(ExecSQLText(u"DELETE FROM ZY WHERE ZYBH='Z01'"_s));
        // The slot rows go first, since the subquery finds them through the goods row.
        QVERIFY(ExecSQLText(u"DELETE FROM DDW WHERE HPID IN (SELECT ID FROM HP WHERE HPBH='G01')"_s));
        QVERIFY(ExecSQLText(u"DELETE FROM HP WHERE HPBH='G01'"_s));
    }

    // A record stored with an empty code makes an empty code of the sheet a repeat too, as any
    // stored code does; the other codes are still looked up with it.
    void emptyCodeStored()
    {
        QVERIFY(ExecSQLText(u"INSERT INTO HP (HPBH, HPMC, FLID) VALUES ('', '无编号', 1)"_s));
        // The first row is both empty and a repeat of the stored empty code. The second has
        // barcode 6902, so that it does not also repeat 6901 of the first, and G99 is its one
        // finding.
        const ExchangeImport r = ImportExchangeRows(
            ExchangeEntity::HP, {goodRow(ExchangeEntity::HP, {{u"HPBH"_s, u" "_s}}),
                                 goodRow(ExchangeEntity::HP, {{u"HPBH"_s, u"G99"_s}, {u"TM_JB"_s, u"6902"_s}})});
        QCOMPARE(r.lines, (QStringList{u"第1行，货品编号[' ']为空"_s, u"第1行，货品编号[' ']重复"_s,
                                       u"第2行，货品编号['G99']重复"_s}));
    }

    // Stored codes are found whatever characters they hold, those that quote and separate a list
    // of values included; a code that only resembles one is new.
    void storedCodesWithAnyCharacters_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("imported");
        QTest::addColumn<bool>("taken");
        // Holds a double quote, braces, a comma, a backslash, a blank and apostrophes, any of
        // which could break a list of values that is written as text.
        QTest::newRow("quotes and separators") << u"Z\"{9},\\ 'x'"_s << u"Z\"{9},\\ 'x'"_s << true;
        // The stored code has one backslash and the imported one has two. A lookup that unescaped
        // the text would take them for the same code.
        QTest::newRow("only alike") << u"Z\"{9},\\ 'x'"_s << u"Z\"{9},\\\\ 'x'"_s << false;
        // In a list written as text a bare NULL can be read as no value, and the stored code would
        // then not be found.
        QTest::newRow("the word NULL") << u"NULL"_s << u"NULL"_s << true;
    }
    void storedCodesWithAnyCharacters()
    {
        QFETCH(QString, stored);
        QFETCH(QString, imported);
        QFETCH(bool, taken);
        QVERIFY(ExecSQLText(u"INSERT INTO ZY (ZYBH, ZYXM, ZT) VALUES (?, '老员工', 0)"_s, {stored}));
        const ExchangeImport r = ImportExchangeRows(ExchangeEntity::ZY, {goodRow(ExchangeEntity::ZY, {{u"ZYBH"_s, imported}})});
        QCOMPARE(r.ok, !taken);
        QString shown = imported;
        shown.replace(u"'"_s, u"''"_s);  // as the message quotes it
        QCOMPARE(r.lines, taken ? QStringList{u"第1行，职员编号['%1']重复"_s.arg(shown)} : QStringList());
    }

    // Shown records written to a workbook read back as they were shown; imported into a
    // database without them, they come back the same.
    void roundTrip_data()
    {
        QTest::addColumn<ExchangeEntity>("entity");
        QTest::newRow("employees") << ExchangeEntity::ZY;
        QTest::newRow("customers") << ExchangeEntity::KH;
        QTest::newRow("suppliers") << ExchangeEntity::GYS;
        QTest::newRow("goods") << ExchangeEntity::HP;
    }
    void roundTrip()
    {
        QFETCH(ExchangeEntity, entity);
        const QVariantMap quote{{u"BZ"_s, u"O'Neil \"引号\""_s}};
        ExchangeRows made;
        switch (entity) {
        case ExchangeEntity::ZY:
            // The mnemonic is given in each row of this test, because an empty one is filled in
            // from the name on import and the row would not come back as it was made. The second
            // row leaves department and birth date empty.
            made << goodRow(entity, {{u"ZJM"_s, u"ZS"_s}, {u"XB"_s, u"男"_s}, {u"RZRQ"_s, u"2020-03-01"_s},
                                     {u"SJ"_s, u"13800138000"_s}, {u"SFZ"_s, u"110101199005170011"_s}, {u"BZ"_s, u"O'Neil"_s}})
                 << goodRow(entity, {{u"ZYBH"_s, u"Z02"_s}, {u"ZJM"_s, u"X"_s}, {u"BMBH"_s, u""_s}, {u"CSRQ"_s, u""_s}});
            break;
        case ExchangeEntity::KH:
        case ExchangeEntity::GYS:
            // The second row names its region for a similar reason: a blank one is stored as
            // region 1, as defaults() shows.
            made << goodRow(entity, {{u"JC"_s, u"华联"_s}, {u"ZJM"_s, u"HL"_s}, {u"DH"_s, u"010-1234"_s}, {u"BZ"_s, u"O'Neil"_s}})
                 << goodRow(entity, {{u"DWBH"_s, u"P02"_s}, {u"ZJM"_s, u"X"_s}, {u"DQBH"_s, u"00000"_s}});
            break;
        case ExchangeEntity::HP:
            // Covers values that are easily lost on the way: a price with four decimals, a price
            // of 0 as against an empty one, and a barcode whose leading zeros survive only as
            // text. The second row has a base unit alone and no barcode.
            made << goodRow(entity, {{u"ZJM"_s, u"KQS"_s}, {u"GG"_s, u"550ml"_s}, {u"ZDSJ_JB"_s, 2.1234},
                                     {u"YSSJ3_JB"_s, 0.0}, {u"TM_FZ1"_s, u"00690123"_s}, {u"LSJ_FZ2"_s, 100.0},
                                     {u"FDWBH"_s, u"004"_s}, {u"BZ"_s, u"O'Neil"_s}})
                 << goodRow(entity, {{u"HPBH"_s, u"G02"_s}, {u"ZJM"_s, u"X"_s}, {u"TM_JB"_s, u""_s}, {u"DWBH_FZ1"_s, u""_s},
                                     {u"DWGX_FZ1"_s, QVariant()}, {u"DWBH_FZ2"_s, u""_s}, {u"DWGX_FZ2"_s, QVariant()}});
            break;
        }
        ExchangeImport imported = ImportExchangeRows(entity, made);
        QVERIFY2(imported.ok, qPrintable(imported.lines.join(u'\n') + imported.message));
        QCOMPARE(imported.message, ExchangeImportedMessage(2));

        ExchangeRows shown;
        QVERIFY(LoadExchangeRows(entity, shown));
        QCOMPARE(shown.size(), 3);  // with the record the fixture holds
        // The seeded record comes first although Z99 sorts after Z01; the comparison counts on the
        // stored order and not on the order of codes.
        shown.removeFirst();
        QCOMPARE(texts(shown), texts(made));

        const QString path = dir.filePath(u"roundtrip.xlsx"_s);
        QString error;
        QVERIFY2(ExportExchangeRows(entity, path, shown, &error), qPrintable(error));
        const ExchangeRead read = ReadExchangeWorkbook(entity, path);
        QCOMPARE(read.outcome, ExchangeRead::Read);
        QCOMPARE(texts(read.rows), texts(shown));

        // Into a database that holds neither these records nor their barcodes.
        for (const QString &sql : {u"DELETE FROM DDW WHERE HPID IN (SELECT ID FROM HP WHERE HPBH IN ('G01','G02'))"_s,
                                   u"DELETE FROM HP WHERE HPBH IN ('G01','G02')"_s, u"DELETE FROM ZY WHERE ZYBH IN ('Z01','Z02')"_s,
                                   u"DELETE FROM WLDW WHERE DWBH IN ('P01','P02')"_s})
            QVERIFY(ExecSQLText(sql));
        imported = ImportExchangeRows(entity, read.rows);
        QVERIFY2(imported.ok, qPrintable(imported.lines.join(u'\n') + imported.message));
        ExchangeRows again;
        QVERIFY(LoadExchangeRows(entity, again));
        again.removeFirst();
        QCOMPARE(texts(again), texts(made));

        // Imported again, every row is a duplicate.
        imported = ImportExchangeRows(entity, read.rows);
        // G01 has the barcodes 6901 and 00690123 and G02 has none, so two codes and two barcodes
        // make four lines.
        QCOMPARE(imported.lines.size(), entity == ExchangeEntity::HP ? 4 : 2);  // goods: two barcodes too
    }

    // What the dialogs would fill in: the mnemonic from the name, the root region; a goods item
    // with its base unit alone still has its three slot rows.
    void defaults()
    {
        QVERIFY(ImportExchangeRows(ExchangeEntity::KH, {goodRow(ExchangeEntity::KH, {{u"DQBH"_s, u" "_s}})}).ok);
        QCOMPARE(SqlScalar(u"SELECT DQID FROM WLDW WHERE DWBH='P01'"_s).toInt(), 1);
        QCOMPARE(SqlScalar(u"SELECT ZJM FROM WLDW WHERE DWBH='P01'"_s).toString(), u"HLCS"_s);
        QCOMPARE(SqlScalar(u"SELECT DWLB FROM WLDW WHERE DWBH='P01'"_s).toInt(), 1);
        // A plain import of a customer adds nothing to WLDWZ.
        QCOMPARE(count(u"SELECT COUNT(*) FROM WLDWZ"_s), 0);

        // The blanks around the code are cut before it is stored; the queries below find it as
        // Z05.
        QVERIFY(ImportExchangeRows(ExchangeEntity::ZY, {goodRow(ExchangeEntity::ZY, {{u"ZYBH"_s, u" Z05 "_s}})}).ok);
        QCOMPARE(SqlScalar(u"SELECT ZJM FROM ZY WHERE ZYBH='Z05'"_s).toString(), u"ZS"_s);
        QCOMPARE(SqlScalar(u"SELECT BMID FROM ZY WHERE ZYBH='Z05'"_s).toInt(),
                 SqlScalar(u"SELECT ID FROM BM WHERE BMBH='01'"_s).toInt());
        QCOMPARE(SqlScalar(u"SELECT SJ FROM ZY WHERE ZYBH='Z05'"_s).toString(), u""_s);

        const ExchangeRow base = goodRow(ExchangeEntity::HP, {{u"DWBH_FZ1"_s, u""_s}, {u"DWGX_FZ1"_s, QVariant()},
                                                             {u"DWBH_FZ2"_s, u""_s}, {u"DWGX_FZ2"_s, QVariant()}});
        QVERIFY(ImportExchangeRows(ExchangeEntity::HP, {base}).ok);
        const qint64 hp = SqlScalar(u"SELECT ID FROM HP WHERE HPBH='G01'"_s).toLongLong();
        QCOMPARE(SqlScalar(u"SELECT ZJM FROM HP WHERE ID=?"_s, {hp}).toString(), u"KQS"_s);
        QCOMPARE(count(u"SELECT COUNT(*) FROM DDW WHERE HPID=?"_s, {hp}), 3);
        // The relation of the base unit is not given in the row; it is stored as 1.
        QCOMPARE(SqlScalar(u"SELECT DWGX FROM DDW WHERE HPID=? AND XM=0"_s, {hp}).toDouble(), 1.0);
        QCOMPARE(SqlScalar(u"SELECT LSJ FROM DDW WHERE HPID=? AND XM=0"_s, {hp}).toDouble(), 2.5);
        // The two unused slots hold NULL and not 0 or an empty text, so unit, relation and barcode
        // are plainly absent.
        QCOMPARE(count(u"SELECT COUNT(*) FROM DDW WHERE HPID=? AND XM>0 AND DWID IS NULL AND DWGX IS NULL AND TM IS NULL"_s, {hp}), 2);
    }

    // A statement failing in the middle leaves nothing of the import.
    void allOrNothing_data()
    {
        QTest::addColumn<ExchangeEntity>("entity");
        QTest::addColumn<QString>("failing");
        QTest::newRow("employees") << ExchangeEntity::ZY << u"INSERT INTO ZY"_s;
        QTest::newRow("suppliers") << ExchangeEntity::GYS << u"INSERT INTO WLDW"_s;
        // The goods rows are already inserted when this statement fails, so the unchanged count
        // below holds only if they are rolled back.
        QTest::newRow("goods, after the goods rows") << ExchangeEntity::HP << u"INSERT INTO DDW"_s;
    }
    void allOrNothing()
    {
        QFETCH(ExchangeEntity, entity);
        QFETCH(QString, failing);
        // Relies on the code being the first column of each sheet.
        const QString code = ExchangeSheetOf(entity).columns.first().field;
        // The second row needs its own code, and for goods its own barcode, or the checks would
        // refuse it before any statement runs.
        const ExchangeRows rows{goodRow(entity), goodRow(entity, {{code, u"X02"_s}, {u"TM_JB"_s, u"6902"_s}})};
        const int before = records(entity);
        // Returning true makes the statement fail. The match is on the start of the SQL, so other
        // statements of the import still run.
        SetFailureInjector([failing](const QString &sql) { return sql.startsWith(failing); });
        const ExchangeImport r = ImportExchangeRows(entity, rows);
        // Taken off before the records are counted and the same rows are imported again.
        SetFailureInjector(nullptr);
        QVERIFY(!r.ok);
        QCOMPARE(r.message, kExchangeFailed);
        QCOMPARE(coreMessages.size(), 1);
        QVERIFY(coreMessages.first().startsWith(u"ExecSQL出错"_s + failing));
        QCOMPARE(records(entity), before);
        // The same rows go in once nothing fails.
        QVERIFY(ImportExchangeRows(entity, rows).ok);
    }

    // Many rows go in several statements; all of them arrive, each with its own ID.
    void manyRows()
    {
        ExchangeRows rows;
        // Code, barcode and price all follow from i, so a stored slot row can be traced back to
        // its item: 700 gives N0700, 70700 and 700.5.
        for (int i = 0; i < 950; ++i)
            rows << goodRow(ExchangeEntity::HP, {{u"HPBH"_s, u"N%1"_s.arg(i, 4, 10, QChar(u'0'))},
                                                 {u"TM_JB"_s, u"7%1"_s.arg(i, 4, 10, QChar(u'0'))}, {u"LSJ_JB"_s, i + 0.5}});
        const ExchangeImport r = ImportExchangeRows(ExchangeEntity::HP, rows);
        QVERIFY2(r.ok, qPrintable(r.lines.mid(0, 3).join(u'\n') + r.message));
        QCOMPARE(count(u"SELECT COUNT(*) FROM HP WHERE HPBH LIKE 'N%'"_s), 950);
        // Three slot rows for each of the 950 items.
        QCOMPARE(count(u"SELECT COUNT(*) FROM DDW D JOIN HP H ON H.ID=D.HPID WHERE H.HPBH LIKE 'N%'"_s), 2850);
        // Reads a price through the join, so it would differ if the slot rows had been given the
        // IDs of other items.
        QCOMPARE(SqlScalar(u"SELECT D.LSJ FROM DDW D JOIN HP H ON H.ID=D.HPID WHERE H.HPBH='N0700' AND D.XM=0"_s).toDouble(), 700.5);
        QCOMPARE(SqlScalar(u"SELECT D.TM FROM DDW D JOIN HP H ON H.ID=D.HPID WHERE H.HPBH='N0949' AND D.XM=0"_s).toString(), u"70949"_s);
    }

    // Importing needs the add right of the master table; no selection is refused first.
    void rightsAndSelection()
    {
        QVERIFY(ExecSQLText(u"INSERT INTO CZY (CZYBH, CZYXM, TY) VALUES ('002', '王五', 0)"_s));
        CurCZYID = SqlScalar(u"SELECT ID FROM CZY WHERE CZYBH='002'"_s).toInt();
        const qint64 qx = SqlScalar(u"SELECT ID FROM QX WHERE TAG=6106"_s).toLongLong();
        // The user holds several rights on this entry but not XZ. The update further down changes
        // that column alone, which shows that it decides.
        QVERIFY(ExecSQLText(u"INSERT INTO CZYQX (CZYID,QXID,SY,XZ,XG,SC,DY,SH) VALUES (?,?,1,0,1,1,0,0)"_s, {CurCZYID, qx}));
        ExchangeImport r = ImportExchangeRows(ExchangeEntity::ZY, {goodRow(ExchangeEntity::ZY)});
        QCOMPARE(r.message, u"您没有新增职员的权限，不能导入。"_s);
        QCOMPARE(count(u"SELECT COUNT(*) FROM ZY"_s), 1);
        // The user still lacks the right at this point, yet the answer is about the missing rows,
        // so that check comes first.
        QCOMPARE(ImportExchangeRows(ExchangeEntity::ZY, {}).message, kExchangeNoRow);

        QVERIFY(ExecSQLText(u"UPDATE CZYQX SET XZ=1 WHERE CZYID=?"_s, {CurCZYID}));
        r = ImportExchangeRows(ExchangeEntity::ZY, {goodRow(ExchangeEntity::ZY)});
        QVERIFY(r.ok);
        QCOMPARE(count(u"SELECT COUNT(*) FROM ZY"_s), 2);
    }

    // The heading row decides: blanks around a heading and columns after the last do not
    // matter; a heading changed, missing or moved refuses the file.
    void headings_data()
    {
        QTest::addColumn<int>("change");
        QTest::addColumn<int>("outcome");
        QTest::newRow("as written") << 0 << int(ExchangeRead::Read);
        QTest::newRow("blanks around a heading") << 1 << int(ExchangeRead::Read);
        QTest::newRow("an extra column") << 2 << int(ExchangeRead::Read);
        QTest::newRow("a heading changed") << 3 << int(ExchangeRead::WrongHeadings);
        QTest::newRow("the last heading missing") << 4 << int(ExchangeRead::WrongHeadings);
        QTest::newRow("two headings swapped") << 5 << int(ExchangeRead::WrongHeadings);
        QTest::newRow("an empty sheet") << 6 << int(ExchangeRead::WrongHeadings);
    }
    void headings()
    {
        QFETCH(int, change);
        QFETCH(int, outcome);
        QList<SheetColumn> cols;
        for (const ExchangeColumn &c : ExchangeSheetOf(ExchangeEntity::GYS).columns)
            cols << SheetColumn{c.heading};
        switch (change) {
        // The blanks stand before and after the heading; the text between them is unchanged.
        case 1: cols[4].heading = u" 分类编号  "_s; break;
        case 2: cols << SheetColumn{u"多余"_s}; break;
        case 3: cols[10].heading = u"银行帐号"_s; break;
        case 4: cols.removeLast(); break;
        // The same headings in another order. Cells are read by position, so accepting this would
        // put values into the wrong fields.
        case 5: cols.swapItemsAt(1, 2); break;
        case 6: cols.clear(); break;
        }
        const QString path = dir.filePath(u"headings.xlsx"_s);
        // The rows fill just the first two columns, and the middle one is empty, so two records
        // are expected from three rows.
        QVERIFY(WriteSheet(path, u"供应商"_s, cols, {{u"P01"_s, u"甲"_s}, {}, {u"P02"_s, u"乙"_s}}));
        const ExchangeRead r = ReadExchangeWorkbook(ExchangeEntity::GYS, path);
        QCOMPARE(int(r.outcome), outcome);
        QCOMPARE(r.rows.size(), outcome == ExchangeRead::Read ? 2 : 0);  // the empty row is no record
    }

    // A workbook whose sheet stops short (after a row, or inside one) is refused as damaged: no
    // row of it reaches the grid, so none can be imported as if it were the whole file.
    void cutWorkbook_data()
    {
        QTest::addColumn<QByteArray>("cutAfter");  // the sheet part ends after the first of these
        QTest::addColumn<int>("extra");            // and so many bytes more
        // The headings are row 1, so Z01 to Z03 stand in rows 2 to 4. This cut leaves two complete
        // records, which could pass for a shorter file.
        QTest::newRow("after row 3") << QByteArray("<row r=\"3\"") << -1;
        QTest::newRow("inside row 4") << QByteArray("<row r=\"4\"") << 40;
    }
    void cutWorkbook()
    {
        QFETCH(QByteArray, cutAfter);
        QFETCH(int, extra);
        const QString path = dir.filePath(u"cut.xlsx"_s);
        ExchangeRows rows;
        for (const QString code : {u"Z01"_s, u"Z02"_s, u"Z03"_s})
            rows << goodRow(ExchangeEntity::ZY, {{u"ZYBH"_s, code}});
        QVERIFY(ExportExchangeRows(ExchangeEntity::ZY, path, rows, nullptr));
        // Shows that the file reads well before the cut, so the later refusal comes from the cut.
        QCOMPARE(ReadExchangeWorkbook(ExchangeEntity::ZY, path).rows.size(), 3);
        QList<QPair<QString, QByteArray>> parts = test::ReadZip(path);
        bool cut = false;
        for (auto &part : parts)
            if (part.first.startsWith(u"xl/worksheets/"_s)) {
                // The start of the row to cut at; indexOf gives -1 when it is absent, and the
                // check below then stops the test.
                const qsizetype at = part.second.indexOf(cutAfter);
                QVERIFY(at > 0);
                // -1: up to the end of row 3, whose end tag comes right before row 4's start.
                part.second.truncate(extra < 0 ? part.second.indexOf("</row>", at) + 6 : at + extra);
                cut = true;
            }
        // Without this the test could go on with an uncut file if no sheet part had been found.
        QVERIFY(cut);
        // The archive is written anew around the shortened part, so the sheet's XML is what ends
        // early, not the zip file.
        QVERIFY(test::WriteZip(path, parts));
        const ExchangeRead read = ReadExchangeWorkbook(ExchangeEntity::ZY, path);
        QCOMPARE(read.outcome, ExchangeRead::Unreadable);
        QCOMPARE(read.error, u"文件已损坏或不是Excel文件"_s);
        QVERIFY(read.rows.isEmpty());
    }

    // An .xls text longer than the library reads whole comes whole, so the import's own check
    // names the row and the column instead of storing a text cut short.
    void longXlsText()
    {
        QList<test::XlsTextCell> cells;
        const ExchangeSheet &sheet = ExchangeSheetOf(ExchangeEntity::ZY);
        // The heading row has to match the sheet, or the file is refused before any text is looked
        // at.
        for (int c = 0; c < sheet.columns.size(); ++c)
            cells << test::XlsTextCell{0, c, sheet.columns.at(c).heading};
        QString name;
        // 9000 Chinese characters that run through 3000 different ones, so a lost or shifted piece
        // shows when the name is compared.
        for (int i = 0; i < 9000; ++i)
            name += QChar(char16_t(0x4E00 + i % 3000));
        cells << test::XlsTextCell{1, 0, u"Z01"_s} << test::XlsTextCell{1, 1, name} << test::XlsTextCell{2, 0, u"Z02"_s}
              << test::XlsTextCell{2, 1, u"李四"_s};
        const QString path = dir.filePath(u"long.xls"_s);
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(test::XlsWithTexts(cells));
        f.close();
        const ExchangeRead read = ReadExchangeWorkbook(ExchangeEntity::ZY, path);
        QCOMPARE(read.outcome, ExchangeRead::Read);
        QCOMPARE(read.rows.size(), 2);
        // First record, second column: the name has to arrive whole, with nothing cut off.
        QCOMPARE(read.rows[0][1].toString(), name);
        const ExchangeImport imported = ImportExchangeRows(ExchangeEntity::ZY, read.rows);
        QVERIFY(!imported.ok);
        QCOMPARE(imported.lines.size(), 1);
        QVERIFY2(imported.lines[0].startsWith(u"第1行，职员姓名["_s) && imported.lines[0].endsWith(u"超过255个字符"_s),
                 qPrintable(imported.lines[0]));
        // Z02 has nothing wrong with it, but it is not stored either, because one refused row
        // stops the whole import.
        QCOMPARE(count(u"SELECT COUNT(*) FROM ZY WHERE ZYBH IN ('Z01','Z02')"_s), 0);
    }

    // The committed .xls: its cells become grid texts as typed; its findings and its import.
    void xlsFixture()
    {
        const ExchangeRead r = ReadExchangeWorkbook(ExchangeEntity::ZY, kFixtures + u"zy.xls"_s);
        QCOMPARE(r.outcome, ExchangeRead::Read);
        // The date 2020-3-1 and the 2.5 in the same column are kept as texts here; whether they
        // are dates is decided by the import.
        QCOMPARE(texts(r.rows), (QStringList{
            u"E001|张三||男|01|1990-05-17|13800138000|2020-3-1|110101199005170011|本科|北京|北京市海淀区|6222020200012345678|O'Neil"_s,
            u"E002|李四|LS|女||1988-01-02|13900139000|2.5||||||"_s}));
        const ExchangeImport bad = ImportExchangeRows(ExchangeEntity::ZY, r.rows);
        QCOMPARE(bad.lines, QStringList{u"第2行，入职日期格式错误['2.5']"_s});
        // The first row is imported alone, since the second would refuse both.
        QVERIFY(ImportExchangeRows(ExchangeEntity::ZY, {r.rows.first()}).ok);
        QSqlQuery q;
        QVERIFY(OpenSQL(q, u"SELECT ZJM, SJ, CSRQ, RZRQ, BZ, BMID FROM ZY WHERE ZYBH='E001'"_s));
        QVERIFY(q.next());
        // The sheet leaves the mnemonic empty; it is made from the name.
        QCOMPARE(q.value(0).toString(), u"ZS"_s);
        QCOMPARE(q.value(1).toString(), u"13800138000"_s);
        QCOMPARE(q.value(2).toDate(), QDate(1990, 5, 17));
        // A date without leading zeros is accepted and stored as a real date.
        QCOMPARE(q.value(3).toDate(), QDate(2020, 3, 1));
        QCOMPARE(q.value(4).toString(), u"O'Neil"_s);
        // The sheet gives the department's code, and the record stores its ID.
        QCOMPARE(q.value(5).toInt(), SqlScalar(u"SELECT ID FROM BM WHERE BMBH='01'"_s).toInt());
    }
};

// Runs the tests under a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestMasterExchange)
#include "tst_masterexchange.moc"
