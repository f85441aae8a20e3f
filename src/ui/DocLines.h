#pragma once
// What the document window frame asks of the line grid of its kind, whichever it shows: goods
// lines (DocLineGrid), settlement lines of a payment or receipt (DocSettlementGrid), or the
// subject lines of other income and general expenses (DocSubjectGrid). The kind's description
// chooses (DocKind::lineGrid); the rows live in the grid's model until the window hands them to
// the store.
#include "core/db/DocTypes.h"

#include <QObject>

namespace kalmor::ui {

class DataGrid;
class GridModel;

class DocLines : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual DataGrid *grid() const = 0;
    GridModel *lineModel() const;
    // Lines shown in more than one grid (DocLineSets) say so here; one grid is the default.
    // The widget the window lays out.
    virtual QWidget *widget() const;
    // Every grid, for its saved column layout and its pending cell edit.
    virtual QList<DataGrid *> grids() const;
    // The grid a refusal points at, and there its row (-1: none): the refusal's row counts the
    // document's lines in the order lines() gave them.
    virtual DataGrid *gridFor(const Refusal &r, int *row) const;

    // Shows a stored document's lines (or none).
    virtual void load(const QList<DocLine> &lines) = 0;
    // The lines as the store takes them.
    virtual QList<DocLine> lines() = 0;
    virtual void setEditable(bool on) = 0;
    // Deletes a line unless the grid refuses it (message shown).
    virtual bool removeLine(int row) = 0;
    // The double click of a cell: the picker of its column, when it has one.
    virtual void pickForCell(int row, const QString &field) = 0;
    // The header's partner changed: the lines that belong to another partner go.
    virtual void dropSourceLines() = 0;
    // Sum of the lines' settled-now amounts (the unallocated amount YYJE).
    virtual double sumBCJSJE() const = 0;

signals:
    // A line was added, changed or removed by the user.
    void linesChanged();
};

}  // namespace kalmor::ui
