/*
 * Fans the window's calls out over two line grids and joins the results again. Loading splits the
 * lines by category, while reading and summing put the upper grid's part before the lower's, and
 * that order is what lets a refusal's row be traced back to a grid. Calls that carry a bare row
 * number go to the upper grid, the one grid() returns.
 */
#include "ui/DocLineSets.h"

#include "ui/DataGrid.h"
#include "ui/DocLineGrid.h"
#include "ui/GridModel.h"

#include <QSplitter>

using namespace Qt::StringLiterals;

namespace kalmor::ui {

DocLineSets::DocLineSets(DocLineGrid *upper, DocLineGrid *lower, QWidget *form)
    : DocLines(form), m_upper(upper), m_lower(lower), m_split(new QSplitter(Qt::Vertical, form))
{
    m_split->setObjectName(u"splitLineSets"_s);
    m_split->addWidget(upper->widget());
    m_split->addWidget(lower->widget());
    m_split->setStretchFactor(0, 1);
    m_split->setStretchFactor(1, 1);
    for (DocLineGrid *g : {upper, lower})
        connect(g, &DocLines::linesChanged, this, &DocLines::linesChanged);
}

DataGrid *DocLineSets::grid() const { return m_upper->grid(); }

QWidget *DocLineSets::widget() const { return m_split; }

QList<DataGrid *> DocLineSets::grids() const { return {m_upper->grid(), m_lower->grid()}; }

DataGrid *DocLineSets::gridFor(const Refusal &r, int *row) const
{
    // lines() gave the upper grid's lines first.
    const int above = m_upper->model()->rows();
    // A named set decides; without one the position does. With 3 upper rows, row 4 is in the lower
    // grid at 4 - 3 = 1, and row 2 stays 2 in the upper.
    const bool lower = r.lineSet != 0 ? r.lineSet == m_lower->lineSet().rules.DJLB : r.row >= above;
    *row = r.row < 0 ? -1 : lower ? r.row - above : r.row;
    return lower ? m_lower->grid() : m_upper->grid();
}

void DocLineSets::load(const QList<DocLine> &lines)
{
    // Lines of a category that matches neither grid land in the upper one, so none is dropped.
    QList<DocLine> up, down;
    for (const DocLine &l : lines)
        (l.DJLB == m_lower->lineSet().rules.DJLB ? down : up) << l;
    m_upper->load(up);
    m_lower->load(down);
}

QList<DocLine> DocLineSets::lines() { return m_upper->lines() + m_lower->lines(); }

void DocLineSets::setEditable(bool on)
{
    m_upper->setEditable(on);
    m_lower->setEditable(on);
}

bool DocLineSets::removeLine(int row) { return m_upper->removeLine(row); }

void DocLineSets::pickForCell(int row, const QString &field) { m_upper->pickForCell(row, field); }

void DocLineSets::dropSourceLines()
{
    m_upper->dropSourceLines();
    m_lower->dropSourceLines();
}

double DocLineSets::sumBCJSJE() const { return m_upper->sumBCJSJE() + m_lower->sumBCJSJE(); }

}  // namespace kalmor::ui
