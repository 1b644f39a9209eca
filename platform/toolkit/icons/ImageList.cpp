/*
 * Stores lists of equally sized images behind opaque handles, in a process-wide table under one
 * mutex. An icon is scaled to the list's size as it is added, and taking an image out makes a new,
 * independent icon. The source icon may therefore be destroyed once added, and icons taken out
 * outlive the list.
 */
#include "platform/toolkit/icons/ImageList.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

#include "platform/toolkit/icons/SystemIconArt.h"

namespace plat {
namespace {

struct List {
    int width;
    int height;
    std::vector<IconPixels> images;
};

// The mutex guards both the map and the images inside each list.
struct Lists {
    std::mutex mutex;
    std::map<HIMAGELIST, List> byHandle;
    std::uintptr_t next = 1;
};

Lists& AllLists() {
    static auto* lists = new Lists;
    return *lists;
}

}  // namespace

HIMAGELIST ImageList_Create(int width, int height, UINT, int initial, int) {
    if (width <= 0 || height <= 0) {
        return nullptr;
    }
    auto& lists = AllLists();
    std::lock_guard lock(lists.mutex);
    // The counter starts at 1 and only grows, so no handle is null and a destroyed list's handle
    // is not given out again.
    const auto handle = reinterpret_cast<HIMAGELIST>(lists.next++ << 4);
    List list{width, height, {}};
    // `initial` only reserves room; the list starts empty, and a negative value counts as 0.
    list.images.reserve(static_cast<std::size_t>(std::max(initial, 0)));
    lists.byHandle.emplace(handle, std::move(list));
    return handle;
}

bool ImageList_Destroy(HIMAGELIST list) {
    auto& lists = AllLists();
    std::lock_guard lock(lists.mutex);
    return lists.byHandle.erase(list) != 0;
}

int ImageList_AddIcon(HIMAGELIST list, HICON icon) {
    IconPixels pixels;
    // The pixels are read before the list lock is taken, so the icon table's lock and this one are
    // never held together.
    if (!GetIconPixels(icon, &pixels)) {
        return -1;
    }
    auto& lists = AllLists();
    std::lock_guard lock(lists.mutex);
    auto it = lists.byHandle.find(list);
    if (it == lists.byHandle.end()) {
        return -1;
    }
    it->second.images.push_back(detail::ScaleIcon(pixels, it->second.width, it->second.height));
    // Images are only ever appended, so an index stays valid for the life of the list: the first
    // is 0.
    return static_cast<int>(it->second.images.size()) - 1;
}

int ImageList_GetImageCount(HIMAGELIST list) {
    auto& lists = AllLists();
    std::lock_guard lock(lists.mutex);
    auto it = lists.byHandle.find(list);
    // An unknown handle counts 0, the same as an empty list.
    return it == lists.byHandle.end() ? 0 : static_cast<int>(it->second.images.size());
}

bool ImageList_GetIconSize(HIMAGELIST list, int* width, int* height) {
    auto& lists = AllLists();
    std::lock_guard lock(lists.mutex);
    auto it = lists.byHandle.find(list);
    if (it == lists.byHandle.end() || !width || !height) {
        return false;
    }
    *width = it->second.width;
    *height = it->second.height;
    return true;
}

HICON ImageList_GetIcon(HIMAGELIST list, int index, UINT) {
    IconPixels pixels;
    {
        auto& lists = AllLists();
        std::lock_guard lock(lists.mutex);
        auto it = lists.byHandle.find(list);
        if (it == lists.byHandle.end() || index < 0 || index >= static_cast<int>(it->second.images.size())) {
            return nullptr;
        }
        // Copied inside the block, so that the list lock is released before the icon table's lock
        // is taken.
        pixels = it->second.images[static_cast<std::size_t>(index)];
    }
    return CreateIconFromPixels(pixels);
}

}  // namespace plat
