#include "ui/kit/controls/KitWindow.h"

#include <map>
#include <mutex>
#include <string>

namespace kit {

using namespace plat;

namespace {

// The object a class makes for windows created without one, by class name.
using MakeObject = KitWindow* (*)();

std::map<std::wstring, MakeObject>& Makers() {
    static std::map<std::wstring, MakeObject> makers;
    return makers;
}

std::mutex& MakersLock() {
    static std::mutex lock;
    return lock;
}

KitWindow* ObjectOf(HWND hwnd) {
    return reinterpret_cast<KitWindow*>(GetWindowLongPtr(hwnd, GWLP_USERDATA));
}

}  // namespace

KitWindow::~KitWindow() {
    if (m_hwnd && IsWindow(m_hwnd)) {
        SetWindowLongPtr(m_hwnd, GWLP_USERDATA, 0);
        if (m_previous) {
            SetWindowLongPtr(m_hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_previous));
        }
        DestroyWindow(m_hwnd);
    }
}

bool KitWindow::RegisterKitClass(const wchar_t* name, UINT style, HCURSOR cursor, HBRUSH background,
                                 KitWindow* (*makeObject)()) {
    {
        const std::lock_guard lock(MakersLock());
        Makers()[name] = makeObject;
    }
    WNDCLASS existing;
    if (GetClassInfo(name, &existing)) {
        return true;
    }
    WNDCLASS windowClass;
    windowClass.style = style;
    windowClass.lpfnWndProc = ClassProc;
    windowClass.hCursor = cursor;
    windowClass.hbrBackground = background;
    windowClass.lpszClassName = name;
    return RegisterClass(&windowClass);
}

HWND KitWindow::CreateKitWindow(const wchar_t* className, DWORD exStyle, DWORD style, const RECT& rect, HWND parent,
                                UINT id, const wchar_t* text) {
    return CreateWindowEx(exStyle, className, text, style, rect.left, rect.top, rect.right - rect.left,
                          rect.bottom - rect.top, parent, id, this);
}

bool KitWindow::SubclassWindow(HWND hwnd) {
    if (!IsWindow(hwnd) || ObjectOf(hwnd) || m_hwnd) {
        return false;
    }
    m_hwnd = hwnd;
    SetWindowLongPtr(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    m_previous = reinterpret_cast<WNDPROC>(
        SetWindowLongPtr(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&KitWindow::SubclassProc)));
    return true;
}

LRESULT KitWindow::DefaultProc(UINT message, WPARAM wParam, LPARAM lParam) {
    return m_previous ? CallWindowProc(m_previous, m_hwnd, message, wParam, lParam)
                      : DefWindowProc(m_hwnd, message, wParam, lParam);
}

LRESULT KitWindow::Dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
    const LRESULT result = WindowProc(message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        SetWindowLongPtr(m_hwnd, GWLP_USERDATA, 0);
        m_hwnd = nullptr;
        m_previous = nullptr;
        OnFinalMessage();
    }
    return result;
}

LRESULT KitWindow::ClassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    KitWindow* object = ObjectOf(hwnd);
    if (!object && message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCT*>(lParam);
        object = static_cast<KitWindow*>(create->lpCreateParams);
        if (!object) {
            MakeObject make = nullptr;
            {
                const std::lock_guard lock(MakersLock());
                const auto found = Makers().find(create->lpszClass ? create->lpszClass : L"");
                make = found == Makers().end() ? nullptr : found->second;
            }
            object = make ? make() : nullptr;
        }
        if (object) {
            object->m_hwnd = hwnd;
            SetWindowLongPtr(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(object));
        }
    }
    return object ? object->Dispatch(message, wParam, lParam) : DefWindowProc(hwnd, message, wParam, lParam);
}

LRESULT KitWindow::SubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    KitWindow* object = ObjectOf(hwnd);
    return object ? object->Dispatch(message, wParam, lParam) : DefWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace kit
