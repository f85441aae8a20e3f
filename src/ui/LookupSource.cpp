/*
 * Keeps the rows of a lookup query in memory and answers two questions: which row has this key,
 * and which rows contain this text. setRows, called directly or through load, replaces the rows
 * together with the key index. Search texts are built on first use for each list of fields. Row
 * numbers hold only until the next setRows, which the generation count lets LookupEdit notice.
 */
#include "ui/LookupSource.h"

#include "core/db/Dialect.h"
#include "core/db/Sql.h"

#include "ui/QueryRows.h"

namespace kalmor::ui {

namespace {
// Brings keys to one form, so the number 7 and the text "7" find the same row. A null key becomes
// empty text, which rowOfKey refuses.
QString keyText(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return QString();
    bool ok = false;
    const qlonglong n = v.toLongLong(&ok);
    return ok ? QString::number(n) : v.toString();
}
// A character nobody types: joins the fields of one row so one search covers them all
// without matching across a boundary.
constexpr QChar kSeparator = QChar(0x1f);
}  // namespace

LookupSource::LookupSource(QString keyField) : m_keyField(std::move(keyField)) {}

std::shared_ptr<LookupSource> LookupSource::shared(const QString &name)
{
    static QHash<QString, std::shared_ptr<LookupSource>> sources;
    auto &s = sources[name];
    // The reference fills the map's own entry, so later calls with this name share the source and
    // its reloads.
    if (!s)
        s = std::make_shared<LookupSource>();
    return s;
}

bool LookupSource::load(const QString &sql, const Params &params)
{
    QSqlQuery q;
    // A failed query leaves the old rows, index and generation in place.
    if (!OpenSQL(q, sql, params))
        return false;
    QueryRows all = ReadAllRows(q);
    setRows(all.fields, std::move(all.rows));
    return true;
}

void LookupSource::setRows(const QStringList &fields, QVector<QVector<QVariant>> rows)
{
    m_fields.clear();
    for (const QString &f : fields)
        m_fields << f.toUpper();
    m_rows = std::move(rows);
    m_keyIdx = fieldIndex(m_keyField);
    m_byKey.clear();
    if (m_keyIdx >= 0) {
        m_byKey.reserve(m_rows.size());
        // When a key repeats, the later row wins.
        for (int r = 0; r < m_rows.size(); ++r)
            m_byKey.insert(keyText(m_rows.at(r).at(m_keyIdx)), r);
    }
    // The cached texts are matched by row number and would describe the old rows.
    m_haystacks.clear();
    ++m_generation;
}

int LookupSource::fieldIndex(const QString &field) const { return int(m_fields.indexOf(field.toUpper())); }

QVariant LookupSource::value(int row, const QString &field) const
{
    const int i = fieldIndex(field);
    return i < 0 || row < 0 || row >= m_rows.size() ? QVariant() : m_rows.at(row).at(i);
}

int LookupSource::rowOfKey(const QVariant &key) const
{
    const QString k = keyText(key);
    return k.isEmpty() ? -1 : m_byKey.value(k, -1);
}

QString LookupSource::text(const QVariant &key, const QString &displayField) const
{
    const int r = rowOfKey(key);
    return r < 0 ? QString() : value(r, displayField).toString();
}

const QVector<QString> &LookupSource::haystack(const QStringList &fields) const
{
    const QString cacheKey = fields.join(kSeparator).toUpper();
    auto it = m_haystacks.find(cacheKey);
    if (it != m_haystacks.end())
        return *it;
    QVector<int> idx;
    for (const QString &f : fields) {
        const int i = fieldIndex(f);
        if (i >= 0)
            idx << i;
    }
    QVector<QString> hay;
    hay.reserve(m_rows.size());
    for (const auto &row : m_rows) {
        QString s;
        s.reserve(64);
        for (int i : idx) {
            s += row.at(i).toString();
            // With "AB" and "CD" in neighbouring fields, "BC" finds nothing.
            s += kSeparator;
        }
        hay.append(LikeFolded(s));
    }
    return *m_haystacks.insert(cacheKey, std::move(hay));
}

QVector<int> LookupSource::filter(const QString &text, const QStringList &fields, const QVector<int> *within) const
{
    QVector<int> out;
    const QString needle = LikeFolded(text);
    // Empty text gives every row, whatever `fields` and `within` say; LookupEdit::clearFilter
    // relies on this.
    if (needle.isEmpty()) {
        out.resize(m_rows.size());
        for (int i = 0; i < out.size(); ++i)
            out[i] = i;
        return out;
    }
    const QVector<QString> &hay = haystack(fields);
    // Only rows of an earlier result are tested, so the new text must extend the earlier one, as
    // "lm" extends "l".
    if (within) {
        for (int i : *within)
            if (i >= 0 && i < hay.size() && hay.at(i).contains(needle))
                out.append(i);
        return out;
    }
    for (int i = 0; i < hay.size(); ++i)
        if (hay.at(i).contains(needle))
            out.append(i);
    return out;
}

}  // namespace kalmor::ui
