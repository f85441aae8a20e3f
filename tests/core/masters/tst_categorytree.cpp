// Category trees: sibling, child and root rules, code uniqueness per kind, in-use refusals,
// the descendant collection with its loop guard, and moving a node.
#include "RecordFixture.h"

#include "core/masters/CategoryTree.h"
#include "core/db/MessageHook.h"
#include "core/db/Sql.h"

#include <QtTest>

using namespace kalmor;
using namespace Qt::StringLiterals;

// Checks how category trees are built, edited, moved, deleted and walked, each row on a freshly
// created database. The addNode helper saves nodes through SaveTreeNode, and the ids it returns
// feed the later calls. Special states, such as a loop or an empty PID, are written with SQL
// directly. Refusals are mostly compared by their exact message, so a changed text in the core
// fails here. The kind is itself a test data column, which is why TreeKind is made known to Qt's
// metatype system first.
Q_DECLARE_METATYPE(kalmor::TreeKind)

class TestCategoryTree : public QObject, test::RecordBooks {
    Q_OBJECT

    static qint64 addNode(TreeKind k, qint64 parent, const QString &code, const QString &name)
    {
        // The names of the code and name fields differ by kind, FLBH and FLMC or KMBH and KMMC, so
        // they come from TreeInfo.
        const TreeKindInfo &i = TreeInfo(k);
        const RecordResult r = SaveTreeNode(k, 0, parent, {{i.codeField, code}, {i.nameField, name}});
        // A refusal is only logged and the id is returned all the same; callers test it for being
        // above 0 where they depend on it.
        if (!r.ok)
            qWarning().noquote() << r.message;
        return r.id;
    }
    static qint64 root(TreeKind k)
    {
        switch (k) {
        // Suppliers have their root at 2, the other categories and regions at 1. KJKM would fall
        // to the default too, so inUse gives it parent 0 without calling this.
        case TreeKind::GYSFL: return 2;
        default: return 1;
        }
    }

private slots:
    void initTestCase()
    {
        KALMOR_REQUIRE_ENGINE();
        logCoreMessages();
    }
    void init() { QVERIFY(db.create()); }
    void cleanup() { endCase(); }

    void rootRules_data()
    {
        QTest::addColumn<TreeKind>("kind");
        QTest::addColumn<QString>("rootMessage");
        QTest::newRow("goods categories") << TreeKind::HPFL << u"此货品分类根节点不能删除！"_s;
        QTest::newRow("supplier categories") << TreeKind::GYSFL << u"此供应商分类根节点不能删除！"_s;
        QTest::newRow("customer categories") << TreeKind::KHFL << u"此客户分类根节点不能删除！"_s;
        QTest::newRow("regions") << TreeKind::DQ << u"此地区根节点不能删除！"_s;
    }
    void rootRules()
    {
        QFETCH(TreeKind, kind);
        QFETCH(QString, rootMessage);
        const TreeKindInfo &i = TreeInfo(kind);
        const qint64 r = root(kind);
        QVERIFY(IsTreeRoot(kind, r));
        // The root takes children but no siblings, and is neither edited nor deleted.
        QCOMPARE(ParentForNewNode(kind, r, true, 0), r);
        // -1 means that no parent is allowed. The last argument is the remembered parent, 0 for
        // none.
        QCOMPARE(ParentForNewNode(kind, r, false, 0), -1);
        QCOMPARE(NewTreeCode(kind), u"00001"_s);
        const qint64 child = addNode(kind, r, NewTreeCode(kind), u"华东"_s);
        QVERIFY(child > 0);
        // A table name cannot be bound as a parameter, so it is put into the text, while the id is
        // bound.
        QCOMPARE(SqlScalar(u"SELECT PID FROM %1 WHERE ID=?"_s.arg(i.table), {child}).toLongLong(), r);
        QCOMPARE(ParentForNewNode(kind, child, false, 0), r);
        QCOMPARE(ParentForNewNode(kind, child, true, 0), child);
        QCOMPARE(SaveTreeNode(kind, r, 0, {{i.codeField, kRootCode}, {i.nameField, u"改名"_s}}).message,
                 u"根节点不能修改！"_s);
        // With a child present the message about children comes before the one about the root;
        // once the child is deleted, the same call gives the root message.
        QCOMPARE(CheckTreeNodeDelete(kind, r).message, kHasChildren);
        QVERIFY(DeleteTreeNode(kind, child).ok);
        QCOMPARE(CheckTreeNodeDelete(kind, r).message, rootMessage);
        // The delete has to refuse by itself, not only through the separate check.
        QCOMPARE(DeleteTreeNode(kind, r).message, rootMessage);
    }

    void requiredAndUniqueCodes()
    {
        QCOMPARE(SaveTreeNode(TreeKind::DQ, 0, 1, {{u"FLBH"_s, u""_s}, {u"FLMC"_s, u"华北"_s}}).message, u"分类编码不能为空值"_s);
        // A name left out of the values is refused as an empty one is.
        QCOMPARE(SaveTreeNode(TreeKind::DQ, 0, 1, {{u"FLBH"_s, u"00001"_s}}).message, u"分类名称不能为空值"_s);
        QCOMPARE(SaveTreeNode(TreeKind::KJKM, 0, 0, {{u"KMBH"_s, u"00009"_s}}).message, u"科目名称不能为空值"_s);

        // A supplier category and a customer category may share a code; two of one kind may not.
        const qint64 s = addNode(TreeKind::GYSFL, 2, u"00001"_s, u"批发"_s);
        QVERIFY(addNode(TreeKind::KHFL, 1, u"00001"_s, u"零售"_s) > 0);
        const RecordResult dup = SaveTreeNode(TreeKind::GYSFL, 0, 2, {{u"FLBH"_s, u"00001"_s}, {u"FLMC"_s, u"厂家"_s}});
        QCOMPARE(dup.message, u"分类编号不能重复"_s);
        // The refused duplicate leaves no trace in the numbering: 00001 is still the highest code,
        // so 00002 follows.
        QCOMPARE(NewTreeCode(TreeKind::GYSFL), u"00002"_s);
        // The caller gave only code and name; the save filled in DWLB from the kind.
        QCOMPARE(SqlScalar(u"SELECT DWLB FROM WLDWFL WHERE ID=?"_s, {s}).toInt(), 2);
        // Keeping its own code on edit passes.
        QVERIFY(SaveTreeNode(TreeKind::GYSFL, s, 0, {{u"FLBH"_s, u"00001"_s}, {u"FLMC"_s, u"批发商"_s}}).ok);
        // The rename to 批发商 also renews ZJM, made of the pinyin initials P, F and S.
        QCOMPARE(SqlScalar(u"SELECT ZJM FROM WLDWFL WHERE ID=?"_s, {s}).toString(), u"PFS"_s);

        // Regions are unique over the whole table.
        QVERIFY(addNode(TreeKind::DQ, 1, u"00001"_s, u"华北"_s) > 0);
        QCOMPARE(SaveTreeNode(TreeKind::DQ, 0, 1, {{u"FLBH"_s, u"00001"_s}, {u"FLMC"_s, u"华南"_s}}).message,
                 u"分类编号不能重复"_s);
    }

    void kindsStaySeparate()
    {
        // A customer category cannot be put under the supplier root, nor edited through it.
        QCOMPARE(SaveTreeNode(TreeKind::KHFL, 0, 2, {{u"FLBH"_s, u"00001"_s}, {u"FLMC"_s, u"错"_s}}).message, kDuplicateOrInvalid);
        const qint64 s = addNode(TreeKind::GYSFL, 2, u"00001"_s, u"批发"_s);
        // The id belongs to a supplier category, so an edit that names the customer kind must not
        // reach it.
        QVERIFY(!SaveTreeNode(TreeKind::KHFL, s, 0, {{u"FLBH"_s, u"00001"_s}, {u"FLMC"_s, u"错"_s}}).ok);
        QCOMPARE(ParentForNewNode(TreeKind::KHFL, s, true, 0), -1);
    }

    void siblingOfNodeWithoutParent()
    {
        // A node whose PID is empty takes the parent the window remembered last.
        const qint64 a = addNode(TreeKind::HPFL, 1, u"00001"_s, u"饮料"_s);
        QVERIFY(ExecSQLText(u"UPDATE HPFL SET PID=NULL WHERE ID=?"_s, {a}));
        // The last argument, 1, is the remembered parent and is returned because the node has no
        // PID of its own.
        QCOMPARE(ParentForNewNode(TreeKind::HPFL, a, false, 1), 1);
    }

    void inUse_data()
    {
        QTest::addColumn<TreeKind>("kind");
        QTest::addColumn<QString>("use");
        QTest::addColumn<QString>("message");
        // The placeholder in each statement receives the id of the node under test, which makes
        // the new row a user of that node.
        QTest::newRow("goods category") << TreeKind::HPFL << u"INSERT INTO HP (HPBH, FLID) VALUES ('1', ?)"_s << u"此货品分类已使用，不能删除！"_s;
        QTest::newRow("supplier category") << TreeKind::GYSFL << u"INSERT INTO WLDW (DWBH, DWLB, FLID) VALUES ('1', 2, ?)"_s << u"此供应商分类已使用，不能删除！"_s;
        QTest::newRow("customer category") << TreeKind::KHFL << u"INSERT INTO WLDW (DWBH, DWLB, FLID) VALUES ('1', 1, ?)"_s << u"此客户分类已使用，不能删除！"_s;
        QTest::newRow("region") << TreeKind::DQ << u"INSERT INTO WLDW (DWBH, DWLB, DQID) VALUES ('1', 2, ?)"_s << u"此地区已使用，不能删除！"_s;
        // Subjects can be used from two tables, DJ and DJL, so each needs a row of its own.
        QTest::newRow("subject on a money row") << TreeKind::KJKM << u"INSERT INTO DJ (ZDBH, DJLB, KMID) VALUES ('X', 1501, ?)"_s << u"此会计科目已使用，不能删除！"_s;
        QTest::newRow("subject on a line") << TreeKind::KJKM << u"INSERT INTO DJL (ZDBH, KMID) VALUES ('X', ?)"_s << u"此会计科目已使用，不能删除！"_s;
    }
    void inUse()
    {
        QFETCH(TreeKind, kind);
        QFETCH(QString, use);
        QFETCH(QString, message);
        const qint64 parent = kind == TreeKind::KJKM ? 0 : root(kind);
        const qint64 id = addNode(kind, parent, u"00001"_s, u"节点"_s);
        QVERIFY(id > 0);
        QVERIFY(ExecSQLText(use, {id}));
        QCOMPARE(DeleteTreeNode(kind, id).message, message);
        // The message alone would not prove that the node survived, so the row is counted as well.
        QCOMPARE(SqlScalar(u"SELECT COUNT(*) FROM %1 WHERE ID=?"_s.arg(TreeInfo(kind).table), {id}).toInt(), 1);
    }

    void systemSubjectsUntouched()
    {
        QCOMPARE(SaveTreeNode(TreeKind::KJKM, 1, 0, {{u"KMMC"_s, u"改"_s}}).message, u"系统科目不能修改！"_s);
        QCOMPARE(DeleteTreeNode(TreeKind::KJKM, 1).message, u"系统科目不能删除！"_s);
        // A system subject may still take children, and for subjects an empty code is accepted,
        // unlike the region case above.
        const qint64 k = addNode(TreeKind::KJKM, 1, QString(), u"现金-零钱"_s);
        QVERIFY(k > 0);
        // The child does not inherit the system mark from its parent, so XTKM is 0.
        QCOMPARE(SqlScalar(u"SELECT XTKM FROM KJKM WHERE ID=?"_s, {k}).toInt(), 0);
    }

    void collectChildIDs()
    {
        // Category 1 with children 4 and 2, where 4 has child 9 (IDs as the tree hands them out).
        QVERIFY(ExecSQLText(u"INSERT INTO HPFL (ID, PID, FLBH, FLMC) VALUES (4, 1, 'a', 'a'), (2, 1, 'b', 'b'), "
                            "(9, 4, 'c', 'c'), (5, 0, 'd', 'd')"_s));
        QString list;
        QVERIFY(CollectChildIDs(u"HPFL"_s, 1, list));
        // Each id is preceded by a comma, the first one too. Node 2 comes before 4 although it was
        // inserted later, and node 5 is absent because it does not hang below 1.
        QCOMPARE(list, u",1,2,4,9"_s);
        QCOMPARE(CollectChildIDList(u"HPFL"_s, 4), (QList<qint64>{4, 9}));

        // A loop in PID (9 made the parent of 1) ends instead of running forever.
        QVERIFY(ExecSQLText(u"UPDATE HPFL SET PID=9 WHERE ID=1"_s));
        // The list is an output argument, so it is emptied to keep the first result out of the
        // second. The loop now runs 1, 4, 9 and back to 1, and each id must still appear once.
        list.clear();
        QVERIFY(CollectChildIDs(u"HPFL"_s, 1, list));
        QCOMPARE(list, u",1,2,4,9"_s);
        // The shortest loop is a node that is its own parent; it is collected once.
        QVERIFY(ExecSQLText(u"UPDATE HPFL SET PID=5 WHERE ID=5"_s));
        QCOMPARE(CollectChildIDList(u"HPFL"_s, 5), (QList<qint64>{5}));

        // ok starts true, so the last check proves that the call itself reported the failure. HP
        // holds goods and is not a tree table.
        bool ok = true;
        CollectChildIDList(u"HP"_s, 1, &ok);
        QVERIFY(!ok);
    }

    void moveNode()
    {
        // The tree is 1 > a > b > c, with d beside a under the root.
        const qint64 a = addNode(TreeKind::HPFL, 1, u"00001"_s, u"食品"_s);
        const qint64 b = addNode(TreeKind::HPFL, a, u"00002"_s, u"饮料"_s);
        const qint64 c = addNode(TreeKind::HPFL, b, u"00003"_s, u"果汁"_s);
        const qint64 d = addNode(TreeKind::HPFL, 1, u"00004"_s, u"日用"_s);
        // c lies two levels below a, so looking at direct children alone would miss it. Such a
        // move would cut the branch off from the root as a loop.
        QCOMPARE(MoveTreeNode(TreeKind::HPFL, a, c).message, u"不能移动到自己的下级！"_s);
        QCOMPARE(MoveTreeNode(TreeKind::HPFL, a, a).message, u"不能移动到自己的下级！"_s);
        QVERIFY(!MoveTreeNode(TreeKind::HPFL, 1, d).ok);
        QVERIFY(!MoveTreeNode(TreeKind::HPFL, b, 0).ok);
        QVERIFY(MoveTreeNode(TreeKind::HPFL, b, d).ok);
        // c follows without a change of its own, because its PID still names b. d was created last
        // but comes first, so the list starts with the node asked for and is not sorted by id
        // overall.
        QCOMPARE(CollectChildIDList(u"HPFL"_s, d), (QList<qint64>{d, b, c}));
        // An edit never changes the parent.
        QVERIFY(SaveTreeNode(TreeKind::HPFL, b, 0, {{u"FLBH"_s, u"00002"_s}, {u"FLMC"_s, u"饮品"_s}, {u"PID"_s, a}}).ok);
        // The values of the edit carried a as PID, yet d from the move remains.
        QCOMPARE(SqlScalar(u"SELECT PID FROM HPFL WHERE ID=?"_s, {b}).toLongLong(), d);
    }
};

QTEST_GUILESS_MAIN(TestCategoryTree)
#include "tst_categorytree.moc"
