/*
 * Hands out the 2 MB blocks behind large columns and keeps up to 32 released ones for reuse, the
 * last released going out first. One mutex guards the kept list.
 */
#include "ui/CellStore.h"

#include <cstdlib>
#include <mutex>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace kalmor::ui {

namespace {

// 64 MB: the largest line details of years of documents, once.
constexpr size_t kKeptPieces = 32;

std::mutex g_lock;
std::vector<void *> g_kept;

}  // namespace

void *TakePiece()
{
    {
        const std::lock_guard<std::mutex> hold(g_lock);
        if (!g_kept.empty()) {
            void *p = g_kept.back();
            g_kept.pop_back();
            return p;
        }
    }
    // Aligned to its own size, so the kernel can back the block with one huge page; an unaligned
    // block would straddle two.
    void *p = std::aligned_alloc(size_t(kCellPieceBytes), size_t(kCellPieceBytes));
    if (!p)
        throw std::bad_alloc();
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    madvise(p, size_t(kCellPieceBytes), MADV_HUGEPAGE);
#endif
    return p;
}

void ReleasePiece(void *piece)
{
    if (!piece)
        return;
    {
        const std::lock_guard<std::mutex> hold(g_lock);
        if (g_kept.size() < kKeptPieces) {
            g_kept.push_back(piece);
            return;
        }
    }
    std::free(piece);
}

}  // namespace kalmor::ui
