#pragma once

#include "platform/toolkit/wrappers/CPropertySheetWindow.h"

namespace plat {

// A property page's window: its requests to the sheet it is in.
class CPropertyPageWindow : public CWindow {
public:
    using CWindow::CWindow;

    CPropertySheetWindow GetPropertySheet() const { return CPropertySheetWindow(GetParent()); }
    // Tells the sheet that the page holds changes (Apply is enabled) or no longer does.
    void SetModified(bool changed = true) const {
        GetPropertySheet().SendMessage(changed ? PSM_CHANGED : PSM_UNCHANGED, reinterpret_cast<WPARAM>(m_hWnd));
    }
    void SetWizardButtons(DWORD flags) const { GetPropertySheet().SetWizardButtons(flags); }
};

}  // namespace plat
