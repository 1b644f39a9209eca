#pragma once

#include "platform/toolkit/sheet/PropertySheet.h"
#include "platform/toolkit/window/CWindow.h"

namespace plat {

// A property sheet's window, with the sheet's requests as methods.
class CPropertySheetWindow : public CWindow {
public:
    using CWindow::CWindow;

    HWND GetActivePage() const { return reinterpret_cast<HWND>(SendMessage(PSM_GETCURRENTPAGEHWND)); }
    int GetActiveIndex() const {
        return static_cast<int>(SendMessage(PSM_HWNDTOINDEX, reinterpret_cast<WPARAM>(GetActivePage())));
    }
    HWND IndexToHwnd(int index) const { return reinterpret_cast<HWND>(SendMessage(PSM_INDEXTOHWND, Index(index))); }
    bool SetActivePage(int index) const { return SendMessage(PSM_SETCURSEL, Index(index)) != 0; }
    void SetTitle(const wchar_t* title) const { SendMessage(PSM_SETTITLE, 0, reinterpret_cast<LPARAM>(title)); }
    // Posted, as a page's handler asks for its buttons before its own notification has been answered.
    void SetWizardButtons(DWORD flags) const { PostMessage(PSM_SETWIZBUTTONS, 0, static_cast<LPARAM>(flags)); }
    void PressButton(int button) const { SendMessage(PSM_PRESSBUTTON, Index(button)); }
    bool Apply() const { return SendMessage(PSM_APPLY) != 0; }
    HWND GetTabControl() const { return reinterpret_cast<HWND>(SendMessage(PSM_GETTABCONTROL)); }
    bool IsDialogMessage(MSG* msg) const { return SendMessage(PSM_ISDIALOGMESSAGE, 0, reinterpret_cast<LPARAM>(msg)); }
    // A modeless sheet's result once it has ended, else -1.
    INT_PTR GetResult() const { return SendMessage(PSM_GETRESULT); }

private:
    static WPARAM Index(int index) { return static_cast<WPARAM>(index); }
};

}  // namespace plat
