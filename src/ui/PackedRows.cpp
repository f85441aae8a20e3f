#include "ui/PackedRows.h"

#include "core/db/EngineRows.h"

#include <QDate>

#include <cstring>
#include <limits>
#include <vector>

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

// A text kept as UTF-8: its place in the column's bytes and its length.
constexpr int kLengthBits = 24;
constexpr quint64 kMaxLength = (quint64(1) << kLengthBits) - 1;
constexpr quint64 kMaxOffset = (quint64(1) << (64 - kLengthBits)) - 1;

// Below this many distinct texts a column is always kept with each text once; above it, once
// they are more than half of its rows, one after another.
constexpr quint32 kFewTexts = 4096;

template <typename T>
inline T load(const char *p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Up to 8 bytes as one number (overlapping loads: no byte read outside the text).
inline quint64 shortWord(const char *p, qsizetype n)
{
    if (n >= 4)
        return load<quint32>(p) | (quint64(load<quint32>(p + n - 4)) << 32);
    if (n > 0)
        return quint64(quint8(p[0])) | (quint64(quint8(p[n / 2])) << 8) | (quint64(quint8(p[n - 1])) << 16);
    return 0;
}

// The bytes of two texts the same (most are a few bytes: no library call for them).
inline bool sameBytes(QByteArrayView a, QByteArrayView b)
{
    const qsizetype n = a.size();
    if (n != b.size())
        return false;
    if (n > 16)
        return std::memcmp(a.data(), b.data(), size_t(n)) == 0;
    if (n >= 8)
        return load<quint64>(a.data()) == load<quint64>(b.data())
               && load<quint64>(a.data() + n - 8) == load<quint64>(b.data() + n - 8);
    return shortWord(a.data(), n) == shortWord(b.data(), n);
}

// A hash of a few bytes, eight at a time.
inline quint32 textHash(QByteArrayView t)
{
    const char *p = t.data();
    qsizetype n = t.size();
    quint64 h = 0x9E3779B97F4A7C15ull ^ quint64(n);
    for (; n >= 8; p += 8, n -= 8) {
        h = (h ^ load<quint64>(p)) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 32;
    }
    h = (h ^ shortWord(p, n)) * 0xC4CEB9FE1A85EC53ull;
    h ^= h >> 29;
    return quint32(h);
}

// The distinct texts of one column while it is read: their bytes one after another, and an
// open-addressing table of their numbers. A slot is the text's hash, number and place, sixteen
// bytes, so that the table of a column of a few thousand names stays in the processor's nearer
// caches while the engine streams pages through them; a hash that matches is confirmed against
// the stored bytes. The text of the row before is tried first: lines of one document repeat its
// date, number and partner.
class TextIndex {
public:
    // The text's number; `added` says whether it was not there before.
    quint32 find(QByteArrayView t, bool *added)
    {
        *added = false;
        if (m_last.number != 0 && matches(m_last, t))
            return m_last.number - 1;
        if (m_slots.size() < 2 * (size_t(count()) + 1))
            grow();
        const quint32 hash = textHash(t);
        const size_t mask = m_slots.size() - 1;
        for (size_t pos = hash & mask;; pos = (pos + 1) & mask) {
            Slot &slot = m_slots[pos];
            if (slot.number == 0) {
                slot.hash = hash;
                slot.start = quint32(m_keys.size());
                slot.size = quint32(t.size());
                m_keys.append(t.data(), t.size());
                m_starts.push_back(quint32(m_keys.size()));
                slot.number = count();
                *added = true;
                m_last = slot;
                return slot.number - 1;
            }
            if (slot.hash == hash && matches(slot, t)) {
                m_last = slot;
                return slot.number - 1;
            }
        }
    }
    quint32 count() const { return quint32(m_starts.size() - 1); }
    QByteArrayView key(quint32 i) const
    {
        return QByteArrayView(m_keys.constData() + m_starts[i], qsizetype(m_starts[i + 1] - m_starts[i]));
    }

private:
    struct Slot {
        quint32 hash = 0;
        quint32 number = 0;  // the text's number + 1; 0: a free slot
        quint32 start = 0;   // where its bytes start in m_keys
        quint32 size = 0;
    };

    bool matches(const Slot &slot, QByteArrayView t) const
    {
        return slot.size == quint32(t.size()) && sameBytes(QByteArrayView(m_keys.constData() + slot.start, t.size()), t);
    }
    void grow()
    {
        std::vector<Slot> table(qMax<size_t>(64, m_slots.size() * 2));
        const size_t mask = table.size() - 1;
        for (const Slot &slot : m_slots) {
            if (slot.number == 0)
                continue;
            size_t pos = slot.hash & mask;
            while (table[pos].number != 0)
                pos = (pos + 1) & mask;
            table[pos] = slot;
        }
        m_slots.swap(table);
    }

    QByteArray m_keys;
    std::vector<quint32> m_starts{0};
    std::vector<Slot> m_slots;
    Slot m_last;  // the text found last (number 0: none yet)
};

}  // namespace

// Takes the cells as the engine hands them over and packs them column by column.
class PackedRows::Builder : public RowSink {
public:
    void fields(const QStringList &names) override
    {
        m_out.m_fields.clear();
        for (const QString &f : names)
            m_out.m_fields << f.toUpper();
        m_out.m_columns.resize(size_t(names.size()));
        m_texts.resize(size_t(names.size()));
        m_spread.assign(size_t(names.size()), false);
    }
    // Each kind of cell first tries the column's own case: a column of that kind alone, its
    // cells as narrow or as wide as they have been (most columns never leave it). Anything
    // else goes through put(). Numbers are summed on the way, in row order, for the footer.
    void null(int column) override
    {
        Column &c = m_out.m_columns[size_t(column)];
        if (c.kind == Null && !c.mixed && !c.wide) [[likely]]
            c.bits.append(0);
        else
            put(c, Null, 0);
    }
    void integer(int column, qint64 value) override
    {
        Column &c = m_out.m_columns[size_t(column)];
        c.sum += double(value);
        if (c.kind == Int && !c.mixed) [[likely]] {
            if (c.wide) {
                c.wideBits.append(quint64(value));
                return;
            }
            if (fitsNarrow(Int, quint64(value))) {
                c.bits.append(quint32(value));
                return;
            }
        }
        put(c, Int, quint64(value));
    }
    void real(int column, double value) override
    {
        Column &c = m_out.m_columns[size_t(column)];
        c.sum += value;
        if (c.kind == Real && !c.mixed) [[likely]]  // a column of reals is wide from its first
            c.wideBits.append(realBits(value));
        else
            put(c, Real, realBits(value));
    }
    void day(int column, qint64 julianDay) override { put(m_out.m_columns[size_t(column)], Day, quint64(julianDay)); }
    void variant(int column, const QVariant &value) override
    {
        Column &c = m_out.m_columns[size_t(column)];
        put(c, Other, quint64(c.others.size()));
        c.others << value;
    }
    void text(int column, QByteArrayView utf8) override
    {
        if (m_spread[size_t(column)]) {
            putUtf8(column, utf8);
            return;
        }
        TextIndex &index = m_texts[size_t(column)];
        bool added = false;
        const quint32 number = index.find(utf8, &added);
        Column &c = m_out.m_columns[size_t(column)];
        if (c.kind == Text && !c.mixed && !c.wide) [[likely]]
            c.bits.append(number);
        else
            put(c, Text, number);
        if (added && index.count() > kFewTexts && quint64(index.count()) * 2 > quint64(m_out.m_rows))
            spread(column);
    }
    void rowDone() override { ++m_out.m_rows; }

    PackedRows finish()
    {
        for (size_t f = 0; f < m_out.m_columns.size(); ++f) {
            Column &c = m_out.m_columns[f];
            const TextIndex &index = m_texts[f];
            c.texts.reserve(index.count());
            for (quint32 i = 0; i < index.count(); ++i)
                c.texts << QString::fromUtf8(index.key(i));
            c.kinds.squeeze();
            c.bits.squeeze();
            c.wideBits.squeeze();
            c.utf8.squeeze();
        }
        m_texts.clear();
        return std::move(m_out);
    }

private:
    static bool fitsNarrow(Kind kind, quint64 bits)
    {
        switch (kind) {
        case Null: return true;
        case Int:
        case Day:
        case Text:
        case Other: return qint64(bits) >= std::numeric_limits<qint32>::min() && qint64(bits) <= std::numeric_limits<qint32>::max();
        case Real:
        case Utf8: return false;
        }
        return false;
    }
    // The cell of the row being read (the column's next one).
    void put(Column &c, Kind kind, quint64 bits)
    {
        const qsizetype row = m_out.m_rows;
        if (kind == Text || kind == Utf8 || kind == Other)
            c.summed = false;  // its sum reads the texts: left to sum()
        if (!c.mixed) {
            if (row == 0) {
                c.kind = kind;
            } else if (kind != c.kind) {
                c.mixed = true;
                for (qsizetype r = 0; r < row; ++r)
                    c.kinds.append(quint8(c.kind));
            }
        }
        if (c.mixed)
            c.kinds.append(quint8(kind));
        if (!c.wide && !fitsNarrow(kind, bits))
            widen(c);
        if (c.wide)
            c.wideBits.append(bits);
        else
            c.bits.append(quint32(bits));
    }
    // A value needs eight bytes: the column's values so far move to the wide cells.
    static void widen(Column &c)
    {
        for (qsizetype r = 0; r < c.bits.size(); ++r)
            c.wideBits.append(c.bitsAt(r));
        c.bits = CellStore<quint32>();
        c.wide = true;
    }
    // The place of a text appended to the column's bytes, or -1 when it does not fit in one.
    static qint64 appendUtf8(Column &c, QByteArrayView t)
    {
        const quint64 offset = quint64(c.utf8.size());
        if (quint64(t.size()) > kMaxLength || offset > kMaxOffset)
            return -1;
        c.utf8.append(t.data(), t.size());
        return qint64((offset << kLengthBits) | quint64(t.size()));
    }
    void putUtf8(int column, QByteArrayView t)
    {
        Column &c = m_out.m_columns[size_t(column)];
        const qint64 place = appendUtf8(c, t);
        if (place < 0)
            variant(column, QString::fromUtf8(t));
        else
            put(c, Utf8, quint64(place));
    }
    // The column's texts are mostly different: its texts so far move into its bytes, the rest
    // go there directly.
    void spread(int column)
    {
        Column &c = m_out.m_columns[size_t(column)];
        const TextIndex &index = m_texts[size_t(column)];
        if (!c.wide)
            widen(c);
        const qsizetype rows = c.wideBits.size();
        std::vector<qsizetype> kept;  // texts too long for the bytes, kept as strings
        for (qsizetype r = 0; r < rows; ++r) {
            if (c.kindAt(r) != Text)
                continue;
            const QByteArrayView t = index.key(quint32(c.wideBits.at(r)));
            qint64 place = appendUtf8(c, t);
            if (place < 0) {
                place = qint64(c.others.size());
                c.others << QString::fromUtf8(t);
                kept.push_back(r);
            }
            c.wideBits.set(r, quint64(place));
        }
        if (!c.mixed && kept.empty()) {
            if (c.kind == Text)
                c.kind = Utf8;
        } else {
            if (!c.mixed) {
                c.mixed = true;
                for (qsizetype r = 0; r < rows; ++r)
                    c.kinds.append(quint8(c.kind));
            }
            for (qsizetype r = 0; r < rows; ++r)
                if (c.kinds.at(r) == Text)
                    c.kinds.set(r, quint8(Utf8));
            for (const qsizetype r : kept)
                c.kinds.set(r, quint8(Other));
        }
        m_texts[size_t(column)] = TextIndex();
        m_spread[size_t(column)] = true;
    }

    PackedRows m_out;
    std::vector<TextIndex> m_texts;
    std::vector<bool> m_spread;
};

bool PackedRows::read(const QString &sql, const Params &params, PackedRows *out, QString *error)
{
    Builder b;
    if (!StreamRows(sql, params, b, error))
        return false;
    *out = b.finish();
    return true;
}

PackedRows PackedRows::read(QSqlQuery &query)
{
    Builder b;
    StreamQueryRows(query, b);
    return b.finish();
}

quint64 PackedRows::Column::bitsAt(qsizetype row) const
{
    // Narrow cells hold signed 32-bit values (indices and days are never negative).
    return wide ? wideBits.at(row) : quint64(qint64(qint32(bits.at(row))));
}

QString PackedRows::utf8Text(const Column &c, quint64 bits) const
{
    return QString::fromUtf8(c.utf8.constData() + (bits >> kLengthBits), qsizetype(bits & kMaxLength));
}

QVariant PackedRows::value(int row, int field) const
{
    if (field < 0 || size_t(field) >= m_columns.size() || row < 0 || row >= m_rows)
        return QVariant();
    const Column &c = m_columns[size_t(field)];
    const quint64 b = c.bitsAt(row);
    switch (c.kindAt(row)) {
    case Null: return QVariant();
    case Int: return QVariant(qint64(b));
    case Real: return QVariant(realOf(b));
    case Text: return QVariant(c.texts.at(int(b)));
    case Utf8: return QVariant(utf8Text(c, b));
    case Day: return QVariant(QDate::fromJulianDay(qint64(b)));
    case Other: return c.others.at(int(b));
    }
    return QVariant();
}

double PackedRows::sum(int field) const
{
    if (field < 0 || size_t(field) >= m_columns.size())
        return 0;
    const Column &c = m_columns[size_t(field)];
    if (c.summed)
        return c.sum;
    double s = 0;
    for (int r = 0; r < m_rows; ++r) {
        const quint64 b = c.bitsAt(r);
        switch (c.kindAt(r)) {
        case Int: s += double(qint64(b)); break;
        case Real: s += realOf(b); break;
        case Text: s += c.texts.at(int(b)).toDouble(); break;
        case Utf8: s += utf8Text(c, b).toDouble(); break;
        case Other: s += c.others.at(int(b)).toDouble(); break;
        default: break;
        }
    }
    return s;
}

}  // namespace kalmor::ui
