/*
 * Shows the prices for one goods and unit in a grid and returns the one chosen. The constructor
 * reads the list and records in opened whether that worked; btnOKClick stores the choice in d_DJ
 * and b_Ret. PickLinePrice runs the whole sequence and answers nullopt for every outcome without a
 * price, so its caller cannot tell a cancel from a failed read.
 */
#include "ui/uXZDJ.h"

#include "core/lines/LinePrice.h"
#include "ui/DataGrid.h"
#include "ui/GridLayout.h"
#include "ui/GridModel.h"
#include "ui/KeyNavigation.h"
#include "ui/Modal.h"
#include "ui/NumberFormat.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kalmor::ui {

TfrmXZDJ::TfrmXZDJ(QWidget *owner, qint64 iHPID, qint64 iDWID) : QDialog(owner), i_HPID(iHPID), i_DWID(iDWID)
{
    setObjectName(u"frmXZDJ"_s);
    setWindowTitle(u"选择单价"_s);
    cxGrid1DBTableView1 = new DataGrid(u"cxGrid1DBTableView1"_s, this);
    cxGrid1DBTableView1->setColumns({TextColumn(u"DJN"_s, u"价格类型"_s, 120),
                                     NumberColumn(u"DJ"_s, u"单价"_s, kMoneyFormat, 100)});
    btnOK = new QPushButton(u"确定"_s, this);
    btnOK->setObjectName(u"btnOK"_s);
    btnCancel = new QPushButton(u"取消"_s, this);
    btnCancel->setObjectName(u"btnCancel"_s);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(cxGrid1DBTableView1);
    lay->addLayout(buttons);
    resize(320, 240);

    connect(btnOK, &QPushButton::clicked, this, &TfrmXZDJ::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cxGrid1DBTableView1, &DataGrid::rowDoubleClicked, this, [this] { btnOKClick(); });
    InstallEntryKeys(this);

    // Comes after setColumns, as a stored layout needs the columns it applies to; done saves it
    // again.
    LoadGridLayout(this, cxGrid1DBTableView1);
    bool ok = true;
    const QList<PriceChoice> choices = PriceChoices(i_HPID, i_DWID, &ok);
    // A constructor cannot return a failure, so whoever creates the dialog has to test this before
    // showing it.
    opened = ok;
    QVector<QVector<QVariant>> rows;
    // A missing price becomes a null value, which keeps it distinct from a price of 0 when
    // btnOKClick reads the row back.
    for (const PriceChoice &c : choices)
        rows.append({c.DJN, c.DJ ? QVariant(*c.DJ) : QVariant()});
    cxGrid1DBTableView1->model()->setRows({u"DJN"_s, u"DJ"_s}, std::move(rows));
    if (cxGrid1DBTableView1->model()->rows() > 0)
        cxGrid1DBTableView1->setCurrentRow(0);
}

void TfrmXZDJ::btnOKClick()
{
    const int row = cxGrid1DBTableView1->currentRow();
    if (row < 0)
        return;
    const QVariant v = cxGrid1DBTableView1->model()->value(row, u"DJ"_s);
    // Rebuilds the choice from the grid so IsChoosablePrice can judge it; the name plays no part
    // and stays empty. A null cell gives an empty Amount and is refused, while 12.5 passes and
    // ends up in d_DJ.
    const PriceChoice c{QString(), v.isNull() ? Amount() : Amount(v.toDouble())};
    if (!IsChoosablePrice(c))
        return;  // an empty or 0 price is no choice: the picker stays open
    // Dereferencing relies on the check above having refused an empty price.
    d_DJ = *c.DJ;
    b_Ret = true;
    accept();
}

// QDialog's accept and reject both end here, so the grid layout is saved whether a price was taken
// or not.
void TfrmXZDJ::done(int r)
{
    SaveGridLayout(this, cxGrid1DBTableView1);
    QDialog::done(r);
}

std::optional<double> PickLinePrice(QWidget *parent, const LineValues &line)
{
    // Tested first, because constructing the dialog already queries the prices.
    if (!CanPickLinePrice(line))
        return std::nullopt;
    TfrmXZDJ dlg(parent, line.HPID, line.DWID);
    if (!dlg.opened)
        return std::nullopt;
    ExecModal(&dlg);
    if (!dlg.b_Ret)
        return std::nullopt;
    return dlg.d_DJ;
}

}  // namespace kalmor::ui
