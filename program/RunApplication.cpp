#include "program/RunApplication.h"

#include <algorithm>
#include <string>
#include <type_traits>
#include <vector>

#include "app/CHeadlessFrame.h"
#include "app/entry/ConfigDownload.h"
#include "app/entry/PasswordSource.h"
#include "app/entry/SingleInstanceStart.h"
#include "app/entry/StartEvents.h"
#include "foundation/CCustomization.h"
#include "foundation/CUserSettingsWin32.h"
#include "foundation/Clocks.h"
#include "foundation/logwindow/CLogWnd.h"
#include "foundation/vocabulary/TextConvert.h"
#include "net/CAutoUpdate.h"
#include "net/CServers.h"
#include "platform/toolkit/controls/CommonControls.h"
#include "platform/toolkit/dialog/MessageBox.h"
#include "platform/toolkit/dialog/TemplateCheck.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Window.h"
#include "program/ConfigWizard.h"
#include "program/DetectDisplay.h"
#include "ui/shell/frame/CMainFrame.h"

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

// The message boxes of a start that cannot run, shown before any window exists: on the standard error always, and
// as message boxes where a display shows them.
void ShowStartError(std::ostream& output, const char* text, bool onDisplay = false) {
    output << "TALVIK: " << text << '\n';
    if (onDisplay) {
        plat::MessageBox(nullptr, Utf8ToWide(text), L"TALVIK", plat::MB_OK | plat::MB_ICONERROR);
    }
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

// A configuration named by the user: the wizard on a display, else the download the switches name. True when one
// was saved.
bool AcquireConfiguration(CHeadlessFrame& frame, const ConfigSwitch& request, std::ostream& output, bool onDisplay) {
    if (onDisplay) {
        return RunConfigWizard(frame.GetLog(), frame.GetSettings());
    }
    if (request.value.empty()) {
        output << "A server configuration is downloaded with -orvannetwork=NAME or -orvanserver=ADDRESS\n";
        return false;
    }
    std::string text;
    if (!FetchConfig(frame.GetLog(), frame.GetSettings(), request.BaseAddress(), text)) {
        output << text << '\n';
        return false;
    }
    return true;
}

// The configuration checks; the exit code of a start that cannot run, else none.
std::optional<int> CheckConfiguration(CHeadlessFrame& frame, const ConfigSwitch& request, std::ostream& output,
                                      bool onDisplay) {
    if (!frame.GetServers()->HasLoadServer()) {
        frame.ReloadServerConfig();
    }
    if (!frame.GetServers()->HasLoadServer() && AcquireConfiguration(frame, request, output, onDisplay)) {
        frame.ReloadServerConfig();
    }
    if (!frame.GetServers()->HasLoadServer()) {
        ShowStartError(output, "Network is not configured properly. Try to reinstall the application.", onDisplay);
        return kNoNetworkExit;
    }
    if (!frame.GetCustomization()->IsLoaded()) {
        ShowStartError(output, "The application is not configured properly. Try to reinstall the application.",
                       onDisplay);
        return kNoCustomizationExit;
    }
    return std::nullopt;
}

// The start's steps after the frame object exists, the same for both frames.
template <class Frame>
int RunFrame(Frame& frame, const LogWindow& logWindow, const std::vector<std::string>& displayNotes,
             StartCredentials& credentials, const StartRequest& request, std::ostream& output) {
    constexpr bool kOnDisplay = std::is_same_v<Frame, CMainFrame>;
    if (const auto device = logWindow.GetDevice()) {
        frame.GetLog()->AddDevice(device);
    }
    for (const std::string& note : displayNotes) {
        Log(frame.GetLog(), kLogInfo, L"%s", Utf8ToWide(note));
    }
    if (!kOnDisplay) {
        Log(frame.GetLog(), kLogInfo, L"No display to show the windows on: running without them");
    }
    if (const std::optional<int> failure = CheckConfiguration(frame, request.configuration, output, kOnDisplay)) {
        return *failure;
    }
    if (request.mixer) {
        ApplyMixerMode(frame, *request.mixer, output);
    }
    const ExitRequestEvent exitRequest(frame.GetServers()->CreateNetworkEvent(L"", true));
    if (exitRequest.IsSet()) {
        return 0;
    }
    SingleInstance singleInstance;
    if (const std::optional<int> end = CheckRunningInstance(
            singleInstance, Utf8ToWide(frame.GetServers()->GetNetworkName()),
            frame.GetSettings()->GetAllowMultipleInstances(), request.pendingCommand,
            [&] { return exitRequest.IsSet(); }, frame.GetLog())) {
        return *end;
    }
    if (CAutoUpdate(&frame).RunInstaller(false)) {
        return 0;
    }
    if constexpr (kOnDisplay) {
        frame.SetSingleInstance(&singleInstance);
        if (const auto& position = request.placement.position) {
            frame.SetStartPosition(plat::POINT{position->x, position->y});
        }
        frame.SetStartHidden(request.placement.background);
    }
    frame.SetPendingCommand(request.pendingCommand);
    frame.SetSignInReport(&output);
    const bool created = frame.Create(credentials.userName, credentials.passwordHash);
    // The automatic sign-in has taken the digest: nothing keeps it for the rest of the run.
    std::fill(credentials.passwordHash.begin(), credentials.passwordHash.end(), L'\0');
    credentials.passwordHash.clear();
    return created ? frame.Run() : 0;
}

}  // namespace

int RunApplication(StartCredentials& credentials, const StartRequest& request, std::ostream& output) {
    if (!IsPerfCounterAvailable()) {
        return kNoPerfCounterExit;
    }
    if (const std::optional<int> failure = CheckTemplates(output)) {
        return *failure;
    }
    const LogWindow logWindow;
    std::vector<std::string> notes;
    // The desktop outlives the frame, whose windows it shows.
    if (const std::optional<Desktop> desktop = DetectDisplay(notes)) {
        CMainFrame frame;
        return RunFrame(frame, logWindow, notes, credentials, request, output);
    }
    CHeadlessFrame frame;
    return RunFrame(frame, logWindow, notes, credentials, request, output);
}
