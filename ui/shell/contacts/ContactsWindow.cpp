/*
 * Builds the contacts window from a copy of the caller's services whose dialog handlers it fills
 * in itself. The copy goes into the window object, which is then created under the parent, hidden
 * and given its list style.
 */
#include "ui/shell/contacts/ContactsWindow.h"

#include "foundation/CUserSettingsWin32.h"
#include "ui/contacts/adhoc/CWizardCreateAdhoc.h"
#include "ui/dialogs/gain/CPlaybackAmplifierSimpleDlg.h"

namespace shell {

std::shared_ptr<CContactsHost> CreateContactsWindow(const CContactsTabbedDlg::Services& services, plat::HWND parent) {
    // The handlers run long after this function has returned, so they capture what they need by
    // value and nothing by reference to `services`.
    CContactsTabbedDlg::Services withDialogs = services;
    withDialogs.dialogs.RunAdHocWizard = [client = services.contacts.client](
                                             const std::shared_ptr<BUDDY_::CAdHoc>& conversation, plat::HWND owner) {
        WIZARDS::RunAdHocWizard(client, conversation, owner);
    };
    withDialogs.dialogs.RunPlaybackGain = [client = services.contacts.client, ui = services.contacts.uiThread](
                                              const CContactsTabbedDlg::Item& contact, plat::HWND owner) {
        std::make_shared<CPlaybackAmplifierSimpleDlg>(client, *ui, contact)->Run(owner);
    };
    auto window = std::make_shared<CContactsTabbedDlg>(withDialogs);
    if (!window->Create(parent)) {
        return nullptr;
    }
    window->Show(false);
    // Without a settings object the list takes the non-compact style.
    window->SetCompactStyle(services.contacts.settings && services.contacts.settings->GetContactsStyleCompact());
    return window;
}

}  // namespace shell
