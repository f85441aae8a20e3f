#pragma once
// A window that edits a stored record (a master record's dialog, a partner's opening, an alarm
// limit) saves over it only while the record is still what the window loaded. Two workstations
// that opened one record both may change it; the first save goes through, the second finds the
// record changed and is refused with RecordChangedMessage(), nothing written, instead of
// silently putting back what the first one changed. Reopening the window starts from what is
// stored now.
//
// The window takes a stamp when it loads the record: the rows it shows and writes, read by one
// statement per part (the record's row, the goods' unit slots). The save, inside its transaction
// and after its own locks, reads the same parts again with their rows locked (Dialect::lockRows)
// and compares. Nothing is added to the tables: the stored values are the version.
#include "core/db/RecordResult.h"
#include "core/db/Sql.h"

#include <QStringList>
#include <QVariantMap>
#include <optional>

namespace kalmor {

// "数据已被其他用户修改或删除，请重新打开后再操作。"
QString RecordChangedMessage();

// One part of a record: the columns of the rows of `table` that `where` (our own text, its
// values bound from `params`) selects, in the order of `orderBy` (empty for a part of one row).
struct StampPart {
    QString table;
    QStringList columns;
    QString where;
    Params params;
    QString orderBy;
    // The record's own row must be there: gone when loaded or gone now is a change. A part that
    // may hold no row (an alarm limit never set) compares its rows alone.
    bool required = true;
};

class RecordStamp {
public:
    // An empty stamp: a new record, or a caller that saves without having loaded (an import).
    RecordStamp() = default;

    // Reads the parts as they are stored now. ok false after the statement's message.
    static RecordStamp take(const QList<StampPart> &parts, bool *ok = nullptr);

    bool isEmpty() const { return m_parts.isEmpty(); }
    // Whether every required part had its row when the record was loaded.
    bool found() const;
    // The loaded values of one row of a part (column -> value); empty when there is no such row.
    QVariantMap row(int part = 0, int index = 0) const;

    enum class Check { Same, Changed, Failed };
    // Inside the save's transaction: locks the rows of every part and compares them with what
    // was loaded. Changed also when the record is gone, or was already gone when loaded. An
    // empty stamp is always Same.
    Check recheck() const;

private:
    QList<StampPart> m_parts;
    QList<QList<QVariantList>> m_rows;  // per part, its rows' values in column order
};

// A save's answer to its recheck: empty (go on) when Same, else the refusal to return (the
// changed message, or an empty message when a statement failed and showed its own).
std::optional<RecordResult> StampRefusal(const RecordStamp &loaded);

// The part of one master row over the columns a window shows and writes (those of `columns`
// the table has), and the stamp of that row alone.
StampPart RowPart(const QString &table, qint64 id, const QStringList &columns);
RecordStamp TakeRowStamp(const QString &table, qint64 id, const QStringList &columns, bool *ok = nullptr);

}  // namespace kalmor
