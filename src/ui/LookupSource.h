#pragma once
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <memory>

namespace kalmor {
using Params = QVariantList;
}

namespace kalmor::ui {

// The rows behind lookup editors and lookup columns (goods, partners, warehouses, ...), held in
// memory so that filtering while the user types never goes back to the database.
//
//   auto goods = LookupSource::shared("HP");           // one instance per name, process-wide
//   goods->load("SELECT * FROM HP ORDER BY ID", {});   // re-run when a window is activated
//   goods->text(id, "HPMC");                            // shown text of a stored id
//   goods->filter("zj", {"HPBH", "HPMC", "ZJM"});       // row numbers whose columns contain "zj"
//
// Keys are compared as text, so an INTEGER id read from either engine finds its row.
class LookupSource {
public:
    explicit LookupSource(QString keyField = QStringLiteral("ID"));

    // The process-wide source of that name (the lookup lists every window shares).
    static std::shared_ptr<LookupSource> shared(const QString &name);

    // Replaces the rows with the statement's result; false (after the usual message) on failure,
    // leaving the old rows.
    bool load(const QString &sql, const Params &params = {});
    void setRows(const QStringList &fields, QVector<QVector<QVariant>> rows);

    const QStringList &fields() const { return m_fields; }
    int fieldIndex(const QString &field) const;
    int rowCount() const { return int(m_rows.size()); }
    QVariant value(int row, const QString &field) const;
    QVariant value(int row, int fieldIdx) const { return m_rows.at(row).at(fieldIdx); }
    QVariant key(int row) const { return value(row, m_keyIdx); }
    const QString &keyField() const { return m_keyField; }

    // Row of a key, -1 when there is none.
    int rowOfKey(const QVariant &key) const;
    // The display field of the row with that key; empty when there is none.
    QString text(const QVariant &key, const QString &displayField) const;

    // Rows (in load order) where any of the fields contains the text, ignoring the case of the
    // letters A-Z alone, as the reports' filters in SQL do (LikeFolded). An empty text keeps
    // every row. The folded texts are built once per field set and load.
    // With `within`, only those rows are tested (the rows left by a shorter text).
    QVector<int> filter(const QString &text, const QStringList &fields, const QVector<int> *within = nullptr) const;

    // Builds the folded texts of a field set ahead of the first filter (an editor does it when
    // it takes the focus, so the first keystroke after a reload costs no more than the others).
    void prepare(const QStringList &fields) const { haystack(fields); }

    // Counts loads, so editors know when to rebuild their views.
    int generation() const { return m_generation; }

private:
    const QVector<QString> &haystack(const QStringList &fields) const;

    QString m_keyField;
    int m_keyIdx = -1;
    QStringList m_fields;
    QVector<QVector<QVariant>> m_rows;
    QHash<QString, int> m_byKey;
    mutable QHash<QString, QVector<QString>> m_haystacks;  // by joined field list
    int m_generation = 0;
};

}  // namespace kalmor::ui
