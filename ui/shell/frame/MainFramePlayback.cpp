#include "ui/contacts/frame/CContactsHost.h"
#include "ui/shell/frame/CMainFrame.h"

// Incoming messages mixed or played in turn: the controller's mode, which the contacts window shows.

void CMainFrame::SetMixingMode(bool mixture) {
    CHeadlessFrame::SetMixingMode(mixture);
    OnUiThread("mixing", [this] {
        if (const auto contacts = GetContactsWindow()) {
            contacts->OnMixingModeChanged();
        }
    });
}
