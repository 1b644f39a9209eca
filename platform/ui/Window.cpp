/*
 * Keeps the window classes and implements creating, destroying and querying windows. Classes and
 * windows are reached under the kernel lock, but messages are sent without it, because a window
 * procedure may call back into these functions. That is why creation and destruction work in
 * phases: change or copy state under the lock, release it, send messages, and then check or lock
 * again. A window copies what it needs from its class at creation, so it does not depend on the
 * class staying registered.
 */
#include "platform/ui/Window.h"

#include <algorithm>
#include <cwctype>
#include <map>

#include "platform/kernel/Thread.h"
#include "platform/ui/Activation.h"
#include "platform/ui/DefaultHandling.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "platform/ui/PresenterLink.h"
#include "platform/ui/ThreadQueues.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/WindowTable.h"
#include "platform/ui/WindowTree.h"

namespace plat {
namespace {

// The name is held here because the caller's string may not outlive RegisterClass; the pointer
// inside wndClass is cleared when it is stored.
struct ClassInfo {
    WNDCLASS wndClass;
    std::wstring name;
};

// Lower case keys make class names match in any case, so "Edit" and "EDIT" are one class.
std::wstring ClassKey(const wchar_t* name) {
    std::wstring key(name);
    std::transform(key.begin(), key.end(), key.begin(), [](wchar_t c) { return std::towlower(c); });
    return key;
}

std::map<std::wstring, ClassInfo>& Classes() {
    static auto* classes = new std::map<std::wstring, ClassInfo>;
    return *classes;
}

// Sets the last error itself, so callers just return their failure value. The kernel lock must be
// held.
std::shared_ptr<detail::Window> FindOrFail(HWND hwnd) {
    auto window = detail::FindWindow(hwnd);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    }
    return window;
}

// Indices from 0 up are byte offsets into the extra memory: with an 8 byte LONG_PTR, index 8 is
// slot 1. The result points into the window, so use it under the lock. Null means no such slot.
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
    // The sign test is needed because a negative index turns into a huge unsigned slot number
    // above.
    return index >= 0 && slot < window.extra.size() ? &window.extra[slot] : nullptr;
}

// Top-level windows without a given place cascade from the screen's corner.
RECT InitialRect(int x, int y, int width, int height, bool child) {
    // Just x and width are tested: a default x sets both coordinates, whatever y holds, and a
    // default width sets both sizes.
    if (!child && x == CW_USEDEFAULT) {
        x = 100;
        y = 100;
    }
    if (!child && width == CW_USEDEFAULT) {
        width = 640;
        height = 480;
    }
    // Negative sizes become 0, so the rectangle is never inverted.
    return {x, y, x + std::max(width, 0), y + std::max(height, 0)};
}

// Adds the window to the table and to its z-order list; the lock is held.
HWND Enter(std::shared_ptr<detail::Window> window) {
    const HWND hwnd = detail::AddWindow(window);
    if (auto* order = detail::SiblingOrder(*window)) {
        if (window->parent) {
            order->push_back(hwnd);  // children keep the order they were created in, which is their tab order
        } else {
            detail::PlaceInZOrder(*window, HWND_TOP);
        }
    }
    // Makes sure the creating thread has a message queue before messages for the window arrive.
    detail::CurrentQueue();
    return hwnd;
}

}  // namespace

bool RegisterClass(const WNDCLASS* windowClass) {
    if (!windowClass || !windowClass->lpszClassName || !windowClass->lpfnWndProc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    std::lock_guard lock(detail::KernelMutex());
    ClassInfo info{*windowClass, windowClass->lpszClassName};
    info.wndClass.lpszClassName = nullptr;
    // emplace leaves an existing entry untouched, so a second registration fails and the first
    // class stays as it was.
    const bool added = Classes().emplace(ClassKey(windowClass->lpszClassName), std::move(info)).second;
    if (!added) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    }
    return added;
}

bool UnregisterClass(const wchar_t* className) {
    std::lock_guard lock(detail::KernelMutex());
    return className && Classes().erase(ClassKey(className)) != 0;
}

bool GetClassInfo(const wchar_t* className, WNDCLASS* windowClass) {
    std::lock_guard lock(detail::KernelMutex());
    auto found = className ? Classes().find(ClassKey(className)) : Classes().end();
    if (found == Classes().end()) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return false;
    }
    *windowClass = found->second.wndClass;
    // Points into the stored entry, so the string lasts as long as the class stays registered.
    windowClass->lpszClassName = found->second.name.c_str();
    return true;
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
        // HWND_MESSAGE marks a message-only window rather than a real parent, so it is not looked
        // up.
        if (parent && parent != HWND_MESSAGE && !(parentWindow = FindOrFail(parent))) {
            return nullptr;
        }
        // WS_CHILD without a parent window does not make a child; the window is then treated as
        // top-level.
        const bool child = parentWindow && (style & WS_CHILD);
        auto window = std::make_shared<detail::Window>();
        window->threadId = GetCurrentThreadId();
        window->className = found->second.name;
        window->classStyle = found->second.wndClass.style;
        window->proc = found->second.wndClass.lpfnWndProc;
        window->classBrush = found->second.wndClass.hbrBackground;
        window->classCursor = found->second.wndClass.hCursor;
        // Overlapped windows always have a caption; the window becomes visible only once it is created.
        window->style = (style & ~WS_VISIBLE) | ((style & (WS_CHILD | WS_POPUP)) ? 0 : WS_CAPTION | WS_CLIPSIBLINGS);
        window->exStyle = exStyle;
        window->text = windowName ? windowName : L"";
        window->parent = child ? parent : nullptr;
        // Ownership goes to the root of the given window, so naming a control inside a dialog
        // makes the dialog's top-level window the owner.
        window->owner = parentWindow && !child ? detail::RootOf(parent) : nullptr;
        window->messageOnly = parent == HWND_MESSAGE;
        window->id = child ? idOrMenu : 0;
        window->rect = InitialRect(x, y, width, height, child);
        window->normalRect = window->rect;
        // Rounds the extra bytes up to whole slots: 12 bytes with an 8 byte LONG_PTR give (12 + 7)
        // / 8 = 2.
        window->extra.resize((static_cast<std::size_t>(found->second.wndClass.cbWndExtra) + sizeof(LONG_PTR) - 1) /
                             sizeof(LONG_PTR));
        hwnd = Enter(window);
    }
    // Carries the caller's original arguments, so a default x or the WS_VISIBLE bit shows here
    // although the window's own fields differ.
    CREATESTRUCT create{param, parent, idOrMenu, height, width, y, x, style, windowName, className, exStyle};
    const auto createParam = reinterpret_cast<LPARAM>(&create);
    // Either message can refuse the window: WM_NCCREATE by returning 0, in which case WM_CREATE is
    // not sent, and WM_CREATE by returning -1.
    if (!SendMessage(hwnd, WM_NCCREATE, 0, createParam) || SendMessage(hwnd, WM_CREATE, 0, createParam) == -1) {
        DestroyWindow(hwnd);
        // Set after DestroyWindow, whose own calls could overwrite the error.
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    // A handler may have destroyed the window during creation even though it reported success.
    if (!IsWindow(hwnd)) {
        return nullptr;
    }
    detail::SendMoveAndSize(hwnd);
    // Tests the requested style, since the stored one had WS_VISIBLE removed. If both are asked
    // for, minimized wins over maximized.
    if (style & WS_VISIBLE) {
        ShowWindow(hwnd, (style & WS_MINIMIZE) ? SW_SHOWMINIMIZED : (style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED : SW_SHOW);
    }
    return hwnd;
}

// Must be called on the window's own thread. Owned windows go first, then the window is hidden and
// gives up capture, focus and activation. WM_DESTROY comes before the children are destroyed, so
// its handler can still use them, and WM_NCDESTROY is the last message before the window leaves
// the table.
bool DestroyWindow(HWND hwnd) {
    std::vector<HWND> children;
    std::vector<HWND> owned;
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
        // A handler that destroys the same window again ends up here, which stops endless
        // recursion and repeated messages.
        if (window->destroying) {
            return true;
        }
        window->destroying = true;
        // Both lists are copied because the destruction below runs without the lock and may change
        // them.
        children = window->children;
        owned = detail::OwnedWindows(hwnd);
    }
    for (HWND each : owned) {
        DestroyWindow(each);
    }
    if (IsWindowVisible(hwnd)) {
        SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                     SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (GetCapture() == hwnd || IsChild(hwnd, GetCapture())) {
        ReleaseCapture();
    }
    if (GetFocus() == hwnd || IsChild(hwnd, GetFocus())) {
        SetFocus(nullptr);
    }
    if (GetActiveWindow() == hwnd) {
        SetActiveWindow(nullptr);
    }
    SendMessage(hwnd, WM_DESTROY, 0, 0);
    for (HWND child : children) {
        // A child that the WM_DESTROY handler already destroyed is no longer found, and that
        // call's failure is ignored.
        DestroyWindow(child);
    }
    SendMessage(hwnd, WM_NCDESTROY, 0, 0);

    bool slotted = false;  // the display ends the window's foreign-child slot
    {
        std::lock_guard lock(detail::KernelMutex());
        if (auto queue = detail::QueueOf(GetCurrentThreadId())) {
            // Drops the window's remaining timers, so none comes due for a handle that has gone.
            std::erase_if(queue->timers, [&](const detail::Timer& timer) { return timer.hwnd == hwnd; });
        }
        if (auto window = detail::FindWindow(hwnd)) {
            // Read before RemoveWindow, after which the window can no longer be looked up.
            slotted = window->foreignChild;
        }
        detail::RemoveWindow(hwnd);
    }
    if (slotted) {
        // Called after the lock is released.
        detail::NotifyWindowsChanged();
    }
    return true;
}

bool IsWindow(HWND hwnd) {
    std::lock_guard lock(detail::KernelMutex());
    return detail::FindWindow(hwnd) != nullptr;
}

HWND GetParent(HWND hwnd) {
    std::lock_guard lock(detail::KernelMutex());
    auto window = FindOrFail(hwnd);
    // A child gives its parent, a top-level window its owner; null means that it has neither or
    // that the handle is invalid.
    return !window ? nullptr : window->parent ? window->parent : window->owner;
}

DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId) {
    std::lock_guard lock(detail::KernelMutex());
    auto window = FindOrFail(hwnd);
    if (processId) {
        *processId = window ? 1 : 0;
    }
    return window ? window->threadId : 0;
}

int GetClassName(HWND hwnd, std::wstring* className) {
    std::lock_guard lock(detail::KernelMutex());
    auto window = FindOrFail(hwnd);
    *className = window ? window->className : L"";
    // An unknown window gives an empty name and length 0.
    return static_cast<int>(className->size());
}

// A result of 0 may be a stored value as well as a failure; the last error is set in the failing
// cases.
LONG_PTR GetWindowLongPtr(HWND hwnd, int index) {
    std::lock_guard lock(detail::KernelMutex());
    auto window = FindOrFail(hwnd);
    if (!window) {
        return 0;
    }
    switch (index) {
        case GWLP_WNDPROC:
            return reinterpret_cast<LONG_PTR>(window->proc);
        case GWLP_HWNDPARENT:
            return reinterpret_cast<LONG_PTR>(window->parent ? window->parent : window->owner);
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

// Returns the previous value. A new style is just stored: no message is sent and nothing is
// repainted here.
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

bool SetWindowText(HWND hwnd, const std::wstring& text) {
    // Goes through WM_SETTEXT so that the window procedure decides what its text is. The IsWindow
    // test turns a bad handle into false before any message is sent.
    return IsWindow(hwnd) && SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str())) != 0;
}

std::wstring GetWindowText(HWND hwnd) {
    const auto length = static_cast<std::size_t>(SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0));
    // One more than the length leaves room for the terminating null: a text of 5 characters is
    // fetched into a buffer of 6.
    std::wstring text(length + 1, L'\0');
    const auto copied =
        static_cast<std::size_t>(SendMessage(hwnd, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data())));
    // The text may change between the two messages, so the result is cut to what was copied and
    // never exceeds the length first reported.
    text.resize(std::min(copied, length));
    return text;
}

LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return proc ? proc(hwnd, message, wParam, lParam) : 0;
}

}  // namespace plat
