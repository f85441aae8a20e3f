/*
 * Paints one line of totals aligned with the columns of the grid view above it. Nothing is cached:
 * each paint asks the model for the texts and the header for the positions. The connected signals
 * cover column geometry and scrolling, so changed totals appear with the next repaint.
 */
#include "ui/GridFooter.h"

#include "ui/GridModel.h"
#include "ui/GridView.h"

#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>

namespace kalmor::ui {

GridFooter::GridFooter(GridView *view, QWidget *parent) : QWidget(parent), m_view(view)
{
    // A grid squeezed by its window gives up rows, never its footer.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto repaint = [this] { update(); };
    QHeaderView *h = view->horizontalHeader();
    connect(h, &QHeaderView::sectionResized, this, repaint);
    connect(h, &QHeaderView::sectionMoved, this, repaint);
    connect(h, &QHeaderView::geometriesChanged, this, repaint);
    connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, this, repaint);
}

// The fixed vertical policy makes this height binding; a font 16 pixels high gives a footer of 24.
QSize GridFooter::sizeHint() const { return QSize(100, fontMetrics().height() + 8); }

QString GridFooter::text(int column) const
{
    const GridModel *m = m_view->gridModel();
    // An unset model or an index out of range gives an empty text.
    return m && column >= 0 && column < m->columnCount() ? m->footerText(column) : QString();
}

void GridFooter::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Button));
    p.setPen(palette().color(QPalette::Mid));
    p.drawLine(rect().topLeft(), rect().topRight());
    const GridModel *m = m_view->gridModel();
    if (!m)
        return;
    const QHeaderView *h = m_view->horizontalHeader();
    const int left = m_view->frameWidth() + m_view->verticalHeader()->width();
    const int right = left + m_view->viewport()->width();
    // Section positions are relative to the viewport and turn negative when scrolled: with left at
    // 30, a section at -20 starts at x 10, and the clip hides what would run under the row header.
    p.setClipRect(QRect(left, 0, right - left, height()));
    p.setPen(palette().color(QPalette::WindowText));
    for (int c = 0; c < m->columnCount(); ++c) {
        if (h->isSectionHidden(c))
            continue;
        const QString t = m->footerText(c);
        if (t.isEmpty())
            continue;
        const QRect cell(left + h->sectionViewportPosition(c), 0, h->sectionSize(c), height());
        // A sum is right-aligned even in a column not marked numeric, while a count follows its
        // column's kind.
        const Qt::Alignment align = m->columns().at(c).isNumeric() || m->columns().at(c).footer == FooterKind::Sum
                                        ? Qt::AlignRight | Qt::AlignVCenter
                                        : Qt::AlignLeft | Qt::AlignVCenter;
        p.drawText(cell.adjusted(3, 0, -3, 0), align, t);
    }
}

}  // namespace kalmor::ui
