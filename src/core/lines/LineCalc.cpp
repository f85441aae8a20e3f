#include "core/lines/LineCalc.h"

#include "core/db/Money.h"

#include <QSet>

namespace kalmor {

namespace {

using F = LineField;
// A formula's value; nullopt when it divided by 0 somewhere on its way.
using Res = std::optional<double>;

Res mul(Res a, Res b)
{
    if (!a || !b)
        return std::nullopt;
    return *a * *b;
}

Res div(Res a, Res b)
{
    if (!a || !b || *b == 0)
        return std::nullopt;
    return *a / *b;
}

// One recalculation run: reads operands from the line, writes each result at its field's scale,
// and remembers which fields ended without a value so that what is computed from them does too.
class Run {
public:
    explicit Run(LineValues &line) : m_line(line) {}

    Res in(F f) const
    {
        if (m_undefined.contains(f))
            return std::nullopt;
        return Val(m_line[f]);
    }
    bool empty(F f) const { return !m_line[f].has_value(); }

    Res T() const
    {
        const Res s = in(F::SHL);
        return s ? Res(1 + *s / 100) : std::nullopt;
    }
    Res r() const
    {
        const Res s = in(F::SHL);
        return s ? Res(*s / 100) : std::nullopt;
    }

    void put(F f, Res v)
    {
        if (v) {
            m_line[f] = RoundTo(*v, LineFieldScale(f));
            m_undefined.remove(f);
        } else {
            m_line[f].reset();
            m_undefined.insert(f);
        }
        m_assigned << f;
    }
    // A defined empty result: stored empty, counts as 0 for the formulas after it.
    void putEmpty(F f)
    {
        m_line[f].reset();
        m_undefined.remove(f);
        m_assigned << f;
    }

    // The tax side every row ends with, from the discounted price and amount.
    void hsdj() { put(F::HSDJ, mul(in(F::ZHDJ), T())); }
    void she() { put(F::SHE, mul(in(F::ZHJE), r())); }
    void jshj() { put(F::JSHJ, mul(in(F::ZHJE), T())); }
    QList<F> taxSide()
    {
        hsdj();
        she();
        jshj();
        return m_assigned;
    }

    QList<F> assigned() const { return m_assigned; }

private:
    LineValues &m_line;
    QSet<F> m_undefined;
    QList<F> m_assigned;
};

}  // namespace

QList<LineField> LineCalc::RecalcBySL(LineValues &line)
{
    Run x(line);
    x.put(F::JE, mul(x.in(F::SL), x.in(F::DJ)));
    x.put(F::ZHJE, mul(x.in(F::JE), x.in(F::ZK)));
    x.she();
    x.jshj();
    return x.assigned();
}

QList<LineField> LineCalc::RecalcByDJ(LineValues &line)
{
    Run x(line);
    x.put(F::JE, mul(x.in(F::SL), x.in(F::DJ)));
    x.put(F::ZHDJ, mul(x.in(F::DJ), x.in(F::ZK)));
    x.put(F::ZHJE, mul(x.in(F::JE), x.in(F::ZK)));
    return x.taxSide();
}

QList<LineField> LineCalc::RecalcByJE(LineValues &line)
{
    Run x(line);
    x.put(F::DJ, div(x.in(F::JE), x.in(F::SL)));
    x.put(F::ZHDJ, mul(x.in(F::DJ), x.in(F::ZK)));
    x.put(F::ZHJE, mul(x.in(F::SL), x.in(F::ZHDJ)));
    return x.taxSide();
}

QList<LineField> LineCalc::RecalcByZK(LineValues &line)
{
    Run x(line);
    x.put(F::ZHDJ, mul(x.in(F::DJ), x.in(F::ZK)));
    x.put(F::ZHJE, mul(x.in(F::JE), x.in(F::ZK)));
    return x.taxSide();
}

QList<LineField> LineCalc::RecalcByZHDJ(LineValues &line)
{
    Run x(line);
    // A price of 0 cannot be discounted to anything: the factor is 0, not undefined.
    x.put(F::ZK, x.in(F::DJ) == 0.0 ? Res(0) : div(x.in(F::ZHDJ), x.in(F::DJ)));
    x.put(F::ZHJE, mul(x.in(F::JE), x.in(F::ZK)));
    return x.taxSide();
}

QList<LineField> LineCalc::RecalcByZHJE(LineValues &line)
{
    Run x(line);
    if (x.empty(F::JE))
        x.putEmpty(F::ZK);
    else
        x.put(F::ZK, div(x.in(F::ZHJE), x.in(F::JE)));
    x.put(F::ZHDJ, mul(x.in(F::DJ), x.in(F::ZK)));
    return x.taxSide();
}

QList<LineField> LineCalc::RecalcBySHL(LineValues &line)
{
    Run x(line);
    return x.taxSide();
}

QList<LineField> LineCalc::RecalcByHSDJ(LineValues &line)
{
    Run x(line);
    x.put(F::ZHDJ, div(x.in(F::HSDJ), x.T()));
    x.put(F::ZHJE, mul(x.in(F::SL), x.in(F::ZHDJ)));
    x.put(F::DJ, div(x.in(F::ZHDJ), x.in(F::ZK)));
    x.put(F::JE, div(x.in(F::ZHJE), x.in(F::ZK)));
    x.she();
    x.jshj();
    return x.assigned();
}

QList<LineField> LineCalc::RecalcBySHE(LineValues &line)
{
    Run x(line);
    // With no discounted amount the tax says nothing about the rate: the rate stays.
    if (x.in(F::ZHJE) != 0.0)
        x.put(F::SHL, div(x.in(F::SHE), div(x.in(F::ZHJE), Res(100))));
    x.hsdj();
    x.jshj();
    return x.assigned();
}

QList<LineField> LineCalc::RecalcByJSHJ(LineValues &line)
{
    Run x(line);
    x.put(F::ZHJE, div(x.in(F::JSHJ), x.T()));
    x.put(F::JE, div(x.in(F::ZHJE), x.in(F::ZK)));
    x.put(F::ZHDJ, div(x.in(F::ZHJE), x.in(F::SL)));
    x.put(F::DJ, div(x.in(F::JE), x.in(F::SL)));
    x.hsdj();
    x.she();
    return x.assigned();
}

QList<LineField> LineCalc::Recalc(LineValues &line, LineField changed)
{
    switch (changed) {
    case F::SL: return RecalcBySL(line);
    case F::DJ: return RecalcByDJ(line);
    case F::JE: return RecalcByJE(line);
    case F::ZK: return RecalcByZK(line);
    case F::ZHDJ: return RecalcByZHDJ(line);
    case F::ZHJE: return RecalcByZHJE(line);
    case F::SHL: return RecalcBySHL(line);
    case F::HSDJ: return RecalcByHSDJ(line);
    case F::SHE: return RecalcBySHE(line);
    case F::JSHJ: return RecalcByJSHJ(line);
    }
    return {};
}

}  // namespace kalmor
