#pragma once
// The lines grid of the document window: the goods line columns, and every change the user
// makes routed through the line entry rules of core (typed checks, recalculation, goods and unit
// changes, last price), the barcode typed into a goods cell, the pickers of a double click and
// the delete guard. The rows live in the grid's model until the window hands them to the store.
#include "core/db/DocTypes.h"
#include "core/masters/GoodsUnits.h"
#include "core/lines/LineEntry.h"
#include "ui/DocKind.h"
#include "ui/DocLines.h"

#include <QDate>
#include <QHash>
#include <functional>

class QWidget;

namespace kalmor::ui {

class DataGrid;
class GridModel;
struct DocKind;
struct DocLineSet;

class DocLineGrid : public DocLines {
    Q_OBJECT
public:
    // What the lines read from the header while they are entered.
    struct Header {
        std::function<QString()> ZDBH;
        std::function<qint64()> CKID;
        std::function<qint64()> DWID;  // the partner, for last prices
        std::function<QDate()> JHRQ;   // the delivery date, for new order lines
        std::function<qint64()> CKID2;  // the second warehouse, for new lines that carry one
    };

    // The lines of the kind's first set (DocKind::lines and lineCaptions), or of `set`.
    DocLineGrid(const DocKind &kind, QWidget *form, Header header, const DocLineSet *set = nullptr);

    const DocLineSet &lineSet() const { return m_set; }

    DataGrid *grid() const override { return m_grid; }
    GridModel *model() const;
    LineEntry &entry() { return m_entry; }

    // Shows a stored document's lines (or none).
    void load(const QList<DocLine> &lines) override;
    // Appends lines made in code (生单) with the change handlers detached, as they come: no
    // new-line defaults, no recalculation; each takes the header's ZDBH, the kind's category
    // where it has none and a fresh GUID where it has none.
    void fill(const QList<LineValues> &lines);
    // The lines as the store takes them: lines bringing goods in at their price carry their own
    // amount as cost; the cost of lines taken from stock is set by the store when it applies.
    // Untouched new lines at the end are left out.
    QList<DocLine> lines() override;
    // A new line nothing was chosen or typed into.
    bool untouched(int row) const;
    // A count's "引入": a new line of each goods in its base unit (the new-line defaults and the
    // goods change run as when it is chosen), and a line's book quantities with its differences.
    void appendGoodsLines(const QList<qint64> &goods);
    void setBookQuantities(int row, double zmsl, double fzmsl);
    void setEditable(bool on) override;

    // The user's actions on a line, as the grid's editors and menus call them.
    // Typed into a cell (an amount, the goods, the unit, the warehouse, the note): false when
    // refused (the message was shown) or not editable.
    bool typeValue(int row, const QString &field, const QVariant &value);
    // Deletes a line unless the kind's guard refuses it (message shown). The goods and unit of a
    // line that another document took stay as they are in every kind.
    bool removeLine(int row) override;
    // Every line goes, or none when the kind's guard refuses one of them (its message is shown
    // once): 选单 replacing the lines.
    bool removeAllLines();
    // The partner changed: the lines taken from other documents go.
    void dropSourceLines() override;
    // The double click of a cell: the picker of its column.
    void pickForCell(int row, const QString &field) override;

    // Sum of the lines' settled-now amounts (UpdateYYJE).
    double sumBCJSJE() const override;

private:
    void newLine(int row);
    LineValues read(int row) const;
    void write(int row, const LineValues &line);
    void setGoods(int row, qint64 hpid, qint64 unit);
    void refreshCalculated(int row);
    bool goodsLocked(int row) const;
    bool deleteGuarded(int row) const;
    Amount returnableFor(int row) const;
    Amount takenFor(int row) const;
    void readTakenLines(const QList<DocLine> &lines);
    void viaPicker(const std::function<void()> &pick);
    const GoodsSlots &slotsOf(qint64 hpid);
    void prefetchGoods(const QList<DocLine> &lines);
    QString barcodeOf(qint64 hpid, qint64 dwid);
    QWidget *goodsEditor(QWidget *parent, const QString &display);
    QWidget *unitEditor(QWidget *parent, int row);

    const DocKind &m_kind;
    DocLineSet m_set;
    QWidget *m_form;
    Header m_header;
    LineEntry m_entry;
    DataGrid *m_grid;
    QHash<qint64, DocLine> m_stored;    // the stored lines by ID, for the columns not edited here
    QHash<qint64, GoodsSlots> m_slots;  // unit slots of the goods shown
    QHash<std::pair<qint64, qint64>, QString> m_barcodes;  // by goods and unit
    // Stored lines other documents took lines from, with the quantity those lines hold.
    QHash<qint64, double> m_taken;
    QString s_TM;                       // the text typed into a goods cell
};

}  // namespace kalmor::ui
