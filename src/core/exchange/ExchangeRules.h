#pragma once
// What the entities of the master-data exchange have in common: the check lines, look-ups of
// codes, and the per-entity show, check and write routines that MasterExchange runs.
#include "core/exchange/MasterExchange.h"
#include "core/db/Schema.h"
#include "core/db/Sql.h"
#include "core/db/StoredValues.h"

#include <QHash>
#include <QSet>

namespace kalmor::exchange {

// One finding: "第" n "行，" what.
QString Line(int n, const QString &what);

// The text of a cell of a grid row; empty, not null, for nothing.
QString Text(const ExchangeRow &row, int column);
// The same, null for nothing.
QVariant TextOrNull(const ExchangeRow &row, int column);

// Codes of a small table (units, categories, regions, departments) and their IDs; a code held
// by several rows finds the first by ID. Loaded in one statement.
class CodeIndex {
public:
    // "SELECT <code>, ID FROM <table> [WHERE <key>=?] ORDER BY ID"; ok false after the message.
    bool load(const QString &table, const QString &codeColumn, const QString &keyColumn = {},
              const QVariant &keyValue = {});
    qint64 find(const QString &code) const { return m_ids.value(code, 0); }
    bool contains(const QString &code) const { return m_ids.contains(code); }

private:
    QHash<QString, qint64> m_ids;
};

// Which of the values a column of a table already holds (codes, barcodes), asked for the values
// of the sheet alone, a few hundred at a time. `where` narrows the rows ("DWLB=?", with its
// parameters). ok false after the statement's message.
QSet<QString> ExistingValues(const QString &table, const QString &column, const QStringList &values,
                             const QString &where, const Params &whereParams, bool *ok);

// The first checks of every row: the code empty, the code taken (by a stored record or an
// earlier row of this import), the name empty. Codes are compared trimmed.
class CodeCheck {
public:
    // Finds which of the rows' codes the table holds already; `where` narrows the records (the
    // partner kind). ok false after the statement's message.
    bool load(const ExchangeRows &rows, int codeColumn, const QString &table, const QString &codeField,
              const QString &where = {}, const Params &whereParams = {});
    void check(QStringList &lines, int n, const ExchangeRow &row, const QString &codeLabel, int nameColumn,
               const QString &nameLabel);

private:
    int m_codeColumn = 0;
    QSet<QString> m_stored, m_accepted;
};

// The last checks of every row: each cell written to a column of `table` (the unit slots' cells
// to DDW) must fit it (StoredValueFault): one line "<heading>['value']<fault>" (FieldFault, the
// values in brackets as Bracketed shows them throughout the lines) per cell that does
// not. The columns are looked up once, for all the rows.
class StoredCellCheck {
public:
    StoredCellCheck(ExchangeEntity entity, const QString &table);
    void check(QStringList &lines, int n, const ExchangeRow &row) const;

private:
    struct Cell {
        int column;
        ColKind kind;
        bool number;
    };
    QList<Cell> m_cells;  // the sheet's columns a stored column stands behind
    ExchangeEntity m_entity;
};

// A date typed as yyyy-M-d or yyyy/M/d, optionally followed by a time; invalid otherwise.
QDate ParseSheetDate(const QString &text);

// A number column's cell as a bound value: the number, or null for nothing.
QVariant NumberValue(const QVariant &cell);
// True when the cell holds something that is no number.
bool BadNumber(const QVariant &cell);

// Per entity: the show statement, the checks (inside the import's transaction; ok false after
// a failed statement's message) and the writes.
bool LoadEmployees(ExchangeRows &rows);
QStringList CheckEmployees(const ExchangeRows &rows, bool *ok);
bool WriteEmployees(const ExchangeRows &rows);

bool LoadPartners(int dwlb, ExchangeRows &rows);
QStringList CheckPartners(int dwlb, const ExchangeRows &rows, bool *ok);
bool WritePartners(int dwlb, const ExchangeRows &rows);

bool LoadGoods(ExchangeRows &rows);
QStringList CheckGoods(const ExchangeRows &rows, bool *ok);
bool WriteGoods(const ExchangeRows &rows);

}  // namespace kalmor::exchange
