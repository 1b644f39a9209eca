/*
 * Keeps one drop target per window in a map with its own mutex and finds the target for a drag by
 * climbing from the window through its parents. DropData hands out copies of the formats it was
 * given.
 */
#include "platform/ui/DragDrop.h"

#include <map>
#include <mutex>

#include "platform/ui/Window.h"

namespace plat {
namespace {

// `out` is left untouched when nothing is held. A held but empty value still counts as offered and
// gives true.
template <class T>
bool Take(const std::optional<T>& held, T& out) {
    if (!held) {
        return false;
    }
    out = *held;
    return true;
}

struct Targets {
    std::mutex lock;
    std::map<HWND, std::shared_ptr<IDropTarget>> byWindow;
};

Targets& TheTargets() {
    static auto* targets = new Targets;
    return *targets;
}

}  // namespace

bool DropData::GetFiles(std::vector<std::wstring>& paths) const {
    return Take(files, paths);
}

bool DropData::GetUnicodeText(std::wstring& out) const {
    return Take(unicodeText, out);
}

bool DropData::GetText(std::string& out) const {
    return Take(text, out);
}

HRESULT RegisterDragDrop(HWND window, std::shared_ptr<IDropTarget> target) {
    if (!IsWindow(window)) {
        return DRAGDROP_E_INVALIDHWND;
    }
    if (!target) {
        return E_INVALIDARG;
    }
    Targets& targets = TheTargets();
    const std::lock_guard lock(targets.lock);
    // emplace does not replace an entry, so the first target stays until it is revoked or found
    // stale.
    const auto [entry, added] = targets.byWindow.emplace(window, std::move(target));
    return added ? S_OK : DRAGDROP_E_ALREADYREGISTERED;
}

HRESULT RevokeDragDrop(HWND window) {
    Targets& targets = TheTargets();
    const std::lock_guard lock(targets.lock);
    return targets.byWindow.erase(window) > 0 ? S_OK : DRAGDROP_E_NOTREGISTERED;
}

// The shared pointer returned keeps the target alive even if it is revoked while in use.
std::shared_ptr<IDropTarget> FindDropTarget(HWND window) {
    Targets& targets = TheTargets();
    const std::lock_guard lock(targets.lock);
    for (HWND at = window; at; at = GetParent(at)) {
        const auto found = targets.byWindow.find(at);
        if (found == targets.byWindow.end()) {
            continue;
        }
        if (IsWindow(at)) {
            return found->second;
        }
        // The entry outlived its window. It is dropped and the search ends here, without trying
        // further ancestors.
        targets.byWindow.erase(found);
        return nullptr;
    }
    return nullptr;
}

}  // namespace plat
