/*
 * Puts localised captions on the wizard buttons and gives the sheet the icons of another window.
 * The base class calls SetUpIconsAndTexts once per sheet window, when the first page initialises,
 * before it changes the button font and layout.
 */
#include "ui/kit/wizards/CMbPropertySheet.h"

#include "client/CClient.h"
#include "foundation/CLanguageMngWin32.h"
#include "platform/toolkit/dialog/Dialog.h"
#include "platform/toolkit/sheet/PropertySheet.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowTree.h"
#include "ui/kit/dialogs/WindowPlacement.h"

using namespace plat;

namespace WIZARDS {

CMbPropertySheet::CMbPropertySheet(CClient* client, HWND parent, HWND iconWindow)
    : WizardSheet(parent), m_client(client), m_iconWindow(iconWindow) {
    SetCancelAlwaysShown();
}

void CMbPropertySheet::SetUpIconsAndTexts() {
    const auto language = m_client ? m_client->GetLanguage() : nullptr;
    if (const auto buttons = language ? language->GetSection("buttons") : nullptr) {
        const struct {
            int id;
            const char* key;
        } texts[] = {{ID_WIZBACK, "back"}, {ID_WIZNEXT, "next"}, {ID_WIZFINISH, "finish"}, {IDCANCEL, "cancel"}};
        for (const auto& text : texts) {
            // An empty text leaves the caption the button already has, so a partial translation
            // still gives a usable wizard.
            if (const std::wstring value = buttons->GetText(text.key); !value.empty()) {
                SetDlgItemText(text.id, value);
            }
        }
    }
    // Runs even when the client, its language or the section is missing.
    kit::CopyWindowIcons(m_hWnd, m_iconWindow ? m_iconWindow : m_psh.hwndParent);
}

void CMbPropertySheet::OnPaintHeader(HDC dc, const RECT& title, const RECT& leftArea, const RECT& pageArea) {
    PaintTitleThenAreas(dc, title, leftArea, pageArea);
}

}  // namespace WIZARDS
