#include "program/RunApplication.h"

#include <string>
#include <vector>

#include "app/CHeadlessFrame.h"
#include "app/entry/PasswordSource.h"
#include "app/entry/StartEvents.h"
#include "foundation/CCustomization.h"
#include "foundation/CUserSettingsWin32.h"
#include "foundation/Clocks.h"
#include "foundation/logwindow/CLogWnd.h"
#include "foundation/vocabulary/TextConvert.h"
#include "net/CAutoUpdate.h"
#include "net/CServers.h"
#include "platform/toolkit/controls/CommonControls.h"
#include "platform/toolkit/dialog/TemplateCheck.h"
#include "platform/ui/Window.h"

namespace {

// The log window lives for the whole run and goes after the frame; its destructor alone only lets go of it.
class LogWindow {
public:
    LogWindow() { m_window.Create(); }
    ~LogWindow() {
        if (plat::IsWindow(m_window.Window())) {
            plat::DestroyWindow(m_window.Window());
        }
    }
    LogWindow(const LogWindow&) = delete;
    LogWindow& operator=(const LogWindow&) = delete;

    std::shared_ptr<CLogDevWindow> GetDevice() const { return m_window.GetDevice(); }

private:
    CLogWnd m_window;
};

constexpr int kNoNetworkExit = 6;
constexpr int kNoCustomizationExit = 7;
constexpr int kNoPerfCounterExit = 5;
constexpr int kBadTemplateExit = 8;

// The message boxes of a start that cannot run, shown before any window exists: here on the standard error.
void ShowStartError(std::ostream& output, const char* text) {
    output << "TALVIK: " << text << '\n';
}

void ApplyMixerMode(CHeadlessFrame& frame, int mixer, std::ostream& output) {
    output << "Mixer mode " << (mixer != 0 ? "enabled" : "disabled") << '\n';
    const auto settings = frame.GetSettings();
    settings->SetEnablePolyphony(mixer != 0);
    settings->Save(L"");
}

// The dialog and menu templates are the program's own: one that does not read is a fault of the build, told at the
// start with the exit code 8 rather than met by a window later.
std::optional<int> CheckTemplates(std::ostream& output) {
    plat::InitCommonControls();
    const std::vector<std::string> faults = plat::CheckTemplateResources();
    for (const std::string& fault : faults) {
        ShowStartError(output, fault.c_str());
    }
    return faults.empty() ? std::nullopt : std::optional<int>(kBadTemplateExit);
}

// The configuration checks; the exit code of a start that cannot run, else none.
std::optional<int> CheckConfiguration(CHeadlessFrame& frame, std::ostream& output) {
    if (!frame.GetServers()->HasLoadServer()) {
        frame.ReloadServerConfig();
    }
    if (!frame.GetServers()->HasLoadServer()) {
        ShowStartError(output, "Network is not configured properly. Try to reinstall the application.");
        return kNoNetworkExit;
    }
    if (!frame.GetCustomization()->IsLoaded()) {
        ShowStartError(output, "The application is not configured properly. Try to reinstall the application.");
        return kNoCustomizationExit;
    }
    return std::nullopt;
}

}  // namespace

int RunApplication(const StartCredentials& credentials, const std::string& pendingCommand, std::optional<int> mixer,
                   std::ostream& output) {
    if (!IsPerfCounterAvailable()) {
        return kNoPerfCounterExit;
    }
    if (const std::optional<int> failure = CheckTemplates(output)) {
        return *failure;
    }
    const LogWindow logWindow;
    CHeadlessFrame frame;
    if (const auto device = logWindow.GetDevice()) {
        frame.GetLog()->AddDevice(device);
    }
    if (const std::optional<int> failure = CheckConfiguration(frame, output)) {
        return *failure;
    }
    if (mixer) {
        ApplyMixerMode(frame, *mixer, output);
    }
    const ExitRequestEvent exitRequest(frame.GetServers()->CreateNetworkEvent(L"", true));
    if (exitRequest.IsSet()) {
        return 0;
    }
    SingleInstance singleInstance;
    if (singleInstance.CheckSingleInstance(Utf8ToWide(frame.GetServers()->GetNetworkName()),
                                           frame.GetSettings()->GetAllowMultipleInstances())) {
        return 0;
    }
    if (CAutoUpdate(&frame).RunInstaller(false)) {
        return 0;
    }
    frame.SetPendingCommand(pendingCommand);
    frame.SetSignInReport(&output);
    if (!frame.Create(credentials.userName, credentials.passwordHash)) {
        return 0;
    }
    return frame.Run();
}
