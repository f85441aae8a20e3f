/*
 * Turns numbers and cell values into display text by interpreting format strings. FormatCell
 * settles nulls, dates and unformatted values itself and hands numbers to FormatFloat, which picks
 * the section by sign. formatSection then lays out the digits; it expects a value that is not
 * negative, so its callers strip the sign first.
 */
#include "ui/NumberFormat.h"

#include "core/db/Formats.h"
#include "core/db/Money.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <cmath>

namespace kalmor::ui {

namespace {

bool isPlaceholder(QChar c) { return c == QLatin1Char('0') || c == QLatin1Char('#'); }

// One section of a format, applied to a non-negative value.
QString formatSection(const QString &section, double value)
{
    int first = -1, last = -1;
    for (int i = 0; i < section.size(); ++i) {
        const QChar c = section.at(i);
        if (isPlaceholder(c) || c == QLatin1Char('.') || c == QLatin1Char(',')) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    if (first < 0)
        return section;  // only literal text
    // Text around the placeholders is kept as it stands: "-,0.00" gives the prefix "-" and the
    // body ",0.00".
    const QString prefix = section.left(first);
    const QString suffix = section.mid(last + 1);
    const QString body = section.mid(first, last - first + 1);
    const int dot = body.indexOf(QLatin1Char('.'));
    const QString intPart = dot < 0 ? body : body.left(dot);
    const QString decPart = dot < 0 ? QString() : body.mid(dot + 1);
    const bool thousands = intPart.contains(QLatin1Char(','));
    const int minInt = int(intPart.count(QLatin1Char('0')));
    const int maxDec = int(decPart.count(QLatin1Char('0')) + decPart.count(QLatin1Char('#')));
    const int minDec = int(decPart.count(QLatin1Char('0')));

    // Printed with the most decimals allowed, then trimmed down to the required ones: 2.5 under
    // "0.####" becomes "2.5000", then "2.5".
    QString digits = QString::number(RoundTo(value, maxDec), 'f', maxDec);
    QString whole = digits, frac;
    if (maxDec > 0) {
        const int p = digits.indexOf(QLatin1Char('.'));
        whole = digits.left(p);
        frac = digits.mid(p + 1);
        while (frac.size() > minDec && frac.endsWith(QLatin1Char('0')))
            frac.chop(1);
    }
    if (whole == QLatin1String("0") && minInt == 0)
        whole.clear();
    while (whole.size() < minInt)
        whole.prepend(QLatin1Char('0'));
    if (thousands) {
        // Working from the right keeps the remaining positions valid: 1234567 gets a comma at 4,
        // then at 1, giving "1,234,567".
        for (int i = int(whole.size()) - 3; i > 0; i -= 3)
            whole.insert(i, QLatin1Char(','));
    }
    QString out = prefix + whole;
    if (!frac.isEmpty())
        out += QLatin1Char('.') + frac;
    // Zero under "#.##" loses both its whole part and its decimals; this puts one "0" back so the
    // cell is not blank.
    if (out.isEmpty() || out == prefix)
        out = prefix + QLatin1Char('0');
    return out + suffix;
}

}  // namespace

QString FormatFloat(const QString &format, double value)
{
    if (format.isEmpty())
        return QString::number(value, 'g', 15);
    const QStringList sections = format.split(QLatin1Char(';'));
    // An empty or absent zero section falls through to the first one.
    if (value == 0.0 && sections.size() > 2 && !sections.at(2).isEmpty())
        return formatSection(sections.at(2), 0.0);
    if (value < 0) {
        // An explicit negative section supplies its own sign, so none is added.
        if (sections.size() > 1 && !sections.at(1).isEmpty())
            return formatSection(sections.at(1), -value);
        const QString s = formatSection(sections.at(0), -value);
        // A value that rounds to zero shows no sign.
        return formatSection(sections.at(0), 0.0) == s ? s : QLatin1Char('-') + s;
    }
    return formatSection(sections.at(0), value);
}

QString FormatCell(const QVariant &value, const QString &format)
{
    if (!value.isValid() || value.isNull())
        return QString();
    switch (value.typeId()) {
    case QMetaType::QDate: return value.toDate().toString(kDateFormat);
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        // A time of exactly midnight is taken as a plain date and not shown.
        return dt.time() == QTime(0, 0) ? dt.date().toString(kDateFormat) : dt.toString(kDateTimeFormat);
    }
    default: break;
    }
    if (format.isEmpty())
        return value.toString();
    bool ok = false;
    const double d = value.toDouble(&ok);
    // Text that does not convert to a number is shown unchanged, whatever the format.
    return ok ? FormatFloat(format, d) : value.toString();
}

}  // namespace kalmor::ui
