/*
 * Gathers the sign-in state, account, network and instance into TitleParts, from which
 * shell::BuildTitleText makes the string. The window's caption and the tray's tooltip each build
 * it afresh, so neither depends on a stored copy.
 */
#include "foundation/CUserSettingsWin32.h"
#include "foundation/PortableMode.h"
#include "foundation/StartOptions.h"
#include "foundation/vocabulary/TextConvert.h"
#include "net/CServers.h"
#include "platform/ui/Window.h"
#include "ui/shell/frame/CMainFrame.h"
#include "ui/shell/frame/TitleText.h"
#include "ui/shell/tray/CTrayIcon.h"

// The window's title and the tray icon's tooltip, which tell the same.

std::wstring CMainFrame::BuildTitleText() {
    shell::TitleParts parts;
    parts.signedIn = IsSignedIn();
    parts.userName = GetAccountName();
    parts.network = Utf8ToWide(GetNetworkName());
    const auto servers = GetServers();
    parts.titleName = servers ? servers->GetNetworkDisplayName() : std::wstring();
    parts.instance = foundation::GetInstanceName();
    parts.portable = IsPortableMode();
    const auto settings = GetSettings();
    parts.serverHistory = settings && settings->GetServerHistory();
    return shell::BuildTitleText(parts);
}

void CMainFrame::OnUpdateTitle() {
    if (m_tray) {
        m_tray->SetTooltip(BuildTitleText());
    }
}

// Updates the tooltip too, so a caller that needs both calls only this one; OnUpdateTitle alone
// leaves the caption unchanged.
void CMainFrame::OnUpdateWindowText() {
    plat::SetWindowText(GetWindow(), BuildTitleText());
    OnUpdateTitle();
}
