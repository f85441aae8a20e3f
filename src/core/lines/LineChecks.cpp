/*
 * Holds a typed quantity, discount or tax rate against the limits in the line's rules and builds
 * the refusal text. LineEntry::Type calls these checks before it stores anything, so the line
 * passed in still has its values from before the edit. Quantity and discount are rounded first and
 * judged as rounded; the tax rate is judged as typed.
 */
#include "core/lines/LineChecks.h"

#include "core/db/Money.h"
#include "core/db/Sql.h"

#include <algorithm>

namespace kalmor {

namespace {

QString goodsName(qint64 hpid)
{
    return SqlScalar(QStringLiteral("SELECT HPMC FROM HP WHERE ID=?"), {hpid}).toString();
}

// The name as a quoted text literal, the way the messages frame it.
QString quoted(QString s)
{
    // The parameter is a copy, so replacing in place leaves the caller's text alone. A name such
    // as 5'A comes out as '5''A'.
    return u'\'' + s.replace(u'\'', QStringLiteral("''")) + u'\'';
}

QString belowMessage(const LineValues &line, double typed, double bound, const QString &boundLabel)
{
    return QStringLiteral("该操作将造成货品[") + quoted(goodsName(line.HPID)) + QStringLiteral("]原单数量[")
        + QtyText(typed) + QStringLiteral("]小于") + boundLabel + u'[' + QtyText(bound)
        + QStringLiteral("],不能继续。");
}

}  // namespace

QString CheckTypedQuantity(const LineValues &line, const LineRules &rules, double typed,
                           Amount returnable, Amount taken)
{
    if (rules.qtyCheck == QtyCheck::None)
        return QString();
    const double q = Round2(typed);  // what the line would hold
    // Tested after rounding, so a typed 0.004 counts as 0 and is refused too.
    if (q == 0)
        return QStringLiteral("货品数量为0,不能继续。");
    switch (rules.qtyCheck) {
    case QtyCheck::NotBelowReturned: {
        // The larger figure binds: with THSL 3 and 5 taken, typing 4 is refused and the message
        // names 5.
        const double done = std::max(Round2(Val(line.THSL)), Round2(Val(taken)));
        if (done > 0 && q < done)
            return belowMessage(line, q, done, QStringLiteral("退货数量"));
        break;
    }
    case QtyCheck::NotBelowDelivered: {
        const double done = std::max(Round2(Val(line.SHSL)), Round2(Val(taken)));
        if (done > 0 && q < done)
            return belowMessage(line, q, done, QStringLiteral("收货数量"));
        break;
    }
    case QtyCheck::NotAboveReturnable:
        // An absent returnable sets no limit, while a returnable of 0 refuses every positive
        // quantity.
        if (line.YDID != 0 && returnable && q > Round2(*returnable))
            return QStringLiteral("货品[") + goodsName(line.HPID) + QStringLiteral("]数量[") + QtyText(q)
                + QStringLiteral("]大于可退数量[") + QtyText(*returnable) + QStringLiteral("],不能继续。");
        break;
    case QtyCheck::None:
    case QtyCheck::NotZero:
        break;
    }
    return QString();
}

QString CheckTypedDiscount(const LineRules &rules, double typed)
{
    const double zk = Round2(typed);  // what the line would hold
    if (rules.rangeChecks && !(zk > 0 && zk <= 10))
        return QStringLiteral("范围:0<折扣<=10,不能继续。");
    return QString();
}

QString CheckTypedTaxRate(const LineRules &rules, double typed)
{
    // Without rounding, 100.001 is refused; the negated form also refuses NaN, which fails both
    // comparisons.
    if (rules.rangeChecks && !(typed >= 0 && typed <= 100))
        return QStringLiteral("范围:0<=税率<=100,不能继续。");
    return QString();
}

}  // namespace kalmor
