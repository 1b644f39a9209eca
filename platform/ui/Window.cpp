#include "platform/ui/Window.h"

#include <algorithm>
#include <cwctype>
#include <map>

#include "platform/kernel/Thread.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/ThreadQueues.h"

namespace plat {
namespace detail {
namespace {

std::map<HWND, std::shared_ptr<Window>>& WindowTable() {
    static auto* table = new std::map<HWND, std::shared_ptr<Window>>;
    return *table;
}

std::uintptr_t g_nextWindow = 1;

}  // namespace

std::shared_ptr<Window> FindWindow(HWND hwnd) {
    auto it = WindowTable().find(hwnd);
    return it == WindowTable().end() ? nullptr : it->second;
}

void RemoveWindow(HWND hwnd) {
    WindowTable().erase(hwnd);
}

HWND AddWindow(std::shared_ptr<Window> window) {
    // Handle values are never reused, so a stale handle never reaches a newer window.
    window->hwnd = reinterpret_cast<HWND>(g_nextWindow++ << 4);
    WindowTable().emplace(window->hwnd, window);
    return window->hwnd;
}

void RemoveWindowsOfThread(DWORD threadId) {
    std::erase_if(WindowTable(), [&](const auto& entry) { return entry.second->threadId == threadId; });
}

}  // namespace detail

namespace {

struct ClassInfo {
    WNDPROC proc;
    int extraBytes;
};

std::wstring ClassKey(const wchar_t* name) {
    std::wstring key(name);
    std::transform(key.begin(), key.end(), key.begin(), [](wchar_t c) { return std::towlower(c); });
    return key;
}

std::map<std::wstring, ClassInfo>& Classes() {
    static auto* classes = new std::map<std::wstring, ClassInfo>;
    return *classes;
}

std::shared_ptr<detail::Window> FindOrFail(HWND hwnd) {
    auto window = detail::FindWindow(hwnd);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    }
    return window;
}

LONG_PTR* LongSlot(detail::Window& window, int index) {
    switch (index) {
        case GWLP_ID:
            return reinterpret_cast<LONG_PTR*>(&window.id);
        case GWLP_USERDATA:
            return &window.userData;
        default:
            break;
    }
    const auto slot = static_cast<std::size_t>(index) / sizeof(LONG_PTR);
    return index >= 0 && slot < window.extra.size() ? &window.extra[slot] : nullptr;
}

}  // namespace

bool RegisterClass(const WNDCLASS* windowClass) {
    if (!windowClass || !windowClass->lpszClassName || !windowClass->lpfnWndProc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    std::lock_guard lock(detail::KernelMutex());
    const bool added =
        Classes()
            .emplace(ClassKey(windowClass->lpszClassName), ClassInfo{windowClass->lpfnWndProc, windowClass->cbWndExtra})
            .second;
    if (!added) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    }
    return added;
}

bool UnregisterClass(const wchar_t* className) {
    std::lock_guard lock(detail::KernelMutex());
    return className && Classes().erase(ClassKey(className)) != 0;
}

HWND CreateWindowEx(DWORD exStyle, const wchar_t* className, const wchar_t* windowName, DWORD style, int x, int y,
                    int width, int height, HWND parent, UINT_PTR idOrMenu, void* param) {
    HWND hwnd = nullptr;
    {
        std::lock_guard lock(detail::KernelMutex());
        auto found = className ? Classes().find(ClassKey(className)) : Classes().end();
        if (found == Classes().end()) {
            SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
            return nullptr;
        }
        std::shared_ptr<detail::Window> parentWindow;
        if (parent && parent != HWND_MESSAGE && !(parentWindow = FindOrFail(parent))) {
            return nullptr;
        }
        auto window = std::make_shared<detail::Window>();
        window->threadId = GetCurrentThreadId();
        window->className = className;
        window->proc = found->second.proc;
        window->style = style;
        window->exStyle = exStyle;
        window->text = windowName ? windowName : L"";
        window->parent = parentWindow ? parent : nullptr;
        window->id = idOrMenu;
        window->extra.resize((static_cast<std::size_t>(found->second.extraBytes) + sizeof(LONG_PTR) - 1) /
                             sizeof(LONG_PTR));
        hwnd = detail::AddWindow(window);
        if (parentWindow) {
            parentWindow->children.push_back(hwnd);
        }
        detail::CurrentQueue();
    }
    CREATESTRUCT create{param, parent, idOrMenu, height, width, y, x, style, windowName, className, exStyle};
    const auto createParam = reinterpret_cast<LPARAM>(&create);
    if (!SendMessage(hwnd, WM_NCCREATE, 0, createParam) || SendMessage(hwnd, WM_CREATE, 0, createParam) == -1) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    return hwnd;
}

bool DestroyWindow(HWND hwnd) {
    std::vector<HWND> children;
    {
        std::lock_guard lock(detail::KernelMutex());
        auto window = FindOrFail(hwnd);
        if (!window) {
            return false;
        }
        if (window->threadId != GetCurrentThreadId()) {
            SetLastError(ERROR_ACCESS_DENIED);
            return false;
        }
        if (window->destroying) {
            return true;
        }
        window->destroying = true;
        children = window->children;
    }
    SendMessage(hwnd, WM_DESTROY, 0, 0);
    for (HWND child : children) {
        DestroyWindow(child);
    }
    SendMessage(hwnd, WM_NCDESTROY, 0, 0);

    std::lock_guard lock(detail::KernelMutex());
    auto window = detail::FindWindow(hwnd);
    if (auto parent = window ? detail::FindWindow(window->parent) : nullptr) {
        std::erase(parent->children, hwnd);
    }
    if (auto queue = detail::QueueOf(GetCurrentThreadId())) {
        std::erase_if(queue->timers, [&](const detail::Timer& timer) { return timer.hwnd == hwnd; });
    }
    detail::RemoveWindow(hwnd);
    return true;
}

bool IsWindow(HWND hwnd) {
    std::lock_guard lock(detail::KernelMutex());
    return detail::FindWindow(hwnd) != nullptr;
}

HWND GetParent(HWND hwnd) {
    std::lock_guard lock(detail::KernelMutex());
    auto window = FindOrFail(hwnd);
    return window ? window->parent : nullptr;
}

DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId) {
    std::lock_guard lock(detail::KernelMutex());
    auto window = FindOrFail(hwnd);
    if (processId) {
        *processId = window ? 1 : 0;
    }
    return window ? window->threadId : 0;
}

LONG_PTR GetWindowLongPtr(HWND hwnd, int index) {
    std::lock_guard lock(detail::KernelMutex());
    auto window = FindOrFail(hwnd);
    if (!window) {
        return 0;
    }
    switch (index) {
        case GWLP_WNDPROC:
            return reinterpret_cast<LONG_PTR>(window->proc);
        case GWL_STYLE:
            return window->style;
        case GWL_EXSTYLE:
            return window->exStyle;
        default:
            break;
    }
    LONG_PTR* slot = LongSlot(*window, index);
    if (!slot) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return *slot;
}

LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value) {
    std::lock_guard lock(detail::KernelMutex());
    auto window = FindOrFail(hwnd);
    if (!window) {
        return 0;
    }
    LONG_PTR previous = 0;
    switch (index) {
        case GWLP_WNDPROC:
            previous = reinterpret_cast<LONG_PTR>(window->proc);
            window->proc = reinterpret_cast<WNDPROC>(value);
            return previous;
        case GWL_STYLE:
            previous = window->style;
            window->style = static_cast<DWORD>(value);
            return previous;
        case GWL_EXSTYLE:
            previous = window->exStyle;
            window->exStyle = static_cast<DWORD>(value);
            return previous;
        default:
            break;
    }
    LONG_PTR* slot = LongSlot(*window, index);
    if (!slot) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    previous = *slot;
    *slot = value;
    return previous;
}

LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return proc ? proc(hwnd, message, wParam, lParam) : 0;
}

LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM, LPARAM) {
    switch (message) {
        case WM_NCCREATE:
            return 1;
        case WM_CLOSE:
            DestroyWindow(hwnd);
            return 0;
        default:
            return 0;
    }
}

}  // namespace plat
