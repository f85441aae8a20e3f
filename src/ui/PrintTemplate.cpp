/*
 * Turns a document's header, lines, partner and totals into a tree of Mustache data and renders a
 * template against it. Fields go in as display text under their aliases, and numbers once more,
 * unformatted, in a nested _raw object. The capitals lambda runs during rendering and reads those
 * raw numbers back through the renderer it is handed, so it sees the row the template is standing
 * on. The result carries either the HTML or the library's error text.
 */
#include "ui/PrintTemplate.h"

#include "core/books/CurrencyText.h"
#include "core/db/Formats.h"
#include "core/db/Money.h"
#include "ui/NumberFormat.h"

#include <QRegularExpression>

#include <kainjow/mustache.hpp>

using namespace Qt::StringLiterals;
namespace mu = kainjow::mustache;

namespace kalmor::ui {

namespace {

// Each row object also holds its numbers unformatted under this name, so CurrencyToChinese can
// take an amount at its stored four decimals rather than at the two it is shown with.
const std::string kRaw = "_raw";

std::string u8(const QString &s) { return s.toStdString(); }

bool isNumber(PrintFormat f) { return f == PrintFormat::Quantity || f == PrintFormat::Money || f == PrintFormat::Ratio; }

mu::data rowObject(const PrintDataset &ds, const PrintRow &row)
{
    mu::data obj(mu::data::type::object);
    mu::data raw(mu::data::type::object);
    for (const PrintField &f : ds.fields) {
        const QVariant v = row.value(f.column);
        obj.set(u8(f.alias), u8(FormatPrintValue(v, f.format)));
        // A null number gets no raw entry, just as it shows as empty text rather than as 0.
        if (isNumber(f.format) && !v.isNull())
            raw.set(u8(f.alias), u8(QString::number(v.toDouble(), 'f', kStoredScale)));
    }
    obj.set(kRaw, raw);
    return obj;
}

mu::data totalsObject(const PrintKind &kind, const QList<PrintRow> &lines)
{
    mu::data obj(mu::data::type::object);
    mu::data raw(mu::data::type::object);
    const QStringList summed = SummedLineAliases();
    for (const PrintField &f : kind.lines.fields) {
        if (!summed.contains(f.alias))
            continue;
        // Rounding after each addition keeps binary residue from building up over the lines: 0.1 +
        // 0.2 stays 0.3.
        double sum = 0;
        for (const PrintRow &l : lines)
            sum = Round4(sum + Num(l.value(f.column)));
        obj.set(u8(f.alias), u8(FormatPrintValue(sum, f.format)));
        raw.set(u8(f.alias), u8(QString::number(sum, 'f', kStoredScale)));
    }
    obj.set(u8(u"行数"_s), u8(QString::number(lines.size())));
    obj.set(kRaw, raw);
    return obj;
}

// {{#CurrencyToChinese}}{{金额}}{{/CurrencyToChinese}}: the amount inside, in capitals at four
// decimals. A lone field tag is read at its stored value; anything else is read as the number
// it renders to (thousands separators allowed).
std::string capitals(const std::string &text, const mu::renderer &render)
{
    // The first character class shuts out the tag signs, so sections, partials, comments and the
    // unescaped forms do not count as a lone field and take the second way below.
    static const QRegularExpression lone(u"^\\s*\\{\\{\\s*([^{}#^/!>&=\\s][^{}]*?)\\s*\\}\\}\\s*$"_s);
    const QRegularExpressionMatch m = lone.match(QString::fromStdString(text));
    if (m.hasMatch()) {
        QString name = m.captured(1);
        const qsizetype dot = name.lastIndexOf(u'.');
        // The raw name goes in before the last part: "A.金额" becomes "A._raw.金额". Without a dot
        // lastIndexOf gives -1, so "金额" becomes "_raw.金额".
        name.insert(dot + 1, QString::fromStdString(kRaw) + u'.');
        const QString raw = QString::fromStdString(render("{{" + u8(name) + "}}"));
        bool ok = false;
        const double v = raw.toDouble(&ok);
        if (ok)
            return u8(CurrencyToChinese(v, 4));
    }
    // "1,234.50" is read as 1234.5; text that is no number leaves the result empty.
    QString shown = QString::fromStdString(render(text)).trimmed();
    shown.remove(u',');
    bool ok = false;
    const double v = shown.toDouble(&ok);
    return ok ? u8(CurrencyToChinese(v, 4)) : std::string();
}

}  // namespace

QString FormatPrintValue(const QVariant &value, PrintFormat format)
{
    // Without this test a null amount would convert to 0 and print as one.
    if (!value.isValid() || value.isNull())
        return QString();
    switch (format) {
    case PrintFormat::Text: return value.toString();
    case PrintFormat::Date: return value.toDate().toString(kDateFormat);
    case PrintFormat::Id: return QString::number(value.toLongLong());
    case PrintFormat::Quantity:
    case PrintFormat::Money: return FormatFloat(kMoneyFormat, value.toDouble());
    case PrintFormat::Ratio: return FormatFloat(u"0.####"_s, value.toDouble());
    }
    return value.toString();
}

RenderedTemplate RenderPrintTemplate(const PrintKind &kind, const DocPrintRows &rows, const QString &templateText)
{
    // The header's fields stand at the top level as well, so {{单据编号}} needs no section.
    mu::data top = rows.header ? rowObject(kind.header, *rows.header) : mu::data(mu::data::type::object);
    // An absent header or partner is an empty list, so its {{#…}} section prints nothing and its
    // {{^…}} section does print. Names set from here on replace a header field of the same alias.
    top.set(u8(kind.header.name), rows.header ? rowObject(kind.header, *rows.header) : mu::data(mu::data::type::list));
    mu::data lines(mu::data::type::list);
    for (qsizetype i = 0; i < rows.lines.size(); ++i) {
        mu::data line = rowObject(kind.lines, rows.lines.at(i));
        line.set(u8(kLineNumberAlias), u8(QString::number(i + 1)));
        lines.push_back(line);
    }
    top.set(u8(kind.lines.name), lines);
    top.set(u8(kind.partner.name),
            rows.partner ? rowObject(kind.partner, *rows.partner) : mu::data(mu::data::type::list));
    top.set(u8(kTotalsName), totalsObject(kind, rows.lines));
    top.set(u8(kCapitalsFunction), mu::lambda2(capitals));

    mu::mustache tmpl(u8(templateText));
    RenderedTemplate r;
    if (!tmpl.is_valid()) {
        r.error = QString::fromStdString(tmpl.error_message());
        return r;
    }
    const std::string out = tmpl.render(top);
    // Rendering can fail after a good parse: text inside a lambda section is parsed as a template
    // only when the lambda renders it.
    if (!tmpl.is_valid()) {
        r.error = QString::fromStdString(tmpl.error_message());
        return r;
    }
    r.html = QString::fromStdString(out);
    return r;
}

}  // namespace kalmor::ui
