#pragma once
// Shared by the master-data window tests: a database with the administrator signed in, an
// operator with chosen rights, dialogs answered by a queue of steps, the usual counts.
#include "TestDb.h"

#include "core/access/Rights.h"
#include "core/db/Sql.h"
#include "ui/DataGrid.h"
#include "ui/GridModel.h"
#include "ui/Modal.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <functional>

namespace kalmor::test {

// A fresh database for one test case with the administrator (operator 1) signed in, and signed
// out again when the case ends.
struct SignedInBooks {
    TestDatabase db;

    bool signIn()
    {
        if (!db.create())
            return false;
        CurCZYID = 1;
        return true;
    }
    void signOut()
    {
        CurCZYID = 0;
        db.drop();
    }
};

// Runs every dialog the windows open through the queue: each step does what a user would do in
// the dialog and returns its result; a dialog with no step left is cancelled.
class DialogSteps {
public:
    DialogSteps()
    {
        m_previous = ui::SetModalRunner([this](QDialog *d) {
            shown << QString::fromLatin1(d->metaObject()->className());
            if (steps.isEmpty())
                return int(QDialog::Rejected);
            d->show();
            return steps.takeFirst()(d);
        });
    }
    ~DialogSteps() { ui::SetModalRunner(m_previous); }

    QList<std::function<int(QDialog *)>> steps;
    QStringList shown;

private:
    ui::ModalRunner m_previous;
};

// A line box of a window by its object name.
inline QLineEdit *Box(QWidget *w, const QString &name)
{
    auto *e = w->findChild<QLineEdit *>(name);
    if (!e)
        qFatal("no box %s", qPrintable(name));
    return e;
}

// Replaces a box's text the way a user does: select all, then type (Chinese arrives whole, as
// from an input method).
inline void Type(QLineEdit *e, const QString &text)
{
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Delete);
    bool latin = true;
    for (QChar c : text)
        latin = latin && c.unicode() < 0x80;
    if (latin)
        QTest::keyClicks(e, text);
    else
        e->insert(text);
}

inline void Click(QPushButton *b) { QTest::mouseClick(b, Qt::LeftButton); }

inline int Count(const QString &sql, const Params &p = {}) { return SqlScalar(sql, p).toInt(); }

// The values of one field over a grid's rows, as text.
inline QStringList ColumnTexts(const ui::DataGrid *grid, const QString &field)
{
    QStringList out;
    for (int r = 0; r < grid->model()->rows(); ++r)
        out << grid->model()->value(r, field).toString();
    return out;
}

// Operator 2 with the given flags for one permission number (the others absent); 0 when it
// could not be made.
inline int OperatorWithRights(int tag, int xz, int xg, int sc)
{
    if (!ExecSQLText(QStringLiteral("INSERT INTO CZY (CZYBH, CZYXM, TY) VALUES ('002', '王五', 0)")))
        return 0;
    const int czy = SqlScalar(QStringLiteral("SELECT ID FROM CZY WHERE CZYBH='002'")).toInt();
    const qint64 qx = SqlScalar(QStringLiteral("SELECT ID FROM QX WHERE TAG=? ORDER BY ID"), {tag}).toLongLong();
    const bool ok = czy > 0 && qx > 0
                    && ExecSQLText(QStringLiteral("INSERT INTO CZYQX (CZYID,QXID,SY,XZ,XG,SC,DY,SH) VALUES (?,?,1,?,?,?,0,0)"),
                                   {czy, qx, xz, xg, sc});
    return ok ? czy : 0;
}

}  // namespace kalmor::test
