// The launcher "基本资料导入" and the exchange windows driven as a user does: buttons and their
// states, show, export, open a file, import, and the messages and error list they give.
#include "TestDb.h"

#include "core/exchange/MasterExchange.h"
#include "core/access/Rights.h"
#include "core/db/Sql.h"
#include "dataimport/uGYSDR.h"
#include "dataimport/uHPDR.h"
#include "dataimport/uKHDR.h"
#include "dataimport/uZLDR.h"
#include "dataimport/uZYDR.h"
#include "ui/DataGrid.h"
#include "ui/GridModel.h"
#include "ui/Messages.h"
#include "ui/Modal.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace kalmor;
using namespace Qt::StringLiterals;

namespace {
int count(const QString &sql) { return SqlScalar(sql).toInt(); }
void click(QPushButton *b) { QTest::mouseClick(b, Qt::LeftButton); }
}  // namespace

class TestDataImport : public QObject {
    Q_OBJECT
    test::TestDatabase db;
    QTemporaryDir dir;

private slots:
    void initTestCase() { KALMOR_REQUIRE_ENGINE(); }
    void init()
    {
        QVERIFY(db.create());
        CurCZYID = 1;
        QVERIFY(ExecSQLText(u"INSERT INTO BM (BMBH, BMMC) VALUES ('01', '销售部')"_s));
        QVERIFY(ExecSQLText(u"INSERT INTO ZY (ZYBH, ZYXM, ZJM, BMID, CSRQ, ZT) VALUES ('Z01', '张三', 'ZS', 1, ?, 0)"_s,
                            {QDate(1990, 5, 17)}));
        QVERIFY(ExecSQLText(u"INSERT INTO ZY (ZYBH, ZYXM, ZJM, ZT) VALUES ('Z02', '李四', 'LS', 0)"_s));
        QVERIFY(ExecSQLText(u"INSERT INTO DW (DWBH, DWMC) VALUES ('001', '个')"_s));
    }
    void cleanup()
    {
        ui::SetModalRunner({});
        CurCZYID = 0;
        db.drop();
    }

    // The four buttons open their windows modally, each a new one; "关闭" closes the launcher.
    void launcher()
    {
        QStringList opened;
        int shownRows = -1;
        bool tracked = true;
        ui::SetModalRunner([&](QDialog *d) {
            opened << QString::fromLatin1(d->metaObject()->className()) + u' ' + d->windowTitle();
            if (auto *w = qobject_cast<ExchangeWindow *>(d)) {
                tracked = tracked && (frmZYDR == w || frmKHDR == w || frmGYSDR == w || frmHPDR == w);
                shownRows = w->cxGrid1TableView1->model()->rows();
                w->btnXSSJ->click();  // fill it: the next window must not see these rows
            }
            return int(QDialog::Rejected);
        });
        TfrmZLDR zldr;
        QCOMPARE(zldr.windowTitle(), u"基本资料导入"_s);
        QCOMPARE(frmZLDR, &zldr);
        for (QPushButton *b : {zldr.btnHP, zldr.btnKH, zldr.btnGYS, zldr.btnZY, zldr.btnZY})
            click(b);
        QCOMPARE(opened, (QStringList{u"kalmor::TfrmHPDR 货品导入"_s, u"kalmor::TfrmKHDR 客户导入"_s,
                                      u"kalmor::TfrmGYSDR 供应商导入"_s, u"kalmor::TfrmZYDR 职员导入"_s,
                                      u"kalmor::TfrmZYDR 职员导入"_s}));
        QCOMPARE(shownRows, 0);
        QVERIFY(tracked);
        QVERIFY(!frmZYDR && !frmHPDR);
        zldr.show();
        click(zldr.btnGB);
        QCOMPARE(zldr.result(), int(QDialog::Rejected));
        QVERIFY(!zldr.isVisible());
    }

    // Show, export the ticked rows, read the file back, import: the buttons follow each step,
    // and the messages are the window's.
    void employeeWindow()
    {
        ui::MessageRecorder rec;
        TfrmZYDR w;
        QCOMPARE(w.btnXSSJ->text(), u"显示职员数据"_s);
        QVERIFY(w.btnDC->isEnabled() && w.btnWJ->isEnabled() && !w.btnDR->isEnabled());
        ui::DataGrid *grid = w.cxGrid1TableView1;
        QCOMPARE(grid->columnCount(), 14);

        click(w.btnXSSJ);
        QCOMPARE(grid->model()->rows(), 2);
        QCOMPARE(grid->model()->value(0, u"BMBH"_s).toString(), u"01"_s);
        QCOMPARE(grid->model()->value(0, u"CSRQ"_s).toString(), u"1990-05-17"_s);
        QVERIFY(w.btnDC->isEnabled() && !w.btnDR->isEnabled());

        // No row ticked: an empty template.
        QString proposed;
        w.ChooseSaveFile = [&](QWidget *, const QString &p) {
            proposed = p;
            return dir.filePath(u"职员"_s);
        };
        click(w.btnDC);
        QCOMPARE(proposed, u"职员.xlsx"_s);
        QCOMPARE(rec.last(), u"数据导出结束，有0条记录引出。"_s);
        grid->setAllChecked(true);
        click(w.btnDC);
        QCOMPARE(rec.last(), u"数据导出结束，有2条记录引出。"_s);
        QVERIFY(QFile::exists(dir.filePath(u"职员.xlsx"_s)));

        // Cancelling the open dialog changes nothing.
        w.ChooseOpenFile = [](QWidget *) { return QString(); };
        click(w.btnWJ);
        QCOMPARE(grid->model()->rows(), 2);
        QVERIFY(w.btnDC->isEnabled() && !w.btnDR->isEnabled());

        w.ChooseOpenFile = [&](QWidget *) { return dir.filePath(u"职员.xlsx"_s); };
        click(w.btnWJ);
        QCOMPARE(grid->model()->rows(), 2);
        QVERIFY(!grid->isChecked(0));  // a new read starts with nothing ticked
        QVERIFY(!w.btnDC->isEnabled() && w.btnDR->isEnabled());

        rec.clear();
        click(w.btnDR);
        QCOMPARE(rec.texts(), QStringList{kExchangeNoRow});
        QCOMPARE(grid->headerCheckState(), Qt::Unchecked);
        // A finding names the row by the number the grid shows (序号), not by its place among
        // the ticked rows, and by its row in the sheet.
        grid->setChecked(1, true);
        QCOMPARE(grid->headerCheckState(), Qt::PartiallyChecked);
        if (!qEnvironmentVariableIsEmpty("KALMOR_SHOTS")) {
            for (const QSize size : {QSize(1024, 768), QSize(1400, 900)}) {
                w.resize(size);
                w.grab().save(qEnvironmentVariable("KALMOR_SHOTS") + u"/ZYDR-%1.png"_s.arg(size.width()));
            }
        }
        click(w.btnDR);
        QCOMPARE(rec.errorLists, QList<QStringList>{{u"第2行（工作表第3行），职员编号['Z02']重复"_s}});
        grid->setChecked(0, true);
        QCOMPARE(grid->headerCheckState(), Qt::Checked);

        // A file of another entity's sheet is refused, and the rows of the file before go with
        // it: nothing is left ticked to import by mistake.
        rec.clear();
        QVERIFY(ExportExchangeRows(ExchangeEntity::GYS, dir.filePath(u"gys.xlsx"_s), {}, nullptr));
        w.ChooseOpenFile = [&](QWidget *) { return dir.filePath(u"gys.xlsx"_s); };
        click(w.btnWJ);
        QCOMPARE(rec.texts(), QStringList{kExchangeWrongHeadings});
        QCOMPARE(grid->model()->rows(), 0);
        QCOMPARE(grid->headerCheckState(), Qt::Unchecked);
        QVERIFY(!w.btnDR->isEnabled());

        w.ChooseOpenFile = [&](QWidget *) { return dir.filePath(u"职员.xlsx"_s); };
        click(w.btnWJ);
        grid->setAllChecked(true);
        QVERIFY(w.btnDR->isEnabled());
        rec.clear();
        w.ChooseOpenFile = [&](QWidget *) { return dir.filePath(u"nothing.xlsx"_s); };
        click(w.btnWJ);
        QVERIFY(rec.last().startsWith(u"不能读取文件["_s));
        QCOMPARE(grid->model()->rows(), 0);
        QVERIFY(!w.btnDR->isEnabled());

        // An .xls file the reading library crashes on: the reader process dies, the window
        // says the file cannot be read, stays empty and goes on.
        QFile fixture(QStringLiteral(KALMOR_SOURCE_DIR "/tests/data/zy.xls"));
        QVERIFY(fixture.open(QIODevice::ReadOnly));
        QByteArray broken = fixture.readAll();
        broken[2602] = char(0xCF);
        const QString brokenPath = dir.filePath(u"broken.xls"_s);
        QFile out(brokenPath);
        QVERIFY(out.open(QIODevice::WriteOnly) && out.write(broken) == broken.size());
        out.close();
        rec.clear();
        w.ChooseOpenFile = [&](QWidget *) { return brokenPath; };
        click(w.btnWJ);
        QCOMPARE(rec.texts(), QStringList{u"不能读取文件[%1]：读取时出错，文件可能已损坏"_s.arg(QDir::toNativeSeparators(brokenPath))});
        QCOMPARE(grid->model()->rows(), 0);
        QVERIFY(!w.btnDR->isEnabled());
        // The fixture itself reads.
        rec.clear();
        w.ChooseOpenFile = [&](QWidget *) { return fixture.fileName(); };
        click(w.btnWJ);
        QCOMPARE(rec.texts(), QStringList());
        QCOMPARE(grid->model()->rows(), 2);
    }

    // The goods window starts without export; a new goods item read from a workbook imports.
    void goodsWindow()
    {
        ui::MessageRecorder rec;
        TfrmHPDR w;
        QVERIFY(!w.btnDC->isEnabled() && !w.btnDR->isEnabled());
        QCOMPARE(w.cxGrid1TableView1->columnCount(), 33);
        click(w.btnXSSJ);
        QVERIFY(w.btnDC->isEnabled());

        ExchangeRow r(33);
        r[0] = u"G01"_s;
        r[1] = u"矿泉水"_s;
        r[7] = u"001"_s;
        r[8] = 2.5;
        r[32] = u"00000"_s;
        QVERIFY(ExportExchangeRows(ExchangeEntity::HP, dir.filePath(u"hp.xlsx"_s), {r}, nullptr));
        w.ChooseOpenFile = [&](QWidget *) { return dir.filePath(u"hp.xlsx"_s); };
        click(w.btnWJ);
        QCOMPARE(w.cxGrid1TableView1->model()->rows(), 1);
        QCOMPARE(w.cxGrid1TableView1->model()->value(0, u"LSJ_JB"_s), QVariant(2.5));
        QVERIFY(w.cxGrid1TableView1->model()->value(0, u"ZDSJ_JB"_s).isNull());
        w.cxGrid1TableView1->setAllChecked(true);
        click(w.btnDR);
        QCOMPARE(rec.texts(), QStringList{u"数据导入结束，有1条记录引入。"_s});
        QCOMPARE(count(u"SELECT COUNT(*) FROM HP WHERE HPBH='G01'"_s), 1);
        QCOMPARE(count(u"SELECT COUNT(*) FROM DDW"_s), 3);
        QVERIFY(w.btnDR->isEnabled());  // the grid keeps its rows
    }
};

QTEST_MAIN(TestDataImport)
#include "tst_dataimport.moc"
