#include "core/books/NewDocRows.h"

#include "core/books/DocNumbers.h"
#include "core/books/DocRows.h"
#include "core/db/Database.h"
#include "core/db/MessageHook.h"
#include "core/db/Sql.h"

#include <QRandomGenerator>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kalmor {

namespace {

// Inserts the header alone; a number another header holds is renewed and the insert tried again.
bool insertNewHeader(Document &doc, bool takesPlace, qint64 id)
{
    const bool counter = CurrentEngine() == Engine::Postgres;
    for (int attempt = 0; attempt < 50; ++attempt) {
        bool taken = false;
        if (InsertHeader(doc.header, &taken, takesPlace, id))
            return true;
        if (!taken)
            return false;
        const QString oldZdbh = doc.header.ZDBH, oldDjbh = doc.header.DJBH;
        bool exhausted = false;
        if (!(counter ? DrawDocNumbers(doc, nullptr, QDate::currentDate(), &exhausted, false)
                      : EnsureUniqueDocNumbers(doc, nullptr, QDate::currentDate(), &exhausted))) {
            if (exhausted)
                ShowCoreMessage(NumbersExhaustedMessage());
            return false;
        }
        if (!counter && attempt > 0) {
            const int step = QRandomGenerator::global()->bounded(attempt + 1);
            doc.header.ZDBH = OffsetDocNumber(doc.header.ZDBH, step);
            doc.header.DJBH = OffsetDocNumber(doc.header.DJBH, step);
            for (DocLine &l : doc.lines)
                l.ZDBH = doc.header.ZDBH;
        }
        if (doc.header.ZDBH == oldZdbh && doc.header.DJBH == oldDjbh)
            break;  // nothing left to renew: the clash is not ours to mend
    }
    ShowCoreMessage(NumberingFailedMessage());
    return false;
}

// The lines (and the money rows of the IDs drawn for them) just inserted under a number that
// turned out to be another header's go again, and the document forgets their IDs.
bool takeBackRows(Document &doc, const QList<qint64> &moneyIds = {})
{
    const auto takeBack = [](const QString &table, const QList<qint64 *> &rows) {
        QStringList marks;
        Params ids;
        for (qint64 *id : rows) {
            if (*id == 0)
                continue;
            marks << u"?"_s;
            ids << std::exchange(*id, 0);
        }
        return ids.isEmpty() || ExecSQLText(u"DELETE FROM %1 WHERE ID IN (%2)"_s.arg(table, marks.join(u',')), ids);
    };
    QList<qint64 *> lines, money;
    for (DocLine &l : doc.lines)
        lines << &l.ID;
    for (MoneyRow &m : doc.moneyRows)
        if (moneyIds.contains(m.ID))
            money << &m.ID;
    return takeBack(u"DJL"_s, lines) && takeBack(u"DJ"_s, money);
}

}  // namespace

NewRowsAhead::NewRowsAhead(const Document &doc, bool takesPlace, qsizetype lines)
    : m_takesPlace(takesPlace), m_ticket(DrawNewRowsAhead(doc, takesPlace, lines))
{
}

void NewRowsAhead::take(Document &doc)
{
    if (m_ticket != 0
        && !TakeNewRows(std::exchange(m_ticket, 0), doc, m_takesPlace, m_headerId, m_moneyIds, m_lineIds)) {
        m_headerId = 0;
        m_moneyIds.clear();
        m_lineIds.clear();
    }
}

bool WriteNewDocument(Document &doc, bool takesPlace, NewRowsAhead &drawn, const QString &returning,
                      QList<SqlRows> *stored, bool *stale, const std::function<bool()> &withRows)
{
    *stale = false;
    drawn.take(doc);
    // The header's, the lines' and the money rows' inserts go in one trip, and what the caller
    // sends with them after; the header's answer says whether the number was free.
    const int header = InsertHeaderAhead(doc.header, takesPlace, drawn.headerId());
    if (header != 0) {
        const LinesAhead lines = InsertLinesAhead(doc, returning);
        if (lines.sent) {
            // The money rows go ahead only under the IDs drawn for them: those are the ones taken
            // back when the number was another header's. Otherwise they follow the header's answer,
            // and what the caller sends follows them.
            const qsizetype newMoney = std::count_if(doc.moneyRows.cbegin(), doc.moneyRows.cend(),
                                                     [](const MoneyRow &m) { return m.ID == 0; });
            const bool moneyAhead = newMoney <= drawn.moneyIds().size();
            if (moneyAhead && (!WriteMoneyRows(doc, stale, true, drawn.moneyIds()) || (withRows && !withRows())))
                return false;
            QList<SqlRows> rows;
            bool taken = false;
            if (!TakeInsertedLines(doc, lines, &rows))
                return false;
            if (TakeInsertedHeader(header, doc.header, &taken)) {
                if (stored)
                    *stored = rows;
                return moneyAhead || (WriteMoneyRows(doc, stale, true, drawn.moneyIds()) && (!withRows || withRows()));
            }
            if (!taken || !takeBackRows(doc, moneyAhead ? drawn.moneyIds() : QList<qint64>()))
                return false;
            return insertNewHeader(doc, takesPlace, drawn.headerId()) && WriteLines(doc, stale, true, returning, stored)
                && WriteMoneyRows(doc, stale, true, drawn.moneyIds()) && (moneyAhead || !withRows || withRows());
        }
    }
    bool inserted = false;
    if (header != 0) {
        QList<SqlRows> rows;
        if (!WriteLines(doc, stale, true, returning, &rows))
            return false;
        bool taken = false;
        inserted = TakeInsertedHeader(header, doc.header, &taken);
        if (!inserted && !taken)
            return false;
        if (inserted && stored)
            *stored = rows;
        if (!inserted && !takeBackRows(doc))
            return false;
    }
    if (!inserted) {
        if (!insertNewHeader(doc, takesPlace, drawn.headerId()) || !WriteLines(doc, stale, true, returning, stored))
            return false;
    }
    return WriteMoneyRows(doc, stale, true, drawn.moneyIds()) && (!withRows || withRows());
}

}  // namespace kalmor
