#pragma once

#include "ui/kit/controls/KitWindow.h"

// The status bar's in-place edit box for the status message: Enter, Escape and the loss of the focus end the
// editing through a message posted to the status bar, which commits (Enter, focus loss) or cancels (Escape).
// Used on the UI thread.
class CStatusBarEdit : public kit::KitWindow {
public:
    // To the parent: wParam 0, lParam 1 to commit, 0 to cancel.
    static constexpr plat::UINT kMessage = plat::WM_APP;
    static constexpr plat::DWORD kPostBudget = 300;

    using kit::KitWindow::SubclassWindow;

protected:
    plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) override;

private:
    void PostEnd(bool commit) const;
};
