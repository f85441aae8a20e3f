/*
 * Lists the documents made from one stock count and opens the one whose number is double-clicked.
 * ShowCountDocuments looks for an open window of the same count before it builds a new one. The
 * constructor reads the list once, so OpenRow goes back to the database by ID, and the number and
 * type found there choose the document window.
 */
#include "inventory/uCKBSBY.h"

#include "core/db/DocKinds.h"
#include "core/db/DocTypes.h"
#include "core/db/Sql.h"
#include "ui/DataGrid.h"
#include "ui/GridModel.h"
#include "ui/GridView.h"
#include "ui/KeyNavigation.h"
#include "ui/LookupSource.h"
#include "ui/MdiHost.h"
#include "ui/Messages.h"
#include "ui/WindowRegistry.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kalmor {

TfrmCKBSBY *frmCKBSBY = nullptr;

TfrmCKBSBY::TfrmCKBSBY(QWidget *owner, qint64 countId) : QWidget(owner), i_ID(countId)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(u"frmCKBSBY"_s);
    setWindowTitle(u"查看单据"_s);
    ui::TrackReference(this, frmCKBSBY);

    cxGrid1DBTableView1 = new ui::DataGrid(u"cxGrid1DBTableView1"_s, this);
    cxGrid1DBTableView1->setObjectName(u"cxGrid1"_s);
    ui::GridColumn djbh = ui::TextColumn(u"DJBH"_s, u"单据编号"_s, 120);
    djbh.footer = ui::FooterKind::Count;
    // ZDRID holds an operator's ID; this list lets the column show the name CZYXM instead.
    auto operators = ui::LookupSource::shared(u"CZY"_s);
    operators->load(u"SELECT ID, CZYBH, CZYXM FROM CZY ORDER BY ID"_s);
    cxGrid1DBTableView1->setColumns({ui::TextColumn(u"ID"_s, u"ID"_s, 40, false), djbh,
                                     ui::TextColumn(u"DJRQ"_s, u"单据日期"_s, 90),
                                     ui::TextColumn(u"ZDBH"_s, u"制单编号"_s, 120, false),
                                     ui::TextColumn(u"BZ"_s, u"备注"_s, 200),
                                     ui::LookupColumn(u"ZDRID"_s, u"制单人"_s, operators, u"CZYXM"_s, 80)});
    cxGrid1DBTableView1->setFooterVisible(true);
    // YDID ties a document to its count. The condition put in for %1 must bring no placeholder of
    // its own, since countId is the only value bound.
    cxGrid1DBTableView1->model()->open(
        u"SELECT ID, DJBH, DJRQ, ZDBH, BZ, ZDRID, DJLB FROM DJ WHERE YDID=? AND %1 ORDER BY ID"_s.arg(CountReportsSql(u"DJLB"_s)),
        {countId});
    // The hand over a number: it opens the document.
    cxGrid1DBTableView1->view()->viewport()->setMouseTracking(true);
    // The entered signal follows the mouse without a pressed button only because tracking is
    // switched on above.
    connect(cxGrid1DBTableView1->view(), &QAbstractItemView::entered, this, [this](const QModelIndex &i) {
        const bool number = cxGrid1DBTableView1->model()->columns().value(i.column()).field == u"DJBH"_s;
        cxGrid1DBTableView1->view()->viewport()->setCursor(number ? Qt::PointingHandCursor : Qt::ArrowCursor);
    });
    connect(cxGrid1DBTableView1, &ui::DataGrid::rowDoubleClicked, this, [this](int row, int column) {
        if (cxGrid1DBTableView1->model()->columns().value(column).field == u"DJBH"_s)
            OpenRow(row);
    });

    btnExit = new QPushButton(u"退出"_s, this);
    btnExit->setObjectName(u"btnExit"_s);
    connect(btnExit, &QPushButton::clicked, this, [this] { ui::CloseWindow(this); });
    auto *bar = new QHBoxLayout;
    bar->addWidget(btnExit);
    bar->addStretch();
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(bar);
    lay->addWidget(cxGrid1DBTableView1, 1);
    ui::InstallEntryKeys(this);
}

void TfrmCKBSBY::OpenRow(int row)
{
    if (row < 0 || row >= cxGrid1DBTableView1->model()->rows())
        return;
    const qint64 id = cxGrid1DBTableView1->model()->value(row, u"ID"_s).toLongLong();
    // The document may have been deleted since the list was read.
    QSqlQuery q;
    // A failed query ends here without the message below, which is kept for a document that is
    // gone.
    if (!OpenSQL(q, u"SELECT DJBH, DJLB FROM DJ WHERE ID=?"_s, {id}))
        return;
    if (!q.next()) {
        ui::ShowMessage(u"此单不存在，请重新搜索"_s, this);
        return;
    }
    const int djlb = q.value(1).toInt();
    // A type other than loss or surplus leaves the name empty, and then nothing opens.
    const QString window = djlb == DJLB::Loss ? u"TfrmBSD"_s : djlb == DJLB::Surplus ? u"TfrmBYD"_s : QString();
    if (!window.isEmpty())
        ui::OpenDocumentWindow(window, this, q.value(0).toString());
}

TfrmCKBSBY *ShowCountDocuments(QWidget *owner, qint64 countId)
{
    // The list of this count when it is open; another count's list stays as it is.
    for (QWidget *open : QApplication::allWidgets()) {
        // Closing hides the window at once, while WA_DeleteOnClose destroys it later from the
        // event loop. Without the isHidden test a window about to be destroyed could be returned.
        if (auto *w = qobject_cast<TfrmCKBSBY *>(open); w && w->i_ID == countId && !w->isHidden()) {
            ui::BringToFront(w);
            return w;
        }
    }
    auto *w = new TfrmCKBSBY(nullptr, countId);
    ui::ShowOwnedWindow(w, owner);
    return w;
}

}  // namespace kalmor
