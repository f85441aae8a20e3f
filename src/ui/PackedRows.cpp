#include "ui/PackedRows.h"

#include <QDate>
#include <QSqlQuery>
#include <QSqlRecord>

#include <cstring>

namespace kalmor::ui {

namespace {

quint64 realBits(double d)
{
    quint64 b;
    std::memcpy(&b, &d, sizeof b);
    return b;
}

double realOf(quint64 b)
{
    double d;
    std::memcpy(&d, &b, sizeof d);
    return d;
}

}  // namespace

PackedRows PackedRows::read(QSqlQuery &query)
{
    PackedRows p;
    const QSqlRecord rec = query.record();
    for (int i = 0; i < rec.count(); ++i)
        p.m_fields << rec.fieldName(i).toUpper();
    const int n = int(p.m_fields.size());
    p.m_columns.resize(n);
    QVector<QHash<QString, quint32>> texts(n);
    while (query.next()) {
        for (int i = 0; i < n; ++i)
            p.append(i, query.value(i), texts[i]);
        ++p.m_rows;
    }
    for (Column &c : p.m_columns) {
        c.bits.squeeze();
        c.kinds.squeeze();
    }
    return p;
}

void PackedRows::append(int field, const QVariant &v, QHash<QString, quint32> &texts)
{
    Column &c = m_columns[field];
    Kind kind = Other;
    quint64 bits = 0;
    if (!v.isValid() || v.isNull()) {
        kind = Null;
    } else {
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::Bool:
            kind = Int;
            bits = quint64(v.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            kind = Real;
            bits = realBits(v.toDouble());
            break;
        case QMetaType::QString: {
            kind = Text;
            const QString t = v.toString();
            auto it = texts.constFind(t);
            if (it == texts.cend()) {
                it = texts.insert(t, quint32(c.texts.size()));
                c.texts << t;
            }
            bits = *it;
            break;
        }
        case QMetaType::QDate:
            kind = Day;
            bits = quint64(v.toDate().toJulianDay());
            break;
        default: break;
        }
    }
    if (kind == Other) {
        bits = quint64(c.others.size());
        c.others << v;
    }
    c.bits << bits;
    c.kinds << quint8(kind);
}

QVariant PackedRows::value(int row, int field) const
{
    if (field < 0 || field >= m_columns.size() || row < 0 || row >= m_rows)
        return QVariant();
    const Column &c = m_columns.at(field);
    const quint64 b = c.bits.at(row);
    switch (Kind(c.kinds.at(row))) {
    case Null: return QVariant();
    case Int: return QVariant(qint64(b));
    case Real: return QVariant(realOf(b));
    case Text: return QVariant(c.texts.at(int(b)));
    case Day: return QVariant(QDate::fromJulianDay(qint64(b)));
    case Other: return c.others.at(int(b));
    }
    return QVariant();
}

double PackedRows::sum(int field) const
{
    if (field < 0 || field >= m_columns.size())
        return 0;
    const Column &c = m_columns.at(field);
    double s = 0;
    for (int r = 0; r < m_rows; ++r) {
        switch (Kind(c.kinds.at(r))) {
        case Int: s += double(qint64(c.bits.at(r))); break;
        case Real: s += realOf(c.bits.at(r)); break;
        case Text: s += c.texts.at(int(c.bits.at(r))).toDouble(); break;
        case Other: s += c.others.at(int(c.bits.at(r))).toDouble(); break;
        default: break;
        }
    }
    return s;
}

}  // namespace kalmor::ui
