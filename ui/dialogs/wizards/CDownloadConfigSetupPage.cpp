/*
 * Lets the user pick a network or a server and passes the resulting base address to a callback.
 * Each option click or text change runs a handler that ends in UpdateNext, which reads the
 * controls afresh through Choice and lets SetupChoice decide on Next. No copy of the input is
 * kept, so the controls hold the state. Pressing Next builds the address from the same Choice.
 */
#include "ui/dialogs/wizards/CDownloadConfigSetupPage.h"

#include "platform/toolkit/controls/Button.h"
#include "platform/toolkit/controls/ControlStyles.h"
#include "platform/toolkit/controls/Edit.h"
#include "platform/ui/Activation.h"
#include "platform/ui/WindowTree.h"
#include "ui/kit/wizards/WindowTexts.h"

using namespace plat;

namespace WIZARDS {

CDownloadConfigSetupPage::CDownloadConfigSetupPage(std::string domainSuffix, Download download)
    : CPropPage(L"Configure OrvanTeam client", L"Choose OrvanTeam network"),
      m_domainSuffix(std::move(domainSuffix)),
      m_download(std::move(download)) {}

bool CDownloadConfigSetupPage::ProcessWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                                    LRESULT& result, DWORD mapId) {
    using Map = MessageMap<CDownloadConfigSetupPage>;
    // One table serves every instance, which works because it holds member pointers and Process is
    // given the object. Messages without an entry here go on to the base page's map through the
    // chain.
    static const Map map = {
        Map::OnCommand(kNetworkOption, BN_CLICKED, &CDownloadConfigSetupPage::OnOption),
        Map::OnCommand(kServerOption, BN_CLICKED, &CDownloadConfigSetupPage::OnOption),
        Map::OnCommand(kNetworkName, EN_CHANGE, &CDownloadConfigSetupPage::OnTextChanged),
        Map::OnCommand(kServerAddress, EN_CHANGE, &CDownloadConfigSetupPage::OnTextChanged),
        Map::Chain<CPropPage>(),
    };
    return map.Process(*this, hwnd, message, wParam, lParam, result, mapId);
}

SetupChoice CDownloadConfigSetupPage::Choice() const {
    return {IsDlgButtonChecked(m_hWnd, kNetworkOption) == BST_CHECKED,
            IsDlgButtonChecked(m_hWnd, kServerOption) == BST_CHECKED, GetDlgItemTextString(m_hWnd, kNetworkName),
            GetDlgItemTextString(m_hWnd, kServerAddress)};
}

void CDownloadConfigSetupPage::UpdateNext() {
    // Does nothing while the page has no frame.
    if (GetFrame()) {
        GetFrame()->SetNextEnabled(Choice().AllowsNext());
    }
}

bool CDownloadConfigSetupPage::OnSetActive() {
    GetFrame()->SetButtons(PSWIZB_NEXT | PSWIZB_CANCEL);
    // Comes after SetButtons, which names Next whatever the fields hold.
    UpdateNext();
    return true;
}

HWND CDownloadConfigSetupPage::OnQueryInitialFocus(HWND) {
    UpdateNext();
    return GetDlgItem(kNetworkOption);
}

int CDownloadConfigSetupPage::OnWizardNext() {
    // The callback moves the wizard itself; -1 keeps the sheet from also stepping to the next
    // page.
    m_download(Choice().BaseAddress(m_domainSuffix));
    return -1;
}

LRESULT CDownloadConfigSetupPage::OnOption(WORD, WORD id, HWND, bool&) {
    // Only the two options are mapped to this handler, so an id other than the network's means the
    // server.
    const bool network = id == kNetworkOption;
    for (const int control : {kNetworkLabel, kNetworkName}) {
        GetDlgItem(control).EnableWindow(network);
    }
    for (const int control : {kServerLabel, kServerAddress}) {
        GetDlgItem(control).EnableWindow(!network);
    }
    UpdateNext();
    return 0;
}

LRESULT CDownloadConfigSetupPage::OnTextChanged(WORD, WORD, HWND, bool&) {
    UpdateNext();
    return 0;
}

}  // namespace WIZARDS
