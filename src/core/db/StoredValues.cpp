#include "core/db/StoredValues.h"

#include "core/db/Schema.h"

#include <QLocale>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace kalmor {

namespace {

bool isControl(char32_t c) { return (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || c == 0x7F; }

// Characters as PostgreSQL counts them: a pair of UTF-16 surrogates is one.
qsizetype characters(const QString &s)
{
    qsizetype n = s.size();
    for (const QChar c : s)
        if (c.isLowSurrogate())
            --n;
    return n;
}

// A number as typed or held; invalid for a text that is no number.
QVariant numberOf(const QVariant &v)
{
    if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        const QString t = v.toString().trimmed();
        const double d = QLocale::c().toDouble(t, &ok);
        return ok ? QVariant(d) : QVariant();
    }
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? QVariant(d) : QVariant();
}

}  // namespace

QString StoredValueFault(const QString &table, const QString &column, const QVariant &value)
{
    const TableDef *t = FindTable(table);
    if (!t || !t->hasColumn(column))
        return {};
    return StoredValueFault(t->kindOf(column), value);
}

QString StoredValueFault(ColKind kind, const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (kind) {
    case ColKind::Text: {
        const QString s = value.toString();
        // Every control character is a single UTF-16 unit, never half of a pair.
        for (const QChar c : s)
            if (isControl(c.unicode()))
                return u"含有控制字符"_s;
        if (characters(s) > kTextColumnSize)
            return u"超过%1个字符"_s.arg(kTextColumnSize);
        return {};
    }
    case ColKind::Dec: {
        const QVariant n = numberOf(value);
        // Below 10^15 a double holds no digit past the fourth decimal that could round up to it.
        if (n.isValid() && !(std::fabs(n.toDouble()) < kLargestStoredNumber))
            return u"超出范围"_s;
        return {};
    }
    case ColKind::Long: {
        const QVariant n = numberOf(value);
        if (n.isValid() && !(std::fabs(n.toDouble()) <= double(std::numeric_limits<qint32>::max())))
            return u"超出范围"_s;
        return {};
    }
    default: return {};
    }
}

QString ShownValue(const QString &value)
{
    constexpr qsizetype kShown = 30;
    QString out;
    qsizetype n = 0;
    for (const char32_t c : value.toUcs4()) {
        if (++n > kShown)
            return out + u"…"_s;
        if (c < 0x20)
            out += QChar(char16_t(0x2400 + c));
        else if (c == 0x7F)
            out += QChar(char16_t(0x2421));
        else
            out += QString::fromUcs4(&c, 1);
    }
    return out;
}

RecordResult CheckStoredValues(const QString &table, const QVariantMap &values, const QList<LabelledField> &fields)
{
    QList<LabelledField> order = fields;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        order << LabelledField{it.key(), it.key()};
    for (const LabelledField &f : order) {
        const auto it = values.constFind(f.column);
        if (it == values.cend())
            continue;
        const QString fault = StoredValueFault(table, f.column, *it);
        if (fault.isEmpty())
            continue;
        QString name = f.label;
        name.remove(u' ');
        return RecordResult::refused((name.isEmpty() ? f.column : name) + fault, f.column);
    }
    return RecordResult::success(0);
}

}  // namespace kalmor
