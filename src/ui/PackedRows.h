#pragma once
#include <QHash>
#include <QString>
#include <QVariant>
#include <QVector>

class QSqlQuery;

namespace kalmor::ui {

// A large read-only result held compactly, column by column: nine bytes a cell (the value and
// its kind) instead of a QVariant and a row vector, and every text of a column stored once however
// many rows repeat it (partner, goods and warehouse names, a document's number on each of its
// lines). A report over years of lines keeps a few tens of bytes a row this way.
//
//   PackedRows rows = PackedRows::read(query);   // every remaining row of an executed query
//   rows.value(r, f);                              // a cell as QVariant (null: invalid)
//   rows.sum(f);                                   // the column's sum, for footers
class PackedRows {
public:
    static PackedRows read(QSqlQuery &query);

    const QStringList &fields() const { return m_fields; }
    int rows() const { return m_rows; }
    QVariant value(int row, int field) const;
    // Sum of a column, null and non-numeric cells as 0.
    double sum(int field) const;

private:
    enum Kind : quint8 { Null, Int, Real, Text, Day, Other };
    struct Column {
        QVector<quint64> bits;   // the value: integer, double bits, text index, Julian day, other index
        QVector<quint8> kinds;
        QVector<QString> texts;  // the column's distinct texts
        QVector<QVariant> others;
    };
    void append(int field, const QVariant &v, QHash<QString, quint32> &texts);

    QStringList m_fields;
    QVector<Column> m_columns;
    int m_rows = 0;
};

}  // namespace kalmor::ui
