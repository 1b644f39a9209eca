#pragma once

#include <algorithm>
#include <string>
#include <vector>

// Records kept in a vector sorted by their `id` (byte-wise), a new record going before those of the same id, so
// that a binary search finds the newest of an id first.

namespace net {

template <class T>
typename std::vector<T>::iterator FindNewest(std::vector<T>& items, const std::string& id) {
    const auto it = std::lower_bound(items.begin(), items.end(), id,
                                     [](const T& item, const std::string& key) { return item.id < key; });
    return it != items.end() && it->id == id ? it : items.end();
}

template <class T>
void InsertNewest(std::vector<T>& items, T item) {
    const auto it = std::lower_bound(items.begin(), items.end(), item.id,
                                     [](const T& other, const std::string& key) { return other.id < key; });
    items.insert(it, std::move(item));
}

template <class T>
void EraseNewest(std::vector<T>& items, const std::string& id) {
    if (const auto it = FindNewest(items, id); it != items.end()) {
        items.erase(it);
    }
}

// The newest record of `id` keeps its place but tells its subscription nothing more.
template <class T>
void DetachNewest(std::vector<T>& items, const std::string& id) {
    if (const auto it = FindNewest(items, id); it != items.end()) {
        it->subscription.reset();
    }
}

}  // namespace net
