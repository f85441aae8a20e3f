// The master-data list windows, their add/edit dialogs and pickers, driven as a user drives
// them: clicks on the real buttons, texts typed into the editors, messages and dialogs answered.
#include "CharacterKinds.h"
#include "MasterFixture.h"
#include "TestDb.h"

#include "core/db/RecordStamp.h"
#include "core/access/Rights.h"
#include "masterdata/RegisterMasterData.h"
#include "masterdata/uBM.h"
#include "masterdata/uCK.h"
#include "masterdata/uDW.h"
#include "masterdata/uZY.h"
#include "ui/DataGrid.h"
#include "ui/DateBox.h"
#include "ui/GridModel.h"
#include "ui/LookupEdit.h"
#include "ui/LookupSource.h"
#include "ui/MdiHost.h"
#include "ui/MasterEditors.h"
#include "ui/Messages.h"
#include "ui/TreeView.h"
#include "ui/WindowRegistry.h"
#include "ui/uMasterList.h"

#include <QCheckBox>
#include <QComboBox>
#include <QMdiArea>

using namespace kalmor;
using namespace kalmor::test;
using namespace Qt::StringLiterals;

namespace {
using ListFactory = std::function<ui::TfrmMasterList *()>;

qint64 addWarehouse(const QString &code, const QString &name)
{
    return InsertReturningId(u"INSERT INTO CK (CKBH, CKMC, ZJM) VALUES (?,?,?) RETURNING ID"_s, {code, name, u""_s});
}
}  // namespace

Q_DECLARE_METATYPE(ListFactory)

class TestMasterLists : public QObject, SignedInBooks {
    Q_OBJECT

private slots:
    void initTestCase() { KALMOR_REQUIRE_ENGINE(); }
    void init() { QVERIFY(signIn()); }
    void cleanup() { signOut(); }

    // Three saves in one dialog, then "退出": three rows with the next codes and their
    // mnemonics, no empty row, names stored as typed.
    void addWithContinuousEntry()
    {
        ui::MessageRecorder msgs;
        DialogSteps dialogs;
        TfrmCK w;
        w.show();
        QCOMPARE(w.cxGrid1DBTableView1->model()->rows(), 1);  // the shipped warehouse
        QStringList codesShown;
        dialogs.steps << [&](QDialog *d) {
            auto *dlg = static_cast<ui::TfrmMasterZJ *>(d);
            for (const QString &name : {u"北京仓"_s, u"上海'仓%"_s, u"广州_仓"_s}) {
                codesShown << Box(dlg, u"dbdtCKBH"_s)->text();
                Type(Box(dlg, u"dbdtCKMC"_s), name);
                Click(dlg->btnQD);
            }
            codesShown << Box(dlg, u"dbdtCKBH"_s)->text();
            Click(dlg->btnQX);
            return int(QDialog::Rejected);
        };
        Click(w.btnAdd);
        QVERIFY2(msgs.records.isEmpty(), qPrintable(msgs.texts().join(u'|')));
        QCOMPARE(codesShown, (QStringList{u"00002"_s, u"00003"_s, u"00004"_s, u"00005"_s}));
        QCOMPARE(ColumnTexts(w.cxGrid1DBTableView1, u"CKMC"_s),
                 (QStringList{u"总仓"_s, u"北京仓"_s, u"上海'仓%"_s, u"广州_仓"_s}));
        QCOMPARE(Count(u"SELECT COUNT(*) FROM CK"_s), 4);
        QCOMPARE(Count(u"SELECT COUNT(*) FROM CK WHERE CKBH='00002' AND ZJM='BJC'"_s), 1);
        QCOMPARE(Count(u"SELECT COUNT(*) FROM CK WHERE CKMC=? AND ZJM='GZ_C'"_s, {u"广州_仓"_s}), 1);
        // The list goes on at the last row saved.
        QCOMPARE(w.cxGrid1DBTableView1->currentValue(u"CKMC"_s).toString(), u"广州_仓"_s);
    }

    // Empty required fields and a duplicate code are refused with the field focused; nothing
    // is written and the dialog stays on the row.
    void badInputIsRefused_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::newRow("no code") << u"  "_s << u"南仓"_s << u"仓库编号不能为空值"_s << u"dbdtCKBH"_s;
        QTest::newRow("no name") << u"00009"_s << u" "_s << u"仓库名称不能为空值"_s << u"dbdtCKMC"_s;
        QTest::newRow("code taken") << u"00001"_s << u"南仓"_s << kDuplicateOrInvalid << QString();
        // What the column cannot hold, refused the same on every engine, naming the value.
        // Pasted: typing drops control characters, pasting does not.
        QTest::newRow("control character") << u"仓"_s + QChar(0x0b) + u"09"_s << u"南仓"_s
                                           << u"仓库编号['仓␋09']含有控制字符"_s << u"dbdtCKBH"_s;
        QTest::newRow("NUL in the name") << u"00009"_s << u"南"_s + QChar(0) + u"仓"_s << u"仓库名称['南␀仓']含有控制字符"_s
                                         << u"dbdtCKMC"_s;
    }
    void badInputIsRefused()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        ui::MessageRecorder msgs;
        DialogSteps dialogs;
        TfrmCK w;
        QString focused;
        bool stillOpen = false;
        dialogs.steps << [&](QDialog *d) {
            auto *dlg = static_cast<ui::TfrmMasterZJ *>(d);
            Type(Box(dlg, u"dbdtCKBH"_s), code);
            Type(Box(dlg, u"dbdtCKMC"_s), name);
            Box(dlg, u"dbdtBZ"_s)->setFocus();
            Click(dlg->btnQD);
            focused = dlg->focusWidget() ? dlg->focusWidget()->objectName() : QString();
            stillOpen = dlg->isVisible() && !dlg->b_Ret;
            return int(QDialog::Rejected);
        };
        Click(w.btnAdd);
        QFETCH(QString, message);
        QCOMPARE(msgs.texts(), QStringList{message});
        QFETCH(QString, focus);
        if (!focus.isEmpty())
            QCOMPARE(focused, focus);
        QVERIFY(stillOpen);
        QCOMPARE(Count(u"SELECT COUNT(*) FROM CK"_s), 1);
    }

    // The dialog's boxes take as many characters as their columns hold, counted as the store
    // counts them (an emoji, a character of CJK Extension B: one character of two UTF-16 units):
    // a name typed to the limit is taken whole, a character more is refused, and so is a paste
    // that would pass it, whole, never cut; the record is saved as the boxes hold it. A name
    // stored at the limit (by an import) and opened to change only the remark is saved unchanged.
    void boxesHoldTheColumnsLength_data()
    {
        AddCharacterKindRows(u"仓"_s);
    }
    void boxesHoldTheColumnsLength()
    {
        QFETCH(QString, ch);
        const QString full = ch.repeated(255);
        ui::MessageRecorder msgs;
        DialogSteps dialogs;
        TfrmCK w;
        QStringList held;
        dialogs.steps << [&](QDialog *d) {
            auto *dlg = static_cast<ui::TfrmMasterZJ *>(d);
            QLineEdit *name = Box(dlg, u"dbdtCKMC"_s), *remark = Box(dlg, u"dbdtBZ"_s);
            Type(Box(dlg, u"dbdtCKBH"_s), u"00009"_s);
            Type(name, full);
            name->end(false);
            name->insert(ch);  // one more
            held << name->text();
            Type(remark, u"备"_s);
            remark->selectAll();
            remark->insert(ch.repeated(256));  // pasted over the remark
            held << remark->text();
            remark->selectAll();
            remark->insert(full);
            held << remark->text();
            Click(dlg->btnQD);
            return int(QDialog::Rejected);
        };
        Click(w.btnAdd);
        QCOMPARE(held, (QStringList{full, u"备"_s, full}));
        QCOMPARE(msgs.texts(), QStringList());
        QCOMPARE(Count(u"SELECT COUNT(*) FROM CK WHERE CKMC=? AND BZ=?"_s, {full, full}), 1);

        QVERIFY(ExecSQLText(u"UPDATE CK SET CKMC=?, BZ=NULL WHERE ID=1"_s, {full}));
        TfrmCK list;
        QString shown;
        dialogs.steps << [&](QDialog *d) {
            auto *dlg = static_cast<ui::TfrmMasterZJ *>(d);
            shown = Box(dlg, u"dbdtCKMC"_s)->text();
            Type(Box(dlg, u"dbdtBZ"_s), u"一楼"_s);
            if (!qEnvironmentVariableIsEmpty("KALMOR_SHOTS"))
                dlg->grab().save(qEnvironmentVariable("KALMOR_SHOTS") + u"/CK-long-name-"_s + QTest::currentDataTag() + u".png"_s);
            Click(dlg->btnQD);
            return dlg->result();
        };
        Click(list.btnEdit);
        QCOMPARE(shown, full);
        QCOMPARE(msgs.texts(), QStringList());
        QCOMPARE(Count(u"SELECT COUNT(*) FROM CK WHERE ID=1 AND CKMC=? AND BZ=?"_s, {full, u"一楼"_s}), 1);
    }

    // "修改" saves and closes; "退出" after changes keeps the stored values.
    void editSavesAndCancelKeeps()
    {
        ui::MessageRecorder msgs;
        DialogSteps dialogs;
        TfrmCK w;
        dialogs.steps << [](QDialog *d) {
            auto *dlg = static_cast<ui::TfrmMasterZJ *>(d);
            Type(Box(dlg, u"dbdtCKMC"_s), u"总仓库"_s);
            Type(Box(dlg, u"dbdtBZ"_s), u"一楼"_s);
            Click(dlg->btnQD);
            return dlg->result();
        };
        dialogs.steps << [](QDialog *d) {
            auto *dlg = static_cast<ui::TfrmMasterZJ *>(d);
            Type(Box(dlg, u"dbdtCKMC"_s), u"改了不存"_s);
            Click(dlg->btnQX);
            return dlg->result();
        };
        Click(w.btnEdit);
        QCOMPARE(Count(u"SELECT COUNT(*) FROM CK WHERE ID=1 AND CKMC=? AND BZ=?"_s,
                       {u"总仓库"_s, u"一楼"_s}),
                 1);
        QCOMPARE(w.cxGrid1DBTableView1->currentValue(u"CKMC"_s).toString(), u"总仓库"_s);
        Click(w.btnEdit);
        QCOMPARE(Count(u"SELECT COUNT(*) FROM CK WHERE CKMC=?"_s, {u"总仓库"_s}), 1);
        QCOMPARE(w.cxGrid1DBTableView1->model()->rows(), 1);
        QVERIFY(msgs.records.isEmpty());
    }

    // Another workstation changed the record while the dialog was open: "确定" says so, writes
    // nothing and leaves the dialog open; "修改" again starts from what is stored now (the list
    // still shows the old row) and saves.
    void editOverAChangedRecordIsRefused_data()
    {
        QTest::addColumn<QString>("other");
        QTest::newRow("changed") << u"UPDATE CK SET BZ='二号机改的' WHERE ID=1"_s;
        QTest::newRow("deleted") << u"DELETE FROM CK WHERE ID=1"_s;
    }
    void editOverAChangedRecordIsRefused()
    {
        QFETCH(QString, other);
        ui::MessageRecorder msgs;
        DialogSteps dialogs;
        TfrmCK w;
        const QString before = SqlScalar(u"SELECT CKMC FROM CK WHERE ID=1"_s).toString();
        bool stayedOpen = false;
        dialogs.steps << [&](QDialog *d) {
            auto *dlg = static_cast<ui::TfrmMasterZJ *>(d);
            Type(Box(dlg, u"dbdtCKMC"_s), u"一号机改的"_s);
            if (!ExecSQLText(other))
                return int(QDialog::Rejected);
            Click(dlg->btnQD);
            stayedOpen = dlg->isVisible() && dlg->result() == 0;
            Click(dlg->btnQX);
            return dlg->result();
        };
        Click(w.btnEdit);
        QCOMPARE(msgs.texts(), QStringList{RecordChangedMessage()});
        QVERIFY(stayedOpen);
        QCOMPARE(Count(u"SELECT COUNT(*) FROM CK WHERE CKMC=?"_s, {u"一号机改的"_s}), 0);
        if (other.startsWith(u"DELETE"_s)) {
            QCOMPARE(Count(u"SELECT COUNT(*) FROM CK"_s), 0);
            return;
        }
        QCOMPARE(SqlScalar(u"SELECT CKMC FROM CK WHERE ID=1"_s).toString(), before);
        QString shownRemark;
        dialogs.steps << [&](QDialog *d) {
            auto *dlg = static_cast<ui::TfrmMasterZJ *>(d);
            shownRemark = Box(dlg, u"dbdtBZ"_s)->text();
            Type(Box(dlg, u"dbdtCKMC"_s), u"一号机改的"_s);
            Click(dlg->btnQD);
            return dlg->result();
        };
        Click(w.btnEdit);
        QCOMPARE(shownRemark, u"二号机改的"_s);
        QCOMPARE(Count(u"SELECT COUNT(*) FROM CK WHERE ID=1 AND CKMC=? AND BZ=?"_s, {u"一号机改的"_s, u"二号机改的"_s}), 1);
        QCOMPARE(msgs.texts(), QStringList{RecordChangedMessage()});
    }

    // A mnemonic typed after the name stays; leaving the name again replaces it.
    void mnemonicFollowsTheName()
    {
        DialogSteps dialogs;
        TfrmCK w;
        QStringList seen;
        bool focused = false;
        dialogs.steps << [&](QDialog *d) {
            auto *dlg = static_cast<ui::TfrmMasterZJ *>(d);
            auto *name = Box(dlg, u"dbdtCKMC"_s);
            auto *zjm = Box(dlg, u"dbdtZJM"_s);
            // Leaving a box sends focus events only once the dialog is active.
            name->setFocus();
            focused = QTest::qWaitFor([name] { return name->hasFocus(); });
            Type(name, u"东门仓"_s);
            zjm->setFocus();  // leaving the name
            seen << zjm->text();
            Type(zjm, u"DMK"_s);
            Box(dlg, u"dbdtBZ"_s)->setFocus();
            seen << zjm->text();
            name->setFocus();
            zjm->setFocus();
            seen << zjm->text();
            Click(dlg->btnQX);
            return 0;
        };
        Click(w.btnAdd);
        QVERIFY(focused);
        QCOMPARE(seen, (QStringList{u"DMC"_s, u"DMK"_s, u"DMC"_s}));
    }

    // "删除" of a record in use is refused before the question; Cancel keeps; OK deletes the
    // record with its companion rows.
    void deleteRefusedWhileInUse_data()
    {
        QTest::addColumn<ListFactory>("factory");
        QTest::addColumn<QString>("insertRecord");
        QTest::addColumn<QString>("useIt");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("warehouse on a line")
            << ListFactory([] { return new TfrmCK; }) << u"INSERT INTO CK (CKBH, CKMC) VALUES ('00002','西仓') RETURNING ID"_s
            << u"INSERT INTO DJL (ZDBH, CKID) VALUES ('X', ?)"_s << u"此仓库已在单据中使用，不能删除！"_s;
        QTest::newRow("unit as a secondary unit")
            << ListFactory([] { return new TfrmDW; }) << u"INSERT INTO DW (DWBH, DWMC) VALUES ('00001','箱') RETURNING ID"_s
            << u"INSERT INTO HP (HPBH, HPMC, FDWID) VALUES ('00001','茶', ?)"_s << u"此单位已使用，不能删除！"_s;
        QTest::newRow("department on a document")
            << ListFactory([] { return new TfrmBM; }) << u"INSERT INTO BM (BMBH, BMMC) VALUES ('00001','销售部') RETURNING ID"_s
            << u"INSERT INTO DJ (ZDBH, DJLB, BMID) VALUES ('X', 2, ?)"_s << u"此部门已使用，不能删除！"_s;
    }
    void deleteRefusedWhileInUse()
    {
        QFETCH(ListFactory, factory);
        QFETCH(QString, insertRecord);
        QFETCH(QString, useIt);
        QFETCH(QString, refusal);
        const qint64 id = InsertReturningId(insertRecord);
        QVERIFY(ExecSQLText(useIt, {id}));
        const std::unique_ptr<ui::TfrmMasterList> w(factory());
        const QString table = w->table().table;
        QVERIFY(w->cxGrid1DBTableView1->locate(u"ID"_s, id));
        ui::MessageRecorder msgs;
        Click(w->btnDel);
        QCOMPARE(msgs.records.size(), 1);
        QCOMPARE(msgs.records.at(0).text, refusal);
        QCOMPARE(msgs.records.at(0).buttons, ui::MsgButtons::Ok);
        QCOMPARE(Count(u"SELECT COUNT(*) FROM %1 WHERE ID=?"_s.arg(table), {id}), 1);
    }

    void deleteAsksAndTakesCompanionRows()
    {
        const qint64 id = addWarehouse(u"00002"_s, u"西仓"_s);
        QVERIFY(ExecSQLText(u"INSERT INTO KCBJ (DJLB, HPID, CKID, XX, SX) VALUES (2, 1, ?, 1, 9)"_s, {id}));
        TfrmCK w;
        QVERIFY(w.cxGrid1DBTableView1->locate(u"ID"_s, id));
        ui::MessageRecorder msgs;
        msgs.answers << ui::MsgResult::Cancel << ui::MsgResult::Ok;
        Click(w.btnDel);
        QCOMPARE(msgs.records.at(0).text, u"确实删除该数据？"_s);
        QCOMPARE(msgs.records.at(0).caption, u"删除"_s);
        QCOMPARE(msgs.records.at(0).buttons, ui::MsgButtons::OkCancel);
        QCOMPARE(Count(u"SELECT COUNT(*) FROM KCBJ WHERE CKID=?"_s, {id}), 1);
        Click(w.btnDel);
        QCOMPARE(msgs.records.size(), 2);
        QCOMPARE(Count(u"SELECT COUNT(*) FROM CK WHERE ID=?"_s, {id}), 0);
        QCOMPARE(Count(u"SELECT COUNT(*) FROM KCBJ WHERE CKID=?"_s, {id}), 0);
        QCOMPARE(w.cxGrid1DBTableView1->model()->rows(), 1);
    }

    // Search texts are matched literally: %, _ and quotes are no wildcards and break nothing.
    void searchTakesTextsLiterally_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("zjm");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("all") << QString() << QString() << QString()
                             << QStringList{u"总仓"_s, u"A%B"_s, u"AxB"_s, u"A_C"_s, u"O'Neil仓"_s};
        QTest::newRow("percent") << QString() << u"%"_s << QString() << QStringList{u"A%B"_s};
        QTest::newRow("underscore") << QString() << u"_"_s << QString() << QStringList{u"A_C"_s};
        QTest::newRow("quote") << QString() << u"'"_s << QString() << QStringList{u"O'Neil仓"_s};
        QTest::newRow("part of a name, any case") << QString() << u"b"_s << QString() << QStringList{u"A%B"_s, u"AxB"_s};
        QTest::newRow("code and name") << u"0003"_s << u"B"_s << QString() << QStringList{u"AxB"_s};
        QTest::newRow("mnemonic") << QString() << QString() << u"zc"_s << QStringList{u"总仓"_s};
        QTest::newRow("nothing") << u"9"_s << QString() << QString() << QStringList{};
    }
    void searchTakesTextsLiterally()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, zjm);
        addWarehouse(u"00002"_s, u"A%B"_s);
        addWarehouse(u"00003"_s, u"AxB"_s);
        addWarehouse(u"00004"_s, u"A_C"_s);
        addWarehouse(u"00005"_s, u"O'Neil仓"_s);
        ui::MessageRecorder msgs;
        TfrmCK w;
        w.show();
        Type(w.dtCode, code);
        Type(w.dtName, name);
        Type(w.dtZJM, zjm);
        Click(w.btnCX);
        QTEST(ColumnTexts(w.cxGrid1DBTableView1, u"CKMC"_s), "names");
        QVERIFY(msgs.records.isEmpty());
        // The picker searches the same way.
        TfrmCKXZ picker;
        Type(picker.dtName, name);
        Type(picker.dtCode, code);
        Type(picker.dtZJM, zjm);
        Click(picker.btnCX);
        QTEST(ColumnTexts(picker.cxGrid1DBTableView1, u"CKMC"_s), "names");
    }

    // Buttons follow the rights of the list's number, also on an empty list, and the picker's
    // "新增" too.
    void buttonsFollowRights_data()
    {
        QTest::addColumn<int>("xz");
        QTest::addColumn<int>("xg");
        QTest::addColumn<int>("sc");
        QTest::newRow("none") << 0 << 0 << 0;
        QTest::newRow("add only") << 1 << 0 << 0;
        QTest::newRow("modify and delete") << 0 << 1 << 1;
    }
    void buttonsFollowRights()
    {
        QFETCH(int, xz);
        QFETCH(int, xg);
        QFETCH(int, sc);
        CurCZYID = OperatorWithRights(6113, xz, xg, sc);
        QVERIFY(CurCZYID > 0);
        QVERIFY(ExecSQLText(u"DELETE FROM DW"_s));
        {
            TfrmDW empty;
            QCOMPARE(empty.btnAdd->isEnabled(), xz == 1);
            QVERIFY(!empty.btnEdit->isEnabled());
            QVERIFY(!empty.btnDel->isEnabled());
            QVERIFY(!empty.moves.btnFirst->isEnabled());
            QVERIFY(!empty.moves.btnLast->isEnabled());
        }
        QVERIFY(ExecSQLText(u"INSERT INTO DW (DWBH, DWMC) VALUES ('00001','个'), ('00002','箱')"_s));
        TfrmDW w;
        QCOMPARE(w.btnAdd->isEnabled(), xz == 1);
        QCOMPARE(w.btnEdit->isEnabled(), xg == 1);
        QCOMPARE(w.btnDel->isEnabled(), sc == 1);
        QVERIFY(!w.btnPrint->isVisibleTo(&w));
        // First row: first and previous off; last row: next and last off.
        QVERIFY(!w.moves.btnFirst->isEnabled());
        QVERIFY(w.moves.btnNext->isEnabled());
        Click(w.moves.btnLast);
        QCOMPARE(w.cxGrid1DBTableView1->currentRow(), 1);
        QVERIFY(w.moves.btnPrior->isEnabled());
        QVERIFY(!w.moves.btnNext->isEnabled());
        // A disabled button does nothing, even when clicked in code.
        DialogSteps dialogs;
        w.btnAddClick();
        w.btnEditClick();
        QCOMPARE(dialogs.shown.size(), xz + xg);
        TfrmDWXZ picker;
        QCOMPARE(picker.btnAdd->isEnabled(), xz == 1);
    }

    // The picker: located on the current value, single choice into i_CKID, multi-select as a
    // "|" list, nothing ticked refused, "退出" returns nothing.
    void pickerReturnsChoice()
    {
        const qint64 a = addWarehouse(u"00002"_s, u"东仓"_s);
        const qint64 b = addWarehouse(u"00003"_s, u"南仓"_s);
        DialogSteps dialogs;
        {
            TfrmCKXZ picker;
            qint64 focused = 0;
            dialogs.steps << [&](QDialog *d) {
                auto *p = static_cast<TfrmCKXZ *>(d);
                focused = p->cxGrid1DBTableView1->currentValue(u"ID"_s).toLongLong();
                Click(p->btnXZ);
                return p->result();
            };
            QVERIFY(ui::RunPicker(picker, a, false));
            QVERIFY(!picker.btnAdd->isVisibleTo(&picker));
            QCOMPARE(focused, a);
            QCOMPARE(picker.i_CKID, a);
        }
        {
            TfrmCKXZ picker;
            picker.setMultiSelect(true);
            ui::MessageRecorder msgs;
            dialogs.steps << [&](QDialog *d) {
                auto *p = static_cast<TfrmCKXZ *>(d);
                Click(p->btnXZ);  // nothing ticked yet
                p->cxGrid1DBTableView1->setChecked(2, true);
                p->cxGrid1DBTableView1->setChecked(0, true);
                Click(p->btnXZ);
                return p->result();
            };
            QVERIFY(ui::RunPicker(picker, 0, true));
            QCOMPARE(msgs.texts(), QStringList{u"至少选择一条有效数据。"_s});
            QCOMPARE(picker.s_ID, u"1|%1"_s.arg(b));
        }
        {
            TfrmCKXZ picker;
            dialogs.steps << [](QDialog *d) {
                Click(static_cast<TfrmCKXZ *>(d)->btnTC);
                return d->result();
            };
            QVERIFY(!ui::RunPicker(picker, b, true));
        }
    }

    // "新增" in the picker adds through the dialog and leaves the new row focused, not chosen;
    // the shared warehouse list knows it at once.
    void pickerAddLeavesNewRowFocused()
    {
        DialogSteps dialogs;
        TfrmCKXZ picker;
        picker.btnCX->click();
        dialogs.steps << [](QDialog *d) {
            auto *dlg = static_cast<ui::TfrmMasterZJ *>(d);
            Type(Box(dlg, u"dbdtCKMC"_s), u"新仓"_s);
            Click(dlg->btnQD);
            Click(dlg->btnQX);
            return 0;
        };
        Click(picker.btnAdd);
        QCOMPARE(picker.cxGrid1DBTableView1->model()->rows(), 2);
        QCOMPARE(picker.cxGrid1DBTableView1->currentValue(u"CKMC"_s).toString(), u"新仓"_s);
        QVERIFY(!picker.b_Ret);
        const qint64 id = picker.cxGrid1DBTableView1->currentValue(u"ID"_s).toLongLong();
        QCOMPARE(ui::LookupSource::shared(u"CK"_s)->text(id, u"CKMC"_s), u"新仓"_s);
    }

    // The employee dialog: sex from the list, the department chosen in its picker by a
    // double-click, dates and "离职" stored; the list shows the department's name.
    void employeeDialogFillsEveryKind()
    {
        const qint64 bm = InsertReturningId(u"INSERT INTO BM (BMBH, BMMC) VALUES ('00001','财务部') RETURNING ID"_s);
        DialogSteps dialogs;
        TfrmZY w;
        dialogs.steps << [&](QDialog *d) {
            auto *dlg = static_cast<TfrmZYZJ *>(d);
            Type(Box(dlg, u"dbdtZYXM"_s), u"李四"_s);
            dlg->findChild<QComboBox *>(u"cbbXB"_s)->setCurrentIndex(1);
            dlg->findChild<ui::DateBox *>(u"dbdtCSRQ"_s)->setDate(QDate(1990, 5, 17));
            dlg->findChild<QCheckBox *>(u"chkZT"_s)->setChecked(true);
            auto *dept = dlg->findChild<ui::LookupEdit *>(u"cbbBMID"_s);
            dialogs.steps.prepend([&](QDialog *pd) {
                auto *p = static_cast<TfrmBMXZ *>(pd);
                p->cxGrid1DBTableView1->locate(u"ID"_s, bm);
                Click(p->btnXZ);
                return p->result();
            });
            QTest::mouseDClick(dept, Qt::LeftButton);
            Click(dlg->btnQD);
            Click(dlg->btnQX);
            return 0;
        };
        Click(w.btnAdd);
        QCOMPARE(dialogs.shown, (QStringList{u"kalmor::TfrmZYZJ"_s, u"kalmor::TfrmBMXZ"_s}));
        QCOMPARE(Count(u"SELECT COUNT(*) FROM ZY WHERE ZYXM=? AND XB=? AND BMID=? AND ZT<>0 AND ZYBH='00001' AND RZRQ IS NULL"_s,
                       {u"李四"_s, u"女"_s, bm}),
                 1);
        QCOMPARE(SqlScalar(u"SELECT CSRQ FROM ZY"_s).toDate(), QDate(1990, 5, 17));
        const int col = w.cxGrid1DBTableView1->columnIndex(u"BMID"_s);
        QCOMPARE(w.cxGrid1DBTableView1->model()->data(w.cxGrid1DBTableView1->model()->index(0, col), Qt::DisplayRole)
                     .toString(),
                 u"财务部"_s);
    }

    // The hooks the goods, partner and subject lists build on: a category tree that filters
    // the list (a node and its descendants), rows whose modify and delete stay off.
    void categoryTreeAndLockedRows()
    {
        const qint64 drinks = InsertReturningId(u"INSERT INTO HPFL (PID, FLBH, FLMC) VALUES (1,'00001','饮料') RETURNING ID"_s);
        const qint64 juice = InsertReturningId(u"INSERT INTO HPFL (PID, FLBH, FLMC) VALUES (?,'00002','果汁') RETURNING ID"_s, {drinks});
        QVERIFY(ExecSQLText(u"INSERT INTO HP (HPBH, HPMC, FLID) VALUES ('00001','橙汁',?), ('00002','可乐',?), ('00003','饼干',1)"_s,
                            {juice, drinks}));
        ui::MasterTable t;
        t.table = u"HP"_s;
        t.codeField = u"HPBH"_s;
        t.nameField = u"HPMC"_s;
        t.tag = 6103;
        t.codeLabel = u"货品编号"_s;
        t.nameLabel = u"货品名称"_s;
        t.listColumns = {ui::TextColumn(u"HPBH"_s, u"货品编号"_s), ui::TextColumn(u"HPMC"_s, u"货品名称"_s)};
        t.searchSql = [](const SearchTexts &texts) { return GoodsSearchSQL(0, texts); };
        t.categorySql = TreeSearchSQL(TreeKind::HPFL, {});
        t.categoryColumns = {ui::TextColumn(u"FLMC"_s, u"分类名称"_s)};
        t.categoryFilterSql = [](qint64 id) { return GoodsOfCategorySQL(id); };
        t.rowLocked = [](const QVariantMap &row) { return row.value(u"HPBH"_s).toString() == u"00002"_s; };
        ui::TfrmMasterList w(t);
        w.show();
        QVERIFY(w.cxDBTreeList1);
        QCOMPARE(w.cxDBTreeList1->model()->rows(), 3);
        QVERIFY(w.cxDBTreeList1->isExpanded(w.cxDBTreeList1->model()->indexOfRow(w.cxDBTreeList1->model()->rowOfId(drinks))));
        w.cxDBTreeList1->setCurrentId(drinks);
        QTest::mouseClick(w.cxDBTreeList1->viewport(), Qt::LeftButton, {},
                          w.cxDBTreeList1->visualRect(w.cxDBTreeList1->currentIndex()).center());
        QCOMPARE(ColumnTexts(w.cxGrid1DBTableView1, u"HPMC"_s), (QStringList{u"橙汁"_s, u"可乐"_s}));
        QVERIFY(w.btnEdit->isEnabled());
        Click(w.moves.btnNext);
        QVERIFY(!w.btnEdit->isEnabled());
        QVERIFY(!w.btnDel->isEnabled());
        QVERIFY(w.btnAdd->isEnabled());
        // The search strip replaces the tree's filter.
        Click(w.btnCX);
        QCOMPARE(w.cxGrid1DBTableView1->model()->rows(), 3);
    }

    // Coming back to the employee list reopens the shared departments its column shows.
    void activationReopensSharedLists()
    {
        QMdiArea area;
        area.show();
        ui::SetMdiArea(&area);
        RegisterMasterDataWindows();
        QWidget *zy = ui::OpenSingleInstance(u"TfrmZY"_s, nullptr);
        ui::OpenSingleInstance(u"TfrmCK"_s, nullptr);
        QVERIFY(ExecSQLText(u"INSERT INTO BM (BMBH, BMMC) VALUES ('00001','仓储部')"_s));
        const auto departments = ui::LookupSource::shared(u"BM"_s);
        const int before = departments->generation();
        ui::BringToFront(zy);
        QVERIFY(departments->generation() > before);
        QCOMPARE(departments->rowCount(), 1);
        area.closeAllSubWindows();
        ui::SetMdiArea(nullptr);
    }

    // Every list and tree is registered for the navigation window, as a single instance.
    void listsAreRegistered()
    {
        RegisterMasterDataWindows();
        for (const QString &cls : {u"TfrmCK"_s, u"TfrmBM"_s, u"TfrmZY"_s, u"TfrmDW"_s, u"TfrmPP"_s, u"TfrmDQ"_s,
                                   u"TfrmGYSFL"_s, u"TfrmKHFL"_s, u"TfrmHPFL"_s, u"TfrmKJKM"_s})
            QVERIFY2(ui::RegisteredKind(cls) == ui::WindowKind::Plain, qPrintable(cls));
        QWidget *first = ui::OpenSingleInstance(u"TfrmCK"_s, nullptr);
        QVERIFY(first);
        QCOMPARE(first, frmCK);
        QCOMPARE(ui::OpenSingleInstance(u"TfrmCK"_s, nullptr), first);
        first->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!frmCK);
    }
};

QTEST_MAIN(TestMasterLists)
#include "tst_masterlists.moc"
