#include "ui/DocLineGrid.h"

#include "core/books/DocChecks.h"
#include "core/books/DocNumbers.h"
#include "core/db/DocKinds.h"
#include "core/db/Money.h"
#include "core/masters/Pickers.h"
#include "core/db/Sql.h"
#include "ui/DataGrid.h"
#include "ui/DateBox.h"
#include "ui/DocKind.h"
#include "ui/DocLineColumns.h"
#include "ui/GridModel.h"
#include "ui/GridView.h"
#include "ui/LineUnits.h"
#include "ui/LookupColumns.h"
#include "ui/LookupEdit.h"
#include "ui/LookupSource.h"
#include "ui/Messages.h"
#include "ui/NumberFormat.h"
#include "ui/PickerRoutines.h"
#include "ui/DocGridParts.h"
#include "ui/uXZDJ.h"

#include <QSqlQuery>

#include <utility>

using namespace Qt::StringLiterals;

namespace kalmor::ui {

namespace {

// The row of the grid's model as a record, for ReadLineValues / WriteLineValues.
struct RowRecord {
    GridModel *m;
    int row;
    int indexOf(const QString &f) const { return m->fieldIndex(f); }
    QVariant value(const QString &f) const { return m->value(row, f); }
    void setValue(const QString &f, const QVariant &v) { m->setValue(row, f, v); }
};

// A date cell: the line's date, or the given one when it has none yet.
QWidget *dateEditor(QWidget *parent, const QDate &shown)
{
    auto *e = new DateBox(parent);
    e->setEmptyAllowed(true);
    e->setFrame(false);
    e->setDate(shown.isValid() ? shown : QDate::currentDate());
    return e;
}

LineValues toValues(const DocLine &l)
{
    LineValues v;
    v.HPID = l.HPID;
    v.CKID = l.CKID;
    v.DWID = l.DWID;
    v.YDID = l.YDID;
    v.DJLB = l.DJLB;
    v.ZDBH = l.ZDBH;
    v.GUID = l.GUID;
    v.BZ = l.BZ;
    v.SL = l.SL;
    v.JE = l.JE;
    v.DJ = l.DJ;
    v.ZK = l.ZK;
    v.ZHDJ = l.ZHDJ;
    v.ZHJE = l.ZHJE;
    v.SHL = l.SHL;
    v.HSDJ = l.HSDJ;
    v.SHE = l.SHE;
    v.JSHJ = l.JSHJ;
    v.CBJE = l.CBJE;
    v.FSL = l.FSL;
    v.THSL = l.THSL;
    v.SHSL = l.SHSL;
    return v;
}

void overlay(DocLine &l, const LineValues &v)
{
    l.HPID = v.HPID;
    l.CKID = v.CKID;
    l.DWID = v.DWID;
    l.YDID = v.YDID;
    l.DJLB = v.DJLB;
    l.ZDBH = v.ZDBH;
    l.GUID = v.GUID;
    l.BZ = v.BZ;
    l.SL = v.SL;
    l.JE = v.JE;
    l.DJ = Val(v.DJ);
    l.ZK = v.ZK;  // an empty discount stays empty (counts as 0), as the window shows it
    l.ZHDJ = Val(v.ZHDJ);
    l.ZHJE = Val(v.ZHJE);
    l.SHL = Val(v.SHL);
    l.HSDJ = Val(v.HSDJ);
    l.SHE = Val(v.SHE);
    l.JSHJ = Val(v.JSHJ);
    l.CBJE = Val(v.CBJE);
    l.FSL = Val(v.FSL);
}

}  // namespace

DocLineGrid::DocLineGrid(const DocKind &kind, QWidget *form, Header header, const DocLineSet *set)
    : DocLines(form), m_kind(kind), m_set(set ? *set : DocLineSet{kind.lines, u"cxGrid1DBTableView1"_s, kind.lineCaptions}),
      m_form(form), m_header(std::move(header)), m_entry(m_set.rules)
{
    m_grid = new DataGrid(m_set.view, form);
    m_grid->setObjectName(m_set.view.left(m_set.view.indexOf(u"DBTableView"_s)));  // "cxGrid1"
    QList<GridColumn> cols = DocLineColumns(kind, m_set);
    for (GridColumn &c : cols) {
        if (c.name == m_set.view + u"HPBH"_s || c.name == m_set.view + u"HPMC"_s) {
            c.editor = [this, display = c.lookupDisplay](QWidget *parent, int) { return goodsEditor(parent, display); };
            c.lookupTakesText = true;  // a barcode, read by typeValue
        } else if (c.field == u"TZJE"_s) {
            c.compute = [this](int row) {
                // The adjustment: the new value less the old one.
                return QVariant(Round4(model()->value(row, u"ZHJE"_s).toDouble() - model()->value(row, u"JE"_s).toDouble()));
            };
        } else if (c.field == u"DWID"_s) {
            c.editor = [this](QWidget *parent, int row) { return unitEditor(parent, row); };
        } else if (c.field == u"JHRQ"_s) {
            c.editor = [this](QWidget *parent, int row) {
                const QDate d = model()->value(row, u"JHRQ"_s).toDate();
                return dateEditor(parent, d.isValid() ? d : m_header.JHRQ());
            };
        }
    }
    m_grid->setColumns(cols);
    m_grid->setFooterVisible(true);
    m_grid->setAppendAllowed(true);
    model()->setFields(DocLineFields());
    model()->setEditHook([this](int row, const QString &field, const QVariant &v) { return typeValue(row, field, v); });
    // The goods and unit of a line that another document took stay as they are: that document's
    // line copied them, and what it counts against this line is in this line's unit.
    model()->setCellLock([this](int row, const QString &field) {
        return (field.compare(u"HPID"_s, Qt::CaseInsensitive) == 0 || field.compare(u"DWID"_s, Qt::CaseInsensitive) == 0)
               && goodsLocked(row);
    });
    connect(m_grid, &DataGrid::rowAppended, this, &DocLineGrid::newLine);
    connect(m_grid, &DataGrid::rowDoubleClicked, this, [this](int row, int column) {
        if (column >= 0 && column < model()->columns().size())
            pickForCell(row, model()->columns().at(column).field);
    });

    AddRowDeleteAction(m_grid, u"actDeleteLine"_s, [this](int row) { removeLine(row); });
}

GridModel *DocLineGrid::model() const { return m_grid->model(); }

void DocLineGrid::setEditable(bool on) { SetRowsEditable(m_grid, on); }

void DocLineGrid::prefetchGoods(const QList<DocLine> &lines)
{
    // The unit slots and barcodes of every goods on the document in a few statements, rather
    // than two per line.
    QList<qint64> ids;
    for (const DocLine &l : lines)
        if (l.HPID && !m_slots.contains(l.HPID) && !ids.contains(l.HPID))
            ids << l.HPID;
    constexpr int kChunk = 500;
    for (int from = 0; from < ids.size(); from += kChunk) {
        const QList<qint64> part = ids.mid(from, kChunk);
        BoundSql s{u"SELECT D.HPID, D.XM, D.DWID, (SELECT DWMC FROM DW WHERE ID=D.DWID) AS DWMC, D.DWGX, D.TM "
                   "FROM DDW D WHERE D.XM BETWEEN 0 AND 2"_s, {}};
        AppendInCondition(s, u"D.HPID"_s, part);
        s.sql += u" ORDER BY D.HPID, D.XM, D.ID"_s;
        QSqlQuery q;
        if (!OpenSQL(q, s.sql, s.params))
            return;  // the lines fall back to reading their goods one by one
        for (qint64 id : part)
            m_slots.insert(id, GoodsSlots{});
        while (q.next()) {
            const qint64 hp = q.value(0).toLongLong();
            GoodsSlot &slot = m_slots[hp][q.value(1).toInt()];
            slot.DWID = q.value(2).toLongLong();
            slot.DWMC = q.value(3).toString();
            slot.DWGX = Num(q.value(4));
            const auto key = std::pair(hp, slot.DWID);
            if (!m_barcodes.contains(key))
                m_barcodes.insert(key, q.value(5).toString());  // the lowest slot of the unit
        }
    }
}

QString DocLineGrid::barcodeOf(qint64 hpid, qint64 dwid)
{
    const auto key = std::pair(hpid, dwid);
    auto it = m_barcodes.constFind(key);
    if (it != m_barcodes.constEnd())
        return it.value();
    return *m_barcodes.insert(key, GetUnitBarcode(hpid, dwid));
}

void DocLineGrid::load(const QList<DocLine> &lines)
{
    m_stored.clear();
    m_barcodes.clear();  // goods may have changed since the last document was shown
    m_slots.clear();
    prefetchGoods(lines);
    readTakenLines(lines);
    QVector<QVector<QVariant>> rows;
    rows.reserve(lines.size());
    const QStringList fields = DocLineFields();
    for (const DocLine &l : lines) {
        m_stored.insert(l.ID, l);
        const LineValues v = toValues(l);
        QVector<QVariant> r;
        r.reserve(fields.size());
        r << l.ID;
        for (const QString &c : LineValueColumns())
            r << LineColumnValue(v, c);
        r << (l.CKID2 ? QVariant(l.CKID2) : QVariant()) << (l.JHRQ.isValid() ? QVariant(l.JHRQ) : QVariant())
          << barcodeOf(l.HPID, l.DWID)
          << GetFZSLText(slotsOf(l.HPID), l.DWID, l.sl()) << l.ZMSL << l.FZMSL << Round4(l.sl() - l.ZMSL)
          << Round4(l.FSL - l.FZMSL);
        rows << r;
    }
    model()->setRows(fields, std::move(rows));
}

bool DocLineGrid::untouched(int row) const
{
    // A new line holds only what the grid gave it (warehouse, discount, tax rate, its key):
    // nothing the operator chose or typed.
    const GridModel *m = model();
    if (m->value(row, u"ID"_s).toLongLong() != 0 || m->value(row, u"HPID"_s).toLongLong() != 0 ||
        m->value(row, u"YDID"_s).toLongLong() != 0 || !m->value(row, u"BZ"_s).toString().isEmpty())
        return false;
    for (const QString &f : {u"SL"_s, u"DJ"_s, u"JE"_s, u"ZHDJ"_s, u"ZHJE"_s, u"JSHJ"_s, u"FSL"_s})
        if (!m->value(row, f).isNull())
            return false;
    return true;
}

QList<DocLine> DocLineGrid::lines()
{
    // Untouched lines at the end (appended and left) are no lines: not saved, and no reason to
    // refuse the save. The lines before keep the numbers the grid shows them by.
    int count = model()->rows();
    while (count > 0 && untouched(count - 1))
        --count;
    QList<DocLine> out;
    for (int r = 0; r < count; ++r) {
        const qint64 id = model()->value(r, u"ID"_s).toLongLong();
        DocLine l = m_stored.value(id);
        l.ID = id;
        LineValues v = read(r);
        m_entry.BeforeStore(v);  // goods coming in at their price; the store costs the others
        overlay(l, v);
        l.JHRQ = model()->value(r, u"JHRQ"_s).toDate();
        l.CKID2 = model()->value(r, u"CKID2"_s).toLongLong();
        l.ZMSL = model()->value(r, u"ZMSL"_s).toDouble();
        l.FZMSL = model()->value(r, u"FZMSL"_s).toDouble();
        out << l;
    }
    return out;
}

LineValues DocLineGrid::read(int row) const { return ReadLineValues(RowRecord{model(), row}); }

void DocLineGrid::write(int row, const LineValues &line)
{
    RowRecord rec{model(), row};
    WriteLineValues(line, rec);
}

void DocLineGrid::newLine(int row)
{
    // Lines filled in code (fill) come with their own values: the defaults stay out.
    if (!m_entry.handlersAttached())
        return;
    LineValues line;
    m_entry.NewLine(line, m_header.ZDBH(), m_header.CKID(), NewGUIDString());
    write(row, line);
    if (const QDate d = m_header.JHRQ ? m_header.JHRQ() : QDate(); d.isValid())
        model()->setValue(row, u"JHRQ"_s, d);  // the header's delivery date of this moment
    if (const qint64 ck2 = m_header.CKID2 ? m_header.CKID2() : 0; ck2 && m_set.captions.contains(u"CKID2"_s))
        model()->setValue(row, u"CKID2"_s, ck2);  // the header's second warehouse
    emit linesChanged();
}

void DocLineGrid::fill(const QList<LineValues> &lines)
{
    const LineEntry::Detached detached = m_entry.detach();
    QList<DocLine> goods;
    for (const LineValues &v : lines) {
        DocLine l;
        l.HPID = v.HPID;
        goods << l;
    }
    prefetchGoods(goods);
    for (LineValues v : lines) {
        v.ZDBH = m_header.ZDBH();
        if (v.DJLB == 0)
            v.DJLB = m_set.rules.DJLB ? m_set.rules.DJLB : m_kind.djlb;
        if (v.GUID.isEmpty())
            v.GUID = NewGUIDString();
        const int row = model()->appendRow();
        write(row, v);
        refreshCalculated(row);
    }
    emit linesChanged();
}

const GoodsSlots &DocLineGrid::slotsOf(qint64 hpid)
{
    auto it = m_slots.find(hpid);
    if (it == m_slots.end())
        it = m_slots.insert(hpid, hpid ? LoadGoodsSlots(hpid) : GoodsSlots{});
    return it.value();
}

void DocLineGrid::refreshCalculated(int row)
{
    const LineValues l = read(row);
    model()->setValue(row, u"TM"_s, barcodeOf(l.HPID, l.DWID));
    model()->setValue(row, u"FZSL"_s, GetFZSLText(slotsOf(l.HPID), l.DWID, Val(l.SL)));
    // A count's differences, empty values counting as 0.
    model()->setValue(row, u"CYS"_s, Round4(Val(l.SL) - model()->value(row, u"ZMSL"_s).toDouble()));
    model()->setValue(row, u"FCYS"_s, Round4(Val(l.FSL) - model()->value(row, u"FZMSL"_s).toDouble()));
}

void DocLineGrid::appendGoodsLines(const QList<qint64> &goods)
{
    QList<DocLine> wanted;  // the unit slots and barcodes of all of them first, in a few statements
    for (qint64 hpid : goods) {
        DocLine l;
        l.HPID = hpid;
        wanted << l;
    }
    prefetchGoods(wanted);
    for (qint64 hpid : goods) {
        const int row = model()->appendRow();
        newLine(row);
        setGoods(row, hpid, 0);
    }
}

void DocLineGrid::setBookQuantities(int row, double zmsl, double fzmsl)
{
    model()->setValue(row, u"ZMSL"_s, zmsl);
    model()->setValue(row, u"FZMSL"_s, fzmsl);
    refreshCalculated(row);
}

bool DocLineGrid::goodsLocked(int row) const
{
    return m_taken.contains(model()->value(row, u"ID"_s).toLongLong());
}

Amount DocLineGrid::returnableFor(int row) const
{
    // Only lines of a return taken from a source line have a bound: what the source line still
    // lets return, less what the other lines of this document take from it.
    const qint64 ydid = model()->value(row, u"YDID"_s).toLongLong();
    if (m_set.rules.qtyCheck != QtyCheck::NotAboveReturnable || ydid == 0)
        return std::nullopt;
    Amount left = ReturnableQty(ydid, m_header.ZDBH());
    if (!left)
        return std::nullopt;
    for (int r = 0; r < model()->rows(); ++r)
        if (r != row && model()->value(r, u"YDID"_s).toLongLong() == ydid)
            *left -= model()->value(r, u"SL"_s).toDouble();
    return Round4(*left);
}

bool DocLineGrid::deleteGuarded(int row) const
{
    switch (m_kind.lineGuard) {
    case LineDeleteGuard::None: return false;
    case LineDeleteGuard::Taken: return goodsLocked(row);  // a stored line another one points at
    }
    return false;
}

Amount DocLineGrid::takenFor(int row) const
{
    if (m_kind.lineGuard != LineDeleteGuard::Taken)
        return std::nullopt;
    const auto it = m_taken.constFind(model()->value(row, u"ID"_s).toLongLong());
    return it == m_taken.constEnd() ? Amount() : Amount(it.value());
}

void DocLineGrid::readTakenLines(const QList<DocLine> &lines)
{
    // Lines of other documents (returns, receipts, sales), audited or not, pointing at ours.
    // Tracking rows and settlement lines keep a header ID in YDID, which may equal a line ID:
    // they are no lines.
    m_taken.clear();
    QList<qint64> ids;
    for (const DocLine &l : lines)
        ids << l.ID;
    BoundSql s{u"SELECT YDID, SUM(COALESCE(SL,0)) FROM DJL WHERE ZDBH IS NOT NULL AND %1"_s.arg(NotSettlingDocsSql(u"DJLB"_s)), {}};
    AppendInCondition(s, u"YDID"_s, ids);
    s.sql += u" GROUP BY YDID"_s;
    QSqlQuery q;
    if (ids.isEmpty() || !OpenSQL(q, s.sql, s.params))
        return;
    while (q.next())
        m_taken.insert(q.value(0).toLongLong(), Num(q.value(1)));
}

void DocLineGrid::setGoods(int row, qint64 hpid, qint64 unit)
{
    LineValues line = read(row);
    line.HPID = hpid;
    m_entry.GoodsChanged(line, GetBaseUnit(hpid), m_header.DWID());
    if (unit != 0 && unit != line.DWID) {
        line.DWID = unit;
        m_entry.UnitChanged(line, m_header.DWID());
    }
    write(row, line);
    refreshCalculated(row);
}

bool DocLineGrid::typeValue(int row, const QString &field, const QVariant &value)
{
    if (!model()->isEditable() || row < 0 || row >= model()->rows())
        return false;
    const QString f = field.toUpper();
    // An editor closed on an unchanged value changes nothing (a barcode typed over an empty
    // goods cell is a change).
    const QVariant old = model()->value(row, f);
    const bool barcode = f == u"HPID"_s && !s_TM.trimmed().isEmpty() && value.toLongLong() == 0;
    if (!barcode && old.isNull() == value.isNull() && (old.isNull() || old.toString() == value.toString()))
        return true;
    if (const std::optional<LineField> lf = LineFieldByName(f)) {
        LineValues line = read(row);
        const Amount typed = value.isNull() ? Amount() : Amount(value.toDouble());
        const bool sl = *lf == LineField::SL;
        const LineEntry::Typed r =
            m_entry.Type(line, *lf, typed, sl ? returnableFor(row) : Amount(), sl ? takenFor(row) : Amount());
        if (!r.accepted) {
            ShowMessage(r.message, m_form);
            return false;
        }
        write(row, line);
        if (*lf == LineField::SL)
            refreshCalculated(row);
    } else if (f == u"HPID"_s) {
        if (goodsLocked(row))
            return false;  // another document took this line: its goods stay
        const qint64 hpid = value.toLongLong();
        const QString typedText = s_TM.trimmed();
        if (hpid == 0 && !typedText.isEmpty()) {
            // Neither a code, name or mnemonic code of one goods nor a barcode: the line keeps
            // its goods, and the text stays for the operator to correct (asked again, it is
            // refused again rather than taken as an emptied cell).
            const BarcodeMatch m = kalmor::FindGoodsByBarcode(typedText);
            if (!m.found) {
                ShowMessage(u"货品[%1]不存在"_s.arg(typedText), m_form);
                return false;
            }
            s_TM.clear();
            setGoods(row, m.HPID, m.DWID);
        } else {
            s_TM.clear();
            setGoods(row, hpid, 0);
        }
    } else if (f == u"DWID"_s) {
        if (goodsLocked(row))
            return false;  // another document took this line in its unit
        LineValues line = read(row);
        line.DWID = value.toLongLong();
        m_entry.UnitChanged(line, m_header.DWID());
        write(row, line);
        refreshCalculated(row);
    } else if (f == u"FSL"_s) {
        model()->setValue(row, f, value.isNull() ? QVariant() : QVariant(RoundTo(value.toDouble(), 2)));
        refreshCalculated(row);
    } else if (f == u"CKID"_s) {
        // A price adjustment reads the stock there; a price from the average cost takes it there.
        LineValues line = read(row);
        line.CKID = value.toLongLong();
        m_entry.WarehouseChanged(line);
        write(row, line);
        refreshCalculated(row);
    } else if (f == u"CKID2"_s || f == u"BZ"_s || f == u"JHRQ"_s) {
        model()->setValue(row, f, value);
    } else {
        return false;
    }
    emit linesChanged();
    return true;
}

bool DocLineGrid::removeLine(int row)
{
    if (!model()->isEditable() || row < 0 || row >= model()->rows())
        return false;
    if (!m_kind.lineTakenMessage.isEmpty() && deleteGuarded(row)) {
        ShowMessage(m_kind.lineTakenMessage, m_form);
        return false;
    }
    model()->removeRow(row);
    emit linesChanged();
    return true;
}

bool DocLineGrid::removeAllLines()
{
    if (!model()->isEditable())
        return false;
    for (int r = 0; r < model()->rows(); ++r) {
        if (!m_kind.lineTakenMessage.isEmpty() && deleteGuarded(r)) {
            ShowMessage(m_kind.lineTakenMessage, m_form);
            return false;
        }
    }
    for (int r = model()->rows() - 1; r >= 0; --r)
        model()->removeRow(r);
    emit linesChanged();
    return true;
}

void DocLineGrid::dropSourceLines()
{
    for (int r = model()->rows() - 1; r >= 0; --r)
        if (model()->value(r, u"YDID"_s).toLongLong() != 0)
            removeLine(r);
}

void DocLineGrid::pickForCell(int row, const QString &field)
{
    const QString f = field.toUpper();
    // On the append row only the goods picker opens: its choices start the lines.
    const bool appendRow = model()->isAppendRow(row);
    if (!model()->isEditable() || row < 0 || (row >= model()->rows() && !(appendRow && f == u"HPID"_s)))
        return;
    m_grid->setCurrentRow(row);
    if (f == u"HPID"_s && !goodsLocked(row)) {
        viaPicker([this] { PickGoodsForLine(m_grid, m_form); });
    } else if (f == u"CKID"_s || f == u"CKID2"_s) {
        // The picker writes the cell; the change is then taken as if typed.
        const QVariant old = model()->value(row, f);
        PickWarehouseForLine(m_grid, f, m_form);
        const QVariant now = model()->value(row, f);
        if (now != old) {
            model()->setValue(row, f, old);
            typeValue(row, f, now);
        }
    } else if (f == u"SL"_s) {
        viaPicker([this] { EditLineMultiUnitQty(m_grid, m_form); });
    } else if (f == u"DJ"_s) {
        if (const auto price = PickLinePrice(m_form, read(row)))
            typeValue(row, f, *price);
    }
}

void DocLineGrid::viaPicker(const std::function<void()> &pick)
{
    // The pickers write the grid's rows directly; what they wrote is taken again as if typed,
    // so the goods change, the unit change and the quantity check and arithmetic all run.
    QVector<LineValues> before;
    for (int r = 0; r < model()->rows(); ++r)
        before << read(r);
    pick();
    for (int r = 0; r < model()->rows(); ++r) {
        const LineValues now = read(r);
        const LineValues *old = r < before.size() ? &before[r] : nullptr;
        if (now.HPID != 0 && (!old || now.HPID != old->HPID)) {
            setGoods(r, now.HPID, 0);
        } else if (old && now.SL != old->SL) {
            model()->setValue(r, u"SL"_s, LineColumnValue(*old, u"SL"_s));
            typeValue(r, u"SL"_s, LineColumnValue(now, u"SL"_s));
        }
    }
    emit linesChanged();
}

double DocLineGrid::sumBCJSJE() const
{
    double b = 0;
    for (const DocLine &l : m_stored)
        b += l.BCJSJE;  // lines carry a settled-now amount only as stored
    return b;
}

QWidget *DocLineGrid::goodsEditor(QWidget *parent, const QString &display)
{
    // The goods cell keeps what was typed, so that a barcode can find goods and unit.
    auto *box = new LookupEdit(parent);
    box->setSource(LookupSource::shared(u"HP"_s), display, GoodsDropColumns(true));
    box->setFrame(false);
    s_TM.clear();
    connect(box, &QLineEdit::textEdited, this, [this](const QString &t) { s_TM = t; });
    connect(box, &LookupEdit::chosen, this, [this] { s_TM.clear(); });
    return box;
}

QWidget *DocLineGrid::unitEditor(QWidget *parent, int row)
{
    // The unit box of a line offers the units of its goods, found by name or mnemonic code as
    // every other box finds its rows.
    const auto all = LookupSource::shared(u"DW"_s);
    auto units = std::make_shared<LookupSource>();
    QVector<QVector<QVariant>> rows;
    for (const GoodsUnitEntry &u : LoadGoodsUnitList(read(row).HPID)) {
        const int at = all->rowOfKey(u.DWID);
        rows.append({u.DWID, u.DWMC, u.DWGX, at < 0 ? QVariant() : all->value(at, u"ZJM"_s)});
    }
    units->setRows({u"ID"_s, u"DWMC"_s, u"DWGX"_s, u"ZJM"_s}, std::move(rows));
    auto *box = new LookupEdit(parent);
    box->setSource(units, u"DWMC"_s,
                   {TextColumn(u"DWMC"_s, u"单位"_s), TextColumn(u"DWGX"_s, u"单位关系"_s), TextColumn(u"ZJM"_s, u"助记码"_s)});
    box->setFrame(false);
    return box;
}

}  // namespace kalmor::ui
