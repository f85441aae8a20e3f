#pragma once
// The change handlers of a goods line, without widgets: one LineEntry per line grid, configured by
// the rules of its line kind. The grid routes every change of a line to it and writes back the
// columns it reports as assigned.
//
//   LineEntry entry(LineRulesFor(2));
//   entry.NewLine(line, header.ZDBH, header.CKID, NewGUIDString());     // row appended
//   auto r = entry.Type(line, LineField::DJ, 10.0);                      // cell edited
//   if (!r.accepted) ShowMessage(r.message); else write back r.assigned
//   entry.GoodsChanged(line, GetBaseUnit(line.HPID), header.DWID);       // goods chosen
//   entry.UnitChanged(line, header.DWID);                                // unit chosen
//   entry.BeforeStore(line);                                             // row left: CBJE
//
// The handlers are attached while the LineEntry lives. Whatever fills lines in code (new-line
// defaults, a goods change, a recalculation, taking lines from a source document) runs with them
// detached (LineEntry::Detached), so its own assignments start nothing: one edit never cascades
// through the other fields. Detaching nests and always re-attaches when the guard ends.

#include "core/lines/LineRules.h"
#include "core/lines/LineValues.h"

namespace kalmor {

class LineEntry {
public:
    explicit LineEntry(const LineRules &rules);

    const LineRules &rules() const { return m_rules; }

    // -- handlers -------------------------------------------------------------------------------
    bool handlersAttached() const { return m_detached == 0; }

    class [[nodiscard]] Detached {
    public:
        explicit Detached(LineEntry &entry) : m_entry(&entry) { ++m_entry->m_detached; }
        ~Detached() { if (m_entry) --m_entry->m_detached; }
        Detached(Detached &&o) noexcept : m_entry(o.m_entry) { o.m_entry = nullptr; }
        Detached(const Detached &) = delete;
        Detached &operator=(const Detached &) = delete;
        Detached &operator=(Detached &&) = delete;

    private:
        LineEntry *m_entry;
    };
    // Detaches the change handlers until the returned guard ends.
    Detached detach() { return Detached(*this); }

    // -- events of the line ---------------------------------------------------------------------
    // Line inserted: the new-line defaults (SetNewLineDefaults), handlers detached meanwhile.
    void NewLine(LineValues &line, const QString &headerZDBH, qint64 headerCKID, const QString &guid);

    // One of the ten amount fields changed (its new value is already in the line): the matching
    // recalculation with the handlers detached. Returns the assigned columns; nothing when the
    // handlers are detached.
    QStringList AmountChanged(LineValues &line, LineField changed);

    // The operator typed a value into an amount cell (nullopt: the cell was emptied).
    struct Typed {
        bool accepted = true;
        QString message;      // the refusal text when not accepted; the line is then unchanged
        QStringList assigned; // the typed column first, then what its recalculation assigned
    };
    // Checks the value (CheckTypedQuantity/Discount/TaxRate), stores it at its field's scale and
    // recalculates. An emptied "折扣" becomes 1 and an emptied "税率" the setting SHL (0 for kinds
    // whose lines take no tax from the settings). `returnable` is the quantity the source line of
    // a sales-return line still lets return, `taken` what other documents took from the line
    // (see CheckTypedQuantity).
    Typed Type(LineValues &line, LineField field, Amount typed, Amount returnable = std::nullopt,
               Amount taken = std::nullopt);

    // The goods (HPID) changed: the unit becomes `baseUnit`, the goods' base unit (GetBaseUnit of
    // the goods units, 0 when the goods has no base slot); a line of a kind that cuts it from its
    // source gets YDID 0 and an empty note; and the unit change follows (last price, recalculated
    // from DJ when one was found, so the amounts never keep the previous price). A price
    // adjustment line then loads the stock of its goods (LoadStockValues); a line whose price
    // comes from the average cost takes it (GetUnitAvgCost, recalculated from DJ) while the
    // warehouse holds any. Returns the assigned columns; nothing when the handlers are detached.
    QStringList GoodsChanged(LineValues &line, qint64 baseUnit, qint64 headerPartner);

    // The unit (DWID) changed: ApplyLastPrice for the kind with the header's partner; when it set
    // DJ, the line is recalculated from DJ. A line whose price comes from the average cost takes
    // that of one unit of the new unit instead. Returns the assigned columns.
    QStringList UnitChanged(LineValues &line, qint64 headerPartner);

    // The line's warehouse (CKID) changed: a price adjustment line loads the stock there, a line
    // whose price comes from the average cost takes the average there (kept when there is none).
    QStringList WarehouseChanged(LineValues &line);

    // The line is about to be stored in the window's line batch: lines that bring goods in at
    // their price get CBJE := DiscountedLineCost. Returns true when CBJE was set here; the cost of
    // a kind whose cost comes from stock (LineCost::FromStock) is set by the document store.
    bool BeforeStore(LineValues &line) const;

private:
    QStringList recalc(LineValues &line, LineField changed);
    QStringList stockValues(LineValues &line);

    LineRules m_rules;
    int m_detached = 0;
};

}  // namespace kalmor
