#pragma once

#include <functional>
#include <string>

#include "ui/dialogs/wizards/SetupChoice.h"
#include "ui/kit/wizards/CPropPage.h"

namespace WIZARDS {

// The configuration wizard's first page: the business network by name, or an on-premise server by address. Next
// builds the download base and hands it to the wizard, which moves on by itself.
class CDownloadConfigSetupPage : public CPropPage<461, CDownloadConfigSetupPage> {
public:
    static constexpr int kNetworkOption = 1197;
    static constexpr int kServerOption = 1198;
    static constexpr int kNetworkLabel = 1467;
    static constexpr int kNetworkName = 1468;
    static constexpr int kServerLabel = 1469;
    static constexpr int kServerAddress = 1470;

    using Download = std::function<void(const std::string& base)>;

    // `domainSuffix` is appended to a network's name; `download` runs with the base address when Next is pressed.
    CDownloadConfigSetupPage(std::string domainSuffix, Download download);

    bool ProcessWindowMessage(plat::HWND hwnd, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam,
                              plat::LRESULT& result, plat::DWORD mapId) override;

    bool OnSetActive();
    int OnWizardNext();
    plat::HWND OnQueryInitialFocus(plat::HWND defaultFocus);

private:
    SetupChoice Choice() const;
    void UpdateNext();
    plat::LRESULT OnOption(plat::WORD code, plat::WORD id, plat::HWND control, bool& handled);
    plat::LRESULT OnTextChanged(plat::WORD code, plat::WORD id, plat::HWND control, bool& handled);

    std::string m_domainSuffix;
    Download m_download;
};

}  // namespace WIZARDS
