#pragma once

#include "platform/ui/Window.h"

namespace kit {

// The window of one of the kit's controls: an object whose member procedure handles the window's messages,
// either in a class of its own (created with the object as creation data) or in front of an existing window's
// procedure (subclassed). Used on the window's thread.
class KitWindow {
public:
    KitWindow() = default;
    KitWindow(const KitWindow&) = delete;
    KitWindow& operator=(const KitWindow&) = delete;
    virtual ~KitWindow();

    plat::HWND GetHwnd() const { return m_hwnd; }

protected:
    // Registers a class whose windows run the procedure of the object given as their creation data, or of an object
    // `MakeObject` makes for a window created without one; true also when it is registered already.
    static bool RegisterKitClass(const wchar_t* name, plat::UINT style, plat::HCURSOR cursor, plat::HBRUSH background,
                                 KitWindow* (*makeObject)() = nullptr);
    plat::HWND CreateKitWindow(const wchar_t* className, plat::DWORD exStyle, plat::DWORD style, const plat::RECT& rect,
                               plat::HWND parent, plat::UINT id, const wchar_t* text = L"");
    // Puts this object's procedure in front of the window's; false for no window or one taken already.
    bool SubclassWindow(plat::HWND hwnd);

    // Every message; what it does not handle goes to DefaultProc.
    virtual plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) = 0;
    // The window's previous procedure when subclassed, else DefWindowProc.
    plat::LRESULT DefaultProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);
    bool IsSubclassed() const { return m_previous != nullptr; }
    // After the window's last message; an object that owns itself deletes itself here.
    virtual void OnFinalMessage() {}

private:
    static plat::LRESULT ClassProc(plat::HWND hwnd, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);
    static plat::LRESULT SubclassProc(plat::HWND hwnd, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);
    plat::LRESULT Dispatch(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);

    plat::HWND m_hwnd = nullptr;
    plat::WNDPROC m_previous = nullptr;
};

}  // namespace kit
