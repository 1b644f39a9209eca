#pragma once

#include "ui/kit/wizards/WizardSheet.h"

class CClient;

namespace WIZARDS {

// The wizard frame whose button texts come from the localisation (the password change wizard): it takes the icons
// of a window of the program, always counts Cancel as shown, and paints the header title, then the areas around it.
class CMbPropertySheet : public WizardSheet {
public:
    // `client` may be null (no texts replaced); the icons come from `iconWindow`, else from `parent`.
    CMbPropertySheet(CClient* client, plat::HWND parent, plat::HWND iconWindow);

    CClient* GetClient() const { return m_client; }

protected:
    void SetUpIconsAndTexts() override;
    void OnPaintHeader(plat::HDC dc, const plat::RECT& title, const plat::RECT& leftArea,
                       const plat::RECT& pageArea) override;

private:
    CClient* m_client;
    plat::HWND m_iconWindow;
};

}  // namespace WIZARDS
