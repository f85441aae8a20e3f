/*
 * Edits the stored column settings of one grid and writes the changed rows back in a single
 * transaction. The caller sets s_CTMC and s_WGMC first, then calls LoadLPZ(), which filters by
 * them, and runs the dialog. b_Ret tells afterwards whether anything was committed by the confirm
 * button.
 */
#include "ui/uLPZ.h"

#include "core/db/Database.h"
#include "core/db/Sql.h"
#include "core/db/StoredValues.h"
#include "ui/DataGrid.h"
#include "ui/GridLayout.h"
#include "ui/GridModel.h"
#include "ui/KeyNavigation.h"
#include "ui/Messages.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kalmor::ui {

TfrmLPZ::TfrmLPZ(QWidget *parent)
    : QDialog(parent), cxGrid1DBTableView1(new DataGrid(u"cxGrid1DBTableView1"_s, this)),
      btnQD(new QPushButton(u"确定"_s, this)), btnClose(new QPushButton(u"关闭"_s, this))
{
    setObjectName(u"frmLPZ"_s);
    setWindowTitle(u"列配置"_s);
    btnQD->setObjectName(u"btnQD"_s);
    btnClose->setObjectName(u"btnClose"_s);
    GridColumn lbt = TextColumn(u"LBT"_s, u"列标题"_s, 140);
    const GridColumn zbt = StoredTextColumn(u"LPZ"_s, u"ZBT"_s, u"自定义标题"_s, 140);
    GridColumn kd = NumberColumn(u"KD"_s, u"宽度"_s, u"0"_s, 60);
    kd.editable = true;
    GridColumn xs = CheckColumn(u"XS"_s, u"显示"_s, 50);
    xs.editable = true;
    cxGrid1DBTableView1->setColumns({lbt, zbt, kd, xs});
    cxGrid1DBTableView1->setEditable(true);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnQD);
    buttons->addWidget(btnClose);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(cxGrid1DBTableView1);
    lay->addLayout(buttons);
    resize(460, 420);

    connect(btnQD, &QPushButton::clicked, this, &TfrmLPZ::btnQDClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    InstallEntryKeys(this);
}

// Resets b_Ret as well, so a reused dialog doesn't report an earlier save.
bool TfrmLPZ::LoadLPZ()
{
    b_Ret = false;
    QString sql = u"SELECT ID, LMC, LBT, ZBT, KD, XS FROM LPZ WHERE CTMC=? AND WGMC=?"_s;
    Params params{s_CTMC, s_WGMC};
    // Each excluded name adds one condition and one parameter together, which keeps placeholders
    // and values in step: two names make four of each.
    for (const QString &name : SystemColumnNames()) {
        sql += u" AND LMC<>?"_s;
        params << name;
    }
    // ID settles the order of columns that share a WZ.
    sql += u" ORDER BY WZ ASC, ID ASC"_s;
    return cxGrid1DBTableView1->model()->open(sql, params);
}

// All changed rows are written or none: a row that fails the check or the update returns before
// the commit and leaves the dialog open.
void TfrmLPZ::btnQDClick()
{
    cxGrid1DBTableView1->postEdit();
    GridModel *m = cxGrid1DBTableView1->model();
    Transaction tx;
    for (int r = 0; r < m->rows(); ++r) {
        if (m->rowState(r) == GridModel::RowState::Unchanged)
            continue;
        const QVariant kd = m->value(r, u"KD"_s);
        const QVariant xs = m->value(r, u"XS"_s);
        const RecordResult bad = CheckStoredValues(u"LPZ"_s, {{u"ZBT"_s, m->value(r, u"ZBT"_s)}, {u"KD"_s, kd}});
        if (!bad.ok) {
            // Rows count from 0 here but from 1 in the message.
            ShowMessage(u"第%1行，"_s.arg(r + 1) + bad.message, this);
            return;
        }
        // An empty width is stored as NULL, not 0; XS is stored as 1 for a non-zero value, and as
        // 0 for zero or NULL.
        if (!ExecSQLText(u"UPDATE LPZ SET ZBT=?, KD=?, XS=? WHERE ID=?"_s,
                         {m->value(r, u"ZBT"_s), kd.isNull() ? QVariant() : QVariant(kd.toInt()),
                          (!xs.isNull() && xs.toInt() != 0) ? 1 : 0, m->value(r, u"ID"_s)}))
            return;
    }
    if (!tx.commit())
        return;
    // Only after the commit, so that a failed attempt leaves the rows marked as changed and the
    // next one writes them again.
    m->acceptChanges();
    b_Ret = true;
    accept();
}

}  // namespace kalmor::ui
