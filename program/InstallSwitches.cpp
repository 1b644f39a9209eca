#include "program/InstallSwitches.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/entry/ConfigDownload.h"
#include "app/entry/ConfigSwitch.h"
#include "app/entry/StartOptionsFile.h"
#include "app/entry/SwitchList.h"
#include "foundation/Autostart.h"
#include "foundation/CCustomization.h"
#include "foundation/CLogDevCache.h"
#include "foundation/CLogger.h"
#include "foundation/CUserSettingsWin32.h"
#include "foundation/ProgramPaths.h"
#include "foundation/vocabulary/TextConvert.h"
#include "net/CServers.h"
#include "platform/ipc/NamedEvent.h"
#include "platform/kernel/Sync.h"
#include "platform/kernel/Thread.h"
#include "platform/system/Process.h"
#include "platform/toolkit/controls/CommonControls.h"
#include "program/ConfigWizard.h"
#include "program/DetectDisplay.h"

namespace {

constexpr int kExitWaitTries = 100;
constexpr plat::DWORD kExitWaitPauseMs = 100;
constexpr plat::DWORD kExitSettleMs = 1500;
constexpr std::size_t kInstallLogLines = 500;
constexpr const wchar_t* kInstallFolderName = L"OrvanTeam";

std::string ProgramFolder() {
    return WideToUtf8(GetProgramPath());
}

std::string SwitchValue(const SwitchList& switches, const char* key) {
    std::string value;
    switches.ReadSwitchValue(key, value);
    return value;
}

// The system has no firewall of its own that a program registers with: there is nothing to add or remove.
void TellNoFirewall(std::ostream& output, const char* action) {
    output << "Firewall exceptions are not supported on this system: nothing to " << action << " for "
           << plat::GetProgramFileName() << '\n';
}

int RunInstallSwitch(std::ostream& output) {
    TellNoFirewall(output, "add");
    EnsureStartOptionsFile(ProgramFolder());
    return 0;
}

int RunUninstallSwitch(std::ostream& output) {
    TellNoFirewall(output, "remove");
    CLogger log;
    const CServers servers(&log, std::string());
    RemoveAutostartEverywhere(Utf8ToWide(servers.GetNetworkName()));
    return 0;
}

// The network named as the running instances name it: their branding's product name, when it has one, replaces the
// configured name, and with it the name of the exit-request event.
void ApplyBranding(CServers& servers) {
    CCustomization customization;
    customization.SetNetworkName(servers.GetNetworkName());
    if (const std::wstring product = customization.GetProductName(); !product.empty()) {
        servers.SetNetworkName(product);
    }
}

// True while some process of this user holds the event of that name.
bool IsEventHeld(const std::wstring& name) {
    const plat::HANDLE event = plat::CreateNamedEvent(name);
    const bool held = event != nullptr && plat::GetLastError() == plat::ERROR_ALREADY_EXISTS;
    plat::CloseHandle(event);
    return held;
}

// Asks every instance of the network to end and waits up to ten seconds for them, so that an installer can replace
// the program; the request is withdrawn afterwards, so that the next start runs.
int RequestInstancesExit(const std::string& networkName) {
    CLogger log;
    CServers servers(&log, std::string());
    ApplyBranding(servers);
    const std::wstring name = servers.GetNetworkEventName(Utf8ToWide(networkName), true);
    const plat::HANDLE event = servers.CreateNetworkEvent(Utf8ToWide(networkName), true);
    plat::SetEvent(event);
    plat::CloseHandle(event);
    for (int attempt = 0; attempt < kExitWaitTries; ++attempt) {
        plat::Sleep(kExitWaitPauseMs);
        if (!IsEventHeld(name)) {
            break;
        }
    }
    plat::Sleep(kExitSettleMs);
    const plat::HANDLE again = servers.CreateNetworkEvent(Utf8ToWide(networkName), true);
    plat::ResetEvent(again);
    plat::CloseHandle(again);
    return 0;
}

// The installation's own log, kept in memory, and settings store: the user's settings are not yet set up.
struct InstallContext {
    InstallContext() { log.AddDevice(std::make_shared<CLogDevCache>(kInstallLogLines)); }

    CLogger log;
    std::shared_ptr<CUserSettingsWin32> settings =
        std::make_shared<CUserSettingsWin32>(&log, kInstallFolderName, kInstallFolderName);
};

// The download of the configuration the installer names: 0 when it was saved, else 1 with the failure told.
int InstallTimeConfiguration(const ConfigSwitch& request, std::ostream& output) {
    InstallContext context;
    std::string text;
    if (FetchConfig(&context.log, context.settings, request.BaseAddress(), text)) {
        return 0;
    }
    output << text << '\n';
    return 1;
}

// The installer names no network: the user does, in the wizard, where a display shows it.
int RunInstallWizard(std::ostream& output) {
    std::vector<std::string> notes;
    const std::optional<Desktop> desktop = DetectDisplay(notes);
    if (!desktop) {
        output << "The configuration wizard needs a display; without one, name the network with "
                  "-orvannetwork=NAME or the server with -orvanserver=ADDRESS\n";
        return 1;
    }
    InstallContext context;
    plat::InitCommonControls();
    return RunConfigWizard(&context.log, context.settings) ? 0 : 1;
}

int RunMsiInstall(const SwitchList& switches, std::ostream& output) {
    const ConfigSwitch request = ReadConfigSwitch(switches);
    int status = 0;
    if (!request.value.empty()) {
        status = InstallTimeConfiguration(request, output);
    } else if (!switches.FindSwitch("orvanquietinstall")) {
        status = RunInstallWizard(output);
    }
    RunInstallSwitch(output);
    return status;
}

}  // namespace

std::optional<int> RunOneShotSwitches(const SwitchList& switches, std::ostream& output) {
    if (switches.FindSwitch("preinstall")) {
        return RequestInstancesExit(SwitchValue(switches, "network"));
    }
    if (switches.FindSwitch("msiinstall")) {
        return RunMsiInstall(switches, output);
    }
    if (switches.FindSwitch("save_config_file_text")) {
        output << "Saving the server configuration with raised rights has no counterpart on this system\n";
        return 1;
    }
    if (switches.FindSwitch("install")) {
        return RunInstallSwitch(output);
    }
    if (switches.FindSwitch("uninstall")) {
        return RunUninstallSwitch(output);
    }
    return std::nullopt;
}
