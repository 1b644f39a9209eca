/*
 * Keeps the process's icons as pixel data behind opaque handles, in one table under one mutex.
 * Icons come from a caller's pixels, from a scaled copy of another icon or from the system
 * artwork, and are read back as copies, so no caller holds a reference into the table. System
 * icons from LoadIcon are made once, shared and kept; the others last until DestroyIcon.
 */
#include "platform/toolkit/icons/Icon.h"

#include <map>
#include <mutex>
#include <utility>

#include "platform/kernel/Thread.h"
#include "platform/system/Resources.h"
#include "platform/toolkit/icons/SystemIconArt.h"
#include "platform/ui/SystemMetrics.h"
#include "platform/ui/WindowIcon.h"

namespace plat {
namespace {

// The mutex guards all the other fields. A shared icon is in both maps: its pixels in `icons`, its
// handle under the system id in `shared`.
struct IconTable {
    std::mutex mutex;
    std::map<HICON, IconPixels> icons;
    std::map<int, HICON> shared;
    std::uintptr_t next = 1;
};

IconTable& Icons() {
    // Never deleted, so icons can still be used while other static objects are destroyed at exit.
    static auto* table = new IconTable;
    return *table;
}

// Adapts GetIconPixels to the window system's reader, which gets the handle as an LPARAM. The
// outputs are left untouched on failure.
bool ReadForWindows(LPARAM icon, int* width, int* height, std::vector<std::uint32_t>* argb) {
    IconPixels pixels;
    if (!GetIconPixels(reinterpret_cast<HICON>(icon), &pixels)) {
        return false;
    }
    *width = pixels.width;
    *height = pixels.height;
    *argb = std::move(pixels.argb);
    return true;
}

// The caller must hold the table's mutex and have checked the pixels. The counter starts at 1, so
// handles run 0x10, 0x20 and so on, and none is null.
HICON Add(IconTable& table, IconPixels pixels) {
    // Every icon is made here, so the window system can read a window's icons (WM_SETICON) once one exists.
    detail::SetIconReader(ReadForWindows);
    // Handle values are never reused, so a destroyed icon is never mistaken for a newer one.
    const auto icon = reinterpret_cast<HICON>(table.next++ << 4);
    table.icons.emplace(icon, std::move(pixels));
    return icon;
}

bool IsShared(const IconTable& table, HICON icon) {
    for (const auto& [id, shared] : table.shared) {
        if (shared == icon) {
            return true;
        }
    }
    return false;
}

}  // namespace

HICON CreateIconFromPixels(const IconPixels& pixels) {
    // Drawing and scaling index the pixels by width and height, so the count must match exactly: a
    // 16 × 16 icon needs 256 values. The cast makes the product a size_t before it can overflow an
    // int.
    if (pixels.width <= 0 || pixels.height <= 0 ||
        pixels.argb.size() != static_cast<std::size_t>(pixels.width) * pixels.height) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto& table = Icons();
    std::lock_guard lock(table.mutex);
    return Add(table, pixels);
}

bool GetIconPixels(HICON icon, IconPixels* pixels) {
    auto& table = Icons();
    std::lock_guard lock(table.mutex);
    auto it = table.icons.find(icon);
    if (it == table.icons.end() || !pixels) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    *pixels = it->second;
    return true;
}

HICON CopyIcon(HICON icon, int width, int height) {
    IconPixels pixels;
    if (!GetIconPixels(icon, &pixels)) {
        return nullptr;
    }
    // Both calls take the mutex themselves, and it is not recursive, so it must not be held here.
    return CreateIconFromPixels(
        detail::ScaleIcon(pixels, width ? width : pixels.width, height ? height : pixels.height));
}

bool DestroyIcon(HICON icon) {
    auto& table = Icons();
    std::lock_guard lock(table.mutex);
    // A shared icon reports success without being erased; an unknown handle gives false.
    return IsShared(table, icon) || table.icons.erase(icon) != 0;
}

HICON LoadIcon(int systemIcon) {
    auto& table = Icons();
    std::lock_guard lock(table.mutex);
    if (auto it = table.shared.find(systemIcon); it != table.shared.end()) {
        return it->second;
    }
    // Drawn under the lock, so two threads cannot both make the shared icon. The size is fixed by
    // the first call for this id.
    auto pixels = detail::DrawSystemIcon(systemIcon, GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON));
    if (!pixels) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    return table.shared[systemIcon] = Add(table, std::move(*pixels));
}

HICON LoadIconImage(int id, int width, int height) {
    auto pixels = detail::DrawSystemIcon(id, width ? width : GetSystemMetrics(SM_CXICON),
                                         height ? height : GetSystemMetrics(SM_CYICON));
    if (!pixels) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    return CreateIconFromPixels(*pixels);
}

}  // namespace plat
