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
#include <memory>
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
    qsizetype size() const { return m_size; }

    void append(T v)
    {
        if (m_size < kHead) {
            if (m_head.size() == m_head.capacity())
                m_head.reserve(size_t(qMin(kHead, qMax<qsizetype>(256, qsizetype(m_head.capacity()) * 2))));
            m_head.push_back(v);
        } else {
            const qsizetype j = m_size - kHead;
            if ((j & kMask) == 0)
                m_pieces.emplace_back(newPiece());
            m_pieces.back()[j & kMask] = v;
        }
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
    void squeeze() { m_head.shrink_to_fit(); }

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

    std::vector<T> m_head;
    std::vector<std::unique_ptr<T[], Free>> m_pieces;
    qsizetype m_size = 0;
};

}  // namespace kalmor::ui
