/*
 * Keeps blocks of bytes in one process-wide map from handle to storage, guarded by a mutex of its
 * own rather than the kernel mutex. A handle is a number drawn from a counter, not an address, so
 * callers reach the bytes through GlobalLock, and the pointer it gives stays valid until
 * GlobalFree erases the block.
 */
#include "platform/kernel/GlobalMemory.h"

#include <map>
#include <mutex>
#include <vector>

#include "platform/kernel/Thread.h"

namespace plat {
namespace {

struct Blocks {
    std::mutex mutex;
    std::map<HGLOBAL, std::vector<std::byte>> byHandle;
    std::uintptr_t next = 1;
};

Blocks& AllBlocks() {
    static auto* blocks = new Blocks;
    return *blocks;
}

}  // namespace

HGLOBAL GlobalAlloc(UINT, std::size_t bytes) {
    auto& blocks = AllBlocks();
    std::lock_guard lock(blocks.mutex);
    // The counter starts at 1, so the first handles are 0x10 and 0x20; null stays free to mean
    // success in GlobalFree.
    const auto handle = reinterpret_cast<HGLOBAL>(blocks.next++ << 4);
    blocks.byHandle.emplace(handle, std::vector<std::byte>(bytes));
    return handle;
}

void* GlobalLock(HGLOBAL memory) {
    auto& blocks = AllBlocks();
    std::lock_guard lock(blocks.mutex);
    auto it = blocks.byHandle.find(memory);
    if (it == blocks.byHandle.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return it->second.data();
}

bool GlobalUnlock(HGLOBAL) {
    // Blocks never move, so no lock count is kept: every unlock leaves the block unlocked, which false reports.
    return false;
}

std::size_t GlobalSize(HGLOBAL memory) {
    auto& blocks = AllBlocks();
    std::lock_guard lock(blocks.mutex);
    auto it = blocks.byHandle.find(memory);
    return it == blocks.byHandle.end() ? 0 : it->second.size();
}

HGLOBAL GlobalFree(HGLOBAL memory) {
    auto& blocks = AllBlocks();
    std::lock_guard lock(blocks.mutex);
    return blocks.byHandle.erase(memory) != 0 ? nullptr : memory;
}

}  // namespace plat
