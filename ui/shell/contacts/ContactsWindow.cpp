#include "ui/shell/contacts/ContactsWindow.h"

#include "foundation/CUserSettingsWin32.h"

namespace shell {

std::shared_ptr<CContactsHost> CreateContactsWindow(const CContactsTabbedDlg::Services& services, plat::HWND parent) {
    auto window = std::make_shared<CContactsTabbedDlg>(services);
    if (!window->Create(parent)) {
        return nullptr;
    }
    window->Show(false);
    window->SetCompactStyle(services.contacts.settings && services.contacts.settings->GetContactsStyleCompact());
    return window;
}

}  // namespace shell
