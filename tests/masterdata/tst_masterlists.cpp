// The master-data list windows, their add/edit dialogs and pickers, driven as a user drives
// them: clicks on the real buttons, texts typed into the editors, messages and dialogs answered.
#include "TestDb.h"

#include "core/Rights.h"
#include "core/Sql.h"
#include "masterdata/uCK.h"
#include "ui/DataGrid.h"
#include "ui/GridModel.h"
#include "ui/Messages.h"
#include "ui/Modal.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace kalmor;
using namespace Qt::StringLiterals;

namespace {
QLineEdit *box(QWidget *w, const QString &name)
{
    auto *e = w->findChild<QLineEdit *>(name);
    Q_ASSERT(e);
    return e;
}
int count(const QString &sql, const Params &p = {}) { return SqlScalar(sql, p).toInt(); }
}  // namespace

class TestMasterLists : public QObject {
    Q_OBJECT
    test::TestDatabase db;
    // What each dialog shown does, in order; a dialog with no step left is cancelled.
    QList<std::function<int(QDialog *)>> steps;

private slots:
    void initTestCase()
    {
        KALMOR_REQUIRE_ENGINE();
        ui::SetModalRunner([this](QDialog *d) {
            if (steps.isEmpty())
                return int(QDialog::Rejected);
            return steps.takeFirst()(d);
        });
    }
    void init()
    {
        QVERIFY(db.create());
        CurCZYID = 1;
        steps.clear();
    }
    void cleanup()
    {
        CurCZYID = 0;
        db.drop();
    }

    void addWithContinuousEntry()
    {
        ui::MessageRecorder msgs;
        TfrmCK w;
        QCOMPARE(w.cxGrid1DBTableView1->model()->rows(), 1);  // the shipped warehouse
        steps << [](QDialog *d) {
            auto *dlg = static_cast<ui::TfrmMasterZJ *>(d);
            for (const QString &name : {u"北京仓"_s, u"上海'仓%"_s, u"广州_仓"_s}) {
                box(dlg, u"dbdtCKMC"_s)->setText(name);
                dlg->btnQD->click();
            }
            dlg->btnQX->click();
            return int(QDialog::Rejected);
        };
        w.btnAdd->click();
        QVERIFY2(msgs.records.isEmpty(), qPrintable(msgs.texts().join(u'|')));
        QCOMPARE(w.cxGrid1DBTableView1->model()->rows(), 4);
        QCOMPARE(count(u"SELECT COUNT(*) FROM CK WHERE CKMC=? AND CKBH='00003'"_s, {u"上海'仓%"_s}), 1);
        QCOMPARE(count(u"SELECT COUNT(*) FROM CK WHERE CKMC=? AND ZJM='GZ_C'"_s, {u"广州_仓"_s}), 1);
        QCOMPARE(count(u"SELECT COUNT(*) FROM CK"_s), 4);
    }
};

QTEST_MAIN(TestMasterLists)
#include "tst_masterlists.moc"
