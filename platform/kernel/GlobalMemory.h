#pragma once

#include <cstddef>

#include "platform/kernel/Types.h"

namespace plat {

struct HGLOBAL__;
using HGLOBAL = HGLOBAL__*;

constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;

// Blocks of memory handed over by handle, as the clipboard takes them; a block's bytes never move, so locking
// only hands out their address. Safe on every thread.
HGLOBAL GlobalAlloc(UINT flags, std::size_t bytes);
void* GlobalLock(HGLOBAL memory);
bool GlobalUnlock(HGLOBAL memory);
std::size_t GlobalSize(HGLOBAL memory);
// Null on success, as the original answers; the handle itself when it names no block.
HGLOBAL GlobalFree(HGLOBAL memory);

}  // namespace plat
