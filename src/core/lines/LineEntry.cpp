#include "core/lines/LineEntry.h"

#include "core/lines/LineCalc.h"
#include "core/lines/LineChecks.h"
#include "core/lines/LinePrice.h"
#include "core/db/Money.h"
#include "core/lines/PriceAdjustLine.h"
#include "core/lines/StockValues.h"

namespace kalmor {

namespace {

QStringList names(const QList<LineField> &fields)
{
    QStringList out;
    for (LineField f : fields)
        out << LineFieldName(f);
    return out;
}

}  // namespace

LineEntry::LineEntry(const LineRules &rules) : m_rules(rules) {}

void LineEntry::NewLine(LineValues &line, const QString &headerZDBH, qint64 headerCKID, const QString &guid)
{
    const Detached guard = detach();
    SetNewLineDefaults(line, m_rules, headerZDBH, headerCKID, guid);
}

QStringList LineEntry::recalc(LineValues &line, LineField changed)
{
    const Detached guard = detach();
    if (m_rules.arithmetic == LineArithmetic::PriceAdjust)
        return names(PriceAdjustRecalc(line, changed));
    return names(LineCalc::Recalc(line, changed));
}

QStringList LineEntry::stockValues(LineValues &line)
{
    if (m_rules.arithmetic == LineArithmetic::PriceAdjust) {
        // The stock the line revalues, read anew for the goods and warehouse it now names.
        if (!LoadStockValues(line))
            return {};
        return {QStringLiteral("SL"), QStringLiteral("DJ"), QStringLiteral("JE"), QStringLiteral("ZHDJ"),
                QStringLiteral("ZHJE")};
    }
    if (!m_rules.priceFromAvgCost || line.HPID == 0)
        return {};
    const double price = GetUnitAvgCost(line.HPID, line.CKID, line.DWID);
    if (price == 0)
        return {};  // no average here: the price stays as it was
    line.DJ = price;
    return QStringList{QStringLiteral("DJ")} + recalc(line, LineField::DJ);
}

QStringList LineEntry::WarehouseChanged(LineValues &line)
{
    if (!handlersAttached())
        return {};
    return stockValues(line);
}

QStringList LineEntry::AmountChanged(LineValues &line, LineField changed)
{
    if (!handlersAttached())
        return {};
    return recalc(line, changed);
}

LineEntry::Typed LineEntry::Type(LineValues &line, LineField field, Amount typed, Amount returnable, Amount taken)
{
    Typed out;
    if (typed) {
        switch (field) {
        case LineField::SL: out.message = CheckTypedQuantity(line, m_rules, *typed, returnable, taken); break;
        case LineField::ZK: out.message = CheckTypedDiscount(m_rules, *typed); break;
        case LineField::SHL: out.message = CheckTypedTaxRate(m_rules, *typed); break;
        default: break;
        }
        if (!out.message.isEmpty()) {
            out.accepted = false;
            return out;
        }
    } else if (field == LineField::ZK) {
        typed = 1.0;  // no discount
    } else if (field == LineField::SHL) {
        // The same rate a new line of this kind would take, not an arbitrary one.
        typed = m_rules.taxFromSetting ? double(DefaultTaxRate()) : 0.0;
    }
    line[field] = typed ? Amount(RoundTo(*typed, LineFieldScale(field))) : std::nullopt;
    out.assigned << LineFieldName(field) << AmountChanged(line, field);
    return out;
}

QStringList LineEntry::GoodsChanged(LineValues &line, qint64 baseUnit, qint64 headerPartner)
{
    if (!handlersAttached())
        return {};
    QStringList assigned;
    line.DWID = baseUnit;
    assigned << QStringLiteral("DWID");
    if (m_rules.goodsChangeClearsSource) {
        line.YDID = 0;
        line.BZ.clear();
        assigned << QStringLiteral("YDID") << QStringLiteral("BZ");
    }
    // The new unit brings its last price; recalculating from it keeps the line consistent
    // instead of leaving the amounts of the previous price until the next edit.
    if (ApplyLastPrice(line, headerPartner, m_rules.lastPrice))
        assigned << QStringLiteral("DJ") << recalc(line, LineField::DJ);
    return assigned << stockValues(line);
}

QStringList LineEntry::UnitChanged(LineValues &line, qint64 headerPartner)
{
    if (!handlersAttached())
        return {};
    if (m_rules.priceFromAvgCost)
        return stockValues(line);  // the average cost of one unit of the new unit
    if (!ApplyLastPrice(line, headerPartner, m_rules.lastPrice))
        return {};
    return QStringList{QStringLiteral("DJ")} + recalc(line, LineField::DJ);
}

bool LineEntry::BeforeStore(LineValues &line) const
{
    if (m_rules.cost != LineCost::Discounted)
        return false;
    const Amount cost = DiscountedLineCost(line);
    line.CBJE = cost ? Amount(Round2(*cost)) : std::nullopt;
    return true;
}

}  // namespace kalmor
