/*
 * Fills the waiting page once its dialog exists, with the info text from the localisation and the
 * animation strip that suits the display. The message map offers WM_INITDIALOG to the page's own
 * handler first and chains the rest to WaitingPage.
 */
#include "ui/dialogs/wizards/CWizardPasswordChangePage2.h"

#include "client/CClient.h"
#include "foundation/CCustomization.h"
#include "platform/gdi/PngResource.h"
#include "ui/dialogs/wizards/PasswordWizardTexts.h"

using namespace plat;

namespace WIZARDS {

CWizardPasswordChangePage2::CWizardPasswordChangePage2(CClient* client)
    : WaitingPage(client, kPasswordSection, "page_2"), m_client(client) {}

bool CWizardPasswordChangePage2::ProcessWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                                      LRESULT& result, DWORD mapId) {
    using Map = MessageMap<CWizardPasswordChangePage2>;
    static const Map map = {
        Map::OnMessage(WM_INITDIALOG, &CWizardPasswordChangePage2::OnInitDialog),
        Map::Chain<WaitingPage>(),
    };
    return map.Process(*this, hwnd, message, wParam, lParam, result, mapId);
}

// The strip of 64-pixel frames on a large display, else the one of 32-pixel frames.
LRESULT CWizardPasswordChangePage2::OnInitDialog(UINT, WPARAM, LPARAM, bool& handled) {
    // With an empty text the label is left as it is instead of being blanked.
    if (const std::wstring info = PasswordWizardText(m_client, "page_2", "info"); !info.empty()) {
        SetDlgItemText(kInfo, info);
    }
    // Without a customization object the page falls back to the small strip.
    const auto customization = m_client->GetCustomization();
    const bool large = customization && customization->IsHighDpi();
    m_animation.Load(LoadPngResource(large ? kLargeStripPng : kStripPng, CLR_NONE, false));
    // Left unhandled so that the map goes on to WaitingPage, which then sees WM_INITDIALOG too.
    handled = false;
    return 0;
}

}  // namespace WIZARDS
