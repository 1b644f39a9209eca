#pragma once

#include "platform/toolkit/window/CWindowImpl.h"
#include "platform/ui/Window.h"

namespace kit {

// What the kit's window objects stand on: a window handle and nothing more, so that the controls' own calls of the
// platform's window functions keep their plain names.
struct KitHandle {
    plat::HWND m_hWnd = nullptr;
};

// The window of one of the kit's controls, on the toolkit's window bases: an object whose member procedure handles
// the window's messages, either in a class of its own (created with the object as creation data) or in front of an
// existing window's procedure (subclassed). Used on the window's thread.
class KitWindow : public plat::CWindowImplBaseT<KitHandle> {
public:
    KitWindow() = default;
    // A window still alive is let go and destroyed.
    ~KitWindow() override;

    plat::HWND GetHwnd() const { return m_hWnd; }

protected:
    // Registers a class whose windows run the procedure of the object given as their creation data, or of an object
    // `MakeObject` makes for a window created without one; true also when it is registered already.
    static bool RegisterKitClass(const wchar_t* name, plat::UINT style, plat::HCURSOR cursor, plat::HBRUSH background,
                                 KitWindow* (*makeObject)() = nullptr);
    plat::HWND CreateKitWindow(const wchar_t* className, plat::DWORD exStyle, plat::DWORD style, const plat::RECT& rect,
                               plat::HWND parent, plat::UINT id, const wchar_t* text = L"");
    // Puts this object's procedure in front of the window's; false for no window or one taken already.
    using CWindowImplBaseT::SubclassWindow;

    // Every message; what it does not handle goes to DefaultProc.
    virtual plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) = 0;
    // The window's previous procedure when subclassed, else DefWindowProc.
    plat::LRESULT DefaultProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
        return DefWindowProc(message, wParam, lParam);
    }
    // After the window's last message; an object that owns itself deletes itself here.
    virtual void OnFinalMessage() {}

private:
    // The member procedure answers every message itself.
    bool ProcessWindowMessage(plat::HWND hwnd, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam,
                              plat::LRESULT& result, plat::DWORD mapId) final;
    void OnFinalMessage(plat::HWND) final { OnFinalMessage(); }
    static plat::LRESULT ClassProc(plat::HWND hwnd, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);
};

}  // namespace kit
