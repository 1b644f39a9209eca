#pragma once

#include <optional>
#include <string>
#include <typeinfo>
#include <utility>

#include "platform/toolkit/window/CWindow.h"
#include "platform/toolkit/window/MessageMap.h"
#include "platform/toolkit/window/WindowObjects.h"

namespace plat {

// The styles a window class is created with when its Create is given none.
template <DWORD Style, DWORD ExStyle = 0>
struct CWinTraits {
    static DWORD GetWndStyle(DWORD style) { return style ? style : Style; }
    static DWORD GetWndExStyle(DWORD exStyle) { return exStyle ? exStyle : ExStyle; }
};
using CControlWinTraits = CWinTraits<WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS>;
using CFrameWinTraits =
    CWinTraits<WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, WS_EX_APPWINDOW | WS_EX_WINDOWEDGE>;

// How a window class registers: its name (empty: one made from the C++ class), class style, background and
// cursor; or, with `superclass`, as a copy of that registered class (BUTTON, say) whose procedure still handles
// what the map leaves.
struct CWndClassInfo {
    std::wstring name;
    UINT style = 0;
    HBRUSH background = nullptr;
    HCURSOR cursor = nullptr;
    std::wstring superclass;
};

// What every window object has, whatever handle wrapper (CWindow or a control's) it derives from: its binding to
// the window, the procedure that handles what its map leaves, and the message being handled.
template <class TBase = CWindow>
class CWindowImplBaseT : public TBase, public CMessageMap {
public:
    CWindowImplBaseT() = default;
    ~CWindowImplBaseT() override {
        if (this->m_hWnd) {
            Unbind(this->m_hWnd);
        }
    }
    CWindowImplBaseT(const CWindowImplBaseT&) = delete;
    CWindowImplBaseT& operator=(const CWindowImplBaseT&) = delete;

    // Puts this object's map in front of an existing window's procedure; false for a window already bound to an
    // object.
    bool SubclassWindow(HWND hwnd) {
        if (this->m_hWnd || !plat::IsWindow(hwnd) || detail::WindowObjectOf(hwnd)) {
            return false;
        }
        Bind(hwnd);
        m_superProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtr(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CWindowImplBaseT::WindowProc)));
        m_subclassed = true;
        return true;
    }
    // Gives the window its own procedure back; null when it was not subclassed.
    HWND UnsubclassWindow() {
        if (!m_subclassed || !this->m_hWnd) {
            return nullptr;
        }
        const HWND hwnd = this->m_hWnd;
        Unbind(hwnd);
        return hwnd;
    }

    // The procedure under the map: the class's own, or the subclassed window's.
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
        return CallWindowProc(m_superProc, this->m_hWnd, message, wParam, lParam);
    }
    LRESULT DefWindowProc() {
        return DefWindowProc(m_currentMessage->message, m_currentMessage->wParam, m_currentMessage->lParam);
    }
    // The message being handled, null outside the window's procedure.
    const MSG* GetCurrentMessage() const { return m_currentMessage; }
    // Whether this object stands in front of an existing window's procedure.
    bool IsSubclassed() const { return m_subclassed; }

    // Called after the window's last message (WM_NCDESTROY), when the object is no longer bound to it.
    virtual void OnFinalMessage(HWND) {}

protected:
    static LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        auto* self = static_cast<CWindowImplBaseT*>(detail::WindowObjectOf(hwnd));
        if (!self) {
            self = static_cast<CWindowImplBaseT*>(detail::TakeCreatingObject(detail::Creating::Window));
            if (!self) {
                return plat::DefWindowProc(hwnd, message, wParam, lParam);
            }
            self->Bind(hwnd);
        }
        LRESULT result = 0;
        const bool handled = self->Dispatch(hwnd, message, wParam, lParam, result);
        if (message == WM_NCDESTROY) {
            return self->Final(hwnd, handled ? std::optional<LRESULT>(result) : std::nullopt, wParam, lParam);
        }
        return handled ? result : self->DefWindowProc(message, wParam, lParam);
    }

    // Runs the map on a message, with the message as the current one.
    bool Dispatch(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
        MSG current;
        current.hwnd = hwnd;
        current.message = message;
        current.wParam = wParam;
        current.lParam = lParam;
        const MSG* outer = std::exchange(m_currentMessage, &current);
        const bool handled = ProcessWindowMessage(hwnd, message, wParam, lParam, result, 0);
        m_currentMessage = outer;
        return handled;
    }

    void Bind(HWND hwnd) {
        this->m_hWnd = hwnd;
        detail::BindWindowObject(hwnd, this);
    }

    // Lets the window go: a subclassed one gets its procedure back while ours is still in front.
    void Unbind(HWND hwnd) {
        detail::UnbindWindowObject(hwnd, this);
        if (m_subclassed &&
            reinterpret_cast<WNDPROC>(GetWindowLongPtr(hwnd, GWLP_WNDPROC)) == &CWindowImplBaseT::WindowProc) {
            SetWindowLongPtr(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_superProc));
        }
        m_subclassed = false;
        this->m_hWnd = nullptr;
    }

    LRESULT Final(HWND hwnd, std::optional<LRESULT> answer, WPARAM wParam, LPARAM lParam) {
        const WNDPROC super = m_superProc;
        Unbind(hwnd);
        const LRESULT result = answer ? *answer : CallWindowProc(super, hwnd, WM_NCDESTROY, wParam, lParam);
        OnFinalMessage(hwnd);
        return result;
    }

    WNDPROC m_superProc = &plat::DefWindowProc;

private:
    const MSG* m_currentMessage = nullptr;
    bool m_subclassed = false;
};

// A window class of our own, T, whose map (T::ProcessWindowMessage) handles its messages. T may hide
// GetWndClassInfo to name its class, or to superclass a registered one.
template <class T, class TBase = CWindow, class TWinTraits = CControlWinTraits>
class CWindowImpl : public CWindowImplBaseT<TBase> {
public:
    static CWndClassInfo& GetWndClassInfo() {
        static CWndClassInfo info;
        return info;
    }

    HWND Create(HWND parent, const RECT& rect = {}, const wchar_t* name = nullptr, DWORD style = 0, DWORD exStyle = 0,
                UINT_PTR id = 0, void* param = nullptr) {
        return CreateAt(parent, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, name, style,
                        exStyle, id, param);
    }

protected:
    // Create with a place and size of CreateWindowEx's own (CW_USEDEFAULT among them).
    HWND CreateAt(HWND parent, int x, int y, int width, int height, const wchar_t* name, DWORD style, DWORD exStyle,
                  UINT_PTR id, void* param) {
        if (this->m_hWnd || !Register()) {
            return nullptr;
        }
        detail::SetCreatingObject(this, detail::Creating::Window);
        const HWND hwnd = CreateWindowEx(TWinTraits::GetWndExStyle(exStyle), ClassName().c_str(), name ? name : L"",
                                         TWinTraits::GetWndStyle(style), x, y, width, height, parent, id, param);
        detail::ForgetCreatingObject(this);  // unclaimed when the window could not be made
        return hwnd;
    }

private:
    static const std::wstring& ClassName() {
        static const std::wstring name = [] {
            const CWndClassInfo& info = T::GetWndClassInfo();
            if (!info.name.empty()) {
                return info.name;
            }
            const std::string mangled = typeid(T).name();
            return L"Talvik:" + std::wstring(mangled.begin(), mangled.end());
        }();
        return name;
    }

    // Registers the class once per process; the superclass's procedure becomes every window's default one.
    bool Register() {
        static WNDPROC super = nullptr;
        static const bool registered = [] {
            const CWndClassInfo& info = T::GetWndClassInfo();
            WNDCLASS windowClass;
            if (!info.superclass.empty()) {
                if (!GetClassInfo(info.superclass.c_str(), &windowClass)) {
                    return false;
                }
                super = windowClass.lpfnWndProc;
            } else {
                windowClass.style = info.style;
                windowClass.hbrBackground = info.background;
                windowClass.hCursor = info.cursor;
            }
            windowClass.lpfnWndProc = &CWindowImpl::WindowProc;
            windowClass.lpszClassName = ClassName().c_str();
            WNDCLASS existing;
            return GetClassInfo(windowClass.lpszClassName, &existing) || RegisterClass(&windowClass);
        }();
        if (super) {
            this->m_superProc = super;
        }
        return registered;
    }
};

}  // namespace plat
