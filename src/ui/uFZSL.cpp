/*
 * Shows a quantity as counts in up to three units of the goods, lets the counts be edited and
 * turns them back into one quantity in the line's unit. The constructor loads the unit slots and
 * fills one grid row per slot; confirming reads the same rows back by position. Row number, slot
 * number and position in the counts must therefore agree throughout.
 */
#include "ui/uFZSL.h"

#include "core/db/Money.h"
#include "ui/DataGrid.h"
#include "ui/GridModel.h"
#include "ui/KeyNavigation.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kalmor::ui {

TfrmFZSL::TfrmFZSL(QWidget *owner, qint64 iHPID, qint64 iDWID, double dSL, bool bRet)
    : QDialog(owner), i_HPID(iHPID), i_DWID(iDWID), d_SL(dSL), b_Ret(bRet),
      cxGrid1TableView1(new DataGrid(u"cxGrid1TableView1"_s, this)), btnQD(new QPushButton(u"确定"_s, this)),
      btnTC(new QPushButton(u"退出"_s, this))
{
    setObjectName(u"frmFZSL"_s);
    setWindowTitle(u"多单位录入"_s);
    btnQD->setObjectName(u"btnQD"_s);
    btnTC->setObjectName(u"btnTC"_s);

    GridColumn sl = NumberColumn(u"SL"_s, u"数量"_s, u"0.####"_s, 90);
    sl.editable = true;
    cxGrid1TableView1->setColumns({TextColumn(u"XMMC"_s, u"项目"_s, 90), TextColumn(u"DWMC"_s, u"单位名称"_s, 90), sl,
                                   NumberColumn(u"DWGX"_s, u"单位关系"_s, u"0.####"_s, 80)});
    cxGrid1TableView1->setEditable(true);
    GridModel *m = cxGrid1TableView1->model();

    // The line's quantity broken down into the slots: whole auxiliary 2, whole auxiliary 1, the
    // base rest; a part that is 0 stays empty.
    m_slots = LoadGoodsSlots(i_HPID);
    const UnitBreakdown b = BreakDownQty(m_slots, ToBaseQty(m_slots, i_DWID, d_SL));
    // Base unit first, in slot order, although the breakdown takes the largest unit first.
    const double counts[3] = {b.c0, b.c1, b.c2};
    const QString names[3] = {u"基本单位"_s, u"辅助单位1"_s, u"辅助单位2"_s};
    QVector<QVector<QVariant>> rows;
    for (int i = 0; i < 3; ++i) {
        const GoodsSlot &s = m_slots[size_t(i)];
        // Zero becomes a null value, which leaves the cell blank for the count as well as for the
        // ratio.
        rows.append({names[i], s.DWMC, counts[i] != 0 ? QVariant(counts[i]) : QVariant(),
                     s.DWGX != 0 ? QVariant(s.DWGX) : QVariant()});
    }
    m->setRows({u"XMMC"_s, u"DWMC"_s, u"SL"_s, u"DWGX"_s}, rows);
    // Only the quantity of a slot that has a ratio is typed; everything else is shown only.
    m->setCellLock([this](int row, const QString &field) {
        return field != u"SL"_s || m_slots[size_t(row)].DWGX == 0;
    });

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnQD);
    buttons->addWidget(btnTC);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(cxGrid1TableView1);
    lay->addLayout(buttons);
    resize(420, 200);

    connect(btnQD, &QPushButton::clicked, this, &TfrmFZSL::btnQDClick);
    connect(btnTC, &QPushButton::clicked, this, &QDialog::reject);
    InstallEntryKeys(this);
}

void TfrmFZSL::btnQDClick()
{
    // A count still in its cell editor has to reach the model before the values are read.
    cxGrid1TableView1->postEdit();
    GridModel *m = cxGrid1TableView1->model();
    std::array<double, 3> counts{};
    for (int i = 0; i < 3; ++i)
        counts[size_t(i)] = Num(m->value(i, u"SL"_s));
    // The former quantity goes in as the last argument and is then replaced by the result. b_Ret
    // is set only here; leaving by btnTC keeps d_SL and b_Ret as the caller passed them.
    d_SL = MultiUnitQtyToLine(m_slots, i_DWID, counts, d_SL);
    b_Ret = true;
    accept();
}

}  // namespace kalmor::ui
