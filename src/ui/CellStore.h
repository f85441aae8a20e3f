#pragma once
// The cells of one column of a large result, appended in order. What a report over years of
// lines spends beyond the engine's own time is mostly the memory its cells take: each new page
// of memory costs a fault, and the pages of one growing array were faulted again whenever it
// moved. Here the first cells grow in ordinary memory (a small result stays small); beyond
// 256 KB the cells go into pieces of 2 MB that never move, are offered to the kernel as huge
// pages (one fault for 512 ordinary ones) and are kept for the next result when this one goes.
//
//   CellStore<quint32> cells;
//   cells.append(7);
//   cells.at(0);          // 7
//   cells.set(0, 8);
#include <QtGlobal>

#include <bit>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace kalmor::ui {

// The 2 MB pieces of every CellStore: a piece given back is kept for the next large result (up to
// a few dozen), so a report run again fills memory it already has instead of fresh pages, which
// the kernel must fault in and clear one by one.
void *TakePiece();
void ReleasePiece(void *piece);
constexpr qsizetype kCellPieceBytes = qsizetype(2) << 20;

template <typename T>
class CellStore {
public:
    CellStore() = default;
    CellStore(CellStore &&o) noexcept { *this = std::move(o); }
    CellStore &operator=(CellStore &&o) noexcept
    {
        // The pointers go with the memory: what is moved from is empty.
        m_head = std::move(o.m_head);
        m_headRoom = std::exchange(o.m_headRoom, 0);
        m_pieces = std::move(o.m_pieces);
        o.m_pieces.clear();
        m_next = std::exchange(o.m_next, nullptr);
        m_end = std::exchange(o.m_end, nullptr);
        m_size = std::exchange(o.m_size, 0);
        return *this;
    }

    qsizetype size() const { return m_size; }

    // The common case is one compare and one store: the room left in the current piece (or in
    // the ordinary memory at the start) is kept as a pair of pointers.
    void append(T v)
    {
        if (m_next == m_end) [[unlikely]]
            makeRoom();
        *m_next++ = v;
        ++m_size;
    }
    T at(qsizetype i) const
    {
        return i < kHead ? m_head[size_t(i)] : m_pieces[size_t((i - kHead) >> kShift)][(i - kHead) & kMask];
    }
    void set(qsizetype i, T v)
    {
        if (i < kHead)
            m_head[size_t(i)] = v;
        else
            m_pieces[size_t((i - kHead) >> kShift)][(i - kHead) & kMask] = v;
    }
    // Gives back what is left unused of the ordinary memory once the column is complete.
    void squeeze()
    {
        if (m_size < m_headRoom)
            moveHead(m_size);
    }

private:
    static constexpr qsizetype kPieceBytes = kCellPieceBytes;
    static constexpr qsizetype kPiece = kPieceBytes / qsizetype(sizeof(T));
    static constexpr int kShift = std::countr_zero(size_t(kPiece));
    static constexpr qsizetype kMask = kPiece - 1;
    static constexpr qsizetype kHead = (qsizetype(256) << 10) / qsizetype(sizeof(T));
    static_assert((kPiece & kMask) == 0, "a piece holds a power of two of cells");

    struct Free {
        void operator()(T *p) const { ReleasePiece(p); }
    };
    static T *newPiece() { return static_cast<T *>(TakePiece()); }

    // The first cells in ordinary memory (grown by doubling), the rest in pieces.
    void makeRoom()
    {
        if (m_size < kHead) {
            moveHead(qMin(kHead, qMax<qsizetype>(256, m_size * 2)));
            return;
        }
        m_pieces.emplace_back(newPiece());
        m_next = m_pieces.back().get();
        m_end = m_next + kPiece;
    }
    // The ordinary memory becomes `room` cells (the cells written so far kept; the rest is left
    // unwritten until appended).
    void moveHead(qsizetype room)
    {
        std::unique_ptr<T[]> head(room > 0 ? new T[size_t(room)] : nullptr);
        if (m_size > 0)
            std::memcpy(head.get(), m_head.get(), size_t(m_size) * sizeof(T));
        m_head = std::move(head);
        m_headRoom = room;
        m_next = m_head.get() + m_size;
        m_end = m_head.get() + room;
    }

    std::unique_ptr<T[]> m_head;
    qsizetype m_headRoom = 0;
    std::vector<std::unique_ptr<T[], Free>> m_pieces;
    T *m_next = nullptr;    // where the next cell goes
    T *m_end = nullptr;     // the end of the memory it may go into
    qsizetype m_size = 0;
};

}  // namespace kalmor::ui
