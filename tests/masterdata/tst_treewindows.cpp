// The category tree windows and their pickers, driven through their buttons: the root row,
// siblings and children with the remembered parent, continuous entry, codes per kind, the
// refusals of "删除", rights, moves by dragging, and the picker adding and choosing a node.
#include "MasterFixture.h"
#include "TestDb.h"

#include "core/access/Rights.h"
#include "masterdata/uDQ.h"
#include "masterdata/uGYSFL.h"
#include "masterdata/uHPFL.h"
#include "masterdata/uKHFL.h"
#include "masterdata/uKJKM.h"
#include "ui/LookupSource.h"
#include "ui/Messages.h"
#include "ui/TreeView.h"
#include "ui/uTreeZJ.h"

using namespace kalmor;
using namespace kalmor::test;
using namespace Qt::StringLiterals;

namespace {
// A dialog step that saves one node per name (continuous entry) and then leaves.
std::function<int(QDialog *)> saveNodes(const QStringList &names, QStringList *codes = nullptr)
{
    return [names, codes](QDialog *d) {
        auto *dlg = static_cast<ui::TfrmTreeZJ *>(d);
        for (const QString &name : names) {
            if (codes)
                *codes << Box(dlg, u"dbdtFLBH"_s)->text();
            Type(Box(dlg, u"dbdtFLMC"_s), name);
            Click(dlg->btnQD);
        }
        Click(dlg->btnQX);
        return 0;
    };
}

qint64 idOf(const QString &table, const QString &name)
{
    return SqlScalar(u"SELECT ID FROM %1 WHERE FLMC=?"_s.arg(table), {name}).toLongLong();
}
qint64 parentOf(const QString &table, const QString &name)
{
    return SqlScalar(u"SELECT PID FROM %1 WHERE FLMC=?"_s.arg(table), {name}).toLongLong();
}
}  // namespace

class TestTreeWindows : public QObject, SignedInBooks {
    Q_OBJECT

private slots:
    void initTestCase() { KALMOR_REQUIRE_ENGINE(); }
    void init() { QVERIFY(signIn()); }
    void cleanup() { signOut(); }

    // The root takes children but no sibling, edit or delete; "下级" with continuous entry puts
    // every node under the same parent; "同级" goes under the focused node's parent.
    void rootSiblingsAndChildren()
    {
        ui::MessageRecorder msgs;
        DialogSteps dialogs;
        TfrmHPFL w;
        w.show();
        QCOMPARE(w.cxDBTreeList1->model()->rows(), 1);
        const qint64 root = w.currentId();
        QVERIFY(!w.btnTJ->isEnabled());
        QVERIFY(!w.btnEdit->isEnabled());
        QVERIFY(!w.btnDel->isEnabled());
        QVERIFY(w.btnXJ->isEnabled());

        QStringList codes;
        dialogs.steps << saveNodes({u"饮料"_s, u"食品"_s}, &codes);
        Click(w.btnXJ);
        QCOMPARE(codes, (QStringList{u"00001"_s, u"00002"_s}));
        QCOMPARE(parentOf(u"HPFL"_s, u"饮料"_s), root);
        QCOMPARE(parentOf(u"HPFL"_s, u"食品"_s), root);
        QCOMPARE(w.cxDBTreeList1->currentValue(u"FLMC"_s).toString(), u"食品"_s);
        QVERIFY(w.btnTJ->isEnabled());
        QVERIFY(w.btnEdit->isEnabled());
        QVERIFY(w.btnDel->isEnabled());

        // A sibling of 食品 goes under the root too; a child of 饮料 under 饮料.
        dialogs.steps << saveNodes({u"日化"_s});
        Click(w.btnTJ);
        QCOMPARE(parentOf(u"HPFL"_s, u"日化"_s), root);
        QVERIFY(w.cxDBTreeList1->setCurrentId(idOf(u"HPFL"_s, u"饮料"_s)));
        dialogs.steps << saveNodes({u"果汁"_s});
        Click(w.btnXJ);
        QCOMPARE(parentOf(u"HPFL"_s, u"果汁"_s), idOf(u"HPFL"_s, u"饮料"_s));
        QCOMPARE(SqlScalar(u"SELECT ZJM FROM HPFL WHERE FLMC=?"_s, {u"果汁"_s}).toString(), u"GZ"_s);
        QVERIFY(msgs.records.isEmpty());
        QCOMPARE(w.cxDBTreeList1->model()->rows(), 5);
    }

    // "删除": a node with children, a node in use, then the question; the root stays whatever
    // is clicked.
    void deleteRefusals()
    {
        const qint64 parent = InsertReturningId(u"INSERT INTO HPFL (PID, FLBH, FLMC) VALUES (1,'00001','饮料') RETURNING ID"_s);
        const qint64 child = InsertReturningId(u"INSERT INTO HPFL (PID, FLBH, FLMC) VALUES (?,'00002','果汁') RETURNING ID"_s, {parent});
        QVERIFY(ExecSQLText(u"INSERT INTO HP (HPBH, HPMC, FLID) VALUES ('00001','橙汁',?)"_s, {child}));
        ui::MessageRecorder msgs;
        msgs.answers << ui::MsgResult::Ok;
        TfrmHPFL w;
        QVERIFY(w.cxDBTreeList1->setCurrentId(parent));
        Click(w.btnDel);
        QVERIFY(w.cxDBTreeList1->setCurrentId(child));
        Click(w.btnDel);
        QCOMPARE(msgs.texts(), (QStringList{u"有下级，不能删除！"_s, u"此货品分类已使用，不能删除！"_s}));
        QVERIFY(ExecSQLText(u"DELETE FROM HP"_s));
        Click(w.btnDel);
        QCOMPARE(msgs.records.last().text, u"确实删除该数据？"_s);
        QCOMPARE(Count(u"SELECT COUNT(*) FROM HPFL WHERE ID=?"_s, {child}), 0);
        QCOMPARE(w.currentId(), parent);  // the tree goes on at the parent
        w.cxDBTreeList1->setCurrentId(1);
        w.btnDelClick();
        QCOMPARE(Count(u"SELECT COUNT(*) FROM HPFL WHERE ID=1"_s), 1);
    }

    // Partner categories count and check their codes within their kind: a supplier category
    // may share a code with a customer category, two of one kind may not.
    void codesPerKind()
    {
        QVERIFY(ExecSQLText(u"INSERT INTO WLDWFL (PID, DWLB, FLBH, FLMC) VALUES (1, 1, '00001', '批发客户')"_s));
        ui::MessageRecorder msgs;
        DialogSteps dialogs;
        TfrmGYSFL w;
        QCOMPARE(w.i_DWLB, 2);
        QCOMPARE(w.cxDBTreeList1->model()->rows(), 1);  // only the supplier root
        QStringList codes;
        dialogs.steps << saveNodes({u"厂家"_s}, &codes);
        Click(w.btnXJ);
        QCOMPARE(codes, QStringList{u"00001"_s});
        QCOMPARE(Count(u"SELECT COUNT(*) FROM WLDWFL WHERE DWLB=2 AND FLBH='00001' AND FLMC=? AND PID=2"_s, {u"厂家"_s}), 1);

        QString focused;
        dialogs.steps << [&](QDialog *d) {
            auto *dlg = static_cast<ui::TfrmTreeZJ *>(d);
            Type(Box(dlg, u"dbdtFLBH"_s), u"00001"_s);
            Type(Box(dlg, u"dbdtFLMC"_s), u"代理商"_s);
            Click(dlg->btnQD);
            focused = dlg->focusWidget() ? dlg->focusWidget()->objectName() : QString();
            Click(dlg->btnQX);
            return 0;
        };
        Click(w.btnTJ);
        QCOMPARE(msgs.texts(), QStringList{u"分类编号不能重复"_s});
        QCOMPARE(focused, u"dbdtFLBH"_s);
        QCOMPARE(Count(u"SELECT COUNT(*) FROM WLDWFL WHERE FLMC=?"_s, {u"代理商"_s}), 0);

        // The customer tree shows its own kind only.
        TfrmKHFL kh;
        QCOMPARE(kh.cxDBTreeList1->model()->rows(), 2);
    }

    // Empty code or name refused with the region dialog's texts; nothing saved.
    void emptyFieldsRefused()
    {
        ui::MessageRecorder msgs;
        DialogSteps dialogs;
        TfrmDQ w;
        dialogs.steps << [](QDialog *d) {
            auto *dlg = static_cast<ui::TfrmTreeZJ *>(d);
            Type(Box(dlg, u"dbdtFLBH"_s), QString());
            Type(Box(dlg, u"dbdtFLMC"_s), u"华东"_s);
            Click(dlg->btnQD);
            Type(Box(dlg, u"dbdtFLBH"_s), u"00001"_s);
            Type(Box(dlg, u"dbdtFLMC"_s), u"  "_s);
            Click(dlg->btnQD);
            Click(dlg->btnQX);
            return 0;
        };
        Click(w.btnXJ);
        QCOMPARE(msgs.texts(), (QStringList{u"分类编码不能为空值"_s, u"分类名称不能为空值"_s}));
        QCOMPARE(Count(u"SELECT COUNT(*) FROM DQ"_s), 1);
    }

    // Without the add right neither "同级" nor "下级" is offered, in the window or the picker;
    // without modify and delete rights neither are "修改" and "删除".
    void buttonsFollowRights()
    {
        QVERIFY(ExecSQLText(u"INSERT INTO DQ (PID, FLBH, FLMC) VALUES (1,'00001','华北')"_s));
        CurCZYID = OperatorWithRights(6110, 0, 0, 0);
        QVERIFY(CurCZYID > 0);
        TfrmDQ w;
        QVERIFY(w.cxDBTreeList1->setCurrentId(idOf(u"DQ"_s, u"华北"_s)));
        QVERIFY(!w.btnTJ->isEnabled());
        QVERIFY(!w.btnXJ->isEnabled());
        QVERIFY(!w.btnEdit->isEnabled());
        QVERIFY(!w.btnDel->isEnabled());
        TfrmDQXZ picker;
        picker.btnCX->click();
        QVERIFY(!picker.btnADD->isEnabled());
        QVERIFY(!picker.btnSUB->isEnabled());
        CurCZYID = 1;
        w.updateButtons();
        QVERIFY(w.btnTJ->isEnabled());
        QVERIFY(w.btnDel->isEnabled());
    }

    // Dragging a node onto another moves it; never below its own descendant.
    void dragMovesButNeverIntoOwnBranch()
    {
        const qint64 a = InsertReturningId(u"INSERT INTO HPFL (PID, FLBH, FLMC) VALUES (1,'00001','甲') RETURNING ID"_s);
        const qint64 b = InsertReturningId(u"INSERT INTO HPFL (PID, FLBH, FLMC) VALUES (?,'00002','乙') RETURNING ID"_s, {a});
        const qint64 c = InsertReturningId(u"INSERT INTO HPFL (PID, FLBH, FLMC) VALUES (1,'00003','丙') RETURNING ID"_s);
        ui::MessageRecorder msgs;
        TfrmHPFL w;
        w.resize(400, 400);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto *view = w.cxDBTreeList1;
        auto centre = [&](qint64 id) {
            return view->visualRect(view->model()->indexOfRow(view->model()->rowOfId(id))).center();
        };
        auto drag = [&](qint64 from, qint64 to) {
            QTest::mousePress(view->viewport(), Qt::LeftButton, {}, centre(from));
            QMouseEvent move(QEvent::MouseMove, centre(to), view->viewport()->mapToGlobal(centre(to)), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(view->viewport(), &move);
            QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, centre(to));
        };
        drag(a, b);
        QCOMPARE(msgs.texts(), QStringList{u"不能移动到自己的下级！"_s});
        QCOMPARE(parentOf(u"HPFL"_s, u"甲"_s), 1);
        drag(c, b);
        QCOMPARE(parentOf(u"HPFL"_s, u"丙"_s), b);
        QCOMPARE(msgs.records.size(), 1);
    }

    // The picker: searches by name, adds a child under the focused node (new node focused, the
    // shared categories reopened), and returns the chosen node.
    void pickerAddsAndChooses()
    {
        QVERIFY(ExecSQLText(u"INSERT INTO HPFL (PID, FLBH, FLMC) VALUES (1,'00001','饮料')"_s));
        DialogSteps dialogs;
        TfrmHPFLXZ picker;
        Type(picker.dtFLMC, u"饮"_s);
        Click(picker.btnCX);
        QCOMPARE(picker.cxDBTreeList1->model()->rows(), 1);
        QVERIFY(picker.btnADD->isEnabled());
        Type(picker.dtFLMC, QString());
        Click(picker.btnCX);
        QCOMPARE(picker.cxDBTreeList1->model()->rows(), 2);
        QVERIFY(picker.Locate(1));
        QVERIFY(!picker.btnADD->isEnabled());  // no sibling of the root
        dialogs.steps << saveNodes({u"零食"_s});
        Click(picker.btnSUB);
        const qint64 added = idOf(u"HPFL"_s, u"零食"_s);
        QCOMPARE(parentOf(u"HPFL"_s, u"零食"_s), 1);
        QCOMPARE(picker.cxDBTreeList1->currentId(), added);
        QCOMPARE(ui::LookupSource::shared(u"HPFL"_s)->text(added, u"FLMC"_s), u"零食"_s);
        QVERIFY(!picker.b_Ret);
        Click(picker.btnXZ);
        QVERIFY(picker.b_Ret);
        QCOMPARE(picker.i_FLID, added);
    }

    // The subject tree: not expanded, no search strip, only the name required.
    void subjectTree()
    {
        ui::MessageRecorder msgs;
        DialogSteps dialogs;
        TfrmKJKM w;
        QCOMPARE(w.i_Tag, 0);
        QVERIFY(!w.btnCX);
        QVERIFY(w.cxDBTreeList1->model()->rows() > 0);
        const int before = Count(u"SELECT COUNT(*) FROM KJKM"_s);
        dialogs.steps << [](QDialog *d) {
            auto *dlg = static_cast<ui::TfrmTreeZJ *>(d);
            Type(Box(dlg, u"dbdtKMBH"_s), QString());
            Click(dlg->btnQD);
            Type(Box(dlg, u"dbdtKMMC"_s), u"预提费用"_s);
            Click(dlg->btnQD);
            Click(dlg->btnQX);
            return 0;
        };
        w.cxDBTreeList1->setCurrentId(SqlScalar(u"SELECT MIN(ID) FROM KJKM"_s).toLongLong());
        Click(w.btnXJ);
        QCOMPARE(msgs.texts(), QStringList{u"科目名称不能为空值"_s});
        QCOMPARE(Count(u"SELECT COUNT(*) FROM KJKM"_s), before + 1);
    }
};

QTEST_MAIN(TestTreeWindows)
#include "tst_treewindows.moc"
