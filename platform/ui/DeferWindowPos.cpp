/*
 * Collects window moves in a heap-allocated batch and carries them out in one loop at the end. The
 * caller holds the batch as a raw handle, which is freed by EndDeferWindowPos or by a
 * DeferWindowPos call that fails.
 */
#include "platform/ui/DeferWindowPos.h"

#include <memory>
#include <vector>

#include "platform/ui/Window.h"
#include "platform/ui/WindowPos.h"

namespace plat {

struct DeferredPositions {
    struct Move {
        HWND hwnd;
        HWND insertAfter;
        int x;
        int y;
        int cx;
        int cy;
        UINT flags;
    };
    std::vector<Move> moves;
};

HDWP BeginDeferWindowPos(int count) {
    if (count < 0) {
        return nullptr;
    }
    auto batch = std::make_unique<DeferredPositions>();
    // Only reserves memory; more moves than `count` may be added.
    batch->moves.reserve(static_cast<std::size_t>(count));
    return batch.release();
}

HDWP DeferWindowPos(HDWP batch, HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    if (!batch) {
        return nullptr;
    }
    if (!IsWindow(hwnd)) {
        // The old handle is dead from here on, so callers must go on with the returned one.
        delete batch;
        return nullptr;
    }
    batch->moves.push_back({hwnd, insertAfter, x, y, cx, cy, flags});
    return batch;
}

bool EndDeferWindowPos(HDWP batch) {
    if (!batch) {
        return false;
    }
    const std::unique_ptr<DeferredPositions> owned(batch);
    bool moved = true;
    for (const auto& move : owned->moves) {
        // SetWindowPos stands before `&& moved` so that it still runs after an earlier failure.
        moved = SetWindowPos(move.hwnd, move.insertAfter, move.x, move.y, move.cx, move.cy, move.flags) && moved;
    }
    return moved;
}

}  // namespace plat
