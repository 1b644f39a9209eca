/*
 * Collects what the program knows of itself, its settings, the sound devices and the machine into
 * one SystemFacts and lets shell::BuildSystemInfoText lay it out. Nothing is formatted here, and a
 * fact that cannot be had keeps its default.
 */
#include "foundation/CUserSettingsWin32.h"
#include "foundation/SystemInfo.h"
#include "foundation/vocabulary/TextConvert.h"
#include "net/CServers.h"
#include "platform/inet/BrowserProxy.h"
#include "platform/system/SystemDescription.h"
#include "ui/shell/frame/CMainFrame.h"
#include "ui/shell/frame/SystemInfoText.h"

// The system information that opens the log file and travels with problem reports.

std::wstring CMainFrame::GetSystemInformationText() {
    shell::SystemFacts facts;
    const auto servers = GetServers();
    facts.titleName = servers ? servers->GetNetworkDisplayName() : std::wstring();
    if (facts.titleName.empty()) {
        facts.titleName = GetAppShortName();
    }
    facts.version = GetModuleVersionString(true);
    facts.network = Utf8ToWide(GetNetworkName());
    facts.distribution = plat::GetDistributionName();
    facts.kernel = plat::GetKernelRelease();
    // The result is not looked at: a proxy left empty is what the text reports as disabled.
    plat::GetBrowserProxyServer(facts.environmentProxy);
    facts.memoryKnown = plat::GetMemoryStatus(facts.memory);
    facts.recordingDevice = GetRecordingDevice().GetDisplayName();
    facts.playbackDevice = GetPlaybackDevice().GetDisplayName();
    facts.voxActive = IsVoxActive();
    facts.tlsAllowed = IsTlsAllowed();
    // Without settings the gateway, proxy and VOX flags stay false, so the text reports them as
    // off.
    if (const auto settings = GetSettings()) {
        facts.radioGateway = settings->GetGatewayModeEnabled();
        facts.ownProxyEnabled = settings->GetProxyEnable();
        // The setting is copied whole, with a user name and password if it has them;
        // BuildSystemInfoText cuts these off before the text is made.
        facts.ownProxyServer = settings->GetProxyServer();
        facts.voxAllowed = settings->GetVoxEnabled();
    }
    return shell::BuildSystemInfoText(facts);
}
