/*
 * Ties each window handle to the C++ object that answers its messages. Registration stores an
 * optional maker function under the class name; at WM_NCCREATE, ClassProc takes the object from
 * the creation data or asks the maker, binds it, and then routes messages through the toolkit base
 * to the object's WindowProc. The maker table is shared by all kit classes and guarded by one
 * mutex.
 */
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

// The lock ends with the lookup, so the maker that ClassProc then calls may itself register a
// class without deadlocking on this non-recursive mutex.
MakeObject MakerOf(const wchar_t* className) {
    const std::lock_guard lock(MakersLock());
    const auto found = Makers().find(className ? className : L"");
    return found == Makers().end() ? nullptr : found->second;
}

}  // namespace

KitWindow::~KitWindow() {
    const HWND hwnd = m_hWnd;
    if (hwnd && IsWindow(hwnd)) {
        // Unbinding comes first because DestroyWindow sends messages, and the derived part of the
        // object, with its WindowProc, is already gone here.
        Unbind(hwnd);
        DestroyWindow(hwnd);
    }
}

bool KitWindow::RegisterKitClass(const wchar_t* name, UINT style, HCURSOR cursor, HBRUSH background,
                                 KitWindow* (*makeObject)()) {
    {
        // Stored before the check for an existing class, so a repeated registration replaces the
        // maker while the class keeps its first style, cursor and background.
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
    // The rectangle holds edges but the call wants a size: left 10 and right 110 give a width of
    // 100.
    return CreateWindowEx(exStyle, className, text, style, rect.left, rect.top, rect.right - rect.left,
                          rect.bottom - rect.top, parent, id, this);
}

bool KitWindow::ProcessWindowMessage(HWND, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result, DWORD) {
    result = WindowProc(message, wParam, lParam);
    return true;
}

// The object comes with the window's creation data, or from its class's maker; a window without one, or one let
// go, has only the default procedure.
LRESULT KitWindow::ClassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Messages that arrive before WM_NCCREATE, such as WM_GETMINMAXINFO, find no object and get
    // the default procedure.
    if (!detail::WindowObjectOf(hwnd) && message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCT*>(lParam);
        auto* object = static_cast<KitWindow*>(create->lpCreateParams);
        if (!object) {
            const MakeObject make = MakerOf(create->lpszClass);
            object = make ? make() : nullptr;
        }
        if (object) {
            object->Bind(hwnd);
        }
    }
    // Looked up again because Bind may just have attached the object, which lets it receive
    // WM_NCCREATE itself.
    return detail::WindowObjectOf(hwnd) ? CWindowImplBaseT::WindowProc(hwnd, message, wParam, lParam)
                                        : plat::DefWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace kit
