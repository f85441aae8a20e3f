#include "core/books/DocTexts.h"

#include "core/db/Schema.h"
#include "core/db/StoredValues.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace kalmor {

namespace {

struct NamedText {
    const char *column;
    const QString &value;
};

// The first text that does not fit its column of `table`, as FieldFault after `prefix`, with the
// text's column; none when all fit.
std::optional<std::pair<QString, QString>> firstTextFault(std::initializer_list<NamedText> texts, const QString &table,
                                                      const QString &prefix = {})
{
    for (const NamedText &t : texts) {
        const QString column = QLatin1String(t.column);
        const QString fault = StoredValueFault(ColKind::Text, t.value);
        if (!fault.isEmpty())
            return std::pair{prefix + FieldFault(ColumnLabel(table, column), t.value, fault), column};
    }
    return std::nullopt;
}

QString textRowPrefix(int n) { return u"第%1行，"_s.arg(n); }

}  // namespace

Refusal CheckDocTexts(const Document &doc)
{
    const DocHeader &h = doc.header;
    if (const auto f = firstTextFault({{"DJBH", h.DJBH}, {"BZ", h.BZ}, {"YY", h.YY}, {"DJLX", h.DJLX}, {"ZDBH", h.ZDBH},
                                   {"GUID", h.GUID}},
                                  u"DJ"_s))
        return Refusal::message(f->first, -1, f->second);
    // Rows as the grid that shows them counts them: among the lines of the same own category.
    QHash<int, int> seen;
    for (int i = 0; i < doc.lines.size(); ++i) {
        const DocLine &l = doc.lines[i];
        const int n = ++seen[l.DJLB];
        if (const auto f = firstTextFault({{"BZ", l.BZ}, {"ZDBH", l.ZDBH}, {"GUID", l.GUID}}, u"DJL"_s, textRowPrefix(n))) {
            Refusal r = Refusal::message(f->first, i, f->second);
            if (l.DJLB == DJLB::AssemblyOut || l.DJLB == DJLB::AssemblyIn)
                r.lineSet = l.DJLB;
            return r;
        }
    }
    for (int i = 0; i < doc.moneyRows.size(); ++i) {
        const MoneyRow &m = doc.moneyRows[i];
        if (const auto f = firstTextFault({{"BZ", m.BZ}, {"GUID", m.GUID}}, u"DJ"_s, textRowPrefix(i + 1))) {
            Refusal r = Refusal::message(f->first, i, f->second);
            r.moneyRow = true;
            return r;
        }
    }
    return Refusal();
}

}  // namespace kalmor
