#pragma once
#include "core/db/Sql.h"
#include "ui/CellStore.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVector>

#include <vector>

class QSqlQuery;

namespace kalmor::ui {

// A large read-only result held compactly, column by column: four bytes a cell where the value
// fits (numbers of rows, texts, whole numbers, days), eight where it does not (decimals), and the
// kind of each cell only in a column that mixes kinds (a remark mostly empty). A text column whose
// texts repeat (partner, goods and warehouse names, a document's number on each of its lines)
// keeps each text once; a column of mostly different texts (numbers of a document list, remarks)
// keeps them one after another as UTF-8 and makes the string of a cell only when it is asked
// for. A report over years of lines keeps a few tens of bytes a row this way.
//
//   PackedRows rows;
//   if (!PackedRows::read(sql, params, &rows, &error)) ...   // straight from the engine
//   PackedRows rows = PackedRows::read(query);                // every remaining row of a query
//   rows.value(r, f);                                         // a cell as QVariant (null: invalid)
//   rows.sum(f);                                              // the column's sum, for footers
class PackedRows {
public:
    // Runs a SELECT on the program's connection and keeps every row, read as EngineRows.h says.
    // False when the statement failed; error then holds the database's text.
    static bool read(const QString &sql, const Params &params, PackedRows *out, QString *error);
    static PackedRows read(QSqlQuery &query);

    const QStringList &fields() const { return m_fields; }
    int rows() const { return m_rows; }
    QVariant value(int row, int field) const;
    // Sum of a column, null and non-numeric cells as 0.
    double sum(int field) const;

private:
    class Builder;
    enum Kind : quint8 { Null, Int, Real, Text, Utf8, Day, Other };
    struct Column {
        Kind kind = Null;          // the kind of every cell, while the column does not mix kinds
        bool mixed = false;        // it does: kinds holds each cell's
        bool wide = false;         // a value needed eight bytes: wideBits holds them all
        CellStore<quint8> kinds;
        CellStore<quint32> bits;   // integer, text index, Julian day, other index
        CellStore<quint64> wideBits;  // the same, double bits, UTF-8 place
        QVector<QString> texts;    // the distinct texts of a column whose texts repeat
        QByteArray utf8;           // the texts of a column of mostly different texts
        QVector<QVariant> others;
        // The sum of its numbers in row order, summed as the rows came; it is the column's sum
        // unless the column holds texts or other values (summed then false).
        double sum = 0;
        bool summed = true;

        Kind kindAt(qsizetype row) const { return mixed ? Kind(kinds.at(row)) : kind; }
        quint64 bitsAt(qsizetype row) const;
    };
    QString utf8Text(const Column &c, quint64 bits) const;

    QStringList m_fields;
    std::vector<Column> m_columns;
    int m_rows = 0;
};

}  // namespace kalmor::ui
